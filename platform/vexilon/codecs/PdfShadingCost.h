// What a PDF shading costs the renderer (PdfDrawingCost.h): a smooth shading is worked out
// pixel by pixel over the area it paints, its function evaluated for each where the function
// varies in two directions; a mesh of triangles is filled triangle by triangle, and the renderer
// divides each patch of a patch mesh into up to 4096 parts, each filled as a path. The meshes'
// triangles and patches are read from the shading's data (at most `maxDataBytes` of it).
#pragma once

#include "platform/vexilon/codecs/PdfGeometry.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>

namespace sv::vx {

struct ShadingCost {
    double pixels = 0;  // pixels worked out one by one (weighed by the function's cost)
    double parts = 0;   // mesh triangles and patch parts filled
};

// The shading drawn with `ctm` over `clip` (the device box it may paint: the clip, or a
// pattern-filled area).
ShadingCost MeasureShading(QPDFObjectHandle shading, const Matrix& ctm, const Box& clip, std::size_t maxDataBytes);

}  // namespace sv::vx
