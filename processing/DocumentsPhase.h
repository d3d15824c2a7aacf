// The documents phase of a pass: the pages read in the pass become output documents, grouped by
// their Document ID and Folder ID barcodes according to the document profile (Rename, Separate,
// Separate with continuation, Assemble) and file mode, named from the document name template
// and written; every page that fits no document goes to an exception document with an exception
// record (source "CreatingDocuments"). Each page handled gets a `Results type="Document"`.
// Every page of the pass ends in exactly one document or exception document, unless a setting
// drops it (blank pages, Document ID or Folder ID pages).
// The phase is a walk, which makes the plan (the groups, each page's `Results`, the walk's
// exceptions) and writes nothing, then the writing of the plan, whose groups are steps of the
// session journal's plan (SessionJournal): a step the journal found done is not written again.
// Uses the table's settings and context; records into the run state; writes pages as the copy
// options say; one thread.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "processing/DocumentsPlan.h"

#include <vector>

namespace sv {

class clsMacros;
class RunState;
struct PageCopyOptions;

// The walk of the pass's input files. `unread`: the files of a stopped pass whose reading was cut
// short (no longer of the pass); the read files after the first of them in the walk's order, and
// those whose documents would go on into one of them, directly or through other files, are left
// to the next run with them (DocumentsPlan).
DocumentsPlan PlanDocuments(RunState& runState, const XmlDoc& results, clsMacros& table,
                            const std::vector<pugi::xml_node>& unread);
// Writes the plan's documents, then its exception documents. With a journal, a stop the options'
// hook asks for ends it between two writes (a write it ends leaves its file as it was) and raises
// PassStopped: the rest of the plan is left to the start that finishes the pass.
void WriteDocuments(RunState& runState, const XmlDoc& results, clsMacros& table, DocumentsPlan& plan,
                    const PageCopyOptions& options);
// Both, for a pass that was not stopped.
void CreateDocuments(RunState& runState, const XmlDoc& results, clsMacros& table, const PageCopyOptions& options);

}  // namespace sv
