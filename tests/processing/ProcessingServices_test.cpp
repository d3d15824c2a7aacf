/*
 * Checks how profile settings choose the processing mode, and how the engine reaches the macro
 * table through ProcessingServices. The services object wraps a table, which in turn works on a
 * context and settings, so the tests build them in that order. Unknown tokens are followed along
 * both paths, raised as an error or dropped from the text.
 */
#include "processing/ProcessingServices.h"

#include "sessioncore/DataFolders.h"
#include "sessioncore/RunState.h"
#include "foundation/clsXmlSettings.h"
#include "processing/BarcodeValueText.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "processing/ProcessingMode.h"

#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessingMode, ProfilesGiveModes) {
    struct Case {
        const char* main;
        const char* doc;
        std::int32_t mode;
    } cases[] = {
        {"104", "103", sv::kModeReporting},  // the document profile counts only in document processing
        {"105", "100", sv::kModeRename},
        {"105", "101", sv::kModeSeparate},
        {"105", "102", sv::kModeSeparateCont},
        {"105", "103", sv::kModeAssemble},
        {"105", "104", sv::kModeReporting},
        {"105", "99", sv::kModeNone},
        {"100", "103", sv::kModeRename},
        {"", "103", sv::kModeAssemble},  // no goal is document processing, the panel's first item
    };
    for (const Case& c : cases) {
        sv::clsXmlSettings settings;
        // Main profile 105 lets the document profile decide, so 105 with 101 gives kModeSeparate.
        // Main profile 104 gives reporting whatever the document profile says.
        settings.doc = sv::test::ParsedXml(std::string("<Sortivo><P><Main><Profile>") + c.main +
                                           "</Profile></Main><Doc><Profile>" + c.doc + "</Profile></Doc></P></Sortivo>");
        EXPECT_EQ(sv::GetProcessingMode(settings), c.mode) << c.main << "/" << c.doc;
    }
}

TEST(ProcessingServices, AnswerTheEngineCore) {
    sv::MacroContext context;
    sv::clsXmlSettings settings;
    sv::clsMacros table(context, settings);
    std::string fatalError;
    // The sink receives the bare token, while the thrown description puts Unknown Macro in front
    // of it.
    table.fatalErrorSink = [&fatalError](const std::string& text) { fatalError = text; };
    sv::ProcessingServices services(table);

    // The table leaves the tokens it does not know in the session's fatal error.
    const sv::SvError e = sv::test::CaughtError([&] { services.ExpandMacros("x<NoSuchMacro>", false); });
    EXPECT_EQ(e.description(), "Unknown Macro: <NoSuchMacro>");
    EXPECT_EQ(fatalError, "<NoSuchMacro>");
    // With true the unknown token is dropped and the rest of the text is kept.
    EXPECT_EQ(services.ExpandMacros("x<NoSuchMacro>", true), "x");
}

TEST(ProcessingServices, OutputRootOfTheEngineExpandsThroughThem) {
    sv::clsXmlSettings settings;
    // The brackets are escaped for XML, so the setting reads /a<Nope>\b once parsed. Expansion
    // drops the token, the backslash becomes a slash and a closing slash is added, which gives
    // /a/b/.
    settings.doc = sv::test::ParsedXml("<Sortivo><P><Output><Root>/a&lt;Nope&gt;\\b</Root></Output></P></Sortivo>");
    sv::MacroContext context;
    sv::clsMacros table(context, settings);
    sv::ProcessingServices services(table);
    const auto expand = [&services](const std::string& text) { return services.ExpandMacros(text, true); };
    EXPECT_EQ(sv::GetOutputRoot(table.Project().output.root, expand), "/a/b/");
}

}  // namespace
