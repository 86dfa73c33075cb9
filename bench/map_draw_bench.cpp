// Full-extent drawing of a map layer into a 1600 x 1000 image, against gdal_rasterize of the same
// layer and size in the same run.
//
// Layers:
//  - 1,000,000 polygons: the generated grid of hexagons of the map benchmarks;
//  - the Natural Earth 10 m countries: the npm package world-atlas (TopoJSON) turned into a
//    shapefile by ogr2ogr; VELMS_NE_COUNTRIES names an existing shapefile instead.
// Data is kept where the other map benchmarks keep it (VELMS_BENCH_DATA, else data/ beside the
// program).
//
// "draw" times a redraw of an open layer (what zooming and panning cost); "open+draw" opens the
// shapefile and reads its geometry as well, as gdal_rasterize does. The ratios are printed at the
// end; the target is at most 0.5. VELMS_BENCH_SAVE names a folder to keep the drawings in.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/map/map.h"
#include "platform/map/maplayer.h"
#include "platform/map/render.h"
#include "map_bench_common.h"

namespace {

constexpr int kW = 1600, kH = 1000;

// The same files as the other map benchmarks (map_bench_common.h); the countries are fetched and
// converted here when bench/map_bench_data.sh has not laid them out yet.
QString millionPolygons() { return mapbench::millionPolygons(); }

QString naturalEarthCountries() {
    const QString given = qEnvironmentVariable("VELMS_NE_COUNTRIES");
    if (!given.isEmpty()) return given;
    if (const QString shp = mapbench::countries(); !shp.isEmpty()) return shp;
    const QString dir = mapbench::dataDir();
    const QString shp = dir + "/countries10m.shp";
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("npm", {"pack", "--silent", "world-atlas@2"});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) return {};
    const QStringList tgz = QDir(dir).entryList({"world-atlas-*.tgz"});
    if (tgz.isEmpty()) return {};
    p.start("tar", {"xzf", tgz.first()});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    p.start("ogr2ogr", {"-f", "ESRI Shapefile", "-nlt", "MULTIPOLYGON", "-lco", "ENCODING=UTF-8", shp,
                        dir + "/package/countries-10m.json", "countries"});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) return {};
    return QFile::exists(shp) ? shp : QString();
}

struct Result {
    double seconds = 0;
    int runs = 0;
    double mean() const { return runs ? seconds / runs : 0; }
};
std::map<std::string, Result> results;

// Opens the file as the map's one layer, drawn in a plain fill at full extent on 1600 x 1000.
std::shared_ptr<gis::MapLayer> openMap(gis::Map& map, const QString& path) {
    auto layer = std::make_shared<gis::MapLayer>();
    layer->setFile(path);
    map.Layers().Add(layer);
    gis::Symbol s(gis::FillSymbol);
    s.setColor(gis::rgb(200, 220, 160));
    s.setOutline(true);
    s.setOutlineColor(gis::color::Black);
    s.setSize(1);
    layer->setSymbol(s);
    map.setSize(QSize(kW, kH));
    map.setExtent(map.FullExtent());
    return layer;
}

void drawOpen(benchmark::State& state, const QString& path, const std::string& key) {
    if (path.isEmpty()) {
        state.SkipWithError("no data");
        return;
    }
    gis::Map map;
    auto layer = openMap(map, path);
    QImage img;
    gis::MapRenderer::render(map, img);  // reads the geometry once
    // VELMS_BENCH_SAVE: a folder to keep the drawings in, to look at them.
    if (const QString save = qEnvironmentVariable("VELMS_BENCH_SAVE"); !save.isEmpty())
        img.save(save + "/" + QString::fromStdString(key).replace(' ', '_') + ".png");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        gis::MapRenderer::render(map, img);
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        results[key].seconds += s;
        ++results[key].runs;
    }
    state.counters["features"] = layer->featureCount();
}

void openAndDraw(benchmark::State& state, const QString& path, const std::string& key) {
    if (path.isEmpty()) {
        state.SkipWithError("no data");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        gis::Map map;
        openMap(map, path);
        QImage img;
        gis::MapRenderer::render(map, img);
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        results[key].seconds += s;
        ++results[key].runs;
    }
}

void gdalRasterize(benchmark::State& state, const QString& path, const std::string& key) {
    if (path.isEmpty()) {
        state.SkipWithError("no data");
        return;
    }
    // The same area as the map draws: the layer's full extent widened to 1600 x 1000.
    gis::Map map;
    openMap(map, path);
    const gis::Rectangle e = map.Extent();
    const QString out = mapbench::dataDir() + "/rasterized.tif";
    const QString name = QFileInfo(path).completeBaseName();
    const QStringList args = {"-q", "-burn", "255", "-ot", "Byte", "-ts", QString::number(kW), QString::number(kH),
                              "-te", QString::number(e.Left(), 'g', 17), QString::number(e.Bottom(), 'g', 17),
                              QString::number(e.Right(), 'g', 17), QString::number(e.Top(), 'g', 17),
                              "-l", name, path, out};
    for (auto _ : state) {
        QFile::remove(out);
        const double s = mapbench::timeTool("gdal_rasterize", args, 1);
        if (s < 0) {
            state.SkipWithError("gdal_rasterize is missing or failed");
            return;
        }
        state.SetIterationTime(s);
        results[key].seconds += s;
        ++results[key].runs;
    }
}

void BM_Draw_1MPolygons(benchmark::State& s) { drawOpen(s, millionPolygons(), "1M draw"); }
void BM_OpenDraw_1MPolygons(benchmark::State& s) { openAndDraw(s, millionPolygons(), "1M open+draw"); }
void BM_GdalRasterize_1MPolygons(benchmark::State& s) { gdalRasterize(s, millionPolygons(), "1M gdal"); }
void BM_Draw_Countries(benchmark::State& s) { drawOpen(s, naturalEarthCountries(), "NE draw"); }
void BM_OpenDraw_Countries(benchmark::State& s) { openAndDraw(s, naturalEarthCountries(), "NE open+draw"); }
void BM_GdalRasterize_Countries(benchmark::State& s) { gdalRasterize(s, naturalEarthCountries(), "NE gdal"); }

BENCHMARK(BM_Draw_1MPolygons)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenDraw_1MPolygons)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GdalRasterize_1MPolygons)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Draw_Countries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenDraw_Countries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GdalRasterize_Countries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void printRatio(const char* label, const std::string& ours, const std::string& gdal) {
    const Result& a = results[ours];
    const Result& b = results[gdal];
    if (!a.runs || !b.runs) {
        std::printf("%-34s n/a\n", label);
        return;
    }
    const double r = a.mean() / b.mean();
    std::printf("%-34s %8.1f ms / %8.1f ms = %.3f  %s\n", label, a.mean() * 1e3, b.mean() * 1e3, r,
                r <= 0.5 ? "(target <= 0.5 met)" : "(target <= 0.5 MISSED)");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nFull-extent draw into %d x %d, ours / gdal_rasterize:\n", kW, kH);
    printRatio("1,000,000 polygons, draw", "1M draw", "1M gdal");
    printRatio("1,000,000 polygons, open+draw", "1M open+draw", "1M gdal");
    printRatio("Natural Earth countries, draw", "NE draw", "NE gdal");
    printRatio("Natural Earth countries, open+draw", "NE open+draw", "NE gdal");
    return 0;
}
