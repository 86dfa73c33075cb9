#include "attributes/ui/attrui.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <numeric>

#include "attributes/search.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/ui/listview.h"
#include "platform/vb/paths.h"

namespace attrui {

double textWidthTwips(const QWidget& w, const QString& text) {
    return vb::pixelsToTwipsX(QFontMetrics(w.font()).horizontalAdvance(text));
}

void tableOpenFailed(AppContext& cx, const QString& source, const vb::Error& e) {
    cx.dialogs->MsgBox(QStringLiteral("属性テーブルを開けません：") + vb::displayPath(source) + u'\n' + e.Description(),
                       ui::vbOKOnly + ui::vbExclamation);
}

void openTableCopy(AppContext& cx, dbf::Data& data, const QString& source, const QString& name) {
    try {
        if (source.isEmpty()) vb::raise(vb::err::FileNotFound);
        // A copy taken again goes over the one the data control holds open.
        data.release();
        dbf::copyTable(cx.io, source, cx.path(name + QStringLiteral(".dbf")));
        vb::doEvents();
        data.setDatabaseName(cx.programFolder);
        data.setRecordSource(name);
        data.setRecordsetType(dbf::Data::vbRSTypeSnapShot);
        data.Refresh();
        vb::doEvents();
    } catch (const vb::Error& e) {
        tableOpenFailed(cx, source, e);
        throw;
    }
}

bool TableCopy::isOf(vb::Io& io, const QString& table) const {
    return table == source && dbf::tableDigest(io, table) == digest;
}

void TableCopy::take(AppContext& cx, dbf::Data& data, const QString& table, const QString& name) {
    source = table;
    digest = dbf::tableDigest(cx.io, table);
    openTableCopy(cx, data, table, name);
}

void hitListColumns(const QWidget& form, dbf::Data& data, ui::ListView& list,
                    const std::function<void(const QString&)>& eachField) {
    list.ColumnHeaders().Clear();
    list.ColumnHeaders().Add(QStringLiteral("レコード№"), textWidthTwips(form, QStringLiteral("xxxxxxxxxxx")));
    dbf::RecordsetPtr rs = data.Recordset();
    if (!rs) return;
    const bool any = rs->RecordCount() > 0;
    if (any) rs->MoveFirst();
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        const QString name = rs->Fields(i).Name();
        double w = 1.5 * textWidthTwips(form, any ? dbf::valueText(rs->Fields(i).Value()) : QString());
        w = std::max(w, textWidthTwips(form, name));
        list.ColumnHeaders().Add(name, w);
        if (eachField) eachField(name);
    }
    list.ListItems().Clear();
    list.setSorted(false);
}

// ---- the rows of a hit list --------------------------------------------------------------------------

void ListedRows::attach(const dbf::RecordsetPtr& rs) {
    beginResetModel();
    cells_.attach(rs);
    order_.resize(static_cast<size_t>(cells_.rowCount()));
    std::iota(order_.begin(), order_.end(), 0);
    keyColumn_ = -1;
    keys_.clear();
    sortedBy_.reset();
    endResetModel();
}

int ListedRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ListedRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !cells_.reader() ? 0 : cells_.columnCount() + 1;
}

QVariant ListedRows::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const int row = order_[static_cast<size_t>(index.row())];
    if (index.column() > 0) return cells_.data(cells_.index(row, index.column() - 1));
    const int record = cells_.recordAt(row);
    return record > 0 ? attributes::recordNumberText(record) : QString();
}

void ListedRows::foldColumn(int column) {
    if (column == keyColumn_) return;
    keyColumn_ = -1;
    keys_.assign(order_.size(), QString());
    const dbf::RecordsetPtr walk = cells_.reader()->Clone();
    size_t row = 0;
    for (walk->MoveFirst(); !walk->Eof() && row < keys_.size(); walk->MoveNext(), ++row) {
        try {
            const QString text = column == 0 ? attributes::recordNumberText(walk->physicalRow() + 1)
                                             : dbf::valueText(walk->Fields(column - 1).Value());
            keys_[row] = text.toCaseFolded();
        } catch (const vb::Error&) {
            // A row that cannot be read shows empty.
        }
    }
    walk->Close();
    keyColumn_ = column;
}

void ListedRows::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount() || order_.empty()) return;
    // Rows in that order already: a stable sort by the same texts leaves them as they are.
    if (sortedBy_ == std::make_pair(column, order)) return;
    try {
        foldColumn(column);
    } catch (const vb::Error&) {
        return;  // the table is gone (its window let go of it): the rows stay as they are
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList kept = persistentIndexList();
    const std::vector<int> before = kept.isEmpty() ? std::vector<int>() : order_;
    if (order == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) { return keys_[size_t(a)] < keys_[size_t(b)]; });
    else
        std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) { return keys_[size_t(b)] < keys_[size_t(a)]; });
    if (!kept.isEmpty()) {
        std::vector<int> at(order_.size());
        for (size_t i = 0; i < order_.size(); ++i) at[size_t(order_[i])] = static_cast<int>(i);
        QModelIndexList moved;
        for (const QModelIndex& p : kept)
            moved << index(at[size_t(before[size_t(p.row())])], p.column());
        changePersistentIndexList(kept, moved);
    }
    sortedBy_ = std::make_pair(column, order);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace attrui
