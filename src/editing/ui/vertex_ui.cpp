// The vertex edits of the map window (add on a segment, delete, move by dragging), each a re-read of
// the whole theme and a rewrite of its working copy, and the main window's vertex markers and
// segments of the edited features that the map window's hover searches look at.
#include "core/ui/velmf.h"
#include "editing/editbase.h"
#include "editing/ui/editops_site.h"
#include "editing/vertexwalk.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace {

const char* afterEditWriter(int16_t kind) {
    switch (kind) {
    case 0: return "Point_DrawALL";
    case 1: return "Line_DrawALL2";
    default: return "Poly_DrawALL2";
    }
}

// The re-read with the change and the rewrite; true when the working copy holds the change, and the
// theme is on it (editing::switchToWorkingCopy, from its own files as they were before the read).
bool vertexEdit(MAPF& w, const char* where, const editing::VertexChange& change) {
    AppContext& cx = w.cx;
    VELMM1& m1 = cx.m1;
    bool done = false;
    vb::trapSilently(where, [&] {
        const editing::EditSite site = editing::mapSite(w);
        const ThemeRecord& theme = editing::currentTheme(m1, site.view);
        const EditBase from = editing::editBaseOf(cx.io, theme.FilePath);
        editing::WalkOutcome walk;
        {
            editing::ProgressBar bar(cx);
            walk = editing::rereadWithChange(m1, editing::walkSource(cx, theme), theme.ShapeKind, change, cx.io, bar.step());
        }
        if (!walk.ok()) {
            editing::tellRefusal(cx, walk.refusal);
            return;
        }
        // A vertex edit keeps every feature, so it keeps every row, whatever DelList holds.
        done = editing::rewriteWorkingCopy(site, afterEditWriter(theme.ShapeKind), false);
        if (done) editing::switchToWorkingCopy(cx, editing::currentTheme(m1, site.view), from);
    });
    return done;
}

void sendMain(AppContext& cx, const QString& keyword) {
    if (!cx.CMDTXT) return;
    cx.CMDTXT->setText(QString());
    cx.CMDTXT->setText(keyword);
}

// The end of Node_Add and Node_Del, once the edit is written (and the theme on its working copy): the
// markers gone, the main window told.
void afterNodeEdit(MAPF& w, const QString& keyword) {
    w.Layer_Del2(QStringLiteral("PPTEMP"));
    sendMain(w.cx, keyword);
    w.setMousePointer(gis::PointerArrow);
}

std::vector<int32_t> selectedRecords(VELMM1& m1) {
    if (m1.SelCount == 0) {
        m1.SelList(0) = m1.SelFirst;
        m1.SelCount = 1;
    }
    std::vector<int32_t> out;
    const int32_t n = std::clamp<int32_t>(m1.SelCount, 0, static_cast<int32_t>(m1.SelList.size()));
    for (int32_t i = 0; i < n; ++i) out.push_back(m1.SelList(i));
    return out;
}

}  // namespace

// ---- the map window

bool MAPF::Node_Add_Sub() {
    VELMM1& m1 = cx.m1;
    editing::VertexChange c;
    c.what = editing::VertexEdit::Add;
    c.at = gis::Point(m1.SegX(0), m1.SegY(0));
    c.other = gis::Point(m1.SegX(1), m1.SegY(1));
    c.to = gis::Point(m1.IsectX, m1.IsectY);
    return vertexEdit(*this, "Node_Add_Sub", c);
}

bool MAPF::Node_Del_Sub() {
    VELMM1& m1 = cx.m1;
    editing::VertexChange c;
    c.what = editing::VertexEdit::Delete;
    c.at = gis::Point(m1.SegX(0), m1.SegY(0));
    return vertexEdit(*this, "Node_Del_Sub", c);
}

bool MAPF::ZUKEI_MOVE() {
    VELMM1& m1 = cx.m1;
    editing::VertexChange c;
    c.what = editing::VertexEdit::Move;
    c.at = gis::Point(m1.ClickX, m1.ClickY);
    c.to = gis::Point(m1.SegX(1), m1.SegY(1));
    return vertexEdit(*this, "ZUKEI_MOVE", c);
}

void MAPF::Node_Add() {
    vb::trapSilently("Node_Add", [&] {
        Layer_Del2(QStringLiteral("DRAWLIN"));
        // The vertex-move mode word lives in Text1; the Tag keeps the view name.
        Text1.setText(QString());
        DragFlag = 0;
        Node_Add_Sub();
        afterNodeEdit(*this, QStringLiteral("NODEADD"));
    });
}

void MAPF::Node_Del() {
    vb::trapSilently("Node_Del", [&] {
        Text1.setText(QString());
        DragFlag = 0;
        Node_Del_Sub();
        afterNodeEdit(*this, QStringLiteral("NODEDEL"));
    });
}

// The end of a vertex drag: the dragged vertex written where the last move left it.
void MAPF::Vertex_DragEnd() {
    VELMM1& m1 = cx.m1;
    vb::trapSilently("Tool_Up", [&] {
        DragFlag = 0;
        Text1.setText(QString());
        ZUKEI_MOVE();
        vb::doEvents();
        Layer_Del2(QStringLiteral("DRAWLIN"));
        vb::doEvents();
        Layer_Del2(QStringLiteral("PPTEMP"));
        Layer_Del2(QStringLiteral("DRAWLIN"));
        sendMain(cx, QStringLiteral("POMOV"));
        setMousePointer(gis::PointerArrow);
        SelRecs.reset();
        SelShape = gis::Shape();
        m1.MapEditMode(ViewNo) = 0;
    });
}

// ---- the main window

void VELMF::ZUKEI_PNT(int16_t mode) {
    VELMM1& m1 = cx.m1;
    const bool drawn = vb::trapSilently("ZUKEI_PNT", [&] {
        const int16_t v = ActiveView();
        const ThemeRecord& theme = editing::currentTheme(m1, v);
        const std::vector<int32_t> records = selectedRecords(m1);
        {
            editing::ProgressBar bar(cx);
            editing::gatherVertices(m1, editing::walkSource(cx, theme), records, editing::VertexLayout::Markers, cx.io, bar.step());
        }
        Point_Draw4(0);
    });
    if (drawn && mode == 1) ZUKEI_LIN();
}

void VELMF::ZUKEI_LIN() {
    VELMM1& m1 = cx.m1;
    vb::trapSilently("ZUKEI_LIN", [&] {
        const int16_t v = ActiveView();
        const ThemeRecord& theme = editing::currentTheme(m1, v);
        std::vector<int32_t> records;
        const int32_t n = std::clamp<int32_t>(m1.SelCount, 0, static_cast<int32_t>(m1.SelList.size()));
        for (int32_t i = 0; i < n; ++i) records.push_back(m1.SelList(i));
        {
            editing::ProgressBar bar(cx);
            editing::gatherVertices(m1, editing::walkSource(cx, theme), records, editing::VertexLayout::Segments, cx.io, bar.step());
        }
        Line_Draw4();
    });
}
