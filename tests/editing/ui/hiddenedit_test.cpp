// A theme that is hidden when its edit starts: the tree, the theme's Shown and the map's layers agree
// at every step, through the tree, the edit toolbar and the theme menu. A point drawn into it shows
// the theme (also after it was hidden again during the edit); the end of the edit, saved or
// discarded, shows it from its own file; a delete takes its layer with it.
#include <QTreeWidget>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"
#include "themes/ui/treeimages.h"

using namespace mapviewtest;

namespace {

enum class End { Saved, Discarded, DeletedUnsaved, DeletedSaved };

struct Case {
    const char* name;
    End end;
};

class HiddenThemeEdit : public MapViewTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        addView();
    }
    // The file added as the add-theme dialog adds it: listed in the tree, hidden.
    void addHidden(const QString& shp) {
        auto& q = m1().ThemeAddQueue;
        q.Paths.ReDim(0, 1);
        q.Paths(0) = shp;
        q.Count = 1;
        q.Mode = 1;
        main->TreeView1->setFocus();
        main->Tree_AddQueued();
    }
    void pickNode(int slot) {
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(slot + 2));
        ASSERT_NE(item, nullptr);
        main->Tree_NodePick(Qt::LeftButton, main->TreeView1->visualItemRect(item).center());
    }
    QString nodeImage(int slot) {
        return main->TreeView1->topLevelItem(0)->child(slot)->data(0, themes::ui::NodeImageRole).toString();
    }
    std::shared_ptr<gis::MapLayer> layer(const QString& name) {
        return std::dynamic_pointer_cast<gis::MapLayer>(window(1).Map1->Layers().Item(name));
    }
    // The theme shown in all three: its record, its node, and one layer of its name on the map, read
    // from `file` with `features` features.
    void shownFrom(const ThemeRecord& t, const QString& file, int features) {
        EXPECT_EQ(t.Shown, 1);
        EXPECT_NE(nodeImage(0), "none");
        EXPECT_EQ(layerNames(1).count(t.ThemeName), 1) << layerNames(1).join(u',').toStdString();
        const auto l = layer(t.ThemeName);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->File(), file);
        EXPECT_EQ(l->featureCount(), features);
    }
};

TEST_P(HiddenThemeEdit, TreeShownAndLayersAgreeAtEveryStep) {
    const Case c = GetParam();
    const QString own = shapefile("pts", {"POINT (10 10)", "POINT (20 20)"});
    addHidden(own);
    pickNode(0);
    ThemeRecord& t = m1().ThemeTable(0, 1);
    ASSERT_EQ(m1().CurTheme(1), 1);
    ASSERT_EQ(t.Shown, 0);
    ASSERT_EQ(nodeImage(0), "none");
    ASSERT_TRUE(layerNames(1).isEmpty());

    // The edit: the point input of the edit toolbar, one point clicked on the map.
    QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
    QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
    clickOnMap(window(1), QPoint(150, 120));
    ASSERT_EQ(t.EditState, 1);
    const QString work = tc.file("SPTEMP/pts.shp");
    shownFrom(t, work, 3);
    // Hidden from the tree during the edit, and shown again by the next point drawn into it.
    main->ThemePop_Shown(1);
    EXPECT_EQ(t.Shown, 0);
    EXPECT_EQ(nodeImage(0), "none");
    EXPECT_TRUE(layerNames(1).isEmpty());
    clickOnMap(window(1), QPoint(180, 90));
    shownFrom(t, work, 4);

    switch (c.end) {
    case End::Saved:
    case End::Discarded: {
        const bool saved = c.end == End::Saved;
        dialogs().answerMsgBox(saved ? ui::vbYes : ui::vbNo);
        main->Mnu_Theme(0);
        EXPECT_EQ(dialogs().messages().last(), "編集内容を上書き保存しますか。:pts.shp?");
        EXPECT_EQ(t.EditState, 0);
        const int features = saved ? 4 : 2;
        shownFrom(t, own, features);
        shpwtest::readsClean(own, features);
        // Hidden and shown again through the tree's menus, then deleted from them.
        main->ThemePop_Shown(1);
        EXPECT_EQ(t.Shown, 0);
        EXPECT_EQ(nodeImage(0), "none");
        EXPECT_TRUE(layerNames(1).isEmpty());
        main->ThemePop_Hidden(1);
        shownFrom(t, own, features);
        main->ThemePop_Shown(2);
        break;
    }
    case End::DeletedUnsaved:
    case End::DeletedSaved:
        // Deleted under edit: asked about, as every close of an edit is.
        dialogs().answerMsgBox(c.end == End::DeletedSaved ? ui::vbYes : ui::vbNo);
        main->ThemeTool_Click(1);
        EXPECT_EQ(dialogs().messages().last(), "編集中のテーマがあります、編集内容を保存しますか。:pts");
        shpwtest::readsClean(own, c.end == End::DeletedSaved ? 4 : 2);
        break;
    }
    // No theme, and nothing of it on the map.
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_EQ(m1().ThemeCount(1), 0);
    EXPECT_TRUE(layerNames(1).isEmpty()) << layerNames(1).join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, HiddenThemeEdit,
                         ::testing::Values(Case{"Saved", End::Saved}, Case{"Discarded", End::Discarded},
                                           Case{"DeletedUnsaved", End::DeletedUnsaved},
                                           Case{"DeletedSaved", End::DeletedSaved}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
