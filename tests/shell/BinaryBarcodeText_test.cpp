// The preference "Readable binary barcode format in XML Result:" reaches the session of a -p
// run: a QR code holding bytes that are not text is recorded as Base64 with the readable form
// each choice of the list gives.
#include "foundation/UtilXmlAPI.h"
#include "tests/shell/ProgramRun.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ZXing/BarcodeFormat.h>

#include <string>

namespace sv {
namespace {

using test::ProgramRun;
using test::ReadText;
using test::RunResult;
using test::TempDir;

constexpr const char* kReportQrCodes = R"(<?xml version='1.0' encoding='ISO-8859-1'?>
<Sortivo><Root>
  <Main><Profile>104</Profile></Main>
  <Barcode><Autodetect>0</Autodetect><QR>1</QR></Barcode>
  <Input><Tiff>1</Tiff></Input>
  <Output><Root>OUT</Root></Output>
</Root></Sortivo>
)";

TEST(BinaryBarcodeText, EachChoiceOfThePreferenceGivesItsReadableForm) {
    TempDir dir;
    const std::string in = dir.Folder("in");
    vx::test::PageCanvas page(200);
    page.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::QRCode, std::string("AB\x01" "CD"), 40, true),
               page.Width() / 2.0, page.Height() / 3.0, 8);
    vx::test::WriteTiff(in + "/binary.tif", {page.Finish(1)});
    std::string text = kReportQrCodes;
    text.replace(text.find("OUT"), 3, dir.File("out"));
    const std::string project = dir.Write("report.svp", text);

    const struct {
        const char* position;  // of the list: "None", "Skip binary character", "Replace with '?'", "ASCII and Hex"
        const char* text;      // nullptr: no readable form
    } choices[] = {{"0", nullptr}, {"1", "ABCD"}, {"2", "AB?CD"}, {"3", "AB<01>CD"}};
    const ProgramRun program;
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.position);
        program.SavePreference("cmbBinData", choice.position);
        const std::string results = dir.File(std::string("results-") + choice.position + ".xml");
        const RunResult run = program.Run({"-c" + project, "-p", "-f" + in, "-r" + results, "-e" + dir.File("errors.txt")});
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput << ReadText(dir.File("errors.txt"));
        const XmlDoc doc = OpenXml(results, true);
        const pugi::xml_node barcode = doc->select_node("//Barcode").node();
        ASSERT_TRUE(barcode) << ReadText(results);
        EXPECT_STREQ(barcode.attribute("format").value(), "Base64");
        if (choice.text == nullptr) {
            EXPECT_FALSE(barcode.attribute("text"));
        } else {
            EXPECT_STREQ(barcode.attribute("text").value(), choice.text);
        }
    }
}

}  // namespace
}  // namespace sv
