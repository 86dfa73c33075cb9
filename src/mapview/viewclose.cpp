#include "mapview/viewclose.h"

#include <algorithm>

#include "core/appcontext.h"
#include "core/madefiles.h"
#include "core/shprec.h"
#include "core/velmm1.h"
#include "platform/dbf/tablefiles.h"

namespace mapview {

namespace {

// Files with the generate text among them, after the shapefile's pair.
QStringList withGen(QStringList files, const QString& base) {
    files.insert(2, base + QStringLiteral(".gen"));
    return files;
}

// The last slot of the view that closing touches: ThemeCount(v), within the table.
int lastSlot(const VELMM1& m1, int16_t v) { return std::min<int>(m1.ThemeCount(v), 120); }

// Whether a theme of a view other than v holds the name as what `named` gives of it. Names compare
// without regard to case, as the files they name do.
template <class Named>
bool otherViewHolds(const VELMM1& m1, int16_t v, Named&& named, const QString& name) {
    for (int j = 1; j <= 100; ++j) {
        if (j == v) continue;
        for (int t = 0; t <= 120; ++t)
            if (named(m1.ThemeTable(t, j)).compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

const QString& selLayerOf(const ThemeRecord& t) { return t.SelLayer; }

}  // namespace

QStringList ViewWorkFiles(const VELMM1& m1, vb::Io& io, int16_t v, const QString& programFolder) {
    QStringList files;
    const QStringList themeFiles = core::ThemeFilesIn(m1, io, programFolder);
    const int last = lastSlot(m1, v);
    for (int i = 0; i <= last; ++i) {
        const ThemeRecord& t = m1.ThemeTable(i, v);
        if (t.WorkName.isEmpty()) continue;
        if (PlainFileName(t.SelLayer) && !otherViewHolds(m1, v, selLayerOf, t.SelLayer) &&
            !themeFiles.contains(t.SelLayer, Qt::CaseInsensitive))
            files << withGen(core::SelLayerFiles(t.SelLayer), t.SelLayer);
        const QString work = core::WorkCopyName(t);
        if (PlainFileName(work) && !otherViewHolds(m1, v, core::WorkCopyName, work)) {
            const QString base = QString::fromUtf16(core::WorkFolderName) + u'/' + work;
            files << withGen(ShapefileFiles(base), base);
        }
    }
    return files;
}

QStringList ShapefileFiles(const QString& base) {
    return QStringList{base + QStringLiteral(".shp"), base + QStringLiteral(".shx")} << dbf::tableFiles(base);
}

void DeleteProgramFiles(AppContext& cx, const QStringList& names) {
    for (const QString& name : names) {
        // Only what the program made goes, also in SPTEMP: a link may lead it to the user's folder.
        if (!core::IsMade(cx.m1, cx.io, cx.programFolder, name)) continue;
        const QString path = cx.io.resolve(cx.path(name));
        if (core::File_Chk(path, cx.io) == 1) cx.io.remove(path);
    }
}

void DeleteViewWorkFiles(AppContext& cx, int16_t v) {
    DeleteProgramFiles(cx, ViewWorkFiles(cx.m1, cx.io, v, cx.programFolder));
}

void ClearView(VELMM1& m1, int16_t v) {
    m1.MapToolMode(v) = 0;
    m1.MapEditMode(v) = 0;
    m1.CurTheme(v) = 0;
    const int last = lastSlot(m1, v);
    for (int i = 0; i <= last; ++i) {
        ThemeRecord& t = m1.ThemeTable(i, v);
        ThemeRecord cleared;
        cleared.OrgPath = t.OrgPath;
        cleared.GradOn = t.GradOn;
        cleared.GradField = t.GradField;
        cleared.GradCount = t.GradCount;
        cleared.GradFile = t.GradFile;
        cleared.TopColor = t.TopColor;
        cleared.BottomColor = t.BottomColor;
        cleared.UniqueOn = t.UniqueOn;
        t = cleared;
    }
}

void ResetAllViews(VELMM1& m1) {
    m1.ViewCount = 0;
    m1.ThemeCount.Erase();
    m1.ThemeTable.Erase();
    m1.ViewTable.Erase();
}

}  // namespace mapview
