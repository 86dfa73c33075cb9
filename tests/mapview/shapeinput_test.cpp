// What shape input puts into the vertex buffer, and what of the buffer the sketch writers print:
// whole shapes or none, rings turned as outer ring or hole, the circle of a tracked circle, the
// part break of Ctrl + right press, and the data ended by the count rather than by a zero entry.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/velmm1.h"
#include "mapview/shapeinput.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"
#include "shpwrite/sketch.h"

using mapview::XY;

namespace {

VELMM1 buffer(int32_t capacity) {
    VELMM1 m1;
    m1.VertexCapacity = capacity;
    m1.VertexX.ReDim(0, capacity);
    m1.VertexY.ReDim(0, capacity);
    return m1;
}

std::vector<XY> entries(const VELMM1& m1) {
    std::vector<XY> out;
    for (int32_t i = 0; i < m1.VertexCount; ++i) out.push_back({m1.VertexX(i), m1.VertexY(i)});
    return out;
}

const XY FM{FeatureMarkX, 0};
const XY PM{PartMarkX, 0};

TEST(ShapeInput, ShapesGoInWholeOrNotAtAll) {
    VELMM1 m1 = buffer(9);  // entries 0 .. 9
    mapview::AppendShape(m1, {{1, 2}}, false);
    mapview::AppendShape(m1, {{3, 4}, {5, 6}, {7, 8}}, true);
    EXPECT_EQ(entries(m1), (std::vector<XY>{{1, 2}, {3, 4}, {5, 6}, {7, 8}, FM}));
    // A line of five points and its mark needs six entries where five are left: nothing goes in,
    // and the buffer counts no vertex of it.
    try {
        mapview::AppendShape(m1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, true);
        FAIL() << "a shape past the buffer's end went in";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::SubscriptOutOfRange);
    }
    EXPECT_EQ(m1.VertexCount, 5);
    EXPECT_EQ(m1.VertexX(5), 0);
    mapview::AppendShape(m1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, true);  // exactly fills it
    EXPECT_EQ(m1.VertexCount, 10);
    EXPECT_THROW(mapview::AppendShape(m1, {{9, 9}}, false), vb::Error);
    EXPECT_EQ(m1.VertexCount, 10);
}

TEST(ShapeInput, RingsAreClosedAndTurnedAsOuterRingOrHole) {
    VELMM1 m1 = buffer(100);
    // Drawn counter-clockwise, unclosed: stored clockwise and closed.
    mapview::AppendRing(m1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(entries(m1), (std::vector<XY>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, FM}));
    // After the part break the next ring is a hole: counter-clockwise, however it was drawn.
    mapview::RingBreak(m1);
    EXPECT_EQ(m1.VertexX(m1.VertexCount - 1), PartMarkX);
    const int32_t hole = m1.VertexCount;
    mapview::AppendRing(m1, {{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}});
    EXPECT_EQ(entries(m1).back(), FM);
    const std::vector<XY> all = entries(m1);
    EXPECT_EQ(std::vector<XY>(all.begin() + hole, all.end()),
              (std::vector<XY>{{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}, FM}));
    // The rectangle's corners run clockwise already and stay as the input lists them.
    mapview::AppendRing(m1, mapview::RectangleRing(0, 10, 20, 0));
    const std::vector<XY> rect = entries(m1);
    EXPECT_EQ(std::vector<XY>(rect.end() - 6, rect.end()),
              (std::vector<XY>{{0, 10}, {20, 10}, {20, 0}, {0, 0}, {0, 10}, FM}));
}

TEST(ShapeInput, CircleOfTheTrackedBounds) {
    // Bounds top 100, left 0, bottom 0: radius 50 about (50, 50), from east clockwise.
    const std::vector<XY> c = mapview::CirclePoints(100, 0, 0, 123);
    ASSERT_EQ(c.size(), 359u);
    EXPECT_NEAR(c.front().x, 100, 1e-9);
    EXPECT_NEAR(c.front().y, 50, 1e-9);
    EXPECT_NEAR(c[90].x, 50, 1e-9);  // 270 degrees: south of the centre
    EXPECT_NEAR(c[90].y, 0, 1e-9);
    for (const XY& p : c) EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 50, 1e-9);
    VELMM1 m1 = buffer(400);
    mapview::AppendRing(m1, c);
    EXPECT_EQ(m1.VertexCount, 361);  // 359 points, the first again, the mark
    EXPECT_EQ(m1.VertexX(0), c.front().x);
    EXPECT_EQ(m1.VertexX(359), c.front().x);
}

TEST(ShapeInput, RingBreakNeverMakesAnEmptyPart) {
    struct Case {
        const char* name;
        std::vector<XY> before, after;
    } cases[] = {
        {"empty buffer", {}, {}},
        {"after a polygon", {{1, 1}, {2, 1}, {1, 2}, {1, 1}, FM}, {{1, 1}, {2, 1}, {1, 2}, {1, 1}, PM}},
        {"pressed twice", {{1, 1}, {2, 1}, {1, 2}, {1, 1}, PM}, {{1, 1}, {2, 1}, {1, 2}, {1, 1}, PM}},
        // A vertex of a point input is data and stays.
        {"after a point", {{5, 5}}, {{5, 5}}},
    };
    for (const Case& c : cases) {
        VELMM1 m1 = buffer(20);
        mapview::AppendShape(m1, c.before, false);
        m1.RingStart = 7;  // left from an earlier edit, past the data: nothing is copied from there
        m1.RingStartSet = 1;
        mapview::RingBreak(m1);
        EXPECT_EQ(entries(m1), c.after) << c.name;
        EXPECT_EQ(m1.RingStartSet, 0) << c.name;
        mapview::NoteRingStart(m1);
        EXPECT_EQ(m1.RingStart, m1.VertexCount) << c.name;
        mapview::NoteRingStart(m1);  // set once until the next break
        EXPECT_EQ(m1.RingStartSet, 1);
    }
}

TEST(SketchPrint, TheCountEndsTheDataAndTheLastMarkPrintsNothing) {
    QTemporaryDir dir;
    const QString gen = dir.filePath("s.gen");
    auto printed = [&](shpwrite::GenKind kind, const VELMM1& m1) {
        shpwrite::printSketch(vb::Io::disk(), gen, kind, m1);
        QFile f(gen);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    };
    VELMM1 m1 = buffer(20);
    // Points on the Y axis and at the origin are points; entries past the count are not written.
    mapview::AppendShape(m1, {{0, 5}, {0, 0}, {7, 0}}, false);
    m1.VertexX(3) = 9;
    EXPECT_EQ(printed(shpwrite::GenKind::Point, m1), (QStringList{"0  0   5", "1  0   0", "2  7   0", "END", "END"}));
    // Two lines: "END" and the next id between them, nothing for the mark of the last.
    m1.VertexCount = 0;
    mapview::AppendShape(m1, {{1, 2}, {3, 4}}, true);
    mapview::AppendShape(m1, {{0, 0}, {5, 6}}, true);
    EXPECT_EQ(shpwrite::sketchEntries(m1, shpwrite::GenKind::Line), 5);
    EXPECT_EQ(printed(shpwrite::GenKind::Line, m1),
              (QStringList{"1", "  1   2", "  3   4", "END", "2", "  0   0", "  5   6", "END", "END"}));
    // The point layout has no marks: a mark is printed as a point.
    EXPECT_EQ(shpwrite::sketchEntries(m1, shpwrite::GenKind::Point), 6);
}

TEST(SketchPrint, AFailedPrintLeavesTheOldFile) {
    vb::MemoryIo io;
    io.addFolder("/p");
    io.put("/p/W.gen", "old");
    VELMM1 m1 = buffer(5);
    mapview::AppendShape(m1, {{1, 2}, {3, 4}}, false);
    for (int64_t k : {0, 5}) {
        io.failWritesAfter(k);
        EXPECT_THROW(shpwrite::printSketch(io, "/p/W.gen", shpwrite::GenKind::Point, m1), vb::Error) << k;
        EXPECT_EQ(io.paths(), QStringList{"/p/W.gen"}) << k;
        EXPECT_EQ(io.get("/p/W.gen"), "old") << k;
    }
    io.failWritesAfter(-1);
    shpwrite::printSketch(io, "/p/W.gen", shpwrite::GenKind::Point, m1);
    EXPECT_EQ(io.paths(), QStringList{"/p/W.gen"});
    EXPECT_EQ(io.get("/p/W.gen"), "0  1   2\r\n1  3   4\r\nEND\r\nEND\r\n");
}

}  // namespace
