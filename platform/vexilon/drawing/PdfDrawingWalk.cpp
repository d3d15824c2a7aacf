/*
 * Adds up what drawing a page's content would cost by walking its operators, without painting
 * anything. Run reads the streams and gives each operator to Operator, which keeps the graphics
 * states on a stack of that Run, gathers the path in device coordinates and passes finished paths,
 * text, images and shadings on to be charged. Work goes through Add and the largest demand for
 * memory through Memory. A passed work limit is only marked, while Stop throws LimitPassed, which
 * Run lets through. Nested runs share the text matrices and the totals: Run puts the matrices back
 * when it ends, and Apart the work.
 */
#include "platform/vexilon/drawing/PdfDrawingWalk.h"

#include "platform/vexilon/CheckedNumber.h"

#include "platform/vexilon/drawing/PdfDrawingWeights.h"
#include "platform/vexilon/drawing/PdfStreamData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace sv::vx::drawing {

// An infinite or not-a-number value gives the fallback just as a missing or mistyped one does, so
// damaged entries cannot spread through the matrices and sums built from them.
double Number(QPDFObjectHandle v, double fallback) {
    double d = 0;
    return v.getValueAsNumber(d) && std::isfinite(d) ? d : fallback;
}

// A coordinate too far out is brought to the bound, but an infinite one or one that is not a
// number becomes 0, since there is no telling which way it lay.
Point Held(Point p) {
    const auto hold = [](double v) {
        constexpr double kFar = 1e12;         return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0;
    };
    return {hold(p.x), hold(p.y)};
}

// Cuts the line to the box by narrowing the stretch t0..t1 of it that lies inside, one side of the
// box at a time. For a box 0..10 each way and a line from (-5, 5) to (15, 5), the left side gives
// t0 = 5/20 = 0.25 and the right side t1 = 15/20 = 0.75, so the ends become (0, 5) and (10, 5).
// False means that no part lies inside, and the ends are then left as they were.
bool ClipLine(Point& a, Point& b, const Box& box) {
    const auto in = [&](const Point& p) { return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1; };
    // A line wholly inside keeps its ends exactly, not recomputed; LineTo compares them for
    // equality to use again the length it has.
    if (in(a) && in(b)) return true;
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // The line runs along this pair of sides: it is either outside for its whole length or not
        // cut by them, and dividing by p would fail.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The far end is written first because both ends are worked out from the old a.
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = {a.x + t0 * dx, a.y + t0 * dy};
    return true;
}

namespace {

// The operator's name packed into a number, for a switch.
constexpr std::uint32_t Code(std::string_view op) {
    // The first character goes in the lowest byte: "re" is 0x72 with 0x65 above it, 0x6572. A name
    // longer than four characters gives 0, which no case of the switch has, so it cannot be taken
    // for the operator its first four letters spell.
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < op.size() && i < 4; ++i) code |= static_cast<std::uint32_t>(static_cast<unsigned char>(op[i])) << (8 * i);
    return op.size() > 4 ? 0 : code;
}

// The numbers among the operands, in order: the first eight, and how many there are.
struct Numbers {
    // The count goes on past eight although the values do not, so a test such as size() == 6 still
    // refuses an operator with too many operands.
    explicit Numbers(const std::vector<ContentOperand>& args) {
        for (const ContentOperand& a : args)
            if (a.kind == ContentOperand::Kind::Number && count_++ < 8) v_[count_ - 1] = a.number;
    }
    std::size_t size() const { return count_; }
    // Only the values counted are set; the caller must test size() before it reads one.
    double operator[](std::size_t i) const { return v_[i]; }

private:
    double v_[8];
    std::size_t count_ = 0;
};

// The last operand when it is a name.
std::string_view LastName(const std::vector<ContentOperand>& args) {
    return !args.empty() && args.back().kind == ContentOperand::Kind::Name ? args.back().name : std::string_view();
}

// The name comes without its slash, as the operands give it. An empty name or a missing category
// gives an empty handle, which Keep turns into kNone.
QPDFObjectHandle Resource(QPDFObjectHandle resources, const char* category, std::string_view name) {
    if (name.empty() || !resources.isDictionary()) return QPDFObjectHandle();
    QPDFObjectHandle group = resources.getKey(category);
    return group.isDictionary() ? group.getKey("/" + std::string(name)) : QPDFObjectHandle();
}

// A dash array: dashes for each unit of length drawn, and the share of the length they cover.
// The renderer keeps at most 20 entries; an odd count repeats with on and off swapped.
void SetDash(State& s, const std::vector<double>& entries) {
    // For [3 1] the period is 4 with one dash in it, covering 3/4 of the length. For [3] the
    // period is 3 with half a dash in it, since dash and gap take turns from one pass to the next,
    // and the share is 0.5.
    double sum = 0, on = 0;
    const std::size_t count = std::min<std::size_t>(entries.size(), 20);
    for (std::size_t i = 0; i < count; ++i) {
        const double e = std::max(entries[i], 0.0);
        sum += e;
        if (i % 2 == 0) on += e;
    }
    s.dashPeriod = count == 0 ? 0 : sum;
    s.dashOn = count == 0 ? 0 : static_cast<double>(count) / 2;
    s.dashOnFraction = count == 0 || sum <= 0 ? 1 : count % 2 ? 0.5 : on / sum;
    if (count > 0 && sum <= 0) s.dashOnFraction = 0;  // [0]: the renderer draws nothing
}

// Reading ends at the bracket that closes the array, so the phase after it is not taken for an
// entry: [3 1] 2 d gives the entries 3 and 1.
void SetDash(State& s, const std::vector<ContentOperand>& args) {
    std::vector<double> entries;
    for (std::size_t i = 0; i < args.size() && args[i].kind != ContentOperand::Kind::ArrayClose; ++i)
        if (args[i].kind == ContentOperand::Kind::Number && entries.size() < 20) entries.push_back(args[i].number);
    SetDash(s, entries);
}

// Anything but an array leaves the entries empty, which sets a solid line.
void SetDash(State& s, QPDFObjectHandle array) {
    std::vector<double> entries;
    for (int i = 0; array.isArray() && i < std::min(array.getArrayNItems(), 20); ++i)
        entries.push_back(Number(array.getArrayItem(i)));
    SetDash(s, entries);
}

}  // namespace

// Work that is negative or not a number counts as none, and the sums are held at 1e300, so they
// stay finite and Apart can still take one from another. Passing a limit here does not end the
// walk; it is noted once, at the first time.
void Walk::Add(DrawingWork kind, double work, double count) {
    if (!(work >= 0)) work = 0;
    cost_.work = std::min(cost_.work + work, 1e300);
    double& of = cost_.workOf[static_cast<std::size_t>(kind)];
    of = std::min(of + work, 1e300);
    cost_.countOf[static_cast<std::size_t>(kind)] += count;
    const bool passed = cost_.work > limits_.work ||
                        (kind == DrawingWork::PatternCells && of > limits_.patternWork);
    if (passed && passedAt_ < 0) {
        // Read before Passed sets over: it tells whether the work was the first limit passed or
        // another had been passed already.
        cost_.workPassedFirst = !cost_.over;
        Passed();
    }
}

// Later calls leave passedAt_ alone, so it keeps how far the walk had come at the first limit
// passed.
void Walk::Passed() {
    cost_.over = true;
    if (passedAt_ < 0) passedAt_ = walked_;
}

Tally Walk::Current() const {
    Tally t;
    t.work = cost_.work;
    t.operators = cost_.operators;
    t.imagePixels = cost_.imagePixels;
    t.workOf = cost_.workOf;
    t.countOf = cost_.countOf;
    return t;
}

// Adds a tally on top of the totals, so it has to hold the cost of one piece and not running
// totals. Its work field is not read: Add sums the kinds into the whole, and adding both would
// count the work twice.
void Walk::Replay(const Tally& t) {
    cost_.operators += t.operators;
    cost_.imagePixels += t.imagePixels;
    if (cost_.imagePixels > limits_.imagePixels) Passed();
    for (std::size_t k = 0; k < kDrawingWorkKinds; ++k)
        if (t.workOf[k] > 0 || t.countOf[k] > 0) Add(static_cast<DrawingWork>(k), t.workOf[k], t.countOf[k]);
    // Too many operators end the walk at once, whereas too many image pixels, above, only mark it
    // as over.
    if (cost_.operators > limits_.operators) Stop();
    Walked(0);
}

// Keeps the largest single demand and what made it, not a sum: demands of 5 and then 3 leave 5. A
// page is over only when one demand by itself passes the limit.
void Walk::Memory(double bytes, const char* what, bool atLeast) {
    if (bytes > cost_.memory) {
        cost_.memory = bytes;
        cost_.memoryWhat = what;
        cost_.memoryAtLeast = atLeast;
    }
    if (cost_.memory > limits_.memory) Stop();
}

// The flags are set before the throw because the cost is all that is left to tell what happened
// once the walk has unwound. Sums that Apart would have put back stay as they were at that moment.
void Walk::Stop() {
    cost_.over = true;
    cost_.cut = true;
    throw LimitPassed{};
}

// States hold objects as small indexes into handles_, so saving a state copies no object handles.
// An indirect object has one index however often it is set; a direct one is looked for only among
// the last eight entries, which keeps the search short and may store it again later.
Handle Walk::Keep(QPDFObjectHandle object) {
    if (!object.isInitialized() || object.isNull()) return kNone;
    const QPDFObjGen id = object.getObjGen();
    if (id.isIndirect()) {
        if (auto it = kept_.find(id); it != kept_.end()) return it->second;
        handles_.push_back(object);
        return kept_[id] = static_cast<Handle>(handles_.size() - 1);
    }
    // A direct object is kept once for as long as it is set again and again.
    for (std::size_t i = handles_.size(), seen = 0; i-- > 0 && seen < 8; ++seen)
        if (!handles_[i].getObjGen().isIndirect() && handles_[i].isSameObjectAs(object)) return static_cast<Handle>(i);
    handles_.push_back(object);
    return static_cast<Handle>(handles_.size() - 1);
}

QPDFObjectHandle Walk::Object(Handle h) const {
    return h >= 0 && static_cast<std::size_t>(h) < handles_.size() ? handles_[static_cast<std::size_t>(h)]
                                                                   : QPDFObjectHandle();
}

// Every reading of a stream costs work, but its bytes count towards the content limit only the
// first time. Past the limit the size is given as one more than the limit, since the rest is never
// read.
void Walk::Read(std::size_t bytes, bool first) {
    Add(DrawingWork::Operators, static_cast<double>(bytes) * kContentByte, 0);
    if (!first) return;
    heldBytes_ += bytes;
    cost_.contentBytes = heldBytes_;
    if (heldBytes_ > limits_.contentBytes) {
        cost_.contentBytes = limits_.contentBytes + 1;
        Stop();
    }
}

// Decodes a stream once and keeps it under its object number. Decoding may use only the room left
// under the content limit, so a small stream that expands hugely is stopped before it fills
// memory. An undecodable stream is kept as empty and so is not tried again.
const std::string& Walk::Data(QPDFObjectHandle content) {
    const QPDFObjGen id = content.getObjGen();
    if (auto it = data_.find(id); it != data_.end()) return it->second;
    std::string data;
    const std::size_t room = limits_.contentBytes > heldBytes_ ? limits_.contentBytes - heldBytes_ : 0;
    const StreamData got = DecodeStreamCapped(content, room, data);
    if (got == StreamData::OverCap) {
        cost_.contentBytes = limits_.contentBytes + 1;
        Stop();
    }
    if (got == StreamData::Undecodable) data.clear();  // the renderer draws nothing of it either
    read_.insert(id);
    heldBytes_ += data.size();
    cost_.contentBytes = heldBytes_;
    return data_.emplace(id, std::move(data)).first->second;
}

// Walks one content, whether a page's, an appearance's or a glyph procedure's, from the state
// given. The streams of an array share one stack of states and one path, so a q in one may be
// matched by a Q in the next. The flag own says that the resources belong to this content: only
// then are their fonts charged, as inherited ones belong to the content outside.
void Walk::Run(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth, bool own) {
    std::vector<QPDFObjectHandle> streams;
    if (content.isArray()) streams = content.getArrayAsVector();
    else streams.push_back(content);
    std::vector<State> stack{start};
    Path path;
    // The matrix the content starts with, before any cm of its own; painting and text are given it
    // beside the current one, for patterns.
    const Matrix base = start.ctm;
    // The text matrices belong to the walk and not to a state, so a glyph procedure run in the
    // middle of a text would otherwise lose the place the outer text had reached.
    const Matrix savedTm = tm_, savedTlm = tlm_;
    std::vector<ContentOperand> args;
    const auto walk = [&](ContentOperators& ops) {
        std::string_view op;
        while (ops.Next(op, args)) {
            Counted();
            // What Add does, for the one operator.
            constexpr std::size_t kOperators = static_cast<std::size_t>(DrawingWork::Operators);
            cost_.work += kOperator;
            cost_.workOf[kOperators] += kOperator;
            cost_.countOf[kOperators] += 1;
            // The sums above went round Add and its test of the limits; a call with no work makes
            // that test and notes the limit as passed.
            if (cost_.work > limits_.work && passedAt_ < 0) Add(DrawingWork::Operators, 0, 0);
            Operator(op, args, resources, stack, path, depth, base);
        }
    };
    try {
        if (own) FontsMade(resources);
        for (QPDFObjectHandle stream : streams) {
            if (!stream.isStream()) continue;
            // A large deflated stream, or the page's own, is read a piece at a time as the renderer
            // reads it; a smaller one drawn again and again is held decoded.
            std::unique_ptr<StreamPieces> pieces;
            QPDFObjectHandle length = stream.getDict().getKey("/Length");
            if (data_.count(stream.getObjGen()) == 0 &&
                (depth == 0 || (length.isInteger() && length.getIntValue() > kHeldStreamBytes)))
                pieces = StreamPieces::Of(stream);
            if (pieces) {
                // False when the stream was read before: drawing it again costs the work of
                // reading but adds nothing to the content held.
                const bool first = read_.insert(stream.getObjGen()).second;
                ContentOperators ops([&](std::string& out) {
                    // The text may still hold a part not yet used, so only what this piece added
                    // is charged.
                    const std::size_t before = out.size();
                    if (!pieces->More(out)) return false;
                    Read(out.size() - before, first);
                    return true;
                });
                walk(ops);
            } else {
                const std::string& data = Data(stream);
                // Data counts the bytes held but charges no work, so the reading is charged here,
                // each time the stream is drawn.
                Add(DrawingWork::Operators, static_cast<double>(data.size()) * kContentByte, 0);
                ContentOperators ops(data);
                walk(ops);
            }
        }
    } catch (const LimitPassed&) {
        // Has to stand before the handler below, which goes on after damaged objects: a passed
        // limit must end the whole walk, not just this content.
        throw;
    } catch (const std::exception&) {
        // Damaged objects: what was drawn before them counts; the renderer stops there too.
    }
    tm_ = savedTm, tlm_ = savedTlm;
}

// Measures what a content costs without charging it: the work and its limit marks are put back,
// and the caller multiplies the result. A glyph that measures 50 and is drawn 200 times can so be
// charged 10000 after one walk. Operators, image pixels and the memory peak are not put back, so
// the walk itself still counts against those limits.
double Walk::Apart(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth, bool own) {
    const double work = cost_.work, passedAt = passedAt_;
    const bool over = cost_.over, first = cost_.workPassedFirst;
    const auto workOf = cost_.workOf;
    const auto countOf = cost_.countOf;
    Run(content, resources, start, depth, own);
    const double apart = cost_.work - work;
    cost_.work = work;
    cost_.workOf = workOf;
    cost_.countOf = countOf;
    cost_.over = over;
    cost_.workPassedFirst = first;
    passedAt_ = passedAt;
    return apart;
}

// Adds one straight edge, or one leg of a curve's control polygon, for which lines says how many
// segments it stands for. Lengths are kept both in user space and on the page, and for the part
// inside the clip also the rows crossed. A path must have been started, so that its box and
// current point are set.
void Walk::LineTo(Path& path, const State& s, Point to, double lines) {
    const Point a = path.currentDevice;
    const Point b = Held(Apply(s.ctm, to.x, to.y));
    const double ux = to.x - path.current.x, uy = to.y - path.current.y;
    const double user = std::sqrt(ux * ux + uy * uy);
    path.userLength += user <= 1e15 ? user : 1e15;  // and not a number: as far as any
    // Device coordinates are held within 1e12: their squares stay finite.
    const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    path.length += length;
    Point ca = a, cb = b;
    if (ClipLine(ca, cb, s.clip)) {
        // Only the height inside the clip counts, as an edge costs by the rows it crosses: a level
        // line adds length but no rows.
        path.rowsIn += std::fabs(cb.y - ca.y);
        path.lengthIn += ca.x == a.x && ca.y == a.y && cb.x == b.x && cb.y == b.y
                             ? length
                             : std::sqrt((cb.x - ca.x) * (cb.x - ca.x) + (cb.y - ca.y) * (cb.y - ca.y));
    }
    path.segments += lines;
    path.box.Add(b);
    path.current = to;
    path.currentDevice = b;
}

// Does in one step what four calls of LineTo would, and holds only while the matrix has no skew or
// rotation, which the caller tests. A negative width or height is allowed, as the corners are
// sorted.
void Walk::Rectangle(Path& path, const State& s, double x, double y, double w, double h) {
    // Upright on the page: two edges across the rows, two along them.
    const Point a = Held(Apply(s.ctm, x, y)), b = Held(Apply(s.ctm, x + w, y + h));
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const double user = 2 * (std::fabs(w) + std::fabs(h));
    path.userLength += user <= 1e15 ? user : 1e15;
    path.length += 2 * ((x1 - x0) + (y1 - y0));
    const Box& c = s.clip;
    const double across = std::max(std::min(y1, c.y1) - std::max(y0, c.y0), 0.0);
    const double along = std::max(std::min(x1, c.x1) - std::max(x0, c.x0), 0.0);
    // For a rectangle 10 wide and 20 high at the origin and a clip 5 wide and 100 high from the
    // same corner, across is 20 and along is 5. The left edge adds 20 rows, the right one lies
    // outside, and the top and bottom add 5 each to the length, which comes to 30.
    for (const double edge : {x0, x1})
        if (edge >= c.x0 && edge <= c.x1) path.rowsIn += across, path.lengthIn += across;
    for (const double edge : {y0, y1})
        if (edge >= c.y0 && edge <= c.y1) path.lengthIn += along;
    path.segments += 4;
    if (!path.any) path.box = Box::Around(a);
    path.box.Add(a);
    path.box.Add(b);
    path.any = true;
    // The current point goes back to the first corner, so CloseForFill finds nothing left to
    // close.
    path.start = path.current = {x, y};
    path.startDevice = path.currentDevice = a;
    ++path.rectangles;
}

// A fill closes an open subpath with a straight edge that a stroke does not draw, so its rows are
// kept apart from rowsIn. It must be called before the start point moves to the next subpath.
void Walk::CloseForFill(Path& path, const State& s) {
    Point a = path.currentDevice, b = path.startDevice;
    if (ClipLine(a, b, s.clip)) path.closingRowsIn += std::fabs(b.y - a.y);
}

void Walk::Clip(State& s, const Path& path) {
    if (!path.any) return;
    // The path's box is at least as large as the path, so the clip may be taken as too large,
    // which counts too much work rather than too little.
    s.clip = s.clip.Intersect(path.box);
    // A rectangle upright on the page narrows the clip's box; any other path is kept and every
    // row painted after it is tested against it.
    const bool upright = std::fabs(s.ctm[1]) < 1e-9 && std::fabs(s.ctm[2]) < 1e-9;
    if (!(path.rectangles == 1 && path.others == 0 && upright)) s.clipPaths += 1;
}

void Walk::Operator(std::string_view op, const std::vector<ContentOperand>& args, QPDFObjectHandle& resources,
                    std::vector<State>& stack, Path& path, int depth, const Matrix& base) {
    // Stands for the top of the stack only until q or Q changes the stack; both return without
    // using it afterwards.
    State& s = stack.back();
    const auto paint = [&](bool close, bool fill, bool stroke) {
        if (close && path.any) LineTo(path, s, path.start, 1);
        if (path.any) CloseForFill(path, s);
        if (path.any) Paint(s, path, fill, stroke, depth, base);
        // The clip a W asked for takes effect after the path is painted, so the path itself is
        // painted under the old clip.
        if (path.clipPending) Clip(s, path);
        path = Path{};
    };
    const auto moveTo = [&](Point p) {
        if (path.any) CloseForFill(path, s);
        path.start = path.current = p;
        path.startDevice = path.currentDevice = Held(Apply(s.ctm, p.x, p.y));
        if (!path.any) path.box = Box::Around(path.currentDevice);
        path.box.Add(path.currentDevice);
        path.any = true;
    };
    const auto curve = [&](Point c1, Point c2, Point to) {
        if (!path.any) moveTo(c1);
        // The renderer flattens a curve into lines: more for a longer one, at most 1024.
        const Point a = path.currentDevice, b = Held(Apply(s.ctm, c1.x, c1.y)), c = Held(Apply(s.ctm, c2.x, c2.y)),
                    d = Held(Apply(s.ctm, to.x, to.y));
        const auto length = [](Point u, Point v) { return std::sqrt((v.x - u.x) * (v.x - u.x) + (v.y - u.y) * (v.y - u.y)); };
        // The control polygon is never shorter than the curve, so its length serves as an upper
        // bound: 400 pixels give the root of 100, 10 lines. They are all counted with the first
        // leg below and none with the other two.
        const double polygon = length(a, b) + length(b, c) + length(c, d);
        const double lines = std::clamp(std::ceil(std::sqrt(polygon / 4)), 1.0, 1024.0);
        LineTo(path, s, c1, lines);
        LineTo(path, s, c2, 0);
        LineTo(path, s, to, 0);
        ++path.others;
    };
    // The commonest first, before the operands are looked at.
    const std::uint32_t code = Code(op);
    if (code == Code("q")) {
        // Type3 reads this after the procedure has run: a q ahead of d0 or d1 means that the
        // glyph's image is not kept.
        if (s.glyphProcedure && !glyphStart_.d0 && !glyphStart_.d1) glyphStart_.saved = true;
        Add(DrawingWork::Operators, kStateSave + s.clipPaths * kClipCopy, 0);
        stack.push_back(stack.back());
        // Each state is taken as 2048 bytes, so a content that saves without end stops at the
        // memory limit.
        Memory(static_cast<double>(stack.size()) * 2048, "saved graphics states");
        return;
    }
    if (code == Code("Q")) {
        // A Q without its q is passed over: the first state stays, and the stack is never empty.
        if (stack.size() > 1) stack.pop_back();
        return;
    }
    const Numbers n(args);
    switch (code) {
        case Code("cm"):
            // The new matrix stands first, so it acts on a point before those set earlier.
            if (n.size() == 6) s.ctm = Multiply({n[0], n[1], n[2], n[3], n[4], n[5]}, s.ctm);
            break;
        case Code("w"):
            if (n.size() == 1) s.lineWidth = std::fabs(n[0]);
            break;
        case Code("d"): SetDash(s, args); break;
        case Code("gs"): {
            QPDFObjectHandle g = Resource(resources, "/ExtGState", LastName(args));
            if (!g.isDictionary()) break;
            if (g.hasKey("/LW")) s.lineWidth = std::fabs(Number(g.getKey("/LW"), s.lineWidth));
            QPDFObjectHandle d = g.getKey("/D");
            // The entry is a pair, the dash array and its phase; only the array bears on the cost.
            if (d.isArray() && d.getArrayNItems() >= 1) SetDash(s, d.getArrayItem(0));
            QPDFObjectHandle f = g.getKey("/Font");
            if (f.isArray() && f.getArrayNItems() == 2) s.font = Keep(f.getArrayItem(0)), s.fontSize = Number(f.getArrayItem(1));
            if (g.hasKey("/SMask")) SoftMask(g, s, resources, depth);
            break;
        }
        case Code("m"):
            if (n.size() == 2) moveTo({n[0], n[1]}), ++path.others;
            break;
        case Code("l"):
            if (n.size() == 2) {
                if (!path.any) moveTo({n[0], n[1]});
                LineTo(path, s, {n[0], n[1]}, 1);
                ++path.others;
            }
            break;
        case Code("c"):
            if (n.size() == 6) curve({n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]});
            break;
        case Code("v"):
            if (n.size() == 4) curve(path.current, {n[0], n[1]}, {n[2], n[3]});
            break;
        case Code("y"):
            if (n.size() == 4) curve({n[0], n[1]}, {n[2], n[3]}, {n[2], n[3]});
            break;
        case Code("h"):
            if (path.any) LineTo(path, s, path.start, 1);
            break;
        case Code("re"):
            // A path with another matrix is built edge by edge below. The test is for exactly zero
            // because Rectangle ignores any skew.
            if (n.size() == 4 && std::fabs(s.ctm[1]) == 0 && std::fabs(s.ctm[2]) == 0) {
                if (path.any) CloseForFill(path, s);
                Rectangle(path, s, n[0], n[1], n[2], n[3]);
            } else if (n.size() == 4) {
                moveTo({n[0], n[1]});
                LineTo(path, s, {n[0] + n[2], n[1]}, 1);
                LineTo(path, s, {n[0] + n[2], n[1] + n[3]}, 1);
                LineTo(path, s, {n[0], n[1] + n[3]}, 1);
                LineTo(path, s, {n[0], n[1]}, 1);
                ++path.rectangles;
            }
            break;
        case Code("S"): paint(false, false, true); break;
        case Code("s"): paint(true, false, true); break;
        case Code("f"):
        case Code("F"):
        case Code("f*"): paint(false, true, false); break;
        case Code("B"):
        case Code("B*"): paint(false, true, true); break;
        case Code("b"):
        case Code("b*"): paint(true, true, true); break;
        case Code("n"): paint(false, false, false); break;
        case Code("W"):
        // Only noted here; the operator that ends the path applies it.
        case Code("W*"): path.clipPending = true; break;
        case Code("BT"): tm_ = tlm_ = kIdentity; break;
        case Code("d0"): glyphStart_.d0 = true; break;
        case Code("d1"):
            glyphStart_.d1 = true;
            // The first two operands are the glyph's advance and the last four its box, which
            // Type3 compares with the font's.
            for (std::size_t i = 0; i < 4 && n.size() == 6; ++i) glyphStart_.box[i] = n[i + 2];
            break;
        case Code("ET"):
            if (s.renderMode >= 4) s.clipPaths += 1;  // the glyphs' outlines clip what follows
            break;
        case Code("Tc"): if (n.size() == 1) s.charSpacing = n[0]; break;
        case Code("Tw"): if (n.size() == 1) s.wordSpacing = n[0]; break;
        case Code("Tz"): if (n.size() == 1) s.hScale = n[0] / 100; break;
        case Code("TL"): if (n.size() == 1) s.leading = n[0]; break;
        case Code("Ts"): if (n.size() == 1) s.rise = n[0]; break;
        case Code("Tr"):
            // The renderer takes a whole number only; any other operand leaves the mode as it was.
            if (n.size() == 1 && n[0] == std::trunc(n[0]) && std::fabs(n[0]) < 1e9) s.renderMode = TruncatedTo<int>(n[0]);
            break;
        case Code("Tf"):
            if (n.size() == 1) {
                // A missing or misplaced name gives kNone for the font, but the size is still set.
                s.font = Keep(Resource(resources, "/Font", args.size() == 2 && args[0].kind == ContentOperand::Kind::Name ? args[0].name : ""));
                s.fontSize = n[0];
            }
            break;
        case Code("Td"):
        case Code("TD"):
            if (n.size() == 2) {
                // The move starts from the beginning of the line and not from where the last text
                // ended, which is why tlm_ is kept beside tm_.
                tlm_ = Multiply({1, 0, 0, 1, n[0], n[1]}, tlm_);
                tm_ = tlm_;
                if (op == "TD") s.leading = -n[1];
            }
            break;
        case Code("Tm"):
            if (n.size() == 6) tm_ = tlm_ = {n[0], n[1], n[2], n[3], n[4], n[5]};
            break;
        case Code("T*"):
            tlm_ = Multiply({1, 0, 0, 1, 0, -s.leading}, tlm_);
            tm_ = tlm_;
            break;
        case Code("\""):
            // This operator sets the spacing, goes to the next line and shows its string, so it
            // falls through the two cases below, each adding its part.
            if (n.size() >= 2) s.wordSpacing = n[0], s.charSpacing = n[1];
            [[fallthrough]];
        case Code("'"):
            tlm_ = Multiply({1, 0, 0, 1, 0, -s.leading}, tlm_);
            tm_ = tlm_;
            [[fallthrough]];
        case Code("Tj"):
        case Code("TJ"): Text(s, args, op == "TJ", resources, depth, base); break;
        case Code("cs"): ColourSpace(s, true, LastName(args), resources); break;
        case Code("CS"): ColourSpace(s, false, LastName(args), resources); break;
        case Code("g"):
        case Code("rg"):
        case Code("k"):
            // These operators also choose a plain colour space, so the tint transform of an
            // earlier one no longer costs anything.
            s.fillPattern = kNone;
            s.fillTint = 0;
            break;
        case Code("G"):
        case Code("RG"):
        case Code("K"):
            s.strokePattern = kNone;
            s.strokeTint = 0;
            break;
        // A colour set is worked out through the colour space's tint transform once.
        case Code("sc"):
        case Code("scn"):
            // A colour of numbers alone has no name at its end, so this also clears a pattern set
            // before.
            s.fillPattern = Keep(Resource(resources, "/Pattern", LastName(args)));
            Add(DrawingWork::Operators, s.fillTint * kFunctionStep, 0);
            break;
        case Code("SC"):
        case Code("SCN"):
            s.strokePattern = Keep(Resource(resources, "/Pattern", LastName(args)));
            Add(DrawingWork::Operators, s.strokeTint * kFunctionStep, 0);
            break;
        case Code("sh"): Shade(Resource(resources, "/Shading", LastName(args)), s.ctm, s.clip, resources); break;
        case Code("BI"): {
            // The image's keys, each followed by a value or an array of them.
            std::map<std::string_view, InlineValue> keys;
            for (std::size_t i = 0; i + 1 < args.size();) {
                if (args[i].kind != ContentOperand::Kind::Name) {
                    ++i;
                    continue;
                }
                InlineValue& v = keys[args[i].name];
                // The value points into the operands, so the map holds only until the next
                // operator is read. For /D [1 0] first is the opening bracket and items is 2. A
                // key at the very end with no value is left out.
                v.first = &args[++i];
                if (args[i].kind != ContentOperand::Kind::ArrayOpen) {
                    ++i;
                    continue;
                }
                v.items = 0;
                for (++i; i < args.size() && args[i].kind != ContentOperand::Kind::ArrayClose; ++i) ++v.items;
                ++i;
            }
            Image(keys, QPDFObjectHandle(), s, resources);
            break;
        }
        case Code("Do"): Draw(LastName(args), resources, s, depth); break;
        default: break;
    }
}

// Setting up the tint transform is charged here, while its steps are kept in the state and charged
// at each colour set later. Fill and stroke have their own.
void Walk::ColourSpace(State& s, bool fill, std::string_view name, QPDFObjectHandle resources) {
    (fill ? s.fillPattern : s.strokePattern) = kNone;
    if (name.empty()) return;
    // The colour space is read anew, its tint transform with it, each time it is set.
    std::string key = "/";
    key += name;
    const ColourSpaceCost space = functions_.ColourSpace(QPDFObjectHandle::newName(key), resources);
    (fill ? s.fillTint : s.strokeTint) = space.tint.steps;
    Add(DrawingWork::Operators, space.tint.setup * kFunctionSetup, 0);
    Memory(space.tint.bytes, "a colour space's tint transform");
}

// Walks the normal appearance of each annotation as a content of its own, starting from the page's
// state. Where there is one stream for each state of the annotation, all of them are walked, so
// the cost is that of every state and not just the one shown.
void Walk::Annotations(QPDFObjectHandle annots, QPDFObjectHandle resources, const State& page) {
    for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        if (!annot.isDictionary()) continue;
        QPDFObjectHandle appearance = annot.getKey("/AP");
        QPDFObjectHandle normal = appearance.isDictionary() ? appearance.getKey("/N") : QPDFObjectHandle::newNull();
        std::vector<QPDFObjectHandle> shown;
        if (normal.isStream()) shown.push_back(normal);
        else if (normal.isDictionary())
            for (auto& [state, stream] : normal.getDictAsMap())
                if (stream.isStream()) shown.push_back(stream);
        QPDFObjectHandle rect = annot.getKey("/Rect");
        if (shown.empty() || !rect.isArray() || rect.getArrayNItems() != 4) continue;
        const double rx0 = Number(rect.getArrayItem(0)), ry0 = Number(rect.getArrayItem(1));
        const double rx1 = Number(rect.getArrayItem(2)), ry1 = Number(rect.getArrayItem(3));
        for (QPDFObjectHandle stream : shown) {
            Add(DrawingWork::Operators, kAnnotation, 1);
            // The appearance's box, through its matrix, is fitted to the annotation's rectangle.
            QPDFObjectHandle dict = stream.getDict();
            Matrix m = kIdentity;
            QPDFObjectHandle mm = dict.getKey("/Matrix");
            for (int k = 0; mm.isArray() && mm.getArrayNItems() == 6 && k < 6; ++k) m[k] = Number(mm.getArrayItem(k));
            QPDFObjectHandle bbox = dict.getKey("/BBox");
            if (!bbox.isArray() || bbox.getArrayNItems() != 4) continue;
            const Box b = Transformed(m, Number(bbox.getArrayItem(0)), Number(bbox.getArrayItem(1)),
                                      Number(bbox.getArrayItem(2)), Number(bbox.getArrayItem(3)));
            // A box 100 by 50 at the origin and a rectangle from (200, 300) to (250, 325) give a
            // scale of 0.5 both ways and a shift of (200, 300), so the corner (100, 50) lands on
            // (250, 325). A box with no width or height keeps the scale 1, as there is nothing to
            // divide by.
            const double sx = b.Width() > 0 ? std::fabs(rx1 - rx0) / b.Width() : 1;
            const double sy = b.Height() > 0 ? std::fabs(ry1 - ry0) / b.Height() : 1;
            const Matrix fit{sx, 0, 0, sy, std::min(rx0, rx1) - b.x0 * sx, std::min(ry0, ry1) - b.y0 * sy};
            State s = page;
            // A point goes through the appearance's matrix first, then the fit to the rectangle,
            // then the page's matrix; the box that clips it goes the same way.
            s.ctm = Multiply(Multiply(m, fit), page.ctm);
            s.clip = s.clip.Intersect(Transformed(s.ctm, Number(bbox.getArrayItem(0)), Number(bbox.getArrayItem(1)),
                                                  Number(bbox.getArrayItem(2)), Number(bbox.getArrayItem(3))));
            QPDFObjectHandle own = dict.getKey("/Resources");
            // An appearance outside the clip costs only the fixed charge above. Depth 1 marks it
            // as not the page's own content, so a small stream is held decoded for the next time
            // it is drawn.
            if (!s.clip.Empty()) Run(stream, own.isDictionary() ? own : resources, s, 1, own.isDictionary());
        }
    }
}

}  // namespace sv::vx::drawing
