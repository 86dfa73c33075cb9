// The left panel's layout for its height: the design height, the halves that round to the even
// neighbour, the smallest panel and panels so tall that the scroll bar's range would leave 16 bits.
#include <gtest/gtest.h>

#include <limits>

#include "themes/panellayout.h"

namespace {

struct Row {
    double h;
    int themeSheet;
    int tab, tree, top, vheight, vmax;
    bool clamped;
    int help;
};

TEST(PanelLayout, HeightsFollowThePanel) {
    const Row rows[] = {
        // design: tree and sheet area 3700, sheet area at 4300, help line at 8040, maximum 212
        {9180, 3672, 8976, 3700, 4300, 3460, 212, false, 8040},
        {8000, 3672, 7796, 3110, 3710, 2870, 802, false, 6860},
        // (H - 9180) / 2 halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, -0.5 -> 0, -1.5 -> -2
        {9181, 3672, 8977, 3700, 4300, 3460, 212, false, 8040},
        {9183, 3672, 8979, 3702, 4302, 3462, 210, false, 8044},
        {9179, 3672, 8975, 3700, 4300, 3460, 212, false, 8040},
        {9177, 3672, 8973, 3698, 4298, 3458, 214, false, 8036},
        // a height between whole twips: 9180.5 -> 9180, 9181.5 -> 9182
        {9180.5, 3672, 8976, 3700, 4300, 3460, 212, false, 8040},
        {9181.5, 3672, 8978, 3701, 4301, 3461, 211, false, 8042},
        // the sheet area exactly 240 higher than the theme sheet: nothing to scroll
        {9604, 3672, 9400, 3912, 4512, 3672, 0, false, 8464},
        // one more and the maximum would fall below the minimum 0
        {9606, 3672, 9402, 3913, 4513, 3673, 0, true, 8466},
        // so tall that the maximum would not even fit 16 bits (-35198)
        {80000, 3672, 79796, 39110, 39710, 38870, 0, true, 78860},
        // a theme sheet far taller than the sheet area: the maximum stops at 32767
        {9180, 40000, 8976, 3700, 4300, 3460, 32767, true, 8040},
        // the smallest panel, and anything lower (a window not yet laid out) laid out as that
        {3220, 3672, 3016, 720, 1320, 480, 3192, false, 2080},
        {3222, 3672, 3018, 721, 1321, 481, 3191, false, 2082},
        {1000, 3672, 3016, 720, 1320, 480, 3192, false, 2080},
        {0, 3672, 3016, 720, 1320, 480, 3192, false, 2080},
        {-500, 3672, 3016, 720, 1320, 480, 3192, false, 2080},
        {std::numeric_limits<double>::quiet_NaN(), 3672, 3016, 720, 1320, 480, 3192, false, 2080},
    };
    for (const Row& r : rows) {
        const themes::PanelLayout l = themes::Panel_Layout(r.h, r.themeSheet);
        SCOPED_TRACE(testing::Message() << "H " << r.h << " sheet " << r.themeSheet);
        EXPECT_EQ(l.tabStripHeight, r.tab);
        EXPECT_EQ(l.treeHeight, r.tree);
        EXPECT_EQ(l.sheetHeight, r.tree);
        EXPECT_EQ(l.sheetTop, r.top);
        EXPECT_EQ(l.vscrollHeight, r.vheight);
        EXPECT_EQ(l.hscrollTop, r.vheight);
        EXPECT_EQ(l.vscrollMax, r.vmax);
        EXPECT_EQ(l.vscrollMaxClamped, r.clamped);
        EXPECT_EQ(l.helpTop, r.help);
    }
}

TEST(PanelLayout, NothingNegativeAndNothingOverlapsAtAnyHeight) {
    for (double h : {0.0, 100.0, 3219.0, 3220.0, 4000.0, 9180.0, 20000.0, 1e7, 1e12, std::numeric_limits<double>::infinity()}) {
        const themes::PanelLayout l = themes::Panel_Layout(h);
        SCOPED_TRACE(h);
        EXPECT_GE(l.panelHeight, themes::PanelMinHeight);
        EXPECT_GE(l.treeHeight, themes::SheetMinHeight);
        EXPECT_GT(l.vscrollHeight, 0);
        EXPECT_GE(l.vscrollMax, 0);
        EXPECT_LE(l.vscrollMax, 32767);
        // tree, sheet area and help line stand one under the other, inside the tab strip
        EXPECT_GT(l.sheetTop, themes::TreeTop + l.treeHeight);
        EXPECT_GT(l.helpTop, l.sheetTop + l.sheetHeight);
        EXPECT_LE(l.helpTop + themes::HelpHeight, themes::TabStripTop + l.tabStripHeight);
    }
}

TEST(PanelLayout, LegendListLeavesRoomForTitleAndButton) {
    EXPECT_EQ(themes::Legend_ListHeight(9212), 8532);
    EXPECT_EQ(themes::Legend_ListHeight(681), 1);
    EXPECT_EQ(themes::Legend_ListHeight(680), 0);
    EXPECT_EQ(themes::Legend_ListHeight(300), 0);
    EXPECT_EQ(themes::Legend_ListHeight(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
