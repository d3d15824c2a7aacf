// -p runs of a separation job (a Code 128 separator every four pages kept in its document,
// documents named by the value, inputs deleted once in their documents, an output pages report
// that every run appends its rows to) ended part-way, then run again: each page of the job is once
// in its own document, where the report names it, and no input is left. A run is stopped by
// SIGTERM as `systemctl stop` stops it, or killed by SIGKILL; two programs write into the same TIFF
// or PDF documents and report while one of them is killed. By default a run is stopped, and one of
// two programs writing PDF documents killed, once the first document exists; with SV_TRIALS above
// 1, that many rounds of each signal and each format each end a run at a random moment.
#include "foundation/UtilXmlAPI.h"
#include "processing/OutputFolders.h"
#include "reports/SvReports.h"
#include "tests/shell/ProgramHome.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/DocumentPages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StartLine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr int kInputs = 3, kPagesPerInput = 8, kPagesPerDocument = 4;

void SetJobValue(pugi::xml_node root, const std::string& path, const std::string& value) {
    EnsureElementPath(root, path, false).text().set(value.c_str());
}

// A program's job in `dir`: inputs <program>-in/<program>N.tif whose separators are K<N>-<page>,
// the project <program>.svp writing documents of `ext` into dir/out; the drawings of its pages
// are added to `drawn`.
void WriteJob(const TempDir& dir, const std::string& program, const std::string& ext, test::PageDrawings& drawn) {
    unsigned seed = program == "a" ? 1 : 1000;
    const std::string in = dir.Folder(program + "-in");
    for (int input = 0; input < kInputs; ++input) {
        const std::string name = program + std::to_string(input) + ".tif";
        std::vector<vx::Raster> pages;
        for (int page = 0; page < kPagesPerInput; ++page) {
            vx::test::PageCanvas canvas(200);
            if (page % kPagesPerDocument == 0) {
                const std::string value = "K" + std::to_string(input) + "-" + std::to_string(page);
                canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, value), canvas.Width() / 2, 300, 3);
            }
            canvas.AddTextClutter(seed++, 600, 1400);
            pages.push_back(canvas.Finish(1));
            drawn[name + "#" + std::to_string(page + 1)] = pages.back();
        }
        vx::test::TiffOptions g4;
        g4.compression = 4;
        vx::test::WriteTiff(in + "/" + name, pages, g4);
    }
    XmlDoc project = NewXmlDocument("Sortivo", "ISO-8859-1");
    pugi::xml_node root = project->document_element().append_child("Root");
    SetJobValue(root, "Main/Profile", "105");  // document processing
    SetJobValue(root, "Doc/Profile", "101");   // separate at each separator page
    SetJobValue(root, "Doc/FileName", GetOutputFolderTemplate() + "|<BcValue1>|" + ext);
    SetJobValue(root, "Barcode1/Type", "3");  // Code 128
    SetJobValue(root, "Input/Tiff", "1");
    SetJobValue(root, "Input/Source", "\"" + in + "\" ");
    SetJobValue(root, "Output/Root", dir.File("out") + "/");
    SetJobValue(root, "Output/PostProc", "102");  // deleted
    SvReports reports;
    reports.NewReport("$RDOC", "Pages");
    const std::string overwrite = "<IfExists dscr=\"Overwrite\">101</IfExists>";
    const std::size_t at = reports.reportsText.find(overwrite);
    EXPECT_NE(at, std::string::npos) << reports.reportsText;
    reports.reportsText.replace(at, overwrite.size(), "<IfExists>102</IfExists>");  // rows appended
    SetJobValue(root, "Reports/Reports1", reports.reportsText);
    SetJobValue(root, "Reports/Selected", reports.selectedText);
    SaveXml(project, dir.File(program + ".svp"));
}

// The output folder holds a document.
bool HasOutputDocument(const std::string& out) {
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(out + "/Output", none))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.') return true;
    return false;
}

// When a run is ended, and how: after a wait from the start, or from the moment the first
// document exists.
struct EndMoment {
    int signal = SIGTERM;
    bool afterFirstDocument = true;
    int waitMs = 0;
};

// A program's run of its job, with its own settings and data folders.
class JobRun {
public:
    JobRun(const TempDir& dir, const test::ProgramHome& home, const std::string& program) : dir_(dir) {
        process_.setProcessEnvironment(home.Environment());
        process_.start(SV_PROGRAM, {"-c" + QString::fromStdString(dir.File(program + ".svp")), "-p",
                                    "-e" + QString::fromStdString(dir.File(program + "-errors.txt"))});
        process_.waitForStarted();
    }
    ~JobRun() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }

    void End(const EndMoment& end) {
        QDeadlineTimer safety(60000);
        while (end.afterFirstDocument && !HasOutputDocument(dir_.File("out")) && process_.state() == QProcess::Running &&
               !safety.hasExpired())
            QThread::msleep(1);
        QThread::msleep(static_cast<unsigned long>(end.waitMs));
        ::kill(static_cast<pid_t>(process_.processId()), end.signal);
    }

    // The exit code, or -1 when the program did not end normally.
    int Finish() {
        if (!process_.waitForFinished(120000)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    const TempDir& dir_;
    QProcess process_;
};

// What is wrong after the runs: a document that does not hold the pages of its separator, those of
// each program together and once, a report row that names another page, an input left.
std::vector<std::string> JobFaults(const TempDir& dir, const std::vector<std::string>& programs,
                                   const std::string& ext, const test::PageDrawings& drawn) {
    std::vector<std::string> faults;
    const std::string out = dir.File("out");
    auto documents = test::PagesBelow(out, drawn);
    std::map<std::string, std::vector<std::vector<std::string>>> expected;  // each program's pages
    for (int input = 0; input < kInputs; ++input) {
        for (int first = 0; first < kPagesPerInput; first += kPagesPerDocument) {
            auto& blocks = expected["Output/K" + std::to_string(input) + "-" + std::to_string(first) + ext];
            for (const std::string& program : programs) {
                blocks.emplace_back();
                for (int page = first; page < first + kPagesPerDocument; ++page)
                    blocks.back().push_back(program + std::to_string(input) + ".tif#" + std::to_string(page + 1));
            }
        }
    }
    for (const auto& [document, pages] : documents) {
        const auto blocks = expected.find(document);
        bool right = blocks != expected.end();
        if (right) {
            std::vector<std::string> inOrder, reversed;
            for (auto it = blocks->second.begin(); it != blocks->second.end(); ++it) inOrder.insert(inOrder.end(), it->begin(), it->end());
            for (auto it = blocks->second.rbegin(); it != blocks->second.rend(); ++it)
                reversed.insert(reversed.end(), it->begin(), it->end());
            right = pages == inOrder || pages == reversed;
        }
        if (!right) faults.push_back(document + " holds " + ::testing::PrintToString(pages));
    }
    for (const auto& [document, blocks] : expected)
        if (documents.count(document) == 0) faults.push_back(document + " is missing");
    for (const std::string& fault : test::PagesReportFaults(out + "/Reports/DocumentPagesReport.svd.csv", out, documents))
        faults.push_back("report: " + fault);
    for (const std::string& program : programs) {
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(dir.File(program + "-in"), none))
            faults.push_back("input left: " + entry.path().filename().string());
    }
    return faults;
}

// A round's moment: the first round ends once the first document exists; with more rounds, half
// end at a moment of the whole run (once the program has set its signals up), half a moment
// after the first document was written.
EndMoment MomentOfRound(int round, int rounds, int signal, std::mt19937& random) {
    EndMoment end;
    end.signal = signal;
    if (rounds > 1) {
        end.afterFirstDocument = round % 2 == 1;
        end.waitMs = end.afterFirstDocument ? static_cast<int>(random() % 60) : 60 + static_cast<int>(random() % 640);
    }
    return end;
}

std::string Described(const EndMoment& end) {
    return std::string(end.signal == SIGTERM ? "stopped" : "killed") + " " + std::to_string(end.waitMs) + " ms after " +
           (end.afterFirstDocument ? "the first document" : "the start");
}

TEST(StoppedRunProgram, ARunStoppedOrKilledAndRunAgainHasEachPageOnceInItsDocument) {
    const int rounds = test::CountFromEnvironment("SV_TRIALS");
    for (const int signal : {SIGTERM, SIGKILL}) {
        if (signal == SIGKILL && rounds == 1) continue;  // the kills at each step are the engine tests'

        std::mt19937 random(66);
        int wrong = 0;
        for (int round = 0; round < rounds; ++round) {
            const EndMoment end = MomentOfRound(round, rounds, signal, random);
            SCOPED_TRACE("round " + std::to_string(round + 1) + ", " + Described(end));
            TempDir dir;
            const test::ProgramHome home;
            test::PageDrawings drawn;
            WriteJob(dir, "a", ".tif", drawn);
            {
                JobRun ended(dir, home, "a");
                ended.End(end);
                const int code = ended.Finish();
                if (signal == SIGTERM) {
                    EXPECT_TRUE(code == 0 || code == 1) << code;
                }
            }
            fs::remove(dir.File("a-errors.txt"));
            JobRun again(dir, home, "a");
            const int code = again.Finish();
            // A run stopped while it wrote its documents leaves its pass to the next start, as a
            // killed one; a repair is said (exit code 1).
            EXPECT_TRUE(code == 0 || code == 1) << code;
            const std::vector<std::string> faults = JobFaults(dir, {"a"}, ".tif", drawn);
            EXPECT_EQ(faults, std::vector<std::string>{});
            if (!faults.empty()) ++wrong;
        }
        if (rounds > 1)
            std::cout << (signal == SIGTERM ? "stopped" : "killed") << ": rounds with a page twice, lost or misplaced: "
                      << wrong << " of " << rounds << "\n";
    }
}

// Two programs, each with its own data folder and inputs, write into the same documents and pages
// report; one is killed while both run, then run again.
TEST(StoppedRunProgram, TwoProgramsOnSharedDocumentsOneKilledAndRunAgainHaveEachPageOnce) {
    const int rounds = test::CountFromEnvironment("SV_TRIALS");
    for (const char* ext : {".pdf", ".tif"}) {
        if (std::string(ext) == ".tif" && rounds == 1) continue;
        std::mt19937 random(67);
        int wrong = 0;
        for (int round = 0; round < rounds; ++round) {
            const EndMoment end = MomentOfRound(round, rounds, SIGKILL, random);
            SCOPED_TRACE(std::string(ext) + ", round " + std::to_string(round + 1) + ", " + Described(end));
            TempDir dir;
            const test::ProgramHome homeA, homeB;
            test::PageDrawings drawn;
            WriteJob(dir, "a", ext, drawn);
            WriteJob(dir, "b", ext, drawn);
            {
                JobRun killed(dir, homeA, "a");
                JobRun other(dir, homeB, "b");
                killed.End(end);
                killed.Finish();
                EXPECT_EQ(other.Finish(), 0) << test::ReadText(dir.File("b-errors.txt"));
            }
            JobRun again(dir, homeA, "a");
            const int code = again.Finish();
            EXPECT_TRUE(code == 0 || code == 1) << code;
            const std::vector<std::string> faults = JobFaults(dir, {"a", "b"}, ext, drawn);
            EXPECT_EQ(faults, std::vector<std::string>{});
            if (!faults.empty()) ++wrong;
        }
        if (rounds > 1) std::cout << ext << ": rounds with a page twice, lost or misplaced: " << wrong << " of " << rounds << "\n";
    }
}

}  // namespace
}  // namespace sv
