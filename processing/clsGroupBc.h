// One output document, or one exception group, while the documents phase assembles it: the pages
// in document order, the file name, the exception text that sends the pages to exception
// documents instead. Saving writes the file through the imaging component's document writer
// (or copies the input file whole) and records `document`/`page` or `docExcept`/`pageExcept`
// elements under the results document's `session`.
// A written document replaces an earlier file only once complete; a failed save leaves the
// earlier file exactly as it was. Used by the documents phase on its one thread.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sv {

class clsMacros;
class RunState;
struct PageCopyOptions;

class clsGroupBc {
public:
    pugi::xml_node nodeGroupImage;           // the page that opened the group
    pugi::xml_node nodeFolderImage;          // the Folder ID page of its folder, or none
    std::vector<pugi::xml_node> nodesGroup;  // the pages, in document order
    std::string bcValue1;
    std::string bcValue2;
    std::string groupFileName;  // the document's path; after SaveExceptionGroup the last exception document
    std::string exception;      // why the pages go to exception documents; "" for a document
    // The page of a document that could not be written: its exception is recorded once its
    // exception documents are written or have failed too, so that the page has one error line.
    pugi::xml_node failedPage;
    std::string fileFormat;     // format of the source of the last run copied
    bool disableSimpleCopy = false;
    bool bOverwrite = false;    // an existing file is replaced instead of appended to

    // The group starts at the page with the path (normalised) and the barcodes' texts.
    void InitGroup(pugi::xml_node nodeGroup, const std::string& sPath, pugi::xml_node nodeBc1, pugi::xml_node nodeBc2);

    // Writes and records the document; false when the group has no pages or the save failed
    // (then `exception` is set and `failedPage` is the page being copied; a path whose
    // name is only the extension fails as "Empty document name", with "(the barcode value is
    // empty)" when the group's barcode values are). The
    // input file is copied whole when bFileCopy allows it, the extensions match and the group
    // is exactly every page of one input file in order; else runs of consecutive pages of one
    // input file are copied, appended to the existing file when there is one.
    // `turn`: the lock of the document's folder when the caller chose its name under it (the
    // write then happens in the same turn); else the writer takes it.
    bool SaveGroup(clsMacros& table, const PageCopyOptions& options, bool bFileCopy,
                   std::optional<vx::FolderWriteLock> turn = std::nullopt);

    // Records the document as written to `path` before (a step of the pass's plan that a repair
    // found done): its pages are those after the pagesBefore the file held (-1: none).
    void RecordWritten(const std::string& path, std::int64_t pagesBefore);

    // Writes the pages as exception documents into excDir, one per input file the group's pages
    // come from, named base name + ".P" + first page + "-" + last page + the expanded extension
    // template; when that extension names a single-page format (JPEG, PNG, BMP, GIF), one per
    // page instead (scan.P3-3.jpg), so every page is kept in that format; an extension that names
    // no image format (none, ".xyz") gives TIFF exception documents. Only the group's own
    // pages are copied. A name already taken gets a numbered variant, so no two inputs share one
    // exception document. Each exception document is the step `step` + " " + its number of the
    // session journal's plan: one the journal found done is recorded, not written again. True
    // when written; errors raise.
    bool SaveExceptionGroup(clsMacros& table, const PageCopyOptions& options, const std::string& excDir,
                            const std::string& extTemplate, const std::string& step = {});

    // The path itself unless it still holds "<fidx" (no free index was found): then the folders
    // of the path are made and "" is the result.
    static std::string CreateFileWithFidx(const std::string& sPath);

private:
    void RecordDocument() const;
};

}  // namespace sv
