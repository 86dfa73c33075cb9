// The theme tree and the theme layers of the main window, on real shapefiles: files added through
// the queue (a missing image among them), nothing added while no view is open, a theme drawn in its
// own view's map, a pick whose tree goes while events run, reordering by dragging, deleting, every
// layer taken off the map at once, labels, and the message for a shapefile whose attribute table is
// cut short.
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/filelists.h"
#include "platform/ui/listview.h"
#include "support/app.h"
#include "support/ogrshape.h"
#include "editing/ui/subf12.h"
#include "support/modal.h"
#include "themes/ui/subf1.h"
#include "themes/ui/subf2.h"
#include "themes/ui/treeimages.h"

namespace {

using mapviewtest::MapViewTest;

class TreeLayers : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    }
    QString nodeImage(int slot) {
        return main->TreeView1->topLevelItem(0)->child(slot)->data(0, themes::ui::NodeImageRole).toString();
    }
    QString square(const QString& base, double x0, double y0, double size) {
        return shapefile(base, {QStringLiteral("POLYGON((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))")
                                    .arg(x0).arg(y0).arg(x0 + size).arg(y0 + size)});
    }
    QPoint pixelOf(MAPF& w, double x, double y) {
        const QPointF twips = w.Map1->FromMapPoint(gis::Point(x, y));
        return QPoint(static_cast<int>(vb::twipsToPixelsX(twips.x())), static_cast<int>(vb::twipsToPixelsY(twips.y())));
    }
    QColor colourAt(MAPF& w, double x, double y) {
        w.Map1->Refresh();
        QApplication::processEvents();
        return w.Map1->image().pixelColor(pixelOf(w, x, y));
    }
    // One point at (50, 50) with the text field 名称 = "東京駅", written by ogr2ogr in CP932.
    QString japaneseShapefile() {
        const QString shp = data_.filePath("jp.shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, QStringLiteral("WKT,名称\n\"POINT (50 50)\",東京駅\n").toUtf8(),
                                        {"-lco", "ENCODING=CP932"}));
        return shp;
    }
    void pressNode(int node, Qt::MouseButton button = Qt::LeftButton) {
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(node));
        ASSERT_NE(item, nullptr);
        main->Tree_NodePick(button, main->TreeView1->visualItemRect(item).center());
    }
};

TEST_F(TreeLayers, QueuedFilesAreListedLastFirstAndHidden) {
    addView();
    queueThemes({square("A", 0, 0, 10), square("B", 0, 0, 10), square("C", 0, 0, 10)});
    EXPECT_EQ(main->TreeView1->topLevelItem(0)->text(0), "【　View　】");
    EXPECT_EQ(nodeTexts(), (QStringList{"C", "B", "A"}));
    for (int s = 0; s < 3; ++s) EXPECT_EQ(nodeImage(s), "none");
    EXPECT_TRUE(layerNames(1).isEmpty());
    EXPECT_EQ(m1().ThemeAddQueue.Mode, 0);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// An image is added without being opened: a missing one is listed like any other, and showing it
// puts nothing on the map.
TEST_F(TreeLayers, AMissingImageIsAddedAndShowsNothing) {
    addView();
    queueThemes({data_.filePath("gone.tif")});
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(nodeTexts(), QStringList{"gone"});
    EXPECT_EQ(m1().ThemeTable(0, 1).ShapeKind, 4);
    m1().CurTheme(1) = 1;
    main->LayDraw();
    EXPECT_TRUE(layerNames(1).isEmpty());
    EXPECT_EQ(m1().ThemeTable(0, 1).Shown, 0);
}

TEST_F(TreeLayers, ShowingDrawsInTheThemesOwnViewAtItsPlace) {
    MAPF& w1 = addView();
    queueThemes({square("Lower", 0, 0, 100), square("Upper", 40, 40, 20)});
    MAPF& w2 = addView();
    // The second view's window is the active child; the first view's tab is selected.
    main->SSTab1->setCurrentIndex(0);
    ThemeRecord& upper = m1().ThemeTable(0, 1);
    ThemeRecord& lower = m1().ThemeTable(1, 1);
    upper.SymColor = 0x0000FF;  // red
    lower.SymColor = 0xFF0000;  // blue
    m1().CurTheme(1) = 2;
    main->LayDraw();
    m1().CurTheme(1) = 1;
    main->LayDraw();
    EXPECT_EQ(layerNames(1), (QStringList{"Upper", "Lower"}));
    EXPECT_TRUE(layerNames(2).isEmpty());
    EXPECT_EQ(upper.Shown, 1);
    main->LayLstDraw();
    EXPECT_EQ(nodeImage(0), "poly");
    w1.Map1->setExtent(gis::Rectangle(-10, -10, 110, 110));
    EXPECT_EQ(colourAt(w1, 50, 50), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(w1, 10, 10), QColor(0, 0, 255));
    // Showing again, in another case, adds nothing.
    upper.ThemeName = "UPPER";
    main->LayDraw();
    EXPECT_EQ(layerNames(1).size(), 2);
    (void)w2;
}

// A theme shown again with a selection goes back below the theme listed above it, with its highlight
// between the two: by its popup's テーマの表示, and by 編集 → すべてのテーマ表示.
TEST_F(TreeLayers, AThemeShownAgainWithItsSelectionStaysBelowTheThemeAbove) {
    MAPF& w = addView();
    queueThemes({square("Lower", 0, 0, 100), square("Upper", 40, 40, 20)});
    ThemeRecord& upper = m1().ThemeTable(0, 1);
    ThemeRecord& lower = m1().ThemeTable(1, 1);
    upper.SymColor = 0x0000FF;  // red
    lower.SymColor = 0xFF0000;  // blue
    pickNode("Lower");
    main->ThemePop_Hidden(1);
    pickNode("Upper");
    main->ThemePop_Hidden(1);
    w.Map1->setExtent(gis::Rectangle(-10, -10, 110, 110));
    pickNode("Lower");
    main->Mnu_Theme(4);  // 条件検索
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    d->Text1->setText(QStringLiteral("NAME = N1"));
    d->Command3[0]->click();
    d->close();
    ASSERT_EQ(lower.SelFlags, "1");
    const QColor outside = colourAt(w, 10, 10);
    ASSERT_NE(outside, QColor(0, 0, 255));  // highlighted

    const std::pair<const char*, std::function<void()>> showings[] = {
        {"テーマの表示", [&] { main->ThemePop_Hidden(1); }},
        {"すべてのテーマ表示", [&] { main->MnuED[4]->trigger(); }},
    };
    for (const auto& [how, show] : showings) {
        SCOPED_TRACE(how);
        main->ThemePop_Shown(1);  // テーマの非表示
        vtest::procedureOver();
        ASSERT_EQ(layerNames(1), QStringList{"Upper"});
        show();
        vtest::procedureOver();
        EXPECT_EQ(layerNames(1), (QStringList{"Upper", lower.SelLayer, "Lower"}));
        EXPECT_EQ(colourAt(w, 50, 50), QColor(255, 0, 0));
        EXPECT_EQ(colourAt(w, 10, 10), outside);
    }
}

TEST_F(TreeLayers, DraggingAThemeOntoAnotherReordersTheMap) {
    addView();
    queueThemes({square("A", 0, 0, 10), square("B", 0, 0, 10), square("C", 0, 0, 10)});
    main->ALL_Theme();
    EXPECT_EQ(layerNames(1), (QStringList{"C", "B", "A"}));
    main->LayLstDraw();
    // Node 4 (A) dragged onto node 2 (C).
    pressNode(4);
    QTreeWidgetItem* target = themes::ui::nodeAt(*main->TreeView1, 2);
    main->Tree_DragStart(Qt::LeftButton);
    main->Tree_DragTrack(main->TreeView1->visualItemRect(target).center());
    main->Tree_DropMove();
    EXPECT_EQ(nodeTexts(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(layerNames(1), (QStringList{"A", "C", "B"}));
    EXPECT_FALSE(main->TreeDragging);
    EXPECT_EQ(themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->currentItem()), 2);
}

// A drag moves the theme of the node its press hit, as the user drags it with the mouse: from a node
// onto another that theme moves and is current where it now stands; from empty space nothing moves,
// whatever theme was picked before, and the current theme stays on the sheet. Either way the tree
// highlights the current theme once the mouse is released.
struct DragCase {
    const char* label;
    int16_t pressedNode;  // 0: empty space below the nodes
    QStringList order;
    int16_t current;
    const char* sheet;
    int16_t highlight;  // the node highlighted after the release
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.label; }
};
class TreeDrag : public TreeLayers, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TreeDrag, ADragMovesOnlyTheNodeItStartedOn) {
    const DragCase& c = GetParam();
    addView();
    queueThemes({square("A", 0, 0, 10), square("B", 0, 0, 10), square("C", 0, 0, 10)});
    main->ALL_Theme();
    main->LayLstDraw();
    pickNode("A");
    ASSERT_EQ(m1().CurTheme(1), 3);

    const QRect last = main->TreeView1->visualItemRect(themes::ui::nodeAt(*main->TreeView1, 4));
    const QPoint from = c.pressedNode > 0 ? nodeCentre(c.pressedNode) : QPoint(last.center().x(), last.bottom() + last.height());
    ASSERT_TRUE(main->TreeView1->viewport()->rect().contains(from));
    ASSERT_EQ(themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->itemAt(from)), c.pressedNode);
    dragInTree(from, nodeCentre(2));

    EXPECT_EQ(nodeTexts(), c.order);
    EXPECT_EQ(layerNames(1), c.order);
    EXPECT_EQ(m1().CurTheme(1), c.current);
    EXPECT_FALSE(main->TreeDragging);
    EXPECT_EQ(main->LAYTX->text(), c.sheet);
    EXPECT_EQ(themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->currentItem()), c.highlight);
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeDrag,
                         ::testing::Values(DragCase{"FromANode", 3, {"B", "C", "A"}, 1, "B", 2},
                                           DragCase{"FromEmptySpace", 0, {"C", "B", "A"}, 3, "A", 4}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.label); });

// Themes C, A, B; A dragged onto C with the mouse. The tree lists A, C, B with A highlighted, and A
// is the theme that every command takes: the sheet shows it, a scale range typed into the sheet is
// its own, 属性表示 opens its table and 条件検索 searches its file. A press on the view's own node or
// on empty space afterwards leaves the highlight on A, the current theme.
TEST_F(TreeLayers, TheThemeDroppedIsTheOneHighlightedAndTheOneCommandsTake) {
    addView();
    queueThemes({square("B", 0, 0, 10), square("A", 0, 0, 10), square("C", 0, 0, 10)});
    main->ALL_Theme();
    main->LayLstDraw();
    ASSERT_EQ(nodeTexts(), (QStringList{"C", "A", "B"}));
    QWidget* viewport = main->TreeView1->viewport();
    dragInTree(nodeCentre(3), nodeCentre(2));
    vtest::procedureOver();

    ASSERT_EQ(nodeTexts(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(layerNames(1), (QStringList{"A", "C", "B"}));
    const auto highlighted = [&] { return themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->currentItem()); };
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(m1().CurTheme(1), 1);
    EXPECT_FALSE(main->ThemeP->isHidden());
    EXPECT_EQ(main->LAYTX->text(), "A");
    ThemeRecord& a = m1().ThemeTable(0, 1);
    const ThemeRecord& c = m1().ThemeTable(1, 1);
    main->RMin->clear();
    QTest::keyClicks(main->RMin, QStringLiteral("5000"));
    EXPECT_EQ(a.MinScale, 5000);
    EXPECT_EQ(c.MinScale, 0);
    EXPECT_EQ(m1().CurTheme(1), 1);

    main->ThemeTool_Click(5);  // 属性表示
    ASSERT_EQ(m1().AttrCount, 1);
    SUBF3* table = m1().AttrWindows(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->windowTitle(), QStringLiteral("属性情報A.DBF"));
    EXPECT_TRUE(table->Theme.holds(a));
    table->close();

    main->Mnu_Theme(4);  // 条件検索
    SUBF7* search = main->CondSearch;
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->windowTitle().contains(QStringLiteral("( A.shp )"))) << search->windowTitle().toStdString();
    search->Text1->setText(QStringLiteral("NAME = N1"));
    search->Command3[0]->click();
    search->close();
    EXPECT_EQ(a.SelFlags, "1");
    EXPECT_EQ(c.SelFlags, "");

    // Presses that pick no theme leave the highlight on the current one.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, nodeCentre(1));  // the view's own node
    vtest::procedureOver();
    EXPECT_TRUE(main->ThemeP->isHidden());
    EXPECT_EQ(highlighted(), 2);
    const QRect last = main->TreeView1->visualItemRect(themes::ui::nodeAt(*main->TreeView1, 4));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + last.height()));
    vtest::procedureOver();
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(m1().CurTheme(1), 1);
}

// Themes C, A, B; A clicked; 新規テーマ NEW, which the sheet and the highlight move to; 表示スタイル
// and OK. The sheet, the current theme and the highlight stay on NEW, and 属性表示 takes NEW. (The
// tree kept the node last clicked by its number, and the style dialog's OK filled the sheet for node
// 3, C since NEW stands above it, and made C current.)
TEST_F(TreeLayers, TheStyleDialogLeavesTheSheetOnTheThemeTheTreeHighlights) {
    addView();
    queueThemes({square("B", 0, 0, 10), square("A", 0, 0, 10), square("C", 0, 0, 10)});
    main->ALL_Theme();
    main->LayLstDraw();
    ASSERT_EQ(nodeTexts(), (QStringList{"C", "A", "B"}));
    QTest::mouseClick(main->TreeView1->viewport(), Qt::LeftButton, {}, nodeCentre(3));
    vtest::procedureOver();
    ASSERT_EQ(main->LAYTX->text(), "A");

    vtest::ModalAnswer<SUBF12> kind([](SUBF12& d) {
        QTest::mouseClick(d.Check1[2], Qt::LeftButton);  // ポリゴン
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    dialogs().answerFile(data_.filePath("NEW.shp"));
    main->MnuView1.at(1)->trigger();  // 新規テーマ
    vtest::procedureOver();
    const auto highlighted = [&] { return themes::ui::nodeNumber(*main->TreeView1, main->TreeView1->currentItem()); };
    ASSERT_EQ(nodeTexts(), (QStringList{"NEW", "C", "A", "B"}));
    ASSERT_EQ(m1().CurTheme(1), 1);
    ASSERT_EQ(highlighted(), 2);

    main->ThemePChg("NEW");  // the theme sheet, as the highlight shows it
    QTest::mouseClick(main->HDlog, Qt::LeftButton);  // 表示スタイル
    QPointer<SUBF2> style = main->StyleDialog;
    ASSERT_TRUE(style);
    style->Command1->click();
    vtest::procedureOver();
    EXPECT_EQ(main->LAYTX->text(), "NEW");
    EXPECT_EQ(m1().CurTheme(1), 1);
    EXPECT_EQ(highlighted(), 2);
    EXPECT_FALSE(main->ThemeP->isHidden());

    // The press on A is no pick of its own: a drag needs a press of its own.
    main->Tree_DragStart(Qt::LeftButton);
    EXPECT_FALSE(main->TreeDragging);
}

// A theme renamed from its popup keeps its highlight: the highlight rides on the theme's layer
// itself, not on the name the layer had when it was drawn, so a drag that moves the theme, no longer
// the current one, takes the highlight along above it instead of leaving it under the other themes.
TEST_F(TreeLayers, ARenamedThemeTakesItsHighlightAlongWhenMoved) {
    MAPF& w = addView();
    queueThemes({square("A", 0, 0, 10), square("B", 20, 20, 10), square("C", 0, 0, 10)});
    main->ALL_Theme();
    main->LayLstDraw();
    w.Map1->setExtent(gis::Rectangle(-5, -5, 15, 15));
    pickNode("A");
    w.Text1.setText(QStringLiteral("ALLSEL"));
    const QString sel = m1().ThemeTable(2, 1).SelLayer;
    ASSERT_EQ(layerNames(1), (QStringList{"C", "B", sel, "A"}));
    dialogs().answerInput(QStringLiteral("A2"));
    main->ThemePop_Shown(3);  // テーマ名称変更
    ASSERT_EQ(nodeTexts(), (QStringList{"C", "B", "A2"}));

    // Node 2 (C) dragged onto node 4 (A2), with the mouse: A2 moves up one place, and C is current.
    dragInTree(nodeCentre(2), nodeCentre(4));
    ASSERT_EQ(nodeTexts(), (QStringList{"B", "A2", "C"}));
    ASSERT_EQ(m1().CurTheme(1), 3);
    EXPECT_EQ(layerNames(1), (QStringList{"B", sel, "A2", "C"}));
    EXPECT_EQ(colourAt(w, 5, 5), gis::toQColor(static_cast<gis::ColorRef>(m1().GlobalColors(HiliteColorIndex))));
}

// Every layer of the active view's map goes and every theme of that view is marked hidden; the
// map is not redrawn, and the other view keeps its layers.
TEST_F(TreeLayers, LayerDelEmptiesTheActiveViewsMapWithoutARedraw) {
    MAPF& w1 = addView();
    queueThemes({square("A", 0, 0, 10), square("B", 20, 0, 10)});
    main->ALL_Theme();
    MAPF& w2 = addView();
    queueThemes({square("C", 0, 0, 10)});
    main->ALL_Theme();
    main->SSTab1->setCurrentIndex(0);
    ASSERT_EQ(main->ActiveView(), 1);
    ASSERT_EQ(layerNames(1), (QStringList{"B", "A"}));
    w1.Map1->Refresh();
    QApplication::processEvents();
    const QImage drawn = w1.Map1->image();

    main->Layer_Del();
    EXPECT_TRUE(layerNames(1).isEmpty());
    EXPECT_EQ(m1().ThemeTable(0, 1).Shown, 0);
    EXPECT_EQ(m1().ThemeTable(1, 1).Shown, 0);
    EXPECT_EQ(w1.Map1->image(), drawn);
    EXPECT_EQ(layerNames(2), QStringList{"C"});
    EXPECT_EQ(m1().ThemeTable(0, 2).Shown, 1);
    (void)w2;
}

// Picking lets pending events run. A tab click or a rebuild of the tree handled then empties the
// tree the pick was made in: its node was read after it had gone, and the old node's number made a
// theme of the other view current. The pick now ends with its tree.
TEST_F(TreeLayers, APickEndsWhenItsTreeGoesWhileEventsRun) {
    addView();
    queueThemes({square("A", 0, 0, 10), square("B", 0, 0, 10), square("C", 0, 0, 10)});
    addView();
    queueThemes({square("D", 0, 0, 10), square("E", 0, 0, 10)});
    struct Case {
        const char* label;
        std::function<void()> meanwhile;
        int16_t activeAfter;
    } cases[] = {
        {"a click on the other view's tab",
         [&] {
             QTabBar* tabs = main->SSTab1;
             const QPointF at = tabs->tabRect(1).center();
             const QPointF global = tabs->mapToGlobal(at);
             QApplication::postEvent(tabs, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                           Qt::LeftButton, Qt::NoModifier));
             QApplication::postEvent(tabs, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                           Qt::NoButton, Qt::NoModifier));
         },
         2},
        {"the tree rebuilt",
         [&] { QMetaObject::invokeMethod(main.get(), [&] { main->LayLstDraw(); }, Qt::QueuedConnection); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        main->SSTab1->setCurrentIndex(0);
        QApplication::processEvents();
        ASSERT_EQ(main->ActiveView(), 1);
        m1().CurTheme(1) = 1;
        m1().CurTheme(2) = 1;
        main->ViewP->setVisible(true);
        main->ThemeP->setVisible(false);
        c.meanwhile();
        pressNode(4);  // theme 3 of the first view
        QApplication::processEvents();
        EXPECT_EQ(main->ActiveView(), c.activeAfter);
        EXPECT_EQ(m1().CurTheme(1), 1);
        EXPECT_EQ(m1().CurTheme(2), 1);
        EXPECT_TRUE(main->ThemeP->isHidden());
    }
}

// With every view closed, the hidden tab strip still named the last view: a paste and the OK of an
// add-theme dialog left open put the theme into the closed view's table, and the next view added
// showed it. With no view open nothing is added; the dialog says so.
TEST_F(TreeLayers, NothingIsAddedWhileNoViewIsOpen) {
    addView();
    queueThemes({square("A", 0, 0, 10)});
    m1().CurTheme(1) = 1;
    main->MnuED[2]->trigger();  // テーマのコピー
    main->MnuED[0]->trigger();  // テーマの追加: the dialog stays open
    QPointer<SUBF1> d = main->AddThemeDialog;
    ASSERT_TRUE(d);
    d->Dir1->setPath(data_.path());
    auto items = d->LView->ListItems();
    for (int i = 1; i <= items.Count(); ++i) items(i).setSelected(items(i).Text() == "A");
    closeView(1);
    ASSERT_TRUE(main->SSTab1->isHidden());
    EXPECT_EQ(main->ActiveView(), 0);

    main->MnuED[3]->trigger();  // テーマの貼り付け
    dialogs().answerMsgBox(ui::vbOK);
    d->Command1->click();
    EXPECT_EQ(dialogs().messages(),
              QStringList{"開いているビューがありません。ビューを追加してからテーマを追加してください"});
    EXPECT_FALSE(d.isNull());
    for (int v = 1; v <= 2; ++v) EXPECT_EQ(m1().ThemeCount(v), 0) << v;

    addView();
    EXPECT_EQ(main->ActiveView(), 1);
    EXPECT_EQ(m1().ThemeCount(1), 0);
    EXPECT_TRUE(nodeTexts().isEmpty());
    // The dialog still open adds to the view that is open now.
    d->Command1->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nodeTexts(), QStringList{"A"});
    EXPECT_EQ(m1().ThemeCount(1), 1);
}

TEST_F(TreeLayers, DeletingAShownThemeRemovesItsLayer) {
    addView();
    queueThemes({square("A", 0, 0, 10), square("B", 0, 0, 10)});
    main->ALL_Theme();
    m1().CurTheme(1) = 1;  // B
    main->ThemeTool_Click(1);
    EXPECT_EQ(layerNames(1), QStringList{"A"});
    EXPECT_EQ(nodeTexts(), QStringList{"A"});
    EXPECT_EQ(m1().ThemeCount(1), 1);
}

// The status bar's readout of the selected polygon (its area and centroid) goes with the theme,
// whichever command deletes it.
TEST_F(TreeLayers, DeletingAThemeClearsTheReadoutOfItsSelection) {
    MAPF& w = addView();
    main->Combo2->setCurrentIndex(0);  // a plane view: the readout is shown
    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"the theme toolbar", [&] { main->ThemeTool_Click(1); }},
        {"編集 → テーマの削除", [&] { main->Mnu_Edit(1); }},
        {"the shown theme's popup", [&] { main->ThemePop_Shown(2); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        queueThemes({square("A", 0, 0, 10)});
        main->ALL_Theme();
        m1().CurTheme(1) = 1;
        w.Map1->setExtent(gis::Rectangle(-5, -5, 15, 15));
        w.Map1->Refresh();
        QApplication::processEvents();
        if (m1().MapToolMode(1) != 143) main->MapTool_Click(3);  // ポイントでフィーチャ選択
        ASSERT_EQ(m1().MapToolMode(1), 143);
        vtest::clickOnMap(w, pixelOf(w, 5, 5));
        ASSERT_EQ(m1().ThemeTable(0, 1).SelFlags, "1");
        ASSERT_TRUE(main->statusPanel(4).startsWith(QStringLiteral("面積: 100.00  重心　X:5.00 y:5.00")))
            << main->statusPanel(4).toStdString();
        c.run();
        EXPECT_EQ(m1().ThemeCount(1), 0);
        EXPECT_EQ(main->statusPanel(4), "");
    }
}

// A theme whose edit would go with it is asked about as every close asks (Cancel keeps it, No
// deletes it and lets the edit go); one under edit with nothing drawn yet has nothing to lose.
TEST_F(TreeLayers, DeletingAThemeUnderEditAsksFirst) {
    addView();
    const QString a = square("A", 0, 0, 10);
    queueThemes({a});
    m1().CurTheme(1) = 1;
    ThemeRecord& t = m1().ThemeTable(0, 1);
    t.EditState = 1;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(a.chopped(4) + ext, tc.file(QStringLiteral("SPTEMP/") + t.WorkName + ext)));
    dialogs().answerMsgBox(ui::vbCancel);
    main->ThemeTool_Click(1);
    EXPECT_EQ(m1().ThemeCount(1), 1);
    dialogs().answerMsgBox(ui::vbNo);
    main->ThemeTool_Click(1);
    EXPECT_EQ(m1().ThemeCount(1), 0);
    EXPECT_EQ(dialogs().messages(), QStringList(2, QStringLiteral("編集中のテーマがあります、編集内容を保存しますか。:A")));

    queueThemes({a});
    m1().CurTheme(1) = 1;
    m1().ThemeTable(0, 1).EditState = 1;
    m1().ThemeTable(0, 1).WorkName = QStringLiteral("nothing-drawn");
    main->ThemeTool_Click(1);
    EXPECT_EQ(m1().ThemeCount(1), 0);
    EXPECT_EQ(dialogs().messages().size(), 2);
}

TEST_F(TreeLayers, LabelsOfAJapaneseFieldAreDrawn) {
    MAPF& w = addView();
    // A point whose label text is Japanese, in the CP932 table of a Japanese shapefile.
    const QString shp = japaneseShapefile();
    queueThemes({shp});
    w.Map1->setExtent(gis::Rectangle(0, 0, 100, 100));
    ThemeRecord& t = m1().ThemeTable(0, 1);
    t.SymSize = 1;
    m1().CurTheme(1) = 1;
    main->LayDraw();
    const QImage before = (w.Map1->Refresh(), QApplication::processEvents(), w.Map1->image());
    t.LabelField = "名称";
    t.LabelColor = 0x0000FF;
    main->AUTO_LAB();
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(0));
    ASSERT_TRUE(layer);
    auto labels = layer->Labels();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->Field(), "名称");
    w.Map1->Refresh();
    QApplication::processEvents();
    EXPECT_NE(w.Map1->image(), before);
    // The label box cleared: the field goes, and the labels with it.
    t.LabelField.clear();
    main->DEL_LAB();
    EXPECT_EQ(layer->Labels(), nullptr);
}

TEST_F(TreeLayers, ATableCutShortIsReportedWhenTheThemeIsAdded) {
    addView();
    const QString shp = shapefile("cut", {"POINT (1 1)", "POINT (2 2)", "POINT (3 3)"});
    QFile dbf(QString(shp).replace(".shp", ".dbf"));
    ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
    ASSERT_TRUE(dbf.resize(dbf.size() - 20));
    dbf.close();
    dialogs().answerMsgBox(ui::vbOK);
    queueThemes({shp});
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].startsWith(shp + " をテーマに追加しましたが、次の問題があります。"));
    EXPECT_TRUE(dialogs().messages()[0].contains("属性テーブル（.dbf）が壊れています。読めた行だけを表示します。\n"
                                                 "テーブル「cut.dbf」が壊れています：ヘッダーのレコード数は 3 ですが"))
        << dialogs().messages()[0];
    EXPECT_EQ(nodeTexts(), QStringList{"cut"});
}

// The label box of the theme sheet, as the user ticks and clears it: the picked field labels the
// layer at once in size 8, clearing it takes the labels away.
TEST_F(TreeLayers, TheSheetsLabelBoxLabelsTheLayer) {
    MAPF& w = addView();
    queueThemes({japaneseShapefile()});
    ThemeRecord& t = m1().ThemeTable(0, 1);
    m1().CurTheme(1) = 1;
    main->LayDraw();
    main->ThemePChg(t.ThemeName);
    ASSERT_GE(main->Combo1->findText("名称"), 0);
    main->Combo1->setCurrentIndex(main->Combo1->findText("名称"));
    t.LabelField.clear();
    t.LabelSize = 0;
    main->Check1[2]->click();
    EXPECT_EQ(t.LabelField, "名称");
    EXPECT_EQ(t.LabelSize, 8);
    EXPECT_EQ(main->Check1[2]->text(), "使用");
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(0));
    ASSERT_TRUE(layer);
    auto labels = layer->Labels();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->Field(), "名称");

    main->Check1[2]->click();
    EXPECT_TRUE(t.LabelField.isEmpty());
    EXPECT_EQ(main->Check1[2]->text(), "未使用");
    EXPECT_EQ(layer->Labels(), nullptr);
}

}  // namespace
