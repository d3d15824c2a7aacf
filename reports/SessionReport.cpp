/*
 * Turns a results document into report records by walking its sessions, files, images and
 * barcodes, with one record for each element at the finest level the chosen fields ask for.
 * ProcessResults puts the binary value options into the macro context, runs the walk and registers
 * the collected reports at the end, unless a stop was requested. During the walk the macro cursor
 * is moved to the current nodes before a record is appended, so the order of those assignments
 * matters. The settings methods load, save and check the definition that steers all this.
 */
#include "reports/SessionReport.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/SvError.h"
#include "processing/BarcodeValueText.h"
#include "processing/ProcessingHelpers.h"
#include "processing/clsMacros.h"
#include "reports/FieldList.h"

namespace sv {

namespace {

constexpr const char* kSource = "SessionReport";
constexpr const char* kPresetTemplate = "<OutputRoot>/Reports|<SessionID>|<DfltExt>";
constexpr const char* kPresetFields = "fil#path inp#page inp#bccnt bcp#val bcp#type bcp#fmt";

bool HasBarcode(pugi::xml_node image) {
    // An image can have several Results elements; one Barcode child in one of them is enough.
    for (pugi::xml_node results : image.children("Results")) {
        if (results.child("Barcode")) return true;
    }
    return false;
}

}  // namespace

// The preset gives a new object a file name template and fields, which LoadSettings then passes on
// as its fallback values.
SessionReport::SessionReport() { PresetReport("PSTD"); }

const std::vector<ReportComboItem>& SessionReport::FormatItems() {
    // The codes are used elsewhere as bare numbers: 102 is the default in LoadSettings, and 101
    // switches the header option off in Update.
    static const std::vector<ReportComboItem> items = {
        {102, "Comma separated:  .svs.csv"}, {103, "Tab separated:  .svs.txt"}, {101, "XML:  .svs.xml"}};
    return items;
}

const std::vector<ReportComboItem>& SessionReport::BinaryFormatItems() {
    // Code 100 is the default in LoadSettings, and 104 is the one that makes Update enable the
    // replacement text.
    static const std::vector<ReportComboItem> items = {
        {100, "ASCII and Hex"}, {101, "Hex"}, {102, "Base64"}, {103, "Skip binary character"}, {104, "Replace with:"}};
    return items;
}

std::string SessionReport::CurrentBcpExt(std::int32_t code) { return FormatItemExt(code, FormatItems()); }

// Gives the finest level among the field prefixes: 1 barcode, 2 image, 3 file, 4 session. Fields
// starting with "ses" and "fil" give min(4, 3) = 3, one row per file; the preset has "bcp" fields
// and gives 1. With no known prefix the result stays 100, and Walk then goes down to the barcodes.
std::int32_t SessionReport::RowLevel(const std::vector<std::string>& fieldNames) {
    std::int32_t level = 100;
    for (const std::string& field : fieldNames) {
        const std::string start = field.substr(0, 3);
        std::int32_t own = 100;
        if (start == "ses") own = 4;
        if (start == "fil") own = 3;
        if (start == "inp") own = 2;
        if (start == "bcp") own = 1;
        level = std::min(level, own);
    }
    return level;
}

bool SessionReport::PresetReport(const std::string& id) {
    // An unknown id leaves the settings as they are.
    if (id != "PSTD") return false;
    fileNameDef = kPresetTemplate;
    fields = kPresetFields;
    fileName = fileNameDef;
    return true;
}

void SessionReport::LoadSettings(pugi::xml_node report) {
    // The present value goes in as the fallback for each setting, so what was set before the call
    // matters. A format code that is not in the list becomes 102.
    format = ComboCodeOrDefault(ReadReportInteger(report, "ReportBcs\\Format", format), FormatItems(), 102);
    header = ReadReportInteger(report, "ReportBcs\\Header", header ? 1 : 0) != 0;
    fileName = ReadReportSetting(report, "ReportBcs\\FileName", fileName);
    fileNameDef = ReadReportSetting(report, "ReportBcs\\FileNameDef", fileNameDef);
    fields = ReadReportSetting(report, "ReportBcs\\Fields", fields);
    binaryFormat = ComboCodeOrDefault(ReadReportInteger(report, "ReportBcs\\BinaryFormat", binaryFormat),
                                      BinaryFormatItems(), 100);
    invalidChrReplace = ReadReportSetting(report, "ReportBcs\\InvalidChrReplace", invalidChrReplace);
    // SaveSettings writes this key with the same spelling; changing it in one place alone would
    // lose the stored choice.
    noBcImage = ReadReportInteger(report, "ReportBcs\\NioNcImage", noBcImage ? 1 : 0) != 0;
    ifExists = ReadReportInteger(report, "ReportBcs\\IfExists", ifExists);
}

void SessionReport::SaveSettings(pugi::xml_node report) const {
    WriteReportCombo(report, "ReportBcs\\Format", format, FormatItems());
    WriteReportSetting(report, "ReportBcs\\Header", header ? "1" : "0");
    WriteReportText(report, "ReportBcs\\FileName", fileName);
    WriteReportText(report, "ReportBcs\\FileNameDef", fileNameDef);
    WriteReportText(report, "ReportBcs\\Fields", fields);
    WriteReportCombo(report, "ReportBcs\\BinaryFormat", binaryFormat, BinaryFormatItems());
    WriteReportText(report, "ReportBcs\\InvalidChrReplace", invalidChrReplace);
    WriteReportSetting(report, "ReportBcs\\NioNcImage", noBcImage ? "1" : "0");
    WriteReportCombo(report, "ReportBcs\\IfExists", ifExists, ReportIfExistsItems());
}

void SessionReport::Update() {
    // Both flags are derived and do not follow by themselves: after a change of format or
    // binaryFormat, or after LoadSettings, they are stale until this runs again.
    headerEnabled = format != 101;
    replaceEnabled = binaryFormat == 104;
}

std::string SessionReport::ValidateReport(const std::string& reportName, clsMacros& table) {
    // The groups are the four prefixes RowLevel knows. An empty return value means the definition
    // is valid.
    if (ParseFieldList(fields, FieldGroups(table, {"ses", "fil", "inp", "bcp"})).empty()) {
        return "No fields specified for report '" + reportName + "'";
    }
    return "";
}

void SessionReport::ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) {
    const pugi::xml_node session = GetSessionNode(doc);
    MacroWalk walk(run.table.Context(), doc);
    try {
        MacroContext& ctx = run.table.Context();
        // Set before the walk, because the records are built during it.
        ctx.gBcValueFormat = GetBinDataFormat(binaryFormat);
        ctx.gBcValueReplace = invalidChrReplace;
        LoadStatusFromResults(run.state, doc, "Report: " + reportName);
        cReports reports;
        bool stopped = false;
        Walk(doc, reportName, run, SplitToCollection(fields, " "), reports, stopped);
        // After a stop, the records collected so far are dropped and no report is registered.
        if (stopped) return;
        RegisterSessionReport(run.state, doc, reports, reportName, kSource, ifExists, run.write);
    } catch (const std::exception&) {
        // A failure in the walk or the registration is recorded against the session and does not
        // reach the caller.
        AddExceptionFromErr(run.state, session, kSource, CurrentErrorAsSvError(kSource));
    }
}

void SessionReport::Walk(const XmlDoc& doc, const std::string& reportName, ReportRun& run,
                         const std::vector<std::string>& names, cReports& reports, bool& stopped) const {
    clsMacros& table = run.table;
    // A reference, not a copy: the assignments below move the cursor of the same macro context
    // that the table passed to each record works with.
    MacroCursor& ctx = table.Context().Walk();
    clsReport tmpl;
    tmpl.textSep = ReportSeparator(format);
    tmpl.defExt = CurrentBcpExt(format);
    tmpl.pathMacro = fileName;
    tmpl.bHeader = header;
    const std::int32_t level = RowLevel(names);
    const auto row = [&](pugi::xml_node node) {
        AppendReportRecord(names, node, reports, tmpl, table, kSessionReportRoot);
    };
    const std::string pass = GetAttribute(GetSessionNode(doc), "pass", "");
    for (pugi::xml_node session : doc->document_element().children("session")) {
        ctx.gNodeSession = session;
        // Cleared so that a session row does not carry the file, image or barcode of the session
        // before it.
        ctx.gNodeFile = ctx.gNodeImage = ctx.gNodeBarcode1 = {};
        if (level == 4) {
            row(session);
            continue;
        }
        const std::vector<pugi::xml_node> files = ElementsOfPass(doc, "file", pass);
        const auto count = static_cast<std::int32_t>(files.size());
        // Counts from 1 for the progress display, hence the n - 1 in the index.
        for (std::int32_t n = 1; n <= count; ++n) {
            const pugi::xml_node file = files[static_cast<std::size_t>(n - 1)];
            ctx.gNodeFile = file;
            RaiseReportProgress(run.state, reportName, n, count, file);
            if (run.stop.StopRequested()) {
                stopped = true;
                return;
            }
            // Such a file gives no rows at any level from here down, although the progress has
            // already counted it.
            if (!ResultsCoverImages(file, false)) continue;
            ctx.gNodeImage = ctx.gNodeBarcode1 = {};
            if (level == 3) {
                row(file);
                continue;
            }
            for (pugi::xml_node image : file.children("image")) {
                // Runs right before the stop test, so that a request made during a file with many
                // images takes effect at the next image and not only at the next file.
                DoEvents();
                if (run.stop.StopRequested()) {
                    RaiseReportProgress(run.state, reportName, n, count, file);
                    stopped = true;
                    return;
                }
                ctx.gNodeImage = image;
                ctx.gNodeBarcode1 = ctx.gNodeResults = {};
                // At level 2 each image gives one row. At level 1 an image gets a row of its own
                // only when noBcImage is set and it has no barcode; with noBcImage off, such an
                // image leaves no trace in the report.
                if (level == 2 || (level == 1 && noBcImage && !HasBarcode(image))) {
                    row(image);
                    continue;
                }
                for (pugi::xml_node results : image.children("Results")) {
                    // A missing type attribute reads as "" in pugixml, so that element is skipped
                    // too.
                    if (std::string_view(results.attribute("type").value()) != "Barcode") continue;
                    ctx.gNodeResults = results;
                    for (pugi::xml_node barcode : results.children("Barcode")) {
                        ctx.gNodeBarcode1 = barcode;
                        // The record gets the Results node, and the single barcode is set only in
                        // the cursor, so the assignment above has to come first. Two Results
                        // elements of type Barcode with 2 and 1 barcodes give 3 rows.
                        row(results);
                    }
                }
            }
        }
    }
}

}  // namespace sv
