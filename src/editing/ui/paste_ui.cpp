// The paste of the feature clipboard into the current theme of the map window's view.
#include "editing/clipboard.h"
#include "editing/delete.h"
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

}  // namespace

bool MAPF::Hari_Point(double X, double Y) {
    VELMM1& m1 = cx.m1;
    bool queued = false;
    vb::trapSilently("Hari_Point", m1.ErrNote, [&] {
        const ThemeRecord& theme = editing::currentTheme(m1, ViewNo);
        queued = editing::queuePaste(m1, X, Y, theme.ShapeKind != 0);
    });
    return queued;
}

// The paste buffer and the delete list serve this one rewrite: whether it succeeds or not, neither
// is left for a later rewrite of this or any other theme to append or leave out again.
bool MAPF::Harituke(double X, double Y) {
    VELMM1& m1 = cx.m1;
    struct Empty {
        VELMM1& m1;
        ~Empty() {
            editing::clearPaste(m1);
            editing::clearDelList(m1);
        }
    } empty{m1};
    bool done = false;
    vb::trapSilently("Harituke", m1.ErrNote, [&] {
        const editing::EditSite site = editing::mapSite(*this);
        const ThemeRecord& theme = editing::currentTheme(m1, site.view);
        if (!Hari_Point(X, Y)) {
            editing::tellRefusal(cx, QStringLiteral("貼り付ける図形が多すぎるため、貼り付けできません。"));
            return;
        }
        const QString source = editing::walkSource(cx, theme);
        editing::WalkOutcome walk;
        {
            editing::ProgressBar bar(cx);
            walk = editing::rereadWithout(m1, source, theme.ShapeKind, editing::listed(m1), cx.io, bar.step());
        }
        if (!walk.ok()) {
            editing::tellRefusal(cx, walk.refusal);
            return;
        }
        if (!editing::rewriteWorkingCopy(site, wholeWriter(theme.ShapeKind))) return;
        done = true;
        editing::switchToWorkingCopy(cx, editing::currentTheme(m1, site.view));
    });
    return done;
}
