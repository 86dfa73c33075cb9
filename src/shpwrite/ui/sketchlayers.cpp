// The layers drawn from the vertex buffer: of the map window the digitising writers of the working
// copy, the rubber band, the working-copy writers of a whole result, the selection highlight and
// the all-points layer; of the main window the vertex markers and the edited line. Each prints the
// buffer as a generate file, converts it into a shapefile pair and table (the converter replaces
// the old files only when the new ones are complete) and puts a layer of the new file on the
// view's map. A working copy's layer is its theme's: the owner of the themes' layers builds it and
// puts it at the theme's place (mapview::ThemeLayers); the sketch layers go on top.
//
// Every layer is named: the working copy by its theme's ThemeName, the others by their file's base
// name, so the next removal by name finds the layer whatever the file is called.
#include <QFont>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include "core/madefiles.h"
#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "editing/ui/endedit_ui.h"
#include "editing/workcopy.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "mapview/viewclose.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "selection/sellayer.h"
#include "shpwrite/convert.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/sketch.h"
#include "shpwrite/ui/writesite.h"
#include "themes/ui/themeui.h"

using shpwrite::GenKind;

namespace {

constexpr int kThemeSlots = 121;

ThemeRecord& currentTheme(MAPF& w) { return w.cx.m1.ThemeTable(w.cx.m1.CurTheme(w.ViewNo) - 1, w.ViewNo); }

// A file name the writers build paths from: a plain base name, never a path that leads elsewhere.
const QString& plainName(const QString& name) {
    if (!mapview::PlainFileName(name)) vb::raise(vb::err::BadFileNameOrNumber, name);
    return name;
}

// The files of a sketch layer in SPTEMP (core::WorkFolderScratchNames): no working copy bears its name.
QString spTemp(const AppContext& cx, const QString& base) { return core::WorkFolderScratch(cx.programFolder, base); }

// Prints the buffer as <base>.gen and converts it into <base>.shp, .shx, .dbf. With letEventsRun
// the window's events run after the printing, within the table step and after the conversion;
// memo asks the memo of each new row while a memo theme's points are digitised.
void writeFiles(AppContext& cx, shpwrite::Window window, GenKind kind, const QString& base, bool letEventsRun,
                shpwrite::MemoAsker memo = {}) {
    const QString gen = base + QStringLiteral(".gen");
    shpwrite::printSketch(cx.io, gen, kind, cx.m1);
    if (letEventsRun) vb::doEvents();
    shpwrite::ConvertHooks hooks;
    hooks.askMemo = std::move(memo);
    if (letEventsRun) hooks.letEventsRun = vb::doEvents;
    shpwrite::convertGen(cx, window, kind, gen, base, hooks);
    if (letEventsRun) vb::doEvents();
}

std::shared_ptr<gis::MapLayer> newLayer(AppContext& cx, const QString& shp, const QString& name) {
    auto layer = std::make_shared<gis::MapLayer>(cx.io);
    layer->setFile(shp);
    layer->setName(name);
    return layer;
}

void setSymbol(gis::MapLayer& layer, int32_t color, int size, int style) {
    layer.Symbol().setColor(static_cast<gis::ColorRef>(color));
    layer.Symbol().setSize(size);
    layer.Symbol().setStyle(style);
}

// The step that puts the new layer on the map and draws it: a failure there (a layer the map
// refuses, or a draw that fails) refreshes the map and says that the file could not be read; a
// silent one ends under `where` instead. The refresh is drawn as far as it can be: a map that still
// cannot be drawn keeps its last drawing.
template <class Body>
void layerStep(AppContext& cx, gis::MapControl& map, const char* where, bool silent, Body&& body) {
    try {
        body();
    } catch (const vb::Error& e) {
        vb::trapSilently(where, [&] { map.Refresh(); });
        if (silent) vb::endSilently(e, where);
        else cx.dialogs->MsgBox(QStringLiteral("SHPファイル読込エラー"));
    }
}

// The first of the view's themes that bears the name (compared as the window compares names); -1
// when none does.
int findTheme(VELMM1& m1, int16_t v, const QString& name, Qt::CaseSensitivity cs) {
    if (name.isEmpty()) return -1;
    for (int slot = 0; slot < m1.ThemeCount(v) && slot < kThemeSlots; ++slot)
        if (m1.ThemeTable(slot, v).ThemeName.compare(name, cs) == 0) return slot;
    return -1;
}

// A working copy that no theme of the view lists becomes a theme of its own in slot 0: the view's
// themes move one slot down (the current theme with them) and the new one is drawn in the edit
// colour. A view whose slots are all taken gets no further theme.
void listWorkingCopy(AppContext& cx, int16_t v, const QString& name, const QString& shp, int16_t kind) {
    VELMM1& m1 = cx.m1;
    int used = 0;
    while (used < kThemeSlots && !m1.ThemeTable(used, v).ThemeName.isEmpty()) ++used;
    if (used == kThemeSlots) vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("このビューにはこれ以上テーマを追加できません。"));
    for (int slot = used; slot > 0; --slot) {
        m1.ThemeTable(slot, v) = m1.ThemeTable(slot - 1, v);
        m1.ClassBreakTable.SwapSlots(slot, slot - 1, v);
    }
    if (m1.CurTheme(v) > 0) ++m1.CurTheme(v);
    ThemeRecord t;
    t.ThemeName = name;
    t.WorkName = name;
    t.FilePath = shp;
    t.ShapeKind = kind;
    t.Shown = 1;
    t.SymColor = m1.GlobalColors(EditColorIndex);
    t.SymSize = kind == 0 ? 5 : 1;
    if (m1.MapEditMode(v) == 6) {
        t.OutColor = m1.GlobalColors(EditColorIndex);
        t.SymSize = 1;
        t.SymStyle = 1;
    }
    m1.ThemeTable(0, v) = t;
    m1.ThemeCount(v) = static_cast<int16_t>(used + 1);
    m1.ThemeTable(0, v).SelLayer = core::NewSelLayer(m1, cx.io, cx.programFolder);
    core::ThemeListed(m1, cx.io, cx.programFolder, v, 0);
}

// What distinguishes the writers of a theme's working copy.
struct WorkingCopy {
    GenKind kind;
    bool letEventsRun = false;        // the point writers let events run during the conversion
    bool searchNewTheme = false;      // marks EditThemeName's theme shown
    int16_t listAs = -1;              // an unlisted copy becomes a theme of this ShapeKind; -1 never
    bool refreshBeforeAdd = false;    // the polygon writers refresh after the conversion, not after the add
    bool secondRemoval = true;        // the theme's layers removed again before the new layer goes on
    bool silentLayerStep = false;     // a layer that cannot be added ends the writer without a message
    int16_t editMode = 0;             // MapEditMode set at the end; 0 leaves it
};

// The working copy (core::workCopyBase) of the site's view's current theme written from the buffer,
// and the theme's layer replaced by one of it. memo asks the memo of each new row of a memo theme's
// points (the map window's table writers). True when the working copy holds the buffer (a layer of
// it that the map refuses is told, or ends silently, in the layer step).
bool drawWorkingCopy(const shpwrite::WriteSite& site, const char* where, const WorkingCopy& c,
                     shpwrite::MemoAsker memo = {}) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    const int16_t v = site.view;
    // The theme's layer goes and comes back: the map is drawn once, with the new layer, in the
    // layer step (whose failure is told as a layer that cannot be read).
    gis::MapControl::DrawsHeld oneDraw(site.map);
    QString name, shp;
    ThemeRecord theme;
    // Nothing of the working copy is known until this write has put its files in place. Whatever it
    // writes (a shape digitised, pasted, cut out, cleaned, a grid) adds or replaces records.
    editing::WorkCopyWrite write(m1, v);
    const bool written = vb::trapSilently(where, [&] {
        if (!site.map) vb::raise(vb::err::ObjectRequired);
        theme = m1.ThemeTable(m1.CurTheme(v) - 1, v);
        name = theme.ThemeName;
        plainName(core::WorkCopyName(theme));
        const QString base = core::workCopyBase(cx.programFolder, theme);
        shp = base + QStringLiteral(".shp");
        // The theme's layer leaves the map only once the working copy holds this input. A write that
        // fails (SPTEMP full or not writable, a working table that cannot be read) leaves the
        // working copy of the earlier input whole and its layer on the map, and says what failed.
        try {
            // The converter takes the buffer as printed, without reading the text back.
            shpwrite::SketchPrint gen(cx.io, base + QStringLiteral(".gen"), c.kind, m1);
            if (c.letEventsRun) vb::doEvents();
            shpwrite::beforeConversion(site.window, c.kind, site.layerDel);
            shpwrite::ConvertHooks hooks;
            hooks.askMemo = std::move(memo);
            hooks.view = v;
            if (c.letEventsRun) hooks.letEventsRun = vb::doEvents;
            hooks.printed = gen.printed(m1);
            hooks.genTarget = gen.target();
            const shpwrite::Converted done = shpwrite::convertGen(cx, site.window, c.kind, gen.path(), base, hooks);
            // What the check of the next input takes as the working copy's records.
            write.written(cx.io, done.shpPath, done.scan.features, editing::Records::Changed);
        } catch (const vb::Error& e) {
            editing::tellWriteFailed(cx, e.Description());
            throw;
        }
        site.layerDel(name);
        if (c.letEventsRun) vb::doEvents();
        if (c.refreshBeforeAdd) site.map->Refresh();
        if (c.searchNewTheme) {
            // The theme that the new-theme command created last is shown once something is drawn into
            // it: only when it is the theme written, not when another theme is digitised later (it may
            // be hidden by then, with no layer on the map).
            const int slot = findTheme(m1, v, m1.EditThemeName, site.names());
            if (slot >= 0) {
                if (slot == m1.CurTheme(v) - 1) themes::ui::markShown(cx, v, slot);
            } else if (c.listAs >= 0) {
                listWorkingCopy(cx, v, name, shp, c.listAs);
            }
        } else if (c.listAs >= 0 && findTheme(m1, v, name, site.names()) < 0) {
            listWorkingCopy(cx, v, name, shp, c.listAs);
        }
        if (c.secondRemoval) site.layerDel(name);
    });
    if (!written) return false;
    layerStep(cx, *site.map, where, c.silentLayerStep, [&] {
        // The theme's layer of the working copy, at its place in the view's list and in its classes
        // and labels; the theme is shown, also one that was hidden when its edit started. A theme
        // that left the list while events ran has no layer to show.
        if (const int slot = findTheme(m1, v, name, site.names()); slot >= 0) {
            mapview::ThemeLayers(cx, v, site.map->Layers()).put(slot, shp);
            themes::ui::markShown(cx, v, slot);
        }
        // (The polygon writers asked for their draw before the layer was added.)
        if (!c.refreshBeforeAdd) site.map->Refresh();
        oneDraw.end();
        if (c.editMode != 0) m1.MapEditMode(v) = c.editMode;
    });
    return true;
}

// The selection highlight: the buffer as the theme's selection layer <SelLayer> in the program
// folder, in the highlight colour, moved directly in front of the theme's own layer. The main
// window's point writer sets its trap only once the generate file is written: a failure before
// that reaches its caller.
void drawHighlight(const shpwrite::WriteSite& site, const char* where, GenKind kind) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    ThemeRecord theme;
    QString base;
    auto print = [&] {
        // A name that another theme holds, or whose files are a theme's own, is not this theme's to
        // write.
        selection::UniqueSelLayer(m1, site.view, m1.CurTheme(site.view) - 1, cx.programFolder, cx.io,
                                  site.map ? &site.map->Layers() : nullptr);
        theme = m1.ThemeTable(m1.CurTheme(site.view) - 1, site.view);
        base = cx.path(plainName(theme.SelLayer));
        core::NoteSelLayer(m1, cx.io, cx.programFolder, plainName(theme.SelLayer));
        shpwrite::printSketch(cx.io, base + QStringLiteral(".gen"), kind, m1);
    };
    const bool printedFirst = site.window == shpwrite::Window::Main && kind == GenKind::Point;
    if (printedFirst) print();
    const bool done = vb::trapSilently(where, [&] {
        if (!printedFirst) print();
        if (!site.map) vb::raise(vb::err::ObjectRequired);
        if (kind == GenKind::Line) site.layerDel(theme.SelLayer);
        shpwrite::beforeConversion(site.window, kind, site.layerDel);
        shpwrite::convertGen(cx, site.window, kind, base + QStringLiteral(".gen"), base);
        auto layer = newLayer(cx, base + QStringLiteral(".shp"), theme.SelLayer);
        const int32_t hilite = m1.GlobalColors(HiliteColorIndex);
        switch (kind) {
        case GenKind::Point: setSymbol(*layer, hilite, theme.SymSize, theme.SymStyle); break;
        case GenKind::Line: setSymbol(*layer, hilite, theme.SymSize, layer->Symbol().Style()); break;
        case GenKind::Polygon: setSymbol(*layer, hilite, 1, layer->Symbol().Style()); break;
        }
        // It shows the theme's selection as the buffer holds it, on the map with the theme only.
        gis::Layers& layers = site.map->Layers();
        if (!selection::HighlightWanted(layers, theme, site.names())) return;
        selection::TieHighlight(*layer, *mapview::ThemeLayers::layerOf(layers, theme.ThemeName), theme);
        layers.Add(layer);
        site.map->Refresh();
        vb::doEvents();
    });
    if (!done && kind == GenKind::Polygon && site.map) site.map->Refresh();
}

}  // namespace

// ---- the digitising writers -------------------------------------------------------------------------

namespace {

shpwrite::MemoAsker memoOf(MAPF& w) {
    return [&w](int32_t id) { return w.SUBF16_Show(id); };
}

constexpr WorkingCopy kPointDraw3{.kind = GenKind::Point, .letEventsRun = true, .searchNewTheme = true, .editMode = 1};
constexpr WorkingCopy kPointDraw{.kind = GenKind::Point, .letEventsRun = true, .searchNewTheme = true, .listAs = 0,
                                 .editMode = 1};

}  // namespace

void MAPF::Point_Draw3() { drawWorkingCopy(shpwrite::mapSite(*this), "Point_Draw3", kPointDraw3, memoOf(*this)); }

void MAPF::Line_Draw3() {
    drawWorkingCopy(shpwrite::mapSite(*this), "Line_Draw3", {.kind = GenKind::Line, .searchNewTheme = true, .editMode = 2},
                    memoOf(*this));
}

void MAPF::Poly_Draw3() {
    drawWorkingCopy(shpwrite::mapSite(*this), "Poly_Draw3",
                    {.kind = GenKind::Polygon, .searchNewTheme = true, .refreshBeforeAdd = true, .secondRemoval = false},
                    memoOf(*this));
}

// The main window's copy draws on the active view's map, compares the theme's name without regard to
// case, converts with the main window's converter (a new table; the vertex markers taken off first)
// and ends without a message when the layer cannot be added.
void VELMF::Point_Draw3() {
    WorkingCopy c = kPointDraw3;
    c.silentLayerStep = true;
    drawWorkingCopy(shpwrite::mainSite(*this), "Point_Draw3", c);
}

// The band follows the mouse: it replaces the previous one and is drawn with the next turn of the
// event loop. More points than SegX holds draw nothing.
void MAPF::Line_DrawX(int16_t n) {
    if (n < 1 || n > 4) return;
    const QString name = QStringLiteral("DRAWLIN");
    QString shp;
    const bool written = vb::trapSilently("Line_DrawX", [&] {
        Layer_Del2(name);
        const QString base = spTemp(cx, name);
        shp = base + QStringLiteral(".shp");
        shpwrite::printReplacing(cx.io, base + QStringLiteral(".gen"), GenKind::Line, cx.m1.SegX.data(), cx.m1.SegY.data(), n);
        vb::doEvents();
        shpwrite::convertGen(cx, shpwrite::Window::Map, GenKind::Line, base + QStringLiteral(".gen"), base);
        vb::doEvents();
        Layer_Del2(name);
    });
    if (!written) return;
    layerStep(cx, *Map1, "Line_DrawX", false, [&] {
        auto layer = newLayer(cx, shp, name);
        setSymbol(*layer, 0, 1, 0);
        Map1->Layers().Add(layer);
    });
    vb::doEvents();
}

// ---- the working-copy writers -------------------------------------------------------------------------

void MAPF::Point_Draw() { drawWorkingCopy(shpwrite::mapSite(*this), "Point_Draw", kPointDraw, memoOf(*this)); }

void MAPF::Line_Draw() {
    drawWorkingCopy(shpwrite::mapSite(*this), "Line_Draw", {.kind = GenKind::Line, .editMode = 2}, memoOf(*this));
}

bool MAPF::Poly_Draw() {
    return drawWorkingCopy(shpwrite::mapSite(*this), "Poly_Draw",
                    {.kind = GenKind::Polygon, .listAs = 2, .refreshBeforeAdd = true, .secondRemoval = false},
                    memoOf(*this));
}

// The main window's copy: the map window's writer on the active view, with the main window's name
// comparisons, converter and layer removal.
void VELMF::Point_Draw() { drawWorkingCopy(shpwrite::mainSite(*this), "Point_Draw", kPointDraw); }

// ---- the point converter's variant ----------------------------------------------------------------------

// The converter with the window's own table writers and nothing looked up for a table step of the
// view: no table kept or restored, no marker layer removed, no table path noted.
void MAPF::Point_EntR(const QString& genPath, const QString& shpBase) {
    shpwrite::ConvertHooks hooks;
    hooks.askMemo = memoOf(*this);
    shpwrite::convertGen(cx.io, GenKind::Point, genPath, shpBase, shpwrite::createTableStep(cx, shpwrite::Window::Map, hooks),
                         shpwrite::Window::Map, vb::doEvents);
}

void VELMF::Point_EntR(const QString& genPath, const QString& shpBase) {
    shpwrite::ConvertHooks hooks;
    hooks.reliefColumns = cx.m1.Elev_Fld_Flag == 1;
    shpwrite::convertGen(cx.io, GenKind::Point, genPath, shpBase, shpwrite::createTableStep(cx, shpwrite::Window::Main, hooks),
                         shpwrite::Window::Main, vb::doEvents);
}

// ---- the selection highlight ---------------------------------------------------------------------------

void MAPF::Point_Draw2() { drawHighlight(shpwrite::mapSite(*this), "Point_Draw2", GenKind::Point); }
void MAPF::Line_Draw2() { drawHighlight(shpwrite::mapSite(*this), "Line_Draw2", GenKind::Line); }
void MAPF::Poly_Draw2() { drawHighlight(shpwrite::mapSite(*this), "Poly_Draw2", GenKind::Polygon); }

// The main window's copies draw on the active view's map, find the theme's layer without regard to
// case and convert with the main window's converters (which take the vertex markers off first and
// always write a new table).
void VELMF::Point_Draw2() { drawHighlight(shpwrite::mainSite(*this), "Point_Draw2", GenKind::Point); }
void VELMF::Line_Draw2() { drawHighlight(shpwrite::mainSite(*this), "Line_Draw2", GenKind::Line); }
void VELMF::Poly_Draw2() { drawHighlight(shpwrite::mainSite(*this), "Poly_Draw2", GenKind::Polygon); }

// ---- the all-points layer ------------------------------------------------------------------------------

// The buffer's points as the layer DRWALL, its files in the program folder under the name that
// core::ScratchName hands out for it (never a theme's own file). Its table is a copy of the current
// theme's table (the working copy's while the theme is under edit); after an identify selection
// (IdenIds(0) not 0) less the rows of the features in DelList and with PasteRecCount blank rows
// added; then brought to a row for every point.
void MAPF::Point_DrawALL() {
    const QString name = QString::fromUtf16(core::AllPointsName);
    vb::trapSilently("Point_DrawALL", [&] {
        Layer_Del2(name);
        const QString file = core::ScratchName(cx.m1, cx.io, cx.programFolder, name);
        core::NoteMade(cx.m1, cx.io, cx.programFolder, mapview::ShapefileFiles(file) << file + QStringLiteral(".gen"));
        const QString base = cx.path(file);
        const QString gen = base + QStringLiteral(".gen");
        shpwrite::printSketch(cx.io, gen, GenKind::Point, cx.m1);
        const QString rows = core::themeTable(cx.programFolder, currentTheme(*this));
        if (rows.isEmpty()) vb::raise(vb::err::FileNotFound, currentTheme(*this).FilePath);
        const QString source = cx.io.resolve(rows);
        std::vector<int32_t> deleted;
        int32_t pasted = 0;
        if (cx.m1.IdenIds(0) != 0) {
            deleted = editing::listed(cx.m1);
            pasted = std::max<int32_t>(cx.m1.PasteRecCount, 0);
        }
        const shpwrite::TableStep table = shpwrite::copiedTable(source, deleted, pasted);
        shpwrite::convertGen(cx.io, GenKind::Point, gen, base, table, shpwrite::Window::Map, vb::doEvents);
        auto layer = newLayer(cx, base + QStringLiteral(".shp"), name);
        layer->Symbol().setColor(static_cast<gis::ColorRef>(cx.m1.GlobalColors(EditColorIndex)));
        layer->Symbol().setSize(3);
        Map1->Layers().Add(layer);
        Map1->Refresh();
    });
}

// ---- the vertex markers and the edited-line layer of the main window ------------------------------------

namespace {

gis::MapControl& activeMap(AppContext& cx) {
    MAPF* w = cx.m1.ViewWindows(cx.ActiveView() - 1);
    if (!w) vb::raise(vb::err::ObjectRequired);
    return *w->Map1;
}

}  // namespace

namespace {

// The vertex marker of the main window's marker layers: a TrueType character of the edit colour.
void setVertexMarker(AppContext& cx, gis::MapLayer& layer) {
    layer.Symbol().setColor(static_cast<gis::ColorRef>(cx.m1.GlobalColors(EditColorIndex)));
    layer.Symbol().setSize(8);
    layer.Symbol().setStyle(gis::MarkerTrueType);
    layer.Symbol().setFont(QFont(QStringLiteral("ESRI Geometric Symbols"), 12));
    layer.Symbol().setCharacterIndex(33);
}

}  // namespace

void VELMF::Point_Draw4(int16_t Lab_Flag) {
    const QString name = QStringLiteral("PPTEMP");
    const QString base = spTemp(cx, name);
    const bool written = vb::trapSilently("Point_Draw4", [&] {
        Layer_Del2(name);
        writeFiles(cx, shpwrite::Window::Main, GenKind::Point, base, true);
    });
    if (!written || !vb::trapSilently("Point_Draw4", [&] { Layer_Del2(name); })) return;
    vb::trapSilently("Point_Draw4", [&] {
        try {
            gis::MapControl& map = activeMap(cx);
            auto layer = newLayer(cx, base + QStringLiteral(".shp"), name);
            setVertexMarker(cx, *layer);
            if (Lab_Flag == 1) {
                layer->setProperty(QStringLiteral("LabelField"), QStringLiteral("ID"));
                layer->setProperty(QStringLiteral("LabelFont"), QFont(QStringLiteral("ＭＳ Ｐゴシック"), 8));
            }
            map.Layers().Add(layer);
            map.Refresh();
        } catch (const vb::Error&) {
            activeMap(cx).Refresh();
            throw;
        }
    });
}

void VELMF::Line_Draw4() {
    vb::trapSilently("Line_Draw4", [&] {
        const QString name = QStringLiteral("LTEMP");
        const QString base = spTemp(cx, name);
        Layer_Del2(name);
        writeFiles(cx, shpwrite::Window::Main, GenKind::Line, base, false);
        const int16_t v = cx.ActiveView();
        const ThemeRecord& theme = cx.m1.ThemeTable(cx.m1.CurTheme(v) - 1, v);
        auto layer = newLayer(cx, base + QStringLiteral(".shp"), name);
        setSymbol(*layer, 0xFF0000, theme.SymSize, theme.SymStyle);
        gis::MapControl& map = activeMap(cx);
        map.Layers().Add(layer);
        map.Refresh();
    });
}

// The point layers of the main window's marker writers: the buffer's points written as
// SPTEMP/<name> by the main window's point converter (which takes "PPTEMP" off the map first), and
// a layer of them, symbolised by `symbol`, put on top of the active view's map.
namespace {

template <class Symbol>
void drawMarkers(VELMF& main, const char* where, const QString& name, Symbol&& symbol, bool tellFailure) {
    AppContext& cx = main.cx;
    const QString base = spTemp(cx, name);
    const bool written = vb::trapSilently(where, [&] {
        main.Layer_Del2(name);
        main.Layer_Del2(QStringLiteral("PPTEMP"));
        writeFiles(cx, shpwrite::Window::Main, GenKind::Point, base, true);
    });
    if (!written) return;
    try {
        gis::MapControl& map = activeMap(cx);
        auto layer = newLayer(cx, base + QStringLiteral(".shp"), name);
        symbol(*layer);
        map.Layers().Add(layer);
        map.Refresh();
    } catch (const vb::Error& e) {
        vb::trapSilently(where, [&] { activeMap(cx).Refresh(); });
        if (tellFailure) cx.dialogs->MsgBox(QStringLiteral("SHPファイル読込エラー"));
        else vb::endSilently(e, where);
    }
}

}  // namespace

void VELMF::MEJIRUSI_Point_Draw() {
    drawMarkers(*this, "MEJIRUSI_Point_Draw", QStringLiteral("MEJIRUSI"),
                [this](gis::MapLayer& layer) { setVertexMarker(cx, layer); }, true);
}

// The layer's name counts from a number that nothing sets: it is always "0MARK".
void VELMF::TEST_Point_Draw() {
    const int16_t markNo = 0;
    drawMarkers(*this, "TEST_Point_Draw", QString::number(markNo) + QStringLiteral("MARK"),
                [this](gis::MapLayer& layer) {
                    layer.Symbol().setStyle(gis::MarkerTrueType);
                    layer.Symbol().setFont(QFont(QStringLiteral("ESRI Transportation & Municipal"), 15));
                    layer.Symbol().setCharacterIndex(static_cast<int>(vb::Val(Text2->text())));
                    layer.Symbol().setSize(15);
                    layer.Symbol().setColor(0);
                },
                false);
}
