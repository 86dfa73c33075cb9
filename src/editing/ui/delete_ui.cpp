// The delete of the selected features: the delete list from the selection, and the deleters that
// rewrite the current theme's working copy without the listed features (and their table rows).
#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "editing/ui/editops_site.h"
#include "editing/vertexwalk.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"

namespace {

const QString TooMany = QStringLiteral("選択されているフューチャーが多すぎます。一度に削除できるのは %1 個までです。");

// The walk and rewrite of either window's deleter. DelList goes empty however it ends: numbers left
// behind would drop the rows of other features at the next rewrite of any theme.
bool deleteListed(const editing::EditSite& site, const char* writer) {
    AppContext& cx = site.cx;
    VELMM1& m1 = cx.m1;
    editing::DelListEmptied emptyList{m1};
    bool done = false;
    vb::trapSilently(writer, [&] {
        ThemeRecord& theme = editing::currentTheme(m1, site.view);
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
        if (!editing::rewriteWorkingCopy(site, writer)) return;
        done = true;
        ThemeRecord& t = editing::currentTheme(m1, site.view);
        t.SelFlags.clear();
        editing::switchToWorkingCopy(cx, t);
    });
    return done;
}

}  // namespace

// ---- the main window

void VELMF::DELTBL_CNV() {
    VELMM1& m1 = cx.m1;
    if (editing::fillDelList(m1)) return;
    cx.dialogs->MsgBox(TooMany.arg(editing::delListCapacity(m1)), ui::vbOKOnly | ui::vbExclamation);
    vb::raise(vb::err::SubscriptOutOfRange, QStringLiteral("選択された図形が削除リストに入りきりません"));
}

bool VELMF::ZUKEI_DEL() { return deleteListed(editing::mainSite(*this), "ZUKEI_DEL"); }
bool VELMF::POINT_DEL() { return deleteListed(editing::mainSite(*this), "POINT_DEL"); }

// ---- the map window's copies

void MAPF::DELTBL_CNV() {
    VELMM1& m1 = cx.m1;
    if (!editing::appendDelList(m1))
        cx.dialogs->MsgBox(TooMany.arg(editing::delListCapacity(m1)), ui::vbOKOnly | ui::vbExclamation);
}

bool MAPF::ZUKEI_DEL() { return deleteListed(editing::mapSite(*this), "ZUKEI_DEL"); }
