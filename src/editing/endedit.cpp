/*
 * Path helpers for a save: the journal in the program folder, a shapefile's three source and
 * target pairs, and a chosen name less its extension.
 */
#include "editing/endedit.h"

#include "core/programfolder.h"
#include "platform/vb/paths.h"

namespace editing {

QString journalPath(const QString& programFolder) { return vb::joinPath(programFolder, QString::fromUtf16(core::JournalName)); }

std::vector<ReplaceFile> shapefileTriple(const QString& fromBase, const QString& toBase) {
    std::vector<ReplaceFile> files;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        files.push_back({fromBase + QLatin1String(ext), toBase + QLatin1String(ext)});
    return files;
}

QString chosenBase(const QString& chosen, const QString& ext) {
    const QString name = chosen.mid(chosen.lastIndexOf(u'/') + 1);
    // Only the last path segment is tested, so a name that is only the extension, such as ".shp",
    // stays whole.
    if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive)) return chosen.left(chosen.size() - ext.size());
    return chosen;
}

}  // namespace editing
