// Quitting the program, or closing a view, while a theme of it is under shape edit asks whether to
// save the edit: Yes saves it as the end of editing does and closes, No closes and lets the edit go,
// Cancel keeps everything open; a save that fails keeps everything open too, with the edit.
#include <QFile>

#include "editing/endedit.h"
#include "editing/save/ask.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"

using namespace mapviewtest;

namespace {

const QStringList kExts{".shp", ".shx", ".dbf"};

struct Case {
    const char* name;
    bool quit;          // the main window closes; else the view's window
    int answer;         // to the question
    bool saveFails;     // the theme's files cannot be replaced
    bool closes;
    bool saved;         // the theme's files are the edited ones afterwards
};

// One view, on GDAL's shapefiles.
class OneView : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        addView();
    }
    // The current point theme of view 1 under edit, with a point clicked on the map by the edit
    // toolbar's point input; returns where that point is.
    std::vector<double> pointAddedOnTheMap() {
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
        const QPoint click(150, 120);
        const std::vector<double> added = mapXY(window(1), {click});
        clickOnMap(window(1), click);
        return added;
    }
};

class UnsavedEditTest : public OneView, public ::testing::WithParamInterface<Case> {};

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
    for (const QString& e : kExts) vb::copyFile(tc.root() + "/edited" + e, tc.file("SPTEMP/roads" + e), ctx().io);
    std::vector<QByteArray> before;
    for (const QString& e : kExts) before.push_back(bytes(data_.path() + "/roads" + e));
    if (c.saveFails) {
        // The table's name is taken by a folder: nothing may replace the theme's files.
        ASSERT_TRUE(QFile::remove(data_.path() + "/roads.dbf"));
        ASSERT_TRUE(QDir().mkdir(data_.path() + "/roads.dbf"));
    }

    dialogs().answerMsgBox(c.answer);
    if (c.saveFails) {
        // The table, a folder now, is not the file the edit began from: the save asks, and goes on.
        dialogs().answerMsgBox(ui::vbYes);
        dialogs().answerMsgBox(ui::vbOK);
    }
    const bool closed = c.quit ? main->close() : window(1).close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto& question = dialogs().shown().at(0).message;
    EXPECT_EQ(question.text, "編集中のテーマがあります、編集内容を保存しますか。:roads");
    EXPECT_EQ(question.style, ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton2);
    EXPECT_EQ(dialogs().shown().size(), c.saveFails ? 3u : 1u);
    if (c.saveFails) {
        EXPECT_EQ(dialogs().messages().at(1), editing::changedSinceEditText({data_.path() + "/roads.dbf"}));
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

namespace {

// The last point of a listing is the one added (as GDAL prints it, to its own precision).
void lastPointIs(const QString& listing, const std::vector<double>& added) {
    const std::vector<std::vector<double>> points = shpwtest::coordinates(listing);
    ASSERT_FALSE(points.empty());
    ASSERT_EQ(points.back().size(), added.size());
    for (size_t i = 0; i < added.size(); ++i) EXPECT_NEAR(points.back()[i], added[i], 1e-9);
}

// A new or an opened project closes every view, and asks first as quitting asks: a point added on
// the map survives Yes (GDAL reads it from the theme's own file, and the opened project shows it),
// No lets it go, Cancel leaves the project as it was with the edit going on.
enum class Command { New, Open };
struct ProjectCase {
    const char* name;
    Command command;
    int answer;
};

class UnsavedProjectTest : public OneView, public ::testing::WithParamInterface<ProjectCase> {};

TEST_P(UnsavedProjectTest, AsksBeforeAnyViewCloses) {
    const ProjectCase c = GetParam();
    const QString own = shapefile("pts", {"POINT (10 10)", "POINT (20 20)"});
    ThemeRecord& t = showTheme(1, 0, "pts", own, 0);
    const QString project = data_.path() + "/work.VPJ";
    dialogs().answerFile(project);
    main->Mnu_File(3);
    ASSERT_EQ(m1().ProjName, "work");
    const std::vector<double> added = pointAddedOnTheMap();
    MAPF* view = &window(1);
    ASSERT_EQ(t.EditState, 1);
    shpwtest::readsClean(tc.file("SPTEMP/pts.shp"), 3);

    if (c.command == Command::Open) dialogs().answerFile(project);
    dialogs().answerMsgBox(c.answer);
    main->Mnu_File(c.command == Command::New ? 0 : 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(dialogs().messages(), QStringList{"編集中のテーマがあります、編集内容を保存しますか。:pts"});
    EXPECT_TRUE(dialogs().allAnswered());
    if (c.answer == ui::vbCancel) {
        // Nothing closed: the view, the theme on its working copy with the point, the project.
        EXPECT_EQ(m1().ViewCount, 1);
        EXPECT_EQ(m1().ViewWindows(0), view);
        EXPECT_EQ(t.EditState, 1);
        EXPECT_EQ(t.FilePath, tc.file("SPTEMP/pts.shp"));
        EXPECT_EQ(m1().ProjName, "work");
        lastPointIs(shpwtest::readsClean(tc.file("SPTEMP/pts.shp"), 3), added);
        shpwtest::readsClean(own, 2);
        return;
    }
    const bool saved = c.answer == ui::vbYes;
    const QString listing = shpwtest::readsClean(own, saved ? 3 : 2);
    if (saved) lastPointIs(listing, added);
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/pts.shp")));
    if (c.command == Command::New) {
        EXPECT_EQ(m1().ViewCount, 0);
        EXPECT_TRUE(m1().ProjName.isEmpty());
    } else {
        // The project read back: its theme on its own file, as saved.
        ASSERT_EQ(m1().ViewCount, 1);
        const ThemeRecord& opened = m1().ThemeTable(0, 1);
        EXPECT_EQ(opened.FilePath, own);
        EXPECT_EQ(opened.EditState, 0);
        auto layer = std::dynamic_pointer_cast<gis::MapLayer>(window(1).Map1->Layers().Item(QStringLiteral("pts")));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->featureCount(), saved ? 3 : 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NewAndOpen, UnsavedProjectTest,
    ::testing::Values(ProjectCase{"NewYes", Command::New, ui::vbYes}, ProjectCase{"NewNo", Command::New, ui::vbNo},
                      ProjectCase{"NewCancel", Command::New, ui::vbCancel},
                      ProjectCase{"OpenYes", Command::Open, ui::vbYes}, ProjectCase{"OpenNo", Command::Open, ui::vbNo},
                      ProjectCase{"OpenCancel", Command::Open, ui::vbCancel}),
    [](const ::testing::TestParamInfo<ProjectCase>& p) { return std::string(p.param.name); });

// Deleting a theme under edit goes through the same question: Cancel keeps it with its edit, Yes
// saves the edit and then deletes the theme.
TEST_F(OneView, DeletingAThemeUnderEditAsksTheSameQuestion) {
    const QString own = shapefile("pts", {"POINT (10 10)", "POINT (20 20)"});
    ThemeRecord& t = showTheme(1, 0, "pts", own, 0);
    const std::vector<double> added = pointAddedOnTheMap();
    ASSERT_EQ(t.EditState, 1);

    dialogs().answerMsgBox(ui::vbCancel);
    main->ThemeTool_Click(1);
    EXPECT_EQ(dialogs().messages(), QStringList{"編集中のテーマがあります、編集内容を保存しますか。:pts"});
    EXPECT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(t.EditState, 1);

    dialogs().answerMsgBox(ui::vbYes);
    main->ThemeTool_Click(1);
    EXPECT_EQ(m1().ThemeCount(1), 0);
    lastPointIs(shpwtest::readsClean(own, 3), added);
}

}  // namespace
