// A vertex move on a polygon theme of 1,000,000 vertices (20,000 polygons of 50 vertices): the
// whole theme read again with the move applied and its working copy (shapefile, index, table)
// rewritten, as every vertex edit does, against ogr2ogr copying the same shapefile. Prints both
// times and the ratio (target: at most 2).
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
#include <string>

#include "core/velmm1.h"
#include "editing/vertexwalk.h"
#include "platform/map/shapefile.h"
#include "platform/vb/text.h"
#include "shpwrite/rewrite.h"

namespace {

constexpr int kFeatures = 20000;
constexpr int kPerFeature = 50;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}
QString path(const QString& name) { return workDir().filePath(name); }

// The theme: closed rings around random centres, written by ogr2ogr from WKT with a text and a
// number field; its working copy in SPTEMP is a copy of it, as the start of an edit leaves it.
bool makeTheme() {
    if (QFile::exists(path("SPTEMP/theme.shp"))) return true;
    QDir().mkpath(path("SPTEMP"));
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> centre(0, 100000);
    std::string csv = "WKT,NAME,CODE\n";
    char num[vb::kNumTextMax];
    auto number = [&](double v) { csv.append(num, static_cast<size_t>(vb::numToChars(v, num))); };
    for (int f = 0; f < kFeatures; ++f) {
        const double cx = 500000 + centre(random), cy = 4000000 + centre(random);
        csv += "\"POLYGON ((";
        for (int i = 0; i < kPerFeature; ++i) {
            const double a = -2 * 3.141592653589793 * (i % (kPerFeature - 1)) / (kPerFeature - 1);
            if (i > 0) csv += ',';
            number(std::round((cx + 40 * std::cos(a)) * 1000) / 1000);
            csv += ' ';
            number(std::round((cy + 40 * std::sin(a)) * 1000) / 1000);
        }
        csv += "))\",F" + std::to_string(f + 1) + "," + std::to_string(f) + "\n";
    }
    QFile out(path("theme.csv"));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(csv.data(), static_cast<qint64>(csv.size()));
    out.close();
    QProcess p;
    p.start("ogr2ogr", {"-f", "ESRI Shapefile", path("theme.shp"), path("theme.csv"), "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                        "-oo", "KEEP_GEOM_COLUMNS=NO"});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return false;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        if (!QFile::copy(path(QStringLiteral("theme") + ext), path(QStringLiteral("SPTEMP/theme") + ext))) return false;
    return true;
}

double g_move = 0, g_ogr = 0;

void BM_VertexMove(benchmark::State& state) {
    if (!makeTheme()) {
        state.SkipWithError("the theme could not be made (ogr2ogr missing or failing)");
        return;
    }
    static VELMM1 m1;
    m1.VertexCapacity = kFeatures * (kPerFeature + 1) + 10;
    ThemeRecord theme;
    theme.ThemeName = theme.WorkName = QStringLiteral("theme");
    theme.FilePath = path("SPTEMP/theme.shp");
    theme.OrgPath = path("theme.shp");
    theme.ShapeKind = 2;
    theme.EditState = 1;
    shpwrite::WholeRewrite how;
    how.folder = path("SPTEMP");
    how.kind = shpwrite::GenKind::Polygon;
    how.window = shpwrite::Window::Map;
    vb::Io& io = vb::Io::disk();
    // Every round moves the second vertex of the first polygon aside and the next round moves it back.
    const auto data = gis::LayerData::open(path("theme.shp"), path("theme.shx"), path("theme.dbf"));
    int n = 0;
    const gis::Point a = data->partPoints(0, 0, n)[1];
    const gis::Point b(a.X() + 1, a.Y() + 1);
    bool there = false;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        editing::VertexChange c;
        c.what = editing::VertexEdit::Move;
        c.at = there ? b : a;
        c.to = there ? a : b;
        const editing::WalkOutcome w = editing::rereadWithChange(m1, theme.FilePath, 2, c, io);
        if (!w.ok() || w.changed != 1) state.SkipWithError("the walk did not move the vertex");
        shpwrite::rewriteWhole(io, m1, theme, how);
        there = !there;
    }
    g_move = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
}

void BM_Ogr2ogrCopy(benchmark::State& state) {
    if (!makeTheme()) {
        state.SkipWithError("the theme could not be made (ogr2ogr missing or failing)");
        return;
    }
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QDir(path("copy")).removeRecursively();
        QDir().mkpath(path("copy"));
        QProcess p;
        p.start("ogr2ogr", {"-f", "ESRI Shapefile", path("copy/theme.shp"), path("theme.shp")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("ogr2ogr failed");
    }
    g_ogr = static_cast<double>(t.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("editing/vertex_move_1M", BM_VertexMove)->Unit(benchmark::kMillisecond)->Iterations(4);
    benchmark::RegisterBenchmark("gdal/ogr2ogr_copy_1M", BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->Iterations(4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_move > 0 && g_ogr > 0)
        std::printf("\nvertex move %.3f s, ogr2ogr copy %.3f s, ratio %.2f (target <= 2)\n", g_move, g_ogr, g_move / g_ogr);
    benchmark::Shutdown();
    return 0;
}
