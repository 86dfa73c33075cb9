// Every view's layer of a file follows the file. A point file of N1 … N5 (Nk at (10k, 10k)) shown in
// two views, once from its folder and once through a symbolic link to that folder, or in one view
// while another program writes it: after the file is written, a rectangle drawn around a point
// selects that point as the file holds it now, and the delete takes that point and no other. The
// points are told apart by their NAME as GDAL's ogrinfo reads the files. And what that follow costs
// the procedures that read the layers of many themes: calls in proportion to the themes.
#include <QDir>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <functional>

#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "mapview/themelayer.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/dbgrid.h"
#include "project/vpj.h"
#include "project/samples.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/landsio.h"

using namespace mapviewtest;

namespace {

class FileFollowTest : public MapViewTest {
protected:
    FileFollowTest() = default;
    // The program on the disk through a wrapper of it; io outlives the test.
    explicit FileFollowTest(vb::ForwardingIo& io) : MapViewTest(io) {}

    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        real = data_.path() + QStringLiteral("/data");
        linked = data_.path() + QStringLiteral("/linked");
        ASSERT_TRUE(QDir().mkpath(real));
        ASSERT_TRUE(QFile::link(real, linked));
        own = real + QStringLiteral("/pnt.shp");
        writePoints({1, 2, 3, 4, 5});
    }

    // The file (the theme's unless another is named) written by ogr2ogr anew with the points Nk of
    // the numbers given, as another program writes it.
    void writePoints(const std::vector<int>& ks, const QString& shp = {}) {
        QByteArray csv = "WKT,NAME\n";
        for (int k : ks) csv += QStringLiteral("\"POINT (%1 %1)\",N%2\n").arg(10 * k).arg(k).toUtf8();
        ASSERT_TRUE(vtest::ogrShapefile(shp.isEmpty() ? own : shp, csv, {QStringLiteral("-overwrite")}));
    }
    // The theme's file written anew the same way with a square about each point Nk instead.
    void writeSquares(const std::vector<int>& ks) {
        QByteArray csv = "WKT,NAME\n";
        for (int k : ks) {
            const int lo = 10 * k - 2, hi = 10 * k + 2;
            csv += QStringLiteral("\"POLYGON ((%1 %1,%2 %1,%2 %2,%1 %2,%1 %1))\",N%3\n").arg(lo).arg(hi).arg(k).toUtf8();
        }
        ASSERT_TRUE(vtest::ogrShapefile(own, csv, {QStringLiteral("-overwrite")}));
    }

    // A new view showing the file by the path given as the point theme `name` (or of the kind
    // given), its markers large enough to tell on the map, the map at (0, 0)-(60, 60).
    MAPF& viewOf(const QString& name, const QString& shp, int16_t kind = 0) {
        MAPF& w = addView();
        ThemeRecord& t = showTheme(w.ViewNo, 0, name, shp, kind);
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

// Two views of one file of squares about N1 … N5, N3 selected in view 2 (the status bar reads out
// its area, centroid and perimeter), in one case N5 in view 1 too. Another program writes the file
// anew without N2, and one view reads it again: the theme shown again in view 1, alone or with
// すべてのテーマ表示 (which follows its reads together), or in view 2 (each hidden before the write),
// or a rectangle in view 1. Every view's layer of the file is read anew
// (4 features), each selection of the old records is dropped, the user is told once, and the
// readout of the selection goes with it. Before, the view that did not read went on drawing the
// old records with the old highlight (record 3 is N4 now); a rectangle in view 1 dropped view 2's
// selection without a word; and the readout stayed.
TEST_F(FileFollowTest, ARereadInOneViewIsFollowedByEveryViewOfTheFile) {
    enum class Reread { ShownInOne, AllShownInOne, ShownInTwo, RectangleInOne };
    const struct {
        const char* what;
        Reread reread;
        bool oneSelects;  // N5 selected in view 1 as well
    } cases[] = {
        {"the theme shown again in view 1", Reread::ShownInOne, true},
        {"every theme shown again in view 1", Reread::AllShownInOne, true},
        {"the theme shown again in view 2", Reread::ShownInTwo, false},
        {"a rectangle in view 1", Reread::RectangleInOne, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSquares({1, 2, 3, 4, 5});
        dialogs().clear();
        MAPF& one = viewOf(QStringLiteral("sq"), own, 2);
        MAPF& two = viewOf(QStringLiteral("sq2"), linked + QStringLiteral("/pnt.shp"), 2);
        if (c.oneSelects) {
            activate(one);
            selectAround(one, 50, 50);
            ASSERT_EQ(theme(one).SelFlags, "00001");
        }
        activate(two);
        selectAround(two, 30, 30);
        ASSERT_EQ(theme(two).SelFlags, "00100");
        ASSERT_EQ(highlighted(two, 1), QStringList{"N3"});
        ASSERT_TRUE(main->statusPanel(4).startsWith(QStringLiteral("面積: "))) << main->statusPanel(4).toStdString();

        // テーマの非表示 and テーマの表示 from the popup of the view's theme.
        MAPF& shownAgain = c.reread == Reread::ShownInTwo ? two : one;
        if (c.reread != Reread::RectangleInOne) {
            activate(shownAgain);
            main->ThemePop_Shown(1);
            vtest::procedureOver();
            ASSERT_EQ(featuresShown(shownAgain), -1);
        }
        writeSquares({1, 3, 4, 5});
        dialogs().answerMsgBox(ui::vbOK);
        if (c.reread == Reread::RectangleInOne) {
            activate(one);
            selectAround(one, 40, 40);
        } else if (c.reread == Reread::AllShownInOne) {
            main->ThemeTool_Click(4);
            vtest::procedureOver();
        } else {
            main->ThemePop_Hidden(1);
            vtest::procedureOver();
        }

        // Named as the view that read it reaches it.
        const QString told = c.reread == Reread::ShownInTwo ? linked + QStringLiteral("/pnt.shp") : own;
        EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(told)});
        EXPECT_EQ(featuresShown(one), 4);
        EXPECT_EQ(featuresShown(two), 4);
        EXPECT_EQ(theme(two).SelFlags, "");
        EXPECT_TRUE(highlighted(two, 0).isEmpty());
        if (c.reread == Reread::RectangleInOne) {
            // View 1 selects N4, record 3 of the file now, and reads out its square.
            EXPECT_EQ(theme(one).SelFlags, "0010");
            EXPECT_EQ(highlighted(one, 1), QStringList{"N4"});
        } else {
            EXPECT_EQ(theme(one).SelFlags, "");
            EXPECT_EQ(main->statusPanel(4), "");
        }
        // A zoom draws what the file holds in both views, and selects nothing.
        for (MAPF* w : {&one, &two}) {
            w->Map1->setExtent(gis::Rectangle(-10, -10, 70, 70));
            vtest::procedureOver();
        }
        EXPECT_EQ(featuresShown(two), 4);
        EXPECT_EQ(theme(two).SelFlags, "");
        EXPECT_EQ(dialogs().messages().size(), 1);
        closeView(two.ViewNo);
        closeView(one.ViewNo);
    }
}

// The ways a theme leaves the map and comes back onto it, each reading its layer anew from its files.
enum class ShowPath { Popup, ScaleRange, AllThemes };

class ShowAgainTest : public FileFollowTest, public ::testing::WithParamInterface<ShowPath> {
protected:
    // テーマの非表示 from the theme's popup; the map zoomed out of the theme's scale range, set to
    // take it off there; すべてのテーマ非表示.
    void hide(MAPF& w) {
        switch (GetParam()) {
        case ShowPath::Popup: main->ThemePop_Shown(1); break;
        case ShowPath::ScaleRange: {
            const double readout = w.SIKU->text().toDouble();
            ASSERT_GT(readout, 0);
            theme(w).MinScale = readout * 2;
            theme(w).MaxScale = readout / 2;
            w.Map1->setExtent(gis::Rectangle(-300, -300, 360, 360));
            break;
        }
        case ShowPath::AllThemes: main->ALLDEL_Theme(); break;
        }
        vtest::procedureOver();
    }
    // テーマの表示 from the popup; the map back at its extent in the range; すべてのテーマ表示 from the
    // theme toolbar.
    void show(MAPF& w) {
        switch (GetParam()) {
        case ShowPath::Popup: main->ThemePop_Hidden(1); break;
        case ShowPath::ScaleRange: w.Map1->setExtent(gis::Rectangle(0, 0, 60, 60)); break;
        case ShowPath::AllThemes: main->ThemeTool_Click(4); break;
        }
        vtest::procedureOver();
    }
};

// N3 selected with a rectangle; the theme off the map; another program writes the file anew without
// N2; the theme back on the map. Its layer is read from the new file: the selection, which numbered
// the old records, is dropped and the user told once, and 削除 then finds nothing selected and takes
// nothing. Before, the theme came back with N4 (record 3 now) highlighted and nothing said, and the
// delete took N4, which the user never chose.
TEST_P(ShowAgainTest, ASelectionOfTheOldFileIsDroppedAndToldOnceWhenTheThemeIsShownAgain) {
    MAPF& w = viewOf(QStringLiteral("pnt"), own);
    selectAround(w, 30, 30);
    ASSERT_EQ(theme(w).SelFlags, "00100");
    hide(w);
    ASSERT_EQ(featuresShown(w), -1);
    writePoints({1, 3, 4, 5});

    dialogs().answerMsgBox(ui::vbOK);
    show(w);
    EXPECT_EQ(featuresShown(w), 4);
    EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(own)});
    EXPECT_EQ(theme(w).SelFlags, "");
    EXPECT_TRUE(highlighted(w, 0).isEmpty());

    dialogs().answerMsgBox(ui::vbOK);
    deleteSelected();
    EXPECT_EQ(dialogs().messages(),
              (QStringList{mapview::ui::changedOnDiskText(own), QStringLiteral("選択状態のフューチャーがありません")}));
    EXPECT_EQ(theme(w).EditState, 0);
    EXPECT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, ShowAgainTest,
                         ::testing::Values(ShowPath::Popup, ShowPath::ScaleRange, ShowPath::AllThemes),
                         [](const ::testing::TestParamInfo<ShowPath>& info) {
                             switch (info.param) {
                             case ShowPath::Popup: return std::string("Popup");
                             case ShowPath::ScaleRange: return std::string("ScaleRange");
                             case ShowPath::AllThemes: return std::string("AllThemes");
                             }
                             return std::string();
                         });

// N3 selected; a project saved, then another program writes the file anew without N2 (the map still
// shows the old records) and the project is saved again. The first save stores N3's flags, the
// second none: they would select N4, record 3 of the file now. Before, both stored N3's flags. The
// second project opens with nothing selected and nothing said.
TEST_F(FileFollowTest, AProjectSavedAfterAnotherProgramWroteTheFileStoresNoSelectionOfTheOldRecords) {
    MAPF& w = viewOf(QStringLiteral("pnt"), own);
    selectAround(w, 30, 30);
    ASSERT_EQ(theme(w).SelFlags, "00100");
    const QString before = data_.path() + QStringLiteral("/before.VPJ"), after = data_.path() + QStringLiteral("/after.VPJ");
    dialogs().answerFile(before);
    main->WRT_Proj();
    writePoints({1, 3, 4, 5});
    dialogs().answerFile(after);
    main->WRT_Proj();

    auto savedFlags = [](const QString& path) {
        const project::ReadResult r = project::read(vb::Io::disk(), path);
        return r.complete() && r.project.views.size() == 1 && r.project.views[0].themes.size() == 1
                   ? r.project.views[0].themes[0].SelFlags
                   : QStringLiteral("(not read)");
    };
    EXPECT_EQ(savedFlags(before), "00100");
    EXPECT_EQ(savedFlags(after), "");
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(u'\n').toStdString();

    main->openProject(after);
    vtest::procedureOver();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(u'\n').toStdString();
    ASSERT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");
}

// The attribute window marks the rows of the selected records (選択されているレコードを強調表示).
// N3 selected and its row marked; another program writes the file anew without N2, the theme on the
// map or hidden. The press reads the file anew, drops the selection of the old records, says so and
// marks no row. Before, it marked row 3: N4 in the table now.
TEST_F(FileFollowTest, TheAttributeWindowMarksNoRowByTheFlagsOfTheOldFile) {
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        writePoints({1, 2, 3, 4, 5});
        dialogs().clear();
        MAPF& w = viewOf(QStringLiteral("pnt"), own);
        selectAround(w, 30, 30);
        ASSERT_EQ(theme(w).SelFlags, "00100");
        const int16_t count = m1().AttrCount;
        main->ThemeTool_Click(5);
        ASSERT_EQ(m1().AttrCount, count + 1);
        SUBF3& table = *m1().AttrWindows(count);
        auto marked = [&] {
            std::vector<int> records;
            for (const QByteArray& mark : table.TDBGrid1->SelBookmarks().items())
                records.push_back(table.TDBGrid1->gridModel()->recordOf(mark));
            return records;
        };
        ASSERT_EQ(marked(), std::vector<int>{3});
        if (hidden) {
            main->ThemePop_Shown(1);
            vtest::procedureOver();
            ASSERT_EQ(featuresShown(w), -1);
        }
        writePoints({1, 3, 4, 5});

        dialogs().answerMsgBox(ui::vbOK);
        table.Tool_Dispatch(9);
        EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(own)});
        EXPECT_EQ(theme(w).SelFlags, "");
        EXPECT_TRUE(marked().empty());
        table.close();
        closeView(w.ViewNo);
    }
}

// A file renamed and reached by a symbolic link under its old name, or given a second name (a hard
// link), holds what it held: it is the version the layer read, though the time of its last change
// of status moved. A rectangle around N4 afterwards selects N4 with nothing said. Before, the file
// was taken for one written anew: the selection of N3 was dropped, the user told, and the press
// that found it lost.
TEST_F(FileFollowTest, AFileRenamedBehindALinkOrGivenASecondNameIsTheVersionTheLayerRead) {
    struct Case {
        const char* what;
        bool symbolic;
    } cases[] = {{"renamed, reached by a symbolic link", true}, {"given a second name", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = data_.path() + u'/' + QString::number(c.symbolic);
        const QString elsewhere = folder + QStringLiteral("/elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const QString shp = folder + QStringLiteral("/pnt.shp");
        writePoints({1, 2, 3, 4, 5}, shp);
        dialogs().clear();
        MAPF& w = viewOf(QStringLiteral("pnt"), shp);
        selectAround(w, 30, 30);
        ASSERT_EQ(theme(w).SelFlags, "00100");
        for (const QString& name : QDir(folder).entryList({QStringLiteral("pnt.*")}, QDir::Files)) {
            const QString file = folder + u'/' + name, moved = elsewhere + u'/' + name;
            if (c.symbolic) {
                ASSERT_TRUE(QFile::rename(file, moved));
                ASSERT_TRUE(QFile::link(moved, file));
            } else {
                ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(moved).constData()), 0);
            }
        }

        selectAround(w, 40, 40);
        EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(u'\n').toStdString();
        EXPECT_EQ(theme(w).SelFlags, "00010");
        closeView(w.ViewNo);
    }
}

// The disk, where another program's write of the theme's file lands while a procedure runs.
vtest::LandsIo& landsIo() {
    static vtest::LandsIo io;
    return io;
}

class RewriteLands : public FileFollowTest {
protected:
    using Call = vtest::LandsIo::Call;
    RewriteLands() : FileFollowTest(landsIo()) {}
    void TearDown() override {
        landsIo().lands = nullptr;
        landsIo().at = nullptr;
    }

    // The other program's write, without N2: record 3 is N4 from then on.
    void arm() {
        landed = false;
        landsIo().lands = [this] {
            writePoints({1, 3, 4, 5});
            landed = true;
        };
    }
    // The write lands at the nth call of that kind on the file.
    void landAt(Call call, const QString& file, int nth = 1) {
        arm();
        landsIo().at = [call, file, nth, seen = 0](Call c, const QString& path) mutable {
            return c == call && path == file && ++seen == nth;
        };
    }
    // The theme's file of that extension.
    QString ownFile(const char* ext) const { return real + QStringLiteral("/pnt") + QLatin1String(ext); }
    // The next time the program lets pending events run, `then` (the write lands then unless it
    // stages it later).
    void whenEventsRun(const std::function<void()>& then) {
        QTimer::singleShot(0, main.get(), then);
    }
    void landWhenEventsRun() {
        arm();
        whenEventsRun([] { std::exchange(landsIo().lands, nullptr)(); });
    }
    // 条件検索 of N3 as the new selection.
    void searchN3() {
        SUBF7* d = main->CondSearch;
        ASSERT_NE(d, nullptr);
        d->Text1->setText(QStringLiteral("NAME = N3"));
        d->Command3[0]->click();
        QApplication::processEvents();
    }

    bool landed = false;
};

// N3 (record 3) selected while another program writes the file anew without N2, its write landing
// after the records were found and before the flags are taken on: by a rectangle, after the search
// on the map's layer (as the table is counted); by a condition search, while it lets events run;
// by the rebuild from the record list ("JYO") of a rectangle's selection, as it counts the table;
// by the record-reading rebuild from the record list, or a click read from the file, once the
// records are read. Or every record selected (select all), the write landing as the flags' scratch
// copy is written. The flags number the records of the file as it was found, another version than
// the file's now: the selection goes at once, the user is told, and nothing is highlighted; 削除
// then finds nothing selected and deletes nothing, and the file stays as the other program wrote
// it. Before, each took on the version of the file as it was once it was done: N4 was highlighted
// (record 3 of the file now), and 削除 took it (or every point).
TEST_F(RewriteLands, ASelectionNumbersTheRecordsItWasFoundIn) {
    enum class Select { Rectangle, All, Search, RecordList, RecordListRead, Click };
    const struct {
        const char* what;
        Select select;
        std::function<void()> stage;
    } cases[] = {
        {"a rectangle: once the map's layer was searched", Select::Rectangle,
         [&] { landAt(Call::OpenForReading, ownFile(".dbf")); }},
        {"select all: as the flags' scratch copy is written", Select::All,
         [&] { landAt(Call::OpenForWriting, tc.file(QStringLiteral("TEMPTXT.TXT"))); }},
        {"a condition search: while it lets events run", Select::Search, [&] { landWhenEventsRun(); }},
        {"the rebuild from the record list: as it counts the table", Select::RecordList,
         [&] { landAt(Call::OpenForReading, ownFile(".dbf")); }},
        // The .shp is let go once its header was read and once its records were.
        {"the record-reading rebuild from the record list: once it read the records", Select::RecordListRead,
         [&] { landAt(Call::ReadDone, ownFile(".shp"), 2); }},
        {"a click read from the file: once it read the records", Select::Click,
         [&] { landAt(Call::ReadDone, ownFile(".shp"), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePoints({1, 2, 3, 4, 5});
        dialogs().clear();
        MAPF& w = viewOf(QStringLiteral("pnt"), own);
        editToolbarOn();
        const bool search = c.select == Select::Search;
        if (search) main->Mnu_Theme(4);  // テーマ → 条件検索
        // The rebuilds from the record list start from the rectangle's selection of N3.
        if (c.select == Select::RecordList || c.select == Select::RecordListRead) {
            selectAround(w, 30, 30);
            ASSERT_EQ(m1().JyoCount, 1);
            m1().JyoMode = 1;
        }
        dialogs().answerMsgBox(ui::vbOK);
        c.stage();
        switch (c.select) {
        case Select::Rectangle: selectAround(w, 30, 30); break;
        case Select::All: w.Text1.setText(QStringLiteral("ALLSEL")); break;
        case Select::Search: searchN3(); break;
        case Select::RecordList:
            w.Text1.setText(QStringLiteral("JYO"));
            break;
        case Select::RecordListRead: w.Detl_Make3Jyo(); break;
        case Select::Click:
            m1().SelRect(0) = m1().SelRect(1) = 30;
            m1().SelRect(2) = m1().SelRect(3) = 30;
            w.Select_hantei2();
            break;
        }
        QApplication::processEvents();
        ASSERT_TRUE(landed) << "the other program's write did not land";
        ASSERT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
        EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(own)});
        EXPECT_EQ(theme(w).SelFlags, "");
        EXPECT_TRUE(highlighted(w, 0).isEmpty());

        dialogs().answerMsgBox(ui::vbOK);
        deleteSelected();
        EXPECT_EQ(dialogs().messages().value(1), QStringLiteral("選択状態のフューチャーがありません"));
        EXPECT_EQ(theme(w).EditState, 0);
        EXPECT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
        if (search) main->CondSearch->close();
        closeView(w.ViewNo);
    }
}

// N3 (record 3) selected; another program writes the file anew without N2 after the command has
// checked the selection against the file: while 削除 lets events run, or while it reads the file,
// or while the point move (移動) lets events run once its target is pressed. The command reads the
// file to act on, finds it is not the version the selection was found in, and acts on nothing: the
// selection is dropped and the user told once, the theme stays out of edit, and the file stays as
// the other program wrote it. Before, the delete took N4, record 3 of the file now, and the move
// moved N4.
TEST_F(RewriteLands, AnEditActsOnlyOnTheFilesItsSelectionWasFoundIn) {
    const struct {
        const char* what;
        bool moves;  // 移動 to the press, else 削除
        std::function<void()> stage;
    } cases[] = {
        {"削除, while it lets events run", false, [&] { landWhenEventsRun(); }},
        {"削除, while it reads the file", false,
         [&] { whenEventsRun([&] { landAt(Call::OpenForReading, ownFile(".shp")); }); }},
        {"移動, while it lets events run", true, [&] { landWhenEventsRun(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePoints({1, 2, 3, 4, 5});
        dialogs().clear();
        MAPF& w = viewOf(QStringLiteral("pnt"), own);
        selectAround(w, 30, 30);
        ASSERT_EQ(theme(w).SelFlags, "00100");
        editToolbarOn();
        if (c.moves) {
            QTest::mouseClick(&(*main->CMBTN3)(1), Qt::LeftButton);
            ASSERT_EQ(w.Text1.Text(), "XY");
        }

        c.stage();
        dialogs().answerMsgBox(ui::vbOK);
        if (c.moves) clickOnMap(w, pixelOf(w, 5, 55));
        else QTest::mouseClick(&(*main->CMBTN3)(2), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(landed) << "the other program's write did not land";
        EXPECT_EQ(dialogs().messages(), QStringList{mapview::ui::changedOnDiskText(own)});
        EXPECT_EQ(theme(w).EditState, 0);
        EXPECT_EQ(theme(w).SelFlags, "");
        EXPECT_TRUE(highlighted(w, 0).isEmpty());
        EXPECT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
        closeView(w.ViewNo);
    }
}

// The disk for the whole test program, the calls that reach it counted.
vb::CountingIo& countingIo() {
    static vb::CountingIo io(vb::Io::disk());
    return io;
}

// Projects of point themes over two views, each theme a file of its own in a folder of its own (a
// copy of one file of the five points), every theme shown, opened through the main window on the
// counting disk.
class ReadCostTest : public MapViewTest {
protected:
    ReadCostTest() : MapViewTest(countingIo()) {}
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
        points = shapefile(QStringLiteral("points"),
                           {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"});
    }

    // The project of `count` themes, half in each view; its path.
    QString projectOf(int count) {
        project::Project p;
        p.ProjName = QStringLiteral("p%1").arg(count);
        p.mainWindow = {0, 0, 12000, 9000};
        for (int v = 0; v < 2; ++v) {
            project::View& view = p.views.emplace_back();
            view.window = {v * 600, v * 600, 6000, 4800};
            view.record.ViewName = QStringLiteral("View%1").arg(v + 1);
            view.extent = {60, 0, 0, 60};
            for (int k = v * count / 2; k < (v + 1) * count / 2; ++k) {
                const QString folder = data_.path() + QStringLiteral("/d%1").arg(k);
                EXPECT_TRUE(QDir().mkpath(folder));
                const QString base = folder + QStringLiteral("/p%1").arg(k);
                for (const char* ext : {".shp", ".shx", ".dbf"}) {
                    const QString file = base + QLatin1String(ext);
                    if (!QFile::exists(file)) EXPECT_TRUE(QFile::copy(core::File_Base(points) + QLatin1String(ext), file));
                }
                ThemeRecord t = projtest::theme(0, QStringLiteral("p%1").arg(k), QStringLiteral("p%1").arg(k),
                                                base + QStringLiteral(".shp"), QStringLiteral("TMPS%1").arg(k + 1));
                projtest::symbol(t, 0xFF, 4, 0, 1);
                view.themes.push_back(t);
            }
        }
        const QString path = data_.path() + QStringLiteral("/p%1.VPJ").arg(count);
        project::write(vb::Io::disk(), path, p);
        return path;
    }
    void open(const QString& project) {
        main->openProject(project);
        vtest::procedureOver();
        ASSERT_EQ(m1().ViewCount, 2);
    }
    // The calls that reach the file system while `step` runs and its procedure ends.
    static int64_t callsOf(const std::function<void()>& step) {
        const int64_t before = countingIo().calls;
        step();
        vtest::procedureOver();
        return countingIo().calls - before;
    }

    QString points;
};

// Each theme's layer read costs the file system a like number of calls, whatever the other themes,
// when a project is opened, when すべてのテーマ表示 shows view 1's themes again and when a zoom brings
// view 1's themes back into their scale range: with 6, 12 and 18 themes over two views, each further
// six themes cost the same calls. Before, each read looked at the files of every other layer in
// every view (for a rewrite of its file), and at an open each theme listed looked at the folder of
// every theme (for the name of its working copy): the calls grew with the square of the themes.
TEST_F(ReadCostTest, TheCallsOfTheReadsOfManyThemesGrowInProportionToThem) {
    enum class Reads { ProjectOpened, AllThemesShown, BackInScaleRange };
    const struct {
        const char* what;
        Reads reads;
    } cases[] = {
        {"a project opened", Reads::ProjectOpened},
        {"すべてのテーマ表示", Reads::AllThemesShown},
        {"a zoom back into the themes' scale range", Reads::BackInScaleRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> calls;
        for (const int count : {6, 12, 18}) {
            const QString project = projectOf(count);
            if (c.reads == Reads::ProjectOpened) {
                // Each open on a new project (新規), with no view to close, and the run's record of
                // its themes' files (which the names of the working copies look at) as at its start.
                main->New_Proj();
                vtest::procedureOver();
                m1().ThemeFilesSeen.clear();
                calls.push_back(callsOf([&] { open(project); }));
                ASSERT_EQ(m1().ThemeCount(2), count / 2);
                const QString last = QStringLiteral("p%1").arg(count - 1);
                ASSERT_TRUE(mapview::ThemeLayers::layerOf(window(2).Map1->Layers(), last));
                continue;
            }
            open(project);
            MAPF& w = window(1);
            main->SSTab1->setCurrentIndex(0);
            vtest::procedureOver();
            if (c.reads == Reads::AllThemesShown) {
                main->ALLDEL_Theme();
                vtest::procedureOver();
                ASSERT_EQ(w.Map1->Layers().Count(), 0);
                calls.push_back(callsOf([&] { main->ALL_Theme(); }));
            } else {
                const double readout = w.SIKU->text().toDouble();
                ASSERT_GT(readout, 0);
                for (int s = 0; s < m1().ThemeCount(1); ++s) {
                    m1().ThemeTable(s, 1).MinScale = readout * 2;
                    m1().ThemeTable(s, 1).MaxScale = readout / 2;
                }
                w.Map1->setExtent(gis::Rectangle(-300, -300, 360, 360));
                vtest::procedureOver();
                ASSERT_EQ(w.Map1->Layers().Count(), 0);
                calls.push_back(callsOf([&] { w.Map1->setExtent(gis::Rectangle(0, 0, 60, 60)); }));
            }
            ASSERT_EQ(w.Map1->Layers().Count(), count / 2);
        }
        EXPECT_EQ(calls[2] - calls[1], calls[1] - calls[0])
            << calls[0] << ", " << calls[1] << ", " << calls[2] << " calls";
    }
}

}  // namespace
