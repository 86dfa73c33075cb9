#include "editing/ui/editops_site.h"

#include <QProgressBar>
#include <algorithm>

#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/rewrite.h"

namespace editing {

namespace {

gis::MapControl* viewMap(AppContext& cx, int16_t v) {
    if (v < 1 || v > cx.m1.ViewWindows.UBound() + 1) return nullptr;
    MAPF* w = cx.m1.ViewWindows(v - 1);
    return w ? w->Map1 : nullptr;
}

shpwrite::GenKind kindOf(int16_t shapeKind) {
    switch (shapeKind) {
    case 0: return shpwrite::GenKind::Point;
    case 1: return shpwrite::GenKind::Line;
    case 2: return shpwrite::GenKind::Polygon;
    default: vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("このテーマには書き直す図形がありません"));
    }
}

}  // namespace

EditSite mainSite(VELMF& main) {
    const int16_t v = main.ActiveView();
    return {main.cx, shpwrite::Window::Main, v, viewMap(main.cx, v), [&main](const QString& n) { main.Layer_Del2(n); }};
}

EditSite mapSite(MAPF& map) {
    return {map.cx, shpwrite::Window::Map, map.ViewNo, map.Map1, [&map](const QString& n) { map.Layer_Del2(n); }};
}

int currentSlot(const VELMM1& m1, int16_t v) {
    if (v < 1 || v > 100) vb::raise(vb::err::SubscriptOutOfRange);
    const int slot = m1.CurTheme(v) - 1;
    if (slot < 0 || slot > 120) vb::raise(vb::err::SubscriptOutOfRange);
    return slot;
}

ThemeRecord& currentTheme(VELMM1& m1, int16_t v) { return m1.ThemeTable(currentSlot(m1, v), v); }

bool rewriteWorkingCopy(const EditSite& site, const char* writer, bool leaveOut) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    return vb::trapSilently(writer, m1.ErrNote, [&] {
        const ThemeRecord theme = currentTheme(m1, site.view);
        const shpwrite::GenKind kind = kindOf(theme.ShapeKind);
        const QString folder = cx.path(QStringLiteral("SPTEMP"));
        const QString dbf = vb::joinPath(folder, theme.WorkName + QStringLiteral(".dbf"));
        shpwrite::WholeRewrite how;
        how.folder = folder;
        how.kind = kind;
        how.window = site.window;
        const int32_t deletes =
            leaveOut ? std::clamp<int32_t>(m1.DelCount, 0, static_cast<int32_t>(m1.DelList.size())) : 0;
        for (int32_t i = 0; i < deletes; ++i) how.deleted.push_back(m1.DelList(i));
        how.pasteRows = std::max<int32_t>(m1.PasteRecCount, 0);
        how.converterTable = shpwrite::tableStepFor(cx, site.window, kind, dbf, {});
        const shpwrite::Converted done = shpwrite::rewriteWhole(cx.io, m1, theme, how);
        if (!site.map) return;
        // The files are in place; the layer follows them at the place it had.
        gis::Layers& layers = site.map->Layers();
        const Qt::CaseSensitivity cs =
            site.window == shpwrite::Window::Map ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int place = layers.indexOf(theme.ThemeName, cs);
        site.layerDel(theme.ThemeName);
        ThemeRecord shown = theme;
        shown.FilePath = done.shpPath;
        shown.EditState = 0;  // its own colour, as the other rewrites show it
        layers.Add(mapview::ThemeLayer(shown, 0));
        if (place > 0) layers.MoveTo(0, std::min(place, layers.Count() - 1));
        site.map->Refresh();
    });
}

QString workingCopyPath(const AppContext& cx, const ThemeRecord& theme) {
    return core::workCopyBase(cx.programFolder, theme) + QStringLiteral(".shp");
}

QString walkSource(const AppContext& cx, const ThemeRecord& theme) { return core::themeShapefile(cx.programFolder, theme); }

DelListEmptied::~DelListEmptied() { clearDelList(m1); }

void switchToWorkingCopy(AppContext& cx, ThemeRecord& theme) {
    if (theme.EditState == 0) {
        theme.OrgPath = theme.FilePath;
        theme.FilePath = workingCopyPath(cx, theme);
    }
    theme.EditState = 1;
}

ProgressBar::ProgressBar(AppContext& cx) : cx_(cx) {
    if (!cx.mainWindow || !cx.mainWindow->PBar1) return;
    QProgressBar* bar = cx.mainWindow->PBar1;
    bar->setMaximum(100);
    bar->setValue(0);
    bar->setVisible(true);
}

ProgressBar::~ProgressBar() {
    if (!cx_.mainWindow || !cx_.mainWindow->PBar1) return;
    QProgressBar* bar = cx_.mainWindow->PBar1;
    bar->setValue(bar->maximum());
    bar->setVisible(false);
}

Progress ProgressBar::step() {
    QProgressBar* bar = cx_.mainWindow ? cx_.mainWindow->PBar1 : nullptr;
    if (!bar) return {};
    return [bar](int32_t done, int32_t total) {
        // A step every 1024 records is enough for the bar; a large theme is not slowed by it.
        if (total <= 0 || (done % 1024 != 0 && done != total)) return;
        bar->setValue(static_cast<int>(int64_t(done) * 100 / total));
    };
}

void tellRefusal(AppContext& cx, const QString& text) {
    if (cx.dialogs) cx.dialogs->MsgBox(text, ui::vbOKOnly | ui::vbExclamation);
}

}  // namespace editing
