// The shapefile writer: a save as of the vertex buffer (polygons of 50 vertices, every fourth with a
// hole) into a new shapefile, index and table, at 10,000, 100,000 and 1,000,000 vertices, against GDAL
// writing the same features (the same rings and an ID field) into a shapefile in this process, its
// files put on the device after each write, untimed (gdal_reference.h: ours syncs its own). Prints
// the medians of both, timed in turn, and their ratio (goal: at most 1 at every size). The Google
// Benchmark rows give the processor time of the largest, of the generate file's printing, and of the
// conversion of a generate file, with how much the process grew while it converted (it should hold
// the largest feature, not the file). At the small size (ratio_reporter.h) 1,000 and 10,000 vertices.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "core/velmm1.h"
#include "gdal_reference.h"
#include "ratio_reporter.h"
#include "shpwrite/convert.h"
#include "shpwrite/rewrite.h"

namespace {

constexpr int kPerFeature = 50;  // vertices, hole included
// Features: 10 k, 100 k and 1 M vertices; the last is the largest.
const std::vector<int> kSizes = benchSize<std::vector<int>>({200, 2000, 20000}, {20, 200});

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString path(const QString& name) { return workDir().filePath(name); }

struct Buffer {
    std::vector<double> x, y;
    int64_t vertices = 0;
};

// Rings around random centres in plane coordinates (metres, three decimals); the outer ring runs
// clockwise and the hole counter-clockwise, each closed.
Buffer makeBuffer(int features) {
    Buffer out;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> centre(0, 100000);
    auto ring = [&](double cx, double cy, double r, int n, bool clockwise) {
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.141592653589793 * (i % (n - 1)) / (n - 1) * (clockwise ? -1 : 1);
            out.x.push_back(std::round((cx + r * std::cos(a)) * 1000) / 1000);
            out.y.push_back(std::round((cy + r * std::sin(a)) * 1000) / 1000);
            ++out.vertices;
        }
    };
    for (int f = 0; f < features; ++f) {
        if (f > 0) out.x.push_back(FeatureMarkX), out.y.push_back(0);
        const double cx = -50000 + centre(random), cy = 4000000 + centre(random);
        if (f % 4 == 0) {
            ring(cx, cy, 40, 30, true);
            out.x.push_back(PartMarkX), out.y.push_back(0);
            ring(cx, cy, 15, 20, false);
        } else {
            ring(cx, cy, 40, kPerFeature, true);
        }
    }
    return out;
}

void fill(VELMM1& m1, const Buffer& b) {
    const auto n = static_cast<int64_t>(b.x.size());
    m1.VertexX.ReDim(0, n);
    m1.VertexY.ReDim(0, n);
    std::copy(b.x.begin(), b.x.end(), m1.VertexX.data());
    std::copy(b.y.begin(), b.y.end(), m1.VertexY.data());
    m1.VertexCapacity = static_cast<int32_t>(n);
    m1.VertexCount = static_cast<int32_t>(n);
}

// Ours: the save as from the main window, over the file of the round before.
void saveAs(VELMM1& m1, const QString& name) {
    shpwrite::saveAs(vb::Io::disk(), m1, shpwrite::GenKind::Polygon, shpwrite::Window::Main, workDir().path(),
                     path(name + QStringLiteral(".shp")));
}

// GDAL: the same polygons and an ID field, into a new shapefile (the round before's removed first,
// as ogr2ogr -overwrite does); false when GDAL failed.
bool gdalWrite(const Buffer& b, const QString& name) {
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) QFile::remove(path(name + QLatin1String(ext)));
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    GDALDatasetH ds = driver ? GDALCreate(driver, QFile::encodeName(path(name + QStringLiteral(".shp"))).constData(),
                                          0, 0, 0, GDT_Unknown, nullptr)
                             : nullptr;
    if (!ds) return false;
    OGRLayerH layer = GDALDatasetCreateLayer(ds, QFile::encodeName(name).constData(), nullptr, wkbPolygon, nullptr);
    OGRFieldDefnH field = OGR_Fld_Create("ID", OFTInteger);
    OGR_Fld_SetWidth(field, 6);
    bool ok = layer && OGR_L_CreateField(layer, field, TRUE) == OGRERR_NONE;
    OGR_Fld_Destroy(field);
    OGRGeometryH polygon = nullptr;
    int id = 0;
    size_t start = 0;
    auto ring = [&](size_t end) {
        OGRGeometryH r = OGR_G_CreateGeometry(wkbLinearRing);
        OGR_G_SetPoints(r, static_cast<int>(end - start), b.x.data() + start, sizeof(double), b.y.data() + start,
                        sizeof(double), nullptr, 0);
        OGR_G_AddGeometryDirectly(polygon, r);
        start = end + 1;
    };
    auto feature = [&] {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldInteger(f, 0, ++id);
        OGR_F_SetGeometryDirectly(f, polygon);
        ok = ok && OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
        OGR_F_Destroy(f);
        polygon = nullptr;
    };
    for (size_t i = 0; ok && i <= b.x.size(); ++i) {
        if (!polygon) polygon = OGR_G_CreateGeometry(wkbPolygon);
        const bool end = i == b.x.size();
        if (end || (b.y[i] == 0 && (b.x[i] == FeatureMarkX || b.x[i] == PartMarkX))) {
            const bool featureEnds = end || b.x[i] == FeatureMarkX;
            ring(i);
            if (featureEnds) feature();
        }
    }
    if (polygon) OGR_G_DestroyGeometry(polygon);
    GDALClose(ds);
    return ok;
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

const Buffer& largest() {
    static const Buffer b = makeBuffer(kSizes.back());
    return b;
}

void BM_SaveAs(benchmark::State& state) {
    static VELMM1 m1;
    fill(m1, largest());
    for (auto _ : state) saveAs(m1, QStringLiteral("ours"));
}

void BM_GdalWrite(benchmark::State& state) {
    for (auto _ : state)
        if (!gdalWrite(largest(), QStringLiteral("gdal"))) state.SkipWithError("GDAL failed");
}

void BM_PrintGen(benchmark::State& state) {
    const Buffer& b = largest();
    for (auto _ : state)
        shpwrite::printGen(vb::Io::disk(), path("in.gen"), shpwrite::GenKind::Polygon, b.x.data(), b.y.data(),
                           static_cast<int64_t>(b.x.size()));
    state.counters["vertices"] = static_cast<double>(b.vertices);
}

void BM_ConvertGen(benchmark::State& state) {
    const Buffer& b = largest();
    shpwrite::printGen(vb::Io::disk(), path("in.gen"), shpwrite::GenKind::Polygon, b.x.data(), b.y.data(),
                       static_cast<int64_t>(b.x.size()));
    const long before = maxRssKb();
    shpwrite::Converted done;
    for (auto _ : state)
        done = shpwrite::convertGen(vb::Io::disk(), shpwrite::GenKind::Polygon, path("in.gen"), path("conv"),
                                    shpwrite::TableStep{});
    if (done.scan.coords != b.vertices || done.scan.features != kSizes.back()) state.SkipWithError("wrong counts");
    state.counters["grew_kB"] = static_cast<double>(maxRssKb() - before);
    state.counters["largest_feature"] = static_cast<double>(done.scan.largestFeature);
    std::printf("conversion: %lld vertices, %lld features, .shp %lld bytes; the process grew by %ld kB while "
                "converting (the vertex buffer alone is %zu kB)\n",
                static_cast<long long>(done.scan.coords), static_cast<long long>(done.scan.features),
                static_cast<long long>(done.scan.shpWords * 2), maxRssKb() - before,
                2 * b.x.size() * sizeof(double) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = benchIterations(3);
    benchmark::RegisterBenchmark("shpwrite/save_as_1M", BM_SaveAs)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    benchmark::RegisterBenchmark("gdal/write_1M", BM_GdalWrite)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    benchmark::RegisterBenchmark("shpwrite/print_gen_1M", BM_PrintGen)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    benchmark::RegisterBenchmark("shpwrite/convert_gen_1M", BM_ConvertGen)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    benchmark::Initialize(&argc, argv);
    runRows();
    const int n = benchPairs(15);
    std::printf("\n");
    static VELMM1 m1;
    for (int features : kSizes) {
        const bool isLargest = features == kSizes.back();
        const Buffer b = isLargest ? largest() : makeBuffer(features);
        fill(m1, b);
        bool ok = true;
        // The small writes take more pairs: their times are short and vary more.
        const int rounds = isLargest ? n : 3 * n;
        const InTurn i = inTurnTimed(
            [&](int) { return secondsOf([&] { saveAs(m1, QStringLiteral("ours")); }); },
            [&](int) {
                return gdalref::secondsWritten([&] { ok = gdalWrite(b, QStringLiteral("gdal")) && ok; }, path("gdal"));
            },
            rounds);
        char label[64];
        std::snprintf(label, sizeof label, "save as, %lld vertices", static_cast<long long>(b.vertices));
        if (ok) printInTurn(label, "GDAL write", i, 1);
        else benchFinding(std::string(label) + ": GDAL failed");
    }
    benchmark::Shutdown();
    return benchStatus();
}
