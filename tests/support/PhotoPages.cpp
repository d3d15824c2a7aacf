#include "tests/support/PhotoPages.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace sv::vx::test {

Raster PhotoOf(const Raster& grey, const PhotoLook& look) {
    if (grey.bitsPerPixel != 8) throw std::invalid_argument("PhotoOf takes an 8-bit page");
    const int w = grey.width, h = grey.height;
    std::mt19937 rng(look.seed);
    std::normal_distribution<double> noise(0, look.noise / 2.0);
    // Light falls from the top left corner towards the bottom right one, with a warm cast.
    const double cast[3] = {1.0, 0.93, 0.78};
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* above = grey.Row(std::max(0, y - 1));
        const std::uint8_t* row = grey.Row(y);
        const std::uint8_t* below = grey.Row(std::min(h - 1, y + 1));
        std::uint8_t* out = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Soft edges: a 3 x 3 blur of the ink.
            const int l = std::max(0, x - 1), r = std::min(w - 1, x + 1);
            const int sum = above[l] + above[x] + above[r] + row[l] + 2 * row[x] + row[r] + below[l] + below[x] +
                            below[r];
            const double ink = sum / 10.0 / 255.0;  // 0 black .. 1 paper
            const double light = 1.0 - look.lightFall * (double(x) / w + double(y) / h) / 2;
            const double level = (look.black + (look.white - look.black) * ink) * light;
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<std::uint8_t>(std::clamp(level * cast[c] + noise(rng), 0.0, 255.0));
        }
    }
    if (look.jpegQuality > 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG", look.jpegQuality)) throw std::runtime_error("no JPEG writer");
        image = QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB888);
        if (image.isNull()) throw std::runtime_error("no JPEG reader");
    }
    Raster photo = Raster::Blank(w, h, 24);
    for (int y = 0; y < h; ++y) std::copy_n(image.constScanLine(y), 3 * w, photo.Row(y));
    return photo;
}

Raster GreyOf(const Raster& colour) {
    Raster out = Raster::Blank(colour.width, colour.height, 8, colour.xDpi, colour.yDpi);
    for (int y = 0; y < colour.height; ++y) {
        const std::uint8_t* src = colour.Row(y);
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < colour.width; ++x, src += 3)
            dst[x] = static_cast<std::uint8_t>((306 * src[0] + 601 * src[1] + 117 * src[2] + 0x200) >> 10);
    }
    return out;
}

void SoftFocus(Raster& page, int radius) {
    if (radius <= 0) return;
    std::vector<int> line;
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            line.resize(static_cast<std::size_t>(length));
            for (int k = 0; k < length; ++k) line[k] = at(i, k);
            for (int k = 0; k < length; ++k) {
                int sum = 0, n = 0;
                for (int j = std::max(0, k - radius); j <= std::min(length - 1, k + radius); ++j) sum += line[j], ++n;
                at(i, k) = static_cast<std::uint8_t>(sum / n);
            }
        }
    };
    for (int twice = 0; twice < 2; ++twice) {
        pass(page.height, page.width, [&](int y, int x) -> std::uint8_t& { return page.Row(y)[x]; });
        pass(page.width, page.height, [&](int x, int y) -> std::uint8_t& { return page.Row(y)[x]; });
    }
}

}  // namespace sv::vx::test
