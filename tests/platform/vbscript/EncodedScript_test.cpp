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
    const std::string plain = "Function Enhance()\n  Enhance = \"ok\" ' comment\nEnd Function\n";
    const std::string encoded = EncodeScript(plain, kKey);
    // One Radix64 line followed by CR LF; no script text visible.
    EXPECT_EQ(encoded.find("\r\n"), encoded.size() - 2);
    EXPECT_EQ(encoded.find("Enhance"), std::string::npos);
    // The file's layout: the CR LF lines scrambled, in Radix64.
    const std::string crlf = "Function Enhance()\r\n  Enhance = \"ok\" ' comment\r\nEnd Function\r\n";
    EXPECT_EQ(encoded, Radix64Encode(ScrambleLines(crlf, kKey)) + "\r\n");
    EXPECT_EQ(DecodeScript(encoded, kKey), crlf);
    // What a reader gets (with the format's trailing line ends) compiles and runs.
    ScriptControl sc;
    sc.AddCode(ScrambleLines(Radix64Decode(encoded), kKey));
    EXPECT_EQ(automation::CStr(sc.Run("Enhance")), "ok");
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
    // Two bytes that this key scrambles into CR LF: read back, the line would split.
    std::string line;
    line += static_cast<char>('\r' ^ kKey[0] ^ 0x80);
    line += static_cast<char>('\n' ^ kKey[1] ^ 0x80);
    try {
        EncodeScript("x = 1\n" + line + "\n", kKey);
        FAIL() << "no error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_NE(e.description().find("Line 2"), std::string::npos);
    }
}

}  // namespace
}  // namespace sv::vbs
