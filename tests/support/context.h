#pragma once
// Test fixtures: a temporary program folder laid out as the build lays out the real one, and an
// application context on it whose dialogs are scripted.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/appcontext.h"
#include "platform/dialogs/scripted.h"

namespace vtest {

// A temporary program folder with the four template shapefiles (TEMPPNT, TEMPLIN, TEMPPOL, TEMPPOL2
// with .shp, .shx and .dbf) and the empty folders SPTEMP and temp. It goes when the object goes.
class TempProgramFolder {
public:
    TempProgramFolder();
    const QString& path() const { return path_; }
    // A path inside the folder ("SPTEMP/x.shp").
    QString file(const QString& name) const;

    // Where the templates are copied from: the built program folder when it holds them, else the
    // source tree's assets.
    static QString templateSource();

private:
    QTemporaryDir dir_;
    QString path_;
};

// An application context on a temporary program folder with scripted dialogs. A dialog that no
// test scripted fails the running test; at the end, answers that nobody used fail it too.
class TestContext {
public:
    explicit TestContext(vb::Io& io = vb::Io::disk());
    ~TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    AppContext& context() { return *context_; }
    ui::ScriptedDialogs& dialogs() { return *dialogs_; }
    TempProgramFolder& folder() { return folder_; }
    VELMM1& m1() { return context_->m1; }

private:
    TempProgramFolder folder_;
    std::shared_ptr<ui::ScriptedDialogs> dialogs_;
    std::unique_ptr<AppContext> context_;
};

// The gtest fixture around a TestContext.
class ContextTest : public ::testing::Test {
protected:
    AppContext& ctx() { return test_.context(); }
    ui::ScriptedDialogs& dialogs() { return test_.dialogs(); }
    TempProgramFolder& folder() { return test_.folder(); }

private:
    TestContext test_;
};

}  // namespace vtest
