#include "processing/ScriptOptimizer.h"

#include "support/TempDir.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<sv::ScriptTally> List(std::initializer_list<const char*> names) {
    std::vector<sv::ScriptTally> list;
    for (const char* name : names) list.push_back(sv::ScriptTally{name});
    return list;
}

std::vector<std::string> Chosen(const std::string& pages, std::vector<sv::ScriptTally> scripts) {
    const sv::XmlDoc doc = sv::test::ParsedXml("<SortivoResults><session>" + pages + "</session></SortivoResults>");
    std::vector<std::string> names;
    for (const sv::ScriptTally& s : sv::OptimizeScripts(doc, std::move(scripts))) {
        EXPECT_TRUE(s.bSelected);
        names.push_back(s.shortName);
    }
    return names;
}

// A page: the plain read's count and each script's count and time.
std::string Page(int bcCount, const std::string& reads) {
    return "<image bcCount=\"" + std::to_string(bcCount) + "\">" + reads + "</image>";
}
std::string Plain(int count) { return "<Results count=\"" + std::to_string(count) + "\" TimeMS=\"1\"/>"; }
std::string Read(const char* script, int count, double ms) {
    return "<Results script=\"" + std::string(script) + "\" count=\"" + std::to_string(count) + "\" TimeMS=\"" +
           std::to_string(ms) + "\"/>";
}

TEST(ScriptOptimizer, PicksASmallFastSet) {
    const auto scripts = List({"A.cbs", "B.cbs", "C.cbs", "D.cbs"});
    // The plain read found everything.
    EXPECT_TRUE(Chosen(Page(1, Plain(1) + Read("A.cbs", 1, 5)) + Page(1, Plain(1)), scripts).empty());
    // Two scripts each alone read a page; one that reads nothing is never chosen.
    EXPECT_EQ(Chosen(Page(1, Plain(0) + Read("C.cbs", 1, 9) + Read("D.cbs", 0, 1)) +
                         Page(1, Plain(0) + Read("A.cbs", 1, 50) + Read("D.cbs", 0, 1)),
                     scripts),
              (std::vector<std::string>{"A.cbs", "C.cbs"}));
    // No page read by exactly one script: the fastest on average of those that read something.
    EXPECT_EQ(Chosen(Page(1, Plain(0) + Read("A.cbs", 1, 30) + Read("B.cbs", 1, 10)) +
                         Page(1, Plain(0) + Read("A.cbs", 1, 30) + Read("B.cbs", 1, 12)),
                     scripts),
              std::vector<std::string>{"B.cbs"});
    // Equal averages: the earlier script of the list.
    EXPECT_EQ(Chosen(Page(1, Plain(0) + Read("C.cbs", 1, 10) + Read("B.cbs", 1, 10)), scripts),
              std::vector<std::string>{"B.cbs"});
    // Pages without barcodes or without results count for nothing; unknown scripts are passed over.
    EXPECT_TRUE(Chosen(Page(0, Read("A.cbs", 1, 1)) + Page(2, "") + Page(1, Read("X.cbs", 1, 1)), scripts).empty());
    // A sole reader chosen in a round removes the later pages it reads too.
    EXPECT_EQ(Chosen(Page(1, Read("A.cbs", 1, 90)) + Page(1, Read("A.cbs", 1, 90) + Read("B.cbs", 1, 1)) +
                         Page(1, Read("B.cbs", 1, 1) + Read("C.cbs", 1, 2)),
                     scripts),
              (std::vector<std::string>{"A.cbs", "B.cbs"}));
}

TEST(ScriptOptimizer, LoadsTheScriptsOfAFolder) {
    sv::test::TempDir dir;
    dir.Write("b.cbs", "x");
    dir.Write("a.CBS", "x");
    dir.Write("c.vbs", "x");
    const std::vector<sv::ScriptTally> scripts = sv::LoadScripts(dir.path());
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].shortName, "a.CBS");
    EXPECT_EQ(scripts[1].shortName, "b.cbs");
    std::vector<sv::ScriptTally> list = scripts;
    EXPECT_EQ(sv::FindScriptByShortName(list, "b.cbs"), &list[1]);
    EXPECT_EQ(sv::FindScriptByShortName(list, "B.cbs"), nullptr);
}

}  // namespace
