// The Reports panel's view offscreen: the list and its buttons over the panel model, Add with
// its menu and the name prompt, Rename, Duplicate and Remove, the goal's menu and list, an
// unreadable definitions text, each report type's editor (its dependent states, presets, Edit
// and Select), the field selector window; and the pictures of `make screens`.
#include "reports/ui/ReportsPanelView.h"

#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/PanelServices.h"
#include "panels/ui/FittedTextWidgets.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "reports/PagesReport.h"
#include "reports/SessionReport.h"
#include "reports/ui/frmFieldsSelector.h"
#include "shell/ReportsSettingsPanel.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sv {
namespace {

using Names = std::vector<std::string>;

// Runs a real ReportsSettingsPanel under the view and replaces what would wait for a user: the
// name prompt, the popup menu, the modal loop and the template editor. Each replacement records
// what it was offered and answers from a member the test set beforehand, so a click on a button
// runs through to its end inside the test.
class ReportsPanelViewTest : public ::testing::Test {
protected:
    ReportsPanelViewTest() {
        settings.doc = OpenXml("<Sortivo><Root><Main><Profile>105</Profile></Main><Doc><Profile>101</Profile></Doc>"
                               "</Root></Sortivo>");
        BuildMacroTable(table);
        services.settings = &settings;
        // The kind and the proposed name are recorded before the answer is looked up, so a
        // cancelled prompt is counted too. Answers are taken from the front of the queue; an empty
        // queue answers nullopt, as a cancelled prompt does.
        services.askName = [this](const std::string& kind, const std::string& preset) -> std::optional<std::string> {
            offered.push_back(kind + ":" + preset);
            if (typed.empty()) return std::nullopt;
            std::optional<std::string> answer = typed.front();
            typed.pop_front();
            return answer;
        };
    }

    // Both texts must be in the panel's controls before AfterLoad, which comes last, once the view
    // exists and its menu and dialog hooks are in place. The reference returned belongs to the
    // fixture and holds until the next call, which replaces the view.
    ReportsPanelView& View(const std::string& definitions = "", const std::string& selected = "") {
        panel.Control("txtReports_").SetText(definitions);
        panel.Control("txtSelected_").SetText(selected);
        PanelViewServices viewServices;
        viewServices.saveConfig = [this] { ++saves; };
        viewServices.showHelp = [this](std::int32_t topic) { helpTopics.push_back(topic); };
        // With editAnswer set, the text goes straight into the box of the request, as an accepted
        // edit would; without it the box stays as it was and only the request is recorded. The
        // answer is not used up, so it serves later edits too.
        viewServices.editTemplate = [this](const TemplateEditRequest& request) {
            edits.push_back(request);
            if (editAnswer) request.box->SetText(*editAnswer);
        };
        view = std::make_unique<ReportsPanelView>(panel, viewServices);
        // A choice is good for one menu only. It is cleared as it is handed out, so the next click
        // without a new menuChoice gets the empty string, which stands for a menu closed without
        // choosing.
        view->EditorServices().chooseFromMenu = [this](QWidget&, const std::vector<MenuChoice>& items) {
            menus.push_back(items);
            std::string choice = menuChoice;
            menuChoice.clear();
            return choice;
        };
        // No event loop is entered: the dialog is shown, whileModal does the user's part, and the
        // dialog's result is returned. A dialog its own buttons have closed is already hidden, so
        // only one left open is hidden here. whileModal stays set for the next dialog.
        view->EditorServices().runModal = [this](QDialog& dialog) {
            dialog.show();
            if (whileModal) whileModal();
            if (dialog.isVisible()) dialog.hide();
            return dialog.result();
        };
        panel.AfterLoad();
        view->resize(640, 520);
        return *view;
    }

    // Adds a report of the type through the Add menu and the prompt.
    void Add(const std::string& command, const std::string& name) {
        // Setting typed replaces the whole queue, dropping answers left from before. The click
        // goes through the menu and the prompt in turn, so both answers have to be ready first.
        menuChoice = command;
        typed = {name};
        view->cmdNew().click();
    }

    Names ListNames() const {
        Names names;
        for (int i = 0; i < view->lstA().count(); ++i) names.push_back(view->lstA().item(i)->text().toStdString());
        return names;
    }
    // A name missing from the list gives false as well, so a false result alone does not prove the
    // report is there. The match heeds case, which keeps "Alpha" and "alpha" apart.
    bool Checked(const std::string& name) const {
        const auto found = view->lstA().findItems(QString::fromStdString(name), Qt::MatchExactly);
        return !found.isEmpty() && found.front()->checkState() == Qt::Checked;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the name is printed so
    // that later failures can be traced back to the missing row.
    void Select(const std::string& name) {
        const auto found = view->lstA().findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name;
        view->lstA().setCurrentItem(found.front());
    }
    template <class W>
    W& Find(const char* name) const {
        // Searches the view's whole widget tree by object name, and the class has to fit as well.
        // The editors come and go with the selected report, so look a widget up again after
        // another report is shown.
        W* widget = view->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    std::string Stored() const { return panel.Control("txtReports_").Text(); }
    std::string Selected() const { return panel.Control("txtSelected_").Text(); }

    // The order of these members matters: table refers to ctx and settings, panel to table and
    // services, and view to panel. They are built from the top down and destroyed in reverse, so
    // the view is gone before the panel it shows.
    clsXmlSettings settings;
    MacroContext ctx;
    clsMacros table{ctx, settings};
    PanelServices services;
    ReportsSettingsPanel panel{table, services};
    std::unique_ptr<ReportsPanelView> view;
    test::MessageBoxCapture boxes;

    std::deque<std::optional<std::string>> typed;
    Names offered;
    std::string menuChoice;
    std::vector<std::vector<MenuChoice>> menus;
    int saves = 0;
    std::vector<std::int32_t> helpTopics;
    std::vector<TemplateEditRequest> edits;
    std::optional<std::string> editAnswer;
    std::function<void()> whileModal;
};

TEST_F(ReportsPanelViewTest, AnEmptyListHidesTheFrameAndAddProposesFreeNames) {
    ReportsPanelView& v = View();
    EXPECT_EQ(v.lstA().count(), 0);
    EXPECT_TRUE(v.frmRUC().isHidden());
    // With no report there is nothing to rename, duplicate or remove; only Add stays usable. Index
    // 0 of cmdRename is Rename and index 1 is Duplicate.
    EXPECT_FALSE(v.cmdRename(0).isEnabled() || v.cmdRename(1).isEnabled() || v.cmdDeleteReport().isEnabled());
    EXPECT_TRUE(v.cmdNew().isEnabled());
    EXPECT_TRUE(v.lblError().isHidden());

    // Closing the menu without a choice creates nothing and saves the working configuration.
    v.cmdNew().click();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 5u);
    EXPECT_EQ(menus[0][0], (MenuChoice{"Session Logs", "<$RLOG>"}));
    EXPECT_EQ(menus[0][4], (MenuChoice{"Output Pages Report", "<$RDOC>"}));
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(offered.empty());

    Add("<$RLOG>", "Session Logs");
    Add("<$RLOG>", "Session Logs_0");
    // The proposal starts from the type's caption and takes a number once that is in use: with
    // "Session Logs" in the list the next one offered is "Session Logs_0".
    EXPECT_EQ(offered.back(), "Report:Session Logs_0");
    EXPECT_EQ(ListNames(), (Names{"Session Logs", "Session Logs_0"}));
    EXPECT_TRUE(Checked("Session Logs_0"));
    EXPECT_FALSE(v.frmRUC().isHidden());
    EXPECT_EQ(v.frmRUC().FullTitle().toStdString(), "Session Logs_0  [Type:  Session Logs]");
    ASSERT_NE(v.Editor(), nullptr);
    EXPECT_EQ(v.Editor()->objectName().toStdString(), "rucLOG");
    // The selection text holds the checked names, each in double quotes with a space between them.
    // A new report is checked at once and so appears here without a further click.
    EXPECT_EQ(Selected(), "\"Session Logs\" \"Session Logs_0\"");

    // No to the replace question reopens the prompt with the first proposal.
    offered.clear();
    menuChoice = "<$RLOG>";
    typed = {"Session Logs", "Nightly"};
    boxes.AnswerWith(MsgAnswer::No);
    v.cmdNew().click();
    // Two prompts for one menu choice: "Session Logs" is taken and the replacement refused, then
    // "Nightly" is accepted. Both prompts propose "Session Logs_1", since the plain name and _0
    // exist; the refused name is not carried over as the proposal.
    EXPECT_EQ(offered, (Names{"Report:Session Logs_1", "Report:Session Logs_1"}));
    EXPECT_EQ(ListNames(), (Names{"Nightly", "Session Logs", "Session Logs_0"}));
    EXPECT_EQ(v.lstA().currentItem()->text().toStdString(), "Nightly");
    EXPECT_NE(Stored().find("name=\"Nightly\" type=\"$RLOG\""), std::string::npos);

    v.cmdRucHelp().click();
    EXPECT_EQ(helpTopics, (std::vector<std::int32_t>{80}));
}

TEST_F(ReportsPanelViewTest, RenameDuplicateAndRemoveThroughTheButtons) {
    ReportsPanelView& v = View();
    Add("<$RSES>", "beta");
    Add("<$RSES>", "Alpha");
    Add("<$RBCV>", "alpha");
    // Names that differ only in case are separate reports, yet sorting ignores case: "alpha"
    // stands next to "Alpha" and before "beta".
    EXPECT_EQ(ListNames(), (Names{"Alpha", "alpha", "beta"}));

    Select("beta");
    typed = {"Daily"};
    v.cmdRename(0).click();
    // A case-sensitive sort would put "Daily" before "alpha", as capitals come first; here the
    // renamed report lands after both.
    EXPECT_EQ(ListNames(), (Names{"Alpha", "alpha", "Daily"}));
    EXPECT_TRUE(Checked("Daily")) << "a renamed report keeps its check mark";

    offered.clear();
    typed = {"Copy of Daily"};
    v.cmdRename(1).click();
    EXPECT_EQ(offered, (Names{"Report:Copy of Daily"}));
    EXPECT_EQ(ListNames(), (Names{"Alpha", "alpha", "Copy of Daily", "Daily"}));
    EXPECT_EQ(v.lstA().currentItem()->text().toStdString(), "Copy of Daily");
    EXPECT_TRUE(Checked("Copy of Daily"));

    // Remove asks first; No (the default) keeps the report.
    Select("alpha");
    v.cmdDeleteReport().click();
    EXPECT_EQ(boxes.Texts().back(), "Do you want to remove the report 'alpha'?");
    EXPECT_EQ(ListNames().size(), 4u);
    boxes.AnswerWith(MsgAnswer::Yes);
    v.cmdDeleteReport().click();
    EXPECT_EQ(ListNames(), (Names{"Alpha", "Copy of Daily", "Daily"}));
    // The quotes belong to the searched text, and the search heeds case, so the "Alpha" still in
    // the selection does not count as a match.
    EXPECT_EQ(Selected().find("\"alpha\""), std::string::npos);

    // Unchecking writes the selection text.
    view->lstA().item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Selected().find("\"Alpha\""), std::string::npos);
}

// A report of an older project whose name the selection text cannot hold: ticked, it says why
// and its box goes back, so no report looks checked that never runs.
TEST_F(ReportsPanelViewTest, AReportTheSelectionCannotHoldStaysUnticked) {
    // The attribute stands in single quotes so that the name can contain double quotes, the very
    // characters the selection text puts around its names.
    View("<SvReports><Report name='Say \"hi\"' type='$RSES'/><Report name='Plain' type='$RSES'/></SvReports>",
         "\"Plain\"");
    // A loaded list keeps the order of the definitions; sorted by name, "Plain" would come first.
    // So row 0 below is the report with the quotes in its name.
    ASSERT_EQ(ListNames(), (Names{"Say \"hi\"", "Plain"}));
    view->lstA().item(0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(Checked("Say \"hi\""));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("Rename it to run it."), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Selected(), "\"Plain\"");
}

TEST_F(ReportsPanelViewTest, BarcodeReportingOffersThreeTypesAndHidesThePagesReports) {
    // SvReports writes both texts itself, so the view loads definitions in the form the program
    // stores. The pages report is among them, which shows that it is left out of the list rather
    // than absent from the text.
    SvReports reports;
    reports.NewReport("$RDOC", "Pages");
    reports.NewReport("$RSES", "Daily");
    // The settings have to be replaced before View() loads the panel. This document has one
    // profile, under Main, and no Doc section, unlike the one from the constructor.
    settings.doc = OpenXml("<Sortivo><Root><Main><Profile>104</Profile></Main></Root></Sortivo>");
    ReportsPanelView& v = View(reports.reportsText, reports.selectedText);
    EXPECT_EQ(ListNames(), (Names{"Daily"}));
    v.cmdNew().click();
    // Three entries instead of the five of the full menu. No choice was set, so the click only
    // records the menu and adds nothing.
    ASSERT_EQ(menus.back().size(), 3u);
    EXPECT_EQ(menus.back()[2].second, "<$RBCV>");
}

TEST_F(ReportsPanelViewTest, AnUnreadableDefinitionsTextIsAnErrorLineUntilAnEmptyListIsChosen) {
    // The text breaks off inside the Report tag, so it cannot be parsed, though a report name can
    // still be seen in it.
    const std::string broken = "<?xml version=\"1.0\"?><SvReports><Report name=\"a\"";
    ReportsPanelView& v = View(broken, "\"a\"");
    EXPECT_FALSE(v.lblError().isHidden());
    EXPECT_NE(v.lblError().text().toStdString().find("cannot be read"), std::string::npos);
    EXPECT_FALSE(v.cmdNew().isEnabled());
    // Saving normally writes the definitions back to the control. While they are unreadable the
    // text has to survive unchanged, or saving the settings would wipe out the user's reports.
    panel.BeforeSave();
    EXPECT_EQ(Stored(), broken) << "nothing written over it";
    // Starting with an empty list throws the old text away, so it asks first; the Yes has to be
    // ready before the click.
    boxes.AnswerWith(MsgAnswer::Yes);
    v.cmdStartEmpty().click();
    EXPECT_TRUE(v.lblError().isHidden());
    EXPECT_TRUE(v.cmdNew().isEnabled());
    EXPECT_EQ(Stored(), "");
}

TEST_F(ReportsPanelViewTest, TheSessionReportEditorFollowsItsRunner) {
    ReportsPanelView& v = View();
    Add("<$RSES>", "Daily");
    ASSERT_NE(v.Editor(), nullptr);
    // The runner is the object the editor's widgets write to, so the checks below see a change
    // without any saving. A cast to a reference throws if the editor belongs to another report
    // type.
    auto& runner = dynamic_cast<SessionReport&>(v.Editor()->Runner());
    auto& format = Find<QComboBox>("cmbBcpFormat");
    auto& header = Find<QCheckBox>("chkBcpHeader");
    auto& replace = Find<QLineEdit>("txtBcpReplace_");
    auto& fields = Find<QComboBox>("cmbFields");
    EXPECT_EQ(fields.count(), 6) << "the standard report's fields";
    EXPECT_TRUE(header.isEnabled());
    EXPECT_FALSE(replace.isEnabled());

    // The row is found by the format number stored with the item, not by its position, so a
    // reordered list does not disturb this step.
    format.setCurrentIndex(format.findData(101));
    EXPECT_EQ(runner.format, 101);
    EXPECT_FALSE(header.isEnabled()) << "XML has no header line";
    Find<QComboBox>("cmbBcpBinData").setCurrentIndex(4);
    EXPECT_EQ(runner.binaryFormat, 104);
    EXPECT_TRUE(replace.isEnabled());

    // Preset offers the standard report and saves the working configuration after.
    runner.fields = "fil#path";
    // The field list was written straight to the runner, past the widgets. Refresh brings them up
    // to date; without it the combo would still show the six standard fields and the preset would
    // have nothing to prove.
    v.Editor()->Refresh();
    EXPECT_EQ(fields.count(), 1);
    menuChoice = "PSTD";
    // Adding the report can save as well, so the count is taken just before the click and only the
    // difference is checked.
    const int before = saves;
    Find<QPushButton>("cmdBcpDefault").click();
    EXPECT_EQ(menus.back(), (std::vector<MenuChoice>{{"Standard report", "PSTD"}}));
    EXPECT_EQ(fields.count(), 6);
    EXPECT_EQ(saves, before + 1);

    // Edit hands the template to the name editor and takes the edited one back.
    editAnswer = "<OutputRoot>/Daily|<SessionID>|<DfltExt>";
    Find<QPushButton>("cmdBcpEdit").click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].caption, "File to save multiple barcodes values and information");
    EXPECT_EQ(edits[0].defaultExt, ".svs.xml");
    // The edited template is kept whole, with its three parts for folder, name and extension
    // divided by bars. It reaches both the runner and the text box.
    EXPECT_EQ(runner.fileName, *editAnswer);
    EXPECT_EQ(Find<QLineEdit>("txtBcpFile_").text().toStdString(), *editAnswer);

    // Another report shown stores the values into the definition.
    Add("<$RLOG>", "Log");
    Select("Daily");
    // The runner is fetched anew, because the editor of another report was shown in between. The
    // values can only have come back through the stored definition.
    auto& shown = dynamic_cast<SessionReport&>(v.Editor()->Runner());
    EXPECT_EQ(shown.format, 101);
    EXPECT_EQ(shown.fileName, *editAnswer);
}

TEST_F(ReportsPanelViewTest, ThePagesAndValueEditorsOfferTheirPresetsAndFolders) {
    ReportsPanelView& v = View();
    Add("<$RDOC>", "Pages");
    EXPECT_EQ(v.Editor()->objectName().toStdString(), "rucDOC");
    EXPECT_EQ(Find<QComboBox>("cmbFields").count(), 7) << "dip#fid and dip#did are not listed";
    menuChoice = "PDOC";
    Find<QPushButton>("cmdPagesDefault").click();
    EXPECT_EQ(menus.back().size(), 2u);
    EXPECT_EQ(dynamic_cast<PagesReport&>(v.Editor()->Runner()).fileName, "<OutputRoot>/Reports|<DocFile>|<DfltExt>");
    // The preset replaces the field list instead of adding to it: seven listed fields become four.
    EXPECT_EQ(Find<QComboBox>("cmbFields").count(), 4);
    Find<QComboBox>("cmbPagesFormat").setCurrentIndex(2);
    EXPECT_FALSE(Find<QCheckBox>("chkPagesHeader").isEnabled());

    Add("<$RIMP>", "Inputs");
    EXPECT_EQ(v.Editor()->objectName().toStdString(), "rucIMP");
    // The earlier choice was used up, so this menu closes without one and only what it offers is
    // checked.
    Find<QPushButton>("cmdPagesDefault").click();
    EXPECT_EQ(menus.back(), (std::vector<MenuChoice>{{"Session Inputs report", "SINP"}}));

    // The value files' Edit changes the folder only.
    Add("<$RBCV>", "Values");
    editAnswer = "<OutputRoot>/Values|ignored|.txt";
    Find<QPushButton>("cmdBcvEdit").click();
    EXPECT_EQ(edits.back().folderList.find("<InpFolder>") != std::string::npos, true);
    // Of the answer "<OutputRoot>/Values|ignored|.txt" only the part before the first bar is
    // taken. The name and the extension are dropped, and the file box keeps its own template, as
    // the next check shows.
    EXPECT_EQ(Find<QLineEdit>("txtBcvFolder_").text().toStdString(), "<OutputRoot>/Values");
    EXPECT_EQ(Find<QLineEdit>("txtBcvFile_").text().toStdString(), "<InpFile>.p<InpPage>_b<BarcodeNmb>.dat");
    Find<QComboBox>("cmbIfExists").setCurrentIndex(1);
    panel.BeforeSave();
    // The angle brackets of the macro are escaped in the stored XML, so the search has to use the
    // escaped form.
    EXPECT_NE(Stored().find("<FolderName>&lt;OutputRoot&gt;/Values</FolderName>"), std::string::npos) << Stored();
}

// The folder editors of the session logs and the value files give the name-template editor
// their default folder (for Default and "Default Folder") and the report's name (<ReportName>).
TEST_F(ReportsPanelViewTest, FolderEditorsGiveTheirDefaultAndTheReportsName) {
    View();
    Add("<$RLOG>", "Night logs");
    // No editAnswer is set in this test, so each click only records the request and leaves the
    // folder box alone.
    Find<QPushButton>("cmdLogEdit").click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].defaultTemplate, "<OutputRoot>/");
    EXPECT_EQ(edits[0].reportName, "Night logs");

    Add("<$RBCV>", "Values");
    Find<QPushButton>("cmdBcvEdit").click();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].defaultTemplate, "<InpFolder>/Reports");
    EXPECT_EQ(edits[1].reportName, "Values");

    // A renamed report is edited under its new name.
    typed = {"Barcode values"};
    view->cmdRename(0).click();
    // The report was not selected again after the rename; the editor already on show has to pass
    // on the new name.
    Find<QPushButton>("cmdBcvEdit").click();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[2].reportName, "Barcode values");
}

TEST_F(ReportsPanelViewTest, TheFieldSelectorAnswersOkOnlyForTheShowingClosedWithOk) {
    ReportsPanelView& v = View();
    Add("<$RDOC>", "Pages");
    // One selector window serves every showing, so bOk from an earlier OK would still be true
    // unless each showing starts it afresh. The two later showings below check this.
    frmFieldsSelector& selector = v.FieldsSelector();
    auto& runner = dynamic_cast<PagesReport&>(v.Editor()->Runner());
    // The field list is a text of group#field entries parted by spaces. These two come from
    // different groups, which lets the end result show which field moved where.
    runner.fields = "dpg#dpath dip#path";
    v.Editor()->Refresh();

    // Add the first available field before the selected second one, move it up, OK.
    whileModal = [&] {
        EXPECT_EQ(selector.windowTitle().toStdString(), "Select Fields");
        ASSERT_EQ(selector.lstS().count(), 2);
        EXPECT_FALSE(selector.cmdAdd().isEnabled());
        // The other group offers its fields but the one already chosen; F1 opens the window's help.
        selector.cmbGroup().setCurrentIndex(1);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand after each change of group.
        emit selector.cmbGroup().activated(1);
        const std::size_t dpgFields = GroupFields(selector.Model().Groups(), 1).size();
        ASSERT_EQ(static_cast<std::size_t>(selector.lstA().count()), dpgFields - 1);
        EXPECT_TRUE(selector.lstA().findItems(selector.lstS().item(0)->text(), Qt::MatchExactly).isEmpty());
        QTest::keyClick(&selector, Qt::Key_F1);
        EXPECT_EQ(helpTopics, (std::vector<std::int32_t>{62}));
        selector.cmbGroup().setCurrentIndex(0);
        emit selector.cmbGroup().activated(0);
        selector.lstA().item(0)->setSelected(true);
        EXPECT_TRUE(selector.cmdAdd().isEnabled());
        selector.lstS().item(1)->setSelected(true);
        // The list runs from dpath, path to dpath, new, path, as the added field goes in before
        // the selected row 1. Moving row 1 up gives new, dpath, path, and deleting row 2 leaves
        // new, dpath. The selection is cleared between steps so that each button acts on one row.
        selector.cmdAdd().click();
        ASSERT_EQ(selector.lstS().count(), 3);
        selector.lstS().clearSelection();
        selector.lstS().item(1)->setSelected(true);
        selector.cmdUp().click();
        selector.lstS().clearSelection();
        selector.lstS().item(2)->setSelected(true);
        selector.cmdDelete().click();
        selector.OKButton().click();
    };
    Find<QPushButton>("cmdPagesSelect").click();
    EXPECT_TRUE(selector.bOk);
    const std::string afterOk = runner.fields;
    // The new field comes from the dip group and now stands first, and dpath is last. Each entry
    // is written with a space before it, hence the leading blank in both checks.
    EXPECT_TRUE(afterOk.starts_with(" dip#")) << afterOk;
    EXPECT_TRUE(afterOk.ends_with(" dpg#dpath")) << afterOk;

    // Cancel after an earlier OK keeps the list.
    whileModal = [&] {
        selector.lstS().selectAll();
        // The chosen list in the window is emptied before Cancel, so an editor that read the
        // window without asking bOk would lose its fields.
        selector.cmdDelete().click();
        selector.CancelButton().click();
    };
    Find<QPushButton>("cmdPagesSelect").click();
    EXPECT_FALSE(selector.bOk);
    EXPECT_EQ(runner.fields, afterOk);
    // So does closing the window.
    whileModal = [&] { selector.close(); };
    Find<QPushButton>("cmdPagesSelect").click();
    EXPECT_EQ(runner.fields, afterOk);
}

using ScreensReportsPanelTest = ReportsPanelViewTest;

// The fixture under a second name gives these pictures a test suite of their own, which a test
// filter can pick or leave out.
TEST_F(ScreensReportsPanelTest, TheReportsPanelWithEachTypeAndTheFieldSelector) {
    ReportsPanelView& v = View();
    const std::pair<const char*, const char*> types[] = {{"<$RLOG>", "Session Logs"},
                                                         {"<$RSES>", "Daily Barcodes"},
                                                         {"<$RBCV>", "Barcode Value File"},
                                                         {"<$RIMP>", "Input Pages Report"},
                                                         {"<$RDOC>", "Output Pages Report"}};
    for (const auto& [command, name] : types) {
        Add(command, name);
        v.show();
        // Three characters from the fourth on name the picture: "<$RLOG>" gives "LOG", so the file
        // is reports-panel-LOG.
        EXPECT_TRUE(test::SaveScreenshot(v, "reports-panel-" + std::string(command).substr(3, 3)));
    }
    whileModal = [&] { EXPECT_TRUE(test::SaveScreenshot(v.FieldsSelector(), "reports-field-selector")); };
    // The loop ended with the pages report, whose editor is still shown and has this button.
    // Reordering the types would break the lookup.
    Find<QPushButton>("cmdPagesSelect").click();
}

}  // namespace
}  // namespace sv
