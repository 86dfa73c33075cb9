// The question before an edit would be lost, asked in one place for every command that closes one:
// the main window closing (the file menu's "終了" or its close box), a new or an opened project, a
// view's window closing, and a theme deleted from its view, while a theme concerned is under shape
// edit or table edit. Nothing is saved unasked; Yes saves the edit as the theme menu's end of
// editing (a shape edit) or the table menu's save (a table edit) does, No lets it go, Cancel keeps
// the program, the project, the view or the theme as it was.
#include <QTabBar>

#include "attributes/ui/subf3.h"
#include "core/names.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/companions.h"
#include "editing/save/ask.h"
#include "editing/ui/endedit_ui.h"
#include "editing/unsaved.h"
#include "mapview/ui/filefollow.h"
#include "platform/vb/error.h"

namespace editing {

bool makeCurrent(VELMF& w, const core::ThemeHold& theme) {
    const auto at = theme.site(w.cx.m1);
    if (!at) return false;
    // The view's tab becomes the selected one, so that the save finds its view as the active view.
    QTabBar& tabs = *w.SSTab1;
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabData(i).toString().toInt() + 1 == at->view) tabs.setCurrentIndex(i);
    w.cx.m1.CurTheme(at->view) = static_cast<int16_t>(at->slot + 1);
    return true;
}

}  // namespace editing

namespace {

// The open attribute window that carries the table edit of the theme, if any.
SUBF3* tableEditWindow(VELMM1& m1, const editing::EditedTheme& e) {
    const VbArray<SUBF3*>& windows = m1.AttrWindows;
    if (!windows.allocated()) return nullptr;
    for (int64_t i = windows.LBound(); i <= windows.UBound(); ++i)
        if (windows(i) && windows(i)->carriesTableEdit(e.view, e.slot)) return windows(i);
    return nullptr;
}

// The table edit saved as the table menu's save saves it, and ended: through the attribute window
// that carries it when that is open (its copy holds the rows as last edited), else from the working
// table, where that window left them when it closed. A failure is told; the edit goes on, as it does
// when the user declines to write over a table changed since the edit began.
bool saveTableEdit(VELMF& w, const editing::EditedTheme& e, ThemeRecord& t) {
    AppContext& cx = w.cx;
    try {
        if (SUBF3* owner = tableEditWindow(cx.m1, e)) return owner->saveTableEdit();
        const QString own = core::File_Base(t.FilePath);
        const std::optional<editing::Agreed> agreed = editing::mayWriteOver(cx, t, own);
        if (!agreed) return false;
        std::vector<editing::SettledSave> unfinished;
        if (!editing::saveAsAgreed(cx, *agreed, [&](const editing::Agreed& a) {
                unfinished = editing::replaceTable(cx.io, cx.folder.journal(), core::workCopyTable(cx.programFolder, t),
                                                   own, a, cx.saveWait);
            }))
            return false;
        t.EditState = 0;
        mapview::ui::followFile(cx, t.FilePath);
        editing::tellSettled(cx, unfinished);
    } catch (const vb::Error& err) {
        vb::endSilently(err, "AskUnsavedEdits");
        editing::tellWriteFailed(cx, err.Description());
        return false;
    }
    return true;
}

}  // namespace

bool VELMF::AskUnsavedEdits(int16_t v, int slot) {
    VELMM1& m1 = cx.m1;
    for (const editing::EditedTheme& e : editing::UnsavedEdits(cx, v, slot)) {
        ThemeRecord& t = m1.ThemeTable(e.slot, e.view);
        const int answer = cx.dialogs->MsgBox(
            QStringLiteral("編集中のテーマがあります、編集内容を保存しますか。:") + t.ThemeName,
            ::ui::vbYesNoCancel + ::ui::vbQuestion + ::ui::vbDefaultButton2, QStringLiteral("編集の終了"));
        if (answer == ::ui::vbNo) continue;
        if (answer != ::ui::vbYes) return false;
        editing::makeCurrent(*this, core::ThemeHold(m1, e.view, e.slot));
        // A save that fails keeps everything open, with the edit: nothing is lost, nothing closes.
        if (!(t.EditState == 2 ? saveTableEdit(*this, e, t) : editing::endBySaving(*this, t))) return false;
        View_No(ActiveViewName());
    }
    return true;
}
