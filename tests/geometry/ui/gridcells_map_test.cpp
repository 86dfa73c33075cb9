// Grid cells on a real map window: KOUSI shows the grid panel over the map, the user types the six
// numbers, picks the units and presses OK; the cells land in the current polygon theme's working
// copy, which GDAL's ogrinfo reads back with their count and extent. The panel's refusals, its
// cancel and its scroll bar.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>

#include "geometry/ui/gridpanel.h"
#include "mapview/ui/mapview_fixture.h"
#include "shpwrite/ogrcheck.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

struct Extent {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The extent of the cells as GDAL reads their coordinates (the header's box is padded by the
// writer, so the geometries say where the cells lie).
Extent extentOf(const QString& listing) {
    Extent e{1e300, 1e300, -1e300, -1e300};
    static const QRegularExpression num(QStringLiteral("-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?"));
    for (const QString& g : shpwtest::geometries(listing)) {
        std::vector<double> v;
        for (auto it = num.globalMatch(g); it.hasNext();) v.push_back(it.next().captured(0).toDouble());
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            e.xmin = std::min(e.xmin, v[i]);
            e.xmax = std::max(e.xmax, v[i]);
            e.ymin = std::min(e.ymin, v[i + 1]);
            e.ymax = std::max(e.ymax, v[i + 1]);
        }
    }
    return e;
}

class GridCellsMapTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
        // A background theme gives the map its extent.
        const QString base = shapefile("base", {"POLYGON((-50 -50,250 -50,250 250,-50 250,-50 -50))"});
        ThemeRecord& b = showTheme(1, 1, "base", base);
        b.SymColor = 0xFFFFFF;
        w->Map1->Layers().Item(0)->setVisible(true);
        w->Map1->Refresh();
        // The theme the cells go into: a new polygon theme under edit, current, in slot 0.
        ThemeRecord& t = m1().ThemeTable(0, 1);
        t.ThemeName = "cells";
        t.WorkName = "cells";
        t.FilePath = work();
        t.ShapeKind = 2;
        t.SymColor = 0x00C0FF;
        t.EditState = 1;
        t.SelLayer = QStringLiteral("TMPS%1").arg(++m1().TmpsNo);
        m1().ThemeCount(1) = 2;
        m1().CurTheme(1) = 1;
        chooseInput(3);
    }
    QString work() { return tc.file("SPTEMP/cells.shp"); }

    // What the user does on the panel: types the numbers, picks the units, presses OK.
    void fill(const QStringList& values, int kind) {
        GridPanel& p = *w->GridPic;
        for (int i = 0; i < GridPanel::FieldCount; ++i) {
            p.GridText[i]->selectAll();
            QTest::keyClick(p.GridText[i], Qt::Key_Backspace);
            QTest::keyClicks(p.GridText[i], values[i]);
        }
        p.GridKind->setCurrentIndex(kind);
    }
    void pressOK() { QTest::mouseClick(w->GridPic->GridOK, Qt::LeftButton); }

    MAPF* w = nullptr;
};

// Plane units and metres: the cells in the working copy, counted and measured by ogrinfo, against
// the hand-computed table (metres: degrees of a kilometre by GeodSolve on Bessel, see the headless
// test); the theme listed with the edit outline, the mode cleared, the panel left open.
TEST_F(GridCellsMapTest, OkWritesTheCells) {
    struct Case {
        QStringList values;  // columns, rows, width, height, origin X, origin Y
        int kind;
        int cells;
        Extent want;
        double tol;
    } cases[] = {
        {{"3", "2", "50", "40", "0", "0"}, 0, 6, {1e-7, 1e-7, 150.0000001, 80.0000001}, 1e-9},
        {{"4", "4", "10", "10", "-20", "-20"}, 0, 16, {-20, -20, 20, 20}, 1e-9},  // (0, 0) inside
        {{"2", "3", "1000", "500", "139", "35"}, 1, 6,
         {139, 35, 139 + 2 * 0.010955628902, 35 + 1.5 * 0.009014781336}, 3e-8},
    };
    w->KOUSI();
    ASSERT_TRUE(w->GridPic && w->GridPic->isVisible());
    for (const Case& c : cases) {
        // KOUSI empties the sizes and picks plane units each time it shows the panel.
        w->KOUSI();
        EXPECT_EQ(w->GridPic->GridText[GridPanel::CellWidth]->text(), "0");
        EXPECT_EQ(w->GridPic->GridKind->currentIndex(), 0);
        chooseInput(3);
        // The flag as an earlier grid left it: it is cleared while the cells are written, so their
        // table gets numbered rows, and stands at 1 again afterwards.
        m1().AppendRows(1) = 1;
        fill(c.values, c.kind);
        pressOK();
        EXPECT_EQ(m1().AppendRows(1), 1);
        const QString listing = shpwtest::readsClean(work(), c.cells);
        QStringList ids;
        for (int i = 1; i <= c.cells; ++i) ids << QStringLiteral("ID (Integer) = %1").arg(i);
        QStringList got;
        static const QRegularExpression idLine(QStringLiteral("ID \\(Integer\\) = \\d+"));
        for (auto it = idLine.globalMatch(listing); it.hasNext();) got << it.next().captured(0);
        EXPECT_EQ(got, ids);
        EXPECT_EQ(shpwtest::geometries(listing).size(), c.cells) << c.values.join(' ').toStdString();
        const Extent e = extentOf(listing);
        EXPECT_NEAR(e.xmin, c.want.xmin, c.tol);
        EXPECT_NEAR(e.ymin, c.want.ymin, c.tol);
        EXPECT_NEAR(e.xmax, c.want.xmax, c.tol);
        EXPECT_NEAR(e.ymax, c.want.ymax, c.tol);
        EXPECT_EQ(m1().MapEditMode(1), 0);
        EXPECT_TRUE(w->GridPic->isVisible());
        EXPECT_EQ(m1().ThemeTable(0, 1).OutColor, m1().GlobalColors(EditColorIndex));
        EXPECT_EQ(m1().ThemeTable(0, 1).SymStyle, 1);
        EXPECT_TRUE(layerNames(1).contains("cells"));
        EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
        EXPECT_EQ(main->statusPanel(4), "");
    }
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// The messages in their order; a grid too large also closes the panel; nothing is written.
TEST_F(GridCellsMapTest, RefusalsAndCancel) {
    struct Case {
        QStringList values;
        QString message;
        bool closes;
    } cases[] = {
        {{"300", "200", "0", "10", "1", "1"}, "格子数オーバーです、格子数60,000迄サポート", true},
        {{"10", "10", "0", "10", "1", "1"}, "格子幅が定義されていません", false},
        {{"10", "10", "5", "", "1", "1"}, "格子高さが定義されていません", false},
        {{"0", "10", "5", "5", "1", "1"}, "格子数が定義されていません", false},
        {{"-3", "-3", "5", "5", "1", "1"}, "格子数が定義されていません", false},
    };
    for (const Case& c : cases) {
        w->KOUSI();
        chooseInput(3);
        fill(c.values, 0);
        dialogs().answerMsgBox(ui::vbOK);
        pressOK();
        EXPECT_EQ(dialogs().messages().last(), c.message);
        EXPECT_EQ(w->GridPic->isVisible(), !c.closes) << c.message.toStdString();
        EXPECT_EQ(m1().MapEditMode(1), c.closes ? 0 : 3) << c.message.toStdString();
        EXPECT_FALSE(QFile::exists(work()));
    }
    // The cells go only into a polygon theme: a line theme's working copy is not replaced.
    m1().ThemeTable(0, 1).ShapeKind = 1;
    w->KOUSI();
    fill({"2", "2", "5", "5", "1", "1"}, 0);
    dialogs().answerMsgBox(ui::vbOK);
    pressOK();
    EXPECT_TRUE(dialogs().messages().last().contains("ポリゴンテーマ"));
    EXPECT_FALSE(QFile::exists(work()));
    // Cancel closes the panel, clears the mode and says the step was cancelled.
    m1().ReadErr = 0;
    QTest::mouseClick(w->GridPic->GridCancel, Qt::LeftButton);
    EXPECT_FALSE(w->GridPic->isVisible());
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().ReadErr, 1);
}

// The scroll bar moves the panel's sheet up by its value; at 0 the sheet is back at the top.
TEST_F(GridCellsMapTest, ScrollBarMovesTheSheet) {
    w->KOUSI();
    GridPanel& p = *w->GridPic;
    p.resize(p.width(), p.GridSheet->height() / 2);
    ASSERT_GT(p.GridScroll->maximum(), 10);
    p.GridScroll->setValue(10);
    EXPECT_EQ(p.GridSheet->y(), -10);
    p.GridScroll->setValue(0);
    EXPECT_EQ(p.GridSheet->y(), 0);
}

TEST_F(GridCellsMapTest, GridCellsScenario) {
    VTEST_SCENARIO_ONLY();
    w->showMaximized();
    QApplication::processEvents();
    w->KOUSI();
    fill({"5", "4", "40", "40", "-40", "-30"}, 0);
    vtest::scenarioShot(*main, "01-grid-panel");
    pressOK();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "02-grid-cells-drawn");
}

}  // namespace
