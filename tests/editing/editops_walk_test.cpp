// The record walks of the feature edits, on small shapefiles that GDAL's ogr2ogr writes from WKT:
// vertex move, add and delete over every feature of the theme, records left out, the paste buffer
// behind, and files whose records cannot all be carried over refused before the buffer changes.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/velmm1.h"
#include "editing/clipboard.h"
#include "editing/delete.h"
#include "editing/vertexwalk.h"
#include "platform/vb/error.h"
#include "support/context.h"
#include "support/ogrshape.h"

namespace {

using Part = std::vector<std::pair<double, double>>;
using Feature = std::vector<Part>;

// The buffer's features up to the (0, 0) end entry or VertexCount.
std::vector<Feature> features(const VELMM1& m1, bool marks = true) {
    std::vector<Feature> out;
    Feature f;
    Part p;
    for (int32_t k = 0; k < m1.VertexCount; ++k) {
        const double x = m1.VertexX(k), y = m1.VertexY(k);
        if (marks && x == 0 && y == 0 && k == m1.VertexCount - 1) break;  // the counted end entry
        if (marks && y == 0 && x == PartMarkX) {
            f.push_back(p);
            p.clear();
        } else if (marks && y == 0 && x == FeatureMarkX) {
            f.push_back(p);
            out.push_back(f);
            p.clear();
            f.clear();
        } else {
            p.emplace_back(x, y);
        }
    }
    if (!p.empty()) f.push_back(p);
    if (!f.empty()) out.push_back(f);
    return out;
}

Part ring(std::initializer_list<std::pair<double, double>> pts) { return Part(pts); }

class WalkTest : public vtest::ContextTest {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
        m1().VertexCapacity = 1000;
    }
    VELMM1& m1() { return tc.m1(); }

    QString shapefile(const QString& base, const QStringList& wkts, const char* type = nullptr) {
        QByteArray csv = "WKT,NAME\n";
        for (int i = 0; i < wkts.size(); ++i) csv += QStringLiteral("\"%1\",N%2\n").arg(wkts[i]).arg(i + 1).toUtf8();
        const QString shp = dir.path() + u'/' + base + QStringLiteral(".shp");
        QStringList extra;
        if (type) extra << "-nlt" << type;
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv, extra));
        return shp;
    }

    QTemporaryDir dir;
};

// Two squares side by side share the edge x = 10 (walked the other way round by the second); a
// third square touches the first only at its corner (10, 10).
const QStringList Squares{
    "POLYGON((0 0,0 10,10 10,10 0,0 0))",
    "POLYGON((10 0,10 10,20 10,20 0,10 0))",
    "POLYGON((10 10,10 20,20 20,20 10,10 10))",
};

TEST_F(WalkTest, MoveTakesTheVertexInEveryFeatureAndKeepsRingsClosed) {
    const QString shp = shapefile("sq", Squares);
    m1().SelCount = 5;
    editing::VertexChange c{editing::VertexEdit::Move, {10, 10}, {}, {11, 12}};
    const editing::WalkOutcome w = editing::rereadWithChange(m1(), shp, 2, c, ctx().io);
    ASSERT_TRUE(w.ok()) << w.refusal.toStdString();
    EXPECT_EQ(w.changed, 4);  // once in the first two, twice (first and closing) in the third
    EXPECT_EQ(m1().SelCount, 0);
    const auto f = features(m1());
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0][0], ring({{0, 0}, {0, 10}, {11, 12}, {10, 0}, {0, 0}}));
    EXPECT_EQ(f[1][0], ring({{10, 0}, {11, 12}, {20, 10}, {20, 0}, {10, 0}}));
    EXPECT_EQ(f[2][0], ring({{11, 12}, {10, 20}, {20, 20}, {20, 10}, {11, 12}}));
    // The (0, 0) end entry follows the data, not counted.
    EXPECT_EQ(m1().VertexX(m1().VertexCount), 0);
    EXPECT_EQ(m1().VertexY(m1().VertexCount), 0);
}

TEST_F(WalkTest, AddGoesOnlyIntoTheFeaturesThatHoldTheSegment) {
    const QString shp = shapefile("sq", Squares);
    // The shared edge from (10, 10) to (10, 0): both squares that hold it gain (10, 5), whichever
    // way they walk it; the square that only touches (10, 10) is left alone.
    editing::VertexChange c{editing::VertexEdit::Add, {10, 10}, {10, 0}, {10, 5}};
    const editing::WalkOutcome w = editing::rereadWithChange(m1(), shp, 2, c, ctx().io);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.changed, 2);
    const auto f = features(m1());
    EXPECT_EQ(f[0][0], ring({{0, 0}, {0, 10}, {10, 10}, {10, 5}, {10, 0}, {0, 0}}));
    EXPECT_EQ(f[1][0], ring({{10, 0}, {10, 5}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}));
    EXPECT_EQ(f[2][0], ring({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}}));

    // The closing segment of a ring: the new vertex goes before the closing vertex, which stays.
    c = {editing::VertexEdit::Add, {0, 0}, {10, 0}, {5, 0}};
    ASSERT_TRUE(editing::rereadWithChange(m1(), shp, 2, c, ctx().io).ok());
    EXPECT_EQ(features(m1())[0][0], ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {0, 0}}));
}

TEST_F(WalkTest, DeleteClosesTheRingAgainAndRefusesADegenerateFeature) {
    const QString shp = shapefile("sq", Squares);
    editing::VertexChange c{editing::VertexEdit::Delete, {0, 0}, {}, {}};
    ASSERT_TRUE(editing::rereadWithChange(m1(), shp, 2, c, ctx().io).ok());
    // The first vertex and the closing one go; the ring closes on its new first vertex.
    EXPECT_EQ(features(m1())[0][0], ring({{0, 10}, {10, 10}, {10, 0}, {0, 10}}));

    // A triangle loses a corner: refused, and the buffer is not touched.
    const QString tri = shapefile("tri", {"POLYGON((0 0,0 10,10 0,0 0))"});
    m1().VertexCount = 7;
    m1().VertexX.ReDim(0, 10);
    m1().VertexY.ReDim(0, 10);
    c = {editing::VertexEdit::Delete, {0, 10}, {}, {}};
    const editing::WalkOutcome w = editing::rereadWithChange(m1(), tri, 2, c, ctx().io);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(m1().VertexCount, 7);
    // A line of two vertices keeps both.
    const QString line = shapefile("ln", {"LINESTRING(0 0,5 5)", "LINESTRING(5 5,9 9,12 3)"});
    c = {editing::VertexEdit::Delete, {5, 5}, {}, {}};
    EXPECT_FALSE(editing::rereadWithChange(m1(), line, 1, c, ctx().io).ok());
    c = {editing::VertexEdit::Delete, {9, 9}, {}, {}};
    ASSERT_TRUE(editing::rereadWithChange(m1(), line, 1, c, ctx().io).ok());
    EXPECT_EQ(features(m1())[1][0], ring({{5, 5}, {12, 3}}));
}

TEST_F(WalkTest, RecordsLeftOutAndThePasteBehindKeepPartsApart) {
    const QString shp = shapefile("mp", {"MULTIPOLYGON(((0 0,0 1,1 1,1 0,0 0)),((5 5,5 6,6 6,6 5,5 5)))",
                                         "POLYGON((2 2,2 3,3 3,3 2,2 2))", "POLYGON((7 7,7 8,8 8,8 7,7 7))"});
    // The clipboard holds the two-part feature; its part mark stays a part mark when moved.
    ASSERT_TRUE(editing::rereadWithout(m1(), shp, 2, {2, 3}, ctx().io).ok());
    m1().VertexCount = 11;  // the feature without its end entry, as the selection leaves it
    m1().SelList(0) = 1;
    m1().SelCount = 1;
    editing::copyToClipboard(m1());
    EXPECT_EQ(m1().ClipBaseX, 0);
    ASSERT_TRUE(editing::queuePaste(m1(), 100, 200, true));
    EXPECT_EQ(m1().PasteRecCount, 1);
    EXPECT_EQ(m1().PasteX(5), PartMarkX);
    EXPECT_EQ(m1().PasteY(5), 0);

    const editing::WalkOutcome w = editing::rereadWithout(m1(), shp, 2, {1, 1, 99}, ctx().io);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.changed, 1);
    const auto f = features(m1());
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0][0].front(), std::make_pair(2.0, 2.0));
    ASSERT_EQ(f[2].size(), 2u);  // the pasted feature keeps its two parts
    EXPECT_EQ(f[2][0].front(), std::make_pair(100.0, 200.0));
    EXPECT_EQ(f[2][1].front(), std::make_pair(105.0, 205.0));
    // The paste's end entry is not counted.
    EXPECT_NE(m1().VertexX(m1().VertexCount - 1), 0);
    EXPECT_EQ(m1().VertexX(m1().VertexCount), 0);

    // Points: no marks, the pasted point follows the kept ones directly.
    const QString pts = shapefile("pt", {"POINT(1 1)", "POINT(2 2)", "POINT(3 3)"});
    m1().ClipX.ReDim(0, 1);
    m1().ClipY.ReDim(0, 1);
    m1().ClipX(0) = 2;
    m1().ClipY(0) = 2;
    m1().ClipCount = 1;
    m1().ClipBaseX = 2;
    m1().ClipBaseY = 2;
    editing::clearPaste(m1());
    ASSERT_TRUE(editing::queuePaste(m1(), 9, 9, false));
    ASSERT_TRUE(editing::queuePaste(m1(), 8, 8, false));
    ASSERT_TRUE(editing::rereadWithout(m1(), pts, 0, {2}, ctx().io).ok());
    const auto p = features(m1(), false);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0][0], ring({{1, 1}, {3, 3}, {9, 9}, {8, 8}}));
}

TEST_F(WalkTest, FilesWhoseRecordsCannotAllBeCarriedOverAreRefused) {
    const QString poly = shapefile("sq", Squares);
    editing::VertexChange c{editing::VertexEdit::Move, {10, 10}, {}, {1, 1}};
    m1().VertexCount = 3;
    m1().VertexX.ReDim(0, 3);
    m1().VertexY.ReDim(0, 3);
    // Files of another kind than the theme's, or with Z or M values, never come to a walk: their
    // edits are refused where they begin (refusesShapeEdit, workcopy_test.cpp).
    // A record cut off by the end of the file.
    QFile f(poly);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 20);
    f.close();
    const editing::WalkOutcome cut = editing::rereadWithChange(m1(), poly, 2, c, ctx().io);
    EXPECT_FALSE(cut.ok());
    EXPECT_TRUE(cut.refusal.contains(QStringLiteral("1 レコードが読めない"))) << cut.refusal.toStdString();
    EXPECT_EQ(m1().VertexCount, 3);
    // A missing file is an error for the caller's trap.
    EXPECT_THROW(editing::rereadWithout(m1(), dir.path() + "/none.shp", 2, {}, ctx().io), vb::Error);
}

// A record without shape keeps its place through every walk: a PartMark alone (and, for lines and
// polygons, its FeatureMark) where it stood, so that every later record keeps its number and row.
TEST_F(WalkTest, RecordsWithoutShapeKeepTheirPlaces) {
    const QString shp =
        shapefile("nul", {"", "POLYGON((0 0,0 1,1 1,0 0))", "", "POLYGON((5 5,5 6,6 6,5 5))", ""}, "POLYGON");
    using Entries = std::vector<std::pair<double, double>>;
    auto entries = [&] {
        Entries out;
        for (int32_t k = 0; k < m1().VertexCount; ++k) out.emplace_back(m1().VertexX(k), m1().VertexY(k));
        return out;
    };
    const std::pair<double, double> fm{FeatureMarkX, 0}, pm{PartMarkX, 0}, end{0, 0};
    // The second record left out (a delete); the end entry after the data, not counted.
    ASSERT_TRUE(editing::rereadWithout(m1(), shp, 2, {2}, ctx().io).ok());
    EXPECT_EQ(entries(), (Entries{pm, fm, pm, fm, {5, 5}, {5, 6}, {6, 6}, {5, 5}, fm, pm}));
    EXPECT_EQ(std::make_pair(m1().VertexX(m1().VertexCount), m1().VertexY(m1().VertexCount)), end);
    // A vertex moved: every record, the one without shape at the end before the end entry.
    editing::VertexChange c{editing::VertexEdit::Move, {5, 5}, {}, {7, 7}};
    ASSERT_TRUE(editing::rereadWithChange(m1(), shp, 2, c, ctx().io).ok());
    EXPECT_EQ(entries(), (Entries{pm, fm, {0, 0}, {0, 1}, {1, 1}, {0, 0}, fm, pm, fm, {7, 7}, {5, 6}, {6, 6}, {7, 7},
                                  fm, pm}));
    // Points: one entry each; a point without shape is the PartMark, also behind a pasted one.
    const QString pts = shapefile("npt", {"POINT(1 1)", "", "POINT(3 3)"}, "POINT");
    QString flags;
    ASSERT_TRUE(editing::rereadPoints(m1(), pts, {}, nullptr, {3}, flags, ctx().io).ok());
    EXPECT_EQ(entries(), (Entries{{1, 1}, pm, {3, 3}}));
    EXPECT_EQ(flags, "001");
    m1().PasteX.ReDim(0, 3);
    m1().PasteY.ReDim(0, 3);
    m1().PasteX(0) = PartMarkX, m1().PasteY(0) = 0;
    m1().PasteX(1) = FeatureMarkX, m1().PasteY(1) = 0;  // a separator between pasted sets: no point
    m1().PasteX(2) = 9, m1().PasteY(2) = 9;
    m1().PasteCount = 3;
    ASSERT_TRUE(editing::rereadWithout(m1(), pts, 0, {1}, ctx().io).ok());
    EXPECT_EQ(entries(), (Entries{pm, {3, 3}, pm, {9, 9}}));
}

TEST_F(WalkTest, BufferTooSmallRaisesAndPointsMove) {
    const QString pts = shapefile("pt", {"POINT(1 1)", "POINT(2 2)", "POINT(3 3)"});
    QString flags;
    const gis::Point to(7, 8);
    ASSERT_TRUE(editing::rereadPoints(m1(), pts, {2}, &to, {2}, flags, ctx().io).ok());
    EXPECT_EQ(flags, "010");
    EXPECT_EQ(features(m1(), false)[0][0], ring({{1, 1}, {7, 8}, {3, 3}}));
    m1().VertexCapacity = 1;
    EXPECT_THROW(editing::rereadPoints(m1(), pts, {}, nullptr, {}, flags, ctx().io), vb::Error);
}

TEST_F(WalkTest, MarkersAndSegmentsOfTheListedRecords) {
    const QString shp = shapefile("mp", {"MULTILINESTRING((0 0,1 1,2 0),(5 5,6 6))", "LINESTRING(9 9,8 8)"});
    editing::gatherVertices(m1(), shp, {1}, editing::VertexLayout::Markers, ctx().io);
    EXPECT_EQ(m1().VertexCount, 5);  // marker k is entry k - 1; the closing mark is not a marker
    EXPECT_EQ(m1().VertexX(5), FeatureMarkX);
    editing::gatherVertices(m1(), shp, {1}, editing::VertexLayout::Segments, ctx().io);
    // Segments within each part only: (0 0)-(1 1), (1 1)-(2 0), (5 5)-(6 6).
    ASSERT_EQ(m1().VertexCount, 9);
    EXPECT_EQ(m1().VertexX(3), 1);
    EXPECT_EQ(m1().VertexX(4), 2);
    EXPECT_EQ(m1().VertexX(6), 5);
    EXPECT_EQ(m1().VertexX(8), FeatureMarkX);
}

TEST_F(WalkTest, DeleteListRefusesMoreThanItHoldsAndEmptiesItself) {
    m1().SelCount = 101;
    for (int i = 0; i < 101; ++i) m1().SelList(i) = i + 1;
    ASSERT_TRUE(editing::fillDelList(m1()));
    EXPECT_EQ(m1().DelCount, 101);
    EXPECT_EQ(editing::listed(m1()).back(), 101);
    m1().SelCount = 102;
    m1().SelList(101) = 102;
    EXPECT_FALSE(editing::fillDelList(m1()));
    EXPECT_EQ(m1().DelCount, 0);
    EXPECT_EQ(m1().DelList(0), 0);
    // The window's copy appends and refuses what does not fit, keeping what was listed.
    m1().SelCount = 60;
    ASSERT_TRUE(editing::appendDelList(m1()));
    EXPECT_FALSE(editing::appendDelList(m1()));
    EXPECT_EQ(m1().DelCount, 60);
}

// CopySub2's copy: the buffer's entries 0 .. VertexCount and SelList(0 .. SelCount), one entry past
// the used part of each; entry 0 the reference point; the buffer and the selection as they were;
// the paste buffer sized to the clip and empty.
TEST(Clipboard, CopiesTheBufferAndTheSelectionWithOneEntryMore) {
    VELMM1 m1;
    m1.VertexCapacity = 20;
    m1.VertexX.ReDim(0, 20);
    m1.VertexY.ReDim(0, 20);
    // An empty buffer: its entry 0 all the same.
    m1.VertexX(0) = 7;
    m1.VertexY(0) = 8;
    editing::copyToClipboard(m1);
    EXPECT_EQ(m1.ClipX.UBound(), 0);
    EXPECT_EQ(m1.ClipX(0), 7);
    EXPECT_EQ(m1.ClipCount, 0);
    EXPECT_EQ(m1.ClipBaseX, 7);
    EXPECT_EQ(m1.ClipBaseY, 8);
    EXPECT_EQ(m1.ClipRecs.UBound(), 0);
    EXPECT_EQ(m1.ClipRecCount, 0);
    // A polygon and a line selected as three records (the third number left from before).
    const double entries[][2] = {{3, 4}, {3, 5}, {4, 5}, {3, 4}, {FeatureMarkX, 0}, {9, 9}, {9, 0}};
    for (int i = 0; i < 7; ++i) m1.VertexX(i) = entries[i][0], m1.VertexY(i) = entries[i][1];
    m1.VertexX(7) = 0;
    m1.VertexY(7) = 0;
    m1.VertexCount = 7;
    for (int j = 0; j < 4; ++j) m1.SelList(j) = 10 + j;
    m1.SelCount = 3;
    m1.PasteX.ReDim(0, 40);
    m1.PasteX(3) = 5;
    editing::copyToClipboard(m1);
    ASSERT_EQ(m1.ClipX.UBound(), 7);
    for (int i = 0; i <= 7; ++i) {
        EXPECT_EQ(m1.ClipX(i), m1.VertexX(i)) << i;
        EXPECT_EQ(m1.ClipY(i), m1.VertexY(i)) << i;
    }
    EXPECT_EQ(m1.ClipCount, 7);
    EXPECT_EQ(m1.ClipBaseX, 3);
    EXPECT_EQ(m1.ClipBaseY, 4);
    ASSERT_EQ(m1.ClipRecs.UBound(), 3);
    EXPECT_EQ(m1.ClipRecs(3), 13);  // SelList(SelCount), the entry past the selection
    EXPECT_EQ(m1.ClipRecCount, 3);
    EXPECT_EQ(m1.VertexCount, 7);
    EXPECT_EQ(m1.SelCount, 3);
    EXPECT_EQ(m1.PasteX.UBound(), 7);
    EXPECT_EQ(m1.PasteX(3), 0);
    EXPECT_EQ(m1.PasteRecs.UBound(), 3);
    EXPECT_EQ(m1.PasteCount, 0);
    // A selection count past the end of SelList: the subscript error.
    m1.SelCount = static_cast<int32_t>(m1.SelList.UBound()) + 1;
    EXPECT_THROW(editing::copyToClipboard(m1), vb::Error);
}

}  // namespace
