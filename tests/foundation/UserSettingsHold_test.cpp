// A settings file the program cannot read faithfully is neither read nor written over, and a hold
// says it once with the reason; so is a write that fails. Every check of the file is made without
// waiting on it (a FIFO in its place would hold the program for ever).
#include "foundation/UserSettingsHold.h"

#include "foundation/UserSettingsFile.h"
#include "foundation/UtilRegSettings.h"

#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <QSettings>

#include <memory>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;

std::string SettingsFolder() { return test::UseTestXdgFolders().config + "/Koreth"; }

// What a hold said, line by line.
struct SaidLines {
    std::vector<std::string> lines;
    UserSettingsHold::Said Sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(UserSettingsHold, AFileThatCannotBeReadIsNeitherReadNorWrittenAndSaidOnce) {
    fs::create_directories(SettingsFolder());
    struct Case {
        const char* app;
        std::string why;
        std::function<void(const std::string& path)> make;
    };
    const auto write = [](std::string content) {
        return [content](const std::string& path) { test::WriteText(path, content); };
    };
    const std::vector<Case> cases = {
        {"FifoApp", "not a regular file", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"FolderApp", "not a regular file", [](const std::string& path) { fs::create_directory(path); }},
        {"BinaryApp", "not a settings file (it holds bytes that are no text)", write(std::string("[a]\nk=\0\x01\xff", 9))},
        {"ProseApp", "not a settings file (line 3 is no section, value or comment)", write("[a]\r\nk=v\r\nsome words\r\n")},
        {"SectionApp", "not a settings file (line 1 is no section, value or comment)", write("[a\nk=v\n")},
        {"LargeApp", "larger than 16 MB", write("[a]\nk=" + std::string(kMaxSettingsFileBytes, 'v') + "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        const std::string path = UserSettingsFile(kRegOrganisation, c.app);
        c.make(path);
        const auto before = fs::status(path).type();
        const std::string bytes = fs::is_regular_file(path) ? test::ReadText(path) : "";
        SaidLines said;
        {
            UserSettingsHold hold(kRegOrganisation, c.app);
            EXPECT_EQ(GetRegSetting(c.app, "a", "k", "default"), "default");
            hold.SayTo(said.Sink());  // what was found before is said now
            SaveRegSetting(c.app, "a", "k", "new");
            SaveRegSettings(c.app, "a", {{"k", "newer"}, {"l", "newest"}});
            EXPECT_EQ(GetRegSetting(c.app, "a", "k", "default"), "default");
        }
        EXPECT_EQ(said.lines, std::vector<std::string>{"The settings file cannot be read: " + path + ": " + c.why +
                                                       "; the defaults are used, and nothing is saved to it"});
        EXPECT_EQ(fs::status(path).type(), before);
        if (!bytes.empty()) EXPECT_EQ(test::ReadText(path), bytes);
    }
}

// The same file read faithfully: comments, blank lines, a value going on in the next line, and
// names of any letter case.
TEST(UserSettingsHold, AnOrdinaryFileIsReadWhole) {
    EXPECT_EQ(SettingsTextProblem("\xEF\xBB\xBF; made by hand\n\n[Configuration]\n  txtA_ = 1 \nlong=a\\\ngoes on\n[b/c]\n"), "");
    fs::create_directories(SettingsFolder());
    test::WriteText(UserSettingsFile(kRegOrganisation, "HandApp"), "; by hand\r\n[Configuration]\r\ntxta_=5\r\n");
    SaidLines said;
    UserSettingsHold hold(kRegOrganisation, "HandApp");
    hold.SayTo(said.Sink());
    EXPECT_EQ(GetRegSetting("HandApp", "Configuration", "txtA_", ""), "5");
    SaveRegSetting("HandApp", "Configuration", "txtB_", "6");
    EXPECT_EQ(GetRegSetting("HandApp", "configuration", "TXTB_", ""), "6");
    EXPECT_TRUE(said.lines.empty());
}

// The hold's index finds the key, and the key to write, that going through the file's names does,
// whatever the letter case asked and however many spellings the file has.
TEST(UserSettingsHold, TheIndexFindsTheKeysTheFilesNamesGive) {
    fs::create_directories(SettingsFolder());
    test::WriteText(UserSettingsFile(kRegOrganisation, "IndexApp"),
                    "[Configuration]\nTxtA_=1\ntxta_=2\nb=3\n[configuration]\nTXTA_=4\nc=5\n[Recent%20Files]\nMRU%201=x\n"
                    "[x]\ny\\Z=6\n[X]\nY\\w=7\n");
    const std::vector<std::vector<std::string>> paths = {
        {"Configuration", "txta_"}, {"configuration", "txtA_"}, {"CONFIGURATION", "TXTA_"}, {"configuration", "B"},
        {"Configuration", "c"},     {"recent files", "mru 1"},   {"Recent Files", "MRU 2"},  {"x", "Y", "z"},
        {"X", "y", "W"},            {"x", "y", "new"},           {"new", "key"},            {"Configuration", "new"}};
    UserSettingsHold hold(kRegOrganisation, "IndexApp");
    ASSERT_EQ(hold.Problem(UserSettingsFile(kRegOrganisation, "IndexApp")), "");
    const std::unique_ptr<QSettings> settings = OpenUserSettings(kRegOrganisation, "IndexApp");
    for (const auto& path : paths) {
        SCOPED_TRACE(path.back());
        QString indexed;
        ASSERT_TRUE(hold.FindKey(*settings, path, indexed));
        EXPECT_EQ(indexed, FindSettingsKey(*settings, path));
        ASSERT_TRUE(hold.KeyToWrite(*settings, path, indexed));
        EXPECT_EQ(indexed, SettingsKeyToWrite(*settings, path));
    }
}

// A write the system refuses (a file its user may not write) is said once with the system's
// reason, and the file stays as it was.
TEST(UserSettingsHold, AWriteThatFailsIsSaidOnceWithItsReason) {
    fs::create_directories(SettingsFolder());
    const std::string path = UserSettingsFile(kRegOrganisation, "LockedApp");
    test::WriteText(path, "[a]\nk=old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const test::PermissionBitsHold bits;
    const test::FolderMode folder(SettingsFolder(), 0555);
    SaidLines said;
    UserSettingsHold hold(kRegOrganisation, "LockedApp");
    hold.SayTo(said.Sink());
    EXPECT_EQ(GetRegSetting("LockedApp", "a", "k", ""), "old");
    SaveRegSetting("LockedApp", "a", "k", "new");
    SaveRegSetting("LockedApp", "a", "l", "new");
    if (said.lines.empty() && test::ReadText(path) != "[a]\nk=old\n") GTEST_SKIP() << "permissions cannot be made to hold here";
    EXPECT_EQ(said.lines, std::vector<std::string>{"The settings cannot be saved to " + path + ": Permission denied"});
    EXPECT_EQ(test::ReadText(path), "[a]\nk=old\n");
}

}  // namespace
}  // namespace sv
