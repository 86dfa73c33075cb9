// A vertex move on a polygon theme of 1,000,000 vertices (20,000 polygons of 50 vertices): the
// whole theme read again with the move applied and its working copy (shapefile, index, table and
// generate text) rewritten, as every vertex edit does, against GDAL copying the same shapefile into
// a new one in this process, its files put on the device after each copy, untimed (gdal_reference.h:
// ours syncs its own). Prints the medians of both, timed in turn, and their ratio (goal: at most 0.5);
// the Google Benchmark rows give the processor time as well.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <string>

#include "core/velmm1.h"
#include "edit_bench_common.h"
#include "editing/vertexwalk.h"
#include "platform/map/shapefile.h"
#include "platform/vb/text.h"
#include "ratio_reporter.h"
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

// The edit under way: every call moves the second vertex of the first polygon aside, and the next
// call moves it back.
class VertexMove {
public:
    VertexMove() {
        m1_.VertexCapacity = kFeatures * (kPerFeature + 1) + 10;
        theme_.ThemeName = theme_.WorkName = QStringLiteral("theme");
        theme_.FilePath = path("SPTEMP/theme.shp");
        theme_.OrgPath = path("theme.shp");
        theme_.ShapeKind = 2;
        theme_.EditState = 1;
        how_.folder = path("SPTEMP");
        how_.kind = shpwrite::GenKind::Polygon;
        how_.window = shpwrite::Window::Map;
        const auto data = gis::LayerData::open(path("theme.shp"), path("theme.shx"), path("theme.dbf"));
        int n = 0;
        a_ = data->partPoints(0, 0, n)[1];
        b_ = gis::Point(a_.X() + 1, a_.Y() + 1);
    }
    // False when the walk did not move the vertex.
    bool operator()() {
        editing::VertexChange c;
        c.what = editing::VertexEdit::Move;
        c.at = there_ ? b_ : a_;
        c.to = there_ ? a_ : b_;
        vb::Io& io = vb::Io::disk();
        const editing::WalkOutcome w = editing::rereadWithChange(m1_, theme_.FilePath, 2, c, io);
        if (!w.ok() || w.changed != 1) return false;
        shpwrite::rewriteWhole(io, m1_, theme_, how_);
        there_ = !there_;
        return true;
    }

private:
    VELMM1 m1_;
    ThemeRecord theme_;
    shpwrite::WholeRewrite how_;
    gis::Point a_, b_;
    bool there_ = false;
};

VertexMove& move() {
    static VertexMove m;
    return m;
}

void BM_VertexMove(benchmark::State& state) {
    if (!makeTheme()) {
        state.SkipWithError("the theme could not be made (ogr2ogr missing or failing)");
        return;
    }
    for (auto _ : state)
        if (!move()()) state.SkipWithError("the walk did not move the vertex");
}

void BM_GdalCopy(benchmark::State& state) {
    if (!makeTheme()) {
        state.SkipWithError("the theme could not be made (ogr2ogr missing or failing)");
        return;
    }
    for (auto _ : state)
        if (!editbench::gdalCopy(path("theme.shp"), path("gdal"))) state.SkipWithError("GDAL failed");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("editing/vertex_move_1M", BM_VertexMove)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(4));
    benchmark::RegisterBenchmark("gdal/copy_1M", BM_GdalCopy)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(4));
    benchmark::Initialize(&argc, argv);
    runRows();
    if (makeTheme()) {
        bool ok = true;
        const InTurn i = inTurnTimed(
            [&](int) { return secondsOf([&] { ok = move()() && ok; }); },
            [&](int) {
                return gdalref::secondsWritten([&] { ok = editbench::gdalCopy(path("theme.shp"), path("gdal")) && ok; },
                                               path("gdal"));
            },
            benchPairs(15));
        std::printf("\n");
        if (ok) printInTurn("vertex move, 1M vertices", "GDAL copy", i, 0.5);
        else benchFinding("vertex move: a round failed");
    } else {
        benchFinding("the theme could not be made (ogr2ogr missing or failing)");
    }
    benchmark::Shutdown();
    return benchStatus();
}
