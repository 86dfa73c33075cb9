// A rectangle selection that finds 100,000 of the million generated polygons, with what the map
// window does with the result: the search (relation 6) on a layer whose file is open and indexed,
// the selection and record lists, the flags text with its scratch file, the vertex buffer and the
// selection layer's shapefile and table. Beside it a whole `ogr2ogr -spat` process writing the same
// subset as a shapefile; the ratio is printed at the end (target: at most 1).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/velmm1.h"
#include "map_bench_common.h"
#include "platform/map/maplayer.h"
#include "ratio_reporter.h"
#include "selection/sellayer.h"

namespace {

// Rows 0 to 99 of the grid: 100,000 cells.
const gis::Rectangle Strip{500000, 4000000, 600000, 4009990};

struct Setup {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<gis::MapLayer> layer;
    VELMM1 m1;
    Setup() {
        path = mapbench::millionPolygons();
        layer = std::make_unique<gis::MapLayer>();
        layer->setFile(path);
        layer->featuresInBox(layer->Extent());  // the geometry read and indexed, as the first draw leaves it
        m1.VertexCapacity = DefaultVertexCapacity;
        ThemeRecord& t = m1.ThemeTable(0, 1);
        t.ThemeName = QStringLiteral("million");
        t.FilePath = path;
        t.ShapeKind = 2;
        t.SelLayer = QStringLiteral("TMPS1");
        m1.CurTheme(1) = 1;
    }
};
Setup& setup() {
    static Setup s;
    return s;
}

long lastFound = 0;

void BM_RectangleSelection(benchmark::State& state) {
    Setup& s = setup();
    VELMM1& m1 = s.m1;
    for (auto _ : state) {
        const gis::Recordset rs = s.layer->SearchShape(Strip, gis::SearchAreaIntersect);
        m1.SelList.fill(0);
        m1.SelCount = 0;
        m1.JyoList.ReDim(0, rs->Count());
        m1.JyoCount = 0;
        for (int id : rs->ids()) {
            m1.SelList(m1.SelCount++) = id + 1;
            m1.JyoList(m1.JyoCount++) = id + 1;
        }
        const QString flags = selection::FlagsText(
            m1.SelList, m1.SelCount, selection::TableRecordCount(vb::Io::disk(), s.path));
        selection::WriteFlagsScratch(vb::Io::disk(), s.dir.path(), flags);
        m1.ThemeTable(0, 1).SelFlags = flags;
        selection::Sel_Buf(m1, 1, s.dir.path(), vb::Io::disk());
        selection::WriteSelTable(vb::Io::disk(), s.path, s.dir.filePath("TMPS1.dbf"), flags);
        lastFound = rs->Count();
    }
    state.counters["found"] = static_cast<double>(lastFound);
}
BENCHMARK(BM_RectangleSelection)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Setup& s = setup();
    const QString out = s.dir.filePath("ogr");
    const QStringList spat = {"-spat", QString::number(Strip.Left(), 'f', 3), QString::number(Strip.Bottom(), 'f', 3),
                              QString::number(Strip.Right(), 'f', 3), QString::number(Strip.Top(), 'f', 3)};
    const double ogr = mapbench::timeTool(
        "ogr2ogr", QStringList{"-overwrite", "-f", "ESRI Shapefile", out, s.path} + spat, 3);
    QByteArray info;
    mapbench::timeTool("ogrinfo", {"-ro", "-so", "-al", out + "/million.shp"}, 0, &info);
    double ours = -1;
    for (const auto& [name, secs] : reporter.seconds)
        if (name.rfind("BM_RectangleSelection", 0) == 0) ours = secs;
    std::printf("\n%-44s %10s %10s %8s\n", "rectangle selection of the million polygons", "ours (s)", "ogr2ogr", "ratio");
    std::printf("%-44s %10.3f %10.3f %8.3f\n", "  search, lists, flags, selection layer", ours, ogr,
                ogr > 0 && ours > 0 ? ours / ogr : -1.0);
    std::printf("features: ours %ld, ogr2ogr -spat %ld   (target: ratio at most 1)\n", lastFound,
                mapbench::featureCount(info));
    benchmark::Shutdown();
    return 0;
}
