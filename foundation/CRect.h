// An axis-aligned rectangle on integer page coordinates (x grows right, y down)
// with a few payload fields: barcode regions and their duplicate test. Edge
// arithmetic is 32-bit; a result that does not fit raises error 6 "Overflow".
#pragma once

#include "foundation/CPoint.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sv {

class CRect {
public:
    std::int32_t left = -1;
    std::int32_t top = -1;
    std::int32_t right = -1;
    std::int32_t bottom = -1;
    std::string Name;
    std::string sMsg;
    std::string sMsg1;
    std::int16_t int1 = 0;
    std::int16_t int2 = 0;
    std::int32_t lng3 = 0;
    std::int32_t lng4 = 0;
    std::int32_t lng5 = 0;
    std::shared_ptr<void> obj1;
    std::shared_ptr<void> obj2;
    std::shared_ptr<void> obj3;
    std::shared_ptr<CPoint> pStart;
    std::shared_ptr<CPoint> pEnd;

    // Edges and the text and number payload of r; object payloads stay as they are.
    void Copy(const CRect& r);
    std::int32_t w() const;  // right - left, 0 when empty
    std::int32_t h() const;  // bottom - top, 0 when empty
    double area() const;
    double ch() const;  // horizontal centre, 0 when empty
    double cv() const;  // vertical centre, 0 when empty
    // All four edges count as inside, so rectangles touching at an edge or corner intersect.
    bool IsIntersect(const CRect& r) const;
    void Intersect(const CRect& r);
    CPoint center() const;
    // r lies strictly inside on all four sides; neither may be empty.
    bool IsEncompass(const CRect& r) const;
    void Inflate(std::int32_t i);
    void InflateXY(std::int32_t dx, std::int32_t dy);
    void SetEmpty();
    // Fractions round to the nearest integer, halves to the even one.
    void SetRect(double rleft, double rtop, double rright, double rbottom);
    void SetRectWH(double rleft, double rtop, double rw, double rh);
    // Any object with left, top, right and bottom members (a barcode result's rectangle).
    template <class R>
    void SetFromObj(const R& r) {
        SetRect(static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                static_cast<double>(r.bottom));
    }
    void norm();
    bool IsEmpty() const;
    // "l:t-r:b", or with bWidth "l:t  w:W h:H" counting both edges.
    std::string ToString(bool bWidth) const;
    void clip(double cw, double chgt);
    void clipR(double l, double t, double r, double b);
    template <class R>
    void Join(const R& r) {
        JoinEdges(static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                  static_cast<double>(r.bottom));
    }
    // Normalises the rectangle, then tests with all four edges inside; false when empty.
    bool PointInRect(double px, double py);
    void offset(double dx, double dy);
    // Maps a rectangle found on a page turned a quarter clockwise back; h is that page's height
    // (page sizes are 32-bit: a page taller than 32,767 pixels maps back correctly).
    void RotateRightBack(std::int32_t unusedWidth, std::int32_t h);
    void FlipHorzBack(std::int32_t h);

private:
    void JoinEdges(double l, double t, double r, double b);
};

}  // namespace sv
