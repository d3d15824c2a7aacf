// The walk over a PDF page's content that PdfDrawingCost.h describes: the graphics state as the
// renderer keeps it, the path under construction, and what painting, text, images, forms,
// patterns, shadings and soft masks cost. Internal to the measure.
#pragma once

#include "platform/vexilon/drawing/PdfContentOperators.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"
#include "platform/vexilon/drawing/PdfFunctionCost.h"
#include "platform/vexilon/drawing/PdfGeometry.h"
#include "platform/vexilon/drawing/PdfImageData.h"
#include "platform/vexilon/drawing/PdfShadingCost.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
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

// An object of the page the state refers to (a font, a pattern), as an index into the walk's list
// of them; kNone for none. The state is copied at every q and stays plain data.
using Handle = int;
inline constexpr Handle kNone = -1;

struct State {
    Matrix ctm = kIdentity;
    Box clip;
    double clipPaths = 0;       // clipping paths other than rectangles in force
    double lineWidth = 1;
    double dashPeriod = 0;      // the dash array's length; 0: solid lines
    double dashOn = 0;          // its entries that draw
    double dashOnFraction = 1;  // of its length
    double fontSize = 0, charSpacing = 0, wordSpacing = 0, hScale = 1, leading = 0, rise = 0;
    // Steps of the tint transforms a colour set in the fill and stroke colour spaces goes through.
    double fillTint = 0, strokeTint = 0;
    int renderMode = 0;
    Handle font = kNone, fillPattern = kNone, strokePattern = kNone;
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
// renderer keeps the image of each once drawn (see Type3 in PdfDrawingText.cpp) and the area of
// the box it keeps it in.
struct Type3Facts {
    double each = 0, outside = 0, procedures = 0, keptBox = 0;
    bool kept = true;
};

// A font as its text is measured: how many bytes a glyph's code takes, how far each glyph moves
// the text on (in ems, or in glyph space scaled by the font matrix for Type 3), whether its glyphs
// are drawn by procedures of their own (Type 3), and its embedded program.
struct FontFacts {
    double bytesPerGlyph = 1;
    bool type3 = false;
    std::vector<float> widths;      // of each one-byte code from 0; empty: none given
    double missingWidth = 0.6;      // of a code without one
    std::vector<std::array<double, 3>> cidWidths;  // first code, last code, width of a composite font's
    double programBytes = 0;        // inflated, as the renderer reads it
    bool programWhenMade = false;   // Type 1 programs are read each time the font is made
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
    // `pageWidth`, `pageHeight`: the device pixels across and down the page (the rasteriser
    // clears a buffer that wide for each row it paints; a soft mask is as large as the page);
    // `dpi`: the resolution, across and down added (the renderer draws no glyph larger than ten
    // times it).
    Walk(const PdfDrawingLimits& limits, PdfDrawingCost& cost, double pageWidth, double pageHeight, double dpi)
        : limits_(limits),
          cost_(cost),
          pageWidth_(pageWidth),
          pageHeight_(pageHeight),
          dpi_(dpi),
          shadings_(functions_, kMaxMeshBytes) {}

    // Draws the content (a stream or an array of them) with the resources from the state given;
    // `depth` counts the forms, patterns and glyph procedures it is drawn in; `own`: the resources
    // are the content's own (the renderer sets them up, its fonts made anew, as it draws it).
    void Run(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth, bool own = true);
    // The annotations' appearances, each drawn once.
    void Annotations(QPDFObjectHandle annots, QPDFObjectHandle resources, const State& page);

    // Most of a mesh shading's data read to count its triangles and patches.
    static constexpr std::size_t kMaxMeshBytes = 16 << 20;

private:
    // A stream's content decoded whole and held, for the next time it is drawn.
    const std::string& Data(QPDFObjectHandle content);
    // Bytes of content read, counted against the page's limit the first time its stream is read.
    void Read(std::size_t bytes, bool first);
    // Deflated streams larger than this are read in pieces each time they are drawn.
    static constexpr long long kHeldStreamBytes = 64 << 10;
    // What one drawing of the content costs, walked apart (a pattern cell, a Type 3 glyph).
    double Apart(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth, bool own);
    void Operator(std::string_view op, const std::vector<ContentOperand>& args, QPDFObjectHandle& resources,
                  std::vector<State>& stack, Path& path, int depth, const Matrix& base);
    void LineTo(Path& path, const State& s, Point to, double lines);
    // A rectangle (re) drawn upright on the page.
    void Rectangle(Path& path, const State& s, double x, double y, double w, double h);
    // The line a fill closes the subpath under way with, when it is open.
    void CloseForFill(Path& path, const State& s);
    void Clip(State& s, const Path& path);
    // A colour space set for filling or stroking (cs, CS).
    void ColourSpace(State& s, bool fill, std::string_view name, QPDFObjectHandle resources);

    // PdfDrawingPaint.cpp
    void Paint(const State& s, const Path& path, bool fill, bool stroke, int depth, const Matrix& base);
    void Fill(const State& s, const Path& path);
    double PaintWork(const State& s, double pixels, double rows) const;
    void Stroke(const State& s, const Path& path);
    void PatternArea(QPDFObjectHandle pattern, const Box& region, const State& s, const Matrix& base, int depth);
    void Draw(std::string_view name, QPDFObjectHandle resources, const State& s, int depth);
    void Shade(QPDFObjectHandle shading, const Matrix& ctm, const Box& region, QPDFObjectHandle resources);
    void SoftMask(QPDFObjectHandle extGState, State& s, QPDFObjectHandle resources, int depth);

    // PdfDrawingText.cpp
    // The strings of a text operator (Tj, TJ, ', "), shown with the state's font.
    void Text(const State& s, const std::vector<ContentOperand>& args, bool tj, QPDFObjectHandle resources, int depth,
              const Matrix& base);
    const FontFacts& Font(QPDFObjectHandle font);
    double ProgramBytes(QPDFObjectHandle program);
    // The fonts of a content's resources, made anew each time the content is drawn.
    void FontsMade(QPDFObjectHandle resources);
    // A font at a size set up by the renderer to draw glyphs, loading its program when no size
    // of it is kept.
    void FontUsed(QPDFObjectHandle font, const FontFacts& facts, double emArea);
    Type3Facts Type3(QPDFObjectHandle font, const Matrix& glyphSpace, const State& s, QPDFObjectHandle resources,
                     int depth);

    // PdfDrawingImages.cpp
    void Image(const std::map<std::string_view, InlineValue>& inlineKeys, QPDFObjectHandle object, const State& s,
               QPDFObjectHandle resources);
    // Counts what an image declares: its pixels and the arrays the renderer reads; `inside`: the
    // coding whose data declares the pixels, when its dictionary does not.
    double Declared(double width, double height, int arrayItems, const char* arrayKey, const char* inside = "");
    const ImageData& DataOf(QPDFObjectHandle image);

    void Add(DrawingWork kind, double work, double count);
    Tally Current() const;
    // Counts again what was counted before (a form drawn again).
    void Replay(const Tally& t);
    // `atLeast`: the bytes are as far as they were counted, the thing takes more.
    void Memory(double bytes, const char* what, bool atLeast = false);
    [[noreturn]] void Stop();
    // A limit that counts what the page draws is passed: the walk goes on counting a while.
    void Passed();
    // One more operator carried out.
    void Counted() {
        if (++cost_.operators > limits_.operators) Stop();
        Walked(1);
    }
    // The walk's own work, in operators or what takes it as long (a mesh's triangles gone over):
    // past where the renderer's work passed its limit it goes on counting as far as kMoreWalked.
    void Walked(double effort) {
        walked_ += effort;
        if (passedAt_ >= 0 && walked_ > passedAt_ + kMoreWalked) Stop();
    }
    static constexpr double kMoreWalked = 1'000'000;

    Handle Keep(QPDFObjectHandle object);
    QPDFObjectHandle Object(Handle h) const;

    const PdfDrawingLimits& limits_;
    PdfDrawingCost& cost_;
    double pageWidth_, pageHeight_, dpi_;
    // The walk's own work so far, and where the renderer's passed its limit: the walk goes on
    // counting, as far as kMoreWalked further, so that a refusal says what the page holds.
    double walked_ = 0;
    double passedAt_ = -1;
    std::map<QPDFObjGen, std::string> data_;  // decoded streams
    std::set<QPDFObjGen> read_;               // streams whose bytes were counted
    std::size_t heldBytes_ = 0;
    std::vector<QPDFObjectHandle> handles_;
    std::map<QPDFObjGen, Handle> kept_;
    std::set<QPDFObjGen> drawing_;  // forms and patterns under way: the renderer draws none inside itself
    FunctionCosts functions_;
    ShadingCosts shadings_;
    std::map<QPDFObjGen, FontFacts> fonts_;
    FontFacts directFont_;
    std::map<QPDFObjGen, double> programs_;        // font programs' inflated bytes
    std::map<QPDFObjGen, double> fontsMade_;       // what making a resources' fonts costs
    std::map<QPDFObjGen, ImageData> imageData_;
    ImageData directImageData_;
    std::map<std::pair<QPDFObjGen, long long>, double> apart_;  // pattern cells and Type 3 glyphs walked
    std::map<DrawnForm, Tally> forms_;                          // forms walked
    std::map<std::pair<QPDFObjGen, long long>, Type3Facts> type3_;  // Type 3 fonts walked at a size
    std::pair<QPDFObjGen, long long> lastType3_{QPDFObjGen(), 0};   // the Type 3 font and size drawn last
    // What the glyph procedure walked does before its glyph: d0, d1 with its box, q.
    struct GlyphStart {
        bool d0 = false, d1 = false, saved = false;
        double box[4] = {0, 0, 0, 0};
    } glyphStart_;
    // The fonts at the sizes the renderer keeps glyphs of, with how many it has rasterised of each.
    std::vector<std::pair<std::pair<QPDFObjGen, long long>, double>> glyphFonts_;
    Matrix tm_ = kIdentity, tlm_ = kIdentity;  // the text matrices of the text object under way
    double groupBytes_ = 0;                    // transparency groups and soft masks under way
    // Whether the page has painted a fill or stroke in a plain colour on itself (not in a form or
    // pattern): in black and white the renderer draws tiling pattern cells slowly until it has.
    bool paintedPlain_ = false;
    std::string empty_;
    std::string bytes_;  // a string's bytes, read for its glyphs' widths
};

double Number(QPDFObjectHandle v, double fallback = 0);
// Device coordinates past any page are held there, so that sums stay finite.
Point Held(Point p);
// A line from a to b, cut to the box; false when none of it is inside.
bool ClipLine(Point& a, Point& b, const Box& box);
// A matrix written as an array of six numbers; `fallback` when it is not one.
Matrix MatrixOf(QPDFObjectHandle array, const Matrix& fallback = kIdentity);
// A scale, in steps of an eighth of a doubling, for keeping what was walked at one size.
long long ScaleStep(const Matrix& m);
// The renderer draws a form, pattern or glyph procedure nested at most this deep in others.
inline constexpr int kMaxDepth = 100;

}  // namespace sv::vx::drawing
