// The user's input and the procedures that let events run: a click that the window system delivers
// while a procedure yields waits until the procedure has returned to the event loop, and then runs
// at once. Also run on a virtual X display (the X11 platform keeps held input where only a woken
// event loop looks for it again).
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/vb/screen.h"
#include "support/winsys.h"

namespace {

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

}  // namespace
