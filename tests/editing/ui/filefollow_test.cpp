// Every view's layer of a file follows the file. A point file of N1 … N5 (Nk at (10k, 10k)) shown in
// two views, once from its folder and once through a symbolic link to that folder, or in one view
// while another program writes it: after the file is written, a rectangle drawn around a point
// selects that point as the file holds it now, and the delete takes that point and no other. The
// points are told apart by their NAME as GDAL's ogrinfo reads the files.
#include <QDir>
#include <QFile>

#include "mapview/themelayer.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"

using namespace mapviewtest;

namespace {

class FileFollowTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        real = data_.path() + QStringLiteral("/data");
        linked = data_.path() + QStringLiteral("/linked");
        ASSERT_TRUE(QDir().mkpath(real));
        ASSERT_TRUE(QFile::link(real, linked));
        own = real + QStringLiteral("/pnt.shp");
        writePoints({1, 2, 3, 4, 5});
    }

    // The file written by ogr2ogr anew with the points Nk of the numbers given, as another program
    // writes it.
    void writePoints(const std::vector<int>& ks) {
        QByteArray csv = "WKT,NAME\n";
        for (int k : ks) csv += QStringLiteral("\"POINT (%1 %1)\",N%2\n").arg(10 * k).arg(k).toUtf8();
        ASSERT_TRUE(vtest::ogrShapefile(own, csv, {QStringLiteral("-overwrite")}));
    }

    // A new view showing the file by the path given as the point theme `name`, its markers large
    // enough to tell on the map, the map at (0, 0)-(60, 60).
    MAPF& viewOf(const QString& name, const QString& shp) {
        MAPF& w = addView();
        ThemeRecord& t = showTheme(w.ViewNo, 0, name, shp, 0);
        t.SymSize = 8;
        w.LayReDraw(0);
        w.LayDraw(0);
        w.Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        w.Map1->Refresh();
        QApplication::processEvents();
        return w;
    }
    ThemeRecord& theme(const MAPF& w) { return m1().ThemeTable(0, w.ViewNo); }
    void activate(const MAPF& w) {
        main->SSTab1->setCurrentIndex(w.ViewNo - 1);
        QApplication::processEvents();
        ASSERT_EQ(main->ActiveView(), w.ViewNo);
    }

    // The rectangle tool of the active view dragged around the point (x, y).
    void selectAround(MAPF& w, double x, double y) {
        for (int i = 0; i < 2 && m1().MapToolMode(w.ViewNo) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(w.ViewNo), 140);
        dragOnMap(w, pixelOf(w, x - 3, y + 3), pixelOf(w, x + 3, y - 3));
        QApplication::processEvents();
    }
    // 図形編集 until its toolbar is on.
    void editToolbarOn() {
        for (int i = 0; i < 2 && (*main->CMBTN1)(6).Tag() != "ON"; ++i)
            QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN1)(6).Tag(), "ON");
    }
    // 図形編集, then 削除.
    void deleteSelected() {
        editToolbarOn();
        QTest::mouseClick(&(*main->CMBTN3)(2), Qt::LeftButton);
        QApplication::processEvents();
    }
    // テーマ → 編集終了, answered はい.
    void endEditSaving() {
        dialogs().answerMsgBox(ui::vbYes);
        main->MnuTheme1[0]->trigger();
        QApplication::processEvents();
    }

    // The names of the points a shapefile holds, in record order, as GDAL reads them.
    static QStringList names(const QString& shp, int count) {
        return shpwtest::fieldValues(shpwtest::readsClean(shp, count), QStringLiteral("NAME"));
    }
    // The names of the points the view's map highlights (its theme's selection layer); none without
    // a highlight.
    QStringList highlighted(MAPF& w, int count) {
        const int at = w.Map1->Layers().indexOf(theme(w).SelLayer);
        return at < 0 ? QStringList() : names(w.Map1->Layers().Item(at)->File(), count);
    }
    // The theme's colour drawn on the map about the point (x, y).
    bool drawnAt(MAPF& w, double x, double y) {
        QApplication::processEvents();
        const QColor colour = gis::toQColor(static_cast<gis::ColorRef>(theme(w).SymColor));
        const QPoint p = pixelOf(w, x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (w.Map1->image().pixelColor(p + QPoint(dx, dy)) == colour) return true;
        return false;
    }
    int featuresShown(MAPF& w) {
        const auto* layer = dynamic_cast<gis::MapLayer*>(mapview::ThemeLayers::layerOf(w.Map1->Layers(), theme(w).ThemeName).get());
        return layer ? layer->featureCount() : -1;
    }

    QString real, linked, own;
};

// View 1 shows the file from its folder and deletes N2 under edit; view 2 shows it through the link
// and has N4 (record 4) selected. The edit saved with はい: view 2 draws the file as it is now, N2
// gone, with nothing selected (record 4 is N5 now), and a rectangle around N4 in view 2 selects N4;
// before, view 2 kept its old records and its selection of record 4, N5 in the file now.
TEST_F(FileFollowTest, AnEditSavedInOneViewIsFollowedByTheViewOfTheFileThroughALink) {
    MAPF& one = viewOf(QStringLiteral("pnt"), own);
    selectAround(one, 20, 20);
    ASSERT_EQ(theme(one).SelFlags, "01000");
    deleteSelected();
    ASSERT_EQ(theme(one).EditState, 1);

    MAPF& two = viewOf(QStringLiteral("pnt2"), linked + QStringLiteral("/pnt.shp"));
    selectAround(two, 40, 40);
    ASSERT_EQ(theme(two).SelFlags, "00010");
    ASSERT_EQ(highlighted(two, 1), QStringList{"N4"});

    activate(one);
    endEditSaving();
    ASSERT_EQ(theme(one).EditState, 0);
    ASSERT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));

    // View 2 follows the file, and drops the selection it made on the old records.
    EXPECT_EQ(featuresShown(two), 4);
    EXPECT_FALSE(drawnAt(two, 20, 20));
    EXPECT_TRUE(drawnAt(two, 40, 40));
    EXPECT_EQ(theme(two).SelFlags, "");
    EXPECT_TRUE(highlighted(two, 0).isEmpty());

    // A rectangle around N4 in view 2 selects N4, record 3 of the file now. Its delete is refused:
    // the file is the theme of view 1 as well, whatever path each view reaches it by.
    activate(two);
    selectAround(two, 40, 40);
    EXPECT_EQ(theme(two).SelFlags, "0010");
    EXPECT_EQ(highlighted(two, 1), QStringList{"N4"});
    dialogs().answerMsgBox(ui::vbOK);
    deleteSelected();
    EXPECT_EQ(dialogs().messages().last(), "同一のテーマが使用中です、編集は出来ません");
    EXPECT_EQ(theme(two).EditState, 0);
    EXPECT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

// Another program writes the shown file anew without N2 while N3 is selected. A rectangle around
// N4 afterwards reads the file anew, drops the old selection and says so, and selects N4 (record 3
// now); 削除 takes N4. Before, the rectangle selected record 4 of the old records, N5 in the file,
// and the delete took N5.
TEST_F(FileFollowTest, AFileWrittenByAnotherProgramIsReadAnewBeforeARectangleSelects) {
    MAPF& w = viewOf(QStringLiteral("pnt"), own);
    selectAround(w, 30, 30);
    ASSERT_EQ(theme(w).SelFlags, "00100");
    writePoints({1, 3, 4, 5});

    dialogs().answerMsgBox(ui::vbOK);
    selectAround(w, 40, 40);
    EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(own)});
    EXPECT_EQ(featuresShown(w), 4);
    EXPECT_FALSE(drawnAt(w, 20, 20));
    EXPECT_EQ(theme(w).SelFlags, "0010");
    EXPECT_EQ(highlighted(w, 1), QStringList{"N4"});

    deleteSelected();
    endEditSaving();
    EXPECT_EQ(names(own, 3), (QStringList{"N1", "N3", "N5"}));
}

// N3 selected, then the file written anew without N2 by another program: 削除 at once drops the
// selection, says so and deletes nothing (record 3 is N4 now); the file stays as the other program
// wrote it. Before, the delete took N4.
TEST_F(FileFollowTest, ADeleteOfASelectionOfRecordsAFileNoLongerHoldsDeletesNothing) {
    MAPF& w = viewOf(QStringLiteral("pnt"), own);
    selectAround(w, 30, 30);
    ASSERT_EQ(theme(w).SelFlags, "00100");
    editToolbarOn();
    writePoints({1, 3, 4, 5});

    dialogs().answerMsgBox(ui::vbOK);
    deleteSelected();
    EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(own)});
    EXPECT_EQ(theme(w).EditState, 0);
    EXPECT_EQ(theme(w).SelFlags, "");
    EXPECT_TRUE(highlighted(w, 0).isEmpty());
    EXPECT_EQ(featuresShown(w), 4);
    EXPECT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
}

}  // namespace
