#include "editing/newtheme.h"

#include "core/appcontext.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "core/velmm1.h"
#include "editing/editbase.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/paths.h"
#include "themes/themetable.h"

namespace editing {
namespace {

constexpr int kViews = 100;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The companion file of a shapefile path: its last four characters (".shp") replaced.
QString companion(const QString& shp, const char* ext) { return shp.left(shp.size() - 4) + QLatin1String(ext); }

bool nameUsed(const VELMM1& m1, int16_t v, const QString& name) {
    for (int s = 0; s < themes::ThemeSlots; ++s)
        if (sameName(m1.ThemeTable(s, v).ThemeName, name)) return true;
    for (int view = 0; view <= kViews; ++view)
        for (int s = 0; s < themes::ThemeSlots; ++s) {
            const ThemeRecord& t = m1.ThemeTable(s, view);
            if (!t.ThemeName.isEmpty() && sameName(core::WorkCopyName(t), name)) return true;
        }
    return false;
}

}  // namespace

bool isMemoTheme(const AppContext& cx, const ThemeRecord& t) {
    return vb::sameFile(core::ownFile(t), cx.path(QString::fromUtf16(MemoFileName)), cx.io);
}

QString OfferedThemeName(VELMM1& m1) {
    const QString name = QStringLiteral("THEME") + QString::number(m1.NewThemeNo);
    ++m1.NewThemeNo;
    return name;
}

bool HasExtension(const QString& chosen) { return chosen.mid(chosen.lastIndexOf(u'/') + 1).contains(u'.'); }

QString NewThemeShapefile(const QString& chosen) {
    if (chosen.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".shp");
}

QString NewThemeBaseName(const QString& shp) { return core::File_Name(shp); }

bool NewThemeFilesPresent(vb::Io& io, const QString& shp) {
    for (const char* ext : {".shp", ".shx", ".dbf"})
        if (core::File_Chk(companion(shp, ext), io) == 1) return true;
    return false;
}

bool MemoFilesInUse(const VELMM1& m1, vb::Io& io, const QString& memoShp) {
    for (int view = 0; view <= kViews; ++view)
        for (int s = 0; s < themes::ThemeSlots; ++s) {
            const ThemeRecord& t = m1.ThemeTable(s, view);
            if (t.ThemeName.isEmpty()) continue;
            if (vb::sameFile(t.FilePath, memoShp, io) || vb::sameFile(t.OrgPath, memoShp, io)) return true;
        }
    return false;
}

void DeleteMemoFiles(vb::Io& io, const QString& memoShp) {
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        const QString file = companion(memoShp, ext);
        if (core::File_Chk(file, io) == 1) vb::removeFile(file, io);
    }
}

QString NewThemeName(const VELMM1& m1, int16_t v, const QString& wanted) {
    auto free = [&](const QString& name) { return !nameUsed(m1, v, name) && !core::ProgramLayerName(m1, name); };
    if (free(wanted)) return wanted;
    for (int n = 2;; ++n) {
        const QString candidate = core::NumberedThemeName(wanted, n);
        if (free(candidate)) return candidate;
    }
}

QString ViewFullMessage() {
    return QStringLiteral("このビューのテーマは%1です。これ以上追加できません").arg(themes::ThemeSlots);
}

NewThemeResult InsertNewTheme(AppContext& cx, int16_t v, const NewThemeRequest& request) {
    VELMM1& m1 = cx.m1;
    if (v < 1 || v > kViews) return NewThemeResult::NoView;
    if (request.kind < 1 || request.kind > 3 || request.name.isEmpty()) return NewThemeResult::BadKind;

    // The first free slot; the themes above it move down one place, every part of each going along.
    int freeSlot = 0;
    while (freeSlot < themes::ThemeSlots && !m1.ThemeTable(freeSlot, v).ThemeName.isEmpty()) ++freeSlot;
    if (freeSlot == themes::ThemeSlots) return NewThemeResult::ViewFull;

    themes::clearRecord(m1, v, freeSlot);
    for (int s = freeSlot - 1; s >= 0; --s) themes::swapRecords(m1, v, s, s + 1);

    ThemeRecord t;
    t.SymColor = m1.GlobalColors(EditColorIndex);
    t.ThemeName = request.name;
    t.WorkName = request.name;
    t.Shown = 0;
    t.FilePath = request.path;
    t.ShapeKind = static_cast<int16_t>(request.kind - 1);
    t.OutColor = 0;
    t.SymSize = request.kind == 1 ? 5 : request.kind == 2 ? 1 : 0;
    t.SymStyle = 0;
    t.MinScale = 0;
    t.MaxScale = request.maxScale;
    m1.ThemeTable(0, v) = std::move(t);
    m1.ThemeTable(0, v).SelLayer = core::NewSelLayer(m1, cx.io, cx.programFolder);
    // Named as a theme listed out of edit: its working copy takes a name no other theme's bears.
    core::ThemeListed(m1, cx.io, cx.programFolder, v, 0);
    // A working copy that an earlier theme left in SPTEMP under that name would take the first
    // feature's rows as its own. Nobody owns it any longer.
    const QString base = core::workCopyBase(cx.programFolder, m1.ThemeTable(0, v));
    for (const char* ext : {".shp", ".shx", ".gen"}) vb::removeFileIfExists(base + QLatin1String(ext), cx.io);
    dbf::removeTable(cx.io, base + QStringLiteral(".dbf"));
    m1.ThemeTable(0, v).EditState = 1;
    // Its files are to be written at the end of the edit: whatever lies there now is what the edit
    // may write over.
    noteEditFrom(cx.io, m1.ThemeTable(0, v), request.path);

    m1.CurTheme(v) = 1;
    int16_t count = 0;
    while (count < themes::ThemeSlots && !m1.ThemeTable(count, v).ThemeName.isEmpty()) ++count;
    m1.ThemeCount(v) = count;
    m1.NewThemePath(v) = request.path;
    m1.EditThemeName = request.name;
    return NewThemeResult::Created;
}

}  // namespace editing
