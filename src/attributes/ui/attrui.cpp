#include "attributes/ui/attrui.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <numeric>

#include "attributes/search.h"
#include "core/madefiles.h"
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
        core::NoteMade(cx.m1, cx.io, cx.programFolder, dbf::tableFiles(name));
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
    std::vector<int> every(rs && rs->isOpen() ? static_cast<size_t>(rs->RecordCount()) : 0);
    std::iota(every.begin(), every.end(), 0);
    attach(rs, std::move(every));
}

void ListedRows::attach(const dbf::RecordsetPtr& rs, std::vector<int> positions) {
    beginResetModel();
    cells_.attach(rs);
    listed_ = cells_.reader() ? std::move(positions) : std::vector<int>();
    order_.resize(listed_.size());
    std::iota(order_.begin(), order_.end(), 0);
    keyColumn_ = -1;
    keyText_.clear();
    keyStart_.clear();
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
    const int row = listed_[size_t(order_[size_t(index.row())])];
    if (index.column() > 0) return cells_.data(cells_.index(row, index.column() - 1));
    const int record = cells_.recordAt(row);
    return record > 0 ? attributes::recordNumberText(record) : QString();
}

void ListedRows::foldColumn(int column) {
    if (column == keyColumn_) return;
    keyColumn_ = -1;
    keyText_.clear();
    keyStart_.assign(listed_.size() + 1, 0);
    const dbf::RecordsetPtr walk = cells_.reader()->Clone();
    for (size_t i = 0; i < listed_.size(); ++i) {
        keyStart_[i] = keyText_.size();
        try {
            walk->setAbsolutePosition(listed_[i]);
            QString text = column == 0 ? attributes::recordNumberText(walk->physicalRow() + 1)
                                       : dbf::valueText(walk->Fields(column - 1).Value());
            text = std::move(text).toCaseFolded();
            keyText_.append(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
        } catch (const vb::Error&) {
            // A row that cannot be read shows empty.
        }
    }
    keyStart_[listed_.size()] = keyText_.size();
    walk->Close();
    keyColumn_ = column;
}

namespace {

// Orders items by their texts, compared code unit by code unit, items of equal text keeping their
// order. The items are sorted in stages of three code units: an entry carries the next three units
// of its item's text as one number (each unit plus one in 17 bits, 0 past the text's end, so that a
// text comes before the longer texts it begins), the entries are sorted stably by that number, and
// each run of entries with equal numbers whose texts go on is sorted again by their next three
// units. Each stage compares whole numbers held in the entries, not texts spread over memory.
class TextOrder {
public:
    TextOrder(const std::u16string& text, const std::vector<size_t>& start, bool descending)
        : text_(text), start_(start), descending_(descending) {}

    // items: indexes into start, in their present order; on return in the order of their texts.
    void sort(std::vector<int>& items) const {
        std::vector<Entry> entries(items.size());
        for (size_t k = 0; k < items.size(); ++k) entries[k].item = static_cast<uint32_t>(items[k]);
        struct Run {
            size_t begin, end, from;
        };
        std::vector<Run> runs{{0, entries.size(), 0}};
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            const auto b = entries.begin() + static_cast<std::ptrdiff_t>(run.begin);
            const auto e = entries.begin() + static_cast<std::ptrdiff_t>(run.end);
            for (auto p = b; p != e; ++p) p->units = unitsOf(p->item, run.from);
            std::stable_sort(b, e, [](const Entry& x, const Entry& y) { return x.units < y.units; });
            for (size_t at = run.begin; at < run.end;) {
                size_t end = at + 1;
                while (end < run.end && entries[end].units == entries[at].units) ++end;
                // Texts that all end within these units are equal, and their entries in order.
                if (end - at > 1 && goesOn(entries[at].units)) runs.push_back({at, end, run.from + 3});
                at = end;
            }
        }
        for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int>(entries[k].item);
    }

private:
    struct Entry {
        uint64_t units = 0;
        uint32_t item = 0;
    };
    static constexpr int kBits = 17;
    static constexpr uint64_t kAll = (uint64_t(1) << (3 * kBits)) - 1;

    // Units from..from+2 of an item's text; for the descending order the number is turned round.
    uint64_t unitsOf(uint32_t item, size_t from) const {
        const size_t at = start_[item] + from, end = start_[item + 1];
        uint64_t units = 0;
        for (size_t k = 0; k < 3; ++k) units = (units << kBits) | (at + k < end ? uint64_t(text_[at + k]) + 1 : 0);
        return descending_ ? kAll - units : units;
    }
    // Whether the texts of these units have a third unit here, and may go on past it.
    bool goesOn(uint64_t units) const { return ((descending_ ? kAll - units : units) & ((uint64_t(1) << kBits) - 1)) != 0; }

    const std::u16string& text_;
    const std::vector<size_t>& start_;
    bool descending_;
};

}  // namespace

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
    TextOrder(keyText_, keyStart_, order == Qt::DescendingOrder).sort(order_);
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
