// The clean-up at exit on a temporary program folder: every selection-layer file and legend chip,
// SPTEMP emptied without following links out of it, the settings written back whatever happened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/cleanup.h"
#include "core/settings.h"
#include "support/context.h"

using vtest::TestContext;

namespace {

// The same files on the disk and in memory: the clean-up reaches files through the context's Io only.
void selectionFilesAndChips(TestContext& tc, vb::Io& io) {
    for (int n : {1, 2, 100, 101, 250}) {
        for (const char* ext : {".shp", ".shx", ".dbf", ".gen", ".cpg", ".dbt"})
            tc.writeFile(QString("TMPS%1%2").arg(n).arg(ext), "x");
    }
    tc.writeFile("tmps7.SHP", "x");
    tc.writeFile("TMPS3.shp", {});  // empty files go too
    for (int k : {0, 99, 100, 150}) tc.writeFile(QString("temp/COL%1.bmp").arg(k), "x");
    // Not ours: kept.
    tc.writeFile("TMPS.shp", "x");
    tc.writeFile("TMPS1a.shp", "x");
    tc.writeFile("TMPS1.txt", "x");
    tc.writeFile("temp/COLOUR.bmp", "x");
    tc.writeFile("roads.shp", "x");

    EXPECT_TRUE(core::Delete_SelFiles(tc.context()));
    QStringList files;
    for (const QString& name : io.list(tc.path()))
        if (io.stat(tc.file(name)).kind == vb::Io::Kind::File) files << name;
    EXPECT_EQ(files, (QStringList{"TEMPLIN.dbf", "TEMPLIN.shp", "TEMPLIN.shx", "TEMPPNT.dbf", "TEMPPNT.shp",
                                  "TEMPPNT.shx", "TEMPPOL.dbf", "TEMPPOL.shp", "TEMPPOL.shx", "TEMPPOL2.dbf",
                                  "TEMPPOL2.shp", "TEMPPOL2.shx", "TMPS.shp", "TMPS1.txt", "TMPS1a.shp", "roads.shp"}));
    EXPECT_EQ(io.list(tc.file("temp")), QStringList{"COLOUR.bmp"});
}

TEST(Cleanup, EverySelectionFileAndChip) {
    TestContext tc;
    selectionFilesAndChips(tc, vb::Io::disk());
}

TEST(Cleanup, EverySelectionFileAndChipInMemory) {
    vb::MemoryIo memory;
    TestContext tc(memory);
    selectionFilesAndChips(tc, memory);
}

TEST(Cleanup, SptempEmptiedWithoutFollowingLinks) {
    TestContext tc;
    const QString outside = tc.root() + "/outside";
    // Outside the program folder: must survive.
    ASSERT_TRUE(QDir().mkpath(outside + "/deep"));
    QFile out(outside + "/deep/keep.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("keep");
    out.close();

    // Working files, two sub-folders, a tree three levels deep with ten files, a read-only file.
    for (const char* f : {"SPTEMP/roads.shp", "SPTEMP/roads.dbf", "SPTEMP/LTEMP.gen", "SPTEMP/a/1", "SPTEMP/a/2",
                          "SPTEMP/b/x/1", "SPTEMP/b/x/2", "SPTEMP/b/x/y/1", "SPTEMP/b/x/y/2", "SPTEMP/b/x/y/3",
                          "SPTEMP/b/3", "SPTEMP/b/4", "SPTEMP/b/5", "SPTEMP/b/6", "SPTEMP/b/x/y/z/7"}) {
        tc.writeFile(f, "x");
    }
    QFile::setPermissions(tc.file("SPTEMP/b/x/1"), QFile::ReadOwner);
    QFile::setPermissions(tc.file("SPTEMP/roads.dbf"), QFile::ReadOwner);
    // Links to the outside, directly in SPTEMP and deep inside a sub-folder.
    ASSERT_TRUE(QFile::link(outside, tc.file("SPTEMP/link")));
    ASSERT_TRUE(QFile::link(outside, tc.file("SPTEMP/b/x/link")));
    ASSERT_TRUE(QFile::link(outside + "/deep/keep.txt", tc.file("SPTEMP/file-link")));
    tc.writeFile("DBTEMP.dbf", "x");
    tc.writeFile("DBTEMP.dbt", "x");
    tc.writeFile("DBTEMP.cpg", "x");
    tc.writeFile("TEMPTXT.TXT", "x");
    tc.writeFile("DBTEMP2.dbf", "x");

    EXPECT_TRUE(core::TEMPDEL(tc.context()));
    EXPECT_TRUE(QDir(tc.file("SPTEMP")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QDir(tc.file("SPTEMP")).exists());
    EXPECT_FALSE(tc.exists("DBTEMP.dbf"));
    EXPECT_FALSE(tc.exists("DBTEMP.dbt"));
    EXPECT_FALSE(tc.exists("DBTEMP.cpg"));
    EXPECT_FALSE(tc.exists("TEMPTXT.TXT"));
    EXPECT_TRUE(tc.exists("DBTEMP2.dbf"));
    EXPECT_TRUE(QFile::exists(outside + "/deep/keep.txt"));
}

TEST(Cleanup, LowerCaseFoldersAndALinkedSptemp) {
    TestContext p;
    ASSERT_TRUE(QDir(p.path()).rename("SPTEMP", "sptemp"));
    p.writeFile("sptemp/w.shp", "x");
    p.writeFile("dbtemp.DBF", "x");
    EXPECT_TRUE(core::TEMPDEL(p.context()));
    EXPECT_FALSE(p.exists("sptemp/w.shp"));
    EXPECT_FALSE(p.exists("dbtemp.DBF"));

    // SPTEMP itself a link out of the program folder: nothing behind it is touched.
    TestContext q;
    ASSERT_TRUE(QDir(q.path()).rmdir("SPTEMP"));
    ASSERT_TRUE(QDir().mkpath(q.root() + "/elsewhere"));
    QFile f(q.root() + "/elsewhere/data.shp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(QFile::link(q.root() + "/elsewhere", q.file("SPTEMP")));
    core::TEMPDEL(q.context());
    EXPECT_TRUE(QFile::exists(q.root() + "/elsewhere/data.shp"));
}

TEST(Cleanup, SettingsWrittenEvenWhenAFileStays) {
    TestContext tc;
    ASSERT_TRUE(core::Main_Prepare(tc.context(), {}));
    tc.m1().IniDrive = "/";
    tc.m1().IniFolder = "/last";
    // A sub-folder named like a selection file cannot be deleted as a file; it stays, the rest goes.
    ASSERT_TRUE(QDir(tc.path()).mkdir("TMPS9.shp"));
    tc.writeFile("TMPS8.shp", "x");
    core::Main_Unload_Files(tc.context());
    EXPECT_FALSE(tc.exists("TMPS8.shp"));
    EXPECT_TRUE(tc.exists("TMPS9.shp"));
    EXPECT_EQ(tc.readFile("DEZADI.INI"), QByteArray("\"/\",\"/last\"\r\n\"\"\r\n360000\r\n"));
}

// Files that are a theme's own (one left by a run that was killed, added as a theme) stay, though
// their names are a selection layer's; the others of that kind go.
TEST(Cleanup, ThemesOwnFilesStay) {
    TestContext tc;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".gen"}) {
        tc.writeFile(QStringLiteral("TMPS1") + QLatin1String(ext), "x");
        tc.writeFile(QStringLiteral("TMPS2") + QLatin1String(ext), "x");
    }
    EXPECT_TRUE(core::Delete_SelFiles(tc.context(), {QStringLiteral("tmps1")}));
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".gen"}) {
        EXPECT_TRUE(tc.exists(QStringLiteral("TMPS1") + QLatin1String(ext))) << ext;
        EXPECT_FALSE(tc.exists(QStringLiteral("TMPS2") + QLatin1String(ext))) << ext;
    }
}

// A file beside the program that a theme had at any time in the run stays at the exit, though no
// theme lists it any longer: selection files, the attribute window's copy, the flags scratch, a
// legend chip.
TEST(Cleanup, FilesOfTheRunsThemesStay) {
    TestContext tc;
    for (const char* name : {"TMPS1.shp", "TMPS1.dbf", "TMPS2.shp", "DBTEMP.dbf", "TEMPTXT.TXT", "temp/COL1.bmp",
                             "temp/COL2.bmp"})
        tc.writeFile(QString::fromLatin1(name), "x");
    tc.m1().ThemeFilesSeen = {tc.file("tmps1"), tc.file("DBTEMP"), tc.file("TEMPTXT"), tc.file("temp/COL1")};
    core::Main_Unload_Files(tc.context());
    for (const char* name : {"TMPS1.shp", "TMPS1.dbf", "DBTEMP.dbf", "TEMPTXT.TXT", "temp/COL1.bmp"})
        EXPECT_TRUE(tc.exists(QString::fromLatin1(name))) << name;
    for (const char* name : {"TMPS2.shp", "temp/COL2.bmp"}) EXPECT_FALSE(tc.exists(QString::fromLatin1(name))) << name;
}

}  // namespace
