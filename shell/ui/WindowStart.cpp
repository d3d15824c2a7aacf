/*
 * Brings up the program's windows and takes them down again. The order is DisplayAvailable, then
 * MakeApplication, then ShowMainWindow, which installs the process-wide handlers before it builds
 * either the main window or the sessions manager. CloseMainWindow undoes this with the windows
 * first and the handlers last, and the destructor calls it too. The callbacks set here capture the
 * layer itself, so it must outlive the windows.
 */
#include "shell/ui/WindowStart.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/ui/QtFileDialogs.h"
#include "foundation/ui/QtMessageBoxes.h"
#include "engine/RunContext.h"
#include "listing/CHourGlass.h"
#include "shell/MainForm.h"
#include "shell/ui/MainWindow.h"
#include "sessioncore/DataFolders.h"
#include "shell/UtilErrorLog.h"

#include <QApplication>
#include <QThread>

#include <cstdlib>

namespace sv {

namespace {

// The busy pointer as the application's override cursor; a busy object on another thread
// changes nothing (the cursor belongs to the windows' thread).
void ShowBusyPointer(bool busy) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no cursor to change, and Qt allows cursor calls on the
    // windows' thread only.
    if (app == nullptr || QThread::currentThread() != app->thread()) return;
    if (busy) {
        // Override cursors form a stack, so each busy call needs its own restore: after busy,
        // busy, not busy the wait cursor still shows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // Building a std::string from a null pointer is undefined, so an unset variable becomes "",
    // the same as one set to nothing.
    return value != nullptr ? value : "";
}

}  // namespace

bool WindowDisplayAvailable(const std::function<std::string(const char*)>& env, std::string& why) {
    const std::string platform = env("QT_QPA_PLATFORM");
    // rfind(x, 0) == 0 tests for a prefix, so "wayland-egl" counts as wayland. An unset platform
    // counts as needing a server, while "offscreen" passes without a look at the display
    // variables.
    const bool needsServer = platform.empty() || platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
    if (!needsServer) return true;
    if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty()) return true;
    why = std::string(kNoDisplayText) + " (neither DISPLAY nor WAYLAND_DISPLAY is set). " + kRunWithoutWindowText;
    return false;
}

QtWindowLayer::QtWindowLayer() = default;

QtWindowLayer::~QtWindowLayer() { CloseMainWindow(); }

bool QtWindowLayer::DisplayAvailable(std::string& why) const {
    return WindowDisplayAvailable(&EnvironmentValue, why);
}

std::unique_ptr<QCoreApplication> QtWindowLayer::MakeApplication(int& argc, char** argv) {
    // QApplication keeps the references to argc and argv, so both must stay valid as long as it
    // lives.
    auto app = std::make_unique<QApplication>(argc, argv);
    // Closing the window goes through the session commands' closing rules, which end the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

void QtWindowLayer::ShowMainWindow(MainForm& form, const RunPlan& plan) {
    InstallQtMessageBoxHandler();
    InstallQtFileDialogProvider();
    SetHourGlassHandler(&ShowBusyPointer);
    onScreen_ = std::make_unique<WindowsKeptOnScreen>();
    if (plan.mode == RunMode::SessionsManager) {
        // -sl: the sessions manager is the program's only window; closing it ends the program.
        sessions_ = std::make_unique<frmSessionsMgr>(opener_, storedProjects_, GetSessionsFolder());
        sessions_->Model().bSessionsOnly = true;
        // The support window is made on first use and kept; later requests only run Init on it
        // again with the new results file.
        sessions_->supportRequest = [this](const std::string& resultsFile) {
            if (!support_) {
                SupportWindowServices services;
                services.runModal = [this](QDialog& dialog) {
                    return sessions_->runModal ? sessions_->runModal(dialog) : dialog.exec();
                };
                support_ = std::make_unique<frmRequestSupport>(InstalledSupportEnvironment(), std::move(services),
                                                               sessions_.get());
            }
            support_->Init(resultsFile);
            // The same choice as in the services above: a runModal set on the sessions manager
            // replaces the blocking exec().
            if (sessions_->runModal) {
                sessions_->runModal(*support_);
            } else {
                support_->exec();
            }
        };
        sessions_->Init();
        // Needed because quitting on the last closed window is switched off: without this
        // connection the event loop would run on with no window.
        QObject::connect(sessions_.get(), &QDialog::finished, QCoreApplication::instance(),
                         [] { QCoreApplication::exit(kExitSuccess); });
        sessions_->show();
        return;
    }
    window_ = std::make_unique<MainWindow>(form, form.run.gMacros(), opener_);
    // -sh: the window and its tray icon stay hidden until a "show" command (or SV) brings them.
    if (plan.bStartHidden) {
        window_->HideTrayIcon();
    } else {
        window_->show();
    }
}

void QtWindowLayer::CloseMainWindow() {
    if (!window_ && !sessions_) return;
    // The support window is a Qt child of the sessions manager. If the parent went first it would
    // delete the child, and support_ would then delete it a second time.
    window_.reset();
    support_.reset();
    sessions_.reset();
    onScreen_.reset();
    SetHourGlassHandler({});
    SetFileDialogProvider({});
    SetMessageBoxHandler({});
}

}  // namespace sv
