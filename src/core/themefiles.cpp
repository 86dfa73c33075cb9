/*
 * Derives a theme's file paths from its record: its working copy under SPTEMP, the shapefile and
 * table holding its features now, and its own file. themeTable builds on themeShapefile and
 * tableBeside, so EditState is tested in one place.
 */
#include "core/themefiles.h"

#include "core/selfiles.h"
#include "core/velmm1.h"
#include "platform/vb/paths.h"

namespace core {

QString workCopyBase(const QString& programFolder, const ThemeRecord& t) {
    return vb::joinPath(WorkFolder(programFolder), WorkCopyName(t));
}

QString workCopyTable(const QString& programFolder, const ThemeRecord& t) {
    return workCopyBase(programFolder, t) + QStringLiteral(".dbf");
}

QString themeShapefile(const QString& programFolder, const ThemeRecord& t) {
    return t.EditState == 1 ? workCopyBase(programFolder, t) + QStringLiteral(".shp") : t.FilePath;
}

QString ownFile(const ThemeRecord& t) {
    return t.EditState == 1 && !t.OrgPath.isEmpty() ? t.OrgPath : t.FilePath;
}

QString tableBeside(const QString& shpPath) {
    const qsizetype slash = shpPath.lastIndexOf(u'/');
    const qsizetype dot = shpPath.lastIndexOf(u'.');
    // Only a dot past the last slash counts: "/d/v1.2/roads" gives "" rather than a path cut
    // inside the folder name.
    return dot > slash ? shpPath.left(dot + 1) + QStringLiteral("dbf") : QString();
}

QString themeTable(const QString& programFolder, const ThemeRecord& t) {
    return tableBeside(themeShapefile(programFolder, t));
}

}  // namespace core
