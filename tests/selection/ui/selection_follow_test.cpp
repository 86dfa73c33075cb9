// The selection list belongs to the current theme of the active view: whatever makes another view
// active or another theme current (a tab, a map window brought to the front, a theme deleted) leaves
// it listing that theme's selected records, so that a point move, a delete or a selection added with
// Shift acts on what the user selected in this view; a selection made in the view stays as it was
// made. A refused edit start leaves the selection as the user had it, also in the saved project.
#include <QMdiArea>

#include <set>

#include "support/app.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "project/vpj.h"
#include "shpwrite/ogrcheck.h"

using namespace mapviewtest;

namespace {

class SelectionFollowTest : public MapViewTest {
protected:
    // View 1 with the points N1..N5 at (10k, 10k); view 2 with two squares; view 1 active.
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        points = viewOfFiveStations();
        addView();
        const QString squares = shapefile("区画", {"POLYGON ((0 0,0 20,20 20,20 0,0 0))",
                                                    "POLYGON ((30 30,30 50,50 50,50 30,30 30))"});
        showTheme(2, 0, "区画", squares, 2);
        for (int v : {1, 2}) {
            window(v).Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
            window(v).Map1->Refresh();
        }
        clickTab(1);
        ASSERT_EQ(main->ActiveView(), 1);
        QApplication::processEvents();
    }

    void clickTab(int v) {
        QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(v - 1).center());
        QApplication::processEvents();
    }
    // The rectangle tool of the active view dragged around (x, y), with the modifier keys held.
    void selectAround(double x, double y, Qt::KeyboardModifiers mods = {}) {
        const int16_t v = main->ActiveView();
        for (int i = 0; i < 2 && m1().MapToolMode(v) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(v), 140);
        MAPF& w = window(v);
        const QPoint from = pixelOf(w, x - 3, y + 3), to = pixelOf(w, x + 3, y - 3);
        pressOnMap(
            w, from,
            [&w, to, mods] {
                QMouseEvent move(QEvent::MouseMove, QPointF(to), w.Map1->mapToGlobal(QPointF(to)), Qt::NoButton,
                                 Qt::LeftButton, mods);
                QCoreApplication::sendEvent(w.Map1, &move);
                releaseOnMap(w, to, mods);
            },
            Qt::LeftButton, mods);
        QApplication::processEvents();
        // A tool left on would take the clicks of the edit below.
        main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(v), 0);
    }
    std::vector<int32_t> listed() {
        std::vector<int32_t> l;
        for (int32_t k = 0; k < m1().SelCount; ++k) l.push_back(m1().SelList(k));
        return l;
    }
    ThemeRecord& stations() { return m1().ThemeTable(0, 1); }
    ThemeRecord& plots() { return m1().ThemeTable(0, 2); }
    // The edit toolbar turned on for the current theme and one of its buttons clicked.
    void editButton(int i) {
        for (int k = 0; k < 2 && (*main->CMBTN1)(6).Tag() != "ON"; ++k)
            QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN1)(6).Tag(), "ON");
        QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton);
        QApplication::processEvents();
    }
    // N3 selected in view 1, then the second square in view 2; the way back to view 1 is the caller's.
    void selectInBothViews() {
        selectAround(30, 30);
        ASSERT_EQ(stations().SelFlags, "00100");
        clickTab(2);
        ASSERT_EQ(main->ActiveView(), 2);
        selectAround(40, 40);
        ASSERT_EQ(plots().SelFlags, "01");
        ASSERT_EQ(listed(), std::vector<int32_t>{2});
    }

    QString points;
};

// In view 1 N3 is selected, in view 2 a square; back in view 1, however the user gets there, the
// list is N3 again.
TEST_F(SelectionFollowTest, EveryWayBackToAViewListsItsOwnSelection) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"tab", [&] { clickTab(1); }},
        // Called directly, not delivered by the event loop: each ends its procedure as the loop would.
        {"map window activated", [&] {
             main->MdiArea->setActiveSubWindow(&window(1));
             vtest::procedureOver();
         }},
        {"keyboard's next window", [&] {
             main->MdiArea->activateNextSubWindow();
             vtest::procedureOver();
         }},
    };
    for (const auto& [name, back] : ways) {
        SCOPED_TRACE(name);
        selectInBothViews();
        back();
        ASSERT_EQ(main->ActiveView(), 1);
        EXPECT_EQ(listed(), std::vector<int32_t>{3});
        EXPECT_EQ(m1().SelFirst, 3);
        // And the other way round.
        clickTab(2);
        EXPECT_EQ(listed(), std::vector<int32_t>{2});
        clickTab(1);
    }
}

// The tab back to view 1, 図形編集, 移動 and a click on the map: the point moved is N3, the one
// selected in this view, and the theme's files say so once the edit is saved.
TEST_F(SelectionFollowTest, APointMoveAfterATabMovesThePointSelectedInThisView) {
    selectInBothViews();
    clickTab(1);
    editButton(1);  // ノードの移動
    ASSERT_EQ(window(1).Text1.Text(), "XY");
    clickOnMap(window(1), pixelOf(window(1), 45, 15));
    QApplication::processEvents();
    pickNode("駅");  // the theme menu follows the theme picked
    dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1[0]->trigger();  // 編集終了, saved
    QApplication::processEvents();
    ASSERT_EQ(stations().EditState, 0);
    const QString listing = shpwtest::readsClean(points, 5);
    EXPECT_EQ(shpwtest::fieldValues(listing, "NAME"), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
    const QStringList at = shpwtest::featureGeometries(listing);
    ASSERT_EQ(at.size(), 5);
    EXPECT_EQ(at[0], "POINT (10 10)");
    EXPECT_EQ(at[1], "POINT (20 20)");
    EXPECT_EQ(at[3], "POINT (40 40)");
    EXPECT_EQ(at[4], "POINT (50 50)");
    // N3 where the click was, within a pixel or two.
    const QStringList xy = QString(at[2]).remove("POINT (").remove(u')').split(u' ');
    ASSERT_EQ(xy.size(), 2) << at[2].toStdString();
    EXPECT_NEAR(xy[0].toDouble(), 45, 0.5) << at[2].toStdString();
    EXPECT_NEAR(xy[1].toDouble(), 15, 0.5) << at[2].toStdString();
}

// With Shift the new point is added to what this view's theme had selected, not to the other
// view's records.
// The theme sheet filled for another theme of the view (as the style dialog's OK fills it for the
// node picked) makes that theme current: the list is then that theme's selection.
TEST_F(SelectionFollowTest, TheSheetMakingAnotherThemeCurrentListsItsSelection) {
    const QString more = shapefile("駅2", {"POINT (15 15)", "POINT (25 25)"});
    showTheme(1, 1, "駅2", more, 0);
    m1().ThemeTable(1, 1).SelFlags = "01";
    m1().CurTheme(1) = 1;
    main->LayLstDraw();
    selectAround(30, 30);
    ASSERT_EQ(listed(), (std::vector<int32_t>{3}));
    main->ThemePChg("駅2");
    vtest::procedureOver();
    EXPECT_EQ(m1().CurTheme(1), 2);
    EXPECT_EQ(listed(), (std::vector<int32_t>{2}));
}

TEST_F(SelectionFollowTest, ShiftAddsToThisViewsSelection) {
    selectInBothViews();
    clickTab(1);
    selectAround(50, 50, Qt::ShiftModifier);
    EXPECT_EQ(stations().SelFlags, "00101");
    const std::vector<int32_t> l = listed();
    EXPECT_EQ(std::set<int32_t>(l.begin(), l.end()), (std::set<int32_t>{3, 5}));
}

// A selection made in the view is the list, whatever redraws the tree or the sheet afterwards; a
// theme deleted leaves the list of the theme that is current then.
TEST_F(SelectionFollowTest, AFreshSelectionStaysAndADeletedThemeTakesItsListAlong) {
    const QString more = shapefile("駅2", {"POINT (5 55)", "POINT (15 55)"});
    showTheme(1, 1, "駅2", more, 0);
    main->LayLstDraw();
    ASSERT_EQ(m1().CurTheme(1), 2);
    selectAround(15, 55);
    ASSERT_EQ(m1().ThemeTable(1, 1).SelFlags, "01");
    // What a shape drawn or a tree refresh sends: the list stays.
    main->CMDTXT.setText("VIEWP");
    main->LayLstDraw();
    EXPECT_EQ(listed(), std::vector<int32_t>{2});

    // 駅 current, N3 selected; then 駅2 current again and deleted: 駅 is current, its N3 the list.
    pickNode("駅");
    selectAround(30, 30);
    ASSERT_EQ(listed(), std::vector<int32_t>{3});
    pickNode("駅2");
    ASSERT_EQ(listed(), std::vector<int32_t>{2});
    main->ThemeTool_Click(1);  // the theme deleted from the view
    QApplication::processEvents();
    ASSERT_EQ(m1().ThemeCount(1), 1);
    ASSERT_EQ(m1().CurTheme(1), 1);
    EXPECT_EQ(listed(), std::vector<int32_t>{3});
}

// A project opened lists the selection it saved for the current theme of the view it leaves
// active, not the one made before the open.
TEST_F(SelectionFollowTest, AnOpenedProjectListsTheSelectionItSaved) {
    clickTab(2);
    selectAround(40, 40);
    clickTab(1);
    selectAround(30, 30);
    const QString path = tc.root() + "/saved.VPJ";
    dialogs().answerFile(path);
    main->Mnu_File(3);
    clickTab(2);
    selectAround(10, 10);
    ASSERT_EQ(listed(), std::vector<int32_t>{1});

    dialogs().answerFile(path);
    main->Mnu_File(1);
    QApplication::processEvents();
    ASSERT_EQ(m1().ViewCount, 2);
    const int16_t v = main->ActiveView();
    ASSERT_GE(v, 1);
    EXPECT_EQ(listed(), v == 2 ? std::vector<int32_t>{2} : std::vector<int32_t>{3}) << "view " << v;
    clickTab(v == 2 ? 1 : 2);
    EXPECT_EQ(listed(), v == 2 ? std::vector<int32_t>{3} : std::vector<int32_t>{2});
}

// An edit start that cannot load the theme whole (more entries than the vertex buffer holds) is
// refused and leaves the selection as the user had it: the flags, the list, the highlight (its
// files read back by GDAL) and the project saved afterwards.
TEST_F(SelectionFollowTest, ARefusedEditStartLeavesTheSelection) {
    selectAround(30, 30);
    ASSERT_EQ(stations().SelFlags, "00100");
    m1().VertexCapacity = 2;  // fewer entries than the five points
    dialogs().answerMsgBox(ui::vbOK);
    editButton(0);  // ノードの追加
    ASSERT_TRUE(dialogs().messages().last().contains("読み込めませんでした"));
    EXPECT_EQ(stations().EditState, 0);
    EXPECT_EQ(stations().SelFlags, "00100");
    EXPECT_EQ(listed(), std::vector<int32_t>{3});
    EXPECT_EQ(m1().JyoMode, 0);
    // The highlight: one point, N3.
    const int k = window(1).Map1->Layers().indexOf(stations().SelLayer);
    ASSERT_GE(k, 0);
    EXPECT_EQ(std::static_pointer_cast<gis::MapLayer>(window(1).Map1->Layers().Item(k))->featureCount(), 1);
    const QString sel = shpwtest::readsClean(tc.file(stations().SelLayer + ".shp"), 1);
    EXPECT_EQ(shpwtest::geometries(sel), QStringList{"POINT (30 30)"});

    const QString path = tc.root() + "/saved.VPJ";
    dialogs().answerFile(path);
    main->Mnu_File(3);
    const project::ReadResult r = project::read(ctx().io, path);
    ASSERT_TRUE(r.complete()) << r.reason.toStdString();
    ASSERT_GE(r.project.views.size(), 1u);
    ASSERT_GE(r.project.views[0].themes.size(), 1u);
    EXPECT_EQ(r.project.views[0].themes[0].SelFlags, "00100");

    // Without a selection the refusal leaves none.
    main->MapTool_Click(7);  // 選択解除
    QApplication::processEvents();
    ASSERT_EQ(stations().SelFlags, "");
    dialogs().answerMsgBox(ui::vbOK);
    editButton(0);
    EXPECT_EQ(stations().SelFlags, "");
    EXPECT_LT(window(1).Map1->Layers().indexOf(stations().SelLayer), 0);
    EXPECT_FALSE(tc.exists(stations().SelLayer + ".shp"));
}

}  // namespace
