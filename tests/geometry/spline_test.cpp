// Spline smoothing: the basis rows, the samples of the curve (counts, ends, parameters), curves
// that never fold or cross themselves on a table of lines (GEOS's isSimple as the reference), the
// buffers that are not smoothed, and the merge of the samples into the whole theme read back from
// shapefiles that GDAL's ogr2ogr wrote.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <numbers>

#include "core/velmm1.h"
#include "geometry/spline.h"
#include "platform/vb/error.h"
#include "support/errors.h"
#include "support/ogrshape.h"

using geometry::XY;

namespace {

using Basis = void (*)(double&, double&, double&, double&, double&);

struct W {
    double b1, b2, b3, b4;
};
W weights(Basis f, double u) {
    W w{};
    f(u, w.b1, w.b2, w.b3, w.b4);
    return w;
}

XY at(const std::vector<XY>& P, size_t first, const W& w) {
    return {w.b1 * P[first].x + w.b2 * P[first + 1].x + w.b3 * P[first + 2].x + w.b4 * P[first + 3].x,
            w.b1 * P[first].y + w.b2 * P[first + 1].y + w.b3 * P[first + 2].y + w.b4 * P[first + 3].y};
}

std::vector<XY> polyline(std::initializer_list<XY> pts) { return pts; }

// GEOS's view of the samples as one line string.
class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    // 1 simple, 0 not, 2 GEOS failed.
    int isSimple(const std::vector<XY>& pts) const {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(pts.size()), 2);
        for (size_t i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(h_, seq, static_cast<unsigned>(i), pts[i].x, pts[i].y);
        GEOSGeometry* g = GEOSGeom_createLineString_r(h_, seq);
        const char simple = GEOSisSimple_r(h_, g);
        GEOSGeom_destroy_r(h_, g);
        return simple;
    }

private:
    GEOSContextHandle_t h_;
};

std::vector<XY> smooth(const std::vector<XY>& line) {
    return geometry::SplineSamples(geometry::ControlPoints(line));
}

void fillBuffer(VELMM1& m1, const std::vector<XY>& entries, int32_t capacity = 1000) {
    m1.VertexCapacity = capacity;
    m1.VertexX.ReDim(0, capacity);
    m1.VertexY.ReDim(0, capacity);
    for (size_t i = 0; i < entries.size(); ++i) {
        m1.VertexX(int64_t(i)) = entries[i].x;
        m1.VertexY(int64_t(i)) = entries[i].y;
    }
    m1.VertexCount = static_cast<int32_t>(entries.size());
}

const XY FM{FeatureMarkX, 0}, PM{PartMarkX, 0};

}  // namespace

// Each row sums to 1; the end spans start on their first control point and the reversed rows are
// the rows of the other end read backwards.
TEST(SplineBasis, RowsSumToOneAndReverse) {
    for (Basis f : {geometry::Spl1, geometry::Spl2, geometry::Spl3, geometry::Spl4, geometry::Spl5})
        for (double u : {0.0, 0.05, 0.25, 0.5, 0.95, 1.0}) {
            const W w = weights(f, u);
            EXPECT_NEAR(w.b1 + w.b2 + w.b3 + w.b4, 1.0, 1e-15) << u;
        }
    for (double u : {0.0, 0.3, 1.0}) {
        const W s2 = weights(geometry::Spl2, u), s4 = weights(geometry::Spl4, u);
        EXPECT_EQ((std::array{s4.b1, s4.b2, s4.b3, s4.b4}), (std::array{s2.b4, s2.b3, s2.b2, s2.b1}));
        const W s1 = weights(geometry::Spl1, u), s5 = weights(geometry::Spl5, u);
        EXPECT_EQ((std::array{s5.b1, s5.b2, s5.b3, s5.b4}), (std::array{s1.b4, s1.b3, s1.b2, s1.b1}));
    }
    const W first = weights(geometry::Spl1, 0);
    EXPECT_EQ((std::array{first.b1, first.b2, first.b3, first.b4}), (std::array{1.0, 0.0, 0.0, 0.0}));
    // Neighbouring spans meet: the end of one span is the start of the next.
    const W inner0 = weights(geometry::Spl3, 0), inner1 = weights(geometry::Spl3, 1);
    EXPECT_NEAR(inner0.b1, 1.0 / 6, 1e-15);
    EXPECT_NEAR(inner0.b2, 2.0 / 3, 1e-15);
    EXPECT_NEAR(inner1.b4, 1.0 / 6, 1e-15);
    double b1 = 1, b2 = 2, b3 = 3, b4 = 4;
    geometry::Conv(b1, b2, b3, b4);
    EXPECT_EQ((std::array{b1, b2, b3, b4}), (std::array{4.0, 3.0, 2.0, 1.0}));
}

// Counts by vertex count, the control points of short lines, the first and last sample on the line's
// ends, and every sample on the curve at its span's parameter.
TEST(SplineSamples, CountsEndsAndParameters) {
    struct Case {
        int vertices, control, samples;
    } cases[] = {{3, 7, 85}, {4, 7, 85}, {5, 9, 127}, {6, 11, 169}, {7, 7, 85}, {8, 8, 106}, {12, 12, 190}};
    for (const Case& c : cases) {
        std::vector<XY> line;
        for (int i = 0; i < c.vertices; ++i) line.push_back({100.0 * i, 50.0 * std::sin(i * 1.3) + 7});
        const std::vector<XY> P = geometry::ControlPoints(line);
        ASSERT_EQ(static_cast<int>(P.size()), c.control) << c.vertices;
        const std::vector<XY> s = geometry::SplineSamples(P);
        ASSERT_EQ(static_cast<int>(s.size()), c.samples) << c.vertices;
        EXPECT_EQ(s.front(), line.front()) << c.vertices;
        EXPECT_EQ(s.back(), line.back()) << c.vertices;

        // Span i (1-based) holds samples 21 (i - 1) .. 21 (i - 1) + 20; the rising spans at u = k / 20,
        // the two last spans at u = 1 - k / 20 with their reversed rows.
        const int d = c.control;
        for (int i = 1; i <= d - 3; ++i) {
            Basis f = i == 1 ? geometry::Spl1 : i == 2 ? geometry::Spl2 : geometry::Spl3;
            if (i == d - 4) f = geometry::Spl4;
            if (i == d - 3) f = geometry::Spl5;
            for (int k = 0; k <= 20; ++k) {
                const double u = i >= d - 4 ? (20 - k) * 0.05 : k * 0.05;
                const XY want = at(P, size_t(i - 1), weights(f, u));
                const XY got = s[size_t(21 * (i - 1) + k)];
                EXPECT_NEAR(got.x, want.x, 1e-9) << "vertices " << c.vertices << " span " << i << " k " << k;
                EXPECT_NEAR(got.y, want.y, 1e-9) << "vertices " << c.vertices << " span " << i << " k " << k;
            }
        }
    }
    // Three vertices: each leg in thirds.
    const std::vector<XY> P = geometry::ControlPoints(polyline({{0, 0}, {30, 0}, {30, 60}}));
    EXPECT_EQ(P, polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 20}, {30, 40}, {30, 60}}));
    // Four to six: the midpoint of each leg.
    EXPECT_EQ(geometry::ControlPoints(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}})),
              polyline({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}}));
}

// The curve of every line of the table is a simple line string (GEOS), and along a straight line
// the samples never step back. Sampling the last but one span from u = 1.01 would start it short of
// the point where the span before ended and turn the curve back on itself there.
TEST(SplineSamples, NeverFoldsOrCrossesItself) {
    Geos geos;
    std::vector<std::vector<XY>> table = {
        polyline({{0, 0}, {10, 0}, {20, 0}}),                                     // straight, 3
        polyline({{5, 5}, {15, 15}, {25, 25}, {35, 35}, {45, 45}, {55, 55}}),     // straight, 6
        polyline({{0, 0}, {100, 0}, {100, 100}}),                                 // right angle
        polyline({{0, 0}, {10, 20}, {20, 0}, {30, 20}, {40, 0}, {50, 20}, {60, 0}, {70, 20}}),  // zigzag
        polyline({{0, 0}, {100, 0}, {100, 10}, {0, 10}}),                         // hairpin
        polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}),                   // almost closed
        polyline({{500000, 3800000}, {500100, 3800020}, {500180, 3800100}, {500170, 3800220},
                  {500090, 3800300}, {499950, 3800310}, {499900, 3800200}}),      // survey coordinates
    };
    // A spiral of 40 vertices.
    std::vector<XY> spiral;
    for (int i = 0; i < 40; ++i) {
        const double a = i * 0.5, r = 10 + 4 * i;
        spiral.push_back({r * std::cos(a), r * std::sin(a)});
    }
    table.push_back(spiral);
    // A long meander.
    std::vector<XY> meander;
    for (int i = 0; i < 200; ++i) meander.push_back({i * 3.0, 40 * std::sin(i * 0.21) + 10 * std::cos(i * 0.9)});
    table.push_back(meander);

    for (size_t t = 0; t < table.size(); ++t) {
        const std::vector<XY> s = smooth(table[t]);
        EXPECT_EQ(geos.isSimple(s), 1) << "line " << t;
    }
    // Straight lines: the distance from the start only grows.
    for (size_t t : {0u, 1u}) {
        const std::vector<XY> s = smooth(table[t]);
        for (size_t i = 1; i < s.size(); ++i) {
            const double before = std::hypot(s[i - 1].x - s[0].x, s[i - 1].y - s[0].y);
            const double now = std::hypot(s[i].x - s[0].x, s[i].y - s[0].y);
            EXPECT_GE(now, before) << "line " << t << " sample " << i;
        }
    }
    // The fault the reversed spans avoid: their row at u = 1.01 lies behind the joint.
    const std::vector<XY> P = geometry::ControlPoints(table[0]);
    const XY joint = at(P, 1, weights(geometry::Spl2, 1.0));
    const XY early = at(P, 2, weights(geometry::Spl4, 1.01));
    EXPECT_LT(early.x, joint.x);
}

// Several features, several parts, a line of one or two vertices (no span, and a single point is no
// line): no curve, RingList as it was.
TEST(SplineInput, RefusesWhatIsNotOneLine) {
    VELMM1 m1;
    m1.RingX.ReDim(0, 1);
    m1.RingY.ReDim(0, 1);
    m1.RingX(0) = 42;
    m1.RingCount = 7;
    const std::vector<std::vector<XY>> refused = {
        {},
        {{1, 1}, {2, 2}, {3, 1}, FM, {5, 5}, {6, 6}, {7, 5}},
        {{1, 1}, {2, 2}, {3, 1}, PM, {5, 5}, {6, 6}, {7, 5}},
        {{1, 1}},
        {{1, 1}, {2, 3}},
    };
    for (const auto& buffer : refused) {
        fillBuffer(m1, buffer);
        EXPECT_TRUE(geometry::SplineInput(m1).empty()) << buffer.size();
        EXPECT_FALSE(geometry::SPL_SUB(m1)) << buffer.size();
        EXPECT_EQ(m1.RingX(0), 42);
        EXPECT_EQ(m1.RingCount, 7);
    }
    // A line of three: its samples and a FeatureMark.
    fillBuffer(m1, {{1, 1}, {2, 2}, {3, 1}});
    ASSERT_TRUE(geometry::SPL_SUB(m1));
    EXPECT_EQ(m1.RingCount, 86);
    EXPECT_EQ(m1.RingX(0), 1);
    EXPECT_EQ(m1.RingX(84), 3);
    EXPECT_EQ(m1.RingX(85), FeatureMarkX);
    EXPECT_EQ(m1.RingY(85), 0);
}

// ---- the merge into the theme

namespace {

bool haveOgr() { return !QStandardPaths::findExecutable("ogr2ogr").isEmpty(); }

// A line shapefile of the WKT geometries (an empty text gives a record without shape).
QString lineShapefile(const QTemporaryDir& dir, const QString& base, const QStringList& wkts) {
    QByteArray csv = "WKT,NAME\n";
    for (int i = 0; i < wkts.size(); ++i) csv += QStringLiteral("\"%1\",N%2\n").arg(wkts[i]).arg(i + 1).toUtf8();
    const QString shp = dir.filePath(base + ".shp");
    EXPECT_TRUE(vtest::ogrShapefile(shp, csv, {"-nlt", "MULTILINESTRING"}));
    return shp;
}

std::vector<XY> bufferEntries(const VELMM1& m1) {
    std::vector<XY> out;
    for (int32_t i = 0; i < m1.VertexCount; ++i) out.push_back({m1.VertexX(i), m1.VertexY(i)});
    return out;
}

}  // namespace

// The samples stand in the place of the record; the other records come back as they are (parts,
// records without shape); the buffer ends with (0, 0) after its entries.
TEST(SplineMerge, SamplesReplaceTheRecord) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    QTemporaryDir dir;
    const QString shp = lineShapefile(dir, "roads",
                                      {"MULTILINESTRING((1 1,2 2,3 1))", "MULTILINESTRING((10 10,20 20),(30 30,40 40))",
                                       "", "MULTILINESTRING((5 5,6 6,7 5))"});
    VELMM1 m1;
    fillBuffer(m1, {});
    const std::vector<XY> samples = {{1, 1}, {1.5, 1.4}, {3, 1}};
    struct Case {
        int32_t record;
        std::vector<XY> want;
    } cases[] = {
        {1, {{1, 1}, {1.5, 1.4}, {3, 1}, FM, {10, 10}, {20, 20}, PM, {30, 30}, {40, 40}, FM, PM, FM, {5, 5}, {6, 6}, {7, 5}}},
        {4, {{1, 1}, {2, 2}, {3, 1}, FM, {10, 10}, {20, 20}, PM, {30, 30}, {40, 40}, FM, PM, FM, {1, 1}, {1.5, 1.4}, {3, 1}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(geometry::MergeSamples(m1, vb::Io::disk(), shp, c.record, samples), geometry::SplineRefusal::None);
        EXPECT_EQ(bufferEntries(m1), c.want) << c.record;
        EXPECT_EQ(m1.VertexX(m1.VertexCount), 0);
        EXPECT_EQ(m1.VertexY(m1.VertexCount), 0);
    }
    // A record the theme does not have changes nothing.
    fillBuffer(m1, {{1, 1}, {2, 2}, {3, 1}});
    for (int32_t record : {0, 5, -1})
        EXPECT_EQ(geometry::MergeSamples(m1, vb::Io::disk(), shp, record, samples), geometry::SplineRefusal::NoRecord);
    EXPECT_EQ(bufferEntries(m1), polyline({{1, 1}, {2, 2}, {3, 1}}));
    // A theme larger than the buffer: the subscript error, the buffer as it was.
    fillBuffer(m1, {{1, 1}, {2, 2}, {3, 1}}, 10);
    EXPECT_EQ(testsupport::errorOf([&] { geometry::MergeSamples(m1, vb::Io::disk(), shp, 1, samples); }),
              vb::err::SubscriptOutOfRange);
    EXPECT_EQ(bufferEntries(m1), polyline({{1, 1}, {2, 2}, {3, 1}}));
}

// The writer takes the buffer up to VertexCount: a vertex at (0, 0) is merged like any other. A
// vertex equal to a mark would be read as the mark: not merged.
TEST(SplineMerge, AVertexAtTheOriginIsMergedAndAMarkIsRefused) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    QTemporaryDir dir;
    const QString shp =
        lineShapefile(dir, "axes", {"MULTILINESTRING((1 1,2 2,3 1))", "MULTILINESTRING((-5 0,0 0,5 0))"});
    VELMM1 m1;
    fillBuffer(m1, {{1, 1}, {2, 2}, {3, 1}});
    EXPECT_EQ(geometry::MergeSamples(m1, vb::Io::disk(), shp, 1, {{1, 1}, {3, 1}}), geometry::SplineRefusal::None);
    EXPECT_EQ(bufferEntries(m1), (std::vector<XY>{{1, 1}, {3, 1}, FM, {-5, 0}, {0, 0}, {5, 0}}));
    const QString marked =
        lineShapefile(dir, "marked", {"MULTILINESTRING((1 1,2 2,3 1))", "MULTILINESTRING((0 5,88888888 0,5 5))"});
    fillBuffer(m1, {{1, 1}, {2, 2}, {3, 1}});
    EXPECT_EQ(geometry::MergeSamples(m1, vb::Io::disk(), marked, 1, {{1, 1}, {3, 1}}), geometry::SplineRefusal::MarkVertex);
    EXPECT_EQ(bufferEntries(m1), polyline({{1, 1}, {2, 2}, {3, 1}}));
}
