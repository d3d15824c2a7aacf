// What a pass reports of its problems: the input-exceptions step (every input file of the pass
// with an exception is copied into the exceptions folder, with a text report beside the copy)
// and the text of the "passSummary" message. The exceptions listing of the "passExceptions"
// message is DumpExceptions of reports/ExceptionsDump.h.
//
// Threads: the session's thread only (they read the settings and the macro table).
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"

#include <string>

namespace sv {

class RunState;
class clsMacros;

// The input-exceptions step over the files of the current pass (the `pass` of `session`), by
// The session's Input\Exception: Skip nothing; ReportAndCopy copy the input file and write its
// report; any other value the report only. The folder is the session's exception folder
// expanded by the macro table with the `session` element as its
// session. A copy adds `docExcept` (source, path, pass), a report adds `report` (type
// "InputException", path, source) to `session`. Input files of one name from different folders
// get copies and reports of their own (a numbered variant of the name); a file taken again in a
// later pass keeps its first copy and report. A missing input file is recorded as an exception
// "Input file does not exists: <path>" (source "InputException"). Errors of the macro table,
// the copy or the writing are raised.
void ProcessInputExceptions(RunState& run, const XmlDoc& doc, clsMacros& macros);

// The pass summary: images listed and measured in the whole document, the time since the
// session start (gSessionTimer), the time per measured page, and "PROCESSING ABORTED" when the
// state (gState) is terminating and not every image was measured. A part that fails is left out.
std::string ResultsSummary(RunState& run, const XmlDoc& doc);

}  // namespace sv
