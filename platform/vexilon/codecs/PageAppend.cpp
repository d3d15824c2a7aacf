/*
 * Carries out page appends and single-page saves, from a text description or from a loaded raster.
 * A description is split into destination, source and page range, and the pages then go through a
 * DocumentWriter: open it, append, and call Commit last, so that an exception on the way leaves
 * before the commit. The two Run functions turn such exceptions into an answer text, while the
 * others let them reach the caller. Saves to single-image formats bypass the DocumentWriter and
 * hand finished bytes to WriteFileReplacing.
 */
#include "platform/vexilon/codecs/PageAppend.h"

#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/GifEncoder.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/PageAppendEncoders.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/ReplaceFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>

namespace sv::vx {

namespace fs = std::filesystem;

namespace {

// The whole text must be one number within 16 bits: "12x", " 3", "+3" and "32768" give nullopt.
// "-1" passes, so a negative value is not stopped here.
std::optional<int> ParseShort(const std::string& s) {
    int v = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(begin, end, v);
    if (s.empty() || r.ec != std::errc() || r.ptr != end || v < std::numeric_limits<std::int16_t>::min() ||
        v > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return v;
}

[[noreturn]] void RaiseBadDescription(const std::string& text) {
    RaiseVxError("Invalid page append description: " + text);
}

PageAppendDescription RequireDescription(const std::string& text, bool bPagesRequired) {
    auto d = ParsePageAppendDescription(text, bPagesRequired);
    if (!d) RaiseBadDescription(text);
    return *d;
}

// Runs an operation that reports failure by SvError and answers its text instead.
template <class Fn>
std::string AnswerOf(Fn fn) {
    // An SvError answers with its description, other standard exceptions with what(); anything
    // else thrown passes through. The empty text stands for success.
    try {
        fn();
        return {};
    } catch (const SvError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

std::optional<PageAppendDescription> ParsePageAppendDescription(const std::string& text, bool bPagesRequired) {
    const auto srcPos = text.find("?src=");
    if (srcPos == std::string::npos || srcPos == 0) return std::nullopt;
    PageAppendDescription d;
    d.dest = text.substr(0, srcPos);
    std::string rest = text.substr(srcPos + 5);
    // The page parts are sought from the end, so a source name may itself hold "?page=". In
    // "a.tif?src=b.tif?page=2?pages=3" the rest is "b.tif?page=2?pages=3", with pagePos 5 and
    // pagesPos 12; the first number is then 12 - 5 - 6 = 1 character long, "2", and the count is
    // "3".
    const auto pagesPos = rest.rfind("?pages=");
    // With pagesPos 0, `pagesPos - 1` would wrap around and the search would cover the whole text,
    // so that case counts as no page part.
    const auto pagePos = pagesPos == std::string::npos || pagesPos == 0 ? std::string::npos
                                                                          : rest.rfind("?page=", pagesPos - 1);
    if (pagesPos == std::string::npos || pagePos == std::string::npos) {
        // Without both page parts the whole rest is the source name, and first and count keep
        // their 0.
        if (bPagesRequired || rest.empty()) return std::nullopt;
        d.source = rest;
        return d;
    }
    const auto first = ParseShort(rest.substr(pagePos + 6, pagesPos - pagePos - 6));
    const auto count = ParseShort(rest.substr(pagesPos + 7));
    if (!first || !count || pagePos == 0) return std::nullopt;
    d.source = rest.substr(0, pagePos);
    d.first = *first;
    d.count = *count;
    return d;
}

std::string WriterFormatOf(const std::string& path) {
    std::error_code ec;
    // Content wins over the name: an existing PDF called x.tif is "PDF". The error_code form makes
    // a failed file query fall back to the extension instead of throwing.
    if (fs::is_regular_file(path, ec)) return DetectImageFormat(path);
    return ImageFormatOfExtension(path);
}

void AppendTiffPages(const std::string& dest, const std::string& source, int first, int count,
                     const WriteOptions& options, const StopHook& stop) {
    DocumentWriter out(dest, DocumentWriter::Start::Append, options, "TIFF");
    ImageDocument in(source);
    if (in.Format() != "TIFF") RaiseVxError("Not a TIFF file: " + source);
    out.AppendPages(in, first, count, stop);
    out.Commit();
}

void AppendJpegToTiff(const std::string& dest, const std::string& source, const WriteOptions& options) {
    DocumentWriter out(dest, DocumentWriter::Start::Append, options, "TIFF");
    ImageDocument in(source);
    if (in.Format() != "JPEG") RaiseVxError("Not a complete JPEG file: " + source);
    // A JPEG file holds one image, so the range is fixed to page 1 of 1.
    out.AppendPages(in, 1, 1);
    out.Commit();
}

void WriteTiffFile(const std::string& dest, const Raster& page, const PageSource* source, const WriteOptions& options,
                   bool append) {
    DocumentWriter out(dest, append ? DocumentWriter::Start::Append : DocumentWriter::Start::New, options, "TIFF");
    out.AppendPage(page, source);
    out.Commit();
}

std::string RunAppendPagesCommand(const std::string& argument, const WriteOptions& options, const StopHook& stop) {
    return AnswerOf([&] {
        const auto d = RequireDescription(argument, true);
        AppendTiffPages(d.dest, d.source, d.first, d.count, options, stop);
    });
}

std::string RunJpeg2TiffCommand(const std::string& argument, const WriteOptions& options) {
    return AnswerOf([&] {
        // The page part may be left out; when it is given, its numbers must still parse, but they
        // are not used.
        const auto d = RequireDescription(argument, false);
        AppendJpegToTiff(d.dest, d.source, options);
    });
}

void PdfAppendImagePages(const std::string& description, const WriteOptions& options, const StopHook& stop) {
    auto d = RequireDescription(description, true);
    // A missing source gets the empty format and is refused by the next check, before a writer is
    // opened on the destination.
    const std::string format = fs::is_regular_file(d.source) ? DetectImageFormat(d.source) : "";
    if (format != "TIFF" && format != "JPEG" && format != "PDF") RaiseVxError("Not a TIFF or JPEG file: " + d.source);
    if (format == "JPEG") {
        // A JPEG file is one page: "?page=0?pages=0" (or page 1 of 1) takes it.
        if (!((d.first == 0 && d.count == 0) || (d.first == 1 && d.count == 1))) {
            RaiseVxError("Page range " + std::to_string(d.first) + " + " + std::to_string(d.count) +
                         " is outside the single page of " + d.source);
        }
        // Turns the 0 + 0 form into the 1-based range that AppendPages is given for a single page.
        d.first = d.count = 1;
    }
    DocumentWriter out(d.dest, DocumentWriter::Start::Append, options, "PDF");
    out.AppendPages(d.source, d.first, d.count, stop);
    out.Commit();
}

void PdfAppendPdfPages(const std::string& description, const WriteOptions& options, const StopHook& stop) {
    const auto d = RequireDescription(description, true);
    DocumentWriter out(d.dest, DocumentWriter::Start::Append, options, "PDF");
    // The range goes on as written in the description; 0 + 0 is not rewritten here.
    out.AppendPages(d.source, d.first, d.count, stop);
    out.Commit();
}

namespace {

// Writes the page into a TIFF or PDF file; false for other formats.
bool WriteMultiPageFile(const std::string& path, const std::string& format, const Raster& page,
                        const PageSource* source, const WriteOptions& options, bool append) {
    // Other formats are turned down before a DocumentWriter exists, so the caller can go on to its
    // own handling of the path.
    if (format != "TIFF" && format != "PDF") return false;
    DocumentWriter out(path, append ? DocumentWriter::Start::Append : DocumentWriter::Start::New, options, format);
    out.AppendPage(page, source);
    out.Commit();
    return true;
}

}  // namespace

void SavePageAs(const std::string& path, const Raster& page, const PageSource* source, const WriteOptions& options) {
    if (page.Empty()) RaiseVxError("No page to save");
    // The extension alone decides here, even when a file of another format stands at the path;
    // AppendPageToFile asks the existing content first.
    const std::string format = ImageFormatOfExtension(path);
    if (WriteMultiPageFile(path, format, page, source, options, false)) return;
    if (format == "JPEG") {
        // A page that came from a JPEG file is saved as its original bytes, which avoids a second
        // lossy compression and ignores jpegQuality. Those bytes are written instead of `page`, so
        // a caller that has changed the raster must not pass the old source.
        const bool unchanged = source && source->format == "JPEG" && source->jpegBytes && !source->jpegBytes->empty();
        WriteFileReplacing(path, unchanged ? *source->jpegBytes : EncodeJpeg(page, options.jpegQuality));
    } else if (format == "PNG") {
        WriteFileReplacing(path, EncodePng(page));
    } else if (format == "BMP") {
        WriteFileReplacing(path, EncodeBmp(page));
    } else if (format == "GIF") {
        WriteFileReplacing(path, EncodeGif(page));
    } else {
        RaiseVxError("Cannot save pages in this file type: " + path);
    }
}

void AppendPageToFile(const std::string& path, const Raster& page, const PageSource* source,
                      const WriteOptions& options) {
    // An existing PNG named x.tif raises here, since its content is looked at; a missing x.tif is
    // created as TIFF.
    if (!WriteMultiPageFile(path, WriterFormatOf(path), page, source, options, true)) {
        RaiseVxError("Pages can only be appended to TIFF or PDF files: " + path);
    }
}

}  // namespace sv::vx
