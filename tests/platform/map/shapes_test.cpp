// Geometry objects: rectangle arithmetic, parts editing, measures of polygons with holes, the
// point-in-polygon test with its boundary rule, ellipses.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/map/search.h"
#include "platform/map/shapes.h"
#include "platform/vb/error.h"
#include "support/errors.h"

using namespace gis;

namespace {

using testsupport::errorOf;

Points ring(std::initializer_list<Point> pts) { return Points(pts); }

Polygon squareWithHole(bool holeSameOrientation) {
    Polygon p;
    p.Parts().Add(ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));  // clockwise
    Points hole = ring({{6, 6}, {9, 6}, {9, 9}, {6, 9}, {6, 6}});       // counter-clockwise
    if (holeSameOrientation) hole.Reverse();
    p.Parts().Add(hole);
    return p;
}

}  // namespace

TEST(GeomRectangle, ScaleAboutTheCentreOffsetAndSides) {
    Rectangle r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Center(), Point(20, 40));
    r.ScaleRectangle(0.5);
    EXPECT_EQ(r, Rectangle(15, 30, 25, 50));
    r.Offset(-15, 5);
    EXPECT_EQ(r, Rectangle(0, 35, 10, 55));

    // Sides set one by one are not put in order: an inverted rectangle stays inverted.
    Rectangle inv;
    inv.setLeft(5);
    inv.setRight(1);
    inv.setTop(2);
    inv.setBottom(3);
    EXPECT_FALSE(inv.IsValid());
    EXPECT_EQ(inv.Width(), -4);
    EXPECT_EQ(inv.normalized(), Rectangle(1, 2, 5, 3));
    EXPECT_TRUE(inv.IsPointIn(Point(5, 3)));

    Rectangle u = Rectangle::invalid();
    u.Union(Rectangle(1, 1, 2, 2));
    u.Union(inv);  // ignored
    u.Union(Rectangle(-1, 0, 0, 0));
    EXPECT_EQ(u, Rectangle(-1, 0, 2, 2));
    EXPECT_TRUE(Rectangle(0, 0, 1, 1).Intersects(Rectangle(1, 1, 2, 2)));  // a shared corner
}

TEST(GeomParts, EditingInPlaceAndPositionsOutOfRange) {
    Line line;
    line.Parts().Add(ring({{0, 0}, {3, 4}}));
    line.Parts().Item(0).Add(Point(3, 8));
    line.Parts().Item(0).Insert(0, Point(0, -1));
    EXPECT_DOUBLE_EQ(line.Length(), 1 + 5 + 4);
    line.Reverse();
    EXPECT_EQ(line.Parts().Item(0).Item(0), Point(3, 8));
    EXPECT_EQ(line.Extent(), Rectangle(0, -1, 3, 8));

    EXPECT_EQ(errorOf([&] { line.Parts().Item(1); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { line.Parts().Item(0).Item(-1); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { line.Parts().Item(0).Remove(4); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([] { Line().Extent(); }), vb::err::InvalidProcedureCall);
}

TEST(GeomPolygon, MeasuresWithHolesWhateverTheRingOrientation) {
    for (bool same : {false, true}) {
        SCOPED_TRACE(same);
        const Polygon p = squareWithHole(same);
        EXPECT_DOUBLE_EQ(p.Area(), 100 - 9);
        EXPECT_DOUBLE_EQ(p.Perimeter(), 40 + 12);
        // Centroid: (100·(5,5) − 9·(7.5,7.5)) / 91.
        const Point c = p.Centroid();
        EXPECT_NEAR(c.X(), (500 - 67.5) / 91, 1e-12);
        EXPECT_NEAR(c.Y(), (500 - 67.5) / 91, 1e-12);
    }
    // Far from the origin (map coordinates in metres) the measures keep their precision.
    Polygon far;
    far.Parts().Add(ring({{500000, 4000000}, {500000.5, 4000000}, {500000.5, 4000000.5}, {500000, 4000000.5}}));
    EXPECT_NEAR(far.Area(), 0.25, 1e-9);
    EXPECT_NEAR(far.Centroid().X(), 500000.25, 1e-9);
    // Two separate rings both add area.
    Polygon two;
    two.Parts().Add(ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    two.Parts().Add(ring({{5, 5}, {7, 5}, {7, 7}, {5, 7}}));
    EXPECT_DOUBLE_EQ(two.Area(), 5);
    EXPECT_EQ(errorOf([] { Polygon().Centroid(); }), vb::err::InvalidProcedureCall);
}

TEST(GeomPolygon, PointInPolygonCountsTheOutlineAsInside) {
    const Polygon p = squareWithHole(false);
    struct Case {
        Point pt;
        bool in;
    };
    const Case cases[] = {
        {{5, 5}, true},           // inside
        {{0, 5}, true},           // on an edge
        {{10, 10}, true},         // on a vertex
        {{7, 7}, false},          // in the hole
        {{6, 7}, true},           // on the hole's outline
        {{10 + 1e-12, 3}, true},  // a crossing computed with rounding
        {{10.001, 3}, false},
        {{-1, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pt.X() << "," << c.pt.Y());
        EXPECT_EQ(p.IsPointIn(c.pt), c.in);
    }
    // A traced ring whose vertices were computed as crossings of a slanted cut line.
    Polygon slanted;
    const double t = 1.0 / 3.0;
    slanted.Parts().Add(ring({{0, 0}, {3, 1}, {0, 1}}));
    EXPECT_TRUE(slanted.IsPointIn(Point(3 * t, t)));
    EXPECT_EQ(errorOf([] { Polygon().IsPointIn(Point(0, 0)); }), vb::err::InvalidProcedureCall);

    // In map coordinates of metres: a cut line's crossing with a slanted edge, computed in
    // doubles, lies on the outline; a point a centimetre outside does not.
    Polygon parcel;
    parcel.Parts().Add(ring({{512345.678, 4012345.123}, {512399.001, 4012401.777}, {512300.5, 4012420.25}}));
    const Point a(512345.678, 4012345.123), b(512399.001, 4012401.777);
    const double y = 4012380.0;  // a horizontal cut line
    const Point crossing(a.X() + (y - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y()), y);
    EXPECT_TRUE(parcel.IsPointIn(crossing));
    EXPECT_FALSE(parcel.IsPointIn(Point(crossing.X() + 0.01, y)));
}

TEST(GeomEllipse, BoundsPointInAndOutline) {
    Ellipse e(0, 0, 4, 2);
    EXPECT_EQ(e.Center(), Point(2, 1));
    EXPECT_TRUE(e.IsPointIn(Point(4, 1)));
    EXPECT_TRUE(e.IsPointIn(Point(2, 1.5)));
    EXPECT_FALSE(e.IsPointIn(Point(3.9, 1.9)));
    EXPECT_NEAR(e.Area(), M_PI * 2, 1e-12);
    const Polygon outline = e.toPolygon(360);
    EXPECT_NEAR(outline.Area(), M_PI * 2, 1e-3);
    EXPECT_EQ(Shape(e).Extent(), Rectangle(0, 0, 4, 2));
}

TEST(GeomShape, ExtentFirstPointAndWkt) {
    Line line;
    line.Parts().Add(ring({{1, 2}, {3, 0}}));
    const Shape s(line);
    Point first;
    ASSERT_TRUE(s.firstPoint(first));
    EXPECT_EQ(first, Point(1, 2));
    EXPECT_EQ(s.Extent(), Rectangle(1, 0, 3, 2));
    EXPECT_FALSE(Shape().Extent().IsValid());
    EXPECT_EQ(toWkt(s), QStringLiteral("LINESTRING (1 2, 3 0)"));
    EXPECT_EQ(toWkt(Shape(squareWithHole(true))),
              QStringLiteral("POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0), (6 6, 6 9, 9 9, 9 6, 6 6))"));
    EXPECT_EQ(toWkt(Shape(Rectangle(0, 0, 0, 0))), QStringLiteral("POINT (0 0)"));

    // The type code a highlight picks its symbol by: the codes that layers report.
    const std::pair<Shape, int> types[] = {
        {Shape(Point(1, 1)), 21},       {s, 22}, {Shape(squareWithHole(false)), 23}, {Shape(Rectangle(0, 0, 1, 1)), 23},
        {Shape(Ellipse(0, 0, 2, 1)), 23}, {Shape(Points({{1, 1}})), 24}, {Shape(), 0}};
    for (const auto& [shape, code] : types) EXPECT_EQ(shape.ShapeType(), code) << toWkt(shape).toStdString();
}

TEST(GeomPolygon, ManyRingsNestByTheirBoxes) {
    // A frame (outer ring and hole) around 10,000 islands: depths 0, 1 and 2. Nesting goes through
    // the ring boxes, so this stays quick.
    Polygon p;
    p.Parts().Add(ring({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}));
    p.Parts().Add(ring({{100, 100}, {900, 100}, {900, 900}, {100, 900}}));
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const double x = 150 + i * 7, y = 150 + j * 7;
            p.Parts().Add(ring({{x, y}, {x, y + 0.5}, {x + 0.5, y + 0.5}, {x + 0.5, y}}));
        }
    EXPECT_DOUBLE_EQ(p.Area(), 1000.0 * 1000 - 800.0 * 800 + 10000 * 0.25);
    EXPECT_TRUE(p.IsPointIn(Point(150.25, 150.25)));
    EXPECT_FALSE(p.IsPointIn(Point(149, 149)));
    const QString wkt = toWkt(Shape(p));
    EXPECT_TRUE(wkt.startsWith(QStringLiteral("MULTIPOLYGON (((0 0, 0 1000, 1000 1000, 1000 0, 0 0), (100 100")));
}
