#include "support/frmAbout.h"
#include "support/frmRequestSupport.h"

#include "foundation/ui/frmFileSelector.h"
#include "tests/support/SmtpFixture.h"
#include "support/MessageBoxCapture.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"
#include "tests/support/ZipEntries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <zip.h>

namespace sv {
namespace {

using test::TempDir;

// Gives a test its own folder, an Environment built on it and a record of the message boxes, along
// with helpers that reach into a window by widget name.
class SupportWindowTest : public ::testing::Test {
protected:
    // An address together with a server lets the window submit by itself; passing an empty address
    // leaves sending by hand.
    SupportRequest::Environment Env(const std::string& address = "help@maker.test",
                                    const std::string& smtp = "127.0.0.1:2525") {
        SupportRequest::Environment env;
        env.documentsFolder = dir_.Folder("Documents");
        env.computerName = "scanhost";
        env.install = {address, smtp, ""};
        return env;
    }

    // Writes a session S7 with one report that exists on disk, and keeps the report's path in
    // report_ for later comparison.
    std::string Results() {
        report_ = dir_.Write("out/session.csv", "a;b\r\n");
        return dir_.Write("sessions/S7.svr.xml", "<SortivoResults><session sessionId=\"S7\"><report path=\"" + report_ +
                                                     "\"/></session></SortivoResults>");
    }

    template <typename T>
    static T* Child(QWidget& window, const char* name) {
        // ASSERT cannot be used in a function that returns a value, so a missing widget is
        // recorded under its name and null goes back to the caller.
        T* child = window.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Reads the rows from the widget and not from the model, so a list that was not refreshed
    // shows up. Without the widget the result is empty.
    static std::vector<std::string> Listed(QWidget& window) {
        std::vector<std::string> rows;
        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstFiles"));
        for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }

    // The file list dialog answered by a function of its list, as OK.
    static std::function<int(QDialog&)> ListAnswer(std::function<void(frmFileSelector&)> edit) {
        // edit is copied into the lambda because the returned function outlives this call.
        return [edit](QDialog& dialog) {
            // Casting to a reference throws when the window opens some other dialog, so a wrong
            // dialog cannot pass as answered.
            auto& selector = dynamic_cast<frmFileSelector&>(dialog);
            edit(selector);
            // Nobody clicks OK here, so the flag is set by hand to go with the Accepted result.
            selector.bOk = true;
            return int(QDialog::Accepted);
        };
    }

    TempDir dir_;
    std::string report_;
    // Tests clear this record wherever an earlier step, such as a successful generate, may already
    // have added a box.
    test::MessageBoxCapture boxes_;
};

TEST_F(SupportWindowTest, ShowsItsStepsAndTheManualRouteWhenNothingIsConfigured) {
    frmRequestSupport configured(Env(), {});
    configured.Init("");
    EXPECT_EQ(configured.windowTitle(), "Support Request");
    EXPECT_EQ(Child<QLabel>(configured, "Label1_1")->text(), "1.  Describe the details of the problem below");
    EXPECT_EQ(Child<QLabel>(configured, "Label1_6")->text(), "TO: help@maker.test");
    // No results file means no session id, so the name goes from SvRequest straight to the
    // computer name.
    EXPECT_EQ(Child<QLineEdit>(configured, "txtZipFile")->text().toStdString(),
              dir_.File("Documents/SvRequest.scanhost.zip"));
    EXPECT_FALSE(Child<QPushButton>(configured, "cmdSubmit")->isHidden());
    EXPECT_NE(Child<QLabel>(configured, "lblContents")->text().indexOf("scrambled, not encrypted"), -1);

    frmRequestSupport manual(Env(""), {});
    manual.Init("");
    // Without a support address there is nothing to submit to, so the button is hidden, not just
    // disabled, and there is no address to copy.
    EXPECT_TRUE(Child<QPushButton>(manual, "cmdSubmit")->isHidden());
    EXPECT_FALSE(Child<QPushButton>(manual, "cmdCopyEmail")->isEnabled());

    Child<QPushButton>(configured, "cmdCopyZip")->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), dir_.File("Documents/SvRequest.scanhost.zip"));
    Child<QPushButton>(configured, "cmdCopyEmail")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "help@maker.test");
}

// The numbered steps a user reads count 1, 2, 3... without a gap on every route: where the
// request goes by hand only, the automatic step is not offered and the e-mail step takes its number.
TEST_F(SupportWindowTest, VisibleStepsAreNumberedWithoutAGap) {
    // The first two rows have a way to send and show six steps. The other two lack either the
    // address or any means of sending, so one step fewer remains.
    const struct {
        const char* route;
        std::string address;
        std::string smtp;
        bool mailProgram;
        int steps;
    } cases[] = {
        {"support mail server", "help@maker.test", "127.0.0.1:2525", false, 6},
        {"desktop mail program", "help@maker.test", "", true, 6},
        {"no support address", "", "", true, 5},
        {"an address but no way to send", "help@maker.test", "", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        SupportRequest::Environment env = Env(c.address, c.smtp);
        env.mailProgramAvailable = c.mailProgram;
        frmRequestSupport window(env, {});
        window.Init("");
        window.show();
        // Lets the pending layout and show events run, so that the visibility and positions read
        // below are the ones a user would see.
        QApplication::processEvents();
        std::vector<QLabel*> numbered;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // A label counts as a step when it is visible and its text begins with a digit, so a
            // hidden step does not enter the count.
            if (label->isVisible() && !label->text().isEmpty() && label->text()[0].isDigit()) numbered.push_back(label);
        }
        // findChildren follows the object tree, not the screen. Positions are mapped to the window
        // because the labels may have different parents, and a plain y() would compare unrelated
        // origins.
        std::sort(numbered.begin(), numbered.end(),
                  [&](QLabel* a, QLabel* b) { return a->mapTo(&window, QPoint()).y() < b->mapTo(&window, QPoint()).y(); });
        // An ASSERT, because the loop below indexes up to c.steps and must not run past a shorter
        // vector.
        ASSERT_EQ(numbered.size(), static_cast<std::size_t>(c.steps));
        for (int i = 0; i < c.steps; ++i) {
            // i counts from 0 and the steps from 1, so the first label must begin with "1.  ".
            EXPECT_TRUE(numbered[i]->text().startsWith(QString::number(i + 1) + ".  ")) << numbered[i]->text().toStdString();
        }
        // The e-mail step is last on both kinds of route, but its wording changes: it is a
        // fallback where the window can send, and the way to send where it cannot.
        EXPECT_EQ(numbered.back()->text().toStdString(),
                  c.steps == 6 ? "6.  If Request ZIP is not submitted automatically send e-mail:"
                               : "5.  Send Request ZIP by e-mail:");
    }
}

TEST_F(SupportWindowTest, FileCommandsMergeTheListAndGenerateFollowsIt) {
    SupportWindowServices services;
    std::vector<std::string> offered;
    // Records what the dialog was given and accepts it unchanged; offered holds the list of the
    // latest dialog.
    services.runModal = ListAnswer([&](frmFileSelector& dialog) { offered = dialog.GetCollection(); });
    frmRequestSupport window(Env(), services);
    const std::string results = Results();
    window.Init(results);
    EXPECT_EQ(Listed(window), (std::vector<std::string>{results, report_}));

    // The menu is looked up after this call returns, so the test depends on it being left open
    // without blocking.
    window.AddFilesClicked();
    auto* menu = window.findChild<QMenu*>(QStringLiteral("mnuSupportFiles"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text(), "Add session report files");
    menu->actions()[1]->trigger();
    menu->close();
    // Gives the file command by its code, without the menu. Accepting the one report again must
    // not list it twice.
    window.SubmitFiles("RPRT");
    EXPECT_EQ(offered, std::vector<std::string>{report_});
    EXPECT_EQ(window.Model().Files(), (std::vector<std::string>{results, report_}));

    // Every entry removed in the editor: the archive holds the request text alone.
    SupportWindowServices emptying;
    // Accepts an emptied list, which differs from cancelling: the window has to take it over as
    // the new list.
    emptying.runModal = ListAnswer([](frmFileSelector& dialog) { dialog.Clear(); });
    frmRequestSupport edited(Env(), emptying);
    edited.Init(results);
    edited.SubmitFiles("EDIT");
    EXPECT_TRUE(edited.Model().Files().empty());
    EXPECT_TRUE(Listed(edited).empty());

    auto* submit = Child<QPushButton>(edited, "cmdSubmit");
    // Called directly so that the test need not wait for the window's own check. Nothing has been
    // generated yet, so Submit must be off.
    edited.RefreshButtons();
    EXPECT_FALSE(submit->isEnabled());
    Child<QPlainTextEdit>(edited, "txtRequestMssage_")->setPlainText("It stops");
    Child<QPushButton>(edited, "cmdGenerate")->click();
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], "Zip file is created: \n" + edited.Model().ArchivePath());
    EXPECT_EQ(test::ZipEntries(edited.Model().ArchivePath()).size(), 1u);
    EXPECT_TRUE(submit->isEnabled());
    QFile::remove(QString::fromStdString(edited.Model().ArchivePath()));
    // qWait keeps the event loop running; a plain sleep would hold up the window's timer as well.
    QTest::qWait(450);  // the window's own check notices the archive is gone
    EXPECT_FALSE(submit->isEnabled());

    // The message and the contact data are the user's, kept for the next window.
    Child<QLineEdit>(edited, "txtName_")->setText("Ann Lee");
    edited.DoneClicked();
    // The new window shows both texts straight after construction, with no Init in between, so
    // they come from what the earlier window kept.
    frmRequestSupport again(Env(), {});
    EXPECT_EQ(Child<QPlainTextEdit>(again, "txtRequestMssage_")->toPlainText(), "It stops");
    EXPECT_EQ(Child<QLineEdit>(again, "txtName_")->text(), "Ann Lee");
}

TEST_F(SupportWindowTest, SubmitAsksThePasswordWhenTheServerWantsOneAndReportsAFailure) {
    const std::string received = dir_.File("received.json");
    // The server writes what it received to a file, so the test can look at the exchange from the
    // receiving side.
    SmtpServer server("auth", received);
    ASSERT_TRUE(server.ready());
    SupportWindowServices services;
    int asked = 0;
    // Counts the prompts, so asking twice for one send would fail the test.
    services.askPassword = [&]() -> std::optional<std::string> {
        ++asked;
        return std::string("s3cret-pw");
    };
    frmRequestSupport window(Env("help@maker.test", "127.0.0.1:" + std::to_string(server.port())), services);
    window.Init("");
    Child<QLineEdit>(window, "txtEmail_")->setText("ann@acme.test");
    window.show();
    window.GenerateClicked();
    // Generating shows a box of its own, which must not be counted with the one from the send.
    boxes_.Clear();
    window.SubmitClicked();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], "Your Request has been submitted");
    // A successful send closes the window; the declined case further down stays open.
    EXPECT_FALSE(window.isVisible());
    const QJsonObject got = QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadText(received))).object();
    EXPECT_EQ(got["auth"].toString(), "LOGIN");
    const std::string trace = test::ReadText(MailTraceFilePath());
    EXPECT_FALSE(trace.empty());
    // The non-empty check comes first because an empty trace would trivially lack the password.
    EXPECT_EQ(trace.find("s3cret-pw"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(MailTraceFilePath().c_str(), &info), 0);
    // The mask leaves the permission bits: 0600 means that the owner alone can read and write the
    // trace.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Declined: the window stays open with the failure and what to send by hand.
    services.askPassword = [] { return std::optional<std::string>(); };
    // Built after the prompt was replaced, so this window starts out with the answer that
    // declines.
    frmRequestSupport declined(Env("help@maker.test", "127.0.0.1:" + std::to_string(server.port())), services);
    declined.Init("");
    Child<QLineEdit>(declined, "txtEmail_")->setText("ann@acme.test");
    declined.show();
    declined.GenerateClicked();
    boxes_.Clear();
    declined.SubmitClicked();
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    // One box has to carry the failure, its reason and the address for sending by hand.
    EXPECT_NE(boxes_.Texts()[0].find("Support request could not be sent automatically."), std::string::npos);
    EXPECT_NE(boxes_.Texts()[0].find("Password required."), std::string::npos) << boxes_.Texts()[0];
    EXPECT_NE(boxes_.Texts()[0].find("addressed to:\n  help@maker.test"), std::string::npos);
    EXPECT_TRUE(declined.isVisible());
}

TEST_F(SupportWindowTest, SubmitStaysDisabledWhileASendRuns) {
    SupportWindowServices services;
    // The sender needs the window, but the window is built from the services. The pointer bridges
    // this: it is set after construction and before the first send.
    frmRequestSupport* window = nullptr;
    bool enabledDuringSend = true;
    int sends = 0;
    services.send = [&](const MailRequest&, std::string&) {
        ++sends;
        window->RefreshButtons();  // the window's own check comes by during the wait
        enabledDuringSend = window->findChild<QPushButton*>(QStringLiteral("cmdSubmit"))->isEnabled();
        window->SubmitClicked();  // a second click starts nothing
        // A failed send keeps the window open, so its button can be checked once the send is over.
        return MailOutcome::Failed;
    };
    frmRequestSupport shown(Env(), services);
    window = &shown;
    shown.Init("");
    Child<QLineEdit>(shown, "txtEmail_")->setText("ann@acme.test");
    shown.GenerateClicked();
    shown.SubmitClicked();
    // The click inside the sender would have raised this to 2.
    EXPECT_EQ(sends, 1);
    EXPECT_FALSE(enabledDuringSend);
    EXPECT_TRUE(Child<QPushButton>(shown, "cmdSubmit")->isEnabled());
}

TEST_F(SupportWindowTest, GenerateAndTheFileCommandsAreUnavailableWhileASendRuns) {
    SupportWindowServices services;
    frmRequestSupport* window = nullptr;
    int listDialogs = 0;
    // Counts the list dialogs that open; the file command given during the send must not add one.
    services.runModal = [&](QDialog&) {
        ++listDialogs;
        return int(QDialog::Rejected);
    };
    // These start with the answers that would fail, as does the count of 1 below, so a sender that
    // is never called cannot pass.
    bool generateEnabled = true, filesEnabled = true;
    std::size_t boxesDuringSend = 1;
    std::string archiveDuringSend;
    services.send = [&](const MailRequest& mail, std::string&) {
        // Shown from the send's start, before the window's timer comes by.
        generateEnabled = Child<QPushButton>(*window, "cmdGenerate")->isEnabled();
        filesEnabled = Child<QPushButton>(*window, "cmdSubmitFiles")->isEnabled();
        // Clicks and the program's file commands that still arrive change nothing.
        Child<QPlainTextEdit>(*window, "txtRequestMssage_")->setPlainText("changed mid-send");
        // The message field was changed a moment ago, so a Generate that went through would write
        // different bytes into the archive.
        window->GenerateClicked();
        window->SubmitFiles("EDIT");
        // Zero is expected, so the refused commands stay silent and put no box over a running
        // send.
        boxesDuringSend = boxes_.Texts().size();
        // The attachment is read last, after all attempts to change it.
        archiveDuringSend = test::ReadText(mail.attachPath);
        return MailOutcome::Failed;
    };
    frmRequestSupport shown(Env(), services);
    window = &shown;
    shown.Init("");
    Child<QLineEdit>(shown, "txtEmail_")->setText("ann@acme.test");
    Child<QPlainTextEdit>(shown, "txtRequestMssage_")->setPlainText("as generated");
    shown.GenerateClicked();
    const std::string generated = test::ReadText(shown.Model().ArchivePath());
    // Removes the box from the generate above, so that boxesDuringSend counts just what appears
    // during the send.
    boxes_.Clear();
    shown.SubmitClicked();
    EXPECT_FALSE(generateEnabled);
    EXPECT_FALSE(filesEnabled);
    EXPECT_EQ(boxesDuringSend, 0u);
    EXPECT_EQ(listDialogs, 0);
    EXPECT_EQ(archiveDuringSend, generated);
    // Compared once more after the send, in case a refused command was merely put off until then.
    EXPECT_EQ(test::ReadText(shown.Model().ArchivePath()), generated);
    EXPECT_TRUE(Child<QPushButton>(shown, "cmdGenerate")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(shown, "cmdSubmitFiles")->isEnabled());
}

// Puts a folder first on PATH for the life of the object.
class PathFirst {
public:
    explicit PathFirst(const std::string& folder) : saved_(qgetenv("PATH")) {
        // PATH is searched from left to right, so a program in this folder is found before an
        // installed one of the same name.
        qputenv("PATH", QByteArray::fromStdString(folder) + ":" + saved_);
    }
    // Runs also when an ASSERT leaves the test early, so the changed PATH does not reach later
    // tests.
    ~PathFirst() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

TEST_F(SupportWindowTest, HandingToTheMailProgramKeepsTheWindowResponsiveUntilItsResultArrives) {
    // A stand-in xdg-email that records its arguments and runs until the test lets it end (or
    // gives up after a while, so a window that blocks fails instead of hanging).
    const std::string release = dir_.File("release");
    const std::string args = dir_.File("args.txt");
    // The script writes one argument per line, then looks for the release file up to 200 times
    // with 0.05 seconds between, about 10 seconds in all. Its last command tests for that file
    // again, so the exit code is 0 if the file came and nonzero if the script gave up.
    const std::string program =
        dir_.Write("bin/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args + "'\ni=0\nwhile [ ! -e '" +
                                        release + "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n" +
                                        "[ -e '" + release + "' ]\n");
    // Without the execute bit the script could not be started as a program.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    PathFirst path(dir_.path() + "/bin");

    // The empty server setting leaves the desktop mail program as the way to send.
    SupportRequest::Environment env = Env("help@maker.test", "");
    env.mailProgramAvailable = true;
    frmRequestSupport window(env, {});
    window.Init("");
    window.show();
    window.GenerateClicked();
    // Stops here on any other route, since the script would then play no part in what follows.
    ASSERT_EQ(window.Model().Route(), SupportSendRoute::MailProgram);
    boxes_.Clear();

    bool submitReturned = false, ranWhileRunning = false, enabledWhileRunning = true;
    // A zero timer fires when the event loop next runs, which has to happen inside SubmitClicked.
    // If that call blocked instead, the script would give up, submitReturned would be true by the
    // time the timer ran, and ranWhileRunning would stay false.
    QTimer::singleShot(0, &window, [&] {
        ranWhileRunning = !submitReturned && !QFileInfo::exists(QString::fromStdString(release));
        enabledWhileRunning = Child<QPushButton>(window, "cmdSubmit")->isEnabled();
        // Creating this file lets the script end, so it must come after the two observations.
        test::WriteText(release, "");
    });
    window.SubmitClicked();
    submitReturned = true;
    EXPECT_TRUE(ranWhileRunning);
    EXPECT_FALSE(enabledWhileRunning);

    ASSERT_EQ(boxes_.Texts().size(), 1u);
    const std::string box = boxes_.Texts()[0];
    EXPECT_NE(box.find("The request was handed to your mail program. Please send it from there to help@maker.test."),
              std::string::npos) << box;
    EXPECT_NE(box.find("If the archive is not attached there, attach:\n  " + window.Model().ArchivePath()),
              std::string::npos) << box;
    // With one argument per line, this checks that the archive follows --attach directly and that
    // the address comes after it.
    EXPECT_NE(test::ReadText(args).find("--attach\n" + window.Model().ArchivePath() + "\nhelp@maker.test\n"),
              std::string::npos);
    EXPECT_FALSE(window.isVisible());
}

TEST(AboutBoxTest, OpensOnlyWebLinksAndClosesWithEnterOrEscape) {
    const std::pair<const char*, bool> links[] = {{"https://maker.test/", true},     {"http://maker.test", true},
                                                  {"HTTPS://maker.test/a", true},    {"file:///etc/passwd", false},
                                                  {"javascript:alert(1)", false},    {"maker.test", false},
                                                  {"", false},                       {"ftp://maker.test", false},
                                                  {"https://", false}};
    for (const auto& [address, ok] : links) EXPECT_EQ(!WebLink(address).isEmpty(), ok) << address;

    // An address that is refused gives an About box without a link widget, not one with a dead
    // link.
    frmAbout none("file:///etc/passwd");
    EXPECT_EQ(none.Link(), nullptr);
    EXPECT_EQ(none.windowTitle(), "About Sortivo");

    frmAbout about("https://maker.test/");
    std::vector<QUrl> opened;
    // Records the address instead of opening it, so the click starts no browser.
    about.openUrl = [&](const QUrl& url) { opened.push_back(url); };
    ASSERT_NE(about.Link(), nullptr);
    QTest::mouseClick(about.Link(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://maker.test/"));
    // The link turns blue under the pointer and back to the text colour when the pointer leaves.
    const QColor plain = about.Link()->palette().color(QPalette::Text);
    // The events are sent directly to the link, so the result does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(about.Link(), &enter);
    EXPECT_EQ(about.Link()->palette().color(QPalette::Text), QColor(0, 0, 255));
    QApplication::sendEvent(about.Link(), &leave);
    EXPECT_EQ(about.Link()->palette().color(QPalette::Text), plain);
    // Typing a letter must not change the link's text, although the widget takes the key press.
    QTest::keyClick(about.Link(), Qt::Key_X);
    EXPECT_EQ(about.Link()->text(), "https://maker.test/");

    // The same window is shown again for the second key, so closing it must leave it usable.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        about.show();
        // The key is sent once the window is really on screen; otherwise it could be tested before
        // it was shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible()) << key;
    }
}

// The shots run again on a real X server (`make screens`).
using ScreensSupportWindow = SupportWindowTest;

// The alias gives this test a suite name of its own while it keeps the fixture, so a filter can
// pick it apart from the other window tests.
TEST_F(ScreensSupportWindow, RequestWindowEmptyFilledFailureAndAbout) {
    frmRequestSupport window(Env(), {});
    window.Init("");
    // The window may open with texts kept from an earlier one, so the fields are cleared for the
    // empty picture.
    Child<QPlainTextEdit>(window, "txtRequestMssage_")->clear();
    for (const char* name : {"txtName_", "txtCompany_", "txtEmail_", "txtPhone_"}) Child<QLineEdit>(window, name)->clear();
    window.resize(window.sizeHint());
    EXPECT_TRUE(test::SaveScreenshot(window, "support-request-empty"));

    const std::string results = Results();
    // Loads a session into the window already in use, so the second picture also shows the file
    // list filled.
    window.Init(results);
    Child<QPlainTextEdit>(window, "txtRequestMssage_")
        ->setPlainText("The second pass stops at page 12 of batch.tif.\nThe session report is attached.");
    Child<QLineEdit>(window, "txtName_")->setText("Ann Lee");
    Child<QLineEdit>(window, "txtCompany_")->setText("Acme Records");
    Child<QLineEdit>(window, "txtEmail_")->setText("ann@acme.test");
    Child<QLineEdit>(window, "txtPhone_")->setText("+1 555 0100");
    window.GenerateClicked();
    // Brings the buttons up to date at once, so the picture does not depend on when the window's
    // timer last ran.
    window.RefreshButtons();
    EXPECT_TRUE(test::SaveScreenshot(window, "support-request-filled"));

    boxes_.Clear();
    SupportWindowServices failing;
    // Answers with a fixed failure, so the picture shows the same error text on each run.
    failing.send = [](const MailRequest&, std::string& errorText) {
        errorText = "Send Mail ERROR# 110\r\nThe mail server could not be reached.\r\n";
        return MailOutcome::Failed;
    };
    frmRequestSupport failed(Env(), failing);
    failed.Init(results);
    Child<QLineEdit>(failed, "txtEmail_")->setText("ann@acme.test");
    failed.show();
    failed.GenerateClicked();
    boxes_.Clear();
    failed.SubmitClicked();
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    // The real box was captured as text, so a new one with that text is built for the picture.
    QMessageBox box(QMessageBox::Warning, "Sortivo", QString::fromStdString(boxes_.Texts()[0]), QMessageBox::Ok);
    EXPECT_TRUE(test::SaveScreenshot(box, "support-request-failure"));

    frmAbout about("https://sortivo.example/");
    EXPECT_TRUE(test::SaveScreenshot(about, "about-box"));
}

}  // namespace
}  // namespace sv
