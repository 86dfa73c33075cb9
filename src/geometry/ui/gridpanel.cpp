/*
 * Builds the grid panel: a bold title, a labelled line edit for each number field, the units combo
 * box and the OK and Cancel buttons, all laid out in a grid on an inner sheet, with a vertical
 * scroll bar along the panel's right edge. The constructor sizes the panel to show the whole
 * sheet. Each resize then places the bar again and resets how far it scrolls the sheet.
 */
#include "geometry/ui/gridpanel.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

GridPanel::GridPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("GridPic"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);

    GridSheet = new QWidget(this);
    GridSheet->setObjectName(QStringLiteral("GridSheet"));
    auto* grid = new QGridLayout(GridSheet);
    auto* title = new QLabel(QStringLiteral("格子作成"), GridSheet);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);
    // The captions follow the Field order, so GridText[i] is field i, on grid row i + 1 under the
    // title's row 0.
    const char* captions[FieldCount] = {"列数（東西）", "行数（南北）", "格子幅", "格子高さ", "原点Ｘ（西端）",
                                        "原点Ｙ（南端）"};
    for (int i = 0; i < FieldCount; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), GridSheet), i + 1, 0);
        GridText[i] = new QLineEdit(GridSheet);
        GridText[i]->setObjectName(QStringLiteral("GridText%1").arg(i));
        grid->addWidget(GridText[i], i + 1, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("座標系"), GridSheet), FieldCount + 1, 0);
    GridKind = new QComboBox(GridSheet);
    GridKind->setObjectName(QStringLiteral("GridKind"));
    GridKind->addItem(QStringLiteral("平面座標（座標単位）"));
    GridKind->addItem(QStringLiteral("緯度経度（メートル単位）"));
    grid->addWidget(GridKind, FieldCount + 1, 1);
    GridOK = new QPushButton(QStringLiteral("OK"), GridSheet);
    GridOK->setObjectName(QStringLiteral("GridOK"));
    GridCancel = new QPushButton(QStringLiteral("キャンセル"), GridSheet);
    GridCancel->setObjectName(QStringLiteral("GridCancel"));
    grid->addWidget(GridOK, FieldCount + 2, 0);
    grid->addWidget(GridCancel, FieldCount + 2, 1);
    // Fixes the sheet's size from its layout before the panel is sized from it and fitScroll reads
    // its height.
    GridSheet->adjustSize();

    GridScroll = new QScrollBar(Qt::Vertical, this);
    GridScroll->setObjectName(QStringLiteral("GridScroll"));
    const int bar = GridScroll->sizeHint().width();
    // Sized to hold the whole sheet beside the bar, so the inner height equals the sheet's and the
    // bar's range starts at 0.
    resize(GridSheet->width() + bar + 2 * frameWidth(), GridSheet->height() + 2 * frameWidth());
    fitScroll();
}

void GridPanel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    fitScroll();
}

// The bar reaches as far as the sheet is taller than the panel; a panel that shows the whole sheet
// has nothing to scroll.
void GridPanel::fitScroll() {
    if (!GridScroll || !GridSheet) return;
    const int bar = GridScroll->sizeHint().width();
    const int inner = height() - 2 * frameWidth();
    GridScroll->setGeometry(width() - frameWidth() - bar, frameWidth(), bar, inner);
    // For example, a sheet 300 high in a panel 240 high with frame width 2 gives an inner height
    // of 236 and a range of 0 to 64.
    GridScroll->setRange(0, std::max(0, GridSheet->height() - inner));
    // Kept at 1 or more even when the panel has no inner height left.
    GridScroll->setPageStep(std::max(1, inner));
}
