// A pan and a zoom of the map window as the program shows them, against the bare map control
// drawing the same two layers at the same size (1600 x 1000, offscreen platform).
//
// The window: the main window with one view in latitude and longitude, two themes shown as the
// program shows them (the Natural Earth 10 m countries on top, outlined and labelled by their
// field "name"; below them a theme of 1,000,000 polygons in degrees over 115-145 E, 20-50 N),
// both with a scale range that holds the scales shown, and 10,000 of the million polygons selected
// by a rectangle through the selection tool's path (search, lists, flags, selection layer above
// the theme). Each redraw runs the window's after-draw handling: the scale readout (through the
// geodesy library), the scale ranges, the selection layer's highlight, the labels.
// The bare map: a map control holding the same two files with the same symbols, nothing else.
//
// A pan moves the view by a quarter of its width and back; a zoom narrows the view to a quarter
// about its centre and widens it again. Each step is one redraw, the window's and the bare map's in
// turn, pair by pair (goal: window / bare map 1.3 or less). Data: the countries as
// map_draw_bench finds them (bench/map_bench_data.sh, or VELMS_NE_COUNTRIES); the million polygons
// are generated on the first run. VELMS_BENCH_SAVE names a folder to keep the drawings in. At the
// small size (ratio_reporter.h) the stand-in countries and a grid of 10,000 polygons over the same
// area (map_bench_common.h), 100 of them selected.
#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <memory>

#include "map_bench_common.h"
#include "map_window_bench.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/application.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 1600, kH = 1000;
constexpr double kX0 = 115, kY0 = 20, kFullCell = 0.03;  // the million polygons' grid
const int kSide = mapbench::gridSide();
const double kCell = mapbench::gridCell(kFullCell);
// The selected cells: columns and rows from the grid's 45th to its 55th hundredth (450 .. 549 of
// the million's), a hundredth of the polygons.
const int kSelFrom = kSide * 45 / 100, kSelTo = kSide * 55 / 100;
const int kSelected = (kSelTo - kSelFrom) * (kSelTo - kSelFrom);

QString countriesFile() {
    const QString given = qEnvironmentVariable("VELMS_NE_COUNTRIES");
    return given.isEmpty() ? mapbench::countries() : given;
}

// The cells of columns and rows c0 .. c1 - 1: a rectangle that meets their polygons and no others
// (a polygon lies inside its cell and holds the cell's centre).
gis::Rectangle cells(int c0, int c1) {
    return {kX0 + (c0 + 0.4) * kCell, kY0 + (c0 + 0.4) * kCell, kX0 + (c1 - 0.4) * kCell, kY0 + (c1 - 0.4) * kCell};
}

struct Bench {
    mapbench::Program program;
    MAPF* window = nullptr;
    std::unique_ptr<gis::MapControl> bare;
    gis::Rectangle home, panned, zoomed;
    ThemeRecord* million = nullptr;

    explicit Bench(const QString& countries) {
        const QString grid = mapbench::gridPolygons(QStringLiteral("million_deg"), kX0, kY0, kFullCell);
        VELMM1& m1 = program.m1();
        window = &program.addView(kW, kH);
        m1.ViewTable(1).CoordSys = 2;  // latitude and longitude
        // The million polygons first (slot 1), then the countries above them (slot 0), each with
        // its symbol in its record before it is shown.
        ThemeRecord& grid0 = m1.ThemeTable(1, 1);
        grid0.SymColor = 0x80C0A0;
        grid0.OutColor = 0x404040;
        grid0.SymSize = 1;
        million = &program.showTheme(1, 1, QStringLiteral("million"), grid);
        ThemeRecord& ne0 = m1.ThemeTable(0, 1);
        ne0.SymStyle = 1;  // transparent: the outlines over the polygons
        ne0.SymSize = 1;
        ne0.OutColor = 0x000000;
        ne0.LabelField = QStringLiteral("name");
        ne0.LabelSize = 9;
        ThemeRecord& ne = program.showTheme(1, 0, QStringLiteral("countries"), countries);
        program.main->AUTO_LAB();  // the labels of the current theme, as the theme sheet sets them
        for (ThemeRecord* t : {&ne, million}) {
            t->MinScale = 1e12;
            t->MaxScale = 1;
        }
        if (window->Map1->Layers().Count() != 2) mapbench::Program::fail("the two themes are not on the map");

        // The view: the million polygons' grid, where they are a pixel or two across; a pan a quarter
        // of the width east; a zoom in by four, where they are drawn as polygons.
        window->Map1->setExtent({kX0, kY0, kX0 + kSide * kCell, kY0 + kSide * kCell});
        home = window->Map1->Extent();
        panned = {home.Left() + home.Width() / 4, home.Bottom(), home.Right() + home.Width() / 4, home.Top()};
        const gis::Point c = home.Center();
        zoomed = {c.X() - home.Width() / 8, c.Y() - home.Height() / 8, c.X() + home.Width() / 8, c.Y() + home.Height() / 8};

        // 10,000 polygons selected: the cells of columns and rows 450 .. 549, in every view drawn.
        m1.CurTheme(1) = 2;
        program.selectRectangle(1, cells(kSelFrom, kSelTo));
        if (m1.SelCount != kSelected || million->SelFlags.count(u'1') != kSelected)
            mapbench::Program::fail("the rectangle did not select the polygons of its cells");
        if (window->Map1->Layers().indexOf(million->SelLayer) != 1) mapbench::Program::fail("no selection layer above the theme");

        bare = std::make_unique<gis::MapControl>();
        bare->resize(kW, kH);
        bare->show();
        for (const ThemeRecord* t : {static_cast<const ThemeRecord*>(million), static_cast<const ThemeRecord*>(&ne)}) {
            auto layer = std::make_shared<gis::MapLayer>();
            layer->setFile(t->FilePath);
            layer->setName(t->ThemeName);
            gis::Symbol& s = layer->Symbol();
            s.setColor(static_cast<gis::ColorRef>(t->SymColor));
            s.setStyle(t->SymStyle);
            s.setOutline(true);
            s.setOutlineColor(static_cast<gis::ColorRef>(t->OutColor));
            bare->Layers().Add(layer);  // each added at the top: the countries end above
        }
        QApplication::processEvents();
        bare->setExtent(home);
        if (bare->Extent().Left() != home.Left() || bare->size() != window->Map1->size())
            mapbench::Program::fail("the two maps do not show the same view");
        // VELMS_BENCH_SAVE: a folder to keep the drawings in, to look at them.
        if (const QString save = qEnvironmentVariable("VELMS_BENCH_SAVE"); !save.isEmpty()) {
            for (const auto& [name, r] : {std::pair{"home", home}, std::pair{"panned", panned}, std::pair{"zoomed", zoomed}}) {
                window->Map1->setExtent(r);
                bare->setExtent(r);
                window->Map1->image().save(save + "/window_" + name + ".png");
                bare->image().save(save + "/bare_" + name + ".png");
            }
        }
        // Both ways twice before any is timed.
        for (int i = 0; i < 2; ++i)
            for (gis::MapControl* m : {window->Map1, bare.get()}) {
                m->setExtent(panned);
                m->setExtent(zoomed);
                m->setExtent(home);
            }
    }
};

std::unique_ptr<Bench> bench;

// The redraws between extents a and b, the window's and the bare map's in turn.
InTurn interleaved(const gis::Rectangle& a, const gis::Rectangle& b, int pairs) {
    gis::MapControl& win = *bench->window->Map1;
    gis::MapControl& bare = *bench->bare;
    win.setExtent(a);
    bare.setExtent(a);
    auto step = [&](gis::MapControl& map) { return [&map, &a, &b](int k) { map.setExtent(k % 2 == 0 ? b : a); }; };
    const InTurn i = inTurn(step(win), step(bare), pairs);
    win.setExtent(bench->home);
    bare.setExtent(bench->home);
    return i;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);  // the program's own: its steps at a procedure's end run as they do there
    const QString countries = countriesFile();
    if (countries.isEmpty()) {
        std::fprintf(stderr, "no Natural Earth countries: run bench/map_bench_data.sh or set VELMS_NE_COUNTRIES\n");
        return 1;
    }
    bench = std::make_unique<Bench>(countries);
    std::printf("view 1600 x 1000 in latitude and longitude; geodesy library %s; %d features selected\n",
                bench->program.geodesy() ? "registered" : "MISSING (no scale readout)", bench->program.m1().SelCount);
    std::printf("redraw of the countries and %d polygons with the after-draw handling, window / bare map:\n",
                mapbench::gridCount());
    const int pairs = benchPairs(30);
    printInTurn("pan", "bare map", interleaved(bench->home, bench->panned, pairs), 1.3);
    // The readout is "1" until an after-draw step sets it, and follows the zoom.
    const QString panned = bench->window->SIKU->text();
    printInTurn("zoom", "bare map", interleaved(bench->home, bench->zoomed, pairs), 1.3);
    bench->window->Map1->setExtent(bench->zoomed);
    if (panned == QStringLiteral("1") || bench->window->SIKU->text() == panned)
        benchFinding("the scale readout did not follow the redraws: no after-draw handling");
    std::fflush(stdout);
    bench.reset();  // the windows go before the application
    return benchStatus();
}
