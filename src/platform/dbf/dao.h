#pragma once
// dBASE IV data access: the engine's object model over .dbf files in a folder.
//
//   auto db = dbf::DBEngine::OpenDatabase(folder, false, false, "dBASE IV;");
//   dbf::TableDef tdf = db->CreateTableDef();
//   tdf.Name = "THEME1.dbf";
//   tdf.Fields.append(tdf.CreateField("ID", dbf::dbInteger));
//   db->TableDefs().Append(tdf);                        // 3010 when the table exists
//   auto rs = db->OpenRecordset("THEME1#dbf");          // "#" stands for "."; names ignore case
//   rs->AddNew(); rs->Fields("ID").setValue(1); rs->Update();
//   for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) { QVariant v = rs->Fields(0).Value(); }
//   rs->Close(); db->Close();
//
// Rows are positional: row k of a table belongs to shape record k, so every physical row is a row
// (rows that another program flagged deleted included), and a row deleted here leaves the file by
// the time the last recordset on the table closes (the file is then rewritten through a temporary
// file and renamed over the table). A closed table holds no file open, so it can be copied over at
// once. An open table on the disk holds its file open and reads its rows from it as they are asked
// for (a copy or pack that replaces the file leaves it reading the file it opened); rows that a file
// cut short after the open has lost raise 3051. Text is CP932 on disk (language-driver byte 0x13 in the tables we create; 0x57, the system's
// ANSI code page, is CP932 too), unless a .cpg file beside the table names UTF-8 or Latin-1; text
// with a character that the table's code page cannot hold is refused (3421), never stored as "?".
// A field that is all blanks reads as Null (an invalid QVariant). Every failure throws vb::Error
// with the engine's error number (vb::err, the Db numbers). Every file access goes through the
// database's vb::Io.
//
// Engine type codes reported for fields read from a file: C text 10, M memo 12, N and F double 7,
// D date 8 (QDate), L boolean 1 (bool). Creating a field maps the engine type to a dBASE type:
// dbBoolean L(1), dbByte N(4), dbInteger N(6), dbLong N(11), dbCurrency N(20,4), dbSingle and
// dbDouble N(20,8), dbDate D(8), dbText C(size, 50 when 0), dbMemo M(10). Memo text is read from and
// written to the .dbt beside the table (read as Null when it is missing, refused (3051) to be written
// then); a table created with a memo field gets an empty dBASE IV .dbt (table.h). A number fits a
// field when its text fits the field's width (dbInteger N(6) holds -99999 to 999999, rounded half to
// even); text fits when its CP932 bytes do.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/io.h"

namespace vb {
class Io;
}

namespace dbf {

// Field types (engine type codes).
enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbMemo = 12,
    dbChar = 18,
};

// Recordset types of OpenRecordset. A table or dynaset can be updated; a snapshot is read-only.
enum RecordsetTypeEnum : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
};

// EditMode of a recordset.
enum EditModeEnum : int {
    dbEditNone = 0,
    dbEditInProgress = 1,
    dbEditAdd = 2,
};

class Database;
class Recordset;
class TableData;  // a table's shared state (engine-internal)
using DatabasePtr = std::shared_ptr<Database>;
using RecordsetPtr = std::shared_ptr<Recordset>;

// A field of a table definition (CreateField, then TableDef.Fields.Append). Size 0 takes the type's
// default size. Size is in CP932 bytes for text.
struct FieldDef {
    QString Name;
    int Type = dbText;
    int Size = 0;
};

// A table definition: Name is the file name of the table ("BASE.dbf"; "BASE" and "BASE#dbf" serve
// too). Appending it to a database's TableDefs creates the file.
struct TableDef {
    QString Name;
    QList<FieldDef> Fields;

    FieldDef CreateField(const QString& name, int type, int size = 0) const { return FieldDef{name, type, size}; }
};

// The table definitions of a database: the .dbf files of its folder.
class TableDefList {
public:
    explicit TableDefList(Database* db) : db_(db) {}
    // Creates the table's file; 3010 when a table of that name (any case) exists, 3259 for an
    // unknown type, 3191 for a repeated field name, 3125 for an unusable name, 3264 without fields,
    // 3027 in a read-only database.
    void Append(const TableDef& def);
    int Count() const;
    // The definition of an existing table, read from its header (3265 when absent).
    TableDef Item(const QString& name) const;
    QStringList Names() const;  // file names as on disk

private:
    Database* db_;
};

// One field of a recordset's current row: a light handle, valid while its recordset is open.
class Field {
public:
    Field(Recordset* rs, int index) : rs_(rs), index_(index) {}
    QString Name() const;
    int Type() const;   // engine type code
    int Size() const;   // width in bytes (dBASE field length)
    int DecimalPlaces() const;
    int OrdinalPosition() const { return index_; }
    // The value of the current row or the edit buffer; Null (invalid QVariant) for an all-blank
    // field. 3021 without a current row, 3167 on a deleted row.
    QVariant Value() const;
    // Sets the edit buffer (after AddNew or Edit): 3020 without one, 3163 for text too long for the
    // field, 3349 for a number that does not fit, 3421 for a value of the wrong kind.
    void setValue(const QVariant& value);

private:
    Recordset* rs_;
    int index_;
};

// The fields of a recordset.
class FieldList {
public:
    explicit FieldList(Recordset* rs) : rs_(rs) {}
    int Count() const;
    Field Item(int index) const;            // 3265 outside 0..Count-1
    Field Item(const QString& name) const;  // case-insensitive; 3265 when absent
    Field operator[](int index) const { return Item(index); }
    Field operator[](const QString& name) const { return Item(name); }
    int indexOf(const QString& name) const;  // -1 when absent

private:
    Recordset* rs_;
};

// A recordset over one table. The current row is one of the rows in the recordset's order; EOF and
// BOF stand past either end. Move operations on a recordset without rows raise 3021.
class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    int Type() const;          // dbOpenTable, dbOpenDynaset or dbOpenSnapshot
    QString Name() const;      // the table's file name
    QString path() const;      // the table's path
    // Empty for a sound table. For a table whose file ends before the records its header counts
    // (the recordset then holds the whole records, and is read-only), the English text that says
    // so, for the caller to pass on to the user.
    QString Damage() const;
    bool Updatable() const;
    bool isOpen() const;

    // EOF and BOF (named so because EOF is a C macro). Both are true on a recordset without rows.
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();      // 3021 when empty
    void MoveLast();       // 3021 when empty
    void MoveNext();       // 3021 at EOF; after Delete goes on to the row after the deleted one
    void MovePrevious();   // 3021 at BOF
    void Move(int rows);   // relative to the current row

    // The exact number of rows (not only those visited).
    int RecordCount() const;
    // 0-based position of the current row, -1 at EOF/BOF; setting moves there (3001 outside).
    int AbsolutePosition() const;
    void setAbsolutePosition(int position);
    // Identifies the current row within this table (valid in every recordset opened on it, until
    // the table is closed). 3021 without a current row; setBookmark raises 3159 for a bookmark
    // that names no row of this recordset.
    QByteArray Bookmark() const;
    void setBookmark(const QByteArray& bookmark);
    QByteArray LastModified() const;  // the row last added or changed here; 3021 when none
    // The physical row number (0-based) of the current row, -1 when there is none.
    int physicalRow() const;

    FieldList Fields() { return FieldList(this); }
    Field Fields(int index) { return FieldList(this).Item(index); }
    Field Fields(const QString& name) { return FieldList(this).Item(name); }

    // AddNew: an empty edit buffer (every field Null); Update appends it as the last row and keeps
    // the current row. Edit: a buffer with the current row's values; Update writes it back.
    // 3027 when the recordset is read-only.
    void AddNew();
    void Edit();
    void Update();        // 3020 without AddNew/Edit
    void CancelUpdate();  // 3020 without AddNew/Edit
    int EditMode() const;
    // Deletes the current row; there is no current row until the next move, and MoveNext goes on
    // to the row after it. The row leaves the file when the table is closed.
    void Delete();

    // The sort that the next OpenRecordset of this recordset applies: "F1[ DESC][,F2[ DESC]]"
    // (ASC allowed, names case-insensitive, optionally in [brackets]). Null sorts first.
    QString Sort() const;
    void setSort(const QString& sort);
    // A new recordset of the same rows, in the order that Sort gives (or the current order); type
    // -1 keeps this recordset's type. 3061 for a sort naming an unknown field.
    RecordsetPtr OpenRecordset(int type = -1);
    // A recordset on the same rows, in the same order; bookmarks are shared.
    RecordsetPtr Clone();

    // Closes the recordset (idempotent); a pending AddNew/Edit is dropped. When this was the last
    // recordset on its table, deleted rows are packed out and the file is released.
    void Close();

private:
    friend class Database;
    friend class Field;
    friend class FieldList;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// A folder opened as a dBASE IV database.
class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const;     // the folder as given
    QString Connect() const;
    bool ReadOnly() const;
    bool Exclusive() const;
    bool isOpen() const;
    vb::Io& io() const;

    TableDef CreateTableDef(const QString& name = {}) const { return TableDef{name, {}}; }
    TableDefList TableDefs() { return TableDefList(this); }

    // Opens a table by name: "BASE#dbf", "BASE.dbf" or "BASE", case-insensitive. 3011 when no
    // such table exists; 3343 for a file that is no valid table (the file is left untouched). The
    // first open of a table removes the engine's temporary files that a killed program left
    // beside it.
    RecordsetPtr OpenRecordset(const QString& name, int type = dbOpenTable);

    // Closes every recordset opened here, then the database (idempotent).
    void Close();

    // The path of the table named as OpenRecordset takes it (resolved case-insensitively); empty
    // when no such file exists.
    QString tablePath(const QString& name) const;

private:
    friend class DBEngine;
    friend class TableDefList;
    friend class Recordset;
    struct Impl;
    explicit Database(std::unique_ptr<Impl> impl);
    RecordsetPtr makeRecordset(const std::shared_ptr<TableData>& table, int type, std::vector<int> order);
    std::unique_ptr<Impl> d;
};

class DBEngine {
public:
    // Opens a folder as a database. Connect is "dBASE IV;" (any case; "" is taken as dBASE IV);
    // another driver name raises 3170. The folder is resolved without regard to case; a missing
    // folder raises 3044; a folder that another open database holds exclusively raises 3045.
    static DatabasePtr OpenDatabase(const QString& name, bool exclusive = false, bool readOnly = false,
                                    const QString& connect = QStringLiteral("dBASE IV;"));
    // The same over another file system (tests).
    static DatabasePtr OpenDatabase(vb::Io& io, const QString& name, bool exclusive = false,
                                    bool readOnly = false, const QString& connect = QStringLiteral("dBASE IV;"));
};

// Opens one .dbf file by its path (resolved case-insensitively) as a recordset that owns its
// database: for readers that hold a table's path, such as a map layer's records.
RecordsetPtr openTable(const QString& dbfPath, int type = dbOpenSnapshot, bool readOnly = true);
RecordsetPtr openTable(vb::Io& io, const QString& dbfPath, int type = dbOpenSnapshot, bool readOnly = true);

// The data control: binds a window to a table. Refresh (re)opens the table named by DatabaseName
// (the folder) and RecordSource (the base name) in natural order; an empty DatabaseName or
// RecordSource releases it (closes the recordset and the database, holding no file open).
class Data : public QObject {
    Q_OBJECT
public:
    // RecordsetType values of the control.
    enum { vbRSTypeTable = 0, vbRSTypeDynaset = 1, vbRSTypeSnapShot = 2 };

    explicit Data(QObject* parent = nullptr);
    ~Data() override;

    QString Connect() const { return connect_; }
    void setConnect(const QString& v) { connect_ = v; }
    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& v) { databaseName_ = v; }
    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& v) { recordSource_ = v; }
    int RecordsetType() const { return recordsetType_; }
    void setRecordsetType(int v);  // 0, 1 or 2; 3001 otherwise
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    bool Exclusive() const { return exclusive_; }
    void setExclusive(bool v) { exclusive_ = v; }

    // Opens (or releases) as described above; errors of the open pass to the caller, and the
    // control is then left released.
    void Refresh();
    // The open recordset (null when released).
    RecordsetPtr Recordset() const { return recordset_; }
    void setRecordset(RecordsetPtr rs);
    DatabasePtr Database() const { return database_; }
    // Closes the recordset and the database, keeping the names (as closing both by hand does).
    void release();

    vb::Io* io = nullptr;  // null: the disk

signals:
    // The recordset was replaced, opened or released: a bound grid takes it up again.
    void recordsetChanged();

private:
    QString connect_ = QStringLiteral("dBASE IV;");
    QString databaseName_;
    QString recordSource_;
    int recordsetType_ = vbRSTypeDynaset;
    bool readOnly_ = false;
    bool exclusive_ = false;
    RecordsetPtr recordset_;
    DatabasePtr database_;
};

}  // namespace dbf
