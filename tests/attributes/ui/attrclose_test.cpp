// Closing an attribute window, however it is closed, leaves the view the user chose the active one:
// its window on top, its tab selected, its themes in the tree, and the next edit on its theme.
#include <QMdiArea>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTreeWidget>

#include "attr_fixture.h"
#include "themes/ui/treeimages.h"

using namespace attrtest;

namespace {

// Every way the window closes. (The system menu's Close names Ctrl+F4, but that key acts only while
// the menu is open.)
enum class CloseBy { FileMenu, TitleBarButton, SystemMenu, EndButton, Program };

std::string closeName(const ::testing::TestParamInfo<CloseBy>& info) {
    switch (info.param) {
    case CloseBy::FileMenu: return "FileMenu";
    case CloseBy::TitleBarButton: return "TitleBarButton";
    case CloseBy::SystemMenu: return "SystemMenu";
    case CloseBy::EndButton: return "EndButton";
    case CloseBy::Program: return "Program";
    }
    return "?";
}

class AttrCloseKeepsView : public AttrTest, public ::testing::WithParamInterface<CloseBy> {
protected:
    // The centre of a part of a sub-window's title bar, where the window's frame draws it.
    static QPoint titleBarPoint(QMdiSubWindow& w, QStyle::SubControl part) {
        QStyleOptionTitleBar opt;
        opt.initFrom(&w);
        opt.text = w.windowTitle();
        opt.subControls = QStyle::SC_All;
        opt.titleBarFlags = w.windowFlags();
        opt.titleBarState = w.windowState();
        opt.rect = QRect(0, 0, w.width(), w.style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, &w));
        return w.style()->subControlRect(QStyle::CC_TitleBar, &opt, part, &w).center();
    }
    void closeBy(CloseBy how, SUBF3& w) {
        switch (how) {
        case CloseBy::FileMenu: w.MnuiFile1.at(3)->trigger(); break;  // "閉じる"
        case CloseBy::TitleBarButton: {
            const QPoint at = titleBarPoint(w, QStyle::SC_TitleBarCloseButton);
            QTest::mouseMove(&w, at);
            QTest::mouseClick(&w, Qt::LeftButton, {}, at);
            break;
        }
        case CloseBy::SystemMenu:
            for (QAction* a : w.systemMenu()->actions())
                if (a->shortcut() == QKeySequence(QKeySequence::Close)) a->trigger();
            break;
        case CloseBy::EndButton: w.Command4->click(); break;  // the hidden "終了"
        case CloseBy::Program: w.close(); break;
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Two views side by side, each with a theme; View02 chosen by its title bar and its theme picked in
// the tree, then its attribute window opened and closed.
TEST_P(AttrCloseKeepsView, TheViewChosenBeforeStaysActive) {
    MAPF& w1 = window(1);
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
        ASSERT_TRUE(QFile::copy(data_.filePath(QStringLiteral("ctry") + ext), data_.filePath(QStringLiteral("ctry2") + ext)));
    MAPF& w2 = addView();
    ThemeRecord& second = showTheme(2, 0, QStringLiteral("ctry2"), data_.filePath(QStringLiteral("ctry2.shp")));
    main->ProjTool_Click(6);  // "Viewを横に整列"
    ASSERT_FALSE(w1.geometry().intersects(w2.geometry()));
    QTest::mouseClick(&w1, Qt::LeftButton, {}, titleBarPoint(w1, QStyle::SC_TitleBarLabel));
    ASSERT_EQ(main->ActiveView(), 1);
    QTest::mouseClick(&w2, Qt::LeftButton, {}, titleBarPoint(w2, QStyle::SC_TitleBarLabel));
    ASSERT_EQ(main->MdiArea->activeSubWindow(), &w2);
    ASSERT_EQ(main->ActiveView(), 2);
    main->LayLstDraw();
    pickNode(QStringLiteral("ctry2"));
    SUBF3& attr = openWindow();
    ASSERT_EQ(main->MdiArea->activeSubWindow(), &attr);
    const QPointer<SUBF3> open(&attr);

    closeBy(GetParam(), attr);
    ASSERT_TRUE(open.isNull()) << "the window is still open";
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &w2);
    EXPECT_EQ(main->ActiveView(), 2);
    EXPECT_EQ(main->SSTab1->currentIndex(), 1);
    EXPECT_EQ(nodeTexts(), QStringList{QStringLiteral("ctry2")});

    // 追加 on the edit toolbar starts the edit of View02's theme, not View01's.
    main->ThemeTool_Click(6);
    QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
    EXPECT_EQ(second.EditState, 1);
    EXPECT_EQ(theme->EditState, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, AttrCloseKeepsView,
                         ::testing::Values(CloseBy::FileMenu, CloseBy::TitleBarButton, CloseBy::SystemMenu,
                                           CloseBy::EndButton, CloseBy::Program),
                         closeName);

// Two attribute windows of View02's theme: closing the second brings back the first, and closing
// that one brings back View02's map window; View01 never becomes active on the way.
TEST_F(AttrCloseKeepsView, TwoWindowsCloseBackToTheirView) {
    addView();
    showTheme(2, 0, QStringLiteral("again"), shp);
    ASSERT_EQ(main->ActiveView(), 2);
    SUBF3& first = openWindow();
    SUBF3& second = openWindow();
    ASSERT_EQ(main->MdiArea->activeSubWindow(), &second);
    closeBy(CloseBy::TitleBarButton, second);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &first);
    EXPECT_EQ(main->ActiveView(), 2);
    closeBy(CloseBy::FileMenu, first);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), &window(2));
    EXPECT_EQ(main->ActiveView(), 2);
    EXPECT_EQ(nodeTexts(), QStringList{QStringLiteral("again")});
}

}  // namespace
