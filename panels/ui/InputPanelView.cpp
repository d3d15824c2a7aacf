/*
 * Lays out the input settings: the source list with its menu, the rules for folders, the handling
 * of input exceptions and what happens to files after processing. The binder carries values
 * between the widgets and the model, and the view adds the source title on each refresh. Two texts
 * are not typed but set by commands: the source through a menu that works on a hidden box, and the
 * processed folder through a template editor that works on the model's field. Both commands depend
 * on services the owner passes in.
 */
#include "panels/ui/InputPanelView.h"

#include "panels/oucInput.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"
#include "panels/ui/FittedTextWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr const char* kSourceMenu = "<$SF><$SD><$SM><$SEP><$CPY><$PST>";

}  // namespace

// The services are kept in a member because the click handlers use them long after the constructor
// has returned.
InputPanelView::InputPanelView(oucInput& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("oucInputView"));
    auto* layout = new QVBoxLayout(this);

    // Sources: the title, the list and the menu button; the source text itself is never shown.
    lblInputSrc_ = binder_->Follow("lblInputSrc", PanelTitle("lblInputSrc", {}, this));
    layout->addWidget(lblInputSrc_);
    auto* sourceRow = new QHBoxLayout;
    // A long source shows shortened in the list box; the window keeps its width.
    QComboBox* sources = binder_->BindCombo("cmbSources", new PathComboBox(this));
    sources->setStyleSheet(QStringLiteral("QComboBox { background: palette(button); }"));
    sourceRow->addWidget(sources, 1);
    lblInputSrc_->setBuddy(sources);  // the list is named by its title
    QToolButton* cmdList = binder_->Follow(
        "cmdList", PictureButton("cmdList", QStyle::SP_DirOpenIcon, "Browse for input image file or folder with image files", this));
    sourceRow->addWidget(cmdList);
    layout->addLayout(sourceRow);
    // The menu needs a line edit as its target, so this one exists without a place in the layout.
    // A text set in it still raises textChanged and so reaches the field; read-only stops typing,
    // not setText. Text has already applied the field's shown state once, which may have made the
    // box visible, so hide comes after it. The property keeps later refreshes from showing the box
    // again.
    txtSource_ = binder_->Text("txtSource_", this, true);
    txtSource_->setProperty("svKeepHidden", true);
    txtSource_->hide();

    // Rules for folders.
    QGroupBox* rules = binder_->Follow("frmFolderRules", PanelFrame("frmFolderRules", "Rules for folders in Input source", this));
    // Three columns: caption, box and hint, with the spare width going to the boxes. The rows of
    // file types and sorting span all three, so their contents do not have to fit the caption
    // column.
    auto* grid = new QGridLayout(rules);
    auto* types = new QHBoxLayout;
    types->addWidget(binder_->Check("chkPDF", "PDF", rules));
    types->addWidget(binder_->Check("chkTIFF", "TIFF", rules));
    types->addWidget(binder_->Check("chkJPEG", "JPEG", rules));
    types->addStretch(1);
    grid->addLayout(types, 0, 0, 1, 3);
    QLineEdit* others = binder_->Text("txtOtherExt_", rules);
    grid->addWidget(Caption("Others:", rules, others), 1, 0);
    grid->addWidget(others, 1, 1);
    grid->addWidget(Hint("s??.pcx ; *.bmp", rules), 1, 2);
    QLineEdit* exclude = binder_->Text("txtExclude_", rules);
    grid->addWidget(Caption("Exclude files:", rules, exclude), 2, 0);
    grid->addWidget(exclude, 2, 1);
    grid->addWidget(Hint("_*.* ; $*.*", rules), 2, 2);
    grid->addWidget(binder_->Check("chkSubdirs", "Include Sub-folders", rules), 3, 0, 1, 2);
    auto* sort = new QHBoxLayout;
    QComboBox* sortBy = binder_->Combo("cmbInputSort", rules);
    sort->addWidget(Caption("Sort by:", rules, sortBy));
    sort->addWidget(sortBy);
    sort->addStretch(1);
    grid->addLayout(sort, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(rules);

    auto* exceptions = new QGridLayout;
    QComboBox* noImages = binder_->Combo("cmbNoImages", this);
    exceptions->addWidget(Caption("On input exceptions:", this, noImages), 0, 0);
    exceptions->addWidget(noImages, 0, 1);
    exceptions->addWidget(
        Hint("File contains no pages with images, file contains damaged and/or unreadable pages", this), 1, 1);
    exceptions->setColumnStretch(1, 1);
    layout->addLayout(exceptions);

    // The monitor age is a copy of the preference: neither shown nor typed here.
    QLineEdit* monitorAge = binder_->Text("txtMonitorAge_", this, true);
    binder_->Follow("lblMonitorAge", Caption("Monitor processing delay after scanning (min)", this, monitorAge));

    QGroupBox* post = binder_->Follow("frmPostProc", PanelFrame("frmPostProc", "After processing", this));
    auto* postGrid = new QGridLayout(post);
    QComboBox* action = binder_->Combo("cmbInputProc", post);
    postGrid->addWidget(Caption("Action:", post, action), 0, 0);
    postGrid->addWidget(action, 0, 1, 1, 2);
    // Locked: the folder is changed with the Edit button, and the box follows the field.
    QLineEdit* processed = binder_->Text("txtDirProc_", post, true);
    postGrid->addWidget(Caption("Move input files to:", post, processed), 1, 0);
    postGrid->addWidget(processed, 1, 1);
    QPushButton* edit = binder_->Follow("cmdEditDirProc", TextButton("cmdEditDirProc", "Edit", post, "Edit processed folder"));
    postGrid->addWidget(edit, 1, 2);
    postGrid->setColumnStretch(1, 1);
    layout->addWidget(post);
    layout->addStretch(1);

    connect(cmdList, &QToolButton::clicked, this, [this] { SourceMenu(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditProcessedFolder(); });
    // Follow keeps the label's shown and enabled states but not its text, so the title, created
    // empty, is filled here. The hook has to be in place before the refresh below, or the panel
    // would start without a title.
    binder_->onRefresh = [this] { lblInputSrc_->setText(QString::fromStdString(model_.SourceTitle())); };
    binder_->Refresh();
}

void InputPanelView::Refresh() { binder_->Refresh(); }

// The chosen source goes into the hidden box, whose textChanged handler passes it to the model's
// field; the refresh that follows also renews the title and the list. Without a menu service the
// click does nothing.
void InputPanelView::SourceMenu() {
    if (!services_.showMacroMenu) return;
    // Saved once the chosen source is in the box, so the working configuration and the Monitor
    // command see it at once.
    services_.showMacroMenu({txtSource_, model_.Control("txtSource_").Tag(), kSourceMenu, {}, services_.saveConfig});
}

// Hands over the model's field, not the box: a change made to the field comes back to the locked
// box through the binder's listener. The macro list is asked from the model at each click, so it
// is as current as the model.
void InputPanelView::EditProcessedFolder() {
    EditFolderTemplate(services_, model_.Control("txtDirProc_"), model_.ProcessedFolderMacroList());
}

}  // namespace sv
