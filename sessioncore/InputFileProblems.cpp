#include "sessioncore/InputFileProblems.h"

#include "sessioncore/ExceptionRecords.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace sv {

namespace {

// The error's text without the ": <path>" the image component puts after it.
std::string WithoutPath(std::string text, const std::string& path) {
    const std::string suffix = ": " + path;
    if (text.ends_with(suffix)) text.resize(text.size() - suffix.size());
    return text;
}

// The reading lost the process that read or rendered the page (killed, crashed, no longer
// answering), not the page: a reading worker's or the render helper's end.
bool ReaderEnded(std::string_view text) {
    constexpr std::string_view kWorkerEnded = "page reading ended: ";
    if (text.starts_with(kWorkerEnded)) return text.substr(kWorkerEnded.size()) != "stopped";
    return text.find("the render helper") != std::string_view::npos;
}

// The lines post-processing gives a file it keeps for a problem said elsewhere, or for the file
// itself (written again since it was listed, no page of it read).
constexpr std::string_view kKeptLine = "Input file is kept: ";

}  // namespace

bool IsReadingSource(std::string_view source) {
    for (const char* reading : {exsrc::kBuildImageList, exsrc::kBuildFiles, exsrc::kPageListBuilder,
                                exsrc::kBarcodeReading, exsrc::kInputException}) {
        if (source == reading) return true;
    }
    return false;
}

bool SaysNoRoom(const std::string& text) {
    return text.find(std::strerror(ENOSPC)) != std::string::npos || ToLowerAscii(text).find("disk full") != std::string::npos;
}

KeptFor KeptForRecord(std::string_view source, const std::string& text) {
    if (IsReadingSource(source)) return ReaderEnded(text) ? KeptFor::Reader : KeptFor::Itself;
    if (source != exsrc::kCreatingDocuments && source != exsrc::kPostProcessing) return KeptFor::Nothing;
    if (SaysNoRoom(text)) return KeptFor::Room;
    if (!text.starts_with(kKeptLine)) return KeptFor::Output;
    // A file is kept for itself when it was written again since it was listed, none of its pages
    // could be read, or nothing holds its pages (Barcode Reporting with Delete); a page not written
    // or not read was said where it failed. The line of a file whose written pages were taken back
    // gives the same reasons, with what was taken out after them.
    const std::string_view why = std::string_view(text).substr(kKeptLine.size());
    if (why.starts_with("page ") || why.starts_with("it could not be read")) return KeptFor::Nothing;
    for (const std::string_view itself : {"it was changed since", "none of its pages was read", "its pages are in no output"})
        if (why.starts_with(itself)) return KeptFor::Itself;
    return KeptFor::Output;
}

KeptFor WhyKept(pugi::xml_node file) {
    KeptFor why = KeptFor::Nothing;
    // The order of precedence: a reason before it ranks lower.
    const auto rank = [](KeptFor k) {
        switch (k) {
            case KeptFor::Itself: return 4;
            case KeptFor::Room: return 3;
            case KeptFor::Output: return 2;
            case KeptFor::Reader: return 1;
            case KeptFor::Nothing: break;
        }
        return 0;
    };
    const auto look = [&](pugi::xml_node node) {
        for (const pugi::xml_node exception : node.children("Exception")) {
            const KeptFor record = KeptForRecord(exception.attribute("source").value(), exception.text().get());
            if (rank(record) > rank(why)) why = record;
        }
    };
    look(file);
    for (const pugi::xml_node image : file.children("image")) look(image);
    return why;
}

const char* KeptForName(KeptFor why) {
    switch (why) {
        case KeptFor::Itself: return "itself";
        case KeptFor::Room: return "room";
        case KeptFor::Output: return "output";
        case KeptFor::Reader: return "reader";
        case KeptFor::Nothing: break;
    }
    return "";
}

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
