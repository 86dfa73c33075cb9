// Shape input on the map: each press in an input mode digitises one new feature into the vertex
// buffer, has the sketch writer of its kind rewrite the theme's working copy and tells the main
// window that a shape was drawn. Also the Ctrl + right press of polygon input, the point pick of a
// point move and the area pick of a 3D view. These are arms of Tool_Down: a failure ends the press
// silently through its trap.
#include "mapview/ui/mapf.h"

#include "core/themehold.h"
#include "mapview/shapeinput.h"
#include "platform/vb/screen.h"

namespace {

std::vector<mapview::XY> pointsOf(const gis::Points& part) {
    std::vector<mapview::XY> xy;
    xy.reserve(static_cast<size_t>(part.Count()));
    for (const gis::Point& p : part.points()) xy.push_back({p.X(), p.Y()});
    return xy;
}

// The map stays disabled while the rectangle's sketch is written, whatever happens meanwhile.
struct Disabled {
    QWidget* widget;
    explicit Disabled(QWidget* w) : widget(w) { widget->setEnabled(false); }
    ~Disabled() { widget->setEnabled(true); }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;
};

}  // namespace

void MAPF::Shape_Input(int16_t editMode, int, int, const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    if (!inputReady(editMode)) return;
    // The shape goes to the theme current at the press. The track lets events run: should that
    // theme have left the view by its end, nothing is written, and should another theme be current
    // now, the input ends there.
    const core::ThemeHold began(m1, ViewNo, m1.CurTheme(ViewNo) - 1);
    auto stillOurs = [&] {
        const auto at = began.site(m1);
        if (!at) {
            m1.MapEditMode(ViewNo) = 0;
            cx.dialogs->MsgBox(QStringLiteral("図形を入力していたテーマがビューにありません、図形は書き込まれません"),
                               ui::vbOKOnly | ui::vbExclamation);
            return false;
        }
        return at->slot == m1.CurTheme(ViewNo) - 1 && inputReady(editMode);
    };
    // After the shape is tracked: a reload lets events run, which must not come between the press
    // and the track. A line or polygon with too few points for its kind is told and not written.
    auto bufferReady = [&](const std::vector<mapview::XY>* shape = nullptr) {
        if (!stillOurs()) return false;
        if (shape) {
            if (const QString why = mapview::TooFewPoints(editMode >= 3, *shape); !why.isEmpty()) {
                cx.dialogs->MsgBox(why, ui::vbOKOnly | ui::vbExclamation);
                return false;
            }
        }
        return inputBufferReady(editMode);
    };
    auto shapeDrawn = [&] {
        if (!cx.CMDTXT) return;
        cx.CMDTXT->setText(QString());
        cx.CMDTXT->setText(QStringLiteral("VIEWP"));
    };
    auto sketchStep = [&](void (MAPF::*writer)()) {
        setMousePointer(gis::PointerHourglass);
        (this->*writer)();
        vb::doEvents();
        setMousePointer(gis::PointerArrow);
        shapeDrawn();
    };
    switch (editMode) {
    case 1:
        if (!bufferReady()) return;
        mapview::AppendShape(m1, {{p.X(), p.Y()}}, false);
        sketchStep(&MAPF::Point_Draw3);
        break;
    case 2: {
        const gis::Line line = Map1->TrackLine();
        const std::vector<mapview::XY> points = pointsOf(line.Parts().Item(0));
        if (!bufferReady(&points)) return;
        mapview::AppendShape(m1, points, true);
        sketchStep(&MAPF::Line_Draw3);
        break;
    }
    case 3: {
        const gis::Polygon polygon = Map1->TrackPolygon();
        const std::vector<mapview::XY> ring = pointsOf(polygon.Parts().Item(0));
        if (!bufferReady(&ring)) return;
        mapview::AppendRing(m1, ring);
        mapview::NoteRingStart(m1);
        sketchStep(&MAPF::Poly_Draw3);
        break;
    }
    case 4: {
        const gis::Rectangle r = Map1->TrackRectangle();
        const std::vector<mapview::XY> ring = mapview::RectangleRing(r.Left(), r.Top(), r.Right(), r.Bottom());
        // A press without a drag gives five equal points: too few.
        if (!bufferReady(&ring)) return;
        mapview::AppendRing(m1, ring);
        setMousePointer(gis::PointerHourglass);
        {
            Disabled off(Map1);
            Poly_Draw3();
            vb::doEvents();
        }
        setMousePointer(gis::PointerArrow);
        shapeDrawn();
        break;
    }
    case 5: {
        const gis::Ellipse e = Map1->TrackCircle();
        const auto circle = mapview::CirclePoints(e.Top(), e.Left(), e.Bottom(), e.Right());
        if (!bufferReady(&circle)) return;
        vb::doEvents();
        setMousePointer(gis::PointerHourglass);
        vb::doEvents();
        mapview::AppendRing(m1, circle);
        Poly_Draw3();
        vb::doEvents();
        setMousePointer(gis::PointerArrow);
        shapeDrawn();
        break;
    }
    default:
        break;
    }
}

// Ctrl + right press while lines or polygons are digitised: in polygon input the next polygon drawn
// is a feature of its own; the other inputs close every shape with its own mark and the press
// changes nothing. No sketch is rewritten and nothing is sent.
void MAPF::Shape_RightButton(int shift) {
    if (shift != 2) return;
    mapview::RingBreak(cx.m1, cx.m1.MapEditMode(ViewNo) == 3);
}

void MAPF::Point_Pick(const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    m1.PickXY(0) = p.X();
    m1.PickXY(1) = p.Y();
    m1.SelCount = 1;  // the point move works on the first entry of SelList
    // Written directly: the command empties the box itself.
    if (cx.CMDTXT) cx.CMDTXT->setText(QStringLiteral("PMOV"));
}

// The area of a 3D view: X1 left, X2 right, Y1 top, Y2 bottom of the dragged rectangle. The
// relief is built before the write returns; the press goes on to drop the selection.
void MAPF::Area_Pick() {
    VELMM1& m1 = cx.m1;
    const gis::Rectangle r = Map1->TrackRectangle();
    m1.Area3D(2) = r.Top();
    m1.Area3D(0) = r.Left();
    m1.Area3D(3) = r.Bottom();
    m1.Area3D(1) = r.Right();
    if (cx.CMDTXT) cx.CMDTXT->setText(QStringLiteral("CONT"));
}
