// GDAL as the independent reference: it reads the tables we write with the same values (Japanese
// names and text included), and we read the tables that ogr2ogr writes in CP932.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "platform/dbf/dao.h"
#include "platform/vb/cp932.h"
#include "ogr.h"
#include "support/errors.h"

using namespace dbf;
using testsupport::errorOf;

namespace {

// The engine writes a table, packs away one deleted row and closes it, and GDAL then reads it
// back. The test checks GDAL's field types, Japanese names and text, dates and nulls.
TEST(DbfGdal, OgrReadsWhatWeWrite) {
    // GTEST_SKIP returns from the test, so nothing below runs without the tools.
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    {
        // The inner scope destroys the database and recordset before ogrinfo reads the file, so
        // all writes and the pack on close are already done.
        auto db = DBEngine::OpenDatabase(dir.path());
        // ogrinfo below expects the dbInteger column as width 6 and the dbLong column as width 11.
        TableDef tdf{"JP.dbf",
                     {{"ID", dbInteger, 0},
                      {QStringLiteral("名称"), dbText, 20},
                      {"VAL", dbDouble, 0},
                      {"DAY", dbDate, 0},
                      {QStringLiteral("統計１"), dbLong, 0},
                      {"MESH1", dbText, 8}}};
        db->TableDefs().Append(tdf);
        auto rs = db->OpenRecordset("JP#dbf");
        // Row 2 exists only to be deleted. Row 4 holds -32768 to fill the six-character integer
        // width with its sign, and it has nulls in every other numeric and date column.
        const QVariantList rows[] = {
            {1, QStringLiteral("東京都"), 1234.5678, QDate(2001, 1, 2), 70000, "5339"},
            {2, QStringLiteral("削除する"), 0, QVariant(), 0, ""},
            {3, QVariant(), -0.125, QDate(1999, 12, 31), -2147483647, QStringLiteral("ｱｲｳ")},
            {-32768, QStringLiteral("～〜－"), QVariant(), QVariant(), QVariant(), " "},
        };
        for (const QVariantList& r : rows) {
            rs->AddNew();
            // Values go in by position, so each list follows the column order of the TableDef.
            for (int i = 0; i < r.size(); ++i) rs->Fields(i).setValue(r[i]);
            rs->Update();
        }
        // MoveFirst then MoveNext puts the current record on the second row added, the one with ID
        // 2.
        rs->MoveFirst();
        rs->MoveNext();
        rs->Delete();  // packed by close: GDAL must see three rows
        rs->Close();
        db->Close();
    }
    const QString path = dir.filePath("JP.dbf");
    // "-so -al" gives only the layer summary, which holds the feature count and the field
    // definitions.
    QString info = QString::fromUtf8(ogr::run("ogrinfo", {"-so", "-al", path}));
    EXPECT_TRUE(info.contains("Feature Count: 3")) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("ID: Integer (6.0)"))) << info.toStdString();
    // Either type name is accepted for the 11-digit field.
    EXPECT_TRUE(info.contains(QStringLiteral("統計１: Integer64 (11.0)")) ||
                info.contains(QStringLiteral("統計１: Integer (11.0)")))
        << info.toStdString();

    // There are four lines: the header line, then the three rows left after the delete.
    QList<QStringList> csv = ogr::rows(path);
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[0], (QStringList{"ID", QStringLiteral("名称"), "VAL", "DAY", QStringLiteral("統計１"), "MESH1"}));
    EXPECT_EQ(csv[1][0], "1");
    EXPECT_EQ(csv[1][1], QStringLiteral("東京都"));
    EXPECT_DOUBLE_EQ(csv[1][2].toDouble(), 1234.5678);
    // GDAL's CSV output writes dates with slashes, not in the DBF's digit form.
    EXPECT_EQ(csv[1][3], "2001/01/02");
    EXPECT_EQ(csv[1][4], "70000");
    EXPECT_EQ(csv[1][5], "5339");
    EXPECT_EQ(csv[2][0], "3");
    EXPECT_EQ(csv[2][1], "") << "Null text";
    EXPECT_DOUBLE_EQ(csv[2][2].toDouble(), -0.125);
    EXPECT_EQ(csv[2][3], "1999/12/31");
    EXPECT_EQ(csv[2][4], "-2147483647");
    EXPECT_EQ(csv[2][5], QStringLiteral("ｱｲｳ"));
    EXPECT_EQ(csv[3][0], "-32768");
    EXPECT_EQ(csv[3][1], QStringLiteral("～～－")) << "the wave dash is 0x8160 in CP932, which reads as U+FF5E";
    EXPECT_EQ(csv[3][2], "") << "Null number";
    EXPECT_EQ(csv[3][3], "");
    EXPECT_EQ(csv[3][4], "");
    // A text of one space comes back empty, like the null text, because GDAL trims the padding.
    EXPECT_EQ(csv[3][5], "");
}

// The opposite direction: ogr2ogr builds a CP932 DBF from a CSV, and the engine must read its
// types and values, then append a row that GDAL can still read.
TEST(DbfGdal, WeReadWhatOgrWritesInCp932) {
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath("in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The quoted "大阪, 府" checks that a comma inside a value survives. The empty cells must come
    // back as nulls.
    csv.write(QStringLiteral("ID,名称,VAL,DAY,FLAG\n"
                             "1,東京都,1234.5,2001-01-02,x\n"
                             "2,\"大阪, 府\",-0.25,,\n"
                             "3,,,1999-12-31,y\n")
                  .toUtf8());
    csv.close();
    QFile csvt(dir.filePath("in.csvt"));
    ASSERT_TRUE(csvt.open(QIODevice::WriteOnly));
    // The .csvt sidecar tells ogr2ogr each column's type, so the DBF gets numeric, date and text
    // columns instead of all text.
    csvt.write("\"Integer\",\"String(20)\",\"Real(12.3)\",\"Date\",\"String(1)\"\n");
    csvt.close();
    // ENCODING=CP932 makes the shapefile driver store the text as CP932.
    ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", dir.filePath("OUT.dbf"), dir.filePath("in.csv")});
    ASSERT_TRUE(QFile::exists(dir.filePath("OUT.dbf")));

    auto db = DBEngine::OpenDatabase(dir.path());
    // The name differs from OUT.dbf in case, both in the table and in the suffix, and the open is
    // still expected to succeed.
    auto rs = db->OpenRecordset("out#DBF");
    ASSERT_EQ(rs->RecordCount(), 3);
    ASSERT_EQ(rs->Fields().Count(), 5);
    EXPECT_EQ(rs->Fields(1).Name(), QStringLiteral("名称"));
    // The Integer column is expected to read as dbDouble, not as an integer type.
    const int types[] = {dbDouble, dbText, dbDouble, dbDate, dbText};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rs->Fields(i).Type(), types[i]) << i;
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("名称")).Value().toString(), QStringLiteral("東京都"));
    EXPECT_EQ(rs->Fields("VAL").Value().toDouble(), 1234.5);
    EXPECT_EQ(rs->Fields("DAY").Value().toDate(), QDate(2001, 1, 2));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(1).Value().toString(), QStringLiteral("大阪, 府"));
    EXPECT_EQ(rs->Fields("VAL").Value().toDouble(), -0.25);
    // Empty CSV cells read back as an invalid QVariant, that is as Null.
    EXPECT_FALSE(rs->Fields("DAY").Value().isValid());
    EXPECT_FALSE(rs->Fields("FLAG").Value().isValid());
    rs->MoveNext();
    EXPECT_FALSE(rs->Fields(1).Value().isValid());
    EXPECT_FALSE(rs->Fields("VAL").Value().isValid());
    EXPECT_EQ(rs->Fields("DAY").Value().toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(rs->Fields("FLAG").Value().toString(), "y");
    // and a row we add to GDAL's table reads back in GDAL
    rs->AddNew();
    rs->Fields("ID").setValue(4);
    rs->Fields(1).setValue(QStringLiteral("追加"));
    rs->Update();
    rs->Close();
    db->Close();
    QList<QStringList> back = ogr::rows(dir.filePath("OUT.dbf"));
    // Five lines: the header line, the three rows from the CSV and the row added here.
    ASSERT_EQ(back.size(), 5);
    EXPECT_EQ(back[4][0], "4");
    EXPECT_EQ(back[4][1], QStringLiteral("追加"));
}

// A table cut short (a copy that broke off, a disk that filled) reads as GDAL reads it: the rows
// before the cut, whether it falls between two rows or inside one.
TEST(DbfGdal, TableCutShortReadsTheRowsGdalReads) {
    // A table is cut at several byte offsets, and each cut must read the same rows GDAL reads.
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    {
        auto db = DBEngine::OpenDatabase(dir.path());
        db->TableDefs().Append(TableDef{"FULL.dbf", {{"ID", dbLong, 0}, {QStringLiteral("名称"), dbText, 12}}});
        auto rs = db->OpenRecordset("FULL");
        for (int i = 1; i <= 5; ++i) {
            rs->AddNew();
            rs->Fields(0).setValue(i * 11);
            rs->Fields(1).setValue(QStringLiteral("行%1").arg(i));
            rs->Update();
        }
        db->Close();
    }
    QFile full(dir.filePath("FULL.dbf"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    // header is 32 + 2·32 + 1 = 97 bytes: the file header, two field descriptors and the
    // terminator. Each row is 24 bytes: 1 delete flag, 11 for ID and 12 for the text.
    const int header = 32 + 2 * 32 + 1, length = 1 + 11 + 12;
    // The cuts are: no rows at all, a cut inside the first row, exactly one row, one byte short of
    // three rows, exactly three rows, a cut inside the fifth row, and all five rows.
    for (int cut : {header, header + 7, header + length, header + 3 * length - 1, header + 3 * length,
                    header + 4 * length + 20, header + 5 * length}) {
        const QString path = dir.filePath(QStringLiteral("CUT%1.dbf").arg(cut));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(cut));
        f.close();
        // GDAL's reading of the cut file is the expected answer, not a fixed row count.
        QList<QStringList> want = ogr::rows(path);
        ASSERT_FALSE(want.isEmpty()) << cut;
        EXPECT_EQ(want[0], (QStringList{"ID", QStringLiteral("名称")})) << cut;
        want.removeFirst();
        QList<QStringList> got;
        auto rs = openTable(path);
        for (; !rs->Eof(); rs->MoveNext())
            got << QStringList{QString::number(rs->Fields(0).Value().toInt()), rs->Fields(1).Value().toString()};
        EXPECT_EQ(got, want) << cut;
        // Damage is reported for every cut except the one that keeps all five rows.
        EXPECT_EQ(rs->Damage().isEmpty(), cut == header + 5 * length) << cut;
    }
}

// A table marked with the ANSI language driver (0x57) holds CP932 text on the Japanese systems
// that write it: read and written as CP932, as GDAL reads it when told the encoding; a character
// CP932 cannot hold is refused and the table keeps what it had.
TEST(DbfGdal, AnsiTablesAreCp932) {
    // The table is built by ogr2ogr in CP932, then its header is relabelled as ANSI.
    if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath("in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(QStringLiteral("ID,名称\n1,東京都\n2,ｱｲｳ～\n").toUtf8());
    csv.close();
    ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", dir.filePath("ANSI.dbf"), dir.filePath("in.csv")});
    QFile f(dir.filePath("ANSI.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 29 in the DBF header is the language driver byte.
    ASSERT_TRUE(f.seek(29));
    ASSERT_EQ(f.write("\x57", 1), 1);
    f.close();
    // Removing the .cpg leaves the header byte as the only sign of the encoding.
    QFile::remove(dir.filePath("ANSI.cpg"));

    auto db = DBEngine::OpenDatabase(dir.path());
    auto rs = db->OpenRecordset("ANSI#dbf");
    EXPECT_EQ(rs->Fields(1).Name(), QStringLiteral("名称"));
    EXPECT_EQ(rs->Fields(1).Value().toString(), QStringLiteral("東京都"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(1).Value().toString(), QStringLiteral("ｱｲｳ～"));
    rs->AddNew();
    rs->Fields(0).setValue(3);
    rs->Fields(1).setValue(QStringLiteral("追加ー"));
    rs->Update();
    rs->AddNew();
    rs->Fields(0).setValue(4);
    // é and the emoji have no CP932 code, so setValue refuses them with a conversion error.
    EXPECT_EQ(errorOf([&] { rs->Fields(1).setValue(QStringLiteral("Café")); }), vb::err::DbConversionError);
    EXPECT_EQ(errorOf([&] { rs->Fields(1).setValue(QStringLiteral("\U0001F5FE")); }), vb::err::DbConversionError);
    // CancelUpdate drops the unfinished row 4, so the file ends with row 3.
    rs->CancelUpdate();
    db->Close();

    // GDAL is given the encoding explicitly, since the ANSI mark alone does not name CP932.
    const QList<QStringList> back = ogr::rows(dir.filePath("ANSI.dbf"), {"-oo", "ENCODING=CP932"});
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[1][1], QStringLiteral("東京都"));
    EXPECT_EQ(back[2][1], QStringLiteral("ｱｲｳ～"));
    EXPECT_EQ(back[3], (QStringList{"3", QStringLiteral("追加ー")}));
}

}  // namespace
