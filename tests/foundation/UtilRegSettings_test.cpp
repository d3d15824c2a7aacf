/*
 * Checks the registry-style settings functions, which keep their values in INI files, one per
 * application. Tests write through the functions and read back, or place a file in the folder
 * first, as an older version or a user might have left it, and then read it through the functions.
 * Application, section and value names ignore letter case, and files that differ only in the
 * spelling of the application name are merged at first use. The fixture removes nothing between
 * tests, so the tests use different application names to stay independent.
 */
#include "foundation/UtilRegSettings.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UserSettingsFile.h"

#include "tests/support/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sv {
namespace {

// The user's settings live in the test program's temporary XDG folders.
std::string ConfigHome() {
    // The path comes from the call that sets up the test folders, so it cannot point to the real
    // configuration, whichever test asks first.
    return test::UseTestXdgFolders().config;
}

class RegSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { test::UseTestXdgFolders(); }

    // Goes through the function under test for the path, so it follows its rule for letter case.
    // FolderFile does not, which is what lets a test create a file in another spelling.
    static std::string IniPath(const std::string& app) {
        return UserSettingsFile(kRegOrganisation, app);
    }
    // A file of the settings folder by its own name, whatever the application names it serves.
    static std::string FolderFile(const std::string& name) {
        return ConfigHome() + "/Koreth/" + name;
    }
    static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

    // Writes an INI file as another program or the user would.
    static void WriteFile(const std::string& path, const std::string& content) {
        // The stream would not create the folder, and a test may place its file before anything
        // has been saved. An existing folder is fine.
        QDir().mkpath(QString::fromStdString(ConfigHome() + "/Koreth"));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    static void WriteIni(const std::string& app, const std::string& content) { WriteFile(IniPath(app), content); }
};

TEST_F(RegSettingsTest, ValuesRoundTripThroughTheUsersIniFile) {
    // Asked before anything is saved: a missing file gives the default and is no error.
    EXPECT_EQ(GetRegSetting("RoundTrip", "Configuration", "txtName_", "dflt"), "dflt");

    // These values collide with something on the way: line breaks, quotes, commas and semicolons
    // with the INI format, "$" with the expansion on reading, "@@@" with the mark of coded text.
    // An empty value must come back empty and not as the default.
    const std::vector<std::string> values = {"abc", "", "with blank", "line\r\nbreak", "$HOME and $$", "ÄÖü", "@@@x",
                                             "a,b", "\"quoted\"", ";semi#hash"};
    // Everything is written before anything is read, so a value that damaged its neighbour in the
    // file would show.
    for (std::size_t i = 0; i < values.size(); ++i) {
        SaveRegSetting("RoundTrip", "Configuration", "v" + std::to_string(i), values[i]);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(GetRegSetting("RoundTrip", "Configuration", "v" + std::to_string(i), "dflt"), values[i]) << i;
    }
    // Values are kept per application and per section.
    EXPECT_EQ(GetRegSetting("RoundTrip", "Other", "v0", "dflt"), "dflt");
    EXPECT_EQ(GetRegSetting("Elsewhere", "Configuration", "v0", "dflt"), "dflt");

    // Opens the file directly to show that the section really is a group in it, and not just
    // something the functions remember.
    QSettings file(QString::fromStdString(IniPath("RoundTrip")), QSettings::IniFormat);
    EXPECT_TRUE(file.childGroups().contains("Configuration"));
    // Blanks are allowed in section and value names.
    SaveRegSetting("RoundTrip", "Recent Files", "MRU 1", "/p/a.svp");
    EXPECT_EQ(GetRegSetting("RoundTrip", "Recent Files", "MRU 1", ""), "/p/a.svp");
}

// Application names are case-insensitive keys: the product name and the executable's name in
// another letter case are one application with one file. Files that other spellings left (older
// versions kept the recent projects in "Sortivo.ini" beside the preferences in "sortivo.ini") are
// read once into it and set aside.
TEST_F(RegSettingsTest, EverySpellingOfAnApplicationNameSharesOneFile) {
    // Three files whose names differ only in letter case, so the test needs a file system that
    // keeps them apart. The one in lower case is the file that stays.
    WriteFile(FolderFile("spelled.ini"), "[Configuration]\ntxtMonitorAge_=7\nshared=main\n");
    WriteFile(FolderFile("Spelled.ini"),
              "[Recent%20Files]\nMRU 1=/p/a.svp\n[Support]\nSupportEmailAddress=me@home.test\n"
              "[Configuration]\nshared=old\nadded=1\n");
    WriteFile(FolderFile("SPELLED.ini"), "[Configuration]\nshouted=2\n");

    // The first spelling sets off the merge, and the other three must then find the same values in
    // the merged file.
    for (const char* app : {"Spelled", "spelled", "SPELLED", "sPeLLeD"}) {
        SCOPED_TRACE(app);
        EXPECT_EQ(IniPath(app), FolderFile("spelled.ini"));
        EXPECT_EQ(GetRegSetting(app, "Configuration", "txtMonitorAge_", ""), "7");
        EXPECT_EQ(GetRegSetting(app, "Recent Files", "MRU 1", ""), "/p/a.svp");
        EXPECT_EQ(GetRegSetting(app, "Support", "SupportEmailAddress", ""), "me@home.test");
        EXPECT_EQ(GetRegSetting(app, "Configuration", "added", ""), "1");
        EXPECT_EQ(GetRegSetting(app, "Configuration", "shouted", ""), "2");
        // The file's own value wins over one of another spelling.
        EXPECT_EQ(GetRegSetting(app, "Configuration", "shared", ""), "main");
    }
    // Read once: set aside, not lost.
    EXPECT_FALSE(Exists(FolderFile("Spelled.ini")));
    // If the old files stayed under their names, they would be merged again later and could bring
    // back values that were removed since.
    EXPECT_FALSE(Exists(FolderFile("SPELLED.ini")));
    EXPECT_TRUE(Exists(FolderFile("Spelled.ini.merged")));
    EXPECT_TRUE(Exists(FolderFile("SPELLED.ini.merged")));

    // A save under the mixed spelling goes to the lower-case file as well and must not create
    // Spelled.ini anew, which the last check confirms.
    SaveRegSetting("Spelled", "Recent Files", "MRU 1", "/p/b.svp");
    EXPECT_EQ(GetRegSetting("spelled", "Recent Files", "MRU 1", ""), "/p/b.svp");
    EXPECT_FALSE(Exists(FolderFile("Spelled.ini")));
}

// Section and value names are case-insensitive too: a value the user wrote in another letter case
// is found, and writing it again changes it where it stands instead of adding a second spelling.
TEST_F(RegSettingsTest, SectionAndValueNamesAreFoundInAnyLetterCase) {
    // [Support] and [support] stand side by side in one file. QSettings treats them as two groups,
    // so a lookup has to search both.
    WriteIni("Cased", "[configuration]\ntxtmonitorage_=7\n[RECENT%20FILES]\nmru 1=/p/a.svp\n"
                      "[Support]\nSupportEmailAddress=me@home.test\n[support]\nWebSiteAddress=https://maker.test/\n");
    // A file of another spelling read into it adds only what it lacks in any letter case, into its
    // sections as it spells them.
    WriteFile(FolderFile("CASED.ini"), "[CONFIGURATION]\nTXTMONITORAGE_=old\nFromOld=1\n");
    // In the expected values, "7" and not "old" shows that the merge left the existing entry alone
    // despite its other spelling, while FromOld was missing and was taken over.
    const struct {
        const char* section;
        const char* name;
        const char* expected;
    } cases[] = {
        {"Configuration", "txtMonitorAge_", "7"},
        {"configuration", "TXTMONITORAGE_", "7"},
        {"Recent Files", "MRU 1", "/p/a.svp"},
        {"Support", "supportemailaddress", "me@home.test"},
        {"Support", "WebSiteAddress", "https://maker.test/"},  // in the section's other spelling
        {"SUPPORT", "websiteaddress", "https://maker.test/"},
        {"Configuration", "fromold", "1"},
        {"Configuration", "absent", "dflt"},
        {"Nowhere", "txtMonitorAge_", "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRegSetting("Cased", c.section, c.name, "dflt"), c.expected) << c.section << "/" << c.name;
    }
    const std::string key = RegSectionKey("Cased", "CONFIGURATION");
    EXPECT_TRUE(RegValueExists(RegRoot::LocalMachine, key, "TxtMonitorAge_", RegAccess::Read));

    // The names are spelled differently from those in the file, so a plain write would create a
    // second entry beside the old one and later reads would depend on which is found first.
    SaveRegSetting("Cased", "Configuration", "txtMonitorAge_", "9");
    SaveRegSetting("Cased", "Recent Files", "MRU 1", "/p/b.svp");
    SaveRegSetting("Cased", "Configuration", "added", "1");
    EXPECT_EQ(GetRegSetting("Cased", "CONFIGURATION", "TXTMONITORAGE_", ""), "9");
    EXPECT_EQ(GetRegSetting("Cased", "recent files", "mru 1", ""), "/p/b.svp");
    const QSettings file(QString::fromStdString(IniPath("Cased")), QSettings::IniFormat);
    // The exact list proves that there are no duplicates: "txtmonitorage_" and "mru 1" keep the
    // spelling of the file, and the new "added" went into the existing section "configuration".
    // Capitals sort before small letters, hence the order.
    EXPECT_EQ(file.allKeys(), QStringList({"RECENT FILES/mru 1", "Support/SupportEmailAddress", "configuration/FromOld",
                                           "configuration/added", "configuration/txtmonitorage_",
                                           "support/WebSiteAddress"}));
}

TEST_F(RegSettingsTest, AnotherSpellingAloneBecomesTheFileAndIsKeptWhenItCannotBe) {
    // A name taken by an earlier set-aside file gets a number.
    WriteFile(FolderFile("Lone.ini"), "[Support]\nWebSiteAddress=https://maker.test/\n");
    // Takes the name the set-aside file would normally get. It must keep its content, so the next
    // one is called "Lone.ini.merged.2".
    WriteFile(FolderFile("Lone.ini.merged"), "earlier");
    EXPECT_EQ(GetRegSetting("Lone", "Support", "WebSiteAddress", ""), "https://maker.test/");
    EXPECT_TRUE(Exists(IniPath("Lone")));
    EXPECT_TRUE(Exists(FolderFile("Lone.ini.merged.2")));
    std::ifstream earlier(FolderFile("Lone.ini.merged"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");

    // The file cannot be written (a folder stands in its place): the other spelling stays.
    QDir().mkpath(QString::fromStdString(IniPath("Stuck")));
    WriteFile(FolderFile("Stuck.ini"), "[Support]\nWebSiteAddress=https://maker.test/\n");
    // The value is not served from the old file in the meantime; the caller gets the default.
    // Nothing is lost, because the old file keeps its name and the merge can be tried again.
    EXPECT_EQ(GetRegSetting("Stuck", "Support", "WebSiteAddress", "dflt"), "dflt");
    EXPECT_TRUE(Exists(FolderFile("Stuck.ini")));
    EXPECT_FALSE(Exists(FolderFile("Stuck.ini.merged")));
}

TEST_F(RegSettingsTest, ValuesWrittenByOthersAreExpandedAndTyped) {
    // Sets one variable and makes sure the other is absent, so that the result does not depend on
    // the environment of the test run.
    setenv("SV_REG_TEST_DIR", "/data/scans", 1);
    unsetenv("SV_REG_TEST_UNSET");
    WriteIni("Foreign",
             "[Configuration]\n"
             "plain=abc\n"
             "expand=$SV_REG_TEST_DIR/in\n"
             "braced=${SV_REG_TEST_DIR}x\n"
             "unset=$SV_REG_TEST_UNSET/${SV_REG_TEST_UNSET}\n"
             "dollar=5$$ and $ and $1\n"
             "number=42\n"
             "binary=@ByteArray(\\x1\\x2)\n"
             "list=a, b\n");
    // A known variable is replaced in both forms, $NAME and ${NAME}, while an unknown one stays as
    // written and does not become empty. "$$" gives one "$", and a "$" before a blank or a digit
    // is left alone. "@ByteArray(...)" is how QSettings marks binary data, and an unquoted comma
    // makes it read a list.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"plain", "abc"},
        {"expand", "/data/scans/in"},
        {"braced", "/data/scansx"},
        {"unset", "$SV_REG_TEST_UNSET/${SV_REG_TEST_UNSET}"},
        {"dollar", "5$ and $ and $1"},
        {"number", "42"},
        {"binary", "dflt"},  // binary data is not read
        {"list", "dflt"},    // nor a list of values
        {"absent", "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRegSetting("Foreign", "Configuration", c.name, "dflt"), c.expected) << c.name;
    }
    const std::string key = RegSectionKey("Foreign", "Configuration");
    EXPECT_TRUE(RegValueExists(RegRoot::LocalMachine, key, "plain", RegAccess::Read));
    // The entry is in the file, but a value that cannot be read counts as not existing.
    EXPECT_FALSE(RegValueExists(RegRoot::LocalMachine, key, "binary", RegAccess::Read));

    const RegKey open(RegRoot::LocalMachine, key, RegAccess::Read);
    RegValue value;
    // A value of an unsupported type gives -1 and a missing one gives kRegErrNotFound, so this
    // level keeps apart what GetRegSetting answers with the default in both cases. The output
    // holds no value after the failure.
    EXPECT_EQ(RegQueryValueAny(open, "binary", value), -1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
    EXPECT_EQ(RegQueryValueAny(open, "absent", value), kRegErrNotFound);
    EXPECT_EQ(RegQueryValueAny(open, "plain", value), 0);
    EXPECT_EQ(std::get<std::string>(value), "abc");
}

TEST_F(RegSettingsTest, RawWritesByType) {
    const std::string key = RegSectionKey("RawTypes", "Section");
    EXPECT_TRUE(RegCreateKeyPath(RegRoot::LocalMachine, key));
    // The number is passed as decimal text, and a negative one is kept.
    EXPECT_TRUE(RegWriteValue(RegRoot::LocalMachine, key, "n", "-7", kRegDword));
    // Text that is not a number is refused, and nothing is stored under the name, as the later
    // check on "bad" shows.
    EXPECT_FALSE(RegWriteValue(RegRoot::LocalMachine, key, "bad", "x7", kRegDword));
    // Success here does not mean that a value exists afterwards: the binary type is accepted and
    // ignored.
    EXPECT_TRUE(RegWriteValue(RegRoot::LocalMachine, key, "skipped", "x", kRegBinary));  // nothing to write
    EXPECT_EQ(GetRegSetting("RawTypes", "Section", "n", ""), "-7");
    EXPECT_FALSE(RegValueExists(RegRoot::LocalMachine, key, "skipped", RegAccess::Read));
    EXPECT_FALSE(RegValueExists(RegRoot::LocalMachine, key, "bad", RegAccess::Read));
    // Written under one root and found under the other: both lead to the same file, so the root
    // does not separate values.
    EXPECT_TRUE(RegValueExists(RegRoot::CurrentUser, key, "n", RegAccess::Read));
}

TEST_F(RegSettingsTest, KeysThatCannotNameAFileAreRefused) {
    // The application part becomes a file name, so it has to be there and must not be "..". The
    // other rows lack a section, start with a part other than SOFTWARE, or have an empty part
    // between two backslashes.
    const std::vector<std::string> badKeys = {
        "",
        "SOFTWARE\\Koreth",
        "HARDWARE\\Koreth\\App\\Section",
        "SOFTWARE\\Koreth\\..\\Section",
        "SOFTWARE\\..\\..\\escape\\Section",
        "SOFTWARE\\Koreth\\\\Section",
    };
    for (const auto& key : badKeys) {
        EXPECT_FALSE(RegCreateKeyPath(RegRoot::LocalMachine, key)) << key;
        EXPECT_FALSE(RegWriteValue(RegRoot::LocalMachine, key, "v", "x", kRegSz)) << key;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(
            RegReadValue(RegRoot::LocalMachine, key, "v", RegAccess::Read)))
            << key;
    }
    // QSettings uses the slash to separate group and name, so "a/b" would end up as "b" in a
    // nested group.
    EXPECT_FALSE(RegWriteValue(RegRoot::LocalMachine, RegSectionKey("Names", "S"), "a/b", "x", kRegSz));
    SaveRegSetting("", "Configuration", "v", "x");  // silently not stored
    EXPECT_EQ(GetRegSetting("", "Configuration", "v", "dflt"), "dflt");
    // Looks above the organisation folder, where a key with ".." parts could have led.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ConfigHome() + "/escape.ini")));
}

TEST_F(RegSettingsTest, UnwritableStoreFailsSilently) {
    // A folder where the settings file should be: the write fails for every user.
    QDir().mkpath(QString::fromStdString(IniPath("Blocked")));
    // The low-level write reports the failure. SaveRegSetting returns nothing, so its callers
    // notice it only when the value is not there at the next read.
    EXPECT_FALSE(RegWriteValue(RegRoot::LocalMachine, RegSectionKey("Blocked", "S"), "v", "x", kRegSz));
    SaveRegSetting("Blocked", "S", "v", "x");
    EXPECT_EQ(GetRegSetting("Blocked", "S", "v", "dflt"), "dflt");
}

TEST(RegSettingsTextTest, PrintableTextAndItsCodedForm) {
    // Printable here means the characters from "!" to "}". The blank and "~" lie just outside that
    // range and are coded like control characters and bytes above 127.
    const struct {
        std::string text;
        bool printable;
    } cases[] = {
        {"abc", true},        {"", true},          {"!}", true},        {"a b", false},
        {"a\nb", false},      {"tab\t", false},    {"~", false},        {"caf\xC3\xA9", false},
        {"C:\\x;y=1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPrintableText(c.text), c.printable) << c.text;
        const std::string stored = EncodeSettingText(c.text);
        // The prefix must appear exactly for text that is not printable, since decoding relies on
        // it to tell coded from plain text.
        EXPECT_EQ(stored.rfind("@@@", 0) == 0, !c.printable) << c.text;
        EXPECT_EQ(DecodeSettingText(stored), c.text);
    }
    // After the mark comes the Base64 form of the bytes 61 20 62, which is "YSBi".
    EXPECT_EQ(EncodeSettingText("a b"), "@@@YSBi");
}

TEST_F(RegSettingsTest, ScramblerKeysAreReadFromTheProductSettings) {
    // Holds only while no key is stored, so tests sharing this settings file must clean up the
    // keys they set.
    EXPECT_EQ(ProjectScrambleKey(), kDefaultProjectScrambleKey);
    SaveRegSetting(kRegProductName, kRegConfigurationSection, "ProjectKey", "Qq1Ww2E");
    // Twelve characters with blanks, so the script key stays at its default while the valid
    // project key saved beside it is used. The two are judged separately.
    SaveRegSetting(kRegProductName, kRegConfigurationSection, "ScriptKey", "too long key");
    EXPECT_EQ(ProjectScrambleKey(), "Qq1Ww2E");
    EXPECT_EQ(ScriptScrambleKey(), kDefaultScriptScrambleKey);
    // An empty entry is still an entry, but it is not a valid key, so saving one brings back the
    // default.
    SaveRegSetting(kRegProductName, kRegConfigurationSection, "ProjectKey", "");
    EXPECT_EQ(ProjectScrambleKey(), kDefaultProjectScrambleKey);
}

}  // namespace
}  // namespace sv
