#include "processing/KeptInputs.h"

#include "foundation/PageReference.h"
#include "processing/clsGroupBc.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionJournal.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string_view>

namespace sv {

namespace {

constexpr const char* kTakeBackSource = exsrc::kCreatingDocuments;
constexpr std::string_view kKept = "Input file is kept: ";
constexpr std::string_view kTakenOut = "; the pages of it written are taken out again (";


std::string PageReferenceOf(pugi::xml_node node) { return node.attribute("path").value(); }

// The input pages the session wrote into documents and exception documents, each with the file
// it was written into (a page a later document of the pass overwrote counts as written: its
// write did not fail).
std::map<std::string, std::string> PagesWrittenInThePass(pugi::xml_node session) {
    const std::string pass = session.attribute("pass").value();
    std::map<std::string, std::string> pages;
    for (const pugi::xpath_node& found : session.select_nodes(".//document/page | .//docExcept/pageExcept")) {
        if (pass != found.node().parent().attribute("pass").value()) continue;  // an earlier pass's
        pages[found.node().attribute("source").value()] = StripPageQuery(PageReferenceOf(found.node()));
    }
    return pages;
}

// The pages of one input file as runs ("2-3, 7").
std::string PageRuns(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(numbers[i]);
        if (j > i) text += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return text;
}

class InputsTakeBack {
public:
    InputsTakeBack(RunState& runState, pugi::xml_node session, const std::vector<std::unique_ptr<clsGroupBc>>& groups,
                   SessionJournal& journal, const StayingInputs& staying)
        : runState_(runState), session_(session), groups_(groups), journal_(journal), staying_(staying) {}

    std::set<pugi::xml_node> Run();

private:
    void FindKept();
    void SpreadToWhatGoesWithThem();
    void ForgetTakenBackDocuments();
    void Say();

    RunState& runState_;
    pugi::xml_node session_;
    const std::vector<std::unique_ptr<clsGroupBc>>& groups_;
    SessionJournal& journal_;
    const StayingInputs& staying_;

    std::map<std::string, std::string> written_;       // input page -> the file written that holds it
    std::map<pugi::xml_node, pugi::xml_node> kept_;    // input file kept -> its first page in no written file
    std::map<std::size_t, std::vector<std::size_t>> writesOf_;  // group -> its journal writes
    std::map<std::string, std::vector<std::size_t>> copiesOf_;  // input path -> the writes placing its copy
    std::set<std::size_t> takenBack_;                  // groups
    std::vector<std::size_t> writes_;                  // journal writes to take back
};

void InputsTakeBack::FindKept() {
    written_ = PagesWrittenInThePass(session_);
    for (const auto& group : groups_) {
        for (const pugi::xml_node page : group->nodesGroup) {
            if (written_.count(PageReferenceOf(page)) != 0) continue;
            const pugi::xml_node file = page.parent();
            if (kept_.count(file) == 0) kept_[file] = page;
        }
    }
    for (const auto& [file, why] : staying_) kept_.emplace(file, pugi::xml_node());
    const std::vector<JournalWrite>& writes = journal_.Writes();
    for (std::size_t w = 0; w < writes.size(); ++w) {
        if (writes[w].undone) continue;
        if (const std::optional<std::size_t> group = GroupOfStep(writes[w].unit); group && *group < groups_.size())
            writesOf_[*group].push_back(w);
        if (const std::optional<std::string> input = InputOfCopyStep(writes[w].unit)) copiesOf_[*input].push_back(w);
    }
}

// Until nothing more is found: a group written with pages of a kept file is taken back; a write of
// the same file after one taken back is taken back too (with its group); every file with pages in
// a group taken back is kept.
void InputsTakeBack::SpreadToWhatGoesWithThem() {
    const std::vector<JournalWrite>& writes = journal_.Writes();
    std::set<pugi::xml_node> files;
    for (const auto& [file, page] : kept_) files.insert(file);
    for (bool changed = true; changed;) {
        changed = false;
        const auto takeBack = [&](std::size_t group) {
            if (!takenBack_.insert(group).second) return;
            changed = true;
            for (const pugi::xml_node page : groups_[group]->nodesGroup) files.insert(page.parent());
        };
        for (const auto& [group, ofGroup] : writesOf_) {
            for (const pugi::xml_node page : groups_[group]->nodesGroup)
                if (files.count(page.parent()) != 0) takeBack(group);
        }
        std::map<std::string, std::size_t> firstTakenBack;  // file written -> its first write taken back
        for (const std::size_t group : takenBack_)
            for (const std::size_t w : writesOf_[group]) {
                const auto [at, added] = firstTakenBack.emplace(writes[w].path, w);
                if (!added && w < at->second) at->second = w;
            }
        for (const auto& [group, ofGroup] : writesOf_)
            for (const std::size_t w : ofGroup) {
                const auto first = firstTakenBack.find(writes[w].path);
                if (first != firstTakenBack.end() && w > first->second) takeBack(group);
            }
    }
    for (const pugi::xml_node file : files)
        if (kept_.count(file) == 0) kept_[file] = pugi::xml_node();
    for (const std::size_t group : takenBack_)
        writes_.insert(writes_.end(), writesOf_[group].begin(), writesOf_[group].end());
    for (const auto& [file, page] : kept_) {
        const auto copies = copiesOf_.find(file.attribute("path").value());
        if (copies != copiesOf_.end()) writes_.insert(writes_.end(), copies->second.begin(), copies->second.end());
    }
}

// The results name no document for the pages taken back; a document file the pass had appended
// to holds again the pages it held before.
void InputsTakeBack::ForgetTakenBackDocuments() {
    std::set<std::string> pages;
    for (const std::size_t group : takenBack_)
        for (const pugi::xml_node page : groups_[group]->nodesGroup) pages.insert(PageReferenceOf(page));
    std::vector<pugi::xml_node> records;
    const std::string pass = session_.attribute("pass").value();
    for (const pugi::xpath_node& found : session_.select_nodes("document | docExcept")) {
        if (pass != found.node().attribute("pass").value()) continue;
        const pugi::xml_node first = found.node().find_child([](pugi::xml_node child) {
            return std::string_view(child.name()) == "page" || std::string_view(child.name()) == "pageExcept";
        });
        if (first && pages.count(first.attribute("source").value()) != 0) records.push_back(found.node());
    }
    for (const pugi::xml_node record : records) session_.remove_child(record);
    // What each document file held before the first write taken back of it.
    std::map<std::string, std::int64_t> before;
    const std::vector<JournalWrite>& writes = journal_.Writes();
    for (const std::size_t w : writes_) {
        const JournalWrite& write = writes[w];
        const std::int64_t held = write.kind == JournalWrite::Kind::Created ? 0 : write.pagesBefore;
        before.emplace(write.path, held);  // the writes are in the order made
    }
    for (pugi::xml_node document : session_.children("document")) {
        const auto found = before.find(PageReferenceOf(document));
        if (found != before.end() && found->second > 0)
            document.attribute("images").set_value(std::to_string(found->second).c_str());
    }
}

void InputsTakeBack::Say() {
    for (const auto& [file, firstNotWritten] : kept_) {
        // Where its pages were written, file by file: the page numbers.
        std::map<std::string, std::vector<int>> out;
        for (const std::size_t group : takenBack_)
            for (const pugi::xml_node page : groups_[group]->nodesGroup) {
                if (page.parent() != file) continue;
                const auto found = written_.find(PageReferenceOf(page));
                if (found != written_.end()) out[found->second].push_back(GetPageNumber(PageReferenceOf(page)));
            }
        const auto reason = staying_.find(file);
        if (out.empty()) {
            // Nothing of it was written: post-processing says why it stays, or it is said here.
            if (reason != staying_.end())
                AddException(runState_, file, exsrc::kPostProcessing, std::string(kKept) + reason->second);
            continue;
        }
        std::string where;
        for (auto& [document, numbers] : out) {
            std::sort(numbers.begin(), numbers.end());
            if (!where.empty()) where += "; ";
            where += std::string(numbers.size() > 1 ? "pages " : "page ") + PageRuns(numbers) + " from " + document;
        }
        std::string why;
        if (reason != staying_.end()) {
            why = reason->second;
        } else if (firstNotWritten) {
            why = "page " + std::to_string(GetPageNumber(PageReferenceOf(firstNotWritten))) +
                  " is in no written output or exception document";
        } else {
            why = "it was written into a document with pages of an input file that stays";
        }
        AddException(runState_, file, kTakeBackSource, std::string(kKept) + why + std::string(kTakenOut) + where + ")");
    }
}

std::set<pugi::xml_node> InputsTakeBack::Run() {
    FindKept();
    if (kept_.empty()) return {};
    SpreadToWhatGoesWithThem();
    UndoOutcome outcome;
    if (!writes_.empty()) {
        std::sort(writes_.begin(), writes_.end());
        outcome = journal_.TakeBack(writes_);
        ForgetTakenBackDocuments();
    }
    Say();
    for (const std::string& failure : outcome.failures)
        AddException(runState_, session_, kTakeBackSource, "Taking back the pages of input files that stay: " + failure);
    std::set<pugi::xml_node> kept;
    for (const auto& [file, page] : kept_) kept.insert(file);
    return kept;
}

}  // namespace

std::optional<std::size_t> GroupOfStep(const std::string& step) {
    std::string_view text = step;
    for (const std::string_view kind : {std::string_view("document "), std::string_view("exception ")}) {
        if (text.substr(0, kind.size()) != kind) continue;
        text.remove_prefix(kind.size());
        std::size_t group = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), group);
        if (error != std::errc() || end == text.data()) return std::nullopt;
        return group;
    }
    return std::nullopt;
}

std::set<pugi::xml_node> TakeBackKeptInputs(RunState& runState, pugi::xml_node session,
                                            const std::vector<std::unique_ptr<clsGroupBc>>& groups,
                                            SessionJournal& journal, const StayingInputs& staying) {
    return InputsTakeBack(runState, session, groups, journal, staying).Run();
}

bool KeptWithItsPagesTakenBack(pugi::xml_node file) {
    for (const pugi::xml_node exception : file.children("Exception")) {
        const std::string_view text = exception.text().get();
        if (std::string_view(exception.attribute("source").value()) == kTakeBackSource && text.substr(0, kKept.size()) == kKept &&
            text.find(kTakenOut) != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace sv
