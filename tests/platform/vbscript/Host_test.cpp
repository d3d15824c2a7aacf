// The host interface: named objects driven from scripts, procedures listed and run by
// name, script-level state between runs, MsgBox routed to the host, Reset.
#include "FakePage.h"
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
namespace {

using automation::Variant;

// Exercises the engine the way a host does and checks both directions: what scripts can do to host
// objects, and what the host learns about scripts. The fixture gives each test a fresh engine and
// a fresh page that scripts know as Proc, while the test reads the page's fields directly. Objects
// must be added before code that uses them at script level, because AddCode runs such statements
// at once; procedures are then run by name. Failures arrive as SvError, with the details in
// sc.Error().
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_shared<FakePage>();
        sc.AddObject("Proc", page);
    }
    // Held by the test as well, so the page survives Reset and can be added again.
    std::shared_ptr<FakePage> page;
    ScriptControl sc;
};

TEST_F(HostTest, ScriptDrivesPageObject) {
    sc.AddCode(
        "Sub Enhance()\n"
        "  Dim w\n"
        "  w = Proc.Width\n"
        "  If Proc.crop(10, 8) Then Proc.NAME = \"cropped\"\n"
        "  With Proc\n"
        "    .Rotate 90\n"
        "    .Height = w \\ 2\n"
        "  End With\n"
        "End Sub\n");
    sc.Run("Enhance");
    EXPECT_EQ(page->name, "cropped");
    EXPECT_EQ(page->rotation, 90);
    EXPECT_EQ(page->width, 3500);   // height after cropping, swapped by the rotation
    EXPECT_EQ(page->height, 1240);  // set by the script
}

TEST_F(HostTest, DefaultMemberByRefArgumentsAndEnumeration) {
    // Measure fills the two still empty variables through its arguments. Proc inside the
    // concatenation stands for its default member Name, whereas TypeName looks at the object
    // itself.
    sc.AddCode(
        "Function Main()\n"
        "  Dim w, h, t, s\n"
        "  Proc.Measure w, h\n"
        "  For Each t In Proc: s = s & t: Next\n"
        "  Main = Proc & \":\" & w & \"x\" & h & \":\" & s & \":\" & TypeName(Proc)\n"
        "End Function\n");
    EXPECT_EQ(automation::CStr(sc.Run("Main")), "page1:2480x3508:ab:FakePage");
}

TEST_F(HostTest, ObjectPropertiesTakeObjectsWithOrWithoutSet) {
    auto other = std::make_shared<FakePage>();
    sc.AddObject("Other", other);
    // Without Set, Source still receives the page itself, as the Width read through it shows. The
    // variable v gets only the page's Name.
    sc.AddCode(
        "Function Main()\n"
        "  Proc.Source = Other\n"
        "  Dim a: a = Proc.Source.Width\n"
        "  Set Proc.Source = Nothing\n"
        "  Dim v: v = Other\n"  // a variable takes the default member
        "  Main = a & \" \" & (Proc.Source Is Nothing) & \" \" & v\n"
        "End Function\n");
    EXPECT_EQ(automation::CStr(sc.Run("Main")), "2480 True page1");
}

TEST_F(HostTest, MemberErrorsComeFromDispatch) {
    sc.AddCode("Sub A()\n  Proc.Flip\nEnd Sub\nSub B()\n  Proc.Rotate\nEnd Sub\nSub C()\n  Proc.Rotation = 5\nEnd Sub\n"
               "Sub D()\n  Proc.Rotate 45\nEnd Sub\n");
    // Line numbers run through the whole text given to AddCode, not through one procedure. A calls
    // an unknown member, B leaves out an argument, C assigns a property that has no setter, and D
    // is refused by the page's own code, whose error still gets the script's line.
    const struct {
        const char* proc;
        std::int32_t number;
        int line;
    } cases[] = {{"A", 438, 2}, {"B", 450, 5}, {"C", 450, 8}, {"D", 5, 11}};
    for (const auto& [proc, number, line] : cases) {
        EXPECT_THROW(sc.Run(proc), SvError) << proc;
        EXPECT_EQ(sc.Error().Number, number) << proc;
        EXPECT_EQ(sc.Error().Line, line) << proc;
        EXPECT_FALSE(sc.Error().Description.empty()) << proc;
    }
}

TEST_F(HostTest, ObjectAddedWithMembersGivesGlobalNames) {
    ScriptControl withMembers;
    // The third argument makes the page's members global names, so Rotate and Width need no object
    // before them. A half turn keeps the width at 2480.
    withMembers.AddObject("Page", page, true);
    withMembers.AddCode("Function Main()\n  Rotate 180\n  Main = Width & \"/\" & Rotation\nEnd Function\n");
    EXPECT_EQ(automation::CStr(withMembers.Run("Main")), "2480/180");
}

TEST_F(HostTest, ScriptLevelVariablesKeepValuesBetweenRuns) {
    // The assignment of 10 runs once, during AddCode, and not again with each Run; hence 11 and
    // then 12.
    sc.AddCode("Dim count\ncount = 10\nFunction Enhance()\n  count = count + 1\n  Enhance = count\nEnd Function\n");
    EXPECT_EQ(automation::CLng(sc.Run("Enhance")), 11);
    EXPECT_EQ(automation::CLng(sc.Run("Enhance")), 12);
    // Code added later sees and changes the same variables.
    sc.AddCode("count = count * 2\n");
    // The added statement doubled 12 to 24, and this run adds 1.
    EXPECT_EQ(automation::CLng(sc.Run("Enhance")), 25);
}

// A locale the script sets governs the script's own conversions and formats, and no other's:
// the host's members convert as the process locale does, during the run and after it, and
// another engine keeps its own.
TEST_F(HostTest, ScriptLocaleStaysWithTheScript) {
    // SetLocale runs during AddCode and stays in force for later runs. The page's Name takes 1.5
    // through the host's conversion and keeps the point, while the script writes its own 2.5 with
    // a German decimal comma.
    sc.AddCode(
        "SetLocale 1031\n"
        "Function Main()\n"
        "  Proc.Name = 1.5\n"
        "  Main = Proc.Name & \" \" & 2.5 & \" \" & FormatNumber(1234.5, 1)\n"
        "End Function\n");
    EXPECT_EQ(automation::CStr(sc.Run("Main")), "1.5 2,5 1.234,5");
    EXPECT_EQ(page->name, "1.5");
    EXPECT_EQ(automation::CStr(Variant(0.5)), "0.5");
    ScriptControl other;
    other.AddCode("Function Main()\nMain = CStr(0.5) & \" \" & GetLocale()\nEnd Function\n");
    EXPECT_EQ(automation::CStr(other.Run("Main")), "0.5 1033");
    // Run again after the other engine, to show that neither one's locale replaced the other's.
    EXPECT_EQ(automation::CStr(sc.Run("Main")), "1.5 2,5 1.234,5");
}

TEST_F(HostTest, ProceduresListedWithTheirExactNames) {
    sc.AddCode("Sub enhance()\nEnd Sub\nFunction Twice(ByVal x)\n  Twice = x * 2\nEnd Function\n");
    std::vector<ScriptModule> modules = sc.Modules();
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].Name, "Global");
    ASSERT_EQ(modules[0].Procedures.size(), 2u);
    EXPECT_EQ(modules[0].Procedures[0].Name, "enhance");  // a host comparing exactly will not find "Enhance"
    EXPECT_FALSE(modules[0].Procedures[0].HasReturnValue);
    EXPECT_EQ(modules[0].Procedures[1].Name, "Twice");
    EXPECT_EQ(modules[0].Procedures[1].NumArgs, 1);
    EXPECT_TRUE(modules[0].Procedures[1].HasReturnValue);
    // Procedures are listed as written, yet Run finds Twice under "twice".
    std::vector<Variant> args{Variant(std::int16_t{21})};
    EXPECT_EQ(automation::CLng(sc.Run("twice", args)), 42);
}

TEST_F(HostTest, RunPassesArgumentsByReference) {
    // The change to a comes back in the caller's vector, "hi" becoming "hi!". b is a copy, so the
    // 5 stays.
    sc.AddCode("Sub Fill(a, ByVal b)\n  a = a & \"!\"\n  b = 0\nEnd Sub\n");
    std::vector<Variant> args{Variant("hi"), Variant(std::int16_t{5})};
    sc.Run("Fill", args);
    EXPECT_EQ(automation::CStr(args[0]), "hi!");
    EXPECT_EQ(automation::CLng(args[1]), 5);
}

TEST_F(HostTest, UnknownProcedureIsError35) {
    EXPECT_THROW(sc.Run("Missing"), SvError);
    // A name the host asks for gives 35; an unknown procedure called from inside a script gives
    // 13.
    EXPECT_EQ(sc.Error().Number, 35);
}

TEST_F(HostTest, MsgBoxGoesToHost) {
    std::string seen;
    // The buttons arrive as one sum, vbYesNo 4 + vbQuestion 32 = 36. The handler's return value
    // becomes the result of MsgBox in the script.
    sc.SetMsgBoxHandler([&](const std::string& prompt, int buttons, const std::string& title) {
        seen = prompt + "|" + std::to_string(buttons) + "|" + title;
        return 7;  // vbNo
    });
    sc.AddCode("Function Ask()\n  Ask = (MsgBox(\"Crop?\", vbYesNo + vbQuestion, \"Page\") = vbNo)\nEnd Function\n");
    EXPECT_TRUE(automation::CBool(sc.Run("Ask")));
    EXPECT_EQ(seen, "Crop?|36|Page");
}

TEST_F(HostTest, ResetDropsCodeAndObjects) {
    sc.AddCode("Dim x\nSub S()\nEnd Sub\n");
    sc.Reset();
    EXPECT_TRUE(sc.Modules()[0].Procedures.empty());
    EXPECT_THROW(sc.Run("S"), SvError);
    sc.AddObject("Proc", page);  // the name is free again
    // Script-level code, so the width changes without a Run.
    sc.AddCode("Proc.Width = 1\n");
    EXPECT_EQ(page->width, 1);
}

TEST_F(HostTest, NamedObjectNameCannotBeTakenTwice) {
    // Names are compared without regard to case. The clash also holds the other way round: a
    // script may not declare a variable with the name of a host object.
    EXPECT_THROW(sc.AddObject("proc", page), SvError);
    EXPECT_THROW(sc.AddCode("Dim Proc\n"), SvError);
    EXPECT_EQ(sc.Error().Number, 1041);
}

TEST(ScriptControlSettings, LanguageSafeSubsetTimeout) {
    ScriptControl sc;
    EXPECT_NO_THROW(sc.SetLanguage("vbscript"));
    // The name comes back in its standard spelling, not as the caller typed it.
    EXPECT_EQ(sc.Language(), "VBScript");
    EXPECT_THROW(sc.SetLanguage("JScript"), SvError);
    sc.SetUseSafeSubset(false);
    sc.SetTimeout(ScriptControl::kNoTimeout);
    EXPECT_EQ(sc.Timeout(), -1);
}

}  // namespace
}  // namespace sv::vbs::test
