#include "processing/MacroContext.h"

#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "sessioncore/SessionResults.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

namespace macrocontext_test {

using namespace sv;

constexpr const char* kFirst = R"(<SortivoResults><session sessionId="s-1">
  <file path="/in/a.tif"><image path="/in/a.tif?image=2"/></file></session></SortivoResults>)";
constexpr const char* kSecond = R"(<SortivoResults><session sessionId="s-2">
  <file path="/in/b.tif"><image path="/in/b.tif?image=5"/></file></session></SortivoResults>)";

class MacroWalkTest : public ::testing::Test {
protected:
    MacroWalkTest() { BuildMacroTable(table); }

    clsXmlSettings settings;
    MacroContext ctx;
    clsMacros table{ctx, settings};
    XmlDoc first = test::ParsedXml(kFirst);
    XmlDoc second = test::ParsedXml(kSecond);
};

TEST_F(MacroWalkTest, WithoutAWalkTheMacrosSeeNoElementAndMovingIsAnError) {
    EXPECT_EQ(table.Expand("[<InpFile>|<OPath>|<SessionId>]", false), "[||]");
    EXPECT_EQ(test::CaughtError([this] { ctx.Walk(); }).source(), "Macros");
}

TEST_F(MacroWalkTest, AWalkGoesOnWithTheSessionsCursorOrItsOwnAndEndsWithItsScope) {
    MacroCursor session = MacroCursor::AtSession(first);
    {
        const MacroCursorScope walking(ctx, session);
        EXPECT_TRUE(ctx.Walks(first));
        {
            // A phase over the session's document moves the session's own cursor.
            MacroWalk phase(ctx, first);
            EXPECT_EQ(&phase.Cursor(), &session);
            phase.Cursor().gNodeFile = GetSessionNode(first).child("file");
        }
        EXPECT_EQ(table.Expand("<InpFile>", false), "a.tif");
        {
            // A walk of another document has its own cursor at that document's session.
            MacroWalk other(ctx, second);
            EXPECT_NE(&other.Cursor(), &session);
            EXPECT_EQ(other.Cursor().gNodeSession, GetSessionNode(second));
            EXPECT_EQ(table.Expand("[<InpFile>]", false), "[]");
            other.Cursor().gNodeImage = GetSessionNode(second).child("file").child("image");
            EXPECT_EQ(table.Expand("<InpFile> <InpPage> <SessionId>", false), "b.tif 5 s-2");
        }
        EXPECT_EQ(table.Expand("<InpFile>", false), "a.tif");
        EXPECT_FALSE(session.gNodeImage);
    }
    EXPECT_FALSE(ctx.Walks(first));
    EXPECT_EQ(table.Expand("[<InpFile>]", false), "[]");
}

}  // namespace macrocontext_test
