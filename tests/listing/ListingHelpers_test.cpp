/*
 * Checks the small helpers under the lister and the ListingContext that its parts share. The
 * context cases follow one order of calls: StartList clears the log and the stop state, BeginBuild
 * brings in a stop hook and the memory of answers, and EndBuild drops both. The fake image
 * object's counters show which questions really reached it.
 */
#include "foundation/SvError.h"
#include "listing/CHourGlass.h"
#include "listing/CPerfTimer.h"
#include "listing/ListingContext.h"
#include "listing/basPageList.h"

#include "ListingFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A pair of slashes becomes one, in a single pass, except at the very start or end. In "/a///b"
// the first two of the three collapse and the third stays, which gives "/a//b".
TEST(ListingHelpers, CollapseBackslashes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"//", "//"}, {"a//", "a//"}, {"/a//b", "/a/b"}, {"//srv//x", "//srv/x"},
        {"/a///b", "/a//b"}, {"/a////b", "/a//b"}, {"/in/", "/in/"},
    };
    for (const auto& c : cases) EXPECT_EQ(sv::CollapseBackslashes(c.in), c.out) << c.in;
}

TEST(ListingHelpers, CollectionsAndBuffers) {
    // Positions count from 1 and case matters, so 0 is free to mean "not found".
    EXPECT_EQ(sv::IndexInCollection({"a", "A"}, "A"), 2);
    EXPECT_EQ(sv::IndexInCollection({"a"}, "b"), 0);
    EXPECT_EQ(sv::IndexInCollection({}, "b"), 0);
    // The explicit length 5 keeps the NUL and what follows it in the string; a plain literal would
    // already end at "ab". A text without a NUL is an error.
    EXPECT_EQ(sv::CutFixedStringAtNul(std::string("ab\0cd", 5)), "ab");
    EXPECT_THROW(sv::CutFixedStringAtNul("abc"), sv::SvError);
}

// The second argument is the largest number of decimals. Trailing zeros go, the point stays, and
// no zero stands before it: 2.0004 rounds to 2.000 and prints as "2.".
TEST(ListingHelpers, HashPatternNumbers) {
    EXPECT_EQ(sv::FormatHashPattern(1500, 3), "1500.");
    EXPECT_EQ(sv::FormatHashPattern(0.25, 3), ".25");
    EXPECT_EQ(sv::FormatHashPattern(0, 3), ".");
    EXPECT_EQ(sv::FormatHashPattern(2.0004, 3), "2.");
    EXPECT_EQ(sv::FormatHashPattern(1.23456, 2), "1.23");
}

TEST(ListingHelpers, StopwatchPausesAndRestarts) {
    auto now = sv::CPerfTimer::Clock::time_point(std::chrono::seconds(100));
    // The timer reads the test's own variable, so time moves only where the test moves it and the
    // readings are exact.
    sv::CPerfTimer timer([&now] { return now; });
    timer.DoStart();
    now += std::chrono::milliseconds(200);
    EXPECT_EQ(timer.DoPause(), ".2");
    now += std::chrono::seconds(3);  // paused: the wait is not counted
    EXPECT_EQ(timer.DoPause(), ".2") << "a second pause adds nothing";
    timer.DoStart();  // resumes: the sum goes on
    now += std::chrono::milliseconds(5);
    timer.DoStart();  // already running: nothing
    now += std::chrono::milliseconds(1);
    // 200 ms before the pause plus 5 and 1 ms after it make 206 ms; the 3 paused seconds are left
    // out.
    EXPECT_EQ(timer.DoStop(), ".206");
    EXPECT_EQ(timer.PrintMsSec(), "206.");
    now += std::chrono::seconds(1);
    EXPECT_DOUBLE_EQ(timer.ElapsedSeconds(), 0.206) << "stopped: the reading stays";
    timer.DoStart();  // after a stop: from 0 again
    now += std::chrono::milliseconds(3);
    EXPECT_EQ(timer.DoStop(), ".003");
}

TEST(ListingHelpers, BuildLogAndHourGlass) {
    sv::test::FakeImageHandle fake;
    sv::ListingContext context(fake.shared());
    context.AppendLog("a");
    context.AppendLog("b");
    EXPECT_EQ(context.Log(), "a\r\nb\r\n");
    context.StartList();
    EXPECT_EQ(context.Log(), "");

    std::vector<bool> calls;
    // The handler writes into a local vector, so the old one must be put back before the test
    // ends. The busy object lives in its own block so that its closing call, false, still reaches
    // this handler.
    auto old = sv::SetHourGlassHandler([&](bool busy) { calls.push_back(busy); });
    { const sv::CHourGlass busy; }
    sv::SetHourGlassHandler(old);
    EXPECT_EQ(calls, std::vector<bool>({true, false}));
}

TEST(ListingHelpers, AnswersAndNumbers) {
    sv::test::FakeImageHandle fake;
    sv::ListingContext context(fake.shared());
    EXPECT_EQ(context.GetXmlNumber("<T><image><BitsPerPixel>8</BitsPerPixel></image></T>", "image/BitsPerPixel"), 8);
    EXPECT_EQ(context.GetXmlNumber("<T><image><BitsPerPixel>x</BitsPerPixel></image></T>", "image/BitsPerPixel"), 0);
    EXPECT_EQ(context.GetXmlNumber("", "image/BitsPerPixel"), 0);
    EXPECT_EQ(context.Log(), "");
    // A malformed answer counts as 0 like an empty one, but it also leaves the parse error and the
    // whole source text in the log.
    EXPECT_EQ(context.GetXmlNumber("<T>\n<a></T>", "a"), 0);
    EXPECT_EQ(context.Log().rfind("Parse Error lxc = 2 : ", 0), 0u);
    EXPECT_NE(context.Log().find("\r\nSource: <T>\n<a></T>"), std::string::npos);

    EXPECT_EQ(sv::LoadXmlElementClone("/etc/passwd"), nullptr);  // an answer is never read as a path
    EXPECT_EQ(sv::LoadXmlElementClone("<a><b/>"), nullptr);
    EXPECT_STREQ(sv::LoadXmlElementClone(" <a><b/></a>")->document_element().first_child().name(), "b");

    // Answers are remembered during a build only.
    const std::string command = "HashInfoXml[/x.tif]";
    context.RunInfoCommand(command);
    context.RunInfoCommand(command);
    // Outside a build both calls reach the image object. Inside one only the first does, giving 3,
    // and QueryInfoXml is served from the same memory. After EndBuild the next call asks again,
    // giving 4.
    EXPECT_EQ(fake.image().asked[command], 2);
    context.BeginBuild(sv::NeverStop());
    context.RunInfoCommand(command);
    EXPECT_EQ(context.QueryInfoXml(command)->document_element().child_value("size"), std::string("1"));
    EXPECT_EQ(fake.image().asked[command], 3);
    context.EndBuild();
    context.RunInfoCommand(command);
    EXPECT_EQ(fake.image().asked[command], 4);
}

TEST(ListingHelpers, OwnerAndStopHookAnswersAddUp) {
    sv::test::FakeImageHandle fake;
    sv::ListingContext context(fake.shared());
    sv::test::FakeListOwner owner;
    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("file");
    EXPECT_FALSE(context.Notify(element));  // no owner: nothing told, nothing asked
    context.SetOwner(&owner);
    owner.stopAfter = 2;
    EXPECT_FALSE(context.Notify(element));
    EXPECT_TRUE(context.Notify(element));
    owner.stopAfter = 0;
    EXPECT_TRUE(context.Notify(element));  // once asked, the list stays stopped
    EXPECT_TRUE(context.Aborted());
    context.StartList();
    EXPECT_FALSE(context.Aborted());

    // The three Notify calls made with an owner set are what it has seen; the earlier one without
    // an owner does not count. The hook's limit is therefore already met.
    const sv::test::StopAfterReports hook(owner, 3);
    context.BeginBuild(hook);
    EXPECT_TRUE(context.Aborted());  // the owner has seen 3 elements already
    context.EndBuild();
    // StartList clears the remembered stop. The hook's condition still holds, so the last check
    // would fail if EndBuild had kept the hook.
    context.StartList();
    EXPECT_FALSE(context.Aborted());  // the hook is not asked after its build
}

}  // namespace
