// Page copying: pages of an input image file go into an output document or exception document
// through the imaging component's document writer, stored data copied as it is where the output
// can hold it (TIFF into TIFF, G4 and JPEG data and PDF pages into PDF), converted otherwise.
// Each page carried gets its page number inside the document (the `docPage` of its `temp` child).
// How pages are written and when to stop come in as data (PageCopyOptions); one thread.
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/codecs/DocumentWriter.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace sv {

// The image format of the file: of its content when it exists ("TIFF", "PDF", "JPEG", "BMP",
// "PNG", "GIF", "" for anything else); for a missing file "" when existingOnly, else the format
// its extension names.
std::string GetImageFileFormat(const std::string& path, bool existingOnly);

class SessionJournal;

// The options of a document's writing: the image object's write and PDF reading options, the
// stop hook asked between pages (a stop raises and leaves the destination as it was), the
// session's journal, told before each file is created, grown or replaced (null: none), and the
// session's render process for the PDF pages the documents decode (null: each writer its own).
struct PageCopyOptions {
    vx::WriteOptions write{};
    vx::PdfOptions pdf{};
    const StopHook& stop = NeverStop();
    SessionJournal* journal = nullptr;
    vx::RenderProcess* renderer = nullptr;
};

// Appends pages first to last of source to the writer and numbers the nodes (the group pages
// the run carries, in order) from the writer's page count before the run. Raises the writer's
// errors; "Unsupported format of source file: " (error 1, source "CopyImagePages") for a source
// that is no image file.
void AppendPageRun(vx::DocumentWriter& writer, const std::string& source, int first, int last,
                   const std::vector<pugi::xml_node>& nodes, const PageCopyOptions& options);

// True for the formats that hold several pages (TIFF, PDF); JPEG, BMP, PNG and GIF hold one.
bool IsDocumentFormat(const std::string& format);

// Raises the refusal of a second page, or of an existing file, for a single-page format: error 1
// "All profiles except Rename require TIFF or PDF as Output format. Current format is: " and the
// format (source "CopyImagePages").
[[noreturn]] void RaiseSinglePageFormat(const std::string& destFormat);
// The same refusals under Rename, the profile that may write single-page formats, in its terms
// (error 1, source "CopyImagePages"): "A PNG file holds one page: Rename to PNG writes one-page
// documents only, and this one has 5 pages"; "A PNG file holds one page: Rename to PNG cannot
// append to " and the existing document.
[[noreturn]] void RaiseRenamePages(const std::string& destFormat, std::size_t pages);
[[noreturn]] void RaiseRenameAppend(const std::string& destFormat, const std::string& destination);

// Writes page `page` of source as the single-page file destination in destFormat (JPEG, BMP,
// PNG, GIF), replacing a file there only once complete: the source file is copied when it is
// that one page in that format, else the page is converted. srcFormat: set to the source's
// format; the nodes get docPage 1.
void WriteSinglePageFile(const std::string& destination, const std::string& destFormat, const std::string& source,
                         int page, std::string& srcFormat, const std::vector<pugi::xml_node>& nodes,
                         const PageCopyOptions& options);

// Copies pages first to last of source into destination, appended when it exists, the file
// replaced only once complete. destFormat: the format to write ("" on entry: detected from the
// destination and handed back); srcFormat: set to the source's format. TIFF and PDF take any
// range; JPEG, BMP, PNG and GIF destinations one page (any page of the source) into a new file
// only (RaiseSinglePageFormat otherwise).
void CopyImagePages(const std::string& destination, std::string& destFormat, const std::string& source, int first,
                    int last, std::string& srcFormat, const std::vector<pugi::xml_node>& nodes,
                    const PageCopyOptions& options = {});

// Makes the folders of a file about to be written; a path of more than 259 characters raises
// error 1 "File path is longer than 259 characters: " (source "CopyFile") first.
void PrepareOutputPath(const std::string& path);

// Replaces target by a copy of source, creating target's folders: the copy is written beside
// target and renamed over it once complete, so a failure leaves target as it was; with a journal,
// the write is noted before it begins and right before the rename (JournaledFiles.h). A target of
// more than 259 characters raises error 1 "File path is longer than 259 characters: " (source
// "CopyFile"), a missing source "File to copy does not exists: ". True when target exists after.
bool CopyFileOver(const std::string& target, const std::string& source, SessionJournal* journal = nullptr);

// Writes `docPage` on the page's `temp` child.
void SetDocPage(pugi::xml_node page, int number);
int DocPage(pugi::xml_node page);

}  // namespace sv
