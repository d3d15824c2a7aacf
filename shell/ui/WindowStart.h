// The window layer's part of the program's start: a display check, the QApplication, the handlers
// the lower layers wait for (message boxes, busy pointer, file dialogs), every window kept on its
// screen as it is shown, and the main window over the loaded model, or for -sl the sessions
// manager alone. The program hands one to RunProgram.
// The thread of the windows only.
#pragma once

#include "foundation/ui/ScreenFit.h"
#include "reports/ui/frmSessionsMgr.h"
#include "shell/Startup.h"
#include "shell/XdgDesktopOpener.h"
#include "support/frmRequestSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace sv {

class MainWindow;

// Whether a Qt window can be shown with this environment: a platform plugin that needs no server
// (QT_QPA_PLATFORM such as offscreen), or an X or Wayland display named; otherwise why not.
bool WindowDisplayAvailable(const std::function<std::string(const char*)>& env, std::string& why);

class QtWindowLayer final : public IWindowLayer {
public:
    QtWindowLayer();
    ~QtWindowLayer() override;

    bool DisplayAvailable(std::string& why) const override;
    std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) override;
    void ShowMainWindow(MainForm& form, const RunPlan& plan) override;
    void CloseMainWindow() override;

    // The window shown; nullptr before ShowMainWindow and after CloseMainWindow.
    MainWindow* Window() const { return window_.get(); }
    // The sessions manager of a -sl start (shown instead of the main window); nullptr otherwise.
    frmSessionsMgr* SessionsWindow() const { return sessions_.get(); }
    // The support request its Help menu opens; nullptr until first used.
    frmRequestSupport* SupportWindow() const { return support_.get(); }

private:
    std::unique_ptr<WindowsKeptOnScreen> onScreen_;  // while a window of the program is open
    XdgDesktopOpener opener_;
    ResultsFileProjects storedProjects_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<frmSessionsMgr> sessions_;
    std::unique_ptr<frmRequestSupport> support_;  // a child of sessions_, so it goes first
};

}  // namespace sv
