// The program's application object: which events the event loop delivers end a procedure, and so
// run the steps at its end. The user's input does, and so do the program's timers and queued calls;
// Qt's own animation timer, which a style starts on hover, does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

#include "platform/ui/application.h"
#include "support/app.h"

namespace {

// A widget that starts an animation on every mouse move, as a style animates what the mouse is over.
class Hovered : public QWidget {
protected:
    void mouseMoveEvent(QMouseEvent*) override {
        auto* a = new QVariantAnimation(this);
        a->setStartValue(0);
        a->setEndValue(1);
        a->setDuration(1000);
        a->start(QAbstractAnimation::DeleteWhenStopped);
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::ensureApp();
        window.setMouseTracking(true);
        window.resize(200, 200);
        window.show();
        QApplication::processEvents();
    }
    // Lets the event loop run until `done` holds (or a few seconds passed).
    static void until(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    Hovered window;
    int ends = 0;
    ui::AtProcedureEnd counted{[this] { ++ends; }};
};

// Each move, delivered as the window system delivers it and taken by a turn of the event loop, is
// one procedure: the queued restart of Qt's animation timer that the move leaves is none.
TEST_F(ApplicationTest, AMouseMoveEndsOneProcedure) {
    const auto moveTo = [&](QPointF p) {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window.windowHandle(), p, window.mapToGlobal(p), Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
        ends = 0;
        QCoreApplication::processEvents();
    };
    moveTo({40, 40});  // the mouse enters
    for (int i = 0; i < 10; ++i) {
        moveTo({50.0 + (i % 2) * 7, 50.0 + (i % 3) * 5});
        EXPECT_EQ(ends, 1) << "move " << i;
    }
}

// The program's own timers and queued calls each end a procedure, wherever they stand.
TEST_F(ApplicationTest, TheProgramsTimersAndQueuedCallsEndAProcedure) {
    bool ran = false;
    const auto done = [&ran] { ran = true; };
    QTimer owned(&window), free;
    for (QTimer* t : {&owned, &free}) {
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, done);
    }
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"wakeForProcedureEnd", [&] {
             ui::wakeForProcedureEnd();
             ran = true;
         }},
        {"a timer of a window", [&] { owned.start(0); }},
        {"a timer of its own", [&] { free.start(1); }},
        {"a zero-delay single shot to a window", [&] { QTimer::singleShot(0, &window, done); }},
        {"a zero-delay single shot without a receiver", [&] { QTimer::singleShot(0, done); }},
        {"a delayed single shot", [&] { QTimer::singleShot(5, &window, done); }},
        {"a queued call to a window", [&] { QMetaObject::invokeMethod(&window, done, Qt::QueuedConnection); }},
    };
    for (const auto& [what, post] : cases) {
        SCOPED_TRACE(what);
        ran = false;
        ends = 0;
        post();
        until([&] { return ran && ends > 0; });
        EXPECT_TRUE(ran);
        EXPECT_EQ(ends, 1);
    }
}

}  // namespace
