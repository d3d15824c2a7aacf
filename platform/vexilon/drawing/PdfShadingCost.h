// What a PDF shading costs the renderer (PdfDrawingCost.h): a smooth shading is worked out pixel
// by pixel over the area it paints, each pixel's colour through the shading's colour space (its
// tint transform run for each) and, where the shading's function varies in two directions or its
// mesh is parameterised, through the function as well; a mesh of triangles is filled triangle by
// triangle, and the renderer divides each patch of a patch mesh into up to 4096 parts, each filled
// as a path. A shading is read anew, its functions too, each time it is drawn. The meshes'
// triangles and patches are read once from the shading's data (at most `maxDataBytes` of it) and
// kept in shading space.
#pragma once

#include "platform/vexilon/drawing/PdfFunctionCost.h"
#include "platform/vexilon/drawing/PdfGeometry.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <map>
#include <vector>

namespace sv::vx {

struct ShadingCost {
    double pixels = 0;     // pixels worked out one by one
    double pixelSteps = 0;  // of functions run for each of them (shading function and tint transform)
    double triangles = 0;  // mesh triangles filled
    double parts = 0;      // patch parts filled
    double setup = 0;      // of reading the shading's functions
    double bytes = 0;      // its functions hold
    double partsGoneOver = 0;  // triangles and patches of the mesh the measure went over
};

class ShadingCosts {
public:
    explicit ShadingCosts(drawing::FunctionCosts& functions, std::size_t maxDataBytes)
        : functions_(functions), maxDataBytes_(maxDataBytes) {}

    // The shading drawn with `ctm` over `clip` (the device box it may paint: the clip, or a
    // pattern-filled area); named colour spaces looked up in `resources`.
    ShadingCost Measure(QPDFObjectHandle shading, const Matrix& ctm, const Box& clip, QPDFObjectHandle resources);

    // A mesh's parts in shading space: each triangle's corners, or each patch's box.
    struct Mesh {
        std::vector<float> triangles;  // x0 y0 x1 y1 x2 y2 for each
        std::vector<float> patches;    // x0 y0 x1 y1 for each
    };

private:
    const Mesh& MeshOf(QPDFObjectHandle shading, int type);

    drawing::FunctionCosts& functions_;
    std::size_t maxDataBytes_;
    std::map<QPDFObjGen, Mesh> meshes_;
    Mesh scratch_;  // a mesh that is not an indirect object
};

}  // namespace sv::vx
