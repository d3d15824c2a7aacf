#include "engine/InputExceptions.h"
#include "engine/InputClaims.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/MruList.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "listing/basPageList.h"
#include "processing/BarcodeNameText.h"
#include "processing/OutputFolders.h"
#include "processing/PageCopy.h"
#include "sessioncore/SessionJournal.h"
#include "processing/clsMacros.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace sv {

namespace {

constexpr const char* kException = "Exception";
constexpr const char* kReportEnd = "\r\n";  // the report file's lines
constexpr const char* kLineBreak = "\n";    // the pass summary's lines
constexpr const char* kReportSuffix = ".txt";

bool Named(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

bool HasDescendant(pugi::xml_node node, const char* name) {
    for (pugi::xml_node child : node.children()) {
        if (Named(child, name) || HasDescendant(child, name)) return true;
    }
    return false;
}

template <class Visit>
void ForEachElement(pugi::xml_node node, const char* name, Visit visit) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (Named(child, name)) visit(child);
        ForEachElement(child, name, visit);
    }
}

// The `file` elements of the pass that hold an exception, in document order. Only folders are
// walked into: the files of a pass stand in the folders and on the session that pass added.
void FilesOfPass(pugi::xml_node node, const std::string& pass, std::vector<pugi::xml_node>& files) {
    for (pugi::xml_node child : node.children()) {
        if (Named(child, "folder")) {
            FilesOfPass(child, pass, files);
        } else if (Named(child, "file") && pass == child.attribute("pass").value() &&
                   HasDescendant(child, kException)) {
            files.push_back(child);
        }
    }
}

// Where the copies and reports of the session's input files are: an input file keeps the target
// it was given first; a new one gets its file name in the folder, or a numbered variant of it
// when another input file of that name has it already.
class ExceptionTargets {
public:
    explicit ExceptionTargets(pugi::xml_node session) {
        for (pugi::xml_node child : session.children()) {
            if (Named(child, "docExcept")) {
                copies.insert(child.attribute("path").value());
                Note(child.attribute("source").value(), child.attribute("path").value());
            } else if (Named(child, "report")) {
                std::string path = child.attribute("path").value();
                reports.insert(path);
                if (std::strcmp(child.attribute("type").value(), "InputException") != 0) continue;
                if (EndsWithNoCase(path, kReportSuffix)) path.resize(path.size() - std::strlen(kReportSuffix));
                Note(child.attribute("source").value(), path);
            }
        }
    }

    std::string For(const std::string& folder, const std::string& input) {
        const auto it = bySource_.find(input);
        if (it != bySource_.end()) return it->second;
        std::string target = AddBackslash(folder) + GetFileNameOnly(input);
        if (taken_.count(target)) {
            target = UniqueFileName(target, [this](const std::string& candidate) { return taken_.count(candidate) != 0; });
        }
        Note(input, target);
        return target;
    }

    // The paths of the session's copies (`docExcept`) and reports.
    std::set<std::string> copies, reports;

private:
    void Note(const std::string& source, const std::string& target) {
        taken_.insert(target);
        if (!source.empty()) bySource_.emplace(source, target);
    }

    std::unordered_map<std::string, std::string> bySource_;
    std::set<std::string> taken_;
};

// Writes an input's copy or report while writers of other programs keep out of its folder, as
// document writers do, with the write and how it left the file recorded in the journal.
template <class Write>
void WriteInTurn(RunState& run, const std::string& path, Write write) {
    CreateFolderPath(GetParentFolderName(path), false);  // a folder made after the lock is taken would be unlocked
    const vx::FolderWriteLock lock(path);
    SessionJournal* journal = run.Journal();
    if (journal) journal->BeforeWrite(path);
    write();
    if (journal) journal->AfterWrite(path);
}

std::string InputReport(pugi::xml_node file) {
    std::string text;
    ForEachElement(file, kException, [&](pugi::xml_node exception) {
        text += exception.child_value();
        text += kReportEnd;
        text += "   Source: " + std::string(exception.attribute("source").value()) + kReportEnd;
        text += "   File=" + ReplaceEachChar(exception.parent().attribute("path").value(), "?", "   ") + kReportEnd;
    });
    return text;
}

}  // namespace

void ProcessInputExceptions(RunState& run, const XmlDoc& doc, clsMacros& macros) {
    const BadInputFile mode = run.Project().input.badFile;
    if (mode == BadInputFile::Skip) return;
    pugi::xml_node session = GetSessionNode(doc);
    if (!session) return;

    std::vector<pugi::xml_node> files;
    FilesOfPass(session, session.attribute("pass").value(), files);
    if (files.empty()) return;

    MacroWalk walk(macros.Context(), doc);
    walk.Cursor().gNodeSession = session;
    const std::string folder = macros.Expand(run.Project().output.exceptionFolder, false);
    const std::string pass = session.attribute("pass").value();

    ExceptionTargets targets(session);
    for (const pugi::xml_node file : files) {
        const std::string input = file.attribute("path").value();
        const std::string target = targets.For(folder, input);
        // A file gone or replaced since the pass took it has no content of its own to copy.
        if (mode == BadInputFile::ReportAndCopy && !targets.copies.count(target) && !SaidLost(file)) {
            if (!IsExistingFile(input)) {
                AddException(run, session, exsrc::kInputException, "Input file does not exists: " + input);
            } else if (FileOpenError(input).empty()) {  // one that cannot be opened cannot be copied: its report says why
                WriteInTurn(run, target, [&] { CopyFileOver(target, input); });
                targets.copies.insert(target);
                pugi::xml_node copy = session.append_child("docExcept");
                SetAttribute(copy, "source", input);
                SetAttribute(copy, "path", target);
                SetAttribute(copy, "pass", pass);
            }
        }
        const std::string reportPath = target + kReportSuffix;
        if (targets.reports.count(reportPath)) continue;
        const std::string text = InputReport(file);
        if (text.empty()) continue;
        WriteInTurn(run, reportPath, [&] { StringToFile(reportPath, text, false); });
        targets.reports.insert(reportPath);
        pugi::xml_node report = session.append_child("report");
        SetAttribute(report, "type", "InputException");
        SetAttribute(report, "path", reportPath);
        SetAttribute(report, "source", input);
    }
}

std::string ResultsSummary(RunState& run, const XmlDoc& doc) {
    std::string text = std::string("RESULTS SUMMARY") + kLineBreak;
    if (!doc) return text;
    std::size_t images = 0;
    std::size_t measured = 0;
    try {
        ForEachElement(doc->document_element(), "image", [&](pugi::xml_node image) {
            ++images;
            if (HasDescendant(image, "Results")) ++measured;
        });
        text += "Images Total: " + std::to_string(images) + "    Measured: " + std::to_string(measured) + kLineBreak;
    } catch (const std::exception&) {
    }
    const double seconds = run.gSessionTimer().ElapsedSeconds();
    try {
        text += "Total test time: " + FormatDuration(seconds);
    } catch (const std::exception&) {
    }
    try {
        if (measured > 0) {
            text += "  Per Page: " + FormatNumberPattern(seconds * 1000.0 / static_cast<double>(measured), "#") +
                    " mSec" + kLineBreak;
        }
    } catch (const std::exception&) {
    }
    if (run.gState() == SVState::terminating && measured < images) {
        text += kLineBreak;
        text += "PROCESSING ABORTED";
        text += kLineBreak;
    }
    return text;
}

}  // namespace sv
