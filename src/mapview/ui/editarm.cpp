// The edit arms of the press dispatcher: the paste (edit mode 14), the vertex add (15) and the
// vertex delete (17); the split, cut and donut modes have their own arm (Split_Arm).
#include "core/geom.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

#include <QLineEdit>

namespace {

void sendViewP(AppContext& cx) {
    if (!cx.CMDTXT) return;
    cx.CMDTXT->setText(QString());
    cx.CMDTXT->setText(QStringLiteral("VIEWP"));
}

}  // namespace

void MAPF::Edit_Arm(int16_t editMode, const gis::Point& p) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    switch (editMode) {
    case 14: {
        const gis::Rectangle extent = Map1->Extent();
        m1.MapToolMode(v) = 0;
        Layer_Del2(QStringLiteral("DRAWLIN"));
        // The map is shown again with its extent whatever the paste does.
        struct Restore {
            MAPF* w;
            gis::Rectangle extent;
            ~Restore() {
                w->Map1->setExtent(extent);
                w->Map1->setVisible(true);
            }
        } restore{this, extent};
        Map1->setVisible(false);
        setMousePointer(gis::PointerHourglass);
        vb::doEvents();
        VELMF& f = mainWindow();
        f.setStatusPanel(4, QStringLiteral("ただいま図形貼り付け作業中です、しばらくお待ち下さい！"));
        vb::doEvents();
        Harituke(p.X(), p.Y());
        setMousePointer(gis::PointerArrow);
        vb::doEvents();
        f.setStatusPanel(4, QString());
        m1.MapToolMode(v) = 0;
        m1.MapEditMode(v) = 0;
        sendViewP(cx);
        Layer_Del2(QStringLiteral("DRAWLIN"));
        Layer_Del2(QStringLiteral("MEJIRUSI"));
        break;
    }
    case 15: {
        if (m1.HoverNo == 0) return;
        m1.MapEditMode(v) = 0;
        m1.MapToolMode(v) = 0;
        m1.ClickX = p.X();
        m1.ClickY = p.Y();
        const double d = vb::Val(mainWindow().DISTN->text()) * 10;
        const double x0 = m1.SegX(0), y0 = m1.SegY(0), x1 = m1.SegX(1), y1 = m1.SegY(1);
        const double cx0 = m1.ClickX, cy0 = m1.ClickY;
        // Across a vertical segment, then along a horizontal one: a hit ends the press there.
        if (x0 == x1 && core::Line_Cross(m1, x0, y0, x1, y1, cx0 - d, cy0, cx0 + d, cy0)) {
            Node_Add();
            return;
        }
        if (y0 == y1 && core::Line_Cross(m1, x0, y0, x1, y1, cx0, cy0 + d, cx0, cy0 - d)) {
            Node_Add();
            return;
        }
        // Any segment at the click's height.
        if (core::Line_Cross(m1, x0, y0, x1, y1, x0, cy0, x1, cy0)) Node_Add();
        sendViewP(cx);
        m1.MapEditMode(v) = 0;
        Layer_Del2(QStringLiteral("LTEMP"));
        Layer_Del2(QStringLiteral("PPTEMP"));
        break;
    }
    case 17:
        if (m1.HoverNo == 0) return;
        m1.MapEditMode(v) = 0;
        m1.MapToolMode(v) = 0;
        Node_Del();
        sendViewP(cx);
        Layer_Del2(QStringLiteral("PPTEMP"));
        m1.MapEditMode(v) = 0;
        break;
    default:
        return;  // no arm of this window for the mode
    }
    LayReDraw2();
}
