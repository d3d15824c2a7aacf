/*
 * Keeps a rectangle as four 32-bit edges and measures, combines, clips and maps it. Results
 * computed as doubles reach the edges through ToEdge and integer ones through Checked, so a value
 * out of range raises instead of wrapping. Inflating, moving, clipping and emptying end in
 * SetRect, which stores nothing until all four edges have converted. Edges may be in either order
 * until norm sorts them; clipR and PointInRect call it and so can reorder the rectangle they are
 * used on.
 */
#include "foundation/CRect.h"

#include "foundation/SvError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sv {

namespace {

[[noreturn]] void RaiseOverflow() {
    RaiseStandardError(err::kOverflow);
}

// Stores a number into an edge: round half to even, overflow outside 32 bits.
std::int32_t ToEdge(double v) {
    const double r = std::nearbyint(v);
    // NaN fails both comparisons, so the negated test sends it to the overflow error instead of
    // into the cast.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
        RaiseOverflow();
    }
    return static_cast<std::int32_t>(r);
}

std::int32_t Checked(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        RaiseOverflow();
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace

void CRect::Copy(const CRect& r) {
    SetFromObj(r);
    Name = r.Name;
    sMsg = r.sMsg;
    sMsg1 = r.sMsg1;
    int1 = r.int1;
    int2 = r.int2;
    lng3 = r.lng3;
    lng4 = r.lng4;
    lng5 = r.lng5;
}

bool CRect::IsEmpty() const {
    // Both axes must be collapsed or reversed: edges 5:5-5:9 are not empty and give w 0 and h 4,
    // while the initial four -1 are empty.
    return top >= bottom && left >= right;
}

std::int32_t CRect::w() const {
    // Subtracts in 64 bits, because the distance between two 32-bit edges may need 33; Checked
    // then decides whether it fits.
    return IsEmpty() ? 0 : Checked(std::int64_t{right} - left);
}

std::int32_t CRect::h() const {
    return IsEmpty() ? 0 : Checked(std::int64_t{bottom} - top);
}

double CRect::area() const {
    return static_cast<double>(w()) * static_cast<double>(h());
}

double CRect::ch() const {
    // The sum is taken in double, so it cannot overflow and keeps halves: edges 1 and 4 give 2.5.
    return IsEmpty() ? 0.0 : (static_cast<double>(left) + right) / 2;
}

double CRect::cv() const {
    return IsEmpty() ? 0.0 : (static_cast<double>(top) + bottom) / 2;
}

CPoint CRect::center() const {
    CPoint p;
    p.x = ch();
    p.y = cv();
    return p;
}

bool CRect::IsIntersect(const CRect& r) const {
    return !(right < r.left || r.right < left || bottom < r.top || r.bottom < top);
}

void CRect::Intersect(const CRect& r) {
    left = std::max(left, r.left);
    right = std::min(right, r.right);
    top = std::max(top, r.top);
    bottom = std::min(bottom, r.bottom);
}

bool CRect::IsEncompass(const CRect& r) const {
    if (IsEmpty() || r.IsEmpty()) return false;
    return top < r.top && bottom > r.bottom && left < r.left && right > r.right;
}

void CRect::Inflate(std::int32_t i) {
    InflateXY(i, i);
}

void CRect::InflateXY(std::int32_t dx, std::int32_t dy) {
    // A negative dx or dy shrinks the rectangle. Every edge is checked before SetRect runs, so an
    // overflow leaves the old edges in place.
    const std::int32_t l = Checked(std::int64_t{left} - dx);
    const std::int32_t t = Checked(std::int64_t{top} - dy);
    const std::int32_t r = Checked(std::int64_t{right} + dx);
    const std::int32_t b = Checked(std::int64_t{bottom} + dy);
    SetRect(l, t, r, b);
}

void CRect::SetEmpty() {
    SetRect(-1, -1, -1, -1);
}

void CRect::SetRect(double rleft, double rtop, double rright, double rbottom) {
    // Convert all four first, so a failure leaves the edges as they were.
    const std::int32_t l = ToEdge(rleft);
    const std::int32_t t = ToEdge(rtop);
    const std::int32_t r = ToEdge(rright);
    const std::int32_t b = ToEdge(rbottom);
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CRect::SetRectWH(double rleft, double rtop, double rw, double rh) {
    const std::int32_t l = ToEdge(rleft);
    const std::int32_t t = ToEdge(rtop);
    // Adds the size to the rounded corner, so the position's fraction does not alter the width:
    // rleft 0.5 and rw 10.4 give edges 0 and 10, where rounding the plain sum 10.9 would give 11.
    SetRect(l, t, rw + l, rh + t);
}

void CRect::norm() {
    const std::int32_t l = left;
    const std::int32_t r = right;
    const std::int32_t t = top;
    const std::int32_t b = bottom;
    left = std::min(l, r);
    right = std::max(l, r);
    top = std::min(t, b);
    bottom = std::max(t, b);
}

std::string CRect::ToString(bool bWidth) const {
    if (bWidth) {
        // Counts both edge pixels and accepts reversed edges: left 10 and right 19 print as w:10,
        // although w() returns 9.
        const std::int64_t wi = std::llabs(std::int64_t{right} - left) + 1;
        const std::int64_t hi = std::llabs(std::int64_t{bottom} - top) + 1;
        return std::to_string(left) + ":" + std::to_string(top) + "  w:" + std::to_string(wi) + " h:" +
               std::to_string(hi);
    }
    return std::to_string(left) + ":" + std::to_string(top) + "-" + std::to_string(right) + ":" +
           std::to_string(bottom);
}

void CRect::clip(double cw, double chgt) {
    clipR(0, 0, cw, chgt);
}

void CRect::clipR(double l, double t, double r, double b) {
    norm();
    // Compare in doubles, store rounded: the limits may be any number.
    double el = std::max(l, static_cast<double>(left));
    double er = std::max(l, static_cast<double>(right));
    double et = std::max(t, static_cast<double>(top));
    double eb = std::max(t, static_cast<double>(bottom));
    // Both edges of an axis are held to both limits, so a rectangle wholly outside collapses onto
    // the nearer one: left 120 and right 150 clipped to 0..100 both become 100.
    el = std::min(r, el);
    er = std::min(r, er);
    et = std::min(b, et);
    eb = std::min(b, eb);
    SetRect(el, et, er, eb);
}

void CRect::JoinEdges(double l, double t, double r, double b) {
    left = ToEdge(std::min(l, static_cast<double>(left)));
    right = ToEdge(std::max(r, static_cast<double>(right)));
    top = ToEdge(std::min(t, static_cast<double>(top)));
    bottom = ToEdge(std::max(b, static_cast<double>(bottom)));
}

bool CRect::PointInRect(double px, double py) {
    // Must come before norm, which would sort doubly reversed edges into a rectangle that no
    // longer counts as empty.
    if (IsEmpty()) return false;
    norm();
    return left <= px && px <= right && top <= py && py <= bottom;
}

void CRect::offset(double dx, double dy) {
    SetRect(left + dx, top + dy, right + dx, bottom + dy);
}

void CRect::RotateRightBack(std::int32_t /*unusedWidth*/, std::int32_t h) {
    // Old x becomes h - x and old y becomes x. With h 100, edges 10:20-30:50 become 20:70-50:90.
    // Both new values are computed before left and right are overwritten.
    const std::int32_t newTop = Checked(std::int64_t{h} - right);
    const std::int32_t newBottom = Checked(std::int64_t{h} - left);
    left = top;
    right = bottom;
    top = newTop;
    bottom = newBottom;
}

void CRect::FlipHorzBack(std::int32_t h) {
    const std::int32_t t = top;
    const std::int32_t b = bottom;
    // Mirroring reverses the order, so the old bottom yields the new top: with h 100, top 20 and
    // bottom 50 become 50 and 80.
    const std::int32_t newTop = Checked(std::int64_t{h} - b);
    const std::int32_t newBottom = Checked(std::int64_t{h} - t);
    top = newTop;
    bottom = newBottom;
}

}  // namespace sv
