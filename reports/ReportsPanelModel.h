// The Reports panel's rules without its window: the list of definitions a goal shows with their
// check marks, the definition whose runner is being edited (stored back before another is shown
// and before the project is written), Add with a proposed free name, Rename, Duplicate and
// Remove with their questions, and a definitions text that does not parse kept untouched until
// the user starts an empty list. The view and the windowless panel share it. One thread.
#pragma once

#include "reports/ReportRunner.h"
#include "reports/SvReports.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sv {

// The name prompt: the kind of name ("Report") and the proposal; the typed text, or nothing
// when the prompt was cancelled or closed.
using ReportNamePrompt = std::function<std::optional<std::string>(const std::string& kind, const std::string& preset)>;

struct ReportListItem {
    std::string name;
    bool checked = false;
    bool operator==(const ReportListItem&) const = default;
};

class ReportsPanelModel {
public:
    // The catalogue gives each type its default name; it must outlive the model.
    explicit ReportsPanelModel(const clsMacros& macros) : macros_(macros) {}

    // The two texts as the panel's bound boxes hold them (Reports\Reports1, Reports\Selected).
    SvReports reports;
    // Document processing offers and lists the pages reports; Barcode Reporting does not.
    bool documentProcessing = true;
    // Empty: every prompt is cancelled.
    ReportNamePrompt askName;

    // New texts from a loaded or rebuilt project: the runner shown is dropped unsaved (it holds
    // the values of the project before), then the remembered report is shown again when the new
    // definitions have it, else the first one listed.
    void Reload(const std::string& reportsText, const std::string& selectedText);

    // "" while the definitions parse, else why they cannot be read.
    std::string LoadError() const;
    // Changes are refused while the definitions text does not parse.
    bool CanEdit() const { return LoadError().empty(); }
    // After a confirmation (default No): the unreadable text is replaced by an empty list.
    bool StartEmptyList();

    // The definitions the goal shows, in stored order, with their check marks.
    std::vector<ReportListItem> Items() const;
    // The type codes of the Add menu and their captions.
    std::vector<std::string> AddTypes() const;
    std::string DefaultName(const std::string& typeCode) const;
    const clsMacros& Macros() const { return macros_; }
    // Rename, Duplicate and Remove need a current item (and readable definitions).
    bool ItemCommandsEnabled(bool hasCurrentItem) const { return CanEdit() && hasCurrentItem; }
    // Checks or clears the report; false when it stays as it was: the definitions cannot be
    // edited, or a report whose name the selection cannot hold (from an older project) is to be
    // checked, which says why and how to mend it.
    bool SetChecked(const std::string& name, bool checked);

    // ---- The definition being edited ----
    const std::string& CurrentReport() const { return current_; }
    ReportRunner* Shown() const { return shown_.get(); }
    // Changes whenever another runner is shown (or none), so a view knows its editor is stale.
    std::uint64_t ShownSerial() const { return shownSerial_; }
    // "Daily  [Type:  Session Report]", or the name alone when it is the type's default name.
    std::string FrameCaption() const;
    // Stores the runner shown, then shows the definition of the name (nothing for "" or an
    // unknown name or type).
    void ShowReport(const std::string& name);
    // Writes the shown runner's values into its definition; the runner stays shown.
    void StoreShownReport();
    // The shown runner's preset; false when none is shown or it has no such preset.
    bool PresetReport(const std::string& id);

    // ---- Commands; each returns the name to make current, "" when nothing changed ----
    // Asks for the name of a new report of the type ("<$RLOG>" or "$RLOG"), proposing the first
    // free name; an existing name is replaced only after Yes. The new report is checked.
    std::string NewReport(const std::string& typeCode);
    // Renames the definition; a name another definition has is replaced only after Yes. A
    // checked report stays checked.
    std::string Rename(const std::string& name);
    // A checked copy ("Copy of Daily" proposed).
    std::string Duplicate(const std::string& name);
    // Removes every definition of the name after a confirmation (default No).
    bool Remove(const std::string& name);

    // The prompt loop: "" when cancelled; an empty answer is refused and the first proposal
    // offered again, as after No to the replace question; a name the selection cannot hold is
    // refused with the reason and offered again to be mended.
    std::string AskReportName(const std::string& proposal, bool checkExisting);

private:
    bool Exists(const std::string& name) const;
    void SetShown(std::unique_ptr<ReportRunner> runner);

    const clsMacros& macros_;
    std::string current_;
    std::unique_ptr<ReportRunner> shown_;
    std::uint64_t shownSerial_ = 0;
};

}  // namespace sv
