// Saving an edit back replaces a shapefile's three files as one step: a failure at any changing
// call leaves the old files byte for byte, a process killed at any changing call leaves them so
// after the recovery of the next start (or, killed once the new files are all in place, the new
// ones, whole), and nothing of the replace is left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "editing/endedit.h"
#include "endedit_faultio.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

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

// The number of changing calls of a clean replace, and the call that writes the committed journal.
struct CleanRun {
    int calls = 0;
    int commit = 0;
};
CleanRun countCalls(vb::Io& base, const Files& f) {
    FaultIo counting(base);
    editing::replaceFiles(counting, f.journal, editing::shapefileTriple(f.work, f.target));
    CleanRun r{counting.calls, 0};
    int journalRenames = 0;
    for (int i = 0; i < counting.trace.size(); ++i)
        if (counting.trace[i].startsWith("rename") && counting.trace[i].endsWith("-> " + f.journal) &&
            ++journalRenames == 2)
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
    vb::MemoryIo probe;
    const CleanRun clean = countCalls(probe, layOut(probe, "/p"));
    ASSERT_GT(clean.calls, 10);
    ASSERT_GT(clean.commit, 0);
    for (int k = 1; k <= clean.calls; ++k) {
        SCOPED_TRACE(k);
        vb::MemoryIo io;
        const Files f = layOut(io, "/p");
        FaultIo failing(io, FaultIo::Mode::Fail, k);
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

// The kill test runs the replace in a child process on the disk, which dies at the k-th changing
// call; the parent then runs the start's recovery and compares the files.
TEST(EndEditReplace, AProcessKilledAtAnyChangingCallIsRecoveredAtTheNextStart) {
    QTemporaryDir probeDir;
    const CleanRun clean = countCalls(vb::Io::disk(), layOut(vb::Io::disk(), probeDir.path()));
    ASSERT_GT(clean.commit, 0);
    for (int k = 1; k <= clean.calls + 1; ++k) {
        SCOPED_TRACE(k);
        QTemporaryDir dir;
        const Files f = layOut(vb::Io::disk(), dir.path());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FaultIo dying(vb::Io::disk(), FaultIo::Mode::Kill, k);
            try {
                editing::replaceFiles(dying, f.journal, editing::shapefileTriple(f.work, f.target));
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_EQ(killed, k <= clean.calls);
        if (!killed) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        editing::recoverReplace(vb::Io::disk(), f.journal);
        const auto now = contents(vb::Io::disk(), dir.path() + "/data");
        EXPECT_EQ(now, k <= clean.commit ? expectedOld() : expectedNew());
        EXPECT_FALSE(QFile::exists(f.journal));
    }
}

TEST(EndEditReplace, AJournalThatIsNotOursIsLeftAlone) {
    vb::MemoryIo io;
    const Files f = layOut(io, "/p");
    io.put(f.journal, "VELMS ENDEDIT 1\nbegin\nF 1 %2Fp%2Fdata%2FROADS.SHP\n");  // cut short: no end line
    EXPECT_FALSE(editing::recoverReplace(io, f.journal));
    EXPECT_TRUE(io.has(f.journal));
    // A replace does not start over a journal it cannot settle.
    EXPECT_THROW(editing::replaceFiles(io, f.journal, editing::shapefileTriple(f.work, f.target)), vb::Error);
    EXPECT_EQ(contents(io, "/p/data"), expectedOld());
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

}  // namespace
