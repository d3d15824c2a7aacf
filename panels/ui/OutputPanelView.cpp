/*
 * Lays out the Output panel and ties its widgets to the model's controls by name through a
 * FieldBinder. The constructor makes the frames, boxes and buttons, hands them to the binder,
 * connects the clicks and only then runs the first binder Refresh. Each click handler reads its
 * control from the model at the moment of the click, packs what it finds into a request or a topic
 * number, and passes that to a hook in services_. With an empty hook a click has no effect.
 */
#include "panels/ui/OutputPanelView.h"

#include "panels/PanelControls.h"
#include "panels/oucOutput.h"
#include "panels/ui/FieldBinder.h"
#include "panels/ui/PanelViewParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Goes to the menu as the request's list. "<$DD>" puts in the request's defaultFolder, so RootMenu
// must fill that field as well.
constexpr const char* kRootMenu = "<$DD><$SD><ProjFolder><SessionID>";
// The numbers do not follow the rows on screen: the first row opens 71, the second 70 and the
// third 72. Tie a button to its topic by constant, not by position.
constexpr std::int32_t kIfExistsHelp = 70;
constexpr std::int32_t kNoDocIdHelp = 71;
constexpr std::int32_t kInvalidChrHelp = 72;

}  // namespace

// The services argument is moved from here, so the body and the click handlers must read
// services_. txtDefaultFolder_ gets its value only in the body, before RootMenu can be reached by
// a click.
OutputPanelView::OutputPanelView(oucOutput& model, PanelViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), binder_(new FieldBinder(model, this)) {
    setObjectName(QStringLiteral("oucOutputView"));
    auto* layout = new QVBoxLayout(this);

    // The name is given twice and must agree: PanelFrame makes it the object name its style sheet
    // selects on, and Follow takes it as the name of the model's control.
    QGroupBox* folders = binder_->Follow("frmFolders", PanelFrame("frmFolders", "Folders", this));
    auto* folderGrid = new QGridLayout(folders);
    // A box is made before its caption, because Caption needs it as the buddy.
    txtDefaultFolder_ = binder_->Text("txtDefaultFolder_", folders);
    folderGrid->addWidget(Caption("Output root:", folders, txtDefaultFolder_), 0, 0);
    folderGrid->addWidget(txtDefaultFolder_, 0, 1);
    QToolButton* rootMenu = binder_->Follow(
        "cmdDefaultFolder", PictureButton("cmdDefaultFolder", QStyle::SP_DirOpenIcon, "Choose the output root", folders));
    folderGrid->addWidget(rootMenu, 0, 2);
    QLineEdit* exceptionsFolder = binder_->Text("txtDirExc_", folders, true);
    folderGrid->addWidget(Caption("Exceptions:", folders, exceptionsFolder), 1, 0);
    folderGrid->addWidget(exceptionsFolder, 1, 1);
    QPushButton* editExceptions = binder_->Follow("cmdEditDirExc", TextButton("cmdEditDirExc", "Edit", folders));
    folderGrid->addWidget(editExceptions, 1, 2);
    // The middle column takes the spare width: boxes grow with the window, captions and buttons do
    // not.
    folderGrid->setColumnStretch(1, 1);
    layout->addWidget(folders);

    QGroupBox* file = binder_->Follow("frmFile", PanelFrame("frmFile", "Document File", this));
    auto* fileGrid = new QGridLayout(file);
    QLineEdit* fileName = binder_->Text("txtFileOut_", file, true);
    fileGrid->addWidget(Caption("File name:", file, fileName), 0, 0);
    fileGrid->addWidget(fileName, 0, 1);
    QPushButton* editName = binder_->Follow("cmdEdit", TextButton("cmdEdit", "Edit", file));
    fileGrid->addWidget(editName, 0, 2);
    QLineEdit* indexLength = binder_->Text("txtUniqueNameLength_", file);
    // This caption is followed under a name of its own; the other captions are only laid out.
    fileGrid->addWidget(binder_->Follow("lblUniqueNameLength", Caption("File name index characters:", file, indexLength)),
                        1, 0);
    fileGrid->addWidget(indexLength, 1, 1);
    fileGrid->addWidget(binder_->Check("chkRemoveSep", "Delete Document ID (separator) pages", file), 2, 0, 1, 3);
    fileGrid->addWidget(binder_->Check("chkRemoveFolderId", "Delete Folder ID (separator) pages", file), 3, 0, 1, 3);
    fileGrid->addWidget(binder_->Check("chkDeleteBlankPages", "Delete Blank pages", file), 4, 0, 1, 3);
    fileGrid->setColumnStretch(1, 1);
    layout->addWidget(file);

    // Stored with the project, read by no processing: never shown.
    QGroupBox* imaging = binder_->Follow("frmImageProcessing", PanelFrame("frmImageProcessing", "Image Processing", this));
    auto* imagingGrid = new QVBoxLayout(imaging);
    imagingGrid->addWidget(binder_->Check("chkFaxStdToFile", "Enhance FAX pages", imaging));
    imagingGrid->addWidget(binder_->Combo("cmbPageRotation", imaging));
    layout->addWidget(imaging);

    QGroupBox* exceptions = binder_->Follow("frmDocExceptions", PanelFrame("frmDocExceptions", "Exceptions processing", this));
    auto* exceptionGrid = new QGridLayout(exceptions);
    // The three buttons share their tool tip: each is named after the caption of its row too.
    const auto helpButton = [&](const char* name, std::int32_t topic, const QLabel* caption) {
        QToolButton* button = PictureButton(name, QStyle::SP_MessageBoxQuestion, "Exception Help", exceptions);
        QString row = caption->text();
        // The colon goes because the row text ends the name: "On No Document ID:" gives "Exception
        // Help: On No Document ID".
        if (row.endsWith(u':')) row.chop(1);
        button->setAccessibleName(button->toolTip() + QStringLiteral(": ") + row);
        // topic is captured by value, since the click comes long after this helper has returned; a
        // reference would dangle.
        connect(button, &QToolButton::clicked, this, [this, topic] { Help(topic); });
        return binder_->Follow(name, button);
    };
    QComboBox* noDocId = binder_->Combo("cmbNoDocId", exceptions);
    QLabel* noDocIdCaption = Caption("On No Document ID:", exceptions, noDocId);
    exceptionGrid->addWidget(noDocIdCaption, 0, 0);
    // The combo spans columns 1 and 2. The third row needs column 2 for the replacement box, and
    // this keeps the help buttons of all three rows lined up in column 3.
    exceptionGrid->addWidget(noDocId, 0, 1, 1, 2);
    exceptionGrid->addWidget(helpButton("cmdNoDocIdHelp", kNoDocIdHelp, noDocIdCaption), 0, 3);
    QComboBox* ifExists = binder_->Combo("cmbIfDocExists", exceptions);
    QLabel* ifExistsCaption = Caption("On Duplicate Document ID:", exceptions, ifExists);
    exceptionGrid->addWidget(ifExistsCaption, 1, 0);
    exceptionGrid->addWidget(ifExists, 1, 1, 1, 2);
    exceptionGrid->addWidget(helpButton("cmdIfDocExistsHlp", kIfExistsHelp, ifExistsCaption), 1, 3);
    QComboBox* invalidChr = binder_->Combo("cmbInvalidChr", exceptions);
    QLabel* invalidChrCaption = Caption("On invalid filename character in barcode value:", exceptions, invalidChr);
    exceptionGrid->addWidget(invalidChrCaption, 2, 0);
    exceptionGrid->addWidget(invalidChr, 2, 1);
    QLineEdit* replacement = binder_->Text("txtInvalidChrReplace_", exceptions);
    // The box follows the combo's choice "Replace with:", which names it.
    replacement->setAccessibleName(QStringLiteral("Replace with:"));
    replacement->setMaximumWidth(60);
    exceptionGrid->addWidget(replacement, 2, 2);
    exceptionGrid->addWidget(helpButton("cmdInvalidChrHelp", kInvalidChrHelp, invalidChrCaption), 2, 3);
    exceptionGrid->setColumnStretch(1, 1);
    layout->addWidget(exceptions);
    layout->addStretch(1);

    connect(rootMenu, &QToolButton::clicked, this, [this] { RootMenu(); });
    connect(editExceptions, &QPushButton::clicked, this, [this] { EditExceptionsFolder(); });
    connect(editName, &QPushButton::clicked, this, [this] { EditDocumentName(); });
    // Last, so that the first refresh finds every bound widget in place.
    binder_->Refresh();
}

void OutputPanelView::Refresh() { binder_->Refresh(); }

void OutputPanelView::RootMenu() {
    const ControlField& root = model_.Control("txtDefaultFolder_");
    if (!services_.showMacroMenu) return;
    // Saved once the chosen root is in the box.
    services_.showMacroMenu({txtDefaultFolder_, root.Tag(), kRootMenu, GetTagValue(root, "default"), services_.saveConfig});
}

void OutputPanelView::EditExceptionsFolder() {
    // No test of the hook here: EditFolderTemplate makes it. The macro list is asked for at each
    // click, so it matches the model's present state.
    EditFolderTemplate(services_, model_.Control("txtDirExc_"), model_.ExceptionsFolderMacroList());
}

void OutputPanelView::EditDocumentName() {
    if (!services_.editTemplate) return;
    ControlField& box = model_.Control("txtFileOut_");
    // Taken afresh at each click, so that the mode, the default template and the three macro lists
    // come from one reading of the model.
    const DocumentNameEditorLists lists = model_.DocumentNameLists();
    TemplateEditRequest request;
    // A pointer to the model's own control, not a copy: what the editor changes through it is
    // changed in the model. The request itself lives only until this method returns.
    request.box = &box;
    request.caption = GetTagValue(box, "title");
    request.fileMode = lists.fileMode;
    request.defaultTemplate = lists.defaultTemplate;
    request.folderList = lists.folder;
    request.fileList = lists.file;
    request.extList = lists.ext;
    // Fixed here, while the other fields come from the box or from the model's lists.
    request.defaultExt = "<InpExt>";
    services_.editTemplate(request);
}

void OutputPanelView::Help(std::int32_t topic) {
    if (services_.showHelp) services_.showHelp(topic);
}

}  // namespace sv
