/*
 * Checks how the output root is worked out from the project and where the shared data folders lie.
 * Each output root test puts a root into the settings, loads the project into run and then asks
 * for the folder. Macros are expanded through the processing services, so ConnectServices has to
 * come before any call that should succeed. The last test covers the lookup of the latest results,
 * which answers with an empty string where it would otherwise fail.
 */
#include "sessioncore/DataFolders.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/clsXmlSettings.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XdgFolders.h"
#include "tests/support/XmlAssertions.h"

namespace sv::test {
namespace {

class DataFoldersTest : public SessionCoreTest {
protected:
    void UseOutputRoot(const std::string& root) {
        // The root is pasted into the XML as it stands, so macros in it must be written with &lt;
        // and &gt;.
        settings.doc =
            ParsedXml("<Sortivo><Root><Output><Root>" + root + "</Root></Output></Root></Sortivo>");
        run.LoadProject();
    }
};

TEST_F(DataFoldersTest, OutputRootIsExpandedAndEndsWithASlash) {
    ConnectServices();
    processing.macros = {{"<Drive>", "/srv/out"}};
    const std::pair<std::string, std::string> cases[] = {
        {"/data/out", "/data/out/"},
        {"/data/out/", "/data/out/"},
        {"\\data\\out", "/data/out/"},  // written the Windows way
        {"&lt;Drive&gt;/batch", "/srv/out/batch/"},
    };
    for (const auto& [root, expected] : cases) {
        UseOutputRoot(root);
        EXPECT_EQ(GetOutputRoot(run), expected) << root;
    }
}

TEST_F(DataFoldersTest, EmptyOutputRootIsSortivoInTheDocumentsFolder) {
    UseOutputRoot("");
    // Without processing services the root cannot be expanded: an error, not the text as it stands.
    EXPECT_EQ(CaughtError([this] { GetOutputRoot(run); }).source(), "Sortivo");
    ConnectServices();
    EXPECT_EQ(GetOutputRoot(run), GetMyDocumentsFolder() + "/Sortivo/");
    // A root that is not empty but expands to nothing counts as empty too.
    processing.macros = {{"<Nothing>", ""}};
    UseOutputRoot("&lt;Nothing&gt;");
    EXPECT_EQ(GetOutputRoot(run), GetMyDocumentsFolder() + "/Sortivo/");
}

TEST_F(DataFoldersTest, UnknownMacroInTheOutputRootReachesTheCaller) {
    ConnectServices();
    UseOutputRoot("/out/&lt;Missing&gt;");
    const SvError e = CaughtError([this] { GetOutputRoot(run); });
    EXPECT_EQ(e.source(), "Macros");
    EXPECT_EQ(e.description(), "Unknown Macro: <Missing>");
}

TEST_F(DataFoldersTest, DataFoldersLieBelowTheSharedDataFolder) {
    const std::string data = UseTestXdgFolders().data;
    EXPECT_EQ(GetAppDataFolder(), AddBackslash(data) + "Koreth/Sortivo/");
    EXPECT_EQ(GetSessionsFolder(), GetAppDataFolder() + "Sessions/");
    EXPECT_EQ(GetServiceFolder(), GetAppDataFolder() + "Service/");
    EXPECT_FALSE(IsExistingFolder(GetSessionsFolder()));  // nothing is made
}

TEST_F(DataFoldersTest, FindResultsSafeTurnsErrorsIntoNothing) {
    EXPECT_EQ(FindResultsSafe(run), "");  // no reports connected
    ConnectServices();
    reports.last = "/data/Sessions/2026-03-09_07-05-02.host.svr.xml";
    EXPECT_EQ(FindResultsSafe(run), reports.last);
    // The path is still set in last, so the empty answer comes from the failure alone.
    reports.fail = true;
    EXPECT_EQ(FindResultsSafe(run), "");
}

}  // namespace
}  // namespace sv::test
