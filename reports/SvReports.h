// The report definitions of a project (the Reports panel without its window): the `SvReports`
// document kept as one text (Reports\Reports1), definitions sorted by lower-case name and found
// by exact name, the selection text of the checked reports (Reports\Selected), adding,
// renaming, duplicating, removing and storing definitions, and the two entries of the session
// engine: ValidateReports before a session and ProcessResults at the end of every pass, each
// over the selected reports through fresh runners. One thread.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "reports/ReportRunner.h"
#include "sessioncore/ProjectSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv {

inline constexpr const char* kReportsErrorSource = "Reports";

class SvReports {
public:
    std::string reportsText;   // the definitions text (Reports\Reports1)
    std::string selectedText;  // the selection text (Reports\Selected)

    // The two texts of the project's settings.
    static SvReports FromSettings(const ReportsSettings& settings);

    // The definitions document: a new `SvReports` document for a blank text. A text that does
    // not parse raises error 4002 "The report definitions cannot be read: ..." (source "Reports").
    XmlDoc OpenReportDefinitions() const;
    // Rewrites the text from the document: `Report` children sorted by lower-case name (stable),
    // the root keeping its name, line breaks removed.
    void StoreReportDefinitions(const XmlDoc& doc);
    // The first definition of that exact name; empty when none.
    static pugi::xml_node FindDefinition(const XmlDoc& doc, const std::string& name);
    // The names of the definitions in stored order, empty names left out.
    std::vector<std::string> DefinitionNames() const;
    // The type code of a definition; "" when there is none.
    std::string DefinitionType(const std::string& name) const;

    // Replaces every definition of the name by a copy of the template's `Report` with the name
    // and type set (only removes them when type or template is missing).
    void SetReportDefinition(const std::string& name, const std::string& type, const XmlDoc& tmpl);
    // A new definition of the type with its runner's defaults under the name (an existing one of
    // that name is replaced), checked in the selection. False for an unknown type or empty name.
    bool NewReport(const std::string& typeCode, const std::string& name);
    // The first free name among the default name, then default + "_0", "_1", ...
    std::string ProposeReportName(const std::string& defaultName) const;
    // Copies the definition under the new name: in its place (rename) or appended (duplicate,
    // which is also checked). False when there is no definition or the new name is empty or the
    // same.
    bool RenameReport(const std::string& oldName, const std::string& newName);
    bool DuplicateReport(const std::string& oldName, const std::string& newName);
    // Removes every definition of the name and drops it from the selection.
    void RemoveReport(const std::string& name);
    // Passes every text of every definition (file names, headers, line templates, ...) through
    // rewrite, decoded as the runners read it; a changed text is stored as the runners store it
    // and the definitions are stored again. False, and the text untouched, when nothing changed.
    // Raises as OpenReportDefinitions for definitions that do not parse.
    bool RewriteTexts(const std::function<std::string(const std::string&)>& rewrite);
    // The names of the definitions, in stored order (once per definition), with a text that holds
    // is true for: the same texts as RewriteTexts, decoded the same way; nothing is changed.
    // Raises as OpenReportDefinitions for definitions that do not parse.
    std::vector<std::string> DefinitionsWithText(const std::function<bool(const std::string&)>& holds) const;

    // The checked names, and the selection text of names ("\"a\" \"b\""). A name the text cannot
    // hold (SelectionNameProblem) is left out of it, so the others always read back; one that an
    // older project's text holds all the same is no checked name, and the names after it still are.
    // A name the text holds twice is checked once.
    std::vector<std::string> SelectedNames() const;
    void SetSelectedNames(const std::vector<std::string>& names);
    // Why a report of that name could not be selected, "" when it can: the selection text writes
    // each name between double quotes and reads back no name that begins with "-".
    static std::string SelectionNameProblem(const std::string& name);
    // What the Reports panel and a run say of such a report: "Report 'x' can not be checked.",
    // the problem, "Rename it to run it.", the sentences parted by lineBreak.
    static std::string SelectionRefusal(const std::string& name, const std::string& lineBreak);
    // The definitions the selection text names between double quotes while it cannot read them
    // back (an older project's): they never run.
    std::vector<std::string> UnreadableSelectedNames() const;
    void SetChecked(const std::string& name, bool checked);

    // The runner of a definition loaded with its settings (after Update); nullptr when the name
    // has no definition or its type names no runner.
    std::unique_ptr<ReportRunner> CreateRunner(const std::string& name) const;
    // Stores a runner's values into the first definition of the name, in its place (a new
    // definition of the runner's type when there is none).
    void StoreRunner(const std::string& name, ReportRunner& runner);

    // Every selected report that has a definition, in selection order, writes its report
    // (gReportName set to its name); an error of one report does not stop the others.
    void ProcessResults(const XmlDoc& doc, ReportRun& run) const;
    // "" when every selected report can run, else the first message. An error while a report
    // is checked is a failure: its message is the error's description.
    std::string ValidateReports(clsMacros& table) const;
};

}  // namespace sv
