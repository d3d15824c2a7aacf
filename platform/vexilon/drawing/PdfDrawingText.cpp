// What text costs the renderer (PdfDrawingWalk.h): glyphs placed where their widths put them,
// rasterised once for each code of a font at a size it keeps or each time when large, Type 3
// glyphs drawn by their procedures (kept as images only as the renderer keeps them), and the fonts
// themselves: made each time a content with them in its resources is drawn, their programs loaded
// whenever no size of them is held.
#include "platform/vexilon/drawing/PdfDrawingWalk.h"

#include "platform/vexilon/CheckedNumber.h"
#include "platform/vexilon/drawing/PdfDrawingWeights.h"
#include "platform/vexilon/drawing/PdfStreamData.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sv::vx::drawing {

namespace {

// Fonts in the renderer's glyph cache: a font at a size for each.
constexpr std::size_t kCachedFontSizes = kKeptFonts;
// The renderer keeps a Type 3 glyph's image in a box of at most this many pixels; it keeps
// eight glyphs in each of up to eight sets, fewer sets as the box grows past 2048 pixels.
constexpr double kType3CacheBox = 100'000;
constexpr double kType3CacheBytes = 128 * 1024;
// The box it guesses for a Type 3 font whose FontBBox is all zero, in pixels.
constexpr double kGuessedBoxWidth = 30, kGuessedBoxHeight = 45;

double WidthOf(const FontFacts& font, unsigned code) {
    if (!font.cidWidths.empty() || font.bytesPerGlyph == 2) {
        for (const auto& range : font.cidWidths)
            if (code >= range[0] && code <= range[1]) return range[2];
        return font.missingWidth;
    }
    return code < font.widths.size() ? font.widths[code] : font.missingWidth;
}

}  // namespace

const FontFacts& Walk::Font(QPDFObjectHandle font) {
    const QPDFObjGen id = font.getObjGen();
    if (id.isIndirect())
        if (auto it = fonts_.find(id); it != fonts_.end()) return it->second;
    FontFacts facts;
    if (font.isDictionary()) {
        QPDFObjectHandle subtype = font.getKey("/Subtype");
        facts.type3 = subtype.isNameAndEquals("/Type3");
        QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
        if (subtype.isNameAndEquals("/Type0")) {
            // A composite font's codes take two bytes in the identity and predefined encodings;
            // its widths are its descendant's.
            facts.bytesPerGlyph = 2;
            QPDFObjectHandle kids = font.getKey("/DescendantFonts");
            QPDFObjectHandle cid = kids.isArray() && kids.getArrayNItems() > 0 ? kids.getArrayItem(0) : QPDFObjectHandle();
            if (cid.isDictionary()) {
                descriptor = cid.getKey("/FontDescriptor");
                facts.missingWidth = Number(cid.getKey("/DW"), 1000) / 1000;
                QPDFObjectHandle w = cid.getKey("/W");
                for (int i = 0; w.isArray() && i + 1 < w.getArrayNItems() && facts.cidWidths.size() < 65536;) {
                    const double first = Number(w.getArrayItem(i));
                    QPDFObjectHandle next = w.getArrayItem(i + 1);
                    if (next.isArray()) {
                        for (int k = 0; k < next.getArrayNItems() && facts.cidWidths.size() < 65536; ++k)
                            facts.cidWidths.push_back({first + k, first + k, Number(next.getArrayItem(k)) / 1000});
                        i += 2;
                    } else if (i + 2 < w.getArrayNItems()) {
                        facts.cidWidths.push_back({first, Number(next), Number(w.getArrayItem(i + 2)) / 1000});
                        i += 3;
                    } else {
                        break;
                    }
                }
            }
        } else {
            // A simple font's widths: thousandths of an em, or glyph space for Type 3.
            const double scale = facts.type3 ? MatrixOf(font.getKey("/FontMatrix"), {0.001, 0, 0, 0.001, 0, 0})[0] : 0.001;
            QPDFObjectHandle widths = font.getKey("/Widths");
            const int first = std::clamp(TruncatedTo<int>(Number(font.getKey("/FirstChar"))), 0, 255);
            if (widths.isArray()) {
                facts.missingWidth = descriptor.isDictionary() ? Number(descriptor.getKey("/MissingWidth")) * scale : 0;
                facts.widths.assign(256, static_cast<float>(facts.missingWidth));
                for (int i = 0; i < widths.getArrayNItems() && first + i < 256; ++i)
                    facts.widths[static_cast<std::size_t>(first + i)] = static_cast<float>(Number(widths.getArrayItem(i)) * scale);
            }
        }
        if (descriptor.isDictionary()) {
            for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
                QPDFObjectHandle program = descriptor.getKey(key);
                if (!program.isStream()) continue;
                facts.programBytes = ProgramBytes(program);
                // Type 1 programs (and compact ones) are read as the font is made, for their encoding.
                QPDFObjectHandle kind = program.getDict().getKey("/Subtype");
                facts.programWhenMade = std::string(key) == "/FontFile" || kind.isNameAndEquals("/Type1C");
            }
        }
    }
    if (!id.isIndirect()) return directFont_ = std::move(facts);
    return fonts_[id] = std::move(facts);
}

double Walk::ProgramBytes(QPDFObjectHandle program) {
    const QPDFObjGen id = program.getObjGen();
    if (auto it = programs_.find(id); it != programs_.end()) return it->second;
    // Counted as far as would pass the memory a page may take; the renderer holds it twice.
    return programs_[id] = DecodedBytes(program, limits_.memory / kProgramBytes);
}

void Walk::FontsMade(QPDFObjectHandle resources) {
    QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle();
    if (!fonts.isDictionary()) return;
    const QPDFObjGen id = fonts.getObjGen();
    double work = 0;
    if (auto it = fontsMade_.find(id); id.isIndirect() && it != fontsMade_.end()) {
        work = it->second;
    } else {
        for (const std::string& key : fonts.getKeys()) {
            const FontFacts& font = Font(fonts.getKey(key));
            work += kFontMade + (font.programWhenMade ? font.programBytes * kFontProgramByte : 0);
        }
        if (id.isIndirect()) fontsMade_[id] = work;
    }
    Add(DrawingWork::Operators, work, 0);
}

void Walk::FontUsed(QPDFObjectHandle font, const FontFacts& facts, double emArea) {
    const auto key = std::make_pair(font.getObjGen(), RoundedTo<long long>(std::log2(std::max(emArea, 1e-9)) * 16));
    auto it = std::find_if(glyphFonts_.begin(), glyphFonts_.end(), [&](const auto& f) { return f.first == key; });
    if (it == glyphFonts_.end()) {
        Add(DrawingWork::Glyphs, kFontSetup, 0);
        if (glyphFonts_.size() >= kCachedFontSizes) glyphFonts_.erase(glyphFonts_.begin());
        // Its program is loaded again once no size of it is held.
        const bool held = std::any_of(glyphFonts_.begin(), glyphFonts_.end(),
                                      [&](const auto& f) { return f.first.first == key.first; });
        if (!held) {
            Memory(facts.programBytes * kProgramBytes, "a font program", facts.programBytes > limits_.memory / kProgramBytes);
            Add(DrawingWork::Fonts, kFontLoad + facts.programBytes * kFontProgramByte, 1);
            cost_.fontProgramBytes += facts.programBytes;
        }
        glyphFonts_.push_back({key, 0});
    } else {
        std::rotate(it, it + 1, glyphFonts_.end());  // the font used last is kept longest
    }
}

void Walk::Text(const State& s, const std::vector<ContentOperand>& args, bool tj, QPDFObjectHandle resources,
                int depth, const Matrix& base) {
    QPDFObjectHandle fontDict = Object(s.font);
    const FontFacts& font = Font(fontDict);
    // The glyphs and how far they move the text on, in ems: their widths, the spacing, less what a
    // TJ array moves them back (glyphs set over each other make a run of none).
    double bytes = 0, widths = 0, spaces = 0, adjust = 0;
    for (const ContentOperand& a : args) {
        if (a.kind == ContentOperand::Kind::Number && tj) adjust += a.number;
        if (a.kind != ContentOperand::Kind::String) continue;
        bytes += a.number;
        StringBytes(a, bytes_);
        const std::size_t step = font.bytesPerGlyph == 2 ? 2 : 1;
        double width = 0, counted = 0;
        for (std::size_t i = 0; i + step <= bytes_.size(); i += step, ++counted) {
            const auto code = step == 2 ? static_cast<unsigned>(static_cast<unsigned char>(bytes_[i])) << 8 |
                                              static_cast<unsigned char>(bytes_[i + 1])
                                        : static_cast<unsigned char>(bytes_[i]);
            width += font.widths.empty() && font.cidWidths.empty() && step == 1 ? 0.6 : WidthOf(font, code);
            if (step == 1 && code == 32) spaces += 1;
        }
        // Glyphs past the text kept (a TJ array longer than any line) move on as the others do.
        const double glyphsHere = a.number / font.bytesPerGlyph;
        widths += counted > 0 ? width / counted * glyphsHere : 0.6 * glyphsHere;
    }
    const double glyphs = bytes / font.bytesPerGlyph;
    if (!(glyphs > 0)) return;
    const Matrix trm = Multiply(Multiply({s.fontSize * s.hScale, 0, 0, s.fontSize, 0, s.rise}, tm_), s.ctm);
    const double em = std::min(std::max(std::hypot(trm[0], trm[1]), std::hypot(trm[2], trm[3])), 1e12);
    const double emArea = std::min(AreaScale(trm), 1e24);
    const double spacing = s.fontSize != 0 ? (s.charSpacing * glyphs + s.wordSpacing * spaces) / s.fontSize : 0;
    const double advance = std::clamp(std::min(widths, 1e12) + spacing - adjust / 1000, -1e12, 1e12);
    // The run of glyphs from the text's origin along its baseline, an em high. The glyphs of it
    // the clip touches are rasterised, the part of it inside is put on the page.
    const double run = std::clamp(advance, 1.0, 1e12);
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
    tm_ = Multiply({1, 0, 0, 1, advance * s.fontSize * s.hScale, 0}, tm_);
    // Invisible text is not drawn, and neither is text larger than ten times the resolution
    // (the renderer's own bound: ten inches, across and down added).
    const bool tooLarge = !font.type3 && std::hypot(trm[2], trm[3]) > 10 * dpi_;
    if (s.renderMode == 3 || s.renderMode == 7 || tooLarge) {
        Add(DrawingWork::Glyphs, glyphs * kHiddenGlyph, glyphs);
        if (s.renderMode == 7 && !tooLarge && !font.type3) FontUsed(fontDict, font, emArea);
        return;
    }
    if (font.type3) {
        // A glyph is drawn by its procedure (the dearest of the font's is counted for each). The
        // renderer keeps the image of a glyph it may (Type3) and puts it on the page again for the
        // same glyph at the same size; any other it draws anew each time, wherever it falls: the
        // glyphs of the run the clip touches in full, the others outside it.
        const Matrix glyphSpace = Multiply(MatrixOf(fontDict.getKey("/FontMatrix"), {0.001, 0, 0, 0.001, 0, 0}), trm);
        const Type3Facts facts = Type3(fontDict, glyphSpace, s, resources, depth);
        const auto key = std::make_pair(fontDict.getObjGen(), ScaleStep(glyphSpace));
        const double drawn = !facts.kept ? glyphs : key == lastType3_ ? 0 : std::min(glyphs, facts.procedures);
        const double inside = facts.kept ? drawn : std::min(touched, drawn);
        lastType3_ = key;
        Add(DrawingWork::Glyphs,
            glyphs * kGlyph + inside * facts.each + (drawn - inside) * facts.outside +
                (facts.kept ? visible * facts.keptBox * kGlyphBlitPixel : 0),
            glyphs);
        return;
    }
    Add(DrawingWork::Glyphs, glyphs * kGlyph + visible * emArea * kGlyphBlitPixel, glyphs);
    // Rasterising: a large glyph each time it is drawn; smaller ones once for each code of the
    // font at that size while the renderer keeps the font.
    double rasterised = touched;
    FontUsed(fontDict, font, emArea);
    if (emArea <= kKeptGlyphPixels) {
        auto& used = glyphFonts_.back().second;
        rasterised = std::min(touched, std::max(kGlyphsOfAFont - used, 0.0));
        used += rasterised;
    } else if (touched > 0) {
        Memory(emArea * kGlyphBytes, "a glyph");
    }
    Add(DrawingWork::Glyphs, rasterised * emArea * kGlyphPixel, 0);
    if (s.renderMode == 1 || s.renderMode == 2 || s.renderMode == 5 || s.renderMode == 6) {
        // Outlines stroked: a glyph's outline crosses each of its rows some eight times.
        const double crossings = visible * std::min(em, s.clip.Height()) * kRowsPerPixel * 8;
        Add(DrawingWork::PathEdges, crossings * kCrossing, crossings);
    }
    if (s.fillPattern == kNone || s.renderMode == 1 || s.renderMode == 5) return;
    QPDFObjectHandle fillPattern = Object(s.fillPattern);
    if (fillPattern.isDictionary() || fillPattern.isStream()) PatternArea(fillPattern, seen, s, base, depth);
}

// The renderer keeps a Type 3 glyph's image only when its procedure begins with d1 (no q before
// it, no d0), the box d1 gives lies within the box it keeps the font's glyphs in at that size (the
// FontBBox, or a guess of 30 x 45 pixels when that is all zero; no larger than kType3CacheBox),
// and its glyphs at that size fit the cache (8 of each set, codes spread over up to 8 sets).
Type3Facts Walk::Type3(QPDFObjectHandle font, const Matrix& glyphSpace, const State& s, QPDFObjectHandle resources,
                       int depth) {
    const QPDFObjGen id = font.getObjGen();
    const auto key = std::make_pair(id, ScaleStep(glyphSpace));
    if (auto known = type3_.find(key); known != type3_.end()) return known->second;
    Type3Facts facts;
    double fontBox[4] = {0, 0, 0, 0};
    QPDFObjectHandle bbox = font.getKey("/FontBBox");
    for (int i = 0; bbox.isArray() && bbox.getArrayNItems() == 4 && i < 4; ++i) fontBox[i] = Number(bbox.getArrayItem(i));
    const bool guessed = fontBox[0] == 0 && fontBox[1] == 0 && fontBox[2] == 0 && fontBox[3] == 0;
    const Box deviceBox = Transformed(glyphSpace, fontBox[0], fontBox[1], fontBox[2], fontBox[3]);
    facts.keptBox = guessed ? kGuessedBoxWidth * kGuessedBoxHeight : (deviceBox.Width() + 4) * (deviceBox.Height() + 4);
    if (!(facts.keptBox <= kType3CacheBox)) facts.kept = false;
    double sets = 8;
    while (sets > 1 && sets * 8 * facts.keptBox > kType3CacheBytes) sets /= 2;
    if (depth >= kMaxDepth || !drawing_.insert(id).second) return facts;  // a glyph drawing its own font: nothing
    State glyph = s;
    glyph.ctm = glyphSpace;
    glyph.glyphProcedure = true;
    QPDFObjectHandle procs = font.getKey("/CharProcs");
    QPDFObjectHandle own = font.getKey("/Resources");
    QPDFObjectHandle procResources = own.isDictionary() ? own : resources;
    const GlyphStart outer = glyphStart_;
    try {
        for (const std::string& name : procs.isDictionary() ? procs.getKeys() : std::set<std::string>{}) {
            if (++facts.procedures > 256) break;
            QPDFObjectHandle proc = procs.getKey(name);
            glyphStart_ = {};
            facts.each = std::max(facts.each, Apart(proc, procResources, glyph, depth + 1, own.isDictionary()));
            const GlyphStart& g = glyphStart_;
            const Box d1 = Transformed(glyphSpace, g.box[0], g.box[1], g.box[2], g.box[3]);
            const bool fits = guessed ? d1.Width() <= kGuessedBoxWidth && d1.Height() <= kGuessedBoxHeight
                                      : std::min(g.box[0], g.box[2]) >= std::min(fontBox[0], fontBox[2]) &&
                                            std::max(g.box[0], g.box[2]) <= std::max(fontBox[0], fontBox[2]) &&
                                            std::min(g.box[1], g.box[3]) >= std::min(fontBox[1], fontBox[3]) &&
                                            std::max(g.box[1], g.box[3]) <= std::max(fontBox[1], fontBox[3]);
            if (!g.d1 || g.d0 || g.saved || !fits) facts.kept = false;
            State outside = glyph;
            outside.clip = Box{};
            facts.outside = std::max(facts.outside, Apart(proc, procResources, outside, depth + 1, own.isDictionary()));
        }
    } catch (...) {
        glyphStart_ = outer;
        drawing_.erase(id);
        throw;
    }
    glyphStart_ = outer;
    drawing_.erase(id);
    // Codes past what the cache holds push each other out: each is drawn anew.
    if (facts.procedures > sets * 8) facts.kept = false;
    return type3_[key] = facts;
}

}  // namespace sv::vx::drawing
