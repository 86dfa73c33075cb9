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

// RingList's faces: outer ring, then holes after PartMarks, up to each FeatureMark.
struct RingFace {
    Polyline shell;
    std::vector<Polyline> holes;
};

std::vector<RingFace> ringFaces(const VELMM1& m1) {
    std::vector<RingFace> faces;
    RingFace f;
    Polyline* cur = &f.shell;
    for (int32_t i = 0; i < m1.RingCount; ++i) {
        const double x = m1.RingX(i), y = m1.RingY(i);
        if (x == FeatureMarkX && y == 0) {
            faces.push_back(std::move(f));
            f = RingFace{};
            cur = &f.shell;
        } else if (x == PartMarkX && y == 0) {
            f.holes.emplace_back();
            cur = &f.holes.back();
        } else {
            cur->push_back({x, y});
        }
    }
    EXPECT_TRUE(f.shell.empty()) << "RingList ends with a FeatureMark";
    return faces;
}

double signedArea(const Polyline& r) {
    double a = 0;
    for (size_t k = 0; k + 1 < r.size(); ++k) a += r[k].x * r[k + 1].y - r[k + 1].x * r[k].y;
    return a / 2;
}

GEOSGeometry* polygonOf(const RingFace& f) {
    std::vector<GEOSGeometry*> holes;
    for (const Polyline& h : f.holes) holes.push_back(ring(h));
    return GEOSGeom_createPolygon_r(ref().h, ring(f.shell), holes.data(), static_cast<unsigned>(holes.size()));
}

// Builds the lines' polygons through the buffer and checks every face against GEOS's: the same
// number, each face valid, closed, its outer ring clockwise and its holes counter-clockwise, and
// each matched one to one with a reference face of the same area (1e-9 relative). Returns the count.
size_t expectFacesOfGeos(const std::vector<Polyline>& lines, const std::string& what) {
    VELMM1 m1;
    fillBuffer(m1, lines);
    geometry::cleaning::BuildPolygons(m1);
    const std::vector<RingFace> ours = ringFaces(m1);
    const Polygons theirs = geosFaces(lines);
    EXPECT_EQ(ours.size(), theirs.items.size()) << what;
    std::vector<char> matched(theirs.items.size(), 0);
    for (size_t k = 0; k < ours.size(); ++k) {
        const RingFace& f = ours[k];
        EXPECT_GE(f.shell.size(), 4u) << what;
        if (f.shell.size() < 4) continue;
        EXPECT_EQ(f.shell.front(), f.shell.back()) << what;
        EXPECT_LT(signedArea(f.shell), 0) << what << ": outer ring " << k << " runs clockwise";
        for (const Polyline& h : f.holes) {
            EXPECT_EQ(h.front(), h.back()) << what;
            EXPECT_GT(signedArea(h), 0) << what << ": hole of face " << k << " runs counter-clockwise";
        }
        GEOSGeometry* p = polygonOf(f);
        EXPECT_EQ(GEOSisValid_r(ref().h, p), 1) << what << ": face " << k;
        double area = 0;
        GEOSArea_r(ref().h, p, &area);
        GEOSGeometry* inside = GEOSPointOnSurface_r(ref().h, p);
        bool found = false;
        for (size_t r = 0; r < theirs.items.size() && !found; ++r) {
            if (matched[r] || GEOSContains_r(ref().h, theirs.items[r], inside) != 1) continue;
            double refArea = 0;
            GEOSArea_r(ref().h, theirs.items[r], &refArea);
            EXPECT_NEAR(area, refArea, 1e-9 * refArea) << what << ": face " << k;
            matched[r] = 1;
            found = true;
        }
        EXPECT_TRUE(found) << what << ": face " << k << " of area " << area << " is no face of GEOS's";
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
        // A chord between two vertices of a ring is no duplicate of the ring.
        {"chord between two vertices", {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{0, 0}, {10, 10}})}, 2},
        {"island inside a square",
         {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}})}, 2},
        {"face of forty points", fortyPoints, 1},
        // Closely parallel diagonals never cross; only the real crossings make nodes.
        {"nearly parallel diagonals",
         {pl({{0, 0}, {10, 10}}), pl({{-0.05, 0}, {9.95, 10}}), pl({{0, 5}, {10, 5}}), pl({{0, 3}, {10, 3}})}, 1},
        // Points on Y = 0 and at (0, 0) are vertices like any other.
        {"vertices on the X axis",
         {pl({{-1, -1}, {1, -1}, {1, 0}, {1, 1}, {-1, 1}, {-1, 0}, {-1, -1}}), pl({{-1, 0}, {0, 0}, {1, 0}})}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(expectFacesOfGeos(c.lines, c.what), c.faces) << c.what;
}

TEST(PolygonBuilding, IslandBecomesAHoleAndAFace) {
    VELMM1 m1;
    fillBuffer(m1, {pl({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), pl({{3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}})});
    geometry::cleaning::BuildPolygons(m1);
    const std::vector<RingFace> faces = ringFaces(m1);
    ASSERT_EQ(faces.size(), 2u);
    const auto outer = std::find_if(faces.begin(), faces.end(), [](const RingFace& f) { return !f.holes.empty(); });
    ASSERT_NE(outer, faces.end());
    EXPECT_DOUBLE_EQ(-signedArea(outer->shell) - signedArea(outer->holes.at(0)), 91);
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
    geometry::cleaning::BuildPolygons(m1);
    const std::vector<RingFace> faces = ringFaces(m1);
    ASSERT_EQ(faces.size(), 16u);
    // Every corner is one of the grid's crossings (0.1 i, 0.1 j), bit for bit.
    auto onGrid = [](double v) {
        for (int k = 0; k < 5; ++k)
            if (v == 0.1 * k) return true;
        return false;
    };
    for (const RingFace& f : faces)
        for (const XY& p : f.shell) EXPECT_TRUE(onGrid(p.x) && onGrid(p.y)) << p.x << ',' << p.y;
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

TEST(DropDuplicateFeatures, DropsRepeatedFeaturesOnly) {
    VELMM1 m1;
    const Polyline a = pl({{0, 0}, {5, 5}, {10, 0}});
    const Polyline chord = pl({{0, 0}, {10, 0}});  // every vertex occurs in a, yet it is no duplicate
    fillBuffer(m1, {a, chord, Polyline(a.rbegin(), a.rend()), pl({{1, 1}, {2, 2}}), a});
    EXPECT_EQ(geometry::cleaning::DropDuplicateFeatures(m1), 2);
    // The last of the equal features stays, in its place: chord, the short line, then a.
    const double x[] = {0, 10, FeatureMarkX, 1, 2, FeatureMarkX, 0, 5, 10, FeatureMarkX};
    const double y[] = {0, 0, 0, 1, 2, 0, 0, 5, 0, 0};
    ASSERT_EQ(m1.VertexCount, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m1.VertexX(i), x[i]) << i;
        EXPECT_EQ(m1.VertexY(i), y[i]) << i;
    }
    for (int i = 10; i < 20; ++i) EXPECT_EQ(m1.VertexX(i), 0) << i;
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
    geometry::cleaning::BuildPolygons(m1);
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
