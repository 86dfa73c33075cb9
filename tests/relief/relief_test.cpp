// The relief build: THREED written with exactly one polygon per cell, its table filled, and the
// relief-column flag reset on every way out.
#include <gtest/gtest.h>

#include <cmath>

#include "../shpwrite/ogrcheck.h"
#include "core/geom.h"
#include "core/velmm1.h"
#include "platform/dbf/dao.h"
#include "platform/vb/error.h"
#include "relief/relief.h"
#include "shpwrite/shptable.h"
#include "support/context.h"

using namespace shpwtest;

namespace {

// A 3 × 3 contour grid: source (i, j) for i, j = 0..2; one node found nothing.
relief::ReliefGrid smallGrid(double exaggeration) {
    relief::ReliefGrid g;
    g.CountX = g.CountY = 3;
    g.CellX = 10;
    g.CellY = 20;
    g.Exaggeration = exaggeration;
    g.sizeSource(3, 3);
    const double values[3][3] = {{110, 130, 105}, {125, 100, 140}, {120, 90, 100}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.source(i, j) = values[i][j];
    g.source(1, 1).reset();
    g.MinElev = 90;
    return g;
}

// A context whose vertex buffer has the program's own capacity.
struct ReliefContext : vtest::TestContext {
    ReliefContext() { m1().VertexCapacity = DefaultVertexCapacity; }
    explicit ReliefContext(vb::MemoryIo& io) : vtest::TestContext(io) { m1().VertexCapacity = DefaultVertexCapacity; }
};

struct Row {
    QVariant elev, angxx, angyy, angxy1, mesh3;
};

std::vector<Row> tableRows(vb::Io& io, const QString& dbf) {
    std::vector<Row> rows;
    shpwrite::OpenTable t(io, dbf);
    for (t.rs().MoveFirst(); !t.rs().Eof(); t.rs().MoveNext())
        rows.push_back({t.rs().Fields("ELEV").Value(), t.rs().Fields("ANGXX").Value(), t.rs().Fields("ANGYY").Value(),
                        t.rs().Fields("ANGXY1").Value(), t.rs().Fields("MESH3").Value()});
    t.close();
    return rows;
}

}  // namespace

TEST(ReliefBuild, OnePolygonPerCellWithItsRowAndProjectedCorners) {
    ReliefContext tc;
    relief::ReliefGrid g = smallGrid(1.5);
    const QString shp = relief::BuildRelief(tc.context(), g, 1, 1, g.MinElev, 0);
    EXPECT_EQ(tc.m1().Elev_Fld_Flag, 0);
    EXPECT_TRUE(shp.endsWith("SPTEMP/THREED.shp"));
    // Cells in order (1,1), (1,2), (2,1), (2,2); each ring (i,j), (i,j+1), (i+1,j+1), (i+1,j), (i,j).
    auto corner = [&](int i, int j) { return std::pair{g.ProjU[g.node(i, j)], -g.ProjV[g.node(i, j)]}; };
    const std::pair<int, int> cells[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    ASSERT_EQ(tc.m1().VertexCount, 4 * 6);
    for (int c = 0; c < 4; ++c) {
        const auto [i, j] = cells[c];
        const std::pair<int, int> ring[] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}, {i, j}};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(tc.m1().VertexX(6 * c + k), corner(ring[k].first, ring[k].second).first);
            EXPECT_EQ(tc.m1().VertexY(6 * c + k), corner(ring[k].first, ring[k].second).second);
        }
    }
    // Heights: elevation less the lowest, 0 for the empty node and on the last column and row.
    EXPECT_EQ(g.NodeHeight[g.node(1, 1)], 20);
    EXPECT_EQ(g.NodeHeight[g.node(2, 2)], 0);
    EXPECT_EQ(g.NodeHeight[g.node(3, 1)], 0);
    EXPECT_EQ(g.NodeHeight[g.node(1, 3)], 0);
    EXPECT_EQ(g.NodeHeight[g.node(2, 1)], 35);

    const std::vector<Row> rows = tableRows(tc.context().io, tc.file("SPTEMP/THREED.dbf"));
    // Four cells, then the row of the empty record the last feature mark gives: the cell that would
    // follow, (3, 1), on the zero edge.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].elev.toInt(), 120);
    EXPECT_EQ(rows[4].angxx.toInt(), 0);
    EXPECT_EQ(rows[0].elev.toInt(), 110);
    EXPECT_FALSE(rows[3].elev.isValid());  // nothing found there: stored blank
    // Cell (1,1): towards (2,1) the ground rises by 15 over 10, towards (1,2) by 20 over 20, and it
    // falls by 20 towards (2,2).
    EXPECT_EQ(rows[0].angxx.toInt(), static_cast<int>(std::lround(-std::atan(15.0 / 10) * 180 / 3.1415928)));
    EXPECT_EQ(rows[0].angyy.toInt(), -45);
    EXPECT_EQ(rows[0].angxy1.toInt(), static_cast<int>(std::lround(std::atan(20 / std::sqrt(500.0)) * 180 / 3.1415928)));
    // The last cell column and row have no next node: 0.
    EXPECT_EQ(rows[2].angxx.toInt(), 0);
    EXPECT_EQ(rows[1].angyy.toInt(), 0);
    EXPECT_EQ(rows[3].angxy1.toInt(), 0);
    EXPECT_FALSE(rows[0].mesh3.isValid());  // codes only for a grid of 81 nodes

    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QStringList features = featureGeometries(readsClean(shp, 5));
    ASSERT_EQ(features.size(), 5);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(features[c].startsWith("POLYGON")) << features[c].toStdString();
    // The empty record: GDAL reads it as a feature without a shape.
    EXPECT_TRUE(features[4].isEmpty() || features[4] == "POLYGON EMPTY") << features[4].toStdString();
}

// Exaggeration 0 with odd counts puts the centre node at (0, 0): every cell is written all the same.
TEST(ReliefBuild, ACornerAtTheOriginIsData) {
    ReliefContext tc;
    relief::ReliefGrid g = smallGrid(0);
    relief::BuildRelief(tc.context(), g, 1, 1, g.MinElev, 0);
    EXPECT_NEAR(g.ProjU[g.node(2, 2)], 0, 1e-12);
    EXPECT_NEAR(g.ProjV[g.node(2, 2)], 0, 1e-12);
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QStringList geoms = geometries(readsClean(tc.file("SPTEMP/THREED.shp"), 5));
    ASSERT_GE(geoms.size(), 4);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(geoms[c].startsWith("POLYGON ((")) << geoms[c].toStdString();
}

TEST(ReliefBuild, FailuresResetTheReliefColumnsFlag) {
    vb::MemoryIo io;
    ReliefContext tc(io);
    relief::ReliefGrid g = smallGrid(1);
    io.failWritesAfter(200);
    EXPECT_THROW(relief::BuildRelief(tc.context(), g, 1, 1, g.MinElev, 0), vb::Error);
    EXPECT_EQ(tc.m1().Elev_Fld_Flag, 0);
    io.failWritesAfter(-1);
    // An ELEV that does not fit the column stops the table fill; the flag is reset all the same.
    g.source(0, 0) = 5e7;
    EXPECT_THROW(relief::BuildRelief(tc.context(), g, 1, 1, g.MinElev, 0), vb::Error);
    EXPECT_EQ(tc.m1().Elev_Fld_Flag, 0);
}

TEST(ReliefBuild, GridsWithoutCellsOrTooLargeAreRefusedBeforeWriting) {
    vb::MemoryIo io;
    ReliefContext tc(io);
    relief::ReliefGrid g = smallGrid(1);
    g.CountY = 1;
    EXPECT_THROW(relief::BuildRelief(tc.context(), g, 1, 1, 0, 0), vb::Error);
    g = smallGrid(1);
    g.CountX = 5;  // reaches past the source table
    EXPECT_THROW(relief::BuildRelief(tc.context(), g, 1, 1, 0, 0), vb::Error);
    g = smallGrid(1);
    tc.m1().VertexCapacity = 22;  // four cells need 24 entries
    EXPECT_THROW(relief::BuildRelief(tc.context(), g, 1, 1, 0, 0), vb::Error);
    EXPECT_FALSE(tc.exists("SPTEMP/THREED.shp"));
    EXPECT_EQ(tc.m1().Elev_Fld_Flag, 0);
}

// With 81 nodes along X the cells get the codes of the first-level square: columns from the west
// (second-level digit, then third), rows from the north (7 and 9 downwards).
TEST(ReliefCells, GridSquareCodesOfAnEightyOneNodeGrid) {
    relief::ReliefGrid g;
    g.CountX = g.CountY = 81;
    g.CellX = g.CellY = 1000;
    g.sizeSource(81, 81);
    relief::computeNodes(g, 1, 1, 0);
    const std::vector<relief::ReliefCell> cells = relief::reliefCells(g, 5339);
    ASSERT_EQ(cells.size(), 6401u);
    struct Case {
        int i, j;
        const char *mesh2, *mesh3;
    } cases[] = {{1, 1, "533970", "53397090"}, {1, 2, "533970", "53397080"}, {12, 13, "533961", "53396171"},
                 {80, 80, "533907", "53390709"}, {81, 1, "533978", "53397890"}};
    for (const Case& c : cases) {
        const relief::ReliefCell& cell = cells[static_cast<size_t>((c.i - 1) * 80 + (c.j - 1))];
        EXPECT_EQ(cell.mesh1, QStringLiteral(" 5339"));
        EXPECT_EQ(cell.mesh2, QString::fromLatin1(c.mesh2));
        EXPECT_EQ(cell.mesh3, QString::fromLatin1(c.mesh3));
    }
    g.CountX = 80;
    g.CountY = 80;
    EXPECT_TRUE(relief::reliefCells(g, 5339)[0].mesh3.isEmpty());
}

// The height samples, given in longitude and latitude, land where the relief draws the nodes they
// stand on: a grid laid out from the top-left corner of the area in metres (as the contour relief
// lays it out in a view of latitude and longitude), each sample at a node with the node's height.
TEST(ReliefProjection, HeightSamplesLandOnTheNodesTheyStandOn) {
    vtest::TestContext tc;
    VELMM1& m1 = tc.m1();
    const double left = 139.5, top = 35.7, step = 0.01;
    m1.Area3D(0) = left;
    m1.Area3D(2) = top;
    relief::ReliefGrid g = smallGrid(1.5);
    g.CellX = core::Bessel_Dist(top, left, top, left + step) * 1000;
    g.CellY = core::Bessel_Dist(top, left, top - step, left) * 1000;
    relief::computeNodes(g, 1, 1, g.MinElev);
    relief::Project0(g);
    const std::pair<int, int> nodes[] = {{1, 1}, {3, 1}, {1, 3}, {2, 2}, {2, 1}};
    for (int k = 0; k < 5; ++k) {
        const auto [i, j] = nodes[k];
        m1.HeightSampleX(k) = left + (i - 1) * step;
        m1.HeightSampleY(k) = top - (j - 1) * step;
        m1.HeightSampleZ(k) = g.NodeHeight[g.node(i, j)];
        m1.HeightSampleTop(k) = m1.HeightSampleZ(k) + 10;
    }
    m1.HeightSampleCount = 4;  // the fifth sample is not counted

    // Without a grid there is nothing to project onto.
    relief::projectHeightSamples(m1, relief::ReliefGrid());
    EXPECT_EQ(m1.HeightSampleX(0), left);

    relief::projectHeightSamples(m1, g);
    const double rise = 10 * 1.5 * std::cos(20 * 3.14159 / 180);  // the top, 10 above, drawn higher
    for (int k = 0; k < 4; ++k) {
        const auto [i, j] = nodes[k];
        SCOPED_TRACE(k);
        EXPECT_NEAR(m1.HeightSampleX(k), g.ProjU[g.node(i, j)], 0.01);
        EXPECT_NEAR(m1.HeightSampleY(k), g.ProjV[g.node(i, j)], 0.01);
        EXPECT_NEAR(m1.HeightSampleTop(k), m1.HeightSampleY(k) - rise, 1e-9);
        EXPECT_EQ(m1.HeightSampleZ(k), g.NodeHeight[g.node(i, j)]);
    }
    EXPECT_EQ(m1.HeightSampleX(4), left + step);
    EXPECT_EQ(m1.HeightSampleY(4), top);

    // A count past the arrays' end (the tool counts on once they are full) projects them all.
    m1.HeightSampleCount = 5000;
    relief::projectHeightSamples(m1, g);
    EXPECT_NE(m1.HeightSampleX(1000), 0);
}

// Each table is scanned on its own, node columns 0..CountX - 1 and rows 1..CountY - 1, column by
// column: a value below the running one is doubled and the doubled value runs on.
TEST(ReliefProjection, RescaleDoublesEachValueBelowTheRunningOne) {
    relief::ReliefGrid g;
    g.CountX = g.CountY = 3;
    g.ProjU.assign(16, 7);
    g.ProjV.assign(16, 7);
    // Scanned in the order (0,1), (0,2), (1,1), (1,2), (2,1), (2,2).
    const double u[] = {5, 3, 4, -1, -1, -3}, uAfter[] = {10, 6, 8, -2, -1, -6};
    const double v[] = {-1, 0, 2, -4, -8, -20}, vAfter[] = {-2, 0, 2, -8, -8, -40};
    const std::pair<int, int> scanned[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (int n = 0; n < 6; ++n) {
        g.ProjU[g.node(scanned[n].first, scanned[n].second)] = u[n];
        g.ProjV[g.node(scanned[n].first, scanned[n].second)] = v[n];
    }
    relief::rescaleProjection(g);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(g.ProjU[g.node(scanned[n].first, scanned[n].second)], uAfter[n]);
        EXPECT_EQ(g.ProjV[g.node(scanned[n].first, scanned[n].second)], vAfter[n]);
    }
    // Row 0, the last row and the last column are not scanned.
    for (const auto& [i, j] : {std::pair{1, 0}, std::pair{1, 3}, std::pair{3, 1}, std::pair{3, 3}}) {
        EXPECT_EQ(g.ProjU[g.node(i, j)], 7);
        EXPECT_EQ(g.ProjV[g.node(i, j)], 7);
    }
}
