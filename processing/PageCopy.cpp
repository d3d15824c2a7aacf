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

// A destination in a single-page format takes one page into a new file only: the file itself when
// it is that page in that format, else the page converted.
void CopySinglePage(const std::string& destination, const std::string& destFormat, const std::string& source,
                    int first, int last, const std::string& srcFormat, const PageCopyOptions& options) {
    if (first != last || IsExistingFile(destination)) RaiseSinglePageFormat(destFormat);
    if (srcFormat == destFormat && first == 1) {
        CopyFileOver(destination, source);
        return;
    }
    vx::RaiseIfStopped(options.stop, "Page copying");
    const vx::LoadedPage page = vx::LoadPage(source, first, options.pdf);
    vx::SavePageAs(destination, page.raster, &page.source, options.write);
}

}  // namespace

bool IsDocumentFormat(const std::string& format) { return format == "TIFF" || format == "PDF"; }

void RaiseSinglePageFormat(const std::string& destFormat) {
    RaiseError(err::kGeneral, kCopySource,
               "All profiles except Rename require TIFF or PDF as Output format. Current format is: " + destFormat);
}

std::string GetImageFileFormat(const std::string& path, bool existingOnly) {
    if (IsExistingFile(path)) return vx::DetectImageFormat(path);
    return existingOnly ? std::string() : vx::ImageFormatOfExtension(path);
}

void SetDocPage(pugi::xml_node page, int number) { SetAttributeAtPath(page, "temp", "docPage", std::to_string(number)); }

int DocPage(pugi::xml_node page) { return page.child("temp").attribute("docPage").as_int(0); }

void AppendPageRun(vx::DocumentWriter& writer, const std::string& source, int first, int last,
                   const std::vector<pugi::xml_node>& nodes, const PageCopyOptions& options) {
    if (GetImageFileFormat(source, true).empty()) {
        RaiseError(err::kGeneral, kCopySource, "Unsupported format of source file: " + source);
    }
    const int before = writer.PageCount();
    writer.AppendPages(source, first, last - first + 1, options.stop, options.pdf);
    int position = 0;
    for (const pugi::xml_node node : nodes) SetDocPage(node, before + ++position);
}

void CopyImagePages(const std::string& destination, std::string& destFormat, const std::string& source, int first,
                    int last, std::string& srcFormat, const std::vector<pugi::xml_node>& nodes,
                    const PageCopyOptions& options) {
    CreateFolderPath(GetParentFolderName(destination), false);
    srcFormat = GetImageFileFormat(source, true);
    if (srcFormat.empty()) RaiseError(err::kGeneral, kCopySource, "Unsupported format of source file: " + source);
    if (destFormat.empty()) destFormat = GetImageFileFormat(destination, false);
    if (destFormat.empty()) {
        RaiseError(err::kGeneral, kCopySource, "Unsupported extension of destination file: " + destination);
    }
    if (!IsDocumentFormat(destFormat)) {
        CopySinglePage(destination, destFormat, source, first, last, srcFormat, options);
        for (const pugi::xml_node node : nodes) SetDocPage(node, 1);
        return;
    }
    vx::DocumentWriter writer(destination, vx::DocumentWriter::Start::Append, options.write, destFormat,
                              {{}, {}, options.renderer});
    AppendPageRun(writer, source, first, last, nodes, options);
    writer.Commit();
}

void PrepareOutputPath(const std::string& path) {
    if (path.size() > kMaxPathLength) {
        RaiseError(err::kGeneral, "CopyFile", "File path is longer than 259 characters: " + path);
    }
    CreateFolderPath(GetParentFolderName(path), false);
}

bool CopyFileOver(const std::string& target, const std::string& source, SessionJournal* journal) {
    PrepareOutputPath(target);
    if (!IsExistingFile(source)) RaiseError(err::kGeneral, "CopyFile", "File to copy does not exists: " + source);
    std::string why;
    if (CopyJournaledFile(journal, target, source, &why) != 0) RaiseError(err::kGeneral, "CopyFile", why);
    return IsExistingFile(target);
}

}  // namespace sv
