// Closing an attribute window, however it is closed, leaves the view the user chose the active one:
// its window on top, its tab selected, its themes in the tree, and the next edit on its theme. A
// window whose table edit cannot go back into the working table does not close: it says so and keeps
// the edited rows, which the save at a new project or at the program's end then writes.
#include <QMdiArea>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>

#include "attr_fixture.h"
#include "editing/ui/endedit_ui.h"
#include "platform/dbf/dao.h"
#include "platform/vb/error.h"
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

// The centre of a part of a sub-window's title bar, where the window's frame draws it.
QPoint titleBarPoint(QMdiSubWindow& w, QStyle::SubControl part) {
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

class AttrCloseKeepsView : public AttrTest, public ::testing::WithParamInterface<CloseBy> {};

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

// The disk full for the files written into one folder while `full` is set: a file opened there for
// writing is refused, as a full disk refuses it; the files already there stay as they were.
class FullFolderIo : public vb::ForwardingIo {
public:
    using ForwardingIo::ForwardingIo;
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        if (full && std::strpbrk(mode, "wa+") && path.startsWith(folder + u'/', Qt::CaseInsensitive)) {
            errno = ENOSPC;
            return nullptr;
        }
        return inner_.open(path, mode);
    }
    QString folder;
    bool full = false;
};

// The disk goes before the fixture that works on it, and ends after it.
struct OnAFullableDisk {
    FullFolderIo disk{vb::Io::disk()};
};

// What comes after the close that failed, once the disk has room again.
enum class Then { NewProject, Quit, CloseAgainThenNewProject };

struct TableEditClose {
    const char* name;
    CloseBy close;
    Then then;
};

class ClosingATableEdit : public OnAFullableDisk, public AttrTest, public ::testing::WithParamInterface<TableEditClose> {
protected:
    ClosingATableEdit() : AttrTest(disk) {}
    QString firstName() { return ogr::rows(shp).value(1).value(1); }
    static QString gridFirstName(SUBF3& w) {
        const ui::DBGridModel& model = *w.TDBGrid1->gridModel();
        return model.data(model.index(0, 1)).toString();
    }
};

// A table edit with the first row's name changed, its window closed while the working table cannot
// be written: the close is told and does not happen, the window keeps its rows and its edit, and the
// save that follows writes the edited rows, not the working table as it was before.
TEST_P(ClosingATableEdit, ThatCannotCopyItsRowsBackIsToldAndKeepsThem) {
    const TableEditClose c = GetParam();
    SUBF3& w = openWindow();
    const QPointer<SUBF3> open(&w);
    w.Tbl_Menu(0);
    ASSERT_EQ(theme->EditState, 2);
    w.Tool_Dispatch(8);
    ui::DBGridModel& model = *w.TDBGrid1->gridModel();
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("フィジー"))) << model.editError;
    ASSERT_NE(firstName(), QStringLiteral("フィジー"));

    disk.folder = tc.file("SPTEMP");
    disk.full = true;
    dialogs().answerMsgBox(ui::vbOK);
    closeBy(c.close, w);
    ASSERT_FALSE(open.isNull()) << "the window closed";
    EXPECT_EQ(dialogs().messages(), QStringList{editing::writeFailedText(vb::osCauseText(ENOSPC))});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.TableEditOwner);
    EXPECT_EQ(theme->EditState, 2);
    EXPECT_EQ(gridFirstName(w), QStringLiteral("フィジー"));
    disk.full = false;

    if (c.then == Then::CloseAgainThenNewProject) {
        // With room again the window closes, its rows in the working table.
        closeBy(c.close, w);
        EXPECT_TRUE(open.isNull()) << "the window stayed open";
        EXPECT_EQ(dbf::openTable(tc.file("SPTEMP/ctry.dbf"))->Fields("name").Value().toString(), QStringLiteral("フィジー"));
    }
    dialogs().answerMsgBox(ui::vbYes);
    if (c.then == Then::Quit) EXPECT_TRUE(main->close());
    else main->Mnu_File(0);  // "新規"
    EXPECT_EQ(dialogs().messages().size(), 2);
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("編集中のテーマがあります、編集内容を保存しますか。:ctry"));
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_EQ(firstName(), QStringLiteral("フィジー"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ClosingATableEdit,
    ::testing::Values(TableEditClose{"FileMenuThenNew", CloseBy::FileMenu, Then::NewProject},
                      TableEditClose{"TitleBarButtonThenQuit", CloseBy::TitleBarButton, Then::Quit},
                      TableEditClose{"SystemMenuThenNew", CloseBy::SystemMenu, Then::NewProject},
                      TableEditClose{"EndButtonThenQuit", CloseBy::EndButton, Then::Quit},
                      TableEditClose{"ProgramThenCloseAgain", CloseBy::Program, Then::CloseAgainThenNewProject}),
    [](const ::testing::TestParamInfo<TableEditClose>& p) { return std::string(p.param.name); });

}  // namespace
