// Rectangle selection ("intersects") on a layer whose index is built once, against
// `ogrinfo -so -spat` on the same file and rectangle (GDAL's summary count under the filter, which
// skips printing the features). The selected features are checked against ogrinfo's listing.
// Data: the generated million-polygon layer and Natural Earth 10 m countries
// (bench/map_bench_data.sh). Prints our time, GDAL's and the ratio (target: at most 0.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "map_bench_common.h"
#include "platform/map/maplayer.h"

namespace {

struct Dataset {
    QString path;
    QString layerName;
    std::vector<gis::Rectangle> rects;
};

struct Prepared {
    gis::MapLayer layer;
    double gdalSeconds = -1;  // median ogrinfo time a rectangle
};

Prepared& prepare(const Dataset& ds) {
    static std::map<QString, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[ds.path];
    if (slot) return *slot;
    slot = std::make_unique<Prepared>();
    slot->layer.setFile(ds.path);
    slot->layer.featuresInBox(slot->layer.Extent());  // the index, built once
    double total = 0;
    for (const gis::Rectangle& r : ds.rects) {
        QByteArray out;
        const double t = mapbench::timeTool(
            "ogrinfo",
            {"-ro", "-so", "-spat", QString::number(r.Left(), 'f', 6), QString::number(r.Bottom(), 'f', 6),
             QString::number(r.Right(), 'f', 6), QString::number(r.Top(), 'f', 6), ds.path, ds.layerName},
            3, &out);
        if (t < 0) {
            slot->gdalSeconds = -1;
            return *slot;
        }
        total += t;
        // The features themselves (untimed): ogrinfo's listing under the filter tests each
        // geometry exactly and must name as many features as our selection finds.
        QByteArray listing;
        mapbench::timeTool("ogrinfo",
                           {"-ro", "-q", "-geom=NO", "-fields=NO", "-spat", QString::number(r.Left(), 'f', 6),
                            QString::number(r.Bottom(), 'f', 6), QString::number(r.Right(), 'f', 6),
                            QString::number(r.Top(), 'f', 6), ds.path, ds.layerName},
                           0, &listing);
        const long theirs = listing.count("OGRFeature(");
        const long ours = slot->layer.SearchShape(r, gis::SearchAreaIntersect)->Count();
        std::printf("%s: rectangle %g %g %g %g: %ld features (ogrinfo lists %ld)%s\n",
                    qPrintable(QFileInfo(ds.path).fileName()), r.Left(), r.Bottom(), r.Right(), r.Top(), ours, theirs,
                    ours == theirs ? "" : "  <-- DIFFERENT");
    }
    slot->gdalSeconds = total / static_cast<double>(ds.rects.size());
    return *slot;
}

void runSearch(benchmark::State& state, const Dataset& ds) {
    if (ds.path.isEmpty()) {
        state.SkipWithError("data missing: run bench/map_bench_data.sh");
        return;
    }
    Prepared& p = prepare(ds);
    long found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const gis::Rectangle& r : ds.rects) {
            gis::Recordset rs = p.layer.SearchShape(r, gis::SearchAreaIntersect);
            found += rs->Count();
            benchmark::DoNotOptimize(rs);
        }
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations() * ds.rects.size());
    state.counters["found_per_rect"] = double(found) / double(state.iterations() * ds.rects.size());
    state.counters["ours_ms"] = ours * 1e3;
    if (p.gdalSeconds > 0) {
        state.counters["ogrinfo_ms"] = p.gdalSeconds * 1e3;
        state.counters["ratio"] = ours / p.gdalSeconds;
        std::printf("%s: selection %.3f ms, ogrinfo -spat %.1f ms, ratio %.4f (target <= 0.2)\n",
                    qPrintable(QFileInfo(ds.path).fileName()), ours * 1e3, p.gdalSeconds * 1e3, ours / p.gdalSeconds);
    }
}

void BM_SelectMillionPolygons(benchmark::State& state) {
    static const Dataset ds{mapbench::millionPolygons(), QStringLiteral("million"),
                            {{500000, 4000000, 510000, 4010000},     // a corner, about 10,000 features
                             {540000, 4040000, 541000, 4041000},     // a small window, about 100
                             {520000, 4060000, 560000, 4062000},     // a strip
                             {550050, 4050050, 550060, 4050060},     // a click-sized box
                             {500000, 4000000, 600000, 4100000}}};   // everything
    runSearch(state, ds);
}

void BM_SelectCountries10m(benchmark::State& state) {
    static const Dataset ds{mapbench::countries(), QStringLiteral("countries10m"),
                            {{-10, 35, 30, 60},      // Europe
                             {129, 30, 146, 46},     // Japan
                             {-180, -90, 180, 90},   // the world
                             {2.3, 48.8, 2.4, 48.9}, // Paris
                             {-30, -10, -20, 0}}};   // open sea
    runSearch(state, ds);
}

}  // namespace

BENCHMARK(BM_SelectMillionPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCountries10m)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
