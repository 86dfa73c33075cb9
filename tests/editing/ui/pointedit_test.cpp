// The point toolbar's move and delete on a real main window, driven as the user drives them: a point
// selected with the rectangle tool on the map, the toolbar's buttons pressed, the edit ended from the
// theme menu, and the theme's files read back by GDAL's ogrinfo. Each command acts on the point the
// user selected and on no other, and the working copy is shown as a point rewrite of the main window
// shows it.
#include <QFile>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"

using namespace mapviewtest;

namespace {

class PointEditTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
        own = shapefile("駅", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"});
        showTheme(1, 0, "駅", own, 0);
        w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        w->Map1->Refresh();
        QApplication::processEvents();
        main->ThemeTool_Click(6);  // the edit toolbar, built for the point theme
        ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
    }
    ThemeRecord& theme() { return m1().ThemeTable(0, 1); }

    // The rectangle tool dragged around the point (x, y): it alone becomes the selection.
    void selectPoint(double x, double y) {
        // The tool's button toggles: a button left down by an earlier selection is let up first.
        for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(1), 140);
        dragOnMap(*w, pixelOf(*w, x - 3, y + 3), pixelOf(*w, x + 3, y - 3));
        QApplication::processEvents();
    }
    void clickEditButton(int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); }
    // The theme menu's end of editing, answered Yes: the working copy saved over the theme's files.
    void endEdit() {
        dialogs().answerMsgBox(ui::vbYes);
        main->MnuTheme1[0]->trigger();
        QApplication::processEvents();
    }
    // The names of the points in a shapefile, as GDAL reads them.
    QStringList names(const QString& shp, int count) {
        return shpwtest::fieldValues(shpwtest::readsClean(shp, count), QStringLiteral("NAME"));
    }
    gis::MapLayer* themeLayer() {
        for (const auto& l : w->Map1->Layers())
            if (l->Name() == QStringLiteral("駅")) return dynamic_cast<gis::MapLayer*>(l.get());
        return nullptr;
    }

    MAPF* w = nullptr;
    QString own;
};

// One point selected and the move pressed, then the delete instead of a click on the map: the one
// point selected goes, not every point of the theme; a press on the map afterwards moves nothing
// (the move that waited for it ended with the delete). After the delete nothing is selected, and a
// point selected then is the only one the next delete takes.
TEST_F(PointEditTest, MoveThenDeleteDeletesOnlyTheSelectedPoint) {
    selectPoint(30, 30);
    ASSERT_EQ(theme().SelFlags, "00100");
    ASSERT_EQ(m1().SelCount, 1);
    const int shown = w->Map1->Layers().indexOf(theme().SelLayer);
    ASSERT_GE(shown, 0);  // the point is highlighted

    clickEditButton(1);  // 移動
    ASSERT_EQ(w->Text1.Text(), "XY");
    // The selection is still the point the user selected.
    EXPECT_EQ(theme().SelFlags, "00100");
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 3);

    clickEditButton(2);  // 削除
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N2", "N4", "N5"}));
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(theme().SelFlags, "");
    clickOnMap(*w, pixelOf(*w, 5, 55));
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(theme().FilePath, 4)),
              (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (40 40)", "POINT (50 50)"}));

    // The next point selected is the only one the next delete takes.
    selectPoint(50, 50);
    ASSERT_EQ(theme().SelFlags, "0001");
    clickEditButton(2);
    endEdit();
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(theme().FilePath, own);
    EXPECT_EQ(names(own, 3), (QStringList{"N1", "N2", "N4"}));
}

// A point rewrite of the main window after a delete or a move shows the working copy in the edit
// colour, with the theme's own size and style, and takes the vertex markers "PPTEMP" off the map;
// the theme's layer keeps its place above the theme under it.
TEST_F(PointEditTest, DeleteAndMoveShowTheWorkingCopyInTheEditColourWithoutMarkers) {
    showTheme(1, 1, "base", shapefile("base", {"POLYGON ((0 0,60 0,60 60,0 60,0 0))"}), 2);
    m1().CurTheme(1) = 1;
    // The theme list's order on the map: the edited theme in slot 0 above the base.
    if (const qsizetype top = layerNames(1).indexOf("駅"); top > 0) w->Map1->Layers().MoveTo(int(top), 0);
    ASSERT_EQ(layerNames(1), (QStringList{"駅", "base"}));
    ThemeRecord& t = theme();
    t.SymColor = 0x00FF00;
    t.SymSize = 7;
    t.SymStyle = 2;
    const auto edit = static_cast<gis::ColorRef>(m1().GlobalColors(EditColorIndex));
    ASSERT_NE(edit, static_cast<gis::ColorRef>(t.SymColor));
    auto putMarkers = [&] {
        auto markers = std::make_shared<gis::MapLayer>(ctx().io);
        markers->setFile(own);
        markers->setName("PPTEMP");
        w->Map1->Layers().Add(markers);
    };
    const struct {
        const char* what;
        std::function<void()> run;
        QStringList geometries;
    } cases[] = {
        {"delete",
         [&] {
             selectPoint(20, 20);
             clickEditButton(2);
         },
         {"POINT (10 10)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"}},
        {"move",
         [&] {
             selectPoint(40, 40);
             clickEditButton(1);
             clickOnMap(*w, pixelOf(*w, 45, 15));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putMarkers();
        c.run();
        EXPECT_EQ(layerNames(1), (QStringList{"駅", "base"}));
        gis::MapLayer* layer = themeLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Symbol().Color(), edit);
        EXPECT_EQ(layer->Symbol().Size(), 7);
        EXPECT_EQ(layer->Symbol().Style(), 2);
        const QStringList got = shpwtest::geometries(shpwtest::readsClean(t.FilePath, 4));
        if (!c.geometries.isEmpty()) EXPECT_EQ(got, c.geometries);
        else EXPECT_FALSE(got.contains("POINT (40 40)")) << got.join(' ').toStdString();
    }
}

}  // namespace
