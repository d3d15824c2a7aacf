// The geometry of a PDF page's drawing: transformation matrices as the content writes them
// ("a b c d e f") and boxes of device pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace sv::vx {

using Matrix = std::array<double, 6>;  // a b c d e f
inline constexpr Matrix kIdentity{1, 0, 0, 1, 0, 0};

// m, then n (as "m cm" does to a current matrix n).
inline Matrix Multiply(const Matrix& m, const Matrix& n) {
    return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
            m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
            m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

struct Point {
    double x = 0, y = 0;
};

inline Point Apply(const Matrix& m, double x, double y) {
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// How much the matrix scales areas.
inline double AreaScale(const Matrix& m) { return std::fabs(m[0] * m[3] - m[1] * m[2]); }

// The inverse; false when the matrix is singular.
inline bool Invert(const Matrix& m, Matrix& inverse) {
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
    inverse = {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det,
               (m[1] * m[4] - m[0] * m[5]) / det};
    return true;
}

// A box of device space; empty when x1 <= x0 or y1 <= y0.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return !(x1 > x0 && y1 > y0); }
    double Width() const { return Empty() ? 0 : x1 - x0; }
    double Height() const { return Empty() ? 0 : y1 - y0; }
    double Area() const { return Width() * Height(); }
    Box Intersect(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    void Add(Point p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    static Box Around(Point p) { return {p.x, p.y, p.x, p.y}; }
};

// The device box around a rectangle of user space drawn with the matrix.
inline Box Transformed(const Matrix& m, double x0, double y0, double x1, double y1) {
    Box b = Box::Around(Apply(m, x0, y0));
    b.Add(Apply(m, x1, y0));
    b.Add(Apply(m, x0, y1));
    b.Add(Apply(m, x1, y1));
    return b;
}

}  // namespace sv::vx
