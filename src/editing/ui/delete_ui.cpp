// The delete of the selected features: the delete list from the selection, and the deleters that
// rewrite the current theme without the listed features (and their table rows).
#include <functional>

#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "editing/editbase.h"
#include "editing/ui/editops_site.h"
#include "editing/vertexwalk.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"

namespace {

const QString TooMany = QStringLiteral("選択されているフューチャーが多すぎます。一度に削除できるのは %1 個までです。");

// The walk of either window's deleter: the current theme re-read without the DelList features, then,
// when it read the version of the files the selection was found in (editing::walkedSelection),
// `rewrite` (true when it wrote), given the version of the theme's own files taken before the read
// (editing::editBaseOf). DelList goes empty however it ends: numbers left behind would drop the rows
// of other features at the next rewrite of any theme.
bool deleteListed(const editing::EditSite& site, const char* where,
                  const std::function<bool(const EditBase& from)>& rewrite) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    editing::DelListEmptied emptyList{m1};
    bool done = false;
    vb::trapSilently(where, [&] {
        const ThemeRecord& theme = editing::currentTheme(m1, site.view);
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
        // The features left out are the selection's, by their numbers in the version it was found in.
        if (!editing::walkedSelection(cx, site.view, walk)) return;
        done = rewrite(from);
    });
    return done;
}

// The main window's deleters rewrite the working copy; only then is the theme switched onto it,
// with nothing selected.
bool deleteFromWorkingCopy(VELMF& w, const char* writer) {
    const editing::EditSite site = editing::mainSite(w);
    return deleteListed(site, writer, [&](const EditBase& from) {
        if (!editing::rewriteWorkingCopy(site, writer)) return false;
        ThemeRecord& t = editing::currentTheme(site.cx.m1, site.view);
        t.SelFlags.clear();
        editing::switchToWorkingCopy(site.cx, t, from);
        return true;
    });
}

}  // namespace

// ---- the main window

void VELMF::DELTBL_CNV() {
    VELMM1& m1 = cx.m1;
    if (editing::fillDelList(m1)) return;
    cx.dialogs->MsgBox(TooMany.arg(editing::delListCapacity(m1)), ui::vbOKOnly | ui::vbExclamation);
    vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("選択された図形が削除リストに入りきりません"));
}

bool VELMF::ZUKEI_DEL() { return deleteFromWorkingCopy(*this, "ZUKEI_DEL"); }
bool VELMF::POINT_DEL() { return deleteFromWorkingCopy(*this, "POINT_DEL"); }

// ---- the map window's copies

void MAPF::DELTBL_CNV() {
    VELMM1& m1 = cx.m1;
    if (!editing::appendDelList(m1))
        cx.dialogs->MsgBox(TooMany.arg(editing::delListCapacity(m1)), ui::vbOKOnly | ui::vbExclamation);
}

// Points and lines are saved as a new shapefile chosen in the save dialog, polygons go into the
// working copy; the theme stays on the file it was on, with its selection flags. The writers tell
// their own failures.
bool MAPF::ZUKEI_DEL() {
    return deleteListed(editing::mapSite(*this), "ZUKEI_DEL", [this](const EditBase&) {
        switch (editing::currentTheme(cx.m1, ViewNo).ShapeKind) {
        case 0: SHP_WRT_Point(); return true;
        case 1: SHP_WRT_Line(); return true;
        case 2: Poly_DrawALL(); return true;
        default: return false;
        }
    });
}
