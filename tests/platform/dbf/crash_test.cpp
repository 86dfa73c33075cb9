// A program killed while it writes a table: appended rows are kept up to the last point where the
// engine counted them, the table stays readable (by us and by GDAL), what lies past the count goes
// with the next write, and the temporary file of a killed pack or creation goes with the next open.
// The writer is a forked child that kills itself with SIGKILL, so no destructor and no close runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include "ogr.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/io.h"
#include "tables.h"

using namespace dbf;

namespace {

using tables::headerCount;
using tables::readFile;

// The disk, except that the process dies where a finished temporary file would be renamed into place.
class DiesAtRename : public vb::Io {
public:
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override { return disk().open(path, mode); }
    bool remove(const QString& path) override { return disk().remove(path); }
    bool rename(const QString&, const QString&) override {
        std::raise(SIGKILL);
        return false;
    }
    QString resolve(const QString& path) override { return disk().resolve(path); }
    Stat stat(const QString& path) override { return disk().stat(path); }
    QStringList list(const QString& folder) override { return disk().list(folder); }
    bool removeTree(const QString& folder) override { return disk().removeTree(folder); }
};

// The engine's temporary files in the folder.
QStringList engineTemps(const QString& folder) {
    return QDir(folder).entryList({".~*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

const QString kText = QString(250, u'x');

TEST(DbfCrashDeathTest, AppendsKilledBeforeCloseKeepTheRowsCountedSoFar) {
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const TableDef def{"W.dbf", {{"ID", dbLong, 0}, {"A", dbText, 254}, {"B", dbText, 254}, {"C", dbText, 254}}};
    const int header = 32 + 4 * 32 + 1, length = 1 + 11 + 3 * 254;
    {
        auto db = DBEngine::OpenDatabase(dir.path());
        db->TableDefs().Append(def);
        auto rs = db->OpenRecordset("W");
        for (int i = 1; i <= 5; ++i) {
            rs->AddNew();
            rs->Fields("ID").setValue(i);
            rs->Update();
        }
        db->Close();
    }
    // Rows and count reach the file together every kAppendSyncBytes of new rows.
    const int perSync = static_cast<int>((kAppendSyncBytes + length - 1) / length);
    const int appended = 2 * perSync + perSync / 2;
    EXPECT_EXIT(
        {
            auto db = DBEngine::OpenDatabase(dir.path());
            auto rs = db->OpenRecordset("W");
            for (int i = 0; i < appended; ++i) {
                rs->AddNew();
                rs->Fields("ID").setValue(6 + i);
                rs->Fields("C").setValue(kText);
                rs->Update();
            }
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    const int kept = 5 + 2 * perSync;
    const QString path = dir.filePath("W.dbf");
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(headerCount(bytes), kept);
    EXPECT_GE(bytes.size(), header + qint64(kept) * length);
    {
        auto rs = openTable(path);
        EXPECT_TRUE(rs->Damage().isEmpty()) << rs->Damage().toStdString();
        ASSERT_EQ(rs->RecordCount(), kept);
        int id = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            ASSERT_EQ(rs->Fields("ID").Value().toInt(), ++id);
            ASSERT_EQ(rs->Fields("C").Value().toString(), id > 5 ? kText : QString());
        }
    }
    if (ogr::available()) {
        const QList<QStringList> rows = ogr::rows(path);
        ASSERT_EQ(rows.size(), 1 + kept);
        EXPECT_EQ(rows.back().first(), QString::number(kept));
    }

    // the next write cuts off what the killed writer left past its count
    {
        auto db = DBEngine::OpenDatabase(dir.path());
        auto rs = db->OpenRecordset("W");
        rs->AddNew();
        rs->Fields("ID").setValue(1000);
        rs->Update();
        db->Close();
    }
    const QByteArray after = readFile(path);
    EXPECT_EQ(after.size(), header + qint64(kept + 1) * length + 1);
    EXPECT_EQ(headerCount(after), kept + 1);
    EXPECT_EQ(after.left(header + qint64(kept) * length).mid(32), bytes.left(header + qint64(kept) * length).mid(32));
    if (ogr::available()) {
        const QList<QStringList> rows = ogr::rows(path);
        ASSERT_EQ(rows.size(), 2 + kept);
        EXPECT_EQ(rows.back().first(), "1000");
    }
    EXPECT_TRUE(engineTemps(dir.path()).isEmpty());
}

TEST(DbfCrashDeathTest, TemporaryFilesOfAKilledPackOrCreationGoWithTheNextOpen) {
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    tables::makeIdTable(*DBEngine::OpenDatabase(dir.path()), "P.dbf", 4);
    const QString path = dir.filePath("P.dbf");
    const QByteArray before = readFile(path);
    // files that are not the engine's, or not this table's, stay
    const QStringList others{".P.dbf.1a2b3c.tmp", ".~Q.dbf.0123abcd.dbf", ".~P.dbf.notatemp.dbf", "keep.txt"};
    for (const QString& name : others) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    EXPECT_EXIT(
        {
            DiesAtRename io;
            auto db = DBEngine::OpenDatabase(io, dir.path());
            auto rs = db->OpenRecordset("P");
            rs->MoveFirst();
            rs->Delete();
            rs->Close();  // packs: the rows without the deleted one go to a temporary file first
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(readFile(path), before) << "the table is as it was";
    QStringList stale = engineTemps(dir.path());
    stale.removeOne(".~Q.dbf.0123abcd.dbf");
    stale.removeOne(".~P.dbf.notatemp.dbf");
    ASSERT_EQ(stale.size(), 1);
    const QByteArray packed = readFile(dir.filePath(stale[0]));
    EXPECT_EQ(packed.size(), before.size() - 7) << "the packed table was written whole before the rename";
    EXPECT_EQ(headerCount(packed), 3);

    EXPECT_EXIT(
        {
            DiesAtRename io;
            auto db = DBEngine::OpenDatabase(io, dir.path());
            db->TableDefs().Append(TableDef{"N.dbf", {{"ID", dbInteger, 0}}});
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("N.dbf")));
    EXPECT_EQ(engineTemps(dir.path()).size(), 4);

    auto db = DBEngine::OpenDatabase(dir.path());
    EXPECT_EQ(db->OpenRecordset("P")->RecordCount(), 4);
    db->TableDefs().Append(TableDef{"N.dbf", {{"ID", dbInteger, 0}}});
    db->Close();
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, (QStringList{".P.dbf.1a2b3c.tmp", ".~P.dbf.notatemp.dbf", ".~Q.dbf.0123abcd.dbf", "N.dbf",
                                 "P.dbf", "keep.txt"}));
}

}  // namespace
