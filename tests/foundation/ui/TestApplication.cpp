// The QApplication and the temporary XDG folders that every widget test of this program
// shares; both exist from before the first test until after the last.
#include "tests/support/XdgFolders.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace sv::test {

namespace {

class WidgetTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Before the first settings or widget of the process.
        UseTestXdgFolders();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
