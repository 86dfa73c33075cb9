#include "support/app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

namespace vtest {

namespace {

std::unique_ptr<QApplication>& ownedApp() {
    static std::unique_ptr<QApplication> app;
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

QApplication& ensureApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "velms_test";
    static char* argv[] = {name, nullptr};
    ownedApp() = std::make_unique<QApplication>(argc, argv);
    return *ownedApp();
}

}  // namespace vtest
