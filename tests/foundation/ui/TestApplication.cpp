// The QApplication and the temporary XDG folders that every widget test of this program
// shares; both exist from before the first test until after the last.
#include "tests/support/XdgFolders.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace sv::test {

namespace {

class WidgetTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Before the first settings or widget of the process.
        const XdgFolders& folders = UseTestXdgFolders();
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform == nullptr || std::string(platform) == "offscreen") {
            // Without a display the windows open on a screen of the smallest size the program is
            // made for, so that what fits a screen fits here as it fits there.
            const std::string config = folders.config + "/offscreen-screen.json";
            std::ofstream(config) << "{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": 1024, "
                                     "\"height\": 768, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
            setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        }
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
    int argc_ = 1;
    char name_[16] = "ui_tests";
    char* argv_[2] = {name_, nullptr};
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetTestEnvironment);

}  // namespace

}  // namespace sv::test
