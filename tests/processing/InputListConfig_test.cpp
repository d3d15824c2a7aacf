#include "processing/InputListConfig.h"

#include "foundation/clsXmlSettings.h"
#include "sessioncore/RunState.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Config(const std::vector<std::pair<std::string, std::string>>& input, const std::string& filter,
                   bool continuousRun = false) {
    std::string xml = "<Sortivo><Root><Input>";
    for (const auto& [name, value] : input) xml += "<" + name + ">" + value + "</" + name + ">";
    sv::clsXmlSettings settings;
    settings.doc = sv::OpenXml(xml + "</Input></Root></Sortivo>");
    return sv::BuildItemsListConfig(filter, sv::InputSettings::Load(settings), continuousRun);
}

const std::string kFlags =
    R"(<InfoFlags TiffInfo="0" FileInfo="0" IclInfo="0" IclItemInfo="0" IclImageInfo="0" TimeInfo="0"/>)";

TEST(InputListConfig, DocumentForEachModeAndMask) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> input;
        const char* filter;
        std::string body;
    };
    const Case cases[] = {
        {{{"Pdf", "1"}, {"Tiff", "1"}, {"Jpeg", "0"}, {"Subfolders", "0"}}, "1+",
         "<SubDirLevels>1</SubDirLevels><IncludeFiles>*.pdf</IncludeFiles><IncludeFiles>*.tif;*.tiff</IncludeFiles>"
         "<PageFilters>;1+</PageFilters>" + kFlags},
        {{{"Subfolders", "1"}, {"Pdf", "0"}, {"Tiff", "0"}, {"Jpeg", "1"}, {"IncludeMask", "  a*.x  "}, {"ExcludeMask", " b* "}}, "",
         "<SubDirLevels>0</SubDirLevels><IncludeFiles>*.jpg;*.jpeg</IncludeFiles><IncludeFiles>a*.x</IncludeFiles>"
         "<ExcludeFiles>b*</ExcludeFiles>" + kFlags},
        {{{"Pdf", "0"}, {"Tiff", "0"}, {"IncludeMask", "   "}}, "2-3",
         "<SubDirLevels>1</SubDirLevels><PageFilters>;2-3</PageFilters>" + kFlags},
        {{{"Pdf", "0"}, {"Tiff", "0"}, {"IncludeMask", "X"}}, "", "<SubDirLevels>1</SubDirLevels><IncludeFiles/>" + kFlags},
        // PDF and TIFF files are listed unless switched off.
        {{}, "", "<SubDirLevels>1</SubDirLevels><IncludeFiles>*.pdf</IncludeFiles><IncludeFiles>*.tif;*.tiff</IncludeFiles>" +
                     kFlags},
    };
    for (const Case& c : cases) {
        const std::string text = Config(c.input, c.filter);
        EXPECT_TRUE(text.starts_with("<?xml version='1.0' encoding='ISO-8859-1'?>")) << text;
        EXPECT_EQ(sv::XmlText(sv::OpenXml(text)->document_element()),
                  R"(<VxItemsListConfig name="std">)" + c.body + "</VxItemsListConfig>");
    }
    // The monitor age goes into the configuration of monitoring runs only.
    struct AgeCase {
        bool monitoring;
        const char* age;
        std::string body;
    };
    const AgeCase ages[] = {
        {true, "5", "<SubDirLevels>1</SubDirLevels><MinAge>5</MinAge>" + kFlags},
        {true, "0", "<SubDirLevels>1</SubDirLevels>" + kFlags},
        {false, "5", "<SubDirLevels>1</SubDirLevels>" + kFlags},
    };
    for (const AgeCase& c : ages) {
        const std::string text = Config({{"Pdf", "0"}, {"Tiff", "0"}, {"MonitorAge", c.age}}, "", c.monitoring);
        EXPECT_EQ(sv::XmlText(sv::OpenXml(text)->document_element()),
                  R"(<VxItemsListConfig name="std">)" + c.body + "</VxItemsListConfig>");
    }
    EXPECT_EQ(sv::GetReportPageFilter(), "1+");
    EXPECT_EQ(sv::GetDocumentPageFilter(), "1+");
    EXPECT_EQ(sv::GetReportMaxBarcodes(), 0);
}

}  // namespace
