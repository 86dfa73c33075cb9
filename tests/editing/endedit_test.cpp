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
#include <QThread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "core/cleanup.h"
#include "editing/endedit.h"
#include "editing/linkedsets.h"
#include "editing/save/agreed.h"
#include "editing/save/judge.h"
#include "editing/save/settle.h"
#include "endedit_faultio.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/ogrcheck.h"
#include "support/context.h"
#include "support/journal.h"
#include "support/ogrshape.h"
#include "support/remount.h"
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
        editing::replaceFiles(io, journal, files, {}, editing::Agreed{});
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
// The changing call of a traced replace that commits it: the third rename onto the save's record
// beside the set (<base>.~vlj), which it writes before the program's journal at each stage.
int commitCall(const FaultIo& counting, const QString& = {}) {
    for (int i = 0, renames = 0; i < counting.trace.size(); ++i)
        if (counting.trace[i].startsWith("rename") && counting.trace[i].endsWith(".~vlj") && ++renames == 3) return i + 1;
    return 0;
}
CleanRun countCalls(vb::Io& base, const Files& f, bool links = true, int64_t names = 0) {
    FaultIo counting(base);
    counting.links = links;
    counting.names = names;
    editing::replaceFiles(counting, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
    return {counting.calls, commitCall(counting, f.journal)};
}

TEST(EndEditReplace, ReplacesAllThreeAndLeavesNothingBehind) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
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
                editing::replaceFiles(failing, f.journal, editing::shapefileTriple(f.work, f.target), {},
                                      editing::Agreed{});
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
        editing::replaceFiles(counting, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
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
            EXPECT_THROW(
                editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{}),
                vb::Error);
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
        EXPECT_THROW(editing::replaceFiles(failing, f.journal, editing::shapefileTriple(f.work, f.target), {},
                                           editing::Agreed{}),
                     vb::Error);
        EXPECT_TRUE(io.list("/p/data").isEmpty()) << k << ": " << io.list("/p/data").join(' ').toStdString();
    }
}

// A disk that fills while the save writes: wherever the space runs out, part-way through a copy
// (the first part of a table beside the set) or a record, the failure leaves the set as it was and
// nothing of the save's beside it, and once there is room the next save goes through.
TEST(EndEditReplace, ASaveCutOffForLackOfSpaceLeavesNothingOfItsOwn) {
    int64_t room = 0;
    for (bool saved = false; !saved; room += 61) {
        SCOPED_TRACE(room);
        ASSERT_LT(room, 1 << 20);
        vb::MemoryIo io;
        const Files f = layOut(io, "/p");
        io.failWritesAfter(room);
        try {
            editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
            saved = true;
        } catch (const vb::Error&) {
            EXPECT_EQ(contents(io, "/p/data"), expectedOld());
            EXPECT_FALSE(io.has(f.journal));
            io.failWritesAfter(-1);
            editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
        }
        EXPECT_EQ(contents(io, "/p/data"), expectedNew());
    }
    // The copies themselves were cut off on the way, not the records alone.
    EXPECT_GT(room, 1000);
}

// The kill test: real shapefiles (three polygons replaced by four), the replace run in a child
// process on the disk that dies (SIGKILL) at the k-th changing call, for every k. Right after the
// kill each of the three files is there, whole, the old one or the new one (the three together can
// differ for that moment); after the recovery of the next start, or of the theme's next opening,
// the files are one whole set, the old up to the committed journal and the new after it, byte for
// byte (GDAL reads both sets with equal counts of shapes and rows), and nothing of the replace is
// left in the data folder or the program folder.
// Run on files of one name and of two (a hard link in another folder), each settled on the disk as
// the save left it, or after the medium was mounted again.
class EndEditKill : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    bool linked() const { return std::get<0>(GetParam()); }
    bool remounted() const { return std::get<1>(GetParam()); }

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
        if (linked()) {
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
        if (!linked()) return ::testing::AssertionSuccess();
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
        editing::replaceFiles(io, editing::journalPath(tc.path()),
                              editing::shapefileTriple(tc.file("SPTEMP/roads"), target), {}, editing::Agreed{});
    }
    // The recovery of the next start, or of the theme's next opening, and what it told; after a
    // remount, the recovery of the files as the medium numbers them now.
    QStringList recover(bool atStart = true) {
        // The next run knows of its files what the list says.
        tc.m1().MadeFiles.clear();
        tc.m1().MadeFilesRead = false;
        const QString journal = editing::journalPath(tc.path());
        if (remounted()) {
            vtest::RemountIo remount(tc.context().io);
            QStringList said;
            for (const editing::SettledSave& save : editing::settleAll(remount, journal)) said << editing::settledText(save);
            return said;
        }
        if (QFile::exists(journal)) tc.dialogs().answerMsgBox(ui::vbOK);
        if (atStart) {
            editing::recoverPending(tc.context());
        } else {
            const themes::Insertion added = themes::Read_Layer2(tc.context(), 1, target + ".shp");
            EXPECT_TRUE(added.added()) << added.message.toStdString();
        }
        const QStringList said = tc.dialogs().messages();
        tc.dialogs().clear();
        return said;
    }
    bool journalLeft() const { return QFile::exists(editing::journalPath(tc.path())); }
    QByteArray theme(int i) { return bytesOf(data + "/ROADS" + kExts[i].toUpper()); }
    // The replace run in a process of its own, killed right before its k-th changing call.
    void killedAt(int k) {
        ASSERT_TRUE(edittest::killedAt(tc.context().io, k, [&](vb::Io& io) { replace(io); }));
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
    const bool linked = this->linked();
    // Through the program's own Io, which keeps its journal on the list of its files.
    FaultIo counting(tc.context().io);
    replace(counting);
    const int calls = counting.calls;
    const int commit = commitCall(counting, editing::journalPath(tc.path()));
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

        const bool journal = journalLeft();
        const QStringList said = recover(atStart);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(theme(i), k <= commit ? oldSet[i] : newSet[i]) << kExts[i].toStdString();
            EXPECT_TRUE(oneFile(i)) << kExts[i].toStdString();
        }
        EXPECT_EQ(entries(data), QStringList({"ROADS.DBF", "ROADS.SHP", "ROADS.SHX"}));
        EXPECT_EQ(entries(tc.path()), programEntries);
        EXPECT_EQ(said, journal ? QStringList{told(k <= commit)} : QStringList{});
    }
}

// A kill at any changing call, then another program writes files of the theme: all three anew
// (removes each file and writes it again, as a converter that overwrites does), or the table alone, or
// the index alone, in place (as a table editor does). The next start never writes over that program's
// files: cut off before its commit, every other file that holds the save's new bytes gets its old
// bytes back around them; committed, the save's files stay. The old files kept beside another's file
// stay, and the start names them. Each file of the set is whole: the old, the new or the other's.
TEST_P(EndEditKill, AnotherProgramsWriteAfterAKillStaysAndTheSaveIsUndoneAroundIt) {
    const struct {
        const char* what;
        std::vector<int> written;  // the files another program writes
        bool anew;                 // removed and written again, else written in place
    } cases[] = {{"all three anew", {0, 1, 2}, true}, {"the .dbf alone", {2}, false}, {"the .shx alone", {1}, false}};
    std::vector<QByteArray> otherSet;
    for (const QByteArray& bytes : newSet) otherSet.push_back(bytes + "other");
    FaultIo counting(tc.context().io);
    replace(counting);
    const int calls = counting.calls;
    const int commit = commitCall(counting, editing::journalPath(tc.path()));
    for (const auto& c : cases) {
        for (int k = 1; k <= calls; ++k) {
            SCOPED_TRACE(QStringLiteral("%1, killed at %2 (call %3 of %4)")
                             .arg(c.what).arg(counting.trace[k - 1]).arg(k).arg(calls).toStdString());
            layOut();
            ASSERT_NO_FATAL_FAILURE(killedAt(k));
            QStringList changed, restored;
            for (int i = 0; i < 3; ++i) {
                const QString own = data + "/ROADS" + kExts[i].toUpper();
                if (std::find(c.written.begin(), c.written.end(), i) == c.written.end()) {
                    restored << own;
                    continue;
                }
                changed << own;
                if (c.anew) ASSERT_TRUE(QFile::remove(own));
                put(own, otherSet[i]);
            }

            const bool journal = journalLeft();
            const QStringList said = recover();
            QStringList kept;
            for (int i = 0; i < 3; ++i) {
                const bool written = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
                EXPECT_EQ(theme(i), written ? otherSet[i] : k <= commit ? oldSet[i] : newSet[i]) << kExts[i].toStdString();
                const QString backup = data + "/ROADS" + kExts[i].toUpper() + ".~vlb";
                if (!QFile::exists(backup)) continue;
                kept << backup;
                EXPECT_TRUE(written) << kExts[i].toStdString();
                EXPECT_EQ(bytesOf(backup), oldSet[i]) << kExts[i].toStdString();
            }
            EXPECT_EQ(entries(data).size(), 3 + kept.size()) << entries(data).join(' ').toStdString();
            EXPECT_EQ(entries(tc.path()), programEntries);
            if (!journal) {
                EXPECT_TRUE(said.isEmpty());
            } else if (k > commit) {
                EXPECT_EQ(said, QStringList{told(false)});
            } else {
                QStringList lines{"前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、ファイルはそのままにしました："};
                lines << changed;
                if (!restored.isEmpty()) lines << "ほかのファイルは保存前に戻しました：" << restored;
                if (!kept.isEmpty()) lines << "保存前のファイルは次の名前で残してあります：" << kept;
                EXPECT_EQ(said, QStringList{lines.join('\n')});
            }
            for (const QString& backup : kept) QFile::remove(backup);
        }
    }
}

// A kill at any changing call, then the user tidies the data folder of what looks like stray files
// (the backups, *.~vlb): the next start makes the set whole all the same, from the save's own bytes:
// back where every old file is still there, forward where each new one is whole.
TEST_P(EndEditKill, TheBackupsRemovedAfterAKillTheStartStillGivesOneWholeSet) {
    FaultIo counting(tc.context().io);
    replace(counting);
    const int calls = counting.calls;
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE(QStringLiteral("killed at %1 (call %2 of %3)").arg(counting.trace[k - 1]).arg(k).arg(calls).toStdString());
        layOut();
        ASSERT_NO_FATAL_FAILURE(killedAt(k));
        for (const QString& name : entries(data))
            if (name.endsWith(".~vlb")) ASSERT_TRUE(QFile::remove(data + "/" + name));
        const bool journal = journalLeft();
        const QStringList said = recover();
        const bool old = theme(0) == oldSet[0];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(theme(i), old ? oldSet[i] : newSet[i]) << kExts[i].toStdString();
            EXPECT_TRUE(oneFile(i)) << kExts[i].toStdString();
        }
        EXPECT_EQ(entries(data), QStringList({"ROADS.DBF", "ROADS.SHP", "ROADS.SHX"}));
        EXPECT_EQ(entries(tc.path()), programEntries);
        EXPECT_EQ(said, journal ? QStringList{told(old)} : QStringList{});
    }
}

// Another run of the program (another program folder) while the save is held right before each of
// its changing calls and folder syncs in turn: it opens the theme, saves its own edit onto it, and
// starts with a journal of its own that names the set (a save of its that a crash cut off once its
// files were all in place). While the save holds the set, none of these touches a file of the data
// folder, and each says that another run is saving the files (the opening and the start) or refuses
// (the save). Where the save does not hold the set (its journal being written before it takes it, or
// dropped after), the opening and the start find nothing of it. Every time the save ends whole as its
// edit, with nothing beside.
TEST_P(EndEditKill, AnotherRunLeavesASaveThatIsRunningAlone) {
    if (remounted()) GTEST_SKIP() << "two runs on the disk as it is";
    QTemporaryDir otherRun;
    const QString journal = otherRun.filePath("ENDEDIT.JNL"), work = otherRun.filePath("work"), shp = target + ".shp";
    std::vector<vtest::JournalFile> itsSave;
    for (int i = 0; i < 3; ++i) {
        put(work + kExts[i], oldSet[i]);
        itsSave.push_back({data + "/ROADS" + kExts[i].toUpper(), QByteArray("before"), oldSet[i]});
    }
    const QByteArray itsJournal = vtest::journalText("commit", itsSave, QByteArray(32, 'c'));
    const auto noWait = std::chrono::milliseconds(0);
    const auto folder = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& name : entries(data)) out[name] = bytesOf(data + "/" + name);
        return out;
    };
    int held = 0;
    for (int k = 1;; ++k) {
        layOut();
        put(journal, itsJournal);
        FaultIo io(tc.context().io);
        int at = 0;
        io.before = [&](const QString& what) {
            if (++at != k) return;
            SCOPED_TRACE(("the save held at " + what).toStdString());
            // Whether the save holds its set now (a hold taken, and let go at once, where it does not).
            const bool holds = vb::Io::disk().hold(data + "/ROADS.~vlk") == nullptr;
            held += holds;
            const std::map<QString, QByteArray> before = folder();
            const std::vector<editing::SettledSave> opened = editing::settleAll(vb::Io::disk(), journal, shp, noWait);
            const std::vector<editing::SettledSave> started = editing::settleAll(vb::Io::disk(), journal, {}, noWait);
            if (!holds) return;
            QString refused;
            try {
                editing::replaceFiles(vb::Io::disk(), journal, editing::shapefileTriple(work, target), {},
                                      editing::Agreed{}, noWait);
            } catch (const vb::Error& e) {
                refused = e.Description();
            }
            EXPECT_EQ(folder(), before);
            const auto saving = [&](const std::vector<editing::SettledSave>& found) {
                return !found.empty() && std::all_of(found.begin(), found.end(), [](const editing::SettledSave& s) {
                    return s.saving && !s.settled();
                });
            };
            EXPECT_TRUE(saving(opened));
            EXPECT_TRUE(saving(started));
            EXPECT_TRUE(refused.startsWith("別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：\n" + data))
                << refused.toStdString();
        };
        replace(io);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(theme(i), newSet[i]) << "held at call " << k << ": " << kExts[i].toStdString();
            EXPECT_TRUE(oneFile(i)) << kExts[i].toStdString();
        }
        EXPECT_EQ(entries(data), QStringList({"ROADS.DBF", "ROADS.SHP", "ROADS.SHX"})) << "held at call " << k;
        EXPECT_EQ(entries(tc.path()), programEntries) << "held at call " << k;
        if (at < k) break;
    }
    EXPECT_GT(held, 10);
}

INSTANTIATE_TEST_SUITE_P(Files, EndEditKill, ::testing::Combine(::testing::Bool(), ::testing::Bool()), [](const auto& info) {
    return std::string(std::get<0>(info.param) ? "OfTwoNames" : "OfOneName") + (std::get<1>(info.param) ? "Remounted" : "");
});

// A journal that cannot be read (of an earlier format, or cut short) is never guessed from: the
// start sets it aside, byte for byte, under a name nothing reads again, and tells where it lies; the
// next replace goes on without a word.
TEST(EndEditReplace, AJournalThatCannotBeReadIsToldAtTheStartAndSetAside) {
    const QByteArray cuts[] = {
        "VelmsLt:ENDEDIT.JNL\nready\nF 1 0 0 0 0 0 0 0 0 0 0 0 0 %2Fp%2Fdata%2FROADS.SHP\nend\n",  // an earlier format
        "VelmsLt:ENDEDIT.JNL\nready\nB 1 3 " + QByteArray(64, 'a') + " 4 " + QByteArray(64, 'b') + " %2Fp%2Fa\n",  // no end
        "VelmsLt:ENDEDIT.JNL\nready\nB 1 x " + QByteArray(64, 'a') + " 4 " + QByteArray(64, 'b') + " %2Fp%2Fa\nend\n",
        "VelmsLt:ENDEDIT.JNL\nready\nB 1 3 " + QByteArray(63, 'a') + " 4 " + QByteArray(64, 'b') + " %2Fp%2Fa\nend\n",
        "VelmsLt:ENDEDIT.JNL\nhalfway\nB 1 3 " + QByteArray(64, 'a') + " 4 " + QByteArray(64, 'b') + " %2Fp%2Fa\nend\n",
    };
    for (const QByteArray& cut : cuts) {
        SCOPED_TRACE(cut.toStdString());
        vb::MemoryIo io;
        vtest::TestContext tc(io);
        const Files f = layOut(io, tc.root());
        io.put(editing::journalPath(tc.path()), cut);
        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(editing::recoverPending(tc.context()));
        const QString aside = tc.path() + "/ENDEDIT1.BAD";
        EXPECT_EQ(tc.dialogs().messages(),
                  QStringList{"前回の保存の記録が読めないため、その保存を片付けられませんでした：" + aside +
                              "\nその保存のファイルを確かめてください"});
        EXPECT_EQ(io.get(aside), cut);
        EXPECT_FALSE(io.has(editing::journalPath(tc.path())));
        // Nothing reads it again: the next start and the next replace go on without a word.
        EXPECT_FALSE(editing::recoverPending(tc.context()));
        EXPECT_EQ(tc.dialogs().messages().size(), 1);
        EXPECT_TRUE(editing::replaceFiles(io, editing::journalPath(tc.path()),
                                          editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{})
                        .empty());
        EXPECT_EQ(contents(io, tc.root() + "/data"), expectedNew());
        EXPECT_EQ(io.get(aside), cut);
    }
}

// What the user is told of a save that waits: its files, why, and where its record lies.
QString waitText(const QStringList& targets, const QString& cause, const QString& journal) {
    return "前回の保存が終わっていません：\n" + targets.join('\n') + '\n' + cause + "\n保存先が使えるようになった時に片付けます（記録：" +
           journal + "）\n保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます";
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
        files.push_back({"/medium/" + name, "old " + name.toUtf8(), "new " + name.toUtf8()});
    }
    const QByteArray journal = vtest::journalText("ready", files);
    io.put(f.journal, journal);
    io.addFolder("/away");
    for (const QString& name : io.list("/medium")) ASSERT_TRUE(io.rename("/medium/" + name, "/away/" + name));
    EXPECT_FALSE(editing::recoverAll(io, f.journal));
    EXPECT_EQ(io.get(f.journal), journal);

    std::vector<editing::SettledSave> told =
        editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
    EXPECT_EQ(contents(io, "/p/data"), expectedNew());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].readable);
    EXPECT_EQ(told[0].journal, "/p/ENDEDIT1.JNL");
    EXPECT_EQ(told[0].targets, (QStringList{"/medium/roads.shp", "/medium/roads.dbf"}));
    const QString account = editing::settledText(told[0]);
    EXPECT_EQ(account, waitText({"/medium/roads.shp", "/medium/roads.dbf"}, "フォルダが見つかりません：/medium", "/p/ENDEDIT1.JNL"));
    EXPECT_EQ(io.get("/p/ENDEDIT1.JNL"), journal);
    EXPECT_FALSE(io.has(f.journal));

    // Told once: the next save of other files goes on without a word.
    told = editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
    EXPECT_TRUE(told.empty());

    // A save of the unfinished files, out of reach, is refused before anything is written, and says why.
    const std::map<QString, QByteArray> before = contents(io, "/p");
    EXPECT_EQ(failureOf(io, f.journal, editing::shapefileTriple(f.work, "/medium/roads")),
              std::make_pair(int(vb::err::PathNotFound),
                             QString("次のファイルに届きません：\n/medium/roads.shp\n/medium/roads.shx\n/medium/roads.dbf\n"
                                     "フォルダが見つかりません：/medium")));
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
                                 waitText({"/medium/roads.shp"}, "フォルダが見つかりません：/medium", "/p/ENDEDIT1.JNL")));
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
        EXPECT_TRUE(editing::replaceFiles(io, editing::journalPath(tc.path()),
                                          editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{})
                        .empty());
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
    ASSERT_TRUE(QFile::copy(shp, shp + ".~vlb"));
    vb::writeFileAtomic(shp, "new", vb::Io::disk());
    // Written as the save writes it, through the program's Io.
    vb::writeOwnFileAtomic(editing::journalPath(tc.path()),
                           vtest::journalText("ready", {{shp, old, QByteArray("new")}}), tc.context().io);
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
    editing::replaceFiles(vb::Io::disk(), f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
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
                editing::replaceFiles(vb::Io::disk(), journal, files, lookIn, editing::Agreed{});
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
        editing::replaceFiles(vb::Io::disk(), journal, files, lookIn, editing::Agreed{});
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

// The start's decision for a cut-off save, from the journal's stage and what each file holds now:
// a row for each state of a file and each way.
TEST(EndEditRecovery, TheStartsDecisionFromTheStatesOfTheFiles) {
    using editing::Holds;
    using editing::SaveStage;
    using editing::SettleWay;
    using F = editing::SaveFileState;
    constexpr Holds O = Holds::Old, N = Holds::New, P = Holds::PartNew, A = Holds::Another, X = Holds::Nothing,
                    U = Holds::Unreadable;
    const struct {
        const char* what;
        SaveStage stage;
        std::vector<F> files;  // {target, new file beside it, backup}
        SettleWay way;
    } cases[] = {
        {"begin: no target touched", SaveStage::Begin, {{O, X, X}, {O, X, X}}, SettleWay::Back},
        {"begin: another's table", SaveStage::Begin, {{O, X, X}, {A, X, X}}, SettleWay::BackAroundAnother},
        {"ready: the new files beside the old ones", SaveStage::Ready, {{O, N, X}, {O, N, O}}, SettleWay::Back},
        {"ready: one new in place, its old kept", SaveStage::Ready, {{N, X, O}, {O, N, X}}, SettleWay::Back},
        {"ready: written in place in part, its old kept", SaveStage::Ready, {{P, N, O}, {O, N, X}}, SettleWay::Back},
        {"ready: a target missing, its old kept", SaveStage::Ready, {{X, N, O}, {O, N, X}}, SettleWay::Back},
        {"ready: a file new at the target, in place", SaveStage::Ready, {{N, X, X, false}, {O, N, X}}, SettleWay::Back},
        {"ready: the old kept gone, every new file whole", SaveStage::Ready, {{N, X, X}, {O, N, X}}, SettleWay::Forward},
        {"ready: in part, its old kept gone", SaveStage::Ready, {{P, N, X}, {O, N, X}}, SettleWay::Forward},
        {"ready: a file the save did not change", SaveStage::Ready, {{N, X, X}, {O, X, X, true, true}}, SettleWay::Forward},
        {"ready: neither the old nor the new whole", SaveStage::Ready, {{N, X, X}, {O, X, X}}, SettleWay::LeaveAndTell},
        {"ready: another's table, the new shapes' old kept", SaveStage::Ready, {{N, X, O}, {A, N, O}},
         SettleWay::BackAroundAnother},
        {"ready: another's table, the shapes still old", SaveStage::Ready, {{O, N, X}, {A, N, X}}, SettleWay::BackAroundAnother},
        {"ready: another's table, the new shapes' old gone", SaveStage::Ready, {{N, X, X}, {A, N, O}}, SettleWay::LeaveAndTell},
        {"commit: every new file in place", SaveStage::Commit, {{N, X, O}, {N, X, O}}, SettleWay::Forward},
        {"commit: another's file since", SaveStage::Commit, {{A, X, O}, {N, X, O}}, SettleWay::Forward},
        {"a target that cannot be read", SaveStage::Ready, {{U, N, X}, {O, N, X}}, SettleWay::WaitAndTell},
        {"a backup that cannot be read", SaveStage::Commit, {{N, X, U}, {N, X, O}}, SettleWay::WaitAndTell},
        {"ready: another's table, a target missing with its old gone", SaveStage::Ready, {{X, N, X}, {A, N, O}},
         SettleWay::LeaveAndTell},
        {"ready: going back in place cut off, its old kept", SaveStage::Ready, {{Holds::PartOld, N, O}, {O, N, X}},
         SettleWay::Back},
        {"ready: a target missing from a folder that holds the others", SaveStage::Ready, {{X, X, X}, {N, X, O}},
         SettleWay::LeaveAndTell},
    };
    for (const auto& c : cases) EXPECT_EQ(editing::decideSettle(c.stage, c.files), c.way) << c.what;
    // A set none of whose files is found under any of its names (a medium away leaves its mount point
    // empty) is out of reach at every stage, and waits; with the save's record beside them, the
    // folder is there and the files are gone.
    const struct {
        SaveStage stage;
        SettleWay beside;
    } none[] = {{SaveStage::Begin, SettleWay::Back}, {SaveStage::Ready, SettleWay::LeaveAndTell}, {SaveStage::Commit, SettleWay::Forward}};
    for (const auto& c : none) {
        const std::vector<F> files{{X, X, X}, {X, X, X}};
        EXPECT_EQ(editing::decideSettle(c.stage, files), SettleWay::WaitAndTell) << int(c.stage);
        EXPECT_EQ(editing::decideSettle(c.stage, files, true), c.beside) << int(c.stage);
        F copyLeft{X, X, X};
        copyLeft.copy = Holds::PartOld;
        EXPECT_NE(editing::decideSettle(c.stage, {copyLeft, {X, X, X}}), SettleWay::WaitAndTell) << int(c.stage);
        EXPECT_EQ(editing::decideSettle(c.stage, {{X, X, X}, {X, X, U}}, true), SettleWay::WaitAndTell) << int(c.stage);
    }
}

// A save that a kill cut off is settled at the next start by what its files' bytes are, and the
// start says which way: back to the files before the save, forward to the save's, back around a file
// another program wrote since (which stays, with the old bytes kept beside it), or, where neither the
// old files nor the new ones are whole, left as it is with each file's bytes told and every file left
// named. Files kept beside a set refuse its next save, naming them all.
TEST(EndEditRecovery, ASaveCutOffIsSettledAtStartAndTold) {
    const struct {
        const char* what;
        const char* stage;
        // For .shp and .dbf: what lies at the target, under the backup's name and under the new file's
        // name: o the old bytes, n the new, x another program's (of the old file's size), - nothing.
        const char *shp, *dbf;
        QByteArray shpAfter, dbfAfter;
        QString told;  // %1: the data folder
    } cases[] = {
        {"cut off before the commit", "ready", "no-", "o-n", "old", "old",
         "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n%1/roads.shp\n%1/roads.dbf"},
        {"cut off after the commit", "commit", "no-", "no-", "new!", "new!",
         "前回の保存が途中で止まったため、残りを片付けて保存を終えました：\n%1/roads.shp\n%1/roads.dbf"},
        {"cut off while the new files were written, another's file under a new file's name", "begin", "o--", "o-x", "old", "old",
         "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n%1/roads.shp\n%1/roads.dbf\n"
         "次のファイルは保存のものではないため、そのままにしました：\n%1/roads.dbf.~vln"},
        {"committed, the user's own files under the save's names", "commit", "nxx", "no-", "new!", "new!",
         "前回の保存が途中で止まったため、残りを片付けて保存を終えました：\n%1/roads.shp\n%1/roads.dbf\n"
         "次のファイルは保存のものではないため、そのままにしました：\n%1/roads.shp.~vln\n%1/roads.shp.~vlb"},
        {"before the commit, the user's own files under the save's names", "ready", "oxx", "o-n", "old", "old",
         "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n%1/roads.shp\n%1/roads.dbf\n"
         "次のファイルは保存のものではないため、そのままにしました：\n%1/roads.shp.~vln\n%1/roads.shp.~vlb"},
        {"the table written since, before the commit", "ready", "no-", "xo-", "old", "oth",
         "前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、ファイルはそのままにしました：\n"
         "%1/roads.dbf\nほかのファイルは保存前に戻しました：\n%1/roads.shp\n保存前のファイルは次の名前で残してあります：\n"
         "%1/roads.dbf.~vlb"},
        {"the shapes written since, after the commit", "commit", "xo-", "no-", "oth", "new!",
         "前回の保存が途中で止まったため、残りを片付けて保存を終えました：\n%1/roads.shp\n%1/roads.dbf"},
        {"the backups removed by the user", "ready", "n--", "o-n", "new!", "new!",
         "前回の保存が途中で止まったため、残りを片付けて保存を終えました：\n%1/roads.shp\n%1/roads.dbf"},
        {"neither the old nor the new files whole", "ready", "n--", "o--", "new!", "old",
         "前回の保存が途中で止まりましたが、保存前のファイルも保存のファイルも揃わないため、ファイルはそのままにしました：\n"
         "%1/roads.shp：途中で止まった保存のファイル\n%1/roads.dbf：保存前のファイル"},
        {"another's table, the new shapes' old gone", "ready", "n--", "xon", "new!", "oth",
         "前回の保存が途中で止まりましたが、保存前のファイルも保存のファイルも揃わないため、ファイルはそのままにしました：\n"
         "%1/roads.shp：途中で止まった保存のファイル\n%1/roads.dbf：別のプログラムが書き換えたファイル\n"
         "次のファイルを残してあります：\n%1/roads.dbf.~vln（途中で止まった保存のファイル）\n"
         "%1/roads.dbf.~vlb（保存前のファイル）"},
    };
    const auto bytes = [](char c) { return c == 'o' ? QByteArray("old") : c == 'n' ? QByteArray("new!") : QByteArray("oth"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vb::MemoryIo io;
        vtest::TestContext tc(io);
        const QString data = tc.root() + "/data";
        io.addFolder(data);
        std::vector<vtest::JournalFile> files;
        for (const auto& [ext, layout] : {std::pair{".shp", c.shp}, std::pair{".dbf", c.dbf}}) {
            const QString target = data + "/roads" + ext;
            for (const auto& [path, what] : {std::pair{target, layout[0]}, std::pair{target + ".~vlb", layout[1]},
                                             std::pair{target + ".~vln", layout[2]}})
                if (what != '-') io.put(path, bytes(what));
            files.push_back({target, QByteArray("old"), QByteArray("new!")});
        }
        // Written as the save writes it, through the program's Io.
        vb::writeOwnFileAtomic(editing::journalPath(tc.path()), vtest::journalText(c.stage, files), tc.context().io);
        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_TRUE(editing::recoverPending(tc.context()));
        EXPECT_EQ(tc.dialogs().messages(), QStringList{c.told.arg(data)});
        EXPECT_EQ(io.get(data + "/roads.shp"), c.shpAfter);
        EXPECT_EQ(io.get(data + "/roads.dbf"), c.dbfAfter);
        EXPECT_FALSE(io.has(editing::journalPath(tc.path())));
        // Settled once: the next start says nothing.
        EXPECT_FALSE(editing::recoverPending(tc.context()));
        EXPECT_EQ(tc.dialogs().messages().size(), 1);
        // What the start left beside the targets it named; those files are the user's now: a save of
        // the set neither removes nor writes over them, and names them all.
        QStringList left, old, fresh;
        for (const QString& path : io.paths())
            if (path.startsWith(data + "/") && (path.endsWith(".~vlb") || path.endsWith(".~vln"))) {
                left << path;
                (path.endsWith(".~vlb") ? old : fresh) << path;
                EXPECT_TRUE(c.told.arg(data).contains(path)) << path.toStdString();
            }
        if (left.isEmpty()) continue;
        const std::map<QString, QByteArray> before = contents(io, data);
        const auto [number, text] = failureOf(io, editing::journalPath(tc.path()),
                                              {{data + "/roads.dbf", data + "/roads.dbf"}, {data + "/roads.shp", data + "/roads.shp"}});
        QStringList lines;
        if (!old.isEmpty()) lines << "前回の保存の前のファイルが残っています：" << old;
        if (!fresh.isEmpty()) lines << "前回の保存のファイルが残っています：" << fresh;
        lines << "別の名前に移すか削除してから保存してください";
        EXPECT_EQ(text, lines.join('\n'));
        EXPECT_EQ(contents(io, data), before);
    }
}

// An Io on which nothing can be changed, as on a folder made read-only or a medium locked.
class ReadOnlyIo : public vb::ForwardingIo {
public:
    using ForwardingIo::ForwardingIo;
    bool readOnly = true;
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        if (readOnly && QByteArray(mode) != "rb") return refuse<std::unique_ptr<vb::IoFile>>();
        return inner_.open(path, mode);
    }
    bool remove(const QString& path) override { return readOnly ? refuse<bool>() : inner_.remove(path); }
    bool rename(const QString& from, const QString& to) override { return readOnly ? refuse<bool>() : inner_.rename(from, to); }
    bool link(const QString& a, const QString& b) override { return readOnly ? refuse<bool>() : inner_.link(a, b); }

private:
    template <typename T>
    T refuse() {
        errno = EROFS;
        return T{};
    }
};

// A settle that needs no step (the files already back), on a medium now read-only (a write-protect
// switch): its record cannot go, so it waits, told with the cause, at every start, never told as
// done while nothing is done; once the medium can be written, the next start ends it.
TEST(EndEditRecovery, ASettleWhoseRecordCannotGoWaits) {
    vb::MemoryIo memory;
    ReadOnlyIo io(memory);
    vtest::TestContext tc(io);
    const QString data = tc.root() + "/data", journal = editing::journalPath(tc.path());
    memory.addFolder(data);
    std::vector<vtest::JournalFile> files;
    QStringList targets;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        targets << data + "/roads" + QLatin1String(ext);
        memory.put(targets.last(), "old");
        files.push_back({targets.last(), QByteArray("old"), QByteArray("new!")});
    }
    memory.put(journal, vtest::journalText("ready", files, QByteArray(32, 'f')));
    const QString waits = "前回の保存が終わっていません：\n" + targets.join('\n') +
                          "\n読み取り専用の場所には書き込めません\n保存先が使えるようになった時に片付けます（記録：" + journal +
                          "）\n保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます";
    for (int start = 0; start < 2; ++start) {
        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(editing::recoverPending(tc.context()));
    }
    EXPECT_EQ(tc.dialogs().messages(), (QStringList{waits, waits}));
    EXPECT_TRUE(memory.has(journal));
    io.readOnly = false;
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::recoverPending(tc.context()));
    EXPECT_EQ(tc.dialogs().messages().last(), "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n" + targets.join('\n'));
    EXPECT_FALSE(memory.has(journal));
}

// A cut-off save whose files cannot be written now (their folder read-only) waits, and the user is
// told at the start, with the system's cause, and again whenever a theme of its files is opened (not
// at the opening of another theme); nothing is moved. Once the folder can be written, the next start
// settles it.
TEST(EndEditRecovery, ASaveThatCannotBeSettledNowIsToldAndWaits) {
    vb::MemoryIo memory;
    ReadOnlyIo io(memory);
    vtest::TestContext tc(io);
    const QString data = tc.root() + "/data";
    memory.addFolder(data);
    std::vector<vtest::JournalFile> files;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        memory.put(data + "/roads" + QLatin1String(ext), "new!");
        memory.put(data + "/roads" + QLatin1String(ext) + ".~vlb", "old");
        files.push_back({data + "/roads" + QLatin1String(ext), QByteArray("old"), QByteArray("new!")});
    }
    memory.put(editing::journalPath(tc.path()), vtest::journalText("ready", files));
    const std::map<QString, QByteArray> before = contents(memory, data);
    const QString waits = waitText({data + "/roads.shp", data + "/roads.shx", data + "/roads.dbf"},
                                   "読み取り専用の場所には書き込めません", editing::journalPath(tc.path()));

    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(editing::recoverPending(tc.context()));
    EXPECT_EQ(tc.dialogs().messages(), QStringList{waits});
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(editing::recoverPending(tc.context(), data + "/ROADS.SHP"));
    EXPECT_FALSE(editing::recoverPending(tc.context(), data + "/rivers.shp"));
    EXPECT_EQ(tc.dialogs().messages(), (QStringList{waits, waits}));
    EXPECT_EQ(contents(memory, data), before);
    EXPECT_TRUE(memory.has(editing::journalPath(tc.path())));

    io.readOnly = false;
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::recoverPending(tc.context()));
    EXPECT_EQ(tc.dialogs().messages().last(),
              "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n" + data + "/roads.shp\n" + data + "/roads.shx\n" +
                  data + "/roads.dbf");
    for (const char* ext : {".shp", ".shx", ".dbf"}) EXPECT_EQ(memory.get(data + "/roads" + QLatin1String(ext)), "old");
    EXPECT_FALSE(memory.has(editing::journalPath(tc.path())));
}

}  // namespace

namespace {

// The names in a folder, hidden ones too.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The replace of the theme at data/ROADS.* killed right before the changing call that `at` picks from
// a clean run's trace.
void killSave(vtest::TestContext& tc, const Files& f, const std::function<bool(const QString&)>& at) {
    const QString journal = editing::journalPath(tc.path());
    FaultIo counting(tc.context().io);
    editing::replaceFiles(counting, journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
    const auto call = std::find_if(counting.trace.begin(), counting.trace.end(), at);
    ASSERT_NE(call, counting.trace.end());
    layOut(vb::Io::disk(), tc.root());
    ASSERT_TRUE(edittest::killedAt(tc.context().io, int(call - counting.trace.begin()) + 1, [&](vb::Io& io) {
        editing::replaceFiles(io, journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
    }));
}

}  // namespace

// A save cut off on a medium, which is then pulled: its mount point stays, an empty folder. The start
// does not take the files for gone: it waits, keeps its journal and tells why, as it does at each
// opening of the theme. The medium back at its place, the next start settles the save; mounted at
// another place instead, the theme's opening there settles it from the record that lies beside the
// set, and the start no longer waits for it at the old place. Cut off before the save was committed
// (the .shp in place, the .shx not yet) the set goes back; after it (the new files all in place, the
// old ones not yet removed), forward. Either way one whole set, nothing left beside it.
TEST(EndEditAway, ASaveCutOffOnAMediumAwayWaitsAndIsSettledWhereverTheSetIsNextOpened) {
    const struct {
        const char* what;
        std::function<bool(const QString&)> at;
        bool back;
    } kills[] = {
        {"the .shp in place, the .shx not yet", [](const QString& c) { return c.startsWith("rename") && c.contains("ROADS.SHX.~vln ->"); }, true},
        {"the save's first removal", [](const QString& c) { return c.startsWith("remove"); }, false},
    };
    for (const auto& kill : kills) {
        for (const bool samePlace : {true, false}) {
            SCOPED_TRACE(std::string(kill.what) + (samePlace ? ", back at its place" : ", mounted elsewhere"));
            vtest::TestContext tc;
            const Files f = layOut(vb::Io::disk(), tc.root());
            const std::map<QString, QByteArray> oldSet = contents(vb::Io::disk(), tc.root() + "/data");
            std::map<QString, QByteArray> newSet;
            for (int i = 0; i < 3; ++i) newSet["ROADS" + kExts[i].toUpper()] = *vb::readFile(f.work + kExts[i], 1 << 20);
            ASSERT_NO_FATAL_FAILURE(killSave(tc, f, kill.at));
            const QString data = tc.root() + "/data", stick = tc.root() + "/stick", journal = editing::journalPath(tc.path());
            ASSERT_TRUE(QDir().rename(data, stick));
            ASSERT_TRUE(QDir().mkdir(data));
            const std::map<QString, QByteArray> onStick = contents(vb::Io::disk(), stick);

            const QStringList targets{data + "/ROADS.SHP", data + "/ROADS.SHX", data + "/ROADS.DBF"};
            const QString waits =
                waitText(targets, "どのファイルも見つかりません（媒体が外されているか、ネットワークの場所がつながっていません）", journal);
            tc.dialogs().answerMsgBox(ui::vbOK);
            EXPECT_FALSE(editing::recoverPending(tc.context()));
            tc.dialogs().answerMsgBox(ui::vbOK);
            EXPECT_FALSE(editing::recoverPending(tc.context(), data + "/roads.shp"));
            EXPECT_EQ(tc.dialogs().messages(), (QStringList{waits, waits}));
            tc.dialogs().clear();
            EXPECT_TRUE(QFile::exists(journal));
            EXPECT_EQ(contents(vb::Io::disk(), stick), onStick);
            EXPECT_TRUE(namesIn(data).isEmpty());

            QString place = data;
            if (samePlace) {
                ASSERT_TRUE(QDir().rmdir(data));
                ASSERT_TRUE(QDir().rename(stick, data));
                tc.dialogs().answerMsgBox(ui::vbOK);
                EXPECT_TRUE(editing::recoverPending(tc.context()));
            } else {
                place = tc.root() + "/media/user/STICK";
                ASSERT_TRUE(QDir().mkpath(tc.root() + "/media/user"));
                ASSERT_TRUE(QDir().rename(stick, place));
                tc.dialogs().answerMsgBox(ui::vbOK);
                EXPECT_TRUE(editing::recoverPending(tc.context(), place + "/roads.shp"));
            }
            QStringList told{kill.back ? "前回の保存が途中で止まったため、保存前のファイルに戻しました："
                                       : "前回の保存が途中で止まったため、残りを片付けて保存を終えました："};
            for (const QString& e : kExts) told << place + "/ROADS" + e.toUpper();
            EXPECT_EQ(tc.dialogs().messages(), QStringList{told.join('\n')});
            EXPECT_EQ(contents(vb::Io::disk(), place), kill.back ? oldSet : newSet);
            EXPECT_FALSE(QFile::exists(journal));
            // Settled once: the next start says nothing, wherever the medium is now.
            tc.dialogs().clear();
            EXPECT_FALSE(editing::recoverPending(tc.context()));
            EXPECT_TRUE(tc.dialogs().messages().isEmpty());
        }
    }
}

// A save makes its renames last: before either of its records (the journal beside the program, the
// record beside the set) takes its next stage, every name the save made, renamed or removed since is
// synced in its folder, and the record's own folder is synced right after it is written; at the end,
// nothing the save changed is left unsynced. Where the file system has no second names, and for a
// file of two names written in place, the same.
TEST(EndEditReplace, EveryFolderASaveChangedIsSyncedBeforeItsRecordMovesOn) {
    const struct {
        bool links;
        int64_t names;
    } modes[] = {{true, 0}, {false, 0}, {true, 2}};
    for (const auto [links, names] : modes) {
        SCOPED_TRACE(QStringLiteral("links %1, names %2").arg(links).arg(names).toStdString());
        QTemporaryDir dir;
        const Files f = layOut(vb::Io::disk(), dir.path());
        FaultIo recording(vb::Io::disk());
        recording.links = links;
        recording.names = names;
        editing::replaceFiles(recording, f.journal, editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
        std::map<QString, QStringList> unsynced;  // folder: the names changed in it since its last sync
        const auto changed = [&](const QString& path) { unsynced[vb::folderOf(path)] << path; };
        int stages = 0;
        QString mustSync;
        for (const QString& call : recording.order) {
            SCOPED_TRACE(call.toStdString());
            if (!mustSync.isEmpty()) {
                EXPECT_EQ(call, "sync " + mustSync) << "a record's folder not synced right after it was written";
                mustSync.clear();
            }
            const qsizetype space = call.indexOf(' ');
            const QString verb = call.left(space), rest = call.mid(space + 1);
            if (verb == "sync") {
                unsynced.erase(rest);
            } else if (verb == "open" || verb == "remove") {
                changed(rest);
            } else if (verb == "rename" || verb == "link") {
                const QString from = rest.section(" -> ", 0, 0), to = rest.section(" -> ", 1);
                if (verb == "rename") changed(from);
                const bool record = to == f.journal || to.endsWith(".~vlj");
                if (record) {
                    ++stages;
                    for (const auto& [folder, inFolder] : unsynced)
                        for (const QString& name : inFolder)
                            EXPECT_TRUE(name == from) << name.toStdString() << " not synced before " << to.toStdString();
                    mustSync = vb::folderOf(to);
                }
                changed(to);
            }
        }
        EXPECT_EQ(stages, 6);
        EXPECT_TRUE(unsynced.empty()) << unsynced.begin()->second.join(' ').toStdString();
    }
}

// A save that waits (its folder read-only at the start) is settled inside the next save of another
// theme once the folder can be written: that save gives it back to be told, as a start tells it. A
// file of two names whose old bytes a settle was copying back into it when it was cut off holds
// their first part: the next settle knows it as such and copies them again.
TEST(EndEditRecovery, ASettleInsideALaterSaveIsToldAndACopyBackCutOffIsDoneAgain) {
    vb::MemoryIo memory;
    ReadOnlyIo io(memory);
    vtest::TestContext tc(io);
    const QString data = tc.root() + "/data";
    memory.addFolder(data);
    std::vector<vtest::JournalFile> files;
    for (const char* ext : {".shp", ".dbf"}) {
        const QString target = data + "/roads" + QLatin1String(ext);
        memory.put(target, "ol");  // the first part of the old bytes, copied back in place
        memory.put(target + ".~vlb", "old");
        memory.put(target + ".~vln", "new!");
        files.push_back({target, QByteArray("old"), QByteArray("new!"), '2'});
    }
    memory.put(editing::journalPath(tc.path()), vtest::journalText("ready", files));
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(editing::recoverPending(tc.context()));
    ASSERT_EQ(tc.dialogs().messages().size(), 1);

    io.readOnly = false;
    const Files f = layOut(memory, tc.root() + "/other");
    const std::vector<editing::SettledSave> found = editing::replaceFiles(
        io, editing::journalPath(tc.path()), editing::shapefileTriple(f.work, f.target), {}, editing::Agreed{});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(editing::settledText(found[0]),
              "前回の保存が途中で止まったため、保存前のファイルに戻しました：\n" + data + "/roads.shp\n" + data + "/roads.dbf");
    EXPECT_EQ(contents(memory, data), (std::map<QString, QByteArray>{{"roads.dbf", "old"}, {"roads.shp", "old"}}));
    EXPECT_EQ(contents(memory, tc.root() + "/other/data"), expectedNew());
}

// Files of more MiB than the save hashes at once (each MiB on a thread of its own, as many at once as
// the machine runs): a save killed while it wrote the new .shp beside its target leaves that file's
// first MiBs, which the start knows as the save's by their digests and removes; a file of that size
// under the same name whose bytes are not the save's is named and stays. Killed with the .shp in place
// and the .shx not yet, the new .shp and its old bytes kept beside it are each known whole, and the set
// goes back.
TEST(EndEditKill, FilesOfManyMiBAreKnownByTheirBytes) {
    const qsizetype mib = 1 << 20, big = (QThread::idealThreadCount() + 2) * mib + 12345;
    const auto bytes = [](qsizetype n, uint seed) {
        QByteArray b(n, '\0');
        for (qsizetype i = 0; i < n; ++i) b[i] = char((uint(i) * 2654435761u + seed) >> 13);
        return b;
    };
    const QByteArray oldShp = bytes(big - 3 * mib - 7, 1), newShp = bytes(big, 2), other = bytes(4 * mib, 3);
    const struct {
        const char* what;
        const char* call;  // the call killed, of a clean run's trace (%1: the data folder)
        int nth;           // which of those calls
        bool othersBytes;  // the file beside the .shp replaced by the user's after the kill
    } cases[] = {
        {"the new .shp cut off after 4 MiB", "write %1/roads.shp.~vln", 5, false},
        {"the user's file of 4 MiB beside", "write %1/roads.shp.~vln", 5, true},
        {"the .shp in place, the .shx not yet", "rename %1/roads.shx.~vln -> %1/roads.shx", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TestContext tc;
        const QString work = tc.root() + "/SPTEMP/roads", data = tc.root() + "/data", journal = editing::journalPath(tc.path());
        const auto layOutBig = [&] {
            QDir(data).removeRecursively();
            QDir().mkpath(data);
            QDir().mkpath(tc.root() + "/SPTEMP");
            for (const auto& [path, content] : {std::pair{work + ".shp", newShp}, {work + ".shx", bytes(300, 4)},
                                                {work + ".dbf", bytes(500, 5)}, {data + "/roads.shp", oldShp},
                                                {data + "/roads.shx", bytes(200, 6)}, {data + "/roads.dbf", bytes(400, 7)}})
                vb::writeFileAtomic(path, content);
        };
        const auto filesIn = [&] {
            std::map<QString, QByteArray> out;
            for (const QString& name : namesIn(data)) out[name] = vb::readFile(data + "/" + name, 64 * mib).value_or("?");
            return out;
        };
        const auto save = [&](vb::Io& io) {
            editing::replaceFiles(io, journal, editing::shapefileTriple(work, data + "/roads"), {}, editing::Agreed{});
        };
        layOutBig();
        const std::map<QString, QByteArray> oldSet = filesIn();
        FaultIo counting(vb::Io::disk());
        save(counting);
        const QString call = QString::fromUtf8(c.call).replace("%1", data);
        int at = 0;
        for (int i = 0, seen = 0; i < counting.trace.size() && !at; ++i)
            if (counting.trace[i] == call && ++seen == c.nth) at = i + 1;
        ASSERT_GT(at, 0);
        layOutBig();
        ASSERT_TRUE(edittest::killedAt(vb::Io::disk(), at, save));
        if (c.othersBytes) vb::writeFileAtomic(data + "/roads.shp.~vln", other);
        else if (c.nth == 5) EXPECT_EQ(QFileInfo(data + "/roads.shp.~vln").size(), 4 * mib);

        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_TRUE(editing::recoverPending(tc.context()));
        QStringList told{"前回の保存が途中で止まったため、保存前のファイルに戻しました："};
        for (const char* ext : {".shp", ".shx", ".dbf"}) told << data + "/roads" + ext;
        if (c.othersBytes) told << "次のファイルは保存のものではないため、そのままにしました：" << data + "/roads.shp.~vln";
        EXPECT_EQ(tc.dialogs().messages(), QStringList{told.join('\n')});
        std::map<QString, QByteArray> expected = oldSet;
        if (c.othersBytes) expected["roads.shp.~vln"] = other;
        EXPECT_EQ(filesIn(), expected);
        EXPECT_FALSE(QFile::exists(journal));
    }
    // The same states laid out by hand under a record whose digests are made apart from the program's
    // (support/journal.h): the program knows files of many MiB by the digests as defined, of this
    // version's records (with a save id) and of the earlier version's (none: digests of the whole
    // content, no MiB's).
    const struct {
        const char* stage;
        bool earlier;                     // a record of the earlier version
        QByteArray target, beside, kept;  // the .shp, its new file beside it, its old bytes kept
    } laid[] = {
        {"begin", false, oldShp, newShp.left(4 * mib), {}},
        {"ready", false, newShp, {}, oldShp},
        {"ready", true, newShp, {}, oldShp},
        {"begin", true, oldShp, newShp, {}},
    };
    for (const auto& c : laid) {
        SCOPED_TRACE(std::string(c.stage) + (c.earlier ? ", the earlier version's record" : ""));
        vb::MemoryIo io;
        vtest::TestContext tc(io);
        const QString data = tc.root() + "/data", shp = data + "/roads.shp";
        io.addFolder(data);
        for (const auto& [path, content] : {std::pair{shp, c.target}, {shp + ".~vln", c.beside}, {shp + ".~vlb", c.kept}})
            if (!content.isNull()) io.put(path, content);
        io.put(editing::journalPath(tc.path()),
               vtest::journalText(c.stage, {{shp, oldShp, newShp}}, c.earlier ? QByteArray() : QByteArray(32, 'a')));
        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_TRUE(editing::recoverPending(tc.context()));
        EXPECT_EQ(tc.dialogs().messages(), QStringList{"前回の保存が途中で止まったため、保存前のファイルに戻しました：\n" + shp});
        EXPECT_EQ(io.get(shp), oldShp);
        EXPECT_FALSE(io.has(shp + ".~vln"));
        EXPECT_FALSE(io.has(shp + ".~vlb"));
    }
}
