#include "core/programfolder.h"

#include "core/madefiles.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {
namespace {

// What the user is told when the folder could not be held; empty when it is.
QString refusal(vb::FolderLock::Outcome outcome, const vb::FolderLock& lock, const QString& folder) {
    switch (outcome) {
    case vb::FolderLock::Outcome::Held: break;
    case vb::FolderLock::Outcome::Taken:
        return QStringLiteral("このフォルダの VelmsLt は既に実行中です：\n%1\n実行中の VelmsLt をお使いください。")
            .arg(vb::displayPath(folder));
    case vb::FolderLock::Outcome::Failed:
        return QStringLiteral("VelmsLt のフォルダを使えません：%1\n%2")
            .arg(vb::displayPath(lock.failedPath()), vb::osCauseText(lock.cause()));
    }
    return {};
}

}  // namespace

ProgramFolder::ProgramFolder(QString path, vb::Io& io) : path_(std::move(path)), io_(io) {}

ProgramFolder::~ProgramFolder() = default;

QString ProgramFolder::take() {
    if (held()) return {};
    vb::FolderLock program, work;
    if (QString refused = refusal(program.take(path_, QString::fromUtf16(LockFileName)), program, path_); !refused.isEmpty())
        return refused;
    if (QString refused = takeWorkFolder(work); !refused.isEmpty()) return refused;
    programLock_ = std::move(program);
    workLock_ = std::move(work);
    return {};
}

QString ProgramFolder::holdWorkFolder() {
    if (!held() || workLock_.held()) return {};
    return takeWorkFolder(workLock_);
}

QString ProgramFolder::takeWorkFolder(vb::FolderLock& work) {
    // The working folder as the exit empties it; not where SPTEMP is the program folder itself (a
    // second lock of one folder would find the first), nor where there is no folder to empty (yet).
    const QString workFolder = io_.resolve(this->workFolder());
    const vb::Io::Stat st = io_.stat(workFolder);
    if (st.kind != vb::Io::Kind::Folder || st.version.sameFile(io_.stat(path_).version)) return {};
    return refusal(work.take(workFolder, QString::fromUtf16(LockFileName)), work, workFolder);
}

bool ProgramFolder::held() const { return programLock_.held(); }

QString ProgramFolder::file(const QString& name) const { return vb::joinPath(path_, name); }

QString ProgramFolder::workFolder() const { return WorkFolder(path_); }

QString ProgramFolder::madeList() const { return MadeListPath(path_); }

QString ProgramFolder::journal() const { return file(QString::fromUtf16(JournalName)); }

bool ProgramFolder::inWorkFolder(const QString& path) const { return InWorkFolder(io_, path_, path); }

QString ProgramFolder::workFolderRefusal(const QString& path, WorkFolderUse use) const {
    return WorkFolderRefusal(io_, path_, path, use);
}

}  // namespace core
