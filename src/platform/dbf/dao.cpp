/*
 * Maps each folder opened through DBEngine to a Database, and each .dbf file in it to a TableData
 * that acquireTable shares and releaseTable gives back. A Recordset has its own list of physical
 * rows and its own cursor over the shared table. It learns of rows that other recordsets deleted
 * by comparing the table's delete generation before each move or read. Field and FieldList read
 * the edit buffer or the current row and encode into the buffer. TableDefList creates and lists
 * tables. Data owns one database and one recordset and opens them afresh on Refresh.
 */
#include "platform/dbf/dao.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <map>
#include <mutex>
#include <numeric>

#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/paths.h"

namespace dbf {

namespace {

[[noreturn]] void objectClosed() {
    raiseEngine(vb::err::DbObjectClosed, QStringLiteral("オブジェクトが無効か、既に閉じられています。"));
}
[[noreturn]] void noCurrentRecord() { raiseEngine(vb::err::DbNoCurrentRecord, QStringLiteral("カレントレコードがありません。")); }
[[noreturn]] void recordDeleted() { raiseEngine(vb::err::DbRecordDeleted, QStringLiteral("レコードは削除されています。")); }
[[noreturn]] void readOnlyError() {
    raiseEngine(vb::err::DbReadOnly, QStringLiteral("更新できません。データベースまたはオブジェクトは読み取り専用です。"));
}
[[noreturn]] void invalidArgument() { raiseEngine(vb::err::DbInvalidArgument, QStringLiteral("引数が正しくありません。")); }

// The only types accepted; Recordset::OpenRecordset turns -1 into its own type before this check.
bool validType(int type) { return type == dbOpenTable || type == dbOpenDynaset || type == dbOpenSnapshot; }

// Folders opened as databases, for the exclusive flag.
struct FolderUse {
    // opens counts the open Database objects on the folder; exclusive is the flag of the latest
    // open that was let in.
    int opens = 0;
    bool exclusive = false;
};
std::mutex g_foldersMutex;
// The key is the Io and the resolved folder, so the same folder reached through two Io objects is
// counted twice, once for each.
std::map<std::pair<vb::Io*, QString>, FolderUse>& folders() {
    static std::map<std::pair<vb::Io*, QString>, FolderUse> m;
    return m;
}

// "BASE#dbf", "BASE.dbf", "BASE" -> candidate file names.
QStringList tableFileNames(const QString& name) {
    // For "roads#dbf" the result is "roads.dbf" only; for "roads" it is "roads.dbf" and then
    // "roads"; for "ROADS.DBF" it is the name as given. An empty name, ".", ".." or one with a
    // slash gives no candidates, so tablePath finds nothing and Append refuses the name.
    QString n = name.trimmed();
    if (n.isEmpty() || n.contains(u'/') || n.contains(u'\\') || n == u"." || n == u"..") return {};
    n.replace(u'#', u'.');
    if (n.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) return {n};
    return {n + QStringLiteral(".dbf"), n};
}

struct SortKey {
    int field;
    bool desc;
};

// Text keys looked up by their bytes without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// =============================================================================================
// Recordset

struct Recordset::Impl {
    // Holds the database alive while this recordset is open; Close drops it.
    DatabasePtr db;
    std::shared_ptr<TableData> table;
    int type = dbOpenTable;
    bool updatable = false;
    std::vector<int> order;  // physical rows in this recordset's order
    long cur = 0;            // index into order; -1 is BOF, order.size() is EOF
    bool onDeleted = false;  // the current row was deleted; the next row sits at cur
    // The table's delete generation when this recordset last synced; a different value means rows
    // were deleted since then.
    uint64_t generation = 0;
    int editMode = dbEditNone;
    // A copy of the record being edited, or a blank record after AddNew; Field::setValue encodes
    // into it and Update writes it.
    QByteArray buffer;
    // The physical row that Update overwrites; -1 while adding.
    int editRow = -1;
    int lastModified = -1;
    // Only stored here; it orders the recordsets that OpenRecordset makes later, never this one.
    QString sort;
    bool open = true;
    std::vector<int> posOfRow;  // physical row -> index in order, -1 when absent
    // False after any change to order; positionOf rebuilds posOfRow on its next call.
    bool posValid = false;

    void checkOpen() const {
        if (!open) objectClosed();
    }
    long size() const { return static_cast<long>(order.size()); }

    // Drops rows that other recordsets deleted from this recordset's order.
    void sync() {
        if (table && table->deleteGeneration() != generation) dropDeleted();
    }
    void dropDeleted() {
        generation = table->deleteGeneration();
        std::vector<int> kept;
        kept.reserve(order.size());
        // -2 means the cursor was not found yet. It stays that way only when cur is at EOF, and it
        // then becomes the new size, which is EOF again.
        long newCur = cur < 0 ? -1 : -2;
        bool curGone = false;
        for (long i = 0; i < size(); ++i) {
            if (i == cur) {
                // The count of kept rows before cur is the current row's new index if it survives,
                // or the index of the next surviving row if it was deleted. Example: order
                // [3,5,7,9] with cur 2 (row 7); rows 5 and 7 are deleted elsewhere; kept becomes
                // [3,9] and cur becomes 1, on row 9 with onDeleted set.
                newCur = static_cast<long>(kept.size());
                curGone = table->isDeleted(order[static_cast<size_t>(i)]);
            }
            if (!table->isDeleted(order[static_cast<size_t>(i)])) kept.push_back(order[static_cast<size_t>(i)]);
        }
        if (newCur == -2) newCur = static_cast<long>(kept.size());
        order.swap(kept);
        cur = newCur;
        if (curGone) onDeleted = true;
        posValid = false;
    }
    bool hasCurrent() const { return !onDeleted && cur >= 0 && cur < size(); }
    // Syncs first, so a deletion made by another recordset is seen. A deleted row raises its own
    // error before the check for having no current row.
    int currentRow() {
        sync();
        if (onDeleted) recordDeleted();
        if (cur < 0 || cur >= size()) noCurrentRecord();
        return order[static_cast<size_t>(cur)];
    }
    // The bytes that field values are read from: the edit buffer while editing, else the current row.
    const char* recordForRead() {
        // While editing, Value returns what setValue wrote, before Update stores it.
        if (editMode != dbEditNone) return buffer.constData();
        return table->record(currentRow());
    }
    void dropEdit() {
        editMode = dbEditNone;
        buffer.clear();
        editRow = -1;
    }
    void checkUpdatable() const {
        if (!updatable) readOnlyError();
    }
    int positionOf(int row) {
        if (!posValid) {
            // A row not in this order, because it was deleted or left out when the order was
            // built, maps to -1; so does a row beyond the table's row count when the map was
            // built.
            posOfRow.assign(static_cast<size_t>(table->rowCount()), -1);
            for (size_t i = 0; i < order.size(); ++i) posOfRow[static_cast<size_t>(order[i])] = static_cast<int>(i);
            posValid = true;
        }
        if (row < 0 || row >= static_cast<int>(posOfRow.size())) return -1;
        return posOfRow[static_cast<size_t>(row)];
    }
    QByteArray bookmarkOf(int row) const {
        // Eight bytes, little-endian: the table's serial and then the physical row. With serial 1
        // and row 258 they are 01 00 00 00 02 01 00 00. setBookmark refuses a bookmark that
        // carries another table's serial.
        QByteArray b(8, '\0');
        uint32_t s = table->serial, r = static_cast<uint32_t>(row);
        for (int i = 0; i < 4; ++i) {
            b[i] = static_cast<char>((s >> (8 * i)) & 0xFF);
            b[4 + i] = static_cast<char>((r >> (8 * i)) & 0xFF);
        }
        return b;
    }
    std::vector<SortKey> parseSort(const QString& text) const;
    std::vector<int> sortedOrder(const std::vector<SortKey>& keys) const;
};

std::vector<SortKey> Recordset::Impl::parseSort(const QString& text) const {
    std::vector<SortKey> keys;
    // Example: "[Name] DESC, Code" gives Name descending and Code ascending. The suffix needs its
    // space, and brackets around the name are dropped.
    const QStringList parts = text.split(u',');
    for (QString part : parts) {
        part = part.trimmed();
        SortKey k{-1, false};
        if (part.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
            k.desc = true;
            part.chop(5);
        } else if (part.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
            part.chop(4);
        }
        part = part.trimmed();
        if (part.startsWith(u'[') && part.endsWith(u']')) part = part.mid(1, part.size() - 2);
        k.field = table->fieldIndex(part);
        // A field name the table lacks raises the engine's error, with the name in the message.
        if (k.field < 0)
            raiseEngine(vb::err::DbTooFewParameters,
                        QStringLiteral("並べ替えに指定したフィールド「%1」はテーブルにありません。").arg(part));
        keys.push_back(k);
    }
    return keys;
}

std::vector<int> Recordset::Impl::sortedOrder(const std::vector<SortKey>& keys) const {
    // Every key becomes a number per row: text by its rank among the distinct values (compared
    // without regard to case), dates by day, logicals as -1/0. Null sorts first; a descending key
    // is negated, which puts Null last.
    const size_t n = order.size();
    const size_t nk = keys.size();
    // Laid out row by row: the key k of row i is at km[i * nk + k].
    std::vector<double> km(n * nk);
    // With an ascending key a Null gets -inf and sorts first; with a descending key it gets +inf
    // and sorts last.
    const double inf = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < nk; ++k) {
        const int fi = keys[k].field;
        const FieldInfo& f = table->field(fi);
        const bool desc = keys[k].desc;
        auto put = [&](size_t i, bool isNull, double x) {
            km[i * nk + k] = isNull ? (desc ? inf : -inf) : (desc ? -x : x);
        };
        if (f.type == 'N' || f.type == 'F') {
            for (size_t i = 0; i < n; ++i) {
                double x = 0;
                // A number the table cannot read counts as Null.
                bool ok = table->number(table->record(order[i]), fi, x);
                put(i, !ok, x);
            }
        } else if (f.type == 'C') {
            // distinct raw values first, so that each is decoded and folded once (kept as copies:
            // a record's bytes do not outlive the reading of other rows)
            std::unordered_map<std::string, int, TextHash, std::equal_to<>> ids;
            std::vector<const std::string*> distinct;
            std::vector<int> code(n, -1);
            for (size_t i = 0; i < n; ++i) {
                const char* p = table->record(order[i]) + f.offset;
                size_t len = static_cast<size_t>(f.width);
                while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0')) --len;
                if (len == 0) continue;
                const std::string_view raw(p, len);
                auto it = ids.find(raw);
                if (it == ids.end()) {
                    it = ids.emplace(std::string(raw), static_cast<int>(distinct.size())).first;
                    // The pointer stays valid: keys of an unordered_map stay in their nodes when
                    // the map rehashes.
                    distinct.push_back(&it->first);
                }
                code[i] = it->second;
            }
            std::vector<QString> folded(distinct.size());
            for (size_t u = 0; u < distinct.size(); ++u) {
                QByteArray raw = QByteArray::fromRawData(distinct[u]->data(), static_cast<qsizetype>(distinct[u]->size()));
                folded[u] = table->decodeText(raw).toCaseFolded();
            }
            std::vector<int> byText(distinct.size());
            std::iota(byText.begin(), byText.end(), 0);
            // Sorts the distinct values by their folded text, comparing QString code units.
            std::sort(byText.begin(), byText.end(), [&](int a, int b) {
                return folded[static_cast<size_t>(a)] < folded[static_cast<size_t>(b)];
            });
            std::vector<double> rank(distinct.size());
            double r = 0;
            for (size_t j = 0; j < byText.size(); ++j) {
                // Equal folded texts share a rank. For "abc", "ABC" and "b" the ranks are 0, 0 and
                // 1, so the first two tie and keep their order.
                if (j > 0 && folded[static_cast<size_t>(byText[j])] != folded[static_cast<size_t>(byText[j - 1])]) ++r;
                rank[static_cast<size_t>(byText[j])] = r;
            }
            for (size_t i = 0; i < n; ++i) put(i, code[i] < 0, code[i] < 0 ? 0 : rank[static_cast<size_t>(code[i])]);
        } else if (f.type == 'M') {
            // Memo values are decoded row by row. std::map orders the distinct folded texts, and
            // their place in it is the rank.
            std::vector<QString> text(n);
            std::vector<char> isNull(n, 0);
            for (size_t i = 0; i < n; ++i) {
                QVariant v = table->decode(table->record(order[i]), fi);
                if (!v.isValid()) isNull[i] = 1;
                else text[i] = v.toString().toCaseFolded();
            }
            std::map<QString, double> ranks;
            for (size_t i = 0; i < n; ++i)
                if (!isNull[i]) ranks.emplace(text[i], 0.0);
            double r = 0;
            for (auto& [t, v] : ranks) v = r++;
            for (size_t i = 0; i < n; ++i) put(i, isNull[i], isNull[i] ? 0 : ranks[text[i]]);
        } else {
            for (size_t i = 0; i < n; ++i) {
                QVariant v = table->decode(table->record(order[i]), fi);
                double x = 0;
                // Dates compare by Julian day. Any other type counts as a logical: true is -1 and
                // sorts before false (0) when ascending.
                if (v.isValid()) x = f.type == 'D' ? static_cast<double>(v.toDate().toJulianDay()) : (v.toBool() ? -1.0 : 0.0);
                put(i, !v.isValid(), x);
            }
        }
    }
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    // Stable, so rows that are equal on every key keep the order they had in this recordset.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const double* ka = km.data() + static_cast<size_t>(a) * nk;
        const double* kb = km.data() + static_cast<size_t>(b) * nk;
        for (size_t k = 0; k < nk; ++k) {
            if (ka[k] < kb[k]) return true;
            if (ka[k] > kb[k]) return false;
        }
        return false;
    });
    std::vector<int> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = order[static_cast<size_t>(perm[i])];
    return out;
}

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Recordset::~Recordset() {
    try {
        Close();
    } catch (...) {
        // The error of a close that nobody asked for has no one to go to.
    }
}

int Recordset::Type() const { return d->type; }
QString Recordset::Name() const { return d->table ? d->table->name() : QString(); }
QString Recordset::Damage() const { return d->table ? d->table->damage() : QString(); }
QString Recordset::path() const { return d->table ? d->table->path : QString(); }
bool Recordset::Updatable() const { return d->open && d->updatable; }
bool Recordset::isOpen() const { return d->open; }

bool Recordset::Eof() const {
    d->checkOpen();
    d->sync();
    // Just after a Delete neither EOF nor BOF holds, even when the order is now empty. Example:
    // order [4], Delete, and Eof is false; MoveNext clears the flag, and Eof becomes true.
    return !d->onDeleted && (d->cur >= d->size() || d->order.empty());
}

bool Recordset::Bof() const {
    d->checkOpen();
    d->sync();
    return !d->onDeleted && (d->cur < 0 || d->order.empty());
}

void Recordset::MoveFirst() {
    d->checkOpen();
    d->sync();
    if (d->order.empty()) noCurrentRecord();
    // A pending AddNew or Edit is dropped without a word, as it is by every move.
    d->dropEdit();
    d->cur = 0;
    d->onDeleted = false;
}

void Recordset::MoveLast() {
    d->checkOpen();
    d->sync();
    if (d->order.empty()) noCurrentRecord();
    d->dropEdit();
    d->cur = d->size() - 1;
    d->onDeleted = false;
}

void Recordset::MoveNext() {
    d->checkOpen();
    d->sync();
    d->dropEdit();
    if (d->onDeleted) {
        d->onDeleted = false;  // the row after the deleted one already sits at cur
        return;
    }
    // Raises only at EOF or on an empty order; from BOF (-1) it moves to the first row.
    if (d->cur >= d->size() || d->order.empty()) noCurrentRecord();
    ++d->cur;
}

void Recordset::MovePrevious() {
    d->checkOpen();
    d->sync();
    d->dropEdit();
    if (d->onDeleted) {
        d->onDeleted = false;
        // The row after the deleted one sits at cur, so the row before it is at cur - 1.
        --d->cur;
        return;
    }
    if (d->cur < 0 || d->order.empty()) noCurrentRecord();
    --d->cur;
}

void Recordset::Move(int rows) {
    d->checkOpen();
    d->sync();
    if (!d->onDeleted && !d->hasCurrent()) noCurrentRecord();
    d->dropEdit();
    long target = d->cur + rows;
    // After a Delete the next row already counts as one step. Example: cur 2, Move(1), and the
    // target is 3 - 1 = 2.
    if (d->onDeleted && rows > 0) --target;
    d->onDeleted = false;
    // Moving too far lands on BOF (-1) or EOF (size) and does not raise.
    d->cur = std::clamp(target, -1L, d->size());
}

int Recordset::RecordCount() const {
    d->checkOpen();
    d->sync();
    return static_cast<int>(d->size());
}

int Recordset::AbsolutePosition() const {
    d->checkOpen();
    d->sync();
    return d->hasCurrent() ? static_cast<int>(d->cur) : -1;
}

void Recordset::setAbsolutePosition(int position) {
    d->checkOpen();
    d->sync();
    // Only 0 to RecordCount - 1; BOF and EOF cannot be set this way.
    if (position < 0 || position >= d->size()) invalidArgument();
    d->dropEdit();
    d->cur = position;
    d->onDeleted = false;
}

QByteArray Recordset::Bookmark() const {
    d->checkOpen();
    // currentRow raises on a deleted row or when there is no current row, so there is no bookmark
    // at BOF or EOF.
    return d->bookmarkOf(d->currentRow());
}

void Recordset::setBookmark(const QByteArray& bookmark) {
    d->checkOpen();
    d->sync();
    auto bad = [] { raiseEngine(vb::err::DbInvalidBookmark, QStringLiteral("ブックマークが正しくありません。")); };
    if (bookmark.size() != 8) bad();
    uint32_t s = 0, r = 0;
    for (int i = 0; i < 4; ++i) {
        s |= static_cast<uint32_t>(static_cast<uchar>(bookmark[i])) << (8 * i);
        r |= static_cast<uint32_t>(static_cast<uchar>(bookmark[4 + i])) << (8 * i);
    }
    if (s != d->table->serial) bad();
    int pos = d->positionOf(static_cast<int>(r));
    // A row missing from this recordset's order is refused, such as a deleted row or a row this
    // clone or sorted copy lacks.
    if (pos < 0) bad();
    d->dropEdit();
    d->cur = pos;
    d->onDeleted = false;
}

QByteArray Recordset::LastModified() const {
    d->checkOpen();
    // Stays -1 until an Update in this recordset.
    if (d->lastModified < 0) noCurrentRecord();
    return d->bookmarkOf(d->lastModified);
}

int Recordset::physicalRow() const {
    // Unlike the public members, it answers -1 on a closed recordset and does not raise.
    if (!d->open) return -1;
    d->sync();
    return d->hasCurrent() ? d->order[static_cast<size_t>(d->cur)] : -1;
}

void Recordset::AddNew() {
    d->checkOpen();
    d->checkUpdatable();
    d->sync();
    d->editMode = dbEditAdd;
    // The cursor stays where it is; the new row exists only in the buffer until Update.
    d->buffer = d->table->blankRecord();
    d->editRow = -1;
}

void Recordset::Edit() {
    d->checkOpen();
    d->checkUpdatable();
    int row = d->currentRow();
    d->editMode = dbEditInProgress;
    d->buffer = QByteArray(d->table->record(row), d->table->recordLength());
    d->editRow = row;
}

void Recordset::Update() {
    d->checkOpen();
    if (d->editMode == dbEditNone)
        raiseEngine(vb::err::DbUpdateWithoutEdit, QStringLiteral("AddNew または Edit をせずに Update または CancelUpdate を実行しました。"));
    d->sync();
    if (d->editMode == dbEditAdd) {
        const bool atEnd = d->cur >= d->size();
        // The row joins the end of this recordset's order only; the orders of other recordsets do
        // not get it.
        int row = d->table->appendRow(d->buffer);
        d->order.push_back(row);
        if (atEnd) d->cur = d->size();  // past the end stays past the end
        d->posValid = false;
        d->lastModified = row;
    } else {
        // The raise comes before dropEdit, so the edit stays pending and CancelUpdate can end it.
        if (d->table->isDeleted(d->editRow)) recordDeleted();
        d->table->writeRow(d->editRow, d->buffer);
        d->lastModified = d->editRow;
    }
    d->dropEdit();
}

void Recordset::CancelUpdate() {
    d->checkOpen();
    if (d->editMode == dbEditNone)
        raiseEngine(vb::err::DbUpdateWithoutEdit, QStringLiteral("AddNew または Edit をせずに Update または CancelUpdate を実行しました。"));
    d->dropEdit();
}

int Recordset::EditMode() const { return d->editMode; }

void Recordset::Delete() {
    d->checkOpen();
    d->checkUpdatable();
    int row = d->currentRow();
    d->dropEdit();
    d->table->markDeleted(row);
    // This recordset removes the row from its own order below, so taking the new generation spares
    // the next sync a full pass.
    d->generation = d->table->deleteGeneration();
    d->order.erase(d->order.begin() + d->cur);
    // The next row now sits at cur, and MoveNext lands on it without moving.
    d->onDeleted = true;
    d->posValid = false;
}

QString Recordset::Sort() const { return d->sort; }

void Recordset::setSort(const QString& sort) {
    d->checkOpen();
    d->sort = sort;
}

RecordsetPtr Recordset::OpenRecordset(int type) {
    d->checkOpen();
    // -1 means the type of this recordset.
    if (type == -1) type = d->type;
    if (!validType(type)) invalidArgument();
    d->sync();
    // The new recordset holds only this one's rows, in the order Sort gives or else in this one's
    // order.
    std::vector<int> order = d->sort.trimmed().isEmpty() ? d->order : d->sortedOrder(d->parseSort(d->sort));
    if (!d->db || !d->db->isOpen()) objectClosed();
    return d->db->makeRecordset(d->table, type, std::move(order));
}

RecordsetPtr Recordset::Clone() {
    d->checkOpen();
    d->sync();
    if (!d->db || !d->db->isOpen()) objectClosed();
    // Same type and same rows; makeRecordset puts the clone's cursor on the first row, not on this
    // one's row.
    return d->db->makeRecordset(d->table, d->type, d->order);
}

void Recordset::Close() {
    if (!d->open) return;
    d->open = false;
    d->dropEdit();
    d->order.clear();
    d->posOfRow.clear();
    // Table and database are moved out first, so the recordset no longer holds them. The local db
    // outlives releaseTable, so the table is released while its database still exists.
    auto table = std::move(d->table);
    DatabasePtr db = std::move(d->db);
    releaseTable(table);
}

// =============================================================================================
// Fields

namespace {
const FieldInfo& fieldInfo(Recordset* rs, int index, const std::shared_ptr<TableData>& t) {
    (void)rs;
    return t->field(index);
}
}  // namespace

QString Field::Name() const {
    rs_->d->checkOpen();
    return fieldInfo(rs_, index_, rs_->d->table).name;
}
int Field::Type() const {
    rs_->d->checkOpen();
    return fieldInfo(rs_, index_, rs_->d->table).engineType;
}
int Field::Size() const {
    rs_->d->checkOpen();
    return fieldInfo(rs_, index_, rs_->d->table).width;
}
int Field::DecimalPlaces() const {
    rs_->d->checkOpen();
    return fieldInfo(rs_, index_, rs_->d->table).decimals;
}
QVariant Field::Value() const {
    rs_->d->checkOpen();
    return rs_->d->table->decode(rs_->d->recordForRead(), index_);
}
void Field::setValue(const QVariant& value) {
    rs_->d->checkOpen();
    if (rs_->d->editMode == dbEditNone) {
        // A read-only recordset reports read-only before it reports the missing Edit.
        if (!rs_->d->updatable) readOnlyError();
        raiseEngine(vb::err::DbUpdateWithoutEdit, QStringLiteral("AddNew または Edit をせずに Update または CancelUpdate を実行しました。"));
    }
    rs_->d->table->encode(rs_->d->buffer.data(), index_, value);
}

int FieldList::Count() const {
    rs_->d->checkOpen();
    return rs_->d->table->fieldCount();
}
Field FieldList::Item(int index) const {
    if (index < 0 || index >= Count())
        raiseEngine(vb::err::DbItemNotFound, QStringLiteral("コレクションにその項目がありません（フィールド %1）。").arg(index));
    return Field(rs_, index);
}
Field FieldList::Item(const QString& name) const {
    int i = indexOf(name);
    if (i < 0)
        raiseEngine(vb::err::DbItemNotFound, QStringLiteral("コレクションにその項目がありません（フィールド「%1」）。").arg(name));
    return Field(rs_, i);
}
int FieldList::indexOf(const QString& name) const {
    rs_->d->checkOpen();
    // The name is trimmed; fieldIndex decides how it is matched.
    return rs_->d->table->fieldIndex(name.trimmed());
}

// =============================================================================================
// Database

struct Database::Impl {
    vb::Io* io = nullptr;
    QString name;    // as given
    QString folder;  // resolved, without a trailing "/"
    QString connect;
    bool readOnly = false;
    bool exclusive = false;
    bool open = true;
    // Weak, so the database does not keep its recordsets alive; each recordset holds its database
    // strongly.
    std::vector<std::weak_ptr<Recordset>> recordsets;

    void checkOpen() const {
        if (!open) objectClosed();
    }
};

Database::Database(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Database::~Database() {
    try {
        Close();
    } catch (...) {
        // as for a recordset: nobody to tell
    }
}

QString Database::Name() const { return d->name; }
QString Database::Connect() const { return d->connect; }
bool Database::ReadOnly() const { return d->readOnly; }
bool Database::Exclusive() const { return d->exclusive; }
bool Database::isOpen() const { return d->open; }
vb::Io& Database::io() const { return *d->io; }

QString Database::tablePath(const QString& name) const {
    // The candidates are tried in the order tableFileNames gives them, and the first one found
    // wins.
    for (const QString& file : tableFileNames(name)) {
        QString p = findInFolder(*d->io, d->folder, file);
        if (!p.isEmpty()) return p;
    }
    return {};
}

RecordsetPtr Database::makeRecordset(const std::shared_ptr<TableData>& shared, int type, std::vector<int> order) {
    // The table is acquired for writing only when the recordset is not a snapshot and the database
    // is not read-only. Updatable also needs the table to be writable.
    auto table = acquireTable(*d->io, shared->path, type != dbOpenSnapshot && !d->readOnly);
    auto impl = std::make_unique<Recordset::Impl>();
    impl->db = shared_from_this();
    impl->table = table;
    impl->type = type;
    impl->updatable = type != dbOpenSnapshot && !d->readOnly && table->writable();
    impl->order = std::move(order);
    impl->generation = table->deleteGeneration();
    // Starts on the first row, or at EOF when the order is empty (0 equals the size).
    impl->cur = 0;
    RecordsetPtr rs(new Recordset(std::move(impl)));
    rs->d->sync();
    // Expired entries are pruned on each new recordset, so the list does not grow with closed
    // ones.
    std::erase_if(d->recordsets, [](const std::weak_ptr<Recordset>& w) { return w.expired(); });
    d->recordsets.push_back(rs);
    return rs;
}

RecordsetPtr Database::OpenRecordset(const QString& name, int type) {
    d->checkOpen();
    if (!validType(type)) invalidArgument();
    QString path = tablePath(name);
    if (path.isEmpty())
        raiseEngine(vb::err::DbObjectNotFound, QStringLiteral("オブジェクト「%1」が見つかりません。オブジェクトがあること、名前とパス名が"
                                                        "正しいことを確かめてください。")
                                             .arg(name));
    // This hold only lists the rows; makeRecordset acquires its own, and this one is released on
    // both paths.
    auto table = acquireTable(*d->io, path, false);
    // every row in natural order, written once (no zeroing first: a million rows are 4 MB)
    std::vector<int> order;
    order.reserve(static_cast<size_t>(table->rowCount() - table->deletedCount()));
    for (int r = 0; r < table->rowCount(); ++r)
        if (!table->isDeleted(r)) order.push_back(r);
    RecordsetPtr rs;
    try {
        rs = makeRecordset(table, type, std::move(order));
    } catch (...) {
        releaseTable(table);
        throw;
    }
    releaseTable(table);
    return rs;
}

void Database::Close() {
    if (!d->open) return;
    auto self = weak_from_this().lock();  // closing the recordsets must not end this object
    d->open = false;
    // Every recordset is closed even if one fails; the first error is rethrown only after the
    // folder's open count has been lowered.
    std::exception_ptr first;
    auto list = std::move(d->recordsets);
    for (auto& w : list)
        if (auto rs = w.lock()) {
            try {
                rs->Close();
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
    {
        std::lock_guard<std::mutex> lock(g_foldersMutex);
        auto key = std::make_pair(d->io, d->folder);
        auto it = folders().find(key);
        // The folder entry goes when no open database is left on it, and a later exclusive open is
        // then let in.
        if (it != folders().end() && --it->second.opens <= 0) folders().erase(it);
    }
    if (first) std::rethrow_exception(first);
}

// =============================================================================================
// Table definitions

namespace {
NewField newField(const FieldDef& f) {
    // Example mappings: dbInteger gives N(6,0), dbDouble gives N(20,8), dbText with Size 0 gives
    // C(50), and dbBoolean gives L(1).
    NewField n{vb::toCp932(f.Name.trimmed()), 'N', 0, 0};
    switch (f.Type) {
    case dbBoolean: n.type = 'L'; n.width = 1; break;
    case dbByte: n.width = 4; break;
    case dbInteger: n.width = 6; break;
    case dbLong: n.width = 11; break;
    case dbCurrency: n.width = 20; n.decimals = 4; break;
    case dbSingle:
    case dbDouble: n.width = 20; n.decimals = 8; break;
    case dbDate: n.type = 'D'; n.width = 8; break;
    case dbText:
    case dbChar:
        n.type = 'C';
        n.width = f.Size == 0 ? 50 : f.Size;
        if (n.width < 1 || n.width > 254)
            raiseEngine(vb::err::DbInvalidArgument,
                        QStringLiteral("引数が正しくありません：テキストフィールド「%1」の長さ %2（1～254 にします）。").arg(f.Name).arg(f.Size));
        break;
    case dbMemo: n.type = 'M'; n.width = 10; break;
    default:
        raiseEngine(vb::err::DbInvalidFieldType,
                    QStringLiteral("フィールド「%2」のデータ型 %1 は使えません。").arg(f.Type).arg(f.Name));
    }
    return n;
}
}  // namespace

void TableDefList::Append(const TableDef& def) {
    db_->d->checkOpen();
    if (db_->d->readOnly) readOnlyError();
    // The file is created under the first candidate, so "roads" becomes "roads.dbf".
    QStringList names = tableFileNames(def.Name);
    if (names.isEmpty())
        raiseEngine(vb::err::DbInvalidName, QStringLiteral("「%1」はテーブル名に使えません。").arg(def.Name));
    const QString file = names.first();
    // Only an existing candidate that ends in ".dbf" counts, so a file named just "roads" does not
    // block "roads".
    for (const QString& n : names)
        if (!findInFolder(*db_->d->io, db_->d->folder, n).isEmpty() &&
            n.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
            raiseEngine(vb::err::DbTableExists, QStringLiteral("テーブル「%1」は既にあります。").arg(file));
    if (def.Fields.isEmpty())
        raiseEngine(vb::err::DbNoIndexOrFields, QStringLiteral("フィールドが定義されていないため、テーブル「%1」を追加できません。").arg(file));
    std::vector<NewField> fields;
    QStringList seen;
    for (const FieldDef& f : def.Fields) {
        QString name = f.Name.trimmed();
        QByteArray bytes = vb::toCp932(name);
        // Names are limited to 1 to 10 bytes once encoded, and an encoded name that contains '?'
        // is refused.
        if (name.isEmpty() || bytes.size() > 10 || name.contains(QChar(0)) || bytes.contains('?'))
            raiseEngine(vb::err::DbInvalidName,
                        QStringLiteral("「%1」はフィールド名に使えません（Shift-JIS で 1～10 バイトにします）。").arg(f.Name));
        // Duplicates are found ignoring case, so "Code" and "CODE" clash.
        for (const QString& s : seen)
            if (s.compare(name, Qt::CaseInsensitive) == 0)
                raiseEngine(vb::err::DbDuplicateField, QStringLiteral("フィールド「%1」を二度以上定義することはできません。").arg(name));
        seen << name;
        fields.push_back(newField(f));
    }
    createTableFile(*db_->d->io, vb::joinPath(db_->d->folder, file), fields);
}

QStringList TableDefList::Names() const {
    db_->d->checkOpen();
    vb::Io& io = *db_->d->io;
    QStringList out;
    // Every regular .dbf file in the folder counts, except names starting with ".~". Names are
    // returned as they are stored.
    for (const QString& n : io.list(db_->d->folder))
        if (n.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) && !n.startsWith(QStringLiteral(".~")) &&
            io.stat(vb::joinPath(db_->d->folder, n)).kind == vb::Io::Kind::File)
            out << n;
    return out;
}

// Lists the folder again on every call.
int TableDefList::Count() const { return static_cast<int>(Names().size()); }

TableDef TableDefList::Item(const QString& name) const {
    db_->d->checkOpen();
    QString path = db_->tablePath(name);
    if (path.isEmpty())
        raiseEngine(vb::err::DbItemNotFound, QStringLiteral("コレクションにその項目がありません（テーブル「%1」）。").arg(name));
    // The table is opened only to read its field definitions and is released right after.
    auto table = acquireTable(*db_->d->io, path, false);
    TableDef def{table->name(), {}};
    for (int i = 0; i < table->fieldCount(); ++i)
        def.Fields.append(FieldDef{table->field(i).name, table->field(i).engineType, table->field(i).width});
    releaseTable(table);
    return def;
}

// =============================================================================================
// Engine

DatabasePtr DBEngine::OpenDatabase(const QString& name, bool exclusive, bool readOnly, const QString& connect) {
    return OpenDatabase(vb::Io::disk(), name, exclusive, readOnly, connect);
}

DatabasePtr DBEngine::OpenDatabase(vb::Io& io, const QString& name, bool exclusive, bool readOnly,
                                   const QString& connect) {
    // The driver is the text before the first ';'. An empty driver is accepted; otherwise only the
    // three dBASE names are.
    QString driver = connect.section(u';', 0, 0).trimmed();
    if (!driver.isEmpty() && driver.compare(QStringLiteral("dBASE IV"), Qt::CaseInsensitive) != 0 &&
        driver.compare(QStringLiteral("dBASE III"), Qt::CaseInsensitive) != 0 &&
        driver.compare(QStringLiteral("dBASE 5.0"), Qt::CaseInsensitive) != 0)
        raiseEngine(vb::err::DbNoInstallableIsam, QStringLiteral("インストール可能な ISAM「%1」が見つかりません。").arg(driver));
    QString folder = name;
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    if (folder.isEmpty())
        raiseEngine(vb::err::DbInvalidPath, QStringLiteral("パスが指定されていません。"));
    if (!folder.startsWith(u'/')) folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    folder = io.resolve(folder);
    if (io.stat(folder).kind != vb::Io::Kind::Folder)
        raiseEngine(vb::err::DbInvalidPath, QStringLiteral("「%1」は正しいパスではありません。パス名のつづりを確かめてください。")
                                          .arg(name));
    {
        std::lock_guard<std::mutex> lock(g_foldersMutex);
        FolderUse& use = folders()[std::make_pair(&io, folder)];
        // Example: after one non-exclusive open, a second non-exclusive open is let in, but an
        // exclusive one raises. After an exclusive open, every further open raises until it
        // closes.
        if (use.opens > 0 && (use.exclusive || exclusive))
            raiseEngine(vb::err::DbFileInUse, QStringLiteral("「%1」を使えません。ファイルは既に使用中です。").arg(name));
        ++use.opens;
        use.exclusive = exclusive;
    }
    auto impl = std::make_unique<Database::Impl>();
    impl->io = &io;
    impl->name = name;
    impl->folder = folder;
    impl->connect = connect;
    impl->readOnly = readOnly;
    impl->exclusive = exclusive;
    return DatabasePtr(new Database(std::move(impl)));
}

RecordsetPtr openTable(const QString& dbfPath, int type, bool readOnly) {
    return openTable(vb::Io::disk(), dbfPath, type, readOnly);
}

RecordsetPtr openTable(vb::Io& io, const QString& dbfPath, int type, bool readOnly) {
    // The returned recordset holds the database, which lives until the recordset closes.
    DatabasePtr db = DBEngine::OpenDatabase(io, folderOf(dbfPath), false, readOnly);
    return db->OpenRecordset(fileNameOf(dbfPath), type);
}

// =============================================================================================
// Data control

Data::Data(QObject* parent) : QObject(parent) {}

Data::~Data() {
    try {
        release();
    } catch (...) {
    }
}

void Data::setRecordsetType(int v) {
    // An index into the types table in Refresh: 0 is table, 1 is dynaset, 2 is snapshot.
    if (v < 0 || v > 2) invalidArgument();
    recordsetType_ = v;
}

void Data::Refresh() {
    release();
    // Without a database name or a record source nothing is opened, but listeners are still told.
    if (databaseName_.isEmpty() || recordSource_.isEmpty()) {
        emit recordsetChanged();
        return;
    }
    static const int types[] = {dbOpenTable, dbOpenDynaset, dbOpenSnapshot};
    try {
        database_ = io ? DBEngine::OpenDatabase(*io, databaseName_, exclusive_, readOnly_, connect_)
                       : DBEngine::OpenDatabase(databaseName_, exclusive_, readOnly_, connect_);
        recordset_ = database_->OpenRecordset(recordSource_, types[recordsetType_]);
    } catch (...) {
        // A partly opened database is closed; errors from that close are dropped, so the opening
        // error is the one that reaches the caller.
        try {
            release();
        } catch (...) {
        }
        emit recordsetChanged();
        throw;
    }
    emit recordsetChanged();
}

void Data::setRecordset(RecordsetPtr rs) {
    // The previous recordset and the database are not closed here.
    recordset_ = std::move(rs);
    emit recordsetChanged();
}

void Data::release() {
    // Moved out before closing, so the members are empty even when a close throws. Both closes
    // run, and the first error is rethrown.
    RecordsetPtr rs = std::move(recordset_);
    DatabasePtr db = std::move(database_);
    std::exception_ptr first;
    try {
        if (rs) rs->Close();
    } catch (...) {
        first = std::current_exception();
    }
    try {
        if (db) db->Close();
    } catch (...) {
        if (!first) first = std::current_exception();
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace dbf
