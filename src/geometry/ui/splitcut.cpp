// The split, cut and donut operations of the map window and the press arms that draw their cutting
// shape (edit modes 18 to 21 and 38 to 40). Each operation reads the current theme's working copy
// whole, works on the clipboard's features, puts the pieces back into the theme and rewrites the
// working copy, its table kept in step, then tells the main window ("POMOV").
//
// The operations have no trap of their own: a failure ends the press (whose trap is silent) with the
// working copy as it was. A refusal or failure puts the arrow back and leaves its reason in status
// panel 4, in place of the polygon building's progress text; the arm empties the panel only when
// the operation returns normally.
#include <QScopeGuard>
#include <algorithm>

#include "core/names.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "core/velmm1.h"
#include "editing/workcopy.h"
#include "geometry/cut.h"
#include "geometry/donut.h"
#include "geometry/shapeinput.h"
#include "geometry/split.h"
#include "geometry/splitframe.h"
#include "mapview/scale.h"
#include "mapview/shapeinput.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "shpwrite/rewrite.h"
#include "themes/ui/themeui.h"

namespace {

using geometry::Features;
using geometry::Part;

enum class Op { SplitPolygon, SplitLine, CutLine, CutPolygon, Donut };

void status(AppContext& cx, const QString& text) {
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, text);
}

// Ends the operation with its reason in status panel 4.
[[noreturn]] void refuse(AppContext& cx, const QString& text) {
    status(cx, text);
    vb::raise(vb::err::InvalidProcedureCall, text);
}

Part cutShape(const VELMM1& m1) {
    Part cut;
    const int64_t n = std::min<int64_t>({m1.CutCount, m1.CutLineX.allocated() ? m1.CutLineX.UBound() + 1 : 0,
                                         m1.CutLineY.allocated() ? m1.CutLineY.UBound() + 1 : 0});
    for (int64_t i = 0; i < n; ++i) cut.push_back({m1.CutLineX(i), m1.CutLineY(i)});
    return cut;
}

}  // namespace

// ---- the theme whole into the vertex buffer

void MAPF::SHAPE_INPUT() {
    VELMM1& m1 = cx.m1;
    try {
        const ThemeRecord& t = m1.ThemeTable(m1.CurTheme(ViewNo) - 1, ViewNo);
        const Features theme = geometry::readShapes(cx.io, core::themeShapefile(cx.programFolder, t));
        geometry::loadBuffer(m1, theme, t.ShapeKind);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "SHAPE_INPUT");
    }
}

void MAPF::BunL1_sec() { geometry::BunL1_sec(cx.m1); }

// ---- the operations

namespace {

// What every operation starts from: the current theme (of the kind it works on), its features read
// whole from the working copy, the clipboard's features with the records holding them, and the
// drawn shape. A refusal ends the operation with its reason in status panel 4.
struct Start {
    ThemeRecord theme;
    Features features;
    std::vector<geometry::Edited> edited;
    Part drawn;
};

Start startOn(AppContext& cx, int16_t view, int16_t wantedKind) {
    VELMM1& m1 = cx.m1;
    const int16_t slot = static_cast<int16_t>(m1.CurTheme(view) - 1);
    if (slot < 0) refuse(cx, QStringLiteral("編集中のテーマがありません"));
    Start s;
    s.theme = m1.ThemeTable(slot, view);
    if (s.theme.ShapeKind != wantedKind)
        refuse(cx, wantedKind == 1 ? QStringLiteral("ラインのテーマではありません") : QStringLiteral("ポリゴンのテーマではありません"));
    try {
        s.features = geometry::readShapes(cx.io, core::themeShapefile(cx.programFolder, s.theme));
    } catch (const vb::Error& e) {
        refuse(cx, QStringLiteral("テーマの図形を読めません：") + e.Description());
    }
    s.edited = geometry::clipboardFeatures(m1, s.features);
    if (s.edited.empty()) refuse(cx, QStringLiteral("分割・切り取りする図形がテーマにありません"));
    s.drawn = cutShape(m1);
    if (s.drawn.size() < 2) refuse(cx, QStringLiteral("切断線がありません"));
    return s;
}

// The drawn polygon kept for the inside test of a cut, when there is one (its first ring, closed);
// otherwise the drawn shape.
Part insideShape(const VELMM1& m1, const Part& drawn) {
    if (!m1.CutPoly || m1.CutPoly->Parts().Count() == 0) return drawn;
    Part ring;
    for (const gis::Point& p : m1.CutPoly->Parts().Item(0).points()) ring.push_back({p.X(), p.Y()});
    if (ring.size() < 3) return drawn;
    if (!(ring.front() == ring.back())) ring.push_back(ring.front());
    return ring;
}

Features editedFeatures(const Start& s) {
    Features out;
    for (const geometry::Edited& e : s.edited) out.push_back(e.feature);
    return out;
}

// The faces of the selected polygons and the drawn shape together, as polygon building traces them:
// CLEAN_SEC2 shows its status text and progress bar, clears the edit mode and AppendRows and traces
// the faces into RingList. A failed build leaves its own text in status panel 4, and nothing is
// written.
Features buildFaces(MAPF& w, const Start& s) {
    VELMM1& m1 = w.cx.m1;
    geometry::loadSplitNetwork(m1, editedFeatures(s), s.drawn);
    if (!w.CLEAN_SEC2())
        vb::raise(vb::err::InvalidProcedureCall, w.cx.mainWindow ? w.cx.mainWindow->statusPanel(4) : QString());
    if (m1.RingCount <= 0 || !m1.RingX.allocated() || !m1.RingY.allocated()) return {};
    return geometry::featuresFromMarks(m1.RingX.data(), m1.RingY.data(),
                                       std::min<int64_t>({m1.RingCount, m1.RingX.UBound() + 1, m1.RingY.UBound() + 1}));
}

// The polygon split: the faces of each feature go back to it, the first in the feature's place with
// its row, the others appended with blank rows; with a drawn ring its part outside the features is
// appended too. A feature that the shape does not divide stays as it was.
std::vector<geometry::Replacement> splitPolygons(MAPF& w, const Start& s, bool closedCut) {
    const Features traced = buildFaces(w, s);
    geometry::SplitFaces faces = geometry::splitFaces(traced, editedFeatures(s), s.drawn, closedCut);

    std::vector<geometry::Replacement> replacements;
    for (size_t k = 0; k < s.edited.size(); ++k)
        if (faces.pieces[k].size() >= 2) replacements.push_back({s.edited[k].record, std::move(faces.pieces[k])});
    if (!faces.added.empty()) {
        // The added area is appended after the pieces; a feature not divided keeps its place.
        if (replacements.empty()) replacements.push_back({s.edited.front().record, {s.edited.front().feature}});
        Features& last = replacements.back().pieces;
        last.insert(last.end(), faces.added.begin(), faces.added.end());
    }
    return replacements;
}

// The polygon cut: of each feature's faces those inside the drawn shape (`inside`) go, the others
// stay, the first in the feature's place.
std::vector<geometry::Replacement> cutPolygons(MAPF& w, const Start& s, const Part& inside) {
    const Features traced = buildFaces(w, s);
    std::vector<geometry::CutResult> cuts = geometry::cutFaces(traced, editedFeatures(s), inside);
    std::vector<geometry::Replacement> replacements;
    for (size_t k = 0; k < s.edited.size(); ++k)
        if (cuts[k].changed) replacements.push_back({s.edited[k].record, std::move(cuts[k].pieces)});
    return replacements;
}

}  // namespace

void MAPF::Line_bun() { splitCut(0); }
void MAPF::Line_bun_Line() { splitCut(1); }
void MAPF::CUT_Line() { splitCut(2); }
void MAPF::CUT_Poly() { splitCut(3); }
void MAPF::DONATU_Poly() { splitCut(4); }

void MAPF::splitCut(int which) {
    try {
        splitCutBody(which);
    } catch (const vb::Error& e) {
        // The polygon building leaves the hourglass and its progress text up until the operation
        // ends; a refusal has shown its reason already, any other failure shows its own.
        setMousePointer(gis::PointerArrow);
        if (!cx.mainWindow || cx.mainWindow->statusPanel(4) != e.Description()) status(cx, e.Description());
        throw;
    }
}

void MAPF::splitCutBody(int which) {
    VELMM1& m1 = cx.m1;
    const Op op = static_cast<Op>(which);
    const int16_t v = ViewNo;
    Start s = startOn(cx, v, op == Op::SplitLine || op == Op::CutLine ? 1 : 2);
    const Part drawn = op == Op::CutLine || op == Op::CutPolygon ? insideShape(m1, s.drawn) : s.drawn;

    std::vector<geometry::Replacement> replacements;
    if (op == Op::SplitPolygon) {
        // A drawn line (mode 18) divides; a closed shape drawn in mode 19 also adds its outside part.
        replacements = splitPolygons(*this, s, drawn.front() == drawn.back() && m1.MapEditMode(v) != 18);
    } else if (op == Op::CutPolygon) {
        replacements = cutPolygons(*this, s, drawn);
    }
    for (const geometry::Edited& e : s.edited) {
        switch (op) {
        case Op::SplitPolygon:
        case Op::CutPolygon:
            break;
        case Op::SplitLine: {
            Features pieces = geometry::splitLine(e.feature, drawn);
            if (!pieces.empty()) replacements.push_back({e.record, std::move(pieces)});
            break;
        }
        case Op::CutLine: {
            geometry::CutResult r = geometry::cutLine(e.feature, drawn);
            if (r.changed) replacements.push_back({e.record, std::move(r.pieces)});
            break;
        }
        case Op::Donut: {
            geometry::HoleResult r = geometry::addHole(e.feature, drawn);
            if (r.added) replacements.push_back({e.record, {std::move(r.feature)}});
            break;
        }
        }
        // The donut cuts its hole into one feature.
        if (op == Op::Donut && !replacements.empty()) break;
    }
    if (op == Op::Donut && replacements.empty())
        refuse(cx, QStringLiteral("穴は選択ポリゴンの内側に描いて下さい"));

    if (!replacements.empty()) {
        const geometry::Merged merged = geometry::mergePieces(std::move(s.features), replacements);
        geometry::putFeatures(m1, merged.theme, s.theme.ShapeKind);
        rewriteEdited(merged.appended);
    }
    m1.SelCount = 0;
    if (cx.CMDTXT) {
        cx.CMDTXT->setText(QString());
        cx.CMDTXT->setText(QStringLiteral("POMOV"));
    }
    core::Buf_Clear(m1);
}

// The working copy rebuilt from the vertex buffer: its own table carried over (a feature cut away
// keeps its row as an empty record) and a blank row added for each appended piece; the theme's
// layer then drawn from the new files at its place on the map.
void MAPF::rewriteEdited(int32_t appended) {
    VELMM1& m1 = cx.m1;
    const ThemeRecord theme = m1.ThemeTable(m1.CurTheme(ViewNo) - 1, ViewNo);
    const shpwrite::GenKind kind = theme.ShapeKind == 1 ? shpwrite::GenKind::Line : shpwrite::GenKind::Polygon;
    const QString folder = cx.path(QStringLiteral("SPTEMP"));
    shpwrite::WholeRewrite how;
    how.folder = folder;
    how.kind = kind;
    how.window = shpwrite::Window::Map;
    how.pasteRows = appended;
    how.converterTable =
        shpwrite::tableStepFor(cx, shpwrite::Window::Map, kind, core::workCopyTable(cx.programFolder, theme), {});
    editing::WorkCopyWrite write(m1, ViewNo);
    const shpwrite::Converted done = shpwrite::rewriteWhole(cx.io, m1, theme, how);
    // Each feature edited stays in its place (one cut away as an empty record); pieces beyond the
    // first go after the last.
    write.written(cx.io, done.shpPath, done.scan.features,
                  appended == 0 ? editing::Records::InPlace : editing::Records::Changed);
    // The old layer off and the new one on in one change of the map (see shpwrite::rewriteWorkingCopy).
    const gis::MapControl::DrawsHeld oneDraw(Map1);
    Layer_Del2(theme.ThemeName);
    const int slot = m1.CurTheme(ViewNo) - 1;
    mapview::ThemeLayers(cx, ViewNo, Map1->Layers()).put(slot, done.shpPath);
    themes::ui::markShown(cx, ViewNo, slot);
    Map1->Refresh();
}

// ---- the press arms: draw the shape, start the edit, run the operation

void MAPF::Split_Arm(int16_t editMode) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    // The polygon drawn for a cut serves this press alone, however it ends (the edit refused to
    // start, the cut refused or failed): the next cut, drawn as a rectangle or a circle, cuts with
    // its own shape.
    const auto releasePolygon = qScopeGuard([&m1] { m1.CutPoly.reset(); });
    const bool latLong = m1.ViewTable(v).CoordSys == mapview::CoordSysLatLong;
    auto fill = [&](const std::vector<mapview::XY>& pts) {
        const int32_t n = static_cast<int32_t>(pts.size());
        m1.CutLineX.ReDim(0, n);
        m1.CutLineY.ReDim(0, n);
        m1.CutCount = n;
        for (int32_t i = 0; i < n; ++i) {
            m1.CutLineX(i) = pts[static_cast<size_t>(i)].x;
            m1.CutLineY(i) = pts[static_cast<size_t>(i)].y;
        }
    };
    auto pointsOf = [](const gis::Points& part) {
        std::vector<mapview::XY> xy;
        for (const gis::Point& p : part.points()) xy.push_back({p.X(), p.Y()});
        return xy;
    };
    if (editMode == 18 || editMode == 38) {
        const gis::Line line = Map1->TrackLine();
        fill(pointsOf(line.Parts().Item(0)));
        if (!latLong) status(cx, QStringLiteral("長さ") + vb::Format(line.Length(), QStringLiteral("0.00")));
    } else {
        switch (m1.CutShape) {
        case 0: {
            const gis::Rectangle r = Map1->TrackRectangle();
            fill(mapview::RectangleRing(r.Left(), r.Top(), r.Right(), r.Bottom()));
            break;
        }
        case 1: {
            const gis::Polygon g = Map1->TrackPolygon();
            if (editMode != 21 && !latLong)
                status(cx, QStringLiteral("面積") + vb::Format(g.Area(), QStringLiteral("0.00")));
            std::vector<mapview::XY> ring = pointsOf(g.Parts().Item(0));
            if (!ring.empty()) ring.push_back(ring.front());
            fill(ring);
            // The cuts keep the drawn polygon for their inside test.
            if (editMode == 20 || editMode == 40) m1.CutPoly = std::make_shared<gis::Polygon>(g);
            break;
        }
        case 2: {
            // The circle's points go into the emptied vertex buffer and from there into the cut
            // shape, closed; they stay in the buffer as well.
            const gis::Ellipse c = Map1->TrackCircle();
            m1.VertexX.ReDim(0, m1.VertexCapacity);
            m1.VertexY.ReDim(0, m1.VertexCapacity);
            m1.VertexCount = 0;
            std::vector<mapview::XY> ring = mapview::CirclePoints(c.Top(), c.Left(), c.Bottom(), c.Right());
            mapview::AppendShape(m1, ring, false);
            ring.push_back(ring.front());
            fill(ring);
            break;
        }
        default:  // the shape left from before
            break;
        }
    }
    HEN_START();
    switch (editMode) {
    case 18: case 19: Line_bun(); break;
    case 20: CUT_Poly(); break;
    case 21: DONATU_Poly(); break;
    case 38: case 39: Line_bun_Line(); break;
    case 40: CUT_Line(); break;
    default: break;
    }
    setMousePointer(gis::PointerArrow);
    vb::doEvents();
    status(cx, QString());
    m1.MapToolMode(v) = 0;
}
