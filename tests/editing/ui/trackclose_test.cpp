// Windows closed while a line is drawn on a view's map: the main window closed through the window
// system, and a view's window closed through the system menu that a right press on its title bar
// opens. Either ends the line as Esc does and waits until the input is over; then the close runs
// with its usual question, and the view's system menu opens, for another view or for the one drawn
// on.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "editing/workcopy.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"
#include "support/winsys.h"

using namespace mapviewtest;
using vtest::eventLoopTurns;

namespace {

const char* const kQuestion = "編集中のテーマがあります、編集内容を保存しますか。:道路";

class TrackCloseTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        viewOfFiveStations();
        showTheme(1, 1, "道路", shapefile("道路", {"LINESTRING (5 50,15 50)"}), 1);
        main->LayLstDraw();
    }
    // Line input on 道路 in view 1, through the edit toolbar.
    void startLineInput() {
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
        ASSERT_EQ(m1().MapEditMode(1), 2);
    }
    // A line begun on view 1's map; `during` runs inside its track once the first point is put, with
    // the input that it queues delivered. A track still waiting then is ended with Esc.
    void lineWith(const std::function<void()>& during) {
        MAPF& w = window(1);
        const QPoint a = pixelOf(w, 20, 40);
        pressOnMap(w, a, [&] {
            releaseOnMap(w, a);
            during();
            QApplication::processEvents();
            QTimer::singleShot(0, w.Map1, [this, map = w.Map1] {
                if (!map->isTracking()) return;
                leftWaiting = true;
                QTest::keyClick(map, Qt::Key_Escape);
            });
        });
    }
    QStringList roadLines() {
        const ThemeRecord& t = m1().ThemeTable(themes::findTheme(m1(), 1, "道路"), 1);
        return shpwtest::geometries(shpwtest::readsClean(editing::workBase(ctx(), t) + ".shp", 1));
    }
    bool leftWaiting = false;
};

struct QuitCase {
    const char* name;
    int answer;
    bool closes;
};

class QuitDuringALineTest : public TrackCloseTest, public ::testing::WithParamInterface<QuitCase> {};

// The main window closed through the window system while the line waits for its next point.
TEST_P(QuitDuringALineTest, EndsTheLineAndAsksOnceTheInputIsOver) {
    const QuitCase c = GetParam();
    startLineInput();
    dialogs().answerMsgBox(c.answer);
    bool openInside = false;
    size_t askedInside = 0;
    lineWith([&] {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(main->windowHandle());
        openInside = main->isVisible();
        askedInside = dialogs().shown().size();
    });
    EXPECT_FALSE(leftWaiting) << "the close did not end the line";
    EXPECT_TRUE(openInside);
    EXPECT_EQ(askedInside, 0u);
    EXPECT_TRUE(main->isVisible()) << "the main window closed inside the input";
    EXPECT_TRUE(dialogs().shown().empty()) << "asked inside the input";
    EXPECT_EQ(roadLines(), QStringList{"LINESTRING (5 50,15 50)"});

    eventLoopTurns();
    ASSERT_EQ(dialogs().shown().size(), 1u) << "the close was lost";
    EXPECT_EQ(dialogs().shown().at(0).message.text, kQuestion);
    EXPECT_EQ(main->isVisible(), !c.closes);
    if (!c.closes) {
        EXPECT_EQ(m1().ThemeTable(themes::findTheme(m1(), 1, "道路"), 1).EditState, 1);
        EXPECT_EQ(m1().MapEditMode(1), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitDuringALineTest,
                         ::testing::Values(QuitCase{"No", ui::vbNo, true}, QuitCase{"Cancel", ui::vbCancel, false}),
                         [](const ::testing::TestParamInfo<QuitCase>& p) { return std::string(p.param.name); });

struct TitleBarCase {
    const char* name;
    int view;   // whose title bar is right-pressed
    bool asks;  // its close asks about the edit of 道路
};

class TitleBarRightPressTest : public TrackCloseTest, public ::testing::WithParamInterface<TitleBarCase> {};

// Two views side by side, a line begun on view 1, and a right press on a view's title bar meanwhile;
// the Close of the system menu is chosen whenever the menu comes up.
TEST_P(TitleBarRightPressTest, OpensTheSystemMenuOnceTheInputIsOver) {
    const TitleBarCase c = GetParam();
    addView();
    main->MdiArea->tileSubWindows();
    QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(0).center());
    ASSERT_EQ(main->ActiveView(), 1);
    startLineInput();
    MAPF& pressed = window(c.view);
    const QString caption = pressed.Caption();
    QPointer<QMenu> menu = pressed.systemMenu();
    ASSERT_NE(menu, nullptr);
    const QPointer<gis::MapControl> drawnOn = window(1).Map1;
    int menus = 0;
    bool menuDuringInput = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!menu || !menu->isVisible()) return;
        ++menus;
        menuDuringInput = menuDuringInput || (drawnOn && drawnOn->isTracking());
        QAction* close = menu->actions().last();
        menu->hide();
        close->trigger();
    });
    watch.start(5);
    if (c.asks) dialogs().answerMsgBox(ui::vbNo);

    lineWith([&] {
        vtest::queueClick(&pressed, QPoint(pressed.width() / 2, pressed.contentsRect().top() / 2), Qt::RightButton);
    });
    EXPECT_FALSE(menuDuringInput) << "the system menu opened inside the input";
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(tabTexts().contains(caption)) << "the view was closed inside the input";
    EXPECT_TRUE(dialogs().shown().empty());
    EXPECT_EQ(roadLines(), QStringList{"LINESTRING (5 50,15 50)"}) << "the line was not ended";

    eventLoopTurns();
    watch.stop();
    EXPECT_EQ(menus, 1) << "the right press was lost";
    EXPECT_FALSE(tabTexts().contains(caption));
    EXPECT_EQ(tabTexts().size(), 1);
    if (c.asks) {
        ASSERT_EQ(dialogs().shown().size(), 1u);
        EXPECT_EQ(dialogs().shown().at(0).message.text, kQuestion);
    } else {
        EXPECT_TRUE(dialogs().shown().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Views, TitleBarRightPressTest,
                         ::testing::Values(TitleBarCase{"AnotherView", 2, false}, TitleBarCase{"TheViewDrawnOn", 1, true}),
                         [](const ::testing::TestParamInfo<TitleBarCase>& p) { return std::string(p.param.name); });

}  // namespace
