// The end of editing on a theme of 1,000,000 vertices (20,000 polygons of 50 vertices): the working
// copy's three files replacing the theme's own as one step (copies beside the targets, synced, then
// renamed in under the journal), against ogr2ogr copying the same shapefile. Prints both times and
// the ratio (target: at most 1).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "core/velmm1.h"
#include "editing/endedit.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"

namespace {

constexpr int kFeatures = 20000;
constexpr int kPerFeature = 50;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString path(const QString& name) { return workDir().filePath(name); }

// The working copy SPTEMP/roads and the theme's own roads, both the same 1,000,000-vertex polygons.
bool makeFiles() {
    static bool made = [] {
        std::vector<double> x, y;
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> centre(0, 100000);
        for (int f = 0; f < kFeatures; ++f) {
            if (f > 0) x.push_back(FeatureMarkX), y.push_back(0);
            const double cx = -50000 + centre(random), cy = 4000000 + centre(random);
            for (int i = 0; i < kPerFeature; ++i) {
                const double a = -2 * 3.141592653589793 * (i % (kPerFeature - 1)) / (kPerFeature - 1);
                x.push_back(std::round((cx + 40 * std::cos(a)) * 1000) / 1000);
                y.push_back(std::round((cy + 40 * std::sin(a)) * 1000) / 1000);
            }
        }
        QDir().mkpath(path("SPTEMP"));
        shpwrite::printGen(vb::Io::disk(), path("in.gen"), shpwrite::GenKind::Polygon, x.data(), y.data(),
                           static_cast<int64_t>(x.size()));
        shpwrite::convertGen(vb::Io::disk(), shpwrite::GenKind::Polygon, path("in.gen"), path("SPTEMP/roads"),
                             shpwrite::TableStep{});
        for (const char* ext : {".shp", ".shx", ".dbf"})
            QFile::copy(path("SPTEMP/roads") + ext, path("roads") + ext);
        return QFile::exists(path("roads.dbf"));
    }();
    return made;
}

double g_endEdit = 0, g_ogr = 0;

void BM_EndEdit(benchmark::State& state) {
    if (!makeFiles()) {
        state.SkipWithError("no theme files");
        return;
    }
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        editing::replaceFiles(vb::Io::disk(), editing::journalPath(workDir().path()),
                              editing::shapefileTriple(path("SPTEMP/roads"), path("roads")));
    g_endEdit = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(QFile(path("roads.shp")).size() + QFile(path("roads.shx")).size() +
                                                  QFile(path("roads.dbf")).size());
}

void BM_Ogr2ogrCopy(benchmark::State& state) {
    const QString exe = QStandardPaths::findExecutable("ogr2ogr");
    if (exe.isEmpty() || !makeFiles()) {
        state.SkipWithError("ogr2ogr not installed");
        return;
    }
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QProcess p;
        p.start(exe, {"-overwrite", "-f", "ESRI Shapefile", path("gdal.shp"), path("SPTEMP/roads.shp")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("ogr2ogr failed");
    }
    g_ogr = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("editing/end_edit_1M", BM_EndEdit)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("gdal/ogr2ogr_copy_1M", BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_endEdit > 0 && g_ogr > 0)
        std::printf("\nend of editing %.3f s, ogr2ogr copy %.3f s, ratio %.2f (target <= 1)\n", g_endEdit, g_ogr,
                    g_endEdit / g_ogr);
    benchmark::Shutdown();
    return 0;
}
