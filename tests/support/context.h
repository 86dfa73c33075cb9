#pragma once
// Test fixtures: a program folder laid out as the build lays out the real one, on the disk or in an
// in-memory file system, and an application context on it whose dialogs are scripted. The context is
// strict: a dialog that no test scripted fails the running test at once; answers that nobody used
// fail it at the end.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/appcontext.h"
#include "core/selflags.h"
#include "platform/dialogs/scripted.h"
#include "platform/vb/io.h"
#include "support/qtprint.h"

namespace vtest {

// The name of a test's program folder unless the test names it.
inline const QString DefaultFolderName = QStringLiteral("VelmsLt");

// A temporary folder holding a program folder of the given name: the four template shapefiles
// (TEMPPNT, TEMPLIN, TEMPPOL, TEMPPOL2 with .shp, .shx and .dbf), copied from the build, and the
// empty folders SPTEMP and temp. Everything goes when the object goes.
class TempProgramFolder {
public:
    explicit TempProgramFolder(const QString& name = DefaultFolderName);
    // The program folder.
    const QString& path() const { return path_; }
    // The temporary folder around it: room for files that lie outside the program folder.
    QString root() const { return dir_.path(); }

    // Where the templates are copied from: the built program folder when it holds them, else the
    // source tree's assets.
    static QString templateSource();

private:
    QTemporaryDir dir_;
    QString path_;
};

// Lays out a program folder in an in-memory file system: the templates (read from templateSource())
// and the folders SPTEMP and temp.
void layOutProgramFolder(vb::MemoryIo& io, const QString& path);

// An application context on a program folder with scripted dialogs.
class TestContext {
public:
    // On the disk, in a fresh temporary folder. folderName is the program folder's own name.
    explicit TestContext(const QString& folderName = DefaultFolderName);
    // In memory: the program folder is laid out in io under a path that names nothing on the disk.
    explicit TestContext(vb::MemoryIo& io, const QString& folderName = DefaultFolderName);
    // On the disk as above, reached through io, an Io that passes to the disk (a test's failing
    // wrapper). io must outlive the context.
    explicit TestContext(vb::ForwardingIo& io, const QString& folderName = DefaultFolderName);
    ~TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    AppContext& context() { return *context_; }
    ui::ScriptedDialogs& dialogs() { return *dialogs_; }
    VELMM1& m1() { return context_->m1; }

    // The program folder, and the folder around it (the test's own, outside the program folder).
    const QString& path() const { return path_; }
    const QString& root() const { return root_; }
    // A path inside the program folder ("SPTEMP/x.shp").
    QString file(const QString& relative) const;
    // Files of the program folder, through the context's Io. Writing makes missing folders on the way,
    // and writes as the program writes: a file under a name the program noted, or in SPTEMP, is the
    // program's own then (core/madefiles.h); another program's file is written past that Io. Reading
    // a file that is not there gives no bytes.
    void writeFile(const QString& relative, const QByteArray& bytes);
    QByteArray readFile(const QString& relative);
    bool exists(const QString& relative);

private:
    void build(vb::Io& io);

    std::unique_ptr<TempProgramFolder> folder_;  // on the disk only
    QString path_, root_;
    std::shared_ptr<ui::ScriptedDialogs> dialogs_;
    std::unique_ptr<AppContext> context_;
};

// The application contexts of the tests now running (for checks that look at every one).
const std::vector<AppContext*>& liveContexts();

// The gtest fixture around a TestContext on the disk.
class ContextTest : public ::testing::Test {
protected:
    ContextTest() = default;
    // The context on the disk through a wrapper of it (see TestContext).
    explicit ContextTest(vb::ForwardingIo& io) : tc(io) {}

    AppContext& ctx() { return tc.context(); }
    ui::ScriptedDialogs& dialogs() { return tc.dialogs(); }
    // The theme's flags set as a selection sets them, found in the version of its files as they are
    // now (core::setSelFlags). Flags set without a version number no files.
    void setFlags(ThemeRecord& t, const QString& flags) {
        core::setSelFlags(t, flags, core::themeFilesVersion(ctx().io, ctx().programFolder, t));
    }

    TestContext tc;
};

}  // namespace vtest
