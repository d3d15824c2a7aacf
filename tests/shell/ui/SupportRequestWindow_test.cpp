// A support request end to end: after the demo session run from the main window, Help > Support
// Request adds the session's report, the user types a message, generates the archive and submits
// it to a local SMTP server, which receives the subject, the text and the archive unchanged.
#include "foundation/InstallSettings.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/frmFileSelector.h"
#include "tests/support/SmtpFixture.h"
#include "shell/ui/MainWindow.h"
#include "support/frmAbout.h"
#include "support/frmRequestSupport.h"

#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipEntries.h"

#include <QAction>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace sv {
namespace {

#if defined(SV_DEMO_JOB)

// The Base64 body of the message's attachment part, decoded.
QByteArray AttachmentOf(const std::string& message) {
    // The search goes from the part's disposition header to the blank line that ends its headers,
    // then to the line break before the next boundary. An empty result stands for a missing part
    // or an unfinished one.
    const std::size_t part = message.find("Content-Disposition: attachment");
    if (part == std::string::npos) return {};
    const std::size_t body = message.find("\r\n\r\n", part);
    const std::size_t end = message.find("\r\n--", body);
    if (body == std::string::npos || end == std::string::npos) return {};
    // The 4 is the length of the blank line's two CRLF pairs: with body at 100 and end at 200, 96
    // characters are taken from 104. fromBase64 skips the line breaks within the encoded text.
    return QByteArray::fromBase64(QByteArray::fromStdString(message.substr(body + 4, end - body - 4)));
}

class SupportRequestWindowTest : public test::DemoWindowTest {
protected:
    // The installation's settings this test gave the user go again.
    void TearDown() override {
        // The settings are stored outside the window object, so they would otherwise still be
        // there for later tests.
        for (const char* key : {"SupportEmailAddress", "SupportSmtpServer", "WebSiteAddress"})
            SaveRegSetting(gRegAppName(), kInstallSettingsSection, key, "");
        DemoWindowTest::TearDown();
    }

    void OpenAndRunDemo() {
        const std::string path = job_.File("demo.svp");
        // The hook stands in for the user in the Open dialog. It holds path by reference, so it
        // must be replaced again before this method returns.
        const FileDialogHook previous = SetFileDialogHook([&path](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            // QFileDialog declares accept as protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(dialog).accept();
        });
        Window().MenuEntry("mnuFileLoadConfig")->trigger();
        SetFileDialogHook(previous);
        Window().ToolbarButton("Start")->trigger();
    }
};

TEST_F(SupportRequestWindowTest, ARequestAfterTheDemoSessionReachesTheMailServerUnchanged) {
    test::MessageBoxCapture boxes;
    test::TempDir mailbox;
    const std::string received = mailbox.File("received.json");
    SmtpServer server("plain", received);
    ASSERT_TRUE(server.ready());
    SaveRegSetting(gRegAppName(), kInstallSettingsSection, "SupportEmailAddress", "help@maker.test");
    // The port is known only from the running server, so this setting is written after the server
    // is ready.
    SaveRegSetting(gRegAppName(), kInstallSettingsSection, "SupportSmtpServer",
                   "127.0.0.1:" + std::to_string(server.port()));
    OpenAndRunDemo();
    // No message may have come up so far, since the checks after the request count exactly two and
    // read them by position.
    ASSERT_TRUE(boxes.Requests().empty()) << ::testing::PrintToString(boxes.Texts());

    std::vector<std::string> offered, files;
    std::string archive, submitted;
    // Answers both kinds of dialog in place of a user: the file selector is accepted with
    // everything it offers, the support request is filled in and sent, and any other dialog is
    // rejected.
    Window().runModal = [&](QDialog& dialog) {
        if (auto* selector = dynamic_cast<frmFileSelector*>(&dialog)) {
            offered = selector->GetCollection();
            selector->bOk = true;
            return int(QDialog::Accepted);
        }
        auto* support = dynamic_cast<frmRequestSupport*>(&dialog);
        if (!support) return int(QDialog::Rejected);
        support->show();
        // "Add session report files" from the program's pop-up menu.
        support->AddFilesClicked();
        // The entry is found by its text. If it were absent nothing would be triggered, and
        // offered would not get the two reports expected below.
        for (QAction* item : Window().PopUpMenu().Items()) {
            if (item->text() == "Add session report files") item->trigger();
        }
        Window().PopUpMenu().Menu().close();
        support->findChild<QPlainTextEdit*>(QStringLiteral("txtRequestMssage_"))
            ->setPlainText("The demo job splits the scans.\nPlease check the report.");
        support->findChild<QLineEdit*>(QStringLiteral("txtEmail_"))->setText("ann@acme.test");
        // The list and the archive path are copied before the archive is generated, so the later
        // checks compare the mail with what the window showed at that point.
        files = support->Model().Files();
        archive = support->Model().ArchivePath();
        // The archive has to exist before it can be submitted, and the two messages are expected
        // in this order.
        support->GenerateClicked();
        support->SubmitClicked();
        return int(QDialog::Accepted);
    };
    Window().MenuEntry("mnuSupportRequest")->trigger();
    // The handler refers to local variables of this test, so it must not stay in the window.
    Window().runModal = nullptr;

    // The results file, then its two reports; adding the reports again changed nothing.
    ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
    EXPECT_NE(files[0].find(".svr.xml"), std::string::npos);
    ASSERT_EQ(offered.size(), 2u);
    // The reports follow the results file in the order the selector offered them, each once: files
    // holds the results file, then offered[0] and offered[1].
    EXPECT_EQ(std::vector<std::string>(files.begin() + 1, files.end()), offered);
    ASSERT_EQ(boxes.Texts().size(), 2u) << ::testing::PrintToString(boxes.Texts());
    EXPECT_EQ(boxes.Texts()[0], "Zip file is created: \n" + archive);
    EXPECT_EQ(boxes.Texts()[1], "Your Request has been submitted");
    // The handler showed the dialog and never hid it, so it was closed by the program.
    EXPECT_FALSE(Window().SupportWindow()->isVisible());

    // The server leaves a JSON object whose content field is the raw mail in Base64, so the
    // headers and line ends can be compared exactly.
    const QJsonObject got = QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadText(received))).object();
    const std::string message = QByteArray::fromBase64(got["content"].toString().toLatin1()).toStdString();
    const std::string archiveName = std::filesystem::path(archive).filename().string();
    // The line breaks on both sides make this match the whole header line, not just a part of it.
    EXPECT_NE(message.find("\r\nSubject: Sortivo Support Request " + archiveName + "\r\n"), std::string::npos)
        << message.substr(0, 600);
    EXPECT_NE(message.find("\r\nTo: Sortivo Support <help@maker.test>\r\n"), std::string::npos);
    // The line feed typed between the two sentences arrives as CRLF.
    EXPECT_NE(message.find("MESSAGE:\r\nThe demo job splits the scans.\r\nPlease check the report.\r\n"),
              std::string::npos);
    const QByteArray attached = AttachmentOf(message);
    // Compared inside EXPECT_TRUE, so a failure does not print two binary archives.
    EXPECT_TRUE(attached.toStdString() == test::ReadText(archive)) << "the archive arrived changed";
    const auto entries = test::ZipEntriesOfBytes(attached.toStdString());
    // One text file with the request, then the three listed files.
    ASSERT_EQ(entries.size(), 4u);
    // The text file is named after the archive with the last four characters replaced: request.zip
    // would hold request.txt.
    EXPECT_EQ(entries[0].first, archiveName.substr(0, archiveName.size() - 4) + ".txt");
    EXPECT_NE(entries[0].second.find("FILES:\r\n" + files[0] + "\r\n" + files[1] + "\r\n" + files[2] + "\r\n"),
              std::string::npos);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Entry 0 is the request's text, so files[i] is entry i + 1, stored under its bare file
        // name without folders.
        EXPECT_EQ(entries[i + 1].first, std::filesystem::path(files[i]).filename().string());
        EXPECT_TRUE(entries[i + 1].second == test::ReadText(files[i])) << files[i];
    }
}

TEST_F(SupportRequestWindowTest, TheHelpMenuShowsTheAboutBoxWithTheInstallationsWebSite) {
    SaveRegSetting(gRegAppName(), kInstallSettingsSection, "WebSiteAddress", "https://maker.test/");
    EXPECT_EQ(Window().MenuEntry("mnuSupportRequest")->text(), "Support Request");
    // The handler only notes which dialog it was given, which proves that the menu entry opens the
    // window's own About box.
    QDialog* shown = nullptr;
    Window().runModal = [&](QDialog& dialog) {
        shown = &dialog;
        return int(QDialog::Accepted);
    };
    Window().MenuEntry("mnuHelpAbout")->trigger();
    Window().runModal = nullptr;
    ASSERT_NE(Window().AboutBox(), nullptr);
    EXPECT_EQ(shown, Window().AboutBox());
    ASSERT_NE(Window().AboutBox()->Link(), nullptr);
    EXPECT_EQ(Window().AboutBox()->Link()->text(), "https://maker.test/");

    // F1 in the support request shows its help page, also while the message box has the focus.
    Window().runModal = [](QDialog& dialog) {
        dialog.show();
        // The key is sent to the text box, not to the dialog, so the test fails if the box keeps
        // F1 to itself.
        auto* message = dialog.findChild<QWidget*>(QStringLiteral("txtRequestMssage_"));
        // An ASSERT would return without a value, which a handler returning int cannot do, hence
        // EXPECT followed by the if.
        EXPECT_NE(message, nullptr);
        if (message) QTest::keyClick(message, Qt::Key_F1);
        dialog.hide();
        return int(QDialog::Accepted);
    };
    Window().ShowSupportRequestFor("");
    Window().runModal = nullptr;
    // Looked at after the dialog has been hidden: the help window stays open without it.
    ASSERT_NE(Window().Help().Window(), nullptr);
    EXPECT_NE(Window().Help().Window()->windowTitle().toStdString().find("Support requests"), std::string::npos)
        << Window().Help().Window()->windowTitle().toStdString();
    // The help window does not close with the dialog, so the test closes it itself.
    Window().Help().CloseAll();
}

#endif

}  // namespace
}  // namespace sv
