// A digital-map load through the theme tree's queue: every theme of the view takes the name and
// symbol of its kind, and a theme that was shown keeps its map layer under its new name.
#include <QTreeWidget>

#include "mapview/ui/mapview_fixture.h"

namespace {

using mapviewtest::MapViewTest;

class DigitalMapLoad : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    }
};

TEST_F(DigitalMapLoad, RestylesTheThemesTheViewHeldAndKeepsTheirLayersFindable) {
    addView();
    showTheme(1, 0, "roads", shapefile("roads", {"LINESTRING (0 0, 100 100)"}), 1);
    ASSERT_EQ(layerNames(1), QStringList{"roads"});
    auto& q = m1().ThemeAddQueue;
    q.Paths.ReDim(0, 1);
    q.Paths(0) = shapefile("DGM01_01", {"LINESTRING (0 0, 50 10)"});
    q.Paths(1) = shapefile("DGM01_05", {"POLYGON ((0 0, 300 0, 300 200, 0 200, 0 0))"});
    q.Count = 2;
    q.Mode = 2;
    main->Tree_AddQueued();
    EXPECT_EQ(nodeTexts(), (QStringList{"市区町村01", "道路線01", "ds"}));
    const ThemeRecord& roads = m1().ThemeTable(2, 1);
    EXPECT_EQ(roads.SymColor, 0);
    EXPECT_EQ(roads.SymSize, 0);
    // Every theme is shown; the one shown before is on the map under its new name.
    EXPECT_EQ(layerNames(1), (QStringList{"市区町村01", "道路線01", "ds"}));
    // Hiding it takes its layer off the map.
    m1().CurTheme(1) = 3;
    main->ThemePop_Shown(1);
    EXPECT_EQ(m1().ThemeTable(2, 1).Shown, 0);
    EXPECT_EQ(layerNames(1), (QStringList{"市区町村01", "道路線01"}));
}

}  // namespace
