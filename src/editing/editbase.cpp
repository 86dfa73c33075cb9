/*
 * Records and compares the version of a theme's .shp, .shx and .dbf. editBaseOf takes the chosen
 * base, each file's version and the folder's version, and noteEditFrom stores them in
 * ThemeRecord::EditFrom for isOwnBase, ownFilesOf and ownFilesAsEditBegan to read back. wroteOver
 * renews the note after the edit writes its own files, so later checks compare against what it
 * wrote.
 */
#include "editing/editbase.h"

#include "core/velmm1.h"
#include "editing/endedit.h"
#include "editing/save/agreed.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

// EditBase::files is filled and compared in this order, entry i belonging to kExts[i].
constexpr const char* kExts[] = {".shp", ".shx", ".dbf"};

}  // namespace

EditBase editBaseOf(vb::Io& io, const QString& shpPath) {
    EditBase from;
    from.base = chosenBase(shpPath, QStringLiteral(".shp"));
    for (size_t i = 0; i < from.files.size(); ++i) from.files[i] = versionOf(io, from.base + QLatin1String(kExts[i]));
    const vb::Io::Stat folder = io.stat(io.resolve(vb::folderOf(from.base)));
    // The folder's version is kept only when the resolved path is a folder; otherwise that field
    // keeps its default.
    if (folder.kind == vb::Io::Kind::Folder) from.folder = folder.version;
    return from;
}

void noteEditFrom(vb::Io& io, ThemeRecord& t, const QString& shpPath) { t.EditFrom = editBaseOf(io, shpPath); }

bool isOwnBase(vb::Io& io, const ThemeRecord& t, const QString& targetBase) {
    if (t.EditFrom.base.isEmpty()) return false;
    for (const char* ext : kExts)
        if (vb::sameFile(targetBase + QLatin1String(ext), t.EditFrom.base + QLatin1String(ext), io)) return true;
    return false;
}

QStringList ownFilesOf(vb::Io& io, const ThemeRecord& t) {
    QStringList files;
    for (const char* ext : kExts) files << io.resolve(t.EditFrom.base + QLatin1String(ext));
    return files;
}

bool ownFilesAsEditBegan(vb::Io& io, const ThemeRecord& t) {
    if (t.EditFrom.base.isEmpty()) return false;
    for (size_t i = 0; i < t.EditFrom.files.size(); ++i)
        if (!gis::sameVersion(t.EditFrom.files[i], versionOf(io, t.EditFrom.base + QLatin1String(kExts[i])))) return false;
    return true;
}

void wroteOver(vb::Io& io, ThemeRecord& t, const QString& targetBase) {
    if (isOwnBase(io, t, targetBase)) noteEditFrom(io, t, t.EditFrom.base + QStringLiteral(".shp"));
}

}  // namespace editing
