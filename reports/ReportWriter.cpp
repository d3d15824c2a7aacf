/*
 * Collects report rows in memory and writes them out at the end of a run. AppendReportRecord
 * expands the path for a row, finds or creates the output kept for that path, and adds the row as
 * a line of text or as an XML element, depending on whether the output has a separator.
 * RegisterSessionReport then takes the outputs in order of creation, settles target and append
 * mode for each, writes the file and records it in the session document. The macro table's context
 * must already stand on the row's data when a row is added, since both path and cells are expanded
 * from it.
 */
#include "reports/ReportWriter.h"
#include "sessioncore/JournaledFiles.h"
#include "sessioncore/SessionJournal.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/SessionResults.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"
#include "foundation/XmlEncoding.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "processing/BarcodeNameText.h"
#include "processing/OutputFolders.h"
#include "processing/ResultsNodes.h"
#include "processing/clsMacros.h"

#include <cstring>
#include <ctime>

namespace sv {

namespace {

// Stands between rows and after the header line but not after the last row, so an append has to
// write one before its first new row.
constexpr const char* kCrLf = "\r\n";

// The length of the character starting at i: a whole UTF-8 sequence, or one byte of anything else.
std::size_t CharLength(std::string_view text, std::size_t i) {
    // Works on unsigned bytes, because a plain char may be negative and would then fail every
    // range test below.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
    // A sequence cut off by the end of the text counts as single bytes. The result is at least 1,
    // so a loop stepping by it always moves on.
    if (n == 1 || i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        // Each following byte must have the form 10xxxxxx. C3 A9 gives 2, while C3 followed by an
        // ordinary letter gives 1 and the letter is counted on its own.
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Cuts a cell of kReportCellLimit characters or more to kReportCellKeep and "...".
void CutCell(std::string& cell) {
    // Counts characters, not bytes, so that the cut falls between whole UTF-8 sequences. With
    // limit 250 and keep 249, a cell of 249 characters stays as it is, and one of 250 loses its
    // last character and gains three dots.
    if (cell.size() < kReportCellLimit) return;  // fewer bytes than the limit: fewer characters
    std::size_t chars = 0;
    std::size_t keepBytes = 0;
    for (std::size_t i = 0; i < cell.size(); i += CharLength(cell, i)) {
        // At this point i is the byte offset of the first character to drop, which is where the
        // resize below cuts.
        if (chars == kReportCellKeep) keepBytes = i;
        ++chars;
    }
    if (chars < kReportCellLimit) return;
    cell.resize(keepBytes);
    cell += "...";
}

// These fields get the "=" form whatever they contain, so a value of digits such as 00123 is
// written ="00123" and a spreadsheet keeps its leading zeros.
bool IsValueField(const std::string& field) {
    return field == "bcp#val" || field == "dip#pbval" || field == "dip#sbval";
}

bool StartsLikeFormula(std::string_view cell) {
    return !cell.empty() && (cell.front() == '=' || cell.front() == '+' || cell.front() == '-' || cell.front() == '@');
}

// Whether a path template names barcode values (the barcode macros, the barcode group's fields
// and the document results' values).
bool TemplateUsesBarcodeValues(const std::string& pathMacro) {
    // Lower-casing first makes the search find the macros in any spelling of case. A match only
    // switches on the value checks in ExpandReportPath; it does not change the path.
    const std::string lower = ToLowerAscii(pathMacro);
    return lower.find("<bcvalue") != std::string::npos || lower.find("<bcp") != std::string::npos ||
           lower.find("bval") != std::string::npos;
}

// Raises instead of altering the value, so a row with such a value gets no path at all. An empty
// value passes.
void RefuseOutsideValue(const std::string& value) {
    if (!value.empty() && LeavesTemplateFolder(value)) {
        RaiseError(err::kGeneral, "ReportPath", "Barcode value leads outside the report folder: " + value);
    }
}

void CheckBarcodeValue(pugi::xml_node barcode) {
    if (!barcode) return;
    const std::string format = barcode.attribute("format").value();
    const std::string stored = GetNodeText(barcode);
    // Without a format, or with "Ascii", the node text is the value itself. For other formats it
    // is Radix64 and has to be decoded before the test, and the readable "text" attribute is
    // tested as well.
    if (format.empty() || format == "Ascii") {
        RefuseOutsideValue(stored);
    } else {
        RefuseOutsideValue(Radix64Decode(stored));
        RefuseOutsideValue(barcode.attribute("text").value());
    }
}

// The text of an existing file to append to: "" when there is none; a file that exists but
// cannot be read raises, so its content is never replaced by the new rows alone.
std::string ReadFileToAppendTo(const std::string& path) {
    if (!IsExistingFile(path)) return "";
    std::string text = FileToString(path);
    // An empty file also yields empty text; the size on disk tells it apart from a file whose
    // reading failed.
    if (text.empty() && GetFileSize(path) != 0) {
        RaiseError(err::kGeneral, "RegisterSessionReport", "Report file cannot be read:");
    }
    return text;
}

// Matches on ref, the path as expanded, and not on the path written, because the two differ once a
// unique file name was chosen. Both comparisons are exact, including case. Returns a null node
// when nothing matches.
pugi::xml_node FindEarlierReport(const XmlDoc& doc, const std::string& name, const std::string& ref) {
    for (const pugi::xpath_node& found : SelectNodes(doc->document_element(), "//report")) {
        const pugi::xml_node report = found.node();
        if (name == report.attribute("name").value() && ref == report.attribute("ref").value()) return report;
    }
    return {};
}

}  // namespace

// Takes over the settings only. The path, header, document and rows belong to the single output
// and are filled by AppendReportRecord.
void clsReport::Init(const clsReport& tmpl) {
    textSep = tmpl.textSep;
    defExt = tmpl.defExt;
    bHeader = tmpl.bHeader;
    pathMacro = tmpl.pathMacro;
}

clsReport* cReports::Find(const std::string& path) const {
    const auto it = byLowerPath_.find(ToLowerText(path));
    return it == byLowerPath_.end() ? nullptr : items_[it->second].get();
}

// The map holds the index into items_, so an output must keep its position once added. The outputs
// are held by pointer, so references handed out stay valid when the vector grows.
clsReport& cReports::Add(std::unique_ptr<clsReport> report) {
    byLowerPath_.emplace(ToLowerText(report->path), items_.size());
    items_.push_back(std::move(report));
    return *items_.back();
}

std::string ReportDateText() { return NowLocalText("%Y-%m-%d %H:%M:%S"); }

std::string FormatReportField(std::string& line, const std::string& field, const std::string& separator,
                              clsMacros& table) {
    // A written cell has at least its two quotes, so line is empty only before the first cell,
    // even if that cell has no value.
    if (!line.empty()) line += separator;
    std::string value = table.Expand("<" + field + ">", false);
    // Line breaks and separators inside a value become visible marks, which keeps one row on one
    // line. With a comma separator the value a,"b" becomes "a<comma>""b""" in the file.
    std::string cell = ReplaceEachChar(value, "\"", "\"\"");
    if (separator == ",") cell = ReplaceEachChar(cell, ",", "<comma>");
    if (separator == "\t") cell = ReplaceEachChar(cell, "\t", "<tab>");
    cell = ReplaceEachChar(cell, "\n", "<lf>");
    cell = ReplaceEachChar(cell, "\r", "<cr>");
    CutCell(cell);
    // Tested after the escaping and the cut, on the text that is really written: -5 in a
    // comma-separated report becomes ="-5".
    if (IsValueField(field) || (!separator.empty() && StartsLikeFormula(cell))) line += '=';
    line += '"';
    line += cell;
    line += '"';
    // The unescaped value goes back to the caller, which uses it for the XML attribute.
    return value;
}

std::string ReportFieldHeader(const std::string& field, clsMacros& table) {
    return table.ExpandFmt("<" + field + ">", "&h", false);
}

std::string ReportHeaderLine(const std::vector<std::string>& fields, const std::string& separator,
                             clsMacros& table) {
    std::string header;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) header += separator;
        header += '"' + ReportFieldHeader(fields[i], table) + '"';
    }
    return header + kCrLf;
}

std::string ExpandReportPath(const clsReport& tmpl, clsMacros& table) {
    MacroContext& ctx = table.Context();
    ctx.gDefaultExt = tmpl.defExt;
    // The check comes before the expansion and looks at the values themselves, since in the
    // finished path a part that came from a barcode can no longer be told from the template's own
    // text.
    if (TemplateUsesBarcodeValues(tmpl.pathMacro)) {
        const MacroCursor& nodes = ctx.Nodes();
        CheckBarcodeValue(nodes.gNodeBarcode1);
        CheckBarcodeValue(nodes.gNodeBarcode2);
        if (nodes.gNodeResults) {
            RefuseOutsideValue(nodes.gNodeResults.attribute("bc1val").value());
            RefuseOutsideValue(nodes.gNodeResults.attribute("bc2val").value());
        }
    }
    return table.ExpandFile(tmpl.pathMacro, false);
}

void AppendReportRecord(const std::vector<std::string>& fields, pugi::xml_node node, cReports& reports,
                        const clsReport& tmpl, clsMacros& table, const char* rootName) {
    // Comes first, so that a refused barcode value raises before any output is created or changed.
    const std::string path = ExpandReportPath(tmpl, table);
    clsReport* output = reports.Find(path);
    if (output == nullptr) {
        auto created = std::make_unique<clsReport>();
        created->Init(tmpl);
        created->path = path;
        if (created->bHeader) created->header = ReportHeaderLine(fields, created->textSep, table);
        created->doc = NewXmlDocument(rootName);
        output = &reports.Add(std::move(created));
    }
    // Header texts are expanded again only when the field list differs from that of the previous
    // row of this output.
    if (output->fieldNames != fields) {
        output->fieldNames = fields;
        output->fieldHeaders.clear();
        for (const std::string& field : fields) output->fieldHeaders.push_back(ReportFieldHeader(field, table));
    }
    // Only the form that will be written is kept: the text of a text output, the DOM of an XML one.
    std::string line;
    pugi::xml_node record;
    if (!output->IsText()) record = output->doc->document_element().append_child("Record");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string value = FormatReportField(line, fields[i], output->textSep, table);
        if (value.empty() || output->IsText()) continue;
        const std::string& header = output->fieldHeaders[i];
        // Fields with the same header text share one attribute, and the last non-empty value
        // stays. Empty values leave no attribute.
        pugi::xml_attribute attribute = record.attribute(header.c_str());
        if (!attribute) attribute = record.append_attribute(header.c_str());
        attribute.set_value(value.c_str());
    }
    if (output->IsText()) {
        if (!output->text.empty()) output->text += kCrLf;
        output->text += line;
    }
    output->cProcessed.push_back(node);
}

// Handles each output by itself: an error becomes an exception record and the loop goes on with
// the next one. The session node is registered only after the write, so a failed file does not
// appear there.
void RegisterSessionReport(RunState& runState, const XmlDoc& doc, const cReports& reports, const std::string& name,
                           const std::string& type, std::int32_t ifExists, const ReportWriteOptions& options) {
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = GetAttribute(session, "pass", "");
    SessionJournal* journal = runState.Journal();
    for (std::size_t i = 0; i < reports.Count(); ++i) {
        const clsReport& output = reports[i];
        const std::string ref = output.path;
        std::string target = ref;
        // Each output is a step of the pass's plan: one a repair found written is not written again.
        const std::string step = ReportStep(name, i);
        // The node is registered again with the path the journal noted, which may differ from ref
        // when a unique name was used.
        if (const SessionJournal::DoneStep* done = journal ? journal->DoneStepOf(step) : nullptr) {
            GetReportNode(doc, name, type, done->path, ref);
            continue;
        }
        const JournalUnit unit(journal, step);
        try {
            bool append = false;
            // A later pass continues the file the earlier one registered, whatever the if-exists
            // rule says. This lookup comes before the lock because it can change the target and so
            // the folder to lock.
            if (pass != "1") {
                if (const pugi::xml_node earlier = FindEarlierReport(doc, name, ref)) {
                    target = earlier.attribute("path").value();
                    append = true;
                }
            }
            // Writers of other programs keep out of the folder while the report is read and
            // written (an append of theirs in between would be lost) and the journal notes it.
            const vx::FolderWriteLock folder(target);
            if (!append && IsExistingFile(target)) {
                if (ifExists == kReportIfExistsException) {
                    // Only the first pass records the conflict; in other passes the output is
                    // dropped without a record.
                    if (pass == "1") AddException(runState, session, type, "Report already exists: " + target);
                    continue;  // only this output is dropped
                }
                // Append is set only for a file that exists. With none there, the report is
                // written as new, with its header line or root attributes.
                if (ifExists == kReportIfExistsAppend) append = true;
                if (ifExists == kReportIfExistsUnique) target = UniqueFileName(target);
            }
            // With a journal, the write is noted before it begins and right before its rename.
            const auto writeWhole = [&](const std::string& bytes) {
                if (const int error = WriteJournaledFile(journal, target, bytes); error != 0)
                    RaiseError(err::kGeneral, type,
                               "Report file could not be written: " + target + " (" + std::strerror(error) + ")");
            };
            if (output.IsText()) {
                // An append leaves out the header, as the file began with one if it was wanted. A
                // file holding H and row A, joined by CRLF, gets CRLF and row B behind it.
                const std::string content =
                    append ? ReadFileToAppendTo(target) + kCrLf + output.text : output.header + output.text;
                if (journal) writeWhole(content);
                else StringToFile(target, content, false);
            } else {
                XmlDoc file = output.doc;
                if (append) {
                    // The records are copied below the root of the existing file, whose own
                    // attributes, such as the date, stay as they were.
                    file = OpenXml(target, true, 0.0);
                    for (pugi::xml_node child : output.doc->document_element().children()) {
                        if (child.type() == pugi::node_element) file->document_element().append_copy(child);
                    }
                } else {
                    const pugi::xml_node root = file->document_element();
                    SetAttribute(root, "type", type);
                    SetAttribute(root, "name", name);
                    SetAttribute(root, "date", options.now ? options.now() : ReportDateText());
                    SetAttribute(root, "sessionId", GetAttribute(session, "sessionId", ""));
                    SetAttribute(root, "computer", GetAttribute(session, "computer", ""));
                }
                if (journal) {
                    // The journal takes finished bytes, so the document is turned into text first.
                    // Without a journal SaveXml does the writing and may retry for the configured
                    // time.
                    writeWhole(xml::XmlFileBytes(XmlText(file)));
                } else if (!SaveXml(file, target, options.xmlRetrySeconds)) {
                    RaiseError(err::kGeneral, type, "Report file could not be written: " + target);
                }
            }
            GetReportNode(doc, name, type, target, ref);
        } catch (const std::exception&) {
            // The report's path once: the file errors name it already, a folder error names its folder.
            const std::string description = CurrentErrorAsSvError(type).description();
            AddException(runState, session, type,
                         description.find(target) != std::string::npos ? description
                                                                       : description + " (" + target + ")");
        }
    }
}

}  // namespace sv
