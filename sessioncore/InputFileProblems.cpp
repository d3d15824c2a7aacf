#include "sessioncore/InputFileProblems.h"

#include "foundation/FileTimeStamp.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include <filesystem>
#include <system_error>

namespace sv {

namespace {

// The error's text without the ": <path>" the image component puts after it.
std::string WithoutPath(std::string text, const std::string& path) {
    const std::string suffix = ": " + path;
    if (text.ends_with(suffix)) text.resize(text.size() - suffix.size());
    return text;
}

}  // namespace

bool WrittenSinceListed(const std::string& path, const std::string& listed) {
    return !listed.empty() && GetFileTimeStamp(path, kFileTimeModified) != listed;
}

std::string NoPagesReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error)) return "File does not exists";
    if (!fs::is_regular_file(path, error)) return "Input is not a file";
    if (const std::string why = FileOpenError(path); !why.empty()) return kCannotOpenInputText + why;
    if (fs::file_size(path, error) == 0) return "Empty file (0 bytes)";
    std::string format;
    try {
        format = vx::RequireImageFormat(path);
        vx::PageCount(path);
    } catch (...) {
        if (format.empty()) return "Not an image file of a format the program reads (TIFF, PDF, JPEG, BMP, PNG, GIF)";
        const std::string text = WithoutPath(CurrentErrorAsSvError().description(), path);
        if (format == "PDF" && text.find("(damaged") != std::string::npos) return "Damaged or incomplete PDF file";
        return text;
    }
    return format == "PDF" ? "PDF File has no scanned or faxed images" : "File has no images";
}

}  // namespace sv
