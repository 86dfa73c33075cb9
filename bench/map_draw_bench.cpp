// Full-extent drawing of a map layer into a 1600 x 1000 image, each comparison timed in turn
// (ratio_reporter.h) against a reference:
//  - the plain walk: every vertex of the loaded layer through the same world-to-pixel transform,
//    summed, in memory: what the machine allows for reading the coordinates (goal: the draw at
//    most 3 times that);
//  - the same walk right after a draw returns against the walk after a draw and a vzeroupper: the
//    draw leaves the vector registers clean for the code that runs next (goal: at most 1.1); also
//    after a draw of the view moved off the data, which is the background's fill alone;
//  - GDAL rasterizing the same layer into an image of the same size and area, in process
//    (GDALRasterizeLayers into a memory raster), the file already open for "draw" and opened each
//    time for "open+draw"; and the whole gdal_rasterize program as a user runs it (goal: at most
//    half of GDAL's time).
//
// Layers (map_bench_common.h; VELMS_BENCH_DATA, else data/ beside the program):
//  - the 1:1m coastline: the 10 m countries densified to 4.8 M vertices (countries10m_dense.shp);
//  - the Natural Earth 10 m countries (countries10m.shp); where bench/map_bench_data.sh has not
//    laid them out, the npm package world-atlas turned into a shapefile by ogr2ogr, or the
//    shapefile VELMS_NE_COUNTRIES names;
//  - 1,000,000 polygons: the generated grid of hexagons of the map benchmarks.
//
// Arguments: the layers to run (coastline, countries, million; all when none), --no-gdal to leave
// GDAL out, --pairs=N for the number of pairs (VELMS_BENCH_PAIRS, else 21, when not given).
// VELMS_BENCH_SAVE names a folder to keep the drawings in (<layer>.png), to compare or look at them.
// At the small size (ratio_reporter.h) the layers are the generated stand-ins of map_bench_common.h.
#include <gdal_alg.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/map/map.h"
#include "platform/map/maplayer.h"
#include "platform/map/render.h"
#include "platform/map/shapefile.h"
#include "gdal_reference.h"
#include "map_bench_common.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 1600, kH = 1000;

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

// Opens the file as the map's one layer, drawn in a plain fill with a black outline at full extent
// on 1600 x 1000.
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

// Every vertex of the layer through the map's world-to-pixel transform, summed so that none of the
// work can be left out: ordinary code built for the plain 128-bit instructions, which runs several
// times slower while the upper halves of the vector registers are dirty.
double walk(const gis::LayerData& data, const gis::MapTransform& t) {
    double sum = 0;
    for (int i = 0; i < data.count(); ++i) {
        const int parts = data.partCount(i);
        for (int j = 0; j < parts; ++j) {
            int n = 0;
            const gis::Point* pts = data.partPoints(i, j, n);
            for (int k = 0; k < n; ++k) {
                const QPointF p = t.toPixel(pts[k].X(), pts[k].Y());
                sum += p.x() + p.y();
            }
        }
    }
    return sum;
}

// GDAL burning the layer into a byte raster of the same size and area, in memory.
struct GdalRaster {
    GDALDatasetH target = nullptr;
    explicit GdalRaster(const gis::Rectangle& e) {
        GDALDriverH mem = GDALGetDriverByName("MEM");
        target = mem ? GDALCreate(mem, "", kW, kH, 1, GDT_Byte, nullptr) : nullptr;
        if (!target) return;
        double gt[6] = {e.Left(), (e.Right() - e.Left()) / kW, 0, e.Top(), 0, -(e.Top() - e.Bottom()) / kH};
        GDALSetGeoTransform(target, gt);
    }
    ~GdalRaster() {
        if (target) GDALClose(target);
    }
    bool burn(const gdalref::Dataset& source) {
        OGRLayerH layer = source.layer();
        if (!layer) return false;
        OGR_L_ResetReading(layer);
        int band = 1;
        double value = 255;
        return GDALRasterizeLayers(target, 1, &band, 1, &layer, nullptr, nullptr, &value, nullptr, nullptr, nullptr) ==
               CE_None;
    }
};

// The comparisons of one layer.
void compare(const char* name, const QString& path, int pairs, bool gdal) {
    if (path.isEmpty()) {
        std::printf("%s: no data\n", name);
        return;
    }
    gis::Map map;
    auto layer = openMap(map, path);
    QImage img;
    gis::MapRenderer::render(map, img);  // reads the geometry once
    if (const QString save = qEnvironmentVariable("VELMS_BENCH_SAVE"); !save.isEmpty())
        img.save(save + "/" + QString::fromLatin1(name) + ".png");
    const auto data = layer->data();
    const gis::MapTransform t = map.transform();
    long long vertices = 0;
    for (int i = 0; i < data->count(); ++i)
        for (int j = 0; j < data->partCount(i); ++j) {
            int n = 0;
            data->partPoints(i, j, n);
            vertices += n;
        }
    std::printf("\n%s: %d features, %lld vertices, %d x %d\n", name, data->count(), vertices, kW, kH);
    std::fflush(stdout);

    auto draw = [&](int) { gis::MapRenderer::render(map, img); };
    volatile double sink = 0;
    auto timedWalk = [&] { return secondsOf([&] { sink = sink + walk(*data, t); }); };
    // The walk alone: the registers cleared first, so that it times the walk, not the state that
    // the draw before it may have left.
    const InTurn w = inTurn(draw,
                            [&](int) {
                                gis::clearUpperVectorState();
                                sink = sink + walk(*data, t);
                            },
                            pairs);
    printInTurn((std::string(name) + ": draw").c_str(), "walk", w, 3.0);
    // The walk as the code after a redraw meets the processor: right after the draw returns, against
    // the same walk after a draw and a vzeroupper (goal: at most 1.1 times that).
    auto walkAfterDraw = [&] {
        return inTurnTimed(
            [&](int) {
                gis::MapRenderer::render(map, img);
                return timedWalk();
            },
            [&](int) {
                gis::MapRenderer::render(map, img);
                gis::clearUpperVectorState();
                return timedWalk();
            },
            pairs);
    };
    printInTurn((std::string(name) + ": walk after draw").c_str(), "clean walk", walkAfterDraw(), 1.1);
    // The same with the view moved off the data, so that the draw is the background's fill alone.
    const gis::Rectangle full = map.Extent();
    const double shift = 10 * (full.Right() - full.Left());
    map.setExtent(gis::Rectangle(full.Left() + shift, full.Bottom(), full.Right() + shift, full.Top()));
    printInTurn((std::string(name) + ": walk after fill-only draw").c_str(), "clean walk", walkAfterDraw(), 1.1);
    map.setExtent(full);
    std::fflush(stdout);
    if (!gdal) return;

    auto openAndDraw = [&](int) {
        gis::Map m;
        openMap(m, path);
        QImage i;
        gis::MapRenderer::render(m, i);
    };
    const gdalref::Dataset source(path);  // registers the drivers, keeps GDAL's warnings quiet
    GdalRaster raster(map.Extent());
    if (!raster.target) {
        std::printf("%s: GDAL has no memory raster\n", name);
        return;
    }
    const InTurn g = inTurn(draw, [&](int) { raster.burn(source); }, pairs);
    printInTurn((std::string(name) + ": draw").c_str(), "GDAL", g, 0.5);
    const InTurn og = inTurn(openAndDraw, [&](int) { raster.burn(gdalref::Dataset(path)); }, pairs);
    printInTurn((std::string(name) + ": open+draw").c_str(), "GDAL", og, 0.5);
    std::fflush(stdout);

    // The whole program, its start included, as a user runs it.
    const QString exe = QStandardPaths::findExecutable("gdal_rasterize");
    if (exe.isEmpty()) return;
    const gis::Rectangle e = map.Extent();
    const QString out = QDir::temp().filePath(QStringLiteral("velms_map_draw_bench_%1.tif").arg(QCoreApplication::applicationPid()));
    const QStringList args = {"-q", "-burn", "255", "-ot", "Byte", "-ts", QString::number(kW), QString::number(kH),
                              "-te", QString::number(e.Left(), 'g', 17), QString::number(e.Bottom(), 'g', 17),
                              QString::number(e.Right(), 'g', 17), QString::number(e.Top(), 'g', 17),
                              "-l", QFileInfo(path).completeBaseName(), path, out};
    const InTurn p = inTurn(openAndDraw,
                            [&](int) {
                                QFile::remove(out);
                                QProcess::execute(exe, args);
                            },
                            pairs);
    QFile::remove(out);
    printInTurn((std::string(name) + ": open+draw").c_str(), "gdal_rasterize", p, 0.5);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    int pairs = benchPairs(21);
    bool gdal = true;
    std::vector<std::string> which;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--no-gdal") == 0) gdal = false;
        else if (std::strncmp(argv[a], "--pairs=", 8) == 0) pairs = std::max(1, std::atoi(argv[a] + 8));
        else which.emplace_back(argv[a]);
    }
    auto wanted = [&](const char* name) {
        return which.empty() || std::find(which.begin(), which.end(), name) != which.end();
    };
    std::printf("Full-extent draw into %d x %d, each comparison over %d interleaved pairs\n", kW, kH, pairs);
    if (wanted("coastline")) compare("coastline", mapbench::denseCountries(), pairs, gdal);
    if (wanted("countries")) compare("countries", naturalEarthCountries(), pairs, gdal);
    if (wanted("million")) compare("million", mapbench::millionPolygons(), pairs, gdal);
    return benchStatus();
}
