/*
 * Reduces a test run's results to a small script set by a greedy search that uses the document as
 * its worklist. Pages that need no script, or that none was tried on, are removed first. Each
 * round then chooses the scripts that are the sole reader of some page, tallies what is left and
 * adds the fastest remaining script. Choosing a script sets its flag and removes the pages
 * carrying its `Results`, so the pages still present are the open work.
 */
#include "processing/ScriptOptimizer.h"

#include "listing/FolderEntries.h"
#include "processing/OutputFolders.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace sv {

namespace {

// A missing `count` reads as 0 and so as a failure.
bool Successful(pugi::xml_node results) { return results.attribute("count").as_double(0) > 0; }

// Collects the pages into a list of its own, so callers can remove pages from the document while
// walking it.
std::vector<pugi::xml_node> Pages(const XmlDoc& doc) {
    std::vector<pugi::xml_node> pages;
    for (const pugi::xpath_node& found : SelectNodes(doc->document_element(), "//image")) {
        pages.push_back(found.node());
    }
    return pages;
}

// Removes the pages that meet the condition; removed, when given, learns which they were.
void RemovePagesIf(const XmlDoc& doc, const auto& condition, std::set<pugi::xml_node>* removed = nullptr) {
    for (pugi::xml_node page : Pages(doc)) {
        if (!condition(page)) continue;
        if (removed != nullptr) removed->insert(page);
        page.parent().remove_child(page);
    }
}

bool HasResultsOf(pugi::xml_node page, const std::string& script) {
    for (const pugi::xml_node results : page.children("Results")) {
        if (results.attribute("script") && script == results.attribute("script").value()) return true;
    }
    return false;
}

void Choose(const XmlDoc& doc, ScriptTally& script, std::set<pugi::xml_node>* removed = nullptr) {
    script.bSelected = true;
    RemovePagesIf(doc, [&script](pugi::xml_node page) { return HasResultsOf(page, script.shortName); }, removed);
}

// Chooses the script of every page read by exactly one script; pages already removed by an
// earlier choice of the same round are passed over.
void ChooseSoleReaders(const XmlDoc& doc, std::vector<ScriptTally>& scripts) {
    std::set<pugi::xml_node> removed;  // handles of freed pages: compared, never used
    for (pugi::xml_node page : Pages(doc)) {
        // The list was taken before the round began, so it may still hold pages that Choose has
        // freed; this test must come before any access to the page. No node is added during the
        // round, so a freed handle cannot turn up again as another page.
        if (removed.count(page) != 0) continue;
        pugi::xml_node sole;
        int successes = 0;
        for (const pugi::xml_node results : page.children("Results")) {
            // The counter moves only for successful results, and the first of them is kept.
            if (Successful(results) && ++successes == 1) sole = results;
        }
        if (successes != 1) continue;
        ScriptTally* script = FindScriptByShortName(scripts, sole.attribute("script").value());
        // A script that is not in the list cannot be chosen, so its page stays in the document.
        if (script == nullptr || script->bSelected) continue;
        Choose(doc, *script, &removed);
    }
}

// Tallies the successful results still present; false when there is none.
bool Tally(const XmlDoc& doc, std::vector<ScriptTally>& scripts) {
    for (ScriptTally& script : scripts) {
        // Tallies start again each round because pages have gone since the last one.
        script.rsltCount = 0;
        script.timeAccum = 0.0;
    }
    bool any = false;
    for (const pugi::xpath_node& found : SelectNodes(doc->document_element(), "//image/Results")) {
        const pugi::xml_node results = found.node();
        if (!Successful(results)) continue;
        // Set even when the script is not in the list; Fastest then finds nothing and ends the
        // loop in OptimizeScripts.
        any = true;
        if (ScriptTally* script = FindScriptByShortName(scripts, results.attribute("script").value())) {
            ++script->rsltCount;
            script->timeAccum += results.attribute("TimeMS").as_double(0);
        }
    }
    return any;
}

// The fastest script on average among those not chosen that read something; nullptr when none.
ScriptTally* Fastest(std::vector<ScriptTally>& scripts) {
    ScriptTally* best = nullptr;
    for (ScriptTally& script : scripts) {
        // Skipping scripts without results also keeps the averages below from dividing by zero.
        if (script.bSelected || script.rsltCount <= 0) continue;
        // Compares averages, not totals: 300 ms over 3 results (100 each) beats 150 ms over one.
        // On a tie the script earlier in the list stays.
        if (best == nullptr || script.timeAccum / script.rsltCount < best->timeAccum / best->rsltCount) best = &script;
    }
    return best;
}

}  // namespace

std::vector<ScriptTally> LoadScripts(const std::string& folder) {
    const std::string from = folder.empty() ? GetScriptsFolder() : folder;
    std::vector<ScriptTally> scripts;
    for (const std::string& name : ListNormalFiles(from)) {
        if (MatchesMask(name, "*.cbs")) scripts.push_back(ScriptTally{name});
    }
    return scripts;
}

ScriptTally* FindScriptByShortName(std::vector<ScriptTally>& scripts, const std::string& name) {
    const auto found = std::find_if(scripts.begin(), scripts.end(),
                                    [&name](const ScriptTally& script) { return script.shortName == name; });
    // The pointer leads into the vector and is good only until the vector grows or is moved.
    return found == scripts.end() ? nullptr : &*found;
}

std::vector<ScriptTally> OptimizeScripts(const XmlDoc& results, const std::string& folder) {
    return OptimizeScripts(results, LoadScripts(folder));
}

std::vector<ScriptTally> OptimizeScripts(const XmlDoc& results, std::vector<ScriptTally> scripts) {
    // Flags left from an earlier run would keep scripts out of the choice and put them in the
    // result.
    for (ScriptTally& script : scripts) script.bSelected = false;
    // Pages with no expected barcode, or without the attribute, ask nothing of a script.
    RemovePagesIf(results, [](pugi::xml_node page) { return page.attribute("bcCount").as_double(0) == 0; });
    RemovePagesIf(results, [](pugi::xml_node page) { return !page.child("Results"); });
    // A successful `Results` without a `script` attribute is the plain read, so the page needs no
    // script.
    RemovePagesIf(results, [](pugi::xml_node page) {
        for (const pugi::xml_node r : page.children("Results")) {
            if (Successful(r) && !r.attribute("script")) return true;
        }
        return false;
    });
    // Every pass ends the loop or marks one more script, so it ends. Example: P1 is read by A
    // alone, P2 by A and B, P3 by B in 400 ms and C in 100 ms, with no `Results` of A. A is chosen
    // for P1, which also removes P2; C then beats B for P3, and the result is A and C.
    for (;;) {
        ChooseSoleReaders(results, scripts);
        if (!Tally(results, scripts)) break;
        ScriptTally* fastest = Fastest(scripts);
        if (fastest == nullptr) break;
        Choose(results, *fastest);
    }
    std::vector<ScriptTally> chosen;
    std::copy_if(scripts.begin(), scripts.end(), std::back_inserter(chosen),
                 [](const ScriptTally& script) { return script.bSelected; });
    return chosen;
}

}  // namespace sv
