// The selection's files are the program's own and never a theme's: a shapefile that lies in the
// program folder under a selection layer's name is a theme like any other, through selections, their
// clearing and the program's exit.
#include <QDir>
#include <QMap>

#include "mapview/ui/mapview_fixture.h"
#include "support/app.h"

namespace {

class SelFilesUiTest : public mapviewtest::MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    }
    // The files of the program folder whose names begin with the base name and a ".", with their bytes.
    QMap<QString, QByteArray> filesOf(const QString& base) {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(tc.path()).entryList(QDir::Files))
            if (name.startsWith(base + u'.', Qt::CaseInsensitive)) files.insert(name, mapviewtest::bytes(tc.file(name)));
        return files;
    }
};

// Left by a run that was killed, TMPS1.shp is listed by the add dialog and added as the first theme
// since the start. Its theme takes neither its name nor its files for the selection: a selection in
// it, the selection cleared and the program's exit leave its files byte for byte as they were, and
// its layer on the map.
TEST_F(SelFilesUiTest, AThemeOnAFileNamedAsASelectionLayerKeepsItsFilesAndItsLayer) {
    MAPF& w = addView();
    const QString own = shapefile("TMPS1", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)"}, tc.path());
    const QMap<QString, QByteArray> before = filesOf("TMPS1");
    ASSERT_GE(before.size(), 3);
    ASSERT_EQ(m1().TmpsNo, 0);

    auto& q = m1().ThemeAddQueue;
    q.Paths.ReDim(0, 1);
    q.Paths(0) = own;
    q.Count = 1;
    q.Mode = 1;
    main->TreeView1->setFocus();
    main->Tree_AddQueued();
    const ThemeRecord& t = m1().ThemeTable(0, 1);
    ASSERT_EQ(t.FilePath, own);
    pickNode(t.ThemeName);
    main->ThemePop_Hidden(1);  // テーマの表示
    w.Map1->setExtent(gis::Rectangle(0, 0, 40, 40));
    w.Map1->Refresh();
    vtest::procedureOver();
    EXPECT_NE(t.SelLayer.toUpper(), "TMPS1");
    EXPECT_NE(t.ThemeName.toUpper(), "TMPS1");
    auto themeStays = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_GE(w.Map1->Layers().indexOf(t.ThemeName), 0) << layerNames(1).join(u',').toStdString();
        EXPECT_EQ(t.Shown, 1);
        EXPECT_EQ(filesOf("TMPS1"), before);
    };
    themeStays("shown");

    // The rectangle tool around (20, 20).
    for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
    ASSERT_EQ(m1().MapToolMode(1), 140);
    vtest::dragOnMap(w, vtest::pixelOf(w, 17, 23), vtest::pixelOf(w, 23, 17));
    vtest::procedureOver();
    ASSERT_EQ(t.SelFlags, "010");
    EXPECT_GE(w.Map1->Layers().indexOf(t.SelLayer), 0);
    themeStays("a selection");

    main->MnuTheme1[7]->trigger();  // 選択状態解除
    vtest::procedureOver();
    ASSERT_FALSE(t.SelFlags.contains(u'1'));
    themeStays("the selection cleared");

    main->Main_Unload();
    EXPECT_EQ(filesOf("TMPS1"), before);
}

}  // namespace
