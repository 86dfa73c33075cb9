// The user's input and the procedures that let events run in their middle, on a real main window:
// clicks queued through the window system as the display queues them, so that what holds them is
// what the tests exercise. A click that comes while a search, a selection or a shape input runs
// waits until the procedure is done and then acts on what is current then; the procedure ends on
// the theme it began for. The files written are read back by GDAL's ogrinfo.
#include <QFile>
#include <QTimer>

#include "attributes/ui/subf7.h"
#include "editing/workcopy.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "selection/sellayer.h"
#include "shpwrite/ogrcheck.h"
#include "support/winsys.h"

using namespace mapviewtest;
using vtest::eventLoopTurns;

namespace {

class InputWaitsTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        stations = viewOfFiveStations();
        w = &window(1);
    }
    int slotOf(const QString& name) { return themes::findTheme(m1(), 1, name); }
    ThemeRecord& theme(const QString& name) { return m1().ThemeTable(slotOf(name), 1); }
    QString currentName() { return m1().ThemeTable(m1().CurTheme(1) - 1, 1).ThemeName; }

    // A click on a theme's node in the tree, queued as the display queues it.
    void queueNodeClick(const QString& name) {
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(slotOf(name) + 2));
        ASSERT_NE(item, nullptr);
        vtest::queueClick(main->TreeView1->viewport(), main->TreeView1->visualItemRect(item).center());
    }
    // Runs `queue` once the map's track has ended, at the first turn of the event loop after it:
    // inside the procedure that went on from the track.
    void whenTrackEnds(std::function<void()> queue) {
        auto* timer = new QTimer(w->Map1);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, queue] {
            if (w->Map1->isTracking()) return;
            timer->stop();
            timer->deleteLater();
            queue();
        });
        timer->start();
    }
    // A drag on the map from one pixel to another, and a click on a theme's node queued at the first
    // turn of the event loop after the drag's track has ended.
    void dragThenPick(QPoint from, QPoint to, const QString& node) {
        pressOnMap(*w, from, [&] {
            moveOnMap(*w, to, Qt::LeftButton);
            whenTrackEnds([this, node] { queueNodeClick(node); });
            releaseOnMap(*w, to);
        });
    }
    void startInput(int button) {
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN1)(6).Tag(), "ON");
        QTest::mouseClick(&(*main->CMBTN3)(button), Qt::LeftButton);
    }
    QString workCopy(const QString& name) { return editing::workBase(ctx(), theme(name)) + ".shp"; }

    MAPF* w = nullptr;
    QString stations;
};

// The condition search opened for 駅2 searches it while 駅 is current, and a click on the theme
// toolbar's delete comes meanwhile: the search ends on 駅2, and the delete then takes 駅, the theme
// current when the user clicked.
TEST_F(InputWaitsTest, ADeleteClickedDuringASearchDeletesTheThemeCurrentThen) {
    showTheme(1, 1, "駅2", shapefile("駅2", {"POINT (5 55)", "POINT (15 55)", "POINT (25 55)", "POINT (35 55)", "POINT (45 55)"}), 0);
    main->LayLstDraw();
    main->ThemeTool_Click(8);  // the search, not modal, for 駅2
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    pickNode("駅");
    ASSERT_EQ(currentName(), "駅");

    vtest::queueClick(&(*main->CMBTN1)(1), (*main->CMBTN1)(1).rect().center());
    d->Text1->setText(QStringLiteral("NAME <> X"));
    d->Command3[0]->click();
    ASSERT_GE(slotOf("駅"), 0) << "the delete ran inside the search";
    EXPECT_EQ(theme("駅2").SelFlags, "11111");
    eventLoopTurns();
    EXPECT_LT(slotOf("駅"), 0);
    ASSERT_GE(slotOf("駅2"), 0);
    EXPECT_EQ(currentName(), "駅2");
    d->close();
}

// A rectangle selection on 駅, and a click on 駅2's node before its highlight is drawn: 駅's flags
// and its highlight agree (the points selected are the ones the map shows), 駅2's selection files
// are not written, and 駅2 is current afterwards.
TEST_F(InputWaitsTest, ATreeClickDuringASelectionLeavesItsThemesHighlightWhole) {
    showTheme(1, 1, "駅2", shapefile("駅2", {"POINT (5 55)", "POINT (15 55)"}), 0);
    main->LayLstDraw();
    pickNode("駅");
    for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
    ASSERT_EQ(m1().MapToolMode(1), 140);
    const QPoint from = pixelOf(*w, 17, 33), to = pixelOf(*w, 33, 17);
    dragThenPick(from, to, "駅2");
    EXPECT_EQ(currentName(), "駅") << "the click ran inside the selection";
    eventLoopTurns();
    EXPECT_EQ(currentName(), "駅2");
    const ThemeRecord& own = theme("駅");
    EXPECT_EQ(own.SelFlags, "01100");
    EXPECT_TRUE(layerNames(1).contains(own.SelLayer));
    const QString highlight = selection::SelLayerBase(ctx().programFolder, own) + ".shp";
    EXPECT_EQ(shpwtest::fieldValues(shpwtest::readsClean(highlight, 2), "NAME"), (QStringList{"N2", "N3"}));
    const QString others = selection::SelLayerBase(ctx().programFolder, theme("駅2"));
    EXPECT_FALSE(QFile::exists(others + ".dbf"));
    EXPECT_FALSE(QFile::exists(others + ".shp"));
}

// A circle drawn into polygon theme 区画 under edit, and a click on 駅's node while the circle is
// being written: the circle goes into 区画's working copy with its three features, and 駅 gets no
// working copy.
TEST_F(InputWaitsTest, ATreeClickDuringCircleInputLeavesTheCircleInItsTheme) {
    showTheme(1, 1, "区画",
              shapefile("区画", {"POLYGON ((1 1,9 1,9 9,1 9,1 1))", "POLYGON ((11 1,19 1,19 9,11 9,11 1))",
                                "POLYGON ((21 1,29 1,29 9,21 9,21 1))"}),
              2);
    main->LayLstDraw();
    startInput(2);
    ASSERT_EQ(m1().MapEditMode(1), 5);
    const QPoint centre = pixelOf(*w, 40, 20), rim = pixelOf(*w, 45, 20);
    dragThenPick(centre, rim, "駅");
    eventLoopTurns();
    EXPECT_EQ(currentName(), "駅");
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(workCopy("区画"), 4));
    ASSERT_EQ(g.size(), 4);
    EXPECT_TRUE(g.back().startsWith("POLYGON ((")) << g.back().toStdString();
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/駅.shp")));
    EXPECT_EQ(theme("駅").FilePath, stations);
}

// Line input on 道路; the line's first point is clicked, then 駅's node: the click ends the line as
// Esc does, and picks 駅 once the input is over. No file of 駅 is written, and 道路's working copy
// keeps its one line.
TEST_F(InputWaitsTest, ATreeClickDuringALineTrackEndsTheLineAndPicksAfterIt) {
    showTheme(1, 1, "道路", shapefile("道路", {"LINESTRING (5 50,15 50)"}), 1);
    main->LayLstDraw();
    startInput(0);
    ASSERT_EQ(m1().MapEditMode(1), 2);
    const QPoint a = pixelOf(*w, 20, 40), b = pixelOf(*w, 40, 45);
    bool clickedDuringTrack = false;
    pressOnMap(*w, a, [&] {
        releaseOnMap(*w, a);
        queueNodeClick("駅");
        // The rest of the line comes once the click has had its turn.
        QTimer::singleShot(0, w, [&] {
            clickedDuringTrack = true;
            if (!w->Map1->isTracking()) return;
            moveOnMap(*w, b);
            QTest::mousePress(w->Map1, Qt::LeftButton, {}, b);
            releaseOnMap(*w, b);
            QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(b), w->Map1->mapToGlobal(QPointF(b)), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w->Map1, &dbl);
            releaseOnMap(*w, b);
        });
    });
    EXPECT_EQ(currentName(), "道路") << "the click ran inside the input";
    eventLoopTurns();
    ASSERT_TRUE(clickedDuringTrack);
    EXPECT_FALSE(w->Map1->isTracking());
    EXPECT_EQ(currentName(), "駅");
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/駅.shp")));
    EXPECT_EQ(theme("駅").FilePath, stations);
    const QStringList g = shpwtest::geometries(shpwtest::readsClean(workCopy("道路"), 1));
    EXPECT_EQ(g, QStringList{"LINESTRING (5 50,15 50)"});
}

// A theme's node picked in the tree while a click on another view's tab is queued: the pick ends on
// the view it was made in (the theme is current there and its sheet shown), and the tab click then
// makes the other view active.
TEST_F(InputWaitsTest, ATabClickDuringATreePickWaitsForThePick) {
    showTheme(1, 1, "駅2", shapefile("駅2", {"POINT (5 55)"}), 0);
    main->LayLstDraw();
    addView();
    QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(0).center());
    ASSERT_EQ(main->ActiveView(), 1);
    pickNode("駅2");
    ASSERT_EQ(currentName(), "駅2");

    vtest::queueClick(main->SSTab1, main->SSTab1->tabRect(1).center());
    pickNode("駅");
    EXPECT_EQ(main->ActiveView(), 1) << "the tab click ran inside the pick";
    EXPECT_EQ(currentName(), "駅");
    EXPECT_EQ(main->SheetName, "駅");
    eventLoopTurns();
    EXPECT_EQ(main->ActiveView(), 2);
    EXPECT_EQ(m1().CurTheme(1), slotOf("駅") + 1);
}

// Rectangle input on 区画, and the theme deleted before the rectangle is done (by the program, as no
// click of the user's reaches the windows meanwhile): the input says so and writes nothing, neither
// into 区画's files nor into those of 駅, now current.
TEST_F(InputWaitsTest, AShapeWhoseThemeIsGoneByTheEndOfItsTrackIsNotWritten) {
    const QString parcels = shapefile("区画", {"POLYGON ((1 1,9 1,9 9,1 9,1 1))"});
    showTheme(1, 1, "区画", parcels, 2);
    main->LayLstDraw();
    startInput(1);
    ASSERT_EQ(m1().MapEditMode(1), 4);
    QFile file(parcels);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QPoint from = pixelOf(*w, 30, 30), to = pixelOf(*w, 40, 20);
    pressOnMap(*w, from, [&] {
        moveOnMap(*w, to, Qt::LeftButton);
        dialogs().answerMsgBox(ui::vbNo);  // the edit is not saved
        main->ThemeTool_Click(1);
        dialogs().answerMsgBox(ui::vbOK);
        releaseOnMap(*w, to);
    });
    eventLoopTurns();
    ASSERT_LT(slotOf("区画"), 0);
    EXPECT_EQ(dialogs().messages().last(), "図形を入力していたテーマがビューにありません、図形は書き込まれません");
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/駅.shp")));
    EXPECT_EQ(theme("駅").FilePath, stations);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

}  // namespace
