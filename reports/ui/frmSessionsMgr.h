// The sessions manager window: the grid of stored sessions (sorted by a header click, numbers as
// numbers; it scrolls where the window is narrower than its columns), the Edit menu (Delete Sessions, Load Project and Exit), the View menu (XML Results,
// Exceptions, File List) and the Help menu (Support Request), over the SessionsManager model,
// which decides every state. The main window opens it from its Sessions menu and loads the
// project a "Load Project and Exit" chose; started with -sl it is the program's only window.
// The thread of the windows only.
#pragma once

#include "reports/SessionFolders.h"
#include "reports/SessionsManager.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

namespace sv {

// The project stored in a results file, read as the shell reads a results file given as project.
class ResultsFileProjects final : public IStoredProjects {
public:
    XmlDoc LoadStoredProject(const std::string& resultsPath) override;
};

class frmSessionsMgr : public QDialog {
public:
    // The opener shows results files and exceptions (a failure is named in a box); both must
    // outlive the window.
    frmSessionsMgr(IDesktopOpener& opener, IStoredProjects& projects, std::string sessionsFolder,
                   QWidget* parent = nullptr);
    ~frmSessionsMgr() override;

    SessionsManager& Model() { return *model_; }
    // Refills the grid from the stored sessions (before every showing).
    void Init();
    // The results file "Load Project and Exit" chose; empty otherwise.
    const std::string& sLoadConfig() const { return model_->sLoadConfig; }

    // Runs the window's modal dialogs (the file list); empty: exec().
    std::function<int(QDialog&)> runModal;
    // The support request about a results file; empty: the Help menu's entry does nothing.
    std::function<void(const std::string& resultsPath)> supportRequest;

    QTableWidget& grd() const { return *grd_; }
    QPushButton& cmdDone() const { return *cmdDone_; }
    // A menu entry by its object name ("mnuEditDelete", "mnuLoad", ...).
    QAction* MenuEntry(const std::string& name) const;
    // Shows the model's grid and menu states again.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void ShowMenus();
    void SelectionChanged();
    void HeaderClicked(int column);
    void FileList();
    // The grid's width that its columns share.
    int GridWidth() const;

    std::unique_ptr<IDesktopOpener> opener_;
    std::unique_ptr<SessionsManager> model_;
    QTableWidget* grd_;
    QPushButton* cmdDone_;
    QMenu* mnuEdit_ = nullptr;
    QMenu* mnuView_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    std::map<std::string, QAction*> entries_;
    bool filling_ = false;
};

}  // namespace sv
