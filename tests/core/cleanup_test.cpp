// The clean-up at exit on a temporary program folder: every file the program made and nothing else,
// whatever the names, its leftovers of a run that crashed too, SPTEMP emptied without following links
// out of it, the settings written back whatever happened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include "core/cleanup.h"
#include "core/madefiles.h"
#include "core/settings.h"
#include "support/context.h"

using vtest::TestContext;

namespace {

// Files the program writes, noted as it notes them, then written.
void made(TestContext& tc, const QStringList& names) {
    core::NoteMade(tc.m1(), tc.context().io, tc.path(), names);
    for (const QString& name : names) tc.writeFile(name, "x");
}

QStringList filesIn(TestContext& tc, vb::Io& io, const QString& folder) {
    const QString path = folder.isEmpty() ? tc.path() : tc.file(folder);
    QStringList files;
    for (const QString& name : io.list(path))
        if (io.stat(path + u'/' + name).kind == vb::Io::Kind::File) files << name;
    return files;
}

// The same files on the disk and in memory: the clean-up reaches files through the context's Io only.
// The program's files of every kind go, in any case and whatever their number; the user's files
// beside the program stay, though their names are the program's.
void madeFilesAndTheUsers(TestContext& tc, vb::Io& io) {
    QStringList ours;
    for (const char* ext : {".shp", ".shx", ".dbf", ".gen", ".cpg", ".dbt"}) ours << QStringLiteral("TMPS1") + QLatin1String(ext);
    ours << "TMPS101.shp" << "TMPS250.dbf" << "DBTEMP_2.dbf" << "DBTEMP_2.dbt" << "DBTEMP_2.cpg" << "DBTEMP2_2.dbf"
         << "DRWALL.gen" << "DRWALL.shp" << "DRWALL.shx" << "DRWALL.dbf" << "TEMPTXT.TXT" << "LINTEMP.gen"
         << "temp/COL0.bmp" << "temp/COL150.bmp" << "temp/COL1_2.bmp";
    made(tc, ours);
    core::NoteMade(tc.m1(), io, tc.path(), {QStringLiteral("TMPS3.shp")});
    tc.writeFile("TMPS3.SHP", "x");  // the name noted, written in another case: the program's still
    for (const char* name : {"DBTEMP.shp", "DBTEMP.shx", "DBTEMP.dbf", "DBTEMP2.shp", "DBTEMP2.dbf", "TMPS3.shx",
                             "tmps7.SHP", "TEMPTXT2.TXT", "roads.shp", "temp/COL1.bmp", "temp/COLOUR.bmp"})
        tc.writeFile(QString::fromLatin1(name), "x");

    EXPECT_TRUE(core::Delete_SelFiles(tc.context()));
    EXPECT_EQ(filesIn(tc, io, {}), (QStringList{"DBTEMP.dbf", "DBTEMP.shp", "DBTEMP.shx", "DBTEMP2.dbf", "DBTEMP2.shp",
                                                "TEMPLIN.dbf", "TEMPLIN.shp", "TEMPLIN.shx", "TEMPPNT.dbf", "TEMPPNT.shp",
                                                "TEMPPNT.shx", "TEMPPOL.dbf", "TEMPPOL.shp", "TEMPPOL.shx", "TEMPPOL2.dbf",
                                                "TEMPPOL2.shp", "TEMPPOL2.shx", "TEMPTXT2.TXT", "TMPS3.shx", "roads.shp",
                                                "tmps7.SHP"}));
    EXPECT_EQ(filesIn(tc, io, "temp"), (QStringList{"COL1.bmp", "COLOUR.bmp"}));
    EXPECT_TRUE(tc.m1().MadeFiles.isEmpty());
    EXPECT_FALSE(tc.exists("SPTEMP/MADE.LST"));
}

TEST(Cleanup, MadeFilesGoAndTheUsersStay) {
    TestContext tc;
    madeFilesAndTheUsers(tc, vb::Io::disk());
}

TEST(Cleanup, MadeFilesGoAndTheUsersStayInMemory) {
    vb::MemoryIo memory;
    TestContext tc(memory);
    madeFilesAndTheUsers(tc, memory);
}

// A run that ended by a crash left its files and its list: the next run's exit deletes them, and
// nothing a line cut short by the crash might name.
TEST(Cleanup, TheFilesOfACrashedRunGoAtTheNextExit) {
    TestContext crashed;
    made(crashed, {"TMPS1.shp", "DBTEMP.dbf", "temp/COL0.bmp"});
    QFile list(crashed.file("SPTEMP/MADE.LST"));
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("DBTE");  // the last note cut short
    list.close();
    crashed.writeFile("DBTE", "x");

    // The next run knows nothing of the files but what the list says.
    crashed.m1().MadeFiles.clear();
    crashed.m1().MadeFilesRead = false;
    EXPECT_TRUE(core::IsMade(crashed.m1(), crashed.context().io, crashed.path(), "tmps1.SHP"));
    core::Main_Unload_Files(crashed.context());
    for (const char* name : {"TMPS1.shp", "DBTEMP.dbf", "temp/COL0.bmp", "SPTEMP/MADE.LST"})
        EXPECT_FALSE(crashed.exists(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(crashed.exists("DBTE"));
}

// The list a run left when it crashed, read at the next start and acted on at its exit: a file goes
// only when the list holds the name the program gave it and what the file was when the program wrote
// it. The names (a template the program reads, and the user's files under the program's names) and
// every byte of the files that are not the program's stay, and the next start finds its templates.
TEST(Cleanup, TheCrashedRunsListDeletesOnlyWhatItsRunWrote) {
    struct Case {
        const char* file;  // a file beside the program
        const char* line;  // the list's line of it: "%1" stands for what the file is on the disk
        bool stays;
    };
    const Case cases[] = {
        // The attribute copy made and removed, then a crash: the user's table of that name since.
        {"DBTEMP.dbf", "DBTEMP.dbf", true},
        {"DBTEMP2.dbf", "DBTEMP2.dbf\t1 2 3 4", true},
        // The program's own template, by a name it never gives its files.
        {"TEMPPNT.shp", "TEMPPNT.shp", true},
        {"TEMPPNT.dbf", "TEMPPNT.dbf\t%1", true},
        // The program's own leftovers, the name in any case.
        {"TMPS1.shp", "TMPS1.shp\t%1", false},
        {"tmps2.SHP", "TMPS2.shp\t%1", false},
    };
    TestContext crashed;
    QByteArray list = core::MadeListHeader;
    QMap<QString, QByteArray> before;
    for (const Case& c : cases) {
        const QString file = QString::fromLatin1(c.file);
        if (!QFile::exists(crashed.file(file))) {
            QFile f(crashed.file(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("bytes of " + QByteArray(c.file));
        }
        before.insert(file, crashed.readFile(file));
        const vb::Io::Stat::Version v = vb::Io::disk().stat(crashed.file(file)).version;
        const QByteArray what = QByteArray::number(v.device) + ' ' + QByteArray::number(v.inode) + ' ' +
                                QByteArray::number(v.bytes) + ' ' + QByteArray::number(v.modifiedNs);
        list += QByteArray(c.line).replace("%1", what) + "\r\n";
    }
    QFile lst(crashed.file("SPTEMP/MADE.LST"));
    ASSERT_TRUE(lst.open(QIODevice::WriteOnly));
    lst.write(list);
    lst.close();

    EXPECT_TRUE(core::Main_Unload_Files(crashed.context()));
    for (const Case& c : cases) {
        const QString file = QString::fromLatin1(c.file);
        EXPECT_EQ(crashed.exists(file), c.stays) << c.file;
        if (c.stays) EXPECT_EQ(crashed.readFile(file), before[file]) << c.file;
    }
    EXPECT_FALSE(crashed.exists("SPTEMP/MADE.LST"));
    EXPECT_TRUE(core::Main_Prepare(crashed.context(), {}));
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
    // The list of the program's files stays while it names one that is left.
    made(tc, {"TMPS1.shp"});

    EXPECT_TRUE(core::TEMPDEL(tc.context()));
    EXPECT_EQ(QDir(tc.file("SPTEMP")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"MADE.LST"});
    EXPECT_TRUE(QDir(tc.file("SPTEMP")).exists());
    EXPECT_TRUE(tc.exists("TMPS1.shp"));
    EXPECT_TRUE(QFile::exists(outside + "/deep/keep.txt"));
}

TEST(Cleanup, LowerCaseFoldersAndALinkedSptemp) {
    TestContext p;
    ASSERT_TRUE(QDir(p.path()).rename("SPTEMP", "sptemp"));
    p.writeFile("sptemp/w.shp", "x");
    core::NoteMade(p.m1(), p.context().io, p.path(), {QStringLiteral("DBTEMP.dbf")});
    p.writeFile("dbtemp.DBF", "x");
    EXPECT_TRUE(core::Main_Unload_Files(p.context()));
    EXPECT_FALSE(p.exists("sptemp/w.shp"));
    EXPECT_FALSE(p.exists("dbtemp.DBF"));
    EXPECT_FALSE(p.exists("sptemp/MADE.LST"));

    // SPTEMP itself a link out of the program folder: nothing behind it is touched.
    TestContext q;
    ASSERT_TRUE(QDir(q.path()).rmdir("SPTEMP"));
    ASSERT_TRUE(QDir().mkpath(q.root() + "/elsewhere"));
    QFile f(q.root() + "/elsewhere/data.shp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(QFile::link(q.root() + "/elsewhere", q.file("SPTEMP")));
    core::Main_Unload_Files(q.context());
    EXPECT_TRUE(QFile::exists(q.root() + "/elsewhere/data.shp"));
}

TEST(Cleanup, SettingsWrittenEvenWhenAFileStays) {
    TestContext tc;
    ASSERT_TRUE(core::Main_Prepare(tc.context(), {}));
    tc.m1().IniDrive = "/";
    tc.m1().IniFolder = "/last";
    // A folder where the program's file was is no file of the program's: it stays, the rest goes.
    made(tc, {"TMPS8.shp", "TMPS9.shp"});
    ASSERT_TRUE(QFile::remove(tc.file("TMPS9.shp")));
    ASSERT_TRUE(QDir(tc.path()).mkdir("TMPS9.shp"));
    core::Main_Unload_Files(tc.context());
    EXPECT_FALSE(tc.exists("TMPS8.shp"));
    EXPECT_TRUE(tc.exists("TMPS9.shp"));
    EXPECT_EQ(tc.readFile("DEZADI.INI"), QByteArray("\"/\",\"/last\"\r\n\"\"\r\n360000\r\n"));
}

// Files that are a theme's own (one left by a run that was killed, added as a theme) stay, though
// the program made them, and the list forgets them: they are the user's now. The others go.
TEST(Cleanup, ThemesOwnFilesStay) {
    TestContext tc;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".gen"})
        made(tc, {QStringLiteral("TMPS1") + QLatin1String(ext), QStringLiteral("TMPS2") + QLatin1String(ext)});
    EXPECT_TRUE(core::Delete_SelFiles(tc.context(), {QStringLiteral("tmps1")}));
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".gen"}) {
        EXPECT_TRUE(tc.exists(QStringLiteral("TMPS1") + QLatin1String(ext))) << ext;
        EXPECT_FALSE(tc.exists(QStringLiteral("TMPS2") + QLatin1String(ext))) << ext;
    }
    EXPECT_FALSE(core::IsMade(tc.m1(), tc.context().io, tc.path(), QStringLiteral("TMPS1.shp")));
    EXPECT_FALSE(tc.exists("SPTEMP/MADE.LST"));
}

// A file the program made beside itself that a theme had at any time in the run stays at the exit,
// though no theme lists it any longer: selection files, the attribute window's copy, the flags
// scratch, a legend chip.
TEST(Cleanup, FilesOfTheRunsThemesStay) {
    TestContext tc;
    made(tc, {"TMPS1.shp", "TMPS1.dbf", "TMPS2.shp", "DBTEMP.dbf", "TEMPTXT.TXT", "temp/COL1.bmp", "temp/COL2.bmp"});
    tc.m1().ThemeFilesSeen = {tc.file("tmps1"), tc.file("DBTEMP"), tc.file("TEMPTXT"), tc.file("temp/COL1")};
    core::Main_Unload_Files(tc.context());
    for (const char* name : {"TMPS1.shp", "TMPS1.dbf", "DBTEMP.dbf", "TEMPTXT.TXT", "temp/COL1.bmp"})
        EXPECT_TRUE(tc.exists(QString::fromLatin1(name))) << name;
    for (const char* name : {"TMPS2.shp", "temp/COL2.bmp"}) EXPECT_FALSE(tc.exists(QString::fromLatin1(name))) << name;
}

}  // namespace
