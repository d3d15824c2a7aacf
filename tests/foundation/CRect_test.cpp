/*
 * Checks the whole-number rectangle CRect and the floating-point CPoint: measuring, overlap,
 * clipping, and mapping positions on a turned, flipped or skewed image back. SetRect and Inflate
 * keep edges in whatever order they come out, so a rectangle may be inverted, and the tests fix
 * which methods sort the edges first and which compare them as they are. Fractions are rounded and
 * results out of range raise SvError, which the helper R passes on to its caller.
 */
#include "foundation/CPoint.h"
#include "foundation/CRect.h"

#include "foundation/SvError.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace sv {
namespace {

CRect R(double l, double t, double r, double b) {
    CRect rc;
    rc.SetRect(l, t, r, b);
    return rc;
}

// Compares the stored edges without sorting them, so an inverted result must be expected as
// inverted.
void ExpectEdges(const CRect& rc, int l, int t, int r, int b) {
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

CPoint P(double x, double y) {
    CPoint p;
    p.x = x;
    p.y = y;
    return p;
}

// The unset state is -1 on all four edges, yet the centre reads (0, 0), not (-1, -1).
TEST(CRectTest, NewRectangleIsEmptyAndMeasuresZero) {
    CRect rc;
    ExpectEdges(rc, -1, -1, -1, -1);
    EXPECT_TRUE(rc.IsEmpty());
    EXPECT_EQ(rc.w(), 0);
    EXPECT_EQ(rc.h(), 0);
    EXPECT_EQ(rc.area(), 0);
    EXPECT_EQ(rc.ch(), 0);
    EXPECT_EQ(rc.cv(), 0);
    EXPECT_TRUE(rc.center().isEqual(P(0, 0)));
    EXPECT_EQ(rc.pStart, nullptr);
}

TEST(CRectTest, EmptinessNeedsBothExtentsCollapsed) {
    const CRect line = R(0, 0, 10, 0);
    EXPECT_FALSE(line.IsEmpty());
    EXPECT_EQ(line.w(), 10);
    EXPECT_EQ(line.h(), 0);
    EXPECT_FALSE(R(0, 0, 0, 10).IsEmpty());
    EXPECT_TRUE(R(5, 5, 3, 3).IsEmpty());

    const CRect box = R(0, 0, 10, 20);
    EXPECT_EQ(box.area(), 200);
    EXPECT_EQ(box.ch(), 5);
    EXPECT_EQ(box.cv(), 10);
    EXPECT_TRUE(box.center().isEqual(P(5, 10)));
}

TEST(CRectTest, IntersectionCountsTouchingEdges) {
    struct Case {
        CRect a, b;
        bool expected;
    };
    const std::vector<Case> cases = {
        {R(0, 0, 10, 10), R(10, 10, 20, 20), true},  // shared corner
        {R(0, 0, 10, 10), R(11, 0, 20, 10), false},
        {R(0, 0, 10, 10), R(2, 2, 3, 3), true},
        {R(0, 0, 10, 10), R(0, 11, 10, 20), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.IsIntersect(c.b), c.expected) << c.a.ToString(false) << " " << c.b.ToString(false);
        EXPECT_EQ(c.b.IsIntersect(c.a), c.expected);
    }

    CRect shrunk = R(0, 0, 8, 8);
    // Each edge moves in by 5: left and top go from 0 to 5, right and bottom from 8 to 3, so they
    // pass each other.
    shrunk.Inflate(-5);
    ExpectEdges(shrunk, 5, 5, 3, 3);
    EXPECT_TRUE(shrunk.IsEmpty());
    // Inverted edges are compared as they are: a point inside the normalised
    // rectangle misses, a rectangle spanning its edges hits.
    EXPECT_FALSE(shrunk.IsIntersect(R(4, 4, 4, 4)));
    // Left 5 reaches the other's right 5 and right 3 its left 3, so this hits. The point at 4
    // fails because the left edge 5 lies beyond it.
    EXPECT_TRUE(shrunk.IsIntersect(R(3, 3, 5, 5)));

    CRect a = R(0, 0, 10, 10);
    // Takes the larger left and top and the smaller right and bottom: 5, 0, 10 and 6.
    a.Intersect(R(5, -5, 20, 6));
    ExpectEdges(a, 5, 0, 10, 6);
    CRect d = R(0, 0, 10, 10);
    d.Intersect(R(20, 20, 30, 30));
    ExpectEdges(d, 20, 20, 10, 10);  // disjoint: inverted result
}

// All four edges must lie strictly inside, so a shared left edge is enough to fail and a rectangle
// does not encompass itself.
TEST(CRectTest, EncompassIsStrict) {
    const CRect outer = R(0, 0, 10, 10);
    EXPECT_FALSE(outer.IsEncompass(outer));
    EXPECT_TRUE(outer.IsEncompass(R(1, 1, 9, 9)));
    EXPECT_FALSE(outer.IsEncompass(R(0, 1, 9, 9)));
    EXPECT_FALSE(outer.IsEncompass(CRect()));
}

// The query changes the rectangle: its edges are sorted in place, so it cannot be asked of a const
// one. Points on the edges count as inside, but an empty rectangle does not even contain its own
// corner.
TEST(CRectTest, PointInRectNormalisesFirst) {
    CRect rc = R(10, 0, 0, 10);
    EXPECT_TRUE(rc.PointInRect(10, 10));
    ExpectEdges(rc, 0, 0, 10, 10);
    EXPECT_TRUE(rc.PointInRect(0, 0));
    EXPECT_FALSE(rc.PointInRect(10.5, 5));
    CRect empty;
    EXPECT_FALSE(empty.PointInRect(-1, -1));
}

// The long form counts both end pixels: from 10 to 0 is w:11 and from 5 to 5 is w:1, where w()
// gives the plain difference. The edges are printed as stored, unsorted.
TEST(CRectTest, ToStringForms) {
    EXPECT_EQ(R(5, 6, 5, 6).ToString(true), "5:6  w:1 h:1");
    EXPECT_EQ(CRect().ToString(false), "-1:-1--1:-1");
    EXPECT_EQ(R(10, 20, 0, 25).ToString(true), "10:20  w:11 h:6");
    EXPECT_EQ(R(1, 2, 3, 4).ToString(false), "1:2-3:4");
}

TEST(CRectTest, ClipAndClipR) {
    CRect rc = R(-5, 60, 120, 10);
    // The edges are sorted to -5,10,120,60 before they are limited to 0..100 and 0..50.
    rc.clip(100, 50);
    ExpectEdges(rc, 0, 10, 100, 50);

    CRect r2 = R(0, 0, 100, 100);
    r2.clipR(10, 20, 30, 40);
    ExpectEdges(r2, 10, 20, 30, 40);
    CRect r3 = R(50, 50, 60, 60);
    // A rectangle wholly outside the bounds collapses onto their nearest corner.
    r3.clipR(0, 0, 10, 10);
    ExpectEdges(r3, 10, 10, 10, 10);
}

TEST(CRectTest, SettersJoinOffsetAndCopy) {
    CRect rc;
    rc.SetRectWH(10, 20, 5, 6);
    ExpectEdges(rc, 10, 20, 15, 26);
    rc.SetRect(2.5, 3.5, -2.5, 0.5);  // halves to the even neighbour
    ExpectEdges(rc, 2, 4, -2, 0);
    // Left 2 - 1 and right -2 + 1, top 4 - 2 and bottom 0 + 2: the inverted edges are moved
    // without being sorted.
    rc.InflateXY(1, 2);
    ExpectEdges(rc, 1, 2, -1, 2);
    rc.SetEmpty();
    ExpectEdges(rc, -1, -1, -1, -1);

    CRect j = R(0, 0, 10, 10);
    j.Join(R(5, -5, 20, 5));
    ExpectEdges(j, 0, -5, 20, 10);
    CRect e;
    e.Join(R(3, 3, 4, 4));  // no emptiness test: the empty edges take part
    ExpectEdges(e, -1, -1, 4, 4);

    // Unrelated to CRect on purpose: SetFromObj needs only members with these four names.
    struct Foreign {
        double left, top, right, bottom;
    };
    CRect f;
    f.SetFromObj(Foreign{1, 2, 3, 4});
    ExpectEdges(f, 1, 2, 3, 4);

    CRect o = R(1, 1, 2, 2);
    o.offset(10, -1);
    ExpectEdges(o, 11, 0, 12, 1);

    CRect src = R(1, 2, 3, 4);
    src.Name = "n";
    src.sMsg = "m";
    src.sMsg1 = "m1";
    src.int1 = 7;
    src.lng5 = 9;
    // One pointer is set on the source and the other on the target, so the checks would notice a
    // reference that was copied as well as one that was cleared.
    src.pStart = std::make_shared<CPoint>();
    CRect dst;
    auto keep = std::make_shared<CPoint>();
    dst.pEnd = keep;
    dst.Copy(src);
    ExpectEdges(dst, 1, 2, 3, 4);
    EXPECT_EQ(dst.Name, "n");
    EXPECT_EQ(dst.sMsg1, "m1");
    EXPECT_EQ(dst.int1, 7);
    EXPECT_EQ(dst.lng5, 9);
    EXPECT_EQ(dst.pStart, nullptr);  // references stay as they were
    EXPECT_EQ(dst.pEnd, keep);
}

TEST(CRectTest, BackTransforms) {
    // Pages taller than 32,767 pixels (long scans at high resolution) map back too.
    const struct {
        bool rotate;
        int h;
        int l, t, r, b;
    } cases[] = {
        {true, 100, 20, 70, 40, 90},
        {true, 40000, 20, 39970, 40, 39990},
        {false, 100, 10, 60, 30, 80},
        {false, 40000, 10, 39960, 30, 39980},
    };
    for (const auto& c : cases) {
        CRect rc = R(10, 20, 30, 40);
        // With a height of 100, turning back gives left 20 and right 40 from the old top and
        // bottom, top 100 - 30 = 70 and bottom 100 - 10 = 90. The flip keeps left and right and
        // gives top 100 - 40 = 60 and bottom 100 - 20 = 80.
        if (c.rotate) {
            rc.RotateRightBack(0, c.h);
        } else {
            rc.FlipHorzBack(c.h);
        }
        SCOPED_TRACE(c.h);
        ExpectEdges(rc, c.l, c.t, c.r, c.b);
    }
}

// The edges change together or not at all: left could have moved to -1, but stays 0 because right
// has no room to grow.
TEST(CRectTest, OverflowIsRaisedAndLeavesEdges) {
    CRect rc = R(0, 0, INT_MAX, 10);
    EXPECT_THROW(rc.Inflate(1), SvError);
    ExpectEdges(rc, 0, 0, INT_MAX, 10);
    EXPECT_THROW(rc.SetRect(0, 0, 3e9, 0), SvError);
    ExpectEdges(rc, 0, 0, INT_MAX, 10);
    EXPECT_THROW(R(INT_MIN, 0, INT_MAX, 1).w(), SvError);
    // The area is a double, so 1e10 fits although it is beyond the range of an int.
    EXPECT_DOUBLE_EQ(R(0, 0, 100000, 100000).area(), 1e10);
}

TEST(CPointTest, BasicsAndDistance) {
    CPoint p = P(1, 2);
    CPoint q;
    q.CopyFrom(p);
    EXPECT_TRUE(q.isEqual(p));
    q.offset(3, 4);
    EXPECT_TRUE(q.isEqual(P(4, 6)));
    EXPECT_DOUBLE_EQ(p.dist(q), 5.0);
}

TEST(CPointTest, SkewBackTransforms) {
    CPoint p = P(12.5, 40);
    // With an angle of 0 the point must come back unchanged.
    p.SkewBack(0, 200, 300);
    EXPECT_NEAR(p.x, 12.5, 1e-9);
    EXPECT_NEAR(p.y, 40, 1e-9);

    // Rotation by -90 degrees after removing the shift of the turned image's box (50, 0).
    CPoint t = P(10, 20);
    // Taking off the shift gives (10 - 50, 20 - 0) = (-40, 20), which the turn maps to (20, 40).
    t.SkewBackSinCos(100, 50, 1.0, 0.0);
    EXPECT_NEAR(t.x, 20, 1e-9);
    EXPECT_NEAR(t.y, 40, 1e-9);

    CPoint m = P(1, 0);
    m.SkewBackMinus45(0);
    EXPECT_NEAR(m.x, 0.7071, 1e-4);
    EXPECT_NEAR(m.y, 0.7071, 1e-4);
}

// Points on a corner or an edge are outside, and three corners on one line enclose nothing, not
// even a point between them.
TEST(CPointTest, PointInTriangleIsStrict) {
    const CPoint a = P(0, 0), b = P(10, 0), c = P(0, 10);
    EXPECT_TRUE(P(2, 2).PointInTriangle(a, b, c));
    EXPECT_TRUE(P(2, 2).PointInTriangle(c, b, a));  // orientation does not matter
    EXPECT_FALSE(P(0, 0).PointInTriangle(a, b, c));  // corner
    EXPECT_FALSE(P(5, 0).PointInTriangle(a, b, c));  // edge
    EXPECT_FALSE(P(8, 8).PointInTriangle(a, b, c));
    EXPECT_FALSE(P(1, 1).PointInTriangle(a, P(5, 5), P(10, 10)));  // collinear corners
}

}  // namespace
}  // namespace sv
