#include "core/cleanup.h"

#include <QRegularExpression>
#include <functional>

#include "core/appcontext.h"
#include "core/selfiles.h"
#include "core/settings.h"
#include "platform/dbf/tablefiles.h"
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

// Deletes the files of a real folder whose names `matches` (without regard to case).
bool removeMatching(vb::Io& io, const QString& folder, const std::function<bool(const QString&)>& matches) {
    const QString dir = io.resolve(folder);
    if (!isRealFolder(io, dir)) return true;
    bool ok = true;
    for (const QString& name : io.list(dir)) {
        if (!matches(name)) continue;
        const QString path = vb::joinPath(dir, name);
        if (isRealFolder(io, path)) continue;  // only files carry these names
        ok = removeEntry(io, path) && ok;
    }
    return ok;
}

bool removeFileNamed(AppContext& cx, const QString& name) {
    const QString path = cx.io.resolve(cx.path(name));
    const vb::Io::Stat st = cx.io.stat(path);
    if (!st.link && (st.kind == vb::Io::Kind::None || st.kind == vb::Io::Kind::Folder)) return true;
    return removeEntry(cx.io, path);
}

}  // namespace

namespace {

// The base names in the program folder and in its folder "temp" that the sweep spares: themeFiles
// and every file a theme had there in the run (ThemeFilesIn).
QStringList sparedIn(AppContext& cx, const QString& folder, const QStringList& themeFiles) {
    QStringList spared = ThemeFilesIn(cx.m1, folder);
    for (const QString& name : themeFiles)
        if (!spared.contains(name, Qt::CaseInsensitive)) spared << name;
    return spared;
}

}  // namespace

bool Delete_SelFiles(AppContext& cx, const QStringList& themeFiles) {
    static const QRegularExpression tmps(QStringLiteral("^(TMPS[0-9]+)\\.([^.]*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression chip(QStringLiteral("^(COL[0-9]+)\\.bmp$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList spared = sparedIn(cx, cx.programFolder, themeFiles);
    bool ok = removeMatching(cx.io, cx.programFolder, [&](const QString& name) {
        const QRegularExpressionMatch m = tmps.match(name);
        if (!m.hasMatch() || spared.contains(m.captured(1), Qt::CaseInsensitive)) return false;
        return SelLayerFiles(m.captured(1)).contains(name, Qt::CaseInsensitive) ||
               m.captured(2).compare(QLatin1String("gen"), Qt::CaseInsensitive) == 0;
    });
    const QString temp = cx.path(QStringLiteral("temp"));
    const QStringList sparedChips = sparedIn(cx, temp, {});
    ok = removeMatching(cx.io, temp, [&](const QString& name) {
        const QRegularExpressionMatch m = chip.match(name);
        return m.hasMatch() && !sparedChips.contains(m.captured(1), Qt::CaseInsensitive);
    }) && ok;
    return ok;
}

bool TEMPDEL(AppContext& cx, const QStringList& themeFiles) {
    bool ok = true;
    const QString sptemp = cx.io.resolve(cx.path(QStringLiteral("SPTEMP")));
    if (isRealFolder(cx.io, sptemp)) {
        for (const QString& name : cx.io.list(sptemp)) ok = removeEntry(cx.io, vb::joinPath(sptemp, name)) && ok;
    }
    const QStringList spared = sparedIn(cx, cx.programFolder, themeFiles);
    const QString copy = QString::fromUtf16(AttributeCopyName);
    if (!spared.contains(copy, Qt::CaseInsensitive)) ok = dbf::removeTable(cx.io, cx.path(copy + QStringLiteral(".dbf"))) && ok;
    if (!spared.contains(QStringLiteral("TEMPTXT"), Qt::CaseInsensitive))
        ok = removeFileNamed(cx, QStringLiteral("TEMPTXT.TXT")) && ok;
    return ok;
}

bool Main_Unload_Files(AppContext& cx, const QStringList& themeFiles) {
    bool ok = true;
    try {
        ok = Delete_SelFiles(cx, themeFiles) && ok;
        ok = TEMPDEL(cx, themeFiles) && ok;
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
