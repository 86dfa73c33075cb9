// Saving an edit back replaces a shapefile's three files as one step: a failure at any changing
// call leaves the old files byte for byte; a process killed at any changing call never leaves one
// of them missing, and the recovery of the next start or of the theme's next opening gives back the
// old ones (or, killed once the new files are all in place, the new ones), whole; nothing of the
// replace is left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "core/cleanup.h"
#include "editing/endedit.h"
#include "editing/linkedsets.h"
#include "endedit_faultio.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/ogrcheck.h"
#include "support/context.h"
#include "support/journal.h"
#include "support/ogrshape.h"
#include "themes/themetable.h"

using edittest::FaultIo;

namespace {

const QStringList kExts{".shp", ".shx", ".dbf"};

struct Files {
    QString root, work, target, journal;
};

// Old files at <root>/data/roads.*, new ones at <root>/SPTEMP/roads.*, different in size and bytes.
Files layOut(vb::Io& io, const QString& root) {
    Files f{root, root + "/SPTEMP/roads", root + "/data/ROADS", root + "/ENDEDIT.JNL"};
    for (const char* sub : {"/SPTEMP", "/data"}) {
        if (auto* memory = dynamic_cast<vb::MemoryIo*>(&io)) memory->addFolder(root + sub);
        else QDir().mkpath(root + sub);
    }
    for (int i = 0; i < 3; ++i) {
        vb::writeFileAtomic(f.work + kExts[i], QByteArray(300 + 37 * i, char('n' + i)), io);
        // The originals are spelled in upper case on the disk: the replace finds them so.
        vb::writeFileAtomic(f.target + kExts[i].toUpper(), QByteArray(200 + 11 * i, char('a' + i)), io);
    }
    f.target = root + "/data/roads";
    return f;
}

std::map<QString, QByteArray> contents(vb::Io& io, const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : io.list(folder)) out[name] = vb::readFile(folder + "/" + name, 1 << 20, io).value_or("?");
    return out;
}

std::map<QString, QByteArray> expectedOld() {
    std::map<QString, QByteArray> out;
    for (int i = 0; i < 3; ++i) out["ROADS" + kExts[i].toUpper()] = QByteArray(200 + 11 * i, char('a' + i));
    return out;
}
std::map<QString, QByteArray> expectedNew() {
    std::map<QString, QByteArray> out;
    for (int i = 0; i < 3; ++i) out["ROADS" + kExts[i].toUpper()] = QByteArray(300 + 37 * i, char('n' + i));
    return out;
}

// The error of a replace that must fail: its number and its text.
std::pair<int, QString> failureOf(vb::Io& io, const QString& journal, const std::vector<editing::ReplaceFile>& files) {
    try {
        editing::replaceFiles(io, journal, files);
    } catch (const vb::Error& e) {
        return {e.Number(), e.Description()};
    }
    ADD_FAILURE() << "no error";
    return {0, {}};
}

// The number of changing calls of a clean replace, and the call that writes the committed journal.
struct CleanRun {
    int calls = 0;
    int commit = 0;
};
CleanRun countCalls(vb::Io& base, const Files& f, bool links = true, int64_t names = 0) {
    FaultIo counting(base);
    counting.links = links;
    counting.names = names;
    editing::replaceFiles(counting, f.journal, editing::shapefileTriple(f.work, f.target));
    CleanRun r{counting.calls, 0};
    int journalRenames = 0;
    for (int i = 0; i < counting.trace.size(); ++i)
        if (counting.trace[i].startsWith("rename") && counting.trace[i].endsWith("-> " + f.journal) &&
            ++journalRenames == 3)
            r.commit = i + 1;
    return r;
}

TEST(EndEditReplace, ReplacesAllThreeAndLeavesNothingBehind) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target));
    EXPECT_EQ(contents(io, "/p/data"), expectedNew());  // the targets keep their spelling
    EXPECT_FALSE(io.has(f.journal));
    EXPECT_EQ(io.list("/p").size(), 2);  // SPTEMP and data
}

TEST(EndEditReplace, AFailureAtEveryChangingCallLeavesTheOldFilesWhole) {
    // Where the file system has no hard links the backups are copies; the replace holds the same. A
    // file of two names is written in place, its old bytes copied back by the roll-back.
    const struct {
        bool links;
        int64_t names;
    } modes[] = {{true, 0}, {false, 0}, {true, 2}};
    for (const auto [links, names] : modes) {
        vb::MemoryIo probe;
        const CleanRun clean = countCalls(probe, layOut(probe, "/p"), links, names);
        ASSERT_GT(clean.calls, 10);
        ASSERT_GT(clean.commit, 0);
        for (int k = 1; k <= clean.calls; ++k) {
            SCOPED_TRACE(QStringLiteral("call %1, links %2, names %3").arg(k).arg(links).arg(names).toStdString());
            vb::MemoryIo io;
            const Files f = layOut(io, "/p");
            FaultIo failing(io, FaultIo::Mode::Fail, k);
            failing.links = links;
            failing.names = names;
            bool raised = false;
            try {
                editing::replaceFiles(failing, f.journal, editing::shapefileTriple(f.work, f.target));
            } catch (const vb::Error&) {
                raised = true;
            }
            // A failure up to the committed journal is an error with the old files back; one after it
            // (a backup that could not be removed) leaves the new files in place, and the next start
            // clears up.
            EXPECT_EQ(raised, k <= clean.commit);
            editing::recoverReplace(io, f.journal);
            EXPECT_EQ(contents(io, "/p/data"), raised ? expectedOld() : expectedNew());
            EXPECT_FALSE(io.has(f.journal));
        }
    }
}

// A failure names its cause: the error raised carries the system's reason as its text, for the
// end of editing to tell after its message; the old files stay whole.
TEST(EndEditReplace, AFailureCarriesItsCause) {
    vb::MemoryIo probe;
    FaultIo counting(probe);
    {
        const Files f = layOut(probe, "/p");
        editing::replaceFiles(counting, f.journal, editing::shapefileTriple(f.work, f.target));
    }
    const struct {
        const char* call;  // the first changing call that begins so
        int error;
        int number;
        const char* cause;
    } cases[] = {
        {"open /p/data/ROADS.SHP.~vln", EROFS, vb::err::PermissionDenied, "読み取り専用の場所には書き込めません"},
        {"open /p/data/ROADS.SHP.~vln", EACCES, vb::err::PermissionDenied, "アクセスが許可されていません"},
        {"write /p/data/ROADS.SHX.~vln", ENOSPC, vb::err::DiskFull, "ディスクの空き容量が足りません"},
        {"rename /p/data/ROADS.DBF.~vln", EIO, vb::err::PathFileAccess, "ディスクの読み書きでエラーが起きました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const qsizetype at = counting.trace.indexOf(QRegularExpression(QRegularExpression::escape(c.call) + ".*"));
        ASSERT_GE(at, 0);
        vb::MemoryIo io;
        const Files f = layOut(io, "/p");
        FaultIo failing(io, FaultIo::Mode::Fail, static_cast<int>(at) + 1);
        failing.failErrno = c.error;
        const auto [number, text] = failureOf(failing, f.journal, editing::shapefileTriple(f.work, f.target));
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(text, QString::fromUtf8(c.cause));
        EXPECT_EQ(contents(io, "/p/data"), expectedOld());
    }
    // A folder where a file of the set should be, and a working file that is not there.
    vb::MemoryIo io;
    Files f = layOut(io, "/p");
    io.remove("/p/data/ROADS.DBF");
    io.put("/p/data/ROADS.DBF/inside", "x");
    EXPECT_EQ(failureOf(io, f.journal, editing::shapefileTriple(f.work, f.target)).second, "ファイルではなくフォルダです");
    io.remove(f.work + ".shx");
    EXPECT_EQ(failureOf(io, f.journal, editing::shapefileTriple(f.work, f.target)),
              std::make_pair(int(vb::err::FileNotFound), QStringLiteral("ファイルまたはフォルダが見つかりません")));
}

TEST(EndEditReplace, AMissingOrEmptyWorkingFileTouchesNothing) {
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        for (bool empty : {false, true}) {
            vb::MemoryIo io;
            const Files f = layOut(io, "/p");
            if (empty) io.put(f.work + ext, {});
            else io.remove(f.work + ext);
            EXPECT_THROW(editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target)), vb::Error);
            EXPECT_EQ(contents(io, "/p/data"), expectedOld()) << ext;
            EXPECT_FALSE(io.has(f.journal));
        }
    }
}

TEST(EndEditReplace, AFileNewAtTheTargetIsTakenAwayByTheRollBack) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    for (const QString& e : kExts) ASSERT_TRUE(io.remove(io.resolve(f.target + e)));
    const CleanRun clean = countCalls(io, f);
    for (const QString& e : kExts) io.remove(io.resolve(f.target + e));
    for (int k = 1; k <= clean.commit; ++k) {
        FaultIo failing(io, FaultIo::Mode::Fail, k);
        EXPECT_THROW(editing::replaceFiles(failing, f.journal, editing::shapefileTriple(f.work, f.target)), vb::Error);
        EXPECT_TRUE(io.list("/p/data").isEmpty()) << k << ": " << io.list("/p/data").join(' ').toStdString();
    }
}

// The kill test: real shapefiles (three polygons replaced by four), the replace run in a child
// process on the disk that dies (SIGKILL) at the k-th changing call, for every k. Right after the
// kill each of the three files is there, whole, the old one or the new one (the three together can
// differ for that moment); after the recovery of the next start, or of the theme's next opening,
// the files are one whole set, the old up to the committed journal and the new after it, byte for
// byte (GDAL reads both sets with equal counts of shapes and rows), and nothing of the replace is
// left in the data folder or the program folder.
class EndEditKill : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        const QString sets = tc.root() + "/sets";
        QDir().mkpath(sets);
        ASSERT_TRUE(vtest::ogrShapefile(sets + "/old.shp", "WKT,NAME\n" + polygons(3)));
        ASSERT_TRUE(vtest::ogrShapefile(sets + "/new.shp", "WKT,NAME\n" + polygons(4)));
        shpwtest::readsClean(sets + "/old.shp", 3);
        shpwtest::readsClean(sets + "/new.shp", 4);
        for (const QString& e : kExts) {
            oldSet.push_back(bytesOf(sets + "/old" + e));
            newSet.push_back(bytesOf(sets + "/new" + e));
        }
        QDir().mkpath(data);
        layOut();
        programEntries = entries(tc.path());
    }

    static QByteArray polygons(int n) {
        QByteArray rows;
        for (int i = 0; i < n; ++i)
            rows += QStringLiteral("\"POLYGON ((%1 0,%1 1,%2 1,%2 0,%1 0))\",N%3\n").arg(i).arg(i + 1).arg(i + 1).toUtf8();
        return rows;
    }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The new set as the working copy SPTEMP/roads, the old set as the theme's ROADS.SHP, .SHX, .DBF
    // (found so by the replace), each with a second name other/roads2.* when the files have two;
    // the view without themes.
    void layOut() {
        QDir(other).removeRecursively();
        for (int i = 0; i < 3; ++i) {
            put(tc.file("SPTEMP/roads" + kExts[i]), newSet[i]);
            put(data + "/ROADS" + kExts[i].toUpper(), oldSet[i]);
        }
        if (GetParam()) {
            QDir().mkpath(other);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(::link(QFile::encodeName(data + "/ROADS" + kExts[i].toUpper()).constData(),
                                 QFile::encodeName(second(i)).constData()),
                          0);
        }
        tc.m1().ThemeCount(1) = 0;
    }
    QString second(int i) const { return other + "/roads2" + kExts[i]; }
    // The theme's file i is one file under both its names.
    ::testing::AssertionResult oneFile(int i) const {
        if (!GetParam()) return ::testing::AssertionSuccess();
        struct stat a, b;
        if (::stat(QFile::encodeName(data + "/ROADS" + kExts[i].toUpper()).constData(), &a) != 0 ||
            ::stat(QFile::encodeName(second(i)).constData(), &b) != 0)
            return ::testing::AssertionFailure() << "a name is missing";
        if (a.st_ino != b.st_ino || a.st_dev != b.st_dev) return ::testing::AssertionFailure() << "two files";
        return ::testing::AssertionSuccess();
    }
    // What the start or the opening tells of the replace that the kill cut off: which files it put
    // back, or finished.
    QString told(bool rolledBack) const {
        QStringList lines{rolledBack ? "前回の保存が途中で止まったため、保存前のファイルに戻しました："
                                     : "前回の保存が途中で止まったため、残りを片付けて保存を終えました："};
        for (const QString& e : kExts) lines << data + "/ROADS" + e.toUpper();
        return lines.join('\n');
    }
    void replace(vb::Io& io) {
        editing::replaceFiles(io, editing::journalPath(tc.path()), editing::shapefileTriple(tc.file("SPTEMP/roads"), target));
    }
    QByteArray theme(int i) { return bytesOf(data + "/ROADS" + kExts[i].toUpper()); }
    // The replace run in a process of its own, killed right before its k-th changing call.
    void killedAt(int k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FaultIo dying(tc.context().io, FaultIo::Mode::Kill, k);
            try {
                replace(dying);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }

    vtest::TestContext tc;
    QString data = tc.root() + "/data", target = data + "/roads", other = tc.root() + "/other";
    std::vector<QByteArray> oldSet, newSet;
    QStringList programEntries;
};

// A file of two names (a hard link in another folder) is written in place: right after a kill it may
// be partly written, but it is one file under both names, and the recovery gives both names one
// whole set. A journal that the kill left is told where it is settled, naming its files.
TEST_P(EndEditKill, AtEveryChangingCallNoFileIsMissingAndTheNextStartOrOpenGivesOneWholeSet) {
    const bool linked = GetParam();
    // Through the program's own Io, which keeps its journal on the list of its files.
    FaultIo counting(tc.context().io);
    replace(counting);
    const int calls = counting.calls;
    int commit = 0;
    for (int i = 0, renames = 0; i < counting.trace.size() && !commit; ++i)
        if (counting.trace[i].startsWith("rename") && counting.trace[i].endsWith("-> " + editing::journalPath(tc.path())) &&
            ++renames == 3)
            commit = i + 1;
    ASSERT_GT(commit, 0);
    // The backups are second names of the old files, not copies of them; a file of two names is
    // copied, and takes its new bytes in place.
    EXPECT_EQ(counting.trace.filter(QRegularExpression("^link .*ROADS\\.(SHP|SHX|DBF) -> ")).size(), linked ? 0 : 3);

    // The recovery that follows is, in turn, the next start's and the theme's next opening's.
    for (int k = 1; k <= calls; ++k) {
        const bool atStart = k % 2 == 1;
        SCOPED_TRACE(QStringLiteral("killed at %1 (call %2 of %3), then %4")
                         .arg(counting.trace[k - 1]).arg(k).arg(calls)
                         .arg(atStart ? "start" : "open").toStdString());
        layOut();
        ASSERT_NO_FATAL_FAILURE(killedAt(k));

        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(QFile::exists(data + "/ROADS" + kExts[i].toUpper())) << kExts[i].toStdString();
            EXPECT_TRUE(linked || theme(i) == oldSet[i] || theme(i) == newSet[i])
                << kExts[i].toStdString() << ": " << theme(i).size() << " bytes";
            EXPECT_TRUE(oneFile(i)) << kExts[i].toStdString();
        }

        // The next run knows of its files what the list says.
        tc.m1().MadeFiles.clear();
        tc.m1().MadeFilesRead = false;
        const bool journal = QFile::exists(editing::journalPath(tc.path()));
        if (journal) tc.dialogs().answerMsgBox(ui::vbOK);
        if (atStart) {
            editing::recoverPending(tc.context());
        } else {
            const themes::Insertion added = themes::Read_Layer2(tc.context(), 1, target + ".shp");
            EXPECT_TRUE(added.added()) << added.message.toStdString();
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(theme(i), k <= commit ? oldSet[i] : newSet[i]) << kExts[i].toStdString();
            EXPECT_TRUE(oneFile(i)) << kExts[i].toStdString();
        }
        EXPECT_EQ(entries(data), QStringList({"ROADS.DBF", "ROADS.SHP", "ROADS.SHX"}));
        EXPECT_EQ(entries(tc.path()), programEntries);
        EXPECT_EQ(tc.dialogs().messages(), journal ? QStringList{told(k <= commit)} : QStringList{});
        tc.dialogs().clear();
    }
}

// A kill at any changing call, then another program writes the theme anew (removes each file and
// writes it again, as a converter that overwrites does): the next start puts nothing back over that
// program's files and finishes nothing, so the theme is wholly that program's set, never a set of two
// versions. The old files the save kept stay beside it, and the start names them.
TEST_P(EndEditKill, AnotherProgramsWriteAfterAKillIsLeftAsItIs) {
    std::vector<QByteArray> otherSet;
    for (const QByteArray& bytes : newSet) otherSet.push_back(bytes + "other");
    FaultIo counting(tc.context().io);
    replace(counting);
    const int calls = counting.calls;
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE(QStringLiteral("killed at %1 (call %2 of %3)").arg(counting.trace[k - 1]).arg(k).arg(calls).toStdString());
        layOut();
        ASSERT_NO_FATAL_FAILURE(killedAt(k));
        for (int i = 0; i < 3; ++i) {
            const QString own = data + "/ROADS" + kExts[i].toUpper();
            ASSERT_TRUE(QFile::remove(own));
            put(own, otherSet[i]);
        }

        tc.m1().MadeFiles.clear();
        tc.m1().MadeFilesRead = false;
        const bool journal = QFile::exists(editing::journalPath(tc.path()));
        if (journal) tc.dialogs().answerMsgBox(ui::vbOK);
        editing::recoverPending(tc.context());
        QStringList kept;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(theme(i), otherSet[i]) << kExts[i].toStdString();
            const QString backup = data + "/ROADS" + kExts[i].toUpper() + ".~vlb";
            if (!QFile::exists(backup)) continue;
            kept << backup;
            EXPECT_EQ(bytesOf(backup), oldSet[i]) << kExts[i].toStdString();
        }
        EXPECT_EQ(entries(data).size(), 3 + kept.size()) << entries(data).join(' ').toStdString();
        EXPECT_EQ(entries(tc.path()), programEntries);
        if (journal) {
            QStringList lines{"前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、ファイルはそのままにしました："};
            for (const QString& e : kExts) lines << data + "/ROADS" + e.toUpper();
            if (!kept.isEmpty()) lines << "保存前のファイルは次の名前で残してあります：" << kept;
            EXPECT_EQ(tc.dialogs().messages(), QStringList{lines.join('\n')});
        } else {
            EXPECT_TRUE(tc.dialogs().messages().isEmpty());
        }
        tc.dialogs().clear();
        for (const QString& backup : kept) QFile::remove(backup);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EndEditKill, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OfTwoNames" : "OfOneName"; });

// A journal that cannot be read (not ours, or cut short) is never guessed from: it is left alone by
// the recovery, and the next replace sets it aside, byte for byte, under a name nothing reads again,
// names it, and goes on.
TEST(EndEditReplace, AJournalThatCannotBeReadIsSetAsideAndTheReplaceGoesOn) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    const QByteArray cut = "VelmsLt:ENDEDIT.JNL\nready\nF 1 0 0 0 0 0 0 0 0 0 0 0 0 %2Fp%2Fdata%2FROADS.SHP\n";  // no end line
    io.put(f.journal, cut);
    EXPECT_FALSE(editing::recoverReplace(io, f.journal));
    EXPECT_TRUE(io.has(f.journal));

    const std::vector<editing::UnfinishedSave> told =
        editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target));
    EXPECT_EQ(contents(io, "/p/data"), expectedNew());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].readable);
    EXPECT_EQ(told[0].journal, "/p/ENDEDIT1.BAD");
    EXPECT_EQ(io.get("/p/ENDEDIT1.BAD"), cut);
    EXPECT_FALSE(io.has(f.journal));
    EXPECT_EQ(editing::unfinishedText(told[0]),
              "前回の保存の記録が読めません：/p/ENDEDIT1.BAD\nその保存のファイルを確かめてください");
    // Nothing reads it again: the next replace goes on without a word.
    EXPECT_FALSE(editing::recoverAll(io, f.journal));
    EXPECT_TRUE(editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target)).empty());
    EXPECT_EQ(io.get("/p/ENDEDIT1.BAD"), cut);
}

// A journal whose files' folder is away (a medium not mounted) waits for a later start; the saves of
// other files go on meanwhile, and the first of them tells which save is unfinished and where. A save
// of a file it names is refused with the same account, before anything is written. Once the folder
// is back, the recovery settles it.
TEST(EndEditReplace, AJournalWhoseFolderIsNotThereWaitsAndOtherSavesGoOn) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    // The save's files as a kill left them on the medium: the new ones in place, the old ones kept
    // beside them; then the medium is taken away.
    std::vector<vtest::JournalFile> files;
    for (const QString name : {"roads.shp", "roads.dbf"}) {
        io.put("/medium/" + name, "new " + name.toUtf8());
        io.put("/medium/" + name + ".~vlb", "old " + name.toUtf8());
        files.push_back({"/medium/" + name, io.stat("/medium/" + name + ".~vlb").version, io.stat("/medium/" + name).version});
    }
    const QByteArray journal = vtest::journalText("ready", files);
    io.put(f.journal, journal);
    io.addFolder("/away");
    for (const QString& name : io.list("/medium")) ASSERT_TRUE(io.rename("/medium/" + name, "/away/" + name));
    EXPECT_FALSE(editing::recoverAll(io, f.journal));
    EXPECT_EQ(io.get(f.journal), journal);

    std::vector<editing::UnfinishedSave> told =
        editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target));
    EXPECT_EQ(contents(io, "/p/data"), expectedNew());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].readable);
    EXPECT_EQ(told[0].journal, "/p/ENDEDIT1.JNL");
    EXPECT_EQ(told[0].targets, (QStringList{"/medium/roads.shp", "/medium/roads.dbf"}));
    const QString account = editing::unfinishedText(told[0]);
    EXPECT_EQ(account, "前回の保存が終わっていません：\n/medium/roads.shp\n/medium/roads.dbf\n"
                       "保存先が使えるようになった時に片付けます（記録：/p/ENDEDIT1.JNL）");
    EXPECT_EQ(io.get("/p/ENDEDIT1.JNL"), journal);
    EXPECT_FALSE(io.has(f.journal));

    // Told once: the next save of other files goes on without a word.
    told = editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target));
    EXPECT_TRUE(told.empty());

    // A save of the unfinished files is refused, and says why.
    const std::map<QString, QByteArray> before = contents(io, "/p");
    EXPECT_EQ(failureOf(io, f.journal, editing::shapefileTriple(f.work, "/medium/roads")).second, account);
    EXPECT_EQ(contents(io, "/p"), before);

    // Settled once the folder is back: the backups go back over the targets.
    for (const QString& name : io.list("/away")) ASSERT_TRUE(io.rename("/away/" + name, "/medium/" + name));
    EXPECT_TRUE(editing::recoverAll(io, f.journal));
    EXPECT_EQ(io.get("/medium/roads.shp"), "old roads.shp");
    EXPECT_EQ(io.get("/medium/roads.dbf"), "old roads.dbf");
    EXPECT_FALSE(io.has("/p/ENDEDIT1.JNL"));
    EXPECT_EQ(io.list("/medium").size(), 2);
}

// A replace that fails after setting an earlier one aside tells of both: its own cause, then the
// unfinished save, so the user learns of it whatever became of this one.
TEST(EndEditReplace, AFailureAfterSettingAJournalAsideTellsOfItToo) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    io.put(f.journal, vtest::journalText("ready", {{"/medium/roads.shp", {}, {}}}));
    io.remove(f.work + ".shx");
    EXPECT_EQ(failureOf(io, f.journal, editing::shapefileTriple(f.work, f.target)),
              std::make_pair(int(vb::err::FileNotFound),
                             "ファイルまたはフォルダが見つかりません\n" +
                                 editing::unfinishedText({"/p/ENDEDIT1.JNL", {"/medium/roads.shp"}, true})));
    EXPECT_EQ(contents(io, "/p/data"), expectedOld());
    EXPECT_TRUE(io.has("/p/ENDEDIT1.JNL"));
}

// A file of the user's under the journal's name beside the program, without the journal's mark (here
// the text of a journal of an earlier format that would put a backup back over the file it names, or
// other text): a start does not read it, and a save neither reads, writes over nor removes it; the
// save keeps its journal under the first set-aside name meanwhile, and goes on. A file of the user's
// under a name of the journal's temporary files stays too.
TEST(EndEditJournal, AUsersFileUnderTheJournalsNameIsNotTheProgramsJournal) {
    for (const bool journalText : {true, false}) {
        SCOPED_TRACE(journalText ? "a journal's text" : "other text");
        vtest::TestContext tc;
        vb::Io& io = tc.context().io;
        const Files f = layOut(vb::Io::disk(), tc.root());
        const QString victim = tc.root() + "/data/victim.txt";
        vb::writeFileAtomic(victim, "now", vb::Io::disk());
        vb::writeFileAtomic(victim + ".~vlb", "before", vb::Io::disk());
        const QByteArray users = journalText ? "VELMS ENDEDIT 1\nbegin\nF 1 " + victim.toUtf8().toPercentEncoding() + "\nend\n"
                                             : QByteArray("the user's notes\n");
        vb::writeFileAtomic(tc.file("ENDEDIT.JNL"), users, vb::Io::disk());
        vb::writeFileAtomic(tc.file(".ENDEDIT.JNL.notes.tmp"), "the user's notes\n", vb::Io::disk());
        const QStringList programEntries = QDir(tc.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        EXPECT_FALSE(editing::recoverPending(tc.context()));
        EXPECT_TRUE(editing::replaceFiles(io, editing::journalPath(tc.path()), editing::shapefileTriple(f.work, f.target)).empty());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(vb::readFile(f.target + kExts[i].toUpper(), 1 << 20, io), vb::readFile(f.work + kExts[i], 1 << 20, io));
        EXPECT_EQ(tc.readFile("ENDEDIT.JNL"), users);
        EXPECT_EQ(vb::readFile(victim, 100, io), QByteArray("now"));
        EXPECT_EQ(QDir(tc.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), programEntries);
    }
}

// The journal of a save that a kill cut off is the program's by its mark, whatever the list of the
// program's files holds (here none could be written: SPTEMP is gone): the exit leaves it, and the next
// start settles it.
TEST(EndEditJournal, TheProgramsJournalOutlivesTheExitForTheNextStart) {
    vtest::TestContext tc;
    const Files f = layOut(vb::Io::disk(), tc.root());
    ASSERT_TRUE(QDir(tc.file("SPTEMP")).removeRecursively());
    const QString shp = vb::resolvePath(f.target + ".shp");
    const QByteArray old = *vb::readFile(shp, 1 << 20);
    const vb::Io::Stat::Version before = vb::Io::disk().stat(shp).version;
    ASSERT_TRUE(QFile::copy(shp, shp + ".~vlb"));
    vb::writeFileAtomic(shp, "new", vb::Io::disk());
    // Written as the save writes it, through the program's Io.
    vb::writeOwnFileAtomic(editing::journalPath(tc.path()),
                           vtest::journalText("ready", {{shp, before, vb::Io::disk().stat(shp).version}}), tc.context().io);
    EXPECT_FALSE(tc.exists("SPTEMP/MADE.LST"));
    core::Main_Unload_Files(tc.context());
    EXPECT_TRUE(tc.exists("ENDEDIT.JNL"));

    tc.m1().MadeFiles.clear();
    tc.m1().MadeFilesRead = false;
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::recoverPending(tc.context()));
    EXPECT_EQ(vb::readFile(shp, 1 << 20), old);
    EXPECT_FALSE(QFile::exists(shp + ".~vlb"));
    EXPECT_FALSE(tc.exists("ENDEDIT.JNL"));
}

TEST(EndEditReplace, ChosenBase) {
    const struct {
        const char *chosen, *ext, *base;
    } cases[] = {
        {"/d/roads.shp", ".shp", "/d/roads"},   {"/d/roads.SHP", ".shp", "/d/roads"},
        {"/d/roads", ".shp", "/d/roads"},       {"/d/a.b.shp", ".shp", "/d/a.b"},
        {"/d/a.b", ".shp", "/d/a.b"},           {"/d/x.dbf", ".dbf", "/d/x"},
        {"/d/x.shp", ".dbf", "/d/x.shp"},       {"/d/.shp", ".shp", "/d/.shp"},
    };
    for (const auto& c : cases) EXPECT_EQ(editing::chosenBase(c.chosen, c.ext), QString(c.base)) << c.chosen;
}

// A file of two names (its second name a hard link in another folder) stays one file through a
// replace: both names read the new bytes after it, and nothing of the replace is left beside either.
TEST(EndEditReplace, AFileOfTwoNamesStaysOneFile) {
    QTemporaryDir dir;
    const Files f = layOut(vb::Io::disk(), dir.path());
    const QString first = dir.path() + "/data/ROADS", other = dir.path() + "/other";
    QDir().mkpath(other);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::link(QFile::encodeName(first + kExts[i].toUpper()).constData(),
                         QFile::encodeName(other + "/roads2" + kExts[i]).constData()),
                  0);
    editing::replaceFiles(vb::Io::disk(), f.journal, editing::shapefileTriple(f.work, f.target));
    std::map<QString, QByteArray> second;
    for (const auto& [name, bytes] : contents(vb::Io::disk(), other)) second["ROADS" + name.mid(name.lastIndexOf('.')).toUpper()] = bytes;
    EXPECT_EQ(contents(vb::Io::disk(), dir.path() + "/data"), expectedNew());
    EXPECT_EQ(second, expectedNew());
    for (int i = 0; i < 3; ++i) {
        struct stat a, b;
        ASSERT_EQ(::stat(QFile::encodeName(first + kExts[i].toUpper()).constData(), &a), 0);
        ASSERT_EQ(::stat(QFile::encodeName(other + "/roads2" + kExts[i]).constData(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino) << kExts[i].toStdString();
    }
    EXPECT_FALSE(QFile::exists(f.journal));
}

// A save onto a file of two names, the other of which is a file of another set (<root>/b/pts2.*)
// that the save does not write whole, is refused before anything is written, naming that other name
// where it lies in a folder looked in (the theme's, or the target's own), else told by the counts of
// names of the set's files; a set whose files are each one file with the saved set's is saved under
// both names. Before, the file was written in place, and the other set held it beside its old files.
TEST(EndEditReplace, AFileOfTwoNamesInAnotherSetNotSavedWholeIsRefused) {
    const struct {
        const char* what;
        const char* other;  // b/pts2.shp, .shx, .dbf: l a second name of a/pts's file, c a file of its own, - none
        const char* target;  // the base saved onto
        bool tableOnly;      // the .dbf alone saved (a table edit's save)
        QStringList lookIn;  // folders looked in besides the targets'
        const char* extra;   // another name of a/pts.shp that is no file of a set
        const char* refusedAt;  // the target refused, "" when saved
        const char* otherName;  // the other name it names, "" when not found
    } cases[] = {
        {"b/pts2.shp a name of a/pts.shp, saved as b/pts2", "l--", "b/pts2", false, {"a"}, "", "b/pts2.shp", "a/pts.shp"},
        {"the same, a/ not looked in", "l--", "b/pts2", false, {}, "", "b/pts2.shp", ""},
        {"a/pts saved, its .shp a name of b/pts2.shp", "lcc", "a/pts", false, {"b"}, "", "a/pts.shp", "b/pts2.shp"},
        {"the same, b/ not looked in", "lcc", "a/pts", false, {}, "", "a/pts.shp", ""},
        {"a/pts.dbf alone saved, a name of b/pts2.dbf", "ccl", "a/pts", true, {"b"}, "", "a/pts.dbf", "b/pts2.dbf"},
        {"each file linked to b/pts2's, b/ looked in", "lll", "a/pts", false, {"b"}, "", "", ""},
        {"each file linked to b/pts2's, b/ not looked in", "lll", "a/pts", false, {}, "", "", ""},
        {"each file linked, saved onto b/pts2", "lll", "b/pts2", false, {"a"}, "", "", ""},
        {"each file linked, the .dbf alone saved", "lll", "a/pts", true, {"b"}, "", "", ""},
        {"files of one name each, b/pts2 a copy", "ccc", "a/pts", false, {"b"}, "", "", ""},
        {"a second name beside it that is no file of a set", "---", "a/pts", false, {}, "a/pts.shp.bak", "", ""},
    };
    const QStringList exts{".shp", ".shx", ".dbf"};
    auto oldBytes = [](int i) { return QByteArray(200 + 11 * i, char('a' + i)); };
    auto newBytes = [](int i) { return QByteArray(300 + 37 * i, char('n' + i)); };
    auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = QDir(dir.path()).canonicalPath(), journal = root + "/ENDEDIT.JNL";
        for (const char* sub : {"/a", "/b", "/SPTEMP"}) QDir().mkpath(root + sub);
        for (int i = 0; i < 3; ++i) {
            vb::writeFileAtomic(root + "/SPTEMP/pts" + exts[i], newBytes(i));
            vb::writeFileAtomic(root + "/a/pts" + exts[i], oldBytes(i));
            const QString other = root + "/b/pts2" + exts[i];
            if (c.other[i] == 'c') vb::writeFileAtomic(other, oldBytes(i));
            if (c.other[i] == 'l')
                ASSERT_EQ(::link(QFile::encodeName(root + "/a/pts" + exts[i]).constData(), QFile::encodeName(other).constData()), 0);
        }
        if (*c.extra)
            ASSERT_EQ(::link(QFile::encodeName(root + "/a/pts.shp").constData(), QFile::encodeName(root + "/" + c.extra).constData()), 0);
        std::vector<editing::ReplaceFile> files = editing::shapefileTriple(root + "/SPTEMP/pts", root + "/" + c.target);
        if (c.tableOnly) files.erase(files.begin(), files.begin() + 2);
        QStringList lookIn;
        for (const QString& folder : c.lookIn) lookIn << root + "/" + folder;
        const auto before = std::make_pair(contents(vb::Io::disk(), root + "/a"), contents(vb::Io::disk(), root + "/b"));

        if (*c.refusedAt) {
            int number = 0;
            QString text;
            try {
                editing::replaceFiles(vb::Io::disk(), journal, files, lookIn);
                ADD_FAILURE() << "saved";
            } catch (const vb::Error& e) {
                number = e.Number();
                text = e.Description();
            }
            EXPECT_EQ(number, vb::err::PathFileAccess);
            const QString target = root + "/" + c.refusedAt;
            EXPECT_EQ(text, *c.otherName ? editing::splitSetText(target, root + "/" + c.otherName)
                                         : editing::unseenNameText(target));
            if (*c.otherName) EXPECT_TRUE(text.startsWith(target + " は " + root + "/" + c.otherName + " の別名")) << text.toStdString();
            // Nothing written, nothing made.
            EXPECT_EQ(std::make_pair(contents(vb::Io::disk(), root + "/a"), contents(vb::Io::disk(), root + "/b")), before);
            EXPECT_FALSE(QFile::exists(journal));
            continue;
        }
        editing::replaceFiles(vb::Io::disk(), journal, files, lookIn);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(exts[i].toStdString());
            const bool written = !c.tableOnly || i == 2;
            const QString own = root + "/a/pts" + exts[i], other = root + "/b/pts2" + exts[i];
            const QString target = root + "/" + c.target + exts[i];
            EXPECT_EQ(vb::readFile(target, 1 << 20).value_or("?"), written ? newBytes(i) : oldBytes(i));
            if (c.other[i] == 'l') {
                EXPECT_EQ(inode(own), inode(other));
                EXPECT_EQ(vb::readFile(own, 1 << 20), vb::readFile(other, 1 << 20));
            }
            if (c.other[i] == 'c') EXPECT_EQ(vb::readFile(other, 1 << 20).value_or("?"), oldBytes(i));
        }
        if (*c.extra) EXPECT_EQ(inode(root + "/" + c.extra), inode(root + "/a/pts.shp"));
        EXPECT_FALSE(QFile::exists(journal));
    }
}

// A chosen name that is a symbolic link leading nowhere (its file gone, also one in the program's
// SPTEMP) or round in a loop is told, naming it, and stays a link; nothing is written, there or where
// it points.
TEST(EndEditReplace, ALinkThatLeadsNowhereIsToldNotReplaced) {
    QTemporaryDir dir;
    const Files f = layOut(vb::Io::disk(), dir.path());
    const QString chosen = dir.path() + "/chosen";
    QDir().mkpath(chosen);
    const struct {
        const char* what;
        QString leadsTo;  // where chosen/x.shp leads
        const char* cause;
    } cases[] = {
        {"a file gone", dir.path() + "/gone/x.shp", "シンボリックリンクのリンク先がありません"},
        {"a file gone from SPTEMP", f.root + "/SPTEMP/x.shp", "シンボリックリンクのリンク先がありません"},
        {"a loop", chosen + "/y.shp", "シンボリックリンクが循環しています"},
    };
    ASSERT_TRUE(QFile::link(chosen + "/x.shp", chosen + "/y.shp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(chosen + "/x.shp");
        ASSERT_TRUE(QFile::link(c.leadsTo, chosen + "/x.shp"));
        const auto [number, text] = failureOf(vb::Io::disk(), f.journal, editing::shapefileTriple(f.work, chosen + "/x"));
        EXPECT_EQ(text, chosen + "/x.shp：" + c.cause);
        EXPECT_TRUE(QFileInfo(chosen + "/x.shp").isSymLink());
        EXPECT_EQ(QFileInfo(chosen + "/x.shp").symLinkTarget(), c.leadsTo);
        EXPECT_FALSE(QFileInfo::exists(c.leadsTo));
        EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"x.shp", "y.shp"}));
        EXPECT_FALSE(QFile::exists(f.journal));
    }
}

// A save that a kill cut off is settled at the next start, and the start says so: which files it
// put back as they were before the save (cut off before its new files were all in place), or
// finished (after), and that for every journal it settled. Where another program wrote one of its
// files since, the start neither puts back nor finishes anything: the files stay as that program
// left them, the old ones kept beside them stay, and the start says which files and where the old
// ones are. A journal whose files are not what it names (a forged one) acts the same.
TEST(EndEditRecovery, ASaveCutOffIsSettledAtStartAndTold) {
    const struct {
        const char* what;
        const char* stage;
        const char* rewritten;  // the file another program wrote since the kill
        QByteArray shp, dbf;    // what the files hold after the start
        bool kept;              // the old files stay beside them
    } cases[] = {
        {"cut off before the commit", "ready", nullptr, "old", "old", false},
        {"cut off after the commit", "commit", nullptr, "new", "new", false},
        {"the table written since, before the commit", "ready", ".dbf", "new", "other", true},
        {"the shapes written since, after the commit", "commit", ".shp", "other", "new", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vb::MemoryIo io;
        vtest::TestContext tc(io);
        const QString data = tc.root() + "/data";
        std::vector<vtest::JournalFile> files;
        for (const char* ext : {".shp", ".dbf"}) {
            io.put(data + "/roads" + ext, "new");
            io.put(data + "/roads" + ext + ".~vlb", "old");
            files.push_back({data + "/roads" + ext, io.stat(data + "/roads" + ext + ".~vlb").version,
                             io.stat(data + "/roads" + ext).version});
        }
        // Written as the save writes it, through the program's Io.
        vb::writeOwnFileAtomic(editing::journalPath(tc.path()), vtest::journalText(c.stage, files), tc.context().io);
        if (c.rewritten) io.put(data + "/roads" + c.rewritten, "other");
        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_TRUE(editing::recoverPending(tc.context()));
        const QString told =
            c.rewritten ? "前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、"
                          "ファイルはそのままにしました：\n" +
                              data + "/roads" + c.rewritten + "\n保存前のファイルは次の名前で残してあります：\n" + data +
                              "/roads.shp.~vlb\n" + data + "/roads.dbf.~vlb"
            : QString(c.stage) == "ready"
                ? "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n" + data + "/roads.shp\n" + data + "/roads.dbf"
                : "前回の保存が途中で止まったため、残りを片付けて保存を終えました：\n" + data + "/roads.shp\n" + data +
                      "/roads.dbf";
        EXPECT_EQ(tc.dialogs().messages(), QStringList{told});
        EXPECT_EQ(io.get(data + "/roads.shp"), c.shp);
        EXPECT_EQ(io.get(data + "/roads.dbf"), c.dbf);
        for (const char* ext : {".shp", ".dbf"})
            EXPECT_EQ(io.has(data + "/roads" + ext + ".~vlb"), c.kept) << ext;
        EXPECT_FALSE(io.has(editing::journalPath(tc.path())));
        // Settled once: the next start says nothing.
        EXPECT_FALSE(editing::recoverPending(tc.context()));
        EXPECT_EQ(tc.dialogs().messages().size(), 1);
        // The old files kept are the user's now: a save of the set does not remove them, and says so.
        if (c.kept) {
            const auto [number, text] = failureOf(io, editing::journalPath(tc.path()),
                                                  {{data + "/roads.dbf", data + "/roads.dbf"}, {data + "/roads.shp", data + "/roads.shp"}});
            EXPECT_EQ(text, "前回の保存の前のファイルが残っています：" + data +
                                "/roads.dbf.~vlb\n別の名前に移すか削除してから保存してください");
            EXPECT_EQ(io.get(data + "/roads.dbf.~vlb"), "old");
        }
    }
}

}  // namespace
