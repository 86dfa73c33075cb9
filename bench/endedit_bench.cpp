// The end of editing on a theme of 1,000,000 vertices (20,000 polygons of 50 vertices): the working
// copy's three files replacing the theme's own as one step (copies beside the targets, synced, then
// renamed in under the journal), against GDAL copying the same shapefile in this process, its files
// put on the device after each copy, untimed (gdal_reference.h: ours syncs its own). Prints the
// medians of both, timed in turn, and their ratio (goal: at most 1).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <vector>

#include "core/velmm1.h"
#include "edit_bench_common.h"
#include "editing/endedit.h"
#include "editing/save/agreed.h"
#include "ratio_reporter.h"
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

void endEdit() {
    editing::replaceFiles(vb::Io::disk(), editing::journalPath(workDir().path()),
                          editing::shapefileTriple(path("SPTEMP/roads"), path("roads")), {}, editing::Agreed{});
}

void BM_EndEdit(benchmark::State& state) {
    if (!makeFiles()) {
        state.SkipWithError("no theme files");
        return;
    }
    for (auto _ : state) endEdit();
    state.counters["bytes"] = static_cast<double>(QFile(path("roads.shp")).size() + QFile(path("roads.shx")).size() +
                                                  QFile(path("roads.dbf")).size());
}

void BM_GdalCopy(benchmark::State& state) {
    if (!makeFiles()) {
        state.SkipWithError("no theme files");
        return;
    }
    for (auto _ : state)
        if (!editbench::gdalCopy(path("SPTEMP/roads.shp"), path("gdal"))) state.SkipWithError("GDAL failed");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("editing/end_edit_1M", BM_EndEdit)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(5));
    benchmark::RegisterBenchmark("gdal/copy_1M", BM_GdalCopy)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(3));
    benchmark::Initialize(&argc, argv);
    runRows();
    if (makeFiles()) {
        bool ok = true;
        const InTurn i = inTurnTimed(
            [](int) { return secondsOf(endEdit); },
            [&](int) {
                return gdalref::secondsWritten(
                    [&] { ok = editbench::gdalCopy(path("SPTEMP/roads.shp"), path("gdal")) && ok; }, path("gdal"));
            },
            benchPairs(15));
        std::printf("\n");
        if (ok) printInTurn("end of editing, 1M vertices", "GDAL copy", i, 1);
        else benchFinding("end of editing: GDAL failed");
    } else {
        benchFinding("no theme files");
    }
    benchmark::Shutdown();
    return benchStatus();
}
