#include "shell/ProjectFiles.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UtilRadix64.h"
#include "foundation/XmlEncoding.h"
#include "panels/ControlBinder.h"
#include "panels/ProjectDocument.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

using test::ReadText;
using test::TempDir;

// A project with text beyond ASCII in an attribute and in an embedded document.
XmlDoc SampleProject() {
    XmlDoc doc = test::ParsedXml(
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n"
        "<Sortivo><Root><Main><Profile dscr=\"Document Processing\">105</Profile></Main>"
        "<Doc><FileMode dscr=\"Dossier \xC3\xA9tendu \xE2\x82\xAC\">101</FileMode></Doc>"
        "<Reports><Reports1>&lt;?xml version=\"1.0\"?&gt;<SvReports><Report name=\"R\xC3\xA9sum\xC3\xA9\"/></SvReports>"
        "</Reports1></Reports></Root></Sortivo>");
    return doc;
}

// The scrambled text of a project as a results document keeps it, with what follows the project.
std::string ResultsDocumentHolding(const std::string& projectText) {
    XmlDoc results = NewXmlDocument("SortivoResults");
    pugi::xml_node project = EnsureElementPath(results->document_element(), "session/project", false);
    SetBinBase64Value(project, ScrambleLines(projectText, ProjectScrambleKey()));
    return XmlText(results);
}

class ProjectFilesTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ProjectFilesTest, AProjectFileIsScrambledAndReadsBackAsTheSameDocument) {
    const XmlDoc project = SampleProject();
    const std::string path = dir.File("job.svp");
    ASSERT_TRUE(SaveProjectFile(project, path));
    const std::string bytes = ReadText(path);
    EXPECT_EQ(bytes.find("Sortivo"), std::string::npos);
    EXPECT_FALSE(bytes.starts_with("<?xml"));
    EXPECT_EQ(bytes, EncodeProjectText(project));

    XmlDoc loaded;
    ASSERT_TRUE(LoadProjectFile(loaded, path));
    EXPECT_EQ(XmlText(loaded), XmlText(project));

    // Saving is deterministic: the same document gives the same bytes.
    ASSERT_TRUE(SaveProjectFile(loaded, dir.File("again.svp")));
    EXPECT_EQ(ReadText(dir.File("again.svp")), bytes);
}

// A folder's name may hold U+FFFE or U+FFFF, which no character reference may name: a project
// whose input folder is such a folder reads back the same.
TEST_F(ProjectFilesTest, AProjectWithNoncharactersInAPathReadsBack) {
    const XmlDoc project = SampleProject();
    AddTextElement(project->document_element().child("Root"), "Input/Source", "/scans/in\xEF\xBF\xBE\xEF\xBF\xBF");
    const std::string path = dir.File("job.svp");
    ASSERT_TRUE(SaveProjectFile(project, path));
    XmlDoc loaded;
    ASSERT_TRUE(LoadProjectFile(loaded, path));
    EXPECT_EQ(XmlText(loaded), XmlText(project));
}

TEST_F(ProjectFilesTest, TheScrambledLinesHoldNoLineBreakOfTheirOwn) {
    // Every byte of the text is scrambled from ASCII, so the only CR LF pairs are the line ends.
    const std::string bytes = EncodeProjectText(SampleProject());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (bytes[i] == '\r') {
            ASSERT_EQ(bytes[i + 1], '\n');
            ++i;
        } else {
            ASSERT_GE(byte, 128u) << "at " << i;
        }
    }
}

TEST_F(ProjectFilesTest, PlainXmlProjectsAndStoredResultsDocumentsAreAccepted) {
    const XmlDoc project = SampleProject();
    const std::string projectText = xml::XmlFileBytes(XmlText(project));
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"plain.svp", projectText},
        {"session.svr.xml", ResultsDocumentHolding(projectText + "\r\ntrailing text after the project")},
        {"utf8.svr.xml", ResultsDocumentHolding(XmlText(project))},  // UTF-8 under a Latin-1 declaration
    };
    for (const auto& f : files) {
        XmlDoc loaded;
        ASSERT_TRUE(LoadProjectFile(loaded, dir.Write(f.name, f.content))) << f.name;
        EXPECT_EQ(XmlText(loaded), XmlText(project)) << f.name;
    }
}

TEST_F(ProjectFilesTest, FilesThatHoldNoProjectAreRefused) {
    const std::string scrambled = EncodeProjectText(SampleProject());
    const std::string target = dir.Write("secret.xml", "<?xml version='1.0'?><Sortivo><Root/></Sortivo>");
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"empty.svp", ""},
        {"noise.svp", std::string("\x01\x02 not a project \xFF\xFE", 20)},
        {"truncated.svp", scrambled.substr(0, scrambled.size() / 2)},
        {"broken.svp", "<?xml version='1.0'?>\n<Sortivo><Root><Input>"},
        {"path.svp", ScrambleLines(target, ProjectScrambleKey())},  // a file name is no project text
        {"badstore.svr.xml", ResultsDocumentHolding("<?xml version='1.0'?><Sortivo><Root>")},
        {"notxml.svr.xml", ResultsDocumentHolding("not a project at all")},
    };
    for (const auto& f : files) {
        XmlDoc doc = NewProjectDocument();
        const XmlDoc before = doc;
        EXPECT_FALSE(LoadProjectFile(doc, dir.Write(f.name, f.content))) << f.name;
        EXPECT_EQ(doc, before) << f.name;
    }
    XmlDoc doc;
    EXPECT_FALSE(LoadProjectFile(doc, dir.File("missing.svp")));
    EXPECT_FALSE(LoadProjectFile(doc, dir.path()));
}

TEST(BytesToTextTest, EveryByteIsOneCharacter) {
    const std::string bytes("a\0\xE9\xFF", 4);
    EXPECT_EQ(BytesToText(bytes), bytes);
}

}  // namespace
}  // namespace sv
