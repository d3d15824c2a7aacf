// A pass whose documents cannot all be written, as when the disk fills: an input with a page in
// no written document, or whose move's copy cannot be placed, stays in the input folder, and what
// the pass wrote of it is taken back out of the documents, so the run again, with room, writes
// each page once. The disk is stood for by a limit on the size of the files the session process
// writes (a write past it fails as one into a full disk does) and by an exception folder that
// cannot be made. So is an input written again while the pass read it: it stays, its pages taken
// back.
#include "tests/engine/SessionFixture.h"

#include "engine/SessionRepair.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "reports/SvReports.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/SessionJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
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
    void SetUpJob(const std::string& documentExt, int profile = kFullDiskProfile,
                  const std::vector<PageSpec>& a = {"C:DOC1", "", "C:DOC2", ""},
                  const std::vector<PageSpec>& b = {"C:DOC3", ""}) {
        ext = documentExt;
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
    for (const char* documentExt : {".tif", ".pdf"}) {
        SCOPED_TRACE(documentExt);
        SetUp();
        SetUpJob(documentExt);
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

// The names below a folder, hidden ones too (what a write cut short would leave), each relative to it.
std::vector<std::string> NamesBelow(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteFileText(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Makes the calling process (one thread) see a memory file system of `size` at the folder, in a
// mount namespace of its own (a user namespace too where it may not make one otherwise): what it
// writes there goes with it. False where the system allows neither.
bool MountPrivateDisk(const std::string& folder, const std::string& size) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteFileText("/proc/self/setgroups", "deny");
        if (!WriteFileText("/proc/self/uid_map", "0 " + uid + " 1") ||
            !WriteFileText("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

// Takes every block left on the disk of the folder, in the file `filler` there.
void FillTheDisk(const std::string& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(1 << 16, 'f');
    for (std::size_t size = block.size(); fd >= 0 && size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    if (fd >= 0) ::close(fd);
}

// The disk of the output, exception and processed folders fills right before each write a pass
// announces in its turn (a document, an exception document, the copy of an input it moves, a
// report, the stored results), with TIFF and PDF documents, inputs moved (copied: the input
// folder is on another disk) or deleted; then room is made and the job run again. Every input
// page is then in the documents and exception documents once, every input is deleted or whole in
// the processed folder, nothing cut short stands beside the files, and no line of the run on the
// full disk names another program. Each job runs on a disk of its own (a memory file system in a
// mount namespace of its process).
TEST_F(FullDiskTest, ADiskThatFillsAtAnyWriteOfAPassThenHasRoomGivesEachPageOnce) {
    struct Variant {
        const char* ext;
        int action;  // 101 move, 102 delete
    };
    const std::string report = dir.File("trial.txt");
    // The job: old.tif makes DOC1 and DOC2; a.tif adds to both, b.tif to DOC1 and makes DOC3, c.tif
    // adds to DOC1 again, d.tif's page goes to an exception document. With `fillAt`, the disk fills
    // right before that write of the second run; `report` then gets what the third run (with room)
    // leaves, else the writes the second run announced.
    const auto trial = [&](const Variant& v, int fillAt) {
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string disk = dir.Folder("disk");
            if (!MountPrivateDisk(disk, "16m")) ::_exit(3);
            fs::remove_all(in);
            fs::create_directories(in);
            DocumentProject(kFullDiskProfile, kFullDiskBarcode);
            ext = v.ext;
            out = disk + "/out";
            exc = disk + "/exc";
            const std::string moved = disk + "/processed";
            Set("Output\\Root", out);
            Set("Output\\ExceptionFolder", exc);
            Set("Doc\\FileName", out + "|<BcValue1>|" + ext);
            AppendingReport();
            Set("Output\\PostProc", "102");
            MakeInput("old.tif", {"C:DOC1", "C:DOC2", "", "", "", "", "", ""});
            RunSession();
            Set("Output\\PostProc", std::to_string(v.action));
            Set("Output\\PostProcFolder", moved);
            std::map<std::string, std::string> bytes;
            for (const auto& [name, pages] : std::vector<std::pair<std::string, std::vector<PageSpec>>>{
                     {"a.tif", {"C:DOC1", "", "C:DOC2", ""}},
                     {"b.tif", {"C:DOC1", "", "C:DOC3", ""}},
                     {"c.tif", {"C:DOC1", ""}},
                     {"d.tif", {""}}})
                bytes[name] = ReadText(MakeInput(name, pages));
            int writes = 0;
            run.gJournalStepHook() = [&](std::string_view step) {
                if (step != "created" && step != "replaced" && step != "grown") return;
                if (++writes == fillAt) FillTheDisk(disk + "/filler");
            };
            RunSession();
            run.gJournalStepHook() = nullptr;
            std::ofstream lines(report);
            if (fillAt == 0) {
                lines << writes;
                lines.close();
                ::_exit(0);
            }
            const std::string said = run.gCmdErrors();
            fs::remove(disk + "/filler");
            RunSession();
            // Each page where it is, once: the documents, then the exception documents.
            std::map<std::string, int> pages;
            for (const auto& [document, held] : Outputs())
                for (const std::string& page : held) ++pages[page];
            for (const auto& [document, held] : PagesBelow(exc))
                for (const std::string& page : held) ++pages[page];
            for (const auto& [page, times] : pages) lines << "page " << page << " " << times << "\n";
            for (const std::string& name : FilesIn(in)) lines << "input left " << name << "\n";
            if (v.action == 101) {
                for (const std::string& name : NamesBelow(moved))
                    lines << "processed " << name << (ReadText(moved + "/" + name) == bytes[name] ? " whole" : " PART")
                          << "\n";
            }
            for (const std::string& name : NamesBelow(disk)) {
                if (fs::path(name).filename().string().front() == '.')
                    lines << "left beside the files " << name << "\n";
            }
            if (said.find("another program") != std::string::npos) lines << "said: " << said << "\n";
            lines.close();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string expected;
    for (const char* page : {"a.tif#1", "a.tif#2", "a.tif#3", "a.tif#4", "b.tif#1", "b.tif#2", "b.tif#3", "b.tif#4",
                             "c.tif#1", "c.tif#2", "d.tif#1", "old.tif#1", "old.tif#2", "old.tif#3", "old.tif#4",
                             "old.tif#5", "old.tif#6", "old.tif#7", "old.tif#8"})
        expected += std::string("page ") + page + " 1\n";
    for (const Variant v : {Variant{".tif", 101}, Variant{".pdf", 101}, Variant{".tif", 102}, Variant{".pdf", 102}}) {
        SCOPED_TRACE(std::string(v.ext) + (v.action == 101 ? " move" : " delete"));
        const int code = trial(v, 0);
        if (code == 3) GTEST_SKIP() << "no mount namespace can be had here";
        ASSERT_EQ(code, 0);
        const int writes = std::atoi(ReadText(report).c_str());
        ASSERT_GE(writes, 6);
        for (int k = 1; k <= writes; ++k) {
            SCOPED_TRACE("the disk fills at write " + std::to_string(k));
            ASSERT_EQ(trial(v, k), 0);
            std::string moved;
            for (const char* name : {"a.tif", "b.tif", "c.tif", "d.tif"})
                moved += v.action == 101 ? std::string("processed ") + name + " whole\n" : "";
            EXPECT_EQ(ReadText(report), expected + moved);
        }
    }
}

// An input written again while the pass read it (a scanner or a copy still writing into the
// input folder) stays for the next run, which reads what it holds now: the pages the pass wrote of
// it are taken back, and the next run writes each page once.
TEST_F(FullDiskTest, AnInputWrittenAgainWhileThePassReadItIsTakenBackAndWrittenOnceByTheNextRun) {
    for (const char* action : {"101", "102"}) {
        SCOPED_TRACE(action);
        SetUp();
        ext = ".tif";
        DocumentProject(kFullDiskProfile, kFullDiskBarcode);
        Set("Output\\PostProc", action);
        const std::string a = MakeInput("a.tif", {"C:DOC1", "", "C:DOC2", ""});
        MakeInput("b.tif", {"C:DOC3", ""});
        // Ten bytes more at its end once it is read (a TIFF that stays whole), as the plan is made.
        run.gJournalStepHook() = [&](std::string_view step) {
            if (step != "plan") return;
            std::ofstream(a, std::ios::app | std::ios::binary) << "0123456789";
            fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(1));
        };
        const XmlDoc first = RunSession();
        run.gJournalStepHook() = nullptr;
        const std::vector<std::string> said = ExceptionTexts(first);
        EXPECT_EQ(LinesContaining(said, "Input file is kept: it was changed since the pass read it; the pages of it "
                                        "written are taken out again (pages 1-2 from " +
                                            out + "/DOC1.tif; pages 3-4 from " + out + "/DOC2.tif)"),
                  1u)
            << ::testing::PrintToString(said);
        EXPECT_EQ(Outputs(), (std::map<std::string, std::vector<std::string>>{{"DOC3.tif", {"b.tif#1", "b.tif#2"}}}));
        EXPECT_TRUE(fs::exists(a));

        RunSession();
        EXPECT_EQ(Outputs(), (std::map<std::string, std::vector<std::string>>{{"DOC1.tif", {"a.tif#1", "a.tif#2"}},
                                                                              {"DOC2.tif", {"a.tif#3", "a.tif#4"}},
                                                                              {"DOC3.tif", {"b.tif#1", "b.tif#2"}}}));
        EXPECT_FALSE(fs::exists(a));
    }
}

// So does one written again after the pass found it unchanged: as the reports are written, or as
// the results are stored right before the commit. The reports, which named its pages in the
// documents, are written again without them; no page is in a document twice after the next run.
TEST_F(FullDiskTest, AnInputWrittenAgainAfterThePassPreparedItsInputsIsTakenBackOutOfDocumentsAndReports) {
    const auto lastWrite = [this](std::string_view step, const auto& holds) {
        const SessionJournal* journal = run.Journal();
        return (step == "created" || step == "replaced") && journal && !journal->Writes().empty() &&
               holds(journal->Writes().back());
    };
    const std::vector<std::pair<const char*, std::function<bool(std::string_view)>>> moments = {
        {"as the report is written",
         [&](std::string_view step) {
             return lastWrite(step, [](const JournalWrite& w) { return w.unit.rfind("report ", 0) == 0; });
         }},
        {"as the results are stored",
         [&](std::string_view step) {
             return lastWrite(step, [](const JournalWrite& w) { return w.unit.empty() && w.path.ends_with(".svr.xml"); });
         }},
    };
    for (const char* action : {"101", "102"}) {
        for (const auto& [moment, at] : moments) {
            SCOPED_TRACE(std::string(action) + " " + moment);
            SetUp();
            ext = ".tif";
            DocumentProject(kFullDiskProfile, kFullDiskBarcode);
            // The pages report, appended to, and a second one into the same file, which says once
            // that it is there already.
            SvReports reports;
            reports.NewReport("$RDOC", "Pages");
            reports.NewReport("$RDOC", "Repeat");
            const std::string overwrite = "<IfExists dscr=\"Overwrite\">101</IfExists>";
            for (const char* ifExists : {"<IfExists>102</IfExists>", "<IfExists>100</IfExists>"}) {
                const std::size_t at = reports.reportsText.find(overwrite);
                ASSERT_NE(at, std::string::npos) << reports.reportsText;
                reports.reportsText.replace(at, overwrite.size(), ifExists);
            }
            Set("Reports\\Reports1", reports.reportsText);
            Set("Reports\\Selected", reports.selectedText);
            Set("Output\\PostProc", action);
            const std::string report = out + "/Reports/DocumentPagesReport.svd.csv";
            const std::string a = MakeInput("a.tif", {"C:DOC1", "", "C:DOC2", ""});
            MakeInput("b.tif", {"C:DOC3", ""});
            bool grown = false;
            run.gJournalStepHook() = [&](std::string_view step) {
                if (grown || !at(step)) return;
                grown = true;
                std::ofstream(a, std::ios::app | std::ios::binary) << "0123456789";
                fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(1));
            };
            const XmlDoc first = RunSession();
            run.gJournalStepHook() = nullptr;
            ASSERT_TRUE(grown);
            const std::vector<std::string> said = ExceptionTexts(first);
            EXPECT_EQ(LinesContaining(said, "Input file is kept: it was changed since the pass read it; the pages of "
                                            "it written are taken out again (pages 1-2 from " +
                                                out + "/DOC1.tif; pages 3-4 from " + out + "/DOC2.tif)"),
                      1u)
                << ::testing::PrintToString(said);
            EXPECT_EQ(LinesContaining(said, "Input file is kept"), 1u) << ::testing::PrintToString(said);
            EXPECT_EQ(LinesContaining(said, "Report already exists: " + report), 1u) << ::testing::PrintToString(said);
            EXPECT_EQ(LinesContaining(SplitByDelimiter(run.gCmdErrors(), "\r\n", false), "Report already exists"), 1u)
                << run.gCmdErrors();
            EXPECT_EQ(Outputs(), (std::map<std::string, std::vector<std::string>>{{"DOC3.tif", {"b.tif#1", "b.tif#2"}}}));
            EXPECT_EQ(PagesReportFaults(report), std::vector<std::string>{});
            EXPECT_TRUE(fs::exists(a));
            const bool moves = std::string(action) == "101";
            EXPECT_EQ(FilesIn(processed), moves ? std::vector<std::string>{"b.tif"} : std::vector<std::string>{});

            const XmlDoc again = RunSession();
            EXPECT_EQ(Outputs(), (std::map<std::string, std::vector<std::string>>{{"DOC1.tif", {"a.tif#1", "a.tif#2"}},
                                                                                  {"DOC2.tif", {"a.tif#3", "a.tif#4"}},
                                                                                  {"DOC3.tif", {"b.tif#1", "b.tif#2"}}}));
            EXPECT_EQ(PagesReportFaults(report), std::vector<std::string>{});
            EXPECT_FALSE(fs::exists(a)) << ::testing::PrintToString(ExceptionTexts(again));
            const std::vector<std::string> both{"a.tif", "b.tif"};
            EXPECT_EQ(FilesIn(processed), moves ? both : std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace sv::test
