// What painting costs the renderer: paths filled and stroked (dashed or not), text, images,
// forms, tiling and shading patterns, shadings and soft masks (PdfDrawingWalk.h).
#include "platform/vexilon/codecs/PdfDrawingWalk.h"

#include "platform/vexilon/CheckedNumber.h"

#include "platform/vexilon/codecs/PdfDrawingWeights.h"
#include "platform/vexilon/codecs/PdfShadingCost.h"

#include <algorithm>
#include <cmath>

namespace sv::vx::drawing {

namespace {

// The renderer draws a form or pattern nested at most this deep in others.
constexpr int kMaxDepth = 100;
// Most of a mesh shading's data read to count its triangles and patches.
constexpr std::size_t kMaxMeshBytes = 16 << 20;

// How much sorting a row's edges adds: the rasteriser sorts the crossings of each row.
double SortFactor(double crossings, double rows) {
    const double perRow = crossings / std::max(rows, 1.0);
    return 1 + std::log2(std::max(perRow, 1.0));
}

// A matrix written as an array of six numbers; `fallback` when it is not one.
Matrix MatrixOf(QPDFObjectHandle array, const Matrix& fallback = kIdentity) {
    if (!array.isArray() || array.getArrayNItems() != 6) return fallback;
    Matrix m = fallback;
    for (int i = 0; i < 6; ++i) m[i] = Number(array.getArrayItem(i), m[i]);
    return m;
}

Box BoxKey(QPDFObjectHandle dict, const Matrix& m, bool& found) {
    QPDFObjectHandle b = dict.getKey("/BBox");
    found = b.isArray() && b.getArrayNItems() == 4;
    if (!found) return {};
    return Transformed(m, Number(b.getArrayItem(0)), Number(b.getArrayItem(1)), Number(b.getArrayItem(2)),
                       Number(b.getArrayItem(3)));
}

// A scale, in steps of an eighth of a doubling, for keeping what was walked at one size.
long long ScaleStep(const Matrix& m) { return RoundedTo<long long>(std::log2(std::max(AreaScale(m), 1e-30)) * 8); }

}  // namespace

void Walk::Paint(const State& s, const Path& path, bool fill, bool stroke, int depth, const Matrix& base) {
    QPDFObjectHandle fillPattern = s.fillPattern, strokePattern = s.strokePattern;
    const bool fillPatterned = fillPattern.isDictionary() || fillPattern.isStream();
    const bool strokePatterned = strokePattern.isDictionary() || strokePattern.isStream();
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
        Shade(dict.getKey("/Shading"), m, region);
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
        cell.fillPattern = cell.strokePattern = QPDFObjectHandle();
        try {
            cellWork = Apart(pattern, dict.getKey("/Resources"), cell, depth + 1);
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

void Walk::Text(const State& s, double bytes, double adjust, QPDFObjectHandle resources, int depth,
                const Matrix& base) {
    if (!(bytes > 0)) return;
    const FontFacts font = Font(s.font);
    const double glyphs = bytes / font.bytesPerGlyph;
    const Matrix trm = Multiply(Multiply({s.fontSize * s.hScale, 0, 0, s.fontSize, 0, s.rise}, tm_), s.ctm);
    const double em = std::min(std::max(std::hypot(trm[0], trm[1]), std::hypot(trm[2], trm[3])), 1e12);
    const double emArea = std::min(AreaScale(trm), 1e24);
    // The run of glyphs from the text's origin along its baseline, an em high: some 0.6 em each,
    // with the character spacing, less what a TJ array moves them back (glyphs set over each other
    // make a run of one glyph). The glyphs of it the clip touches are rasterised, the part of it
    // inside is put on the page.
    const double each = s.fontSize != 0 ? std::max(0.6 + s.charSpacing / s.fontSize, 0.0) : 0.6;
    const double run = std::clamp(std::min(glyphs, 1e12) * each - adjust / 1000, 1.0, 1e12);
    const Box reach = Transformed(trm, 0, -0.25, run, 1);
    const Box seen = reach.Intersect(s.clip);
    double visible = 0, touched = 0;
    Matrix back;
    if (!seen.Empty() && reach.Area() > 0 && Invert(trm, back)) {
        visible = glyphs * std::min(seen.Area() / reach.Area(), 1.0);
        const Box along = Transformed(back, seen.x0, seen.y0, seen.x1, seen.y1);
        // The glyphs a stretch of the run holds, in proportion to the whole run's.
        const double perEm = glyphs / run;
        touched = std::min(glyphs, std::ceil((std::min(along.x1, run) - std::max(along.x0, 0.0) + 1) * perEm));
        touched = std::max(touched, std::min(glyphs, 1.0));
    }
    tm_ = Multiply({1, 0, 0, 1, run * s.fontSize * s.hScale, 0}, tm_);
    // Invisible text is not drawn, and neither is text larger than ten times the resolution
    // (the renderer's own bound: ten inches, across and down added).
    const bool tooLarge = !font.type3 && std::hypot(trm[2], trm[3]) > 10 * dpi_;
    if (s.renderMode == 3 || s.renderMode == 7 || tooLarge) {
        Add(DrawingWork::Glyphs, glyphs * kHiddenGlyph, glyphs);
        return;
    }
    QPDFObjectHandle fontDict = s.font;
    if (font.type3) {
        // A glyph is drawn by its procedure (the dearest of the font's is counted for each). The
        // renderer keeps the image of a glyph no larger than kKeptType3GlyphPixels whose procedure
        // does not set its own colours (d0) and puts it on the page again for the same glyph at the
        // same size; a larger one it draws anew each time, wherever it falls: the glyphs of the run
        // the clip touches in full, the others outside it.
        const Matrix glyphSpace = Multiply(MatrixOf(fontDict.getKey("/FontMatrix"), {0.001, 0, 0, 0.001, 0, 0}), trm);
        const Type3Facts facts = Type3(fontDict, glyphSpace, s, resources, depth);
        const double box = std::min(AreaScale(glyphSpace) * facts.boxArea, 1e24);
        const bool kept = facts.kept && box <= kKeptType3GlyphPixels;
        const auto key = std::make_pair(fontDict.getObjGen(), ScaleStep(glyphSpace));
        const double drawn = !kept ? glyphs : key == lastType3_ ? 0 : std::min(glyphs, facts.procedures);
        const double inside = kept ? drawn : std::min(touched, drawn);
        lastType3_ = key;
        Add(DrawingWork::Glyphs,
            glyphs * kGlyph + inside * facts.each + (drawn - inside) * facts.outside +
                (kept ? visible * box * kGlyphBlitPixel : 0),
            glyphs);
        return;
    }
    Add(DrawingWork::Glyphs, glyphs * kGlyph + visible * emArea * kGlyphBlitPixel, glyphs);
    // Rasterising: a large glyph each time it is drawn; smaller ones once for each code of the
    // font at that size while the renderer keeps the font.
    double rasterised = touched;
    if (emArea <= kKeptGlyphPixels) {
        const auto key = std::make_pair(fontDict.getObjGen(), RoundedTo<long long>(std::log2(std::max(emArea, 1e-9)) * 16));
        auto it = std::find_if(glyphFonts_.begin(), glyphFonts_.end(), [&](const auto& f) { return f.first == key; });
        if (it == glyphFonts_.end()) {
            Add(DrawingWork::Glyphs, kFontSetup, 0);
            if (glyphFonts_.size() >= kKeptFonts) glyphFonts_.erase(glyphFonts_.begin());
            glyphFonts_.push_back({key, 0});
            it = glyphFonts_.end() - 1;
        }
        rasterised = std::min(touched, std::max(kGlyphsOfAFont - it->second, 0.0));
        it->second += rasterised;
        std::rotate(it, it + 1, glyphFonts_.end());  // the font used last is kept longest
    } else if (touched > 0) {
        Memory(emArea * kGlyphBytes, "a glyph");
    }
    Add(DrawingWork::Glyphs, rasterised * emArea * kGlyphPixel, 0);
    if (s.renderMode == 1 || s.renderMode == 2 || s.renderMode == 5 || s.renderMode == 6) {
        // Outlines stroked: a glyph's outline crosses each of its rows some eight times.
        const double crossings = visible * std::min(em, s.clip.Height()) * kRowsPerPixel * 8;
        Add(DrawingWork::PathEdges, crossings * kCrossing, crossings);
    }
    QPDFObjectHandle fillPattern = s.fillPattern;
    if ((fillPattern.isDictionary() || fillPattern.isStream()) && s.renderMode != 1 && s.renderMode != 5)
        PatternArea(fillPattern, seen, s, base, depth);
}

Type3Facts Walk::Type3(QPDFObjectHandle font, const Matrix& glyphSpace, const State& s, QPDFObjectHandle resources,
                       int depth) {
    const QPDFObjGen id = font.getObjGen();
    const auto key = std::make_pair(id, ScaleStep(glyphSpace));
    if (auto known = type3_.find(key); known != type3_.end()) return known->second;
    Type3Facts facts;
    QPDFObjectHandle bbox = font.getKey("/FontBBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
        facts.boxArea = std::fabs((Number(bbox.getArrayItem(2)) - Number(bbox.getArrayItem(0))) *
                                  (Number(bbox.getArrayItem(3)) - Number(bbox.getArrayItem(1))));
    }
    if (depth >= kMaxDepth || !drawing_.insert(id).second) return facts;  // a glyph drawing its own font: nothing
    State glyph = s;
    glyph.ctm = glyphSpace;
    glyph.glyphProcedure = true;
    QPDFObjectHandle procs = font.getKey("/CharProcs");
    QPDFObjectHandle own = font.getKey("/Resources");
    try {
        for (auto& [name, proc] : procs.isDictionary() ? procs.getDictAsMap() : std::map<std::string, QPDFObjectHandle>{}) {
            if (++facts.procedures > 256) break;
            sawD0_ = false;
            facts.each = std::max(facts.each, Apart(proc, own.isDictionary() ? own : resources, glyph, depth + 1));
            if (sawD0_) facts.kept = false;
            State outside = glyph;
            outside.clip = Box{};
            facts.outside =
                std::max(facts.outside, Apart(proc, own.isDictionary() ? own : resources, outside, depth + 1));
        }
    } catch (...) {
        drawing_.erase(id);
        throw;
    }
    drawing_.erase(id);
    return type3_[key] = facts;
}

FontFacts Walk::Font(QPDFObjectHandle font) {
    if (!font.isDictionary()) return {};
    const QPDFObjGen id = font.getObjGen();
    if (auto it = fonts_.find(id); it != fonts_.end() && id.isIndirect()) return it->second;
    FontFacts facts;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    facts.type3 = subtype.isNameAndEquals("/Type3");
    // A composite font's codes take two bytes in the identity and predefined encodings.
    if (subtype.isNameAndEquals("/Type0")) facts.bytesPerGlyph = 2;
    if (id.isIndirect()) fonts_[id] = facts;
    return facts;
}

double Walk::Declared(double width, double height, int arrayItems, const char* arrayKey) {
    const double pixels = width * height;
    cost_.imagePixels += pixels;
    if (pixels > cost_.largestPixels) {
        cost_.largestPixels = pixels;
        cost_.largestWidth = TruncatedTo<int>(width);
        cost_.largestHeight = TruncatedTo<int>(height);
    }
    if (arrayItems > cost_.longestArray) {
        cost_.longestArray = arrayItems;
        cost_.longestArrayKey = arrayKey;
    }
    if (cost_.imagePixels > limits_.imagePixels || cost_.longestArray > limits_.arrayItems) Stop();
    return pixels;
}

void Walk::Image(const std::map<std::string_view, InlineValue>& inlineKeys, QPDFObjectHandle object,
                 const State& s) {
    double width = 0, height = 0, components = 1;
    const auto dimension = [](double v) { return std::isfinite(v) && v > 0 ? v : 0; };
    std::vector<QPDFObjectHandle> masks;
    if (object.isStream()) {
        QPDFObjectHandle dict = object.getDict();
        width = dimension(Number(dict.getKey("/Width")));
        height = dimension(Number(dict.getKey("/Height")));
        for (const char* key : {"/Decode", "/Filter", "/DecodeParms"}) {
            QPDFObjectHandle a = dict.getKey(key);
            if (a.isArray()) Declared(0, 0, a.getArrayNItems(), key);
        }
        for (const char* key : {"/SMask", "/Mask"})
            if (dict.getKey(key).isStream()) masks.push_back(dict.getKey(key));
        if (!dict.getKey("/ImageMask").isBool() || !dict.getKey("/ImageMask").getBoolValue()) components = 3;
    } else {
        const auto value = [&](std::string_view full, std::string_view brief) -> const InlineValue* {
            auto it = inlineKeys.find(full);
            if (it == inlineKeys.end()) it = inlineKeys.find(brief);
            return it == inlineKeys.end() ? nullptr : &it->second;
        };
        const auto number = [&](std::string_view full, std::string_view brief) {
            const InlineValue* v = value(full, brief);
            return v && v->first->kind == ContentOperand::Kind::Number ? v->first->number : 0.0;
        };
        constexpr struct {
            const char *full, *brief, *key;
        } kArrays[] = {{"Decode", "D", "/Decode"}, {"Filter", "F", "/Filter"}, {"DecodeParms", "DP", "/DecodeParms"}};
        for (const auto& a : kArrays)
            if (const InlineValue* v = value(a.full, a.brief); v && v->items >= 0) Declared(0, 0, v->items, a.key);
        width = dimension(number("Width", "W"));
        height = dimension(number("Height", "H"));
        components = 3;
    }
    const double samples = Declared(width, height, 0, "");
    for (QPDFObjectHandle mask : masks)
        Declared(dimension(Number(mask.getDict().getKey("/Width"))), dimension(Number(mask.getDict().getKey("/Height"))),
                 0, "");
    const Box device = Transformed(s.ctm, 0, 0, 1, 1);
    const Box held{Held({device.x0, device.y0}).x, Held({device.x0, device.y0}).y, Held({device.x1, device.y1}).x,
                   Held({device.x1, device.y1}).y};
    if (held.Intersect(s.clip).Empty()) return;  // the renderer reads nothing of an image off the page
    // The renderer scales the whole image to its size on the page before it clips it.
    const double scaled = std::min(held.Area(), 1e24);
    Add(DrawingWork::Images, samples * kImageSample + scaled * kImagePixel, samples);
    Memory(scaled * components, "an image scaled");
}

void Walk::Draw(std::string_view name, QPDFObjectHandle resources, const State& s, int depth) {
    QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
    if (!xobjects.isDictionary() || name.empty()) return;
    QPDFObjectHandle x = xobjects.getKey("/" + std::string(name));
    if (!x.isStream()) return;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
        Image({}, x, s);
        return;
    }
    if (!subtype.isNameAndEquals("/Form") || depth >= kMaxDepth) return;
    Add(DrawingWork::Operators, kFormDrawn, 0);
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
        Run(x, own.isDictionary() ? own : resources, form, depth + 1);
    } catch (...) {
        groupBytes_ -= groupBytes;
        drawing_.erase(id);
        throw;
    }
    groupBytes_ -= groupBytes;
    drawing_.erase(id);
    forms_[key] = Current() - before;
}

void Walk::Shade(QPDFObjectHandle shading, const Matrix& ctm, const Box& region) {
    if (!shading.isDictionary() && !shading.isStream()) return;
    const ShadingCost c = MeasureShading(shading, ctm, region, kMaxMeshBytes);
    Add(DrawingWork::Shading, c.pixels * kShadePixel + c.parts * kMeshPart, c.pixels + c.parts);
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
        Run(g, own.isDictionary() ? own : resources, form, depth + 1);
    } catch (...) {
        drawing_.erase(id);
        throw;
    }
    drawing_.erase(id);
}

}  // namespace sv::vx::drawing
