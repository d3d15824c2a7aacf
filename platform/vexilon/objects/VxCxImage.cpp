/*
 * Implements an image file object that holds one decoded page together with its source, its file
 * type and the options for reading and writing. Work runs inside Guard, which turns exceptions
 * into errorText_; GuardAndRaise then raises that text again for the file and page operations,
 * whereas parameters and settings only record it. Loading replaces the page, and Resample and
 * SaveToFile need one to be loaded. Named parameters are resolved through one table and change the
 * options that later loads, page counts and PDF appends are given.
 */
#include "platform/vexilon/objects/VxCxImage.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageAppendEncoders.h"
#include "platform/vexilon/codecs/ReplaceFile.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include <algorithm>
#include <charconv>
#include <map>

#include <tiffio.h>

namespace sv::vx {


namespace {

// Called mostly inside Guard, where the raised text ends up in errorText_ instead of leaving the
// object directly.
[[noreturn]] void Raise(const std::string& text) { RaiseError(err::kGeneral, "VxCxImage", text); }

// Matches the upper-case format name exactly; a format not in the table yields kNone rather than
// an error.
int FileTypeOf(const std::string& format) {
    static const std::map<std::string, int> codes = {{"BMP", vxfile::kBmp}, {"JPEG", vxfile::kJpeg},
                                                     {"PNG", vxfile::kPng}, {"GIF", vxfile::kGif},
                                                     {"TIFF", vxfile::kTiff}, {"PDF", vxfile::kPdf}};
    const auto it = codes.find(format);
    return it == codes.end() ? vxfile::kNone : it->second;
}

// Accepts a decimal integer only if it fills the whole text. "12" and "-3" pass; "12a" stops
// before the end, "+5" and " 5" do not parse, and a number too large for int sets r.ec, so these
// all give nullopt.
std::optional<int> ParseInt(const std::string& text) {
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// Both bounds are inclusive. It raises before returning, so a caller assigning the result keeps
// its old value on bad input.
int RequireInt(const std::string& name, const std::string& value, int low, int high) {
    const auto v = ParseInt(value);
    if (!v || *v < low || *v > high) Raise("Invalid value for " + name + ": " + value);
    return *v;
}

// Area-averaged resize to 8 or 24 bits per pixel.
Raster ResampleRaster(const Raster& src, int width, int height) {
    // Anything but 24-bit is handled as one channel, which is why a 1-bit page comes out as 8-bit
    // grey.
    const int channels = src.bitsPerPixel == 24 ? 3 : 1;
    Raster dst = Raster::Blank(width, height, channels * 8);
    dst.xDpi = ScaledDpi(src.xDpi, width, src.width);
    dst.yDpi = ScaledDpi(src.yDpi, height, src.height);
    // Maps 1-bit pixels to 0 for black and 255 for white, so that averaging them produces grey
    // levels.
    const auto sample = [&](int x, int y, int c) -> unsigned {
        if (src.bitsPerPixel == 1) return src.Black1(x, y) ? 0u : 255u;
        return src.Row(y)[x * channels + c];
    };
    for (int y = 0; y < height; ++y) {
        // Target row y averages source rows y0 up to but not including y1. Reducing 10 rows to 4,
        // row 1 covers 10/4 = 2 up to 20/4 = 5, that is rows 2, 3 and 4. The product is taken in
        // long long because it can exceed int.
        const int y0 = static_cast<int>(static_cast<long long>(y) * src.height / height);
        // When enlarging, the span could be empty: from 2 rows to 4, row 0 would run from 0 to 0.
        // Forcing at least one row keeps the divisor n above zero.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * src.height / height));
        std::uint8_t* out = dst.Row(y);
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * src.width / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * src.width / width));
            const unsigned long long n = static_cast<unsigned long long>(x1 - x0) * static_cast<unsigned>(y1 - y0);
            for (int c = 0; c < channels; ++c) {
                unsigned long long sum = 0;
                for (int sy = y0; sy < y1; ++sy) {
                    for (int sx = x0; sx < x1; ++sx) sum += sample(sx, sy, c);
                }
                // Adding n / 2 rounds to the nearest value: one black and one white pixel give
                // (255 + 1) / 2 = 128.
                out[x * channels + c] = static_cast<std::uint8_t>((sum + n / 2) / n);
            }
        }
    }
    return dst;
}

bool IsOneOf(std::int32_t v, std::initializer_list<std::int32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// The last two are actions that run when set; the others are stored values.
enum class Param {
    ReadMode,
    MinimizeBpp,
    MinWidth,
    MinHeight,
    Creator,
    Title,
    Author,
    Subject,
    Keywords,
    AppendImagePages,
    AppendPdfPages
};

// Names are case-sensitive. IsParam and RequireParam both use this table, so a new parameter needs
// an entry here as well as a case in GetParam and in SetParam.
const std::map<std::string, Param>& ParamNames() {
    static const std::map<std::string, Param> names = {
        {"PdfReadReadMode", Param::ReadMode},        {"PdfImageMinimizeBpp", Param::MinimizeBpp},
        {"PdfImageMinImageWidth", Param::MinWidth},  {"PdfImageMinImageHeight", Param::MinHeight},
        {"PdfCreator", Param::Creator},              {"PdfTitle", Param::Title},
        {"PdfAuthor", Param::Author},                {"PdfSubject", Param::Subject},
        {"PdfKeywords", Param::Keywords},            {"PdfAppendImagePages", Param::AppendImagePages},
        {"PdfAppendPdfPages", Param::AppendPdfPages}};
    return names;
}

Param RequireParam(const std::string& name) {
    const auto it = ParamNames().find(name);
    if (it == ParamNames().end()) Raise("Unknown parameter: " + name);
    return it->second;
}

}  // namespace

// Clears the text first, so that after a guarded call it describes that call alone. Exceptions
// that are neither SvError nor std::exception pass through uncaught.
template <class Fn>
bool VxCxImage::Guard(Fn fn) {
    errorText_.clear();
    try {
        fn();
        return true;
    } catch (const SvError& e) {
        Fail(e.description());
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return false;
}

template <class Fn>
void VxCxImage::GuardAndRaise(Fn fn) {
    // Raises a new error from the text alone: the code becomes kGeneral and the source
    // "VxCxImage", whatever the original error carried.
    if (!Guard(fn)) Raise(errorText_);
}

void VxCxImage::LoadPage(const std::string& path, int page) {
    // The old page is dropped before the attempt, so after a failed load IsValid is false and the
    // previous page cannot be mistaken for the new one.
    raster_ = Raster();
    source_ = PageSource();
    fileType_ = vxfile::kNone;
    GuardAndRaise([&] {
        const std::string format = RequireImageFormat(path);
        // last_ is shared with PageCount, so both calls work with the same kept-open document.
        LoadedPage lp = sv::vx::LoadPage(path, page == 0 ? 1 : page, pdfOptions_, &last_);
        raster_ = std::move(lp.raster);
        source_ = std::move(lp.source);
        fileType_ = FileTypeOf(format);
    });
}

int VxCxImage::PageCount(const std::string& path) {
    int count = 0;
    GuardAndRaise([&] {
        count = sv::vx::PageCount(path, pdfOptions_, &last_);
    });
    return count;
}

void VxCxImage::Resample(int width, int height, int mode) {
    GuardAndRaise([&] {
        if (!IsValid()) Raise("No page is loaded");
        if (mode != 0) Raise("Unsupported resampling mode " + std::to_string(mode));
        // Allows up to 2^28 pixels, for example 16384 x 16384. The multiplication is widened so
        // that large sizes cannot overflow int and slip under the limit.
        if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 28)) {
            Raise("Invalid size " + std::to_string(width) + " x " + std::to_string(height));
        }
        raster_ = ResampleRaster(raster_, width, height);
        source_ = PageSource();  // the pixels are no longer the stored page
    });
}

void VxCxImage::SaveToFile(const std::string& path, int type) {
    GuardAndRaise([&] {
        if (!IsValid()) Raise("No page is loaded");
        if (type != 1) Raise("Unsupported file type " + std::to_string(type));
        // The page is encoded completely before the write starts, so a failure in encoding does
        // not touch the target file.
        WriteFileReplacing(path, EncodeBmp(raster_));
    });
}

// Copies only the page, its source and its file type; this object keeps its own parameters, write
// options and open document.
void VxCxImage::CopyImage(const VxCxImage& other) {
    errorText_.clear();
    raster_ = other.raster_;
    source_ = other.source_;
    fileType_ = other.fileType_;
}

// An unknown name returns an empty string and sets ErrorText. An action also returns an empty
// string, but without an error.
std::string VxCxImage::GetParam(const std::string& name) {
    std::string value;
    Guard([&] {
        switch (RequireParam(name)) {
        case Param::ReadMode: value = std::to_string(pdfOptions_.readMode); break;
        case Param::MinimizeBpp: value = std::to_string(pdfOptions_.minimizeBpp); break;
        case Param::MinWidth: value = std::to_string(pdfOptions_.minImageWidth); break;
        case Param::MinHeight: value = std::to_string(pdfOptions_.minImageHeight); break;
        case Param::Creator: value = writeOptions_.pdfCreator; break;
        case Param::Title: value = writeOptions_.pdfTitle; break;
        case Param::Author: value = writeOptions_.pdfAuthor; break;
        case Param::Subject: value = writeOptions_.pdfSubject; break;
        case Param::Keywords: value = writeOptions_.pdfKeywords; break;
        case Param::AppendImagePages:
        case Param::AppendPdfPages: break;  // actions have no value to read
        }
    });
    return value;
}

// Failures do not reach the caller as exceptions, so ErrorText has to be checked after the call.
void VxCxImage::SetParam(const std::string& name, const std::string& value) {
    Guard([&] {
        switch (RequireParam(name)) {
        case Param::ReadMode: pdfOptions_.readMode = RequireInt(name, value, 0, 2); break;
        case Param::MinimizeBpp: pdfOptions_.minimizeBpp = RequireInt(name, value, 0, 1); break;
        // The lower bound is the "no limit" value itself, so that it passes the range check.
        case Param::MinWidth: pdfOptions_.minImageWidth = RequireInt(name, value, kPdfNoLimit, 1'000'000); break;
        case Param::MinHeight: pdfOptions_.minImageHeight = RequireInt(name, value, kPdfNoLimit, 1'000'000); break;
        case Param::Creator: writeOptions_.pdfCreator = value; break;
        case Param::Title: writeOptions_.pdfTitle = value; break;
        case Param::Author: writeOptions_.pdfAuthor = value; break;
        case Param::Subject: writeOptions_.pdfSubject = value; break;
        case Param::Keywords: writeOptions_.pdfKeywords = value; break;
        // The append runs at once with the write options as they stand, so the title, author, JPEG
        // quality and TIFF compression must be set beforehand.
        case Param::AppendImagePages: PdfAppendImagePages(value, writeOptions_); break;
        case Param::AppendPdfPages: PdfAppendPdfPages(value, writeOptions_); break;
        }
    });
}

bool VxCxImage::IsParam(const std::string& name) const { return ParamNames().count(name) > 0; }

void VxCxImage::SetJpegQuality(std::int32_t quality) {
    Guard([&] {
        if (quality < 1 || quality > 100) Raise("Invalid JPEG quality " + std::to_string(quality));
        writeOptions_.jpegQuality = quality;
    });
}

void VxCxImage::SetTiffComprBw(std::int32_t compression) {
    Guard([&] {
        // The check is made on the full 32-bit value, before the narrowing below: 65537 would
        // otherwise wrap to 1, which is COMPRESSION_NONE.
        if (!IsOneOf(compression, {COMPRESSION_NONE, COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX3,
                                   COMPRESSION_CCITTFAX4, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE,
                                   COMPRESSION_PACKBITS})) {
            Raise("Unsupported TIFF compression for black-and-white pages: " + std::to_string(compression));
        }
        writeOptions_.tiffCompressionBw = static_cast<std::uint16_t>(compression);
    });
}

void VxCxImage::SetTiffComprColor(std::int32_t compression) {
    Guard([&] {
        // Leaves out the CCITT codes, which encode only two-level pages, and admits JPEG instead.
        if (!IsOneOf(compression, {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_JPEG, COMPRESSION_ADOBE_DEFLATE,
                                   COMPRESSION_PACKBITS})) {
            Raise("Unsupported TIFF compression for colour pages: " + std::to_string(compression));
        }
        writeOptions_.tiffCompressionColor = static_cast<std::uint16_t>(compression);
    });
}

}  // namespace sv::vx
