// What a screen reader says of the program's controls: every input is named by its own caption
// (never by the frame around it; a combo box, whose name is its value, has its caption as its
// label), and every button that shows only a picture by its tool tip, told apart from the other
// picture buttons of its frame; walked over the option panels of both goals, the Reports panel
// with each report type's editor, the window's own buttons, the windows the menus and the Edit
// buttons open, the file list, the macro grid, the name prompt, the page picker and the
// preferences window.
#include "editors/FileNameEditor.h"
#include "editors/frmEnterName.h"
#include "editors/frmPageSelect.h"
#include "foundation/ui/frmFileSelector.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/ui/PreferencesDialog.h"
#include "reports/ui/ReportsPanelView.h"

#include "tests/shell/ui/DemoWindowTest.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sv {
namespace {

std::string AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name).toStdString() : std::string();
}

// Whether a caption labels the widget (the relation a screen reader reads beside the name).
bool Labelled(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr && !accessible->relations(QAccessible::Label).isEmpty();
}

// The title of the nearest frame around the widget; "" when none.
std::string FrameTitle(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<QGroupBox*>(parent)) return frame->title().toStdString();
    }
    return {};
}

// "<object name>: <what is wrong>" for each control of the view a screen reader cannot tell apart.
std::vector<std::string> UnnamedControls(QWidget& view) {
    std::vector<std::string> faults;
    std::set<std::string> pictureNames;
    const auto fault = [&](QWidget* widget, const std::string& what) {
        faults.push_back(widget->objectName().toStdString() + ": " + what);
    };
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        if (widget->property("svKeepHidden").toBool()) continue;  // never shown to anyone
        // Qt's own parts of a menu bar or table, which it names itself where it lets them take focus.
        if (widget->objectName().startsWith(QStringLiteral("qt_")) || widget->inherits("QTableCornerButton")) continue;
        const bool input = qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
                           qobject_cast<QListWidget*>(widget) != nullptr ||
                           qobject_cast<QPlainTextEdit*>(widget) != nullptr;
        if (input) {
            // A combo box's own line edit is named through the combo box.
            if (qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr) continue;
            const std::string name = AccessibleName(widget);
            if (name.empty()) {
                fault(widget, "no name");
            } else if (name == FrameTitle(widget)) {
                fault(widget, "named after its frame \"" + name + "\"");
            } else if (qobject_cast<QComboBox*>(widget) != nullptr && widget->accessibleName().isEmpty() &&
                       !Labelled(widget)) {
                // On Linux a combo box's name is its value: its caption comes as its label.
                fault(widget, "no label");
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!button->text().isEmpty()) continue;
            const std::string name = AccessibleName(widget);
            if (name.empty()) {
                fault(widget, "a picture without a name");
            } else if (widget->isVisibleTo(&view) && !pictureNames.insert(FrameTitle(widget) + "|" + name).second) {
                // Told apart by the frame around them at most.
                fault(widget, "named \"" + name + "\" like another picture button");
            }
        }
    }
    return faults;
}

class AccessibleNamesTest : public test::ProgramWindowTest {};

TEST_F(AccessibleNamesTest, EveryInputIsNamedByItsCaptionAndEveryPictureButtonByItsToolTip) {
    StartProgram();
    ForEachPanel([&](const std::string& goal, const std::string& key) {
        SCOPED_TRACE(goal + " " + key);
        EXPECT_EQ(UnnamedControls(*Window().CurrentPanelView()), std::vector<std::string>{});
    });
    EXPECT_EQ(AccessibleName(Window().findChild<QToolButton*>("cmdPanelHelp")), "Panel  Help");

    // The Reports panel with the editor of each report type it adds, and its field selector.
    Window().ToolbarClick("Documents");
    Window().SetForm(kReportsPanelKey);
    auto* reports = dynamic_cast<ReportsPanelView*>(Window().CurrentPanelView());
    ASSERT_NE(reports, nullptr);
    program_.form.panelServices.askName = [](const std::string&, const std::string& proposal) { return proposal; };
    std::size_t type = 0;
    std::size_t types = 0;
    reports->EditorServices().chooseFromMenu = [&](QWidget&, const std::vector<MenuChoice>& items) {
        types = items.size();
        return type < items.size() ? items[type].second : std::string();
    };
    for (type = 0; type == 0 || type < types; ++type) {
        reports->cmdNew().click();
        SCOPED_TRACE(reports->lstA().currentItem() != nullptr ? reports->lstA().currentItem()->text().toStdString() : "");
        EXPECT_EQ(UnnamedControls(*reports), std::vector<std::string>{});
    }
    EXPECT_EQ(type, 5u) << "every report type was shown";

    // The names a user hears where the frame's title was heard before.
    Window().SetForm(kInputPanelKey);
    QWidget* input = Window().CurrentPanelView();
    EXPECT_EQ(AccessibleName(input->findChild<QLineEdit*>("txtOtherExt_")), "Others:");
    EXPECT_EQ(AccessibleName(input->findChild<QLineEdit*>("txtExclude_")), "Exclude files:");
    EXPECT_EQ(AccessibleName(input->findChild<QToolButton*>("cmdList")),
              "Browse for input image file or folder with image files");

    // The windows the menus and the Edit buttons open.
    std::map<std::string, std::vector<std::string>> windows;
    const auto look = [&](QDialog& dialog) {
        dialog.show();
        windows[dialog.objectName().toStdString()] = UnnamedControls(dialog);
        dialog.hide();
        return 0;
    };
    Window().runModal = look;
    for (const char* entry : {"mnuSessionsMgr", "mnuSupportRequest", "mnuHelpAbout"}) Window().MenuEntry(entry)->trigger();
    Window().NameEditor().runModal = look;
    Shown<QPushButton>(kOutputPanelKey, "cmdEdit")->click();
    frmFileSelector fileList(&Window());
    look(fileList);
    look(Window().NameEditor().Grid());
    frmEnterName prompt(&Window());
    look(prompt);
    frmPageSelect pages(&Window());
    look(pages);
    for (const auto& [name, faults] : windows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(faults, std::vector<std::string>{});
    }

    PreferencesDialog preferences(program_.form.preferences, &Window());
    EXPECT_EQ(UnnamedControls(preferences), std::vector<std::string>{});
    EXPECT_EQ(AccessibleName(preferences.findChild<QLineEdit*>("txtMonitorAge_")),
              "Monitor processing delay after scanning (min)");
}

}  // namespace
}  // namespace sv
