#pragma once
// The grid panel of the map window: the six numbers of a grid of cells (columns, rows, cell width,
// cell height, origin X, origin Y) and the kind of its units, over the top-left corner of the map.
// Its controls sit on an inner sheet that the scroll bar moves up when the panel is shorter than
// the sheet (MAPF::Scroll_Top).
#include <QFrame>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

class GridPanel : public QFrame {
public:
    explicit GridPanel(QWidget* parent);

    // The number fields, in this order.
    enum Field { Columns, Rows, CellWidth, CellHeight, OriginX, OriginY, FieldCount };
    QLineEdit* GridText[FieldCount] = {};
    // Entry 0: the view's plane units; entry 1: latitude and longitude with the sizes in metres.
    QComboBox* GridKind = nullptr;
    QPushButton* GridOK = nullptr;
    QPushButton* GridCancel = nullptr;
    QScrollBar* GridScroll = nullptr;
    QWidget* GridSheet = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitScroll();
};
