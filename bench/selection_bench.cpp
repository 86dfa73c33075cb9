// A rectangle selection that finds 100,000 of the million generated polygons, with what the map
// window does with the result, measured two ways:
//  - "work": the steps alone, on a layer whose file is open and indexed: the search (relation 6),
//    the selection and record lists, the flags text with its scratch file, the vertex buffer and
//    the selection layer's shapefile and table;
//  - "window": the whole selection in a map window of the main window (1600 x 1000, the theme at
//    its full extent, offscreen platform), from where the selection tool's press leaves it: the
//    search and its redraw, whose after-draw step draws the highlight, fills the lists, sets the
//    flags and makes the selection layer, which goes onto the map above the theme and is drawn.
// Each against GDAL in this process writing the same subset as a shapefile as `ogr2ogr -spat` does,
// the two in turn (goal: at most 1). At the small size (ratio_reporter.h) the same strip finds 1,000
// of the grid's 10,000 polygons.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/velmm1.h"
#include "gdal_reference.h"
#include "map_bench_common.h"
#include "map_window_bench.h"
#include "platform/map/maplayer.h"
#include "platform/ui/application.h"
#include "ratio_reporter.h"
#include "selection/sellayer.h"

namespace {

// The first tenth of the grid's rows: 100,000 cells (1,000 at the small size).
const gis::Rectangle Strip{500000, 4000000, 600000, 4009990};
const int kInStrip = mapbench::gridCount() / 10;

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
        QDir(dir.path()).mkdir(QStringLiteral("SPTEMP"));  // where the program lists the files it makes
    }
};
Setup& setup() {
    static Setup s;
    return s;
}

// The steps of a selection on the open layer; the features found.
long selectStrip() {
    Setup& s = setup();
    VELMM1& m1 = s.m1;
    const gis::Recordset rs = s.layer->SearchShape(Strip, gis::SearchAreaIntersect);
    m1.SelList.fill(0);
    m1.SelCount = 0;
    m1.JyoList.ReDim(0, rs->Count());
    m1.JyoCount = 0;
    for (int id : rs->ids()) {
        m1.SelList(m1.SelCount++) = id + 1;
        m1.JyoList(m1.JyoCount++) = id + 1;
    }
    const QString flags =
        selection::FlagsText(m1.SelList, m1.SelCount, selection::TableRecordCount(vb::Io::disk(), s.path));
    selection::WriteFlagsScratch(m1, vb::Io::disk(), s.dir.path(), flags);
    m1.ThemeTable(0, 1).SelFlags = flags;
    selection::Sel_Buf(m1, 1, s.dir.path(), vb::Io::disk());
    selection::WriteSelTable(vb::Io::disk(), s.path, s.dir.filePath("TMPS1.dbf"), flags);
    return rs->Count();
}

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
// Made at the first use; main lets it go before the application.
std::unique_ptr<WindowSetup> windowSetupMade;
WindowSetup& windowSetup() {
    if (!windowSetupMade) windowSetupMade = std::make_unique<WindowSetup>();
    return *windowSetupMade;
}

// Whether the window's last selection is the polygons of the strip, in its lists, its flags and its
// selection layer, which stands above the theme.
bool windowSelectedStrip() {
    WindowSetup& s = windowSetup();
    VELMM1& m1 = s.program.m1();
    const int k = s.window->Map1->Layers().indexOf(s.theme->SelLayer);
    return m1.SelCount == kInStrip && s.theme->SelFlags.count(u'1') == kInStrip && k == 0 &&
           std::static_pointer_cast<gis::MapLayer>(s.window->Map1->Layers().Item(k))->featureCount() == kInStrip;
}

// GDAL writing the polygons that meet the strip into the folder `out` as million.shp.
void gdalSubset(const QString& out) {
    const QStringList spat = {"-spat", QString::number(Strip.Left(), 'f', 3), QString::number(Strip.Bottom(), 'f', 3),
                              QString::number(Strip.Right(), 'f', 3), QString::number(Strip.Top(), 'f', 3)};
    if (!gdalref::vectorTranslate(out, setup().path, QStringList{"-overwrite", "-f", "ESRI Shapefile"} + spat))
        std::fprintf(stderr, "GDAL failed to write the subset\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);  // the program's own: its steps at a procedure's end run as they do there
    Setup& s = setup();
    const QString out = s.dir.filePath("ogr");
    const int pairs = benchPairs(15);
    const InTurn work = inTurn([](int) { selectStrip(); }, [&](int) { gdalSubset(out); }, pairs);
    const InTurn window = inTurn([](int) { windowSetup().program.selectRectangle(1, Strip); },
                                 [&](int) { gdalSubset(out); }, pairs);
    const long gdalFound = static_cast<long>(OGR_L_GetFeatureCount(gdalref::Dataset(out + "/million.shp").layer(), TRUE));
    std::printf("rectangle selection of %d of the %d polygons against GDAL writing the subset:\n", kInStrip,
                mapbench::gridCount());
    printInTurn("work: search, lists, flags, selection layer", "GDAL", work, 1.0);
    printInTurn("window: the same with the map's redraws", "GDAL", window, 1.0);
    const long workFound = selectStrip();
    std::printf("features: work %ld, window %d, GDAL %ld\n", workFound, windowSetup().program.m1().SelCount, gdalFound);
    if (workFound != kInStrip || gdalFound != kInStrip)
        benchFinding("the work or GDAL did not find the " + std::to_string(kInStrip) + " polygons of the strip");
    if (!windowSelectedStrip())
        benchFinding("the window's lists, flags and layer do not hold the " + std::to_string(kInStrip) + " polygons");
    std::fflush(stdout);
    windowSetupMade.reset();  // the windows go before the application
    return benchStatus();
}
