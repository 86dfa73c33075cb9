// The mouse on the map: the press dispatcher with the navigation tools and the extent history, the
// coordinate readout and rubber bands of the mouse-move, and the mouse-up.
#include "mapview/ui/mapf.h"

#include <QTimer>

#include "core/geom.h"
#include "core/ui/velmf.h"
#include "editing/workcopy.h"
#include "mapview/maptoolbar.h"
#include "mapview/scale.h"
#include "platform/dbf/table.h"
#include "platform/map/maplayer.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

namespace {

// The edit modes whose arms are the paste and the vertex edits.
bool isEditArm(int16_t mode) {
    switch (mode) {
    case 14: case 15: case 17: return true;
    default: return false;
    }
}

// The edit modes whose hover search shows by the pointer whether a press takes a vertex.
bool isHoverMode(int16_t mode) { return mode == 15 || mode == 17; }

// The edit modes whose arms are the splits, the cuts and the donut.
bool isSplitArm(int16_t mode) {
    switch (mode) {
    case 18: case 19: case 20: case 21: case 38: case 39: case 40: return true;
    default: return false;
    }
}

}  // namespace

void MAPF::pushExtent() { ZoomHist.push(Map1->Extent()); }

// An edit armed before the current theme's table edit began: the press edits nothing, and the arm
// ends.
bool MAPF::shapeEditRefused() {
    VELMM1& m1 = cx.m1;
    const int slot = m1.CurTheme(ViewNo) - 1;
    if (slot < 0 || !editing::refusesShapeEdit(cx, m1.ThemeTable(slot, ViewNo))) return false;
    m1.MapEditMode(ViewNo) = 0;
    return true;
}

void MAPF::pressLetGo() {
    if (MousePointer() == gis::PointerHourglass) return;  // shown by the procedure itself
    if (!waitOver_) {
        // Its timeout outside a yield ends a procedure, whose end shows the tool's pointer again.
        waitOver_ = new QTimer(this);
        waitOver_->setSingleShot(true);
        waitOver_->setInterval(0);
        connect(waitOver_, &QTimer::timeout, this, [this] {
            if (vb::yielding()) waitOver_->start();
        });
    }
    setMousePointer(gis::PointerHourglass);
    waitOver_->start();
}

void MAPF::showToolPointer(int16_t tool) {
    const char* picture = mapview::toolCursor(tool);
    if (!picture) {
        setMousePointer(gis::PointerArrow);
        return;
    }
    setMouseIcon(QString::fromLatin1(picture));
    setMousePointer(gis::PointerCustom);
}

void MAPF::Pointer_Follow() {
    VELMM1& m1 = cx.m1;
    const int16_t tool = m1.MapToolMode(ViewNo);
    if (tool == 0 && (isHoverMode(m1.MapEditMode(ViewNo)) || Text1.Text() == QLatin1String("POMOV"))) {
        // The hover shows on the next move whether a press takes a vertex; a wait is over.
        if (MousePointer() == gis::PointerHourglass) setMousePointer(gis::PointerArrow);
        return;
    }
    const char* picture = mapview::toolCursor(tool);
    if (!picture) {
        if (MousePointer() != gis::PointerArrow) setMousePointer(gis::PointerArrow);
        return;
    }
    if (MousePointer() == gis::PointerCustom && Map1->MouseIcon() == cx.path(QString::fromLatin1(picture))) return;
    try {
        showToolPointer(tool);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Pointer_Follow");
        m1.MapToolMode(ViewNo) = 0;
        setMousePointer(gis::PointerArrow);
    }
}

// One press: the view's tool mode first, then its edit mode; a press that no tool and no edit arm
// takes drops the current theme's selection. Every failure ends the press silently.
void MAPF::Tool_Down(int button, int shift, float x, float y) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    // The user's presses wait while a procedure lets events run (a point writer between its
    // generate file and its table, a paste, a delete, a move, a selection being drawn, an earlier
    // press). One that reaches the map all the same, sent to it directly rather than through the
    // window system, is let go: it would add to, reload or select in the buffer and files that
    // procedure is still writing, and the procedure would then finish over what the press did.
    if (vb::yielding()) {
        pressLetGo();
        return;
    }
    vb::trapSilently("Tool_Down", [&] {
        // The start of a vertex drag, with the vertex under the mouse.
        if (m1.MapToolMode(v) == 0 && Text1.Text() == QLatin1String("POMOV") && m1.HoverNo != 0) {
            if (shapeEditRefused()) return;
            const double vx = m1.VertexX(m1.HoverNo - 1), vy = m1.VertexY(m1.HoverNo - 1);
            DragFlag = 1;
            DragIndex = m1.HoverNo;
            m1.ClickX = vx;
            m1.ClickY = vy;
            // Until the mouse moves the vertex stays where it is: a release without a move must
            // not take a place left over from earlier work.
            m1.SegX(1) = vx;
            m1.SegY(1) = vy;
            return;
        }
        const int16_t tool = m1.MapToolMode(v);
        const int16_t edit = m1.MapEditMode(v);
        if (tool == 0 && button == 2 && edit >= 2 && edit <= 5) {
            Shape_RightButton(shift);
            return;
        }
        const gis::Point p = Map1->ToMapPoint(x, y);
        if (Text1.Text() == QLatin1String("XY")) {
            if (shapeEditRefused()) return;
            Point_Pick(p);
            return;
        }
        if (tool == 55) {
            Height_Sample(p);
            return;
        }
        // A navigation step while a shape tool is chosen acts once: the next press digitises again.
        auto navigated = [&] {
            pushExtent();
            if (m1.MapEditMode(v) != 0) m1.MapToolMode(v) = 0;
        };
        switch (tool) {
        case 1:  // zoom box in; a click assigns a rectangle without area, which the map refuses
            Map1->setExtent(Map1->TrackRectangle());
            navigated();
            return;
        case 2:
            if (const auto e = mapview::ZoomOutExtent(Map1->Extent(), Map1->TrackRectangle(), p)) {
                Map1->setExtent(*e);
                navigated();
            }
            return;
        case 3:
            Map1->Pan();
            navigated();
            return;
        case 14: case 140: case 141: case 142: case 143:
            Select_Arm(tool, button, shift, p);
            return;
        case 19:
            Label_Place(p);
            break;
        default:
            break;
        }
        if (edit != 0 && shapeEditRefused()) return;
        if (edit >= 1 && edit <= 5) {
            Shape_Input(edit, button, shift, p);
            return;
        }
        if (edit == 30) {
            Area_Pick();
        } else if (isSplitArm(edit)) {
            Split_Arm(edit);
        } else if (isEditArm(edit)) {
            // Each of these arms drops the selection itself on the paths that end so.
            Edit_Arm(edit, p);
            return;
        }
        LayReDraw2();
    });
}

// The bearing and distance from point a to point b in status panel 1: ellipsoidal kilometres in a
// latitude and longitude view, map units read as metres otherwise.
void MAPF::bearingReadout(double ax, double ay, double bx, double by) {
    const double bearing = core::Azimuth(ax, ay, bx, by);
    const double km = cx.m1.ViewTable(ViewNo).CoordSys == mapview::CoordSysLatLong
                          ? core::Bessel_Dist(ay, ax, by, bx)
                          : core::Plane_Dist(ax, ay, bx, by) / 1000;
    mainWindow().setStatusPanel(1, QStringLiteral("Angle:") + vb::Format(bearing, QStringLiteral("##0.00")) +
                                       QStringLiteral("°Distance:") + vb::Format(km, QStringLiteral("###,##0.00")) +
                                       QStringLiteral("km"));
}

// The coordinates under the mouse on every move; then the band of a vertex drag or of a paste, the
// hover searches of the vertex tools and the band of a cut line, as the window's state asks.
void MAPF::Tool_Move(int, int, float x, float y) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    vb::trapSilently("Tool_Move", [&] {
        VELMF& f = mainWindow();
        const gis::Point p = Map1->ToMapPoint(x, y);
        f.setStatusPanel(2, QStringLiteral("X : ") + vb::Format(p.X(), QStringLiteral("#####,##0.0000")));
        f.setStatusPanel(3, QStringLiteral("Y : ") + vb::Format(p.Y(), QStringLiteral("#####,##0.0000")));
        f.setStatusPanel(1, QString());

        // The drag and paste bands let events run while they draw; a move arriving meanwhile only
        // updates the readout. The flag is freed however the band ends.
        struct Busy {
            int16_t& flag;
            ~Busy() { flag = 0; }
        };
        if (DragFlag == 1) {
            if (m1.MoveBusy == 1) return;
            m1.MoveBusy = 1;
            Busy busy{m1.MoveBusy};
            const int32_t d = DragIndex;
            const int32_t before = d == 1 ? m1.VertexCount - 2 : d - 2;
            m1.SegX(0) = m1.VertexX(before);
            m1.SegY(0) = m1.VertexY(before);
            m1.SegX(1) = p.X();
            m1.SegY(1) = p.Y();
            m1.SegX(2) = m1.VertexX(d);
            m1.SegY(2) = m1.VertexY(d);
            bearingReadout(m1.VertexX(d - 1), m1.VertexY(d - 1), p.X(), p.Y());
            vb::doEvents();
            Line_DrawX(3);
            vb::doEvents();
            return;
        }
        const int16_t edit = m1.MapEditMode(v);
        if (edit == 15) Hover_Search(1, p);
        if (edit == 17) Hover_Search(2, p);
        if (edit == 18 && m1.CutCount == 1) {
            setMousePointer(gis::PointerArrow);
            m1.SegX(0) = m1.CutLineX(0);
            m1.SegY(0) = m1.CutLineY(0);
            m1.SegX(1) = p.X();
            m1.SegY(1) = p.Y();
            Line_DrawX(2);
            vb::doEvents();
        }
        if (edit == 14 && m1.VertexX(0) != 0 && m1.VertexY(0) != 0) {
            if (m1.MoveBusy == 1) return;
            m1.MoveBusy = 1;
            Busy busy{m1.MoveBusy};
            setMousePointer(gis::PointerArrow);
            m1.SegX(0) = m1.ClipX(0);
            m1.SegY(0) = m1.ClipY(0);
            m1.SegX(1) = p.X();
            m1.SegY(1) = p.Y();
            bearingReadout(m1.SegX(0), m1.SegY(0), p.X(), p.Y());
            Line_DrawX(2);
            vb::doEvents();
            return;
        }
        // The vertex-move mode word stands in the command box, where the press looks for it too;
        // the window's Tag keeps the view name.
        if (Text1.Text() == QLatin1String("POMOV")) {
            Hover_Search(3, p);
            return;
        }
        if (m1.IdentifyOn != 0) identifyReadout(p);
    });
}

// The identify readout: item IdentifyField of the feature of the layer named IdentifyLayer that lies
// within 100 twips of the mouse, in panel 1. The layer's position is found afresh on each move; a
// name that no layer carries keeps the position found before. Every failure (no layer at that
// position, an image layer, an item beyond the feature's) ends the readout silently, with panel 1
// left empty.
void MAPF::identifyReadout(const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    Map1->setToolTipText(QString());
    const gis::Layers& layers = Map1->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        if (layers.Item(i)->Name() == m1.IdentifyLayer) {
            m1.IdentifyLayerNo = static_cast<int16_t>(i);
            break;
        }
    }
    const double tolerance = Map1->ToMapDistance(100);
    const auto layer = std::dynamic_pointer_cast<gis::MapLayer>(layers.Item(m1.IdentifyLayerNo));
    if (!layer) vb::raise(vb::err::NoSuchMethod, QStringLiteral("画像テーマの地物は識別できません"));
    const gis::IdentifyResult r = layer->Identify(p, tolerance);
    mainWindow().setStatusPanel(1, r.Count() != 0 ? dbf::valueText(r.Item(m1.IdentifyField)) : QString());
}

// Ends a vertex drag; without one a release does nothing.
void MAPF::Tool_Up(int, int, float, float) {
    if (DragFlag != 1) return;
    Vertex_DragEnd();
}
