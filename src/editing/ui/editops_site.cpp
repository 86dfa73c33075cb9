#include "editing/ui/editops_site.h"

#include <QProgressBar>

#include "core/names.h"
#include "core/selflags.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/delete.h"
#include "editing/ui/endedit_ui.h"
#include "editing/workcopy.h"
#include "mapview/ui/filefollow.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace editing {

namespace {

shpwrite::GenKind kindOf(int16_t shapeKind) {
    switch (shapeKind) {
    case 0: return shpwrite::GenKind::Point;
    case 1: return shpwrite::GenKind::Line;
    case 2: return shpwrite::GenKind::Polygon;
    default: vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("このテーマには書き直す図形がありません"));
    }
}

}  // namespace

int currentSlot(const VELMM1& m1, int16_t v) {
    if (v < 1 || v > 100) vb::raise(vb::err::SubscriptOutOfRange);
    const int slot = m1.CurTheme(v) - 1;
    if (slot < 0 || slot > 120) vb::raise(vb::err::SubscriptOutOfRange);
    return slot;
}

ThemeRecord& currentTheme(VELMM1& m1, int16_t v) { return m1.ThemeTable(currentSlot(m1, v), v); }

bool rewriteWorkingCopy(const EditSite& site, const char* writer, bool leaveOut) {
    return shpwrite::trapWriter(site, writer, [&] {
        try {
            const shpwrite::GenKind kind = kindOf(currentTheme(site.cx.m1, site.view).ShapeKind);
            shpwrite::rewriteWorkingCopy(site, kind, shpwrite::Rewrite::Whole, {.leaveOut = leaveOut});
        } catch (const vb::Error& e) {
            // The edit did not reach the working copy: the user learns why.
            tellWriteFailed(site.cx, e.Description());
            throw;
        }
    });
}

QString walkSource(const AppContext& cx, const ThemeRecord& theme) { return core::themeShapefile(cx.programFolder, theme); }

DelListEmptied::~DelListEmptied() { clearDelList(m1); }

bool walkedSelection(AppContext& cx, int16_t v, const WalkOutcome& walk) {
    const int slot = currentSlot(cx.m1, v);
    if (core::selFlagsNumber(cx.m1.ThemeTable(slot, v), walk.version)) return true;
    core::Buf_Clear(cx.m1);
    // The follow drops every selection of another version than the files now and tells the user
    // once. Files back at the selection's version by now (written in place, their time put back)
    // keep it: it numbers them, and the next command acts on it.
    mapview::ui::followDisk(cx, v, slot);
    return false;
}

void switchToWorkingCopy(AppContext& cx, ThemeRecord& theme, const EditBase& from) {
    switchToWorkCopy(cx, theme, from);
    theme.EditState = 1;
}

ProgressBar::ProgressBar(AppContext& cx) : cx_(cx) {
    if (!cx.mainWindow || !cx.mainWindow->PBar1) return;
    QProgressBar* bar = cx.mainWindow->PBar1;
    bar->setMaximum(100);
    bar->setValue(0);
    bar->setVisible(true);
}

ProgressBar::~ProgressBar() {
    if (!cx_.mainWindow || !cx_.mainWindow->PBar1) return;
    QProgressBar* bar = cx_.mainWindow->PBar1;
    bar->setValue(bar->maximum());
    bar->setVisible(false);
}

Progress ProgressBar::step() {
    QProgressBar* bar = cx_.mainWindow ? cx_.mainWindow->PBar1 : nullptr;
    if (!bar) return {};
    return [bar](int32_t done, int32_t total) {
        // A step every 1024 records is enough for the bar; a large theme is not slowed by it.
        if (total <= 0 || (done % 1024 != 0 && done != total)) return;
        bar->setValue(static_cast<int>(int64_t(done) * 100 / total));
    };
}

void tellRefusal(AppContext& cx, const QString& text) {
    if (cx.dialogs) cx.dialogs->MsgBox(text, ui::vbOKOnly | ui::vbExclamation);
}

}  // namespace editing
