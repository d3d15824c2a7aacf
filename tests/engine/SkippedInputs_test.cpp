#include "engine/SkippedInputs.h"

#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace sv {
namespace {

sv::InputSettings Input(const std::map<std::string, std::string>& values) {
    clsXmlSettings settings;
    settings.doc = OpenXml("<Sortivo><Root/></Sortivo>");
    for (const auto& [name, value] : values) {
        EnsureElementPath(settings.doc->document_element().first_child(), "Input/" + name, false)
            .text()
            .set(value.c_str());
    }
    return sv::InputSettings::Load(settings);
}

TEST(SkippedInputs, FilesOfATypeThatIsOffAreCountedPerType) {
    test::TempDir dir;
    for (const char* name : {"a.jpg", "b.JPEG", "c.Jpg", "d.pdf", "e.tif", "f.tiff", "notes.txt", "sub/g.jpg"}) {
        dir.Write("in/" + std::string(name), "x");
    }
    const std::string in = dir.File("in");
    struct Case {
        std::map<std::string, std::string> settings;
        std::set<std::string> listed;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{{"Pdf", "1"}, {"Tiff", "1"}, {"Jpeg", "1"}}, {}, {}},
        {{{"Pdf", "1"}, {"Tiff", "1"}}, {}, {"3 files skipped: JPEG input is off"}},
        {{{"Pdf", "1"}, {"Tiff", "1"}, {"Subfolders", "1"}}, {}, {"4 files skipped: JPEG input is off"}},
        {{{"Pdf", "0"}, {"Tiff", "0"}, {"Jpeg", "1"}},
         {},
         {"1 file skipped: PDF input is off", "2 files skipped: TIFF input is off"}},
        // PDF and TIFF input are on unless switched off.
        {{}, {}, {"3 files skipped: JPEG input is off"}},
        // A file the listing took anyway (an include mask) is not skipped.
        {{{"Pdf", "1"}, {"Tiff", "1"}}, {in + "/a.jpg", in + "//b.JPEG"}, {"1 file skipped: JPEG input is off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "every type on" : c.lines.front());
        EXPECT_EQ(SkippedInputTypes(in, c.listed, Input(c.settings)), c.lines);
    }
    EXPECT_TRUE(SkippedInputTypes(dir.File("missing"), {}, Input({})).empty());
}

}  // namespace
}  // namespace sv
