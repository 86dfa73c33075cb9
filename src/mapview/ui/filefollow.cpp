#include "mapview/ui/filefollow.h"

#include <QHash>
#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

#include "attributes/ui/subf3.h"
#include "core/appcontext.h"
#include "core/names.h"
#include "core/selflags.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "selection/sellayer.h"

namespace mapview::ui {

namespace {

constexpr int16_t ImageKind = 4;

// Whether the theme's layer shows the shapefile of that base: one of the three files is one file
// with the theme's, whatever path each is reached by.
bool readsFile(AppContext& cx, const ThemeRecord& t, const QString& base) {
    if (base.isEmpty() || t.ThemeName.isEmpty() || t.ShapeKind == ImageKind) return false;
    const QString own = core::File_Base(core::themeShapefile(cx.programFolder, t));
    if (own.isEmpty()) return false;
    for (const char* ext : {".shp", ".dbf", ".shx"})
        if (vb::sameFile(own + QLatin1String(ext), base + QLatin1String(ext), cx.io)) return true;
    return false;
}

// The theme's selection dropped (mapview::dropSelection: its flags, its highlight on its view's map
// and the files of that highlight), and a search result its window still holds for it, and the
// lists when they are its own.
void dropThemeSelection(AppContext& cx, int16_t v, int slot) {
    VELMM1& m1 = cx.m1;
    MAPF* w = MAPF::ofView(m1, v);
    mapview::dropSelection(cx, v, slot, w ? &w->Map1->Layers() : nullptr);
    if (w && m1.CurTheme(v) == slot + 1) w->SelRecs.reset();
    const ThemeRecord& t = m1.ThemeTable(slot, v);
    if (cx.mainWindow && cx.mainWindow->SelListTheme.holds(t)) {
        selection::ListsFromFlags(m1, t.SelFlags);
        m1.SelFirst = 0;
    }
}

// The theme's layer built anew from its files where the map shows it; a file that cannot be read
// leaves the layer that was there and "ERR:" with the reason in the shared status text, as a layer
// that cannot be shown does.
void rebuildLayer(AppContext& cx, int16_t v, int slot) {
    MAPF* w = MAPF::ofView(cx.m1, v);
    if (!w || !ThemeLayers::layerOf(w->Map1->Layers(), cx.m1.ThemeTable(slot, v).ThemeName)) return;
    try {
        ThemeLayers(cx, v, w->Map1->Layers()).put(slot);
    } catch (const vb::Error& e) {
        cx.m1.LastErrorText = QStringLiteral("ERR:") + e.Description();
    }
    w->Map1->Refresh();
}

// While the layers of a file are built anew here, their builds start no follow of their own
// (AppContext::themeFilesRead): the loop that builds them takes every theme of the file itself.
using ReadHook = decltype(AppContext::themeFilesRead);

// Every theme in every view, but the one in slot `skipSlot` of view `skipView` (none when that is
// 0), that reads the file of one of those bases follows the files as they are on disk now: a
// selection whose flags number another version is dropped, a layer read from another version is
// built anew, and the theme's attribute windows follow its table. For each base, whether a selection
// with a feature selected went. A theme is compared with the files by its path only when it has
// something to follow; one walk over the themes takes every base.
std::vector<bool> followRewrite(AppContext& cx, const QStringList& bases, int16_t skipView, int skipSlot) {
    VELMM1& m1 = cx.m1;
    const QScopedValueRollback<ReadHook> quiet(cx.themeFilesRead, nullptr);
    std::vector<bool> dropped(static_cast<size_t>(bases.size()), false);
    for (int16_t v = 1; v <= m1.ThemeTable.UBound2(); ++v) {
        MAPF* w = MAPF::ofView(m1, v);
        for (int slot = 0; slot < m1.ThemeCount(v); ++slot) {
            if (v == skipView && slot == skipSlot) continue;
            const ThemeRecord& t = m1.ThemeTable(slot, v);
            const bool staleLayer = w && ThemeLayers(m1, v, w->Map1->Layers()).changedOnDisk(slot);
            const bool staleFlags = !core::selFlagsOnDisk(cx.io, cx.programFolder, t);
            if (!staleLayer && !staleFlags) continue;
            const auto of =
                std::find_if(bases.cbegin(), bases.cend(), [&](const QString& b) { return readsFile(cx, t, b); });
            if (of == bases.cend()) continue;
            if (staleFlags) {
                const auto k = static_cast<size_t>(of - bases.cbegin());
                dropped[k] = t.SelFlags.contains(u'1') || dropped[k];
                dropThemeSelection(cx, v, slot);
            }
            if (staleLayer) rebuildLayer(cx, v, slot);
            ::SUBF3::tableChanged(cx, t);
        }
    }
    return dropped;
}

// The user told once that the selections of the file went, and the status bar's readout of a
// selection (a length, or an area, centroid and perimeter) cleared with them.
void tellDropped(AppContext& cx, const QString& shpPath) {
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QString());
    tellSelectionDropped(cx, shpPath);
}

// A read of a theme's own files at shpPath, the theme's selection dropped by it when `dropped`.
struct Read {
    QString shpPath;
    bool dropped = false;
};

// Every other theme of the files read, in every view, follows them (followRewrite, which skips the
// theme in slot `skipSlot` of view `skipView`, none when that is 0), and the user is told once for
// each file whose selections went, named as its first read reached it.
void followReads(AppContext& cx, const std::vector<Read>& reads, int16_t skipView, int skipSlot) {
    if (reads.empty()) return;
    QStringList bases, named;
    std::vector<bool> dropped;
    QHash<QString, size_t> at;
    for (const Read& r : reads) {
        const QString base = core::File_Base(r.shpPath);
        auto k = at.constFind(base);
        if (k == at.constEnd()) {
            k = at.insert(base, dropped.size());
            bases << base;
            named << r.shpPath;
            dropped.push_back(false);
        }
        if (r.dropped) dropped[*k] = true;
    }
    const std::vector<bool> went = followRewrite(cx, bases, skipView, skipSlot);
    for (size_t k = 0; k < dropped.size(); ++k)
        if (dropped[k] || went[k]) tellDropped(cx, named[static_cast<qsizetype>(k)]);
}

}  // namespace

void followFile(AppContext& cx, const QString& shpPath, const ThemeRecord* kept) {
    VELMM1& m1 = cx.m1;
    const QString base = core::File_Base(shpPath);
    if (base.isEmpty()) return;
    const QScopedValueRollback<ReadHook> quiet(cx.themeFilesRead, nullptr);
    for (int16_t v = 1; v <= m1.ThemeTable.UBound2(); ++v) {
        for (int slot = 0; slot < m1.ThemeCount(v); ++slot) {
            ThemeRecord& t = m1.ThemeTable(slot, v);
            if (!readsFile(cx, t, base)) continue;
            if (&t != kept) dropThemeSelection(cx, v, slot);
            else core::selFlagsWritten(cx.io, t, core::themeShapefile(cx.programFolder, t));
            rebuildLayer(cx, v, slot);
            ::SUBF3::tableChanged(cx, t);
        }
    }
}

bool followDisk(AppContext& cx, int16_t v, int slot) {
    VELMM1& m1 = cx.m1;
    const MAPF* w = MAPF::ofView(m1, v);
    if (!w || slot < 0 || slot >= m1.ThemeCount(v)) return false;
    const ThemeRecord& t = m1.ThemeTable(slot, v);
    // A layer read from another version than the files now, or flags of another version read by no
    // layer since (the theme hidden, or off by its scale range).
    if (!ThemeLayers(m1, v, w->Map1->Layers()).changedOnDisk(slot) && core::selFlagsOnDisk(cx.io, cx.programFolder, t))
        return false;
    const bool selected = t.SelFlags.contains(u'1');
    followReads(cx, {{core::themeShapefile(cx.programFolder, t)}}, 0, -1);
    return selected && !m1.ThemeTable(slot, v).SelFlags.contains(u'1');
}

void followRead(AppContext& cx, int16_t v, int slot, const QString& shpPath, bool dropped) {
    followReads(cx, {{shpPath, dropped}}, v, slot);
}

void followReadsTogether(AppContext& cx, const std::function<void()>& reads) {
    // Nothing follows the reads here (no main window, or a follow building its layers anew).
    if (!cx.themeFilesRead) return reads();
    std::vector<Read> gathered;
    try {
        const QScopedValueRollback<ReadHook> gather(
            cx.themeFilesRead, [&gathered](AppContext&, int16_t, int, const QString& shpPath, bool dropped) {
                gathered.push_back({shpPath, dropped});
            });
        reads();
    } catch (...) {
        followReads(cx, gathered, 0, -1);
        throw;
    }
    followReads(cx, gathered, 0, -1);
}

}  // namespace mapview::ui
