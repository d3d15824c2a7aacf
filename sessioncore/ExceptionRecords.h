// Exception records: every problem of every phase (listing, reading, documents, reports,
// post-processing, session checks) is recorded as an `Exception` element under the node it
// concerns, a line of the command-line error text, and a newException status event.
//
// Threads: the user-interface thread only.
#pragma once

#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

class RunState;

// Sources of exception records.
namespace exsrc {
inline constexpr const char* kBuildImageList = "BuildImageList";
inline constexpr const char* kBuildFiles = "BuildFiles";
inline constexpr const char* kBarcodeReading = "BarcodeReading";
inline constexpr const char* kPageListBuilder = "Page List Builder";
inline constexpr const char* kInputException = "InputException";
inline constexpr const char* kCreatingDocuments = "CreatingDocuments";
inline constexpr const char* kPostProcessing = "PostProcessing";
inline constexpr const char* kDoExec = "DoExec";
inline constexpr const char* kSortivo = "Sortivo";
}  // namespace exsrc

// The status of the exception of a page whose reading a stop cut short: the page counts as not
// read, and its input file is left to the next run.
inline constexpr const char* kReadingStoppedStatus = "stopped";

// The status of the exception of a page whose file the system gives no answer for (a network
// file that stopped answering): the page counts as not read, and its input file is left to the
// next run without the reading of its other pages.
inline constexpr const char* kFileUnansweredStatus = "unanswered";

// The page's reading was cut short by a stop (an exception of that status under it).
bool ReadingStopped(pugi::xml_node image);

// The error line of an exception of the node: "<file>: <text>" for a node with a `path`,
// "<file> page <n>: <text>" when the path names a page, else "<text> in <element>". The file is
// named once: where the text names it too (the image component's errors end in ": <file>"), that
// mention is left out.
std::string ExceptionLine(pugi::xml_node node, const std::string& text);

// Records an exception under the node: a new `Exception` element with the text (kept exactly,
// "X" too), attributes `status` then `source` when not empty; its ExceptionLine in gCmdErrors;
// and the newException status event (neither for what was said already of an input the session
// takes up again, LastingProblems::SaidAlready). An empty text records nothing and returns an
// empty node.
// An empty node raises (the line and the event are then not made either).
pugi::xml_node AddException(RunState& runState, pugi::xml_node node, const std::string& source, const std::string& text,
                            const std::string& status = "");

// Whether an exception of the node has this text already (one problem, one line).
bool HoldsException(pugi::xml_node node, const std::string& text);

// AddException with the error's description as the text.
pugi::xml_node AddExceptionFromErr(RunState& runState, pugi::xml_node node, const std::string& source, const SvError& error,
                                   const std::string& status = "");

}  // namespace sv
