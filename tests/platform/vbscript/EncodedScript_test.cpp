// Encoded script files: the round trip, the file layout, and refusing text the scrambler
// cannot carry.
#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "platform/vbscript/EncodedScript.h"
#include "platform/vbscript/ScriptControl.h"

#include <gtest/gtest.h>

namespace sv::vbs {
namespace {

constexpr const char* kKey = "Vm2Lw7c";

TEST(EncodedScript, RoundTripsAndRuns) {
    const std::string plain = "Function Enhance()\r\n  Enhance = \"ok\" ' comment\r\nEnd Function\r\n";
    const std::string encoded = EncodeScript(plain, kKey);
    // One Radix64 line followed by CR LF; no script text visible.
    EXPECT_EQ(encoded.find("\r\n"), encoded.size() - 2);
    EXPECT_EQ(encoded.find("Enhance"), std::string::npos);
    // The file's layout: the CR LF lines scrambled, in Radix64.
    EXPECT_EQ(encoded, Radix64Encode(ScrambleLines(plain, kKey)) + "\r\n");
    EXPECT_EQ(DecodeScript(encoded, kKey), plain);
    // What a reader gets (with the format's trailing line ends) compiles and runs, whatever the
    // script's line ends.
    for (const std::string& text : {plain, std::string("Function Enhance()\n  Enhance = \"ok\"\nEnd Function\n")}) {
        ScriptControl sc;
        sc.AddCode(ScrambleLines(Radix64Decode(EncodeScript(text, kKey)), kKey));
        EXPECT_EQ(automation::CStr(sc.Run("Enhance")), "ok");
    }
}

// Decoding gives back the bytes encoded, line ends included.
TEST(EncodedScript, DecodingGivesBackTheBytesEncoded) {
    const std::string cases[] = {
        "x = 1\ny = 2\n",          // LF
        "x = 1\r\ny = 2\r\n",    // CR LF
        "x = 1\r\ny = 2\nz = 3",  // mixed, no line end at the end
        "x = 1\ry = 2\r",          // CR alone
        "x = 1\n\n\n",            // blank lines at the end
        "\r\n\r\n",              // blank lines only
        "s = \"\xe9t\xe9\"\n",  // characters of 128 and above
    };
    for (const std::string& text : cases) EXPECT_EQ(DecodeScript(EncodeScript(text, kKey), kKey), text) << text;
}

TEST(EncodedScript, EmptyScriptAndWrongKey) {
    EXPECT_EQ(EncodeScript("", kKey), "\r\n");
    EXPECT_EQ(DecodeScript("", kKey), "");
    const std::string encoded = EncodeScript("Sub Enhance()\nEnd Sub", kKey);
    ScriptControl sc;
    EXPECT_THROW(sc.AddCode(ScrambleLines(Radix64Decode(encoded), "Other12")), SvError);
    EXPECT_GE(sc.Error().Number, 1001);
}

TEST(EncodedScript, RefusesLineThatWouldSplit) {
    // Two bytes that this key scrambles into CR LF: read back, the line would split. The key
    // restarts at each CR LF line of the format; a script with LF line ends is one such line, the
    // bytes then at its 7th and 8th character. The error names the script's own line.
    const auto pair = [](char first, char second) {
        return std::string{static_cast<char>('\r' ^ first ^ 0x80), static_cast<char>('\n' ^ second ^ 0x80)};
    };
    const std::string scripts[] = {"x = 1\r\n" + pair(kKey[0], kKey[1]) + "\r\n",
                                   "x = 1\n" + pair(kKey[6], kKey[0]) + "\n"};
    for (const std::string& script : scripts) {
        try {
            EncodeScript(script, kKey);
            ADD_FAILURE() << "no error";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_EQ(e.description(), "Line 2 holds characters that the scrambler cannot carry");
        }
    }
}

}  // namespace
}  // namespace sv::vbs
