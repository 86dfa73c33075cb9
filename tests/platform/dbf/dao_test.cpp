// The dBASE engine's object model: table creation, recordset operations and their errors, type
// codes, Null, sorting, bookmarks, deletes packed by close, the data control.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "tables.h"

using namespace dbf;

namespace {

// Runs f and returns the number of the vb::Error it throws, or 0 when it throws nothing; that 0 is
// what the case tables below use for "accepted". Any thrown error must also carry a non-empty
// description. Exceptions of other types are not caught and end the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        EXPECT_FALSE(e.Description().isEmpty());
        return e.Number();
    }
    return 0;
}

using tables::headerCount;
using tables::readFile;

// Each test gets a fresh QTemporaryDir, which Qt removes with its contents when the fixture is
// destroyed, so tables never leak from one test into the next.
class DaoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    // A table with ID (16-bit), NAME C(8), VAL (double), DAY (date), OK (logical), 統計１ (32-bit).
    void makeSample(const QString& name, const QList<QVariantList>& rows) {
        // Builds the table through the same object model under test: create the definition, append
        // it (which writes the file), then open it and add the rows one by one.
        auto db = DBEngine::OpenDatabase(folder());
        TableDef tdf = db->CreateTableDef();
        tdf.Name = name;
        tdf.Fields << tdf.CreateField("ID", dbInteger) << tdf.CreateField("NAME", dbText, 8)
                   << tdf.CreateField("VAL", dbDouble) << tdf.CreateField("DAY", dbDate)
                   << tdf.CreateField("OK", dbBoolean) << tdf.CreateField(QStringLiteral("統計１"), dbLong);
        db->TableDefs().Append(tdf);
        // Opens the table under the name#ext spelling ("T.dbf" becomes "T#dbf"), one of the forms
        // NamesResolveWithoutRegardToCase shows the engine accepting.
        auto rs = db->OpenRecordset(QString(name).replace(".", "#"));
        for (const QVariantList& r : rows) {
            rs->AddNew();
            // Values go in by column ordinal, so each row list follows the field order above; a
            // QVariant() in the list stores Null.
            for (int i = 0; i < r.size(); ++i) rs->Fields(i).setValue(r[i]);
            rs->Update();
        }
        // Closing both the recordset and the database before returning means the file on disk is
        // complete when a test reads its bytes.
        rs->Close();
        db->Close();
    }
    void makeNumbers(const QString& name, int n) {
        QList<QVariantList> rows;
        // Row i is {i, "r<i>", 1.5*i, Null, Null, i}; for i = 3 that is ID 3, NAME "r3", VAL 4.5
        // and 統計１ 3.
        for (int i = 1; i <= n; ++i) rows.append({i, QStringLiteral("r%1").arg(i), i * 1.5, QVariant(), QVariant(), i});
        makeSample(name, rows);
    }
    // Moves the given recordset to its first row and walks it to Eof, so it leaves the recordset
    // at Eof. On an empty recordset MoveFirst raises DbNoCurrentRecord, as
    // MovesOnAnEmptyTableAndAtTheEnds shows, so callers pass recordsets with rows.
    std::vector<int> ids(const RecordsetPtr& rs) {
        std::vector<int> out;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out.push_back(rs->Fields("ID").Value().toInt());
        return out;
    }
};

TEST_F(DaoTest, CreatedTableHasTheDbaseLayoutAndJapaneseCodePage) {
    // The side file has a lowercase name and different contents; creating THEME1.dbf must remove
    // it regardless of case, which the last check of this test confirms.
    QFile stale(file("theme1.CPG"));  // left by an earlier table of that name
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("UTF-8");
    stale.close();
    makeSample("THEME1.dbf", {{1, QStringLiteral("あいう"), 2.5, QDate(2001, 1, 2), true, 70000}});
    QByteArray b = readFile(file("THEME1.dbf"));
    // 225 bytes: a 32-byte header, six 32-byte field descriptors and the one-byte terminator.
    ASSERT_GE(b.size(), 32 * 7 + 1);
    // Version byte 0x03 marks a dBASE file without a memo.
    EXPECT_EQ(uchar(b[0]), 0x03);
    EXPECT_EQ(uchar(b[29]), 0x13);  // language driver: Japanese
    EXPECT_EQ(headerCount(b), 1);
    // Header length, little-endian in bytes 8 and 9: 32 + 6 × 32 + 1 = 225.
    EXPECT_EQ(uchar(b[8]) | (uchar(b[9]) << 8), 32 + 32 * 6 + 1);
    // Record length in bytes 10 and 11: one deletion-flag byte plus the six widths 6 + 8 + 20 + 8
    // + 1 + 11, which is 55.
    EXPECT_EQ(uchar(b[10]) | (uchar(b[11]) << 8), 1 + 6 + 8 + 20 + 8 + 1 + 11);
    // How each requested type is laid out: 16-bit integer as N(6), text as C(8), double as N(20),
    // date as D(8), boolean as L(1), 32-bit long as N(11).
    struct { const char* type; int width; } want[] = {{"N", 6}, {"C", 8}, {"N", 20}, {"D", 8}, {"L", 1}, {"N", 11}};
    for (int i = 0; i < 6; ++i) {
        // Descriptor i starts at 32 + 32 × i; its type letter sits at offset 11 and its width at
        // offset 16.
        EXPECT_EQ(b[32 + 32 * i + 11], want[i].type[0]) << i;
        EXPECT_EQ(uchar(b[32 + 32 * i + 16]), want[i].width) << i;
    }
    // The sixth descriptor's name is stored as CP932 bytes: three full-width characters at two
    // bytes each, six bytes.
    EXPECT_EQ(b.mid(32 + 32 * 5, 6), vb::toCp932(QStringLiteral("統計１")));
    // 0x0D ends the descriptor list, and 0x1A is the end-of-file mark after the last row.
    EXPECT_EQ(b[32 + 32 * 6], '\x0D');
    EXPECT_EQ(b.back(), '\x1A');
    EXPECT_TRUE(b.contains(vb::toCp932(QStringLiteral("あいう"))));
    EXPECT_FALSE(QFile::exists(file("theme1.CPG")));
}

TEST_F(DaoTest, TableDefinitionsThatFail) {
    // With one table the folder holds exactly one file, which the count of leftover files further
    // down relies on.
    makeNumbers("EXIST.dbf", 1);
    auto db = DBEngine::OpenDatabase(folder());
    struct Case {
        const char* what;
        QString name;
        QList<FieldDef> fields;
        int error;
    } cases[] = {
        {"exists", "EXIST.dbf", {{"ID", dbInteger, 0}}, vb::err::DbTableExists},
        {"exists in another case", "exist#DBF", {{"ID", dbInteger, 0}}, vb::err::DbTableExists},
        {"exists without extension", "Exist", {{"ID", dbInteger, 0}}, vb::err::DbTableExists},
        {"unknown type", "A.dbf", {{"ID", 99, 0}}, vb::err::DbInvalidFieldType},
        {"field twice", "A.dbf", {{"ID", dbInteger, 0}, {"id", dbLong, 0}}, vb::err::DbDuplicateField},
        {"name too long", "A.dbf", {{"ABCDEFGHIJK", dbInteger, 0}}, vb::err::DbInvalidName},
        {"Japanese name too long", "A.dbf", {{QStringLiteral("統計統計統計"), dbInteger, 0}}, vb::err::DbInvalidName},
        {"no fields", "A.dbf", {}, vb::err::DbNoIndexOrFields},
        {"text too wide", "A.dbf", {{"T", dbText, 300}}, vb::err::DbInvalidArgument},
        {"path in the name", "../A.dbf", {{"ID", dbInteger, 0}}, vb::err::DbInvalidName},
    };
    // Every case must fail with its own error. "exist#DBF" and "Exist" collide with EXIST.dbf
    // because lookup ignores case and supplies the extension. The Japanese name is six characters
    // but twelve CP932 bytes, so names are measured in bytes; the eleven-letter ASCII name already
    // fails.
    for (const Case& c : cases) {
        TableDef tdf{c.name, c.fields};
        EXPECT_EQ(errorOf([&] { db->TableDefs().Append(tdf); }), c.error) << c.what;
    }
    // None of the failed appends may leave a table or a half-written temporary file behind.
    EXPECT_FALSE(QFile::exists(file("A.dbf")));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    // The arguments are folder, exclusive and read-only; a read-only database refuses to create
    // tables.
    auto ro = DBEngine::OpenDatabase(folder(), false, true);
    EXPECT_EQ(errorOf([&] { ro->TableDefs().Append(TableDef{"B.dbf", {{"ID", dbInteger, 0}}}); }), vb::err::DbReadOnly);
    // Item finds EXIST.dbf by a differently cased name without extension and reads its field names
    // back from the file, Japanese included.
    TableDef def = db->TableDefs().Item("exist");
    ASSERT_EQ(def.Fields.size(), 6);
    EXPECT_EQ(def.Fields[5].Name, QStringLiteral("統計１"));
    // Still one table: none of the failed definitions was added.
    EXPECT_EQ(db->TableDefs().Count(), 1);
}

TEST_F(DaoTest, TypeCodesValuesAndNull) {
    // Three rows: ordinary values, all Null, and zeros with a blank name. The date in the third
    // row is given as text and converted on store.
    makeSample("T.dbf", {{7, QStringLiteral("漢字ab"), -2.25, QDate(2001, 1, 2), true, 2147483647},
                         {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                         {0, QStringLiteral(" "), 0, QStringLiteral("1999/12/31"), false, -5}});
    auto db = DBEngine::OpenDatabase(folder());
    auto rs = db->OpenRecordset("t#DBF");
    ASSERT_EQ(rs->Fields().Count(), 6);
    // Read back from the file, every N column reports dbDouble whatever type created it, and Size
    // reports the width on disk rather than the created type's size.
    const int types[] = {dbDouble, dbText, dbDouble, dbDate, dbBoolean, dbDouble};
    const int sizes[] = {6, 8, 20, 8, 1, 11};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rs->Fields(i).Type(), types[i]) << i;
        EXPECT_EQ(rs->Fields(i).Size(), sizes[i]) << i;
    }
    EXPECT_EQ(rs->Fields(5).Name(), QStringLiteral("統計１"));
    EXPECT_EQ(rs->Fields(QStringLiteral("name")).Name(), "NAME");
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Fields("ID").Value().toDouble(), 7.0);
    EXPECT_EQ(rs->Fields("NAME").Value().toString(), QStringLiteral("漢字ab"));
    EXPECT_EQ(rs->Fields("VAL").Value().toDouble(), -2.25);
    EXPECT_EQ(rs->Fields("DAY").Value().toDate(), QDate(2001, 1, 2));
    EXPECT_EQ(rs->Fields("OK").Value().toBool(), true);
    // 2147483647, the largest 32-bit value, has ten digits and fits N(11).
    EXPECT_EQ(rs->Fields(5).Value().toDouble(), 2147483647.0);
    rs->MoveNext();
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(rs->Fields(i).Value().isValid()) << "Null " << i;
    rs->MoveNext();
    // The third row shows that a blank text reads back as Null while a stored numeric 0 stays 0,
    // so numbers keep zero apart from Null.
    EXPECT_FALSE(rs->Fields("NAME").Value().isValid()) << "a blank text is Null";
    EXPECT_EQ(rs->Fields("ID").Value().toDouble(), 0.0);
    EXPECT_EQ(rs->Fields("DAY").Value().toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(rs->Fields("OK").Value().toBool(), false);
    // Index 6 is one past the six fields; a bad index and a bad name fail the same way.
    EXPECT_EQ(errorOf([&] { rs->Fields(6); }), vb::err::DbItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->Fields("NOPE"); }), vb::err::DbItemNotFound);
}

// Rows appended to a kept table of any kind: text and memo " ", every other field 0.
TEST_F(DaoTest, ZeroAndBlankInEveryType) {
    auto db = DBEngine::OpenDatabase(folder());
    // Covers the types makeSample lacks: memo, byte, currency and single.
    db->TableDefs().Append(TableDef{"K.dbf",
                                    {{"T", dbText, 4}, {"M", dbMemo, 0}, {"D", dbDate, 0}, {"L", dbBoolean, 0},
                                     {"B", dbByte, 0}, {"C", dbCurrency, 0}, {"S", dbSingle, 0}}});
    auto rs = db->OpenRecordset("K#dbf");
    rs->AddNew();
    rs->Fields("T").setValue(" ");
    rs->Fields("M").setValue(" ");
    // Setting 0 on every non-text field; the date 0 reads back as the engine's day 0.
    for (const char* f : {"D", "L", "B", "C", "S"}) rs->Fields(f).setValue(0);
    rs->Update();
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("M").Type(), dbMemo);
    EXPECT_FALSE(rs->Fields("T").Value().isValid());
    EXPECT_FALSE(rs->Fields("M").Value().isValid());
    EXPECT_EQ(rs->Fields("D").Value().toDate(), QDate(1899, 12, 30)) << "day 0 of the engine's dates";
    EXPECT_EQ(rs->Fields("L").Value(), QVariant(false));
    // Byte, currency and single all read back as a double 0.0.
    for (const char* f : {"B", "C", "S"}) EXPECT_EQ(rs->Fields(f).Value(), QVariant(0.0)) << f;
    rs->Edit();
    // 36892 days after 1899-12-30: 2 days reach 1900-01-01, then 101 years with 25 leap days add
    // 36890, landing on 2001-01-01.
    rs->Fields("D").setValue(36892.0);  // a serial day
    // -1 is stored as true.
    rs->Fields("L").setValue(-1);
    rs->Fields("C").setValue(12.34567);
    rs->Update();
    EXPECT_EQ(rs->Fields("D").Value().toDate(), QDate(2001, 1, 1));
    EXPECT_EQ(rs->Fields("L").Value(), QVariant(true));
    // 12.34567 is rounded to four decimals, 12.3457.
    EXPECT_EQ(rs->Fields("C").Value().toDouble(), 12.3457) << "currency keeps four decimals";
}

TEST_F(DaoTest, ValuesTheFieldRefuses) {
    makeSample("T.dbf", {});
    auto db = DBEngine::OpenDatabase(folder());
    // A second table whose C(128) column tests the byte limit with wide characters.
    TableDef tdf{"M.dbf", {{"MEMO1", dbText, 128}}};
    db->TableDefs().Append(tdf);
    auto rs = db->OpenRecordset("T#dbf");
    auto memo = db->OpenRecordset("M");
    // Both recordsets need AddNew before setValue; without an edit, setValue raises
    // DbUpdateWithoutEdit as shown in MovesOnAnEmptyTableAndAtTheEnds.
    rs->AddNew();
    memo->AddNew();
    struct Case {
        const char* what;
        RecordsetPtr rs;
        QString field;
        QVariant value;
        int error;
    } cases[] = {
        {"8 bytes fit C(8)", rs, "NAME", QStringLiteral("abcdefgh"), 0},
        {"9 bytes", rs, "NAME", QStringLiteral("abcdefghi"), vb::err::DbFieldTooSmall},
        {"4 full-width = 8 bytes", rs, "NAME", QStringLiteral("あいうえ"), 0},
        {"5 full-width = 10 bytes", rs, "NAME", QStringLiteral("あいうえお"), vb::err::DbFieldTooSmall},
        {"64 full-width in C(128)", memo, "MEMO1", QString(64, QChar(0x3042)), 0},
        {"65 full-width in C(128)", memo, "MEMO1", QString(65, QChar(0x3042)), vb::err::DbFieldTooSmall},
        {"999999 fits N(6)", rs, "ID", 999999, 0},
        {"-99999 fits N(6)", rs, "ID", -99999, 0},
        {"1000000 overflows N(6)", rs, "ID", 1000000, vb::err::DbNumericOverflow},
        {"-100000 overflows N(6)", rs, "ID", -100000, vb::err::DbNumericOverflow},
        {"11 digits fit N(11)", rs, QStringLiteral("統計１"), 99999999999.0, 0},
        {"12 digits overflow N(11)", rs, QStringLiteral("統計１"), 999999999999.0, vb::err::DbNumericOverflow},
        {"text number", rs, "ID", QStringLiteral("12"), 0},
        {"not a number", rs, "ID", QStringLiteral("abc"), vb::err::DbConversionError},
        {"not a date", rs, "DAY", QStringLiteral("yesterday"), vb::err::DbConversionError},
        {"infinity", rs, "VAL", std::numeric_limits<double>::infinity(), vb::err::DbNumericOverflow},
    };
    // Each value is checked as it is set, not at Update. Text widths count CP932 bytes, so four
    // full-width characters fill C(8). N(6) allows six characters including the sign: 999999 and
    // -99999 fit, 1000000 and -100000 do not.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { c.rs->Fields(c.field).setValue(c.value); }), c.error) << c.what;
    // the buffer reads back what was stored last, before Update
    rs->Fields("ID").setValue(31);
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 31);
    // 2.5 rounds to the even neighbour, 2, not 3.
    rs->Fields("ID").setValue(2.5);  // rounds half to even
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 2);
}

TEST_F(DaoTest, MovesOnAnEmptyTableAndAtTheEnds) {
    makeSample("E.dbf", {});
    auto db = DBEngine::OpenDatabase(folder());
    auto rs = db->OpenRecordset("E#dbf");
    // An empty table is at Eof and Bof together, with position -1.
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    // Every positioning, reading or editing call must fail while there is no row.
    for (auto op : std::vector<std::function<void()>>{[&] { rs->MoveFirst(); }, [&] { rs->MoveLast(); },
                                                       [&] { rs->MoveNext(); }, [&] { rs->Fields(0).Value(); },
                                                       [&] { rs->Bookmark(); }, [&] { rs->Edit(); },
                                                       [&] { rs->Delete(); }, [&] { rs->Update(); }})
        EXPECT_NE(errorOf(op), 0);
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), vb::err::DbNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Update(); }), vb::err::DbUpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs->CancelUpdate(); }), vb::err::DbUpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs->Fields(0).setValue(1); }), vb::err::DbUpdateWithoutEdit);

    // The first AddNew is kept by Update; the second is dropped by CancelUpdate, so the count
    // stays 1.
    rs->AddNew();
    rs->Fields("ID").setValue(1);
    rs->Update();
    rs->AddNew();
    rs->Fields("ID").setValue(2);
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    // Moving past the last row sets Eof only; Bof remains false.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), vb::err::DbNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Fields(0).Value(); }), vb::err::DbNoCurrentRecord);
    // The first MovePrevious comes back from Eof to the row, the second goes before it to Bof, and
    // a third raises an error.
    rs->MovePrevious();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(errorOf([&] { rs->MovePrevious(); }), vb::err::DbNoCurrentRecord);
    rs->Close();
    // Any call on a closed recordset raises DbObjectClosed.
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), vb::err::DbObjectClosed);
}

TEST_F(DaoTest, WalkPositionsAndEdits) {
    makeNumbers("W.dbf", 5);
    auto db = DBEngine::OpenDatabase(folder());
    // "w" finds W.dbf without its extension.
    auto rs = db->OpenRecordset("w");
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(ids(rs), (std::vector<int>{1, 2, 3, 4, 5}));
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    // Positions count from 0, so position 2 is the row with ID 3, and 5 is out of range for five
    // rows.
    rs->setAbsolutePosition(2);
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 3);
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(5); }), vb::err::DbInvalidArgument);
    // From position 2, Move(-2) lands on position 0 (ID 1); Move(10) runs past the end to Eof
    // without an error.
    rs->Move(-2);
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 1);
    rs->Move(10);
    EXPECT_TRUE(rs->Eof());

    rs->setAbsolutePosition(3);
    rs->AddNew();
    rs->Fields("ID").setValue(6);
    // The new row goes to the end and the recordset stays on the row it was on, position 3.
    rs->Update();  // appended last; the current row stays
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    EXPECT_EQ(rs->RecordCount(), 6);
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 6);
    // A clone walks the same table and sees the appended sixth row.
    auto clone = rs->Clone();
    EXPECT_EQ(ids(clone), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    rs->setAbsolutePosition(1);
    rs->Edit();
    rs->Fields("NAME").setValue(QStringLiteral("二"));
    EXPECT_EQ(rs->EditMode(), dbEditInProgress);
    rs->Update();
    rs->Close();
    db->Close();
    // openTable returns a read-only snapshot, and the edit made through the dynaset above is
    // already in the file.
    auto again = openTable(file("W.dbf"));
    again->setAbsolutePosition(1);
    EXPECT_EQ(again->Fields("NAME").Value().toString(), QStringLiteral("二"));
    EXPECT_FALSE(again->Updatable()) << "a snapshot is read-only";
    EXPECT_EQ(errorOf([&] { again->Edit(); }), vb::err::DbReadOnly);
    EXPECT_EQ(errorOf([&] { again->AddNew(); }), vb::err::DbReadOnly);

    auto ro = DBEngine::OpenDatabase(folder(), false, true);
    // Even a dynaset is read-only when its database was opened read-only.
    auto rors = ro->OpenRecordset("W", dbOpenDynaset);
    EXPECT_EQ(errorOf([&] { rors->Delete(); }), vb::err::DbReadOnly);
}

TEST_F(DaoTest, EditsAndAppendsInTurnAllReachTheFile) {
    makeNumbers("X.dbf", 3);
    auto db = DBEngine::OpenDatabase(folder());
    auto rs = db->OpenRecordset("X#dbf");
    // The edits land on rows 0, 1, 2, 0 in turn, so row 0 keeps the last value 103 while rows 1
    // and 2 keep 101 and 102; the appends add IDs 10 to 13, for 3 + 4 = 7 rows.
    for (int round = 0; round < 4; ++round) {
        rs->setAbsolutePosition(round % 3);
        rs->Edit();
        rs->Fields(5).setValue(100 + round);
        rs->Update();
        rs->AddNew();
        rs->Fields("ID").setValue(10 + round);
        rs->Update();
    }
    rs->Close();
    db->Close();
    QByteArray b = readFile(file("X.dbf"));
    EXPECT_EQ(headerCount(b), 7);
    EXPECT_EQ(b.back(), '\x1A');
    auto back = openTable(file("X.dbf"));
    EXPECT_EQ(ids(back), (std::vector<int>{1, 2, 3, 10, 11, 12, 13}));
    std::vector<int> last;
    for (back->MoveFirst(); !back->Eof(); back->MoveNext()) last.push_back(back->Fields(5).Value().toInt());
    EXPECT_EQ(last, (std::vector<int>{103, 101, 102, 0, 0, 0, 0}));
}

TEST_F(DaoTest, DeleteGoesOnToTheNextRowAndPacksByClose) {
    makeNumbers("D.dbf", 6);
    auto db = DBEngine::OpenDatabase(folder());
    auto rs = db->OpenRecordset("D#dbf");
    // A second recordset on the same table, to show that deletes through one are seen by the
    // other.
    auto other = db->OpenRecordset("D#dbf", dbOpenDynaset);
    // the walk of the writers: delete rows 2, 3 and 6 by their ordinal
    int k = 1;
    // k counts every row the walk passes. Delete leaves the recordset on the deleted row (reading
    // it fails, yet Eof is false), and MoveNext goes on from there, so all six rows are visited
    // and k ends at 7.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++k)
        if (k == 2 || k == 3 || k == 6) {
            rs->Delete();
            EXPECT_EQ(errorOf([&] { rs->Fields(0).Value(); }), vb::err::DbRecordDeleted);
            EXPECT_FALSE(rs->Eof());
        }
    EXPECT_EQ(k, 7);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(ids(rs), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(ids(other), (std::vector<int>{1, 4, 5})) << "another recordset on the table skips them too";
    // Position 1 is now ID 4, the middle of the three left.
    rs->setAbsolutePosition(1);
    rs->Delete();
    // MovePrevious from a deleted row lands on the live row before it, ID 1.
    rs->MovePrevious();  // from a deleted row back to the row before it
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 1);
    EXPECT_EQ(other->RecordCount(), 2);
    // Deletes only mark rows; the header count stays 6 until the table is packed.
    EXPECT_EQ(headerCount(readFile(file("D.dbf"))), 6) << "rows leave the file when the table closes";
    rs->Close();
    // The pack waits until no recordset of the database has the table open, and `other` still
    // does.
    EXPECT_EQ(headerCount(readFile(file("D.dbf"))), 6) << "still open in another recordset";
    db->Close();
    QByteArray b = readFile(file("D.dbf"));
    // Closing the database packs the file: two rows remain and no row carries the deletion mark.
    EXPECT_EQ(headerCount(b), 2);
    EXPECT_FALSE(b.contains('*'));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    EXPECT_EQ(ids(openTable(file("D.dbf"))), (std::vector<int>{1, 5}));
}

TEST_F(DaoTest, SortByTwoKeysWithDescThenNewRecordsets) {
    makeSample("S.dbf", {{1, "b", 2.0, {}, {}, 1}, {2, "a", 2.0, {}, {}, 1}, {3, "B", 1.0, {}, {}, 1},
                         {4, QVariant(), 5.0, {}, {}, 1}, {5, "a", 9.0, {}, {}, 1}, {6, "c", QVariant(), {}, {}, 1}});
    auto db = DBEngine::OpenDatabase(folder());
    // Sort is set on r1 but applies only to recordsets opened from it afterwards; r1 keeps the
    // natural order.
    auto r1 = db->OpenRecordset("S#dbf", dbOpenSnapshot);
    struct Case {
        QString sort;
        std::vector<int> want;
    } cases[] = {
        {"NAME, VAL DESC", {4, 5, 2, 1, 3, 6}},  // Null first; text ignores case; ties in natural order
        {"NAME DESC,VAL", {6, 3, 1, 2, 5, 4}},
        {"[VAL] DESC, ID DESC", {5, 4, 2, 1, 3, 6}},  // Null last when descending
        {"val asc", {6, 3, 1, 2, 4, 5}},
    };
    // For "NAME, VAL DESC": the Null name (4) first, then "a" rows by VAL descending (5 at 9.0, 2
    // at 2.0), then "b" and "B" together (1 at 2.0, 3 at 1.0), then 6. "val asc" puts the Null VAL
    // (6) first; rows 1 and 2 tie at 2.0 and stay in file order.
    for (const Case& c : cases) {
        r1->setSort(c.sort);
        auto r2 = r1->OpenRecordset();
        auto r3 = r2->OpenRecordset();  // keeps r2's order
        EXPECT_EQ(ids(r2), c.want) << c.sort.toStdString();
        EXPECT_EQ(ids(r3), c.want) << c.sort.toStdString();
        EXPECT_EQ(r3->Type(), dbOpenSnapshot);
        r3->Close();
        r2->Close();
    }
    EXPECT_EQ(ids(r1), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "the sort applies to recordsets opened afterwards";
    r1->setSort("NOPE DESC");
    // An unknown sort field is only caught when a recordset is opened with it, and reports
    // DbTooFewParameters.
    EXPECT_EQ(errorOf([&] { r1->OpenRecordset(); }), vb::err::DbTooFewParameters);
}

TEST_F(DaoTest, BookmarksFindTheirRowsInEveryRecordsetOfTheTable) {
    makeNumbers("B.dbf", 5);
    makeNumbers("C.dbf", 5);
    auto db = DBEngine::OpenDatabase(folder());
    auto rs = db->OpenRecordset("B#dbf");
    std::vector<QByteArray> marks;
    // Bookmarks taken in natural order, so marks[i] belongs to ID i + 1.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) marks.push_back(rs->Bookmark());
    rs->setSort("ID DESC");
    auto sorted = rs->OpenRecordset();
    for (int i = 0; i < 5; ++i) {
        // In the descending copy the row with ID i + 1 sits at position 4 - i, and its bookmark
        // reads back byte for byte the same.
        sorted->setBookmark(marks[static_cast<size_t>(i)]);
        EXPECT_EQ(sorted->Fields("ID").Value().toInt(), i + 1);
        EXPECT_EQ(sorted->AbsolutePosition(), 4 - i);
        EXPECT_EQ(sorted->Bookmark(), marks[static_cast<size_t>(i)]);
    }
    auto c = db->OpenRecordset("C#dbf");
    // A bookmark from another table, a made-up one, or one of a deleted row is refused with
    // DbInvalidBookmark.
    EXPECT_EQ(errorOf([&] { c->setBookmark(marks[0]); }), vb::err::DbInvalidBookmark) << "another table's bookmark";
    EXPECT_EQ(errorOf([&] { rs->setBookmark("junk"); }), vb::err::DbInvalidBookmark);
    rs->setBookmark(marks[2]);
    rs->Delete();
    EXPECT_EQ(errorOf([&] { sorted->setBookmark(marks[2]); }), vb::err::DbInvalidBookmark) << "a deleted row";
    rs->AddNew();
    rs->Fields("ID").setValue(99);
    rs->Update();
    // LastModified is the bookmark of the row just appended, ID 99.
    rs->setBookmark(rs->LastModified());
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 99);
}

TEST_F(DaoTest, NamesResolveWithoutRegardToCase) {
    makeNumbers("Theme1.DBF", 2);
    // A trailing slash on the folder is accepted.
    auto db = DBEngine::OpenDatabase(folder() + "/");
    for (const char* name : {"Theme1#DBF", "THEME1#dbf", "theme1.dbf", "THEME1"})
        EXPECT_EQ(db->OpenRecordset(name)->RecordCount(), 2) << name;
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("NOPE#dbf"); }), vb::err::DbObjectNotFound);
    // A name that climbs out of the folder is simply not found.
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("../x"); }), vb::err::DbObjectNotFound);
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(folder() + "/missing"); }), vb::err::DbInvalidPath);
    // Only the dBASE format is served; another connect string raises DbNoInstallableIsam.
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(folder(), false, false, "Paradox 4.x;"); }), vb::err::DbNoInstallableIsam);
    // the edit path goes through the file's own spelling too
    auto rs = db->OpenRecordset("theme1");
    rs->AddNew();
    rs->Fields("ID").setValue(3);
    rs->Update();
    db->Close();
    // The append went to the file under its own spelling, Theme1.DBF, now with three rows.
    EXPECT_EQ(headerCount(readFile(file("Theme1.DBF"))), 3);

    // two files whose names differ only in case: the one opened is the one written
    makeNumbers("twin.dbf", 1);
    // Two files differing only in case; the copy is asserted, so this part runs only where such
    // names can coexist.
    ASSERT_TRUE(QFile::copy(file("twin.dbf"), file("twin.DBF")));
    db = DBEngine::OpenDatabase(folder());
    rs = db->OpenRecordset("twin.DBF");
    rs->AddNew();
    rs->Update();
    db->Close();
    // The exact spelling opened, twin.DBF, got the new row; twin.dbf is untouched.
    EXPECT_EQ(headerCount(readFile(file("twin.DBF"))), 2);
    EXPECT_EQ(headerCount(readFile(file("twin.dbf"))), 1);
}

TEST_F(DaoTest, ExclusiveOpenHoldsTheFolder) {
    // An exclusive open blocks any other open of the folder; once closed, a shared open in turn
    // blocks an exclusive one.
    auto a = DBEngine::OpenDatabase(folder(), true);
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(folder()); }), vb::err::DbFileInUse);
    a->Close();
    auto b = DBEngine::OpenDatabase(folder());
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(folder(), true); }), vb::err::DbFileInUse);
}

TEST_F(DaoTest, DataControlBindsReleasesAndLetsTheFileBeCopiedOver) {
    makeNumbers("DBTEMP.dbf", 3);
    makeNumbers("OTHER.dbf", 7);
    Data data;
    int changes = 0;
    // Counts the recordsetChanged signals emitted by the Refresh calls below.
    QObject::connect(&data, &Data::recordsetChanged, [&] { ++changes; });
    data.setConnect("dBASE IV;");
    data.setDatabaseName(folder());
    data.setRecordSource("dbtemp");
    data.setRecordsetType(Data::vbRSTypeSnapShot);
    data.Refresh();
    ASSERT_TRUE(data.Recordset());
    EXPECT_EQ(data.Recordset()->RecordCount(), 3);
    EXPECT_FALSE(data.Recordset()->Updatable());
    data.setRecordsetType(Data::vbRSTypeDynaset);
    data.Refresh();
    // A dynaset through the data control is updatable where the snapshot was not.
    EXPECT_TRUE(data.Recordset()->Updatable());
    data.Recordset()->MoveFirst();
    data.Recordset()->Delete();

    data.setDatabaseName("");
    data.setRecordSource("");
    // With no database and no source, Refresh releases everything: the pending delete is packed
    // (count 2), and the file is held no longer, so it can be removed and replaced.
    data.Refresh();  // release: the delete is packed and no file is held
    EXPECT_FALSE(data.Recordset());
    EXPECT_EQ(headerCount(readFile(file("DBTEMP.dbf"))), 2);
    ASSERT_TRUE(QFile::remove(file("DBTEMP.dbf")));
    ASSERT_TRUE(QFile::copy(file("OTHER.dbf"), file("DBTEMP.dbf")));
    data.setDatabaseName(folder());
    data.setRecordSource("DBTEMP");
    data.Refresh();
    // The reopened source shows the copied table's seven rows, and four Refresh calls have so far
    // emitted four changes.
    EXPECT_EQ(data.Recordset()->RecordCount(), 7);
    EXPECT_EQ(changes, 4);

    data.setRecordSource("MISSING");
    // A missing source fails and leaves the control with neither recordset nor database.
    EXPECT_EQ(errorOf([&] { data.Refresh(); }), vb::err::DbObjectNotFound);
    EXPECT_FALSE(data.Recordset());
    EXPECT_FALSE(data.Database());
    // 3 is not an accepted recordset type.
    EXPECT_EQ(errorOf([&] { data.setRecordsetType(3); }), vb::err::DbInvalidArgument);
    data.setRecordSource("OTHER");
    data.setReadOnly(true);
    data.Refresh();
    EXPECT_FALSE(data.Recordset()->Updatable());
}

TEST_F(DaoTest, PackThatFailsLeavesTheOldFileWhole) {
    // An in-memory file system that can be made to fail writes.
    vb::MemoryIo io;
    io.addFolder("/m");
    auto db = DBEngine::OpenDatabase(io, "/m");
    tables::makeIdTable(*db, "T.dbf", 4);
    const QByteArray before = io.get("/m/T.dbf");
    ASSERT_EQ(headerCount(before), 4);
    auto rs = db->OpenRecordset("T#dbf");
    rs->MoveFirst();
    rs->Delete();
    // Lets only a limited amount of writing succeed, so the pack's temporary file cannot be
    // written whole.
    io.failWritesAfter(10);
    EXPECT_EQ(errorOf([&] { rs->Close(); }), vb::err::DbDiskFull);
    // The failed pack leaves the old table byte for byte, and its temporary file is removed.
    EXPECT_EQ(io.get("/m/T.dbf"), before);
    for (const QString& p : io.paths()) EXPECT_EQ(p, "/m/T.dbf") << "temporary file removed";

    // appends that run out of space: an error, and a table that still opens with its whole rows
    io.failWritesAfter(-1);
    rs = db->OpenRecordset("T#dbf");
    io.failWritesAfter(50);
    int failures = 0;
    for (int i = 0; i < 10; ++i) {
        // Each append that reports DbDiskFull counts as one failure; the close may report one
        // more.
        failures += errorOf([&] {
            rs->AddNew();
            rs->Fields(0).setValue(10 + i);
            rs->Update();
        }) == vb::err::DbDiskFull;
    }
    io.failWritesAfter(-1);
    failures += errorOf([&] { rs->Close(); }) == vb::err::DbDiskFull;
    EXPECT_GT(failures, 0);
    auto reread = db->OpenRecordset("T#dbf");
    // Between the four old rows and four plus all ten appends.
    EXPECT_GE(reread->RecordCount(), 4);
    EXPECT_LE(reread->RecordCount(), 14);
    std::vector<int> got = ids(reread);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], 1) << "the failed pack left the old rows";
    // The surviving appends are 10, 11, ... in order with none cut; with 7 rows, three appends
    // survived and the last ID is 10 + 7 - 5 = 12.
    EXPECT_EQ(got.back(), 10 + static_cast<int>(got.size()) - 5) << "the rows that made it are whole";
    reread->Close();

    // a table whose creation fails half-way is not there at all
    vb::MemoryIo io2;
    io2.addFolder("/n");
    auto db2 = DBEngine::OpenDatabase(io2, "/n");
    io2.failWritesAfter(40);
    EXPECT_EQ(errorOf([&] { db2->TableDefs().Append(TableDef{"N.dbf", {{"ID", dbInteger, 0}, {"T", dbText, 9}}}); }),
              vb::err::DbDiskFull);
    // A creation that fails leaves neither the table nor a temporary file.
    EXPECT_TRUE(io2.paths().isEmpty());
}

// Folders, listings, names found by case and temporary files all go through the database's Io, so
// an in-memory file system sees (and can fail) every one of them.
TEST(DbfIo, EveryFileAccessGoesThroughTheDatabaseIo) {
    // A folder holding things that are not tables: a text file, a folder named like a table, and a
    // temporary file of another kind.
    vb::MemoryIo io;
    io.addFolder("/Data/Sub");
    io.put("/Data/Sub/notes.txt", "not a table");
    io.addFolder("/Data/Sub/dir.dbf");
    io.put("/Data/Sub/.T.dbf.1f2e3d.tmp", "another part's temporary file");
    {
        // Opened under a different case and with a trailing slash; Name keeps the spelling given.
        auto db = DBEngine::OpenDatabase(io, "/data/SUB/");
        EXPECT_EQ(db->Name(), "/data/SUB/");
        db->TableDefs().Append(TableDef{"Theme1.DBF", {{"ID", dbInteger, 0}}});
        db->TableDefs().Append(TableDef{"b", {{"ID", dbInteger, 0}}});
        // "b" gets the .dbf extension; neither notes.txt nor the folder dir.dbf is listed as a
        // table.
        EXPECT_EQ(db->TableDefs().Names(), (QStringList{"Theme1.DBF", "b.dbf"}));
        EXPECT_EQ(db->TableDefs().Count(), 2);
        EXPECT_EQ(errorOf([&] { db->TableDefs().Append(TableDef{"THEME1", {{"ID", dbInteger, 0}}}); }),
                  vb::err::DbTableExists);
        // tablePath maps any spelling to the stored path.
        EXPECT_EQ(db->tablePath("theme1"), "/Data/Sub/Theme1.DBF");
        auto rs = db->OpenRecordset("THEME1#dbf");
        rs->AddNew();
        rs->Fields(0).setValue(7);
        rs->Update();
        rs->Close();
        EXPECT_EQ(errorOf([&] { db->OpenRecordset("dir"); }), vb::err::DbObjectNotFound) << "a folder is no table";
        EXPECT_EQ(errorOf([&] { db->OpenRecordset("notes"); }), vb::err::DbObjectNotFound);
        // While opens fail, a table that exists cannot be opened and reports DbCannotOpenFile
        // instead of DbObjectNotFound.
        io.failOpens(true);
        EXPECT_EQ(errorOf([&] { db->OpenRecordset("theme1"); }), vb::err::DbCannotOpenFile) << "found, but unreadable";
        io.failOpens(false);
        db->Close();
    }
    // The foreign temporary file stays, and the engine left none of its own.
    EXPECT_EQ(io.paths(), (QStringList{"/Data/Sub/.T.dbf.1f2e3d.tmp", "/Data/Sub/Theme1.DBF", "/Data/Sub/b.dbf",
                                       "/Data/Sub/notes.txt"}))
        << "the tables were written under their own spelling, with no temporary file left";
    // openTable also resolves an any-case path through the Io.
    auto back = openTable(io, "/DATA/sub/theme1.dbf");
    EXPECT_EQ(back->RecordCount(), 1);
    EXPECT_EQ(back->Fields(0).Value().toInt(), 7);
    back->Close();

    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(io, "/Data/Other"); }), vb::err::DbInvalidPath);
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(io, "/Data/Sub/notes.txt"); }), vb::err::DbInvalidPath)
        << "a file is no folder";
    // two databases on one folder spelled two ways are one folder
    auto a = DBEngine::OpenDatabase(io, "/data/sub", true);
    EXPECT_EQ(errorOf([&] { DBEngine::OpenDatabase(io, "/DATA/SUB"); }), vb::err::DbFileInUse);
}

// Bytes past the counted records (the rows of a writer killed before it counted them, or junk
// after the end mark) stay while the table is only read, and go with the next write.
TEST(DbfIo, DeadBytesPastTheCountedRowsGoWithTheNextWrite) {
    vb::MemoryIo io;
    io.addFolder("/m");
    // Rows of one N(6) field: seven bytes each including the deletion flag.
    tables::makeIdTable(*DBEngine::OpenDatabase(io, "/m"), "T.dbf", 3);
    const QByteArray sound = io.get("/m/T.dbf");
    const qsizetype end = sound.size() - 1;  // before the end mark
    QByteArray killed = sound.left(end);
    // Byte 4 is the low byte of the record count; setting it to 2 leaves the third row uncounted.
    killed[4] = 2;                     // counts 2 of its 3 rows
    // Five spaces, the start of a row that was never finished.
    killed += QByteArray("      4", 7).left(5);  // and a cut row after them
    io.put("/m/T.dbf", killed);
    {
        auto db = DBEngine::OpenDatabase(io, "/m");
        auto rs = db->OpenRecordset("T#dbf", dbOpenDynaset);
        EXPECT_EQ(rs->RecordCount(), 2);
        // A count below the rows present is treated as sound, not as damage.
        EXPECT_TRUE(rs->Damage().isEmpty()) << "a count below the rows is a sound table";
        rs->Close();
        EXPECT_EQ(io.get("/m/T.dbf"), killed) << "reading changes nothing";
        rs = db->OpenRecordset("T#dbf", dbOpenDynaset);
        // The append goes right after the counted rows, over the uncounted third row, and whatever
        // follows is cut.
        rs->AddNew();
        rs->Fields(0).setValue(9);
        rs->Update();
        db->Close();
    }
    const QByteArray after = io.get("/m/T.dbf");
    const int rowLength = 7;
    // Header, three rows and the end mark: the counted two plus the new one.
    ASSERT_EQ(after.size(), end + 1) << "three rows and the end mark, nothing after";
    EXPECT_EQ(headerCount(after), 3);
    EXPECT_EQ(after.mid(end - rowLength, rowLength), QByteArray("      9"));
    // The descriptors and the first two rows are unchanged from byte 32 on; the first 32 bytes
    // carry the new count.
    EXPECT_EQ(after.left(end - rowLength).mid(32), sound.left(end - rowLength).mid(32));
    EXPECT_EQ(io.paths(), QStringList{"/m/T.dbf"});
}

// Whatever is renamed into place was flushed to the device after its last write, and rows
// appended in bulk reach the file with the count that takes them in.
TEST(DbfIo, FilesReachTheDeviceBeforeTheyAreRenamedAndAppendsAreCountedAsTheyGo) {
    // Records each write, flush and rename in io.log and keeps in io.device what was flushed.
    tables::LoggingIo io;
    io.mem.addFolder("/m");
    auto db = DBEngine::OpenDatabase(io, "/m");
    db->TableDefs().Append(TableDef{"T.dbf", {{"ID", dbLong, 0}, {"A", dbText, 254}}});
    const int length = 1 + 11 + 254;
    // Rows per sync, rounded up: the number of 266-byte rows it takes to reach kAppendSyncBytes.
    const int perSync = static_cast<int>((kAppendSyncBytes + length - 1) / length);
    auto rs = db->OpenRecordset("T");
    for (int i = 1; i <= 2 * perSync + 3; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(i);
        rs->Update();
    }
    const QStringList flushes = io.log.filter(QRegularExpression("^flush /m/T.dbf "));
    // Only two flushes of the table during the appends: when the first perSync and the first 2 ×
    // perSync rows are in; the last three rows wait for the next sync.
    EXPECT_EQ(flushes, (QStringList{QStringLiteral("flush /m/T.dbf %1").arg(perSync),
                                    QStringLiteral("flush /m/T.dbf %1").arg(2 * perSync)}));
    rs->MoveFirst();
    rs->Delete();
    rs->Close();  // the pack
    db->Close();
    // 2 × perSync + 3 rows, less the one deleted and packed away.
    EXPECT_EQ(headerCount(io.mem.get("/m/T.dbf")), 2 * perSync + 2);

    int renames = 0;
    // For each rename, the renamed file must have been flushed after its last write.
    for (int i = 0; i < io.log.size(); ++i) {
        if (!io.log[i].startsWith("rename ")) continue;
        ++renames;
        const QString from = io.log[i].section(u' ', 1, 1);
        int lastWrite = -1, lastFlush = -1;
        for (int j = 0; j < i; ++j) {
            if (io.log[j] == "write " + from) lastWrite = j;
            if (io.log[j].startsWith("flush " + from + " ")) lastFlush = j;
        }
        EXPECT_GT(lastWrite, -1) << io.log[i].toStdString();
        EXPECT_GT(lastFlush, lastWrite) << io.log[i].toStdString();
    }
    // Two renames: the temporary file of the creation and that of the pack.
    EXPECT_EQ(renames, 2) << "the creation and the pack";
}

// The last sync of a table that rows were appended to takes its end mark along: a machine that stops
// after it keeps the whole table, as it was closed.
TEST(DbfIo, TheEndMarkReachesTheDeviceWithTheLastSync) {
    tables::LoggingIo io;
    io.mem.addFolder("/m");
    auto db = DBEngine::OpenDatabase(io, "/m");
    tables::makeIdTable(*db, "T.dbf", 2);
    for (int round = 0; round < 2; ++round) {
        auto rs = db->OpenRecordset("T");
        for (int i = 0; i < 3; ++i) {
            rs->AddNew();
            rs->Fields(0).setValue(10 * round + i);
            rs->Update();
        }
        rs->Close();
        const QByteArray file = io.mem.get("/m/T.dbf");
        // Two rows plus three per round: 5, then 8.
        EXPECT_EQ(headerCount(file), 5 + 3 * round);
        EXPECT_EQ(file.back(), '\x1A');
        // After each close the device holds the file exactly as in memory, end mark included.
        EXPECT_EQ(io.device["/m/T.dbf"], file) << "round " << round;
    }
    db->Close();
}

}  // namespace
