// The documents phase of a pass: the pages read in the pass become output documents, grouped by
// their Document ID and Folder ID barcodes according to the document profile (Rename, Separate,
// Separate with continuation, Assemble) and file mode, named from the document name template
// and written; every page that fits no document goes to an exception document with an exception
// record (source "CreatingDocuments"). Each page handled gets a `Results type="Document"`.
// Every page of the pass ends in exactly one document or exception document, unless a setting
// drops it (blank pages, Document ID or Folder ID pages).
// Uses the table's settings and context; records into the run state; writes pages as the copy
// options say (a stop ends the writing of a document, whose pages then stay exception pages); one
// thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

namespace sv {

class clsMacros;
class RunState;
struct PageCopyOptions;

void CreateDocuments(RunState& runState, const XmlDoc& results, clsMacros& table, const PageCopyOptions& options);

}  // namespace sv
