// What painting costs the renderer: paths filled and stroked (dashed or not), text, images,
// forms, tiling and shading patterns, shadings and soft masks (PdfDrawingWalk.h).
#include "platform/vexilon/drawing/PdfDrawingWalk.h"

#include "platform/vexilon/CheckedNumber.h"

#include "platform/vexilon/drawing/PdfDrawingWeights.h"
#include "platform/vexilon/drawing/PdfShadingCost.h"

#include <algorithm>
#include <cmath>

namespace sv::vx::drawing {

namespace {

// How much sorting a row's edges adds: the rasteriser sorts the crossings of each row.
double SortFactor(double crossings, double rows) {
    const double perRow = crossings / std::max(rows, 1.0);
    return perRow > 1 ? 1 + std::log2(perRow) : 1;
}

Box BoxKey(QPDFObjectHandle dict, const Matrix& m, bool& found) {
    QPDFObjectHandle b = dict.getKey("/BBox");
    found = b.isArray() && b.getArrayNItems() == 4;
    if (!found) return {};
    return Transformed(m, Number(b.getArrayItem(0)), Number(b.getArrayItem(1)), Number(b.getArrayItem(2)),
                       Number(b.getArrayItem(3)));
}

}  // namespace

Matrix MatrixOf(QPDFObjectHandle array, const Matrix& fallback) {
    if (!array.isArray() || array.getArrayNItems() != 6) return fallback;
    Matrix m = fallback;
    for (int i = 0; i < 6; ++i) m[i] = Number(array.getArrayItem(i), m[i]);
    return m;
}

long long ScaleStep(const Matrix& m) { return RoundedTo<long long>(std::log2(std::max(AreaScale(m), 1e-30)) * 8); }

void Walk::Paint(const State& s, const Path& path, bool fill, bool stroke, int depth, const Matrix& base) {
    QPDFObjectHandle fillPattern, strokePattern;
    if (s.fillPattern != kNone) fillPattern = Object(s.fillPattern);
    if (s.strokePattern != kNone) strokePattern = Object(s.strokePattern);
    const bool fillPatterned = s.fillPattern != kNone && (fillPattern.isDictionary() || fillPattern.isStream());
    const bool strokePatterned = s.strokePattern != kNone && (strokePattern.isDictionary() || strokePattern.isStream());
    const double half = std::max(s.lineWidth * std::sqrt(AreaScale(s.ctm)), 1.0) / 2;
    const Box around{path.box.x0 - half, path.box.y0 - half, path.box.x1 + half, path.box.y1 + half};
    if (fill) {
        Fill(s, path);
        if (fillPatterned) PatternArea(fillPattern, path.box.Intersect(s.clip), s, base, depth);
    }
    if (fill && !fillPatterned && depth == 0 && !path.box.Intersect(s.clip).Empty()) paintedPlain_ = true;
    if (stroke) {
        Stroke(s, path);
        if (strokePatterned) PatternArea(strokePattern, around.Intersect(s.clip), s, base, depth);
    }
    if (stroke && !strokePatterned && depth == 0 && !around.Intersect(s.clip).Empty()) paintedPlain_ = true;
}

void Walk::Fill(const State& s, const Path& path) {
    const Box area = path.box.Intersect(s.clip);
    const double crossings = (path.rowsIn + path.closingRowsIn) * kRowsPerPixel;
    const double rows = area.Height() * kRowsPerPixel;
    Memory(crossings * kCrossingBytes, "a path's edges");
    Add(DrawingWork::PathEdges, path.segments * kSegment + crossings * kCrossing * SortFactor(crossings, rows),
        crossings);
    const double pixels = area.Area();
    Add(DrawingWork::Painting, PaintWork(s, pixels, area.Height()), pixels);
}

void Walk::Stroke(const State& s, const Path& path) {
    const double width = std::max(s.lineWidth * std::sqrt(AreaScale(s.ctm)), 1.0);
    const double inShare = path.length > 0 ? std::min(path.lengthIn / path.length, 1.0) : 0;
    double pieces = path.segments, rowsIn = path.rowsIn, lengthIn = path.lengthIn;
    double joins = width > 2 ? 2 : 1;
    const bool dashed = s.dashPeriod > 0 || s.dashOnFraction == 0;
    if (dashed) {
        if (s.dashOnFraction == 0) return;  // [0]: nothing is drawn
        // Each dash is made and stroked as a path of its own, the whole length of the path's
        // lines whether on the page or not.
        const double dashes = std::min(path.userLength * s.dashOn / s.dashPeriod, 1e18);
        Memory(dashes * kDashBytes, "dashes");
        Add(DrawingWork::Dashes, dashes * (s.glyphProcedure ? kGlyphDash : kDash), dashes);
        pieces = dashes;
        joins = 1;  // a dash is a path of its own: its ends, no joins
        rowsIn *= s.dashOnFraction;
        lengthIn *= s.dashOnFraction;
    } else {
        // A stroke's outline: four lines for each of the path's.
        Add(DrawingWork::PathEdges, 4 * pieces * kSegment, 0);
    }
    const Box around = Box{path.box.x0 - width / 2, path.box.y0 - width / 2, path.box.x1 + width / 2,
                           path.box.y1 + width / 2}
                           .Intersect(s.clip);
    // Each piece's outline crosses the rows it spans twice, and its ends (and the joins between
    // pieces, round ones curves) the rows of the width.
    const double crossings =
        (2 * rowsIn + 2 * joins * pieces * inShare * std::min(width, around.Height())) * kRowsPerPixel;
    const double rows = around.Height() * kRowsPerPixel;
    Memory(crossings * kCrossingBytes, "a path's edges");
    Add(dashed ? DrawingWork::Dashes : DrawingWork::PathEdges, crossings * kCrossing * SortFactor(crossings, rows),
        dashed ? 0 : crossings);
    const double pixels = std::min(lengthIn * width, around.Area());
    Add(DrawingWork::Painting, PaintWork(s, pixels, around.Height()), pixels);
}

double Walk::PaintWork(const State& s, double pixels, double rows) const {
    const double monoClip =
        limits_.blackAndWhite && s.clipPaths > 0 ? kMonoClipPixel + s.clipPaths * kMonoClipPathPixel : 0;
    return kPaint + rows * (kPaintRow + pageWidth_ * kPaintRowPixel + s.clipPaths * kRowsPerPixel * kClipRow) +
           pixels * (kPaintPixel + kPaintLargePixel * std::min(pixels / kPaintLargeArea, 1.0) +
                     s.clipPaths * kClipPixel + monoClip + (s.softMask ? kGroupPixel : 0));
}

void Walk::PatternArea(QPDFObjectHandle pattern, const Box& region, const State& s, const Matrix& base, int depth) {
    if (region.Empty() || depth >= kMaxDepth) return;
    QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
    if (!dict.isDictionary()) return;
    // Pattern space: the pattern's matrix on the space the content drawing it began in.
    const Matrix m = Multiply(MatrixOf(dict.getKey("/Matrix")), base);
    const int type = TruncatedTo<int>(Number(dict.getKey("/PatternType")));
    if (type == 2) {
        Shade(dict.getKey("/Shading"), m, region, QPDFObjectHandle());
        return;
    }
    if (type != 1 || !pattern.isStream()) return;
    const double xStep = std::fabs(Number(dict.getKey("/XStep"))), yStep = std::fabs(Number(dict.getKey("/YStep")));
    QPDFObjectHandle bb = dict.getKey("/BBox");
    Matrix inverse;
    if (!(xStep > 0) || !(yStep > 0) || !bb.isArray() || bb.getArrayNItems() != 4 || !Invert(m, inverse)) return;
    const double bx0 = std::min(Number(bb.getArrayItem(0)), Number(bb.getArrayItem(2)));
    const double bx1 = std::max(Number(bb.getArrayItem(0)), Number(bb.getArrayItem(2)));
    const double by0 = std::min(Number(bb.getArrayItem(1)), Number(bb.getArrayItem(3)));
    const double by1 = std::max(Number(bb.getArrayItem(1)), Number(bb.getArrayItem(3)));
    // The cells whose box meets the region, as the renderer counts them.
    const Box r = Transformed(inverse, region.x0, region.y0, region.x1, region.y1);
    const double columns = std::max(std::floor((r.x1 - bx0) / xStep) + 1 - std::ceil((r.x0 - bx1) / xStep), 0.0);
    const double rows = std::max(std::floor((r.y1 - by0) / yStep) + 1 - std::ceil((r.y0 - by1) / yStep), 0.0);
    const double cells = std::min(columns * rows, 1e18);
    if (!(cells > 0)) return;
    // One cell, walked apart where the region begins.
    const QPDFObjGen id = pattern.getObjGen();
    const auto key = std::make_pair(id, ScaleStep(m));
    double cellWork = 0;
    if (auto known = apart_.find(key); known != apart_.end()) {
        cellWork = known->second;
    } else if (drawing_.insert(id).second) {
        State cell = s;
        cell.ctm = m;
        const Box box = Transformed(m, bx0, by0, bx1, by1);
        cell.ctm[4] += region.x0 - box.x0;
        cell.ctm[5] += region.y0 - box.y0;
        cell.clip = Transformed(cell.ctm, bx0, by0, bx1, by1).Intersect(region);
        cell.clipPaths = 0;
        cell.fillPattern = cell.strokePattern = kNone;
        try {
            cellWork = Apart(pattern, dict.getKey("/Resources"), cell, depth + 1, true);
        } catch (...) {
            drawing_.erase(id);
            throw;
        }
        drawing_.erase(id);
        apart_[key] = cellWork;
    }
    // A cell as large as its step is drawn once and copied; any other is drawn anew each time. In
    // black and white, until the page has painted in a plain colour, every cell is drawn anew, and
    // slowly.
    const bool slow = limits_.blackAndWhite && !paintedPlain_;
    const bool copied =
        !slow && std::fabs(xStep - (bx1 - bx0)) < 1e-9 && std::fabs(yStep - (by1 - by0)) < 1e-9;
    const double drawnAnew = slow ? kMonoPatternCell + kMonoPatternCellPixel * pageWidth_ : kPatternCell;
    Add(DrawingWork::PatternCells, copied ? cells * kPatternTile + cellWork : cells * (drawnAnew + cellWork), cells);
}

void Walk::Draw(std::string_view name, QPDFObjectHandle resources, const State& s, int depth) {
    QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
    if (!xobjects.isDictionary() || name.empty()) return;
    QPDFObjectHandle x = xobjects.getKey("/" + std::string(name));
    if (!x.isStream()) return;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
        Image({}, x, s, resources);
        return;
    }
    if (!subtype.isNameAndEquals("/Form") || depth >= kMaxDepth) return;
    Add(DrawingWork::Operators, kFormDrawn, 0);
    Walked(4);  // looked up, its matrix and box read
    const QPDFObjGen id = x.getObjGen();
    State form = s;
    form.ctm = Multiply(MatrixOf(dict.getKey("/Matrix")), s.ctm);
    bool boxed = false;
    const Box box = BoxKey(dict, form.ctm, boxed);
    if (!boxed) return;  // the renderer draws no form without a box
    form.clip = form.clip.Intersect(box);
    // A form drawn at one size costs what the part of it inside the clip does, wherever it is:
    // walked once for each sixteenth of it inside, then counted again (a symbol drawn a thousand
    // times, forms that draw each other over and over).
    const double inside = box.Area() > 0 ? form.clip.Area() / box.Area() : 0;
    const DrawnForm key{id, form.ctm[0], form.ctm[1], form.ctm[2], form.ctm[3], s.clipPaths, s.softMask,
                        TruncatedTo<int>(std::ceil(std::clamp(inside, 0.0, 1.0) * 16))};
    if (auto known = forms_.find(key); known != forms_.end()) {
        Replay(known->second);
        return;
    }
    if (!drawing_.insert(id).second) return;  // a form drawing itself: the renderer draws nothing more
    // A transparency group is drawn into an image of its own, then put on the page.
    QPDFObjectHandle group = dict.getKey("/Group");
    const double groupBytes = group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency")
                                  ? form.clip.Area() * kGroupBytes
                                  : 0;
    const Tally before = Current();
    try {
        if (groupBytes > 0) {
            Add(DrawingWork::Groups, form.clip.Area() * kGroupPixel, form.clip.Area());
            groupBytes_ += groupBytes;
            Memory(groupBytes_, "transparency groups");
        }
        QPDFObjectHandle own = dict.getKey("/Resources");
        Run(x, own.isDictionary() ? own : resources, form, depth + 1, own.isDictionary());
    } catch (...) {
        groupBytes_ -= groupBytes;
        drawing_.erase(id);
        throw;
    }
    groupBytes_ -= groupBytes;
    drawing_.erase(id);
    forms_[key] = Current() - before;
}

void Walk::Shade(QPDFObjectHandle shading, const Matrix& ctm, const Box& region, QPDFObjectHandle resources) {
    if (!shading.isDictionary() && !shading.isStream()) return;
    const ShadingCost c = shadings_.Measure(shading, ctm, region, resources);
    Walked(c.partsGoneOver / 4);
    Memory(c.bytes, "a shading's functions");
    Add(DrawingWork::Shading,
        c.pixels * (kShadePixel + c.pixelSteps * kFunctionStep) + c.triangles * kMeshTriangle + c.parts * kMeshPart +
            c.setup * kFunctionSetup,
        c.pixels + c.triangles + c.parts);
}

void Walk::SoftMask(QPDFObjectHandle extGState, State& s, QPDFObjectHandle resources, int depth) {
    QPDFObjectHandle mask = extGState.getKey("/SMask");
    s.softMask = mask.isDictionary();
    if (!s.softMask) return;
    // The mask's group is drawn over the clip into an image of its own each time it is set.
    const double area = s.clip.Area();
    Add(DrawingWork::Groups, 2 * area * kGroupPixel, area);
    Memory(groupBytes_ + area * kGroupBytes, "a soft mask");
    QPDFObjectHandle g = mask.getKey("/G");
    if (!g.isStream() || depth >= kMaxDepth) return;
    const QPDFObjGen id = g.getObjGen();
    if (!drawing_.insert(id).second) return;
    State form = s;
    form.softMask = false;
    form.ctm = Multiply(MatrixOf(g.getDict().getKey("/Matrix")), s.ctm);
    bool boxed = false;
    const Box box = BoxKey(g.getDict(), form.ctm, boxed);
    if (boxed) form.clip = form.clip.Intersect(box);
    QPDFObjectHandle own = g.getDict().getKey("/Resources");
    try {
        Run(g, own.isDictionary() ? own : resources, form, depth + 1, own.isDictionary());
    } catch (...) {
        drawing_.erase(id);
        throw;
    }
    drawing_.erase(id);
}

}  // namespace sv::vx::drawing
