#include "reports/SessionFolders.h"

#include "StoredSessions.h"
#include "foundation/UtilFileSystem.h"
#include "support/TempDir.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {

namespace {

namespace fs = std::filesystem;

XmlDoc Project(const std::string& root, const std::string& exceptions = "") {
    const XmlDoc project = NewXmlDocument("Sortivo");
    pugi::xml_node output = EnsureElementPath(project->document_element(), "Root/Output", false);
    AddTextElement(output, "Root", root);
    AddTextElement(output, "ExceptionFolder", exceptions);
    return project;
}

TEST(SessionFolders, ResolvedPathsFollowLinksAndDots) {
    TempDir tmp;
    const std::string real = tmp.Folder("real/sub");
    fs::create_directory_symlink(tmp.File("real"), tmp.File("link"));
    EXPECT_EQ(ResolvedPath(tmp.File("link/sub")), real);
    EXPECT_EQ(ResolvedPath(tmp.File("real/sub/../sub/./x.pdf")), real + "/x.pdf");
    EXPECT_EQ(ResolvedPath(tmp.File("real/missing/../../real/")), tmp.File("real"));
    EXPECT_EQ(ResolvedPath("relative/x.pdf"), "");
    EXPECT_EQ(ResolvedPath(""), "");

    EXPECT_TRUE(IsInsideFolder("/a/b/c", "/a/b", false));
    EXPECT_FALSE(IsInsideFolder("/a/bc", "/a/b", false));
    EXPECT_FALSE(IsInsideFolder("/a/b", "/a/b", false));
    EXPECT_TRUE(IsInsideFolder("/a/b", "/a/b", true));
    EXPECT_FALSE(IsInsideFolder("/a/b", "", true));
}

TEST(SessionFolders, FoldersOfTheStoredProjectExpandedForItsSession) {
    TempDir tmp;
    StoredSession s;
    s.sessionId = "2026-12-14_10-00-00";
    const XmlDoc results = ParsedXml(StoredSessionXml(s));
    const std::string base = tmp.path();

    struct Case {
        const char* what;
        XmlDoc project;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"session id in the root, default exceptions folder", Project(base + "/out/<SessionID>"),
         {base + "/out/2026-12-14_10-00-00", base + "/out/2026-12-14_10-00-00/Exceptions"}},
        {"exceptions folder of its own, backslashes", Project(base + "/out", base + "\\exc\\<SessionID>"),
         {base + "/out", base + "/exc/2026-12-14_10-00-00"}},
        {"exceptions folder naming the root", Project(base + "/out/", "<OutputRoot>"), {base + "/out"}},
        {"unknown macro in the exceptions folder", Project(base + "/out", "<NoSuchMacro>/x"), {base + "/out"}},
        {"relative root", Project("out", "out/exc"), {}},
        {"file-system root", Project("/", "/"), {}},
        {"no project", nullptr, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionOutputFolders(results, c.project), c.expected) << c.what;
}

}  // namespace

}  // namespace sv::test
