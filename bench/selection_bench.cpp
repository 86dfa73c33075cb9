// A rectangle selection that finds 100,000 of the million generated polygons, with what the map
// window does with the result, measured two ways:
//  - "work": the steps alone, on a layer whose file is open and indexed: the search (relation 6),
//    the selection and record lists, the flags text with its scratch file, the vertex buffer and
//    the selection layer's shapefile and table;
//  - "window": the whole selection in a map window of the main window (1600 x 1000, the theme at
//    its full extent, offscreen platform), from where the selection tool's press leaves it: the
//    search and its redraw, whose after-draw step draws the highlight, fills the lists, sets the
//    flags and makes the selection layer, which goes onto the map above the theme and is drawn.
// Beside them a whole `ogr2ogr -spat` process writing the same subset as a shapefile; the ratios
// are printed at the end (target: at most 1).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/velmm1.h"
#include "map_bench_common.h"
#include "map_window_bench.h"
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

// The main window with one view holding the million polygons, made at the first run.
struct WindowSetup {
    mapbench::Program program;
    MAPF* window = nullptr;
    ThemeRecord* theme = nullptr;
    WindowSetup() {
        window = &program.addView(1600, 1000);
        theme = &program.showTheme(1, 0, QStringLiteral("million"), mapbench::millionPolygons());
        window->Map1->setExtent(window->Map1->FullExtent());
    }
};
WindowSetup& windowSetup() {
    static WindowSetup s;
    return s;
}

long windowFound = 0;

void BM_RectangleSelectionWindow(benchmark::State& state) {
    WindowSetup& s = windowSetup();
    VELMM1& m1 = s.program.m1();
    for (auto _ : state) s.program.selectRectangle(1, Strip);
    windowFound = m1.SelCount;
    const int k = s.window->Map1->Layers().indexOf(s.theme->SelLayer);
    if (m1.SelCount != 100000 || s.theme->SelFlags.count(u'1') != 100000 || k != 0 ||
        std::static_pointer_cast<gis::MapLayer>(s.window->Map1->Layers().Item(k))->featureCount() != 100000)
        state.SkipWithError("the window's selection is not the 100,000 polygons");
    state.counters["found"] = static_cast<double>(windowFound);
}
BENCHMARK(BM_RectangleSelectionWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    // The medians of the repetitions, and their spread.
    double ours = -1, window = -1, oursSpread = 0, windowSpread = 0;
    for (const auto& [name, secs] : reporter.seconds) {
        if (name.rfind("BM_RectangleSelectionWindow", 0) == 0) window = secs, windowSpread = reporter.spread[name];
        else if (name.rfind("BM_RectangleSelection", 0) == 0) ours = secs, oursSpread = reporter.spread[name];
    }
    auto ratio = [&](double t) { return ogr > 0 && t > 0 ? t / ogr : -1.0; };
    std::printf("\n%-48s %10s %8s %10s %8s\n", "rectangle selection of the million polygons", "ours (s)", "spread",
                "ogr2ogr", "ratio");
    std::printf("%-48s %10.3f %7.0f%% %10.3f %8.3f\n", "  work: search, lists, flags, selection layer", ours,
                oursSpread * 100, ogr, ratio(ours));
    std::printf("%-48s %10.3f %7.0f%% %10.3f %8.3f\n", "  window: the same with the map's redraws", window,
                windowSpread * 100, ogr, ratio(window));
    std::printf("features: work %ld, window %ld, ogr2ogr -spat %ld   (target: ratio at most 1)\n", lastFound,
                windowFound, mapbench::featureCount(info));
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
