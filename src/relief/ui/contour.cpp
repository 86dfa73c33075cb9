// The contour relief: after the rectangle pick ("CONT"), the elevation field of the top layer of the
// view's map is sampled on a grid of nodes, and the relief is built from it.
#include <QProgressBar>
#include <cmath>
#include <optional>

#include "core/appcontext.h"
#include "core/geom.h"
#include "core/names.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "core/velmm1.h"
#include "mapview/ui/mapf.h"
#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "platform/map/records.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "relief/relief.h"
#include "relief/ui/relief_ui.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/shptable.h"

namespace {

// The name of column `number` (from 1) of the current theme's table; none when the table cannot be
// read or holds no such column.
std::optional<QString> elevationField(AppContext& cx, const ThemeRecord& theme, int number) {
    try {
        shpwrite::OpenTable t(cx.io, core::themeTable(cx.programFolder, theme));
        std::optional<QString> name;
        if (number >= 1 && number <= t.rs().Fields().Count()) name = t.rs().Fields(number - 1).Name();
        t.close();
        return name;
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

}  // namespace

void VELMF::ThreeD_Cont() {
    VELMM1& m1 = cx.m1;
    const int16_t v = ActiveView();
    if (v < 1 || v > m1.ViewWindows.UBound() + 1 || !m1.ViewWindows(v - 1)) return;
    MAPF& view = *m1.ViewWindows(v - 1);
    gis::MapControl& map = *view.Map1;
    if (map.Layers().Count() == 0) return;
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(map.Layers().Item(0));
    if (!layer) return;
    const double gw = m1.GridWidth;
    if (gw == 0) return;
    const double left = m1.Area3D(0), right = m1.Area3D(1), top = m1.Area3D(2), bottom = m1.Area3D(3);
    int16_t countX = 0, countY = 0;
    try {
        countX = static_cast<int16_t>(std::abs(vb::CInt((right - left) / gw)));
        countY = static_cast<int16_t>(std::abs(vb::CInt((top - bottom) / gw)));
    } catch (const vb::Error&) {
        cx.dialogs->MsgBox(QStringLiteral("格子の点が多すぎて３Ｄデータを作成できません。グリッド幅を大きくしてください。"), ui::vbExclamation);
        return;
    }
    // A rectangle narrower or lower than two grid widths holds no cell: nothing to build, and the
    // pick is over all the same.
    if (countX < 2 || countY < 2) {
        cx.dialogs->MsgBox(QStringLiteral("選んだ範囲がグリッド幅の2倍より狭いため、３Ｄデータは作成できません。"),
                           ui::vbExclamation);
        m1.MapEditMode(v) = 0;
        m1.MapToolMode(v) = 0;
        return;
    }
    // Cells the vertex buffer cannot hold are refused before anything is asked, allocated or sampled;
    // the pick stays, for another rectangle.
    try {
        relief::checkCellsFit(countX, countY, m1.VertexCapacity);
    } catch (const vb::Error& e) {
        reliefui::tell(cx, e);
        return;
    }
    relief::ReliefGrid& g = *(ReliefGrid ? ReliefGrid : (ReliefGrid = std::make_shared<relief::ReliefGrid>()));
    g.CountX = countX;
    g.CountY = countY;
    const int16_t cur = m1.CurTheme(v);
    if (cur < 1) return;
    const QString typed = cx.dialogs->inputBox({QStringLiteral("標高値のフィールドのフィールド番号を入力"), {}, {}});
    int column = 0;
    try {
        column = vb::CInt(vb::CDbl(typed));
    } catch (const vb::Error&) {
        return;
    }
    const auto field = elevationField(cx, m1.ThemeTable(cur - 1, v), column);
    if (!field) return;

    {
        reliefui::Hourglass busy(*this);
        if (m1.ViewTable(v).CoordSys == 2) {
            g.CellX = core::Bessel_Dist(top, left, top, left + gw) * 1000;
            g.CellY = core::Bessel_Dist(top, left, top + gw, left) * 1000;
        } else {
            g.CellX = g.CellY = gw;
        }
        g.MinElev = 999999999.0;
        g.sizeSource(g.CountX, g.CountY);
        // The progress bar counts the node columns; it is filled and hidden however the sampling ends.
        struct ColumnProgress {
            QProgressBar* bar;
            ColumnProgress(QProgressBar* b, int columns) : bar(b) {
                if (!bar) return;
                bar->setMaximum(columns);
                bar->setValue(0);
                bar->setVisible(true);
            }
            ~ColumnProgress() {
                if (!bar) return;
                bar->setValue(bar->maximum());
                bar->setVisible(false);
            }
        } progress(PBar1, g.CountX);
        const bool polygons = layer->ShapeType() == gis::ShapeTypePolygon;
        try {
            for (int i = 0; i < g.CountX; ++i) {
                for (int j = 0; j < g.CountY; ++j) {
                    const gis::Point p(left + i * gw, top - j * gw);
                    // The search widens in steps of 10 screen units up to 500; a polygon layer is
                    // searched for the polygon holding the node, once.
                    for (int w = 10; w <= 500; w += 10) {
                        gis::Recordset found = polygons ? layer->SearchShape(gis::Shape(p), 12)
                                                        : layer->SearchByDistance(gis::Shape(p), map.ToMapDistance(w));
                        if (found->Count() == 0) {
                            if (polygons) break;
                            continue;
                        }
                        found->MoveFirst();
                        const QVariant value = found->Fields(*field).Value();
                        if (value.isValid()) {
                            const double elev = value.toDouble();
                            g.MinElev = std::min(g.MinElev, elev);
                            g.source(i, j) = elev;
                        }
                        break;
                    }
                }
                if (progress.bar) progress.bar->setValue(i + 1);
            }
        } catch (const vb::Error& e) {
            reliefui::tell(cx, e);
            return;
        }
    }

    if (!THREED_SUB()) return;
    m1.MapEditMode(v) = 0;
    m1.MapToolMode(v) = 0;
}

bool VELMF::THREED_SUB() {
    if (!ReliefGrid) ReliefGrid = std::make_shared<relief::ReliefGrid>();
    relief::ReliefGrid& g = *ReliefGrid;
    // Nothing when the elevations come from a reading that failed.
    if (g.SourceFailed) return true;
    const auto k = reliefui::askExaggeration(cx);
    if (!k) return false;
    g.Exaggeration = *k;
    try {
        reliefui::Hourglass busy(*this);
        relief::BuildRelief(cx, g, 1, 1, g.MinElev, 0);
    } catch (const vb::Error& e) {
        reliefui::tell(cx, e);
        return false;
    }
    return true;
}

// The build stops after the projection: nothing is written, and the relief-column flag, which only
// the writing of the relief's own table may set, stays as it was, so that the next polygon
// shapefile written gets its own columns.
void VELMF::THREED_SUB2() {
    if (!ReliefGrid) ReliefGrid = std::make_shared<relief::ReliefGrid>();
    relief::ReliefGrid& g = *ReliefGrid;
    if (g.SourceFailed) return;
    const auto k = reliefui::askExaggeration(cx);
    if (!k) return;
    g.Exaggeration = *k;
    try {
        reliefui::Hourglass busy(*this);
        relief::computeNodes(g, 1, 1, g.MinElev);
        relief::Project0(g);
        core::Buf_Clear(cx.m1);
        relief::rescaleProjection(g);
    } catch (const vb::Error& e) {
        reliefui::tell(cx, e);
    }
}

void VELMF::Project1() {
    if (ReliefGrid) relief::projectHeightSamples(cx.m1, *ReliefGrid);
}
