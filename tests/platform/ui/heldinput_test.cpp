// The user's input and the procedures that let events run: a click or a window's close that the
// window system delivers while a procedure yields or tracks on a map waits until the procedure has
// returned to the event loop, and then runs at once. Also run on a virtual X display (the X11 platform keeps held input where only a woken
// event loop looks for it again).
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "support/winsys.h"

namespace {

// Runs the event loop until `done` holds, for three seconds at most; returns whether it holds.
bool loopUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

TEST(HeldInput, AClickDuringAYieldRunsOnceTheProcedureHasReturned) {
    QWidget window;
    window.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("削除"), &window);
    button->setGeometry(20, 20, 120, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0, clicksInside = -1;
    bool yieldingThen = false;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++clicks;
        yieldingThen = vb::yielding();
    });

    // The procedure: it yields twice, and the click comes meanwhile.
    auto procedure = [&] {
        vtest::queueClick(button, button->rect().center());
        vb::doEvents();
        vb::doEvents();
        clicksInside = clicks;
    };
    procedure();
    EXPECT_EQ(clicksInside, 0) << "the click ran inside the procedure";

    // Back in the event loop the click runs, without any further event of the display.
    QEventLoop loop;
    QObject::connect(button, &QPushButton::clicked, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    if (clicks == 0) loop.exec();
    EXPECT_EQ(clicks, 1) << "on " << QGuiApplication::platformName().toStdString();
    EXPECT_FALSE(yieldingThen);
}

// A window that the user closes through the window system while a procedure yields stays open until
// the procedure has returned to the event loop, and then closes at once.
TEST(HeldInput, AWindowClosedDuringAYieldClosesOnceTheProcedureHasReturned) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindowSystemInterface::handleCloseEvent(window.windowHandle());
    vb::doEvents();
    vb::doEvents();
    EXPECT_TRUE(window.isVisible()) << "the window closed inside the procedure";
    EXPECT_TRUE(loopUntil([&] { return !window.isVisible(); }))
        << "on " << QGuiApplication::platformName().toStdString();
}

// A window whose map tracks a line in a procedure that yields after the track, and what the user
// does through the window system while the track waits: closes the window, or right-presses the
// title bar of another sub-window of its work area (which opens that sub-window's system menu).
// Either ends the track; the close and the menu wait until the procedure has returned to the event
// loop, and then come at once, without any further event of the display.
TEST(HeldInput, ACloseOrASystemMenuDuringATrackComesOnceTheProcedureHasReturned) {
    struct Desk {
        QWidget window;
        QMdiArea* area = new QMdiArea(&window);
        gis::MapControl* map = new gis::MapControl;
        QMdiSubWindow* mapWindow = area->addSubWindow(map);
        QMdiSubWindow* other = area->addSubWindow(new QWidget);
        int menus = 0;
    };
    struct Case {
        const char* name;
        std::function<void(Desk&)> act;
        std::function<bool(Desk&)> done;
    };
    const Case cases[] = {
        {"close", [](Desk& d) { QWindowSystemInterface::handleCloseEvent(d.window.windowHandle()); },
         [](Desk& d) { return !d.window.isVisible(); }},
        {"title bar right press",
         [](Desk& d) {
             vtest::queueClick(d.other, QPoint(d.other->width() / 2, d.other->contentsRect().top() / 2), Qt::RightButton);
         },
         [](Desk& d) { return d.menus > 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.window.resize(600, 300);
        d.area->resize(600, 300);
        d.mapWindow->setGeometry(0, 0, 300, 300);
        d.other->setGeometry(300, 0, 300, 300);
        d.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.window));
        // The system menu is looked at while it is up, and put away.
        bool inProcedure = false, menuInside = false;
        QTimer menuWatch;
        QObject::connect(&menuWatch, &QTimer::timeout, [&] {
            QMenu* menu = d.other->systemMenu();
            if (!menu || !menu->isVisible()) return;
            ++d.menus;
            menuInside = menuInside || inProcedure;
            menu->hide();
        });
        menuWatch.start(5);

        int error = 0;
        bool doneInside = true;
        QObject::connect(d.map, &gis::MapControl::MouseDown, [&](int, int, float, float) {
            inProcedure = true;
            QTimer::singleShot(0, [&] {
                c.act(d);
                QCoreApplication::processEvents();
                // Runs here only when what the user did left the track waiting.
                QTimer::singleShot(0, [&] {
                    if (d.map->isTracking()) QTest::keyClick(d.map, Qt::Key_Escape);
                });
            });
            try {
                d.map->TrackLine();
            } catch (const vb::Error& e) {
                error = e.Number();
            }
            // The procedure goes on, yielding, once the track is over.
            vb::doEvents();
            vb::doEvents();
            doneInside = c.done(d);
            inProcedure = false;
        });
        QTest::mousePress(d.map, Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_EQ(error, vb::err::TrackCanceled);
        EXPECT_FALSE(doneInside) << "it came inside the procedure";
        EXPECT_FALSE(menuInside);
        EXPECT_TRUE(loopUntil([&] { return c.done(d); })) << "on " << QGuiApplication::platformName().toStdString();
    }
}

}  // namespace
