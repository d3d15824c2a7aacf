/*
 * Keeps the definitions text, the selection and the runner being edited in step while the user
 * works on the list of reports. Most commands follow one path: check that the definitions can be
 * read, store the shown runner's values, ask for a name, change the texts through reports, then
 * call ShowReport for the result. current_ and shown_ belong together: between calls either both
 * are set or neither is. Because ShowReport stores the old runner before it loads another, a
 * runner whose values are out of date has to be dropped before that call.
 */
#include "reports/ReportsPanelModel.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "processing/clsMacros.h"
#include "reports/ReportFactory.h"

#include <algorithm>

namespace sv {

namespace {

constexpr const char* kPagesTypes[] = {"$RIMP", "$RDOC"};

// Items hides definitions of these types when document processing is off.
bool IsPagesType(const std::string& type) {
    return std::find(std::begin(kPagesTypes), std::end(kPagesTypes), type) != std::end(kPagesTypes);
}

// "<$RLOG>" and "$RLOG" name the same type.
std::string TypeOfCommand(const std::string& command) {
    std::string type = command;
    if (type.starts_with("<")) type.erase(0, 1);
    if (type.ends_with(">")) type.pop_back();
    return type;
}

}  // namespace

void ReportsPanelModel::Reload(const std::string& reportsText, const std::string& selectedText) {
    const std::string remembered = current_;
    // Must happen before the new texts are set and ShowReport runs. Otherwise ShowReport would
    // store the old project's values into a new definition that has the same name.
    SetShown(nullptr);
    current_.clear();
    reports.reportsText = reportsText;
    reports.selectedText = selectedText;
    const std::vector<ReportListItem> items = Items();
    // Looks in the visible items and not in all definitions, so a remembered report that the
    // present goal hides is not shown again.
    const bool listed = std::any_of(items.begin(), items.end(), [&](const ReportListItem& i) { return i.name == remembered; });
    if (listed) {
        ShowReport(remembered);
    } else if (!items.empty()) {
        ShowReport(items.front().name);
    }
}

// Parses the text on each call and keeps no result, so CanEdit always reflects the current text,
// even after it was set from outside.
std::string ReportsPanelModel::LoadError() const {
    try {
        reports.OpenReportDefinitions();
    } catch (const SvError& e) {
        return e.description();
    }
    return {};
}

bool ReportsPanelModel::StartEmptyList() {
    // Readable definitions are never thrown away here; the question comes up only when parsing
    // fails.
    if (CanEdit()) return false;
    if (!AskYesNo("The report definitions cannot be read.\r\nDo you want to start with an empty list? "
                 "The definitions now stored are then lost.")) {
        return false;
    }
    SetShown(nullptr);
    current_.clear();
    reports.reportsText.clear();
    reports.selectedText.clear();
    return true;
}

std::vector<ReportListItem> ReportsPanelModel::Items() const {
    std::vector<ReportListItem> items;
    XmlDoc doc;
    try {
        doc = reports.OpenReportDefinitions();
    } catch (const SvError&) {
        return items;
    }
    const std::vector<std::string> selected = reports.SelectedNames();
    // Definitions without a name are left out, as the commands find a definition by its name.
    for (pugi::xml_node report : doc->document_element().children("Report")) {
        const std::string name = report.attribute("name").value();
        if (name.empty()) continue;
        if (!documentProcessing && IsPagesType(report.attribute("type").value())) continue;
        items.push_back({name, std::find(selected.begin(), selected.end(), name) != selected.end()});
    }
    return items;
}

std::vector<std::string> ReportsPanelModel::AddTypes() const { return ReportTypeCodes(documentProcessing); }

// Gives "" for an unknown type and for one the macro catalogue has no entry for.
std::string ReportsPanelModel::DefaultName(const std::string& typeCode) const {
    const std::unique_ptr<ReportRunner> runner = CreateReportRunner(typeCode);
    if (!runner) return {};
    const std::shared_ptr<clsMacro> entry = runner->macr(macros_);
    return entry ? entry->PopUp : std::string();
}

bool ReportsPanelModel::SetChecked(const std::string& name, bool checked) {
    if (!CanEdit()) return false;
    // The name matters only when checking. Clearing is let through, so a report with such a name
    // can still be taken out of the selection.
    if (const std::string problem = SvReports::SelectionNameProblem(name); checked && !problem.empty()) {
        ShowMessage(SvReports::SelectionRefusal(name, "\n"));
        return false;
    }
    reports.SetChecked(name, checked);
    return true;
}

std::string ReportsPanelModel::FrameCaption() const {
    if (!shown_) return {};
    const std::string defaultName = DefaultName(shown_->TypeCode());
    if (current_ == defaultName) return current_;
    return current_ + "  [Type:  " + defaultName + "]";
}

// The order matters: the old runner is stored while current_ still names its definition. If the
// name is empty, the text is unreadable or no runner can be created, nothing is shown and current_
// stays empty.
void ReportsPanelModel::ShowReport(const std::string& name) {
    StoreShownReport();
    SetShown(nullptr);
    current_.clear();
    if (name.empty() || !CanEdit()) return;
    SetShown(reports.CreateRunner(name));
    if (shown_) current_ = name;
}

void ReportsPanelModel::StoreShownReport() {
    // The definition may have gone from the text since the runner was shown; its values are then
    // not written anywhere.
    if (!shown_ || !CanEdit() || !Exists(current_)) return;
    reports.StoreRunner(current_, *shown_);
}

// The single place that replaces the runner, so that the serial cannot be missed. Showing another
// report goes through here twice: a serial of 4 becomes 5 when the old runner is dropped and 6
// when the new one is set.
void ReportsPanelModel::SetShown(std::unique_ptr<ReportRunner> runner) {
    shown_ = std::move(runner);
    ++shownSerial_;
}

bool ReportsPanelModel::PresetReport(const std::string& id) { return shown_ && shown_->PresetReport(id); }

// A definitions text that cannot be read counts as having no reports, so callers need no error
// handling of their own.
bool ReportsPanelModel::Exists(const std::string& name) const {
    if (name.empty()) return false;
    try {
        return static_cast<bool>(SvReports::FindDefinition(reports.OpenReportDefinitions(), name));
    } catch (const SvError&) {
        return false;
    }
}

std::string ReportsPanelModel::AskReportName(const std::string& proposal, bool checkExisting) {
    std::string offer = proposal;
    for (;;) {
        const std::optional<std::string> typed = askName ? askName("Report", offer) : std::nullopt;
        if (!typed) return {};
        const std::string answer = TrimBlanks(*typed);
        // Each round falls back to the first proposal, and only a name with a problem is offered
        // again. With the proposal "Daily", a blank answer brings back "Daily".
        offer = proposal;
        if (answer.empty()) {
            ShowMessage("Name can not be empty");
            continue;
        }
        if (const std::string problem = SvReports::SelectionNameProblem(answer); !problem.empty()) {
            ShowMessage(problem);
            offer = answer;  // to be mended, not typed again
            continue;
        }
        // Reached only with a usable, non-empty name, so "" as a result means that the prompt was
        // cancelled.
        if (!checkExisting || !Exists(answer)) return answer;
        if (AskYesNo("Report '" + answer + "' is already defined.\r\nDo you want to replace it?")) return answer;
    }
}

std::string ReportsPanelModel::NewReport(const std::string& typeCode) {
    if (!CanEdit()) return {};
    const std::string type = TypeOfCommand(typeCode);
    const std::unique_ptr<ReportRunner> runner = CreateReportRunner(type);
    if (!runner) return {};
    // Stored before the prompt, so edits to the shown report are kept in its definition even when
    // the user cancels.
    StoreShownReport();
    const std::string name = AskReportName(reports.ProposeReportName(DefaultName(type)), true);
    if (name.empty()) return {};
    if (name == current_) {
        SetShown(nullptr);  // replaced: its values must not be stored over the new definition
        current_.clear();
    }
    reports.NewReport(type, name);
    ShowReport(name);
    return name;
}

std::string ReportsPanelModel::Rename(const std::string& name) {
    if (!Exists(name) || !CanEdit()) return {};
    // Stored first, so that the definition carries the latest edits when it moves to its new name.
    StoreShownReport();
    std::string answer;
    for (;;) {
        // Asks without the check for existing names, because that check would offer to replace the
        // report by itself when the name is left unchanged. The loop asks the question only for a
        // different name.
        answer = AskReportName(name, false);
        if (answer.empty() || answer == name || !Exists(answer)) break;
        if (AskYesNo("Report '" + answer + "' is already defined.\r\nDo you want to replace it?")) break;
    }
    if (answer.empty() || answer == name) return {};
    // The selection is read before the definitions change, since the old position is needed
    // afterwards.
    const std::vector<std::string> selected = reports.SelectedNames();
    const bool wasChecked = std::find(selected.begin(), selected.end(), name) != selected.end();
    if (Exists(answer)) reports.RemoveReport(answer);
    if (!reports.RenameReport(name, answer)) return {};
    std::vector<std::string> names = reports.SelectedNames();
    std::erase(names, name);
    if (wasChecked) {
        // Keeps its place in the selection (the order the reports run in).
        const auto at = std::find(selected.begin(), selected.end(), name) - selected.begin();
        // With A, B, C checked and B renamed to X, the position is 1 and the remaining A, C
        // becomes A, X, C. The position comes from the earlier list, so it is limited to the
        // present size in case the list has become shorter.
        names.insert(names.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(names.size())), answer);
    }
    reports.SetSelectedNames(names);
    if (current_ == name) {
        SetShown(nullptr);
        current_.clear();
    }
    ShowReport(answer);
    return answer;
}

std::string ReportsPanelModel::Duplicate(const std::string& name) {
    if (!Exists(name) || !CanEdit()) return {};
    // Stored first, so that the copy starts from the values now in the editor and not from those
    // last saved.
    StoreShownReport();
    const std::string answer = AskReportName("Copy of " + name, false);
    if (!reports.DuplicateReport(name, answer)) return {};
    ShowReport(answer);
    return answer;
}

bool ReportsPanelModel::Remove(const std::string& name) {
    if (!Exists(name) || !CanEdit()) return false;
    if (!AskYesNo("Do you want to remove the report '" + name + "'?")) return false;
    // Drops the runner before its definition goes. Nothing is shown afterwards until the caller
    // picks another report.
    if (current_ == name) {
        SetShown(nullptr);
        current_.clear();
    }
    reports.RemoveReport(name);
    return true;
}

}  // namespace sv
