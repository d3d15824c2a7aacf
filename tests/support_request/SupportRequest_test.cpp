/*
 * Checks the support request model without a window: the layout of its text and file names, the
 * files it picks from a results file, the ZIP it generates and the mail it submits. The fixture
 * tests build an Environment around a temporary Documents folder, call Init, and go on to choose
 * files, generate and submit as needed. Archives are read back from disk, while mail goes to a
 * lambda passed to Submit, so no mail server is needed. Those lambdas also call back into the
 * request, which is how its state in the middle of a send is observed.
 */
#include "support/SupportRequest.h"

#include "support/TempDir.h"
#include "support/ZipFiles.h"
#include "tests/support/ZipEntries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <random>
#include <zip.h>

namespace sv {
namespace {

using test::TempDir;

// Drops the contents, so that one expectation can compare both the names and the order of the
// archive's entries.
std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
}

using test::Noise;

TEST(SupportRequestTextTest, NamesAndTextFollowTheirLayout) {
    const SupportContact contact{"Pages lost\r\nafter the second pass", "Ann", "Acme", "ann@acme.test", "555"};
    // The empty path in the middle comes out as a blank line, so three files give three lines
    // after FILES:. The phone is the last field of the contact but is printed before the e-mail
    // address; distinct values catch a swap.
    EXPECT_EQ(SupportRequestText(contact, {"/s/a.svr.xml", "", "/r/b.csv"}),
              "MESSAGE:\r\nPages lost\r\nafter the second pass\r\nNAME:Ann\r\nCOMPANY:Acme\r\nPHONE:555\r\n"
              "EMAIL:ann@acme.test\r\nFILES:\r\n/s/a.svr.xml\r\n\r\n/r/b.csv\r\n");
    // With nothing filled in the labels still appear, and the empty message leaves a blank line of
    // its own.
    EXPECT_EQ(SupportRequestText({}, {}), "MESSAGE:\r\n\r\nNAME:\r\nCOMPANY:\r\nPHONE:\r\nEMAIL:\r\nFILES:\r\n");

    // An empty id goes together with its dot, but an empty host keeps its dot, hence the two dots
    // in SvRequest..zip. Slashes become underscores: ../../etc/x turns into .._.._etc_x, which
    // after "SvRequest." shows three dots in a row.
    const struct {
        const char* id;
        const char* host;
        const char* name;
    } names[] = {{"2026-12-14_09-30-00", "scanhost", "SvRequest.2026-12-14_09-30-00.scanhost.zip"},
                 {"", "scanhost", "SvRequest.scanhost.zip"},
                 {"", "", "SvRequest..zip"},
                 {"../../etc/x", "h", "SvRequest..._.._etc_x.h.zip"}};  // never a folder part
    for (const auto& n : names) EXPECT_EQ(SupportArchiveName(n.id, n.host), n.name) << n.id;

    // Just the ending is swapped, in upper or lower case. A .zip inside a folder name or at the
    // start of .zipper stays, and a path without the ending gets .txt appended.
    const std::pair<const char*, const char*> texts[] = {{"/d/SvRequest.h.zip", "/d/SvRequest.h.txt"},
                                                         {"/d/my.zip.files/SvRequest.zipper.zip",
                                                          "/d/my.zip.files/SvRequest.zipper.txt"},
                                                         {"/d/A.ZIP", "/d/A.txt"},
                                                         {"/d/noending", "/d/noending.txt"}};
    for (const auto& [zip, txt] : texts) EXPECT_EQ(SupportTextPath(zip), txt);
}

// Google Test builds a new fixture object for each test, so dir_ is a fresh folder and the paths
// below start empty.
class SupportRequestTest : public ::testing::Test {
protected:
    // The defaults describe a request that can go by SMTP, so a test passes just what it wants to
    // differ.
    SupportRequest::Environment Env(const std::string& smtp = "127.0.0.1:25", bool mailProgram = false) {
        SupportRequest::Environment env;
        env.documentsFolder = dir_.Folder("Documents");
        env.computerName = "scanhost";
        env.install.supportEmailAddress = "help@maker.test";
        env.install.supportSmtpServer = smtp;
        env.mailProgramAvailable = mailProgram;
        return env;
    }

    // A results file naming two reports, a document and an exception document (one report missing).
    std::string Results(const std::string& sessionAttr = " sessionId=\"S42\"") {
        // The three path fields are filled here, so a test must call Results before it compares
        // against them.
        report_ = dir_.Write("out/rep/session.csv", "a;b\r\n");
        document_ = dir_.Write("out/docs/0001.pdf", "%PDF-1.4 doc");
        exception_ = dir_.Write("out/exc/bad.tif", "II*\0");
        // sessionAttr is pasted straight after the tag name, which is why the default begins with
        // a space; an empty string gives a session without an id.
        return dir_.Write("sessions/S42.svr.xml",
                          "<SortivoResults><session" + sessionAttr + "><document path=\"" + document_ +
                              "\"/><report path=\"" + report_ + "\"/><report path=\"" + dir_.File("gone.csv") +
                              "\"/><docExcept path=\"" + exception_ + "\"/></session></SortivoResults>");
    }

    TempDir dir_;
    std::string report_, document_, exception_;
};

TEST_F(SupportRequestTest, InitListsTheResultsFileWithItsReportsAndExceptionDocuments) {
    SupportRequest request(Env());
    const std::string results = Results();
    EXPECT_EQ(request.Init(results), "");
    // Of the four paths named in the XML two are listed: gone.csv is not on disk, and the ordinary
    // document is merely offered. The results file itself comes first, then the report, then the
    // exception document.
    EXPECT_EQ(request.Files(), (std::vector<std::string>{results, report_, exception_}));
    EXPECT_EQ(request.SessionId(), "S42");
    EXPECT_EQ(request.ArchivePath(), dir_.File("Documents/SvRequest.S42.scanhost.zip"));
    EXPECT_EQ(request.OfferedFiles(SupportFiles::Documents), std::vector<std::string>{document_});
    EXPECT_EQ(request.OfferedFiles(SupportFiles::Exceptions), std::vector<std::string>{exception_});

    // Without a session id, and without a results file at all.
    EXPECT_EQ(request.Init(Results("")), "");
    // The same request is initialised again from a results file without an id, so S42 must not
    // linger in the archive name.
    EXPECT_EQ(request.ArchivePath(), dir_.File("Documents/SvRequest.scanhost.zip"));
    EXPECT_EQ(request.Init(""), "");
    // No results file leaves one empty entry, which is not the same as the empty list the editor
    // can produce.
    EXPECT_EQ(request.Files(), std::vector<std::string>{""});
    EXPECT_FALSE(request.HasSession());
    for (SupportFiles kind : {SupportFiles::Reports, SupportFiles::Documents, SupportFiles::Exceptions})
        EXPECT_TRUE(request.OfferedFiles(kind).empty());
}

TEST_F(SupportRequestTest, InitKeepsAnExistingArchiveAndSaysWhenTheResultsDoNotLoad) {
    SupportRequest request(Env());
    const std::string old = dir_.Write("Documents/SvRequest.scanhost.zip", "earlier request");
    // With the plain name and (2) both taken, the next free name is the one with (3).
    dir_.Write("Documents/SvRequest.scanhost (2).zip", "another");
    // The XML breaks off inside a start tag and cannot parse. Init has to report that and still
    // list the broken file.
    const std::string broken = dir_.Write("sessions/cut.svr.xml", "<SortivoResults><session");
    const std::string problem = request.Init(broken);
    EXPECT_NE(problem.find("could not be loaded"), std::string::npos) << problem;
    EXPECT_EQ(request.Files(), std::vector<std::string>{broken});
    EXPECT_EQ(request.ArchivePath(), dir_.File("Documents/SvRequest.scanhost (3).zip"));
    // Picking a new name must not touch the archive that was there before.
    EXPECT_EQ(test::ReadText(old), "earlier request");
    EXPECT_NE(request.Init(dir_.File("missing.svr.xml")), "");
}

TEST_F(SupportRequestTest, ChosenFilesMergeOrReplaceAndTheArchiveFollowsTheList) {
    SupportRequest request(Env());
    const std::string results = Results();
    request.Init(results);
    // Shares the base name session.csv with report_ but lies in another folder, which makes the
    // two clash in an archive that stores base names.
    const std::string other = dir_.Write("elsewhere/session.csv", "same base name");
    // Reports are merged: report_ is already listed, so the first call changes nothing and the
    // second one adds just the other file at the end.
    request.ApplyChosenFiles(SupportFiles::Reports, {report_});
    request.ApplyChosenFiles(SupportFiles::Reports, {report_, other});
    EXPECT_EQ(request.Files(), (std::vector<std::string>{results, report_, exception_, other}));

    const SupportContact contact{"help", "Ann", "", "ann@acme.test", ""};
    SupportRequest::GenerateResult made = request.Generate(contact);
    ASSERT_TRUE(made.ok) << made.message;
    EXPECT_EQ(made.message, "Zip file is created: \n" + request.ArchivePath());
    auto entries = test::ZipEntries(request.ArchivePath());
    // The request text comes first, named after the archive. The rest follow the list, and the
    // second session.csv becomes "session (2).csv", which is why entries[4] is checked for the
    // other file's content.
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"SvRequest.S42.scanhost.txt", "S42.svr.xml", "session.csv",
                                                        "bad.tif", "session (2).csv"}));
    // The text names the files by full path, unlike the entries, so it tells the two session.csv
    // files apart.
    EXPECT_EQ(entries[0].second, SupportRequestText(contact, request.Files()));
    EXPECT_EQ(entries[4].second, "same base name");

    // The list emptied in the editor: a new Generate replaces the archive, which holds the text alone.
    request.ApplyChosenFiles(SupportFiles::Edit, {});
    // Edit takes its argument as the whole new list, where Reports added to the old one.
    EXPECT_TRUE(request.Files().empty());
    ASSERT_TRUE(request.Generate(contact).ok);
    entries = test::ZipEntries(request.ArchivePath());
    // The five entries of the first run must be gone, which shows that the archive is built anew
    // and not added to.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, "MESSAGE:\r\nhelp\r\nNAME:Ann\r\nCOMPANY:\r\nPHONE:\r\nEMAIL:ann@acme.test\r\nFILES:\r\n");
    // No partly written file may stay beside the finished archive.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(request.ArchivePath() + ".part")));
}

TEST_F(SupportRequestTest, TheSizeCapStopsTheArchiveButTheTextListsEveryFile) {
    SupportRequest request(Env());
    request.Init("");
    // Noise does not shrink when zipped, so these two files add about 2.4 MB and bring the archive
    // to its cap. Both still go in, and even the one-byte file after them stays out.
    const std::string big1 = dir_.Write("big1.bin", Noise(1200000, 1));
    const std::string big2 = dir_.Write("big2.bin", Noise(1200000, 2));
    const std::string small = dir_.Write("small.txt", "x");
    request.ApplyChosenFiles(SupportFiles::Edit, {big1, big2, small, dir_.File("vanished.txt")});
    const SupportRequest::GenerateResult made = request.Generate({});
    ASSERT_TRUE(made.ok);
    const auto entries = test::ZipEntries(request.ArchivePath());
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"SvRequest.scanhost.txt", "big1.bin", "big2.bin"}));
    // The text is made from the full list, so whoever reads the archive can see which files it
    // lacks.
    EXPECT_NE(entries[0].second.find("small.txt\r\n"), std::string::npos);
    // Once the cap has stopped the archive, the file that does not exist is reported in the same
    // "left out" list, in list order.
    EXPECT_NE(made.message.find("left out:\n" + small + "\n" + dir_.File("vanished.txt")), std::string::npos)
        << made.message;
}

TEST_F(SupportRequestTest, AFailedGenerateLeavesTheEarlierArchiveAndAMissingFileIsNamed) {
    SupportRequest::Environment env = Env();
    bool fail = false;
    // Wraps the real ZipFiles and captures fail by reference, so the same request can first
    // succeed and then fail.
    env.zip = [&](const std::vector<std::string>& files, const std::string& zipPath, std::string* error) {
        if (fail) {
            *error = "disk full";
            // The test counts on a nonzero result being taken as failure and on the text in *error
            // reaching the message.
            return 100;
        }
        return ZipFiles(files, int(files.size()), zipPath, 8, false, kSupportArchiveCap, error);
    };
    SupportRequest request(env);
    request.Init("");
    request.ApplyChosenFiles(SupportFiles::Edit, {dir_.File("vanished.txt")});
    SupportRequest::GenerateResult made = request.Generate({});
    ASSERT_TRUE(made.ok);
    // A file that is not there does not make Generate fail: ok stays true and the message names
    // the file.
    EXPECT_NE(made.message.find("could not be added:\n" + dir_.File("vanished.txt")), std::string::npos);
    const std::string before = test::ReadText(request.ArchivePath());

    fail = true;
    // The new message would change the text in the archive, so equal bytes afterwards prove that
    // the failed run left the old archive in place.
    made = request.Generate({"changed", "", "", "", ""});
    EXPECT_FALSE(made.ok);
    EXPECT_NE(made.message.find("disk full"), std::string::npos);
    EXPECT_EQ(test::ReadText(request.ArchivePath()), before);
}

TEST_F(SupportRequestTest, NothingChangesWhatIsBeingSentWhileASendRuns) {
    SupportRequest request(Env());
    request.Init(Results());
    ASSERT_TRUE(request.Generate({"first", "Ann", "", "ann@acme.test", ""}).ok);
    // The archive path, its bytes and the list are recorded before the send, to be compared during
    // it and after it.
    const std::string archive = request.ArchivePath();
    const std::string sentBytes = test::ReadText(archive);
    const std::vector<std::string> sentFiles = request.Files();

    // Starts with the wrong answer, so the test also fails if the sender is never called.
    bool changeableDuringSend = true;
    SupportRequest::GenerateResult generatedDuringSend;
    std::string initDuringSend;
    // Runs inside Submit, so the calls here meet a request that is being sent. They try to
    // generate, to change the list in two ways and to start over.
    const auto send = [&](const MailRequest& mail, std::string&) {
        changeableDuringSend = request.CanChange();
        generatedDuringSend = request.Generate({"second", "Ann", "", "ann@acme.test", ""});
        request.ApplyChosenFiles(SupportFiles::Edit, {report_});
        request.ApplyChosenFiles(SupportFiles::Documents, {document_});
        initDuringSend = request.Init("");
        // What goes out is the archive as it was when the send began.
        EXPECT_EQ(mail.attachPath, archive);
        // Read after those attempts, so an archive rewritten by the second Generate would show
        // here.
        EXPECT_EQ(test::ReadText(mail.attachPath), sentBytes);
        return MailOutcome::Failed;
    };
    const SupportRequest::SubmitResult result = request.Submit({"first", "Ann", "", "ann@acme.test", ""}, send);
    EXPECT_FALSE(changeableDuringSend);
    EXPECT_FALSE(generatedDuringSend.ok);
    EXPECT_EQ(generatedDuringSend.message, "The support request is being sent; it can be changed once the send has ended.");
    // Init refuses with the same sentence, given as its return value.
    EXPECT_EQ(initDuringSend, generatedDuringSend.message);
    // The refusal of ApplyChosenFiles is visible just through the unchanged list.
    EXPECT_EQ(request.Files(), sentFiles);
    EXPECT_EQ(request.ArchivePath(), archive);
    EXPECT_EQ(request.SessionId(), "S42");
    EXPECT_NE(result.message.find("attach this file to an e-mail message"), std::string::npos);

    // Once the send has ended the request can be changed again.
    EXPECT_TRUE(request.CanChange());
    request.ApplyChosenFiles(SupportFiles::Edit, {report_});
    EXPECT_EQ(request.Files(), std::vector<std::string>{report_});
    EXPECT_TRUE(request.Generate({"second", "Ann", "", "ann@acme.test", ""}).ok);
    // "second" has replaced "first" in the text, so different bytes show that the failed send did
    // not leave the request locked.
    EXPECT_NE(test::ReadText(archive), sentBytes);
}

TEST_F(SupportRequestTest, SubmitIsOfferedOnlyWithARouteAndAnArchiveAndNotWhileSending) {
    // SMTP wins over the mail program when both are there. Without a support address neither
    // helps, so the last row is Manual although it has a server and a mail program.
    struct {
        std::string address, smtp;
        bool mailProgram;
        SupportSendRoute route;
    } routes[] = {{"help@maker.test", "mail.maker.test", true, SupportSendRoute::Smtp},
                  {"help@maker.test", "", true, SupportSendRoute::MailProgram},
                  {"help@maker.test", "", false, SupportSendRoute::Manual},
                  {"", "mail.maker.test", true, SupportSendRoute::Manual}};
    for (const auto& r : routes) {
        SupportRequest::Environment env = Env(r.smtp, r.mailProgram);
        env.install.supportEmailAddress = r.address;
        SupportRequest request(env);
        request.Init("");
        EXPECT_EQ(request.Route(), r.route) << r.address << " " << r.smtp;
        EXPECT_FALSE(request.CanSubmit());
        ASSERT_TRUE(request.Generate({}).ok);
        EXPECT_EQ(request.CanSubmit(), r.route != SupportSendRoute::Manual);
        // Deleting the file behind the request's back must withdraw Submit, so remembering that
        // Generate once worked is not enough.
        QFile::remove(QString::fromStdString(request.ArchivePath()));
        EXPECT_FALSE(request.CanSubmit());
    }

    SupportRequest request(Env());
    request.Init("");
    ASSERT_TRUE(request.Generate({}).ok);
    MailRequest seen;
    bool submitDuringSend = true;
    // Builds a sender with a fixed outcome. The outcome and error are copied because the returned
    // lambda outlives this call's parameters; seen, submitDuringSend and request stay references
    // so that the test can read them.
    const auto send = [&](MailOutcome outcome, std::string error) {
        return [&, outcome, error](const MailRequest& mail, std::string& errorText) {
            seen = mail;
            submitDuringSend = request.CanSubmit();
            errorText = error;
            return outcome;
        };
    };
    const SupportContact contact{"help", "Ann", "Acme", "ann@acme.test", "555"};
    SupportRequest::SubmitResult result = request.Submit(contact, send(MailOutcome::Sent, ""));
    EXPECT_EQ(result.message, "Your Request has been submitted");
    EXPECT_FALSE(submitDuringSend);
    // A finished send, even a successful one, leaves the archive ready to be submitted again.
    EXPECT_TRUE(request.CanSubmit());
    EXPECT_EQ(seen.subject, "Sortivo Support Request SvRequest.scanhost.zip");
    EXPECT_EQ(seen.toEmail, "help@maker.test");
    EXPECT_EQ(seen.toName, "Sortivo Support");
    EXPECT_EQ(seen.fromEmail, "ann@acme.test");
    EXPECT_EQ(seen.attachPath, request.ArchivePath());
    EXPECT_EQ(seen.text, SupportRequestText(contact, request.Files()));
    EXPECT_EQ(seen.mode, 1);
    // The model hands the sender an empty password.
    EXPECT_TRUE(seen.password.empty());

    // By SMTP the request is sent from the user's address: none typed, nothing is sent.
    seen = {};
    // A single space has to count as no address. The sender would answer Sent, so Failed can come
    // from Submit itself alone.
    result = request.Submit({"help", "Ann", "", " ", ""}, send(MailOutcome::Sent, ""));
    EXPECT_EQ(result.outcome, MailOutcome::Failed);
    EXPECT_NE(result.message.find("e-mail address"), std::string::npos);
    // seen was reset just before, so an empty subject proves that the sender was not called.
    EXPECT_TRUE(seen.subject.empty());

    // Handing over is not sending, so the message must not say "submitted" and has to tell the
    // user what to attach.
    result = request.Submit(contact, send(MailOutcome::HandedToMailProgram, ""));
    EXPECT_EQ(result.message.find("submitted"), std::string::npos);
    EXPECT_NE(result.message.find("handed to your mail program"), std::string::npos);
    EXPECT_NE(result.message.find("attach:\n  " + request.ArchivePath()), std::string::npos) << result.message;

    // The \r\n line ends of the error text come out as plain \n in the message.
    result = request.Submit(contact, send(MailOutcome::Failed, "Send Mail ERROR# 110\r\nrefused\r\n"));
    EXPECT_EQ(result.message,
              "Support request could not be sent automatically.  \n\nError Information:\nSend Mail ERROR# 110\n"
              "refused\n\n\nPlease attach this file to an e-mail message addressed to:\n  help@maker.test\n\n");
    // With no error text the whole "Error Information" part drops out, heading included.
    result = request.Submit(contact, send(MailOutcome::Failed, ""));
    EXPECT_EQ(result.message, "Support request could not be sent automatically.  \n\nPlease attach this file to an "
                              "e-mail message addressed to:\n  help@maker.test\n\n");
}

}  // namespace
}  // namespace sv
