/*
 * Checks how the support settings are put together from two sources: the file in the program's
 * folder gives the values, and those saved in the user's settings replace them one by one. Each
 * test writes the shipped file into its own temporary folder, saves overrides where it needs them
 * and loads again, so a load must see what was saved just before.
 */
#include "foundation/InstallSettings.h"

#include "foundation/UserSettingsFile.h"
#include "foundation/UtilRegSettings.h"

#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace sv {
namespace {

class InstallSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The redirection comes before the path is asked for, so that the file removed is the one
        // in the test folders. Removing it keeps overrides saved by one test from reaching the
        // next.
        test::UseTestXdgFolders();
        QFile::remove(QString::fromStdString(UserSettingsFile(kRegOrganisation, gRegAppName())));
    }
    test::TempDir program_;
};

TEST_F(InstallSettingsTest, ShippedFileGivesTheValuesAndTheUserOverridesEach) {
    program_.Write(kInstallSettingsFile,
                   "[Support]\nSupportEmailAddress = help@maker.test \nSupportSmtpServer=mail.maker.test:2525\n"
                   "WebSiteAddress=https://maker.test/\n");
    InstallSettings shipped = LoadInstallSettings(program_.path());
    EXPECT_EQ(shipped.supportEmailAddress, "help@maker.test");
    EXPECT_EQ(shipped.supportSmtpServer, "mail.maker.test:2525");
    EXPECT_EQ(shipped.webSiteAddress, "https://maker.test/");

    // The user's value wins, also an empty one (switching automatic sending off); the others stay.
    SaveRegSetting(gRegAppName(), kInstallSettingsSection, "SupportEmailAddress", "me@home.test");
    SaveRegSetting(gRegAppName(), kInstallSettingsSection, "SupportSmtpServer", "");
    // The folder is given with a trailing slash this time and must lead to the same file.
    InstallSettings mine = LoadInstallSettings(program_.path() + "/");
    EXPECT_EQ(mine.supportEmailAddress, "me@home.test");
    // An override saved as empty differs from no override: falling back on empty would bring
    // mail.maker.test:2525 back.
    EXPECT_EQ(mine.supportSmtpServer, "");
    EXPECT_EQ(mine.webSiteAddress, "https://maker.test/");
}

TEST_F(InstallSettingsTest, BracketedIpv6ServersComeThroughTheFileAndTheOverrideUnchanged) {
    // Brackets also enclose section names, so a value that starts with one must still be read as a
    // value.
    program_.Write(kInstallSettingsFile, "[Support]\nSupportSmtpServer=[::1]:2525\n");
    EXPECT_EQ(LoadInstallSettings(program_.path()).supportSmtpServer, "[::1]:2525");
    SaveRegSetting(gRegAppName(), kInstallSettingsSection, "SupportSmtpServer", "[2001:db8::25]");
    EXPECT_EQ(LoadInstallSettings(program_.path()).supportSmtpServer, "[2001:db8::25]");
}

TEST_F(InstallSettingsTest, WithoutAFileOrWithTheShippedDefaultsEverythingIsEmpty) {
    InstallSettings none = LoadInstallSettings(program_.path());
    EXPECT_EQ(none.supportEmailAddress, "");
    EXPECT_EQ(none.supportSmtpServer, "");
    EXPECT_EQ(none.webSiteAddress, "");

    // Here the keys are present without values, and the comment line before the section must not
    // disturb the reading.
    program_.Write(kInstallSettingsFile, "; comment\n[Support]\nSupportEmailAddress=\nSupportSmtpServer=\n");
    EXPECT_EQ(LoadInstallSettings(program_.path()).supportEmailAddress, "");
}

}  // namespace
}  // namespace sv
