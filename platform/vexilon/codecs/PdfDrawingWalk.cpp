/*
 * Estimates what a renderer spends on PDF content by walking its operators and booking work,
 * counts and memory in cost_. Run decodes the streams through Data and hands the operators one by
 * one to Operator, which keeps a stack of graphics states and one current path. The path helpers
 * measure the outline in device space and inside the clip box, and the painting operators then
 * turn those measures into work. Passing one of limits_ ends the walk through Stop, which throws
 * LimitPassed, so a total in cost_ may be partial when over is set. Annotations starts runs of its
 * own for the appearance streams.
 */
#include "platform/vexilon/codecs/PdfDrawingWalk.h"

#include "platform/vexilon/CheckedNumber.h"

#include "platform/vexilon/codecs/PdfDrawingWeights.h"
#include "platform/vexilon/codecs/PdfPageImages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace sv::vx::drawing {

// The fallback stands in both for objects that are not numbers and for infinite or NaN values, so
// callers can calculate with the result untested.
double Number(QPDFObjectHandle v, double fallback) {
    double d = 0;
    return v.getValueAsNumber(d) && std::isfinite(d) ? d : fallback;
}

// Keeps device points finite, so lengths and box edges built from them stay finite too. A
// coordinate of 5e15 becomes 1e12, but infinity and NaN become 0 and not the far edge.
Point Held(Point p) {
    const auto hold = [](double v) {
        constexpr double kFar = 1e12;         return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0;
    };
    return {hold(p.x), hold(p.y)};
}

// Cuts the line to the part inside the box by narrowing a range t0..t1 along it, one box edge at a
// time. For a box from 0 to 10 both ways and a line from (-5,5) to (15,5), the left edge gives t0
// = 0.25 and the right edge t1 = 0.75, so the ends become (0,5) and (10,5). On false both points
// are left as they were.
bool ClipLine(Point& a, Point& b, const Box& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge, so dividing is impossible: it is either outside for
        // its whole length or not limited by this edge. Lying exactly on the edge counts as
        // inside.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The far end goes first because both formulas start from the old a; moving a before this
    // would shift b.
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = {a.x + t0 * dx, a.y + t0 * dy};
    return true;
}

namespace {

// The operator's name packed into a number, for a switch.
constexpr std::uint32_t Code(std::string_view op) {
    // The first character takes the lowest byte, so "Tj" gives 0x6A54. Names longer than four
    // characters give 0, which matches no case in Operator and so falls to its default.
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < op.size() && i < 4; ++i) code |= static_cast<std::uint32_t>(static_cast<unsigned char>(op[i])) << (8 * i);
    return op.size() > 4 ? 0 : code;
}

// The numbers among the operands, in order.
std::vector<double> Numbers(const std::vector<ContentOperand>& args) {
    // Array members count too, since operands arrive as a flat list with open and close markers:
    // "[3 2] 0 d" yields 3, 2, 0.
    std::vector<double> n;
    for (const ContentOperand& a : args)
        if (a.kind == ContentOperand::Kind::Number) n.push_back(a.number);
    return n;
}

// The last operand when it is a name.
std::string_view LastName(const std::vector<ContentOperand>& args) {
    // Without a trailing name the result is empty, which Resource answers with a null object.
    return !args.empty() && args.back().kind == ContentOperand::Kind::Name ? args.back().name : std::string_view();
}

// A miss at either level gives a null object and no error. The category comes with its slash,
// while the operand's name comes without one and gets it here.
QPDFObjectHandle Resource(QPDFObjectHandle resources, const char* category, std::string_view name) {
    if (!resources.isDictionary() || name.empty()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources.getKey(category);
    return group.isDictionary() ? group.getKey("/" + std::string(name)) : QPDFObjectHandle::newNull();
}

// A dash array: dashes for each unit of length drawn, and the share of the length they cover.
// The renderer keeps at most 20 entries; an odd count repeats with on and off swapped.
void SetDash(State& s, const std::vector<double>& entries) {
    // For [3 1] the period is 4 with one dash covering 0.75 of it. For [2 1 4] the period is 7
    // with 1.5 dashes: the full cycle is 14 long and holds three, and swapping on and off evens
    // the share out at 0.5.
    double sum = 0, on = 0;
    const std::size_t count = std::min<std::size_t>(entries.size(), 20);
    for (std::size_t i = 0; i < count; ++i) {
        const double e = std::max(entries[i], 0.0);
        sum += e;
        if (i % 2 == 0) on += e;
    }
    s.dashPeriod = count == 0 ? 0 : sum;
    s.dashOn = count == 0 ? 0 : static_cast<double>(count) / 2;
    // An empty array means a solid line, hence a share of 1. The next line then sets entries that
    // add up to nothing to 0, so the two cases stay apart.
    s.dashOnFraction = count == 0 || sum <= 0 ? 1 : count % 2 ? 0.5 : on / sum;
    if (count > 0 && sum <= 0) s.dashOnFraction = 0;  // [0]: the renderer draws nothing
}

void SetDash(State& s, QPDFObjectHandle array) {
    std::vector<double> entries;
    // An object that is not an array leaves the list empty, which sets a solid line.
    for (int i = 0; array.isArray() && i < std::min(array.getArrayNItems(), 20); ++i)
        entries.push_back(Number(array.getArrayItem(i)));
    SetDash(s, entries);
}

}  // namespace

void Walk::Add(DrawingWork kind, double work, double count) {
    // Written as a negated test so that NaN is caught along with negatives. A NaN in the total
    // would make later comparisons with the limits false, and they would no longer stop the walk.
    if (!(work >= 0)) work = 0;
    cost_.work += work;
    cost_.workOf[static_cast<std::size_t>(kind)] += work;
    cost_.countOf[static_cast<std::size_t>(kind)] += count;
    if (cost_.work > limits_.work) Stop();
    // Pattern cells have a limit of their own besides the total. Both tests come after booking, so
    // the totals include the step that passed the limit.
    if (kind == DrawingWork::PatternCells && cost_.workOf[static_cast<std::size_t>(kind)] > limits_.patternWork) Stop();
}

// These are running totals since the walk began, not the cost of one part; the cost of a stretch
// is the difference between two tallies. Memory and content bytes are left out.
Tally Walk::Current() const {
    Tally t;
    t.work = cost_.work;
    t.operators = cost_.operators;
    t.imagePixels = cost_.imagePixels;
    t.workOf = cost_.workOf;
    t.countOf = cost_.countOf;
    return t;
}

// Books a tally as if its work were done once more, under the same limits. The tally's total work
// is not read, because Add builds it up again from the separate kinds; adding it here would count
// it twice.
void Walk::Replay(const Tally& t) {
    cost_.operators += t.operators;
    cost_.imagePixels += t.imagePixels;
    if (cost_.imagePixels > limits_.imagePixels) Stop();
    for (std::size_t k = 0; k < kDrawingWorkKinds; ++k)
        if (t.workOf[k] > 0 || t.countOf[k] > 0) Add(static_cast<DrawingWork>(k), t.workOf[k], t.countOf[k]);
    if (cost_.operators > limits_.operators) Stop();
}

// Keeps a peak and not a sum: calls with 100 and then 80 bytes leave 100, with the label of the
// larger.
void Walk::Memory(double bytes, const char* what) {
    if (bytes > cost_.memory) {
        cost_.memory = bytes;
        cost_.memoryWhat = what;
    }
    if (cost_.memory > limits_.memory) Stop();
}

// The flag is set before the throw so that it outlives the unwinding. This does not return, so
// callers need no check after it.
void Walk::Stop() {
    cost_.over = true;
    throw LimitPassed{};
}

// Decodes a stream once per object id and answers later calls from data_, so the byte limit covers
// distinct streams and not repeated use. Run holds the returned reference while its operators may
// bring in further streams, so entries of data_ must stay in place when others are added.
const std::string& Walk::Data(QPDFObjectHandle content) {
    if (!content.isStream()) return empty_;
    const QPDFObjGen id = content.getObjGen();
    if (auto it = data_.find(id); it != data_.end()) return it->second;
    std::string data;
    // The sizes are unsigned, so a plain subtraction past the limit would wrap round to a huge
    // allowance.
    const std::size_t room = limits_.contentBytes > heldBytes_ ? limits_.contentBytes - heldBytes_ : 0;
    const StreamData got = DecodeStreamCapped(content, room, data);
    if (got == StreamData::OverCap) {
        // Decoding stopped at the cap and the full size is unknown, so one byte past the limit is
        // recorded to show it was passed.
        cost_.contentBytes = limits_.contentBytes + 1;
        Stop();
    }
    if (got == StreamData::Undecodable) data.clear();  // the renderer draws nothing of it either
    heldBytes_ += data.size();
    cost_.contentBytes = heldBytes_;
    // An undecodable stream is stored as an empty entry as well, so it is not decoded again.
    return data_.emplace(id, std::move(data)).first->second;
}

// The streams of an array are walked as one content: they share the state stack and the path, so a
// "q" in one can be undone by a "Q" in the next. The caller's state is copied to the bottom of the
// stack and stays unchanged.
void Walk::Run(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth) {
    std::vector<QPDFObjectHandle> streams;
    if (content.isArray()) streams = content.getArrayAsVector();
    else streams.push_back(content);
    std::vector<State> stack{start};
    Path path;
    // The matrix as it was on entry, passed along because "cm" changes the one in the state.
    const Matrix base = start.ctm;
    // The text matrices belong to the walk and not to the state, so a nested run would otherwise
    // move the text position of the content that started it.
    const Matrix savedTm = tm_, savedTlm = tlm_;
    std::vector<ContentOperand> args;
    try {
        for (QPDFObjectHandle stream : streams) {
            const std::string& data = Data(stream);
            // The bytes are charged before parsing, so a long stream with few operators still
            // costs something.
            Add(DrawingWork::Operators, static_cast<double>(data.size()) * kContentByte, 0);
            ContentOperators ops(data);
            std::string_view op;
            while (ops.Next(op, args)) {
                if (++cost_.operators > limits_.operators) Stop();
                Add(DrawingWork::Operators, kOperator, 1);
                Operator(op, args, resources, stack, path, depth, base);
            }
        }
    } catch (const LimitPassed&) {
        // Has to come before the general handler: a passed limit must end the whole walk, not pass
        // for damage in one nested stream.
        throw;
    } catch (const std::exception&) {
        // Damaged objects: what was drawn before them counts; the renderer stops there too.
    }
    tm_ = savedTm, tlm_ = savedTlm;
}

// Measures a run without leaving its work in the totals. With 500 booked before and 620 after, it
// returns 120 and puts 500 back. Limits still apply while it runs, and operators, image pixels,
// memory and content bytes stay counted. If a limit is passed, nothing is put back.
double Walk::Apart(QPDFObjectHandle content, QPDFObjectHandle resources, const State& start, int depth) {
    const double work = cost_.work;
    const auto workOf = cost_.workOf;
    const auto countOf = cost_.countOf;
    Run(content, resources, start, depth);
    const double apart = cost_.work - work;
    cost_.work = work;
    cost_.workOf = workOf;
    cost_.countOf = countOf;
    return apart;
}

// Adds one straight piece to the path and moves the current point, which moveTo must have set
// before. The number of segments comes from the caller, because a curve books all its lines on its
// first leg and 0 on the others.
void Walk::LineTo(Path& path, const State& s, Point to, double lines) {
    const Point a = path.currentDevice;
    const Point b = Held(Apply(s.ctm, to.x, to.y));
    // User coordinates are not held within bounds as device points are, so the length is capped
    // here.
    path.userLength += std::min(std::hypot(to.x - path.current.x, to.y - path.current.y), 1e15);
    path.length += std::hypot(b.x - a.x, b.y - a.y);
    // Copies are cut, because the path must go on from the real end point and not from where the
    // line leaves the clip.
    Point ca = a, cb = b;
    if (ClipLine(ca, cb, s.clip)) {
        path.rowsIn += std::fabs(cb.y - ca.y);
        path.lengthIn += std::hypot(cb.x - ca.x, cb.y - ca.y);
    }
    path.segments += lines;
    path.box.Add(b);
    path.current = to;
    path.currentDevice = b;
}

// Filling joins an open subpath back to its start, so that edge crosses rows too. It is kept apart
// from rowsIn, since a stroke does not draw it. A subpath already closed adds 0.
void Walk::CloseForFill(Path& path, const State& s) {
    Point a = path.currentDevice, b = path.startDevice;
    if (ClipLine(a, b, s.clip)) path.closingRowsIn += std::fabs(b.y - a.y);
}

void Walk::Clip(State& s, const Path& path) {
    if (!path.any) return;
    s.clip = s.clip.Intersect(path.box);
    // A rectangle upright on the page narrows the clip's box; any other path is kept and every
    // row painted after it is tested against it.
    const bool upright = std::fabs(s.ctm[1]) < 1e-9 && std::fabs(s.ctm[2]) < 1e-9;
    // The count matters later: "q" charges for copying the kept paths. Two rectangles in one path
    // are kept as well, as their joint box says nothing of the gap between them.
    if (!(path.rectangles == 1 && path.others == 0 && upright)) s.clipPaths += 1;
}

void Walk::Operator(std::string_view op, const std::vector<ContentOperand>& args, QPDFObjectHandle resources,
                    std::vector<State>& stack, Path& path, int depth, const Matrix& base) {
    // Refers into the stack, so it must not be used once "q" or "Q" has changed the stack.
    State& s = stack.back();
    // The order matters: a clip asked for by "W" takes effect after this painting, so Paint still
    // sees the old one. The path is dropped even when nothing is painted, as with "n".
    const auto paint = [&](bool close, bool fill, bool stroke) {
        if (close && path.any) LineTo(path, s, path.start, 1);
        if (path.any) CloseForFill(path, s);
        if (path.any) Paint(s, path, fill, stroke, depth, base);
        if (path.clipPending) Clip(s, path);
        path = Path{};
    };
    const auto moveTo = [&](Point p) {
        // A new subpath ends the one before it, whose closing edge must be measured while its end
        // points are still known.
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
        const double polygon = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) +
                               std::hypot(d.x - c.x, d.y - c.y);
        // A control polygon 400 units long gives 10 lines, and one of 1 unit rounds up to a single
        // line. The polygon is never shorter than the curve, so the length errs upwards.
        const double lines = std::clamp(std::ceil(std::sqrt(polygon / 4)), 1.0, 1024.0);
        LineTo(path, s, c1, lines);
        LineTo(path, s, c2, 0);
        LineTo(path, s, to, 0);
        ++path.others;
    };
    // Operators below test how many numbers they got; with a wrong count most leave the state and
    // path as they were.
    const std::vector<double> n = Numbers(args);
    switch (Code(op)) {
        case Code("q"):
            // Charged before the push, which may move the stack and leave s dangling.
            Add(DrawingWork::Operators, kStateSave + s.clipPaths * kClipCopy, 0);
            stack.push_back(stack.back());
            Memory(static_cast<double>(stack.size()) * 2048, "saved graphics states");
            break;
        case Code("Q"):
            // The bottom state stays, however many "Q" follow, since each operator needs a state
            // to work on.
            if (stack.size() > 1) stack.pop_back();
            break;
        case Code("cm"):
            if (n.size() == 6) s.ctm = Multiply({n[0], n[1], n[2], n[3], n[4], n[5]}, s.ctm);
            break;
        case Code("w"):
            if (n.size() == 1) s.lineWidth = std::fabs(n[0]);
            break;
        case Code("d"):
            // The last number is the dash phase, which does not change how much is drawn on
            // average, so it is dropped.
            SetDash(s, std::vector<double>(n.begin(), n.empty() ? n.end() : n.end() - 1));
            break;
        case Code("gs"): {
            QPDFObjectHandle g = Resource(resources, "/ExtGState", LastName(args));
            if (!g.isDictionary()) break;
            // The current width is the fallback, so an entry that is not a number changes nothing.
            if (g.hasKey("/LW")) s.lineWidth = std::fabs(Number(g.getKey("/LW"), s.lineWidth));
            QPDFObjectHandle d = g.getKey("/D");
            if (d.isArray() && d.getArrayNItems() >= 1) SetDash(s, d.getArrayItem(0));
            QPDFObjectHandle f = g.getKey("/Font");
            if (f.isArray() && f.getArrayNItems() == 2) s.font = f.getArrayItem(0), s.fontSize = Number(f.getArrayItem(1));
            if (g.hasKey("/SMask")) SoftMask(g, s, resources, depth);
            break;
        }
        case Code("m"):
            // Counted as something other than a rectangle, so a box drawn by hand with "m" and "l"
            // does not pass for one in Clip. The moves made inside "re" are not counted.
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
            if (n.size() == 4) {
                // The fourth side returns to the starting corner, so the closing edge for a fill
                // adds nothing.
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
        case Code("W*"): path.clipPending = true; break;
        case Code("BT"): tm_ = tlm_ = kIdentity; break;
        case Code("d0"): sawD0_ = true; break;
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
                // The size comes last here, so the font's name is looked for in first place and
                // not through LastName.
                s.font = Resource(resources, "/Font", args.size() == 2 && args[0].kind == ContentOperand::Kind::Name ? args[0].name : "");
                s.fontSize = n[0];
            }
            break;
        case Code("Td"):
        case Code("TD"):
            if (n.size() == 2) {
                // The offset counts from the start of the line and not from where the last text
                // ended. "0 -14 TD" also sets the leading to 14.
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
            // This operator sets the spacings, moves to the next line and shows the string, so it
            // falls through the two cases below.
            if (n.size() >= 2) s.wordSpacing = n[0], s.charSpacing = n[1];
            [[fallthrough]];
        case Code("'"):
            tlm_ = Multiply({1, 0, 0, 1, 0, -s.leading}, tlm_);
            tm_ = tlm_;
            [[fallthrough]];
        case Code("Tj"):
        case Code("TJ"): {
            double bytes = 0, adjust = 0;
            for (const ContentOperand& a : args) {
                if (a.kind == ContentOperand::Kind::String) bytes += a.number;
                // Numbers are summed for "TJ" alone; before a double quote they are the spacings
                // already taken above.
                if (a.kind == ContentOperand::Kind::Number && op == "TJ") adjust += a.number;
            }
            Text(s, bytes, adjust, resources, depth, base);
            break;
        }
        case Code("cs"):
        case Code("sc"):
        case Code("g"):
        case Code("rg"):
        case Code("k"): s.fillPattern = QPDFObjectHandle(); break;
        case Code("CS"):
        case Code("SC"):
        case Code("G"):
        case Code("RG"):
        case Code("K"): s.strokePattern = QPDFObjectHandle(); break;
        // This also sets plain colours. Those end in a number and not a name, so the lookup gives
        // null and an earlier pattern is cleared.
        case Code("scn"): s.fillPattern = Resource(resources, "/Pattern", LastName(args)); break;
        case Code("SCN"): s.strokePattern = Resource(resources, "/Pattern", LastName(args)); break;
        case Code("sh"): Shade(Resource(resources, "/Shading", LastName(args)), s.ctm, s.clip); break;
        case Code("BI"): {
            // The image's keys, each followed by a value or an array of them.
            std::map<std::string_view, InlineValue> keys;
            // Stops one short of the end so that a key always has an operand after it. For "/W 8
            // /D [1 0]", W points at the 8, while D points at the opening bracket and has 2 items.
            // The entries point into args, which must stay unchanged until Image returns.
            for (std::size_t i = 0; i + 1 < args.size();) {
                if (args[i].kind != ContentOperand::Kind::Name) {
                    ++i;
                    continue;
                }
                InlineValue& v = keys[args[i].name];
                v.first = &args[++i];
                if (args[i].kind != ContentOperand::Kind::ArrayOpen) {
                    ++i;
                    continue;
                }
                v.items = 0;
                for (++i; i < args.size() && args[i].kind != ContentOperand::Kind::ArrayClose; ++i) ++v.items;
                ++i;
            }
            Image(keys, QPDFObjectHandle(), s);
            break;
        }
        case Code("Do"): Draw(LastName(args), resources, s, depth); break;
        default: break;
    }
}

// Walks the normal appearance of the annotations on top of the page's state. Where the appearance
// is a dictionary of states, its streams are all counted, whichever of them is on display.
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
            // A box 50 wide starting at 0, in a rectangle from 100 to 200, gives a scale of 2 and
            // a shift of 100. A box without width or height keeps scale 1, which avoids dividing
            // by zero. The rectangle's corners may come in either order.
            const double sx = b.Width() > 0 ? std::fabs(rx1 - rx0) / b.Width() : 1;
            const double sy = b.Height() > 0 ? std::fabs(ry1 - ry0) / b.Height() : 1;
            const Matrix fit{sx, 0, 0, sy, std::min(rx0, rx1) - b.x0 * sx, std::min(ry0, ry1) - b.y0 * sy};
            State s = page;
            // The appearance's own matrix applies first, then the fit, then the page. The clip
            // below relies on this combined matrix, as the box is given in the appearance's own
            // coordinates.
            s.ctm = Multiply(Multiply(m, fit), page.ctm);
            s.clip = s.clip.Intersect(Transformed(s.ctm, Number(bbox.getArrayItem(0)), Number(bbox.getArrayItem(1)),
                                                  Number(bbox.getArrayItem(2)), Number(bbox.getArrayItem(3))));
            QPDFObjectHandle own = dict.getKey("/Resources");
            // An appearance that falls outside the clip costs just the fixed charge above. One
            // without its own resources uses those passed in.
            if (!s.clip.Empty()) Run(stream, own.isDictionary() ? own : resources, s, 1);
        }
    }
}

}  // namespace sv::vx::drawing
