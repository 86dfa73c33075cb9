// After each draw of a view's map: the scale readout (against PROJ's UTM for a latitude and
// longitude view), the scale ranges at their limits, the waiting search result; and the window's
// command box.
#include <proj.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "mapview/scale.h"
#include "mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/vb/text.h"
#include "support/app.h"

using namespace mapviewtest;
using gis::Rectangle;

namespace {

class PostDrawTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        shp = shapefile("blocks", {"POLYGON((0 0,1000 0,1000 800,0 800,0 0))"});
    }
    double readout(MAPF& w) { return vb::Val(w.SIKU->text()); }
    // Shows an extent of the given height (widened to the map's aspect) and returns the readout.
    double showHeight(MAPF& w, double height) {
        const double aspect = double(w.Map1->width()) / w.Map1->height();
        w.Map1->setExtent(Rectangle(0, 0, height * aspect, height));
        return readout(w);
    }
    // A theme in the slot that is shown, with a scale range, whose layer the ranges put on the map.
    ThemeRecord& rangedTheme(int v, int slot, const QString& name, double minScale, double maxScale) {
        ThemeRecord& t = m1().ThemeTable(slot, v);
        t.ThemeName = name;
        t.FilePath = shp;
        t.ShapeKind = 2;
        t.Shown = 1;
        t.MinScale = minScale;
        t.MaxScale = maxScale;
        m1().ThemeCount(v) = std::max<int16_t>(m1().ThemeCount(v), static_cast<int16_t>(slot + 1));
        return t;
    }
    QString shp;
};

TEST_F(PostDrawTest, ReadoutOfAMetricView) {
    MAPF& w = addView();
    showTheme(1, 0, "blocks", shp);
    for (double h : {1000.0, 1500.0, 12.5}) {
        showHeight(w, h);
        const double metres = mapview::MapHeightMetres(w.Map1->Height());
        EXPECT_EQ(w.SIKU->text(), vb::Format(w.Map1->Extent().Height() / metres, "#########0.00")) << h;
    }
    EXPECT_EQ(w.Label1->text(), "1/");
}

// PROJ's UTM on the Bessel ellipsoid in the zone of a longitude, as the geodesy library numbers it.
double projNorthing(double lat, double lon) {
    const int zone = static_cast<int>(std::lround(lon + 180)) / 6 + 1;
    PJ_CONTEXT* ctx = proj_context_create();
    const std::string def = "+proj=utm +ellps=bessel +zone=" + std::to_string(zone);
    PJ* pj = proj_create(ctx, def.c_str());
    EXPECT_NE(pj, nullptr);
    PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
    c = proj_trans(pj, PJ_FWD, c);
    proj_destroy(pj);
    proj_context_destroy(ctx);
    return c.xy.y;
}

TEST_F(PostDrawTest, LatLongReadoutComesFromTheUtmNorthingsOfTheLeftEdge) {
    if (!registerGeodesy()) GTEST_SKIP() << "the build has no VelmGeo registration";
    MAPF& w = addView();
    m1().ViewTable(1).CoordSys = mapview::CoordSysLatLong;
    showTheme(1, 0, "blocks", shp);
    struct Case {
        Rectangle area;
    } cases[] = {{Rectangle(139.70, 35.60, 139.80, 35.70)},
                 {Rectangle(141.30, 43.00, 141.40, 43.05)},
                 {Rectangle(127.60, 26.10, 127.90, 26.40)}};
    for (const Case& c : cases) {
        w.Map1->setExtent(c.area);
        const Rectangle e = w.Map1->Extent();
        const double expected = std::abs(projNorthing(e.Top(), e.Left()) - projNorthing(e.Bottom(), e.Left())) /
                                mapview::MapHeightMetres(w.Map1->Height());
        EXPECT_NEAR(readout(w), expected, 0.006) << c.area.Left();
        // Not the extent's height in degrees.
        EXPECT_GT(readout(w), 1000 * e.Height() / mapview::MapHeightMetres(w.Map1->Height()));
    }
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(PostDrawTest, ScaleRangesSwitchLayersAtTheirLimits) {
    MAPF& w = addView();
    showTheme(1, 1, "base", shp);
    const double r = showHeight(w, 1000);
    ASSERT_GT(r, 0);
    // Slot 0, above the base theme, in range exactly at its largest denominator.
    ThemeRecord& ranged = rangedTheme(1, 0, "ranged", r, r / 2);
    w.Map1->Refresh();
    EXPECT_EQ(layerNames(1), (QStringList{"ranged", "base"}));
    ranged.MinScale = r - 0.01;
    w.Map1->Refresh();
    EXPECT_EQ(layerNames(1), QStringList{"base"});
    EXPECT_EQ(ranged.Shown, 1);  // still shown, only off the map
    // Exactly at the smallest denominator.
    ranged.MinScale = 2 * r;
    ranged.MaxScale = r;
    w.Map1->Refresh();
    EXPECT_EQ(layerNames(1), (QStringList{"ranged", "base"}));
    ranged.MaxScale = r + 0.01;
    w.Map1->Refresh();
    EXPECT_EQ(layerNames(1), QStringList{"base"});

    // Zooming out of the range and back into it, with the map toolbar.
    ranged.MinScale = 1.2 * r;
    ranged.MaxScale = 0.8 * r;
    w.Map1->Refresh();
    ASSERT_EQ(layerNames(1), (QStringList{"ranged", "base"}));
    main->MapTool_Click(9);  // 1.5 times the extent: out of range
    EXPECT_NEAR(readout(w), 1.5 * r, 0.02);
    EXPECT_EQ(layerNames(1), QStringList{"base"});
    main->MapTool_Click(8);  // 0.75 of the first: out again, below
    EXPECT_EQ(layerNames(1), QStringList{"base"});
    showHeight(w, 1000);
    EXPECT_EQ(layerNames(1), (QStringList{"ranged", "base"}));

    // Only one limit set: never switched off. A hidden theme: never switched on.
    ThemeRecord& onlyMin = showTheme(1, 2, "onlyMin", shp);
    onlyMin.MinScale = r / 10;
    m1().CurTheme(1) = 2;
    ThemeRecord& hidden = rangedTheme(1, 3, "hidden", 2 * r, r / 2);
    hidden.Shown = 0;
    w.Map1->Refresh();
    EXPECT_EQ(layerNames(1), (QStringList{"ranged", "base", "onlyMin"}));
    EXPECT_EQ(onlyMin.Shown, 1);
    EXPECT_EQ(m1().CurTheme(1), 2);  // the current theme stays the user's
}

// A theme that its scale range takes off the map and puts back leaves the map's extent as the zoom
// made it. The only theme's layer, put back on the map that it had left empty, brought its own full
// extent, whose scale lies outside the range: the readout jumped there and the theme went again.
// A theme shown on a new view's empty map still brings its extent.
TEST_F(PostDrawTest, AThemeBackInItsScaleRangeKeepsTheMapsExtent) {
    const QString stations =
        shapefile("駅", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"});
    struct Case {
        const char* label;
        double minScale, maxScale;  // the largest and the smallest denominator drawn
        double start;               // the readout the view starts at, within the range
    } cases[] = {{"1/3500 to 1/7000 at 1/4974", 7000, 3500, 4974}, {"1/1 to 1/5 at 1/4.97", 5, 1, 4.97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MAPF& w = addView();
        const int v = w.ViewNo;
        ThemeRecord& t = showTheme(v, 0, "駅", stations, 0);
        EXPECT_TRUE(SameRect(w.Map1->Extent(), fitted(w, w.Map1->FullExtent())));
        const double metres = mapview::MapHeightMetres(w.Map1->Height());
        const double fullScale = fitted(w, w.Map1->FullExtent()).Height() / metres;
        ASSERT_TRUE(fullScale > c.minScale || fullScale < c.maxScale) << fullScale;
        t.SymSize = 8;
        // The view about the point (30, 30), at the starting scale; then the range.
        const double h = c.start * metres, half = h * w.Map1->width() / w.Map1->height() / 2;
        w.Map1->setExtent(Rectangle(30 - half, 30 - h / 2, 30 + half, 30 + h / 2));
        ASSERT_NEAR(readout(w), c.start, 0.006);
        t.MinScale = c.minScale;
        t.MaxScale = c.maxScale;
        w.Map1->Refresh();
        ASSERT_EQ(layerNames(v), QStringList{"駅"});

        main->MapTool_Click(9);  // 縮小: out of the range, the map empty
        EXPECT_NEAR(readout(w), 1.5 * c.start, 0.006);
        EXPECT_TRUE(layerNames(v).isEmpty());
        main->MapTool_Click(8);  // 拡大: back in the range, at half the extent
        EXPECT_NEAR(readout(w), 0.75 * c.start, 0.006);
        EXPECT_EQ(layerNames(v), QStringList{"駅"});
        // The theme's points within the extent are drawn in the theme's colour.
        QApplication::processEvents();
        const QColor colour = gis::toQColor(static_cast<gis::ColorRef>(t.SymColor));
        int inside = 0;
        for (int k = 1; k <= 5; ++k) {
            const gis::Point p(10 * k, 10 * k);
            if (!w.Map1->Extent().IsPointIn(p)) continue;
            ++inside;
            EXPECT_EQ(w.Map1->image().pixelColor(pixelOf(w, p.X(), p.Y())), colour) << "N" << k;
        }
        EXPECT_GE(inside, 1);
    }
}

// The map draws the themes in the order of the list, whatever puts a layer back: テーマの表示,
// すべてのテーマ表示, a scale range. A theme above whose layer is off the map (its scale range) takes
// no place: counted, it put the layer shown again under the theme below it (A, C, B drawn for the
// list A, B, C). The order is read in the map's image, where B overlaps C.
TEST_F(PostDrawTest, TheMapDrawsTheThemesInTheListsOrder) {
    MAPF& w = addView();
    const int32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    struct Theme {
        const char* name;
        int slot;
        double x0;
        int32_t colour;
    } themes[] = {{"C", 2, 400, green}, {"B", 1, 200, blue}, {"A", 0, 0, red}};
    for (const Theme& t : themes) {
        const QString shp = shapefile(t.name, {QStringLiteral("POLYGON((%1 %1,%2 %1,%2 %2,%1 %2,%1 %1))").arg(t.x0).arg(t.x0 + 600)});
        showTheme(1, t.slot, t.name, shp).SymColor = t.colour;
    }
    ThemeRecord& a = m1().ThemeTable(0, 1);
    ThemeRecord& b = m1().ThemeTable(1, 1);
    // A readout about the point (500, 500), which all three cover; (610, 610) is B's and C's only.
    const double metres = mapview::MapHeightMetres(w.Map1->Height());
    auto showScale = [&](double scale) {
        const double h = scale * metres, half = h * w.Map1->width() / w.Map1->height() / 2;
        w.Map1->setExtent(Rectangle(500 - half, 500 - h / 2, 500 + half, 500 + h / 2));
        QApplication::processEvents();
    };
    auto colourAt = [&](double x, double y) {
        w.Map1->Refresh();
        QApplication::processEvents();
        return w.Map1->image().pixelColor(pixelOf(w, x, y));
    };
    const QColor redPixel(255, 0, 0), bluePixel(0, 0, 255);
    // Every layer drawn anew in its theme's colour.
    main->MnuED[5]->trigger();  // すべてのテーマ非表示
    main->MnuED[4]->trigger();  // すべてのテーマ表示
    ASSERT_EQ(layerNames(1), (QStringList{"A", "B", "C"}));
    const double u = 3000;  // A is drawn from 1/u to 1/2u; at 1/3u it is off the map
    showScale(3 * u);
    a.MinScale = 2 * u;
    a.MaxScale = u;
    w.Map1->Refresh();
    ASSERT_EQ(layerNames(1), (QStringList{"B", "C"}));

    const std::pair<const char*, std::function<void()>> showings[] = {
        {"テーマの表示", [&] { main->ThemePop_Hidden(1); }},
        {"すべてのテーマ表示", [&] { main->MnuED[4]->trigger(); }},
    };
    for (const auto& [how, show] : showings) {
        SCOPED_TRACE(how);
        showScale(3 * u);
        m1().CurTheme(1) = 2;
        main->ThemePop_Shown(1);  // テーマの非表示 of B
        vtest::procedureOver();
        ASSERT_EQ(layerNames(1), QStringList{"C"});
        show();
        vtest::procedureOver();
        EXPECT_EQ(layerNames(1), (QStringList{"B", "C"}));
        EXPECT_EQ(colourAt(610, 610), bluePixel);
        showScale(1.5 * u);  // A's range
        EXPECT_EQ(layerNames(1), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(colourAt(500, 500), redPixel);
        EXPECT_EQ(colourAt(610, 610), bluePixel);
    }

    // The scale range itself: B drawn from 1/3u to 1/6u enters at 1/3u, under A's place.
    b.MinScale = 6 * u;
    b.MaxScale = 3 * u;
    showScale(12 * u);
    ASSERT_EQ(layerNames(1), QStringList{"C"});
    showScale(3 * u);
    EXPECT_EQ(layerNames(1), (QStringList{"B", "C"}));
    EXPECT_EQ(colourAt(610, 610), bluePixel);
}

// A shown theme whose range no longer excludes the scale is on the map after the next draw, whether
// its range was widened or cleared on the theme sheet; a cleared range left it off the map for good.
TEST_F(PostDrawTest, AShownThemeComesBackOnceItsRangeNoLongerExcludesTheScale) {
    MAPF& w = addView();
    ThemeRecord& t = showTheme(1, 0, "blocks", shp);
    const double r = showHeight(w, 1000);
    struct Case {
        const char* label;
        const char *minText, *maxText;
    } cases[] = {{"cleared", "0", "0"}, {"widened", "1000000", "1"}, {"one bound cleared", "0", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        t.MinScale = r / 2;
        t.MaxScale = r / 4;
        main->MapTool_Click(9);  // 縮小: out of the range
        ASSERT_TRUE(layerNames(1).isEmpty());
        ASSERT_EQ(t.Shown, 1);
        main->ThemePChg("blocks");
        for (auto [box, text] : {std::pair{main->RMin, c.minText}, std::pair{main->RMax, c.maxText}}) {
            box->clear();
            QTest::keyClicks(box, text);
        }
        main->MapTool_Click(8);  // 拡大: the next draw
        vtest::procedureOver();
        EXPECT_EQ(layerNames(1), QStringList{"blocks"});
        QApplication::processEvents();
        EXPECT_EQ(w.Map1->image().pixelColor(pixelOf(w, 500, 400)), QColor(0, 255, 0));
        showHeight(w, 1000);
    }
}

TEST_F(PostDrawTest, AWindowDrawsWithItsOwnViewWhileAnotherIsActive) {
    MAPF& w1 = addView();
    showTheme(1, 0, "own", shp);
    const double r = showHeight(w1, 1000);
    // View 2, active, has a theme in range at any scale and is in latitude and longitude.
    addView();
    rangedTheme(2, 0, "foreign", 1e12, 1);
    m1().ViewTable(2).CoordSys = mapview::CoordSysLatLong;
    ASSERT_EQ(main->ActiveView(), 2);
    // View 1's own theme now has a range it is out of.
    m1().ThemeTable(0, 1).MinScale = r / 4;
    m1().ThemeTable(0, 1).MaxScale = r / 8;
    w1.Map1->Refresh();
    EXPECT_TRUE(layerNames(1).isEmpty());
    EXPECT_TRUE(layerNames(2).isEmpty());
    // The readout is view 1's, in metres.
    EXPECT_EQ(readout(w1), r);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(PostDrawTest, AWaitingResultIsDrawnOnce) {
    MAPF& w = addView();
    showTheme(1, 0, "blocks", shp);
    w.SelRecs = std::static_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(0))->Records();
    w.Map1->Refresh();
    EXPECT_EQ(w.SelRecs, nullptr);
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "1");
    w.Map1->Refresh();
    EXPECT_EQ(m1().SelCount, 1);
    // A result that fails to draw (its table cannot be read) leaves the selection as it was, and is
    // not taken again at a later redraw.
    m1().ThemeTable(0, 1).FilePath = tc.file("missing.shp");
    w.SelRecs = std::static_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(1))->Records();
    w.Map1->Refresh();
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 1);
    EXPECT_EQ(w.SelRecs, nullptr);
    w.Map1->Refresh();
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "1");
}

TEST_F(PostDrawTest, CommandBox) {
    MAPF& w = addView();
    showTheme(1, 0, "blocks", shp);
    const gis::Recordset result = std::static_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(0))->Records();
    // Exact case only.
    w.SelRecs = result;
    w.Text1.setText("nosel");
    EXPECT_EQ(w.SelRecs, result);
    w.Text1.setText("NoSEL");
    EXPECT_EQ(w.SelRecs, nullptr);
    EXPECT_EQ(w.Text1.Text(), "NoSEL");  // kept: the same word again runs nothing
    w.SelRecs = result;
    w.Text1.setText("NoSEL");
    EXPECT_EQ(w.SelRecs, result);
    w.Text1.setText("SELDEL");
    EXPECT_EQ(w.SelRecs, nullptr);

    // The edit keywords run on a window with nothing selected without failing.
    for (const char* keyword : {"MAPON", "DRAW3", "BUN1", "SPL", "LNADD", "XY"}) {
        w.Text1.setText(QString());
        w.Text1.setText(QString::fromLatin1(keyword));
    }
    // "JYO" empties the box, so it runs twice in a row; "DRAW3" does not.
    m1().JyoList.ReDim(0, 1);
    m1().JyoList(0) = 1;
    m1().JyoCount = 1;
    w.Text1.setText("JYO");
    EXPECT_EQ(m1().SelCount, 1);
    m1().SelCount = 0;
    w.Text1.setText("JYO");
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(w.Text1.Text(), "");
    // "MAPON" drew the buffer's points as the selection layer, "DRAW3" the theme's working copy on
    // top of it, and "JYO" the selection layer again, directly above its theme.
    const ThemeRecord& t = m1().ThemeTable(0, 1);
    EXPECT_EQ(layerNames(1), (QStringList{t.SelLayer, "blocks"}));
    EXPECT_TRUE(QFile::exists(tc.file(t.SelLayer + ".shp")));
    w.Layer_Del2(t.SelLayer);
    ASSERT_TRUE(QFile::remove(tc.file("SPTEMP/blocks.gen")));
    w.Text1.setText("ALLSEL");
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "1");
    w.LayReDraw2();
    w.Text1.setText("DRAW3");
    EXPECT_TRUE(QFile::exists(tc.file("SPTEMP/blocks.gen")));
    ASSERT_TRUE(QFile::remove(tc.file("SPTEMP/blocks.gen")));
    w.Text1.setText("DRAW3");
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/blocks.gen")));

    // "LDEL" removes the current theme's layers; with no current theme it does nothing.
    m1().CurTheme(1) = 0;
    w.Text1.setText("LDEL");
    EXPECT_EQ(layerNames(1), QStringList{"blocks"});
    m1().CurTheme(1) = 1;
    w.Text1.setText(QString());
    {
        const gis::MapControl::DrawsHeld held(w.Map1);
        w.Text1.setText("LDEL");
        EXPECT_TRUE(layerNames(1).isEmpty());
    }
    // The theme is still shown: the next draw puts its layer back.
    EXPECT_EQ(layerNames(1), QStringList{"blocks"});
}

TEST_F(PostDrawTest, LayersFollowTheThemeSlots) {
    MAPF& w = addView();
    showTheme(1, 2, "bottom", shp);
    showTheme(1, 0, "top", shp);
    showTheme(1, 1, "middle", shp);
    EXPECT_EQ(layerNames(1), (QStringList{"top", "middle", "bottom"}));
    // A theme under shape edit is drawn in the edit colour from its working copy, also while its
    // FilePath names a file of its own that is not there yet (a theme created new).
    ThemeRecord& t = m1().ThemeTable(1, 1);
    t.Shown = 0;
    w.Layer_Del2("middle");
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(shp.chopped(4) + ext, tc.file(QStringLiteral("SPTEMP/middle") + ext)));
    t.FilePath = tc.file("saved/middle.shp");
    t.EditState = 1;
    m1().CurTheme(1) = 2;
    w.LayDraw();
    auto layer = std::static_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(1));
    EXPECT_EQ(layer->Name(), "middle");
    EXPECT_EQ(layer->File(), tc.file("SPTEMP/middle.shp"));
    EXPECT_EQ(layer->Symbol().Color(), static_cast<gis::ColorRef>(m1().GlobalColors(EditColorIndex)));
    // Two layers of one name both go; a name in another case is another layer.
    auto twin = std::make_shared<gis::MapLayer>();
    twin->setFile(shp);
    twin->setName("top");
    w.Map1->Layers().Add(twin);
    auto other = std::make_shared<gis::MapLayer>();
    other->setFile(shp);
    other->setName("TOP");
    w.Map1->Layers().Add(other);
    m1().ThemeTable(0, 1).Shown = 0;  // hidden: no draw puts its layer back
    w.Layer_Del2("top");
    EXPECT_EQ(layerNames(1), (QStringList{"TOP", "middle", "bottom"}));
    // A file that cannot be opened: noted, nothing shown to the user.
    ThemeRecord& broken = m1().ThemeTable(3, 1);
    broken.ThemeName = "broken";
    broken.FilePath = tc.file("missing.shp");
    m1().CurTheme(1) = 4;
    w.LayDraw();
    // The loader's note: "ERR:" and the error's message.
    EXPECT_TRUE(m1().LastErrorText.startsWith("ERR:")) << m1().LastErrorText.toStdString();
    EXPECT_GT(m1().LastErrorText.size(), 4);
    EXPECT_EQ(broken.Shown, 0);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

}  // namespace
