// Polygon building from lines against GEOS's own node-and-polygonize of the same lines: a jittered
// street grid whose streets run past the outermost ones (dangles at every end), at 10,000, 100,000
// and 1,000,000 segments, with one crossing for every ten segments at each size. Ours starts from
// the vertex buffer and ends with the faces in RingList; GEOS starts from the same coordinates and
// ends with its polygons. At each size the two run in turn, pair by pair; the goal is a ratio of at
// most 2 at 100,000 segments (the other sizes are held to it as well); the medians at the three
// sizes show the growth. Before the comparison, a Google Benchmark run of ours at the two smaller
// sizes shows the time of each step. At the small size (ratio_reporter.h) 1,000 segments alone.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/velmm1.h"
#include "geometry/network.h"
#include "geometry/polybuild.h"
#include "geometry/rings.h"
#include "ratio_reporter.h"

namespace {

struct Lines {
    std::vector<std::vector<double>> xy;  // x0, y0, x1, y1, ...
    int64_t segments = 0;
};

// Streets s each way with 5 s segments each: 10 s^2 segments, s^2 crossings.
Lines streetGrid(int64_t wantSegments) {
    int s = 1;
    while (10LL * (s + 1) * (s + 1) <= wantSegments) ++s;
    const int vertices = 5 * s + 1;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    const double span = 10.0 * (s - 1);
    Lines out;
    for (int dir = 0; dir < 2; ++dir) {
        for (int k = 0; k < s; ++k) {
            std::vector<double> l;
            for (int v = 0; v < vertices; ++v) {
                const double along = -5 + (span + 10) * v / (vertices - 1);
                const double across = 10.0 * k + jitter(rng);
                l.push_back(dir == 0 ? along : across);
                l.push_back(dir == 0 ? across : along);
            }
            out.segments += vertices - 1;
            out.xy.push_back(std::move(l));
        }
    }
    return out;
}

const Lines& lines(int64_t n) {
    static std::vector<std::pair<int64_t, Lines>> made;
    for (auto& [k, l] : made)
        if (k == n) return l;
    made.emplace_back(n, streetGrid(n));
    return made.back().second;
}

void fill(VELMM1& m1, const Lines& l) {
    m1.VertexCount = 0;
    for (const auto& xy : l.xy) {
        for (size_t k = 0; k < xy.size(); k += 2) {
            m1.VertexX(m1.VertexCount) = xy[k];
            m1.VertexY(m1.VertexCount) = xy[k + 1];
            ++m1.VertexCount;
        }
        m1.VertexX(m1.VertexCount) = FeatureMarkX;
        m1.VertexY(m1.VertexCount) = 0;
        ++m1.VertexCount;
    }
}

// The faces in RingList: each ends on a feature mark.
int64_t faceCount(const VELMM1& m1) {
    int64_t faces = 0;
    for (int32_t i = 0; i < m1.RingCount; ++i)
        if (m1.RingX(i) == FeatureMarkX) ++faces;
    return faces;
}

// The drivers' build without a window: their preparation (duplicate removal, the network) and the
// ring tracing.
void buildPolygons(VELMM1& m1) {
    geometry::cleaning::PrepareBuild(m1, [&] { geometry::cleaning::DropDuplicateFeatures(m1); });
    geometry::cleaning::TraceRings(m1);
}

void BM_PolygonBuilding(benchmark::State& state) {
    const Lines& l = lines(state.range(0));
    VELMM1 m1;
    m1.VertexCapacity = static_cast<int32_t>(4 * l.segments + 1000);
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    int64_t faces = 0;
    double dbl = 0, prep = 0, trace = 0;  // seconds in each step, over the iterations
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    // One untimed run first, so that neither side pays for the memory it touches the first time.
    fill(m1, l);
    buildPolygons(m1);
    for (auto _ : state) {
        state.PauseTiming();
        fill(m1, l);
        state.ResumeTiming();
        // The build, step by step.
        auto t = Clock::now();
        geometry::cleaning::DropDuplicateFeatures(m1);
        dbl += since(t);
        t = Clock::now();
        geometry::cleaning::PrepareNetwork(m1);
        prep += since(t);
        t = Clock::now();
        geometry::cleaning::TraceRings(m1);
        trace += since(t);
        faces = faceCount(m1);
    }
    state.counters["segments"] = static_cast<double>(l.segments);
    state.counters["faces"] = static_cast<double>(faces);
    const double n = static_cast<double>(state.iterations());
    state.counters["dedup_ms"] = 1000 * dbl / n;
    state.counters["network_ms"] = 1000 * prep / n;
    state.counters["faces_ms"] = 1000 * trace / n;
}

// GEOS's node and polygonize of the lines, from their coordinates to its polygons; the polygons.
int geosNodePolygonize(GEOSContextHandle_t h, const Lines& l) {
    std::vector<GEOSGeometry*> parts;
    for (const auto& xy : l.xy)
        parts.push_back(GEOSGeom_createLineString_r(
            h, GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0)));
    GEOSGeometry* multi =
        GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
    GEOSGeometry* noded = GEOSNode_r(h, multi);
    std::vector<const GEOSGeometry*> edges;
    for (int k = 0; k < GEOSGetNumGeometries_r(h, noded); ++k) edges.push_back(GEOSGetGeometryN_r(h, noded, k));
    GEOSGeometry* polys = GEOSPolygonize_r(h, edges.data(), static_cast<unsigned>(edges.size()));
    const int faces = GEOSGetNumGeometries_r(h, polys);
    GEOSGeom_destroy_r(h, polys);
    GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, multi);
    return faces;
}

// Ours and GEOS's in turn at n segments, each run once untimed first.
void compare(int64_t n, int pairs) {
    const Lines& l = lines(n);
    VELMM1 m1;
    m1.VertexCapacity = static_cast<int32_t>(4 * l.segments + 1000);
    m1.VertexX.ReDim(0, m1.VertexCapacity);
    m1.VertexY.ReDim(0, m1.VertexCapacity);
    GEOSContextHandle_t h = GEOS_init_r();
    fill(m1, l);
    buildPolygons(m1);
    int faces = geosNodePolygonize(h, l);
    const InTurn i = inTurnTimed(
        [&](int) {
            fill(m1, l);
            return secondsOf([&] { buildPolygons(m1); });
        },
        [&](int) { return secondsOf([&] { faces = geosNodePolygonize(h, l); }); }, pairs);
    GEOS_finish_r(h);
    const std::string label = std::to_string(l.segments) + " segments (faces " + std::to_string(faceCount(m1)) + ", GEOS " +
                              std::to_string(faces) + ")";
    printInTurn(label.c_str(), "GEOS", i, 2.0);
}

}  // namespace

int main(int argc, char** argv) {
    auto* row = benchmark::RegisterBenchmark("BM_PolygonBuilding", BM_PolygonBuilding)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(benchIterations(4));
    for (const int64_t n : benchSize<std::vector<int64_t>>({10000, 100000}, {1000})) row->Arg(n);
    benchmark::Initialize(&argc, argv);
    runRows();
    std::printf("\npolygon building, ours and GEOS's node and polygonize in turn (goal at 100,000 segments):\n");
    for (const int64_t n : benchSize<std::vector<int64_t>>({10000, 100000, 1000000}, {1000})) compare(n, benchPairs(15));
    benchmark::Shutdown();
    return benchStatus();
}
