// The paste of the feature clipboard into the current theme of the window's view.
#include "core/ui/velmf.h"
#include "editing/clipboard.h"
#include "editing/delete.h"
#include "editing/editbase.h"
#include "editing/ui/editops_site.h"
#include "editing/vertexwalk.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"

namespace {

const char* wholeWriter(int16_t kind) {
    switch (kind) {
    case 0: return "Point_DrawALL";
    case 1: return "Line_DrawALL";
    default: return "Poly_DrawALL";
    }
}

bool queue(AppContext& cx, int16_t view, double X, double Y, const char* where) {
    VELMM1& m1 = cx.m1;
    bool queued = false;
    vb::trapSilently(where, [&] {
        const ThemeRecord& theme = editing::currentTheme(m1, view);
        queued = editing::queuePaste(m1, X, Y, theme.ShapeKind != 0);
    });
    return queued;
}

// The paste of either window: the set queued by `hariPoint`, the theme re-read without the DelList
// features and the paste behind, then `rewrite` (true when it wrote), given the version of the
// theme's own files taken before the read (editing::editBaseOf). The paste buffer and the delete list
// serve this one rewrite: whether it succeeds or not, neither is left for a later rewrite of this or
// any other theme to append or leave out again.
bool paste(const editing::EditSite& site, const std::function<bool()>& hariPoint,
           const std::function<bool(const ThemeRecord&, const EditBase& from)>& rewrite) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    struct Empty {
        VELMM1& m1;
        ~Empty() {
            editing::clearPaste(m1);
            editing::clearDelList(m1);
        }
    } empty{m1};
    bool done = false;
    vb::trapSilently("Harituke", [&] {
        const ThemeRecord& theme = editing::currentTheme(m1, site.view);
        if (!hariPoint()) {
            editing::tellRefusal(cx, QStringLiteral("貼り付ける図形が多すぎるため、貼り付けできません。"));
            return;
        }
        const QString source = editing::walkSource(cx, theme);
        const EditBase from = editing::editBaseOf(cx.io, theme.FilePath);
        editing::WalkOutcome walk;
        {
            editing::ProgressBar bar(cx);
            walk = editing::rereadWithout(m1, source, theme.ShapeKind, editing::listed(m1), cx.io, bar.step());
        }
        if (!walk.ok()) {
            editing::tellRefusal(cx, walk.refusal);
            return;
        }
        done = rewrite(theme, from);
    });
    return done;
}

}  // namespace

bool MAPF::Hari_Point(double X, double Y) { return queue(cx, ViewNo, X, Y, "Hari_Point"); }

bool MAPF::Harituke(double X, double Y) {
    const editing::EditSite site = editing::mapSite(*this);
    return paste(site, [&] { return Hari_Point(X, Y); }, [&](const ThemeRecord& theme, const EditBase& from) {
        if (!editing::rewriteWorkingCopy(site, wholeWriter(theme.ShapeKind))) return false;
        editing::switchToWorkingCopy(cx, editing::currentTheme(cx.m1, site.view), from);
        return true;
    });
}

// The main window's copy queues the whole clipboard, as the map window's does: a set without its
// last entry would leave the last ring of a polygon open and cut the last line short.
bool VELMF::Hari_Point(double X, double Y) { return queue(cx, ActiveView(), X, Y, "Hari_Point"); }

// The main window's paste saves lines and points as a new shapefile chosen in the save dialog; only
// polygons go into the working copy, and the theme follows it there.
void VELMF::Harituke(double X, double Y) {
    const editing::EditSite site = editing::mainSite(*this);
    paste(site, [&] { return Hari_Point(X, Y); }, [&](const ThemeRecord& theme, const EditBase& from) {
        switch (theme.ShapeKind) {
        case 0: SHP_WRT_Point(); return true;
        case 1: SHP_WRT_Line(); return true;
        default:
            if (!editing::rewriteWorkingCopy(site, "POLY_DrawALL")) return false;
            editing::switchToWorkingCopy(cx, editing::currentTheme(cx.m1, site.view), from);
            return true;
        }
    });
}
