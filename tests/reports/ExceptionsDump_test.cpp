#include "reports/ExceptionsDump.h"

#include "ReportsFixture.h"
#include "StoredSessions.h"
#include "foundation/UtilFileSystem.h"

#include <filesystem>
#include <sys/stat.h>

namespace sv::test {

namespace {

// A stored session as the session run records its problems: on the session, on input pages
// (directly and below their reading results), on an input file, and on output documents and
// exception documents, which the listing leaves out.
constexpr const char* kWithExceptions = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<SortivoResults>
<session sessionId="2026-12-14_09-30-00" computer="scanhost" pass="1">
  <Exception source="Sortivo">Output folder is not writable</Exception>
  <Exception>Report definitions cannot be read</Exception>
  <file path="/in/a.tif" images="3" pass="1">
    <image path="/in/a.tif?image=1"/>
    <image path="/in/a.tif?image=3">
      <Exception status="1" source="BarcodeReading">Reader failed</Exception>
      <Results type="Barcode" count="0"><Exception source="BarcodeReading">Script Deskew failed</Exception></Results>
    </image>
  </file>
  <file path="/in/b?odd.tif" images="0" pass="1">
    <Exception source="BuildFiles">Cannot open file</Exception>
  </file>
  <file path="/in/c.pdf" images="1" pass="1">
    <image path="/in/c.pdf?image=1"><Exception source="CreatingDocuments">No Document ID</Exception></image>
  </file>
  <document path="/out/A.pdf" images="1"><Exception source="CreatingDocuments">not listed</Exception></document>
  <docExcept path="/exc/c.P1-1.pdf" images="1"><pageExcept path="/exc/c.P1-1.pdf?image=1"><Exception>not listed</Exception></pageExcept></docExcept>
</session>
</SortivoResults>)";

class ExceptionsDumpTest : public ReportsTest {
protected:
    std::string WriteDump(const std::string& name, const std::string& text) const {
        const std::string path = tmp.File(name);
        WriteText(path, text);
        return path;
    }
};

TEST_F(ExceptionsDumpTest, LongAndShortListingsOfEveryExceptionPlace) {
    const XmlDoc doc = ParsedXml(kWithExceptions);
    ExpectGolden(WriteDump("long.txt", DumpExceptions(doc, true)), "exceptions-long.txt");
    ExpectGolden(WriteDump("short.txt", DumpExceptions(doc, false)), "exceptions-short.txt");
}

TEST_F(ExceptionsDumpTest, SmallDocumentsGiveTheFixedForms) {
    struct Case {
        const char* xml;
        const char* longForm;
        const char* shortForm;
    };
    const Case cases[] = {
        {R"(<SortivoResults><session sessionId="S1"/></SortivoResults>)", "SESSION: S1\r\nNO EXCEPTIONS", ""},
        {R"(<SortivoResults><session sessionId="S2"><Exception source="Sortivo">Stopped</Exception></session></SortivoResults>)",
         "SESSION: S2\r\nEXCEPTIONS GLOBAL: 1\r\n\r\nEXCEPTION: Stopped\r\n   Source: Sortivo\r\n",
         "\r\nStopped\r\n   Source: Sortivo\r\n"},
        // Two exceptions below one page: one page counted, the same File line twice.
        {R"(<SortivoResults><session sessionId="S3"><file path="/in/x.tif"><image path="/in/x.tif?image=2">)"
         R"(<Exception source="A">one</Exception><Exception source="B">two</Exception></image></file></session></SortivoResults>)",
         "SESSION: S3\r\nEXCEPTIONS in 1 image\r\n"
         "\r\nEXCEPTION: one\r\n   Source: A\r\n   File=/in/x.tif   page=2\r\n"
         "\r\nEXCEPTION: two\r\n   Source: B\r\n   File=/in/x.tif   page=2\r\n",
         "\r\none\r\n   Source: A\r\n   File=/in/x.tif   page=2\r\n"
         "\r\ntwo\r\n   Source: B\r\n   File=/in/x.tif   page=2\r\n"},
        // Exceptions of output documents only: nothing to list.
        {R"(<SortivoResults><session sessionId="S4"><document path="/o.pdf"><Exception>x</Exception></document></session></SortivoResults>)",
         "SESSION: S4\r\nNO EXCEPTIONS", ""},
        // No session element: an empty id, nothing added to the document.
        {R"(<SortivoResults/>)", "SESSION: \r\nNO EXCEPTIONS", ""},
    };
    for (const Case& c : cases) {
        const XmlDoc doc = ParsedXml(c.xml);
        EXPECT_EQ(DumpExceptions(doc, true), c.longForm) << c.xml;
        EXPECT_EQ(DumpExceptions(doc, false), c.shortForm) << c.xml;
        EXPECT_EQ(XmlText(doc), XmlText(ParsedXml(c.xml))) << "the listing changed the document";
    }
    EXPECT_EQ(DumpExceptions(nullptr, true), "");
}

TEST_F(ExceptionsDumpTest, ShowExceptionsWritesThePrivateDumpAndOpensIt) {
    const XmlDoc doc = ParsedXml(kWithExceptions);
    FakeOpener opener;
    ShowExceptions(doc, opener);
    ASSERT_EQ(opener.opened, std::vector<std::string>{ExceptionsDumpPath()});
    EXPECT_EQ(ReadText(ExceptionsDumpPath()), DumpExceptions(doc, true));

    struct stat st {};
    ASSERT_EQ(::stat(GetParentFolderName(ExceptionsDumpPath()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the dump's folder is the user's alone";

    // A second dump replaces the first one.
    ShowExceptions(ParsedXml(R"(<SortivoResults><session sessionId="S1"/></SortivoResults>)"), opener);
    EXPECT_EQ(ReadText(ExceptionsDumpPath()), "SESSION: S1\r\nNO EXCEPTIONS");

    ShowExceptions(nullptr, opener);
    EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(ExceptionsDumpTest, ALinkPlantedAtTheDumpPathIsReplacedNotFollowed) {
    FakeOpener opener;
    ShowExceptions(ParsedXml(R"(<SortivoResults><session sessionId="S0"/></SortivoResults>)"), opener);
    const std::string victim = tmp.Write("victim.txt", "keep me");
    std::filesystem::remove(ExceptionsDumpPath());
    std::filesystem::create_symlink(victim, ExceptionsDumpPath());

    ShowExceptions(ParsedXml(R"(<SortivoResults><session sessionId="S1"/></SortivoResults>)"), opener);
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(ExceptionsDumpPath()));
    EXPECT_EQ(ReadText(ExceptionsDumpPath()), "SESSION: S1\r\nNO EXCEPTIONS");
}

TEST_F(ExceptionsDumpTest, ResultFileExceptions) {
    FakeOpener opener;
    // No file there: nothing written, nothing opened.
    ShowResultFileExceptions(tmp.File("missing.svr.xml"), opener);
    EXPECT_TRUE(opener.opened.empty());

    const std::string corrupt = tmp.Write("corrupt.svr.xml", "<SortivoResults><session>");
    try {
        ShowResultFileExceptions(corrupt, opener);
        ADD_FAILURE() << "a file that does not parse must raise";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 4002);
    }
    EXPECT_TRUE(opener.opened.empty());

    const std::string good = tmp.Write("good.svr.xml", kWithExceptions);
    ShowResultFileExceptions(good, opener);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(ReadText(ExceptionsDumpPath()), DumpExceptions(ParsedXml(kWithExceptions), true));
}

TEST_F(ExceptionsDumpTest, AnUnwritableDumpRaisesAndOpensNothing) {
    FakeOpener opener;
    ShowExceptions(ParsedXml(R"(<SortivoResults><session sessionId="S0"/></SortivoResults>)"), opener);
    opener.opened.clear();
    // A folder in the dump's place cannot be replaced by the dump.
    std::filesystem::remove(ExceptionsDumpPath());
    std::filesystem::create_directories(ExceptionsDumpPath() + "/inside");
    EXPECT_THROW(ShowExceptions(ParsedXml(R"(<SortivoResults><session sessionId="S1"/></SortivoResults>)"), opener),
                 SvError);
    std::filesystem::remove_all(ExceptionsDumpPath());
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace

}  // namespace sv::test
