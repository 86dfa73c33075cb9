// A lock file is a plain file of its own: whatever else stands under its name is neither locked, nor
// removed, nor waited on.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/vb/folderlock.h"
#include "platform/vb/io.h"
#include "support/lockname.h"

namespace {

// A FIFO, a symbolic link (to a file, or leading nowhere), a folder or a socket under a lock file's
// name: the hold of it (Io::hold, which goes with the file it made while that is empty) and the hold
// of a folder whose lock file it is (FolderLock) are refused with the system's cause for what stands
// there, naming it, and it stays as it was. Before, a FIFO was held and then removed, and one the
// account may not write was opened as it can be read, which waited for a writer for ever.
TEST(LockFile, ANameHoldingNoPlainFileIsNeitherLockedNorRemovedNorWaitedOn) {
    for (const vtest::LockNameForm& form : vtest::lockNameForms()) {
        SCOPED_TRACE(form.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
        const QString path = dir.filePath(QStringLiteral("pts.~vlk"));
        ASSERT_TRUE(vtest::makeLockName(form, path));
        const QString before = vtest::lockNameNow(path);

        const QString held = vtest::inOwnProcess(
            [&] {
                errno = 0;
                const std::unique_ptr<vb::Io::Hold> hold = vb::Io::disk().hold(path);
                return hold ? QStringLiteral("held") : QStringLiteral("refused: %1").arg(errno);
            },
            form.anotherAccount);
        EXPECT_EQ(held, QStringLiteral("refused: %1").arg(form.cause));
        EXPECT_EQ(vtest::lockNameNow(path), before);

        const QString folder = vtest::inOwnProcess(
            [&] {
                vb::FolderLock lock;
                const vb::FolderLock::Outcome outcome = lock.take(dir.path(), QStringLiteral("pts.~vlk"));
                return QStringLiteral("%1 %2 %3").arg(int(outcome)).arg(lock.cause()).arg(lock.failedPath());
            },
            form.anotherAccount);
        EXPECT_EQ(folder, QStringLiteral("%1 %2 %3").arg(int(vb::FolderLock::Outcome::Failed)).arg(form.cause).arg(path));
        EXPECT_EQ(vtest::lockNameNow(path), before);
    }
}

}  // namespace
