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
    // After a PartMark that follows a vertex the ring is a hole: counter-clockwise, however drawn.
    m1.VertexX(m1.VertexCount - 1) = PartMarkX;
    const int32_t hole = m1.VertexCount;
    mapview::AppendRing(m1, {{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}});
    const std::vector<XY> all = entries(m1);
    EXPECT_EQ(std::vector<XY>(all.begin() + hole, all.end()),
              (std::vector<XY>{{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}, FM}));
    // After a PartMark that follows a FeatureMark it is a feature of its own: clockwise.
    mapview::AppendShape(m1, {PM}, false);
    const int32_t own = m1.VertexCount;
    mapview::AppendRing(m1, {{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    const std::vector<XY> next = entries(m1);
    EXPECT_EQ(std::vector<XY>(next.begin() + own, next.end()),
              (std::vector<XY>{{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}, FM}));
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

// Ctrl + right press: in polygon input the entry at RingStart is appended when RingStart lies below
// VertexCount, and a last entry that is a vertex becomes a PartMark; in the other inputs only the
// second step runs. RingStartSet goes to 0 in polygon input only.
TEST(ShapeInput, CtrlRightPress) {
    const std::vector<XY> triangle{{1, 1}, {1, 2}, {2, 1}, {1, 1}, FM};
    const std::vector<XY> square{{5, 5}, {5, 6}, {6, 6}, {6, 5}, {5, 5}, FM};
    auto cat = [](std::vector<XY> a, const std::vector<XY>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<XY> before;
        int32_t ringStart;
        bool polygon;
        std::vector<XY> after;
    } cases[] = {
        // The second polygon begins at RingStart: its first vertex is copied, then made a PartMark.
        {"after a second polygon", cat(triangle, square), 5, true, cat(cat(triangle, square), {PM})},
        // RingStart at the end (one polygon since the input was chosen), or past it: nothing appended.
        {"after the first polygon", triangle, 5, true, triangle},
        {"RingStart past the data", triangle, 7, true, triangle},
        {"empty buffer", {}, 0, true, {}},
        // A copy of a vertex on Y = 0 is a vertex all the same and becomes the PartMark.
        {"first vertex on Y = 0", cat(triangle, {{3, 0}, {4, 1}, {4, 0}, {3, 0}, FM}), 5, true,
         cat(cat(triangle, {{3, 0}, {4, 1}, {4, 0}, {3, 0}, FM}), {PM})},
        // Pressed again: the copy follows the PartMark and becomes one too.
        {"pressed twice", cat(cat(triangle, square), {PM}), 5, true, cat(cat(triangle, square), {PM, PM})},
        // The other inputs end every shape with a mark: nothing changes.
        {"line input", {{1, 1}, {2, 2}, FM}, 0, false, {{1, 1}, {2, 2}, FM}},
        {"line input, RingStart below the end", cat(triangle, square), 5, false, cat(triangle, square)},
    };
    for (const Case& c : cases) {
        VELMM1 m1 = buffer(30);
        mapview::AppendShape(m1, c.before, false);
        m1.RingStart = c.ringStart;
        m1.RingStartSet = 1;
        mapview::RingBreak(m1, c.polygon);
        EXPECT_EQ(entries(m1), c.after) << c.name;
        EXPECT_EQ(m1.RingStartSet, c.polygon ? 0 : 1) << c.name;
        EXPECT_EQ(m1.RingStart, c.ringStart) << c.name;
    }
    // The polygon input then notes where the next ring begins, once until the next press.
    VELMM1 m1 = buffer(30);
    mapview::AppendShape(m1, triangle, false);
    m1.RingStartSet = 0;
    mapview::NoteRingStart(m1);
    EXPECT_EQ(m1.RingStart, 5);
    mapview::AppendShape(m1, square, false);
    mapview::NoteRingStart(m1);
    EXPECT_EQ(m1.RingStart, 5);
    // A copy that does not fit: the subscript error, the buffer as it was.
    VELMM1 full = buffer(10);
    mapview::AppendShape(full, cat(triangle, square), false);
    full.RingStart = 5;
    EXPECT_THROW(mapview::RingBreak(full, true), vb::Error);
    EXPECT_EQ(entries(full), cat(triangle, square));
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
