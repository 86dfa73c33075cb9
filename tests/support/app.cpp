#include "support/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Built twice: with VELMS_TEST_WIDGETS 1 for the test programs of windows, 0 for the headless ones.
#if VELMS_TEST_WIDGETS
#include <QApplication>
#include <QPointer>

#include "support/selectionstate.h"

namespace {

// Events that come from the event loop: the user's input (and a test's, which comes as the window
// system's), timers and queued calls. The others are sent by the code that runs.
// (A paint is the window system's too, but the code that runs asks for it with a repaint.)
bool fromTheLoop(const QEvent& e) {
    if (e.spontaneous()) return e.isInputEvent() || e.type() == QEvent::Close;
    return e.type() == QEvent::Timer || e.type() == QEvent::MetaCall;
}

// The window tests' application: once each event that the event loop delivers has been handled
// (the procedure it ran has returned), the selection state is checked.
class TestApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || !fromTheLoop(*event)) return QApplication::notify(receiver, event);
        const int type = event->type();
        const QPointer<QObject> to(receiver);
        ++depth_;
        bool done = false;
        try {
            done = QApplication::notify(receiver, event);
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        vtest::checkSelectionStateAfter(to.data(), type);
        return done;
    }

private:
    int depth_ = 0;
};

}  // namespace
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

namespace vtest {

namespace {

std::unique_ptr<TestApplication>& ownedApp() {
    static std::unique_ptr<TestApplication> app;
    return app;
}

// Creates the application before the first test and deletes it after the last, while gtest still
// runs, so no widget outlives it.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ensureApp(); }
    void TearDown() override { ownedApp().reset(); }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

QCoreApplication& ensureApp() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "velms_test";
    static char* argv[] = {name, nullptr};
    ownedApp() = std::make_unique<TestApplication>(argc, argv);
    return *ownedApp();
}

}  // namespace vtest
