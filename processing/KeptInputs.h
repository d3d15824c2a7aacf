// The input files a pass keeps for the next run, their pages taken back out of its documents: an
// input with a page the documents phase meant for a document or exception document whose write
// failed (a full disk) stays in the input folder, and the next run reads it whole again; the
// pages of it the pass did write would be there twice. So, once the pass's documents are
// written, what they hold of such a file is undone through the session journal (appends cut
// back, new files removed, replaced files given their old content), together with whatever
// would have to go with it: a document's pages go as one, so the other input files with pages
// in it stay too, and a later write of the same document by the pass goes before an earlier
// one. Each such file gets one line saying what was taken out; its results name no document.
// Used by the documents phase, on its thread.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sv {

class clsGroupBc;
class RunState;
class SessionJournal;

// The group of a step of the documents phase's plan ("document 3", "exception 3 0"), or none.
std::optional<std::size_t> GroupOfStep(const std::string& step);

// Takes back the writes of the groups holding pages of inputs that stay (see above), and
// records it in the session's results; a sentence for each file the undo could not restore
// is recorded on the session.
void TakeBackKeptInputs(RunState& runState, pugi::xml_node session,
                        const std::vector<std::unique_ptr<clsGroupBc>>& groups, SessionJournal& journal);

// The file holds the line of an input kept this way (post-processing need not say it again).
bool KeptWithItsPagesTakenBack(pugi::xml_node file);

}  // namespace sv
