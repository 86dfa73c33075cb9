// The end of editing on a theme of 1,000,000 vertices (20,000 polygons of 50 vertices): the working
// copy's three files replacing the theme's own as one step (copies beside the targets, synced, then
// renamed in under the journal), against ogr2ogr copying the same shapefile. Prints both times and
// the ratio (target: at most 1).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <vector>

#include "core/velmm1.h"
#include "edit_bench_common.h"
#include "editing/endedit.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"

namespace {

using editbench::path;
using editbench::workDir;

// The working copy SPTEMP/roads and the theme's own roads, both the shared 1,000,000-vertex rings.
bool makeFiles() {
    static bool made = [] {
        const editbench::Rings r = editbench::rings(-50000);
        std::vector<double> x, y;
        for (size_t k = 0; k < r.x.size(); ++k) {
            if (k > 0 && k % editbench::kPerFeature == 0) x.push_back(FeatureMarkX), y.push_back(0);
            x.push_back(r.x[k]);
            y.push_back(r.y[k]);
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

void BM_Ogr2ogrCopy(benchmark::State& state) { editbench::ogr2ogrCopy(state, makeFiles(), path("SPTEMP/roads.shp"), g_ogr); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("editing/end_edit_1M", BM_EndEdit)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("gdal/ogr2ogr_copy_1M", BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
    return editbench::runAgainstCopy(argc, argv, "end of editing", g_endEdit, g_ogr, 1);
}
