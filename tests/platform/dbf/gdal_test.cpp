// GDAL as the independent reference: it reads the tables we write with the same values (Japanese
// names and text included), and we read the tables that ogr2ogr writes in CP932.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/dbf/dao.h"
#include "platform/vb/cp932.h"

using namespace dbf;

namespace {

bool haveGdal() {
    return !QStandardPaths::findExecutable("ogrinfo").isEmpty() && !QStandardPaths::findExecutable("ogr2ogr").isEmpty();
}

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// GDAL's CSV text, one row a list of cells (quotes taken off).
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n') {
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) rows << (row << cell);
    return rows;
}

TEST(DbfGdal, OgrReadsWhatWeWrite) {
    if (!haveGdal()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    {
        auto db = DBEngine::OpenDatabase(dir.path());
        TableDef tdf{"JP.dbf",
                     {{"ID", dbInteger, 0},
                      {QStringLiteral("名称"), dbText, 20},
                      {"VAL", dbDouble, 0},
                      {"DAY", dbDate, 0},
                      {QStringLiteral("統計１"), dbLong, 0},
                      {"MESH1", dbText, 8}}};
        db->TableDefs().Append(tdf);
        auto rs = db->OpenRecordset("JP#dbf");
        const QVariantList rows[] = {
            {1, QStringLiteral("東京都"), 1234.5678, QDate(2001, 1, 2), 70000, "5339"},
            {2, QStringLiteral("削除する"), 0, QVariant(), 0, ""},
            {3, QVariant(), -0.125, QDate(1999, 12, 31), -2147483647, QStringLiteral("ｱｲｳ")},
            {-32768, QStringLiteral("～〜－"), QVariant(), QVariant(), QVariant(), " "},
        };
        for (const QVariantList& r : rows) {
            rs->AddNew();
            for (int i = 0; i < r.size(); ++i) rs->Fields(i).setValue(r[i]);
            rs->Update();
        }
        rs->MoveFirst();
        rs->MoveNext();
        rs->Delete();  // packed by close: GDAL must see three rows
        rs->Close();
        db->Close();
    }
    const QString path = dir.filePath("JP.dbf");
    QString info = QString::fromUtf8(run("ogrinfo", {"-so", "-al", path}));
    EXPECT_TRUE(info.contains("Feature Count: 3")) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("ID: Integer (6.0)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("統計１: Integer64 (11.0)")) ||
                info.contains(QStringLiteral("統計１: Integer (11.0)")))
        << info.toStdString();

    QList<QStringList> csv = parseCsv(QString::fromUtf8(run("ogr2ogr", {"-f", "CSV", "/vsistdout/", path})));
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[0], (QStringList{"ID", QStringLiteral("名称"), "VAL", "DAY", QStringLiteral("統計１"), "MESH1"}));
    EXPECT_EQ(csv[1][0], "1");
    EXPECT_EQ(csv[1][1], QStringLiteral("東京都"));
    EXPECT_DOUBLE_EQ(csv[1][2].toDouble(), 1234.5678);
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
    EXPECT_EQ(csv[3][5], "");
}

TEST(DbfGdal, WeReadWhatOgrWritesInCp932) {
    if (!haveGdal()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath("in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(QStringLiteral("ID,名称,VAL,DAY,FLAG\n"
                             "1,東京都,1234.5,2001-01-02,x\n"
                             "2,\"大阪, 府\",-0.25,,\n"
                             "3,,,1999-12-31,y\n")
                  .toUtf8());
    csv.close();
    QFile csvt(dir.filePath("in.csvt"));
    ASSERT_TRUE(csvt.open(QIODevice::WriteOnly));
    csvt.write("\"Integer\",\"String(20)\",\"Real(12.3)\",\"Date\",\"String(1)\"\n");
    csvt.close();
    run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", dir.filePath("OUT.dbf"), dir.filePath("in.csv")});
    ASSERT_TRUE(QFile::exists(dir.filePath("OUT.dbf")));

    auto db = DBEngine::OpenDatabase(dir.path());
    auto rs = db->OpenRecordset("out#DBF");
    ASSERT_EQ(rs->RecordCount(), 3);
    ASSERT_EQ(rs->Fields().Count(), 5);
    EXPECT_EQ(rs->Fields(1).Name(), QStringLiteral("名称"));
    const int types[] = {dbDouble, dbText, dbDouble, dbDate, dbText};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rs->Fields(i).Type(), types[i]) << i;
    EXPECT_EQ(rs->Fields("ID").Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("名称")).Value().toString(), QStringLiteral("東京都"));
    EXPECT_EQ(rs->Fields("VAL").Value().toDouble(), 1234.5);
    EXPECT_EQ(rs->Fields("DAY").Value().toDate(), QDate(2001, 1, 2));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(1).Value().toString(), QStringLiteral("大阪, 府"));
    EXPECT_EQ(rs->Fields("VAL").Value().toDouble(), -0.25);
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
    QList<QStringList> back =
        parseCsv(QString::fromUtf8(run("ogr2ogr", {"-f", "CSV", "/vsistdout/", dir.filePath("OUT.dbf")})));
    ASSERT_EQ(back.size(), 5);
    EXPECT_EQ(back[4][0], "4");
    EXPECT_EQ(back[4][1], QStringLiteral("追加"));
}

}  // namespace
