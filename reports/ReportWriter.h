// The report writer behind the table reports (session report, input and output pages reports):
// rows are added one at a time to the output of their expanded path (one output per path,
// compared without regard to case), each output holding a text form (comma- or tab-separated
// cells) and an XML form (one `Record` per row); at the end of a run RegisterSessionReport writes
// every output by the report's if-exists rule, appends to the file an earlier pass of the session
// wrote, and registers each written file as a `report` element of the session.
//
// Every file is replaced whole through a temporary file (an append builds the complete new
// file); a failed write leaves the old file as it was, becomes an exception record and is not
// registered. Objects here belong to one report run on one thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sv {

class clsMacros;
class RunState;

// IfExists codes of a report definition (not those of Doc\IfExists).
inline constexpr std::int32_t kReportIfExistsException = 100;
inline constexpr std::int32_t kReportIfExistsOverwrite = 101;
inline constexpr std::int32_t kReportIfExistsAppend = 102;
inline constexpr std::int32_t kReportIfExistsUnique = 103;

// Roots of the XML form.
inline constexpr const char* kSvReportRoot = "SvReport";
inline constexpr const char* kSessionReportRoot = "BsSessionReport";

// Cells longer than this (after escaping) are cut to kReportCellKeep characters and "...".
inline constexpr std::size_t kReportCellLimit = 250;
inline constexpr std::size_t kReportCellKeep = 249;

// One report output being accumulated.
class clsReport {
public:
    std::string path;       // the expanded output path
    std::string textSep;    // "," or a tab; empty for XML
    std::string defExt;     // the format's default extension, <DfltExt> while the path is expanded
    std::string pathMacro;  // the file-name template "folder|file|extension"
    bool bHeader = false;   // a header line starts a new text file
    XmlDoc doc;             // the XML form: a root and one `Record` per row (XML outputs only)
    std::string text;       // the rows, CRLF between them, none after the last (text outputs only)
    std::string header;     // the header line with its CRLF, or ""
    std::vector<pugi::xml_node> cProcessed;  // the result element of each row, in row order
    // The fields of the rows and their header texts (the XML attribute names), found once.
    std::vector<std::string> fieldNames;
    std::vector<std::string> fieldHeaders;

    // Copies textSep, defExt, bHeader and pathMacro from the template.
    void Init(const clsReport& tmpl);
    bool IsText() const { return !textSep.empty(); }
};

// The outputs of one run in the order their first row arrived.
class cReports {
public:
    // The output whose path equals path without regard to case; nullptr when none.
    clsReport* Find(const std::string& path) const;
    // Appends an output (its path is its key).
    clsReport& Add(std::unique_ptr<clsReport> report);

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    clsReport& operator[](std::size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<clsReport>> items_;
    std::unordered_map<std::string, std::size_t> byLowerPath_;
};

// What RegisterSessionReport needs beyond its arguments; the defaults are the program's.
struct ReportWriteOptions {
    // The `date` of a new XML report's root (local date and time of writing).
    std::function<std::string()> now;
    // How long a failing XML save is retried.
    double xmlRetrySeconds = 10.0;
};

// The local date and time as "YYYY-MM-DD HH:MM:SS".
std::string ReportDateText();

// Appends one cell of the field to line (after the separator when line is not empty) and returns
// the field's plain value ("<field>" expanded through the table; an unknown field raises). The
// cell is the value with quotes doubled, "," written "<comma>" in comma-separated and tabs "<tab>"
// in tab-separated text, line feeds "<lf>" and carriage returns "<cr>", cut to 249 characters and
// "..." from 250 characters on, in double quotes, with "=" before it for "bcp#val", "dip#pbval"
// and "dip#sbval". In text forms a cell whose text begins with "=", "+", "-" or "@" is written
// in the same "=" form, so a spreadsheet shows it as text instead of running it as a formula.
std::string FormatReportField(std::string& line, const std::string& field, const std::string& separator,
                              clsMacros& table);

// The header text of a field: "<field>" expanded with the format "&h".
std::string ReportFieldHeader(const std::string& field, clsMacros& table);

// The header line of the fields: each header in double quotes, joined by the separator, CRLF.
std::string ReportHeaderLine(const std::vector<std::string>& fields, const std::string& separator,
                             clsMacros& table);

// The template's path expanded in the table's context (gDefaultExt set to its defExt). When the
// template uses barcode values, a value of the context's barcodes (or of the page's document
// results) that would lead outside the template's folder raises error 1.
std::string ExpandReportPath(const clsReport& tmpl, clsMacros& table);

// Adds one row for node to the output of the row's expanded path, creating the output (root
// rootName) from the template when needed.
void AppendReportRecord(const std::vector<std::string>& fields, pugi::xml_node node, cReports& reports,
                        const clsReport& tmpl, clsMacros& table, const char* rootName = kSvReportRoot);

// Writes and registers every output (type is the report kind and the source of the exceptions
// recorded under the session element). IfExists 100 drops only the output that exists.
void RegisterSessionReport(RunState& runState, const XmlDoc& doc, const cReports& reports, const std::string& name,
                           const std::string& type, std::int32_t ifExists,
                           const ReportWriteOptions& options = {});

}  // namespace sv
