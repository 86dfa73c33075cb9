// Quitting the program, or closing a view, while a theme of it is under shape edit asks whether to
// save the edit: Yes saves it as the end of editing does and closes, No closes and lets the edit go,
// Cancel keeps everything open; a save that fails keeps everything open too, with the edit.
#include <QFile>

#include "editing/endedit.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"

using namespace mapviewtest;

namespace {

const QStringList kExts{".shp", ".shx", ".dbf"};

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Case {
    const char* name;
    bool quit;          // the main window closes; else the view's window
    int answer;         // to the question
    bool saveFails;     // the theme's files cannot be replaced
    bool closes;
    bool saved;         // the theme's files are the edited ones afterwards
};

class UnsavedEditTest : public MapViewTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        addView();
    }
};

TEST_P(UnsavedEditTest, AsksAndDoesWhatTheAnswerSays) {
    const Case c = GetParam();
    const QString own = shapefile("roads", {"POLYGON ((10 10,10 11,11 11,11 10,10 10))", "POLYGON ((12 10,12 11,13 11,13 10,12 10))"});
    ThemeRecord& t = showTheme(1, 0, "roads", own, 2);
    main->ThemeTool_Click(6);
    QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
    ASSERT_EQ(t.EditState, 1);
    // The edit: a third polygon in the working copy.
    const QString edited = shapefile("edited",
                                     {"POLYGON ((10 10,10 11,11 11,11 10,10 10))", "POLYGON ((12 10,12 11,13 11,13 10,12 10))",
                                      "POLYGON ((14 10,14 11,15 11,15 10,14 10))"},
                                     tc.root());
    for (const QString& e : kExts) {
        QFile::remove(tc.file("SPTEMP/roads" + e));
        ASSERT_TRUE(QFile::copy(tc.root() + "/edited" + e, tc.file("SPTEMP/roads" + e)));
    }
    std::vector<QByteArray> before;
    for (const QString& e : kExts) before.push_back(bytes(data_.path() + "/roads" + e));
    if (c.saveFails) {
        // The table's name is taken by a folder: nothing may replace the theme's files.
        ASSERT_TRUE(QFile::remove(data_.path() + "/roads.dbf"));
        ASSERT_TRUE(QDir().mkdir(data_.path() + "/roads.dbf"));
    }

    dialogs().answerMsgBox(c.answer);
    if (c.saveFails) dialogs().answerMsgBox(ui::vbOK);
    const bool closed = c.quit ? main->close() : window(1).close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto& question = dialogs().shown().at(0).message;
    EXPECT_EQ(question.text, "編集中のテーマがあります、編集内容を保存しますか。:roads");
    EXPECT_EQ(question.style, ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton2);
    EXPECT_EQ(dialogs().shown().size(), c.saveFails ? 2u : 1u);
    if (c.saveFails) {
        EXPECT_EQ(dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルではなくフォルダです");
    }
    EXPECT_EQ(closed, c.closes);

    if (c.saved) {
        shpwtest::readsClean(own, 3);
        EXPECT_EQ(QDir(data_.path()).entryList(QDir::Files).size(), 3);  // no backup or temporary file
        EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));
    } else {
        EXPECT_EQ(bytes(own), before[0]);
        EXPECT_EQ(bytes(data_.path() + "/roads.shx"), before[1]);
        if (!c.saveFails) shpwtest::readsClean(own, 2);
    }
    if (c.closes) {
        // The working copy went with the view.
        EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/roads.shp")));
    } else {
        // Nothing of the edit is lost: the theme is still on its working copy.
        EXPECT_EQ(t.EditState, 1);
        EXPECT_EQ(t.FilePath, tc.file("SPTEMP/roads.shp"));
        EXPECT_EQ(t.OrgPath, own);
        shpwtest::readsClean(tc.file("SPTEMP/roads.shp"), 3);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(m1().ViewWindows(0), &window(1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    QuitAndViewClose, UnsavedEditTest,
    ::testing::Values(Case{"QuitYes", true, ui::vbYes, false, true, true},
                      Case{"QuitNo", true, ui::vbNo, false, true, false},
                      Case{"QuitCancel", true, ui::vbCancel, false, false, false},
                      Case{"QuitYesFails", true, ui::vbYes, true, false, false},
                      Case{"ViewYes", false, ui::vbYes, false, true, true},
                      Case{"ViewNo", false, ui::vbNo, false, true, false},
                      Case{"ViewCancel", false, ui::vbCancel, false, false, false},
                      Case{"ViewYesFails", false, ui::vbYes, true, false, false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// A theme created new on which nothing was drawn has nothing to lose: no question.
TEST_F(MapViewTest, NothingDrawnIsNotAskedAbout) {
    addView();
    ThemeRecord& t = m1().ThemeTable(0, 1);
    t.ThemeName = t.WorkName = "NewPoly";
    t.FilePath = data_.path() + "/NewPoly.shp";
    t.ShapeKind = 2;
    t.EditState = 1;
    m1().ThemeCount(1) = 1;
    EXPECT_TRUE(window(1).close());
    EXPECT_TRUE(dialogs().shown().empty());
}

}  // namespace
