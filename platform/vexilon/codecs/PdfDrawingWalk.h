// The walk over a PDF page's content that PdfDrawingCost.h describes: the graphics state as the
// renderer keeps it, the path under construction, and what painting, text, images, forms,
// patterns, shadings and soft masks cost. Internal to the measure.
#pragma once

#include "platform/vexilon/codecs/PdfContentOperators.h"
#include "platform/vexilon/codecs/PdfDrawingCost.h"
#include "platform/vexilon/codecs/PdfGeometry.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv::vx::drawing {

// An inline image's value: its first operand, and how many items an array holds (-1: no array).
struct InlineValue {
    const ContentOperand* first = nullptr;
    int items = -1;
};

// Thrown to end the walk at once when a limit is passed.
struct LimitPassed {};

struct State {
    Matrix ctm = kIdentity;
    Box clip;
    double clipPaths = 0;       // clipping paths other than rectangles in force
    double lineWidth = 1;
    double dashPeriod = 0;      // the dash array's length; 0: solid lines
    double dashOn = 0;          // its entries that draw
    double dashOnFraction = 1;  // of its length
    double fontSize = 0, charSpacing = 0, wordSpacing = 0, hScale = 1, leading = 0, rise = 0;
    int renderMode = 0;
    QPDFObjectHandle font;
    QPDFObjectHandle fillPattern, strokePattern;
    bool softMask = false;
    bool glyphProcedure = false;  // drawing a Type 3 glyph
};

// The path under construction, in the measures its painting costs.
struct Path {
    double segments = 0;    // lines after the renderer flattens curves
    double rowsIn = 0;      // rows the lines cross inside the clip (device pixels)
    double closingRowsIn = 0;  // and the lines that close its open subpaths when it is filled
    double userLength = 0;  // of the lines, in user space (what dashes are measured in)
    double lengthIn = 0;    // device length inside the clip
    double length = 0;      // device length
    Box box;
    bool any = false;
    bool clipPending = false;  // W or W*: the path clips once painted
    int rectangles = 0, others = 0;  // `re` and every other construction
    Point start, current;            // user space
    Point startDevice, currentDevice;
};

// What a Type 3 font's glyphs cost at a size: its dearest glyph procedure walked where the glyph
// is drawn and walked wholly outside the clip (where the renderer still carries out its operators
// and makes its paths and dashes, but paints nothing), how many procedures it has, whether the
// renderer keeps their images (none sets its own colours) and the area of its glyph box in glyph
// space.
struct Type3Facts {
    double each = 0, outside = 0, procedures = 0, boxArea = 0;
    bool kept = true;
};

// A font of a text object: how many bytes a glyph's code takes, and whether its glyphs are
// drawn by procedures of their own (Type 3).
struct FontFacts {
    double bytesPerGlyph = 1;
    bool type3 = false;
};

// The work counted: in all and of each kind.
struct Tally {
    double work = 0, operators = 0, imagePixels = 0;
    std::array<double, kDrawingWorkKinds> workOf{}, countOf{};
    Tally operator-(const Tally& o) const {
        Tally d;
        d.work = work - o.work;
        d.operators = operators - o.operators;
        d.imagePixels = imagePixels - o.imagePixels;
        for (std::size_t k = 0; k < kDrawingWorkKinds; ++k) {
            d.workOf[k] = workOf[k] - o.workOf[k];
            d.countOf[k] = countOf[k] - o.countOf[k];
        }
        return d;
    }
};

// A form drawn at a size, with so many sixteenths of it inside the clip, in a state.
struct DrawnForm {
    QPDFObjGen id;
    double a, b, c, d, clipPaths;
    bool softMask;
    int inside;
    bool operator<(const DrawnForm& o) const {
        return std::tie(id, a, b, c, d, clipPaths, softMask, inside) <
               std::tie(o.id, o.a, o.b, o.c, o.d, o.clipPaths, o.softMask, o.inside);
    }
};

class Walk {
public:
    // `pageWidth`: the device pixels across the page (the rasteriser clears a buffer that wide for
    // each row it paints); `dpi`: the resolution, across and down added (the renderer draws no
    // glyph larger than ten times it).
    Walk(const PdfDrawingLimits& limits, PdfDrawingCost& cost, double pageWidth, double dpi)
        : limits_(limits), cost_(cost), pageWidth_(pageWidth), dpi_(dpi) {}

    // Draws the content (a stream or an array of them) with the resources from the state given;
    // `depth` counts the forms, patterns and glyph procedures it is drawn in.
    void Run(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth);
    // The annotations' appearances, each drawn once.
    void Annotations(QPDFObjectHandle annots, QPDFObjectHandle resources, const State& page);

private:
    const std::string& Data(QPDFObjectHandle content);
    // What one drawing of the content costs, walked apart (a pattern cell, a Type 3 glyph).
    double Apart(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth);
    void Operator(std::string_view op, const std::vector<ContentOperand>& args, QPDFObjectHandle resources,
                  std::vector<State>& stack, Path& path, int depth, const Matrix& base);
    void LineTo(Path& path, const State& s, Point to, double lines);
    // The line a fill closes the subpath under way with, when it is open.
    void CloseForFill(Path& path, const State& s);
    void Clip(State& s, const Path& path);

    // PdfDrawingPaint.cpp
    void Paint(const State& s, const Path& path, bool fill, bool stroke, int depth, const Matrix& base);
    void Fill(const State& s, const Path& path);
    double PaintWork(const State& s, double pixels, double rows) const;
    void Stroke(const State& s, const Path& path);
    void PatternArea(QPDFObjectHandle pattern, const Box& region, const State& s, const Matrix& base, int depth);
    // Glyphs of `bytes` bytes of codes shown, moved back by `adjust` thousandths of an em in all (TJ).
    void Text(const State& s, double bytes, double adjust, QPDFObjectHandle resources, int depth, const Matrix& base);
    void Image(const std::map<std::string_view, InlineValue>& inlineKeys, QPDFObjectHandle object, const State& s);
    void Draw(std::string_view name, QPDFObjectHandle resources, const State& s, int depth);
    void Shade(QPDFObjectHandle shading, const Matrix& ctm, const Box& region);
    void SoftMask(QPDFObjectHandle extGState, State& s, QPDFObjectHandle resources, int depth);
    FontFacts Font(QPDFObjectHandle font);
    Type3Facts Type3(QPDFObjectHandle font, const Matrix& glyphSpace, const State& s, QPDFObjectHandle resources,
                     int depth);
    // Counts what an image declares: its pixels and the arrays the renderer reads.
    double Declared(double width, double height, int arrayItems, const char* arrayKey);

    void Add(DrawingWork kind, double work, double count);
    Tally Current() const;
    // Counts again what was counted before (a form drawn again).
    void Replay(const Tally& t);
    void Memory(double bytes, const char* what);
    [[noreturn]] void Stop();

    const PdfDrawingLimits& limits_;
    PdfDrawingCost& cost_;
    double pageWidth_, dpi_;
    std::map<QPDFObjGen, std::string> data_;  // decoded streams
    std::size_t heldBytes_ = 0;
    std::set<QPDFObjGen> drawing_;  // forms and patterns under way: the renderer draws none inside itself
    std::map<QPDFObjGen, FontFacts> fonts_;
    std::map<std::pair<QPDFObjGen, long long>, double> apart_;  // pattern cells and Type 3 glyphs walked
    std::map<DrawnForm, Tally> forms_;                          // forms walked
    std::map<std::pair<QPDFObjGen, long long>, Type3Facts> type3_;  // Type 3 fonts walked at a size
    std::pair<QPDFObjGen, long long> lastType3_{QPDFObjGen(), 0};   // the Type 3 font and size drawn last
    bool sawD0_ = false;                                            // d0 in the glyph procedure walked
    // The fonts at the sizes the renderer keeps glyphs of, with how many it has rasterised of each.
    std::vector<std::pair<std::pair<QPDFObjGen, long long>, double>> glyphFonts_;
    Matrix tm_ = kIdentity, tlm_ = kIdentity;  // the text matrices of the text object under way
    double groupBytes_ = 0;                    // transparency groups and soft masks under way
    // Whether the page has painted a fill or stroke in a plain colour on itself (not in a form or
    // pattern): in black and white the renderer draws tiling pattern cells slowly until it has.
    bool paintedPlain_ = false;
    std::string empty_;
};

double Number(QPDFObjectHandle v, double fallback = 0);
// Device coordinates past any page are held there, so that sums stay finite.
Point Held(Point p);
// A line from a to b, cut to the box; false when none of it is inside.
bool ClipLine(Point& a, Point& b, const Box& box);

}  // namespace sv::vx::drawing
