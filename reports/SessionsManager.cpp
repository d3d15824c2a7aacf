/*
 * Keeps the stored sessions as a table of text cells and runs the window's commands on it. Init
 * fills the rows from session summaries; sorting and deleting then change those rows in place, so
 * a row number holds only until the next of these calls. The selection pair row_ and rowSel_ is
 * shared state: each method that moves it calls UpdateMenus, which derives the enabled commands
 * from it. Cells serve for display, sorting and the choice of commands, while the commands
 * themselves go back to the results file named in the path cell.
 */
#include "reports/SessionsManager.h"

#include "sessioncore/SessionResults.h"
#include "foundation/MessageBox.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "listing/CHourGlass.h"
#include "reports/ExceptionsDump.h"
#include "reports/ResultFiles.h"
#include "reports/SessionDeletion.h"
#include "reports/SessionSummaries.h"
#include "reports/SharedOutputs.h"

#include <algorithm>
#include <optional>
#include <set>

namespace sv {

namespace {

// What deleting the sessions' output files would delete, each file and folder once (a file two
// of them wrote into is deleted once).
OutputFilesPlan PlanDeletion(const SessionDeletion& planner, const std::vector<std::string>& sessions) {
    OutputFilesPlan all;
    // The set only tells whether a path was seen; the vector keeps the order of first appearance,
    // which becomes the order of the details list in the question.
    std::set<std::string> counted;
    for (const std::string& path : sessions) {
        const OutputFilesPlan plan = planner.PlanOutputFiles(path);
        for (const std::string& file : plan.files) {
            if (counted.insert(file).second) all.files.push_back(file);
        }
        for (const std::string& folder : plan.folders) {
            if (std::find(all.folders.begin(), all.folders.end(), folder) == all.folders.end()) {
                all.folders.push_back(folder);
            }
        }
    }
    return all;
}

// Both marks must be two characters long, because SortByColumn strips an old one with erase(0, 2).
constexpr const char* kAscendingMark = "> ";
constexpr const char* kDescendingMark = "< ";
constexpr std::size_t kOutsideShown = 20;

// The grid's generic order: empty cells first, then numbers by value, then texts ignoring case.
bool CellLess(const std::string& a, const std::string& b) {
    double x = 0;
    double y = 0;
    // The numbers 0, 1 and 2 rank empty, numeric and text cells, so an ascending sort gives "",
    // "9", "10", "abc". Compared as text, "10" would come before "9".
    const int classA = a.empty() ? 0 : (IsNumericText(a, &x) ? 1 : 2);
    const int classB = b.empty() ? 0 : (IsNumericText(b, &y) ? 1 : 2);
    if (classA != classB) return classA < classB;
    if (classA == 1) return x < y;
    const int byCase = CompareNoCaseAscii(a, b);
    // Texts that differ only in letter case fall back to the exact comparison, so two cells are
    // equivalent only when they are identical.
    return byCase != 0 ? byCase < 0 : a < b;
}

std::string FileNamePart(const std::string& path) {
    const std::string slashPath = ToSlashPath(path);
    const std::size_t slash = slashPath.rfind('/');
    return slash == std::string::npos ? slashPath : slashPath.substr(slash + 1);
}

void ShowOutside(const std::vector<std::string>& outside) {
    if (outside.empty()) return;
    std::string text = "These files lie outside the output folders of their session and were not deleted:";
    for (std::size_t i = 0; i < outside.size() && i < kOutsideShown; ++i) text += "\n" + outside[i];
    // With 23 files, 20 are listed and the last line reads "... and 3 more".
    if (outside.size() > kOutsideShown) text += "\n... and " + std::to_string(outside.size() - kOutsideShown) + " more";
    ShowMessage(text);
}

}  // namespace

const std::array<SessionsColumn, kSessionsColumns>& SessionsColumns() {
    // The position in this table is the cell index in a grid row, so a change of order also needs
    // kColPath, kColExceptions and SessionRow changed. The widths add up to 0.955 of the grid.
    static const std::array<SessionsColumn, kSessionsColumns> columns = {{
        {"Path", 0},        {"Session ID", 0.12}, {"Computer", 0.1}, {"Project File", 0.2},
        {"Profile", 0.18},  {"Files", 0.05},      {"Pages", 0.05},   {"Barcodes", 0.06},
        {"Documents", 0.07}, {"Reports", 0.06},   {"Exceptions", 0.065},
    }};
    return columns;
}

SessionsManager::SessionsManager(IDesktopOpener& opener, IStoredProjects& projects, std::string sessionsFolder)
    : opener_(opener), projects_(projects), sessionsFolder_(std::move(sessionsFolder)) {
    // The caption row exists from construction on, so Rows() is at least 1 and the clamps in
    // Select have a valid range even before Init.
    WriteCaptions();
}

void SessionsManager::WriteCaptions() {
    if (grid_.empty()) grid_.emplace_back();
    // Rewriting the captions also drops a sort mark, but not the sort memory: after a new Init, a
    // click on the column last sorted ascending sorts it descending.
    for (int c = 0; c < kSessionsColumns; ++c) grid_[0][c] = SessionsColumns()[c].caption;
}

SessionsManager::GridRow SessionsManager::SessionRow(const std::string& path, const XmlDoc& summary) const {
    const pugi::xml_node session = summary->document_element().child(kSessionElement);
    // BuildSessionSummary appends its element after the existing children, so if the results file
    // already carried a summary, the last one has the current counts.
    pugi::xml_node counts;
    for (const pugi::xml_node s : session.children("summary")) counts = s;  // the newest one
    GridRow row;
    row[kColPath] = path;
    // The leading blank keeps this cell from being empty, so a session without an id is not ranked
    // with the empty cells.
    row[1] = " " + GetAttribute(session, "sessionId");
    row[2] = GetAttribute(session, "computer");
    row[3] = FileNamePart(GetAttribute(session, "project"));
    row[4] = GetAttribute(session, "profile");
    // The order must match columns 5 to 10: the last name, at i = 5, lands in row[10], which is
    // kColExceptions.
    const char* countNames[] = {"file", "image", "Barcode", "document", "report", "Exception"};
    for (int i = 0; i < 6; ++i) row[5 + i] = GetAttribute(counts, countNames[i]);
    return row;
}

void SessionsManager::Init() {
    sLoadConfig.clear();
    grid_.clear();
    WriteCaptions();
    // One object serves the whole loop, so the first failed save turns off the later ones. With a
    // new object per session, 50 sessions in a read-only folder could wait 10 seconds each.
    SummarySaving saving;
    saving.retrySeconds = summaryRetrySeconds;
    for (const std::string& path : ListResultFiles(true, sessionsFolder_)) {
        const XmlDoc summary = LoadSessionSummary(path, saving);
        if (!summary || std::string_view(summary->document_element().name()) != kResultsRoot) continue;
        grid_.push_back(SessionRow(path, summary));
    }
    row_ = rowSel_ = Rows() > 1 ? 1 : 0;
    col_ = 0;
    open_ = true;
    UpdateMenus();
}

void SessionsManager::Select(int row, int rowSel) {
    row_ = std::clamp(row, 0, Rows() - 1);
    rowSel_ = std::clamp(rowSel, 0, Rows() - 1);
    UpdateMenus();
}

void SessionsManager::UpdateMenus() {
    const bool dataRow = row_ >= 1 && row_ < Rows();
    // The cell is compared as text: anything but "0", even an empty count, leaves the command
    // enabled.
    menus_.exceptions = dataRow && Cell(row_, kColExceptions) != "0";
    menus_.edit = menus_.view = menus_.help = !SelectedPath().empty();
    // At least two listed sessions, and the selection on session rows.
    menus_.deleteSessions = Rows() > 2 && std::min(row_, rowSel_) >= 1 && std::max(row_, rowSel_) < Rows();
    menus_.loadVisible = !bSessionsOnly;
}

std::string SessionsManager::RowPath(int row) const {
    // The header and numbers out of range give an empty path, which callers take as "no session";
    // without this test Cell would throw for a bad number.
    if (row < 1 || row >= Rows()) return {};
    return Cell(row, kColPath);
}

std::string SessionsManager::SelectedPath() const { return RowPath(row_); }

XmlDoc SessionsManager::SelectedDoc() const {
    const std::string path = SelectedPath();
    return path.empty() ? nullptr : OpenXml(path, true, 0.0);
}

XmlDoc SessionsManager::RowDoc(int row) const {
    const std::string path = RowPath(row);
    return path.empty() ? nullptr : OpenXml(path, false, 0.0);
}

void SessionsManager::GridMouseUp(int row, int col) {
    if (row != 0 || col < 0 || col >= kSessionsColumns) return;
    SortByColumn(col);
    menus_.edit = menus_.view = menus_.help = false;
}

void SessionsManager::SortByColumn(int col) {
    col_ = col;
    // Sorting moves sessions to other rows, so the selection goes to the header instead of
    // pointing at a different session.
    row_ = rowSel_ = 0;
    // This must be read before the sort memory is updated below. Repeated clicks on one column
    // give ascending, descending, ascending.
    const bool descending = col == sortColumn_ && sortOrder_ == 1;
    // The sort starts below the captions and is stable: sorting by profile and then by computer
    // leaves each computer's rows in profile order. Descending swaps the operands, so equal rows
    // keep their order there too.
    std::stable_sort(grid_.begin() + 1, grid_.end(), [col, descending](const GridRow& a, const GridRow& b) {
        return descending ? CellLess(b[col], a[col]) : CellLess(a[col], b[col]);
    });
    // The old mark goes before the new one is added; otherwise a second click on "Files" would
    // give "< > Files".
    std::string& previous = grid_[0][sortColumn_];
    if (previous.starts_with(kAscendingMark) || previous.starts_with(kDescendingMark)) previous.erase(0, 2);
    sortColumn_ = static_cast<std::int16_t>(col);
    sortOrder_ = descending ? 2 : 1;
    grid_[0][col] = (descending ? kDescendingMark : kAscendingMark) + grid_[0][col];
    UpdateMenus();
}

std::vector<std::string> SessionsManager::DeleteSessions() {
    const int first = std::min(row_, rowSel_);
    const int last = std::max(row_, rowSel_);
    if (first < 1 || last >= Rows() || Rows() < 3) return {};  // as the menu's rule
    MessageBoxRequest ask;
    ask.title = "Delete session files";
    ask.text = "Click Yes to delete all session log, session documents and reports.\n"
               "Click No to delete only session log.  Documents and reports are not deleted.\n"
               "Click Cancel to abort delete.";
    // What Yes deletes, counted before anything is deleted, with the list on request. A file that
    // a stored session outside the selection lists, or a log that holds such a session, is not
    // counted and stays.
    std::vector<std::string> selected;
    for (int row = first; row <= last; ++row) selected.push_back(RowPath(row));
    std::optional<CHourGlass> busy(std::in_place);  // every stored session is read: gone before the question
    const SharedOutputs shared(sessionsFolder_, selected);
    const OutputFilesPlan plan = PlanDeletion(SessionDeletion(projects_, shared), selected);
    busy.reset();
    const std::vector<std::string>& files = plan.files;
    const std::vector<std::string>& folders = plan.folders;
    ask.text += "\n\nYes deletes " + std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") + " in " +
                std::to_string(folders.size()) + (folders.size() == 1 ? " folder" : " folders") +
                " (and the folders that are left empty).";
    for (const std::string& file : files) ask.details += (ask.details.empty() ? "" : "\n") + file;
    ask.buttons = MsgButtons::YesNoCancel;
    ask.icon = MsgIcon::Question;
    ask.defaultAnswer = MsgAnswer::Cancel;
    const MsgAnswer answer = ShowMessageBox(ask);
    // Nothing has been deleted up to here, so any answer but Yes or No leaves files and grid as
    // they were.
    if (answer != MsgAnswer::Yes && answer != MsgAnswer::No) return {};

    SessionDeletion deletion(projects_, shared);
    int working = first;
    // n counts the selected sessions while working is the row of the next one. With rows 2 to 4
    // selected, removing row 2 moves the next session up into row 2, so working stays; a session
    // that could not be deleted is stepped over.
    for (int n = first; n <= last && working < Rows(); ++n) {
        const std::string path = RowPath(working);
        bool failed = false;
        if (answer == MsgAnswer::Yes && !deletion.DeleteOutputFiles(path)) failed = true;
        // Output files go first, because the results file is the record of them: if one fails,
        // that record and its row stay for another try. A row whose results file no longer exists
        // is removed in either case.
        if (!IsExistingFile(path) || (!failed && deletion.DeleteResultsFile(path))) {
            grid_.erase(grid_.begin() + working);
        } else {
            ++working;
        }
    }
    // If the last rows were deleted, the selection moves up to the new last row, or to the header
    // when no session is left.
    row_ = rowSel_ = std::min(first, Rows() - 1);
    UpdateMenus();
    ShowOutside(deletion.Outside());
    return deletion.Outside();
}

void SessionsManager::LoadProjectAndExit() {
    // With no session selected this stores an empty path, so the caller must test sLoadConfig
    // after the window closes.
    sLoadConfig = SelectedPath();
    open_ = false;
}

void SessionsManager::ViewResultXml() {
    const std::string path = SelectedPath();
    if (!path.empty()) opener_.Open(path);
}

void SessionsManager::ViewExceptions() {
    try {
        ShowResultFileExceptions(SelectedPath(), opener_);
    } catch (const std::exception&) {
        ShowMessage(CurrentErrorAsSvError("Exceptions").description());
    }
}

std::vector<std::string> SessionsManager::FileList() const {
    try {
        return GetSessionOutputFiles(SelectedDoc(), 0, false);
    } catch (const std::exception&) {
        // An empty list alone does not tell a failure from a session without output files; only
        // the message does.
        ShowMessage(CurrentErrorAsSvError("File List").description());
        return {};
    }
}

}  // namespace sv
