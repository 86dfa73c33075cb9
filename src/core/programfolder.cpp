#include "core/programfolder.h"

#include <QLockFile>
#include <cerrno>

#include "core/madefiles.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {

ProgramFolder::ProgramFolder(QString path, vb::Io& io) : path_(std::move(path)), io_(io) {}

ProgramFolder::~ProgramFolder() = default;

QString ProgramFolder::take() {
    if (held()) return {};
    const QString folder = vb::displayPath(path_);
    const auto unusable = [&](int cause) {
        return QStringLiteral("VelmsLt のフォルダを使えません：%1\n%2").arg(folder, vb::osCauseText(cause));
    };
    const vb::Io::Stat what = io_.stat(path_);
    if (what.kind != vb::Io::Kind::Folder || !what.version.known()) return unusable(ENOENT);
    // The lock is named by what the folder is: every path to it (a link, "..", a bind mount) finds
    // the one lock, and a copy of the folder, which is another folder, takes a lock of its own even
    // where the copy carries the lock file of a run that held the original.
    auto lock = std::make_unique<QLockFile>(
        file(QStringLiteral("%1-%2-%3.lock")
                 .arg(QString::fromUtf16(LockFileName))
                 .arg(what.version.device)
                 .arg(what.version.inode)));
    // Only a lock whose process is gone is another run's that ended, never a lock by its age: a run
    // holds its folder as long as it runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        return {};
    }
    if (lock->error() == QLockFile::LockFailedError)
        return QStringLiteral("このフォルダの VelmsLt は既に実行中です：\n%1\n実行中の VelmsLt をお使いください。").arg(folder);
    return unusable(lock->error() == QLockFile::PermissionError ? EACCES : EIO);
}

bool ProgramFolder::held() const { return lock_ && lock_->isLocked(); }

QString ProgramFolder::file(const QString& name) const { return vb::joinPath(path_, name); }

QString ProgramFolder::workFolder() const { return WorkFolder(path_); }

QString ProgramFolder::madeList() const { return MadeListPath(path_); }

QString ProgramFolder::journal() const { return file(QString::fromUtf16(JournalName)); }

bool ProgramFolder::inWorkFolder(const QString& path) const { return InWorkFolder(io_, path_, path); }

QString ProgramFolder::workFolderRefusal(const QString& path, WorkFolderUse use) const {
    return WorkFolderRefusal(io_, path_, path, use);
}

}  // namespace core
