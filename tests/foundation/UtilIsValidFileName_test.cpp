/*
 * Checks the rules for names and paths through tables of inputs and expected texts. The two check
 * functions return the message of the broken rule, or empty text if the input is acceptable, so an
 * empty expectation means "valid". The two path functions return changed text: one unifies
 * separators, the other also makes the path end in one.
 */
#include "foundation/UtilIsValidFileName.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

const std::string kDot = "Name should not start with a dot(.)";
const std::string kForbidden = "Name should not contain \"*/:<>?\\|";
const std::string kDevice = "Name should not start with device name";
const std::string kDouble = "Path contains double separator \\";

// One table row. For the checks, expected is the message; for the path functions it is the
// resulting path.
struct NameCase {
    std::string input;
    std::string expected;
};

TEST(UtilIsValidFileName, CheckFileName) {
    // Device names are compared without regard to letter case and up to the first dot, so
    // "lpt1.tar.gz" is judged as "lpt1". The match must be complete: "com9" is refused, "com10" is
    // not.
    const NameCase cases[] = {
        {"", ""},
        {"a.b", ""},
        {".hidden", kDot},
        {".", kDot},
        {"a\tb", kForbidden},
        {std::string("a\0b", 3), kForbidden},
        {"a\x1f", kForbidden},
        {"a\"b", kForbidden},
        {"a/b", kForbidden},
        {"a\\b", kForbidden},
        {"C:", kForbidden},
        {"what?", kForbidden},
        {"a|b", kForbidden},
        {"<x>", kForbidden},
        {"a*", kForbidden},
        {".a?b", kDot},  // the dot is judged first
        {"NUL", kDevice},
        {"nul.tif", kDevice},
        {"Con.txt", kDevice},
        {"lpt1.tar.gz", kDevice},
        {"CLOCK$", kDevice},
        {"com9.x", kDevice},
        {"nul1", ""},
        {"console", ""},
        {"com10", ""},
        {"con_x", ""},
        {"auxiliary.txt", ""},
        {"\xC3\xA9t\xC3\xA9.pdf", ""},  // UTF-8 names are fine
    };
    for (const NameCase& c : cases) EXPECT_EQ(CheckFileName(c.input), c.expected) << "name: " << c.input;
}

TEST(UtilIsValidFileName, CheckPathName) {
    // The rules apply to each part between separators, so a bad folder in the middle is found as
    // well. A double separator is an error from the third character on, which leaves room for
    // "//srv/share".
    const NameCase cases[] = {
        {"", ""},
        {"/", ""},
        {"\\", ""},
        {"/srv/out/", ""},
        {"\\srv\\out\\", ""},
        {"/srv/out/batch 7", ""},
        {"a//b", ""},  // a pair at the second character is tolerated
        {"//srv/share/dir", ""},
        {"/tmp//out", kDouble},
        {"/tmp/out\\\\x", kDouble},
        {"/tmp/a?b", kForbidden},
        {"/tmp/c:d", kForbidden},
        {"C:/Temp", kForbidden},  // no drive letters
        {"../x", kDot},
        {"/out/./x", kDot},
        {"/out/nul.tif", kDevice},
        {"/out/con/x", kDevice},
        {"/out/.cache/", kDot},
    };
    for (const NameCase& c : cases) EXPECT_EQ(CheckPathName(c.input), c.expected) << "path: " << c.input;
}

TEST(UtilIsValidFileName, NormalizePath) {
    // Pairs are replaced without looking again at the result: three slashes become two, and four
    // also become two. A second call could therefore shorten the path further.
    const NameCase cases[] = {
        {"/a//b", "/a/b"},
        {"\\a\\\\b", "/a/b"},
        {"//srv//x", "//srv/x"},  // the first two characters stay
        {"a//", "a//"},           // three characters: only the separators change
        {"/a///b", "/a//b"},      // one pass
        {"/a////b", "/a//b"},
        {"", ""},
    };
    for (const NameCase& c : cases) EXPECT_EQ(NormalizePath(c.input), c.expected) << "path: " << c.input;
}

TEST(UtilIsValidFileName, AddTrailingSeparatorChangesTheCallersText) {
    // Empty text stays empty; a slash added there would turn "no path" into the root folder.
    const NameCase cases[] = {
        {"/out", "/out/"},
        {"/out/", "/out/"},
        {"\\out\\", "/out/"},
        {"/a//out", "/a/out/"},
        {"", ""},
    };
    for (const NameCase& c : cases) {
        std::string path = c.input;
        EXPECT_EQ(AddTrailingSeparator(path), c.expected) << "path: " << c.input;
        // The argument is taken by reference and changed too, so a caller's variable holds the
        // same text as the return value.
        EXPECT_EQ(path, c.expected);
    }
}

}  // namespace
}  // namespace sv
