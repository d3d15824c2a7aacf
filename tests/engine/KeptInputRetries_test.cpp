// Input files a monitoring session kept for a problem of a pass, taken again by later passes:
// when, which, and what is said of them again. The free space of the output root's device is the
// test's own number; the session test at the end runs a monitoring session whose writes fail until
// the test lets them through.
#include "tests/engine/SessionFixture.h"

#include "engine/KeptInputRetries.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/UtilStrings.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

const std::string kNoRoom = std::strerror(ENOSPC);

class KeptInputRetriesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Set("Output\\PostProc", "102");
        run.LoadProject();
        results = ParsedResults();
        retries.SetFreeSpace([this](const std::string& folder) -> std::optional<std::uint64_t> {
            EXPECT_EQ(folder, out);
            return free;
        });
    }

    static XmlDoc ParsedResults() { return OpenXml("<SortivoResults><session pass='0'/></SortivoResults>"); }

    // A file of the pass with one page (the input made when it is not there yet); `records` are
    // Exception elements of its page.
    pugi::xml_node AddFile(std::int64_t pass, const std::string& name, const std::string& records) {
        const std::string path = in + "/" + name;
        if (!fs::exists(path)) MakeInput(name, {"C:X"});
        pugi::xml_node session = GetSessionNode(results);
        SetAttribute(session, "pass", std::to_string(pass));
        pugi::xml_node file = session.append_child("file");
        SetAttribute(file, "path", path);
        SetAttribute(file, "modif", GetFileTimeStamp(path, kFileTimeModified));
        SetAttribute(file, "pass", std::to_string(pass));
        pugi::xml_node image = file.append_child("image");
        SetAttribute(image, "path", path + "?image=1");
        const XmlDoc parsed = OpenXml("<r>" + records + "</r>");
        for (const pugi::xml_node record : parsed->document_element().children()) image.append_copy(record);
        return file;
    }

    // The passes among first..last whose TakeAgain lets the file be listed again (the state is
    // made to hold it taken before each).
    std::vector<std::int64_t> PassesTakingAgain(pugi::xml_node file, std::int64_t first, std::int64_t last) {
        std::vector<std::int64_t> passes;
        const std::string path = file.attribute("path").value();
        const std::string modif = file.attribute("modif").value();
        for (std::int64_t pass = first; pass <= last; ++pass) {
            state.Take(path, modif);
            retries.TakeAgain(pass, state, run.gLastingProblems());
            if (!state.Taken(path, modif)) passes.push_back(pass);
        }
        return passes;
    }

    XmlDoc results;
    KeptInputRetries retries;
    ImageListState state;
    std::optional<std::uint64_t> free = 1000;
};

std::string Record(const char* source, const std::string& text) {
    return "<Exception source='" + std::string(source) + "'>" + text + "</Exception>";
}

// Kept for another write or the reading process: the next pass, then 2, 4, ... passes on each
// time it is kept again, never more than the longest interval apart.
TEST_F(KeptInputRetriesTest, AFileKeptForAnotherWriteIsTakenAgainAtWaitsThatDouble) {
    for (const std::string& records : {Record(exsrc::kCreatingDocuments, "Cannot write /out/A.tif: File too large"),
                                       Record(exsrc::kBarcodeReading, "page reading ended: signal 9")}) {
        SCOPED_TRACE(records);
        SetUp();
        pugi::xml_node file = AddFile(1, "a.tif", records);
        retries.NotePass(run, results, 1, out);
        // Each pass that takes it keeps it again.
        std::vector<std::int64_t> taken;
        for (std::int64_t pass = 2; pass <= 400; ++pass) {
            if (PassesTakingAgain(file, pass, pass).empty()) continue;
            taken.push_back(pass);
            file = AddFile(pass, "a.tif", records);
            retries.NotePass(run, results, pass, out);
        }
        EXPECT_EQ(taken, (std::vector<std::int64_t>{2, 4, 8, 16, 32, 64, 128, 192, 256, 320, 384}));
    }
}

// Kept for no room: taken again once the output root's device has grown freer by the file's size
// than the pass left it, not before (however long), and again only when it grows once more.
TEST_F(KeptInputRetriesTest, AFileKeptForNoRoomWaitsForRoom) {
    pugi::xml_node file = AddFile(1, "a.tif", Record(exsrc::kCreatingDocuments, "Cannot write /out/A.tif: " + kNoRoom));
    const std::uint64_t size = fs::file_size(file.attribute("path").value());
    retries.NotePass(run, results, 1, out);
    EXPECT_EQ(file.attribute("keptFor").value(), std::string("room"));
    free = 1000 + size - 1;
    EXPECT_EQ(PassesTakingAgain(file, 2, 100), std::vector<std::int64_t>{});
    free = 1000 + size;
    EXPECT_EQ(PassesTakingAgain(file, 101, 101), std::vector<std::int64_t>{101});
    // Kept again, with the device as that pass left it.
    file = AddFile(101, "a.tif", Record(exsrc::kCreatingDocuments, "Cannot write /out/A.tif: " + kNoRoom));
    retries.NotePass(run, results, 101, out);
    EXPECT_EQ(PassesTakingAgain(file, 102, 120), std::vector<std::int64_t>{});
    // A device whose free space is unknown (not the output root's): the longest wait.
    free.reset();
    EXPECT_EQ(PassesTakingAgain(file, 121, 101 + KeptInputRetries::kMaxRoomInterval),
              std::vector<std::int64_t>{101 + KeptInputRetries::kMaxRoomInterval});
}

// Not taken again: a file kept for itself, one with a page a written document holds (the pass
// would write it twice), one of a pass whose documents step could not take back all it wrote,
// one written again since (the listing takes it as a changed file) and one filed meanwhile.
TEST_F(KeptInputRetriesTest, OnlyAFileWhosePagesNoDocumentHoldsIsTakenAgain) {
    const std::string failedWrite = Record(exsrc::kCreatingDocuments, "Cannot write /out/A.tif: File too large");
    const pugi::xml_node itself = AddFile(1, "itself.tif", Record(exsrc::kBarcodeReading, "Damaged TIFF page"));
    const pugi::xml_node written = AddFile(1, "written.tif", failedWrite);
    const pugi::xml_node changed = AddFile(1, "changed.tif", failedWrite);
    const pugi::xml_node kept = AddFile(1, "kept.tif", failedWrite);
    pugi::xml_node document = GetSessionNode(results).append_child("document");
    SetAttribute(document.append_child("page"), "source", written.child("image").attribute("path").value());
    retries.NotePass(run, results, 1, out);
    EXPECT_EQ(std::string(itself.attribute("keptFor").value()), "itself");
    EXPECT_EQ(retries.Noted(), (std::vector<std::string>{changed.attribute("path").value(), kept.attribute("path").value()}));

    WriteText(changed.attribute("path").value(), "written again");
    fs::last_write_time(changed.attribute("path").value(), fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(PassesTakingAgain(kept, 2, 2), std::vector<std::int64_t>{2});
    EXPECT_EQ(retries.Noted(), std::vector<std::string>{kept.attribute("path").value()});
    // Filed by pass 2.
    pugi::xml_node again = AddFile(2, "kept.tif", "");
    SetAttribute(again.append_child("Proc"), "type", "Delete");
    retries.NotePass(run, results, 2, out);
    EXPECT_TRUE(retries.Noted().empty());

    // A pass whose take-back failed: its documents step recorded a problem of its own.
    results = ParsedResults();
    const pugi::xml_node unsure = AddFile(3, "unsure.tif", failedWrite);
    AddException(run, GetSessionNode(results), exsrc::kCreatingDocuments, "Taking back the pages of input files that stay: ...");
    retries.NotePass(run, results, 3, out);
    EXPECT_TRUE(retries.Noted().empty());
    EXPECT_EQ(std::string(unsure.attribute("keptFor").value()), "output");
}

// What a pass that takes a kept file again records of it for the same reason, or as its
// consequence, is recorded but not said again; another reason is said.
TEST_F(KeptInputRetriesTest, APassTakingAFileAgainDoesNotSayAgainWhatWasSaid) {
    const std::string failedWrite = Record(exsrc::kCreatingDocuments, "Cannot write /out/A.tif: File too large");
    const pugi::xml_node file = AddFile(1, "a.tif", failedWrite);
    retries.NotePass(run, results, 1, out);
    PassesTakingAgain(file, 2, 2);
    pugi::xml_node again = AddFile(2, "a.tif", "");
    run.gCmdErrors().clear();
    AddException(run, again.child("image"), exsrc::kCreatingDocuments, "Cannot write /out/A.tif: File too large");
    AddException(run, again.child("image"), exsrc::kCreatingDocuments, "Cannot write /out/B.tif: Permission denied");
    AddException(run, again, exsrc::kPostProcessing, "Input file is kept: page 1 is in no written output or exception document");
    EXPECT_EQ(run.gCmdErrors(), "");
    EXPECT_EQ(again.select_nodes(".//Exception").size(), 3u);
    AddException(run, again, exsrc::kPostProcessing, "Input file could not be copied to /d/a.tif: " + kNoRoom);
    EXPECT_EQ(run.gCmdErrors(), again.attribute("path").value() + std::string(": Input file could not be copied to /d/a.tif: ") + kNoRoom);
    // Once filed, the file is said as any file again.
    SetAttribute(again.append_child("Proc"), "type", "Delete");
    retries.NotePass(run, results, 2, out);
    run.gCmdErrors().clear();
    AddException(run, again.child("image"), exsrc::kCreatingDocuments, "Cannot write /out/A.tif: File too large");
    EXPECT_NE(run.gCmdErrors(), "");
}

// A monitoring session whose writes fail (a size limit the session process may not write past)
// keeps the input that has a page in no written document; the passes that take it again while
// the writes still fail say nothing of it; once they succeed, a pass files each of its pages once
// and deletes it, and nobody touched it meanwhile.
TEST_F(SessionTest, AMonitoringSessionTakesAKeptInputAgainOnceItsWritesSucceed) {
    DocumentProject(101, 3);
    Set("Output\\PostProc", "102");
    Set("Input\\MonitorAge", "0");
    MakeInput("old.tif", {"C:DOC1", "", "", "", "", "", "", ""});
    RunSession();
    const off_t limit = static_cast<off_t>(fs::file_size(out + "/DOC1.tif"));
    const std::string a = MakeInput("a.tif", {"C:DOC1", ""});
    MakeInput("b.tif", {"C:NEW", ""});
    WriteText(exc, "in the way of the exception folder");
    const std::string said = dir.File("said.txt");
    const std::string taken = dir.File("taken.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{static_cast<rlim_t>(limit), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        int sleeps = 0;
        run.gSessionHooks().sleep = [&](int) {
            if (++sleeps % 10 != 0) return;
            if (sleeps / 10 == 3) {
                const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &none);
                fs::remove(exc);
            }
            if (sleeps / 10 == 5) Stop();
        };
        XmlDoc doc;
        std::string sources;
        run.gSession().BuildSources(sources);
        run.gSession().DoExec(false, doc, true);
        std::ofstream(said) << run.gCmdErrors();
        {
            std::ofstream passes(taken);
            for (const pugi::xpath_node& f : doc->select_nodes("//file"))
                passes << fs::path(f.node().attribute("path").value()).filename().string() << ":"
                       << f.node().attribute("pass").value() << ":" << f.node().attribute("keptFor").value() << " ";
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Taken in pass 1 and kept; again in pass 2 (the writes still failed) and 4 (after two passes).
    EXPECT_EQ(ReadText(taken), "a.tif:1:output b.tif:1: a.tif:2:output a.tif:4: ");
    const std::vector<std::string> lines = SplitByDelimiter(ReadText(said), "\r\n", false);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(a, 0), 0u) << line;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Input file is kept") != std::string::npos; }),
              1)
        << ReadText(said);
    EXPECT_FALSE(fs::exists(a));
    auto pages = PagesBelow(out);
    pages.erase("Reports/DocumentPagesReport.svd.csv");
    EXPECT_EQ(pages, (std::map<std::string, std::vector<std::string>>{
                         {"DOC1.tif", {"old.tif#1", "old.tif#2", "old.tif#3", "old.tif#4", "old.tif#5", "old.tif#6",
                                       "old.tif#7", "old.tif#8", "a.tif#1", "a.tif#2"}},
                         {"NEW.tif", {"b.tif#1", "b.tif#2"}}}));
}

}  // namespace
}  // namespace sv::test
