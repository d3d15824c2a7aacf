/*
 * Moves, compares and back-rotates a point held as two doubles, and tests it against a triangle.
 * SkewBack turns degrees into a sine and cosine and leaves the mapping to SkewBackSinCos. The
 * transforms change the point in place in floating point, while the triangle test rounds
 * coordinate differences and raises overflow when a step leaves 32 bits.
 */
#include "foundation/CPoint.h"

#include "foundation/SvError.h"

#include <cmath>
#include <limits>

namespace sv {

namespace {

// pi as the transforms have always used it: six decimals, not full precision.
constexpr double kPi6 = 3.141592;

std::int64_t RoundToLong(double v) {
    const double r = std::nearbyint(v);
    // The range test is negated so that NaN, which fails both comparisons, raises as well.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
        RaiseStandardError(err::kOverflow);
    }
    return static_cast<std::int64_t>(r);
}

std::int64_t CheckedLong(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        RaiseStandardError(err::kOverflow);
    }
    return v;
}

// Sign of the cross product of (b - a) and (c - a) on rounded coordinates, in 32-bit arithmetic.
int Side(const CPoint& a, const CPoint& b, const CPoint& c) {
    // Each factor fits 32 bits, so the 64-bit product cannot wrap before CheckedLong sees it; two
    // factors of 46,341 already raise.
    const std::int64_t p1 = CheckedLong(RoundToLong(b.x - a.x) * RoundToLong(c.y - a.y));
    const std::int64_t p2 = CheckedLong(RoundToLong(b.y - a.y) * RoundToLong(c.x - a.x));
    const std::int64_t d = CheckedLong(p1 - p2);
    return (d > 0) - (d < 0);
}

}  // namespace

void CPoint::CopyFrom(const CPoint& o) {
    x = o.x;
    y = o.y;
}

bool CPoint::isEqual(const CPoint& o) const {
    return x == o.x && y == o.y;
}

void CPoint::offset(double dX, double dY) {
    x += dX;
    y += dY;
}

double CPoint::dist(const CPoint& p2) const {
    const double dx = x - p2.x;
    const double dy = y - p2.y;
    return std::sqrt(dx * dx + dy * dy);
}

void CPoint::SkewBack(double dSkew, std::int32_t w, std::int32_t h) {
    const double a = dSkew * kPi6 / 180;
    SkewBackSinCos(w, h, std::sin(a), std::cos(a));
}

void CPoint::SkewBackSinCos(std::int32_t w, std::int32_t h, double aSin, double acos) {
    const double s = aSin;
    const double c = acos;
    // The 100s cancel out in the end: with aSin 1 and acos 0, a is 100 + h and b is -100, giving x
    // = oldY and y = h - oldX.
    double a = 100 * s - 100 * c;
    double b = -100 * c - 100 * s;
    if (s > 0) {
        a += std::fabs(s) * h;
    } else {
        b += std::fabs(s) * w;
    }
    const double oldX = x;
    const double oldY = y;
    x = (oldY * s + oldX * c) - (b * s + a * c) - 100;
    y = (oldY * c - oldX * s) - (b * c - a * s) - 100;
}

void CPoint::SkewBackMinus45(std::int32_t w) {
    const double k = std::cos(45 * kPi6 / 180);
    const double oldX = x;
    const double oldY = y;
    x = k * oldX - k * oldY + k * w;
    y = k * oldX + k * oldY;
}

bool CPoint::PointInTriangle(const CPoint& p1, const CPoint& p2, const CPoint& p3) const {
    // For each edge the point must lie on the same side as the opposite corner. A zero side, from
    // a point on the edge or a triangle without area, makes the product 0 and the answer false.
    return Side(*this, p1, p2) * Side(p3, p1, p2) > 0 && Side(*this, p2, p3) * Side(p1, p2, p3) > 0 &&
           Side(*this, p3, p1) * Side(p2, p3, p1) > 0;
}

}  // namespace sv
