/*
 * Implements the flex grid on a QTableWidget with its headers hidden and its own editing turned
 * off, so cells change only through setTextMatrix and Clear. Cell items are made when first
 * needed: setTextMatrix creates one on the first write, and TextMatrix reads "" from a cell that
 * has none. Moves of the current cell go through moveTo, which ignores positions outside the grid,
 * and every change of the current cell reaches RowColChange when that callback is set.
 */
#include "platform/ui/flexgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "platform/vb/screen.h"

namespace ui {

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Moves made by code are reported too. The callback is checked on each change, so it can be
    // set after construction.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (RowColChange) RowColChange();
    });
}

// A negative count is clamped to 0, which empties the grid.
void FlexGrid::setRows(int rows) { setRowCount(std::max(rows, 0)); }
void FlexGrid::setCols(int cols) { setColumnCount(std::max(cols, 0)); }

void FlexGrid::Clear() {
    // Only items that exist are blanked. None are created or deleted.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) it->setText(QString());
}

QString FlexGrid::TextMatrix(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    // A write outside the grid is dropped without raising.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    if (QTableWidgetItem* it = item(row, col)) it->setText(text);
    else setItem(row, col, new QTableWidgetItem(text));
}

void FlexGrid::moveTo(int row, int col) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    setCurrentCell(row, col);
}
// Before any cell is current, currentColumn() is -1, so setRow(3) lands on (3, 0).
void FlexGrid::setRow(int row) { moveTo(row, std::max(currentColumn(), 0)); }
void FlexGrid::setCol(int col) { moveTo(std::max(currentRow(), 0), col); }

double FlexGrid::ColWidth(int col) const { return vb::pixelsToTwipsX(columnWidth(col)); }
// The twips are turned into pixels, and a negative result is clamped to 0.
void FlexGrid::setColWidth(int col, double twips) { setColumnWidth(col, std::max(vb::px(twips), 0)); }
double FlexGrid::WidthTwips() const { return vb::pixelsToTwipsX(width()); }

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Only a single printable character or a backspace (code 8) goes to CellKey, and the grid then
    // swallows the key. Arrows, Enter and other keys fall through to the table's own navigation.
    if (CellKey && text.size() == 1 && (text[0].isPrint() || text[0] == u'\b')) {
        CellKey(static_cast<int16_t>(text[0].unicode()));
        return;
    }
    QTableWidget::keyPressEvent(event);
}

}  // namespace ui
