#include "support/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Built twice: with VELMS_TEST_WIDGETS 1 for the test programs of windows, 0 for the headless ones.
#if VELMS_TEST_WIDGETS
#include "platform/ui/application.h"
#include "support/selectionstate.h"

namespace {

// The window tests' application: the program's own, which runs its steps once each procedure is
// over; the selection state is checked after them.
class TestApplication : public ui::Application {
public:
    using ui::Application::Application;

protected:
    void procedureEnded(QObject* receiver, int eventType) override {
        ui::Application::procedureEnded(receiver, eventType);
        vtest::checkSelectionStateAfter(receiver, eventType);
    }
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

#if VELMS_TEST_WIDGETS
void procedureOver() {
    ui::wakeForProcedureEnd();
    QCoreApplication::processEvents();
}
#endif

}  // namespace vtest
