// The point move of the main window: the theme's points into the working copy while the map window
// waits for the target (POINT_PNT), then the listed points at the picked place (POINT_MOV). The
// selection stays the user's throughout: the one point to move, and after the move the moved points.
#include "core/selflags.h"
#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "editing/editbase.h"
#include "editing/edittool.h"
#include "editing/ui/editops_site.h"
#include "editing/vertexwalk.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

bool VELMF::POINT_PNT() {
    VELMM1& m1 = cx.m1;
    bool ready = false;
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
        // of the theme. Every point stays: no row of the table may go. The target is waited for only
        // over a working copy that holds the points read: a rewrite that failed has been told.
        editing::clearDelList(m1);
        ready = editing::rewriteWorkingCopy(site, "Point_DrawALL");
    });
    return ready;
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
        const EditBase from = editing::editBaseOf(cx.io, theme.FilePath);
        editing::WalkOutcome walk;
        {
            editing::ProgressBar bar(cx);
            walk = editing::rereadPoints(m1, editing::walkSource(cx, theme), moved, &to, moved, flags, cx.io, bar.step());
        }
        if (!walk.ok()) {
            editing::tellRefusal(cx, walk.refusal);
            return;
        }
        // The points moved are the selection's, by their numbers in the version it was found in.
        if (!editing::walkedSelection(cx, site.view, walk)) return;
        // The moved points keep their rows: the rewrite leaves nothing out.
        editing::clearDelList(m1);
        if (!editing::rewriteWorkingCopy(site, "Point_DrawALL")) return;
        done = true;
        ThemeRecord& t = editing::currentTheme(m1, site.view);
        // The moved points are the selection, and nothing else: flags of the records read, which
        // number the working copy written from them, the theme's file from here.
        editing::switchToWorkingCopy(cx, t, from);
        core::setSelFlags(t, flags, walk.version);
        core::selFlagsWritten(cx.io, t, t.FilePath);
        m1.SelCount = 0;
        for (int32_t r : moved)
            if (r >= 1 && r <= walk.records && m1.SelCount <= m1.SelList.UBound()) m1.SelList(m1.SelCount++) = r;
    });
    return done;
}

// The "PMOV" command: the selected point of the current theme to the picked place. The pointer and
// the status text are put back, and the delete list emptied, however the command ends: a list left
// behind by a move that did not run (a theme of another kind, a failure) would take the rows of
// other features out of the next rewrite of any theme. The point moves only while the map still
// highlights it, as when the move began: a theme hidden or zoomed out of its scale range while the
// target was awaited ends the wait with nothing written.
void VELMF::PMOV() {
    VELMM1& m1 = cx.m1;
    editing::DelListEmptied emptyList{m1};
    const int16_t v = ActiveView();
    MAPF* w = m1.ViewWindows(v - 1);
    if (!Selection_OnScreen(true)) {
        if (w) w->Text1.setText(QString());
        return;
    }
    struct Restore {
        VELMF* f;
        MAPF* w;
        ~Restore() {
            if (w) w->SetBusy(false);
            f->setStatusPanel(4, QString());
        }
    } restore{this, w};
    if (w) w->SetBusy(true);
    vb::doEvents();
    setStatusPanel(4, QStringLiteral("ただいま図形移動中です、しばらくお待ち下さい!!"));
    vb::doEvents();
    DELTBL_CNV();
    if (m1.ThemeTable(m1.CurTheme(v) - 1, v).ShapeKind == 0) POINT_MOV();
    m1.IdenIds(0) = 0;
    if (w) w->Text1.setText(QString());
}

// A pick left waiting in a view that is no longer active, or for a theme that is no longer current,
// would move the point numbered as the one selected in whatever theme is current at the next press
// on that map (and list that theme's selection for the next rewrite): it ends.
void VELMF::PointPick_Follow() {
    VELMM1& m1 = cx.m1;
    const int16_t v = ActiveView();
    const int16_t cur = v == PickView ? m1.CurTheme(v) : int16_t(0);
    if (cur >= 1 && m1.ThemeTable(cur - 1, v).ThemeName == PickTheme) return;
    PointPick_End();
}

// The pick ends with the shape-edit toolbar it was armed from, which every end of an edit turns off:
// the next press would otherwise move a point of the theme just saved or discarded and put it under
// edit again.
void VELMF::PointPick_End() {
    MAPF* w = MAPF::ofView(cx.m1, PickView);
    if (w && w->Text1.Text() == QLatin1String("XY")) w->Text1.setText(QString());
}
