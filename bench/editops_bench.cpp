// A vertex move on a polygon theme of 1,000,000 vertices (20,000 polygons of 50 vertices): the
// whole theme read again with the move applied and its working copy (shapefile, index, table)
// rewritten, as every vertex edit does, against ogr2ogr copying the same shapefile. Prints both
// times and the ratio (target: at most 2).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <string>

#include "core/velmm1.h"
#include "edit_bench_common.h"
#include "editing/vertexwalk.h"
#include "platform/map/shapefile.h"
#include "platform/vb/text.h"
#include "shpwrite/rewrite.h"

namespace {

using editbench::kFeatures;
using editbench::kPerFeature;
using editbench::path;

// The theme: the shared rings, written by ogr2ogr from WKT with a text and a number field; its
// working copy in SPTEMP is a copy of it, as the start of an edit leaves it.
bool makeTheme() {
    if (QFile::exists(path("SPTEMP/theme.shp"))) return true;
    QDir().mkpath(path("SPTEMP"));
    const editbench::Rings r = editbench::rings(500000);
    std::string csv = "WKT,NAME,CODE\n";
    char num[vb::kNumTextMax];
    auto number = [&](double v) { csv.append(num, static_cast<size_t>(vb::numToChars(v, num))); };
    for (int f = 0; f < kFeatures; ++f) {
        csv += "\"POLYGON ((";
        for (int i = 0; i < kPerFeature; ++i) {
            const size_t k = size_t(f) * kPerFeature + size_t(i);
            if (i > 0) csv += ',';
            number(r.x[k]);
            csv += ' ';
            number(r.y[k]);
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

void BM_Ogr2ogrCopy(benchmark::State& state) { editbench::ogr2ogrCopy(state, makeTheme(), path("theme.shp"), g_ogr); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("editing/vertex_move_1M", BM_VertexMove)->Unit(benchmark::kMillisecond)->Iterations(4);
    benchmark::RegisterBenchmark("gdal/ogr2ogr_copy_1M", BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->Iterations(4);
    return editbench::runAgainstCopy(argc, argv, "vertex move", g_move, g_ogr, 2);
}
