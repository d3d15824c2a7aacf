// Why an input file gave the listing no page, in the words of an error line: a missing or empty
// file, one that cannot be opened (with the system's reason), a file of no format the program
// reads, a damaged or incomplete file (a truncated PDF, a TIFF whose chain of pages is cut), or a
// readable file without pages.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace sv {

// The start of the reason of a file that cannot be opened, followed by the system's reason.
inline constexpr const char* kCannotOpenInputText = "File cannot be opened: ";
// The same for an input folder that cannot be read (no read or search permission).
inline constexpr const char* kCannotOpenFolderText = "Folder cannot be opened: ";

// The reason for the file at the path (opened once more to find it); never "".
std::string NoPagesReason(const std::string& path);

// The source of an exception is the listing or the reading (a problem of the file or of a page).
bool IsReadingSource(std::string_view source);

// Why a pass left an input file in its folder, as the problems it recorded of the file and its pages
// show. A problem of the file itself (damaged, a page that cannot be read, a script that failed on
// a page, written again since it was listed) stays until the file is written again; the others
// belong to the pass and may be gone at the next one: a write of the pass (a document, the copy in
// Processed) that found no room on the device, or that failed otherwise, and the process that read
// or rendered a page ending or no longer answering.
enum class KeptFor { Nothing, Itself, Room, Output, Reader };

// What one record of a file or of a page (its exception's source and text) keeps the file for;
// Nothing for a record that keeps nothing or only follows from another (the line that the file is
// kept, or what was taken back of it, for a page not written).
KeptFor KeptForRecord(std::string_view source, const std::string& text);
// Why the records under the file element (its own and its pages') keep it: itself before room,
// room before output, output before reader; Nothing when none keeps it.
KeptFor WhyKept(pugi::xml_node file);
// "itself", "room", "output", "reader" ("" for Nothing).
const char* KeptForName(KeptFor why);
// The text says a write found no room on its device.
bool SaysNoRoom(const std::string& text);

// Whether the file was written again since the listing saw it with the stamp `listed` (its last
// write, FileTimeStamp's form); false when no stamp was listed.
bool WrittenSinceListed(const std::string& path, const std::string& listed);

}  // namespace sv
