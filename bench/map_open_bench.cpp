// Opening a layer (the file set, then its extent and record count read, as a layer added to a map
// is) against GDAL in this process doing what `ogrinfo -so` reports on the same file: the dataset
// opened, the layer's extent and feature count read. The two run in turn; goal: at most 1. Data as
// for map_search_bench. For information, a Google Benchmark run of the geometry read and the
// index built, as the first draw or search of a layer does. At the small size (ratio_reporter.h) the
// layers are the generated stand-ins of map_bench_common.h.
#include <benchmark/benchmark.h>

#include "gdal_reference.h"
#include "map_bench_common.h"
#include "platform/map/maplayer.h"
#include "ratio_reporter.h"

namespace {

void compareOpen(const QString& path) {
    if (path.isEmpty()) {
        std::printf("data missing: run bench/map_bench_data.sh\n");
        return;
    }
    const auto ours = [&](int) {
        gis::MapLayer layer;
        layer.setFile(path);
        benchmark::DoNotOptimize(layer.Extent());
        benchmark::DoNotOptimize(layer.featureCount());
    };
    const auto gdal = [&](int) {
        const gdalref::Dataset ds(path);
        OGREnvelope e;
        OGR_L_GetExtent(ds.layer(), &e, TRUE);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(OGR_L_GetFeatureCount(ds.layer(), TRUE));
    };
    const QString label = QStringLiteral("open %1").arg(QFileInfo(path).fileName());
    printInTurn(qPrintable(label), "GDAL", inTurn(ours, gdal, benchPairs(31)), 1.0);
}

void BM_OpenLoadAndIndexMillionPolygons(benchmark::State& state) {
    static const QString path = mapbench::millionPolygons();
    for (auto _ : state) {
        gis::MapLayer layer;
        layer.setFile(path);
        benchmark::DoNotOptimize(layer.featuresInBox(layer.Extent()).size());
    }
}
BENCHMARK(BM_OpenLoadAndIndexMillionPolygons)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(2));

}  // namespace

int main(int argc, char** argv) {
    compareOpen(mapbench::millionPolygons());
    compareOpen(mapbench::countries());
    benchmark::Initialize(&argc, argv);
    runRows();
    benchmark::Shutdown();
    return benchStatus();
}
