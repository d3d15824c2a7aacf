/*
 * Copies a raster row by row into a QImage of matching depth and carries its resolution over.
 */
#include "editors/RasterImage.h"

#include "platform/vexilon/Raster.h"

#include <cstring>

namespace sv {

QImage RasterToQImage(const vx::Raster& raster) {
    // The buffer must hold every full row, or the copy loop below would read past its end.
    if (raster.Empty() || raster.data.size() < raster.stride * static_cast<std::size_t>(raster.height)) return {};
    QImage::Format format = QImage::Format_Invalid;
    switch (raster.bitsPerPixel) {
    case 1: format = QImage::Format_Mono; break;
    case 8: format = QImage::Format_Grayscale8; break;
    case 24: format = QImage::Format_RGB888; break;
    default: return {};
    }
    QImage image(raster.width, raster.height, format);
    if (image.isNull()) return {};
    if (format == QImage::Format_Mono) image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1 = black
    const std::size_t rowBytes = vx::Raster::StrideFor(raster.width, raster.bitsPerPixel);
    // Rows are copied singly because QImage pads its lines to 4 bytes and the raster's stride may
    // differ.
    for (int y = 0; y < raster.height; ++y) std::memcpy(image.scanLine(y), raster.Row(y), rowBytes);
    // QImage counts dots per metre: 300 dpi is 11811.02, stored as 11811.
    if (raster.xDpi > 0) image.setDotsPerMeterX(static_cast<int>(raster.xDpi / 0.0254 + 0.5));
    if (raster.yDpi > 0) image.setDotsPerMeterY(static_cast<int>(raster.yDpi / 0.0254 + 0.5));
    return image;
}

}  // namespace sv
