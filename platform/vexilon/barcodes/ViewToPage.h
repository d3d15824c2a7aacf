// Where a point of a view lies on the page: the views the readers search (the page itself,
// the page turned a quarter or rotated, a window cut out of it, a window at twice its size)
// are each an affine map of the page, one small value shared by ZXing-cpp's reads and our
// own decoders. Coordinates are continuous: pixel (x, y) covers [x, x + 1) x [y, y + 1).
#pragma once

namespace sv::vx {

struct PagePoint {
    double x = 0, y = 0;
};

struct ViewToPage {
    // page x = xx * x + xy * y + x0, page y = yx * x + yy * y + y0
    double xx = 1, xy = 0, x0 = 0;
    double yx = 0, yy = 1, y0 = 0;

    PagePoint operator()(double x, double y) const { return {xx * x + xy * y + x0, yx * x + yy * y + y0}; }
    // The map back: from the page to the view (the map must not flatten the view).
    ViewToPage Inverse() const {
        const double det = xx * yy - xy * yx;
        const double ixx = yy / det, ixy = -xy / det, iyx = -yx / det, iyy = xx / det;
        return {ixx, ixy, -(ixx * x0 + ixy * y0), iyx, iyy, -(iyx * x0 + iyy * y0)};
    }

    // The view is the page.
    static ViewToPage Identity() { return {}; }
    // The view is the page turned a quarter counter-clockwise (GreyImage::AssignQuarterTurn):
    // its rows run up the page from the bottom, its y runs right.
    static ViewToPage QuarterTurn(int pageHeight) { return {0, 1, 0, -1, 0, static_cast<double>(pageHeight)}; }
    // The view is the part of the page whose top left corner is (left, top), shown `scale`
    // view pixels to a page pixel.
    static ViewToPage Window(double left, double top, double scale = 1) {
        return {1 / scale, 0, left, 0, 1 / scale, top};
    }
    // The view shows the page turned clockwise by the angle whose cosine and sine are given,
    // about the page point (cx, cy), which the view shows at (vx, vy).
    static ViewToPage Rotation(double cosine, double sine, double cx, double cy, double vx, double vy) {
        return {cosine, sine, cx - vx * cosine - vy * sine, -sine, cosine, cy + vx * sine - vy * cosine};
    }
};

}  // namespace sv::vx
