// Polygon building from lines: duplicate removal, network preparation, the faces of real and
// synthetic line networks against GEOS's own node-and-polygonize, and the buffer steps of the
// drivers.
#include <gtest/gtest.h>

#include <gdal.h>
#include <geos_c.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/velmm1.h"
#include "geometry/network.h"
#include "geometry/polybuild.h"
#include "geometry/rings.h"
#include "platform/vb/error.h"

using geometry::cleaning::Polyline;
using geometry::cleaning::XY;

namespace {

// ---- the reference: GEOS on its own context ------------------------------------------------------

struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~Geos() { GEOS_finish_r(h); }
};

Geos& ref() {
    static Geos g;
    return g;
}

GEOSGeometry* line(const Polyline& l) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ref().h, static_cast<unsigned>(l.size()), 2);
    for (unsigned k = 0; k < l.size(); ++k) GEOSCoordSeq_setXY_r(ref().h, s, k, l[k].x, l[k].y);
    return GEOSGeom_createLineString_r(ref().h, s);
}

GEOSGeometry* ring(const Polyline& l) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ref().h, static_cast<unsigned>(l.size()), 2);
    for (unsigned k = 0; k < l.size(); ++k) GEOSCoordSeq_setXY_r(ref().h, s, k, l[k].x, l[k].y);
    return GEOSGeom_createLinearRing_r(ref().h, s);
}

struct Polygons {
    std::vector<GEOSGeometry*> items;
    Polygons() = default;
    Polygons(const Polygons&) = delete;
    Polygons(Polygons&& o) noexcept : items(std::move(o.items)) { o.items.clear(); }
    ~Polygons() {
        for (GEOSGeometry* g : items) GEOSGeom_destroy_r(ref().h, g);
    }
};

// GEOS's node-and-polygonize of the lines.
Polygons geosFaces(const std::vector<Polyline>& lines) {
    std::vector<GEOSGeometry*> parts;
    for (const Polyline& l : lines)
        if (l.size() >= 2) parts.push_back(line(l));
    GEOSGeometry* multi =
        GEOSGeom_createCollection_r(ref().h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
    GEOSGeometry* noded = GEOSNode_r(ref().h, multi);
    EXPECT_NE(noded, nullptr);
    std::vector<const GEOSGeometry*> edges;
    for (int k = 0; k < GEOSGetNumGeometries_r(ref().h, noded); ++k) edges.push_back(GEOSGetGeometryN_r(ref().h, noded, k));
    GEOSGeometry* faces = GEOSPolygonize_r(ref().h, edges.data(), static_cast<unsigned>(edges.size()));
    Polygons out;
    for (int k = 0; k < GEOSGetNumGeometries_r(ref().h, faces); ++k)
        out.items.push_back(GEOSGeom_clone_r(ref().h, GEOSGetGeometryN_r(ref().h, faces, k)));
    GEOSGeom_destroy_r(ref().h, faces);
    GEOSGeom_destroy_r(ref().h, noded);
    GEOSGeom_destroy_r(ref().h, multi);
    return out;
}

// ---- ours: the lines through the vertex buffer ------------------------------------------------------

void fillBuffer(VELMM1& m1, const std::vector<Polyline>& lines) {
    int64_t n = 0;
    for (const Polyline& l : lines) n += static_cast<int64_t>(l.size()) + 1;
    m1.VertexCapacity = static_cast<int32_t>(std::max<int64_t>(4 * n + 16, 1000));
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    m1.VertexCount = 0;
    for (const Polyline& l : lines) {
        for (const XY& p : l) {
            m1.VertexX(m1.VertexCount) = p.x;
            m1.VertexY(m1.VertexCount) = p.y;
            ++m1.VertexCount;
        }
        m1.VertexX(m1.VertexCount) = FeatureMarkX;
        m1.VertexY(m1.VertexCount) = 0;
        ++m1.VertexCount;
    }
}

// The build as every driver runs it, without its window: the preparation, then the ring tracing.
void buildPolygons(VELMM1& m1) {
    geometry::cleaning::PrepareBuild(m1, [&] { geometry::cleaning::DropDuplicateFeatures(m1); });
    geometry::cleaning::TraceRings(m1);
}

// RingList's rings, each up to its FeatureMark.
std::vector<Polyline> ringList(const VELMM1& m1) {
    std::vector<Polyline> rings(1);
    for (int32_t i = 0; i < m1.RingCount; ++i) {
        const double x = m1.RingX(i), y = m1.RingY(i);
        EXPECT_FALSE(x == PartMarkX && y == 0) << "no ring has a hole";
        if (x == FeatureMarkX && y == 0) rings.emplace_back();
        else rings.back().push_back({x, y});
    }
    EXPECT_TRUE(rings.back().empty()) << "RingList ends with a FeatureMark";
    rings.pop_back();
    return rings;
}

double signedArea(const Polyline& r) {
    double a = 0;
    for (size_t k = 0; k + 1 < r.size(); ++k) a += r[k].x * r[k + 1].y - r[k + 1].x * r[k].y;
    return a / 2;
}

// The lines that duplicate removal leaves in the buffer.
std::vector<Polyline> keptLines(const std::vector<Polyline>& lines) {
    VELMM1 m1;
    fillBuffer(m1, lines);
    geometry::cleaning::DropDuplicateFeatures(m1);
    return geometry::cleaning::ReadLines(m1.VertexX.data(), m1.VertexY.data(), m1.VertexCount);
}

// Builds the lines' polygons through the buffer and checks every ring against the faces of GEOS's
// node-and-polygonize of the lines that duplicate removal keeps: one ring for each face, which is the
// face's outer ring (an island is a face of its own, and the face around it has no hole). Each ring
// is closed, runs clockwise and is valid, and is matched one to one with a reference face whose
// outer ring has the same area (1e-9 relative) and holds the ring's inner point. Returns the count.
size_t expectFacesOfGeos(const std::vector<Polyline>& lines, const std::string& what) {
    VELMM1 m1;
    fillBuffer(m1, lines);
    buildPolygons(m1);
    const std::vector<Polyline> ours = ringList(m1);
    Polygons theirs = geosFaces(keptLines(lines));
    for (GEOSGeometry*& g : theirs.items) {
        GEOSGeometry* shell = GEOSGeom_createPolygon_r(ref().h, GEOSGeom_clone_r(ref().h, GEOSGetExteriorRing_r(ref().h, g)), nullptr, 0);
        GEOSGeom_destroy_r(ref().h, g);
        g = shell;
    }
    EXPECT_EQ(ours.size(), theirs.items.size()) << what;
    std::vector<char> matched(theirs.items.size(), 0);
    for (size_t k = 0; k < ours.size(); ++k) {
        const Polyline& r = ours[k];
        EXPECT_GE(r.size(), 4u) << what;
        if (r.size() < 4) continue;
        EXPECT_EQ(r.front(), r.back()) << what;
        EXPECT_LT(signedArea(r), 0) << what << ": ring " << k << " runs clockwise";
        GEOSGeometry* p = GEOSGeom_createPolygon_r(ref().h, ring(r), nullptr, 0);
        EXPECT_EQ(GEOSisValid_r(ref().h, p), 1) << what << ": ring " << k;
        double area = 0;
        GEOSArea_r(ref().h, p, &area);
        GEOSGeometry* inside = GEOSPointOnSurface_r(ref().h, p);
        bool found = false;
        for (size_t f = 0; f < theirs.items.size() && !found; ++f) {
            if (matched[f] || GEOSContains_r(ref().h, theirs.items[f], inside) != 1) continue;
            double refArea = 0;
            GEOSArea_r(ref().h, theirs.items[f], &refArea);
            if (std::abs(area - refArea) > 1e-9 * refArea) continue;
            matched[f] = 1;
            found = true;
        }
        EXPECT_TRUE(found) << what << ": ring " << k << " of area " << area << " is no face of GEOS's";
        GEOSGeom_destroy_r(ref().h, inside);
        GEOSGeom_destroy_r(ref().h, p);
    }
    return ours.size();
}

Polyline pl(std::initializer_list<XY> pts) { return Polyline(pts); }

// ---- small networks -----------------------------------------------------------------------------------

TEST(PolygonBuilding, SmallNetworksGiveTheFacesOfGeos) {
    std::vector<Polyline> fortyPoints(1);
    for (int k = 0; k <= 40; ++k) {
        const double a = -2 * M_PI * k / 40;
        fortyPoints[0].push_back(k == 40 ? fortyPoints[0][0] : XY{100 + 50 * std::cos(a), 200 + 50 * std::sin(a)});
    }
    std::vector<Polyline> grid;  // four lines each way: nine cells, ends sticking out
    for (int k = 0; k < 4; ++k) {
        grid.push_back(pl({{-1, 10.0 * k}, {31, 10.0 * k}}));
        grid.push_back(pl({{10.0 * k, -1}, {10.0 * k, 31}}));
    }
    struct Case {
        const char* what;
        std::vector<Polyline> lines;
        size_t faces;
    } cases[] = {
        {"one closed square", {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})}, 1},
        {"square drawn the other way", {pl({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})}, 1},
        {"square and bisector", {pl({{0, 0}, {0, 10}, {20, 10}, {20, 0}, {0, 0}}), pl({{10, -5}, {10, 15}})}, 2},
        {"square and cross", {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{5, -1}, {5, 11}}), pl({{-1, 5}, {11, 5}})}, 4},
        {"grid of lines", grid, 9},
        {"open lines meeting at their ends",
         {pl({{0, 0}, {10, 0}}), pl({{10, 0}, {10, 10}}), pl({{10, 10}, {0, 10}}), pl({{0, 10}, {0, 0}})}, 1},
        {"T junction on a segment", {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{5, 10}, {5, 0}})}, 2},
        {"dangles and a loose line",
         {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{5, 5}, {5, 10}}), pl({{10, 10}, {15, 15}, {20, 15}}),
          pl({{30, 30}, {40, 40}})}, 1},
        {"a line twice, once reversed",
         {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{5, -1}, {5, 11}}), pl({{5, 11}, {5, -1}}),
          pl({{5, -1}, {5, 11}})}, 2},
        // A line joining two vertices of a ring without running along it divides the ring.
        {"chord between two vertices", {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{0, 0}, {10, 10}})}, 2},
        {"island inside a square",
         {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}})}, 2},
        // The outline of an island of several faces is refused: the faces stay.
        {"island of four cells inside a square",
         {pl({{0, 0}, {0, 30}, {30, 30}, {30, 0}, {0, 0}}), pl({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}}),
          pl({{15, 10}, {15, 20}}), pl({{10, 15}, {20, 15}})}, 5},
        {"slanted island of two faces",
         {pl({{0, 0}, {0, 30}, {30, 30}, {30, 0}, {0, 0}}), pl({{10, 12}, {13, 21}, {21, 19}, {18, 9}, {10, 12}}),
          pl({{10, 12}, {15, 16}, {21, 19}})}, 3},
        {"face of forty points", fortyPoints, 1},
        // Closely parallel diagonals never cross; only the real crossings make nodes.
        {"nearly parallel diagonals",
         {pl({{0, 0}, {10, 10}}), pl({{-0.05, 0}, {9.95, 10}}), pl({{0, 5}, {10, 5}}), pl({{0, 3}, {10, 3}})}, 1},
        // The faces around the two halves of a hole have all the halves' points: four faces.
        {"square and hole cut by a line",
         {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}}),
          pl({{-1, 5}, {11, 5}})}, 4},
        // Points on Y = 0 and at (0, 0) are vertices like any other.
        {"vertices on the X axis",
         {pl({{-1, -1}, {1, -1}, {1, 0}, {1, 1}, {-1, 1}, {-1, 0}, {-1, -1}}), pl({{-1, 0}, {0, 0}, {1, 0}})}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(expectFacesOfGeos(c.lines, c.what), c.faces) << c.what;
}

// The cases of polygon building as a user meets them: which rings come out, their areas, and the
// points that the node-to-node edges carry.
TEST(PolygonBuilding, RingsAsFeatures) {
    const Polyline square = pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    struct Case {
        const char* what;
        std::vector<Polyline> lines;
        std::vector<double> areas;                   // of the rings, ascending
        std::vector<std::pair<XY, int>> carried;     // a point and the number of rings that hold it
        int repeating = 0;                           // rings with a point repeated in a row
        bool whole = true;  // the whole build; else the tracing of the prepared network alone
    } cases[] = {
        // A slanted rectangle drawn as one line, and a line joining the middles of its long sides
        // (both joints vertices of both lines): the two halves, not the outline, each with the
        // joining edge's midpoint.
        {"rectangle halves",
         {pl({{0, 0}, {20, 10}, {40, 20}, {30, 40}, {10, 30}, {-10, 20}, {0, 0}}), pl({{20, 10}, {10, 30}})},
         {500, 500},
         {{{15, 20}, 2}, {{10, 5}, 1}},
         0,
         false},
        // The whole build keeps the joining line: it joins two vertices of the rectangle without
        // running along it, so the halves come out as above.
        {"rectangle with its joining line",
         {pl({{0, 0}, {20, 10}, {40, 20}, {30, 40}, {10, 30}, {-10, 20}, {0, 0}}), pl({{20, 10}, {10, 30}})},
         {500, 500},
         {{{15, 20}, 2}, {{10, 5}, 1}}},
        // A slanted square divided by a cross joining the middles of its sides: the four quarters,
        // each with the midpoints of its two half-arms.
        {"square with a cross",
         {pl({{0, -10}, {5, -5}, {10, 0}, {5, 5}, {0, 10}, {-5, 5}, {-10, 0}, {-5, -5}, {0, -10}}),
          pl({{5, -5}, {-5, 5}}), pl({{5, 5}, {-5, -5}})},
         {50, 50, 50, 50},
         {{{2.5, -2.5}, 2}, {{2.5, 2.5}, 2}, {{-2.5, 2.5}, 2}, {{-2.5, -2.5}, 2}, {{0, 0}, 4}},
         0,
         false},
        // Along the axes the edge's first point is repeated instead.
        {"square with an upright cross",
         {square, pl({{5, 0}, {5, 10}}), pl({{0, 5}, {10, 5}})},
         {25, 25, 25, 25},
         {{{5, 5}, 4}},
         4},
        // An island is a feature of its own, and the square around it keeps its whole area.
        {"island",
         {square, pl({{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}})},
         {9, 100},
         {}},
        // A diagonal between two corners stays, before or after the square, and halves it: both
        // halves carry its midpoint.
        {"square with its diagonal", {square, pl({{0, 0}, {10, 10}})}, {50, 50}, {{{5, 5}, 2}}},
        {"diagonal before the square", {pl({{10, 10}, {0, 0}}), square}, {50, 50}, {{{5, 5}, 2}}},
        // A square with a square hole, both cut by one line through the hole: the two halves of the
        // hole and the two U-shaped faces around them. Each U-face holds every point of the half in
        // its notch, yet only shares edges with it: both stay.
        {"square and hole cut by a line",
         {square, pl({{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}}), pl({{-1, 5}, {11, 5}})},
         {2, 2, 48, 48},
         {{{5, 5}, 0}, {{4, 5}, 4}, {{0, 5}, 2}},
         4},
    };
    for (const Case& c : cases) {
        VELMM1 m1;
        fillBuffer(m1, c.lines);
        if (c.whole) {
            buildPolygons(m1);
        } else {
            geometry::cleaning::PrepareNetwork(m1);
            geometry::cleaning::TraceRings(m1);
        }
        const std::vector<Polyline> rings = ringList(m1);
        std::vector<double> areas;
        int repeating = 0;
        for (const Polyline& r : rings) {
            EXPECT_EQ(r.front(), r.back()) << c.what;
            EXPECT_LT(signedArea(r), 0) << c.what << ": every ring runs clockwise";
            areas.push_back(-signedArea(r));
            bool repeats = false;
            for (size_t k = 0; k + 1 < r.size(); ++k) repeats = repeats || r[k] == r[k + 1];
            repeating += repeats ? 1 : 0;
        }
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
        for (size_t k = 0; k < areas.size(); ++k) EXPECT_DOUBLE_EQ(areas[k], c.areas[k]) << c.what << ' ' << k;
        for (const auto& [p, n] : c.carried) {
            const auto holding = std::count_if(rings.begin(), rings.end(), [&, &at = p](const Polyline& r) {
                return std::find(r.begin(), r.end(), at) != r.end();
            });
            EXPECT_EQ(holding, n) << c.what << ": rings through " << p.x << ',' << p.y;
        }
        EXPECT_EQ(repeating, c.repeating) << c.what;
    }
}

// Nothing is moved to find the crossings: the faces of a grid of axis-parallel lines keep exactly
// the grid's coordinates.
TEST(PolygonBuilding, FacesKeepExactCoordinates) {
    std::vector<Polyline> grid;
    for (int k = 0; k < 5; ++k) {
        grid.push_back(pl({{-0.5, 0.1 * k}, {0.1, 0.1 * k}, {0.45, 0.1 * k}}));
        grid.push_back(pl({{0.1 * k, -0.5}, {0.1 * k, 0.1 * 3}, {0.1 * k, 0.45}}));
    }
    VELMM1 m1;
    fillBuffer(m1, grid);
    buildPolygons(m1);
    const std::vector<Polyline> rings = ringList(m1);
    ASSERT_EQ(rings.size(), 16u);
    // Every corner is one of the grid's crossings (0.1 i, 0.1 j), bit for bit.
    auto onGrid = [](double v) {
        for (int k = 0; k < 5; ++k)
            if (v == 0.1 * k) return true;
        return false;
    };
    for (const Polyline& r : rings)
        for (const XY& p : r) EXPECT_TRUE(onGrid(p.x) && onGrid(p.y)) << p.x << ',' << p.y;
}

// ---- real networks -------------------------------------------------------------------------------------

// The rings of the countries whose whole extent lies in the box, each ring a closed line.
std::vector<Polyline> countryBoundaries(double minX, double maxX, double minY, double maxY) {
    GDALAllRegister();
    const char* path = VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp";
    GDALDatasetH ds = GDALOpenEx(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    EXPECT_NE(ds, nullptr);
    std::vector<Polyline> lines;
    if (!ds) return lines;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        OGRGeometryH g = OGR_F_GetGeometryRef(f);
        OGREnvelope e;
        OGR_G_GetEnvelope(g, &e);
        if (e.MinX >= minX && e.MaxX <= maxX && e.MinY >= minY && e.MaxY <= maxY) {
            std::vector<OGRGeometryH> polys;
            if (wkbFlatten(OGR_G_GetGeometryType(g)) == wkbPolygon) polys.push_back(g);
            else
                for (int k = 0; k < OGR_G_GetGeometryCount(g); ++k) polys.push_back(OGR_G_GetGeometryRef(g, k));
            for (OGRGeometryH p : polys) {
                for (int r = 0; r < OGR_G_GetGeometryCount(p); ++r) {
                    OGRGeometryH rg = OGR_G_GetGeometryRef(p, r);
                    Polyline l;
                    for (int i = 0; i < OGR_G_GetPointCount(rg); ++i) l.push_back({OGR_G_GetX(rg, i), OGR_G_GetY(rg, i)});
                    lines.push_back(std::move(l));
                }
            }
        }
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return lines;
}

TEST(PolygonBuilding, CountryBoundariesGiveTheFacesOfGeos) {
    struct Region {
        const char* what;
        double minX, maxX, minY, maxY;
    } regions[] = {
        {"Africa and its neighbours", -20, 52, -36, 38},
        {"Europe", -25, 45, 34, 72},
    };
    for (const Region& r : regions) {
        const std::vector<Polyline> lines = countryBoundaries(r.minX, r.maxX, r.minY, r.maxY);
        ASSERT_GT(lines.size(), 20u) << r.what;
        EXPECT_GT(expectFacesOfGeos(lines, r.what), 20u) << r.what;
    }
}

// A street grid: jittered streets each way that run past the outermost ones, dead-end spurs, a few
// diagonal avenues, streets given twice (some reversed) and a run of entries far past 32767.
std::vector<Polyline> streetGrid(int streets, int verticesPerStreet, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    const double span = 10.0 * (streets - 1);
    std::vector<Polyline> lines;
    for (int dir = 0; dir < 2; ++dir) {
        for (int s = 0; s < streets; ++s) {
            Polyline l;
            for (int k = 0; k < verticesPerStreet; ++k) {
                const double along = -5 + (span + 10) * k / (verticesPerStreet - 1);
                const double across = 10.0 * s + jitter(rng);
                l.push_back(dir == 0 ? XY{along, across} : XY{across, along});
            }
            lines.push_back(l);
            if (s % 7 == 3) lines.push_back(l);
            if (s % 11 == 5) lines.emplace_back(l.rbegin(), l.rend());
        }
    }
    for (int s = 0; s + 1 < streets; s += 3) {  // spurs into the blocks
        const double x = 10.0 * s + 5, y = 10.0 * s + 0.5;
        lines.push_back(pl({{x, y}, {x + 0.5, y + 3}, {x + 1, y + 4}}));
    }
    lines.push_back(pl({{-3, -4}, {span + 3, span + 2}}));
    lines.push_back(pl({{-2, span + 4}, {span + 4, -3}}));
    return lines;
}

TEST(PolygonBuilding, StreetGridGivesTheFacesOfGeos) {
    const std::vector<Polyline> lines = streetGrid(60, 300, 7);
    int64_t entries = 0;
    for (const Polyline& l : lines) entries += static_cast<int64_t>(l.size()) + 1;
    ASSERT_GT(entries, 32768);
    EXPECT_GT(expectFacesOfGeos(lines, "street grid"), 59u * 59u);
}

// ---- duplicate removal and network preparation ----------------------------------------------------------

// A feature goes when it runs along another feature not dropped before it: every entry is one of
// the other's and every segment joins two neighbouring entries of the other, either way round.
// Features still to come count too, so of equal features the last one stays. A line that joins
// entries of another without running along it stays and divides it: the faces it makes are built.
TEST(DropDuplicateFeatures, DropsFeaturesThatRunAlongAnother) {
    const Polyline square = pl({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}});
    const Polyline squareReversed(square.rbegin(), square.rend());
    const Polyline diagonal = pl({{10, 10}, {20, 20}});
    const Polyline hexagon = pl({{0, 0}, {-10, 20}, {0, 40}, {20, 40}, {30, 20}, {20, 0}, {0, 0}});
    const Polyline snappedCut = pl({{-10, 20}, {30, 20}});  // from vertex to vertex, across
    const Polyline a = pl({{0, 0}, {5, 5}, {10, 0}});
    const Polyline chord = pl({{0, 0}, {10, 0}});
    const Polyline reversed(a.rbegin(), a.rend());
    const Polyline shortLine = pl({{1, 1}, {2, 2}});
    const Polyline twoParts = pl({{0, 0}, {PartMarkX, 0}, {10, 0}});
    struct Case {
        const char* what;
        std::vector<Polyline> features;
        std::vector<int> kept;  // indexes of the features that stay, in order
        size_t faces;           // the faces polygon building makes of them
    } cases[] = {
        {"a diagonal between two corners, after the square", {square, diagonal}, {0, 1}, 2},
        {"a diagonal between two corners, before the square", {diagonal, square}, {0, 1}, 2},
        {"a cut line snapped to two vertices of the polygon", {hexagon, snappedCut}, {0, 1}, 2},
        {"a true duplicate", {square, square}, {1}, 1},
        {"a reversed duplicate", {square, squareReversed}, {1}, 1},
        // Runs of the square, one of them over its closing vertex, and of the line a.
        {"a run of another line", {square, pl({{10, 20}, {20, 20}, {20, 10}}), pl({{20, 10}, {10, 10}, {10, 20}})}, {0}, 1},
        {"a run of another line, reversed, before it", {pl({{10, 0}, {5, 5}}), a}, {1}, 0},
        // The reversed line and the first copy of a go; the chord stays and closes a triangle.
        {"equal, reversed and joining lines", {a, chord, reversed, shortLine, a}, {1, 3, 4}, 1},
        {"a line joining two vertices, before or after", {chord, a, chord}, {1, 2}, 1},
        // The first two run along the features after them and go; the third, its candidates gone,
        // stays.
        {"only features not dropped before count",
         {pl({{0, 0}, {1, 1}}), pl({{0, 0}, {1, 1}, {2, 2}}), pl({{3, 3}, {0, 0}, {1, 1}, {2, 2}})}, {2}, 0},
        // A PartMark is compared like a vertex: a feature of two parts is no duplicate of a line,
        // and a line joining the ends of its two parts does not run along it.
        {"a part mark is an entry", {twoParts, a}, {0, 1}, 0},
        {"a line across the parts of a feature", {chord, twoParts}, {0, 1}, 0},
        {"nothing in common", {a, shortLine}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VELMM1 m1;
        fillBuffer(m1, c.features);
        EXPECT_EQ(geometry::cleaning::DropDuplicateFeatures(m1), static_cast<int32_t>(c.features.size() - c.kept.size()));
        std::vector<Polyline> expected;
        for (int k : c.kept) expected.push_back(c.features[static_cast<size_t>(k)]);
        VELMM1 want;
        fillBuffer(want, expected);
        ASSERT_EQ(m1.VertexCount, want.VertexCount);
        for (int32_t i = 0; i < want.VertexCount; ++i) {
            EXPECT_EQ(m1.VertexX(i), want.VertexX(i)) << i;
            EXPECT_EQ(m1.VertexY(i), want.VertexY(i)) << i;
        }
        for (int32_t i = want.VertexCount; i < 30; ++i) EXPECT_EQ(m1.VertexX(i), 0) << i;

        VELMM1 built;
        fillBuffer(built, c.features);
        buildPolygons(built);
        EXPECT_EQ(ringList(built).size(), c.faces);
    }
}

// The selection's buffer ends its last feature without a FeatureMark (the (0, 0) after it is not
// counted): that feature is compared whole, so it goes only when all of it runs along another.
TEST(DropDuplicateFeatures, TheLastFeatureOfASelectionIsComparedWhole) {
    const Polyline threeSides = pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    const Polyline square = pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    struct Case {
        const char* what;
        std::vector<Polyline> features;
        std::vector<int> kept;
        size_t faces;
    } cases[] = {
        // Along the third side, then back to the start: the square's fourth side.
        {"a last line that closes a face", {threeSides, pl({{10, 10}, {10, 0}, {0, 0}})}, {0, 1}, 1},
        {"a last line along another", {square, pl({{0, 10}, {10, 10}, {10, 0}})}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto selection = [&](VELMM1& m1) {
            fillBuffer(m1, c.features);
            --m1.VertexCount;
            m1.VertexX(m1.VertexCount) = 0;
        };
        VELMM1 m1;
        selection(m1);
        geometry::cleaning::DropDuplicateFeatures(m1);
        std::vector<Polyline> expected;
        for (int k : c.kept) expected.push_back(c.features[static_cast<size_t>(k)]);
        EXPECT_EQ(geometry::cleaning::ReadLines(m1.VertexX.data(), m1.VertexY.data(), m1.VertexCount), expected);

        VELMM1 built;
        selection(built);
        buildPolygons(built);
        EXPECT_EQ(ringList(built).size(), c.faces);
    }
}

// ---- the acceptance checks -----------------------------------------------------------------------------

void trace(VELMM1& m1, const Polyline& ring) {
    m1.TraceX.ReDim(0, static_cast<int64_t>(ring.size()) + 2);
    m1.TraceY.ReDim(0, static_cast<int64_t>(ring.size()) + 2);
    m1.TraceCount = 0;
    for (const XY& p : ring) {
        m1.TraceX(m1.TraceCount) = p.x;
        m1.TraceY(m1.TraceCount) = p.y;
        ++m1.TraceCount;
    }
    m1.TraceX(m1.TraceCount) = FeatureMarkX;
    m1.TraceY(m1.TraceCount) = 0;
    ++m1.TraceCount;
}

// Rings offered in turn: each goes to RingList when the check accepts it. Returns the answers.
std::vector<int16_t> offer(VELMM1& m1, const std::vector<Polyline>& rings) {
    std::vector<int16_t> answers;
    geometry::cleaning::RingChecks checks(m1);
    for (const Polyline& r : rings) {
        trace(m1, r);
        answers.push_back(checks.CLEAN_CHK());
        if (answers.back() == 0) checks.CNV_CLEANTBL();
        geometry::cleaning::CLEAN_TBLCLS(m1);
    }
    return answers;
}

TEST(RingChecks, AcceptRefuseAndDelete) {
    const Polyline square = pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    const Polyline neighbour = pl({{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}});
    const Polyline outline = pl({{0, 0}, {0, 10}, {10, 10}, {20, 10}, {20, 0}, {10, 0}, {0, 0}});
    const Polyline island = pl({{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}});
    const Polyline notch = pl({{4, 5}, {4, 6}, {6, 6}, {6, 5}, {4, 5}});
    const Polyline notched = pl({{0, 5}, {0, 10}, {10, 10}, {10, 5}, {6, 5}, {6, 6}, {4, 6}, {4, 5}, {0, 5}});
    const Polyline notchOutline = pl({{0, 5}, {0, 10}, {10, 10}, {10, 5}, {6, 5}, {4, 5}, {0, 5}});
    Polyline big;  // a ring of 60 points
    for (int k = 0; k < 60; ++k) big.push_back({100 * std::cos(-2 * M_PI * k / 60), 100 * std::sin(-2 * M_PI * k / 60)});
    big.push_back(big.front());
    struct Case {
        const char* what;
        std::vector<Polyline> rings;
        std::vector<int16_t> answers;
        std::vector<size_t> kept;  // indexes of the rings in RingList at the end, in order
    } cases[] = {
        {"an empty list accepts", {square}, {0}, {0}},
        {"an open ring is refused", {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}, {-1}, {}},
        {"the same ring again, from another point and the other way",
         {square, pl({{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}}), pl({{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}})},
         {0, -1, -1}, {0}},
        {"two faces sharing an edge", {square, neighbour}, {0, 0}, {0, 1}},
        {"the outline after its faces is refused", {square, neighbour, outline}, {0, 0, -1}, {0, 1}},
        // The outline goes in first and is deleted when the square arrives.
        {"the outline before its faces goes", {outline, square, neighbour}, {0, 0, 0}, {1, 2}},
        {"an island that touches nothing stays beside its ring", {square, island}, {0, 0}, {0, 1}},
        {"kept rings of any length", {big, big}, {0, -1}, {0}},
        // A face in the notch of another: all its points are points of the other, but it lies outside
        // it. Both stay in either order; the outline around both still goes.
        {"a face in a notch, then the notched face", {notch, notched}, {0, 0}, {0, 1}},
        {"the notched face, then the face in its notch", {notched, notch}, {0, 0}, {0, 1}},
        {"the outline around a notch and its face", {notch, notched, notchOutline}, {0, 0, -1}, {0, 1}},
        {"the outline before a notch and its face", {notchOutline, notch, notched}, {0, 0, 0}, {1, 2}},
    };
    for (const Case& c : cases) {
        VELMM1 m1;
        EXPECT_EQ(offer(m1, c.rings), c.answers) << c.what;
        std::vector<Polyline> expected;
        for (size_t k : c.kept) expected.push_back(c.rings[k]);
        EXPECT_EQ(ringList(m1), expected) << c.what;
    }
}

// The inside test takes the vertical line through the point: a vertex of the ring on that line is
// one crossing where the ring passes the line and none where it only touches it.
TEST(RingChecks, InsideTestWithVerticesOnTheLine) {
    VELMM1 m1;
    // A ring with vertices at X = 5 above and below the points: (5, 0) passed through, (5, 20) a peak.
    trace(m1, pl({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 20}, {0, 10}, {0, 0}}));
    geometry::cleaning::RingChecks checks(m1);
    m1.KeptX.ReDim(0, 3);
    m1.KeptY.ReDim(0, 3);
    const XY points[] = {{5, 5}, {5, 15}, {5, 25}, {5, -5}, {2, 5}, {12, 5}};
    const int16_t inside[] = {-1, -1, 0, 0, -1, 0};
    for (size_t k = 0; k < std::size(points); ++k) {
        m1.KeptX(0) = points[k].x;
        m1.KeptY(0) = points[k].y;
        EXPECT_EQ(checks.CLEAN_CHK21(0), inside[k]) << points[k].x << ',' << points[k].y;
    }
}

TEST(PrepareNetwork, NodesFlagsAndCrossings) {
    // Lines that only meet at their vertices: no segment is cut.
    VELMM1 m1;
    fillBuffer(m1, {pl({{0, 0}, {10, 0}, {10, 10}}), pl({{10, 10}, {0, 10}, {0, 0}})});
    EXPECT_EQ(geometry::cleaning::PrepareNetwork(m1), 0);
    // A crossing cuts both lines; the tail beyond the square is a dangle.
    fillBuffer(m1, {pl({{0, 1}, {0, 10}, {10, 10}, {10, 1}, {0, 1}}), pl({{5, -5}, {5, 20}})});
    EXPECT_EQ(geometry::cleaning::PrepareNetwork(m1), 1);
    int nodes = 0, removed = 0, marks = 0;
    for (int32_t i = 0; i < m1.VertexCount; ++i) {
        const int32_t f = m1.VertexFlag(i);
        if (f == geometry::cleaning::FlagMark) {
            ++marks;
            EXPECT_EQ(m1.VertexX(i), FeatureMarkX);
        }
        if (f == geometry::cleaning::FlagNode) ++nodes;
        if (f == geometry::cleaning::FlagRemoved) ++removed;
    }
    EXPECT_EQ(m1.VertexX(m1.VertexCount), 0);
    EXPECT_EQ(marks, 6);     // three edges of the square, the line's middle and its two tails
    EXPECT_EQ(removed, 4);   // both tails, two entries each
    EXPECT_EQ(nodes, 8);     // the ends of the four edges that stay
    EXPECT_EQ(geometry::cleaning::NetworkEdges(m1).size(), 4u);
}

TEST(PrepareNetwork, ANetworkLargerThanTheBufferLeavesItAlone) {
    VELMM1 m1;
    std::vector<Polyline> grid;
    for (int k = 0; k < 10; ++k) {
        grid.push_back(pl({{-1, 1.0 * k}, {10, 1.0 * k}}));
        grid.push_back(pl({{1.0 * k, -1}, {1.0 * k, 10}}));
    }
    fillBuffer(m1, grid);
    m1.VertexCapacity = 70;
    m1.VertexX.ReDimPreserve(70);
    m1.VertexY.ReDimPreserve(70);
    const int32_t before = m1.VertexCount;
    const double second = m1.VertexX(1);
    EXPECT_THROW(geometry::cleaning::PrepareNetwork(m1), vb::Error);
    EXPECT_EQ(m1.VertexCount, before);
    EXPECT_EQ(m1.VertexX(1), second);
}

// ---- the buffer steps of the drivers -----------------------------------------------------------------------

TEST(RingsToBuffer, RingsBecomeThePolygonBuffer) {
    VELMM1 m1;
    fillBuffer(m1, {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})});
    buildPolygons(m1);
    ASSERT_EQ(m1.RingCount, 6);  // one ring of five points and its mark
    m1.VertexCount = 40;         // the old count reaches past the rings
    m1.VertexX(30) = 7;
    ASSERT_TRUE(geometry::cleaning::RingsToBuffer(m1));
    EXPECT_EQ(m1.VertexCount, 5);
    EXPECT_EQ(m1.VertexX(5), 0);
    EXPECT_EQ(m1.VertexX(30), 0);
    EXPECT_EQ(m1.VertexX(0), m1.VertexX(4));

    // No ring: the buffer is zeroed through the old count, which stays.
    m1.RingCount = 0;
    m1.VertexX(2) = 3;
    EXPECT_FALSE(geometry::cleaning::RingsToBuffer(m1));
    EXPECT_EQ(m1.VertexCount, 5);
    EXPECT_EQ(m1.VertexX(2), 0);
}

TEST(TraceBuffer, TurnsAndTheTraceProcedures) {
    struct Case {
        double p[6];
        double turn;
    } cases[] = {
        {{0, 0, 0, 1, 0, 2}, 0},     // straight on
        {{0, 0, 0, 1, 1, 1}, 90},    // right
        {{0, 0, 0, 1, -1, 1}, 270},  // left
        {{0, 0, 0, 1, 0, 0}, 180},   // back
        {{0, 1, 0, 1, 1, 1}, 270},   // P1 = P2: the bearing 180 of coinciding points
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::cleaning::CLN(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.turn) << c.p[4] << ',' << c.p[5];

    VELMM1 m1;
    m1.TraceX.ReDim(0, 10);
    m1.TraceY.ReDim(0, 10);
    const double xs[] = {0, 0, 1, 0, FeatureMarkX};
    const double ys[] = {0, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        m1.TraceX(i) = xs[i];
        m1.TraceY(i) = ys[i];
    }
    m1.TraceCount = 5;
    geometry::cleaning::Sort_Clean(m1);
    EXPECT_EQ(m1.TraceX(1), 1);
    EXPECT_EQ(m1.TraceY(2), 1);
    EXPECT_EQ(m1.TraceX(4), FeatureMarkX);
    geometry::cleaning::CNV_CLEANTBL(m1);
    geometry::cleaning::CNV_CLEANTBL(m1);
    EXPECT_EQ(m1.RingCount, 10);
    EXPECT_EQ(m1.RingX(9), FeatureMarkX);
    geometry::cleaning::CLEAN_TBLCLS(m1);
    EXPECT_EQ(m1.TraceCount, 0);
    EXPECT_EQ(m1.TraceX(4), 0);
}

}  // namespace
