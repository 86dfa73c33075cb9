// The window members that save the vertex buffer as a new shapefile and rebuild a theme's working
// copy from it: what they read of the windows (the save dialog, the active view, the current theme,
// the map) around the headless writers of shpwrite/rewrite.h.
#include <algorithm>
#include <functional>
#include <vector>

#include "core/madefiles.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/workcopy.h"
#include "mapview/themelayer.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "mapview/viewclose.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/sketch.h"
#include "shpwrite/ui/writesite.h"
#include "themes/ui/themeui.h"

using shpwrite::GenKind;
using shpwrite::Rewrite;
using shpwrite::Window;

namespace {

QString saveTitle(GenKind kind) {
    switch (kind) {
    case GenKind::Point: return QStringLiteral("シェープファイル保存(Point Shape)");
    case GenKind::Line: return QStringLiteral("シェープファイル保存(Line Shape)");
    case GenKind::Polygon: return QStringLiteral("シェープファイル保存(Polygon Shape)");
    }
    return {};
}

QString saveErrorText(GenKind kind) {
    return kind == GenKind::Point ? QStringLiteral("SHPファイル書き込みエラー") : QStringLiteral("SHPファイル読込エラー");
}

gis::MapControl* viewMap(AppContext& cx, int16_t v) {
    if (v < 1 || v > cx.m1.ViewWindows.UBound() + 1) return nullptr;
    MAPF* w = cx.m1.ViewWindows(v - 1);
    return w ? w->Map1 : nullptr;
}

// The save dialog as every save-as writer sets it up; the chosen name, or the cancel error.
QString chooseSaveName(AppContext& cx, ui::CommonDialog& dialog, GenKind kind) {
    dialog.DialogTitle = saveTitle(kind);
    dialog.Filter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
    dialog.FilterIndex = 2;
    dialog.FileName.clear();
    dialog.CancelError = true;
    cx.dialogs->ShowSave(dialog);
    return dialog.FileName;
}

// Whether a theme of the view holds the file: its own file is that file (vb::sameFile).
bool viewHasFile(const VELMM1& m1, vb::Io& io, int16_t v, const QString& shpPath) {
    for (int slot = 0; slot <= 120; ++slot) {
        const ThemeRecord& t = m1.ThemeTable(slot, v);
        if (!t.ThemeName.isEmpty() && vb::sameFile(core::ownFile(t), shpPath, io)) return true;
    }
    return false;
}

// The save as of either window. The saved file becomes a theme of the active view through the
// add-theme queue, as a file picked in the add-theme dialog does, unless a theme of the view holds
// that file already. A save that did not happen says so: the kind's message and SaveFailed.
void saveAsFrom(AppContext& cx, ui::CommonDialog& dialog, Window window, GenKind kind,
                const std::function<void(const QString&)>& layerDel) {
    VELMM1& m1 = cx.m1;
    // A point save leaves the view's AppendRows at 0.
    if (kind == GenKind::Point) m1.AppendRows(cx.ActiveView()) = 0;
    QString chosen;
    try {
        chosen = chooseSaveName(cx, dialog, kind);
    } catch (const vb::Error& e) {
        m1.SaveFailed = 1;
        if (e.Number() == vb::err::CommonDialogCancel) return;
        throw;
    }
    try {
        layerDel(shpwrite::saveAsScratch(kind));
        shpwrite::beforeConversion(window, kind, layerDel);
        const shpwrite::Converted saved =
            shpwrite::saveAs(cx.io, m1, kind, window, cx.programFolder, chosen);
        mapview::ui::followFile(cx, saved.shpPath);
        const int16_t v = cx.ActiveView();
        if (v >= 1 && cx.mainWindow && !viewHasFile(m1, cx.io, v, saved.shpPath)) {
            m1.ThemeAddQueue.Paths.ReDim(0, 0);
            m1.ThemeAddQueue.Paths(0) = saved.shpPath;
            m1.ThemeAddQueue.Count = 1;
            m1.ThemeAddQueue.Mode = 1;
            cx.mainWindow->Tree_AddQueued();
        }
        if (gis::MapControl* map = viewMap(cx, v)) map->Refresh();
    } catch (const vb::Error&) {
        m1.SaveFailed = 1;
        if (gis::MapControl* map = viewMap(cx, cx.ActiveView())) map->Refresh();
        cx.dialogs->MsgBox(saveErrorText(kind), ui::vbOKOnly);
    }
}

}  // namespace

namespace shpwrite {

WriteSite mainSite(VELMF& main) {
    const int16_t v = main.ActiveView();
    return {main.cx, Window::Main, v, viewMap(main.cx, v), [&main](const QString& n) { main.Layer_Del2(n); }};
}

WriteSite mapSite(MAPF& map) {
    return {map.cx, Window::Map, map.ViewNo, map.Map1, [&map](const QString& n) { map.Layer_Del2(n); }};
}

void beforeConversion(Window window, GenKind kind, const std::function<void(const QString&)>& layerDel) {
    if (window == Window::Main && kind == GenKind::Point) layerDel(QStringLiteral("PPTEMP"));
}

bool notesFailure(Window window, std::string_view writer) {
    if (writer == "Poly_DrawALL2") return true;
    return window == Window::Main && (writer == "Point_DrawALL" || writer == "Line_DrawALL" || writer == "POLY_DrawALL");
}

void rewriteWorkingCopy(const WriteSite& site, GenKind kind, Rewrite what, const RewriteOptions& options) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    // Nothing of the working copy is known until this rewrite has put its files in place: one that
    // fails leaves no note, so that older files are never taken for the ones it was to write.
    editing::WorkCopyWrite write(m1, site.view);
    const ThemeRecord theme = m1.ThemeTable(m1.CurTheme(site.view) - 1, site.view);
    const QString folder = cx.path(QStringLiteral("SPTEMP"));
    const QString dbf = core::workCopyTable(cx.programFolder, theme);
    beforeConversion(site.window, kind, site.layerDel);
    Converted done;
    // The rewrite after an edit keeps every feature where it was; a whole rewrite does so unless it
    // leaves features out or adds pasted ones.
    editing::Records kept = editing::Records::InPlace;
    if (what == Rewrite::Whole) {
        WholeRewrite how;
        how.folder = folder;
        how.kind = kind;
        how.window = site.window;
        const int32_t deletes =
            options.leaveOut ? std::clamp<int32_t>(m1.DelCount, 0, static_cast<int32_t>(m1.DelList.size())) : 0;
        for (int32_t i = 0; i < deletes; ++i) how.deleted.push_back(m1.DelList(i));
        how.pasteRows = std::max<int32_t>(m1.PasteRecCount, 0);
        how.converterTable = tableStepFor(cx, site.window, kind, dbf, {});
        if (!how.deleted.empty() || how.pasteRows > 0) kept = editing::Records::Changed;
        done = rewriteWhole(cx.io, m1, theme, how);
    } else {
        done = rewriteAfterEdit(cx.io, m1, theme, kind, folder, tableStepFor(cx, Window::Map, kind, dbf, {}));
    }
    write.written(cx.io, done.shpPath, done.scan.features, kept);
    if (!site.map) return;
    // The files are in place; the layer follows them, in one change of the map: a draw between the
    // removal and the add would have the scale ranges put the old file's layer back meanwhile.
    gis::MapControl::DrawsHeld oneDraw(site.map);
    site.layerDel(theme.ThemeName);
    try {
        const int slot = m1.CurTheme(site.view) - 1;
        mapview::ThemeLayers(cx, site.view, site.map->Layers()).put(slot, done.shpPath);
        // The theme is shown, also one that was hidden when its edit started.
        themes::ui::markShown(cx, site.view, slot);
    } catch (const vb::Error&) {
        if (!options.reportLayer) throw;
        oneDraw.end();
        site.map->Refresh();
        cx.dialogs->MsgBox(QStringLiteral("SHPファイル読込エラー"), ui::vbOKOnly);
        return;
    }
    site.map->Refresh();
}

}  // namespace shpwrite

// ---- the main window

void VELMF::SHP_WRT_Point() {
    saveAsFrom(cx, CmDlog1, Window::Main, GenKind::Point, [this](const QString& n) { Layer_Del2(n); });
}
void VELMF::SHP_WRT_Line() {
    saveAsFrom(cx, CmDlog1, Window::Main, GenKind::Line, [this](const QString& n) { Layer_Del2(n); });
}
void VELMF::SHP_WRT_Poly() {
    saveAsFrom(cx, CmDlog1, Window::Main, GenKind::Polygon, [this](const QString& n) { Layer_Del2(n); });
}

void VELMF::DFX_WRT_Line() {
    ui::CommonDialog& dialog = CmDlog1;
    const QString chosen = chooseSaveName(cx, dialog, GenKind::Line);
    Layer_Del2(shpwrite::saveAsScratch(GenKind::Line));
    // The generate text stays in the program folder as LINTEMP.gen.
    cx.m1.LastDbfPath = shpwrite::saveAs(cx.io, cx.m1, GenKind::Line, Window::Main, cx.programFolder, chosen, true).dbfPath;
}

void VELMF::Point_DrawALL() {
    const shpwrite::WriteSite site = shpwrite::mainSite(*this);
    shpwrite::trapWriter(site, "Point_DrawALL", [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Point, Rewrite::Whole); });
}
void VELMF::Line_DrawALL() {
    const shpwrite::WriteSite site = shpwrite::mainSite(*this);
    shpwrite::trapWriter(site, "Line_DrawALL", [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Line, Rewrite::Whole); });
}
void VELMF::Poly_DrawALL() {
    const shpwrite::WriteSite site = shpwrite::mainSite(*this);
    shpwrite::trapWriter(site, "POLY_DrawALL", [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Polygon, Rewrite::Whole); });
}

void VELMF::Point_Ini() { core::Buf_Clear(cx.m1); }
void VELMF::Line_Ini() { core::Buf_Clear(cx.m1); }
void VELMF::Poly_Ini() {
    if (cx.m1.MapEditMode(ActiveView()) <= 2) core::Buf_Clear(cx.m1);
}

void VELMF::Poly_Draw_New(const QString& folder, const QString& name) {
    vb::trapSilently("Poly_Draw_New", [&] { shpwrite::drawNew(cx, GenKind::Polygon, folder, name); });
}
void VELMF::Line_Draw_New(const QString& folder, const QString& name) {
    vb::trapSilently("Line_Draw_New", [&] { shpwrite::drawNew(cx, GenKind::Line, folder, name); });
}

// ---- the map window

void MAPF::SHP_WRT_Point() {
    ui::CommonDialog dialog;
    saveAsFrom(cx, dialog, Window::Map, GenKind::Point, [this](const QString& n) { Layer_Del2(n); });
}
void MAPF::SHP_WRT_Line() {
    ui::CommonDialog dialog;
    saveAsFrom(cx, dialog, Window::Map, GenKind::Line, [this](const QString& n) { Layer_Del2(n); });
}
void MAPF::SHP_WRT_Poly() {
    ui::CommonDialog dialog;
    saveAsFrom(cx, dialog, Window::Map, GenKind::Polygon, [this](const QString& n) { Layer_Del2(n); });
}

void MAPF::Line_DrawALL() {
    const shpwrite::WriteSite site = shpwrite::mapSite(*this);
    shpwrite::trapWriter(site, "Line_DrawALL",
                         [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Line, Rewrite::Whole, {.reportLayer = true}); });
}
void MAPF::Poly_DrawALL() {
    const shpwrite::WriteSite site = shpwrite::mapSite(*this);
    shpwrite::trapWriter(site, "Poly_DrawALL", [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Polygon, Rewrite::Whole); });
}
void MAPF::Line_DrawALL2() {
    const shpwrite::WriteSite site = shpwrite::mapSite(*this);
    shpwrite::trapWriter(site, "Line_DrawALL2", [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Line, Rewrite::AfterEdit); });
}
void MAPF::Poly_DrawALL2() {
    const shpwrite::WriteSite site = shpwrite::mapSite(*this);
    shpwrite::trapWriter(site, "Poly_DrawALL2",
                         [&] { shpwrite::rewriteWorkingCopy(site, GenKind::Polygon, Rewrite::AfterEdit); });
}

void MAPF::Point_Ini() { core::Buf_Clear(cx.m1); }
void MAPF::Line_Ini() { core::Buf_Clear(cx.m1); }
void MAPF::Poly_Ini() {
    if (cx.m1.MapEditMode(cx.ActiveView()) <= 2) core::Buf_Clear(cx.m1);
}

namespace {

// Prints the entries as <program folder>/<name>.gen, converts them with the map window's converter
// of the kind into <name>.shp, .shx and .dbf there and refreshes the window's map. The name is the
// one core::ScratchName hands out, noted as the program's.
void writeFixed(MAPF& w, const char* where, const QString& name, GenKind kind, const std::vector<double>& x,
                const std::vector<double>& y) {
    vb::trapSilently(where, [&] {
        const QString file = core::ScratchName(w.cx.m1, w.cx.io, w.cx.programFolder, name);
        core::NoteMade(w.cx.m1, w.cx.io, w.cx.programFolder,
                       mapview::ShapefileFiles(file) << file + QStringLiteral(".gen"));
        const QString base = w.cx.path(file);
        const QString gen = base + QStringLiteral(".gen");
        shpwrite::printGen(w.cx.io, gen, kind, x.data(), y.data(), static_cast<int64_t>(x.size()));
        shpwrite::convertGen(w.cx, Window::Map, kind, gen, base);
        w.Map1->Refresh();
    });
}

}  // namespace

void MAPF::PL_Draw() {
    const VELMM1& m1 = cx.m1;
    std::vector<double> x, y;
    const int64_t n = shpwrite::sketchEntries(m1, GenKind::Point);
    for (int64_t i = 0; i < n; ++i) {
        x.push_back(m1.VertexX(i));
        y.push_back(m1.VertexY(i));
    }
    if (n > 0) {
        x.push_back(m1.VertexX(0));
        y.push_back(m1.VertexY(0));
    }
    writeFixed(*this, "PL_Draw", QStringLiteral("GENSHP3"), GenKind::Polygon, x, y);
}

void MAPF::ArcGen() {
    const std::vector<double> x{ArcXY[0], ArcXY[2], FeatureMarkX, ArcXY[4], ArcXY[6]};
    const std::vector<double> y{ArcXY[1], ArcXY[3], 0, ArcXY[5], ArcXY[7]};
    writeFixed(*this, "ArcGen", QStringLiteral("GENSHP"), GenKind::Line, x, y);
}
