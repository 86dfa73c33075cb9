#pragma once
// The flex grid: a table of text cells with a current cell, counted from row 0 and column 0 as the
// control counts them. Row 0 is the fixed header row. Column widths are twips. Typing does not edit
// a cell by itself: the owner takes each character key (CellKey) and the change of the current
// cell (RowColChange) and writes the cell's text.
#include <QTableWidget>
#include <functional>

namespace ui {

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const { return rowCount(); }
    void setRows(int rows);
    int Cols() const { return columnCount(); }
    void setCols(int cols);
    // Empties every cell; the rows and columns stay.
    void Clear();
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    int Row() const { return currentRow(); }
    void setRow(int row);
    int Col() const { return currentColumn(); }
    void setCol(int col);
    double ColWidth(int col) const;
    void setColWidth(int col, double twips);
    // The grid's width in twips.
    double WidthTwips() const;

    // A character key pressed in the grid (its character code, 8 for backspace).
    std::function<void(int16_t key)> CellKey;
    // The current cell changed.
    std::function<void()> RowColChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveTo(int row, int col);
};

}  // namespace ui
