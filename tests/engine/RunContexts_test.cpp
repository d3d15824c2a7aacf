// Two run contexts in one process: each session sees only its own project, documents, state and
// results, even when one runs inside the other.
#include "tests/engine/SessionFixture.h"

#include "engine/RunContext.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sv::test {
namespace {

// The same project on other folders: its own input, output, exceptions and processed folders.
XmlDoc ProjectOn(const XmlDoc& project, const std::string& root) {
    // NewXmlDocument brings a root element of its own, which is removed before the project's root
    // is copied in, so that document_element() is the copied one. append_copy copies the whole
    // subtree, so the folder changes below do not reach the first session's project.
    XmlDoc copy = NewXmlDocument("SortivoProject");
    copy->remove_child(copy->document_element());
    copy->append_copy(project->document_element());
    pugi::xml_node settings = copy->document_element().first_child();
    const auto set = [&settings](std::string path, const std::string& value) {
        // EnsureElementPath takes paths with forward slashes, so "Input\Source" becomes
        // "Input/Source", as in SessionTest::Set.
        std::replace(path.begin(), path.end(), '\\', '/');
        EnsureElementPath(settings, path, false).text().set(value.c_str());
    };
    set("Input\\Source", root + "/in");
    set("Output\\Root", root + "/out");
    set("Output\\ExceptionFolder", root + "/exc");
    set("Output\\PostProcFolder", root + "/processed");
    set("Doc\\FileName", root + "/out|<BcValue1>|.tif");
    return copy;
}

std::vector<std::string> FilePaths(const XmlDoc& doc) {
    std::vector<std::string> paths;
    for (const pugi::xpath_node& f : doc->select_nodes("//file")) paths.push_back(f.node().attribute("path").value());
    return paths;
}

// The inputs differ in page count and barcode values, so a mix-up would show in every comparison:
// three pages giving two documents here, two pages giving one document there.
TEST_F(SessionTest, TwoContextsRunTwoSessionsAndEachGetsExactlyItsOwnResults) {
    DocumentProject(101, 3);
    const std::string mine = MakeInput("a.tif", {"C:ALPHA", "", "C:GAMMA"});
    const std::string otherRoot = root + "/other";
    MakeInput("../other/in/b.tif", {"C:BETA", ""});
    // MakeInput returns the path with "../" in it, while the second session finds the file from
    // otherRoot. The expected path is therefore spelled out here instead of taken from the return
    // value.
    const std::string theirs = otherRoot + "/in/b.tif";

    // Declared before the context built on it, so it is destroyed after that context.
    clsXmlSettings otherSettings;
    otherSettings.doc = ProjectOn(settings.doc, otherRoot);
    RunContext other(otherSettings);
    // A new context needs its own SDK objects and macro table before a session runs in it, as
    // SetUp does for run.
    InitSdkObjects(other.gSdkObjects());
    BuildMacroTable(other.gMacros());

    // The second session runs to its end while the first one has started and holds its own
    // state, documents and reading cursor.
    XmlDoc otherDoc;
    int nested = 0;
    run.gSessionHooks().doExecInit = [&] {
        // Only the first call of the hook runs the second session; later calls return at once.
        if (nested++ > 0) return;
        std::string sources;
        other.gSession().BuildSources(sources);
        other.gSession().DoExec(false, otherDoc, false);
        // The second session has ended by now, and its end must not have cleared the first one's
        // flag. Both flags are checked to be false after the outer run.
        EXPECT_TRUE(run.gRunControl().StopEnabled());  // the first session still runs
    };
    const XmlDoc doc = RunSession();

    ASSERT_TRUE(doc);
    // otherDoc is filled only inside the hook, so this also proves that the nested session took
    // place.
    ASSERT_TRUE(otherDoc);
    EXPECT_NE(doc, otherDoc);
    EXPECT_EQ(run.SessionDoc(), doc);
    EXPECT_EQ(other.SessionDoc(), otherDoc);
    EXPECT_EQ(FilePaths(doc), std::vector<std::string>{mine});
    EXPECT_EQ(FilePaths(otherDoc), std::vector<std::string>{theirs});
    // ALPHA opens a document, the blank page joins it, and GAMMA on page 3 opens the next.
    EXPECT_EQ(Documents(doc), (std::map<std::string, std::vector<std::string>>{
                                  {"ALPHA.tif", {"a.tif#1", "a.tif#2"}}, {"GAMMA.tif", {"a.tif#3"}}}));
    EXPECT_EQ(Documents(otherDoc), (std::map<std::string, std::vector<std::string>>{{"BETA.tif", {"b.tif#1", "b.tif#2"}}}));
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"ALPHA.tif", "GAMMA.tif"}));
    EXPECT_EQ(FilesIn(otherRoot + "/out"), std::vector<std::string>{"BETA.tif"});
    ExpectPagesEqualTheirSources(doc);

    for (RunContext* context : {&run, &other}) {
        EXPECT_EQ(context->gCmdErrors(), "");
        EXPECT_EQ(context->gFatalError(), "");
        EXPECT_EQ(context->gState(), SVState::stopped);
        EXPECT_FALSE(context->gRunControl().StopEnabled());
    }
    // Shared counters would show as sums, 5 pages and 3 documents, instead of 3 and 2 here and 2
    // and 1 there.
    EXPECT_EQ(GetAttribute(run.gStatusDoc()->document_element(), "InputPageCount"), "3");
    EXPECT_EQ(GetAttribute(other.gStatusDoc()->document_element(), "InputPageCount"), "2");
    EXPECT_EQ(GetAttribute(run.gStatusDoc()->document_element(), "DocumentsCount"), "2");
    EXPECT_EQ(GetAttribute(other.gStatusDoc()->document_element(), "DocumentsCount"), "1");
}

}  // namespace
}  // namespace sv::test
