// The input files a pass keeps for the next run, their pages taken back out of its documents: an
// input with a page the documents phase meant for a document or exception document whose write
// failed (a full disk) stays in the input folder, and the next run reads it whole again; the
// pages of it the pass did write would be there twice. So, once the pass's documents are
// written, what they hold of such a file is undone through the session journal (appends cut
// back, new files removed, replaced files given their old content), together with whatever
// would have to go with it: a document's pages go as one, so the other input files with pages
// in it stay too, and a later write of the same document by the pass goes before an earlier
// one. Each such file gets one line saying what was taken out; its results name no document.
// The same holds for an input that stays for a reason found once the documents are written (its
// move's copy could not be placed, it was written again since the pass read it): its pages are
// taken back, and so is a copy placed of an input that goes with it (the write of the step
// "input <path>").
// Used by the documents phase and the post-processing of inputs, on the pass's thread.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sv {

class clsGroupBc;
class RunState;
class SessionJournal;

// The group of a step of the documents phase's plan ("document 3", "exception 3 0"), or none.
std::optional<std::size_t> GroupOfStep(const std::string& step);

// Input files that stay for a reason of their own, with it (what follows "Input file is kept: ").
using StayingInputs = std::map<pugi::xml_node, std::string>;

// Takes back the writes of the groups holding pages of inputs that stay (see above), and
// records it in the session's results; a sentence for each file the undo could not restore
// is recorded on the session. Each of `staying` gets its line, also when nothing of it was
// written. The input files kept: those of `staying` and those that go with them.
std::set<pugi::xml_node> TakeBackKeptInputs(RunState& runState, pugi::xml_node session,
                                            const std::vector<std::unique_ptr<clsGroupBc>>& groups,
                                            SessionJournal& journal, const StayingInputs& staying = {});

// The file holds the line of an input kept this way (post-processing need not say it again).
bool KeptWithItsPagesTakenBack(pugi::xml_node file);

}  // namespace sv
