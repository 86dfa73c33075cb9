// A picture of the main window with a view's map window, for a reviewer to look at:
//   VELMS_SCREENSHOT=/path/velms.png test_mapview --gtest_filter='*Screenshot*'
// saves /path/velms-mapview.png (scripts/screenshot.sh runs it on a virtual display).
#include <QLabel>
#include <QMdiArea>

#include "mapview_fixture.h"

using namespace mapviewtest;

namespace {

TEST_F(MapViewTest, Screenshot) {
    const QString target = QString::fromLocal8Bit(qgetenv("VELMS_SCREENSHOT"));
    if (target.isEmpty()) GTEST_SKIP() << "set VELMS_SCREENSHOT to save a picture of a view";
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    main->resize(1280, 800);
    addView();
    MAPF& w = addView();
    const QString blocks = shapefile("blocks", {"POLYGON((0 0,400 0,400 300,0 300,0 0))",
                                                "POLYGON((450 0,900 0,900 300,450 300,450 0))",
                                                "POLYGON((0 350,400 350,400 700,0 700,0 350))",
                                                "POLYGON((450 350,900 350,900 700,450 700,450 350))"});
    const QString roads = shapefile("roads", {"LINESTRING(-50 325,950 325)", "LINESTRING(425 -50,425 750)"});
    const QString wells = shapefile("wells", {"POINT(200 150)", "POINT(675 520)", "POINT(300 600)"});
    ThemeRecord& b = showTheme(2, 2, "blocks", blocks);
    b.SymColor = 0x9FD8F0;
    b.SymSize = 1;
    b.OutColor = 0x404040;
    w.Layer_Del2("blocks");
    w.LayDraw();
    ThemeRecord& r = showTheme(2, 1, "roads", roads, 1);
    r.SymColor = 0x2020C0;
    r.SymSize = 3;
    w.Layer_Del2("roads");
    w.LayDraw();
    ThemeRecord& p = showTheme(2, 0, "wells", wells, 0);
    p.SymColor = 0xC04000;
    p.SymSize = 10;
    w.Layer_Del2("wells");
    w.LayDraw();
    main->ProjTool_Click(6);  // the two views side by side
    main->MapTool_Click(10);
    main->MapTool_Click(4);  // the zoom box, with its cursor
    QApplication::processEvents();
    moveOnMap(w, {200, 150});
    ASSERT_TRUE(main->grab().save(QString(target).replace(".png", "-mapview.png")));
}

}  // namespace
