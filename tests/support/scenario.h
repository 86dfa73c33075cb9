// Pictures for the virtual-display scenario run (scripts/scenario.sh). Tests of windows include this;
// a test named *Scenario* drives the program as a user would and leaves a picture at each step:
//   VELMS_SCENARIO=/out/dir test_<folder>_ui --gtest_filter='*Scenario*'
// Without VELMS_SCENARIO a scenario test skips (it shows, it does not check what other tests check).
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace vtest {

// The folder the pictures go to; empty when no scenario run was asked for.
inline QString scenarioFolder() { return QString::fromLocal8Bit(qgetenv("VELMS_SCENARIO")); }

// Saves a picture of `w` as <folder>/<name>.png; the name says the step ("10-themes-tree").
inline void scenarioShot(QWidget& w, const QString& name) {
    const QString folder = scenarioFolder();
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QString file = folder + "/" + name + ".png";
    EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
}

}  // namespace vtest

// The first line of a scenario test.
#define VTEST_SCENARIO_ONLY()                                                                   \
    do {                                                                                         \
        if (vtest::scenarioFolder().isEmpty()) GTEST_SKIP() << "set VELMS_SCENARIO to a folder"; \
    } while (false)
