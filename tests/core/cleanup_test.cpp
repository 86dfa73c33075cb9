// The clean-up at exit on a temporary program folder: every selection-layer file and legend chip,
// SPTEMP emptied without following links out of it, the settings written back whatever happened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/cleanup.h"
#include "core/settings.h"
#include "fixture.h"

using coretest::TestProgram;

namespace {

TEST(Cleanup, EverySelectionFileAndChip) {
    TestProgram p;
    for (int n : {1, 2, 100, 101, 250}) {
        for (const char* ext : {".shp", ".shx", ".dbf", ".gen"}) p.writeFile(QString("TMPS%1%2").arg(n).arg(ext), "x");
    }
    p.writeFile("tmps7.SHP", "x");
    p.writeFile("TMPS3.shp", {});  // empty files go too
    for (int k : {0, 99, 100, 150}) p.writeFile(QString("temp/COL%1.bmp").arg(k), "x");
    // Not ours: kept.
    p.writeFile("TMPS.shp", "x");
    p.writeFile("TMPS1a.shp", "x");
    p.writeFile("TMPS1.txt", "x");
    p.writeFile("temp/COLOUR.bmp", "x");
    p.writeFile("roads.shp", "x");

    EXPECT_TRUE(core::Delete_SelFiles(*p.cx));
    const QStringList left = QDir(p.folder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"TEMPLIN.shp", "TEMPPNT.shp", "TEMPPOL.shp", "TEMPPOL2.shp", "TMPS.shp",
                                 "TMPS1.txt", "TMPS1a.shp", "roads.shp"}));
    EXPECT_EQ(QDir(p.folder() + "/temp").entryList(QDir::Files), QStringList{"COLOUR.bmp"});
}

TEST(Cleanup, SptempEmptiedWithoutFollowingLinks) {
    TestProgram p;
    // Outside the program folder: must survive.
    QDir(p.root.path()).mkpath("outside/deep");
    QFile out(p.root.path() + "/outside/deep/keep.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("keep");
    out.close();

    // Working files, two sub-folders, a tree three levels deep with ten files, a read-only file.
    for (const char* f : {"SPTEMP/roads.shp", "SPTEMP/roads.dbf", "SPTEMP/LTEMP.gen", "SPTEMP/a/1", "SPTEMP/a/2",
                          "SPTEMP/b/x/1", "SPTEMP/b/x/2", "SPTEMP/b/x/y/1", "SPTEMP/b/x/y/2", "SPTEMP/b/x/y/3",
                          "SPTEMP/b/3", "SPTEMP/b/4", "SPTEMP/b/5", "SPTEMP/b/6", "SPTEMP/b/x/y/z/7"}) {
        QDir().mkpath(QFileInfo(p.folder() + '/' + f).path());
        p.writeFile(f, "x");
    }
    QFile::setPermissions(p.folder() + "/SPTEMP/b/x/1", QFile::ReadOwner);
    QFile::setPermissions(p.folder() + "/SPTEMP/roads.dbf", QFile::ReadOwner);
    // Links to the outside, directly in SPTEMP and deep inside a sub-folder.
    ASSERT_TRUE(QFile::link(p.root.path() + "/outside", p.folder() + "/SPTEMP/link"));
    ASSERT_TRUE(QFile::link(p.root.path() + "/outside", p.folder() + "/SPTEMP/b/x/link"));
    ASSERT_TRUE(QFile::link(p.root.path() + "/outside/deep/keep.txt", p.folder() + "/SPTEMP/file-link"));
    p.writeFile("DBTEMP.dbf", "x");
    p.writeFile("TEMPTXT.TXT", "x");
    p.writeFile("DBTEMP2.dbf", "x");

    EXPECT_TRUE(core::TEMPDEL(*p.cx));
    EXPECT_TRUE(QDir(p.folder() + "/SPTEMP").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QDir(p.folder() + "/SPTEMP").exists());
    EXPECT_FALSE(p.exists("DBTEMP.dbf"));
    EXPECT_FALSE(p.exists("TEMPTXT.TXT"));
    EXPECT_TRUE(p.exists("DBTEMP2.dbf"));
    EXPECT_TRUE(QFile::exists(p.root.path() + "/outside/deep/keep.txt"));
}

TEST(Cleanup, LowerCaseFoldersAndALinkedSptemp) {
    TestProgram p;
    QDir(p.folder()).rename("SPTEMP", "sptemp");
    p.writeFile("sptemp/w.shp", "x");
    p.writeFile("dbtemp.DBF", "x");
    EXPECT_TRUE(core::TEMPDEL(*p.cx));
    EXPECT_FALSE(p.exists("sptemp/w.shp"));
    EXPECT_FALSE(p.exists("dbtemp.DBF"));

    // SPTEMP itself a link out of the program folder: nothing behind it is touched.
    TestProgram q;
    QDir(q.folder()).rmdir("sptemp");
    QDir(q.folder()).rmdir("SPTEMP");
    QDir(q.root.path()).mkpath("elsewhere");
    QFile f(q.root.path() + "/elsewhere/data.shp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(QFile::link(q.root.path() + "/elsewhere", q.folder() + "/SPTEMP"));
    core::TEMPDEL(*q.cx);
    EXPECT_TRUE(QFile::exists(q.root.path() + "/elsewhere/data.shp"));
}

TEST(Cleanup, SettingsWrittenEvenWhenAFileStays) {
    TestProgram p;
    ASSERT_TRUE(core::Main_Prepare(*p.cx, {}));
    p.cx->m1.IniDrive = "/";
    p.cx->m1.IniFolder = "/last";
    // A sub-folder named like a selection file cannot be deleted as a file; it stays, the rest goes.
    QDir(p.folder()).mkdir("TMPS9.shp");
    p.writeFile("TMPS8.shp", "x");
    core::Main_Unload_Files(*p.cx);
    EXPECT_FALSE(p.exists("TMPS8.shp"));
    EXPECT_EQ(p.readFile("DEZADI.INI"), QByteArray("\"/\",\"/last\"\r\n\"\"\r\n360000\r\n"));
}

}  // namespace
