/*
 * Checks how the text of the input source box is split into paths, extended by one more path and
 * shortened for display. A stub panel holds the text in memory, and the run state decides whether
 * adding is allowed at all.
 */
#include "processing/SourceList.h"

#include "sessioncore/RunState.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/clsXmlSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// Keeps the box text in a plain member, so a test can preset it and the next call builds on what
// the last one stored.
struct InputPanel : sv::IInputSourceText {
    std::string text;
    std::string GetSourceText() override { return text; }
    void SetSourceText(const std::string& t) override { text = t; }
};

TEST(SourceList, SplitFileList) {
    struct Case {
        const char* text;
        Paths paths;
    };
    // Without double quotes the whole text is one path, outer blanks included, so " /in/a " comes
    // back unchanged. With quotes, blanks outside them separate the paths, and an odd number of
    // quotes yields an empty list.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"/in/a b", {"/in/a b"}},
        {" /in/a ", {" /in/a "}},
        {"\"/in/a b\" \"/in/c\"", {"/in/a b", "/in/c"}},
        {"\"/in/a\" \"/in/b", {}},                         // three double quotes
        {"\"/home/scans\" /srv/in", {"/home/scans", "/srv/in"}},
        {"\"\\\\server\\share\" \"/x\"", {"\\\\server\\share", "/x"}},
        {"\"/a\" -ilist.txt \"-x\" /b", {"/a", "/b"}},      // options are dropped, never read
        {"\"/a\"  \"/b\"", {"/a", "/b"}},                   // the empty argument between two blanks
    };
    // Both functions must give the same list for each text.
    for (const Case& c : cases) {
        EXPECT_EQ(sv::SplitFileList(c.text), c.paths) << c.text;
        EXPECT_EQ(sv::SplitPathList(c.text), c.paths) << c.text;
    }
}

TEST(SourceList, AddSourcePath) {
    InputPanel panel;
    sv::clsXmlSettings settings;
    sv::RunState run(settings);
    // Found without the sv:: prefix through the namespace of its arguments.
    EXPECT_EQ(AddSourcePath(run, panel, "/in/a"), "\"/in/a\"");
    panel.text = " /in/old ";
    // The old unquoted text is trimmed and quoted before the new path follows it.
    EXPECT_EQ(AddSourcePath(run, panel, "/in/new one"), "\"/in/old\" \"/in/new one\"");
    EXPECT_EQ(AddSourcePath(run, panel, "/x"), "\"/in/old\" \"/in/new one\" \"/x\"");

    // Cleared first, so the message checked below can only come from the refused call, which must
    // also leave the box text as it was.
    run.gLastError().clear();
    run.gState() = sv::SVState::running;
    EXPECT_EQ(AddSourcePath(run, panel, "/y"), "\"/in/old\" \"/in/new one\" \"/x\"");
    EXPECT_EQ(run.gLastError(), "Session in progress. Can not add source.");
}

TEST(SourceList, StartsWithAndDocumentsFolder) {
    EXPECT_TRUE(sv::StartsWith("", "", false));
    EXPECT_FALSE(sv::StartsWith("ab", "abc", false));
    EXPECT_TRUE(sv::StartsWith("ABc", "ab", true));
    EXPECT_FALSE(sv::StartsWith("ABc", "ab", false));
    // Ignoring case has to work for letters outside ASCII too.
    EXPECT_TRUE(sv::StartsWith("ÄBc", "äb", true));

    const std::string docs = sv::GetMyDocumentsFolder();
    ASSERT_FALSE(docs.empty());
    // Both occurrences are replaced, not just the first.
    EXPECT_EQ(sv::ReplaceMyDocumentsPath("\"" + docs + "/a\" \"" + docs + "/b\""),
              "\"<MyDocuments>/a\" \"<MyDocuments>/b\"");
    EXPECT_EQ(sv::ReplaceMyDocumentsPath("/elsewhere"), "/elsewhere");
}

}  // namespace
