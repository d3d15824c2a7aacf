/*
 * Checks how the program decides that it can open a window, and what the window layer does to the
 * run around it. The display test opens nothing and feeds made-up environments to the decision.
 * The other tests load a main-window model first and then hand it to the layer with a run plan,
 * which selects a visible window, a hidden one or the sessions manager alone. They then read the
 * shared run context, which holds the Status panel while a window with that panel is open and
 * loses it when the window closes.
 */
#include "shell/ui/WindowStart.h"

#include "engine/RunContext.h"
#include "foundation/clsXmlSettings.h"
#include "listing/CHourGlass.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucStatus.h"
#include "processing/MacroCatalogue.h"
#include "sessioncore/RunState.h"
#include "shell/MainForm.h"
#include "shell/ui/MainWindow.h"

#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QAction>
#include <QCursor>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace sv {
namespace {

// Stands in for the session that the form is built with, so a window can be opened and closed here
// without any documents being processed.
class IdleSessionRunner : public ISessionRunner {
public:
    void BuildSources() override {}
    void DoExec(bool) override {}
};

TEST(WindowDisplay, AWindowNeedsADisplayUnlessThePlatformNeedsNoServer) {
    const struct {
        std::map<std::string, std::string> env;
        bool available;
    } cases[] = {
        {{}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
    };
    for (const auto& c : cases) {
        // A name missing from the case reads as an empty string, so an unset variable and one set
        // to nothing look the same to the decision; the last case expects no display for both.
        const auto env = [&c](const char* name) {
            const auto found = c.env.find(name);
            return found != c.env.end() ? found->second : std::string();
        };
        std::string why;
        EXPECT_EQ(WindowDisplayAvailable(env, why), c.available) << c.env.size();
        if (!c.available) {
            EXPECT_NE(why.find(kNoDisplayText), std::string::npos) << why;
            EXPECT_NE(why.find("-p"), std::string::npos) << "says how to run without a window: " << why;
        }
    }
}

// A loaded main-window model as the start-up leaves it, shown through the window layer.
class WindowStartTest : public ::testing::Test {
protected:
    // The members are built in the order they are declared: the run context from the settings,
    // then the form from the run context and the runner. Moving form_ above run_ or session_ would
    // hand it objects that do not exist yet.
    WindowStartTest() : form_(run_, session_) {}
    ~WindowStartTest() override {
        layer_.CloseMainWindow();
    }

    void Load(bool configOnly = false) {
        // The flag goes to the context and to the commands before the form loads, because the
        // panels are made from it: with configure-only set there is no Status panel afterwards.
        form_.context.configOnlyMode = configOnly;
        form_.commands.configOnlyMode = configOnly;
        BuildMacroTable(run_.gMacros());
        form_.Load();
        form_.project.SaveConfigLocal();
    }

    clsXmlSettings settings_;  // the project of the program under test
    RunContext run_{settings_};
    IdleSessionRunner session_;
    MainForm form_;
    QtWindowLayer layer_;
};

TEST_F(WindowStartTest, TheShownWindowFeedsTheStatusPanelAndShowsTheBusyPointerUntilClosed) {
    Load();
    // The Status panel is the ninth panel.
    ASSERT_EQ(form_.forms.Entries().size(), 9U);
    EXPECT_EQ(form_.forms.Entries()[8]->Key, kStatusPanelKey);
    auto* status = form_.PanelOf<oucStatus>(kStatusPanelKey);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(run_.gEngineServices().statusPanel, nullptr) << "no window, no status on screen";

    layer_.ShowMainWindow(form_, RunPlan{});
    ASSERT_NE(layer_.Window(), nullptr);
    EXPECT_TRUE(layer_.Window()->isVisible());
    EXPECT_EQ(run_.gEngineServices().statusPanel, status);
    EXPECT_EQ(run_.gSessionHooks().listOwner, status);
    {
        // The busy pointer lasts as long as this object, so the inner block ends its life before
        // the next check expects the pointer to be gone.
        CHourGlass busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    layer_.CloseMainWindow();
    EXPECT_EQ(layer_.Window(), nullptr);
    EXPECT_EQ(run_.gEngineServices().statusPanel, nullptr);
    EXPECT_EQ(run_.gSessionHooks().listOwner, nullptr);
    {
        CHourGlass busy;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the handler went with the window";
    }
}

TEST_F(WindowStartTest, AHiddenStartKeepsTheWindowHiddenAndConfigureOnlyHasNoStatusPanel) {
    Load(true);
    EXPECT_EQ(form_.PanelOf<oucStatus>(kStatusPanelKey), nullptr);
    RunPlan plan;
    plan.bStartHidden = true;
    // Hidden still means created: the window object exists but is not visible. The missing status
    // hooks come from configure-only, which leaves no panel to register.
    layer_.ShowMainWindow(form_, plan);
    ASSERT_NE(layer_.Window(), nullptr);
    EXPECT_FALSE(layer_.Window()->isVisible());
    EXPECT_EQ(run_.gEngineServices().statusPanel, nullptr);
    EXPECT_EQ(run_.gSessionHooks().listOwner, nullptr);
}

TEST_F(WindowStartTest, TheSessionsManagerStartShowsItAloneAndClosingItEndsTheProgram) {
    Load();
    RunPlan plan;
    plan.mode = RunMode::SessionsManager;
    layer_.ShowMainWindow(form_, plan);
    EXPECT_EQ(layer_.Window(), nullptr);
    ASSERT_NE(layer_.SessionsWindow(), nullptr);
    EXPECT_TRUE(layer_.SessionsWindow()->isVisible());
    EXPECT_FALSE(layer_.SessionsWindow()->MenuEntry("mnuLoad")->isVisible()) << "no project to load into";

    // Its Support Request opens the request window for the session, over the manager.
    ASSERT_TRUE(layer_.SessionsWindow()->supportRequest);
    QDialog* shown = nullptr;
    // Replaces the modal loop, which would wait for a user. It only notes which dialog was passed
    // and answers as if it had been accepted.
    layer_.SessionsWindow()->runModal = [&shown](QDialog& dialog) {
        shown = &dialog;
        return int(QDialog::Accepted);
    };
    layer_.SessionsWindow()->supportRequest("");
    layer_.SessionsWindow()->runModal = nullptr;
    ASSERT_NE(layer_.SupportWindow(), nullptr);
    EXPECT_EQ(shown, layer_.SupportWindow());
    EXPECT_EQ(layer_.SupportWindow()->parentWidget(), layer_.SessionsWindow());

    QTimer guard;  // a window that does not end the loop fails instead of hanging
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    // Queued with no delay, the click happens once the loop below is running; clicked earlier, it
    // would have no loop to end. A normal end gives 0, while the guard's 7 fails the check.
    QTimer::singleShot(0, [this] { layer_.SessionsWindow()->cmdDone().click(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    layer_.CloseMainWindow();
    EXPECT_EQ(layer_.SessionsWindow(), nullptr);
}

using ScreensWindowStart = WindowStartTest;

TEST_F(ScreensWindowStart, TheStartedWindow) {
    Load();
    layer_.ShowMainWindow(form_, RunPlan{});
    ASSERT_NE(layer_.Window(), nullptr);
    layer_.Window()->resize(1000, 700);
    // Lets the resize and the painting it causes happen before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(test::SaveScreenshot(*layer_.Window(), "main-window-started"));
}

}  // namespace
}  // namespace sv
