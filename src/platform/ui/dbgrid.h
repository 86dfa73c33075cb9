#pragma once
// The data grid bound to a data control: it shows the control's recordset in its current order and
// reads only the rows on screen (through a clone of the recordset, so drawing never moves the
// control's current record). The grid's current row follows the recordset's current record
// (followRecord after code moved it), and moving the row moves the record.
//
// SelBookmarks is the grid's row selection: bookmarks of rows drawn highlighted. A click on a row
// selects that row alone, a click with Ctrl adds or takes away one row, a click with Shift selects
// the rows from the last clicked one. Code that adds or removes bookmarks raises nothing. A bookmark added twice stays one entry.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QTableView>
#include <QVariant>
#include <functional>

#include "platform/dbf/dao.h"

namespace ui {

class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DBGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Takes a reader on rs (null: no rows).
    void attach(const dbf::RecordsetPtr& rs);
    dbf::Recordset* reader() const { return reader_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The bookmark of row `row` of the current order; empty outside the rows.
    QByteArray bookmarkAt(int row) const;
    // The row of a bookmark in the current order, -1 when it names none.
    int rowOf(const QByteArray& bookmark) const;
    // The 1-based row of a bookmark in the table's natural order (its record number), 0 when it
    // names none.
    int recordOf(const QByteArray& bookmark) const;
    // The record number of row `row` of the current order; 0 outside the rows or when the row
    // cannot be read.
    int recordAt(int row) const;
    // Whether a row is drawn selected.
    std::function<bool(const QByteArray& bookmark)> isSelected;
    // In-cell edits go to this recordset when it is updatable (null: the grid is read-only).
    std::function<dbf::Recordset*()> editTarget;
    // The engine's complaint about the last edit that was refused ("" when it was taken).
    QString editError;

private:
    void loadRow(int row) const;
    dbf::RecordsetPtr reader_;
    int rows_ = 0;
    int cols_ = 0;
    QStringList names_;
    mutable int cachedRow_ = -1;
    mutable QVariantList cached_;
    mutable QByteArray cachedMark_;
    mutable int cachedRecord_ = 0;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // Binds the grid to a data control: it takes up the control's recordset each time the control
    // opens, replaces or releases it.
    void setDataSource(dbf::Data* data);
    dbf::Data* dataSource() const { return data_; }

    // The selected-bookmark collection.
    class Bookmarks {
    public:
        void Add(const QByteArray& bookmark);
        void Remove(int index);  // 9 (subscript out of range) outside 0..Count-1
        int Count() const { return static_cast<int>(list_.size()); }
        QByteArray Item(int index) const;
        bool contains(const QByteArray& bookmark) const { return set_.contains(bookmark); }
        const QList<QByteArray>& items() const { return list_; }

    private:
        friend class DBGrid;
        explicit Bookmarks(DBGrid& grid) : grid_(grid) {}
        DBGrid& grid_;
        QList<QByteArray> list_;
        QSet<QByteArray> set_;
    };
    Bookmarks& SelBookmarks() { return selBookmarks_; }

    // Moves the current row by a signed offset (and the recordset with it).
    void MoveRelative(int offset);
    // Redraws the rows and puts the current row on the recordset's current record.
    void Refresh();
    // Lets go of the data source (no row shown, nothing held open) and takes it up again.
    void Close();
    void ReOpen();
    bool isClosed() const { return closed_; }
    // Puts the current row on the recordset's current record (after code moved it).
    void followRecord();

    DBGridModel* gridModel() const { return model_; }
    // The row (in the current order) of the recordset's current record, -1 at EOF or BOF.
    int currentRecordRow() const;

    // Italic() of the grid's body font.
    bool Italic() const { return font().italic(); }
    void setItalic(bool italic);

signals:
    // The selection was emptied by the user (Escape on the grid): the grid's parameterless event.
    void SelChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void takeRecordset();
    void repaintRows();
    dbf::Data* data_ = nullptr;
    DBGridModel* model_ = nullptr;
    Bookmarks selBookmarks_{*this};
    bool closed_ = false;
    bool following_ = false;
    int anchorRow_ = -1;
};

}  // namespace ui
