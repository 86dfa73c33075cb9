/*
 * Shows a dbf recordset in a table view and keeps the grid and the data source's current record in
 * step. The model reads through a clone of the bound recordset, so that painting and scrolling do
 * not move the source's own record. It caches one row at a time: its values, bookmark and 1-based
 * record number, loaded by positioning the clone. Selection colours and editability come from two
 * callbacks the grid installs: isSelected looks the row's bookmark up in the grid's Bookmarks, and
 * editTarget hands back the source's own recordset for writing. following_ keeps the grid's own
 * moves of the current cell from being written back to the record.
 */
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include "platform/dbf/table.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace ui {

// ---- the model --------------------------------------------------------------------------------------

void DBGridModel::attach(const dbf::RecordsetPtr& rs) {
    // The reset brackets the whole swap, so views query nothing while the old clone is closed and
    // the new one is taken.
    beginResetModel();
    if (reader_) reader_->Close();
    reader_.reset();
    rows_ = cols_ = 0;
    names_.clear();
    // -1 marks the row cache empty; no row index is negative.
    cachedRow_ = -1;
    // A null or unopened recordset leaves an empty model of zero rows and columns.
    if (rs && rs->isOpen()) {
        reader_ = rs->Clone();
        // The row count is read once here and holds until the next attach.
        rows_ = reader_->RecordCount();
        cols_ = reader_->Fields().Count();
        for (int i = 0; i < cols_; ++i) names_ << reader_->Fields(i).Name();
    }
    endResetModel();
}

int DBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DBGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

void DBGridModel::loadRow(int row) const {
    if (row == cachedRow_) return;
    // The cache is marked empty before the read, so a read that throws leaves no half-filled row
    // behind.
    cachedRow_ = -1;
    cached_.clear();
    reader_->setAbsolutePosition(row);
    for (int c = 0; c < cols_; ++c) cached_ << reader_->Fields(c).Value();
    cachedMark_ = reader_->Bookmark();
    // physicalRow() is zero-based; the record number is one-based, so physical row 4 is record 5.
    cachedRecord_ = reader_->physicalRow() + 1;
    cachedRow_ = row;
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    if (!reader_ || !index.isValid() || index.row() >= rows_ || index.column() >= cols_) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::BackgroundRole && role != Qt::ForegroundRole)
        return {};
    try {
        loadRow(index.row());
    } catch (const vb::Error&) {
        return {};  // a row that cannot be read shows empty, as a cell without a value
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Without the callback, or for an unselected row, the view's default colours are used.
        if (!isSelected || !isSelected(cachedMark_)) return {};
        const QPalette pal = QApplication::palette();
        return role == Qt::BackgroundRole ? pal.highlight() : pal.highlightedText();
    }
    // A column past the cached values reads as an empty QVariant.
    return dbf::valueText(cached_.value(index.column()));
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return names_.value(section);
    // The vertical header numbers rows from 1.
    return section + 1;
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    dbf::Recordset* target = editTarget ? editTarget() : nullptr;
    // Cells are editable only while editTarget yields an open, updatable recordset.
    if (target && target->isOpen() && target->Updatable()) f |= Qt::ItemIsEditable;
    return f;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    dbf::Recordset* rs = editTarget ? editTarget() : nullptr;
    if (role != Qt::EditRole || !rs || !index.isValid()) return false;
    editError.clear();
    try {
        // This moves the data source's own current record to the edited row, using the bookmark
        // read through the clone.
        rs->setBookmark(bookmarkAt(index.row()));
        const int type = rs->Fields(index.column()).Type();
        const QString text = value.toString();
        QVariant stored;
        // Text that is blank after trimming stores an empty QVariant in the field.
        if (!text.trimmed().isEmpty()) {
            switch (type) {
            case dbf::dbText:
            case dbf::dbMemo:
            case dbf::dbChar: stored = text; break;
            // Dates are read only in yyyy/MM/dd form; any other text gives an invalid QDate.
            case dbf::dbDate: stored = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd")); break;
            // Only "True", in any case, is true; any other non-blank text stores false.
            case dbf::dbBoolean: stored = text.trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0; break;
            default: stored = vb::Val(text); break;
            }
        }
        rs->Edit();
        try {
            rs->Fields(index.column()).setValue(stored);
            rs->Update();
        } catch (...) {
            rs->CancelUpdate();
            throw;
        }
    } catch (const vb::Error& e) {
        // A vb::Error ends in editError and a false return; other exceptions pass to the caller.
        editError = e.Description();
        return false;
    }
    // The cached values are stale after the write, and the whole row is reported as changed.
    cachedRow_ = -1;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), cols_ - 1));
    return true;
}

QByteArray DBGridModel::bookmarkAt(int row) const {
    // A row out of range, or no recordset, gives an empty bookmark.
    if (!reader_ || row < 0 || row >= rows_) return {};
    loadRow(row);
    return cachedMark_;
}

int DBGridModel::rowOf(const QByteArray& bookmark) const {
    if (!reader_ || bookmark.isEmpty()) return -1;
    try {
        // The clone is about to move off the cached row, so the cache is dropped first.
        cachedRow_ = -1;
        reader_->setBookmark(bookmark);
        return reader_->AbsolutePosition();
    } catch (const vb::Error&) {
        return -1;  // a bookmark of rows this order no longer holds
    }
}

int DBGridModel::recordAt(int row) const {
    if (!reader_ || row < 0 || row >= rows_) return 0;
    try {
        loadRow(row);
    } catch (const vb::Error&) {
        return 0;
    }
    return cachedRecord_;
}

int DBGridModel::recordOf(const QByteArray& bookmark) const {
    // recordOf relies on rowOf leaving the clone on that bookmark, so physicalRow() reads its
    // record.
    return rowOf(bookmark) < 0 ? 0 : reader_->physicalRow() + 1;
}

// ---- the grid ---------------------------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DBGridModel(this)) {
    setModel(model_);
    // Qt's own selection is off; selected rows are coloured by the model from the bookmark set.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Rows are fixed at the font's height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    model_->isSelected = [this](const QByteArray& mark) { return selBookmarks_.contains(mark); };
    model_->editTarget = [this]() -> dbf::Recordset* {
        // Writes go to the source's own recordset, not the model's clone; a closed grid or a
        // read-only source allows none.
        if (!data_ || closed_ || data_->ReadOnly()) return nullptr;
        return data_->Recordset().get();
    };
    // A press on a row header makes that row current, and currentChanged then moves the record.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        const QModelIndex at = model_->index(row, 0);
        if (at.isValid()) setCurrentIndex(at);
    });
}

void DBGrid::setDataSource(dbf::Data* source) {
    // Drops every connection from the previous source, so its changes no longer reach this grid.
    if (data_) disconnect(data_, nullptr, this, nullptr);
    data_ = source;
    if (data_) connect(data_, &dbf::Data::recordsetChanged, this, [this] {
            // While closed, changes of the source are ignored until ReOpen takes the recordset
            // again.
            if (!closed_) takeRecordset();
        });
    takeRecordset();
}

void DBGrid::takeRecordset() {
    model_->attach(data_ && !closed_ ? data_->Recordset() : nullptr);
    resizeColumnsToContents();
    followRecord();
}

void DBGrid::Bookmarks::Add(const QByteArray& bookmark) {
    // Empty and duplicate bookmarks are ignored: set_ serves lookups, list_ keeps the order of
    // adding.
    if (bookmark.isEmpty() || set_.contains(bookmark)) return;
    list_ << bookmark;
    set_.insert(bookmark);
    grid_.repaintRows();
}

void DBGrid::Bookmarks::Remove(int index) {
    if (index < 0 || index >= list_.size()) vb::raise(vb::err::SubscriptOutOfRange);
    set_.remove(list_.takeAt(index));
    grid_.repaintRows();
}

QByteArray DBGrid::Bookmarks::Item(int index) const {
    if (index < 0 || index >= list_.size()) vb::raise(vb::err::SubscriptOutOfRange);
    return list_.at(index);
}

// The whole viewport repaints because the selection colours come from the model's data.
void DBGrid::repaintRows() { viewport()->update(); }

int DBGrid::currentRecordRow() const {
    if (!data_ || closed_) return -1;
    dbf::RecordsetPtr rs = data_->Recordset();
    if (!rs || !rs->isOpen()) return -1;
    return rs->AbsolutePosition();
}

void DBGrid::followRecord() {
    const int row = currentRecordRow();
    // Set while the grid moves its own current cell, so currentChanged does not set the record it
    // was just read from.
    following_ = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        // The current column is kept; with no current cell, column 0 is used.
        const int col = std::max(currentIndex().column(), 0);
        setCurrentIndex(model_->index(row, col));
        scrollTo(currentIndex());
    }
    following_ = false;
    viewport()->update();
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only the user's moves reach the recordset, and only when the row differs from its position.
    if (following_ || !current.isValid() || !data_ || closed_) return;
    dbf::RecordsetPtr rs = data_->Recordset();
    if (rs && rs->isOpen() && rs->AbsolutePosition() != current.row()) rs->setAbsolutePosition(current.row());
}

void DBGrid::MoveRelative(int offset) {
    dbf::RecordsetPtr rs = data_ && !closed_ ? data_->Recordset() : nullptr;
    if (!rs || !rs->isOpen()) vb::raise(vb::err::ObjectRequired);
    const int from = rs->AbsolutePosition();
    // A record without a position raises; the bounds of the target position are left to the
    // recordset.
    if (from < 0) vb::raise(vb::err::InvalidProcedureCall);
    rs->setAbsolutePosition(from + offset);
    followRecord();
}

void DBGrid::Refresh() {
    // Unlike takeRecordset, this keeps the current column widths.
    model_->attach(data_ && !closed_ ? data_->Recordset() : nullptr);
    followRecord();
}

void DBGrid::Close() {
    // Only the model is detached; the data source and its recordset stay as they are.
    closed_ = true;
    model_->attach(nullptr);
}

void DBGrid::ReOpen() {
    closed_ = false;
    takeRecordset();
}

void DBGrid::setItalic(bool italic) {
    QFont f = font();
    f.setItalic(italic);
    setFont(f);
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
    // The cell is found before the base handler runs, from where the press happened.
    const QModelIndex at = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (!at.isValid() || event->button() != Qt::LeftButton) return;
    const int row = at.row();
    const QByteArray mark = model_->bookmarkAt(row);
    // Ctrl toggles the row and moves the anchor; Shift adds every row from the anchor to this one
    // and keeps the anchor (anchor 2, Shift-click on row 5 adds rows 2 to 5); a plain click makes
    // this row the only selected one.
    if (event->modifiers() & Qt::ControlModifier) {
        const int i = static_cast<int>(selBookmarks_.list_.indexOf(mark));
        if (i >= 0) selBookmarks_.Remove(i);
        else selBookmarks_.Add(mark);
        anchorRow_ = row;
    } else if ((event->modifiers() & Qt::ShiftModifier) && anchorRow_ >= 0) {
        const int from = std::min(anchorRow_, row), to = std::max(anchorRow_, row);
        for (int r = from; r <= to; ++r) selBookmarks_.Add(model_->bookmarkAt(r));
    } else {
        // Cleared directly so that only the Add below repaints.
        selBookmarks_.list_.clear();
        selBookmarks_.set_.clear();
        selBookmarks_.Add(mark);
        anchorRow_ = row;
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    // Outside editing, Escape raises SelChange and is not passed on; while editing, the base
    // handler gets it.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
        emit SelChange();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace ui
