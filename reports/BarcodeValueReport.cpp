/*
 * Walks the input files of the session's pass and writes each barcode's value to a file of its
 * own. ProcessResults points the macro cursor at the current nodes, expands and creates the folder
 * per input file, then calls WriteValueFile per barcode, which names, writes and registers the
 * file. The cursor must be set before each expansion, as the templates take their values from it.
 * Failures become exception records with different reach: a folder name that cannot be expanded
 * ends the run, a folder that cannot be created skips the input file, and a failed value file
 * skips one barcode.
 */
#include "reports/BarcodeValueReport.h"
#include "sessioncore/JournaledFiles.h"
#include "sessioncore/SessionJournal.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "processing/BarcodeValueText.h"
#include "processing/OutputFolders.h"
#include "processing/ResultsNodes.h"
#include "processing/clsMacros.h"

#include <cstring>

namespace sv {

namespace {

// Serves as the source of exceptions and also as the type given to GetReportNode, so changing it
// changes what the results document records.
constexpr const char* kSource = "BarcodeValueReport";

// Looks at any depth and stops at the first hit; it keeps ProcessResults from creating folders for
// input files without barcodes.
bool HasBarcodeBelow(pugi::xml_node file) { return SelectSingleNode(file, ".//Barcode").node(); }

// ".FMT." in a value file's name becomes ".txt." for a text value and ".bin." for a binary one.
std::string ReplaceFmtMark(std::string name, bool binary) {
    const std::string with = binary ? ".bin." : ".txt.";
    // The search resumes behind the inserted text, so "p1.FMT.dat" becomes "p1.txt.dat" and the
    // scan goes on at position 7.
    for (std::size_t at = name.find(".FMT."); at != std::string::npos; at = name.find(".FMT.", at + with.size())) {
        name.replace(at, 5, with);
    }
    return name;
}

}  // namespace

const std::vector<ReportComboItem>& BarcodeValueReport::IfExistsItems() {
    static const std::vector<ReportComboItem> items = {
        {kReportIfExistsOverwrite, "Overwrite"},
        {kReportIfExistsUnique, "Create unique file name"},
        {kReportIfExistsException, "Report an exception"},
    };
    return items;
}

void BarcodeValueReport::LoadSettings(pugi::xml_node report) {
    // The setting paths here must match those in SaveSettings, or a saved definition would not
    // read back.
    folderName = ReadReportSetting(report, "ReportBc\\FolderName", folderName);
    fileName = ReadReportSetting(report, "ReportBc\\FileName", fileName);
    ifExists = ReadReportInteger(report, "ReportBc\\IfExists", ifExists);
}

void BarcodeValueReport::SaveSettings(pugi::xml_node report) const {
    WriteReportText(report, "ReportBc\\FolderName", folderName);
    WriteReportText(report, "ReportBc\\FileName", fileName);
    WriteReportCombo(report, "ReportBc\\IfExists", ifExists, IfExistsItems());
}

std::string BarcodeValueReport::ValidateReport(const std::string& /*reportName*/, clsMacros& /*table*/) { return ""; }

void BarcodeValueReport::ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) {
    MacroWalk walk(run.table.Context(), doc);
    MacroCursor& ctx = walk.Cursor();
    const pugi::xml_node session = GetSessionNode(doc);
    LoadStatusFromResults(run.state, doc, "Report: " + reportName);
    const std::vector<pugi::xml_node> files = ElementsOfPass(doc, "file", GetAttribute(session, "pass", ""));
    const auto count = static_cast<std::int32_t>(files.size());
    std::size_t values = 0;
    // Counts from 1 because n is also the position reported as progress; the vector index is n -
    // 1.
    for (std::int32_t n = 1; n <= count; ++n) {
        const pugi::xml_node file = files[static_cast<std::size_t>(n - 1)];
        RaiseReportProgress(run.state, reportName, n, count, file);
        if (run.stop.StopRequested()) return;
        if (!HasBarcodeBelow(file)) continue;
        ctx.gNodeFile = file;
        // Clears what the previous input file left behind, so a folder template cannot pick up an
        // image or barcode of another file.
        ctx.gNodeImage = ctx.gNodeResults = ctx.gNodeBarcode1 = {};
        std::string folder;
        try {
            folder = run.table.ExpandFile(folderName, false);
        } catch (const std::exception&) {
            // The run cannot name any folder: said once, and the run ends.
            AddExceptionFromErr(run.state, session, kSource, CurrentErrorAsSvError(kSource));
            return;
        }
        // An empty folder name skips the input file without recording an exception.
        if (folder.empty()) continue;
        try {
            CreateFolderPath(folder, false);
        } catch (const std::exception&) {
            AddException(run.state, file, kSource, "Unable to create folder: " + folder);
            continue;
        }
        for (pugi::xml_node image : file.children("image")) {
            DoEvents();
            // A stop is tested once per image, so the barcodes of an image already begun are still
            // written.
            if (run.stop.StopRequested()) {
                RaiseReportProgress(run.state, reportName, n, count, file);
                return;
            }
            for (pugi::xml_node results : image.children("Results")) {
                for (pugi::xml_node barcode : results.children("Barcode")) {
                    ctx.gNodeFile = file;
                    ctx.gNodeImage = image;
                    ctx.gNodeResults = results;
                    ctx.gNodeBarcode1 = barcode;
                    try {
                        // The counter rises before the write is tried, so a barcode that fails
                        // still uses up its number: the third one reached gets 2. Step names
                        // depend on this order, and the journal lookup in WriteValueFile depends
                        // on the step names.
                        WriteValueFile(doc, folder, barcode, reportName,
                                       ReportStep(reportName, values++), run);
                    } catch (const std::exception&) {
                        AddExceptionFromErr(run.state, results, kSource, CurrentErrorAsSvError(kSource));
                    }
                }
                DoEvents();
            }
        }
    }
}

void BarcodeValueReport::WriteValueFile(const XmlDoc& doc, const std::string& folder, pugi::xml_node barcode,
                                        const std::string& reportName, const std::string& step,
                                        ReportRun& run) const {
    clsReport tmpl;
    // The leading "|" leaves the folder part of the template empty, as the folder was already
    // expanded by ProcessResults.
    tmpl.pathMacro = "|" + fileName;
    const std::string format = barcode.attribute("format").value();
    // Decides only the ".FMT." replacement in the name; the conversion below starts from the
    // binary mode for either kind.
    const bool binary = !(format.empty() || format == "Ascii");
    std::string name = ExpandReportPath(tmpl, run.table);
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    std::int32_t mode = kBcFmtBinary;
    std::string dataType;
    const std::string value = ConvertBarcodeValue(barcode, mode, "?", dataType);
    const std::string ref = AddBackslash(folder) + ReplaceFmtMark(name, binary);
    SessionJournal* journal = run.state.Journal();
    // This comes before the existence test on purpose: a file already written for this step would
    // otherwise count as a clash and cause an exception or a second, unique name. Only the report
    // node is added, with the path the journal recorded.
    if (const SessionJournal::DoneStep* done = journal ? journal->DoneStepOf(step) : nullptr) {
        GetReportNode(doc, reportName, kSource, done->path, ref);
        return;
    }
    // Has to be a named object so that it spans the write and the registration, up to the end of
    // the method.
    const JournalUnit unit(journal, step);
    std::string path = ref;
    // With the overwrite setting neither branch applies and path stays equal to ref. A unique name
    // changes path alone, so the node receives both the written and the intended path.
    if (IsExistingFile(path)) {
        if (ifExists == kReportIfExistsException) {
            AddException(run.state, barcode.parent(), kSource, "Barcode value file already exists: " + path);
            return;
        }
        if (ifExists == kReportIfExistsUnique) path = UniqueFileName(path);
    }
    if (!journal) {
        StringToFile(path, value, false);
    } else if (const int error = WriteJournaledFile(journal, path, value); error != 0) {
        // Raised to the catch in ProcessResults, which records it on the Results node and goes on
        // to the next barcode.
        RaiseError(err::kGeneral, kSource, "Barcode value file could not be written: " + path + " (" +
                                               std::strerror(error) + ")");
    }
    GetReportNode(doc, reportName, kSource, path, ref);
}

}  // namespace sv
