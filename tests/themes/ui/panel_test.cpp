// The left panel follows the main window's height: tree, sheet area, scroll bar and help line are
// placed from the panel's height in twips, the scroll bar moves both sheets, and the legend list
// follows its panel's height.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
#include <cmath>

#include "mapview/ui/mapview_fixture.h"
#include "platform/vb/screen.h"

namespace {

using mapviewtest::MapViewTest;

class Panel : public MapViewTest {
protected:
    static int px(double twips) { return static_cast<int>(std::lround(vb::twipsToPixelsX(twips))); }
    static int py(double twips) { return static_cast<int>(std::lround(vb::twipsToPixelsY(twips))); }
    // A widget's rectangle in the left panel's coordinates.
    QRect inPanel(const QWidget* w) const {
        return QRect(w->mapTo(main->LeftPanel, QPoint(0, 0)), w->size());
    }
    void resizeMain(int height) {
        main->resize(1200, height);
        QApplication::processEvents();
    }
};

TEST_F(Panel, LayoutFollowsTheWindowHeight) {
    addView();
    const double themeSheet = vb::pixelsToTwipsY(main->ThemeP->height());
    ASSERT_GE(themeSheet, 3672 - vb::twipsPerPixelY());
    for (int height : {800, 640, 1000, 560}) {
        resizeMain(height);
        SCOPED_TRACE(height);
        const double H = std::nearbyint(vb::pixelsToTwipsY(main->LeftPanel->height()));
        const double d = std::nearbyint((H - 9180) / 2);
        const QPoint page = main->SSTab1Page->pos();
        EXPECT_EQ(main->SSTab1Page->height(), py(H - 204));
        EXPECT_EQ(main->TreeView1->geometry(), QRect(px(120), py(480), px(3348), py(3700 + d)));
        EXPECT_EQ(main->BaseP->geometry(), QRect(px(50), py(480 + 3700 + d + 120), px(3350), py(3700 + d)));
        EXPECT_EQ(main->VScroll1->geometry(), QRect(px(3096), 0, px(204), py(3700 + d - 240)));
        EXPECT_EQ(main->VScroll1->maximum(), std::max(0, static_cast<int>(std::lround(themeSheet - (3700 + d) + 240))));
        EXPECT_EQ(main->VScroll1->minimum(), 0);
        EXPECT_EQ(main->HScroll1->y(), py(3700 + d - 240));
        EXPECT_FALSE(main->HScroll1->isVisible());
        EXPECT_EQ(main->PROMSG->geometry(), QRect(px(48), py(480 + 3700 + d + 120 + 3700 + d + 40), px(3348), py(792)));
        // One under the other, tabs above the tree, everything inside the panel.
        EXPECT_LE(inPanel(main->SSTab1).bottom(), inPanel(main->TreeView1).top());
        EXPECT_LT(inPanel(main->TreeView1).bottom(), inPanel(main->BaseP).top());
        EXPECT_LT(inPanel(main->BaseP).bottom(), inPanel(main->PROMSG).top());
        EXPECT_LE(inPanel(main->PROMSG).bottom(), main->LeftPanel->height());
        EXPECT_LE(inPanel(main->BaseP).right(), main->LeftPanel->width());
        EXPECT_EQ(page.y() - main->ProjLabel->y(), py(240));
        EXPECT_TRUE(main->TreeView1->isVisible());
        EXPECT_TRUE(main->VScroll1->isVisible());
    }
}

TEST_F(Panel, ScrollBarMovesBothSheetsAndResizeTakesThemBack) {
    addView();
    resizeMain(560);  // the sheet area is lower than the theme sheet
    ASSERT_GT(main->VScroll1->maximum(), 100);
    main->VScroll1->setValue(100);
    EXPECT_EQ(main->ViewP->y(), -py(100));
    EXPECT_EQ(main->ThemeP->y(), -py(100));
    // At the end of its range the theme sheet's foot stands on the band kept for the horizontal bar.
    main->VScroll1->setValue(main->VScroll1->maximum());
    EXPECT_NEAR(main->ThemeP->geometry().bottom() + 1, main->BaseP->height() - py(240), 1);
    main->VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(main->VScroll1->value(), main->VScroll1->maximum() - 10);
    main->VScroll1->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(main->VScroll1->value(), main->VScroll1->maximum() - 110);
    main->HScroll1->setRange(0, 200);  // never offered to the user; its handler still shifts
    main->HScroll1->setValue(150);
    EXPECT_EQ(main->ViewP->x(), -px(150));
    EXPECT_EQ(main->ThemeP->x(), -px(150));
    // A resize puts both scroll bars and both sheets back to 0.
    resizeMain(600);
    EXPECT_EQ(main->VScroll1->value(), 0);
    EXPECT_EQ(main->HScroll1->value(), 0);
    EXPECT_EQ(main->ViewP->pos(), QPoint(0, 0));
    EXPECT_EQ(main->ThemeP->pos(), QPoint(0, 0));
    // A window so tall that the sheet area is higher than the theme sheet: nothing to scroll.
    resizeMain(1400);
    EXPECT_EQ(main->VScroll1->maximum(), 0);
    main->VScroll1->setValue(50);
    EXPECT_EQ(main->VScroll1->value(), 0);
    EXPECT_EQ(main->ThemeP->y(), 0);
}

TEST_F(Panel, SmallWindowKeepsTheMinimumLayout) {
    addView();
    resizeMain(120);
    EXPECT_GE(main->height(), main->minimumSizeHint().height());
    EXPECT_GE(main->LeftPanel->height(), py(3220) - 1);
    EXPECT_GE(main->TreeView1->height(), py(720));
    EXPECT_GE(main->BaseP->height(), py(720));
    EXPECT_GT(main->VScroll1->height(), 0);
    EXPECT_LE(inPanel(main->PROMSG).bottom(), main->LeftPanel->height());
    EXPECT_LT(inPanel(main->BaseP).bottom(), inPanel(main->PROMSG).top());
}

TEST_F(Panel, LegendListFollowsItsPanel) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not found";
    // The list is up while its theme is drawn in classes.
    addView();
    ThemeRecord& t = showTheme(1, 0, "grad", shapefile("grad", {"POLYGON((0 0,10 0,10 10,0 10,0 0))"}));
    t.GradOn = 1;
    t.GradClassesKnown = true;
    t.GradField = "VAL";
    t.GradCount = 2;
    main->DRW_CHG();
    main->Picture6->setVisible(true);  // as the theme popup's legend item does before the build
    main->Class_DSP(0, 1);
    for (int height : {800, 600, 1000}) {
        resizeMain(height);
        SCOPED_TRACE(height);
        const double H = vb::pixelsToTwipsY(main->Picture6->height());
        EXPECT_EQ(main->LView->height(), py(std::nearbyint(H) - 680));
        EXPECT_LE(main->Label8->geometry().bottom(), main->LView->y());
        EXPECT_LE(main->Command10->geometry().bottom(), main->LView->y());
        EXPECT_GE(main->Command9->y(), main->LView->geometry().bottom());
        EXPECT_LE(main->Command9->geometry().bottom(), main->Picture6->height());
        EXPECT_TRUE(main->LView->isVisible());
    }
}

}  // namespace
