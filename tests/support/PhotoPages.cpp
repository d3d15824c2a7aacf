/*
 * Makes photo-like or dithered pages by plain arithmetic on pixel rows. PhotoOf builds its picture
 * pixel by pixel in a QImage, since Qt's codec does the JPEG round trip, and copies it into a
 * Raster that GreyOf can reduce to grey. The two drawing functions fit their box to the canvas,
 * fill a table of tones and hand it to Diffuse, which writes the dots. Random values come from
 * generators seeded by the caller, so changing the order of the draws changes the pages.
 */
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
    // The setting is two standard deviations: noise 8 gives a deviation of 4, so about 95 in 100
    // values stay within 8 levels.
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
            // The centre counts twice, so the weights add up to 10. A lone black pixel on white
            // paper gives ink 0.8, which the default look makes 70 + 130 * 0.8 = 174 under full
            // light.
            const int sum = above[l] + above[x] + above[r] + row[l] + 2 * row[x] + row[r] + below[l] + below[x] +
                            below[r];
            const double ink = sum / 10.0 / 255.0;  // 0 black .. 1 paper
            // Falls from 1.0 to nearly 1 - lightFall: by default, paper of level 200 ends near
            // 120.
            const double light = 1.0 - look.lightFall * (double(x) / w + double(y) / h) / 2;
            const double level = (look.black + (look.white - look.black) * ink) * light;
            // The noise is drawn per channel, which gives coloured specks. Clamping comes first
            // because converting a double outside a byte's range is undefined.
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
    // Copied by rows because QImage pads its lines to 4 bytes: 5 pixels fill 15 bytes of a 16-byte
    // line.
    for (int y = 0; y < h; ++y) std::copy_n(image.constScanLine(y), 3 * w, photo.Row(y));
    return photo;
}

Raster GreyOf(const Raster& colour) {
    Raster out = Raster::Blank(colour.width, colour.height, 8, colour.xDpi, colour.yDpi);
    for (int y = 0; y < colour.height; ++y) {
        const std::uint8_t* src = colour.Row(y);
        std::uint8_t* dst = out.Row(y);
        // The weights add up to 1024, so white stays 255, and 0x200 rounds to nearest. Pure red
        // gives (306 * 255 + 512) >> 10 = 76.
        for (int x = 0; x < colour.width; ++x, src += 3)
            dst[x] = static_cast<std::uint8_t>((306 * src[0] + 601 * src[1] + 117 * src[2] + 0x200) >> 10);
    }
    return out;
}

void SoftFocus(Raster& page, int radius) {
    if (radius <= 0) return;
    std::vector<int> line;
    // `at` maps (line, position) to a pixel, so one body serves rows and columns. Each line is
    // copied first, or the averages would take in pixels already blurred.
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            line.resize(static_cast<std::size_t>(length));
            for (int k = 0; k < length; ++k) line[k] = at(i, k);
            for (int k = 0; k < length; ++k) {
                int sum = 0, n = 0;
                // The window shrinks at the edges, and n with it: at k = 0, radius 2 averages 3
                // pixels, so borders do not darken.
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

namespace {

// Each pixel of the box at (x0, y0) black or white by Floyd and Steinberg's error diffusion of
// the tones (row after row of `width`).
void Diffuse(PageCanvas& canvas, int x0, int y0, int width, int height, std::vector<double>& tone) {
    // The box must already lie within the canvas. Rows go down and pixels go right, because the
    // error is passed only to pixels not yet visited.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = canvas.Pixels() + static_cast<std::size_t>(y0 + y) * canvas.Width() + x0;
        for (int x = 0; x < width; ++x) {
            const double t = tone[static_cast<std::size_t>(y) * width + x];
            // Tone 100 prints black with error 100; a right neighbour of 100 gets 43.75 more,
            // reaches 143.75 and prints white.
            const double ink = t < 128 ? 0 : 255, error = t - ink;
            row[x] = static_cast<std::uint8_t>(ink);
            auto spread = [&](int dx, int dy, double share) {
                if (x + dx < 0 || x + dx >= width || y + dy >= height) return;
                tone[static_cast<std::size_t>(y + dy) * width + x + dx] += error * share;
            };
            spread(1, 0, 7.0 / 16), spread(-1, 1, 3.0 / 16), spread(0, 1, 5.0 / 16), spread(1, 1, 1.0 / 16);
        }
    }
}

}  // namespace

void DrawDitheredPhoto(PageCanvas& canvas, int x0, int y0, int width, int height, unsigned seed) {
    // A box that starts left of or above the canvas is moved to its edge with its size kept; only
    // the far sides are cut.
    x0 = std::clamp(x0, 0, canvas.Width()), y0 = std::clamp(y0, 0, canvas.Height());
    width = std::min(width, canvas.Width() - x0), height = std::min(height, canvas.Height() - y0);
    if (width <= 0 || height <= 0) return;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    // Shading: a few slow waves across the box, and round shapes of their own tone.
    struct Wave {
        double fx, fy, phase, amplitude;
    };
    std::vector<Wave> waves;
    for (int k = 0; k < 4; ++k)
        waves.push_back({(0.5 + 3 * unit(rng)) / width, (0.5 + 3 * unit(rng)) / height, 6.3 * unit(rng),
                         20 + 30 * unit(rng)});
    struct Disk {
        double x, y, r, tone;
    };
    std::vector<Disk> disks;
    for (int k = 0; k < 6; ++k)
        disks.push_back({width * unit(rng), height * unit(rng), std::min(width, height) * (0.05 + 0.2 * unit(rng)),
                         255 * unit(rng)});
    std::vector<double> tone(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double t = 128;
            for (const Wave& w : waves) t += w.amplitude * std::sin(6.2832 * (w.fx * x + w.fy * y) + w.phase);
            // Disks replace the waves' tone, and where they overlap the last one wins.
            for (const Disk& d : disks)
                if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r) t = d.tone;
            tone[static_cast<std::size_t>(y) * width + x] = t + 16 * (unit(rng) - 0.5);  // the film's grain
        }
    Diffuse(canvas, x0, y0, width, height, tone);
}

void DrawDitheredShade(PageCanvas& canvas, int x0, int y0, int width, int height, int from, int to) {
    x0 = std::clamp(x0, 0, canvas.Width()), y0 = std::clamp(y0, 0, canvas.Height());
    width = std::min(width, canvas.Width() - x0), height = std::min(height, canvas.Height() - y0);
    if (width <= 0 || height <= 0) return;
    std::vector<double> tone(static_cast<std::size_t>(width) * height);
    // The last pixel has x + y = width + height - 2 and so gets `to`: 0 to 200 over 101 x 101
    // pixels steps by 1. The lower bound of 1 keeps a single pixel from dividing by zero.
    const double step = (to - from) / std::max(1.0, width + height - 2.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) tone[static_cast<std::size_t>(y) * width + x] = from + step * (x + y);
    Diffuse(canvas, x0, y0, width, height, tone);
}

}  // namespace sv::vx::test
