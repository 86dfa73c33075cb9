// Faults the long session found, each as the short way the user walks into it.
#include <QTabBar>

#include "session_fixture.h"
#include "themes/themetable.h"
#include "themes/ui/treeimages.h"

namespace {

class SessionRegression : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
        makeThemes();
        m1().IniFolder = folder;
        m1().IniDrive = ui::DriveListBox::driveOf(folder);
        addView();
        addThemesThroughDialog({"countries", "道路"});
    }
    void clickTab(int i) {
        QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(i).center());
        settle();
    }
    // A left click on the tree node of a theme of the active view: the theme picked.
    void pickNode(const QString& theme) {
        SessionTest::pickNode(theme);
        const int16_t slot = themes::findTheme(m1(), main->ActiveView(), theme);
        ASSERT_EQ(m1().CurTheme(main->ActiveView()), slot + 1);
        ASSERT_EQ(main->PressedOn, VELMF::TreePress::ThemeNode);
    }
};

// The tree is emptied when a view is added and when a view's tab is chosen; the node picked before
// went with it and the next rebuild of the tree read it (a use after free under the sanitizer).
TEST_F(SessionRegression, ThePickedNodeGoesWithTheTreeItWasIn) {
    pickNode(QStringLiteral("道路"));
    addView();
    EXPECT_EQ(main->PressedOn, VELMF::TreePress::None);
    main->ThemeTool_Click(2);  // copy and paste rebuild the tree
    main->ThemeTool_Click(3);
    settle();

    clickTab(0);
    pickNode(QStringLiteral("countries"));
    clickTab(1);
    clickTab(0);
    EXPECT_EQ(main->PressedOn, VELMF::TreePress::None);
    main->ThemeTool_Click(2);
    main->ThemeTool_Click(3);
    settle();
    EXPECT_EQ(m1().ThemeCount(1), 3);
    dialogs().clear();
}

}  // namespace
