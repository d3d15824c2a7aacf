/*
 * Copies image pages into output files and records on each page node where the page landed. TIFF
 * and PDF destinations go through a DocumentWriter that appends runs of pages; other formats hold
 * one page and are written by WriteSinglePageFile, as a plain file copy or by loading and saving
 * the page. CopyImagePages chooses between the two and commits its own writer, while callers of
 * AppendPageRun bring a writer and commit it themselves. Failures are raised as errors.
 */
#include "processing/PageCopy.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "sessioncore/JournaledFiles.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/ImageObject.h"

#include <fstream>

namespace sv {

namespace {

constexpr const char* kCopySource = "CopyImagePages";
constexpr std::size_t kMaxPathLength = 259;

std::string SourceFormat(const std::string& source) {
    // Asks for existing files only, so a missing source gives "" and raises here instead of being
    // judged by its extension.
    std::string format = GetImageFileFormat(source, true);
    if (format.empty()) RaiseError(err::kGeneral, kCopySource, "Unsupported format of source file: " + source);
    return format;
}

[[noreturn]] void RaiseOnePage(const std::string& destFormat, const std::string& why) {
    RaiseError(err::kGeneral, kCopySource,
               "A " + destFormat + " file holds one page: Rename to " + destFormat + " " + why);
}

}  // namespace

bool IsDocumentFormat(const std::string& format) { return format == "TIFF" || format == "PDF"; }

void RaiseSinglePageFormat(const std::string& destFormat) {
    RaiseError(err::kGeneral, kCopySource,
               "All profiles except Rename require TIFF or PDF as Output format. Current format is: " + destFormat);
}

void RaiseRenamePages(const std::string& destFormat, std::size_t pages) {
    RaiseOnePage(destFormat, "writes one-page documents only, and this one has " + std::to_string(pages) + " pages");
}

void RaiseRenameAppend(const std::string& destFormat, const std::string& destination) {
    RaiseOnePage(destFormat, "cannot append to " + destination);
}

void WriteSinglePageFile(const std::string& destination, const std::string& destFormat, const std::string& source,
                         int page, std::string& srcFormat, const std::vector<pugi::xml_node>& nodes,
                         const PageCopyOptions& options) {
    srcFormat = SourceFormat(source);
    // Page 1 in the wanted format is copied as a file, with no decoding and without the write
    // options. Another page or format has to be loaded and saved anew.
    if (srcFormat == destFormat && page == 1) {
        CopyFileOver(destination, source);
    } else {
        vx::RaiseIfStopped(options.stop, "Page copying");
        const vx::LoadedPage loaded = vx::LoadPage(source, page, options.pdf);
        vx::SavePageAs(destination, loaded.raster, &loaded.source, options.write);
    }
    // The nodes are marked after the file is written, so a failed write leaves their page numbers
    // as they were.
    for (const pugi::xml_node node : nodes) SetDocPage(node, 1);
}

std::string GetImageFileFormat(const std::string& path, bool existingOnly) {
    // An existing file is examined itself, whatever its extension; the extension decides only for
    // a path that has no file yet.
    if (IsExistingFile(path)) return vx::DetectImageFormat(path);
    return existingOnly ? std::string() : vx::ImageFormatOfExtension(path);
}

void SetDocPage(pugi::xml_node page, int number) { SetAttributeAtPath(page, "temp", "docPage", std::to_string(number)); }

// Page numbers start at 1, so 0 means that the page has not been given a place.
int DocPage(pugi::xml_node page) { return page.child("temp").attribute("docPage").as_int(0); }

void AppendPageRun(vx::DocumentWriter& writer, const std::string& source, int first, int last,
                   const std::vector<pugi::xml_node>& nodes, const PageCopyOptions& options) {
    // Called only for its error on an unsupported source; the format itself is not needed.
    SourceFormat(source);
    // Read before appending, because the new pages are numbered after those already there. With 3
    // pages in the writer, a run from 2 to 4 adds 4 - 2 + 1 = 3 pages, and its nodes get 4, 5 and
    // 6. The nodes must be in page order, one for each page.
    const int before = writer.PageCount();
    writer.AppendPages(source, first, last - first + 1, options.stop, options.pdf);
    int position = 0;
    for (const pugi::xml_node node : nodes) SetDocPage(node, before + ++position);
}

void CopyImagePages(const std::string& destination, std::string& destFormat, const std::string& source, int first,
                    int last, std::string& srcFormat, const std::vector<pugi::xml_node>& nodes,
                    const PageCopyOptions& options) {
    CreateFolderPath(GetParentFolderName(destination), false);
    srcFormat = SourceFormat(source);
    // A format given by the caller is taken as it is. An empty one is filled in from the
    // destination, and the caller sees the result through the reference.
    if (destFormat.empty()) destFormat = GetImageFileFormat(destination, false);
    if (destFormat.empty()) {
        RaiseError(err::kGeneral, kCopySource, "Unsupported extension of destination file: " + destination);
    }
    if (!IsDocumentFormat(destFormat)) {
        // One page into a new file only.
        if (first != last || IsExistingFile(destination)) RaiseSinglePageFormat(destFormat);
        WriteSinglePageFile(destination, destFormat, source, first, srcFormat, nodes, options);
        return;
    }
    vx::DocumentWriter writer(destination, vx::DocumentWriter::Start::Append, options.write, destFormat,
                              {{}, {}, options.renderer});
    AppendPageRun(writer, source, first, last, nodes, options);
    // Reached only when the whole run was appended; an error on the way leaves the function before
    // the commit.
    writer.Commit();
}

void PrepareOutputPath(const std::string& path) {
    // Counts bytes, so a character outside ASCII uses more than one. A path of 259 bytes passes
    // and one of 260 raises before any folder is created.
    if (path.size() > kMaxPathLength) {
        RaiseError(err::kGeneral, "CopyFile", "File path is longer than 259 characters: " + path);
    }
    CreateFolderPath(GetParentFolderName(path), false);
}

bool CopyFileOver(const std::string& target, const std::string& source, SessionJournal* journal) {
    PrepareOutputPath(target);
    if (!IsExistingFile(source)) RaiseError(err::kGeneral, "CopyFile", "File to copy does not exists: " + source);
    std::string why;
    // A result other than 0 means failure, and the text filled into why becomes the error message.
    if (CopyJournaledFile(journal, target, source, &why) != 0) RaiseError(err::kGeneral, "CopyFile", why);
    return IsExistingFile(target);
}

}  // namespace sv
