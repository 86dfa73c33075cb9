#pragma once
// The attribute table of a sketch layer (<base>.dbf beside the shapefile, dBASE IV through the
// engine): row k belongs to shape record k.
//
//   plain   ID                                               (dbInteger: N(6), IDs up to 999999)
//   memo    ID, MEMO1..MEMO3 (text 128), SMEMO1..SMEMO3 (dbLong)   a memo theme being digitised
//   relief  ID, ELEV, ANGXX, ANGYY, ANGXY1, ANGXY2 (dbInteger), MESH1..MESH3 (text 8),
//           統計１, 統計２ (dbInteger)                                relief polygons of the 3D views
//
// Every procedure opens its own database on the table's folder and closes it before it returns.
// A failure raises the engine's error (dbf::err) after closing what it opened; the rows stored
// before it stay, so callers write into a table that replaces the real one only when complete.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/dbf/dao.h"
#include "platform/vb/io.h"
#include "shpwrite/genfile.h"

namespace shpwrite {

enum class Columns { Plain, Memo, Relief };

// The most rows a table of these columns numbers: the ID column holds six digits.
inline constexpr int64_t kMaxRows = 999999;

// What the memo dialog registered for a row.
struct MemoValues {
    std::array<QString, 3> text;   // MEMO1..MEMO3
    std::array<int32_t, 3> num{};  // SMEMO1..SMEMO3
};
// Asks the memo of the row with the given ID (the memo dialog, modal) and returns what it holds when
// it closes.
using MemoAsker = std::function<MemoValues(int32_t id)>;

// The field-list variant of the table writers: while defPath names a file that holds a byte, the
// columns come from it (one a line: name, engine type code, size, as Write # prints them) instead of
// the fixed ones, and the rows of AddData and AddData2 from valPath: *defCount values a row in column
// order (every column when that count is not one of the table's), as many rows as the file holds. A
// value file that cannot be read is told ("属性ファイル作成用ワークが異常です") and its error raised.
struct FieldList {
    QString defPath;                          // FieldDefPath
    QString valPath;                          // FieldValPath
    int32_t* defCount = nullptr;              // FieldDefCount: set to 0, then the columns read
    std::function<void(const QString&)> tell;  // the message box
    bool inUse(vb::Io& io) const;
};

// A recordset on the table at dbfPath and its database, closed in every case: on the way out of an
// error the error in hand is the one that counts, and one from closing would only hide it.
class OpenTable {
public:
    OpenTable(vb::Io& io, const QString& dbfPath);
    ~OpenTable();
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    dbf::Recordset& rs() { return *rs_; }
    // The normal end: errors of the close (rows that did not reach the file) pass on.
    void close();

private:
    void closeAfterError() noexcept;

    dbf::DatabasePtr db_;
    dbf::RecordsetPtr rs_;
};

// CreateTabl: creates the table with the columns (or those of the field list); TableExists (3010)
// when a table of that name is there.
void CreateTabl(vb::Io& io, const QString& dbfPath, Columns columns, const FieldList& list = {});

// AddData: appends rows numbered 1 .. rows (ID) to the table just created; with memo, asks each
// row's memo and fills MEMO1..SMEMO3 from it. With blank (AppendRows not 0) the rows are blank
// instead: every text and memo column " ", every other column 0, ID included. The field list's
// rows instead of either while it is in use.
void AddData(vb::Io& io, const QString& dbfPath, int64_t rows, const MemoAsker& memo = {}, bool blank = false,
             const FieldList& list = {});

// AddData2: appends rows to a kept table until it holds rows rows; the IDs go on from its row count.
// A memo row takes its ID and memo; any other row: a text or memo column named SHAPE (any case) gets
// the kind's word ("Point", "PolyLine", "Polygon"), a non-text column named ID the row's number, other
// number, date and logical columns 0, other text and memo columns stay blank. The field list's rows
// instead while it is in use. Returns the rows added.
int64_t AddData2(vb::Io& io, const QString& dbfPath, int64_t rows, GenKind kind, const MemoAsker& memo = {},
                 const FieldList& list = {});

}  // namespace shpwrite
