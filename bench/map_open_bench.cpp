// Opening a layer (the file set, then its extent and record count read, as a layer added to a map
// is) against `ogrinfo -so` on the same file, which reports the same. Data as for
// map_search_bench. Prints our time, GDAL's and the ratio (target: at most 1).
#include <benchmark/benchmark.h>

#include <chrono>

#include "map_bench_common.h"
#include "platform/map/maplayer.h"

namespace {

void runOpen(benchmark::State& state, const QString& path, const QString& layerName) {
    if (path.isEmpty()) {
        state.SkipWithError("data missing: run bench/map_bench_data.sh");
        return;
    }
    static std::map<QString, double> gdal;
    if (!gdal.count(path)) gdal[path] = mapbench::timeTool("ogrinfo", {"-ro", "-so", path, layerName}, 5);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gis::MapLayer layer;
        layer.setFile(path);
        benchmark::DoNotOptimize(layer.Extent());
        benchmark::DoNotOptimize(layer.featureCount());
    }
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3;
    if (gdal[path] > 0) {
        state.counters["ogrinfo_ms"] = gdal[path] * 1e3;
        state.counters["ratio"] = ours / gdal[path];
        std::printf("%s: open %.3f ms, ogrinfo -so %.1f ms, ratio %.4f (target <= 1)\n",
                    qPrintable(QFileInfo(path).fileName()), ours * 1e3, gdal[path] * 1e3, ours / gdal[path]);
    }
}

void BM_OpenMillionPolygons(benchmark::State& state) {
    static const QString path = mapbench::millionPolygons();
    runOpen(state, path, QStringLiteral("million"));
}

// For information: the geometry read and the index built, as the first draw or search of a layer does.
void BM_OpenLoadAndIndexMillionPolygons(benchmark::State& state) {
    static const QString path = mapbench::millionPolygons();
    for (auto _ : state) {
        gis::MapLayer layer;
        layer.setFile(path);
        benchmark::DoNotOptimize(layer.featuresInBox(layer.Extent()).size());
    }
}

void BM_OpenCountries10m(benchmark::State& state) { runOpen(state, mapbench::countries(), QStringLiteral("countries10m")); }

}  // namespace

BENCHMARK(BM_OpenMillionPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLoadAndIndexMillionPolygons)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenCountries10m)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
