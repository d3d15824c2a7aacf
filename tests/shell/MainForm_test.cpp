#include "shell/MainForm.h"

#include "engine/RunContext.h"

#include "panels/OptionPanelCatalogue.h"
#include "processing/SourceList.h"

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

}  // namespace
}  // namespace sv
