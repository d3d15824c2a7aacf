/*
 * Keeps the report definitions and the list of checked reports as two plain strings, and parses
 * them again whenever a method needs them. A change to the definitions takes one path: open the
 * text as a document, alter its nodes, then write it back through StoreReportDefinitions, without
 * which the change is lost with the document. The selection works alike, read by SelectedNames and
 * rebuilt by SetSelectedNames. Only the report name ties the two strings together. A run or a
 * validation walks the selected names, looks each up among the definitions and gives its settings
 * to a fresh runner.
 */
#include "reports/SvReports.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionResults.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "processing/SourceList.h"
#include "processing/clsMacros.h"
#include "reports/ReportFactory.h"

#include <algorithm>

namespace sv {

namespace {

// Used only for the document made from a blank text; a stored text keeps whatever root name it
// has.
constexpr const char* kRootName = "SvReports";

// The breaks are dropped with no blank in their place, so "a", CR, LF, "b" becomes "ab".
std::string WithoutLineBreaks(const std::string& text) { return RemoveAll(RemoveAll(text, "\r"), "\n"); }

// Gathered into a list first, so that callers can remove or rewrite nodes while they loop. The
// nodes belong to the document and are valid only while it lives.
std::vector<pugi::xml_node> Definitions(const XmlDoc& doc) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node report : doc->document_element().children("Report")) found.push_back(report);
    return found;
}

// Every element below the node that holds a value: no element children.
void CollectValueElements(pugi::xml_node node, std::vector<pugi::xml_node>& values) {
    // Only element children count, so an element with just text, or with nothing, is a leaf:
    // <a><b>x</b><c/></a> yields b and c but not a.
    bool leaf = true;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        leaf = false;
        CollectValueElements(child, values);
    }
    if (leaf) values.push_back(node);
}

// The elements of a definition that hold its texts (file names, headers, line templates, ...).
std::vector<pugi::xml_node> TextElements(pugi::xml_node definition) {
    // Starts at the children, so a definition without any elements yields nothing instead of
    // counting as a text itself.
    std::vector<pugi::xml_node> values;
    for (pugi::xml_node child : definition.children()) {
        if (child.type() == pugi::node_element) CollectValueElements(child, values);
    }
    return values;
}

// The names of a selection text as SplitFileList reads them, but for a name with a double quote
// (of an older project, "B"x"): a name between quotes ends at a quote followed by a blank or the
// end of the text, so such a name is passed over whole and the names after it still read.
std::vector<std::string> SelectionTextNames(const std::string& text) {
    if (text.find('"') == std::string::npos) return SplitFileList(text);
    std::vector<std::string> names;
    // The loop has no step of its own: each branch has to move the position on, or it would not
    // end.
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = 0;
        std::string name;
        if (text[at] == '"') {
            // In "B"x" "C" the quote after B is followed by x and does not end the name; the one
            // after x is followed by a blank and does. The name read is B"x, which is dropped
            // below, and C is read next.
            end = at + 1;
            while (end < text.size() && !(text[end] == '"' && (end + 1 == text.size() || text[end + 1] == ' '))) ++end;
            name = text.substr(at + 1, end - at - 1);
            // Steps over the closing quote. When there is none, the name took the rest of the text
            // and the position now lies past its end, which stops the loop.
            ++end;
        } else {
            // When no blank follows, find gives npos; the minimum brings that back to the text's
            // length, so the last name runs to the end.
            end = std::min(text.find(' ', at), text.size());
            name = text.substr(at, end - at);
        }
        // What the text cannot hold is no name it selects.
        if (!name.empty() && name.front() != '-' && name.find('"') == std::string::npos) names.push_back(std::move(name));
        at = end;
    }
    return names;
}

}  // namespace

// Nothing is parsed here, so a definitions text that cannot be read only shows when a later method
// opens it.
SvReports SvReports::FromSettings(const ReportsSettings& settings) {
    SvReports reports;
    reports.reportsText = settings.definitions;
    reports.selectedText = settings.selected;
    return reports;
}

XmlDoc SvReports::OpenReportDefinitions() const {
    // The empty root lets callers loop over the definitions or append to them without a special
    // case for a project that has no reports.
    if (IsBlank(reportsText)) return NewXmlDocument(kRootName);
    const std::string text = TrimBlanks(reportsText);
    XmlDoc doc;
    try {
        // A text that does not begin with "<" is not parsed at all; it leaves the document null
        // and raises the second error below.
        doc = text.starts_with("<") ? OpenXml(text, true, 0.0) : nullptr;
    } catch (const SvError& e) {
        RaiseError(err::kXmlParse, kReportsErrorSource, "The report definitions cannot be read: " + e.description());
    }
    // Callers use the root element unchecked, so a document without one must not get past this
    // point.
    if (!doc || !doc->document_element()) {
        RaiseError(err::kXmlParse, kReportsErrorSource, "The report definitions cannot be read: no XML document");
    }
    return doc;
}

void SvReports::StoreReportDefinitions(const XmlDoc& doc) {
    // Only the Report children are copied over, so anything else below the old root is not stored.
    // The document passed in keeps its own order.
    const XmlDoc sorted = NewXmlDocument(doc->document_element().name());
    std::vector<pugi::xml_node> definitions = Definitions(doc);
    // Stability matters because FindDefinition returns the first match: definitions with the same
    // name must not change places. For names that differ in case, "b", "A", "B" becomes "A", "b",
    // "B".
    std::stable_sort(definitions.begin(), definitions.end(), [](pugi::xml_node a, pugi::xml_node b) {
        return ToLowerText(a.attribute("name").value()) < ToLowerText(b.attribute("name").value());
    });
    for (pugi::xml_node definition : definitions) sorted->document_element().append_copy(definition);
    reportsText = WithoutLineBreaks(XmlText(sorted));
}

// Case counts here although the sort ignores it. The node found belongs to the document, which the
// caller has to keep alive while using it.
pugi::xml_node SvReports::FindDefinition(const XmlDoc& doc, const std::string& name) {
    if (!doc) return {};
    for (pugi::xml_node report : doc->document_element().children("Report")) {
        if (name == report.attribute("name").value()) return report;
    }
    return {};
}

std::vector<std::string> SvReports::DefinitionNames() const {
    std::vector<std::string> names;
    const XmlDoc doc = OpenReportDefinitions();
    for (pugi::xml_node report : Definitions(doc)) {
        const std::string name = report.attribute("name").value();
        // Two definitions of one name give it twice; a caller that wants it once has to filter.
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string SvReports::DefinitionType(const std::string& name) const {
    // The temporary document lives until the end of this statement, long enough for the value to
    // be copied into the result. A name that is not found gives an empty node, whose attribute
    // reads as "".
    return FindDefinition(OpenReportDefinitions(), name).attribute("type").value();
}

void SvReports::SetReportDefinition(const std::string& name, const std::string& type, const XmlDoc& tmpl) {
    const XmlDoc doc = OpenReportDefinitions();
    // The old definitions go before the copy is added; the other way round, this loop would remove
    // the new one too.
    for (pugi::xml_node report : Definitions(doc)) {
        if (name == report.attribute("name").value()) doc->document_element().remove_child(report);
    }
    const pugi::xml_node source = tmpl ? tmpl->document_element().child("Report") : pugi::xml_node();
    // With a part missing, the removal above is all that gets stored; RemoveReport relies on this.
    if (!name.empty() && !type.empty() && source) {
        pugi::xml_node copy = doc->document_element().append_copy(source);
        // A name left over from the template would come first and be the one that lookups read,
        // hiding the name added below.
        RemoveAttribute(copy, "name");
        RemoveAttribute(copy, "type");
        copy.append_attribute("name").set_value(name.c_str());
        copy.append_attribute("type").set_value(type.c_str());
    }
    StoreReportDefinitions(doc);
}

bool SvReports::NewReport(const std::string& typeCode, const std::string& name) {
    const std::unique_ptr<ReportRunner> runner = CreateReportRunner(typeCode);
    // Checked before anything is written, so a false result leaves both texts as they were.
    if (!runner || IsBlank(name)) return false;
    SetReportDefinition(name, runner->TypeCode(), TakeReportTemplate(*runner));
    // A name the selection text cannot hold is defined all the same but stays unchecked, as
    // SetSelectedNames leaves it out.
    SetChecked(name, true);
    return true;
}

std::string SvReports::ProposeReportName(const std::string& defaultName) const {
    const std::vector<std::string> names = DefinitionNames();
    const auto taken = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    if (!taken(defaultName)) return defaultName;
    // Ends because the taken names are finite: with "Log" and "Log_0" taken, the result is
    // "Log_1".
    for (int i = 0;; ++i) {
        const std::string name = defaultName + "_" + std::to_string(i);
        if (!taken(name)) return name;
    }
}

bool SvReports::RenameReport(const std::string& oldName, const std::string& newName) {
    const XmlDoc doc = OpenReportDefinitions();
    const pugi::xml_node definition = FindDefinition(doc, oldName);
    if (!definition || IsBlank(newName) || newName == oldName) return false;
    // The copy takes the old place so that the stable sort keeps its rank: in "Log", "log",
    // renaming the first to "LOG" gives "LOG", "log", while appending it would give "log", "LOG".
    pugi::xml_node copy = doc->document_element().insert_copy_before(definition, definition);
    copy.attribute("name").set_value(newName.c_str());
    doc->document_element().remove_child(definition);
    StoreReportDefinitions(doc);
    return true;
}

bool SvReports::DuplicateReport(const std::string& oldName, const std::string& newName) {
    const XmlDoc doc = OpenReportDefinitions();
    const pugi::xml_node definition = FindDefinition(doc, oldName);
    if (!definition || IsBlank(newName) || newName == oldName) return false;
    // The end is only a passing place: storing sorts the copy in, after any definition whose name
    // is equal but for case.
    doc->document_element().append_copy(definition).attribute("name").set_value(newName.c_str());
    StoreReportDefinitions(doc);
    SetChecked(newName, true);
    return true;
}

void SvReports::RemoveReport(const std::string& name) {
    SetReportDefinition(name, "", nullptr);
    SetChecked(name, false);
}

bool SvReports::RewriteTexts(const std::function<std::string(const std::string&)>& rewrite) {
    const XmlDoc doc = OpenReportDefinitions();
    bool changed = false;
    for (pugi::xml_node report : Definitions(doc)) {
        for (pugi::xml_node element : TextElements(report)) {
            const std::string text = ReadReportElementText(element);
            const std::string rewritten = rewrite(text);
            // Skipping an equal text leaves that element's stored form alone.
            if (rewritten == text) continue;
            WriteReportElementText(element, rewritten);
            changed = true;
        }
    }
    // Storing would sort and write the whole text anew, so it is done only for a real change.
    if (changed) StoreReportDefinitions(doc);
    return changed;
}

std::vector<std::string> SvReports::DefinitionsWithText(const std::function<bool(const std::string&)>& holds) const {
    const XmlDoc doc = OpenReportDefinitions();
    std::vector<std::string> names;
    for (pugi::xml_node report : Definitions(doc)) {
        const std::vector<pugi::xml_node> texts = TextElements(report);
        // Stops at the first text that matches, which is why a definition is listed once however
        // many of its texts match.
        if (std::any_of(texts.begin(), texts.end(),
                        [&holds](pugi::xml_node element) { return holds(ReadReportElementText(element)); })) {
            names.emplace_back(report.attribute("name").value());
        }
    }
    return names;
}

std::vector<std::string> SvReports::SelectedNames() const {
    // A name the text holds twice (a project written by hand) selects its report once.
    std::vector<std::string> names;
    // The first mention decides a name's place, and so the order in which the reports run.
    for (std::string& name : SelectionTextNames(selectedText)) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

void SvReports::SetSelectedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // The quotes keep a name with blanks in one piece: a b, -x and c are written as "a b" "c".
        if (SelectionNameProblem(name).empty()) text += "\"" + name + "\" ";
    }
    selectedText = TrimBlanks(text);
}

// These two rules mirror the test in SelectionTextNames and have to change together with it, or a
// name could be written that does not read back.
std::string SvReports::SelectionNameProblem(const std::string& name) {
    if (name.find('"') != std::string::npos) {
        return "Name can not contain a double quote (\"): the reports to run are listed by name between double "
               "quotes";
    }
    if (name.starts_with("-")) return "Name can not begin with \"-\": the list of reports to run would skip it";
    return {};
}

// Meant for a name that has a problem; for any other the middle sentence would be empty.
std::string SvReports::SelectionRefusal(const std::string& name, const std::string& lineBreak) {
    return "Report '" + name + "' can not be checked." + lineBreak + SelectionNameProblem(name) + "." + lineBreak +
           "Rename it to run it.";
}

std::vector<std::string> SvReports::UnreadableSelectedNames() const {
    std::vector<std::string> names;
    for (const std::string& name : DefinitionNames()) {
        // Searches the raw text, since SelectedNames has already dropped such names. With the text
        // "-x" "a" and both defined, only -x is listed.
        if (SelectionNameProblem(name).empty() || selectedText.find("\"" + name + "\"") == std::string::npos) continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

void SvReports::SetChecked(const std::string& name, bool checked) {
    std::vector<std::string> names = SelectedNames();
    // Erasing first prevents a double entry and moves a name that is checked again to the end:
    // checking a in a, b, c gives b, c, a.
    std::erase(names, name);
    if (checked) names.push_back(name);
    SetSelectedNames(names);
}

std::unique_ptr<ReportRunner> SvReports::CreateRunner(const std::string& name) const {
    const XmlDoc doc = OpenReportDefinitions();
    const pugi::xml_node definition = FindDefinition(doc, name);
    if (!definition) return nullptr;
    std::unique_ptr<ReportRunner> runner = CreateReportRunner(definition.attribute("type").value());
    if (!runner) return nullptr;
    LoadReportTemplate(*runner, WrapDefinition(definition));
    // Has to follow the loading, because Update derives dependent states from the settings.
    runner->Update();
    return runner;
}

void SvReports::StoreRunner(const std::string& name, ReportRunner& runner) {
    const XmlDoc doc = OpenReportDefinitions();
    pugi::xml_node definition = FindDefinition(doc, name);
    if (!definition) {
        SetReportDefinition(name, runner.TypeCode(), TakeReportTemplate(runner));
        return;
    }
    // In its place, so a definition keeps its order among names equal but for case.
    while (pugi::xml_node child = definition.first_child()) definition.remove_child(child);
    // Only the child elements are replaced; the definition's name and type attributes stay as
    // stored.
    const XmlDoc tmpl = TakeReportTemplate(runner);
    for (pugi::xml_node child : tmpl->document_element().child("Report").children()) definition.append_copy(child);
    StoreReportDefinitions(doc);
}

void SvReports::ProcessResults(const XmlDoc& doc, ReportRun& run) const {
    XmlDoc definitions;
    try {
        definitions = OpenReportDefinitions();
    } catch (const SvError& e) {
        // Recorded in the session's results instead of thrown, so the caller can go on without
        // reports.
        AddExceptionFromErr(run.state, GetSessionNode(doc), kReportsErrorSource, e);
        return;
    }
    // A selected report that never runs is said once, in the first pass, as the panel says it.
    if (GetAttribute(GetSessionNode(doc), "pass", "") == "1") {
        for (const std::string& name : UnreadableSelectedNames())
            AddException(run.state, GetSessionNode(doc), kReportsErrorSource, SelectionRefusal(name, " "));
    }
    for (const std::string& name : SelectedNames()) {
        const pugi::xml_node definition = FindDefinition(definitions, name);
        // A checked name without a definition is passed over silently, as is a type without a
        // runner below.
        if (!definition) continue;
        std::unique_ptr<ReportRunner> runner = CreateReportRunner(definition.attribute("type").value());
        if (!runner) continue;
        try {
            // Set before the runner works, so that the macro context names this report and not the
            // one before.
            run.table.Context().gReportName = name;
            try {
                LoadReportTemplate(*runner, WrapDefinition(definition));
            } catch (const std::exception&) {
                // Settings that do not load leave the runner's defaults.
            }
            runner->Update();
            runner->ProcessResults(doc, name, run);
        } catch (const std::exception&) {
            // Each runner records its own problems; one report never stops the next.
        }
    }
}

std::string SvReports::ValidateReports(clsMacros& table) const {
    try {
        const XmlDoc definitions = OpenReportDefinitions();
        for (const std::string& name : SelectedNames()) {
            const pugi::xml_node definition = FindDefinition(definitions, name);
            if (!definition) continue;
            std::unique_ptr<ReportRunner> runner = CreateReportRunner(definition.attribute("type").value());
            if (!runner) continue;
            // Unlike in ProcessResults, settings that fail to load are not passed over here: the
            // error ends the check and becomes the message.
            LoadReportTemplate(*runner, WrapDefinition(definition));
            runner->Update();
            std::string message = runner->ValidateReport(name, table);
            if (!message.empty()) return message;
        }
    } catch (const std::exception&) {
        const SvError error = CurrentErrorAsSvError(kReportsErrorSource);
        // An empty result means that all is well, so an error without a description needs a text
        // of its own to count as a failure.
        return error.description().empty() ? "The reports could not be checked" : error.description();
    }
    return "";
}

}  // namespace sv
