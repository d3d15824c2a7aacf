// The exceptions listing of a results document and the exceptions dump: every exception of the
// session (those on the session, on input pages and on input files) as plain text with CR LF
// line ends, written to "$Exceptions.svr.txt" in the user's private runtime folder and handed to
// the desktop's text viewer. Free functions; a document is used by one thread at a time.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "reports/DesktopOpener.h"

#include <string>

namespace sv {

inline constexpr const char* kExceptionsDumpName = "$Exceptions.svr.txt";

// The exceptions listing. The long form starts with "SESSION: " and the session id, heads each
// section with its count, prefixes each exception with "EXCEPTION: " and reads "NO EXCEPTIONS"
// when there is none; the short form is the exception blocks alone ("" when there is none).
// "" for a null document.
std::string DumpExceptions(const XmlDoc& doc, bool bLong);

// Where the dump is written: "$Exceptions.svr.txt" in the program's runtime folder of this user
// ($XDG_RUNTIME_DIR/sortivo/, a folder only the user can enter). Nothing is made here.
std::string ExceptionsDumpPath();

// Writes the long listing of doc to ExceptionsDumpPath(), replacing an earlier dump (a link or
// anything else planted at that path is removed, never followed), and hands the file to the
// opener. Nothing happens for a null document. A failure to write raises the file error and
// nothing is opened.
void ShowExceptions(const XmlDoc& doc, IDesktopOpener& opener);

// When a file exists at the path: loads it (a file that does not load raises the loader's error)
// and shows its exceptions as ShowExceptions does. Nothing happens when no file is there.
void ShowResultFileExceptions(const std::string& path, IDesktopOpener& opener);

}  // namespace sv
