// A pass whose documents cannot all be written, as when the disk fills: an input with a page in
// no written document stays in the input folder, and what the pass wrote of it is taken back
// out of the documents, so the run again, with room, writes each page once. The disk is stood
// for by a limit on the size of the files the session process writes (a write past it fails as
// one into a full disk does) and by an exception folder that cannot be made.
#include "tests/engine/SessionFixture.h"

#include "engine/SessionRepair.h"
#include "foundation/UtilFileSystem.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/SessionJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFullDiskProfile = 101, kFullDiskBarcode = 3, kFullDiskDelete = 102;  // Separate, Code 128, Delete

std::vector<std::string> LinesOfFile(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::size_t LinesContaining(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

class FullDiskTest : public SessionTest {
protected:
    // DOC1 and DOC2 exist, DOC2 long: no page appended to it fits below the limit. By default
    // a.tif appends two pages to each, and b.tif starts DOC3.
    void SetUpJob(const std::string& ext, int profile = kFullDiskProfile,
                  const std::vector<PageSpec>& a = {"C:DOC1", "", "C:DOC2", ""},
                  const std::vector<PageSpec>& b = {"C:DOC3", ""}) {
        this->ext = ext;
        DocumentProject(profile, kFullDiskBarcode);
        Set("Doc\\FileName", out + "|<BcValue1>|" + ext);
        AppendingReport();
        Set("Output\\PostProc", std::to_string(kFullDiskDelete));
        MakeInput("old.tif", {"C:DOC1", "C:DOC2", "", "", "", "", "", ""});
        RunSession();
        ASSERT_TRUE(fs::exists(Doc("DOC2")));
        limit = static_cast<off_t>(fs::file_size(Doc("DOC2")));
        MakeInput("a.tif", a);
        MakeInput("b.tif", b);
        WriteText(exc, "in the way of the exception folder");
        snapshot = dir.Folder("snapshot" + std::to_string(++snapshots));
        fs::copy(root, snapshot, fs::copy_options::recursive);
    }

    std::string Doc(const std::string& name) const { return out + "/" + name + ext; }

    void Restore() {
        fs::remove_all(root);
        fs::copy(snapshot, root, fs::copy_options::recursive);
    }

    // Runs the job in a child process that cannot make a file longer than `limit` bytes (and that
    // ends at its journal's `stopAt`-th step, when given); the lines of its error text.
    std::vector<std::string> RunOnAFullDisk(int stopAt = 0) {
        const std::string said = dir.File("said.txt");
        fs::remove(said);
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            int steps = 0;
            if (stopAt > 0)
                run.gJournalStepHook() = [&](std::string_view) {
                    if (++steps == stopAt) ::_exit(0);
                };
            const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            RunSession();
            std::ofstream(said) << run.gCmdErrors();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return LinesOfFile(said);
    }

    // The pages of each document below the output folder.
    std::map<std::string, std::vector<std::string>> Outputs() const {
        auto pages = PagesBelow(out);
        for (auto it = pages.begin(); it != pages.end();) {
            if (it->first.rfind("Reports/", 0) == 0) it = pages.erase(it);
            else ++it;
        }
        return pages;
    }

    std::map<std::string, std::vector<std::string>> Expected(bool withA) const {
        std::map<std::string, std::vector<std::string>> pages{
            {"DOC1" + ext, {"old.tif#1"}},
            {"DOC2" + ext, {"old.tif#2", "old.tif#3", "old.tif#4", "old.tif#5", "old.tif#6", "old.tif#7", "old.tif#8"}},
            {"DOC3" + ext, {"b.tif#1", "b.tif#2"}}};
        if (withA) {
            pages["DOC1" + ext].insert(pages["DOC1" + ext].end(), {"a.tif#1", "a.tif#2"});
            pages["DOC2" + ext].insert(pages["DOC2" + ext].end(), {"a.tif#3", "a.tif#4"});
        }
        return pages;
    }

    std::string ext;
    off_t limit = 0;
    std::string snapshot;
    int snapshots = 0;
};

TEST_F(FullDiskTest, AnInputKeptForAPageNotWrittenIsTakenBackOutOfTheDocumentsAndWrittenOnceByTheRunAgain) {
    for (const char* ext : {".tif", ".pdf"}) {
        SCOPED_TRACE(ext);
        SetUp();
        SetUpJob(ext);
        const std::vector<std::string> said = RunOnAFullDisk();

        // b.tif is written and deleted; a.tif stays, and DOC1 holds again only what it held.
        EXPECT_TRUE(fs::exists(in + "/a.tif"));
        EXPECT_FALSE(fs::exists(in + "/b.tif"));
        EXPECT_EQ(Outputs(), Expected(false));
        EXPECT_EQ(LinesContaining(said, "Input file is kept: page 3 is in no written output or exception document; the "
                                   "pages of it written are taken out again (pages 1-2 from " +
                                       Doc("DOC1") + ")"),
                  1u)
            << ::testing::PrintToString(said);
        EXPECT_EQ(LinesContaining(said, "Input file is kept"), 1u) << "said once";
        EXPECT_EQ(LinesContaining(said, "page 3: "), 1u) << "the write that failed is said on its page";
        EXPECT_EQ(LinesContaining(said, "undo"), 0u) << ::testing::PrintToString(said);

        // With room again, the run writes a.tif's pages once, and the report names each page once.
        fs::remove(exc);
        const XmlDoc again = RunSession();
        EXPECT_EQ(ExceptionTexts(again), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(in + "/a.tif"));
        EXPECT_EQ(Outputs(), Expected(true));
        EXPECT_EQ(PagesReportFaults(out + "/Reports/DocumentPagesReport.svd.csv"), std::vector<std::string>{});
    }
}

// What goes with a kept input's pages stays with it: a document going on from another input into
// the kept one, and a later append of another input to a document the kept one's pages went into
// (the append lies after them). Each such input stays too, with its line; the run again with room
// writes each page once.
TEST_F(FullDiskTest, WhatSharesADocumentWithAKeptInputIsTakenBackWithIt) {
    const std::string old2to8[] = {"old.tif#2", "old.tif#3", "old.tif#4", "old.tif#5", "old.tif#6", "old.tif#7",
                                   "old.tif#8"};
    const std::vector<std::string> doc2(std::begin(old2to8), std::end(old2to8));
    struct Case {
        const char* name;
        int profile;
        std::vector<PageSpec> a, b;
        std::vector<std::string> keptLines;  // a.tif's, b.tif's (after the file's name)
        std::map<std::string, std::vector<std::string>> finally;
    };
    const Case cases[] = {
        {"a document going on into the kept input", 102, {"C:DOC1", ""}, {"", "C:DOC2", ""},
         {"it was written into a document with pages of an input file that stays; the pages of it written are taken "
          "out again (pages 1-2 from ",
          "page 2 is in no written output or exception document; the pages of it written are taken out again (page 1 "
          "from "},
         {{"DOC1.tif", {"old.tif#1", "a.tif#1", "a.tif#2", "b.tif#1"}}, {"DOC2.tif", {}}}},
        {"a later append to a document of the kept input", kFullDiskProfile, {"C:DOC1", "", "C:DOC2", ""},
         {"C:DOC1", ""},
         {"page 3 is in no written output or exception document; the pages of it written are taken out again (pages "
          "1-2 from ",
          "it was written into a document with pages of an input file that stays; the pages of it written are taken "
          "out again (pages 1-2 from "},
         {{"DOC1.tif", {"old.tif#1", "a.tif#1", "a.tif#2", "b.tif#1", "b.tif#2"}}, {"DOC2.tif", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetUpJob(".tif", c.profile, c.a, c.b);
        const std::vector<std::string> said = RunOnAFullDisk();
        EXPECT_TRUE(fs::exists(in + "/a.tif"));
        EXPECT_TRUE(fs::exists(in + "/b.tif"));
        auto before = Expected(false);
        before.erase("DOC3.tif");
        EXPECT_EQ(Outputs(), before);
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_EQ(LinesContaining(said, (k == 0 ? "a.tif: Input file is kept: " : "b.tif: Input file is kept: ") +
                                                c.keptLines[k] + Doc("DOC1") + ")"),
                      1u)
                << ::testing::PrintToString(said);
        EXPECT_EQ(LinesContaining(said, "Input file is kept"), 2u) << ::testing::PrintToString(said);

        fs::remove(exc);
        const XmlDoc again = RunSession();
        EXPECT_EQ(ExceptionTexts(again), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(in + "/a.tif"));
        EXPECT_FALSE(fs::exists(in + "/b.tif"));
        auto finally = c.finally;
        finally["DOC2.tif"] = doc2;
        for (const std::string& page : c.profile == 102 ? std::vector<std::string>{"b.tif#2", "b.tif#3"}
                                                        : std::vector<std::string>{"a.tif#3", "a.tif#4"})
            finally["DOC2.tif"].push_back(page);
        EXPECT_EQ(Outputs(), finally);
    }
}

// Killed at each step of the pass that takes pages back (the record of the undo among them), the
// next start finishes what the pass began and the run with room writes each page once.
TEST_F(FullDiskTest, APassKilledWhileItTakesPagesBackLeavesEachPageOnce) {
    SetUpJob(".tif");
    std::vector<std::string> steps;
    {
        // The steps of the pass, counted in the child and handed back through a file.
        const std::string counted = dir.File("steps.txt");
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            std::string text;
            run.gJournalStepHook() = [&](std::string_view step) { text += std::string(step) + "\n"; };
            const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            RunSession();
            std::ofstream(counted) << text;
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        steps = LinesOfFile(counted);
    }
    ASSERT_NE(std::find(steps.begin(), steps.end(), "undone"), steps.end()) << ::testing::PrintToString(steps);
    for (int k = 1; k <= static_cast<int>(steps.size()); ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + ": " + steps[static_cast<std::size_t>(k) - 1]);
        Restore();
        RunOnAFullDisk(k);
        RunOnAFullDisk();  // the start repairs the pass; its own pass finds the disk full again
        EXPECT_EQ(Outputs(), Expected(false));
        fs::remove(exc);
        RunSession();
        EXPECT_EQ(Outputs(), Expected(true));
        EXPECT_FALSE(fs::exists(in + "/a.tif"));
    }
}

}  // namespace
}  // namespace sv::test
