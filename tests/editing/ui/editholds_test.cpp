// What the edit keeps between the user's steps follows what the user does, on a real main window
// with the mouse on the map and the theme's files read back by GDAL's ogrinfo: a press that comes
// while a point is being written takes nothing from it, and the edit tools end when the theme under
// edit leaves its view.
#include <QFile>
#include <QTimer>

#include "attributes/ui/subf7.h"
#include "editing/edittool.h"
#include "editing/ui/subf12.h"
#include "editing/ui/subf16.h"
#include "editing/workcopy.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"
#include "support/modal.h"

using namespace mapviewtest;
using vtest::ModalAnswer;

namespace {

class EditHoldsTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        own = viewOfFiveStations();
        w = &window(1);
    }
    // The current theme of the active view.
    ThemeRecord& current() {
        const int16_t v = main->ActiveView();
        return m1().ThemeTable(m1().CurTheme(v) - 1, v);
    }

    // The edit toolbar turned on with the theme toolbar's button and its add button pressed, as the
    // user starts digitising the current theme's kind.
    void startInput(int16_t button, int16_t mode) {
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN1)(6).Tag(), "ON");
        QTest::mouseClick(&(*main->CMBTN3)(button), Qt::LeftButton);
        ASSERT_EQ(m1().MapEditMode(main->ActiveView()), mode);
        ASSERT_EQ(current().EditState, 1);
    }

    // A click at `first` and, while its point is still being written (the writer lets events run
    // between its generate file and its table), a click at `second`. Returns the map's pointer as
    // the second click left it.
    int clickTwiceDuringTheWrite(QPoint first, QPoint second) {
        const QString work = editing::workBase(ctx(), current());
        const int64_t before = editing::bufferFeatures(m1(), true);
        bool midWrite = false;
        int pointer = -1;
        pressOnMap(*w, first, [&] {
            // The buffer holds the new point, the working copy not yet.
            midWrite = editing::bufferFeatures(m1(), true) == before + 1 &&
                       (before == 0 ? !QFile::exists(work + ".shp") : editing::workCopyHolds(ctx().io, work, before));
            releaseOnMap(*w, first);
            clickOnMap(*w, second);
            pointer = w->MousePointer();
        });
        QApplication::processEvents();
        EXPECT_TRUE(midWrite) << "the second click did not come while the first point was written";
        return pointer;
    }

    MAPF* w = nullptr;
    QString own;
};

// Two quick clicks of point input: the second comes while the first point is written. The first
// point is kept, where it was clicked; the second click is let go with the hourglass showing (no
// point, no reload of the buffer from the half-written files); the pointer is the arrow again after
// the write, and the next click adds its point as any other.
TEST_F(EditHoldsTest, AClickWhileAPointIsWrittenTakesNothingFromIt) {
    startInput(0, 1);
    const QPoint first = pixelOf(*w, 15, 35), second = pixelOf(*w, 45, 25), third = pixelOf(*w, 35, 5);
    const std::vector<double> firstXY = mapXY(*w, {first}), thirdXY = mapXY(*w, {third});
    EXPECT_EQ(clickTwiceDuringTheWrite(first, second), gis::PointerHourglass);
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
    const QString work = current().FilePath;
    std::vector<std::vector<double>> points = shpwtest::coordinates(shpwtest::readsClean(work, 6));
    ASSERT_EQ(points.size(), 6u);
    EXPECT_TRUE(SameCoordinates(points[5], firstXY));
    EXPECT_TRUE(SameCoordinates(points[4], {50, 50}));
    EXPECT_EQ(m1().VertexCount, 6);

    clickOnMap(*w, third);
    dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1.at(0)->trigger();
    ASSERT_EQ(current().EditState, 0);
    const QString listing = shpwtest::readsClean(own, 7);
    points = shpwtest::coordinates(listing);
    ASSERT_EQ(points.size(), 7u);
    EXPECT_TRUE(SameCoordinates(points[5], firstXY));
    EXPECT_TRUE(SameCoordinates(points[6], thirdXY));
    EXPECT_EQ(shpwtest::fieldValues(listing, "NAME").mid(0, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
}

// A click on another view's tab while a point is being written: the write still takes its table
// step from its own view, where points are being digitised, so the working copy's table keeps every
// column and row of the theme (it was rebuilt as a bare ID table from the other view's state), and
// the point's row is added to it.
TEST_F(EditHoldsTest, ATabClickedWhileAPointIsWrittenLeavesItsTableWhole) {
    addView();
    QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(0).center());
    ASSERT_EQ(main->ActiveView(), 1);
    startInput(0, 1);
    const QPoint first = pixelOf(*w, 15, 35);
    bool switched = false;
    pressOnMap(*w, first, [&] {
        releaseOnMap(*w, first);
        QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(1).center());
        switched = main->ActiveView() == 2;
    });
    QApplication::processEvents();
    ASSERT_TRUE(switched) << "the tab was not clicked while the point was written";
    const QString listing = shpwtest::readsClean(editing::workBase(ctx(), m1().ThemeTable(0, 1)) + ".shp", 6);
    EXPECT_EQ(shpwtest::fieldValues(listing, "NAME").mid(0, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
}

// Point input waits on one theme while the condition search, open for another theme of as many
// points, selects all of that one: its selection fills the vertex buffer. The next point is added to
// the theme under input and its own points, not written over them with the other theme's.
TEST_F(EditHoldsTest, AnotherThemesSelectionInTheBufferIsNoPartOfTheInput) {
    const QString others = shapefile("駅2", {"POINT (5 55)", "POINT (15 55)", "POINT (25 55)", "POINT (35 55)", "POINT (45 55)"});
    showTheme(1, 1, "駅2", others, 0);
    m1().CurTheme(1) = 2;
    main->LayLstDraw();
    main->ThemeTool_Click(8);  // the search, not modal, for 駅2
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    pickNode("駅");
    startInput(0, 1);

    d->Text1->setText(QStringLiteral("NAME <> X"));
    d->Command3[0]->click();
    ASSERT_EQ(m1().ThemeTable(1, 1).SelFlags, "11111");
    const QPoint at = pixelOf(*w, 35, 5);
    const std::vector<double> xy = mapXY(*w, {at});
    clickOnMap(*w, at);
    d->close();
    const std::vector<std::vector<double>> points =
        shpwtest::coordinates(shpwtest::readsClean(editing::workBase(ctx(), m1().ThemeTable(0, 1)) + ".shp", 6));
    ASSERT_EQ(points.size(), 6u);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(SameCoordinates(points[k], {10.0 * (k + 1), 10.0 * (k + 1)})) << k;
    EXPECT_TRUE(SameCoordinates(points[5], xy));
}

// The memo theme asks each point's memo in the table step, while events run: a second click then
// neither takes the first point's place nor gets its memo. The one point has the memo typed for it.
TEST_F(EditHoldsTest, AClickWhileAMemoPointIsWrittenLeavesTheMemoOnItsPoint) {
    ModalAnswer<SUBF12> kind([](SUBF12& d) {
        QTest::mouseClick(d.Check1[3], Qt::LeftButton);
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    main->MnuView1.at(1)->trigger();
    ASSERT_EQ(current().ThemeName, "MEMO");
    startInput(0, 1);
    ASSERT_EQ(m1().MemoTheme, 1);
    QStringList ids;
    ModalAnswer<SUBF16> memo([&](SUBF16& d) {
        ids << d.ID->text();
        d.Memo[0]->setText(QStringLiteral("一点目"));
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    const QPoint first = pixelOf(*w, 15, 35), second = pixelOf(*w, 45, 25);
    const std::vector<double> firstXY = mapXY(*w, {first});
    clickTwiceDuringTheWrite(first, second);
    EXPECT_EQ(ids, QStringList{"1"});
    main->MnuTheme1.at(0)->trigger();
    ASSERT_EQ(current().EditState, 0);
    const QString listing = shpwtest::readsClean(tc.file("VLMEMO.shp"), 1);
    const std::vector<std::vector<double>> points = shpwtest::coordinates(listing);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(SameCoordinates(points[0], firstXY));
    EXPECT_EQ(shpwtest::fieldValues(listing, "MEMO1"), QStringList{"一点目"});
}

// The theme menu's paste writes the copied points into the working copy with the map window's point
// writer, which lets events run: a click on the map meanwhile is let go, the pointer showing the
// hourglass (which the paste does not show itself) until the paste is over and then what it showed
// before. Both pasted points reach the theme's file.
TEST_F(EditHoldsTest, AClickWhileAPasteIsWrittenTakesNothingFromIt) {
    // N2 and N3 selected with the rectangle tool and copied.
    for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
    ASSERT_EQ(m1().MapToolMode(1), 140);
    dragOnMap(*w, pixelOf(*w, 17, 33), pixelOf(*w, 33, 17));
    QApplication::processEvents();
    ASSERT_EQ(current().SelFlags, "01100");
    main->Mnu_Theme(9);
    ASSERT_EQ(m1().BackupCount, 2);
    startInput(0, 1);
    ASSERT_EQ(m1().VertexCount, 5);

    // The click comes once the paste has printed the seven points and not yet converted them.
    const QString work = editing::workBase(ctx(), current());
    const QPoint click = pixelOf(*w, 45, 25);
    bool clicked = false;
    int before = -1, pointer = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (m1().VertexCount != 7 || !editing::workCopyHolds(ctx().io, work, 5)) return;
        watch.stop();
        clicked = true;
        before = w->MousePointer();
        clickOnMap(*w, click);
        pointer = w->MousePointer();
    });
    watch.start();
    main->Mnu_Theme(10);
    watch.stop();
    ASSERT_TRUE(clicked) << "the paste let no event run while it wrote";
    ASSERT_NE(before, gis::PointerHourglass);
    EXPECT_EQ(pointer, gis::PointerHourglass);
    QApplication::processEvents();
    EXPECT_EQ(w->MousePointer(), before);

    dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1.at(0)->trigger();
    ASSERT_EQ(current().EditState, 0);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(own, 7)),
              (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)",
                           "POINT (20 20)", "POINT (30 30)"}));
}

// The ways a theme under edit leaves its view without the theme menu's end: the theme toolbar's
// delete (asked, or not asked when nothing was drawn into a new theme), its view's window closed,
// a new project.
enum class Away { Delete, DeleteNewTheme, ViewClose, NewProject };
struct AwayCase {
    const char* name;
    Away how;
    int answer;  // to the question about the edit; 0 when none is asked
};

class EditToolsEndTest : public EditHoldsTest, public ::testing::WithParamInterface<AwayCase> {};

// The edit tools end with the edit, as the theme menu's end ends them: the shape-edit toolbar is off
// with no add button left pressed, the buffer is empty, and the view's map takes presses as it
// did before the edit. The next edit starts from the theme toolbar as any first one, on the theme
// that is current then, and its point reaches that theme's file.
TEST_P(EditToolsEndTest, EndTheEditTools) {
    const AwayCase c = GetParam();
    const QString other = shapefile("other", {"POINT (5 5)", "POINT (55 55)"});
    if (c.how == Away::ViewClose) {
        addView();
        showTheme(2, 0, "other", other, 0);
        window(2).Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        main->SSTab1->setCurrentIndex(0);
        main->Tabs_Focus();
        ASSERT_EQ(main->ActiveView(), 1);
    } else {
        showTheme(1, 1, "other", other, 0);
        m1().CurTheme(1) = 1;
    }
    if (c.how == Away::DeleteNewTheme) {
        ModalAnswer<SUBF12> kind([](SUBF12& d) {
            QTest::mouseClick(d.Check1[0], Qt::LeftButton);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        dialogs().answerFile(data_.filePath("new.shp"));
        main->MnuView1.at(1)->trigger();
        ASSERT_EQ(current().ThemeName, "new");
        startInput(0, 1);
    } else {
        startInput(0, 1);
        clickOnMap(*w, pixelOf(*w, 25, 45));
        shpwtest::readsClean(current().FilePath, 6);
    }
    ASSERT_TRUE((*main->CMBTN3)(0).isVisible());

    if (c.answer != 0) dialogs().answerMsgBox(c.answer);
    switch (c.how) {
    case Away::Delete:
    case Away::DeleteNewTheme: QTest::mouseClick(&(*main->CMBTN1)(1), Qt::LeftButton); break;
    case Away::ViewClose: closeView(1); break;
    case Away::NewProject: main->Mnu_File(0); break;
    }
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_NE((*main->CMBTN1)(6).Tag(), "ON");
    EXPECT_FALSE((*main->CMBTN3)(0).isVisible());
    EXPECT_EQ(m1().VertexCount, 0);
    if (c.how != Away::DeleteNewTheme) shpwtest::readsClean(own, c.answer == ui::vbYes ? 6 : 5);
    EXPECT_FALSE(QFile::exists(data_.filePath("new.shp")));

    // The next edit, on the point theme current now: the one left in the view, or the theme the
    // deleted new theme was put above.
    const QString next = c.how == Away::DeleteNewTheme ? own : other;
    const int pointsBefore = c.how == Away::DeleteNewTheme ? 5 : 2;
    if (c.how == Away::NewProject) {
        w = &addView();
        showTheme(1, 0, "other", other, 0);
        w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
    } else if (c.how == Away::ViewClose) {
        w = &window(2);
    }
    ASSERT_EQ(current().FilePath, next);
    for (int i = 0; i < m1().ViewCount; ++i) EXPECT_EQ(m1().MapEditMode(int16_t(i + 1)), 0) << i + 1;
    startInput(0, 1);
    const QPoint click = pixelOf(*w, 35, 15);
    const std::vector<double> xy = mapXY(*w, {click});
    clickOnMap(*w, click);
    dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1.at(0)->trigger();
    const std::vector<std::vector<double>> points = shpwtest::coordinates(shpwtest::readsClean(next, pointsBefore + 1));
    ASSERT_EQ(points.size(), size_t(pointsBefore + 1));
    EXPECT_TRUE(SameCoordinates(points.back(), xy));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EditToolsEndTest,
    ::testing::Values(AwayCase{"DeleteYes", Away::Delete, ui::vbYes}, AwayCase{"DeleteNo", Away::Delete, ui::vbNo},
                      AwayCase{"DeleteNewThemeNothingDrawn", Away::DeleteNewTheme, 0},
                      AwayCase{"ViewCloseNo", Away::ViewClose, ui::vbNo},
                      AwayCase{"NewProjectNo", Away::NewProject, ui::vbNo}),
    [](const ::testing::TestParamInfo<AwayCase>& p) { return std::string(p.param.name); });

}  // namespace
