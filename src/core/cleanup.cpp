#include "core/cleanup.h"

#include "core/appcontext.h"
#include "core/madefiles.h"
#include "core/programfolder.h"
#include "core/selfiles.h"
#include "core/settings.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace core {
namespace {

// A real folder, not a link to one.
bool isRealFolder(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(path);
    return !st.link && st.kind == vb::Io::Kind::Folder;
}

// Removes one entry without following it: a file or a link is unlinked, a real folder is removed
// with its tree (links inside it are removed as links).
bool removeEntry(vb::Io& io, const QString& path) {
    if (isRealFolder(io, path)) return io.removeTree(path);
    return io.remove(path);
}

// The base names in the program folder and in its folder "temp" that the sweep spares: themeFiles
// and every file a theme had there in the run (ThemeFilesIn).
QStringList sparedIn(AppContext& cx, const QString& folder, const QStringList& themeFiles) {
    QStringList spared = ThemeFilesIn(cx.m1, cx.io, folder);
    for (const QString& name : themeFiles)
        if (!spared.contains(name, Qt::CaseInsensitive)) spared << name;
    return spared;
}

}  // namespace

bool Delete_SelFiles(AppContext& cx, const QStringList& themeFiles) {
    const QStringList inProgramFolder = sparedIn(cx, cx.programFolder, themeFiles);
    const QStringList inTemp = sparedIn(cx, cx.path(QStringLiteral("temp")), {});
    const QString workFolder = QString::fromUtf16(WorkFolderName) + u'/';
    return DeleteMade(cx.m1, cx.io, cx.programFolder, [&](const QString& name) {
        if (name.startsWith(workFolder, Qt::CaseInsensitive)) return false;
        const qsizetype slash = name.indexOf(u'/');
        const QString file = name.mid(slash + 1);
        // The program's names hold no "." but the one before the extension.
        return (slash < 0 ? inProgramFolder : inTemp).contains(file.left(file.indexOf(u'.')), Qt::CaseInsensitive);
    });
}

bool TEMPDEL(AppContext& cx) {
    // A SPTEMP made after the start that another run took first is that run's to empty.
    if (!cx.folder.holdWorkFolder().isEmpty()) return true;
    bool ok = true;
    const QString sptemp = cx.io.resolve(cx.folder.workFolder());
    if (isRealFolder(cx.io, sptemp)) {
        // The lock file of the run's hold stays: removed, it would let a start on another machine
        // (which does not see the lock of the folder itself) lock a fresh one and run beside.
        const QString list = QString::fromUtf16(MadeListName), lock = QString::fromUtf16(LockFileName);
        for (const QString& name : cx.io.list(sptemp))
            if (name.compare(list, Qt::CaseInsensitive) != 0 && name.compare(lock, Qt::CaseInsensitive) != 0)
                ok = removeEntry(cx.io, vb::joinPath(sptemp, name)) && ok;
    }
    return ok;
}

bool Main_Unload_Files(AppContext& cx, const QStringList& themeFiles) {
    bool ok = true;
    try {
        ok = Delete_SelFiles(cx, themeFiles) && ok;
        ok = TEMPDEL(cx) && ok;
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Main_Unload");
        ok = false;
    }
    try {
        Write_Settings(cx);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Main_Unload");
        ok = false;
    }
    return ok;
}

}  // namespace core
