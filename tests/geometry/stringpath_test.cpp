// The string-path ring tracer: its path lists against lists traced by hand on small networks, its
// rings against those of the face finder (CLEAN_SUB1's work) on the same prepared networks, a T
// junction laid out with steps of zero length, and the networks too large for its four-digit groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/velmm1.h"
#include "geometry/network.h"
#include "geometry/polybuild.h"
#include "geometry/rings.h"
#include "geometry/shapeinput.h"
#include "geometry/stringpath.h"
#include "platform/vb/error.h"

using namespace geometry;
using cleaning::StringPathTracer;

namespace {

constexpr double M = FeatureMarkX;

struct Entry {
    double x, y;
    int32_t flag;
};

// A network as the preparation leaves it, entry by entry with its flag; the entry after the last
// reads (0, 0) with flag 0.
void network(VELMM1& m1, const std::vector<Entry>& entries) {
    const auto n = static_cast<int32_t>(entries.size());
    m1.VertexCapacity = n + 10;
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    m1.VertexFlag.ReDim(0, n);
    for (int32_t i = 0; i < n; ++i) {
        m1.VertexX(i) = entries[size_t(i)].x;
        m1.VertexY(i) = entries[size_t(i)].y;
        m1.VertexFlag(i) = entries[size_t(i)].flag;
    }
    m1.VertexCount = n;
    m1.RingCount = 0;
    m1.TraceCount = 0;
}

// Lines prepared into a network as the polygon-building drivers prepare them.
void prepared(VELMM1& m1, const std::vector<Part>& lines) {
    m1.VertexCapacity = 1000;
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    m1.VertexCount = 0;
    auto put = [&](double x, double y) {
        m1.VertexX(m1.VertexCount) = x;
        m1.VertexY(m1.VertexCount) = y;
        ++m1.VertexCount;
    };
    for (const Part& l : lines) {
        for (const XY& p : l) put(p.x, p.y);
        put(M, 0);
    }
    cleaning::PrepareBuild(m1, [&] { geometry::cleaning::DropDuplicateFeatures(m1); });
    m1.RingCount = 0;
    m1.TraceCount = 0;
}

Features ringsOf(const VELMM1& m1) { return featuresFromMarks(m1.RingX.data(), m1.RingY.data(), m1.RingCount); }

// Twice the signed area (positive counter-clockwise).
double area2(const Part& r) {
    double a = 0;
    for (size_t k = 0; k + 1 < r.size(); ++k) a += r[k].x * r[k + 1].y - r[k + 1].x * r[k].y;
    return a;
}

std::vector<double> areas(const Features& rings) {
    std::vector<double> out;
    for (const Feature& f : rings) out.push_back(std::abs(area2(f.parts.front())) / 2);
    std::sort(out.begin(), out.end());
    return out;
}

// A square drawn as one closed line, as the preparation leaves it: both ends nodes.
const std::vector<Entry> kClosedSquare = {{0, 0, 1}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 1}, {M, 0, 9}};

// Two squares sharing their middle edge, one edge a feature.
const std::vector<Entry> kTwoSquares = {
    {0, 0, 1},  {0, 10, 0},  {10, 10, 1}, {M, 0, 9},  {10, 10, 1}, {10, 0, 1}, {M, 0, 9},  {10, 0, 1},
    {0, 0, 1},  {M, 0, 9},   {10, 10, 1}, {20, 10, 0}, {20, 0, 0},  {10, 0, 1}, {M, 0, 9}};

// The paths the tracer leaves for one start entry, as the rules give them by hand.
struct PathCase {
    const char* what;
    std::vector<Entry> network;
    int32_t start;
    std::vector<std::string> nodes, entries;
};

TEST(StringPath, PathsAsTracedByHand) {
    const PathCase cases[] = {
        // No prefix at entry 0: the first seed (into the mark) is path 0, and it holds the start's
        // node, so the way back round the square to the start is appended dead.
        {"closed line from entry 0",
         kClosedSquare,
         0,
         {"00000005", "00000001", "000000050000", "000000010002", "0000000100020003", "00000001000200030000"},
         {"00000005", "00000001", "9999", "000000010002", "0000000100020003", "9999"}},
        // The prefix from entry 0 holds the whole line: every step onto it is dead.
        {"closed line from its end",
         kClosedSquare,
         4,
         {"00000001000200030000", "00000001", "00000005", "000000010002", "000000050000"},
         {"9999", "00040001", "00040005", "9999", "9999"}},
        // At a node with two other lines the path takes the first (its turn beats the own line's)
        // and, the rule leaving that choice at the second, the second as well.
        {"branch chosen again at a later occurrence",
         {{0, 10, 1}, {-10, 10, 1}, {M, 0, 9}, {0, 10, 1}, {10, 12, 1}, {17, 4, 1}, {M, 0, 9},
          {10, 12, 1}, {10, 22, 1}, {M, 0, 9}, {10, 12, 1}, {20, 9, 1}, {M, 0, 9}},
         0,
         {"00000004", "00000001", "000000040008", "000000040011"},
         {"00000004", "00000001", "000000040008", "000000040011"}},
        // Two paths that left along the same first step reach (30, 10): the older one dies and the
        // new one is appended dead.
        {"one first step, two ways to a node",
         {{0, 10, 1}, {10, 10, 1}, {M, 0, 9}, {10, 10, 1}, {20, 20, 1}, {M, 0, 9}, {10, 10, 1}, {20, 0, 1},
          {M, 0, 9}, {20, 20, 1}, {30, 10, 1}, {M, 0, 9}, {20, 0, 1}, {30, 10, 1}, {M, 0, 9}},
         0,
         {"00000001", "000000010004", "000000010007", "0000000100040010", "0000000100070010"},
         {"00000001", "000000010004", "000000010007", "9999", "9999"}},
        // From the start of the right square's outer edge: the prefix begins at the mark before it;
        // the path round the square meets the one down the middle edge at (20, 0), both become
        // "9998"; the middle path's own way on to (10, 0) meets its first path and both die.
        {"ring closed away from the start",
         kTwoSquares,
         10,
         {"00030002", "00020003", "00020005", "00020011", "000200030002", "000200050000", "000200050012",
          "000200110012", "0002000500000005"},
         {"9999", "00100003", "9999", "00100011", "9999", "001000050008", "9998", "9998", "9999"}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        VELMM1 m1;
        network(m1, c.network);
        StringPathTracer tracer(m1);
        tracer.trace(c.start);
        EXPECT_EQ(tracer.PathNodes(), c.nodes);
        EXPECT_EQ(tracer.PathEntries(), c.entries);
        EXPECT_EQ(m1.TraceCount, 0);
    }
}

// The ring closed from entry 10 of the two squares is the right square, kept as assembled (it runs
// clockwise); the same squares mirrored assemble it the other way round, and it is kept turned. No
// ring passes through the marks' point, which every mark shares and paths may step onto.
TEST(StringPath, RingsRunClockwiseAndNeverThroughTheMarks) {
    VELMM1 m1;
    network(m1, kTwoSquares);
    StringPathTracer(m1).trace(10);
    EXPECT_EQ(ringsOf(m1), Features({Feature{{{{10, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}}}}}));

    std::vector<Entry> mirrored = kTwoSquares;
    for (Entry& e : mirrored)
        if (e.flag != 9) e.x = -e.x;
    network(m1, mirrored);
    cleaning::StringPathRings(m1);
    EXPECT_EQ(ringsOf(m1), Features({Feature{{{{-10, 10}, {-10, 0}, {-20, 0}, {-20, 10}, {-10, 10}}}}}));

    // A square divided by a cross: every kept ring closed, clockwise, and free of marks.
    prepared(m1, {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, {{50, -10}, {50, 110}}, {{-10, 50}, {110, 50}}});
    cleaning::StringPathRings(m1);
    int marks = 0;
    for (int32_t i = 0; i < m1.RingCount; ++i) marks += m1.RingX(i) == M;
    const Features rings = ringsOf(m1);
    EXPECT_EQ(marks, static_cast<int>(rings.size()));
    ASSERT_FALSE(rings.empty());
    for (const Feature& r : rings) {
        ASSERT_EQ(r.parts.size(), 1u);
        EXPECT_EQ(r.parts[0].front(), r.parts[0].back());
        EXPECT_LT(area2(r.parts[0]), 0);
    }
}

// The string-path tracer and the face finder on the same prepared networks: the areas of the rings
// each keeps. The face finder keeps every face; the string-path tracer only the rings that two paths
// from one start close where they meet, never at the start itself nor on the start's own line.
TEST(StringPath, ComparedWithTheFaceFinder) {
    struct Case {
        const char* what;
        std::vector<Part> lines;
        std::vector<double> faces, stringPath;
    } cases[] = {
        {"square as one line", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}, {100}, {}},
        {"square with a cross",
         {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, {{50, -10}, {50, 110}}, {{-10, 50}, {110, 50}}},
         {2500, 2500, 2500, 2500},
         {2500, 7500}},
        {"slanted rectangle halved", {{{0, 0}, {40, 20}, {30, 40}, {-10, 20}, {0, 0}}, {{22, 6}, {8, 34}}}, {500, 500}, {500}},
        {"square with an island", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}}}, {9, 100}, {}},
        {"two squares side by side",
         {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}},
         {100, 100},
         {100}},
        {"square crossed by a line", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{-5, 5}, {15, 5}}}, {50, 50}, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VELMM1 faces, strings;
        prepared(faces, c.lines);
        prepared(strings, c.lines);
        cleaning::TraceRings(faces);
        cleaning::StringPathRings(strings);
        EXPECT_EQ(areas(ringsOf(faces)), c.faces);
        EXPECT_EQ(areas(ringsOf(strings)), c.stringPath);
    }
}

TEST(StringPath, RefusesMoreThanTenThousandEntries) {
    VELMM1 m1;
    std::vector<Entry> line;
    for (int i = 0; i < cleaning::StringPathLimit; ++i) line.push_back({double(i), 1, 0});
    network(m1, line);
    EXPECT_TRUE(cleaning::StringPathRefusal(m1).isEmpty());
    EXPECT_NO_THROW(StringPathTracer{m1});
    line.push_back({-1, 1, 0});
    network(m1, line);
    const QString why = cleaning::StringPathRefusal(m1);
    EXPECT_TRUE(why.contains("10001")) << why.toStdString();
    EXPECT_TRUE(why.contains("10000")) << why.toStdString();
    try {
        StringPathTracer{m1};
        ADD_FAILURE() << "a network of 10001 entries was taken";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Description(), why);
    }
}

// A line with a vertex on the side of a square: a T junction at that vertex. A noding that puts
// every crossing it reports into both segments puts this one into the line beside its own vertex,
// at the same point, and twice into the square's side. Laid out so, the network holds steps of
// zero length, and the tracer keeps no ring: its paths step onto the same point again and again
// until they overflow. The same network with each point once gives the face, and so does the
// network noded by GEOS, which the polygon building traces (geometry/rings.h).
TEST(StringPath, ATJunctionLaidOutWithZeroLengthStepsLosesItsFace) {
    const std::vector<Entry> zeroLength = {
        {0, 100, 1}, {0, 105, 1}, {0, 105, 1}, {0, 110, 0}, {10, 110, 0}, {10, 105, 1}, {10, 100, 0}, {0, 100, 1},
        {M, 0, 9},   {-5, 105, 8}, {0, 105, 1}, {0, 105, 0}, {0, 105, 1}, {10, 105, 1}, {15, 105, 8}, {M, 0, 9}};
    VELMM1 m1;
    network(m1, zeroLength);
    try {
        cleaning::StringPathRings(m1);
        ADD_FAILURE() << "the zero-length steps were traced";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::SubscriptOutOfRange);
    }
    EXPECT_EQ(m1.RingCount, 0);

    network(m1, {{0, 100, 1}, {0, 105, 1}, {0, 110, 0}, {10, 110, 0}, {10, 105, 1}, {10, 100, 0}, {0, 100, 1}, {M, 0, 9},
                 {-5, 105, 8}, {0, 105, 1}, {10, 105, 1}, {15, 105, 8}, {M, 0, 9}});
    cleaning::StringPathRings(m1);
    EXPECT_EQ(areas(ringsOf(m1)), std::vector<double>{50});

    prepared(m1, {{{0, 100}, {0, 110}, {10, 110}, {10, 100}, {0, 100}}, {{-5, 105}, {0, 105}, {15, 105}}});
    cleaning::StringPathRings(m1);
    EXPECT_EQ(areas(ringsOf(m1)), std::vector<double>{50});
}

}  // namespace
