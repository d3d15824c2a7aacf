/*
 * Joins input pages with output pages by matching a page's `source` to an image's `path`, starting
 * from either side. ProcessResults builds a template from the settings, picks the walk that fits
 * the kind, and registers the gathered rows only when that walk ran to its end. Each walk first
 * indexes the other side by path, then goes through the elements of the session's pass, placing
 * nodes in the shared macro cursor before a row is appended. Presets and loaded settings fill the
 * same public fields, so the one applied last wins.
 */
#include "reports/PagesReport.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/OverwrittenPages.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/DoEvents.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "processing/clsMacros.h"
#include "reports/FieldList.h"

#include <set>
#include <unordered_map>

namespace sv {

namespace {

// PresetReport tells the presets apart by the address of their object, so its list must point at
// these objects and not hold copies.
struct Preset {
    const char* id;
    const char* nameTemplate;
    const char* fields;
};

const Preset kSinp = {"SINP", "<OutputRoot>/Reports|InputPagesReport|<DfltExt>",
                      "dip#path dip#page dpg#dpath dpg#dpage dip#pbval dip#sbval dip#blank dip#fid dip#did"};
const Preset kPdoc = {"PDOC", "<OutputRoot>/Reports|<DocFile>|<DfltExt>", "dpg#dpath dpg#dpage dip#path dip#page"};
const Preset kSdoc = {"SDOC", "<OutputRoot>/Reports|DocumentPagesReport|<DfltExt>",
                      "dpg#dpath dpg#dpage dip#path dip#page dip#pbval dip#sbval dip#blank dip#fid dip#did"};

pugi::xml_node FirstDocumentResults(pugi::xml_node image) {
    for (pugi::xml_node results : image.children("Results")) {
        if (std::string_view(results.attribute("type").value()) == "Document") return results;
    }
    return {};
}

}  // namespace

// kind_ is set before the body runs, which PresetReport needs because it refuses presets of the
// other kind.
PagesReport::PagesReport(Kind kind) : kind_(kind) { PresetReport(kind == Kind::InputPages ? "SINP" : "SDOC"); }

std::string PagesReport::ReportType() const {
    return kind_ == Kind::InputPages ? "DocumentInputReport" : "DocumentReport";
}

const std::vector<ReportComboItem>& PagesReport::FormatItems() {
    // The labels do two jobs: they are saved beside the code, and the text after the colon is the
    // file extension, so 102 gives ".svd.csv". Rewording a label can change the extension.
    static const std::vector<ReportComboItem> items = {
        {102, "Comma separated:  .svd.csv"}, {103, "Tab separated:  .svd.txt"}, {101, "XML:  .svd.xml"}};
    return items;
}

std::string PagesReport::CurrentPagesExt(std::int32_t code) { return FormatItemExt(code, FormatItems()); }

std::vector<std::string> PagesReport::PresetIds() const {
    if (kind_ == Kind::InputPages) return {kSinp.id};
    return {kPdoc.id, kSdoc.id};
}

bool PagesReport::PresetReport(const std::string& id) {
    for (const Preset* preset : {&kSinp, &kPdoc, &kSdoc}) {
        if (id != preset->id) continue;
        // Both sides must agree: for an input pages report "PDOC" gives true != false and is
        // refused before any setting changes.
        if ((kind_ == Kind::InputPages) != (preset == &kSinp)) return false;
        fileNameDef = preset->nameTemplate;
        fields = preset->fields;
        fileName = fileNameDef;
        return true;
    }
    return false;
}

void PagesReport::LoadSettings(pugi::xml_node report) {
    // The current value is the default for a missing setting, so a partial definition keeps the
    // preset for the rest. A stored code outside the list, say 105, becomes 102.
    format = ComboCodeOrDefault(ReadReportInteger(report, "ReportPages\\Format", format), FormatItems(), 102);
    fields = ReadReportSetting(report, "ReportPages\\Fields", fields);
    header = ReadReportInteger(report, "ReportPages\\Header", header ? 1 : 0) != 0;
    fileName = ReadReportSetting(report, "ReportPages\\FileName", fileName);
    fileNameDef = ReadReportSetting(report, "ReportPages\\FileNameDef", fileNameDef);
    ifExists = ReadReportInteger(report, "ReportPages\\IfExists", ifExists);
}

// The paths must match those in LoadSettings. File names and fields are free text and go through
// the encoding writer; the codes and the flag are plain digits.
void PagesReport::SaveSettings(pugi::xml_node report) const {
    WriteReportCombo(report, "ReportPages\\Format", format, FormatItems());
    WriteReportText(report, "ReportPages\\Fields", fields);
    WriteReportSetting(report, "ReportPages\\Header", header ? "1" : "0");
    WriteReportText(report, "ReportPages\\FileName", fileName);
    WriteReportText(report, "ReportPages\\FileNameDef", fileNameDef);
    WriteReportCombo(report, "ReportPages\\IfExists", ifExists, ReportIfExistsItems());
}

void PagesReport::Update() { headerEnabled = format != 101; }

std::string PagesReport::ValidateReport(const std::string& reportName, clsMacros& table) {
    // Parsing drops pieces that name no known field, so a text with only unknown names fails just
    // like an empty one.
    if (ParseFieldList(fields, FieldGroups(table, {"dip", "dpg"})).empty()) {
        return "No fields specified for report '" + reportName + "'";
    }
    return "";
}

void PagesReport::ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) {
    const std::string type = ReportType();
    const pugi::xml_node session = GetSessionNode(doc);
    MacroWalk walk(run.table.Context(), doc);
    try {
        clsReport tmpl;
        tmpl.defExt = CurrentPagesExt(format);
        tmpl.bHeader = header;
        tmpl.pathMacro = fileName;
        tmpl.textSep = ReportSeparator(format);
        const std::vector<std::string> names = SplitToCollection(fields, " ");
        if (names.empty()) return;
        LoadStatusFromResults(run.state, doc, "Report: " + reportName);
        cReports reports;
        const bool finished = kind_ == Kind::InputPages ? WalkInputPages(doc, reportName, run, names, tmpl, reports)
                                                        : WalkOutputPages(doc, reportName, run, names, tmpl, reports);
        // The rows gathered before a stop are given up here: a partial walk registers no report.
        if (!finished) return;
        RegisterSessionReport(run.state, doc, reports, reportName, type, ifExists, run.write);
    } catch (const std::exception&) {
        // The failure ends as an exception record for the session, with the report type as its
        // source, and is not passed on to the caller.
        AddExceptionFromErr(run.state, session, type, CurrentErrorAsSvError(type));
    }
}

bool PagesReport::WalkInputPages(const XmlDoc& doc, const std::string& reportName, ReportRun& run,
                                 const std::vector<std::string>& names, const clsReport& tmpl,
                                 cReports& reports) const {
    MacroCursor& ctx = run.table.Context().Walk();
    // The output pages of every input page, by their `source`, in document order; a page a later
    // document overwrote is in no output any more.
    const std::set<pugi::xml_node> overwritten = OverwrittenPages(GetSessionNode(doc));
    std::unordered_map<std::string, std::vector<pugi::xml_node>> pagesBySource;
    // This search covers the whole document, while the files below are those of the session's
    // pass.
    for (const pugi::xpath_node& page : SelectNodes(doc->document_element(), "//page")) {
        if (overwritten.count(page.node()) != 0) continue;
        pagesBySource[page.node().attribute("source").value()].push_back(page.node());
    }
    const std::vector<pugi::xml_node> files =
        ElementsOfPass(doc, "file", GetAttribute(GetSessionNode(doc), "pass", ""));
    const auto count = static_cast<std::int32_t>(files.size());
    for (std::int32_t n = 1; n <= count; ++n) {
        const pugi::xml_node file = files[static_cast<std::size_t>(n - 1)];
        RaiseReportProgress(run.state, reportName, n, count, file);
        if (run.stop.StopRequested()) return false;
        ctx.gNodeFile = file;
        for (pugi::xml_node image : file.children("image")) {
            DoEvents();
            if (run.stop.StopRequested()) {
                RaiseReportProgress(run.state, reportName, n, count, file);
                return false;
            }
            ctx.gNodeImage = image;
            // AppendReportRecord is handed the results but not the file, image or page; the cursor
            // carries those. Clearing it keeps the previous image's page out of this image's rows.
            ctx.gNodeDocPage = ctx.gNodeResults = {};
            for (pugi::xml_node results : image.children("Results")) {
                if (std::string_view(results.attribute("type").value()) != "Document") continue;
                ctx.gNodeResults = results;
                // The document is cleared too, since an earlier row may have left one in the
                // cursor.
                ctx.gNodeDocPage = ctx.gNodeDocument = {};
                const auto found = pagesBySource.find(image.attribute("path").value());
                if (found == pagesBySource.end()) {
                    // An input page with no output still gets one row, with document and page
                    // empty.
                    AppendReportRecord(names, results, reports, tmpl, run.table);
                    continue;
                }
                // One row per output page: two Document results and three output pages make 2 x 3
                // = 6 rows.
                for (pugi::xml_node page : found->second) {
                    ctx.gNodeDocPage = page;
                    ctx.gNodeDocument = page.parent();
                    AppendReportRecord(names, results, reports, tmpl, run.table);
                }
            }
        }
    }
    return true;
}

bool PagesReport::WalkOutputPages(const XmlDoc& doc, const std::string& reportName, ReportRun& run,
                                  const std::vector<std::string>& names, const clsReport& tmpl,
                                  cReports& reports) const {
    MacroCursor& ctx = run.table.Context().Walk();
    // The first input page of every path.
    std::unordered_map<std::string, pugi::xml_node> imageByPath;
    for (const pugi::xpath_node& image : SelectNodes(doc->document_element(), "//image")) {
        // emplace leaves an existing key alone, which is what keeps the first image of a path;
        // assignment would keep the last.
        imageByPath.emplace(image.node().attribute("path").value(), image.node());
    }
    // A page a later document overwrote is no longer in its document.
    const std::set<pugi::xml_node> overwritten = OverwrittenPages(GetSessionNode(doc));
    const std::vector<pugi::xml_node> documents =
        ElementsOfPass(doc, "document", GetAttribute(GetSessionNode(doc), "pass", ""));
    const auto count = static_cast<std::int32_t>(documents.size());
    for (std::int32_t n = 1; n <= count; ++n) {
        const pugi::xml_node document = documents[static_cast<std::size_t>(n - 1)];
        RaiseReportProgress(run.state, reportName, n, count, document);
        if (run.stop.StopRequested()) return false;
        ctx.gNodeDocument = document;
        for (pugi::xml_node page : document.children("page")) {
            DoEvents();
            if (run.stop.StopRequested()) {
                RaiseReportProgress(run.state, reportName, n, count, document);
                return false;
            }
            // Tested before the lookup, so an overwritten page whose input page is missing raises
            // no error.
            if (overwritten.count(page) != 0) continue;
            const std::string source = page.attribute("source").value();
            const auto found = imageByPath.find(source);
            if (found == imageByPath.end()) {
                // The lines below dereference found, so they rely on this call not returning.
                RaiseError(err::kGeneral, ReportType(), "No input page for the output page: " + source);
            }
            ctx.gNodeDocPage = page;
            ctx.gNodeImage = found->second;
            ctx.gNodeFile = found->second.parent();
            // Takes the first Document results alone, so a page gives one row here however many
            // the image has. Without any the node is empty and the row is appended all the same.
            ctx.gNodeResults = FirstDocumentResults(found->second);
            AppendReportRecord(names, ctx.gNodeResults, reports, tmpl, run.table);
        }
    }
    return true;
}

}  // namespace sv
