/*
 * Checks how the scripts panel moves entries between its available and selected lists and what it
 * then stores in the project. The tests work on temporary folders and reach the lists both through
 * the panel's methods and by setting marks on the entries directly. The stored setting is the
 * selected names joined by spaces, or No_Script when nothing is selected. The last test follows a
 * time limit through loading and saving.
 */
#include "panels/oucScripts.h"

#include "panels/ControlBinder.h"
#include "panels/ProjectDocument.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Keeps the list's order, so comparisons check the order as well as the content. The marked and
// refused flags are left out and need checks of their own.
std::vector<std::string> Names(const std::vector<oucScripts::Entry>& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.name);
    return names;
}

// dir has to stay the first member: the initialisers of scripts and blank call it, and members are
// initialised in the order they are declared. Both have run by the time the constructor body
// writes the three files.
struct ScriptsFixture {
    test::TempDir dir;
    std::string scripts = dir.Folder("Scripts");
    std::string blank = dir.Folder("BlankScripts");
    ScriptsFixture() {
        for (const char* name : {"a.cbs", "b.cbs", "c.cbs"}) dir.Write(std::string("Scripts/") + name, "x");
    }
    // Saves into a new document on each call, so the result is what the panel would store now,
    // with nothing left from an earlier save.
    std::string Setting(oucScripts& panel) {
        XmlDoc doc = NewProjectDocument();
        SaveSettingsToDoc(panel, doc, kProjectRootPath);
        return GetXmlValue(doc->document_element(), "Root/Scripts/Read");
    }
};

TEST(oucScriptsTest, OpeningKeepsOnlyKnownPlainNamesInTheirOrder) {
    ScriptsFixture f;
    oucScripts panel(f.scripts, f.blank);
    EXPECT_EQ(f.Setting(panel), "No_Script");
    EXPECT_TRUE(panel.Control("cmdFindScripts").Enabled());
    // The capture has to exist before AfterLoad, so that the messages about refused names land in
    // it.
    test::MessageBoxCapture boxes;
    // missing.cbs has a plain name but no file, so it is dropped and no message names it. The
    // double space before it yields no empty entry. a.cbs and b.cbs stay available, because the
    // refused paths do not count as selecting them.
    panel.Control("txtScript_").SetText("c.cbs ../a.cbs  missing.cbs No_Script /etc/b.cbs");
    panel.AfterLoad();
    // A name that leads out of the scripts folder stays listed, marked, for the user to remove;
    // the setting never holds it.
    EXPECT_EQ(Names(panel.Selected(0)), (std::vector<std::string>{"c.cbs", "../a.cbs", "No_Script", "/etc/b.cbs"}));
    EXPECT_TRUE(panel.Selected(0)[1].refused && panel.Selected(0)[1].marked);
    EXPECT_FALSE(panel.Selected(0)[0].refused || panel.Selected(0)[0].marked);
    EXPECT_EQ(Names(panel.Available(0)), (std::vector<std::string>{"a.cbs", "b.cbs"}));
    EXPECT_EQ(f.Setting(panel), "c.cbs No_Script");
    // Loading has already marked the refused names, so the delete button is enabled and
    // RemoveMarked takes them out without the user marking anything.
    EXPECT_TRUE(panel.Control("cmdDelete").Enabled());
    panel.RemoveMarked(0);
    EXPECT_EQ(Names(panel.Selected(0)), (std::vector<std::string>{"c.cbs", "No_Script"}));
    EXPECT_EQ(f.Setting(panel), "c.cbs No_Script");
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Script name is not a plain file name in the scripts folder: ../a.cbs",
                                                       "Script name is not a plain file name in the scripts folder: /etc/b.cbs"}));
}

TEST(oucScriptsTest, AddRemoveMoveAndClearRewriteTheSetting) {
    ScriptsFixture f;
    oucScripts panel(f.scripts, f.blank);
    EXPECT_EQ(Names(panel.Selected(0)), std::vector<std::string>{"No_Script"});
    // Clearing puts No_Script back among the available names, so the next line has to leave it
    // unmarked.
    panel.ClearSelection();
    EXPECT_EQ(Names(panel.Available(0)), (std::vector<std::string>{"No_Script", "a.cbs", "b.cbs", "c.cbs"}));
    for (auto& entry : panel.Available(0)) entry.marked = entry.name != "No_Script";
    panel.AddMarked(0);
    EXPECT_EQ(f.Setting(panel), "c.cbs b.cbs a.cbs");  // several arrive last marked first
    // The list is c, b, a with c and b marked. Moving up, c is already at the top and stays, so b
    // changes places with it: b, c, a. Marks travel with their entries, so moving down carries
    // both past a, giving a, b, c, and RemoveMarked then leaves only a.
    panel.Selected(0)[0].marked = true;
    panel.Selected(0)[1].marked = true;
    // The marks were set on the entries directly, so the buttons are brought up to date before one
    // is checked.
    panel.RefreshButtons();
    EXPECT_TRUE(panel.Control("cmdMoveUp").Enabled());
    panel.MoveMarked(true);
    EXPECT_EQ(f.Setting(panel), "b.cbs c.cbs a.cbs");
    panel.MoveMarked(false);
    EXPECT_EQ(f.Setting(panel), "a.cbs b.cbs c.cbs");
    panel.RemoveMarked(0);
    EXPECT_EQ(f.Setting(panel), "a.cbs");
    panel.Selected(0)[0].marked = true;
    panel.RemoveMarked(0);
    EXPECT_EQ(f.Setting(panel), "No_Script");
    // AddS selects by name without marks, which gives ClearSelection something to clear.
    panel.AddS(0, "b.cbs");
    panel.ClearSelection();
    EXPECT_EQ(f.Setting(panel), "No_Script");
    EXPECT_FALSE(panel.Control("cmdScriptsClear").Enabled());
}

TEST(oucScriptsTest, AnEmptyScriptsFolderDisablesTheWizard) {
    // Neither folder holds a script. No_Script is still selected, so the panel has a valid setting
    // even with nothing to choose from.
    test::TempDir dir;
    oucScripts panel(dir.Folder("none"), dir.Folder("none2"));
    EXPECT_FALSE(panel.Control("cmdFindScripts").Enabled());
    EXPECT_TRUE(panel.Available(0).empty());
    EXPECT_EQ(Names(panel.Selected(0)), std::vector<std::string>{"No_Script"});
    EXPECT_FALSE(panel.Control("frameBlankPage").Visible());
}

// The scripts' time limit has no control of its own, yet a project's value reaches the document
// the sessions read (which is built from the panels), and a project without it stays without it,
// also after one that had it, so the reader's default applies and the project is not changed.
TEST(oucScriptsTest, TheTimeLimitGoesFromTheProjectIntoTheDocumentAsItCame) {
    ScriptsFixture f;
    oucScripts panel(f.scripts, f.blank);
    XmlDoc defaults = NewProjectDocument();
    SaveSettingsToDoc(panel, defaults, kProjectRootPath);
    // The panel is shared by all calls, so a limit left over from one project would show in the
    // next. The third call repeats the first after a project with 1500 and must again find none.
    const auto limitAfterLoading = [&](const std::string& scripts) {
        const XmlDoc project = OpenXml("<Sortivo><Root><Scripts>" + scripts + "</Scripts></Root></Sortivo>");
        LoadSettingsFromDoc(panel, defaults, kProjectRootPath);  // as a project is opened
        LoadSettingsFromDoc(panel, project, kProjectRootPath);
        XmlDoc saved = NewProjectDocument();
        SaveSettingsToDoc(panel, saved, kProjectRootPath);
        const pugi::xml_node limit = saved->document_element().select_node("Root/Scripts/TimeLimit").node();
        // Tells a missing element from an empty one, which would return "". The last expectation
        // therefore shows that an empty limit is not written at all.
        return limit ? std::string(limit.text().get()) : std::string("<none>");
    };
    EXPECT_EQ(limitAfterLoading("<Read>a.cbs</Read>"), "<none>");
    EXPECT_EQ(limitAfterLoading("<Read>a.cbs</Read><TimeLimit>1500</TimeLimit>"), "1500");
    EXPECT_EQ(limitAfterLoading("<Read>a.cbs</Read>"), "<none>");
    EXPECT_EQ(limitAfterLoading("<TimeLimit></TimeLimit>"), "<none>");
}

}  // namespace
}  // namespace sv
