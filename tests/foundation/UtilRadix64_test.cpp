/*
 * Covers the Base64 coder, the XOR scrambler for text and lines, and the lookup of the two
 * scramble keys. Coding is checked against fixed vectors and by round trips, scrambling mostly by
 * applying it twice, since the same call also undoes it. The key tests write to a settings file in
 * a temporary configuration folder and read the keys back through the functions under test.
 */
#include "foundation/UtilRadix64.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <cctype>
#include <cstdlib>
#include <string>

#include "foundation/ScrambleKeys.h"
#include "foundation/SvError.h"
#include "foundation/UserSettingsFile.h"
#include "foundation/UtilRegSettings.h"

#include "tests/support/XdgFolders.h"

using namespace sv;
using namespace std::string_literals;

namespace {

// Used in both directions. In the decode tables, coded is the input and need not be what the
// encoder would produce.
struct CodingCase {
    std::string plain;
    std::string coded;
};

// RFC 4648 section 10 plus bytes that are not 7-bit text.
const CodingCase kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\0"s, "AA=="},
    {"\xff\xfe\xfd"s, "//79"},
    {"\xc3\xa4x"s, "w6R4"},  // UTF-8 "äx" codes its three bytes
};

TEST(Radix64, EncodesAndDecodesRfcVectors) {
    for (const auto& c : kRfcVectors) {
        EXPECT_EQ(Radix64Encode(c.plain), c.coded) << c.coded;
        EXPECT_EQ(Radix64Decode(c.coded), c.plain) << c.coded;
    }
}

TEST(Radix64, AllByteValuesRoundTripAtEveryRemainder) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The lengths 256, 255 and 254 leave remainders of 1, 0 and 2 when divided by three, so the
    // coded text ends in "==", in no fill and in "=".
    for (std::size_t cut : {all.size(), all.size() - 1, all.size() - 2}) {
        const std::string plain = all.substr(0, cut);
        const std::string coded = Radix64Encode(plain);
        // The output is one unbroken line, even at 344 characters (86 groups of four).
        EXPECT_EQ(coded.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Radix64Decode(coded), plain);
    }
}

TEST(Radix64, DecodeSkipsCharactersOutsideTheAlphabet) {
    // Skipped characters must not take a place in a group of four: "Zm9v" and "YmFy" still decode
    // as two whole groups. "-" and "_" are skipped as well and do not stand for the last two
    // values, as they do in the URL variant.
    const CodingCase cases[] = {
        {"foobar", "Zm9v\r\nYmFy\r\n"},
        {"foobar", " Z m\t9v-Ym_Fy "},
        {"foobar", "Zm9v\xc3\xa4YmFy"},  // non-ASCII bytes are skipped too
        {"", "\r\n \t-_*"},
    };
    for (const auto& c : cases) EXPECT_EQ(Radix64Decode(c.coded), c.plain) << c.coded;
}

TEST(Radix64, DecodeHandlesFillAndIncompleteGroups) {
    // Text is decoded in groups of four, and fill ends a group but not the input: "Zg==", "Zm8="
    // and "Yg==" give "f", "fo" and "b". A group that is not complete yields nothing, not even the
    // bytes it already holds. In "A===" the second place counts as "A", so one zero byte remains.
    const CodingCase cases[] = {
        {"", "Zg"},              // two values, no fill: dropped
        {"", "Zm8"},             // three values: dropped
        {"foo", "Zm9vYg"},       // incomplete last group dropped
        {"foo", "Zm9vY"},
        {"ffob", "Zg==Zm8=Yg=="},  // separately coded forms joined
        {Radix64Decode("AAZg"), "==Zg"},  // "=" in the first places counts as "A"
        {"\0"s, "A==="},         // "=" in third and fourth place cuts two bytes
    };
    for (const auto& c : cases) EXPECT_EQ(Radix64Decode(c.coded), c.plain) << c.coded;
}

TEST(ScrambleText, IsItsOwnInverseAndFlipsTheHighBit) {
    const std::string key = "Ab3dE5g";
    EXPECT_EQ(ScrambleText("", key), "");
    std::string line = "<?xml version=\"1.0\"?> \t plain text longer than the key";
    const std::string scrambled = ScrambleText(line, key);
    ASSERT_EQ(scrambled.size(), line.size());
    // Text and key are both 7-bit, so their XOR stays below 128 and the extra XOR with 128 sets
    // the high bit. The first byte is "<" (0x3C) with "A" (0x41), which gives 0x7D and then 0xFD.
    for (char c : scrambled) EXPECT_GE(static_cast<unsigned char>(c), 128u);
    // Applying the same key and the same 128 twice cancels both, so there is no separate function
    // for unscrambling.
    EXPECT_EQ(ScrambleText(scrambled, key), line);
    // byte c becomes c XOR k XOR 128, the key restarting after its last byte
    EXPECT_EQ(static_cast<unsigned char>(ScrambleText("\x01", "A")[0]), 0x01u ^ 'A' ^ 0x80u);
    // The third character has used up the key "AB" and meets "A" again.
    EXPECT_EQ(ScrambleText("aaa", "AB"), ScrambleText("a", "A") + ScrambleText("a", "B") + ScrambleText("a", "A"));
}

TEST(ScrambleText, EmptyKeyIsAnError) {
    try {
        // Without key bytes there is nothing to combine the text with. The call has to fail,
        // because returning the text unchanged would pass it off as scrambled.
        ScrambleText("abc", "");
        FAIL() << "no error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(ScrambleText, LongLinesAreCoded) {
    // The length lies beyond 32,767, the limit of a signed 16-bit counter.
    const std::string line(40000, 'x');
    EXPECT_EQ(ScrambleText(ScrambleText(line, "k"), "k"), line);
}

TEST(ScrambleLines, SplitsAtCrLfAndRestartsTheKeyPerLine) {
    const std::string key = "Qw1Er2T";
    EXPECT_EQ(ScrambleLines("", key), "");
    // The last line also gets a line end, whether or not the input had one. Empty input is the
    // exception and stays empty.
    EXPECT_EQ(ScrambleLines("abc", key), ScrambleText("abc", key) + "\r\n");
    EXPECT_EQ(ScrambleLines("ab\r\ncd", key), ScrambleText("ab", key) + "\r\n" + ScrambleText("cd", key) + "\r\n");
    // a lone CR or LF stays inside its line
    EXPECT_EQ(ScrambleLines("a\rb\nc", key), ScrambleText("a\rb\nc", key) + "\r\n");
    // The text after the final line end is an empty line of its own. It adds no bytes but still
    // gets its line end, hence two in a row.
    EXPECT_EQ(ScrambleLines("x\r\n", key), ScrambleText("x", key) + "\r\n\r\n");
}

TEST(ScrambleLines, RoundTripAddsTwoLineEnds) {
    const std::string key = "Qw1Er2T";
    const std::string texts[] = {"one line", "<?xml version=\"1.0\"?>\r\n<Project>\r\n</Project>",
                                 "ends with\r\n", "\r\n\r\nblank lines\r\n\r\n"};
    for (const auto& text : texts) {
        // Scrambled bytes of 7-bit text have the high bit set and so cannot be CR or LF. The
        // second pass therefore splits at the same places as the first, and the key restarts in
        // step.
        const std::string scrambled = ScrambleLines(text, key);
        // rfind with position 0 looks at the start alone, so this asks whether the text still
        // begins like plain XML.
        EXPECT_NE(scrambled.rfind("<?xml", 0), 0u) << text;
        // The first pass ends the last line with CR LF. The second sees an empty line after it and
        // ends that too, so "one line" comes back with two line ends added. Callers that need the
        // exact text must cut them off.
        EXPECT_EQ(ScrambleLines(scrambled, key), text + "\r\n\r\n") << text;
    }
}

// The keys come from a settings file of a temporary configuration folder.
class ScrambleKeysTest : public ::testing::Test {
protected:
    // The folders have to be switched first: otherwise Remove would delete the group from the real
    // settings of whoever runs the tests.
    void SetUp() override {
        test::UseTestXdgFolders();
        Remove("Configuration");
    }
    // Stored keys would outlive this test in the shared settings file and upset later tests that
    // expect the defaults.
    void TearDown() override { Remove("Configuration"); }

    static void Remove(const char* group) { OpenUserSettings(kRegOrganisation, kRegProductName)->remove(group); }
    static void Store(const char* name, const QString& value) {
        const auto settings = OpenUserSettings(kRegOrganisation, kRegProductName);
        settings->setValue(QString("Configuration/") + name, value);
        // Writes the value out at once, so the key functions find it when they read the settings.
        settings->sync();
    }

};

TEST_F(ScrambleKeysTest, DefaultsWhenAbsent) {
    EXPECT_EQ(ProjectScrambleKey(), kDefaultProjectScrambleKey);
    EXPECT_EQ(ScriptScrambleKey(), kDefaultScriptScrambleKey);
    EXPECT_NE(ProjectScrambleKey(), ScriptScrambleKey());
    // The defaults must meet the rule for stored keys, seven letters or digits, as checked here.
    for (const std::string& key : {ProjectScrambleKey(), ScriptScrambleKey()}) {
        ASSERT_EQ(key.size(), 7u);
        for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
    }
}

TEST_F(ScrambleKeysTest, ReadsValidKeysAndFallsBackOnBadOnes) {
    Store("ProjectKey", "Zz9Yy8X");
    Store("ScriptKey", "Aa1Bb2C");
    EXPECT_EQ(ProjectScrambleKey(), "Zz9Yy8X");
    EXPECT_EQ(ScriptScrambleKey(), "Aa1Bb2C");

    // Too short, too long, empty, and one with seven characters of which the first is not ASCII.
    // Each leads back to the default without an error.
    for (const QString& bad : {QString("short"), QString("eight888"), QString(""), QString::fromUtf8("\u00e4bcdefg")}) {
        Store("ProjectKey", bad);
        EXPECT_EQ(ProjectScrambleKey(), kDefaultProjectScrambleKey) << bad.toStdString();
    }
}

}  // namespace
