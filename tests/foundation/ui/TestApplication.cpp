#include "TestApplication.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace sv::test {

namespace {

class WidgetTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Before the first settings or widget of the process.
        configHome_ = std::make_unique<QTemporaryDir>();
        setenv("XDG_CONFIG_HOME", configHome_->path().toUtf8().constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override {
        app_.reset();
        configHome_.reset();
    }

    static std::string ConfigHomePath() { return configHome_->path().toStdString(); }

private:
    static inline std::unique_ptr<QTemporaryDir> configHome_;
    std::unique_ptr<QApplication> app_;
    int argc_ = 1;
    char name_[16] = "ui_tests";
    char* argv_[2] = {name_, nullptr};
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetTestEnvironment);

}  // namespace

std::string ConfigHome() {
    return WidgetTestEnvironment::ConfigHomePath();
}

}  // namespace sv::test
