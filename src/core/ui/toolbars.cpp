// The command-button toolbars: the builder, the removal of created buttons, and the looks of the map
// and edit toolbars.
#include "core/toolbar_layout.h"
#include "core/ui/toolbar_icons.h"
#include "core/ui/velmf.h"
#include "editing/edittool.h"
#include "mapview/maptoolbar.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"

void VELMF::CMDBTN_SEL(int16_t index) {
    try {
        VELMM1& m1 = cx.m1;
        const int gap = static_cast<int>(std::lround((*CMBTN1)(0).Width()));
        // The buttons built anew show the view's modes once the procedure is over.
        toolbarsShown_.reset();
        CMBTBN_DEL1();
        CMBTBN_DEL2();
        CMBTBN_DEL3();
        if (index == 0) {
            for (auto* row : {CMBTN1, CMBTN2, CMBTN3}) (*row)(0).setBackColor(vbColor(m1.ToolbarColors(0)));
        } else if (index >= 1 && index <= 3) {
            (*CMBTN1)(0).setBackColor(vbColor(m1.ToolbarColors(0)));
            (*CMBTN2)(0).setBackColor(vbColor(m1.ToolbarColors(0)));
            (*CMBTN3)(0).setBackColor(vbColor(m1.ToolbarColors(1)));
            (*CMBTN3)(0).setTag(QString::number(index));
        } else {
            setFocus();
            return;
        }
        const core::ToolbarLayout layout = core::Toolbar_Layout(m1, index, gap);
        ui::CommandButtonArray* rows[4] = {nullptr, CMBTN1, CMBTN2, CMBTN3};
        for (const core::ToolbarButton& b : layout.buttons) {
            ui::CommandButtonArray& row = *rows[b.row];
            ui::CommandButton& e = b.index == 0 ? row(0) : row.Load(b.index);
            e.setPicture(toolbarIcon(b.list, b.image));
            e.setLeft(b.left);
            e.setVisible(true);
            e.setToolTipText(b.tooltip);
        }
        if (layout.complete) {
            for (int r = 1; r <= 3; ++r)
                if (layout.count[r] == 0) (*rows[r])(0).setVisible(false);
            if (index >= 1) (*CMBTN1)(6).setValue(0);
        }
    } catch (const vb::Error& e) {
        vb::endSilently(e, "CMDBTN_SEL");  // the buttons built so far stay
    }
    setFocus();
}

namespace {
void removeCreated(ui::CommandButtonArray& row) {
    for (int i = 1; i <= 100; ++i) {
        if (!row.exists(i)) break;
        row.Unload(i);
    }
}
}  // namespace

void VELMF::CMBTBN_DEL1() { removeCreated(*CMBTN1); }
void VELMF::CMBTBN_DEL2() { removeCreated(*CMBTN2); }
void VELMF::CMBTBN_DEL3() { removeCreated(*CMBTN3); }

// Every procedure ends here, mouse moves included. A view's input lasts only while the edit toolbar
// shows it: whatever put the toolbar away (its switch, a pick in the tree, a rebuild of the rows),
// the input and a point move waiting for its target end with it. Each map then shows the pointer of
// the tool that takes its next press. The toolbars are looked at only when what they show changed
// since they last followed.
void VELMF::Toolbars_Follow() {
    vb::trapSilently("Toolbars_Follow", [&] {
        VELMM1& m1 = cx.m1;
        const ui::CommandButton& first = (*CMBTN3)(0);
        const QString shown = first.Visible() ? first.Tag() : QString();
        if (editing::editCommand(shown, 1) != editing::EditCommand::MovePoint) PointPick_End();
        for (int64_t i = 0; m1.ViewWindows.allocated() && i <= m1.ViewWindows.UBound(); ++i) {
            MAPF* w = m1.ViewWindows(i);
            if (!w) continue;
            int16_t& edit = m1.MapEditMode(w->ViewNo);
            if (edit >= 1 && edit <= 5 && !editing::inputShownBy(shown, edit)) edit = 0;
            w->Pointer_Follow();
        }
        // While the view tabs are as the lists' follow last found them, the active view is the one
        // it looked up: a mouse move costs no look-up of the tabs.
        const int16_t v = viewTabsHold(listsTabs_) ? listsTabs_.view : ActiveView();
        ToolbarsShown now;
        if (v >= 1) {
            now.tool = m1.MapToolMode(v);
            now.edit = m1.MapEditMode(v);
            const MAPF* w = MAPF::ofView(m1, v);
            now.moveWaits = w && w->Text1.Text() == QLatin1String("XY");
        }
        if (toolbarsShown_ == now) return;
        toolbarsShown_.reset();
        for (int16_t i = 0; i <= 6; ++i)
            if (ui::CommandButton* b = CMBTN2->element(i)) b->setValue(now.tool != 0 && mapview::toolModeOf(i) == now.tool ? 0 : 1);
        // The edit toolbar's commands are its kind's (the Tag of its first button).
        const QString kind = (*CMBTN3)(0).Tag();
        for (int16_t i = 0; i <= CMBTN3->UBound(); ++i) {
            ui::CommandButton* b = CMBTN3->element(i);
            if (!b) continue;
            const editing::EditCommand c = editing::editCommand(kind, i);
            const int16_t mode = editing::editModeOf(c);
            const bool on = (mode != 0 && mode == now.edit) || (c == editing::EditCommand::MovePoint && now.moveWaits);
            b->setValue(on ? 0 : 1);
        }
        toolbarsShown_ = now;
    });
}
