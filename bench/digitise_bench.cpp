// What a click costs while a large theme is digitised, in the main window with its map window
// (1200 x 800, offscreen platform): one point added to a theme of 100,000 points, and one polygon
// (a triangle clicked on the map) added to a theme of 1,000,000 vertices (20,000 polygons of 50),
// each with all the program does for it: the check that the vertex buffer still holds the theme,
// the working copy written from the buffer (generate text, shapefile pair, table with the new row),
// the theme's layer replaced and the map redrawn, the main window told. Also the start of an edit
// (the add button of the edit toolbar pressed on a theme already in edit: the theme loaded whole,
// its working copy rewritten, the view set to digitise).
//
// Each is timed against writing that working copy's files once: the same buffer printed as the
// generate file and converted into a shapefile pair and a new table of as many rows, in a folder of
// its own, by the program's own writer. The two run in turn, pair by pair; the ratio is printed with
// its goal: a click at most 2; the start at most 3, as it also reads the theme whole and writes its
// selection layer of every feature. At the small size (ratio_reporter.h) the themes have 1,000 points
// and 10,000 vertices.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/velmm1.h"
#include "edit_bench_common.h"
#include "map_window_bench.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/application.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/screen.h"
#include "ratio_reporter.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"
#include "shpwrite/sketch.h"

namespace {

constexpr int kW = 1200, kH = 800;
const int kPoints = benchSize(100000, 1000);

// A shapefile of the vertices (x, y) of the kind, with a table of one numbered row per feature,
// written by the program's writer at base.
void writeTheme(shpwrite::GenKind kind, const std::vector<double>& x, const std::vector<double>& y,
                const QString& base) {
    shpwrite::printGen(vb::Io::disk(), base + ".gen", kind, x.data(), y.data(), static_cast<int64_t>(x.size()));
    shpwrite::convertGen(vb::Io::disk(), kind, base + ".gen", base, shpwrite::TableStep{});
}

// The reference: the view's vertex buffer written once as a working copy of the kind at base.
void writeOnce(VELMM1& m1, shpwrite::GenKind kind, const QString& base) {
    shpwrite::PrintedGen printed(kind, m1.VertexX.data(), m1.VertexY.data(), shpwrite::sketchEntries(m1, kind));
    printed.print(vb::Io::disk(), base + ".gen", 1);
    shpwrite::convertGen(vb::Io::disk(), printed, base + ".gen", base, shpwrite::TableStep{});
}

// A click of the points at pixels pts on the map, the last one a double-click, as a polygon is drawn.
void clickPolygon(MAPF& w, const std::vector<QPoint>& pts) {
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), w.Map1->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Map1, &e);
    };
    QTimer feed;
    feed.setSingleShot(true);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        send(QEvent::MouseButtonRelease, pts.front(), Qt::LeftButton, Qt::NoButton);
        for (size_t i = 1; i < pts.size(); ++i) {
            send(QEvent::MouseMove, pts[i], Qt::NoButton, Qt::NoButton);
            send(QEvent::MouseButtonPress, pts[i], Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, pts[i], Qt::LeftButton, Qt::NoButton);
        }
        send(QEvent::MouseButtonDblClick, pts.back(), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, pts.back(), Qt::LeftButton, Qt::NoButton);
    });
    feed.start(0);
    send(QEvent::MouseButtonPress, pts.front(), Qt::LeftButton, Qt::LeftButton);
    if (feed.isActive()) feed.stop();
}

struct Theme {
    QString name;
    int16_t kind;
    int view;
};

// The program with a view per theme; each theme on its view's map, put under edit by its edit
// toolbar's first add button.
struct Setup {
    mapbench::Program program;
    Setup() {
        const QString data = program.folder() + "/data";
        QDir().mkpath(data);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> at(0, 100000);
        std::vector<double> x, y;
        for (int i = 0; i < kPoints; ++i) {
            x.push_back(std::round(500000 + at(random)));
            y.push_back(std::round(4000000 + at(random)));
        }
        writeTheme(shpwrite::GenKind::Point, x, y, data + "/points");
        const editbench::Rings r = editbench::rings(500000);
        x.clear();
        y.clear();
        for (size_t k = 0; k < r.x.size(); ++k) {
            if (k > 0 && k % editbench::kPerFeature == 0) x.push_back(FeatureMarkX), y.push_back(0);
            x.push_back(r.x[k]);
            y.push_back(r.y[k]);
        }
        writeTheme(shpwrite::GenKind::Polygon, x, y, data + "/polygons");
        // The settings file's vertex capacity, as it is set for a theme of this size.
        program.m1().VertexCapacity = benchSize(1100000, 20000);
        program.addView(kW, kH);
        program.addView(kW, kH);
        program.showTheme(1, 0, "points", data + "/points.shp", 0);
        program.showTheme(2, 0, "polygons", data + "/polygons.shp", 2);
        QDir().mkpath(program.folder() + "/ref");
    }
    MAPF& window(int v) { return program.window(v); }
    // The view made the active one, with its theme's edit toolbar.
    void activate(int v) {
        program.main->SSTab1->setCurrentIndex(v - 1);
        QApplication::processEvents();
        // The edit toolbar built anew for the theme: off (when it is on) and on again.
        if ((*program.main->CMBTN1)(6).Tag() == "ON") program.main->ThemeTool_Click(6);
        program.main->ThemeTool_Click(6);
    }
};

std::unique_ptr<Setup> made;
Setup& setup() {
    if (!made) made = std::make_unique<Setup>();
    return *made;
}

// The edit of view v's theme started, in edit mode `mode`; the benchmark ends with what was told
// otherwise.
void expectEdit(Setup& s, int v, int16_t mode) {
    VELMM1& m1 = s.program.m1();
    if (m1.ThemeTable(0, v).EditState == 1 && m1.MapEditMode(v) == mode) return;
    const auto* told = static_cast<const ui::ScriptedDialogs*>(s.program.cx->dialogs.get());
    std::fprintf(stderr, "%s\n", qPrintable(told->messages().join(u'\n')));
    mapbench::Program::fail("the edit did not start");
}

// The features of view v's working copy as GDAL reads them.
long gdalFeatures(Setup& s, int v) {
    const gdalref::Dataset ds(s.program.m1().ThemeTable(0, v).FilePath);
    return ds.layer() ? static_cast<long>(OGR_L_GetFeatureCount(ds.layer(), TRUE)) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);  // the program's own: its steps at a procedure's end run as they do there
    Setup& s = setup();
    VELMM1& m1 = s.program.m1();
    const int pairs = benchPairs(9);
    const QString ref = s.program.folder() + "/ref/copy";
    std::mt19937_64 random(3);
    auto start = [&](int) { s.program.main->EditTool_Click(0); };

    // Points. The starts come first: a theme of more features than the selection list holds
    // (100,001) cannot be loaded whole again.
    s.activate(1);
    start(0);
    expectEdit(s, 1, 1);
    auto writePoints = [&](int) { writeOnce(m1, shpwrite::GenKind::Point, ref); };
    const InTurn pointStart = inTurn(start, writePoints, pairs);
    std::uniform_real_distribution<double> at(0, 100000);
    const InTurn point = inTurn(
        [&](int) {
            s.window(1).Shape_Input(1, 1, 0, gis::Point(std::round(500000 + at(random)), std::round(4000000 + at(random))));
            QApplication::processEvents();
        },
        writePoints, pairs);
    const long pointsRead = gdalFeatures(s, 1);
    // Out of edit again, so that the polygon theme's edit can start.
    m1.ThemeTable(0, 1).EditState = 0;
    m1.MapEditMode(1) = 0;

    // Polygons.
    s.activate(2);
    start(0);
    expectEdit(s, 2, 3);
    auto writePolygons = [&](int) { writeOnce(m1, shpwrite::GenKind::Polygon, ref); };
    const InTurn polygonStart = inTurn(start, writePolygons, pairs);
    std::uniform_int_distribution<int> px(40, kW - 80), py(40, kH - 80);
    const InTurn polygon = inTurn(
        [&](int) {
            const QPoint a(px(random), py(random));
            clickPolygon(s.window(2), {a, a + QPoint(30, 0), a + QPoint(15, 25)});
            QApplication::processEvents();
        },
        writePolygons, pairs);
    const long polygonsRead = gdalFeatures(s, 2);

    std::printf("a click while a large theme is digitised, against writing its working copy once:\n");
    printInTurn("one point added, 100,000 points", "write", point, 2);
    printInTurn("one polygon added, 1,000,000 vertices", "write", polygon, 2);
    printInTurn("edit start, 100,000 points", "write", pointStart, 3);
    printInTurn("edit start, 1,000,000 vertices", "write", polygonStart, 3);
    std::printf("working copies as GDAL reads them: %ld points (expected %d), %ld polygons (expected %d)\n",
                pointsRead, kPoints + pairs, polygonsRead, editbench::kFeatures + pairs);
    if (pointsRead != kPoints + pairs || polygonsRead != editbench::kFeatures + pairs)
        benchFinding("the working copies do not hold every feature added");
    std::fflush(stdout);
    made.reset();  // the windows go before the application
    return benchStatus();
}
