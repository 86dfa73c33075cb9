// Where the toolbar builder puts its buttons, from the tags of the image lists.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/toolbar_layout.h"
#include "core/velmm1.h"
#include "support/context.h"

namespace {

// Flattens each placed button to row, index, left and image, so a whole layout compares as one
// list.
std::vector<std::tuple<int, int, int, int>> placed(const core::ToolbarLayout& l) {
    std::vector<std::tuple<int, int, int, int>> out;  // row, index, left, image
    for (const auto& b : l.buttons) out.emplace_back(b.row, b.index, b.left, b.image);
    return out;
}

TEST(ToolbarLayout, TagsDecideRowAndGapWithoutRegardToCase) {
    VELMM1 m1;
    const QStringList tags[4] = {{"1", "1b", "31", "2B", "2", "x", "9", "1"}, {"3", "3b", "3"}, {}, {}};
    using T = std::tuple<int, int, int, int>;
    // A tag's first character picks the row, and a trailing b or B adds a button's width of gap
    // after it: "1b" at 400 moves the next row-1 button to 1200, "2B" moves "2" to 800. "x" and
    // "9" place nothing, and "31" puts its button on row 3 at 6200.
    EXPECT_EQ(placed(core::Toolbar_Layout(m1, 0, 400, tags)),
              (std::vector<T>{{1, 0, 0, 1}, {1, 1, 400, 2}, {3, 0, 6200, 3}, {2, 0, 0, 4}, {2, 1, 800, 5}, {1, 2, 1200, 8}}));
    // The edit row continues from the images of the first list.
    const auto l = core::Toolbar_Layout(m1, 1, 300, tags);
    EXPECT_EQ(l.count[3], 4);
    EXPECT_EQ(std::get<2>(placed(l).back()), 6200 + 400 * 3 + 300);
    // Values 4 and -1 for the second argument place no buttons.
    EXPECT_TRUE(core::Toolbar_Layout(m1, 4, 400, tags).buttons.empty());
    EXPECT_TRUE(core::Toolbar_Layout(m1, -1, 400, tags).buttons.empty());
}

TEST(ToolbarLayout, TooltipsComeFromTheTable) {
    vtest::TestContext p;
    core::Start_Values(p.context());
    // Without tag lists the builder takes its own: 9 buttons on row 1, 13 on row 2, none on row 3,
    // with tooltips from the table Start_Values fills.
    const auto l = core::Toolbar_Layout(p.m1(), 0, 400);
    ASSERT_EQ(l.count[1], 9);
    ASSERT_EQ(l.count[2], 13);
    EXPECT_EQ(l.count[3], 0);
    EXPECT_EQ(l.buttons[4].tooltip, "すべてのテーマを表示");
    EXPECT_EQ(l.buttons[9].tooltip, "矩形でフューチャ選択");
    EXPECT_EQ(l.buttons[9].image, 21);
    EXPECT_TRUE(l.complete);
}

TEST(ToolbarLayout, ARowPastTheTooltipTableEndsTheBuild) {
    VELMM1 m1;
    QStringList many;
    for (int i = 0; i < 60; ++i) many << "1";
    const QStringList tags[4] = {many, {}, {}, {}};
    // Sixty row-1 tags stop at 52 buttons, the last at 400 × 51, and complete is false.
    const auto l = core::Toolbar_Layout(m1, 0, 400, tags);
    EXPECT_FALSE(l.complete);
    EXPECT_EQ(l.buttons.size(), 52u);  // the 52nd stands without a tooltip
    EXPECT_EQ(l.buttons.back().left, 400 * 51);
}

}  // namespace
