#include "sessioncore/LastingProblems.h"

#include "sessioncore/RunState.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XmlAssertions.h"

#include <chrono>

namespace sv::test {
namespace {

using namespace std::chrono_literals;

// A problem checked once a second, as a monitoring session's passes check it: said as it begins,
// as its text changes, once an hour while it lasts, and as it ends; never once a pass.
TEST(LastingProblems, AProblemIsSaidAsItBeginsChangesLastsAnHourAndEnds) {
    struct Step {
        std::chrono::seconds at;
        const char* subject;
        const char* text;  // nullptr: the subject was found well
        const char* said;  // what is said: the text, the ended line, or "" for nothing
    };
    const Step steps[] = {
        {0s, "source /in", "gone", "gone"},
        {1s, "source /in", "gone", ""},
        {2s, "script A", "not loaded", "not loaded"},  // another subject: a problem of its own
        {3599s, "source /in", "gone", ""},
        {3600s, "source /in", "gone", "gone"},          // an hour after it was said
        {3601s, "source /in", "gone", ""},
        {3602s, "source /in", "denied", "denied"},      // changed
        {3603s, "source /in", "denied", ""},
        {3604s, "source /in", nullptr, "line of denied"},  // ended: the line it was said with
        {3605s, "source /in", nullptr, ""},                // nothing held
        {3606s, "source /in", "denied", "denied"},         // begins again
        {3607s, "script A", "not loaded", "not loaded"},  // its own hour
    };
    auto now = std::chrono::steady_clock::time_point{};
    LastingProblems problems;
    problems.SetClock([&] { return now; });
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.at.count()) + " s: " + s.subject);
        now = std::chrono::steady_clock::time_point{} + s.at;
        if (s.text == nullptr) {
            EXPECT_EQ(problems.Passes(s.subject), s.said);
        } else {
            const bool said = problems.Holds(s.subject, s.text, std::string("line of ") + s.text);
            EXPECT_EQ(said, std::string(s.said) == s.text);
        }
    }
    problems.Clear();
    EXPECT_TRUE(problems.Holds("script A", "not loaded", "line"));  // a new session says it again
}

class LastingExceptionTest : public SessionCoreTest {
protected:
    void SetUp() override {
        SessionCoreTest::SetUp();
        ConnectServices();
        doc = ParsedXml("<SortivoResults><session/></SortivoResults>");
        session = doc->document_element().child("session");
        run.gLastingProblems().SetClock([this] { return now; });
    }

    XmlDoc doc;
    pugi::xml_node session;
    std::chrono::steady_clock::time_point now{};
};

// Said is recorded: the exception element, its error line and its event; unsaid is nothing. Its
// end is a line of its own, and no exception.
TEST_F(LastingExceptionTest, ASaidProblemIsRecordedAndItsEndIsALine) {
    for (int pass = 0; pass < 3; ++pass)
        AddLastingException(run, session, "source /in", "BuildImageList", "Source does not exists: /in");
    EndLastingProblem(run, "source /in");
    EndLastingProblem(run, "source /in");
    EXPECT_EQ(session.select_nodes("Exception").size(), 1u);
    EXPECT_EQ(run.gCmdErrors(),
              "Source does not exists: /in in session\r\nNo longer so: Source does not exists: /in in session");
    EXPECT_EQ(GetAttribute(run.gStatusDoc()->document_element(), "ExceptionsCount"), "1");
}

}  // namespace
}  // namespace sv::test
