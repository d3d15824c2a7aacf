// The report runners: one per report control (session logs, session report, barcode value
// files, input and output pages reports), each holding the settings of one report definition,
// read from and written to its `ReportTemplate` in the project document's value encoding, and
// writing its report over a session results document. The windows that edit a definition are
// views over a runner. A runner keeps no state between uses; one runner serves one thread.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "processing/SettingsDocs.h"
#include "reports/ReportWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class clsMacro;
class clsMacros;
class RunState;

// What a run needs from its caller: the macro table (and through it the context and settings),
// the run-active test, and the writer's options.
struct ReportRun {
    RunState& state;  // where exceptions and progress are recorded
    clsMacros& table;
    const StopHook& stop = NeverStop();
    ReportWriteOptions write{};
};

// One item of a combo box setting: its code and label.
struct ReportComboItem {
    std::int32_t code;
    const char* label;
};

class ReportRunner : public ISettingsContainer {
public:
    // The type code of the definition ("$RSES") and its catalogue entry "<$R...>".
    virtual std::string TypeCode() const = 0;
    virtual std::int32_t HelpContextNmb() const = 0;
    std::shared_ptr<clsMacro> macr(const clsMacros& table) const;

    // The settings below a `Report` element (its settings group), and back.
    virtual void LoadSettings(pugi::xml_node report) = 0;
    virtual void SaveSettings(pugi::xml_node report) const = 0;

    // After settings were loaded: the states of the dependent controls.
    virtual void Update() {}
    // "" when the report can run, else the reason.
    virtual std::string ValidateReport(const std::string& reportName, clsMacros& table) = 0;
    // Writes the report of the current pass; problems become exception records.
    virtual void ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) = 0;
    // Applies a preset by id (compared with case); false for an id the runner does not know.
    virtual bool PresetReport(const std::string& id);

    // ISettingsContainer: the settings below the element at rootPath ("Report").
    void SaveSettingsToDoc(const XmlDoc& doc, const std::string& rootPath) override;
    bool LoadSettingsFromDoc(const XmlDoc& doc, const std::string& rootPath) override;
};

// ---- Settings in the project document's value encoding ----

// The text of the element at the backslash path below the node ("@@@" + Radix64 decoded); def
// when it is missing.
std::string ReadReportSetting(pugi::xml_node node, const std::string& path, const std::string& def);
// The setting as a whole number; def when missing or not a number.
std::int32_t ReadReportInteger(pugi::xml_node node, const std::string& path, std::int32_t def);
// Writes a value (check boxes, combo codes with their label as `dscr`) at the backslash path.
void WriteReportSetting(pugi::xml_node node, const std::string& path, const std::string& value,
                        const std::string& dscr = "");
// Writes a text box's text: as it is when it survives as element text, else "@@@" + Radix64.
void WriteReportText(pugi::xml_node node, const std::string& path, const std::string& text);
// The same two for an element in hand: its text decoded, and its text replaced by the stored form.
std::string ReadReportElementText(pugi::xml_node element);
void WriteReportElementText(pugi::xml_node element, const std::string& text);
// Writes a combo code with the label of its item.
void WriteReportCombo(pugi::xml_node node, const std::string& path, std::int32_t code,
                      const std::vector<ReportComboItem>& items);
// A code of the list, or def when the code is not one of its items.
std::int32_t ComboCodeOrDefault(std::int32_t code, const std::vector<ReportComboItem>& items, std::int32_t def);
// The default extension of a format item: the label after its first ":", trimmed; "" when no
// item has the code or its label has no colon.
std::string FormatItemExt(std::int32_t code, const std::vector<ReportComboItem>& items);

// The cell separator of a table report's format code: "," for 102, a tab for 103, "" (XML) else.
std::string ReportSeparator(std::int32_t format);

// The if-exists items of the table reports.
const std::vector<ReportComboItem>& ReportIfExistsItems();

// ---- Report templates ----

// A `ReportTemplate` document holding a deep copy of the definition as its `Report`.
XmlDoc WrapDefinition(pugi::xml_node definition);
// The runner's values as a `ReportTemplate` (its `Report` carries no attributes).
XmlDoc TakeReportTemplate(ReportRunner& runner);
// Loads the runner from a template's `Report` (false when there is none).
bool LoadReportTemplate(ReportRunner& runner, const XmlDoc& tmpl);

// ---- Shared steps of the runs ----

// The `file` (or `document`) elements of the document whose `pass` equals the pass, in order.
std::vector<pugi::xml_node> ElementsOfPass(const XmlDoc& doc, const char* element, const std::string& pass);

}  // namespace sv
