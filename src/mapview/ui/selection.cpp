// Selection on the map: the press of a selection tool, the spatial search, the highlight with its
// readout, the selection list and flags, the rebuild from the record list ("JYO"), select all and
// the hover searches of the mouse-move. The selection layer itself is made by Sel_Buf and DaiRec3.
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <optional>

#include "core/selfiles.h"
#include "core/selflags.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/scale.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "selection/sellayer.h"

namespace {

constexpr int16_t ImageKind = 4;
constexpr int DistanceSearch = 99;  // SELCMB's code for a search by distance

// The hover layers: "LTEMP" (segments of the line under vertex edit), "PPTEMP" (its vertex markers),
// the top layer.
gis::MapLayer& hoverLayer(gis::Layers& layers, int16_t kind) {
    gis::LayerPtr l;
    if (kind == 1) l = layers.Item(QStringLiteral("LTEMP"));
    else if (kind == 2) l = layers.Item(QStringLiteral("PPTEMP"));
    else l = layers.Item(0);
    auto* m = dynamic_cast<gis::MapLayer*>(l.get());
    if (!m) vb::raise(vb::err::ObjectRequired);
    return *m;
}

// The map layer of a theme by its name (exact case, as the window names layers).
gis::MapLayer& themeLayer(gis::Layers& layers, const QString& name) {
    auto* m = dynamic_cast<gis::MapLayer*>(layers.Item(name).get());
    if (!m) vb::raise(vb::err::ObjectRequired);
    return *m;
}

// How far a point layer's markers reach on the map about their points, in map units: the circle
// round the square that holds a marker as drawn, so that a search by this distance from any pixel
// of a marker finds its point.
double markerRadius(const gis::MapControl& map, const gis::MapLayer& layer) {
    const QImage& drawn = map.image();
    const double dpi = drawn.isNull() ? 96.0 : drawn.logicalDpiY();
    return map.ToMapDistance(vb::pixelsToTwipsX(layer.markerReach(dpi) * std::sqrt(2.0)));
}

bool isPointLayer(const gis::MapLayer& layer) {
    return layer.ShapeType() == gis::ShapeTypePoint || layer.ShapeType() == gis::ShapeTypeMultipoint;
}

}  // namespace

// ---- the press of a selection tool ---------------------------------------------------------------

void MAPF::Select_Arm(int16_t toolMode, int, int shift, const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    // No current theme, an image theme or a free slot: the press ends, the selection stays.
    if (m1.CurTheme(v) == 0) return;
    const ThemeRecord& theme = m1.ThemeTable(currentSlot(), v);
    if (theme.ShapeKind == ImageKind || theme.ThemeName.isEmpty()) return;
    // The lists are emptied below for a selection that replaces the old one. A track cancelled, or
    // one that finds nothing, sets no flags: the old selection stays, and once the press is over
    // the lists and the highlight are those of the flags again.
    auto storeRect = [&](const gis::Rectangle& r) {
        auto rounded = [](double d) { return vb::Val(vb::Format(d, QStringLiteral("#########0.0000"))); };
        m1.SelRect(0) = rounded(r.Top());
        m1.SelRect(1) = rounded(r.Bottom());
        m1.SelRect(2) = rounded(r.Left());
        m1.SelRect(3) = rounded(r.Right());
    };

    // The search finds records of the layer: one read from a file that changed on disk since is read
    // anew first, once the shape is drawn, and a selection of the old records goes.
    auto followFileOnDisk = [&] { mapview::ui::followDisk(cx, v, currentSlot()); };

    if (toolMode == 14) {
        LayReDraw2();
        const gis::Rectangle r = Map1->TrackRectangle();
        followFileOnDisk();
        storeRect(r);
        vb::doEvents();
        setMousePointer(gis::PointerHourglass);
        vb::doEvents();
        mainWindow().setStatusPanel(4, QStringLiteral("ただいま選択範囲設定中です、しばらくお待ち下さい!!"));
        vb::doEvents();
        if (shift == 0) {
            m1.SelList.fill(0);
            m1.SelCount = 0;
        }
        Select_hantei(m1.SelRect(0), m1.SelRect(2), m1.SelRect(1), m1.SelRect(3));
        vb::doEvents();
        m1.SelFirst = m1.SelList(0);
        mainWindow().setStatusPanel(4, QString());
        return;
    }

    // Without a modifier key the new result replaces the selection; with Shift, Ctrl or Alt it adds.
    if (shift == 0) {
        m1.SelList.fill(0);
        m1.SelCount = 0;
        m1.JyoList.Erase();
        m1.JyoCount = 0;
    }
    gis::Shape shape;
    switch (toolMode) {
    case 140: shape = Map1->TrackRectangle(); break;
    case 141: shape = Map1->TrackLine(); break;
    case 142: shape = Map1->TrackPolygon(); break;
    default: shape = p; break;
    }
    followFileOnDisk();
    SelShape = shape;
    ShapeRecs.reset();
    Sel_Search();
    if (toolMode == 140) {
        storeRect(*shape.rectangle());
        // Record numbers are 32-bit: a first record past 32767 is kept like any other.
        m1.SelFirst = m1.SelList(0);
    }
}

// ---- the search ------------------------------------------------------------------------------------

void MAPF::Sel_Search() {
    VELMM1& m1 = cx.m1;
    if (SelShape.isEmpty()) return;
    SelRecs.reset();
    // A hover request lasts for one call, whatever becomes of it.
    const int16_t hover = m1.HoverKind;
    m1.HoverKind = 0;
    vb::trapSilently("Sel_Search", [&] {
        VELMF& f = mainWindow();
        auto distance = [&] { return vb::CDbl(f.DISTN->text()); };
        if (hover >= 1 && hover <= 3) {
            HoverRecs.reset();
            HoverRecs = hoverLayer(Map1->Layers(), hover).SearchByDistance(SelShape, distance());
            return;
        }
        const int code = f.SELCMB->currentData().toInt();
        gis::MapLayer& layer = themeLayer(Map1->Layers(), m1.ThemeTable(currentSlot(), ViewNo).ThemeName);
        // By the relation a clicked point would find a point only where the two coincide exactly:
        // on a point layer it finds the points whose markers the click is on.
        gis::Recordset found = code == DistanceSearch ? layer.SearchByDistance(SelShape, distance())
                               : SelShape.point() && isPointLayer(layer)
                                   ? layer.SearchByDistance(SelShape, markerRadius(*Map1, layer))
                                   : layer.SearchShape(SelShape, code);
        SelRecs = std::move(found);
        Map1->Refresh();
    });
}

// ---- the highlight, the lists and the flags --------------------------------------------------------

void MAPF::selectionReadout(const gis::Shape& shape) {
    if (mainWindow().Combo2->currentIndex() == mapview::CoordSysLatLong) return;
    const int16_t kind = cx.m1.ThemeTable(currentSlot(), ViewNo).ShapeKind;
    const QString pattern = QStringLiteral("###,###,##0.00");
    auto n = [&](double d) { return vb::Format(d, pattern); };
    if (kind == 1 && shape.line()) {
        mainWindow().setStatusPanel(4, QStringLiteral("長さ: ") + n(shape.line()->Length()));
    } else if (kind == 2 && shape.polygon()) {
        const gis::Polygon& g = *shape.polygon();
        const gis::Point c = g.Centroid();
        mainWindow().setStatusPanel(4, QStringLiteral("面積: ") + n(g.Area()) + QStringLiteral("  重心　X:") + n(c.X()) +
                                           QStringLiteral(" y:") + n(c.Y()) + QStringLiteral("  周長:") +
                                           n(g.Perimeter()));
    }
}

void MAPF::Shape_DrawSym(const gis::Shape& shape, int32_t color, int16_t style) {
    if (shape.isEmpty()) return;
    vb::trapSilently("Shape_DrawSym", [&] {
        gis::Symbol sym;
        sym.setColor(static_cast<gis::ColorRef>(color));
        if (style == 1) sym.setOutlineColor(static_cast<gis::ColorRef>(color));
        sym.setStyle(style);
        Map1->DrawShape(shape, sym);
    });
}

// The lists number rows of the table, and row i is record i of the shapefile: a theme whose two
// count different records is refused, with the user told why. A table that cannot be counted raises.
std::optional<int32_t> MAPF::numberedRows(const QString& shpPath) {
    const int32_t rows = selection::TableRecordCount(cx.io, shpPath);
    if (const QString why = selection::RecordCountMismatch(cx.io, shpPath, rows); !why.isEmpty()) {
        cx.dialogs->MsgBox(why, ui::vbOKOnly | ui::vbExclamation);
        return std::nullopt;
    }
    return rows;
}

void MAPF::Sel_Draw(gis::Recordset records, int32_t color, bool outline) {
    VELMM1& m1 = cx.m1;
    if (!records) return;
    vb::trapSilently("Sel_Draw", [&] {
        gis::FeatureRecordset& rs = *records;
        if (!rs.EOF_()) selectionReadout(rs.shape());
        rs.MoveFirst();
        if (rs.Count() == 0) return;

        // The lists and the flags with the result, worked out before anything is shown or kept: a
        // result that the flags cannot take (more records than SelList holds, a record the table
        // lacks) is dropped whole, and the selection stays as it was.
        SelRecs.reset();
        const std::vector<int> ids = rs.ids();
        if (tooManyToSelect(int64_t(m1.SelCount) + int64_t(ids.size()))) return;
        // The records of the layer searched, as it read its files: the map may hold another layer of
        // them by now, and the files another version. Added to a selection kept, of that version too.
        const ThemeRecord& theme = m1.ThemeTable(currentSlot(), ViewNo);
        const gis::ShapefileVersion searched = foundIn(rs.file(), rs.version());
        const gis::ShapefileVersion found = m1.SelCount > 0 ? core::keptWith(theme, searched) : searched;
        VbArray<int32_t> selList = m1.SelList;
        VbArray<int32_t> jyoList = m1.JyoList;
        jyoList.ReDimPreserve(int64_t(ids.size()) + m1.SelCount);
        int32_t count = m1.SelCount;
        for (int id : ids) {
            selList(count) = id + 1;
            jyoList(count) = id + 1;
            ++count;
        }
        const std::optional<int32_t> tableRows = numberedRows(core::themeShapefile(cx.programFolder, theme));
        if (!tableRows) return;
        const QString flags = selection::FlagsText(selList, count, *tableRows);

        gis::Symbol sym;
        switch (rs.shape().ShapeType()) {
        case gis::ShapeTypePoint:
        case gis::ShapeTypeMultipoint:
            sym.setSymbolType(0);
            sym.setSize(6);
            break;
        case gis::ShapeTypeLine: sym.setSymbolType(1); break;
        default:
            sym.setSymbolType(2);
            if (outline) {
                sym.setStyle(1);
                sym.setOutlineColor(static_cast<gis::ColorRef>(color));
            }
            break;
        }
        sym.setColor(static_cast<gis::ColorRef>(color));
        Map1->DrawShape(rs, sym);

        m1.SelList = std::move(selList);
        m1.JyoList = std::move(jyoList);
        m1.JyoCount += count - m1.SelCount;
        m1.SelCount = count;
        if (!storeFlags(flags, found)) return;
        if (m1.SelDrawMode == 1) {
            rebuildSelLayer();
            return;
        }
        m1.JyoMode = 1;
        Map1->Refresh();
        Text1.setText(QString());
        Text1.setText(QStringLiteral("JYO"));
    });
}

void MAPF::Sel_Mask() {
    VELMM1& m1 = cx.m1;
    // Every record (JyoMode 2) is a request of this rebuild alone, taken whatever becomes of it: a
    // mode left behind would have the statistics of any table list only the rows numbered in this
    // theme's record list.
    const bool everyRecord = m1.JyoMode == 2;
    if (everyRecord) m1.JyoMode = 0;
    vb::trapSilently("Sel_Mask", [&] {
        const ThemeRecord& theme = m1.ThemeTable(currentSlot(), ViewNo);
        const QString path = core::themeShapefile(cx.programFolder, theme);
        if (core::File_Chk(path, cx.io) == 0) return;
        // The files as they are before their table is counted; the record list numbers the records
        // of the theme's selection, whose flags it came with.
        const gis::ShapefileVersion counted = core::themeFilesVersion(cx.io, cx.programFolder, theme);
        const std::optional<int32_t> rows = numberedRows(path);
        if (!rows) return;
        const int32_t tableRows = *rows;
        // A selection larger than SelList's places is refused before anything changes.
        if (tooManyToSelect(everyRecord ? tableRows : m1.JyoCount)) return;
        if (everyRecord) {
            m1.JyoList.ReDim(0, tableRows);
            for (int32_t r = 0; r < tableRows; ++r) m1.JyoList(r) = r + 1;
            m1.JyoCount = tableRows;
        }
        m1.SelList.fill(0);
        for (int32_t k = 0; k < m1.JyoCount; ++k) m1.SelList(k) = m1.JyoList(k);
        m1.SelCount = m1.JyoCount;
        const QString flags = selection::FlagsText(m1.SelList, m1.SelCount, tableRows);
        SelRecs.reset();
        if (!storeFlags(flags, everyRecord ? counted : core::keptWith(theme, counted))) return;
        if (m1.SelDrawMode == 1) {
            rebuildSelLayer();
        } else {
            m1.JyoMode = 1;
            Map1->Refresh();
        }
    });
}

void MAPF::ALL_Select() {
    VELMM1& m1 = cx.m1;
    if (!vb::trapSilently("ALL_Select", [&] {
            const ThemeRecord& theme = m1.ThemeTable(currentSlot(), ViewNo);
            const gis::MapLayer& layer = themeLayer(Map1->Layers(), theme.ThemeName);
            const int32_t n = layer.featureCount();
            if (n < 1) return;
            if (tooManyToSelect(n)) return;
            m1.SelCount = 0;
            m1.JyoCount = 0;
            m1.JyoList.ReDim(0, n);
            for (int32_t j = 1; j <= n; ++j) {
                m1.SelList(m1.SelCount++) = j;
                m1.JyoList(m1.JyoCount++) = j;
            }
            const QString flags = selection::FlagsText(m1.SelList, m1.SelCount, n, '1');
            if (storeFlags(flags, foundIn(layer))) rebuildSelLayer();
        }))
        setMousePointer(gis::PointerArrow);
}

gis::ShapefileVersion MAPF::foundIn(const QString& layerFile, const gis::ShapefileVersion& layerVersion) {
    const ThemeRecord& theme = cx.m1.ThemeTable(currentSlot(), ViewNo);
    if (vb::sameFile(layerFile, core::themeShapefile(cx.programFolder, theme), cx.io)) return layerVersion;
    return core::themeFilesVersion(cx.io, cx.programFolder, theme);
}

gis::ShapefileVersion MAPF::foundIn(const gis::MapLayer& layer) {
    return foundIn(layer.data() ? layer.data()->path() : QString(), layer.version());
}

bool MAPF::tooManyToSelect(int64_t records) {
    const int64_t places = cx.m1.SelList.size();
    if (records <= places) return false;
    cx.dialogs->MsgBox(selection::TooManyMessage(places), ui::vbOKOnly | ui::vbExclamation);
    return true;
}

void MAPF::Highlight_Follow() {
    // No follow while a track waits for the user (it draws nothing of its own) or once the window
    // closes (its selection layers go with it).
    if (unloaded_ || Map1->isTracking()) return;
    // Nothing that the follow reads changed since it last ran to its end: it would decide as it did
    // then. The mark is the one taken before it ran, as a draw of the map lets the map's after-draw
    // steps run, which may change what it reads: a follow that changed anything runs once more.
    if (highlightFollowed_ && highlightFollowed_->holdsHighlight(cx.m1, ViewNo, Map1->Layers())) return;
    highlightFollowed_.reset();
    selection::FollowMark mark = selection::FollowMark::ofHighlight(cx.m1, ViewNo, Map1->Layers());
    const bool done = vb::trapSilently("Highlight_Follow", [&] {
        const int slot = currentSlot();
        if (slot < 0) return;
        const ThemeRecord& theme = cx.m1.ThemeTable(slot, ViewNo);
        const selection::Highlight now = selection::HighlightOf(Map1->Layers(), theme);
        if (now == selection::Highlight::Shown) return;
        // Nothing flagged, or a theme off the map (hidden, out of its scale range): no highlight.
        if (!selection::HighlightWanted(Map1->Layers(), theme)) {
            if (now == selection::Highlight::Stale) Layer_Del2(theme.SelLayer);
            // Nothing flagged: no files of a highlight either, which would hold records that the
            // flags no longer name (a delete or an edit ended without saving empties them).
            if (theme.ShapeKind >= 0 && theme.ShapeKind <= 2 && !theme.SelFlags.contains(u'1'))
                core::DeleteSelLayerFiles(cx.m1, cx.io, cx.programFolder, theme.SelLayer);
            return;
        }
        if (now == selection::Highlight::Stale) Highlight_Draw();
    });
    if (done) highlightFollowed_ = std::move(mark);
}

void MAPF::Selection_PutBack(const QString& flags, const gis::ShapefileVersion& version) {
    vb::trapSilently("Selection_PutBack", [&] {
        if (storeFlags(flags, version) && !flags.isEmpty()) rebuildSelLayer();
        else LayReDraw2();
    });
}

// The new flags of the current theme, with the scratch copy the program keeps of them. The
// selection list was set with them: it is this theme's now.
bool MAPF::storeFlags(const QString& flags, const gis::ShapefileVersion& found) {
    selection::WriteFlagsScratch(cx.m1, cx.io, cx.programFolder, flags);
    core::setSelFlags(cx.m1.ThemeTable(currentSlot(), ViewNo), flags, found);
    if (cx.mainWindow) cx.mainWindow->SelList_Own(ViewNo, currentSlot());
    return !mapview::ui::followDisk(cx, ViewNo, currentSlot());
}

// The layer steps: the selection layer's shapefile from the flagged records, then its table and map
// layer above the theme. The files of an earlier selection go first, so that a selection that
// writes no shapefile (nothing flagged, a record the file does not hold) never shows the old one.
void MAPF::rebuildSelLayer() {
    VELMM1& m1 = cx.m1;
    const int slot = currentSlot();
    setMousePointer(gis::PointerHourglass);
    vb::doEvents();
    const QString oldName = m1.ThemeTable(slot, ViewNo).SelLayer;
    // A name that another theme holds too is not this theme's to remove or overwrite.
    if (!selection::UniqueSelLayer(m1, ViewNo, slot, cx.programFolder, cx.io, &Map1->Layers())) Layer_Del2(oldName);
    const ThemeRecord theme = m1.ThemeTable(slot, ViewNo);
    core::DeleteSelLayerFiles(m1, cx.io, cx.programFolder, theme.SelLayer);
    vb::trapSilently("Sel_Buf", [&] { selection::Sel_Buf(m1, ViewNo, cx.programFolder, cx.io); });
    vb::doEvents();
    if (theme.ShapeKind >= 0 && theme.ShapeKind <= 2)
        DaiRec3(core::themeShapefile(cx.programFolder, theme), static_cast<int16_t>(theme.ShapeKind + 1));
    setMousePointer(gis::PointerArrow);
}

// ---- the hover searches -------------------------------------------------------------------------

void MAPF::Hover_Search(int16_t kind, const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    // Whatever happens, no hover result is left waiting: the next redraw must not take it for a
    // selection of the current theme.
    struct Clear {
        MAPF* w;
        ~Clear() {
            w->HoverRecs.reset();
            w->SelRecs.reset();
        }
    } clear{this};
    if (kind != 3) setMousePointer(gis::PointerArrow);
    SelShape = p;
    m1.HoverKind = kind;
    Sel_Search();
    if (HoverRecs && HoverRecs->Count() > 0) {
        HoverRecs->MoveFirst();
        m1.HoverNo = HoverRecs->FeatureId();
        mainWindow().setStatusPanel(1, QStringLiteral("HIT: %1").arg(m1.HoverNo));
        if (kind == 3) {
            setMousePointer(gis::PointerCross);
            return;
        }
        setMousePointer(gis::PointerCustom);
        setMouseIcon(kind == 1 ? QStringLiteral("icon3/MusePoint2.ico") : QStringLiteral("icon3/MusePoint3.ico"));
        if (kind == 1) {
            const int64_t i = 3 * (int64_t(m1.HoverNo) - 1);
            m1.SegX(0) = m1.VertexX(i);
            m1.SegY(0) = m1.VertexY(i);
            m1.SegX(1) = m1.VertexX(i + 1);
            m1.SegY(1) = m1.VertexY(i + 1);
        } else {
            m1.SegX(0) = m1.VertexX(m1.HoverNo - 1);
            m1.SegY(0) = m1.VertexY(m1.HoverNo - 1);
        }
        vb::doEvents();
    } else {
        setMousePointer(gis::PointerArrow);
        m1.HoverNo = 0;
    }
}
