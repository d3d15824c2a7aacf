// A point on floating-point page coordinates, with the back-transforms that map a
// position found on a rotated or skewed image back onto the image before the turn.
#pragma once

#include <cstdint>

namespace sv {

class CPoint {
public:
    double x = 0;
    double y = 0;

    void CopyFrom(const CPoint& o);
    bool isEqual(const CPoint& o) const;
    void offset(double dX, double dY);
    // dSkew in degrees; the image was rotated by it and had width w, height h before.
    void SkewBack(double dSkew, std::int32_t w, std::int32_t h);
    void SkewBackSinCos(std::int32_t w, std::int32_t h, double aSin, double acos);
    double dist(const CPoint& p2) const;
    void SkewBackMinus45(std::int32_t w);
    // True when the point lies strictly inside the triangle (edges and corners are outside).
    bool PointInTriangle(const CPoint& p1, const CPoint& p2, const CPoint& p3) const;
};

}  // namespace sv
