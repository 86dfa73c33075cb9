// The grid cells of the map window: the grid panel (KOUSI shows it), its check (Grid_OK), the two
// builders and the panel's cancel and scroll bar.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "core/ui/velmf.h"
#include "geometry/gridcells.h"
#include "geometry/ui/gridpanel.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

namespace {

double fieldValue(const GridPanel& p, GridPanel::Field f) { return vb::Val(p.GridText[f]->text()); }

// The builders' frame: the hourglass and the status text while the cells are laid and written, the
// arrow and an empty panel 4 again afterwards (also when the build fails).
template <class Body>
void building(MAPF& w, Body&& body) {
    VELMF* main = w.cx.mainWindow;
    struct Arrow {
        MAPF& w;
        ~Arrow() { w.SetBusy(false); }
    } arrow{w};
    w.SetBusy(true);
    if (main) main->setStatusPanel(4, QStringLiteral("格子作成中です、しばらくお待ち下さい"));
    vb::doEvents();
    body();
    w.Poly_Draw();
    if (main) main->setStatusPanel(4, QString());
}

}  // namespace

void MAPF::KOUSI() {
    if (!GridPic) {
        GridPic = new GridPanel(Frame1);
        connect(GridPic->GridOK, &QPushButton::clicked, this,
                [this] { vb::trapSilently("Grid_OK", [&] { Grid_OK(); }); });
        connect(GridPic->GridCancel, &QPushButton::clicked, this, [this] { Grid_Cancel(); });
        connect(GridPic->GridScroll, &QScrollBar::valueChanged, this, [this] { Scroll_Top(); });
        GridPic->move(Map1->x() + 8, Map1->y() + 8);
    }
    GridPic->GridText[GridPanel::CellWidth]->setText(QStringLiteral("0"));
    GridPic->GridText[GridPanel::CellHeight]->setText(QStringLiteral("0"));
    GridPic->GridKind->setCurrentIndex(0);
    GridPic->show();
    GridPic->raise();
}

void MAPF::Grid_Cancel() {
    if (GridPic) GridPic->hide();
    cx.m1.MapEditMode(ViewNo) = 0;
    cx.m1.ReadErr = 1;
}

void MAPF::Scroll_Top() {
    if (!GridPic) return;
    const int value = GridPic->GridScroll->value();
    GridPic->GridSheet->move(GridPic->GridSheet->x(), value == 0 ? 0 : -value);
}

// No error trap of its own: the panel's OK button ends it silently on an error.
void MAPF::Grid_OK() {
    if (!GridPic) return;
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    const GridPanel& p = *GridPic;
    switch (geometry::CheckGrid(fieldValue(p, GridPanel::Columns), fieldValue(p, GridPanel::Rows),
                                fieldValue(p, GridPanel::CellWidth), fieldValue(p, GridPanel::CellHeight),
                                m1.VertexCapacity)) {
    case geometry::GridCheck::TooMany:
        cx.dialogs->MsgBox(QStringLiteral("格子数オーバーです、格子数60,000迄サポート"), ui::vbOKOnly);
        GridPic->hide();
        m1.MapEditMode(v) = 0;
        return;
    case geometry::GridCheck::NoCount:
        cx.dialogs->MsgBox(QStringLiteral("格子数が定義されていません"));
        return;
    case geometry::GridCheck::NoWidth:
        cx.dialogs->MsgBox(QStringLiteral("格子幅が定義されていません"));
        return;
    case geometry::GridCheck::NoHeight:
        cx.dialogs->MsgBox(QStringLiteral("格子高さが定義されていません"));
        return;
    case geometry::GridCheck::Ok: break;
    }
    // The cells replace the current theme's working copy: only a polygon theme takes them.
    const int slot = m1.CurTheme(v) - 1;
    if (slot < 0 || m1.ThemeTable(slot, v).ShapeKind != 2) {
        cx.dialogs->MsgBox(QStringLiteral("格子はポリゴンテーマに作成します。ポリゴンテーマを選択して下さい"));
        return;
    }
    m1.ReadErr = 0;
    ThemeRecord& first = m1.ThemeTable(0, v);
    first.OutColor = m1.GlobalColors(EditColorIndex);
    first.SymStyle = 1;
    // The cells replace every feature of the working copy, so its table is made anew with a row a
    // cell: the edit mode is cleared before the writer looks at it, not after (in a digitising mode
    // the writer would keep the old table and its rows would no longer match the cells).
    m1.MapEditMode(v) = 0;
    // The cells' table is a new one with numbered rows: no append is under way while they are
    // written. Afterwards the flag stands at 1.
    m1.AppendRows(v) = 0;
    if (GridPic->GridKind->currentIndex() == 1) KOUSI_SUB1();
    else KOUSI_SUB2();
    m1.AppendRows(v) = 1;
}

// No error trap of its own.
void MAPF::KOUSI_SUB1() {
    const GridPanel& p = *GridPic;
    building(*this, [&] {
        geometry::LayCellsMetres(cx.m1, vb::CLng(fieldValue(p, GridPanel::Columns)), vb::CLng(fieldValue(p, GridPanel::Rows)),
                                 fieldValue(p, GridPanel::OriginX), fieldValue(p, GridPanel::OriginY),
                                 fieldValue(p, GridPanel::CellWidth), fieldValue(p, GridPanel::CellHeight));
    });
}

// An error shows its number in status panel 4 and ends the build.
void MAPF::KOUSI_SUB2() {
    const GridPanel& p = *GridPic;
    try {
        building(*this, [&] {
            geometry::LayCellsPlane(cx.m1, vb::CLng(fieldValue(p, GridPanel::Columns)),
                                    vb::CLng(fieldValue(p, GridPanel::Rows)), fieldValue(p, GridPanel::OriginX),
                                    fieldValue(p, GridPanel::OriginY), fieldValue(p, GridPanel::CellWidth),
                                    fieldValue(p, GridPanel::CellHeight));
        });
    } catch (const vb::Error& e) {
        if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QString::number(e.Number()));
    }
}
