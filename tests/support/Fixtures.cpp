#include "tests/support/Fixtures.h"

#include "foundation/LittleEndian.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace sv::vx::test {

namespace {

// Dark rectangles on white; deterministic per seed.
struct Block {
    int x0, y0, x1, y1;
    std::uint8_t r, g, b;
};

std::vector<Block> Layout(int w, int h, unsigned seed) {
    std::vector<Block> blocks;
    unsigned s = seed * 2654435761u + 12345u;
    auto next = [&s]() { s = s * 1103515245u + 12345u; return (s >> 8) & 0xFFFFFF; };
    const int n = 12 + static_cast<int>(seed % 5);
    for (int i = 0; i < n; ++i) {
        const int bw = 2 + static_cast<int>(next() % std::max(1, w / 4));
        const int bh = 2 + static_cast<int>(next() % std::max(1, h / 12));
        const int x = static_cast<int>(next() % std::max(1, w - bw));
        const int y = static_cast<int>(next() % std::max(1, h - bh));
        blocks.push_back({x, y, std::min(w, x + bw), std::min(h, y + bh),
                          static_cast<std::uint8_t>(next() % 128), static_cast<std::uint8_t>(next() % 128),
                          static_cast<std::uint8_t>(next() % 200)});
    }
    // A bar code like run of thin bars near the top, different per seed.
    for (int i = 0; i < 20; ++i) {
        const int x = w / 10 + i * std::max(2, w / 60);
        const int bw = 1 + static_cast<int>((seed + i) % 3);
        blocks.push_back({x, h / 20, std::min(w, x + bw), std::min(h, h / 20 + std::max(2, h / 15)), 0, 0, 0});
    }
    return blocks;
}

void Fail(const std::string& what) { throw std::runtime_error("fixture: " + what); }

}  // namespace

Raster MakePattern(int width, int height, int bitsPerPixel, double dpi, unsigned seed) {
    Raster r = Raster::Blank(width, height, bitsPerPixel, dpi, dpi);
    for (const Block& b : Layout(width, height, seed)) {
        for (int y = b.y0; y < b.y1; ++y) {
            std::uint8_t* row = r.Row(y);
            for (int x = b.x0; x < b.x1; ++x) {
                if (bitsPerPixel == 1) {
                    r.SetBlack1(x, y, true);
                } else if (bitsPerPixel == 8) {
                    row[x] = static_cast<std::uint8_t>((b.r + b.g + b.b) / 3);
                } else {
                    row[3 * x] = b.r;
                    row[3 * x + 1] = b.g;
                    row[3 * x + 2] = b.b;
                }
            }
        }
    }
    return r;
}

Raster MakeIndexPattern(int width, int height, unsigned seed) {
    Raster r = MakePattern(width, height, 8, 300, seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = r.Row(y);
        for (int x = 0; x < width; ++x) row[x] = row[x] == 255 ? 0 : static_cast<std::uint8_t>(1 + (row[x] % 3));
    }
    return r;
}

const std::uint8_t* PaletteColour(int index) {
    static const std::uint8_t kColours[4][3] = {{255, 255, 255}, {200, 20, 20}, {20, 150, 30}, {10, 10, 120}};
    return kColours[index & 3];
}

void WriteTiff(const std::string& path, const std::vector<Raster>& pages, const TiffOptions& options) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) Fail("cannot create " + path);
    for (const Raster& page : pages) {
        const bool grey1 = page.bitsPerPixel == 1;
        const bool colour = page.bitsPerPixel == 24;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, grey1 ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, options.compression);
        std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
        if (colour) photometric = PHOTOMETRIC_RGB;
        else if (!grey1 && options.palette) photometric = PHOTOMETRIC_PALETTE;
        else if (grey1 && !options.minIsBlack) photometric = PHOTOMETRIC_MINISWHITE;
        if (colour && options.compression == COMPRESSION_JPEG) photometric = PHOTOMETRIC_YCBCR;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        if (photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        if (photometric == PHOTOMETRIC_PALETTE) {
            std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
            for (int i = 0; i < 4; ++i) {
                red[i] = static_cast<std::uint16_t>(PaletteColour(i)[0] * 257);
                green[i] = static_cast<std::uint16_t>(PaletteColour(i)[1] * 257);
                blue[i] = static_cast<std::uint16_t>(PaletteColour(i)[2] * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        if (page.xDpi > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.xDpi));
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.yDpi));
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        if (pages.size() > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        // Rows as stored: 1-bit MinIsBlack and 8-bit MinIsWhite need inverted samples.
        auto storedRow = [&](int y) {
            std::vector<std::uint8_t> row(page.Row(y), page.Row(y) + page.stride);
            const bool invert = grey1 ? options.minIsBlack : false;
            if (invert) for (auto& v : row) v = static_cast<std::uint8_t>(~v);
            if (grey1 && invert && page.width % 8) row.back() &= static_cast<std::uint8_t>(0xFF << (8 - page.width % 8));
            return row;
        };
        if (options.tiled) {
            const int tile = 64;
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
            const std::size_t tileRow = Raster::StrideFor(tile, page.bitsPerPixel);
            std::vector<std::uint8_t> buf(tileRow * tile);
            for (int ty = 0; ty < page.height; ty += tile) {
                for (int tx = 0; tx < page.width; tx += tile) {
                    std::fill(buf.begin(), buf.end(), 0);
                    for (int y = 0; y < tile && ty + y < page.height; ++y) {
                        const auto row = storedRow(ty + y);
                        const std::size_t from = Raster::StrideFor(tx, page.bitsPerPixel);
                        const std::size_t n = std::min(tileRow, row.size() - from);
                        std::memcpy(buf.data() + y * tileRow, row.data() + from, n);
                    }
                    if (TIFFWriteTile(tif, buf.data(), tx, ty, 0, 0) < 0) Fail("tile write");
                }
            }
        } else {
            std::uint32_t rps = options.rowsPerStrip ? options.rowsPerStrip : page.height;
            if (options.compression == COMPRESSION_JPEG && options.rowsPerStrip == 0) rps = 16 * ((page.height + 15) / 16);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rps);
            for (int y = 0; y < page.height; ++y) {
                auto row = storedRow(y);
                if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) Fail("scanline write");
            }
        }
        if (!TIFFWriteDirectory(tif)) Fail("directory write");
    }
    TIFFClose(tif);
}

void WriteTiffOfDepths(const std::string& path, int width, int height, const std::vector<TiffDepth>& pages) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) Fail("cannot create " + path);
    for (const TiffDepth& d : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, d.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, d.samplesPerPixel);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, d.photometric);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        if (d.photometric == PHOTOMETRIC_PALETTE) {
            const std::size_t n = std::size_t{1} << d.bitsPerSample;
            std::vector<std::uint16_t> ramp(n);
            for (std::size_t i = 0; i < n; ++i) ramp[i] = static_cast<std::uint16_t>(i * 65535 / (n - 1));
            TIFFSetField(tif, TIFFTAG_COLORMAP, ramp.data(), ramp.data(), ramp.data());
        }
        if (d.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        if (d.photometric == PHOTOMETRIC_RGB && d.samplesPerPixel == 4) {
            const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
        }
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * d.bitsPerSample * d.samplesPerPixel + 7) / 8;
        std::vector<std::uint8_t> row(rowBytes);
        for (int y = 0; y < height; ++y) {
            for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(((i / 4 + y / 8) % 2) ? 0xC3 : 0x3C);
            if (TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) < 0) Fail("scanline write");
        }
        if (!TIFFWriteDirectory(tif)) Fail("directory write");
    }
    TIFFClose(tif);
}

std::vector<std::uint8_t> EncodeG4(const Raster& page) {
    TempDir dir;
    const std::string path = dir.File("g4.tif");
    TiffOptions options;
    options.compression = COMPRESSION_CCITTFAX4;
    WriteTiff(path, {page}, options);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) Fail("g4 reopen");
    std::vector<std::uint8_t> data(TIFFRawStripSize(tif, 0));
    const tmsize_t n = TIFFReadRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size()));
    TIFFClose(tif);
    if (n < 0) Fail("g4 raw strip");
    data.resize(static_cast<std::size_t>(n));
    return data;
}

std::vector<std::uint8_t> MakeJpeg(const Raster& page, const JpegForm& form) {
    if (page.bitsPerPixel == 1) Fail("MakeJpeg needs an 8 or 24 bit page");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(page.width);
    cinfo.image_height = static_cast<JDIMENSION>(page.height);
    cinfo.input_components = page.bitsPerPixel == 8 ? 1 : 3;
    cinfo.in_color_space = page.bitsPerPixel == 8 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, form.quality, TRUE);
    if (form.storedAsRgb && page.bitsPerPixel == 24) jpeg_set_colorspace(&cinfo, JCS_RGB);
    if (form.progressive) jpeg_simple_progression(&cinfo);
    std::vector<jpeg_scan_info> scans;
    if (form.refinements > 0 && page.bitsPerPixel == 8) {
        const int al = form.refinements;
        for (int band = 0; band < 64; ++band)
            for (int bit = al; bit >= 0; --bit) scans.push_back({1, {0}, band, band, bit == al ? 0 : bit + 1, bit});
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    if (page.xDpi > 0) {
        cinfo.density_unit = 1;
        cinfo.X_density = static_cast<UINT16>(page.xDpi + 0.5);
        cinfo.Y_density = static_cast<UINT16>(page.yDpi + 0.5);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(page.Row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

std::vector<std::uint8_t> MakeGif(const Raster& indexes) {
    std::vector<std::uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&g](int v) { AppendLe16(g, static_cast<std::uint16_t>(v)); };
    put16(indexes.width);
    put16(indexes.height);
    g.insert(g.end(), {0xF1, 0, 0});  // global table of 4 colours
    for (int i = 0; i < 4; ++i) g.insert(g.end(), PaletteColour(i), PaletteColour(i) + 3);
    g.push_back(0x2C);
    put16(0);
    put16(0);
    put16(indexes.width);
    put16(indexes.height);
    g.push_back(0);
    g.push_back(2);  // minimum code size: codes of 3 bits
    // Uncompressed LZW: a clear code before every two literals keeps the code width at 3.
    std::vector<std::uint8_t> bits;
    std::uint32_t acc = 0;
    int nbits = 0;
    auto code = [&](int c) {
        acc |= static_cast<std::uint32_t>(c) << nbits;
        nbits += 3;
        while (nbits >= 8) {
            bits.push_back(static_cast<std::uint8_t>(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    long n = 0;
    for (int y = 0; y < indexes.height; ++y) {
        for (int x = 0; x < indexes.width; ++x, ++n) {
            if (n % 2 == 0) code(4);
            code(indexes.Row(y)[x] & 3);
        }
    }
    code(5);
    if (nbits) bits.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    for (std::size_t i = 0; i < bits.size(); i += 255) {
        const std::size_t len = std::min<std::size_t>(255, bits.size() - i);
        g.push_back(static_cast<std::uint8_t>(len));
        g.insert(g.end(), bits.begin() + static_cast<long>(i), bits.begin() + static_cast<long>(i + len));
    }
    g.push_back(0);
    g.push_back(0x3B);
    return g;
}

namespace {

std::string Num(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

QPDFObjectHandle ImageStream(QPDF& pdf, const PdfPage& page) {
    const Raster& img = page.image;
    QPDFObjectHandle stream = pdf.newStream();
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(img.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(img.height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(img.bitsPerPixel == 1 ? 1 : 8));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(img.bitsPerPixel == 24 ? "/DeviceRGB" : "/DeviceGray"));
    if (page.encoding == PdfPage::Encoding::G4) {
        if (img.bitsPerPixel != 1) Fail("G4 needs a 1-bit page");
        const auto g4 = EncodeG4(img);
        auto parms = QPDFObjectHandle::newDictionary();
        parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
        parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(img.width));
        parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(img.height));
        parms.replaceKey("/BlackIs1", QPDFObjectHandle::newBool(false));
        stream.replaceStreamData(std::string(g4.begin(), g4.end()), QPDFObjectHandle::newName("/CCITTFaxDecode"), parms);
    } else if (page.encoding == PdfPage::Encoding::Dct) {
        const auto jpeg = MakeJpeg(img);
        stream.replaceStreamData(std::string(jpeg.begin(), jpeg.end()), QPDFObjectHandle::newName("/DCTDecode"),
                                 QPDFObjectHandle::newNull());
    } else {
        // PDF grey 1-bit: 0 = black, the inverse of the raster's convention.
        std::string data;
        for (int y = 0; y < img.height; ++y) {
            const std::uint8_t* row = img.Row(y);
            for (std::size_t i = 0; i < img.stride; ++i)
                data.push_back(static_cast<char>(img.bitsPerPixel == 1 ? static_cast<std::uint8_t>(~row[i]) : row[i]));
        }
        stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    return stream;
}

}  // namespace

void WritePdf(const std::string& path, const std::vector<PdfPage>& pages, const std::string& userPassword) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (const PdfPage& spec : pages) {
        double w = spec.widthPt;
        double h = spec.heightPt;
        auto resources = QPDFObjectHandle::newDictionary();
        std::string content;
        if (spec.kind == PdfPage::Kind::ScannedImage) {
            const double dpi = spec.image.xDpi > 0 ? spec.image.xDpi : 300;
            w = spec.image.width * 72.0 / dpi;
            h = spec.image.height * 72.0 / (spec.image.yDpi > 0 ? spec.image.yDpi : dpi);
            auto xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Im0", ImageStream(pdf, spec));
            resources.replaceKey("/XObject", xobjects);
            content = "q " + Num(w) + " 0 0 " + Num(h) + " 0 0 cm /Im0 Do Q\n";
        } else {
            auto font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
            auto fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
            resources.replaceKey("/Font", fonts);
            content = "0 0 0 rg 72 600 200 40 re f 0.8 0 0 rg 300 400 120 120 re f\n"
                      "2 w 72 300 m 500 300 l S\n"
                      "BT /F1 24 Tf 72 700 Td (Vector page) Tj ET\n";
        }
        auto page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", pdf.newStream(content));
        helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    QPDFWriter writer(pdf, path.c_str());
    writer.setStaticID(true);
    if (!userPassword.empty()) {
        writer.setR6EncryptionParameters(userPassword.c_str(), "owner", true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
    }
    writer.write();
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

std::string WriteTiffTree(const std::string& root, int folders, int filesPerFolder) {
    std::filesystem::create_directories(root);
    const std::string seed = root + "/.seed.tif";
    WriteTiff(seed, {MakePattern(32, 32, 1)});
    const auto bytes = ReadBytes(seed);
    std::filesystem::remove(seed);
    for (int f = 0; f < folders; ++f) {
        const std::string folder = root + "/f" + std::to_string(f);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < filesPerFolder; ++i) WriteBytes(folder + "/p" + std::to_string(i) + ".tif", bytes);
    }
    return root;
}

long CountDifferentPixels(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel) return -1;
    long diff = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.bitsPerPixel == 1) {
                diff += a.Black1(x, y) != b.Black1(x, y);
            } else {
                const int n = a.bitsPerPixel / 8;
                diff += std::memcmp(a.Row(y) + n * x, b.Row(y) + n * x, static_cast<std::size_t>(n)) != 0;
            }
        }
    }
    return diff;
}

}  // namespace sv::vx::test
