// A theme of 1,000,000 polygons shown through the map window's LayDraw (the theme's record made into
// its layer, put in its place on the map and drawn, with the after-draw handling of the window:
// scale readout and scale ranges) against the bare map control drawing the same file with the same
// symbol, both at 1600 x 1000 on the offscreen platform, drawn in turn (goal: 1.1 or less). The
// polygons are those of the other map benchmarks (map_bench_common.h; 10,000 at the small size).
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "core/settings.h"
#include "map_bench_common.h"
#include "mapview/ui/mapf.h"
#include "platform/dialogs/scripted.h"
#include "platform/map/maplayer.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/application.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 1600, kH = 1000;

struct Bench {
    QTemporaryDir folder;
    std::unique_ptr<AppContext> cx;
    std::unique_ptr<MAPF> window;
    std::unique_ptr<gis::MapControl> bare;

    Bench() {
        cx = std::make_unique<AppContext>(folder.path(), std::make_shared<ui::ScriptedDialogs>());
        core::Start_Values(*cx);
        VELMM1& m1 = cx->m1;
        m1.ViewCount = 1;
        ThemeRecord& t = m1.ThemeTable(0, 1);
        t.ThemeName = QStringLiteral("million");
        t.WorkName = QStringLiteral("million");
        t.FilePath = mapbench::millionPolygons();
        t.ShapeKind = 2;
        t.SymColor = 0x80C0A0;
        t.SymSize = 1;  // outlined
        m1.ThemeCount(1) = 1;
        m1.CurTheme(1) = 1;
        window = std::make_unique<MAPF>(*cx, int16_t{1});
        window->Load(QStringLiteral("View1"));
        window->show();
        window->Map1->resize(kW, kH);
        bare = std::make_unique<gis::MapControl>();
        bare->resize(kW, kH);
        bare->show();
        QApplication::processEvents();
        // Both maps at the layer's full extent, and both ways run twice before any is timed: the
        // allocator settles on how it hands out the layer's memory after the first few layers have
        // come and gone, and whichever ran first would pay for that.
        layDraw();
        window->Map1->setExtent(window->Map1->Layers().Item(0)->Extent());
        bareDraw();
        bare->setExtent(bare->Layers().Item(0)->Extent());
        for (int i = 0; i < 2; ++i) {
            layDraw();
            bareDraw();
        }
    }

    // The theme shown by the window: LayDraw makes the layer of the record, puts it in its place
    // and draws the map, whose after-draw handling runs.
    void layDraw() {
        window->Map1->Layers().Clear();
        window->LayDraw(0);
    }
    // The same file and symbol on the bare map control.
    void bareDraw() {
        const ThemeRecord& t = cx->m1.ThemeTable(0, 1);
        bare->Layers().Clear();
        auto layer = std::make_shared<gis::MapLayer>();
        layer->setFile(t.FilePath);
        layer->setName(t.ThemeName);
        gis::Symbol& s = layer->Symbol();
        s.setColor(static_cast<gis::ColorRef>(t.SymColor));
        s.setStyle(t.SymStyle);
        s.setOutline(true);
        s.setOutlineColor(static_cast<gis::ColorRef>(t.OutColor));
        bare->Layers().Add(layer);
        bare->Refresh();
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);  // the program's own: its steps at a procedure's end run as they do there
    auto bench = std::make_unique<Bench>();
    // Clearing the map is part of each draw in both: the layer that goes is freed when the next
    // draw lets go of it.
    const InTurn i = inTurn([&](int) { bench->layDraw(); }, [&](int) { bench->bareDraw(); }, benchPairs(20));
    printInTurn("a theme of 1,000,000 polygons shown", "bare map", i, 1.1);
    // The readout is "1" until an after-draw step sets it.
    if (bench->window->SIKU->text() == QStringLiteral("1")) benchFinding("no after-draw handling ran");
    std::fflush(stdout);
    bench.reset();  // the windows go before the application
    return benchStatus();
}
