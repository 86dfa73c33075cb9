// The question before a shape edit would be lost: the main window closing (the file menu's "終了"
// or its close box) or a view's window closing while a theme of it is under shape edit. Nothing is
// saved unasked; Yes saves the edit as the theme menu's end of editing does, No lets it go, Cancel
// keeps the program (or the view) open.
#include <QTabBar>

#include "core/names.h"
#include "core/ui/velmf.h"
#include "editing/ui/endedit_ui.h"
#include "editing/unsaved.h"

namespace {

// The view's tab becomes the selected one, so that the end of editing finds its view as the
// active view.
void selectViewTab(QTabBar& tabs, int16_t v) {
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabData(i).toString().toInt() + 1 == v) tabs.setCurrentIndex(i);
}

}  // namespace

bool VELMF::AskUnsavedEdits(int16_t v) {
    VELMM1& m1 = cx.m1;
    for (const editing::EditedTheme& e : editing::UnsavedEdits(cx, v)) {
        ThemeRecord& t = m1.ThemeTable(e.slot, e.view);
        const int answer = cx.dialogs->MsgBox(
            QStringLiteral("編集中のテーマがあります、編集内容を保存しますか。:") + t.ThemeName,
            ::ui::vbYesNoCancel + ::ui::vbQuestion + ::ui::vbDefaultButton2, QStringLiteral("編集の終了"));
        if (answer == ::ui::vbNo) continue;
        if (answer != ::ui::vbYes) return false;
        selectViewTab(*SSTab1, e.view);
        m1.CurTheme(e.view) = static_cast<int16_t>(e.slot + 1);
        // Out of edit first, as the theme menu's end of editing: the layer shown again is read from
        // the saved file.
        t.EditState = 0;
        if (!HENEND()) {
            // The failure is told and the theme stays on its working copy: nothing is lost, and
            // nothing closes.
            editing::editGoesOn(*this, t);
            return false;
        }
        editing::editToolbarOff(*this);
        core::Buf_Clear(m1);
        View_No(ActiveViewName());
    }
    return true;
}
