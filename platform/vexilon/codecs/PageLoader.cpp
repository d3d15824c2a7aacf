#include "platform/vexilon/codecs/PageLoader.h"

#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "platform/vexilon/codecs/QtImageReader.h"
#include "platform/vexilon/codecs/TiffReader.h"
#include "platform/vexilon/VxError.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace sv::vx {

namespace {

LoadedPage LoadJpegPage(const std::string& path, int page) {
    if (page != 1) RaiseVxError("Page " + std::to_string(page) + " does not exist (the file has 1 page): " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) RaiseVxError("Cannot open JPEG file: " + path);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
    const JpegHeader header = ReadJpegHeader(bytes->data(), bytes->size(), path);
    CheckPageSize(header.width, header.height, 32, path);
    LoadedPage lp;
    lp.raster = DecodeJpeg(bytes->data(), bytes->size(), path);
    lp.source.path = path;
    lp.source.format = "JPEG";
    lp.source.jpegBytes = std::move(bytes);
    return lp;
}

}  // namespace

std::string RequireImageFormat(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) RaiseVxError("File not found: " + path);
    std::string format = DetectImageFormat(path);
    if (format.empty()) RaiseVxError("Unsupported image file format: " + path);
    return format;
}

int PageCount(const std::string& path, const PdfOptions& pdfOptions, LastPdf* lastPdf) {
    const std::string format = RequireImageFormat(path);
    if (format == "TIFF") return TiffPageCount(path);
    if (format == "PDF") return lastPdf ? lastPdf->Open(path).PageCount(pdfOptions) : PdfPageCount(path, pdfOptions);
    return 1;
}

LoadedPage LoadPage(const std::string& path, int page, const PdfOptions& pdfOptions, LastPdf* lastPdf) {
    const std::string format = RequireImageFormat(path);
    if (format == "TIFF") return ReadTiffPage(path, page);
    if (format == "PDF")
        return lastPdf ? lastPdf->Open(path).ReadPage(page, pdfOptions) : ReadPdfPage(path, page, pdfOptions);
    if (format == "JPEG") return LoadJpegPage(path, page);
    return ReadQtImagePage(path, format, page);
}

}  // namespace sv::vx
