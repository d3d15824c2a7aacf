// The sessions manager without its window: one grid row per stored session (its results path,
// session id, computer, project file, profile and the six counts of its summary), the sort by a
// clicked column (numbers as numbers), the menus' states, deleting sessions with or without
// their output files, and the commands on the selected session (its results file, exceptions
// and output files, and loading its project). The window shows this model and forwards clicks.
// One object per window, on the user-interface thread; it lives as long as the window, so the
// sort memory outlasts a closing.
#pragma once

#include "sessioncore/DataFolders.h"
#include "foundation/UtilXmlAPI.h"
#include "reports/DesktopOpener.h"
#include "reports/SessionFolders.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

inline constexpr int kSessionsColumns = 11;

struct SessionsColumn {
    const char* caption;
    double width;  // part of the grid's width
};

// "Path" (hidden), "Session ID", "Computer", "Project File", "Profile", "Files", "Pages",
// "Barcodes", "Documents", "Reports", "Exceptions".
const std::array<SessionsColumn, kSessionsColumns>& SessionsColumns();

// Column numbers the commands use.
inline constexpr int kColPath = 0;
inline constexpr int kColExceptions = 10;

struct SessionsMenus {
    bool exceptions = false;      // "Exceptions"
    bool edit = false;            // "Edit", "View", "Help"
    bool view = false;
    bool help = false;
    bool deleteSessions = false;  // "Delete Sessions": two sessions listed at least
    bool loadVisible = true;      // "Load Project and Exit"
};

class SessionsManager {
public:
    SessionsManager(IDesktopOpener& opener, IStoredProjects& projects, std::string sessionsFolder = GetSessionsFolder());

    // Set when the program was started to show only this window (-sl): no project is loaded.
    bool bSessionsOnly = false;
    // The results file chosen by "Load Project and Exit"; empty after every Init.
    std::string sLoadConfig;
    // How long a failing summary save is retried (once per listing).
    double summaryRetrySeconds = 10.0;

    // Fills the grid from the stored sessions, newest first, and opens the window.
    void Init();
    bool IsOpen() const { return open_; }
    // "Done" and the close box.
    void Done() { open_ = false; }

    // The grid: row 0 is the header, data rows from 1 on.
    int Rows() const { return static_cast<int>(grid_.size()); }
    const std::string& Cell(int row, int col) const { return grid_.at(row).at(col); }
    int Row() const { return row_; }
    int RowSel() const { return rowSel_; }
    int Col() const { return col_; }
    // The user selected rows row to rowSel (a click: both the same).
    void Select(int row, int rowSel);

    const SessionsMenus& Menus() const { return menus_; }
    void UpdateMenus();

    std::string RowPath(int row) const;
    std::string SelectedPath() const;
    // The selected results file loaded with errors raised; null when no data row is selected.
    XmlDoc SelectedDoc() const;
    // The row's results file; null when the row has none or it does not load.
    XmlDoc RowDoc(int row) const;

    // A mouse button released over the grid at a cell: a header cell sorts by its column.
    void GridMouseUp(int row, int col);
    // Sorts the data rows by the column, ascending or, when it was the last one sorted ascending,
    // descending, and marks its caption "> " or "< ".
    void SortByColumn(int col);

    // "Delete Sessions": asks whether to delete the sessions of the selected rows with their
    // output files (Yes), without them (No) or not at all (Cancel). Returns the recorded output
    // files that lie outside the sessions' folders and were kept (also shown).
    std::vector<std::string> DeleteSessions();

    // "Load Project and Exit": keeps the selected results file in sLoadConfig and closes.
    void LoadProjectAndExit();
    // "XML Results": opens the selected results file with the desktop.
    void ViewResultXml();
    // "Exceptions": the exceptions dump of the selected session (a failure is shown).
    void ViewExceptions();
    // "File List": the output files the selected session records (a failure is shown, and
    // gives none).
    std::vector<std::string> FileList() const;

private:
    using GridRow = std::array<std::string, kSessionsColumns>;

    void WriteCaptions();
    GridRow SessionRow(const std::string& path, const XmlDoc& summary) const;

    IDesktopOpener& opener_;
    IStoredProjects& projects_;
    std::string sessionsFolder_;
    std::vector<GridRow> grid_;
    int row_ = 0;
    int rowSel_ = 0;
    int col_ = 0;
    SessionsMenus menus_;
    bool open_ = false;
    // The sort memory: the last sorted column and its order (0 none yet, 1 ascending, 2 descending).
    std::int16_t sortColumn_ = 0;
    std::int16_t sortOrder_ = 0;
};

}  // namespace sv
