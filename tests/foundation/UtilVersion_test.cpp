/*
 * Checks how version numbers are shortened and where they are taken from. ShapeVersionText brings
 * four parts down to three, VersionTextFromInfo picks one field of a VersionInfo and gives it in
 * that short form, and GetFileVersionString answers for a path, with the program's own version
 * when the path is empty or names no file.
 */
#include "foundation/UtilVersion.h"

#include "foundation/SvError.h"
#include "foundation/VersionNumbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sv {
namespace {

const std::string kOwnVersion = std::to_string(SV_VERSION_MAJOR) + "." + std::to_string(SV_VERSION_MINOR) + "." +
                                std::to_string(SV_VERSION_PATCH);

TEST(UtilVersion, ShapeVersionText) {
    const std::pair<std::string, std::string> cases[] = {
        {"2.4.517", "2.4.517"},
        {"5.1.2600.5512", "5.1.2600"},
        {"2.4.0.517", "2.4.517"},
        {"2.4.517.0", "2.4.517"},
        {"1.2.100.5", "1.2.5"},  // 100 is not above 100
        {"1.2.101.5", "1.2.101"},
        {"1.2.70000.5", "1.2.70000"},  // no 16-bit limit
        {"1..2.3", "1.2.3"},
        {"2.0", "2.0"},
        {"1.2.3.4.5", "1.2.3.4.5"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ShapeVersionText(text), expected) << text;
}

TEST(UtilVersion, NonNumericRevisionIsATypeMismatch) {
    // 1e3 is refused too, though IsNumericText accepts that form.
    for (const char* text : {"1.2.beta.4", "1.2.-.4", "1.2.1e3.4"}) {
        try {
            ShapeVersionText(text);
            FAIL() << text;
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), 13) << text;
        }
    }
}

TEST(UtilVersion, VersionTextFromInfoFallsBackToFixedVersions) {
    // Filled from the weakest source to the strongest: each new field takes over from the one
    // before.
    VersionInfo info;
    EXPECT_EQ(VersionTextFromInfo(info), "");
    info.fixedProductVersion = "3.0.0.9";
    EXPECT_EQ(VersionTextFromInfo(info), "3.0.9");
    info.fixedFileVersion = "2.4.517.0";
    EXPECT_EQ(VersionTextFromInfo(info), "2.4.517");
    info.fileVersionText = "5.1.2600.5512";
    EXPECT_EQ(VersionTextFromInfo(info), "5.1.2600");
}

TEST(UtilVersion, FileVersionString) {
    std::string path;
    // The empty path is passed as a variable because the call fills it in.
    EXPECT_EQ(GetFileVersionString(path), kOwnVersion);
    EXPECT_EQ(path, ProgramExecutablePath());
    EXPECT_FALSE(path.empty());

    EXPECT_EQ(GetFileVersionString(std::string("/no/such/file.exe")), kOwnVersion);

    // A file without version information gives the empty text.
    const std::string plain = std::filesystem::temp_directory_path().string() + "/svver_plain.exe";
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the read.
    std::ofstream(plain) << "MZ";
    VersionInfo info;
    info.fileVersionText = "stale";
    EXPECT_FALSE(ReadVersionInfo(plain, info));
    EXPECT_EQ(info.fileVersionText, "");
    EXPECT_EQ(GetFileVersionString(plain), "");
    std::filesystem::remove(plain);
}

}  // namespace
}  // namespace sv
