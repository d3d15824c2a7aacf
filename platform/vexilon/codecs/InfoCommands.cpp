/*
 * Builds the XML answers that describe an image file, one page of it, or its size and MD5. An
 * argument is first split into path and page, then the document comes from the caller's
 * LastImageDocument, and DescribePage adds the facts its format offers. Helpers report trouble by
 * raising; TiffInfoXml turns that into the empty text, so a half-built document is dropped and not
 * returned.
 */
#include "platform/vexilon/codecs/InfoCommands.h"

#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "platform/vexilon/codecs/QtImageReader.h"
#include "platform/vexilon/codecs/TiffReader.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <pugixml.hpp>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace sv::vx {

namespace {

// Values within 1e-6 of a whole number lose their decimals, others keep two: 300 gives "300",
// 299.72 gives "299.72", and 71.999 gives "72.00".
std::string Number(double v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 1e-6) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// pugixml escapes characters such as & and < when the document is saved, so text is passed as it
// is.
void Add(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

std::string PhotometricName(std::uint16_t p) {
    switch (p) {
    case PHOTOMETRIC_MINISWHITE: return "MinIsWhite";
    case PHOTOMETRIC_MINISBLACK: return "MinIsBlack";
    case PHOTOMETRIC_RGB: return "RGB";
    case PHOTOMETRIC_PALETTE: return "Palette";
    case PHOTOMETRIC_SEPARATED: return "Separated";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    default: return "Code " + std::to_string(p);
    }
}

struct ImageFacts {
    int width = 0, height = 0, bitsPerPixel = 0;
    double xDpi = 0, yDpi = 0;
};

void AddFacts(pugi::xml_node image, const ImageFacts& f) {
    Add(image, "Width", std::to_string(f.width));
    Add(image, "Height", std::to_string(f.height));
    Add(image, "BitsPerPixel", std::to_string(f.bitsPerPixel));
    Add(image, "XResolution", Number(f.xDpi));
    Add(image, "YResolution", Number(f.yDpi));
}

// Fills the page element; raises when the page cannot be read.
void DescribePage(pugi::xml_node image, const std::string& path, const std::string& format, int page,
                  const PdfOptions& pdfOptions, LastImageDocument& last) {
    if (format == "TIFF") {
        const TiffPageFacts f = ReadTiffFacts(last.Open(path).TiffPage(page).get());
        // The depth is worked out from the stored layout: 8 bits in 3 samples give 24, 1 bit in 1
        // sample gives 1.
        AddFacts(image, {static_cast<int>(f.width), static_cast<int>(f.height), f.bitsPerSample * f.samplesPerPixel,
                         f.xDpi, f.yDpi});
        Add(image, "BitsPerSample", std::to_string(f.bitsPerSample));
        Add(image, "SamplesPerPixel", std::to_string(f.samplesPerPixel));
        Add(image, "Compression", TiffCompressionName(f.compression));
        Add(image, "Photometric", PhotometricName(f.photometric));
    } else if (format == "PDF") {
        const PdfPageFacts f = last.Open(path).Pdf()->PageFacts(page, pdfOptions);
        AddFacts(image, {f.width, f.height, f.storedBitsPerPixel, f.xDpi, f.yDpi});
        Add(image, "Source", f.scannedImage ? "Image" : "Rendered");
    } else if (format == "JPEG") {
        // Only the header is parsed, no pixels are decoded. Components count 8 bits each, so 3
        // give 24 and 4 give 32.
        const std::vector<std::uint8_t> bytes = ReadImageFileBytes(path);
        const JpegHeader h = ReadJpegHeader(bytes.data(), bytes.size(), path);
        AddFacts(image, {h.width, h.height, 8 * h.components, h.xDpi, h.yDpi});
        Add(image, "Compression", "JPEG");
    } else {
        // From the header: decoding a large PNG costs more than the whole listing of it.
        const auto f = ReadQtImageFacts(path, format);
        // The message goes nowhere: TiffInfoXml catches the exception and answers the empty text.
        if (!f) throw std::runtime_error("image");
        // When the header facts give no stored depth, the page is decoded after all and the depth
        // of its raster is used.
        const int depth = f->storedBitsPerPixel > 0 ? f->storedBitsPerPixel
                                                    : LoadPage(path, page, pdfOptions).raster.bitsPerPixel;
        AddFacts(image, {f->width, f->height, depth, f->xDpi, f->yDpi});
    }
}

std::string ToText(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Raw and without a declaration: no indentation or line breaks are added, and the text starts
    // at the root element.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// "path?7" names page 7; a "?" followed by anything but digits is part of the path.
void SplitPage(const std::string& argument, std::string& path, int& page) {
    // Set first, so that each early return below leaves the whole argument as the path and 0 for
    // "no page given".
    path = argument;
    page = 0;
    const auto q = argument.rfind('?');
    // At most 9 digits may follow the "?", so the largest page is 999999999, which fits an int and
    // cannot make stoi raise.
    if (q == std::string::npos || q + 1 == argument.size() || argument.size() - q > 10) return;
    for (std::size_t i = q + 1; i < argument.size(); ++i)
        if (argument[i] < '0' || argument[i] > '9') return;
    path = argument.substr(0, q);
    page = std::stoi(argument.substr(q + 1));
    // Kept apart from 0, which asks for the whole file; the range check in TiffInfoXml then
    // refuses -1.
    if (page == 0) page = -1;  // "?0" names no page
}

}  // namespace

// Page 0 from SplitPage describes the file alone; a page above 0 adds its image element. A page
// out of range gets the empty text, just as an unreadable file does.
std::string TiffInfoXml(const std::string& argument, const PdfOptions& pdfOptions, LastImageDocument& last) {
    std::string path;
    int page = 0;
    SplitPage(argument, path, page);
    try {
        ImageDocument& file = last.Open(path);
        const std::string format = file.Format();
        const int pages = file.PageCount(pdfOptions);
        if (page != 0 && (page < 1 || page > pages)) return "";
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("TiffInfo");
        // 0-based, unlike the image's number: page 2 has index 1. Without a page it is 0 as well.
        root.append_attribute("index").set_value(page > 0 ? page - 1 : 0);
        Add(root, "format", format);
        Add(root, "pages", std::to_string(pages));
        Add(root, "fileSize", std::to_string(std::filesystem::file_size(path)));
        // Opening such a file only recognised its signature, whereas opening a TIFF or PDF already
        // built its reader. The description goes into a scratch document that is thrown away; what
        // counts is whether making it raises.
        if (page == 0 && format != "TIFF" && format != "PDF") {
            // Single-image files: make sure the image itself is readable.
            pugi::xml_document scratch;
            DescribePage(scratch.append_child("image"), path, format, 1, pdfOptions, last);
        }
        if (page > 0) {
            pugi::xml_node image = root.append_child("image");
            image.append_attribute("number").set_value(page);
            DescribePage(image, path, format, page, pdfOptions, last);
        }
        return ToText(doc);
    } catch (const std::exception&) {
        // One answer for every standard exception, whether from opening, counting, describing or
        // asking for the file size.
        return "";
    }
}

std::string HashInfoXml(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "";
    QCryptographicHash md5(QCryptographicHash::Md5);
    // Hashes straight from the open file, so its content need not be held in memory whole; a
    // failed read gives the empty text instead of the hash of a part.
    if (!md5.addData(&file)) return "";
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("HashInfo");
    Add(root, "size", std::to_string(file.size()));
    Add(root, "md5", md5.result().toHex().toStdString());
    return ToText(doc);
}

}  // namespace sv::vx
