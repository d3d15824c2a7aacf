#include "reports/ReportsPanelModel.h"

#include "ReportsFixture.h"
#include "reports/SessionReport.h"
#include "support/MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <deque>

namespace sv::test {
namespace {

using Names = std::vector<std::string>;

class ReportsPanelModelTest : public ReportsTest {
protected:
    ReportsPanelModelTest() {
        model.askName = [this](const std::string& kind, const std::string& preset) -> std::optional<std::string> {
            offered.push_back(kind + ":" + preset);
            if (typed.empty()) return std::nullopt;
            std::optional<std::string> answer = typed.front();
            typed.pop_front();
            return answer;
        };
    }

    Names ListNames() const {
        Names names;
        for (const ReportListItem& item : model.Items()) names.push_back(item.name);
        return names;
    }
    bool Checked(const std::string& name) const {
        for (const ReportListItem& item : model.Items()) {
            if (item.name == name) return item.checked;
        }
        return false;
    }

    ReportsPanelModel model{table};
    std::deque<std::optional<std::string>> typed;  // the prompt's answers; nullopt cancels
    Names offered;                                 // what the prompt proposed
    MessageBoxCapture boxes;
};

TEST_F(ReportsPanelModelTest, NewReportsProposeFreeNamesAndAskBeforeReplacing) {
    EXPECT_TRUE(model.Items().empty());
    typed = {"Session Logs"};
    EXPECT_EQ(model.NewReport("<$RLOG>"), "Session Logs");
    typed = {"Session Logs_0"};
    model.NewReport("$RLOG");
    EXPECT_EQ(model.CurrentReport(), "Session Logs_0");
    EXPECT_EQ(model.FrameCaption(), "Session Logs_0  [Type:  Session Logs]");

    // The third proposal is _1; an empty answer and No to the replace question offer it again.
    offered.clear();
    typed = {"  ", "Session Logs", "Nightly"};
    boxes.AnswerWith(MsgAnswer::No);
    EXPECT_EQ(model.NewReport("$RLOG"), "Nightly");
    EXPECT_EQ(offered, (Names{"Report:Session Logs_1", "Report:Session Logs_1", "Report:Session Logs_1"}));
    EXPECT_EQ(boxes.Texts(), (Names{"Name can not be empty",
                                    "Report 'Session Logs' is already defined.\r\nDo you want to replace it?"}));
    EXPECT_TRUE(Checked("Nightly"));

    // Yes replaces the definition of that name by one of the new type.
    typed = {"Nightly"};
    boxes.AnswerWith(MsgAnswer::Yes);
    EXPECT_EQ(model.NewReport("$RSES"), "Nightly");
    EXPECT_EQ(model.reports.DefinitionType("Nightly"), "$RSES");
    EXPECT_EQ(ListNames(), (Names{"Nightly", "Session Logs", "Session Logs_0"}));

    // Cancel creates nothing and keeps the report shown.
    typed = {std::nullopt};
    EXPECT_EQ(model.NewReport("$RBCV"), "");
    EXPECT_EQ(model.CurrentReport(), "Nightly");
    EXPECT_EQ(ListNames().size(), 3u);
    EXPECT_EQ(model.NewReport("$RXXX"), "");
}

// The selection text lists names between double quotes: a name holding one, or beginning with
// "-", would not read back (and a quote would break the names after it).
TEST_F(ReportsPanelModelTest, NamesTheSelectionCannotHoldAreRefusedWithTheReason) {
    typed = {"Plain"};
    model.NewReport("$RSES");
    offered.clear();
    typed = {"Say \"hi\"", "-nightly", "Say hi"};
    EXPECT_EQ(model.NewReport("$RLOG"), "Say hi");
    EXPECT_EQ(offered, (Names{"Report:Session Logs", "Report:Say \"hi\"", "Report:-nightly"}))
        << "the refused name is offered to be mended";
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0],
              "Name can not contain a double quote (\"): the reports to run are listed by name between double "
              "quotes");
    EXPECT_EQ(boxes.Texts()[1], "Name can not begin with \"-\": the list of reports to run would skip it");
    typed = {"Copy \"1\"", std::nullopt};
    EXPECT_EQ(model.Duplicate("Plain"), "");
    EXPECT_EQ(model.reports.SelectedNames(), (Names{"Plain", "Say hi"}));
    typed = {"-Plain", "\"Plain\"", std::nullopt};
    EXPECT_EQ(model.Rename("Plain"), "");
    EXPECT_EQ(boxes.Texts().size(), 5u) << "each refused with its reason";
    EXPECT_EQ(ListNames(), (Names{"Plain", "Say hi"}));

    // A definition that has such a name already (an older project) is left out of the selection
    // text, so every other checked report still runs.
    model.reports.NewReport("$RBCV", "Old \"quoted\"");
    model.SetChecked("Plain", false);
    model.SetChecked("Plain", true);
    EXPECT_EQ(model.reports.selectedText, "\"Say hi\" \"Plain\"");
    EXPECT_EQ(model.reports.SelectedNames(), (Names{"Say hi", "Plain"}));

    // Ticked, it says why it cannot run and stays unticked, instead of looking checked and never
    // running.
    boxes.Clear();
    EXPECT_FALSE(model.SetChecked("Old \"quoted\"", true));
    EXPECT_FALSE(Checked("Old \"quoted\""));
    EXPECT_EQ(boxes.Texts(), (Names{"Report 'Old \"quoted\"' can not be checked.\nName can not contain a double quote "
                                    "(\"): the reports to run are listed by name between double quotes.\nRename it "
                                    "to run it."}));
    EXPECT_TRUE(model.SetChecked("Old \"quoted\"", false));
    EXPECT_TRUE(model.SetChecked("Plain", false));
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(ReportsPanelModelTest, RenameKeepsTheCheckAndAsksBeforeTakingAnotherName) {
    model.reports.NewReport("$RSES", "Daily");
    model.reports.NewReport("$RLOG", "Log");
    model.reports.NewReport("$RBCV", "Values");
    model.SetChecked("Log", false);

    typed = {"Weekly"};
    EXPECT_EQ(model.Rename("Daily"), "Weekly");
    EXPECT_TRUE(Checked("Weekly"));
    EXPECT_EQ(model.reports.SelectedNames(), (Names{"Weekly", "Values"})) << "keeps its place in the run order";
    EXPECT_EQ(model.CurrentReport(), "Weekly");

    // The same name, an empty answer then Cancel, change nothing.
    typed = {"Weekly"};
    EXPECT_EQ(model.Rename("Weekly"), "");
    typed = {"", std::nullopt};
    EXPECT_EQ(model.Rename("Weekly"), "");

    // Another definition's name: No asks again, Yes replaces it.
    typed = {"Log", "Log"};
    boxes.AnswerWith(MsgAnswer::No);
    EXPECT_EQ(model.Rename("Values"), "");
    EXPECT_EQ(offered.back(), "Report:Values");
    typed = {"Log"};
    boxes.AnswerWith(MsgAnswer::Yes);
    EXPECT_EQ(model.Rename("Values"), "Log");
    EXPECT_EQ(ListNames(), (Names{"Log", "Weekly"}));
    EXPECT_EQ(model.reports.DefinitionType("Log"), "$RBCV");
    EXPECT_TRUE(Checked("Log"));

    // Duplicate proposes "Copy of" and checks the copy.
    offered.clear();
    typed = {"Copy of Weekly"};
    EXPECT_EQ(model.Duplicate("Weekly"), "Copy of Weekly");
    EXPECT_EQ(offered, (Names{"Report:Copy of Weekly"}));
    EXPECT_EQ(ListNames(), (Names{"Copy of Weekly", "Log", "Weekly"}));
    EXPECT_TRUE(Checked("Copy of Weekly"));
}

TEST_F(ReportsPanelModelTest, RemoveAsksWithNoAsTheDefault) {
    model.reports.NewReport("$RSES", "Daily");
    model.ShowReport("Daily");
    EXPECT_FALSE(model.Remove("Daily")) << "the default answer is No";
    EXPECT_EQ(boxes.Texts(), (Names{"Do you want to remove the report 'Daily'?"}));
    ASSERT_EQ(boxes.Requests()[0].defaultAnswer, MsgAnswer::No);
    boxes.AnswerWith(MsgAnswer::Yes);
    EXPECT_TRUE(model.Remove("Daily"));
    EXPECT_TRUE(model.Items().empty());
    EXPECT_EQ(model.Shown(), nullptr);
    EXPECT_EQ(model.reports.selectedText, "");
}

TEST_F(ReportsPanelModelTest, TheShownRunnerIsStoredBeforeAnotherIsShownButNotOverALoadedProject) {
    model.reports.NewReport("$RSES", "Daily");
    model.reports.NewReport("$RLOG", "Log");
    model.ShowReport("Daily");
    auto* shown = dynamic_cast<SessionReport*>(model.Shown());
    ASSERT_NE(shown, nullptr);
    shown->format = 103;
    model.ShowReport("Log");
    EXPECT_EQ(dynamic_cast<SessionReport&>(*model.reports.CreateRunner("Daily")).format, 103);

    // A project load: its definitions replace the texts, and the runner shown before (with the
    // other project's values) is dropped; the remembered name is shown again when it exists.
    model.ShowReport("Daily");
    dynamic_cast<SessionReport&>(*model.Shown()).format = 101;
    SvReports loaded;
    loaded.NewReport("$RSES", "Daily");
    model.Reload(loaded.reportsText, loaded.selectedText);
    EXPECT_EQ(model.CurrentReport(), "Daily");
    EXPECT_EQ(dynamic_cast<SessionReport&>(*model.Shown()).format, 102);
    model.StoreShownReport();
    EXPECT_EQ(dynamic_cast<SessionReport&>(*model.reports.CreateRunner("Daily")).format, 102);

    model.Reload("", "");
    EXPECT_EQ(model.Shown(), nullptr);
    EXPECT_EQ(model.CurrentReport(), "");
}

TEST_F(ReportsPanelModelTest, BarcodeReportingOffersThreeTypesAndHidesPagesReports) {
    model.reports.NewReport("$RDOC", "Pages");
    model.reports.NewReport("$RSES", "Daily");
    EXPECT_EQ(model.AddTypes().size(), 5u);
    EXPECT_EQ(model.DefaultName("$RDOC"), "Output Pages Report");
    model.documentProcessing = false;
    EXPECT_EQ(model.AddTypes(), (Names{"$RLOG", "$RSES", "$RBCV"}));
    EXPECT_EQ(ListNames(), (Names{"Daily"}));
    model.SetChecked("Daily", false);
    EXPECT_EQ(model.reports.SelectedNames(), (Names{"Pages"})) << "a hidden report keeps its check";
}

TEST_F(ReportsPanelModelTest, UnreadableDefinitionsAreKeptUntilTheUserStartsAnEmptyList) {
    const std::string broken = "<?xml version=\"1.0\"?><SvReports><Report name=\"a\"";
    model.Reload(broken, "\"a\"");
    EXPECT_NE(model.LoadError(), "");
    EXPECT_TRUE(model.Items().empty());
    EXPECT_FALSE(model.ItemCommandsEnabled(true));
    typed = {"Fresh"};
    EXPECT_EQ(model.NewReport("$RLOG"), "");
    EXPECT_TRUE(offered.empty()) << "not even asked";
    model.SetChecked("a", false);
    model.StoreShownReport();
    EXPECT_EQ(model.reports.reportsText, broken);
    EXPECT_EQ(model.reports.selectedText, "\"a\"");

    EXPECT_FALSE(model.StartEmptyList()) << "No is the default";
    EXPECT_EQ(model.reports.reportsText, broken);
    boxes.AnswerWith(MsgAnswer::Yes);
    EXPECT_TRUE(model.StartEmptyList());
    EXPECT_EQ(model.LoadError(), "");
    EXPECT_EQ(model.NewReport("$RLOG"), "Fresh");
}

}  // namespace
}  // namespace sv::test
