// The geometry of the split, cut and donut operations, against GEOS as the reference where one
// exists: split pieces tile the polygon, cut lines are GEOS's difference, cut polygons its area
// difference; the theme read whatever program wrote it, and the frame that puts pieces back.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "core/velmm1.h"
#include "geometry/cut.h"
#include "geometry/donut.h"
#include "geometry/network.h"
#include "geometry/polybuild.h"
#include "geometry/rings.h"
#include "geometry/shapeinput.h"
#include "geometry/split.h"
#include "geometry/splitframe.h"
#include "geometry/splitgeos.h"
#include "platform/vb/error.h"
#include "support/ogrshape.h"

using namespace geometry;

namespace {

Feature poly(std::initializer_list<Part> rings) { return Feature{std::vector<Part>(rings)}; }
Feature line(Part p) { return Feature{{std::move(p)}}; }

const Part kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};  // clockwise

double areaOf(const Feature& f) { return geos::areaOf(geos::area(f).get()); }

// A polygon built the way a reader of the format builds it: the first ring the shell, the others
// holes; valid by GEOS only when the rings truly nest so.
bool validAsWritten(const Feature& f) {
    auto ring = [](const Part& p) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(geos::handle(), static_cast<unsigned>(p.size()), 2);
        for (size_t i = 0; i < p.size(); ++i) GEOSCoordSeq_setXY_r(geos::handle(), s, unsigned(i), p[i].x, p[i].y);
        return GEOSGeom_createLinearRing_r(geos::handle(), s);
    };
    std::vector<GEOSGeometry*> holes;
    for (size_t i = 1; i < f.parts.size(); ++i) holes.push_back(ring(f.parts[i]));
    geos::Geom g(GEOSGeom_createPolygon_r(geos::handle(), ring(f.parts[0]), holes.data(), unsigned(holes.size())));
    return GEOSisValid_r(geos::handle(), g.get()) == 1;
}

bool isClosed(const Part& p) { return p.size() >= 4 && p.front() == p.back(); }

// ---- polygon split

struct PolySplitCase {
    const char* name;
    Feature polygon;
    Part cut;
    bool closed;
    size_t pieces;
    double extraArea;  // the ring's area outside the polygon, with a closed cut
};

class PolygonSplit : public ::testing::TestWithParam<PolySplitCase> {};

// The features and the drawn shape built into faces as the map window builds them (the drivers'
// preparation and ring tracing): RingList read as features.
Features builtFaces(const Features& features, const Part& drawn) {
    VELMM1 m1;
    m1.VertexCapacity = DefaultVertexCapacity;
    loadSplitNetwork(m1, features, drawn);
    cleaning::PrepareBuild(m1, [&] { geometry::cleaning::DropDuplicateFeatures(m1); });
    cleaning::TraceRings(m1);
    return featuresFromMarks(m1.RingX.data(), m1.RingY.data(), m1.RingCount);
}

// The split as the map window runs it, without the window: the feature and the drawn shape built
// into faces by the polygon building, the faces made into the feature's pieces and the added area.
Features splitByBuilding(const Feature& polygon, const Part& cut, bool closed) {
    SplitFaces f = splitFaces(builtFaces({polygon}, cut), {polygon}, cut, closed);
    Features all = f.pieces.at(0);
    all.insert(all.end(), f.added.begin(), f.added.end());
    return all;
}

TEST_P(PolygonSplit, PiecesAreValidAndTileThePolygon) {
    const PolySplitCase& c = GetParam();
    const Features pieces = splitByBuilding(c.polygon, c.cut, c.closed);
    ASSERT_EQ(pieces.size(), c.pieces);
    double sum = 0;
    for (const Feature& p : pieces) {
        EXPECT_TRUE(validAsWritten(p));
        EXPECT_TRUE(isClosed(p.parts[0]));
        EXPECT_FALSE(geos::isCounterClockwise(p.parts[0])) << "outer rings run clockwise";
        for (size_t h = 1; h < p.parts.size(); ++h) EXPECT_TRUE(geos::isCounterClockwise(p.parts[h])) << "holes";
        sum += areaOf(p);
    }
    EXPECT_NEAR(sum, areaOf(c.polygon) + c.extraArea, 1e-9 * std::max(1.0, sum));
    // No two pieces overlap.
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            geos::Geom both(GEOSIntersection_r(geos::handle(), geos::area(pieces[i]).get(), geos::area(pieces[j]).get()));
            EXPECT_NEAR(geos::areaOf(both.get()), 0, 1e-9);
        }
}

const Part kL = {{0, 0}, {0, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 0}, {0, 0}};
const Part kHole = {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonSplit,
    ::testing::Values(
        PolySplitCase{"SquareAcross", poly({kSquare}), {{-5, 5}, {15, 5}}, false, 2, 0},
        PolySplitCase{"SquareDiagonalThroughCorners", poly({kSquare}), {{-1, -1}, {11, 11}}, false, 2, 0},
        // Snapped to two corners, the line has no point of its own and still divides the square.
        PolySplitCase{"LineSnappedToTwoCorners", poly({kSquare}), {{0, 10}, {10, 0}}, false, 2, 0},
        // A line that enters and leaves the L twice cuts off both arms.
        PolySplitCase{"LShapeTwice", poly({kL}), {{5, 35}, {5, -5}, {20, -5}, {20, 15}}, false, 3, 0},
        // Through the hole: the hole stays a hole, split in two with the polygon.
        PolySplitCase{"ThroughAHole", poly({kSquare, kHole}), {{-1, 5}, {11, 5}}, false, 2, 0},
        PolySplitCase{"LineMisses", poly({kSquare}), {{20, 0}, {20, 10}}, false, 1, 0},
        // The hole's own face is no piece: the feature stays whole, its hole a hole.
        PolySplitCase{"LineMissesAHoledPolygon", poly({kSquare, kHole}), {{20, 0}, {20, 10}}, false, 1, 0},
        // A ring inside: the piece around it has it as a hole, so the pieces do not overlap.
        PolySplitCase{"RingInside", poly({kSquare}), {{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}, true, 2, 0},
        // A loop the drawn line makes outside the polygon is no piece.
        PolySplitCase{"LineLoopsOutside", poly({kSquare}), {{-5, 5}, {15, 5}, {15, 8}, {12, 8}, {12, 2}}, false, 2, 0},
        PolySplitCase{"DangleInside", poly({kSquare}), {{-5, 5}, {5, 5}}, false, 1, 0},
        // A rectangle over a corner: the corner, the rest and the rectangle's part outside.
        PolySplitCase{"RectangleOverCorner", poly({kSquare}), {{5, 15}, {15, 15}, {15, 5}, {5, 5}, {5, 15}}, true, 3, 75},
        // Coordinates of a survey plane with a vertex on Y = 0 (the in-band marks' Y).
        PolySplitCase{"LargeCoordinatesOnYZero",
                      poly({{{-20000.5, 0}, {-20000.5, 300}, {-19700.25, 300}, {-19700.25, 0}, {-20000.5, 0}}}),
                      {{-20100, 150.125}, {-19600, 150.125}}, false, 2, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Several features in one build: each face goes back to the feature it lies in, a face shared by
// two overlapping features to both, so each feature's pieces tile it.
TEST(PolygonSplit, FacesGoBackToTheirOwnFeatures) {
    const Feature left = poly({kSquare});
    const Feature right = poly({{{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}}});
    const Feature over = poly({{{5, 2}, {5, 8}, {15, 8}, {15, 2}, {5, 2}}});
    const Part cut = {{-5, 5}, {35, 5}};
    const SplitFaces f = splitFaces(builtFaces({left, right, over}, cut), {left, right, over}, cut, false);
    ASSERT_EQ(f.pieces.size(), 3u);
    const Feature* features[] = {&left, &right, &over};
    const size_t counts[] = {4, 2, 4};  // the overlap with `over` divides the left square's halves
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(f.pieces[k].size(), counts[k]) << k;
        double sum = 0;
        for (const Feature& p : f.pieces[k]) sum += areaOf(p);
        EXPECT_NEAR(sum, areaOf(*features[k]), 1e-9) << k;
    }
    EXPECT_TRUE(f.added.empty());
}

// ---- line split

TEST(LineSplit, EachCrossingEndsOnePieceAndStartsTheNext) {
    // Crossed once in its second segment.
    Features p = splitLine(line({{0, 0}, {10, 0}, {10, 10}}), {{5, 5}, {15, 5}});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], line({{0, 0}, {10, 0}, {10, 5}}));
    EXPECT_EQ(p[1], line({{10, 5}, {10, 10}}));
    // A zigzag that crosses one segment four times, found against the segment's direction.
    p = splitLine(line({{0, 0}, {10, 0}}), {{9, 1}, {8, -1}, {6, 1}, {4, -1}, {2, 1}});
    ASSERT_EQ(p.size(), 5u);
    const double at[] = {0, 3, 5, 7, 8.5, 10};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(p[i].parts[0].front().x, at[i], 1e-12) << i;
        EXPECT_NEAR(p[i].parts[0].back().x, at[i + 1], 1e-12) << i;
    }
    // Nothing crossed: nothing to split.
    EXPECT_TRUE(splitLine(line({{0, 0}, {10, 0}}), {{0, 5}, {10, 5}}).empty());
    // Parallel and collinear stretches never cross.
    EXPECT_TRUE(splitLine(line({{0, 0}, {10, 0}}), {{2, 0}, {8, 0}}).empty());
}

TEST(LineSplit, ACrossingAtAVertexCutsOnceAndMakesNoPointPiece) {
    const Features p = splitLine(line({{0, 0}, {5, 0}, {10, 0}}), {{5, -5}, {5, 5}});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], line({{0, 0}, {5, 0}}));
    EXPECT_EQ(p[1], line({{5, 0}, {10, 0}}));
    // A line that starts on the drawn line is not cut at its start.
    EXPECT_TRUE(splitLine(line({{5, 0}, {10, 0}}), {{5, -5}, {5, 5}}).empty());
}

// Only a crossing ends a piece: a line of several parts runs on from one part into the next, so
// the piece that holds the end of a part holds the next part too.
TEST(LineSplit, APieceRunsOnIntoTheNextPart) {
    const Part a = {{0, 0}, {10, 0}}, b = {{0, 2}, {10, 2}};
    const Feature two{{a, b}};
    struct Case {
        const char* name;
        Feature line;
        Part cut;
        Features pieces;
    } cases[] = {
        {"crossed once in the first part", two, {{5, -1}, {5, 1}},
         {line({{0, 0}, {5, 0}}), Feature{{{{5, 0}, {10, 0}}, b}}}},
        {"crossed once in the second part", two, {{5, 1}, {5, 3}},
         {Feature{{a, {{0, 2}, {5, 2}}}}, line({{5, 2}, {10, 2}})}},
        {"crossed in both parts", two, {{5, -1}, {5, 3}},
         {line({{0, 0}, {5, 0}}), Feature{{{{5, 0}, {10, 0}}, {{0, 2}, {5, 2}}}}, line({{5, 2}, {10, 2}})}},
        // On a part's end or start the crossing cuts between the parts; no part is a lone point.
        {"crossed at the end of the first part", two, {{10, -1}, {10, 1}}, {line(a), line(b)}},
        {"crossed at the start of the second part", two, {{0, 1}, {0, 3}}, {line(a), line(b)}},
        {"three parts crossed once in the middle one", Feature{{a, b, {{0, 4}, {10, 4}}}}, {{5, 1}, {5, 3}},
         {Feature{{a, {{0, 2}, {5, 2}}}}, Feature{{{{5, 2}, {10, 2}}, {{0, 4}, {10, 4}}}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLine(c.line, c.cut), c.pieces) << c.name;
    EXPECT_TRUE(splitLine(two, {{20, -5}, {20, 5}}).empty());
}

// ---- line cut against GEOS's difference

struct LineCutCase {
    const char* name;
    Part line;
    size_t pieces;
    bool changed;
};

class LineCut : public ::testing::TestWithParam<LineCutCase> {};

// A concave cut shape (a U open to the top), drawn anticlockwise.
const Part kU = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}};

TEST_P(LineCut, EqualsTheDifferenceOfGeos) {
    const LineCutCase& c = GetParam();
    const CutResult r = cutLine(line(c.line), kU);
    EXPECT_EQ(r.changed, c.changed);
    ASSERT_EQ(r.pieces.size(), c.pieces);
    geos::Geom reference(GEOSDifference_r(geos::handle(), geos::lineString(c.line).get(), geos::ringArea(kU).get()));
    Feature all;
    for (const Feature& f : r.pieces) all.parts.push_back(f.parts[0]);
    geos::Geom got = geos::lines(all);
    double gotLength = 0, refLength = 0;
    GEOSLength_r(geos::handle(), got.get(), &gotLength);
    GEOSLength_r(geos::handle(), reference.get(), &refLength);
    EXPECT_NEAR(gotLength, refLength, 1e-9);
    if (refLength > 0) {
        double h = 0;
        GEOSHausdorffDistance_r(geos::handle(), got.get(), reference.get(), &h);
        EXPECT_LT(h, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineCut,
    ::testing::Values(LineCutCase{"Across", {{-5, 5}, {35, 5}}, 2, true},
                      LineCutCase{"EndsInside", {{-5, 5}, {5, 5}}, 1, true},
                      LineCutCase{"Outside", {{-5, -5}, {35, -5}}, 1, false},
                      LineCutCase{"Inside", {{2, 2}, {8, 2}, {8, 8}}, 0, true},
                      // Across the notch: in, out through the notch, in again, out.
                      LineCutCase{"LeavesAndReentersTwice", {{-5, 20}, {35, 20}}, 3, true},
                      // Along the outline: the shape covers it, so it goes.
                      LineCutCase{"AlongTheOutline", {{-5, 0}, {35, 0}}, 2, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A piece of two parts loses the part inside the shape and keeps the other; a piece of parts all
// inside goes whole. What stays is GEOS's difference.
TEST(LineCut, APieceOfSeveralPartsKeepsItsPartsOutside) {
    const Part square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    struct Case {
        const char* name;
        Feature line;
        Features pieces;
    } cases[] = {
        // Through the square, then a part outside: the piece after the square runs on into it.
        {"across, then outside", Feature{{{{-5, 5}, {15, 5}}, {{20, 8}, {30, 8}}}},
         {line({{-5, 5}, {0, 5}}), Feature{{{{10, 5}, {15, 5}}, {{20, 8}, {30, 8}}}}}},
        // Ends inside, the next part starts inside and leaves: the piece between is all inside.
        {"inside across the part break", Feature{{{{-5, 5}, {5, 5}}, {{5, 8}, {15, 8}}}},
         {line({{-5, 5}, {0, 5}}), line({{10, 8}, {15, 8}})}},
        // Ends inside, the next part lies outside: the inside part of the piece goes.
        {"inside, then outside", Feature{{{{-5, 5}, {5, 5}}, {{20, 8}, {30, 8}}}},
         {line({{-5, 5}, {0, 5}}), line({{20, 8}, {30, 8}})}},
    };
    for (const Case& c : cases) {
        const CutResult r = cutLine(c.line, square);
        EXPECT_TRUE(r.changed) << c.name;
        EXPECT_EQ(r.pieces, c.pieces) << c.name;
        geos::Geom reference(GEOSDifference_r(geos::handle(), geos::lines(c.line).get(), geos::ringArea(square).get()));
        Feature all;
        for (const Feature& f : r.pieces) all.parts.insert(all.parts.end(), f.parts.begin(), f.parts.end());
        double got = 0, want = 0;
        GEOSLength_r(geos::handle(), geos::lines(all).get(), &got);
        GEOSLength_r(geos::handle(), reference.get(), &want);
        EXPECT_NEAR(got, want, 1e-9) << c.name;
    }
}

// ---- polygon cut

// The cut as the map window runs it, without the window: the feature and the drawn ring built into
// faces by the polygon building, the faces outside the ring kept.
CutResult cutPolygon(const Feature& polygon, const Part& ring) {
    return cutFaces(builtFaces({polygon}, ring), {polygon}, ring).at(0);
}

TEST(PolygonCut, KeepsTheFacesOutsideTheShape) {
    const Part corner = {{5, 15}, {15, 15}, {15, 5}, {5, 5}, {5, 15}};
    CutResult r = cutPolygon(poly({kSquare}), corner);
    ASSERT_TRUE(r.changed);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_NEAR(areaOf(r.pieces[0]), 75, 1e-9);
    EXPECT_TRUE(validAsWritten(r.pieces[0]));
    // A band across leaves two faces.
    r = cutPolygon(poly({kSquare}), {{-1, 4}, {11, 4}, {11, 6}, {-1, 6}, {-1, 4}});
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_NEAR(areaOf(r.pieces[0]) + areaOf(r.pieces[1]), 80, 1e-9);
    // A shape wholly inside takes nothing: the face around it keeps its outline whole.
    r = cutPolygon(poly({kSquare}), kHole);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.pieces, Features{poly({kSquare})});
    // Nor does a shape inside the feature's own hole, or one around that hole; a hole of its own
    // stays a hole when the shape bites the outline elsewhere.
    const Feature holed = poly({kSquare, {{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}}});
    EXPECT_FALSE(cutPolygon(holed, kHole).changed);
    EXPECT_FALSE(cutPolygon(holed, {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}).changed);
    r = cutPolygon(holed, {{-5, -5}, {-5, 2}, {2, 2}, {2, -5}, {-5, -5}});
    ASSERT_TRUE(r.changed);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].parts.size(), 2u);
    EXPECT_TRUE(validAsWritten(r.pieces[0]));
    EXPECT_NEAR(areaOf(r.pieces[0]), 100 - 16 - 4, 1e-9);
    r = cutPolygon(poly({kSquare}), {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}});
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.pieces.empty());
    r = cutPolygon(poly({kSquare}), {{20, 0}, {20, 5}, {25, 5}, {20, 0}});
    EXPECT_FALSE(r.changed);
    // A U over the feature's top edge: the face in the U's notch has every corner on the U's
    // outline, yet lies outside the U, and stays.
    r = cutPolygon(poly({kSquare}), {{2, 5}, {2, 15}, {4, 15}, {4, 8}, {6, 8}, {6, 15}, {8, 15}, {8, 5}, {2, 5}});
    ASSERT_TRUE(r.changed);
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_NEAR(areaOf(r.pieces[0]) + areaOf(r.pieces[1]), 100 - 26, 1e-9);
    for (const Feature& p : r.pieces) EXPECT_TRUE(validAsWritten(p));
}

// A drawn line or ring that crosses itself inside the feature makes a loop there; the face round the
// loop touches it at the crossing, and the tracing drops that face's ring as the loop's outline:
// the faces traced leave most of the parcel out, and the split or cut that would lose it is refused
// with the reason.
TEST(SplitAndCut, PiecesThatDoNotMakeUpTheFeatureAreRefused) {
    const Feature parcel = poly({{{200, 200}, {200, 600}, {600, 600}, {600, 200}, {200, 200}}});
    // Across to (440, 400), up, back down across itself at (400, 400) and out at the bottom.
    const Part crossing = {{100, 400}, {440, 400}, {440, 520}, {360, 280}, {360, 100}};
    // The same closed below: the ring takes the parcel's lower left and the loop, not the rest.
    Part ring = crossing;
    ring.insert(ring.end(), {{100, 100}, {100, 400}});
    auto refusal = [](auto run) {
        try {
            run();
        } catch (const vb::Error& e) {
            return e.Description();
        }
        return QString();
    };
    const Features faces = builtFaces({parcel}, crossing);
    double traced = 0;
    for (const Feature& f : faces) traced += areaOf(f);
    EXPECT_LT(traced, 160000 / 2) << "the face round the loop is dropped";
    EXPECT_TRUE(refusal([&] { splitFaces(faces, {parcel}, crossing, false); }).startsWith(QStringLiteral("分割後の図形では元の図形の一部が失われる")));
    EXPECT_TRUE(refusal([&] { cutPolygon(parcel, ring); }).startsWith(QStringLiteral("切り取り後の図形では元の図形の一部が失われる")));
}

// ---- ring direction and the donut

TEST(RingDirection, SumOfTurns) {
    auto dir = [](const Part& p) {
        std::vector<double> x, y;
        for (const XY& q : p) {
            x.push_back(q.x);
            y.push_back(q.y);
        }
        return TOKEI_MAWARI(x.data(), y.data(), static_cast<int64_t>(p.size()));
    };
    // The rectangle as the map window draws it: left-top, right-top, right-bottom, left-bottom.
    EXPECT_FALSE(dir({{0, 20}, {10, 20}, {10, 5}, {0, 5}, {0, 20}}));
    EXPECT_TRUE(dir({{0, 5}, {10, 5}, {10, 20}, {0, 20}, {0, 5}}));
    EXPECT_TRUE(dir({{0, 5}, {10, 5}, {10, 20}, {0, 20}}));  // open
    EXPECT_FALSE(dir({{0, 0}, {10, 0}}));                    // two points: only the reversal
}

TEST(Donut, TheRingBecomesACounterClockwiseHoleInsideTheFeature) {
    const Part outer = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    // Drawn clockwise, as the rectangle is: stored counter-clockwise.
    const Part drawn = {{3, 6}, {6, 6}, {6, 3}, {3, 3}, {3, 6}};
    HoleResult r = addHole(poly({outer}), drawn);
    ASSERT_TRUE(r.added);
    ASSERT_EQ(r.feature.parts.size(), 2u);
    EXPECT_EQ(r.feature.parts[0], outer);
    EXPECT_TRUE(geos::isCounterClockwise(r.feature.parts[1]));
    EXPECT_TRUE(validAsWritten(r.feature));
    EXPECT_NEAR(areaOf(r.feature), 91, 1e-9);
    // Outside the feature, across its outline or in its hole: no hole.
    EXPECT_FALSE(addHole(poly({outer}), {{20, 20}, {22, 20}, {22, 22}, {20, 20}}).added);
    EXPECT_FALSE(addHole(poly({outer}), {{8, 8}, {12, 8}, {12, 12}, {8, 12}, {8, 8}}).added);
    EXPECT_FALSE(addHole(r.feature, {{4, 4}, {5, 4}, {5, 5}, {4, 4}}).added);
    // A second hole beside the first.
    EXPECT_TRUE(addHole(r.feature, {{7, 7}, {8, 7}, {8, 8}, {7, 7}}).added);
}

// ---- the vertex buffer and the clipboard

class BufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        m1.VertexCapacity = 100;
        m1.VertexX.ReDim(0, 100);
        m1.VertexY.ReDim(0, 100);
    }
    void clip(const std::vector<XY>& entries) {
        m1.ClipX.ReDim(0, static_cast<int64_t>(entries.size()));
        m1.ClipY.ReDim(0, static_cast<int64_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            m1.ClipX(int64_t(i)) = entries[i].x;
            m1.ClipY(int64_t(i)) = entries[i].y;
        }
        m1.ClipCount = static_cast<int32_t>(entries.size());
    }
    VELMM1 m1;
};

constexpr XY kFM{FeatureMarkX, 0};
constexpr XY kPM{PartMarkX, 0};

TEST_F(BufferTest, ShapeInputLayoutAndMarks) {
    const Features theme = {poly({{{1, 1}, {1, 2}, {2, 2}, {1, 1}}}),
                            poly({{{5, 5}, {5, 9}, {9, 9}, {5, 5}}, {{6, 6}, {7, 6}, {7, 7}, {6, 6}}})};
    m1.SelCount = 3;
    loadBuffer(m1, theme, 2);
    ASSERT_EQ(m1.VertexCount, 14);
    EXPECT_EQ(m1.VertexX(4), FeatureMarkX);
    EXPECT_EQ(m1.VertexX(9), PartMarkX);
    EXPECT_EQ(m1.VertexX(14), 0);  // the last FeatureMark, turned into the end entry after the data
    EXPECT_EQ(m1.VertexY(14), 0);
    EXPECT_EQ(m1.SelCount, 0);
    // Read back as features, the buffer gives the theme again.
    EXPECT_EQ(featuresFromMarks(m1.VertexX.data(), m1.VertexY.data(), m1.VertexCount), theme);
}

TEST_F(BufferTest, WritersGetEveryVertexOrNone) {
    // A vertex on Y = 0 is a vertex, not a mark.
    const Features theme = {line({{0, 5}, {3, 0}, {6, 0}}), Feature{}, Feature{{{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}}}}};
    putFeatures(m1, theme, 1);
    EXPECT_EQ(m1.VertexCount, 11);
    EXPECT_EQ(m1.VertexX(1), 3);
    EXPECT_EQ(m1.VertexY(1), 0);
    EXPECT_EQ(m1.VertexX(3), FeatureMarkX);
    // The empty (null) feature keeps its place as a PartMark alone, which the writers keep as a
    // record without shape.
    EXPECT_EQ(m1.VertexX(4), PartMarkX);
    EXPECT_EQ(m1.VertexX(5), FeatureMarkX);
    EXPECT_EQ(m1.VertexX(8), PartMarkX);
    EXPECT_EQ(m1.VertexX(11), 0);
    EXPECT_EQ(m1.VertexY(11), 0);
    // A vertex that the writers would read as a mark is refused, and the buffer is left as it was.
    for (const XY bad : {kFM, kPM}) {
        EXPECT_THROW(putFeatures(m1, {line({{1, 1}, bad, {2, 2}})}, 1), vb::Error);
        EXPECT_EQ(m1.VertexCount, 11);
        EXPECT_EQ(m1.VertexX(1), 3);
    }
    EXPECT_THROW(putFeatures(m1, {line(Part(200, XY{1, 1}))}, 1), vb::Error);
    // The writers take the data up to VertexCount: a vertex at (0, 0) is written like any other.
    putFeatures(m1, {line({{1, 1}, {0, 0}, {2, 2}}), line({{0, 0}, {5, 5}})}, 1);
    EXPECT_EQ(m1.VertexCount, 6);
    EXPECT_EQ(featuresFromMarks(m1.VertexX.data(), m1.VertexY.data(), m1.VertexCount),
              (Features{line({{1, 1}, {0, 0}, {2, 2}}), line({{0, 0}, {5, 5}})}));
}

TEST_F(BufferTest, BunL1CopiesTheBufferAndClearsTheCutShape) {
    m1.VertexCount = 0;
    m1.CutCount = 7;
    BunL1_sec(m1);
    EXPECT_EQ(m1.ClipCount, 0);
    EXPECT_EQ(m1.ClipX.UBound(), 0);
    EXPECT_EQ(m1.CutCount, 0);
    EXPECT_EQ(m1.CutLineX.UBound(), 2);
    m1.VertexX(0) = 4;
    m1.VertexY(0) = 5;
    m1.VertexCount = 1;
    BunL1_sec(m1);
    EXPECT_EQ(m1.ClipCount, 1);
    EXPECT_EQ(m1.ClipX(0), 4);
    EXPECT_EQ(m1.ClipX(1), 0);  // the entry past the last one is copied too
}

TEST_F(BufferTest, ClipboardFeaturesGoBackOnlyToTheRecordsHoldingThem) {
    const Feature a = line({{0, 0}, {1, 1}}), b = line({{2, 2}, {3, 3}}), c = line({{4, 4}, {5, 5}});
    const Features theme = {a, b, c};
    // Two features copied in record order, selected the other way round.
    clip({{2, 2}, {3, 3}, kFM, {4, 4}, {5, 5}});
    m1.SelList(0) = 3;
    m1.SelList(1) = 2;
    m1.SelCount = 2;
    std::vector<Edited> e = clipboardFeatures(m1, theme);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].record, 2);
    EXPECT_EQ(e[1].record, 3);
    // A clipboard left from before a split: its record holds other geometry now, and no record
    // holds the old one.
    clip({{0, 0}, {1, 1}, {9, 9}});
    m1.SelList(0) = 1;
    m1.SelCount = 0;
    EXPECT_TRUE(clipboardFeatures(m1, theme).empty());
    m1.ClipCount = 0;
    EXPECT_TRUE(clipboardFeatures(m1, theme).empty());
}

TEST(Merge, PiecesTakeTheRecordsPlaceAndTheRestAreAppended) {
    const Feature a = line({{0, 0}, {1, 1}}), b = line({{2, 2}, {3, 3}}), c = line({{4, 4}, {5, 5}});
    const Feature p1 = line({{7, 7}, {8, 8}}), p2 = line({{8, 8}, {9, 9}}), p3 = line({{9, 9}, {9, 10}});
    Merged m = mergePieces({a, b, c}, {{1, {p1, p2, p3}}});
    EXPECT_EQ(m.theme, (Features{p1, b, c, p2, p3}));
    EXPECT_EQ(m.appended, 2);
    m = mergePieces({a, b, c}, {{3, {p1}}});
    EXPECT_EQ(m.theme, (Features{a, b, p1}));
    // A feature cut away entirely stays as an empty feature in its place, so that the records after
    // it keep their numbers (and rows); the pieces of the others still append.
    m = mergePieces({a, b, c}, {{2, {}}, {1, {p1, p2}}});
    EXPECT_EQ(m.theme, (Features{p1, Feature{}, c, p2}));
    EXPECT_EQ(m.appended, 1);
    m = mergePieces({a, b, c}, {{1, {}}, {3, {}}});
    EXPECT_EQ(m.theme, (Features{Feature{}, b, Feature{}}));
    EXPECT_EQ(m.appended, 0);
    EXPECT_THROW(mergePieces({a}, {{2, {p1}}}), vb::Error);
}

// ---- the theme read from files of other programs

class ThemeRead : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
    }
    QString shapefile(const QString& name, const QStringList& wkts, const QString& type) {
        QByteArray csv = "WKT,ID\n";
        for (int i = 0; i < wkts.size(); ++i) csv += QStringLiteral("\"%1\",%2\n").arg(wkts[i]).arg(i + 1).toUtf8();
        const QString shp = dir.filePath(name + ".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv, {"-nlt", type}));
        return shp;
    }
    QTemporaryDir dir;
};

TEST_F(ThemeRead, NullShapesAndMeasuresOfOtherWritersReadInPlace) {
    // A null shape between two polygons, the second with a hole; and a line theme with measures.
    const QString shp = shapefile("holes",
                                  {"POLYGON((0 0,0 1,1 1,0 0))", "",
                                   "POLYGON((5 5,5 9,9 9,9 5,5 5),(6 6,7 6,7 7,6 7,6 6))"},
                                  "POLYGON");
    const Features f = readShapes(vb::Io::disk(), shp);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].parts.size(), 1u);
    EXPECT_TRUE(f[1].empty());
    ASSERT_EQ(f[2].parts.size(), 2u);
    EXPECT_EQ(f[2].parts[1].front(), (XY{6, 6}));
    const QString m = shapefile("measured", {"LINESTRING M (0 0 1,3 4 2)", "LINESTRING M (1 1 5,2 2 6)"}, "LINESTRINGM");
    const Features g = readShapes(vb::Io::disk(), m);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1], line({{1, 1}, {2, 2}}));
}

TEST_F(ThemeRead, ARecordThatCannotBeReadStopsTheReadWithItsReason) {
    const QString shp = shapefile("cut", {"LINESTRING(0 0,1 1)", "LINESTRING(2 2,3 3,4 4)"}, "LINESTRING");
    QFile f(shp);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 8));
    f.close();
    EXPECT_THROW(readShapes(vb::Io::disk(), shp), vb::Error);
    EXPECT_THROW(readShapes(vb::Io::disk(), dir.filePath("none.shp")), vb::Error);
}

}  // namespace
