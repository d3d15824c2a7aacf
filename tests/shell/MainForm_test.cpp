#include "shell/MainForm.h"

#include "engine/RunContext.h"

#include "panels/OptionPanelCatalogue.h"
#include "panels/oucBarcodeDocs.h"
#include "processing/SourceList.h"
#include "reports/SessionReport.h"
#include "shell/ReportsSettingsPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sv {
namespace {

using ::testing::ElementsAre;

class NoSession : public ISessionRunner {
public:
    void BuildSources() override {}
    void DoExec(bool) override {}
};

TEST(MainForm, LoadsItsPanelsOnceInTheirOrderAndPreparesTheGoal) {
    NoSession session;
    clsXmlSettings settings;
    RunContext run(settings);
    MainForm form(run, session);
    int statusWrites = 0;
    form.commands.hooks.writeServiceStatus = [&](const std::string& command, const std::string&) {
        EXPECT_EQ(command, "status");
        ++statusWrites;
    };
    form.Load();
    form.Load();  // a second load of the window does nothing

    std::vector<std::string> keys;
    for (const auto& entry : form.forms.Entries()) keys.push_back(entry->Key);
    // The Status panel comes ninth (the configure-only mode has none); the Reports panel keeps its settings.
    EXPECT_THAT(keys, ElementsAre(kInputPanelKey, kProfilePanelKey, kBarcodeDocsPanelKey, kBarcodeFlagsPanelKey,
                                  kBarcodeReadPanelKey, kOutputPanelKey, kReportsPanelKey, kScriptsPanelKey,
                                  kStatusPanelKey));
    EXPECT_EQ(statusWrites, 1);
    EXPECT_TRUE(form.commands.toolbarsLoaded);

    // The goal combo starts at document processing, and the rebuilt project holds every group.
    form.project.SaveConfigLocal();
    EXPECT_EQ(settings.GetInteger("Main\\Profile", 0), 105);
    ASSERT_NE(form.InputSource(), nullptr);
    form.InputSource()->SetSourceText("\"/scans/a b\" ");
    form.project.SaveConfigLocal();
    EXPECT_EQ(settings.GetString("Input\\Source", ""), "\"/scans/a b\" ");
}

// A field rename rewrites the report definitions through the Reports panel: the report being
// edited keeps its edits not yet stored and shows the new macro, and the rebuilt project holds it.
TEST(MainForm, AFieldRenameReachesTheReportBeingEdited) {
    NoSession session;
    clsXmlSettings settings;
    RunContext run(settings);
    MainForm form(run, session);
    form.Load();
    auto* reports = form.PanelOf<ReportsSettingsPanel>(kReportsPanelKey);
    auto* docs = form.PanelOf<oucBarcodeDocs>(kBarcodeDocsPanelKey);
    ASSERT_TRUE(reports != nullptr && docs != nullptr);
    ReportsPanelModel& model = reports->Model();
    ASSERT_TRUE(model.reports.NewReport("$RSES", "Daily"));
    reports->Commit();
    model.ShowReport("Daily");
    auto& shown = dynamic_cast<SessionReport&>(*model.Shown());
    shown.fileName = "/r|<BcValue1-Acct>|.csv";  // typed, not yet stored
    shown.fields = "fil#path";

    std::vector<std::string> answers = {"Account", "Acct"};
    form.panelServices.askName = [&answers](const std::string&, const std::string&) -> std::optional<std::string> {
        if (answers.empty()) return std::nullopt;
        std::string answer = answers.back();
        answers.pop_back();
        return answer;
    };
    eucBcNameCombo& names = docs->Barcode1().NamesCtrl();
    names.Add();
    names.Rename();
    ASSERT_EQ(names.Names(), std::vector<std::string>{"Account"});

    auto& again = dynamic_cast<SessionReport&>(*model.Shown());
    EXPECT_EQ(again.fileName, "/r|<BcValue1-Account>|.csv");
    EXPECT_EQ(again.fields, "fil#path");
    form.project.SaveConfigLocal();
    const SvReports stored = SvReports::FromSettings(ProjectSettings::Load(settings).reports);
    EXPECT_EQ(dynamic_cast<SessionReport&>(*stored.CreateRunner("Daily")).fileName, "/r|<BcValue1-Account>|.csv");
}

}  // namespace
}  // namespace sv
