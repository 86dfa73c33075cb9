// The list of the files the program made: a name is noted before its file is written and never over
// a file the program did not make, the list is a file of its own in SPTEMP that a link cannot lead
// elsewhere, and only what it holds is removed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/madefiles.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "support/context.h"
#include "support/tempdir.h"

namespace {

class MadeFiles : public vtest::ContextTest {
protected:
    VELMM1& m1() { return ctx().m1; }
    void note(const QStringList& names) { core::NoteMade(m1(), ctx().io, tc.path(), names); }
    int errorOf(const QStringList& names) {
        try {
            note(names);
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    }
};

// A name under which the user's file (or a link, or a folder) lies is refused, and nothing of the call
// is noted; the program's own name noted once is noted for good, in any case.
TEST_F(MadeFiles, ANameIsNeverNotedOverTheUsersFile) {
    tc.writeFile("DBTEMP.dbf", "user");
    vtest::TempDir outside;
    ASSERT_TRUE(QFile::link(outside.filePath("gone"), tc.file("TEMPTXT.TXT")));
    ASSERT_TRUE(QDir(tc.path()).mkdir("TMPS1.shp"));
    for (const char* name : {"DBTEMP.dbf", "dbtemp.DBF", "TEMPTXT.TXT", "TMPS1.shp"})
        EXPECT_EQ(errorOf({"DRWALL.shp", QString::fromLatin1(name)}), vb::err::FileAlreadyExists) << name;
    EXPECT_FALSE(core::IsMade(m1(), ctx().io, tc.path(), "DRWALL.shp"));
    for (const char* name : {"../x.shp", "SPTEMP/a.shp", "temp/../x", "temp/sub/x"})
        EXPECT_EQ(errorOf({QString::fromLatin1(name)}), vb::err::BadFileNameOrNumber) << name;

    note({"DRWALL.shp", "temp/COL1.bmp"});
    tc.writeFile("DRWALL.shp", "ours");
    EXPECT_EQ(errorOf({"drwall.SHP", "Temp/col1.BMP"}), 0);
    EXPECT_EQ(tc.readFile("SPTEMP/MADE.LST"), QByteArray("DRWALL.shp\r\ntemp/COL1.bmp\r\n"));
}

// A symbolic link standing under the list's name is no list: it is not read, and the first note
// replaces it with the program's own file, leaving what it led to alone.
TEST_F(MadeFiles, ALinkUnderTheListsNameIsReplaced) {
    vtest::TempDir outside;
    const QString planted = outside.filePath("MADE.LST");
    QFile f(planted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TEMPLIN.shp\r\n");
    f.close();
    ASSERT_TRUE(QFile::link(planted, tc.file("SPTEMP/MADE.LST")));
    EXPECT_FALSE(core::IsMade(m1(), ctx().io, tc.path(), "TEMPLIN.shp"));
    note({"TMPS1.shp"});
    EXPECT_FALSE(QFileInfo(tc.file("SPTEMP/MADE.LST")).isSymLink());
    EXPECT_EQ(tc.readFile("SPTEMP/MADE.LST"), QByteArray("TMPS1.shp\r\n"));
    QFile back(planted);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("TEMPLIN.shp\r\n"));
}

// Only the names on the list go; a link among them is removed itself.
TEST_F(MadeFiles, OnlyWhatTheListHoldsIsRemoved) {
    note({"DBTEMP_2.dbf", "DBTEMP_2.cpg"});
    tc.writeFile("DBTEMP_2.DBF", "ours");
    vtest::TempDir outside;
    QFile kept(outside.filePath("kept.cpg"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::link(kept.fileName(), tc.file("DBTEMP_2.cpg")));
    tc.writeFile("DBTEMP_2.dbt", "user");
    core::RemoveMade(m1(), ctx().io, tc.path(), {"DBTEMP_2.dbf", "DBTEMP_2.dbt", "DBTEMP_2.cpg"});
    EXPECT_FALSE(tc.exists("DBTEMP_2.DBF"));
    EXPECT_FALSE(QFileInfo::exists(tc.file("DBTEMP_2.cpg")) || QFileInfo(tc.file("DBTEMP_2.cpg")).isSymLink());
    EXPECT_TRUE(kept.exists());
    EXPECT_TRUE(tc.exists("DBTEMP_2.dbt"));
}

// Without SPTEMP no list can be written: the run still knows the files it noted, deletes them at its
// exit, and the list is written whole once it can be.
TEST_F(MadeFiles, NoWorkingFolderLeavesTheRunKnowingItsFiles) {
    ASSERT_TRUE(QDir(tc.file("SPTEMP")).removeRecursively());
    note({"TMPS1.shp"});
    tc.writeFile("TMPS1.shp", "ours");
    EXPECT_TRUE(core::IsMade(m1(), ctx().io, tc.path(), "TMPS1.shp"));
    ASSERT_TRUE(QDir(tc.path()).mkdir("SPTEMP"));
    note({"DBTEMP.dbf"});
    EXPECT_EQ(tc.readFile("SPTEMP/MADE.LST"), QByteArray("TMPS1.shp\r\nDBTEMP.dbf\r\n"));
    ASSERT_TRUE(QDir(tc.file("SPTEMP")).removeRecursively());
    EXPECT_TRUE(core::DeleteMade(m1(), ctx().io, tc.path(), {}));
    EXPECT_FALSE(tc.exists("TMPS1.shp"));
}

}  // namespace
