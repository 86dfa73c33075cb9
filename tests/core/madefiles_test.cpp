// The list of the files the program made: a name is noted before its file is written and never over
// a file the program did not make, each entry holds what the file was when the program wrote it,
// the list is a file of its own in SPTEMP that a link cannot lead elsewhere, and only the program's
// files are removed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "core/madefiles.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "support/context.h"
#include "support/tempdir.h"

namespace {

// A file written by another program (not through the program's Io).
void othersWrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class MadeFiles : public vtest::ContextTest {
protected:
    VELMM1& m1() { return ctx().m1; }
    void note(const QStringList& names) { core::NoteMade(m1(), ctx().io, tc.path(), names); }
    bool made(const QString& name) { return core::IsMade(m1(), ctx().io, tc.path(), name); }
    int errorOf(const QStringList& names) {
        try {
            note(names);
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    }
    // The list's line of a file as the program wrote it.
    QByteArray lineOf(const QString& name) {
        struct stat st{};
        EXPECT_EQ(::lstat(QFile::encodeName(tc.file(name)).constData(), &st), 0) << name.toStdString();
        return name.toUtf8() + '\t' + QByteArray::number(st.st_dev) + ' ' + QByteArray::number(st.st_ino) + ' ' +
               QByteArray::number(st.st_size) + ' ' +
               QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) + "\r\n";
    }
};

// A name under which the user's file (or a link, or a folder) lies is refused, and nothing of the call
// is noted; a name the program never gives its files cannot be noted; the program's own file, once
// written, is noted for good, in any case, and the list holds what the file is.
TEST_F(MadeFiles, ANameIsNeverNotedOverTheUsersFile) {
    othersWrite(tc.file("DBTEMP.dbf"), "user");
    vtest::TempDir outside;
    ASSERT_TRUE(QFile::link(outside.filePath("gone"), tc.file("TEMPTXT.TXT")));
    ASSERT_TRUE(QDir(tc.path()).mkdir("TMPS1.shp"));
    for (const char* name : {"DBTEMP.dbf", "dbtemp.DBF", "TEMPTXT.TXT", "TMPS1.shp"})
        EXPECT_EQ(errorOf({"DRWALL.shp", QString::fromLatin1(name)}), vb::err::FileAlreadyExists) << name;
    note({"DRWALL.shx"});
    EXPECT_FALSE(made("DRWALL.shx"));  // noted, not yet written
    for (const char* name : {"../x.shp", "SPTEMP/.a.shp", "SPTEMP/MADE.LST", "SPTEMP/sub/a.shp", "temp/../x",
                             "temp/sub/x", "TEMPPNT.shp", "roads.dbf", "DBTEMP.shp", "TMPS.shp", "ENDEDIT.TXT", "ENDEDIT.JNL"})
        EXPECT_EQ(errorOf({QString::fromLatin1(name)}), vb::err::BadFileNameOrNumber) << name;

    note({"DRWALL.shp", "temp/COL1.bmp"});
    tc.writeFile("DRWALL.shp", "ours");
    EXPECT_TRUE(made("drwall.SHP"));
    EXPECT_EQ(errorOf({"drwall.SHP", "Temp/col1.BMP"}), 0);
    EXPECT_EQ(tc.readFile("SPTEMP/MADE.LST"), core::MadeListHeader + lineOf("DRWALL.shp"));
}

// What happened to the file after the program wrote it decides whether it is still the program's: a
// write, a rename onto the name or a write by the program itself keep it so; a write by another
// program or a file put in its place by one does not; a file the program removed or renamed away is
// no longer on the list, and one that then comes under the name is not the program's either.
TEST_F(MadeFiles, AnEntryHoldsWhatTheFileIs) {
    struct Case {
        const char* what;
        void (*after)(vtest::TestContext&, const QString& name);
        bool made;
        bool listed;  // the list file has a line for it
    };
    const Case cases[] = {
        {"written", [](vtest::TestContext&, const QString&) {}, true, true},
        {"written again", [](vtest::TestContext& tc, const QString& name) { tc.writeFile(name, "ours, longer"); }, true, true},
        {"renamed onto the name",
         [](vtest::TestContext& tc, const QString& name) {
             othersWrite(tc.file(".new"), "ours, new");
             ASSERT_TRUE(tc.context().io.rename(tc.file(".new"), tc.file(name)));
         },
         true, true},
        {"written by another program", [](vtest::TestContext& tc, const QString& name) { othersWrite(tc.file(name), "theirs"); },
         false, true},
        {"replaced by another program",
         [](vtest::TestContext& tc, const QString& name) {
             othersWrite(tc.file(".theirs"), "ours");
             ASSERT_TRUE(QFile::remove(tc.file(name)));
             ASSERT_TRUE(QFile::rename(tc.file(".theirs"), tc.file(name)));
         },
         false, true},
        {"removed, then the user's put there",
         [](vtest::TestContext& tc, const QString& name) {
             ASSERT_TRUE(tc.context().io.remove(tc.file(name)));
             othersWrite(tc.file(name), "ours");
         },
         false, false},
        {"renamed away, then the user's put there",
         [](vtest::TestContext& tc, const QString& name) {
             ASSERT_TRUE(tc.context().io.rename(tc.file(name), tc.file("elsewhere")));
             othersWrite(tc.file(name), "ours");
         },
         false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("TMPS%1.shp").arg(++n);
        note({name});
        tc.writeFile(name, "ours");
        c.after(tc, name);
        EXPECT_EQ(made(name), c.made);
        EXPECT_EQ(tc.readFile("SPTEMP/MADE.LST").contains(name.toUtf8()), c.listed);
        // A file of the name that is not the program's is never written over.
        EXPECT_EQ(errorOf({name}), c.made ? 0 : vb::err::FileAlreadyExists);
    }
}

// What lies under the list's names and is not a list of the program's (SPTEMP may be a link to the
// user's folder, which holds a MADE.LST of the user's) is no list: it is not read, and it keeps every
// byte while the run records, removes and ends; the run keeps its list to itself.
struct OthersListCase {
    const char* what;
    const char* name;  // in SPTEMP
    bool link;         // a symbolic link to a file elsewhere, or the user's file itself
    friend void PrintTo(const OthersListCase& c, std::ostream* os) { *os << c.what; }
};
class OthersList : public MadeFiles, public ::testing::WithParamInterface<OthersListCase> {};

TEST_P(OthersList, IsNeitherReadNorWrittenOverNorRemoved) {
    const OthersListCase& c = GetParam();
    vtest::TempDir outside;
    const QByteArray users = "DBTEMP.dbf\t1 2 3 4\r\nmy shopping list\r\n";
    const QString under = tc.file(QStringLiteral("SPTEMP/") + QLatin1String(c.name));
    const QString file = c.link ? outside.filePath("MADE.LST") : under;
    othersWrite(file, users);
    if (c.link) ASSERT_TRUE(QFile::link(file, under));
    othersWrite(tc.file("DBTEMP.dbf"), "user");

    EXPECT_FALSE(made("DBTEMP.dbf"));
    note({"TMPS1.shp"});
    tc.writeFile("TMPS1.shp", "ours");
    EXPECT_TRUE(made("TMPS1.shp"));
    EXPECT_TRUE(core::DeleteMade(m1(), ctx().io, tc.path(), {}));
    EXPECT_FALSE(tc.exists("TMPS1.shp"));
    EXPECT_EQ(QFileInfo(under).isSymLink(), c.link);
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), users);
    EXPECT_EQ(tc.readFile("DBTEMP.dbf"), "user");
}

INSTANTIATE_TEST_SUITE_P(Under, OthersList,
                         ::testing::Values(OthersListCase{"ALink", "MADE.LST", true},
                                           OthersListCase{"TheUsersFile", "MADE.LST", false},
                                           OthersListCase{"TheUsersFileUnderTheNewListsName", ".MADE.LST", false}),
                         [](const ::testing::TestParamInfo<OthersListCase>& info) { return std::string(info.param.what); });

// Only the program's files go, and the names leave the list; a link and the user's file under the
// names stay.
TEST_F(MadeFiles, OnlyWhatTheProgramMadeIsRemoved) {
    note({"DBTEMP_2.dbf", "DBTEMP_2.dbt", "DBTEMP_2.cpg"});
    tc.writeFile("DBTEMP_2.DBF", "ours");
    vtest::TempDir outside;
    othersWrite(outside.filePath("kept.cpg"), "");
    ASSERT_TRUE(QFile::link(outside.filePath("kept.cpg"), tc.file("DBTEMP_2.cpg")));
    othersWrite(tc.file("DBTEMP_2.dbt"), "user");
    core::RemoveMade(m1(), ctx().io, tc.path(), {"DBTEMP_2.dbf", "DBTEMP_2.dbt", "DBTEMP_2.cpg"});
    EXPECT_FALSE(tc.exists("DBTEMP_2.DBF"));
    EXPECT_TRUE(QFileInfo(tc.file("DBTEMP_2.cpg")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.filePath("kept.cpg")));
    EXPECT_EQ(tc.readFile("DBTEMP_2.dbt"), "user");
    EXPECT_TRUE(m1().MadeFiles.isEmpty());
    EXPECT_FALSE(tc.exists("SPTEMP/MADE.LST"));
}

// Without SPTEMP no list can be written: the run still knows the files it wrote, deletes them at its
// exit, and the list is written whole once it can be.
TEST_F(MadeFiles, NoWorkingFolderLeavesTheRunKnowingItsFiles) {
    ASSERT_TRUE(QDir(tc.file("SPTEMP")).removeRecursively());
    note({"TMPS1.shp"});
    tc.writeFile("TMPS1.shp", "ours");
    EXPECT_TRUE(made("TMPS1.shp"));
    ASSERT_TRUE(QDir(tc.path()).mkdir("SPTEMP"));
    note({"DBTEMP.dbf"});
    tc.writeFile("DBTEMP.dbf", "ours");
    EXPECT_EQ(tc.readFile("SPTEMP/MADE.LST"), core::MadeListHeader + lineOf("TMPS1.shp") + lineOf("DBTEMP.dbf"));
    ASSERT_TRUE(QDir(tc.file("SPTEMP")).removeRecursively());
    EXPECT_TRUE(core::DeleteMade(m1(), ctx().io, tc.path(), {}));
    EXPECT_FALSE(tc.exists("TMPS1.shp"));
}

// What the program writes into SPTEMP it notes itself. It never writes over a file it did not make in
// SPTEMP where SPTEMP is a link to a folder of the user's; in SPTEMP's own folder every file is the
// program's to write over. The save's journal is no entry: it is the program's by its mark.
TEST_F(MadeFiles, TheWorkingFolderIsNotedAsItIsWritten) {
    struct Case {
        const char* name;
        bool linkedWorkFolder;
        bool usersFile;  // a file lies there that the program did not make
        bool written;
    };
    for (const Case& c : {Case{"SPTEMP/roads.shp", false, false, true}, Case{"SPTEMP/roads.shp", false, true, true},
                          Case{"SPTEMP/roads.shp", true, false, true}, Case{"SPTEMP/roads.shp", true, true, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.linkedWorkFolder ? " linked" : "") + (c.usersFile ? " user's" : ""));
        vtest::TestContext run;
        vtest::TempDir users;
        if (c.linkedWorkFolder) {
            ASSERT_TRUE(QDir(run.file("SPTEMP")).removeRecursively());
            ASSERT_TRUE(QFile::link(users.path(), run.file("SPTEMP")));
        }
        if (c.usersFile) othersWrite(run.file(c.name), "user");
        vb::Io& io = run.context().io;
        errno = 0;
        auto f = io.open(run.file(c.name), "wb");
        EXPECT_EQ(f != nullptr, c.written);
        if (f) {
            ASSERT_EQ(f->write("ours", 4), 4);
            ASSERT_TRUE(f->close());
        } else {
            EXPECT_EQ(errno, EEXIST);
        }
        EXPECT_EQ(run.readFile(c.name), c.written ? "ours" : "user");
        EXPECT_EQ(core::IsMade(run.m1(), io, run.path(), c.name), c.written);
    }
}

}  // namespace
