// Grid cells: the panel's check and its order, the cell layout (order of cells and corners, the end
// marker), the count and extent of grids in plane units and in metres against hand-computed tables
// (the degrees per kilometre from GeographicLib's GeodSolve on the Bessel ellipsoid).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/velmm1.h"
#include "geometry/gridcells.h"
#include "platform/vb/error.h"
#include "support/errors.h"

using geometry::GridCheck;

namespace {

struct Extent {
    double xmin = std::numeric_limits<double>::max(), ymin = xmin;
    double xmax = -std::numeric_limits<double>::max(), ymax = xmax;
};

// The cells of the buffer: each 5 corners and a FeatureMark, the last mark the (0, 0) end.
struct Cells {
    int count = 0;
    Extent extent;
    bool wellFormed = true;
};
Cells readCells(const VELMM1& m1) {
    Cells c;
    const int32_t n = m1.VertexCount;
    if ((n + 1) % 6 != 0) c.wellFormed = false;
    for (int32_t i = 0; i <= n; i += 6) {
        for (int k = 0; k < 5; ++k) {
            const double x = m1.VertexX(i + k), y = m1.VertexY(i + k);
            c.extent.xmin = std::min(c.extent.xmin, x);
            c.extent.xmax = std::max(c.extent.xmax, x);
            c.extent.ymin = std::min(c.extent.ymin, y);
            c.extent.ymax = std::max(c.extent.ymax, y);
        }
        const bool last = i + 5 == n;
        const double mx = m1.VertexX(i + 5), my = m1.VertexY(i + 5);
        if (last ? (mx != 0 || my != 0) : (mx != FeatureMarkX || my != 0)) c.wellFormed = false;
        if (m1.VertexX(i) != m1.VertexX(i + 4) || m1.VertexY(i) != m1.VertexY(i + 4)) c.wellFormed = false;
        ++c.count;
    }
    return c;
}

VELMM1 buffer(int32_t capacity = DefaultVertexCapacity) {
    VELMM1 m1;
    m1.VertexCapacity = capacity;
    return m1;
}

}  // namespace

// The count comes first (a grid too large is refused whatever its sizes), then the counts, the
// width and the height; the limit follows the buffer's capacity.
TEST(GridCheck, OrderAndLimit) {
    struct Case {
        double cols, rows, w, h;
        int32_t capacity;
        GridCheck want;
    } cases[] = {
        {300, 200, 10, 10, 360000, GridCheck::TooMany},    // 60,000 cells
        {59999, 1, 10, 10, 360000, GridCheck::Ok},         // 59,999 cells
        {300, 200, 0, 0, 360000, GridCheck::TooMany},      // too large and no width: the count first
        {1e9, 1e9, 10, 10, 360000, GridCheck::TooMany},    // beyond any 32-bit count
        {-1e9, 1e9, 10, 10, 360000, GridCheck::TooMany},
        {10, 10, 0, 5, 360000, GridCheck::NoWidth},
        {10, 10, 5, 0, 360000, GridCheck::NoHeight},
        {10, 10, 0, 0, 360000, GridCheck::NoWidth},
        {0, 10, 5, 5, 360000, GridCheck::NoCount},
        {10, 0.5, 5, 5, 360000, GridCheck::NoCount},       // rounds to 0 rows (halves to even)
        {-3, -3, 5, 5, 360000, GridCheck::NoCount},        // a positive product of negative counts
        {1.5, 1, 5, 5, 360000, GridCheck::Ok},
        {10, 10, -5, -5, 360000, GridCheck::Ok},           // laid the other way from the origin
        {10, 10, 5, 5, 600, GridCheck::TooMany},
        {10, 9, 5, 5, 600, GridCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::CheckGrid(c.cols, c.rows, c.w, c.h, c.capacity), c.want)
            << c.cols << " x " << c.rows << " w " << c.w << " h " << c.h;
}

// One cell: top-left, top-right, bottom-right, bottom-left, top-left and the end; cells go column by
// column, each column north to south.
TEST(GridLayout, CornersAndOrder) {
    VELMM1 m1 = buffer();
    geometry::LayCellsPlane(m1, 1, 1, 100, 200, 10, 5);
    EXPECT_EQ(m1.VertexCount, 5);
    const double want[][2] = {{100, 205}, {110, 205}, {110, 200}, {100, 200}, {100, 205}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m1.VertexX(i), want[i][0]) << i;
        EXPECT_EQ(m1.VertexY(i), want[i][1]) << i;
    }
    geometry::LayCellsPlane(m1, 2, 3, 100, 200, 10, 5);
    // Features 1..3: the western column from north to south; feature 4 starts the eastern one.
    const double topLeft[][2] = {{100, 215}, {100, 210}, {100, 205}, {110, 215}, {110, 210}, {110, 205}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(m1.VertexX(6 * f), topLeft[f][0]) << f;
        EXPECT_EQ(m1.VertexY(6 * f), topLeft[f][1]) << f;
    }
    EXPECT_EQ(m1.VertexCount, 35);
    // A grid past the buffer is refused before anything is laid; so is a grid without cells.
    VELMM1 small = buffer(10);
    EXPECT_EQ(testsupport::errorOf([&] { geometry::LayCellsPlane(small, 2, 1, 1, 1, 1, 1); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(testsupport::errorOf([&] { geometry::LayCellsPlane(small, 0, 1, 1, 1, 1, 1); }),
              vb::err::InvalidProcedureCall);
    EXPECT_EQ(small.VertexCount, 0);
}

// Plane units: count and extent by hand; an origin coordinate of exactly 0 moves to 1e-7.
TEST(GridLayout, PlaneUnitsTable) {
    struct Case {
        int32_t n, m;
        double x0, y0, w, h;
        Extent want;
    } cases[] = {
        {2, 3, 100, 200, 10, 5, {100, 200, 120, 215}},
        {4, 4, -20, -20, 10, 10, {-20, -20, 20, 20}},            // (0, 0) is a corner inside the grid
        {3, 1, 0, 0, 2.5, 4, {1e-7, 1e-7, 7.5000001, 4.0000001}},
        {1, 2, 0, 50, 1, 1, {1e-7, 50, 1.0000001, 52}},           // only X was 0
        {2, 2, 500000, 3800000, -100, -50, {499800, 3799900, 500000, 3800000}},  // negative sizes
        {200, 250, -35000.5, 12000.25, 0.5, 0.25, {-35000.5, 12000.25, -34900.5, 12062.75}},
    };
    for (const Case& c : cases) {
        VELMM1 m1 = buffer();
        geometry::LayCellsPlane(m1, c.n, c.m, c.x0, c.y0, c.w, c.h);
        const Cells cells = readCells(m1);
        EXPECT_TRUE(cells.wellFormed) << c.n << " x " << c.m;
        EXPECT_EQ(cells.count, c.n * c.m);
        EXPECT_EQ(m1.VertexCount, 6 * c.n * c.m - 1);
        EXPECT_NEAR(cells.extent.xmin, c.want.xmin, 1e-9) << c.n << " x " << c.m;
        EXPECT_NEAR(cells.extent.ymin, c.want.ymin, 1e-9) << c.n << " x " << c.m;
        EXPECT_NEAR(cells.extent.xmax, c.want.xmax, 1e-9) << c.n << " x " << c.m;
        EXPECT_NEAR(cells.extent.ymax, c.want.ymax, 1e-9) << c.n << " x " << c.m;
    }
}

// Metres in latitude and longitude: the degrees of a kilometre by GeodSolve on Bessel
// (GeodSolve -i -e 6377397.155 1/299.152813, solved for 1000 m along the parallel and the
// meridian): 35N 139E 0.010955628902 / 0.009014781336, 43N 141.3E 0.012265253982 / 0.009002470522,
// 26.2N 127.7E 0.010006425222 / 0.009026911139. The extents agree within a millimetre a kilometre.
TEST(GridLayout, MetresTable) {
    struct Case {
        double lat, lon, w, h;
        int32_t n, m;
        double kx, ky;
    } cases[] = {
        {35, 139, 1000, 1000, 3, 2, 0.010955628902, 0.009014781336},
        {43, 141.3, 250, 500, 4, 4, 0.012265253982, 0.009002470522},
        {26.2, 127.7, 2000, 1500, 1, 5, 0.010006425222, 0.009026911139},
    };
    for (const Case& c : cases) {
        const geometry::DegreesPerKm k = geometry::DegreesPerKmAt(c.lat, c.lon);
        EXPECT_NEAR(k.kx, c.kx, 1e-8) << c.lat;
        EXPECT_NEAR(k.ky, c.ky, 1e-8) << c.lat;
        VELMM1 m1 = buffer();
        geometry::LayCellsMetres(m1, c.n, c.m, c.lon, c.lat, c.w, c.h);
        const Cells cells = readCells(m1);
        EXPECT_TRUE(cells.wellFormed);
        EXPECT_EQ(cells.count, c.n * c.m);
        const double xkm = c.n * c.w / 1000, ykm = c.m * c.h / 1000;
        EXPECT_NEAR(cells.extent.xmin, c.lon, 1e-12);
        EXPECT_NEAR(cells.extent.ymin, c.lat, 1e-12);
        EXPECT_NEAR(cells.extent.xmax, c.lon + xkm * c.kx, 1e-8 * std::max(1.0, xkm)) << c.lat;
        EXPECT_NEAR(cells.extent.ymax, c.lat + ykm * c.ky, 1e-8 * std::max(1.0, ykm)) << c.lat;
    }
}
