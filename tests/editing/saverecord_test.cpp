// A save's record speaks only for its own set, and only while no run is saving that set: a record
// beside a set that names anything but the set's own files is set aside, told, and acted on in
// nothing; a set another run holds is neither read nor touched by an opening, a start or a save;
// what a settle keeps beside the user's files is kept under a free name; the saves one command finds
// are told together.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "editing/endedit.h"
#include "editing/save/ask.h"
#include "editing/save/record.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/ogrcheck.h"
#include "support/context.h"
#include "support/ogrshape.h"
#include "support/journal.h"
#include "support/lockname.h"
#include "themes/themetable.h"

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(vb::folderOf(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
std::map<QString, QByteArray> filesOf(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = read(folder + "/" + name);
    return out;
}

const QByteArray kId(32, 'f');
const QString kUnreadable = QStringLiteral("前回の保存の記録が読めないため、その保存を片付けられませんでした：");

// A record beside data/pts.shp whose files reach outside its set, of each form: a path into another
// folder, another theme's file in the folder, a name through "..", a name that is no file of a set, a
// name given twice, another theme's name that differs from the set's in case alone (on a file
// system that tells cases apart), a line of where the record beside the set lies (the program's journal's alone),
// and a record of the earlier version's form (no save id: it wrote none beside a set), with and
// without the digests of each MiB. Each names, as a file the save made at the target, a file of the
// user's with its bytes: before, the opening removed it. Now the record is set aside under a name
// that is free (the user's own notes lie under the first one), told, and nothing is removed.
TEST(SaveRecord, ARecordBesideASetSpeaksForThatSetAlone) {
    struct Case {
        const char* what;
        QString named;      // the file the record names, relative to the test's root
        QString written;    // as the record writes it ("" the path itself)
        bool earlier = false;
        QByteArray extra;   // a line put before the files' lines
        bool twice = false;
    };
    const Case cases[] = {
        {"a path into another folder", "thesis.txt", "", false, {}, false},
        {"another theme's file in the folder", "data/roads.shp", "roads.shp", false, {}, false},
        {"a name through ..", "other/pts.shp", "../other/pts.shp", false, {}, false},
        {"a name that is no file of a set", "data/pts.txt", "pts.txt", false, {}, false},
        {"another theme's name that differs in case alone", "data/PTS.shp", "PTS.shp", false, {}, false},
        {"the set's file given twice", "data/pts.dbf", "pts.dbf", false, {}, true},
        {"where the record beside the set lies", "data/pts.shx", "pts.shx", false, "R %2Fx%2Fpts.~vlj\n", false},
        {"the earlier version's form", "data/pts.shx", "pts.shx", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TestContext tc;
        const QString data = tc.root() + "/data", shp = data + "/pts.shp", named = tc.root() + "/" + c.named;
        for (const char* ext : {".shp", ".shx", ".dbf"}) write(data + "/pts" + QLatin1String(ext), QByteArray("pts") + ext);
        write(named, "the user's own file");
        write(data + "/pts.~vlj.BAD", "the user's notes");
        std::vector<vtest::JournalFile> files{{c.written.isEmpty() ? named : c.written, std::nullopt, QByteArray("the user's own file"), '0'}};
        if (c.twice) files.push_back(files.front());
        QByteArray text = vtest::journalText("ready", files, c.earlier ? QByteArray() : kId);
        if (!c.extra.isEmpty()) text.replace("\nB ", "\n" + c.extra + "B ");
        write(data + "/pts.~vlj", text);
        const std::map<QString, QByteArray> before = filesOf(data);

        tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(editing::recoverPending(tc.context(), shp));
        EXPECT_EQ(tc.dialogs().messages(),
                  QStringList{kUnreadable + data + "/pts.~vlj2.BAD\nその保存のファイルを確かめてください"});
        EXPECT_EQ(read(named), "the user's own file");
        EXPECT_EQ(read(data + "/pts.~vlj.BAD"), "the user's notes");
        EXPECT_EQ(read(data + "/pts.~vlj2.BAD"), text);
        std::map<QString, QByteArray> after = before;
        after.erase("pts.~vlj");
        after["pts.~vlj2.BAD"] = text;
        EXPECT_EQ(filesOf(data), after);
    }
}

// A stick of a file system that folds case, reached through FUSE (exFAT): any spelling of a name
// finds the file there, the folder lists each under the spelling it was made with, and each spelling
// looked up is numbered on its own.
struct FoldingIo : vb::ForwardingIo {
    FoldingIo() : ForwardingIo(vb::Io::disk()) {}
    // The spelling a name is stored under: the one given where it exists so, else any other case.
    QString stored(const QString& path) { return inner_.resolve(path); }
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override { return inner_.open(stored(path), mode); }
    bool remove(const QString& path) override { return inner_.remove(stored(path)); }
    bool rename(const QString& from, const QString& to) override { return inner_.rename(stored(from), stored(to)); }
    bool renameNoReplace(const QString& from, const QString& to) override {
        return inner_.renameNoReplace(stored(from), stored(to));
    }
    bool link(const QString& existing, const QString& newName) override {
        return inner_.link(stored(existing), stored(newName));
    }
    // Every spelling of an existing name exists, as given.
    QString resolve(const QString& path) override { return stat(path).kind != Kind::None ? path : inner_.resolve(path); }
    QString canonical(const QString& path) override { return inner_.canonical(stored(path)); }
    Stat stat(const QString& path) override {
        const QString at = stored(path), name = path.section(u'/', -1);
        Stat st = inner_.stat(at);
        if (st.version.known() && at.section(u'/', -1) != name) st.version.inode += 1000003 + qHash(name);
        return st;
    }
    QStringList list(const QString& folder) override { return inner_.list(stored(folder)); }
    bool syncFolder(const QString& folder) override { return inner_.syncFolder(stored(folder)); }
    std::unique_ptr<Hold> hold(const QString& path) override { return inner_.hold(stored(path)); }
};

// A save on such a stick by a run that opened the set as PTS.shp, killed after the new PTS.shp was
// renamed in; the set opened by another run as pts.shp. The record the first run wrote, PTS.~vlj
// naming PTS.shp, PTS.shx and PTS.dbf, is that set's record: settled, the set whole again, nothing of
// the save beside it. Before, it was set aside as unreadable, and the stick kept the new .shp beside
// the old .shx and .dbf.
TEST(SaveRecord, ARecordReachedThroughOtherCaseNamesIsItsSetsOnAStickThatFoldsCase) {
    FoldingIo io;
    vtest::TestContext tc(io);
    const QString stick = tc.root() + "/stick";
    std::vector<vtest::JournalFile> files;
    std::map<QString, QByteArray> old;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        const QByteArray was = QByteArray("old") + ext, now = QByteArray("the new one") + ext;
        const QString stored = "pts" + QString::fromLatin1(ext), named = stick + "/PTS" + QString::fromLatin1(ext);
        old[stored] = was;
        write(stick + "/" + stored, QByteArray(ext) == ".shp" ? now : was);
        write(QByteArray(ext) == ".shp" ? named + ".~vlb" : named + ".~vln", QByteArray(ext) == ".shp" ? was : now);
        files.push_back({"PTS" + QString::fromLatin1(ext), was, now});
    }
    write(stick + "/PTS.~vlj", vtest::journalText("ready", files, kId));
    ASSERT_EQ(io.stat(stick + "/pts.~vlj").kind, vb::Io::Kind::File);

    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::recoverPending(tc.context(), stick + "/pts.shp"));
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_FALSE(tc.dialogs().messages().front().startsWith(kUnreadable)) << tc.dialogs().messages().front().toStdString();
    EXPECT_EQ(filesOf(stick), old);
}

// A lock file held by a process that never lets it go (another run stuck, or a program that is no
// run of VelmsLt): the save is refused after its wait, naming the lock file and what to do. A set
// still held when a command's wait for it ended is not waited for again until a run finds it free;
// an opening that finds it free, no record nor lock file beside it, lets the next command wait for it
// again. Before, the refusal named the set alone, and the mark outlived a draw that found the set
// free, so a later save was refused at once.
TEST(SaveRecord, AHeldSetNamesItsLockFileAndASetFoundFreeIsWaitedForAgain) {
    vtest::TestContext tc;
    const QString data = tc.root() + "/data", base = data + "/pts", work = tc.root() + "/work/pts";
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        write(base + QLatin1String(ext), QByteArray("old") + ext);
        write(work + QLatin1String(ext), QByteArray("new") + ext);
    }
    const QString journal = editing::journalPath(tc.path()), lock = base + ".~vlk";
    auto stuck = vb::Io::disk().hold(lock);
    ASSERT_TRUE(stuck);
    QString refused;
    try {
        editing::replaceFiles(vb::Io::disk(), journal, editing::shapefileTriple(work, base), {}, editing::Agreed{},
                              editing::SaveWait(std::chrono::milliseconds(0)));
    } catch (const vb::Error& e) {
        refused = e.Description();
    }
    EXPECT_TRUE(refused.startsWith("別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：\n" + base))
        << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("（VelmsLt 以外のプログラムが開いていることがあります）：" + lock)) << refused.toStdString();
    EXPECT_EQ(read(base + ".shp"), "old.shp");

    stuck.reset();
    const editing::SaveWait wait(std::chrono::hours(1));
    const QString key = editing::save::waitKey(vb::Io::disk(), base + ".~vlj");
    wait.found(key, true);
    ASSERT_LE(wait.until(key), std::chrono::steady_clock::now());
    EXPECT_TRUE(editing::settleAll(vb::Io::disk(), journal, base + ".shp", wait).empty());
    EXPECT_GT(wait.until(key), std::chrono::steady_clock::now() + std::chrono::minutes(30));
}

// An edit's own files, of which a save another run began was cut off after its new .shp was renamed
// in (the old one kept as its backup, a second name). The user was asked about the .shp as it was
// then, and the edit's save puts the cut-off save back on its way: the .shp is the version the edit
// began from again, no file written since, and the save goes through unasked. Before, the question
// that followed 「保存前のファイルに戻しました」 named the .shp as rewritten.
TEST(SaveRecord, AFilePutBackToTheVersionTheEditBeganFromIsNotAskedAbout) {
    vtest::TestContext tc;
    const QString data = tc.root() + "/data", base = data + "/pts", work = tc.root() + "/work/pts";
    std::vector<vtest::JournalFile> files;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        write(base + QLatin1String(ext), QByteArray("old") + ext);
        write(work + QLatin1String(ext), QByteArray("this edit") + ext);
        files.push_back({"pts" + QString::fromLatin1(ext), QByteArray("old") + ext, QByteArray("their save") + ext});
    }
    vb::Io& io = vb::Io::disk();
    const editing::Agreed began = editing::Agreed::of(io, base);
    // The other run's save, cut off after its first rename.
    ASSERT_EQ(::link(QFile::encodeName(base + ".shp").constData(), QFile::encodeName(base + ".shp.~vlb").constData()), 0);
    write(base + ".shp.~vln", "their save.shp");
    ASSERT_TRUE(QFile::remove(base + ".shp"));
    ASSERT_TRUE(QFile::rename(base + ".shp.~vln", base + ".shp"));
    for (const char* ext : {".shx", ".dbf"}) write(base + QLatin1String(ext) + ".~vln", QByteArray("their save") + ext);
    write(base + ".~vlj", vtest::journalText("ready", files, kId));

    // Asked of the files as they were then (はい), the edit's own as it began.
    editing::Agreed agreed = editing::Agreed::of(io, base);
    agreed.sinceEdit = true;
    agreed.began = began.versions;
    std::vector<editing::SettledSave> found;
    try {
        found = editing::replaceFiles(io, editing::journalPath(tc.path()), editing::shapefileTriple(work, base), {}, agreed);
    } catch (const vb::Error& e) {
        FAIL() << e.Description().toStdString();
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().way, editing::SettleWay::Back);
    std::map<QString, QByteArray> saved;
    for (const char* ext : {".shp", ".shx", ".dbf"}) saved["pts" + QString::fromLatin1(ext)] = QByteArray("this edit") + ext;
    EXPECT_EQ(filesOf(data), saved);
}

// A set another run is saving (it holds the set's lock beside it, here a second hold in this process):
// the opening of its theme waits a short time, then tells so and reads nothing of it, the record and
// the new files beside it untouched; a save onto it is refused, saying so, and writes nothing; a
// start whose own journal names it keeps that journal. Once the other run lets it go, the opening
// settles the save the record tells of, and reads the theme.
TEST(SaveRecord, ASetAnotherRunIsSavingIsNeitherReadNorTouched) {
    if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
    vtest::TestContext tc;
    tc.context().saveWait = std::chrono::milliseconds(60);
    const QString data = tc.root() + "/data", base = data + "/pts", shp = base + ".shp", sets = tc.root() + "/sets";
    ASSERT_TRUE(QDir().mkpath(sets));
    ASSERT_TRUE(vtest::ogrShapefile(sets + "/old.shp", "WKT,NAME\n\"POINT (1 1)\",N1\n"));
    ASSERT_TRUE(vtest::ogrShapefile(sets + "/new.shp", "WKT,NAME\n\"POINT (1 1)\",N1\n\"POINT (2 2)\",N2\n"));
    std::vector<vtest::JournalFile> files, own;
    QStringList all;
    std::map<QString, QByteArray> old;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        const QString target = base + QLatin1String(ext);
        all << target;
        old["pts" + QString::fromLatin1(ext)] = read(sets + "/old" + QLatin1String(ext));
        write(target, read(sets + "/old" + QLatin1String(ext)));
        write(target + ".~vln", read(sets + "/new" + QLatin1String(ext)));
        files.push_back({"pts" + QString::fromLatin1(ext), read(sets + "/old" + QLatin1String(ext)), read(sets + "/new" + QLatin1String(ext))});
        own.push_back({target, files.back().old, files.back().fresh});
    }
    write(base + ".~vlj", vtest::journalText("ready", files, kId));
    write(editing::journalPath(tc.path()), vtest::journalText("ready", own, kId));
    auto running = vb::Io::disk().hold(base + ".~vlk");
    ASSERT_TRUE(running);
    const std::map<QString, QByteArray> before = filesOf(data);
    const QString saving = "別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：\n";
    tc.dialogs().answerMsgBox(ui::vbOK);
    const themes::Insertion added = themes::Read_Layer2(tc.context(), 1, shp);
    EXPECT_FALSE(added.added());
    EXPECT_EQ(tc.dialogs().messages(),
              QStringList{saving + all.join('\n') + "\nこのファイルの前回の保存の記録は、その保存が終わった後に片付けます（記録：" +
                          editing::journalPath(tc.path()) + "）"});
    EXPECT_EQ(filesOf(data), before);
    EXPECT_EQ(tc.m1().ThemeCount(1), 0);

    try {
        editing::replaceFiles(tc.context().io, editing::journalPath(tc.path()),
                              editing::shapefileTriple(sets + "/new", base), {}, editing::Agreed{},
                              tc.context().saveWait);
        ADD_FAILURE() << "saved onto a set another run is saving";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.Description().startsWith(saving + all.join('\n'))) << e.Description().toStdString();
    }
    EXPECT_EQ(filesOf(data), before);

    running.reset();
    tc.dialogs().clear();
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(themes::Read_Layer2(tc.context(), 1, shp).added());
    EXPECT_EQ(tc.dialogs().messages(), QStringList{"前回の保存が途中で止まったため、保存前のファイルに戻しました：\n" + all.join('\n')});
    EXPECT_EQ(filesOf(data), old);
    EXPECT_EQ(QDir(tc.path()).entryList({"ENDEDIT*"}), QStringList{});
}

// A save whose theme had files none of which is found at the write (a medium pulled while a question
// was up leaves its mount point an empty folder): refused, telling that the files cannot be reached,
// and nothing at all is written into the empty folder: no record, no lock, no file new at its place.
TEST(SaveRecord, AThemesFilesFoundNowhereAtTheWriteAreNeverTakenForNewOnes) {
    vtest::TestContext tc;
    const QString stick = tc.root() + "/stick", base = stick + "/pts", work = tc.root() + "/work";
    QStringList expected;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        write(work + QLatin1String(ext), QByteArray("new") + ext);
        expected << base + QLatin1String(ext);
    }
    ASSERT_TRUE(QDir().mkpath(stick));
    try {
        editing::replaceFiles(tc.context().io, editing::journalPath(tc.path()), editing::shapefileTriple(work, base), {},
                              editing::Agreed{.expected = expected});
        ADD_FAILURE() << "saved into an empty mount point";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::PathNotFound);
        EXPECT_EQ(e.Description(), editing::unreachedSaveText(tc.context().io, expected));
    }
    EXPECT_TRUE(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(tc.path()).entryList({"ENDEDIT*"}), QStringList{});
}

// A file of two names, written in place: the save cut off once the old bytes were copied whole beside
// it (<target>.~vlc) and before the copy took the backup's name; another program then wrote the file.
// The settle goes back around that program's file, and the whole copy of the old bytes is kept as the
// backup would be, and named: before, it was taken for a copy cut off and removed.
TEST(SaveRecord, AWholeCopyOfTheOldBytesIsKeptBesideAnothersFile) {
    vb::MemoryIo io;
    vtest::TestContext tc(io);
    const QString data = tc.root() + "/data", shp = data + "/roads.shp";
    io.addFolder(data);
    std::vector<vtest::JournalFile> files{{shp, QByteArray("old shapes"), QByteArray("new shapes!"), '2'}};
    for (const char* ext : {".shx", ".dbf"}) {
        const QString target = data + "/roads" + QLatin1String(ext);
        io.put(target, QByteArray("old") + ext);
        io.put(target + ".~vln", QByteArray("new!") + ext);
        files.push_back({target, QByteArray("old") + ext, QByteArray("new!") + ext});
    }
    io.put(shp, "another program's shapes");
    io.put(shp + ".~vln", "new shapes!");
    io.put(shp + ".~vlc", "old shapes");
    io.put(editing::journalPath(tc.path()), vtest::journalText("ready", files, kId));

    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::recoverPending(tc.context()));
    EXPECT_EQ(tc.dialogs().messages(),
              QStringList{"前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、ファイルはそのままにしました：\n" +
                          shp + "\nほかのファイルは保存前に戻しました：\n" + data + "/roads.shx\n" + data +
                          "/roads.dbf\n保存前のファイルは次の名前で残してあります：\n" + shp + ".~vlb"});
    EXPECT_EQ(io.get(shp), "another program's shapes");
    EXPECT_EQ(io.get(shp + ".~vlb"), "old shapes");
    EXPECT_FALSE(io.has(shp + ".~vlc"));
    EXPECT_EQ(io.get(data + "/roads.dbf"), "old.dbf");
}

// The saves that one command finds (a project's open, which opens each of its themes) are told
// together, in one box, once the command is over; outside it, each in a box of its own.
TEST(SaveRecord, TheSavesOneCommandFindsAreToldTogether) {
    vb::MemoryIo io;
    vtest::TestContext tc(io);
    QStringList told;
    {
        const editing::TellTogether together(tc.context());
        for (const char* name : {"a", "b"}) {
            const QString data = tc.root() + "/" + name, shp = data + "/roads.shp";
            io.addFolder(data);
            io.put(shp, "new!");
            io.put(data + "/roads.~vlj", vtest::journalText("commit", {{"roads.shp", QByteArray("old"), QByteArray("new!")}}, kId));
            EXPECT_TRUE(editing::recoverPending(tc.context(), shp));
            told << "前回の保存が途中で止まったため、残りを片付けて保存を終えました：\n" + shp;
        }
        EXPECT_TRUE(tc.dialogs().messages().isEmpty());
        tc.dialogs().answerMsgBox(ui::vbOK);
    }
    EXPECT_EQ(tc.dialogs().messages(), QStringList{told.join("\n\n")});
}

// Another run's save of the set while this one waits for it (that run's hold, here a second hold in
// this process): the other run writes its save in, by renames as a save does, and lets the set go
// once this save has written its journal and waits for the hold. This save then holds the set and
// finds files that are not the version the user agreed to write over: it writes nothing, and says
// which; the other run's save stays whole, and nothing is left beside the set or in the program
// folder. Asked again (saveAsAgreed), いいえ keeps the other run's save, はい writes over the files
// as they were when asked. Before, the save measured the files again and wrote over that run's save
// without a word.
TEST(SaveRecord, ASaveThatWaitedForAnotherRunsSaveWritesOnlyOverWhatWasAgreed) {
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbYes ? "はい" : "いいえ");
        vtest::TestContext tc;
        const QString data = tc.root() + "/data", base = data + "/pts", theirs = tc.root() + "/theirs",
                      work = tc.root() + "/work";
        QStringList all;
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            all << base + QLatin1String(ext);
            write(base + QLatin1String(ext), QByteArray("old") + ext);
            write(theirs + QLatin1String(ext), QByteArray("the other run's save") + ext);
            write(work + QLatin1String(ext), QByteArray("this run's edit") + ext);
        }
        const editing::Agreed agreed = editing::Agreed::of(tc.context().io, base);
        auto running = vb::Io::disk().hold(base + ".~vlk");
        ASSERT_TRUE(running);
        const QString journal = editing::journalPath(tc.path());
        std::atomic<bool> done{false};
        std::thread other([&] {
            while (!QFile::exists(journal) && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (const char* ext : {".shp", ".shx", ".dbf"})
                ::rename(QFile::encodeName(theirs + QLatin1String(ext)).constData(),
                         QFile::encodeName(base + QLatin1String(ext)).constData());
            running.reset();
        });
        bool saved = false;
        try {
            editing::replaceFiles(tc.context().io, journal, editing::shapefileTriple(work, base), {}, agreed);
            saved = true;
        } catch (const editing::WrittenSince& e) {
            EXPECT_EQ(e.files, all);
        } catch (const vb::Error& e) {
            ADD_FAILURE() << e.Description().toStdString();
        }
        done = true;
        other.join();
        EXPECT_FALSE(saved) << "written over the other run's save";
        std::map<QString, QByteArray> theirsNow;
        for (const char* ext : {".shp", ".shx", ".dbf"})
            theirsNow["pts" + QString::fromLatin1(ext)] = QByteArray("the other run's save") + ext;
        EXPECT_EQ(filesOf(data), theirsNow);
        EXPECT_EQ(QDir(tc.path()).entryList({"ENDEDIT*"}), QStringList{});

        // Asked again: the question names the files, and the answer stands.
        tc.dialogs().answerMsgBox(answer);
        const bool wrote = editing::saveAsAgreed(tc.context(), agreed, [&](const editing::Agreed& a) {
            editing::replaceFiles(tc.context().io, journal, editing::shapefileTriple(work, base), {}, a);
        });
        EXPECT_EQ(tc.dialogs().messages(), QStringList{editing::changedSinceAskedText(all)});
        EXPECT_EQ(wrote, answer == ui::vbYes);
        for (const char* ext : {".shp", ".shx", ".dbf"})
            EXPECT_EQ(read(base + QLatin1String(ext)),
                      (answer == ui::vbYes ? QByteArray("this run's edit") : QByteArray("the other run's save")) + ext);
        EXPECT_EQ(filesOf(data).size(), 3u);
    }
}

// A set another run holds before its record lies beside it (its save under way, the record not yet
// written): the opening of its theme waits, then tells, naming every file of the set, and reads
// nothing; once the set is let go, the theme is added. Before, the opening read the set at once.
TEST(SaveRecord, ASetHeldWithNoRecordBesideItIsASaveRunning) {
    if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
    vtest::TestContext tc;
    tc.context().saveWait = std::chrono::milliseconds(60);
    const QString data = tc.root() + "/data", base = data + "/pts", shp = base + ".shp";
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(vtest::ogrShapefile(shp, "WKT,NAME\n\"POINT (1 1)\",N1\n"));
    QStringList all;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".dbt", ".prj"})
        if (QFile::exists(base + QLatin1String(ext))) all << base + QLatin1String(ext);
    auto running = vb::Io::disk().hold(base + ".~vlk");
    ASSERT_TRUE(running);
    const std::map<QString, QByteArray> before = filesOf(data);
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(themes::Read_Layer2(tc.context(), 1, shp).added());
    EXPECT_EQ(tc.dialogs().messages(),
              QStringList{"別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：\n" + all.join('\n')});
    EXPECT_EQ(filesOf(data), before);
    EXPECT_EQ(tc.m1().ThemeCount(1), 0);

    running.reset();
    tc.dialogs().clear();
    tc.context().saveWait.anew();
    EXPECT_TRUE(themes::Read_Layer2(tc.context(), 1, shp).added());
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join(" | ").toStdString();
}

// A command waits for other runs' saves once in all: its first wait begins the whole time, each later
// wait of it ends when that one does, and a set found held at the end of a wait is not waited for
// again (a draw of its theme tries it and goes on) until it is found free. A new command waits anew.
TEST(SaveRecord, ACommandWaitsForOtherRunsSavesOnce) {
    const editing::SaveWait wait(std::chrono::milliseconds(60000));
    const auto first = wait.until("/a/x.~vlj");
    EXPECT_GT(first, std::chrono::steady_clock::now() + std::chrono::milliseconds(50000));
    EXPECT_EQ(wait.until("/b/y.~vlj"), first);
    const editing::SaveWait copy = wait;  // the command's wait, handed on
    EXPECT_EQ(copy.until("/c/z.~vlj"), first);
    wait.found("/a/x.~vlj", true);
    wait.anew();
    EXPECT_LE(copy.until("/a/x.~vlj"), std::chrono::steady_clock::now());
    EXPECT_GT(copy.until("/b/y.~vlj"), first);
    wait.found("/a/x.~vlj", false);
    wait.anew();
    EXPECT_GT(copy.until("/a/x.~vlj"), std::chrono::steady_clock::now() + std::chrono::milliseconds(50000));
}

// Twenty sets another run holds, opened by one command: told in one box, naming each. The other run
// lets them go: the next command finds them free.
TEST(SaveRecord, ManySetsHeldInOneCommandAreToldOnce) {
    vtest::TestContext tc;
    tc.context().saveWait = std::chrono::milliseconds(100);
    std::vector<std::unique_ptr<vb::Io::Hold>> holds;
    QStringList told;
    {
        const editing::TellTogether together(tc.context());
        for (int i = 0; i < 20; ++i) {
            const QString base = tc.root() + QStringLiteral("/d%1/pts").arg(i);
            for (const char* ext : {".shp", ".shx", ".dbf"}) write(base + QLatin1String(ext), QByteArray("pts") + ext);
            holds.push_back(vb::Io::disk().hold(base + ".~vlk"));
            ASSERT_TRUE(holds.back());
            EXPECT_TRUE(editing::recoverPending(tc.context(), base + ".shp").saving);
            told << "別の VelmsLt が次のファイルを保存しているため、保存が終わるまで何もしません：\n" + base + ".shp\n" +
                        base + ".shx\n" + base + ".dbf";
        }
        tc.dialogs().answerMsgBox(ui::vbOK);
    }
    EXPECT_EQ(tc.dialogs().messages(), QStringList{told.join("\n\n")});
    holds.clear();
    tc.dialogs().clear();
    tc.context().saveWait.anew();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(editing::recoverPending(tc.context(), tc.root() + QStringLiteral("/d%1/pts.shp").arg(i)).saving);
    EXPECT_TRUE(tc.dialogs().messages().isEmpty());
}

// A set whose lock file's name (<base>.~vlk) holds something that is no file (vtest::lockNameForms):
// nothing is locked through it, nothing under it is removed, and nothing waits on it. The set's hold
// is refused, naming it and saying what to do; the opening of a theme of the set tells that, and,
// where a save's record lies beside the set, that the save waits for it; a save of the set is refused
// with that text and writes nothing. Before, a FIFO there was held and removed without a word, one
// the account may not write made each of them wait for ever, and a link or a folder refused the save
// with a cause that named no file. Each runs in a process of its own, the one for the FIFO the
// account may not write as another account.
TEST(SaveRecord, ALockFileNameHoldingNoFileIsToldAndKept) {
    const auto noWait = std::chrono::milliseconds(0);
    for (const vtest::LockNameForm& form : vtest::lockNameForms()) {
        SCOPED_TRACE(form.what);
        vtest::TestContext tc;
        const QString data = tc.root() + "/data", base = data + "/pts", shp = base + ".shp", lock = base + ".~vlk";
        const QString record = base + ".~vlj", work = tc.root() + "/work";
        QStringList targets;
        std::vector<vtest::JournalFile> files;
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            write(base + QLatin1String(ext), QByteArray("old") + ext);
            write(work + QLatin1String(ext), QByteArray("new") + ext);
            targets << base + QLatin1String(ext);
            files.push_back({"pts" + QString::fromLatin1(ext), QByteArray("old") + ext, QByteArray("new") + ext});
        }
        ASSERT_TRUE(vtest::makeLockName(form, lock));
        // Another account reaches the set and writes its journal in the program folder.
        ASSERT_EQ(::chmod(tc.root().toLocal8Bit().constData(), 0755), 0);
        ASSERT_EQ(::chmod(tc.path().toLocal8Bit().constData(), 0777), 0);
        // The set's folder as the system lists it, and the bytes of its files (a FIFO is never read).
        const auto now = [&] {
            QStringList out{QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(u' ')};
            for (const QString& t : targets) out << QString::fromUtf8(read(t));
            if (QFile::exists(record)) out << QString::fromUtf8(read(record));
            return out << vtest::lockNameNow(lock);
        };
        const QString told = "保存中の印のファイルの名前に、ファイルでないもの（フォルダ、シンボリックリンクなど）があります：\n" + lock +
                             "\n別の名前に移すか削除してから保存してください";
        const auto opening = [&] {
            tc.dialogs().answerMsgBox(ui::vbOK);
            editing::recoverPending(tc.context(), shp);
            return tc.dialogs().messages().join("\n\n");
        };
        const struct {
            const char* door;
            std::function<QString()> run;
            QString told;
            bool recordBeside = false;
        } doors[] = {
            {"the set's hold",
             [&] {
                 const editing::save::SetHold hold = editing::save::SetHold::take(tc.context().io, record, noWait);
                 return hold.outcome() == editing::save::SetHold::Outcome::Failed ? hold.cause() : QStringLiteral("held");
             },
             told},
            {"the opening of a theme of the set", opening, told},
            {"a save of the set",
             [&] {
                 try {
                     editing::replaceFiles(tc.context().io, editing::journalPath(tc.path()),
                                           editing::shapefileTriple(work, base), {}, editing::Agreed{}, noWait);
                     return QStringLiteral("saved");
                 } catch (const vb::Error& e) {
                     return e.Description();
                 }
             },
             told},
            {"the opening of a theme of the set, a save's record beside it", opening,
             "前回の保存が終わっていません：\n" + targets.join('\n') + '\n' + told + "\n保存先が使えるようになった時に片付けます（記録：" +
                 record + "）\n保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます",
             true},
        };
        for (const auto& d : doors) {
            SCOPED_TRACE(d.door);
            if (d.recordBeside) write(record, vtest::journalText("ready", files, kId));
            const QStringList before = now();
            EXPECT_EQ(vtest::inOwnProcess(d.run, form.anotherAccount), d.told);
            EXPECT_EQ(now(), before);
            EXPECT_EQ(QDir(tc.path()).entryList({"ENDEDIT*"}), QStringList{});
        }
    }
}

}  // namespace
