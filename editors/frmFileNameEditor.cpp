/*
 * Lets the user edit the folder, file and extension templates of a model and try them on sample
 * data. An edit goes from its box to the model, and the model's onChange leads back to Refresh,
 * which brings texts, visibility, enabled states and the verdict to the controls. refreshing_
 * keeps texts set by this code from being sent back to the model as edits. busy_ covers a barcode
 * read: most controls are locked, and Cancel or closing the window stops the read and leaves the
 * dialog open.
 */
#include "editors/frmFileNameEditor.h"

#include "editors/FileNameEditorModel.h"
#include "editors/eucMacroTextBox.h"
#include "foundation/ui/HelpDisplay.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/ScreenFit.h"
#include "foundation/ui/ProgramIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// The index in this array also picks the box in parts_ and the name in kTemplatePartNames, so the
// order must stay the same in all three.
constexpr std::array<TemplatePartId, 3> kParts{TemplatePartId::Folder, TemplatePartId::File, TemplatePartId::Extension};
constexpr const char* kBusyText = "Reading barcodes from the sample image...  Cancel stops the read.";

QFont BoldFont(const QWidget& widget) {
    QFont font = widget.font();
    font.setBold(true);
    return font;
}

// A read-only box on the button face whose text is red or black.
void ShowLocked(QWidget& box, bool red) {
    QPalette colours = box.palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    colours.setColor(QPalette::Text, red ? QColor(0xc0, 0x00, 0x00) : QColor(Qt::black));
    box.setPalette(colours);
}

}  // namespace

frmFileNameEditor::frmFileNameEditor(FileNameEditorModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(model) {
    setObjectName(QStringLiteral("frmFileNameEditor"));
    setWindowTitle(QStringLiteral("File\\Folder Name Editor"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildParts());
    layout->addWidget(BuildSampleFrame(), 1);
    layout->addWidget(BuildButtons());
    setMinimumWidth(760);
    // Set last, because Refresh uses controls that the three Build methods create.
    model_.onChange = [this] { Refresh(); };
}

// The model is only referenced and may live on; its callback holds this dialog and must not be
// called after it is gone.
frmFileNameEditor::~frmFileNameEditor() { model_.onChange = nullptr; }

QWidget* frmFileNameEditor::BuildParts() {
    auto* area = new QWidget(this);
    partsArea_ = area;
    // With a fixed height here, extra window height goes to the sample frame, which has the
    // stretch.
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        auto* box = new eucMacroTextBox(model_.Macros(), area);
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        box->setObjectName(QString::fromUtf8(i == 0 ? "eucFolder" : i == 1 ? "eucFile" : "eucExt"));
        box->onChange = [this, i, box] {
            // Texts that Activate and Refresh put into the box arrive here too and must not count
            // as edits.
            if (!refreshing_) model_.SetPartText(kParts[i], box->text());
        };
        parts_[i] = box;
    }
    grid->addWidget(parts_[0], 0, 0, 1, 2);
    grid->addWidget(parts_[1], 1, 0);
    grid->addWidget(parts_[2], 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout();
    cmdDefault_ = new QPushButton(QStringLiteral("Default"), area);
    cmdDefault_->setObjectName(QStringLiteral("cmdDefault"));
    // A push button in a dialog is auto-default otherwise and would take Enter over from OK while
    // it has the focus.
    cmdDefault_->setAutoDefault(false);
    connect(cmdDefault_, &QPushButton::clicked, this, [this] { model_.Default(); });
    auto* label = new QLabel(QStringLiteral("Validation: "), area);
    label->setFont(BoldFont(*label));
    txtError_ = new QLineEdit(area);
    txtError_->setObjectName(QStringLiteral("txtError"));
    txtError_->setReadOnly(true);
    txtError_->setFocusPolicy(Qt::NoFocus);
    txtError_->setFont(BoldFont(*txtError_));
    label->setBuddy(txtError_);
    row->addWidget(cmdDefault_);
    row->addWidget(label);
    row->addWidget(txtError_, 1);
    grid->addLayout(row, 2, 0, 1, 2);
    return area;
}

// Ties a new box to the model's field of the same name in both directions. The box's handler
// refers to the field, so the model's fields must outlive the dialog.
QLineEdit* frmFileNameEditor::AddSampleBox(const char* field) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromUtf8(field));
    ControlField& bound = model_.SampleControls().Control(field);
    box->setText(QString::fromStdString(bound.Text()));
    // textEdited is sent for the user's edits but not for setText, so a text coming from the model
    // is not written back to it.
    connect(box, &QLineEdit::textEdited, this, [&bound](const QString& text) { bound.SetText(text.toStdString()); });
    // The model may change the text (normalised, generated, read): the box follows it.
    sampleChanges_.push_back(bound.SubscribeChange([box](ControlField& changed) {
        const QString text = QString::fromStdString(changed.Text());
        // The comparison matters while typing: the user's own edit comes back as a field change,
        // and setText would move the caret to the end.
        if (box->text() != text) box->setText(text);
    }));
    return box;
}

QGroupBox* frmFileNameEditor::BuildSampleFrame() {
    frmSample_ = new QGroupBox(QStringLiteral("Test with Sample Data"), this);
    frmSample_->setObjectName(QStringLiteral("frmSample"));
    frmSample_->setFont(BoldFont(*frmSample_));
    QFont plain = font();
    // The labels and boxes are made from parallel arrays: label i names box i and stands in grid
    // row i.
    plain.setBold(false);  // set, so the frame's bold title font does not reach its controls
    auto* grid = new QGridLayout(frmSample_);
    const char* labels[] = {"Input file ", "Page", "Primary Barcode value", "Secondary Barcode value",
                            "Unique number in folder:"};
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), frmSample_);
        label->setFont(plain);
        samples_[i] = AddSampleBox(kSampleBoxes[i]);
        samples_[i]->setFont(plain);
        label->setBuddy(samples_[i]);
        grid->addWidget(label, static_cast<int>(i), 0);
    }
    grid->addWidget(samples_[0], 0, 1, 1, 3);
    cmdBrowseInputFile_ = new QToolButton(frmSample_);
    cmdBrowseInputFile_->setObjectName(QStringLiteral("cmdBrowseInputFile"));
    cmdBrowseInputFile_->setText(QStringLiteral("..."));
    cmdBrowseInputFile_->setToolTip(QStringLiteral("Select the sample image file and page"));
    connect(cmdBrowseInputFile_, &QToolButton::clicked, this, [this] {
        if (sampleFileMenu) sampleFileMenu();
    });
    grid->addWidget(cmdBrowseInputFile_, 0, 4);
    grid->addWidget(samples_[1], 1, 1);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(i < 2 ? "Read from image" : "Generate"), frmSample_);
        button->setObjectName(QStringLiteral("cmdRead1_%1").arg(i));
        button->setFont(plain);
        button->setAutoDefault(false);
        cmdRead1_[static_cast<std::size_t>(i)] = button;
        // Places the four buttons in two columns beside the barcode boxes: 0 and 1 go to column 2,
        // 2 and 3 to column 3, in rows 2 and 3. Button 2, for example, gets row 2 + 0 and column 2
        // + 1, next to the primary barcode.
        grid->addWidget(button, 2 + i % 2, 2 + i / 2);
    }
    cmdRead1_[2]->setToolTip(QStringLiteral("Generate barcode using Primary Barcode validation on  Barcodes panel for Documents"));
    cmdRead1_[3]->setToolTip(QStringLiteral("Generate barcode using Secondary Barcode validation on  Barcodes panel for Documents"));
    connect(cmdRead1_[0], &QPushButton::clicked, this, [this] { ReadSample(0); });
    connect(cmdRead1_[1], &QPushButton::clicked, this, [this] { ReadSample(1); });
    // GenerateSample counts the barcodes from 1, while ReadSample counts them from 0.
    connect(cmdRead1_[2], &QPushButton::clicked, this, [this] { model_.GenerateSample(1); });
    connect(cmdRead1_[3], &QPushButton::clicked, this, [this] { model_.GenerateSample(2); });
    grid->addWidget(samples_[2], 2, 1);
    grid->addWidget(samples_[3], 3, 1);
    grid->addWidget(samples_[4], 4, 1);
    cmdShowMacros_ = new QPushButton(QStringLiteral("Show Macros"), frmSample_);
    cmdShowMacros_->setObjectName(QStringLiteral("Command1"));
    cmdShowMacros_->setFont(plain);
    cmdShowMacros_->setAutoDefault(false);
    cmdShowMacros_->setToolTip(QStringLiteral("Show macros values expanded with Sample Data "));
    connect(cmdShowMacros_, &QPushButton::clicked, this, [this] {
        if (showMacros) showMacros();
    });
    grid->addWidget(cmdShowMacros_, 4, 2, 1, 2);

    lblBusy_ = new QLabel(QString::fromUtf8(kBusyText), frmSample_);
    lblBusy_->setObjectName(QStringLiteral("lblBusy"));
    lblBusy_->setStyleSheet(QStringLiteral("color: #0000c0"));
    // Hidden until SetBusy shows it for the length of a read.
    lblBusy_->setVisible(false);
    grid->addWidget(lblBusy_, 5, 0, 1, 5);

    auto* resultLabel = new QLabel(QStringLiteral("Result:"), frmSample_);
    grid->addWidget(resultLabel, 6, 0, Qt::AlignTop);
    txtOut_ = new QPlainTextEdit(frmSample_);
    txtOut_->setObjectName(QStringLiteral("txtOut"));
    txtOut_->setReadOnly(true);
    txtOut_->setFont(plain);
    txtOut_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOut_->setMinimumHeight(fontMetrics().lineSpacing() * 5);
    resultLabel->setBuddy(txtOut_);
    grid->addWidget(txtOut_, 6, 1, 1, 4);
    grid->setColumnStretch(1, 1);
    // The result box takes the spare height, so the rows above it stay together.
    grid->setRowStretch(6, 1);
    return frmSample_;
}

QWidget* frmFileNameEditor::BuildButtons() {
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    cmdUpdate_ = new QPushButton(QStringLiteral("OK"), area);
    cmdUpdate_->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate_->setFont(BoldFont(*cmdUpdate_));
    cmdUpdate_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), area);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setFont(BoldFont(*cmdCancel_));
    cmdCancel_->setAutoDefault(false);
    cmdHelp_ = new QToolButton(area);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp_->setIcon(ProgramIcon("HelpY"));
    cmdHelp_->setToolTip(QStringLiteral("Dialog Box Help"));
    cmdHelp_->setAccessibleName(cmdHelp_->toolTip());
    connect(cmdUpdate_, &QPushButton::clicked, this, &frmFileNameEditor::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmFileNameEditor::reject);
    connect(cmdHelp_, &QToolButton::clicked, this, [] { ShowHelpTopic(kHelpFileNameEditor); });
    row->addStretch(1);
    row->addWidget(cmdUpdate_);
    row->addWidget(cmdCancel_);
    row->addWidget(cmdHelp_);
    return area;
}

QLineEdit& frmFileNameEditor::SampleBox(const std::string& name) const {
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        if (name == kSampleBoxes[i]) return *samples_[i];
    }
    // A name that matches none of the boxes gives the first one, the input file, so the caller
    // always gets a valid reference.
    return *samples_[0];
}

void frmFileNameEditor::Activate() {
    // Needed before the first Init: emptying a box raises its onChange, which would store the
    // empty text in the model. As part refers to the model's own data, its text would be lost
    // before it is copied below.
    refreshing_ = true;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        eucMacroTextBox& box = *parts_[i];
        const TemplatePart& part = model_.Part(kParts[i]);
        box.Init();
        box.cList = part.cList;
        box.setText(part.text);
        box.SetName(kTemplatePartNames[i]);
        // Comes last, since it decides from the list and the text set above what is shown and
        // locked.
        box.Init2();
    }
    refreshing_ = false;
    // Called with the boxes filled and refreshing_ off again, so edits count from here on.
    model_.Activate();
    if (onActivate) onActivate();
}

// Brings the controls in line with the model. It runs on each onChange of the model and at the end
// of SetBusy, so it must be harmless to repeat.
void frmFileNameEditor::Refresh() {
    refreshing_ = true;
    bool partsChanged = false;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const TemplatePart& part = model_.Part(kParts[i]);
        // Setting an equal text would still move the caret to the end, in the middle of the user's
        // typing.
        if (parts_[i]->text() != part.text) parts_[i]->setText(part.text);
        // isVisibleTo tells whether the box would show once the dialog does; isVisible would be
        // false for all boxes before that. It has to be asked before setVisible changes the
        // answer.
        partsChanged = partsChanged || parts_[i]->isVisibleTo(this) != part.shown;
        parts_[i]->setVisible(part.shown);
    }
    refreshing_ = false;
    // Also the first time, which would otherwise open at the platform's choice of size.
    if (partsChanged || !testAttribute(Qt::WA_Resized)) FitHeight();
    setWindowTitle(QString::fromStdString(model_.Caption()));
    cmdDefault_->setEnabled(model_.DefaultEnabled() && !busy_);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        // A box needs both: its field enabled in the model and no read going on. The colour is set
        // afterwards because it follows the enabled state.
        samples_[i]->setEnabled(model_.SampleControls().Control(kSampleBoxes[i]).Enabled() && !busy_);
        SetTextBoxColorByEnabled(*samples_[i]);
    }
    ShowValidation();
}

void frmFileNameEditor::FitHeight() {
    // The folder-only view leaves out the file and extension rows: the window loses their height
    // (and takes it back for a file name), keeping the width the user gave it.
    // The layouts keep the old heights of the area and its rows until told.
    partsArea_->layout()->invalidate();
    partsArea_->updateGeometry();
    layout()->activate();
    resize(width(), sizeHint().height());
    FitFormToScreen(this);
}

void frmFileNameEditor::ShowValidation() {
    const bool valid = model_.Valid();
    txtError_->setText(QString::fromStdString(model_.ErrorText()));
    // setText leaves the caret at the end, which would scroll the start of a long message out of
    // view.
    txtError_->setCursorPosition(0);
    txtOut_->setPlainText(QString::fromStdString(model_.ResultText()));
    ShowLocked(*txtError_, !valid);
    ShowLocked(*txtOut_, !valid);
    // A plain text edit paints its text on the viewport, so that needs the colours as well.
    ShowLocked(*txtOut_->viewport(), !valid);
    cmdUpdate_->setEnabled(valid && !busy_);
}

// Calls must come in pairs, true then false, because override cursors are stacked and each one set
// must be restored once. The Cancel button is left enabled on purpose of the read: it is the way
// to stop it.
void frmFileNameEditor::SetBusy(bool busy) {
    busy_ = busy;
    lblBusy_->setVisible(busy);
    for (QPushButton* button : cmdRead1_) button->setEnabled(!busy);
    cmdShowMacros_->setEnabled(!busy);
    cmdBrowseInputFile_->setEnabled(!busy);
    for (eucMacroTextBox* part : parts_) part->setEnabled(!busy);
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    // Sets the controls whose state depends on the model as well as on busy_: Default, the sample
    // boxes and OK.
    Refresh();
}

void frmFileNameEditor::ReadSample(std::int32_t index) {
    // A second read while one is running would break the pairing of the SetBusy calls.
    if (busy_) return;
    SetBusy(true);
    try {
        model_.ReadSample(index);
    } catch (...) {
        // A failed read must unlock the dialog too; otherwise it would stay busy, and busy_
        // refuses both OK and Cancel. The exception then goes on to the caller.
        SetBusy(false);
        throw;
    }
    SetBusy(false);
}

void frmFileNameEditor::accept() {
    if (busy_) return;
    // When the model does not agree, the dialog stays open with the texts as they are.
    if (!model_.Ok()) return;
    QDialog::accept();
}

void frmFileNameEditor::reject() {
    // During a read Cancel stops the read and nothing else. The dialog stays open, and Cancel has
    // to be pressed again once ReadSample has returned.
    if (busy_) {
        if (model_.reader != nullptr) model_.reader->Cancel();
        return;
    }
    // The model is told before the dialog closes, so a caller waiting in exec() finds the cancel
    // already done.
    model_.Cancel();
    QDialog::reject();
}

void frmFileNameEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterForm(this);
    // Every showing fills the boxes again from the model, so a dialog used twice does not show the
    // previous texts.
    Activate();
}

void frmFileNameEditor::closeEvent(QCloseEvent* event) {
    // busy_ comes first, so closeRefused is not asked during a read. In both cases the close is
    // ignored, and a running read is told to stop.
    if (busy_ || (closeRefused && closeRefused())) {
        if (busy_ && model_.reader != nullptr) model_.reader->Cancel();
        event->ignore();
        return;
    }
    // The base class calls reject(), which is overridden above, so the model's Cancel runs here as
    // well.
    QDialog::closeEvent(event);  // acts as Cancel
}

void frmFileNameEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(kHelpFileNameEditor);
        event->accept();
        return;
    }
    // Escape reaches reject() through the base class and therefore also stops a running read;
    // Enter presses the default button, OK, unless it is disabled.
    QDialog::keyPressEvent(event);
}

}  // namespace sv
