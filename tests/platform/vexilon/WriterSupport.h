// Helpers of the writer tests: the stored data of TIFF pages and PDF images, read
// with libtiff and qpdf directly, so that tests compare bytes as the files hold them.
#pragma once

#include "foundation/SvError.h"
#include "tests/support/Fixtures.h"

#include <cstdio>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sv::vx::test {

// The description of the SvError the action raises; "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const SvError& e) {
        return e.description();
    }
    return "";
}

inline TiffOptions Opt(std::uint16_t compression, std::uint32_t rowsPerStrip = 0, bool tiled = false,
                       bool palette = false, bool minIsBlack = false) {
    TiffOptions o;
    o.compression = compression;
    o.rowsPerStrip = rowsPerStrip;
    o.tiled = tiled;
    o.palette = palette;
    o.minIsBlack = minIsBlack;
    return o;
}

// Sets the tags of a one-strip, one-sample-per-pixel page on a handle being written.
inline void SetOneStripPage(TIFF* t, std::uint32_t width, std::uint32_t height, std::uint16_t bitsPerSample,
                            std::uint16_t photometric, std::uint16_t compression) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
}

inline TIFF* OpenTiffOrThrow(const std::string& path) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) throw std::runtime_error("cannot open " + path);
    return tif;
}

inline int TiffPages(const std::string& path) {
    TIFF* tif = OpenTiffOrThrow(path);
    const int n = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return n;
}

// The raw strips or tiles of a 1-based page, one vector per chunk.
inline std::vector<std::vector<std::uint8_t>> RawChunks(const std::string& path, int page) {
    TIFF* tif = OpenTiffOrThrow(path);
    std::vector<std::vector<std::uint8_t>> chunks;
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1))) {
        const bool tiled = TIFFIsTiled(tif);
        const std::uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint64_t* counts = nullptr;
            TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts);
            const auto size = static_cast<tmsize_t>(counts ? counts[i] : 0);
            std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
            const tmsize_t got = tiled ? TIFFReadRawTile(tif, i, buf.data(), size) : TIFFReadRawStrip(tif, i, buf.data(), size);
            buf.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            chunks.push_back(std::move(buf));
        }
    }
    TIFFClose(tif);
    return chunks;
}

inline std::uint16_t TiffTag16(const std::string& path, int page, ttag_t tag) {
    TIFF* tif = OpenTiffOrThrow(path);
    std::uint16_t v = 0;
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1))) TIFFGetFieldDefaulted(tif, tag, &v);
    TIFFClose(tif);
    return v;
}

// The first image XObject of a PDF page (0-based), as stored.
struct StoredPdfImage {
    std::string filter;
    std::string rawData;
    std::string decodeParms;  // unparsed
    double mediaWidth = 0;
    double mediaHeight = 0;
};

inline std::vector<StoredPdfImage> PdfImages(const std::string& path) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    std::vector<StoredPdfImage> out;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        StoredPdfImage img;
        auto box = page.getAttribute("/MediaBox", false);
        img.mediaWidth = box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue();
        img.mediaHeight = box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue();
        for (auto& [name, x] : page.getImages()) {
            auto dict = x.getDict();
            img.filter = dict.getKey("/Filter").isName() ? dict.getKey("/Filter").getName() : "";
            img.decodeParms = dict.getKey("/DecodeParms").unparse();
            auto data = x.getRawStreamData();
            img.rawData.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            break;
        }
        out.push_back(std::move(img));
    }
    return out;
}

inline std::string AsString(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A PDF written as text from its objects (numbered from 1 in their order; object `root` the
// catalogue), for damaged structures no library writes.
inline void WriteRawPdf(const std::string& path, const std::vector<std::string>& objects, int root = 1) {
    std::string body = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (const std::string& text : objects) {
        offsets.push_back(body.size());
        body += std::to_string(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    }
    const std::size_t xref = body.size();
    body += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        body += line;
    }
    body += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root " + std::to_string(root) +
            " 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    WriteBytes(path, std::vector<std::uint8_t>(body.begin(), body.end()));
}

// A stream object's text.
inline std::string PdfStream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One empty page of the given MediaBox ("0 0 65000 108": 902 inches by 1.5, some 500 bytes).
inline void WriteEmptyPdfPage(const std::string& path, const std::string& mediaBox) {
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Contents 4 0 R >>",
                       PdfStream("", "")});
}

// A PackBits page of 8-bit grey samples (MinIsBlack), `samplesPerPixel` of them a pixel, in one
// strip of `runBytes` bytes of runs of 128 zero bytes: 400 x 300 pixels of 1,000 samples are 120
// million samples in a file of some 30 KB, whose runs end long before the strip does.
inline void WriteManySampleTiff(const std::string& path, std::uint16_t samplesPerPixel, std::uint32_t width = 400,
                                std::uint32_t height = 300, std::size_t runBytes = 30000) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) throw std::runtime_error("cannot write " + path);
    SetOneStripPage(t, width, height, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    std::vector<std::uint8_t> runs(runBytes & ~std::size_t{1});
    for (std::size_t i = 0; i < runs.size(); i += 2) runs[i] = 0x81;  // 128 times the next byte
    if (TIFFWriteRawStrip(t, 0, runs.data(), static_cast<tmsize_t>(runs.size())) < 0) {
        TIFFClose(t);
        throw std::runtime_error("cannot write " + path);
    }
    TIFFClose(t);
}

}  // namespace sv::vx::test
