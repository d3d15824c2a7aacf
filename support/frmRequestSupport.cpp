/*
 * Lays out the support request window in code and ties its widgets to model_, which decides what
 * may be changed, generated or sent. Each action asks the model first, passes it the typed fields
 * through Contact, and then brings the list and buttons up to date with ShowFiles and
 * RefreshButtons. A timer repeats RefreshButtons, so model changes that come from no click show up
 * too. The optional callbacks in services_ replace the menu, the modal loop, the sending and the
 * password prompt; where one is empty, the window uses its own. Init must run to fill in the
 * archive name and the file list.
 */
#include "support/frmRequestSupport.h"

#include "foundation/MessageBox.h"
#include "foundation/ui/HelpDisplay.h"
#include "foundation/ui/ProgramIcons.h"
#include "foundation/ui/UtilFormSettings.h"
#include "foundation/ui/frmFileSelector.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// The longest a button's state can normally lag behind the model: five checks a second.
constexpr int kSubmitCheckMs = 200;

QLabel* StepLabel(const char* name, const QString& text, QWidget* parent, bool step = true) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setWordWrap(true);
    if (step) label->setStyleSheet(QStringLiteral("font-weight: bold; color: #0000c0;"));
    return label;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    // In a QDialog, push buttons are auto-default, and Enter in a contact field would press one of
    // them. Turning this off keeps Enter from generating or sending a request by accident.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Field(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

std::string Text(const QLineEdit* box) {
    return box->text().toStdString();
}

}  // namespace

frmRequestSupport::frmRequestSupport(SupportRequest::Environment environment, SupportWindowServices services,
                                     QWidget* parent)
    : QDialog(parent), model_(std::move(environment)), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmRequestSupport"));
    setWindowTitle(QStringLiteral("Support Request"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Reads the route, the address and a caption from model_, which is therefore initialised
    // before this body runs.
    BuildLayout();
    LoadFormSettings(this);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(timer1_, &QTimer::timeout, this, [this] { RefreshButtons(); });
    // Started last, because RefreshButtons uses buttons that BuildLayout has to create first.
    timer1_->start(kSubmitCheckMs);
}

void frmRequestSupport::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StepLabel("Label1_0",
                                QStringLiteral("Support Request is a ZIP file containing configuration, session results "
                                               "and system diagnostics information.  To submit request:"),
                                this, false));
    QLabel* describe = StepLabel("Label1_1", QStringLiteral("1.  Describe the details of the problem below"), this);
    layout->addWidget(describe);
    auto* messageRow = new QHBoxLayout;
    txtRequestMssage_ = new QPlainTextEdit(this);
    describe->setBuddy(txtRequestMssage_);
    txtRequestMssage_->setObjectName(QStringLiteral("txtRequestMssage_"));
    txtRequestMssage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of being typed into the message, so the form can be
    // filled in by keyboard alone.
    txtRequestMssage_->setTabChangesFocus(true);
    txtRequestMssage_->setMinimumHeight(90);
    messageRow->addWidget(txtRequestMssage_, 1);
    QPushButton* clear = Button("cmdClear", "Clear", this);
    messageRow->addWidget(clear, 0, Qt::AlignTop);
    layout->addLayout(messageRow);
    connect(clear, &QPushButton::clicked, this, [this] { ClearClicked(); });

    layout->addWidget(StepLabel("Label1_7", QStringLiteral("2.  Provide contact information below"), this));
    auto* contact = new QGridLayout;
    txtName_ = Field("txtName_", this);
    txtCompany_ = Field("txtCompany_", this);
    txtEmail_ = Field("txtEmail_", this);
    txtPhone_ = Field("txtPhone_", this);
    // Each caption names its box (what a screen reader says of it).
    const struct {
        const char* name;
        const char* caption;
        QLineEdit* box;
        int row;
        int column;
    } fields[] = {{"Label3", "Your name:", txtName_, 0, 0},
                  {"Label4", "Company:", txtCompany_, 0, 2},
                  {"Label5", "E-Mail:", txtEmail_, 1, 0},
                  {"Label6", "Phone:", txtPhone_, 1, 2}};
    for (const auto& field : fields) {
        QLabel* label = StepLabel(field.name, QString::fromUtf8(field.caption), this, false);
        label->setBuddy(field.box);
        contact->addWidget(label, field.row, field.column);
        // Captions stand in columns 0 and 2 and each box one column to the right: "Phone:" is at
        // row 1, column 2, and its box at row 1, column 3.
        contact->addWidget(field.box, field.row, field.column + 1);
    }
    layout->addLayout(contact);

    auto* steps = new QGridLayout;
    steps->setColumnStretch(0, 1);
    cmdSubmitFiles_ = Button("cmdSubmitFiles", "Add Files to Request ZIP", this);
    cmdGenerate_ = Button("cmdGenerate", "Generate Request ZIP", this);
    cmdSubmit_ = Button("cmdSubmit", "Submit Request", this);
    steps->addWidget(StepLabel("Label1_2", QStringLiteral("3.  To attach additional relevant files, click on this button =>"),
                               this), 0, 0);
    steps->addWidget(cmdSubmitFiles_, 0, 1);
    steps->addWidget(StepLabel("Label1_3", QStringLiteral("4.  Generate Request ZIP. Click on this button =>"), this), 1, 0);
    steps->addWidget(cmdGenerate_, 1, 1);
    lblSubmit_ = StepLabel("Label1_5", QStringLiteral("5.  Submit Request ZIP automatically. Click on this button =>"), this);
    steps->addWidget(lblSubmit_, 2, 0);
    steps->addWidget(cmdSubmit_, 2, 1);
    layout->addLayout(steps);
    connect(cmdSubmitFiles_, &QPushButton::clicked, this, [this] { AddFilesClicked(); });
    connect(cmdGenerate_, &QPushButton::clicked, this, [this] { GenerateClicked(); });
    connect(cmdSubmit_, &QPushButton::clicked, this, [this] { SubmitClicked(); });

    // What the archive holds, file by file, before anything is sent.
    auto* note = StepLabel("lblContents",
                           QStringLiteral("The archive holds the request text, the session results (the project in "
                                          "them is scrambled, not encrypted) and these files:"),
                           this, false);
    layout->addWidget(note);
    lstFiles_ = new QListWidget(this);
    lstFiles_->setObjectName(QStringLiteral("lstFiles"));
    lstFiles_->setSelectionMode(QAbstractItemView::NoSelection);
    lstFiles_->setMaximumHeight(90);
    lstFiles_->setAccessibleName(note->text());  // a list is not named by a buddy label
    layout->addWidget(lstFiles_);

    layout->addWidget(StepLabel("Label1_4", QString::fromStdString(model_.ManualStepCaption()), this));
    auto* manual = new QGridLayout;
    manual->setColumnStretch(1, 1);
    lblTo_ = StepLabel("Label1_6", {}, this, false);
    cmdCopyEmail_ = Button("cmdCopyEmail", "E-Mail address to Clipboard", this);
    manual->addWidget(lblTo_, 0, 0, 1, 2);
    manual->addWidget(cmdCopyEmail_, 0, 2);
    txtZipFile_ = Field("txtZipFile", this);
    QLabel* attach = StepLabel("Label2", QStringLiteral("ATTACH file:"), this, false);
    attach->setBuddy(txtZipFile_);
    manual->addWidget(attach, 1, 0, Qt::AlignTop);
    txtZipFile_->setReadOnly(true);
    txtZipFile_->setFrame(false);
    manual->addWidget(txtZipFile_, 1, 1);
    QPushButton* copyZip = Button("cmdCopyZip", "ZIP name to Clipboard", this);
    manual->addWidget(copyZip, 1, 2);
    layout->addLayout(manual);
    connect(cmdCopyEmail_, &QPushButton::clicked, this, [this] { CopyEmailClicked(); });
    connect(copyZip, &QPushButton::clicked, this, [this] { CopyZipClicked(); });

    auto* bottom = new QHBoxLayout;
    auto* help = new QToolButton(this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setIcon(ProgramIcon("HelpY"));
    help->setToolTip(QStringLiteral("Dialog Box Help"));
    help->setAccessibleName(help->toolTip());
    connect(help, &QToolButton::clicked, this, [] { ShowHelpTopic(kHelpSupportRequest); });
    lblStatus_ = StepLabel("lblStatus", {}, this, false);
    QPushButton* done = Button("cmdDone", "Close", this);
    connect(done, &QPushButton::clicked, this, [this] { DoneClicked(); });
    bottom->addWidget(help);
    bottom->addWidget(lblStatus_, 1);
    bottom->addWidget(done);
    layout->addLayout(bottom);

    txtDummy_ = Field("txtDummy", this);
    txtDummy_->hide();
    txtDummy_->setProperty("svKeepHidden", true);  // the menu commands' hidden target, never shown

    // With the manual route there is nothing to send automatically, so step 5 and its button are
    // hidden and the copy buttons remain.
    const bool automatic = model_.Route() != SupportSendRoute::Manual;
    lblSubmit_->setVisible(automatic);
    cmdSubmit_->setVisible(automatic);
    const bool address = !model_.Install().supportEmailAddress.empty();
    lblTo_->setText(address ? QString::fromStdString("TO: " + model_.Install().supportEmailAddress)
                            : QStringLiteral("TO: the support address of your Sortivo supplier (none is configured "
                                             "for this installation)"));
    // Without a configured address there is nothing to copy, and the label above tells the user
    // so.
    cmdCopyEmail_->setEnabled(address);
    setMinimumWidth(620);
    // At its least width a wrapped text takes more lines than the layout's least height counts:
    // each keeps that height, so that none runs over a box when the window is made small.
    resize(minimumWidth(), sizeHint().height());
    // Forces the layout to run now; the window is not shown yet, and the label widths read below
    // would otherwise not be set.
    layout->activate();
    for (QLabel* label : findChildren<QLabel*>()) {
        // isVisibleTo tells whether a label would show once the window does. Plain isVisible is
        // false for every child at this point, and no label would get its height.
        if (label->wordWrap() && label->isVisibleTo(this)) label->setMinimumHeight(label->heightForWidth(label->width()));
    }
}

void frmRequestSupport::Init(const std::string& rsltFile) {
    // Comes first, since the archive path and the file list shown below are read from the model
    // after this call.
    const std::string problem = model_.Init(rsltFile);
    txtZipFile_->setText(QString::fromStdString(model_.ArchivePath()));
    txtZipFile_->setCursorPosition(0);  // the start of a long path stays in view
    txtZipFile_->setToolTip(txtZipFile_->text());
    ShowFiles();
    RefreshButtons();
    // Kept for last, so that the window's fields already match the new request when the message
    // appears.
    if (!problem.empty()) ShowMessage(problem);
}

void frmRequestSupport::ShowFiles() {
    lstFiles_->clear();
    for (const std::string& file : model_.Files()) {
        // The model's list may hold empty entries; they are left out of the view but stay in the
        // model.
        if (!file.empty()) lstFiles_->addItem(QString::fromStdString(file));
    }
}

SupportContact frmRequestSupport::Contact() const {
    // The values are matched by position: message, name, company, e-mail, phone. Reordering the
    // members of SupportContact would mix them up without a compile error, as they are all set
    // from strings.
    return {txtRequestMssage_->toPlainText().toStdString(), Text(txtName_), Text(txtCompany_), Text(txtEmail_),
            Text(txtPhone_)};
}

void frmRequestSupport::RefreshButtons() {
    cmdSubmit_->setEnabled(model_.CanSubmit());
    // Adding files and generating share one condition, so both are blocked together, for instance
    // while the model refuses changes.
    cmdGenerate_->setEnabled(model_.CanChange());
    cmdSubmitFiles_->setEnabled(model_.CanChange());
}

void frmRequestSupport::ClearClicked() {
    txtRequestMssage_->clear();
}

void frmRequestSupport::AddFilesClicked() {
    // The button may still look enabled for up to one timer tick after the model has changed, so
    // the click asks again.
    if (!model_.CanChange()) return;
    const std::vector<std::pair<std::string, std::string>> kItems = {
        {"Add any file / Edit file list", "EDIT"},
        {"Add session report files", "RPRT"},
        {"Add session documents", "DOCS"},
        {"Add session exception documents", "EXPT"}};
    if (services_.filesMenu) {
        // The hidden box serves only as the anchor; the chosen command comes back later through
        // SubmitFiles with the second string of its pair.
        services_.filesMenu(*txtDummy_, kItems);
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuSupportFiles"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [caption, parameter] : kItems) {
        // The parameter is copied into the lambda because popup returns at once: kItems is gone by
        // the time the user picks an entry. WA_DeleteOnClose frees the menu for the same reason,
        // as this function cannot wait for it.
        menu->addAction(QString::fromStdString(caption), this, [this, p = parameter] { SubmitFiles(p); });
    }
    menu->popup(QCursor::pos());
}

void frmRequestSupport::SubmitFiles(const std::string& sParam) {
    SupportFiles kind;
    // An unknown parameter is ignored without a message, and kind is read only after parsing has
    // succeeded. The model is asked again because time may have passed since the menu was opened.
    if (!ParseSupportFiles(sParam, kind) || !model_.CanChange()) return;
    frmFileSelector dialog(this);
    dialog.Clear();
    std::vector<std::string> offered;
    for (const std::string& file : model_.OfferedFiles(kind)) {
        if (!file.empty()) offered.push_back(file);
    }
    dialog.Add(offered);
    dialog.fileFilter = "*.*";
    // The button is found by its object name, and the test covers a dialog that has none. It is
    // hidden so that folders are not offered here.
    if (auto* addFolder = dialog.findChild<QPushButton*>(QStringLiteral("cmdAddFolder"))) addFolder->hide();
    const int result = services_.runModal ? services_.runModal(dialog) : dialog.exec();
    // Either sign of OK is enough: the dialog's result code, or its bOk flag when runModal returns
    // something else. If both are missing, the list stays as it was.
    if (result != QDialog::Accepted && !dialog.bOk) return;
    model_.ApplyChosenFiles(kind, dialog.GetCollection());
    ShowFiles();
}

void frmRequestSupport::GenerateClicked() {
    if (!model_.CanChange()) return;
    // Saved before the archive is made, so the settings are kept even when generating fails.
    SaveFormSettings(this);
    const SupportRequest::GenerateResult result = model_.Generate(Contact());
    // Updates the buttons before the message box, so the new state is visible behind it.
    RefreshButtons();
    ShowMessageBox({result.message, kAppTitle, MsgButtons::Ok, result.ok ? MsgIcon::Information : MsgIcon::Warning});
}

void frmRequestSupport::SubmitClicked() {
    if (!model_.CanSubmit()) return;
    // The model counts the send as running from here: the buttons show it at once.
    const SupportRequest::MailSender send = [this](const MailRequest& request, std::string& errorText) {
        // This runs inside model_.Submit, before the call below returns, so waiting for the
        // refresh after it would be too late.
        RefreshButtons();
        return services_.send ? services_.send(request, errorText) : SendWithMailLayer(request, errorText);
    };
    const SupportRequest::SubmitResult result = model_.Submit(Contact(), send);
    // SendWithMailLayer leaves its last progress text here, which no longer applies once the send
    // has ended.
    lblStatus_->clear();
    RefreshButtons();
    // No message means nothing to report: no box appears and the window stays open.
    if (result.message.empty()) return;
    ShowMessageBox({result.message, kAppTitle, MsgButtons::Ok,
                    result.outcome == MailOutcome::Failed ? MsgIcon::Warning : MsgIcon::Information});
    // After a failure the window stays open with everything typed, so the user can try again or
    // send by hand; with any other outcome that has a message it closes.
    if (result.outcome != MailOutcome::Failed) DoneClicked();
}

MailOutcome frmRequestSupport::SendWithMailLayer(const MailRequest& request, std::string& errorText) {
    MailSettings settings;
    settings.smtpServer = model_.Install().supportSmtpServer;
    UtilEmail mail(settings);
    // A string_view need not end in a zero byte, so the length is passed along.
    mail.onStatus = [this](std::string_view text) { lblStatus_->setText(QString::fromUtf8(text.data(), int(text.size()))); };
    // Hiding the window cancels a running send, which is how Close in DoneClicked reaches the mail
    // layer. A send started while the window is hidden would count as cancelled from the start.
    mail.cancelled = [this] { return !isVisible(); };
    mail.askPassword = [this] {
        return services_.askPassword ? services_.askPassword() : AskPasswordDialog();
    };
    const MailOutcome outcome = mail.SendSupportMail(request);
    // Fetched before mail goes out of scope; the caller gets the text through the reference and
    // the outcome as the return value.
    errorText = mail.MailErrorText();
    return outcome;
}

std::optional<std::string> frmRequestSupport::AskPasswordDialog() {
    bool ok = false;
    const QString typed = QInputDialog::getText(
        this, QStringLiteral("Support Request"),
        QString::fromStdString("The support mail server asks for the password of " +
                               (Text(txtEmail_).empty() ? std::string("your mailbox") : Text(txtEmail_)) + ":"),
        QLineEdit::Password, {}, &ok);
    // Cancel gives nullopt, whereas OK with an empty box gives an empty password; the two must
    // stay distinct for the mail layer.
    if (!ok) return std::nullopt;
    return typed.toStdString();
}

void frmRequestSupport::CopyEmailClicked() {
    QApplication::clipboard()->setText(QString::fromStdString(model_.Install().supportEmailAddress));
}

void frmRequestSupport::CopyZipClicked() {
    // Taken from the model and not from the text box, so the full path is copied whatever part of
    // it is in view.
    QApplication::clipboard()->setText(QString::fromStdString(model_.ArchivePath()));
}

void frmRequestSupport::DoneClicked() {
    SaveFormSettings(this);
    // Only hides the window: the object, its model and the typed text live on until the owner
    // deletes it or calls Init again.
    hide();
}

void frmRequestSupport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(kHelpSupportRequest);
        event->accept();
        return;
    }
    // Everything except F1 goes to QDialog, which handles Escape among others.
    QDialog::keyPressEvent(event);
}

void frmRequestSupport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // On each showing the cursor starts in the description, which is step 1.
    txtRequestMssage_->setFocus();
}

}  // namespace sv
