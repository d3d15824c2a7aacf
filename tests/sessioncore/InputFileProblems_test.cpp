/*
 * Checks how the text and source of Exception records are turned into a reason for keeping an
 * input file. KeptForRecord judges one record from its source and wording, and WhyKept goes
 * through the records of a file element, those on its pages included, and returns the weightiest
 * reason. Because the judgement rests on message wording, changing a message where it is written
 * can change the reason found here. The first test covers single records in a table, the second
 * the ranking between them.
 */
#include "sessioncore/InputFileProblems.h"

#include "sessioncore/ExceptionRecords.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sv::test {
namespace {

// What one record keeps its file for: the listing and the reading say the file's own problems,
// but for the reading process that ended; a write that found no room, or failed otherwise; and
// the lines that only follow from another record of the file keep it for nothing of their own.
TEST(InputFileProblemsTest, EachRecordSaysWhatItKeepsTheFileFor) {
    // The wording for a full disk comes from the C library and differs between platforms, so the
    // texts are built from strerror and not from a literal. It is copied into a string because a
    // later strerror call may overwrite the buffer.
    const std::string noRoom = std::strerror(ENOSPC);
    // Small differences in wording decide. "page reading ended: signal 9" blames the reading
    // process, while the same opening with "stopped" blames the file. After "Input file is kept:"
    // the words that follow count: a failed copy is Output, a changed file is Itself, and "could
    // not be read: Damaged TIFF page" is Nothing because the damage has a record of its own. A
    // full disk is recognised both by the system's text and by a plain "disk full". Permission
    // denied is Output under PostProcessing but Nothing under Sortivo.
    const struct {
        const char* source;
        std::string text;
        KeptFor why;
    } cases[] = {
        {exsrc::kBarcodeReading, "Damaged TIFF page", KeptFor::Itself},
        {exsrc::kPageListBuilder, "Empty file (0 bytes)", KeptFor::Itself},
        {exsrc::kBarcodeReading, "Split.vbs: Script error 11 at line:col=4:16  Dscr: Division by zero", KeptFor::Itself},
        {exsrc::kBarcodeReading, "Cannot render PDF page 3: the render helper ended (signal 9): /in/a.pdf", KeptFor::Reader},
        {exsrc::kBarcodeReading, "Cannot render PDF page 3: the render helper gave no answer for 10 s: /in/a.pdf",
         KeptFor::Reader},
        {exsrc::kBarcodeReading, "page reading ended: signal 9", KeptFor::Reader},
        {exsrc::kBarcodeReading, "page reading ended: stopped", KeptFor::Itself},
        {exsrc::kCreatingDocuments, "Cannot write /out/A.tif: " + noRoom, KeptFor::Room},
        {exsrc::kCreatingDocuments, "Cannot create folder /out/x: disk full", KeptFor::Room},
        {exsrc::kCreatingDocuments, "Cannot write /out/A.tif: File too large", KeptFor::Output},
        {exsrc::kPostProcessing, "Input file could not be copied to /done/a.tif: " + noRoom, KeptFor::Room},
        {exsrc::kPostProcessing, "Input file could not be copied to /done/a.tif: Permission denied", KeptFor::Output},
        {exsrc::kPostProcessing, "Input file is kept: page 3 is in no written output or exception document",
         KeptFor::Nothing},
        {exsrc::kCreatingDocuments,
         "Input file is kept: page 3 is in no written output or exception document; the pages of it written are taken "
         "out again (pages 1-2 from /out/A.tif)",
         KeptFor::Nothing},
        {exsrc::kPostProcessing, "Input file is kept: it could not be read: Damaged TIFF page", KeptFor::Nothing},
        {exsrc::kCreatingDocuments,
         "Input file is kept: it could not be copied to /done/a.tif: Permission denied; the pages of it written are "
         "taken out again (page 1 from /out/A.tif)",
         KeptFor::Output},
        {exsrc::kCreatingDocuments,
         "Input file is kept: it was changed since the pass read it; the pages of it written are taken out again "
         "(page 1 from /out/A.tif)",
         KeptFor::Itself},
        {exsrc::kCreatingDocuments,
         "Input file is kept: it was written into a document with pages of an input file that stays; the pages of it "
         "written are taken out again (page 1 from /out/A.tif)",
         KeptFor::Output},
        {exsrc::kPostProcessing, "Input file is kept: it was changed since the pass read it: /in/a.tif", KeptFor::Itself},
        {exsrc::kPostProcessing, "Input file is kept: none of its pages was read: Empty file (0 bytes)", KeptFor::Itself},
        {exsrc::kPostProcessing, "Input file is kept: its pages are in no output document", KeptFor::Itself},
        {exsrc::kPostProcessing, "Input file is kept: its copy in Processed is incomplete", KeptFor::Output},
        {exsrc::kSortivo, "Output root folder: /out: permission denied", KeptFor::Nothing},
    };
    // Source and text are printed on failure, since all rows share this one line.
    for (const auto& c : cases) EXPECT_EQ(KeptForRecord(c.source, c.text), c.why) << c.source << ": " << c.text;
}

// A file's reason is its records' weightiest: its own problem before no room, no room before
// another write, a write before the reading process.
TEST(InputFileProblemsTest, AFileIsKeptForItsWeightiestRecord) {
    // Puts the records directly under the file element, ahead of its image, so the ranking tests
    // work on records of the file itself.
    const auto file = [](const std::string& records) {
        return ParsedXml("<file path='/in/a.tif'>" + records + "<image path='/in/a.tif?image=1'/></file>");
    };
    const std::string reader = "<Exception source='BarcodeReading'>page reading ended: signal 9</Exception>";
    const std::string output = "<Exception source='CreatingDocuments'>Cannot write /out/A.tif: File too large</Exception>";
    const std::string room = "<Exception source='PostProcessing'>Input file could not be copied to /d/a.tif: " +
                             std::string(std::strerror(ENOSPC)) + "</Exception>";
    const std::string itself = "<Exception source='BarcodeReading'>Damaged TIFF page</Exception>";
    // With no record at all the answer is Nothing. The temporary document lives until the whole
    // expression ends, so the element passed to WhyKept stays valid during the call.
    EXPECT_EQ(WhyKept(file("")->document_element()), KeptFor::Nothing);
    EXPECT_EQ(WhyKept(file(reader)->document_element()), KeptFor::Reader);
    EXPECT_EQ(WhyKept(file(reader + output)->document_element()), KeptFor::Output);
    // The weightiest record stands in the middle here and last in the rows around it, so taking
    // simply the first or the last record would fail.
    EXPECT_EQ(WhyKept(file(output + room + reader)->document_element()), KeptFor::Room);
    EXPECT_EQ(WhyKept(file(room + itself)->document_element()), KeptFor::Itself);
    // A page's record counts as the file's.
    const XmlDoc onPage = ParsedXml("<file path='/in/a.tif'><image path='/in/a.tif?image=1'>" + reader + "</image></file>");
    EXPECT_EQ(WhyKept(onPage->document_element()), KeptFor::Reader);
}

}  // namespace
}  // namespace sv::test
