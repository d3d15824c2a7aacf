/*
 * Moves report settings between the XML of a definition and the fields of a runner. The
 * document-level calls find or create the root element and hand it to the virtual LoadSettings or
 * SaveSettings, which can use the read and write helpers here. Reads share one path that undoes
 * the text encoding, numbers included, while the writers differ: free text is encoded when needed,
 * other values are stored as given. Combo labels are written along with their codes, but the read
 * helpers ignore them.
 */
#include "reports/ReportRunner.h"

#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"
#include "processing/clsMacros.h"

#include <algorithm>

namespace sv {

namespace {

constexpr std::string_view kEncodedMark = "@@@";

// "ReportPages\Format" becomes "ReportPages/Format", with the separator XPath expects.
std::string ToXPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Whether a text comes back unchanged as element text: no "@@@" at its start, no blanks at its
// ends, no line breaks, no control characters and no bytes of 128 or above.
bool SurvivesAsElementText(const std::string& text) {
    if (text.starts_with(kEncodedMark) || text != TrimBlanks(text)) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 128 || code < 32;
    });
}

}  // namespace

std::shared_ptr<clsMacro> ReportRunner::macr(const clsMacros& table) const {
    std::string token = "<";
    token += TypeCode();
    token += '>';
    return table.Find(token);
}

bool ReportRunner::PresetReport(const std::string& /*id*/) { return false; }

void ReportRunner::SaveSettingsToDoc(const XmlDoc& doc, const std::string& rootPath) {
    if (!doc || !doc->document_element()) return;
    SaveSettings(EnsureElementPath(doc->document_element(), rootPath, false));
}

bool ReportRunner::LoadSettingsFromDoc(const XmlDoc& doc, const std::string& rootPath) {
    if (!doc || !doc->document_element()) return false;
    // rootPath goes to XPath unconverted, unlike the setting paths. With no such element the
    // runner keeps the values it had.
    const pugi::xml_node report = SelectSingleNode(doc->document_element(), rootPath).node();
    if (report.type() != pugi::node_element) return false;
    LoadSettings(report);
    return true;
}

std::string ReadReportSetting(pugi::xml_node node, const std::string& path, const std::string& def) {
    const pugi::xml_node element = SelectSingleNode(node, ToXPath(path)).node();
    // The default stands in for a missing element; one that is there but empty reads as an empty
    // text.
    if (element.type() != pugi::node_element) return def;
    return ReadReportElementText(element);
}

std::string ReadReportElementText(pugi::xml_node element) {
    const std::string text = GetNodeText(element, "");
    return text.starts_with(kEncodedMark) ? Radix64Decode(std::string_view(text).substr(kEncodedMark.size())) : text;
}

std::int32_t ReadReportInteger(pugi::xml_node node, const std::string& path, std::int32_t def) {
    double value = 0;
    if (!IsNumericText(ReadReportSetting(node, path, ""), &value)) return def;
    // Checked while still a double, because converting an out-of-range double to an integer is
    // undefined. 2147483648 gives def; a value of 2.7 passes and is cut to 2.
    if (value < -2147483648.0 || value > 2147483647.0) return def;
    return static_cast<std::int32_t>(value);
}

// Stores the value unencoded, so a text starting with "@@@" would be decoded on reading; such text
// belongs in WriteReportText.
void WriteReportSetting(pugi::xml_node node, const std::string& path, const std::string& value,
                        const std::string& dscr) {
    pugi::xml_node element = EnsureElementPath(node, ToXPath(path), false);
    element.remove_children();
    if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.c_str());
    if (!dscr.empty()) {
        // append_attribute would add a second `dscr` beside an existing one, so the old one goes
        // first.
        RemoveAttribute(element, "dscr");
        element.append_attribute("dscr").set_value(dscr.c_str());
    }
}

void WriteReportText(pugi::xml_node node, const std::string& path, const std::string& text) {
    WriteReportElementText(EnsureElementPath(node, ToXPath(path), false), text);
}

void WriteReportElementText(pugi::xml_node element, const std::string& text) {
    // Text that itself starts with "@@@" is encoded too, otherwise reading would try to decode it.
    const std::string stored = SurvivesAsElementText(text) ? text : std::string(kEncodedMark) + Radix64Encode(text);
    element.remove_children();
    if (!stored.empty()) element.append_child(pugi::node_pcdata).set_value(stored.c_str());
}

void WriteReportCombo(pugi::xml_node node, const std::string& path, std::int32_t code,
                      const std::vector<ReportComboItem>& items) {
    std::string label;
    for (const ReportComboItem& item : items) {
        if (item.code == code) label = item.label;
    }
    WriteReportSetting(node, path, std::to_string(code), label);
}

std::int32_t ComboCodeOrDefault(std::int32_t code, const std::vector<ReportComboItem>& items, std::int32_t def) {
    for (const ReportComboItem& item : items) {
        if (item.code == code) return code;
    }
    return def;
}

std::string FormatItemExt(std::int32_t code, const std::vector<ReportComboItem>& items) {
    for (const ReportComboItem& item : items) {
        if (item.code != code) continue;
        const std::string label = item.label;
        const std::size_t colon = label.find(':');
        // For "XML:  .svd.xml" the colon is at 3, and the rest from 4 on is trimmed to ".svd.xml".
        return colon == std::string::npos ? "" : TrimBlanks(label.substr(colon + 1));
    }
    return "";
}

std::string ReportSeparator(std::int32_t format) {
    if (format == 102) return ",";
    if (format == 103) return "\t";
    return {};
}

const std::vector<ReportComboItem>& ReportIfExistsItems() {
    static const std::vector<ReportComboItem> items = {
        {kReportIfExistsOverwrite, "Overwrite"},
        {kReportIfExistsAppend, "Append"},
        {kReportIfExistsUnique, "Create unique file name"},
        {kReportIfExistsException, "Report an exception"},
    };
    return items;
}

XmlDoc WrapDefinition(pugi::xml_node definition) {
    XmlDoc tmpl = NewXmlDocument("ReportTemplate");
    // The copy is renamed because LoadReportTemplate looks for `Report`. An empty definition
    // leaves a template without one, and loading that returns false.
    if (definition) tmpl->document_element().append_copy(definition).set_name("Report");
    return tmpl;
}

XmlDoc TakeReportTemplate(ReportRunner& runner) { return CreateSettingsDoc(runner, "ReportTemplate", "Report"); }

bool LoadReportTemplate(ReportRunner& runner, const XmlDoc& tmpl) { return runner.LoadSettingsFromDoc(tmpl, "Report"); }

std::vector<pugi::xml_node> ElementsOfPass(const XmlDoc& doc, const char* element, const std::string& pass) {
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& node : SelectNodes(doc->document_element(), std::string("//") + element)) {
        // A missing attribute reads as "", so an empty pass also selects the elements that have no
        // `pass`.
        if (pass == node.node().attribute("pass").value()) found.push_back(node.node());
    }
    return found;
}

}  // namespace sv
