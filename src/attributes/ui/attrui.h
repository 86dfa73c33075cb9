#pragma once
// What the attribute windows share: places in twips, text widths in a window's font, and the
// message for a table that cannot be opened, a table's copy bound for reading, and the columns and
// rows of the hit lists.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QRect>
#include <QString>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/appcontext.h"
#include "platform/dbf/dao.h"
#include "platform/ui/dbgrid.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

class QWidget;
namespace dbf {
class Data;
}
namespace ui {
class ListView;
}

namespace attrui {

using vb::px;
using vb::py;
inline QRect at(double left, double top, double width, double height) {
    return {px(left), py(top), px(width), py(height)};
}

// The width of a text in a window's font, in twips (the column widths of the hit lists).
double textWidthTwips(const QWidget& w, const QString& text);

// A theme's table that is missing or no dBASE table: the window stays empty and the user learns why.
void tableOpenFailed(AppContext& cx, const QString& source, const vb::Error& e);

// Copies the table at source to <name>.dbf in the program folder, its memo file and code page with it
// (dbf::copyTable), noted first as the program's (core::NoteMade: a name under which a file lies that
// the program did not make is refused, as the copy must never go over it), and binds the data
// control to the copy as a read-only snapshot, letting go of what it held before (a copy taken again
// replaces the one it shows). A table that cannot be copied or opened is reported (tableOpenFailed)
// and the error goes on to the caller.
void openTableCopy(AppContext& cx, dbf::Data& data, const QString& source, const QString& name);

// What a window's copy of a theme's table was taken from: the table and its digest then
// (dbf::tableDigest), noted before the copy, so that a table that could not be copied is not taken
// again until it changes.
struct TableCopy {
    QString source;
    QByteArray digest;
    // Whether the copy is of `table` as the table is now.
    bool isOf(vb::Io& io, const QString& table) const;
    // openTableCopy of `table` to <name>.dbf, noted.
    void take(AppContext& cx, dbf::Data& data, const QString& table, const QString& name);
};

// The columns of a hit list: "レコード№", then one for each field of the data control's table, as
// wide as its name or half as wide again as its value in the first record, whichever is wider. The
// list is emptied and unsorted. eachField, when given, is called with every field's name in order.
void hitListColumns(const QWidget& form, dbf::Data& data, ui::ListView& list,
                    const std::function<void(const QString&)>& eachField = {});

// The rows of a hit list (ui::ListView::bindRows): every record of a table, or the records a search
// found; column 0 the record number as "000000", column k the text of field k - 1. A row is read
// only when it is shown, through the attribute grid's model, so a list of a million rows opens as
// fast as the grid. Sorting by a column orders the rows by its text without regard to case (the
// case-folded texts compared code unit by code unit), rows of equal text keeping their order, as a
// list sorts items of its own; it reads that column of every listed row once and sorts an index of
// the rows by it.
class ListedRows : public QAbstractTableModel {
public:
    explicit ListedRows(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Every row of rs, in its order (null: none).
    void attach(const dbf::RecordsetPtr& rs);
    // The rows of rs at `positions` (0-based positions in rs's order), in that order.
    void attach(const dbf::RecordsetPtr& rs, std::vector<int> positions);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The keys of `column` for every listed row: its text there, folded for the comparison.
    void foldColumn(int column);
    ui::DBGridModel cells_;
    std::vector<int> listed_;  // the listed rows, by their positions in the table's order
    std::vector<int> order_;   // the list's order: indexes into listed_
    int keyColumn_ = -1;
    // The key of listed row i: keyText_ from keyStart_[i] up to keyStart_[i + 1].
    std::u16string keyText_;
    std::vector<size_t> keyStart_;
    // The sort the rows are in: sorting by it again leaves them as they are.
    std::optional<std::pair<int, Qt::SortOrder>> sortedBy_;
};

}  // namespace attrui
