// Adding, activating, arranging and closing views: the project toolbar, the keyword "ADDDSP", the
// view menu, and what a closing map window clears and deletes.
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>

#include "core/selfiles.h"
#include "mapview_fixture.h"

using namespace mapviewtest;

namespace {

TEST_F(MapViewTest, AddViewByButtonKeywordAndMenu) {
    EXPECT_TRUE(main->SSTab1->isHidden());
    main->ProjTool_Click(4);
    EXPECT_EQ(m1().ViewCount, 1);
    EXPECT_FALSE(main->SSTab1->isHidden());
    EXPECT_EQ(tabTexts(), QStringList{"View01"});
    EXPECT_EQ(main->SSTab1->tabData(0).toString(), "0");
    EXPECT_EQ(main->SSTab1->currentIndex(), 0);
    MAPF& w1 = window(1);
    EXPECT_EQ(w1.Caption(), "View01");
    EXPECT_EQ(w1.Tag, "View01");
    EXPECT_EQ(w1.ViewNo, 1);
    EXPECT_TRUE(main->MdiArea->subWindowList().contains(&w1));
    EXPECT_TRUE(w1.isVisible());
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &w1);
    EXPECT_EQ(m1().ViewWindows.UBound(), 1);  // one empty element above the views
    EXPECT_EQ(m1().ViewTable(1).ViewName, "View01");
    EXPECT_EQ(m1().ViewTable(1).CoordSys, 0);
    EXPECT_EQ(main->ActiveView(), 1);

    // The keyword of the command channel, in any case; the channel is empty again after it.
    main->CMDTXT.setText("adddsp");
    EXPECT_EQ(main->CMDTXT.Text(), "");
    EXPECT_EQ(m1().ViewCount, 2);
    EXPECT_EQ(tabTexts(), (QStringList{"View01", "View02"}));
    EXPECT_EQ(main->SSTab1->tabData(1).toString(), "1");
    EXPECT_EQ(main->SSTab1->currentIndex(), 1);
    EXPECT_EQ(window(2).Caption(), "View02");
    EXPECT_EQ(main->ActiveView(), 2);

    main->MnuNewV->trigger();  // "Viewの追加"
    EXPECT_EQ(m1().ViewCount, 3);
    EXPECT_EQ(main->ActiveView(), 3);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 3);
    EXPECT_EQ(m1().ViewWindows.UBound(), 3);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Each way redraws the theme tree of the new view, which has no themes: the tree stays empty.
    EXPECT_EQ(main->TreeView1->topLevelItemCount(), 0);
}

TEST_F(MapViewTest, ProjectButtonsWithoutACommandLeaveTheViewsAlone) {
    addView();
    for (int16_t i : std::initializer_list<int16_t>{8, -1}) main->ProjTool_Click(i);
    EXPECT_EQ(m1().ViewCount, 1);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
}

TEST_F(MapViewTest, NumbersComeBackOnlyWhenTheLastViewCloses) {
    addView();
    addView();
    addView();
    closeView(2);
    EXPECT_EQ(tabTexts(), (QStringList{"View01", "View03"}));
    EXPECT_EQ(m1().ViewWindows(1), nullptr);
    MAPF& fourth = addView();
    EXPECT_EQ(fourth.Caption(), "View04");
    EXPECT_EQ(main->SSTab1->tabData(2).toString(), "3");
    EXPECT_EQ(main->View_No("View04"), 4);

    closeView(1);
    closeView(3);
    closeView(4);
    // The strip is hidden and keeps the last tab, which belongs to no view.
    EXPECT_TRUE(main->SSTab1->isHidden());
    EXPECT_EQ(main->SSTab1->count(), 1);
    EXPECT_EQ(m1().ViewCount, 0);
    MAPF& again = addView();
    EXPECT_EQ(again.Caption(), "View01");
    EXPECT_EQ(tabTexts(), QStringList{"View01"});
    EXPECT_EQ(main->SSTab1->tabData(0).toString(), "0");
    EXPECT_EQ(m1().ViewWindows(0), &again);
    EXPECT_FALSE(main->SSTab1->isHidden());
}

TEST_F(MapViewTest, AHundredAndFirstViewIsRefused) {
    m1().ViewCount = 99;  // numbers taken so far
    MAPF& last = addView();
    EXPECT_EQ(last.Caption(), "View100");
    EXPECT_EQ(main->View_No("View100"), 100);
    dialogs().answerMsgBox(ui::vbOK);
    main->ProjTool_Click(4);
    EXPECT_EQ(dialogs().messages(), QStringList{"Viewは100個までしか追加できません"});
    EXPECT_EQ(m1().ViewCount, 100);
    EXPECT_EQ(main->SSTab1->count(), 1);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
}

TEST_F(MapViewTest, ActivatingAWindowSelectsItsView) {
    MAPF& w1 = addView();
    MAPF& w2 = addView();
    ASSERT_EQ(main->ActiveView(), 2);
    main->MdiArea->setActiveSubWindow(&w1);
    EXPECT_EQ(main->SSTab1->currentIndex(), 0);
    EXPECT_EQ(main->ActiveView(), 1);
    main->MdiArea->setActiveSubWindow(&w2);
    EXPECT_EQ(main->ActiveView(), 2);
    // A click on the other window's frame activates it, and its view with it.
    QTest::mouseClick(w1.Frame1, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &w1);
    EXPECT_EQ(main->ActiveView(), 1);
}

// A tab chosen activates its view's window, and that activation chooses no tab of its own: two
// windows whose captions each name the other's tab do not hand the choice back and forth for ever.
TEST_F(MapViewTest, ATabChosenActivatesItsWindowAndStays) {
    MAPF& w1 = addView();
    MAPF& w2 = addView();
    w1.setWindowTitle(QStringLiteral("View02"));
    w2.setWindowTitle(QStringLiteral("View01"));
    main->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &w1);
    EXPECT_EQ(main->SSTab1->currentIndex(), 0);
    EXPECT_EQ(main->ActiveView(), 1);
}

// Tab and Shift+Tab walk the focus through the main window's controls, all the way round from the
// theme sheet's last box; the focus never enters a view's window on its way, so the view the user
// chose stays the active one (its window on top, its name in the title, its tab selected).
TEST_F(MapViewTest, KeyboardFocusLeavesTheActiveViewAlone) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    MAPF& w1 = addView();
    MAPF& w2 = addView();
    w1.showMaximized();
    w2.showMaximized();
    showTheme(2, 0, "parcels", shapefile("parcels", {"POLYGON((0 0,10 0,10 10,0 10,0 0))"}));
    main->LayLstDraw();
    pickNode("parcels");
    ASSERT_FALSE(main->ThemeP->isHidden());
    ASSERT_EQ(main->windowTitle(), "Velms Lt Ver1.00 - [View02]");
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::mouseClick(main->RMax, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), main->RMax);
        int steps = 0;
        for (; steps < 500; ++steps) {
            QWidget* from = QApplication::focusWidget();
            ASSERT_NE(from, nullptr);
            QTest::keyClick(from, key);
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, from) << "the focus stopped at " << from->objectName().toStdString();
            ASSERT_EQ(main->ActiveView(), 2) << "after " << steps + 1 << " keys, at " << to->objectName().toStdString();
            if (to == main->RMax) break;
        }
        EXPECT_LT(steps, 500) << "the focus never came back to the box";
        EXPECT_EQ(main->SSTab1->currentIndex(), 1);
        EXPECT_EQ(main->MdiArea->activeSubWindow(), &w2);
        EXPECT_EQ(main->windowTitle(), "Velms Lt Ver1.00 - [View02]");
    }
}

TEST_F(MapViewTest, ClosingTheOnlyView) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    MAPF& w = addView();
    showTheme(1, 0, "parcels", shapefile("parcels", {"POLYGON((0 0,100 0,100 100,0 100,0 0))"}));
    ASSERT_EQ(layerNames(1), QStringList{"parcels"});
    m1().MapToolMode(1) = 1;
    m1().ViewTable(1).CoordSys = 2;
    const QString sel = m1().ThemeTable(0, 1).SelLayer;
    core::NoteSelLayer(m1(), ctx().io, tc.path(), sel);  // the program's own, as it writes them
    for (const QString& ext : QStringList{".shp", ".shx", ".dbf", ".gen"}) {
        tc.writeFile(sel + ext, "x");  // as the program writes them
        tc.writeFile("SPTEMP/parcels" + ext, "x");
    }
    tc.writeFile("SPTEMP/other.shp", "x");
    QPointer<MAPF> gone(&w);
    closeView(1);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(m1().ViewWindows(0), nullptr);
    EXPECT_TRUE(main->SSTab1->isHidden());
    EXPECT_EQ(m1().ViewCount, 0);
    EXPECT_EQ(m1().MapToolMode(1), 0);
    EXPECT_EQ(m1().CurTheme(1), 0);
    EXPECT_EQ(m1().ThemeCount(1), 0);
    EXPECT_TRUE(m1().ThemeTable(0, 1).ThemeName.isEmpty());
    EXPECT_EQ(m1().ViewTable(1).CoordSys, 0);
    for (const QString& ext : QStringList{".shp", ".shx", ".dbf", ".gen"}) {
        EXPECT_FALSE(QFile::exists(tc.file(sel + ext))) << ext.toStdString();
        EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/parcels" + ext))) << ext.toStdString();
    }
    EXPECT_TRUE(QFile::exists(tc.file("SPTEMP/other.shp")));
}

TEST_F(MapViewTest, ClosingOneOfSeveralViewsTakesOnlyItsOwn) {
    addView();
    addView();
    addView();
    // Views 1 and 2 show the same data; view 1 is editing on the working copy they share.
    ThemeRecord& a = m1().ThemeTable(0, 1);
    a.ThemeName = a.WorkName = "roads";
    a.SelLayer = "TMPS1";
    a.EditState = 1;
    m1().ThemeCount(1) = 1;
    ThemeRecord& b = m1().ThemeTable(0, 2);
    b.ThemeName = b.WorkName = "roads";
    b.SelLayer = "TMPS2";
    m1().ThemeCount(2) = 1;
    m1().CurTheme(2) = 1;
    m1().MapToolMode(2) = 140;
    m1().MapToolMode(3) = 2;
    for (const char* sel : {"TMPS1", "TMPS2"}) core::NoteSelLayer(m1(), ctx().io, tc.path(), sel);
    for (const char* f : {"SPTEMP/roads.shp", "TMPS1.shp", "TMPS2.shp"}) tc.writeFile(QString::fromLatin1(f), "x");
    // View 3 is active while view 2 closes: the closing window takes its own view.
    ASSERT_EQ(main->ActiveView(), 3);
    closeView(2);
    EXPECT_EQ(tabTexts(), (QStringList{"View01", "View03"}));
    EXPECT_EQ(m1().ViewCount, 3);
    EXPECT_EQ(m1().ThemeCount(2), 0);
    EXPECT_EQ(m1().MapToolMode(2), 0);
    EXPECT_EQ(m1().MapToolMode(3), 2);
    EXPECT_TRUE(m1().ThemeTable(0, 2).ThemeName.isEmpty());
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "roads");
    EXPECT_TRUE(QFile::exists(tc.file("SPTEMP/roads.shp")));  // view 1 still works on it
    EXPECT_TRUE(QFile::exists(tc.file("TMPS1.shp")));
    EXPECT_FALSE(QFile::exists(tc.file("TMPS2.shp")));
}

TEST_F(MapViewTest, ArrangingTheWindows) {
    MAPF& a = addView();
    MAPF& b = addView();
    MAPF& c = addView();
    const QRect area = main->MdiArea->viewport()->rect();
    main->ProjTool_Click(5);  // one above another
    for (MAPF* w : {&a, &b, &c}) {
        EXPECT_EQ(w->x(), 0);
        EXPECT_EQ(w->width(), area.width());
    }
    EXPECT_EQ(a.y(), 0);
    EXPECT_EQ(b.y(), a.height());
    EXPECT_EQ(c.y() + c.height(), area.height());
    main->ProjTool_Click(6);  // side by side
    for (MAPF* w : {&a, &b, &c}) {
        EXPECT_EQ(w->y(), 0);
        EXPECT_EQ(w->height(), area.height());
    }
    EXPECT_EQ(b.x(), a.width());
    EXPECT_EQ(c.x() + c.width(), area.width());
    main->ProjTool_Click(7);  // cascaded: each one down and to the right of the one before
    QList<QPoint> corners;
    for (QMdiSubWindow* w : main->MdiArea->subWindowList()) corners << w->pos();
    ASSERT_EQ(corners.size(), 3);
    std::sort(corners.begin(), corners.end(), [](QPoint p, QPoint q) { return p.y() < q.y(); });
    EXPECT_LT(corners[0].x(), corners[1].x());
    EXPECT_LT(corners[1].x(), corners[2].x());
    EXPECT_LT(corners[0].y(), corners[1].y());
    // The maps follow their windows: the visible area less 240 by 600 twips.
    for (MAPF* w : {&a, &b, &c}) {
        EXPECT_NEAR(w->Map1->Width(), vb::pixelsToTwipsX(w->widget()->width()) - 240, 15);
        EXPECT_NEAR(w->Map1->Height(), vb::pixelsToTwipsY(w->widget()->height()) - 600, 15);
    }
}

TEST_F(MapViewTest, MinimisedWindowKeepsItsMapSize) {
    MAPF& w = addView();
    const QSize before = w.Map1->size();
    w.showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(w.Map1->size(), before);
    w.showNormal();
    w.resize(500, 400);
    EXPECT_NEAR(w.Map1->Height(), vb::pixelsToTwipsY(w.contentsRect().height()) - 600, 15);
    EXPECT_NEAR(w.Map1->Width(), vb::pixelsToTwipsX(w.contentsRect().width()) - 240, 15);
}

// The map lies within the visible area of its window (below the title bar, inside the border) at
// every size and state, with the design's margins: 8 pixels at the sides and below, the readout above. A map
// reaching under the border would hide its bottom row and put the scale readout off what is seen.
TEST_F(MapViewTest, MapFitsTheVisibleAreaOfItsWindow) {
    MAPF& w = addView();
    auto expectFits = [&](const std::string& where) {
        SCOPED_TRACE(where);
        const QRect visible = w.contentsRect();  // the sub-window's own coordinates
        EXPECT_EQ(w.widget()->geometry(), visible);
        const QRect frame(w.Frame1->mapTo(&w, QPoint(0, 0)), w.Frame1->size());
        const QRect map(w.Map1->mapTo(&w, QPoint(0, 0)), w.Map1->size());
        EXPECT_TRUE(visible.contains(map)) << "map bottom " << map.bottom() << ", visible to " << visible.bottom();
        EXPECT_TRUE(visible.contains(frame));
        EXPECT_TRUE(frame.contains(map));
        EXPECT_EQ(map.left() - visible.left(), vb::px(120));
        EXPECT_EQ(map.top() - visible.top(), vb::py(480));
        EXPECT_NEAR(visible.right() - map.right(), vb::px(120), 1);
        EXPECT_NEAR(visible.bottom() - map.bottom(), vb::py(120), 1);
    };
    expectFits("as made");
    for (const QSize size : {QSize(200, 160), QSize(333, 251), QSize(500, 400), QSize(640, 480), QSize(901, 677)}) {
        w.resize(size);
        QApplication::processEvents();
        expectFits(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    // Maximised and restored, and arranged with another view.
    w.showMaximized();
    QApplication::processEvents();
    expectFits("maximised");
    w.showNormal();
    QApplication::processEvents();
    expectFits("restored");
    addView();
    main->ProjTool_Click(5);  // one above another
    QApplication::processEvents();
    expectFits("tiled");
}

TEST_F(MapViewTest, MouseOverTheFrameEmptiesTheMeasurement) {
    MAPF& w = addView();
    main->setStatusPanel(4, "面積: 1,234.50");
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w.Frame1->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Frame1, &move);
    EXPECT_EQ(main->statusPanel(4), "");
}

}  // namespace
