// The point move of the main window: the theme's points into the working copy while the map window
// waits for the target (POINT_PNT), then the listed points at the picked place (POINT_MOV). The
// selection stays the user's throughout: the one point to move, and after the move the moved points.
#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "editing/edittool.h"
#include "editing/ui/editops_site.h"
#include "editing/vertexwalk.h"
#include "platform/vb/error.h"

bool VELMF::POINT_PNT() {
    VELMM1& m1 = cx.m1;
    bool read = false;
    vb::trapSilently("POINT_PNT", [&] {
        const editing::EditSite site = editing::mainSite(*this);
        ThemeRecord& theme = editing::currentTheme(m1, site.view);
        // The points of a point theme only: another theme's file is no file of points.
        const QString refusal = editing::kindRefusal(editing::EditCommand::MovePoint, theme.ShapeKind);
        if (!refusal.isEmpty()) {
            editing::tellRefusal(cx, refusal);
            return;
        }
        QString flags;
        editing::WalkOutcome walk;
        {
            editing::ProgressBar bar(cx);
            walk = editing::rereadPoints(m1, editing::walkSource(cx, theme), {}, nullptr, {}, flags, cx.io, bar.step());
        }
        if (!walk.ok()) {
            editing::tellRefusal(cx, walk.refusal);
            return;
        }
        // The selection stays the one point the user selected: the pick takes it from entry 0 of
        // SelList, and any other command meanwhile (a delete) acts on it alone, never on every point
        // of the theme.
        read = true;
        // Every point stays: no row of the table may go.
        editing::clearDelList(m1);
        editing::rewriteWorkingCopy(site, "Point_DrawALL");
    });
    return read;
}

bool VELMF::POINT_MOV() {
    VELMM1& m1 = cx.m1;
    editing::DelListEmptied emptyList{m1};
    bool done = false;
    vb::trapSilently("POINT_MOV", [&] {
        const editing::EditSite site = editing::mainSite(*this);
        ThemeRecord& theme = editing::currentTheme(m1, site.view);
        const QString refusal = editing::kindRefusal(editing::EditCommand::MovePoint, theme.ShapeKind);
        if (!refusal.isEmpty()) {
            editing::tellRefusal(cx, refusal);
            return;
        }
        const std::vector<int32_t> moved = editing::listed(m1);
        const gis::Point to(m1.PickXY(0), m1.PickXY(1));
        QString flags;
        editing::WalkOutcome walk;
        {
            editing::ProgressBar bar(cx);
            walk = editing::rereadPoints(m1, editing::walkSource(cx, theme), moved, &to, moved, flags, cx.io, bar.step());
        }
        if (!walk.ok()) {
            editing::tellRefusal(cx, walk.refusal);
            return;
        }
        // The moved points keep their rows: the rewrite leaves nothing out.
        editing::clearDelList(m1);
        if (!editing::rewriteWorkingCopy(site, "Point_DrawALL")) return;
        done = true;
        ThemeRecord& t = editing::currentTheme(m1, site.view);
        t.SelFlags = flags;
        // The moved points are the selection, and nothing else.
        m1.SelCount = 0;
        for (int32_t r : moved)
            if (r >= 1 && r <= walk.records && m1.SelCount <= m1.SelList.UBound()) m1.SelList(m1.SelCount++) = r;
        editing::switchToWorkingCopy(cx, t);
    });
    return done;
}
