// What an edit's save writes over. A point theme of N1 … N5 (Nk at (10k, 10k)) under edit, one point
// added: another program that writes the theme's files meanwhile is not written over unasked, at any
// door through which the edit saves onto them; いいえ keeps the edit on its working copy, from where
// it saves under another name. A theme whose files have a second name each (hard links in another
// folder) is saved so that both names read the save, one file each. A chosen name that is a link
// leading nowhere is told. GDAL's ogrinfo reads every file written; ogr2ogr is the other program.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <utility>

#include "attributes/ui/subf3.h"
#include "editing/endedit.h"
#include "editing/linkedsets.h"
#include "editing/save/ask.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/remount.h"

using namespace mapviewtest;

namespace {

class SavesOver : public MapViewTest {
protected:
    SavesOver() = default;
    // The program on the disk through a wrapper of it; io outlives the test.
    explicit SavesOver(vb::ForwardingIo& io) : MapViewTest(io) {}

    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        w = &addView();
    }

    // The points Nk of the numbers given written anew at shp by ogr2ogr, as another program writes
    // them (the names with another letter when given).
    static void writePoints(const QString& shp, const std::vector<int>& ks, char letter = 'N') {
        QByteArray csv = "WKT,NAME\n";
        for (int k : ks) csv += QStringLiteral("\"POINT (%1 %1)\",%2%3\n").arg(10 * k).arg(letter).arg(k).toUtf8();
        ASSERT_TRUE(vtest::ogrShapefile(shp, csv, {QStringLiteral("-overwrite")}));
    }
    // The names of the points a shapefile holds, in record order, as GDAL reads them.
    static QStringList names(const QString& shp, int count) {
        return shpwtest::fieldValues(shpwtest::readsClean(shp, count), QStringLiteral("NAME"));
    }

    // The file shown as the point theme "pnt" of view 1, the map at (0, 0)-(60, 60).
    ThemeRecord& show(const QString& shp) {
        ThemeRecord& t = showTheme(w->ViewNo, 0, QStringLiteral("pnt"), shp, 0);
        w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        w->Map1->Refresh();
        vtest::procedureOver();
        return t;
    }
    ThemeRecord& theme() { return m1().ThemeTable(0, w->ViewNo); }
    // 図形編集, 追加 and one point at (5, 55): the theme under edit on its working copy.
    void addPoint() {
        if ((*main->CMBTN1)(6).Tag() != QStringLiteral("ON")) QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
        clickOnMap(*w, pixelOf(*w, 5, 55));
        vtest::procedureOver();
        ASSERT_EQ(theme().EditState, 1);
    }
    // The attribute window opened (属性表示) and its table edit begun (編集を開始).
    SUBF3& beginTableEdit() {
        main->ThemeTool_Click(5);
        SUBF3* table = m1().AttrCount > 0 ? m1().AttrWindows(m1().AttrCount - 1) : nullptr;
        if (!table) throw std::runtime_error("no attribute window");
        table->Tbl_Menu(0);
        vtest::procedureOver();
        EXPECT_EQ(theme().EditState, 2);
        return *table;
    }

    // Each door through which an edit writes the theme's own files: `save` queues the answers (the
    // save's question, then `answer` to the question of files written since) and goes through it.
    struct Door {
        const char* name;
        bool table;  // a table edit (else the point added)
        std::function<void(const QString& own, int answer)> save;
    };
    std::vector<Door> doorsOfTheOwnFiles(SUBF3*& table) {
        return {
            {"編集終了 → はい", false,
             [this](const QString&, int answer) {
                 dialogs().answerMsgBox(ui::vbYes);
                 dialogs().answerMsgBox(answer);
                 main->Mnu_Theme(0);
             }},
            {"名前を付けて保存 onto its own files", false,
             [this](const QString& own, int answer) {
                 dialogs().answerFile(own);
                 dialogs().answerMsgBox(ui::vbYes);  // 既に存在します、上書きしますか？
                 dialogs().answerMsgBox(answer);
                 main->Mnu_Theme(1);
             }},
            {"終了 → はい", false,
             [this](const QString&, int answer) {
                 dialogs().answerMsgBox(ui::vbYes);
                 dialogs().answerMsgBox(answer);
                 EXPECT_EQ(main->AskUnsavedEdits(0), answer == ui::vbYes);
             }},
            {"the table edit's 編集を終了 → はい", true,
             [this, &table](const QString&, int answer) {
                 dialogs().answerMsgBox(ui::vbYes);
                 dialogs().answerMsgBox(answer);
                 table->Tbl_Menu(1);
             }},
        };
    }

    MAPF* w = nullptr;
};

// The disk, where another program's write lands once, at the first open for writing of a file in the
// folder `at` whose name holds `named` after `lands` is set: while an edit, having read the theme's
// files, writes its working copy.
class LandsIo : public vb::ForwardingIo {
public:
    LandsIo() : ForwardingIo(vb::Io::disk()) {}
    QString at, named;
    std::function<void()> lands;
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        const QFileInfo file(path);
        if (lands && QByteArray(mode).contains('w') && file.path() == at && file.fileName().contains(named, Qt::CaseInsensitive))
            std::exchange(lands, nullptr)();
        return inner_.open(path, mode);
    }
};

LandsIo& landsIo() {
    static LandsIo io;
    return io;
}

class WriteDuringTheStart : public SavesOver {
protected:
    WriteDuringTheStart() : SavesOver(landsIo()) {}
    void TearDown() override { landsIo().lands = nullptr; }
};

// What another program does to the theme's files during the edit.
enum class Rewrite { Whole, TableOnly };

// Each door through which an edit writes the theme's own files, after another program wrote them:
// the question names the files it changed. いいえ writes nothing, and the edit goes on (and, for a
// shape edit, saves under another name); はい writes the edit over them. Before, every door wrote
// over the other program's files without a word.
TEST_F(SavesOver, AnEditDoesNotWriteOverAnotherProgramsWriteUnasked) {
    SUBF3* table = nullptr;  // the attribute window of a table edit
    const std::vector<Door> doors = doorsOfTheOwnFiles(table);
    int n = 0;
    for (const auto& door : doors) {
        for (const Rewrite rewrite : {Rewrite::Whole, Rewrite::TableOnly}) {
            if (door.table && rewrite == Rewrite::Whole) continue;  // a table edit writes the table alone
            for (const int answer : {ui::vbNo, ui::vbYes}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QString::fromUtf8(door.name), rewrite == Rewrite::Whole ? "rewritten" : "its table replaced",
                                      answer == ui::vbYes ? "はい" : "いいえ")
                                 .toStdString());
                const QString folder = data_.path() + QStringLiteral("/case%1").arg(++n);
                QDir().mkpath(folder);
                const QString own = folder + QStringLiteral("/pnt.shp");
                writePoints(own, {1, 2, 3, 4, 5});
                w = &addView();  // each case a view of its own
                show(own);
                if (door.table) table = &beginTableEdit();
                else addPoint();

                QStringList changed;
                if (rewrite == Rewrite::Whole) {
                    writePoints(own, {1, 3, 4, 5});
                    changed = QStringList{own, folder + QStringLiteral("/pnt.shx"), folder + QStringLiteral("/pnt.dbf")};
                } else {
                    const QString elsewhere = folder + QStringLiteral("/other/pnt.shp");
                    QDir().mkpath(folder + QStringLiteral("/other"));
                    writePoints(elsewhere, {1, 2, 3, 4, 5}, 'M');
                    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/pnt.dbf")));
                    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/other/pnt.dbf"), folder + QStringLiteral("/pnt.dbf")));
                    changed = QStringList{folder + QStringLiteral("/pnt.dbf")};
                }
                const QStringList theirs = rewrite == Rewrite::Whole ? QStringList{"N1", "N3", "N4", "N5"}
                                                                     : QStringList{"M1", "M2", "M3", "M4", "M5"};
                door.save(own, answer);
                vtest::procedureOver();
                EXPECT_TRUE(dialogs().messages().contains(editing::changedSinceEditText(changed)))
                    << dialogs().messages().join(" | ").toStdString();
                EXPECT_EQ(dialogs().messages().last(), editing::changedSinceEditText(changed));
                EXPECT_EQ(dialogs().messages().last().section('\n', 0, 0),
                          QStringLiteral("編集を始めた後に、次のファイルが書き換えられています："));
                dialogs().clear();

                if (answer == ui::vbYes) {
                    EXPECT_EQ(theme().EditState, 0);
                    if (door.table)
                        EXPECT_EQ(names(own, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
                    else
                        EXPECT_EQ(names(own, 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));
                    continue;
                }
                // いいえ: the other program's files stay, and the edit goes on.
                EXPECT_EQ(names(own, int(theirs.size())), theirs);
                if (door.table) {
                    EXPECT_EQ(theme().EditState, 2);
                    dialogs().answerMsgBox(ui::vbNo);  // the table edit ended without saving
                    table->Tbl_Menu(1);
                    vtest::procedureOver();
                    EXPECT_TRUE(dialogs().allAnswered());
                    dialogs().clear();
                    EXPECT_EQ(theme().EditState, 0);
                    EXPECT_EQ(names(own, int(theirs.size())), theirs);
                    continue;
                }
                ASSERT_EQ(theme().EditState, 1);
                // Saved under another name from its working copy: the edit, whole.
                const QString elsewhere = folder + QStringLiteral("/saved.shp");
                dialogs().answerFile(elsewhere);
                main->Mnu_Theme(1);
                vtest::procedureOver();
                EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(" | ").toStdString();
                EXPECT_EQ(theme().EditState, 0);
                EXPECT_EQ(theme().FilePath, elsewhere);
                EXPECT_EQ(names(elsewhere, 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));
                EXPECT_EQ(names(own, int(theirs.size())), theirs);
            }
        }
    }
}

// A table edit's save after another program saved the theme with another number of shapes: はい to
// write over its files is refused, naming the counts, and the table edit goes on beside the other
// program's files, whole; the attribute window's save under another name is refused alike (the
// table would go out with shapes it does not fit). Before, each wrote five rows beside four shapes:
// a set whose table the program itself then refuses to edit.
TEST_F(SavesOver, ATableEditIsNotSavedBesideShapesItNoLongerFits) {
    const QString folder = data_.path() + QStringLiteral("/fit");
    QDir().mkpath(folder);
    const QString own = folder + QStringLiteral("/pnt.shp");
    writePoints(own, {1, 2, 3, 4, 5});
    show(own);
    SUBF3& table = beginTableEdit();
    writePoints(own, {1, 3, 4, 5});
    const QString refusal = QStringLiteral("属性テーブルの行数 5 がシェープファイルの図形数 4 と一致しないため、保存できません");

    dialogs().answerMsgBox(ui::vbYes);  // 編集内容を保存しますか
    dialogs().answerMsgBox(ui::vbYes);  // 編集を始めた後に、次のファイルが書き換えられています
    dialogs().answerMsgBox(ui::vbOK);
    table.Tbl_Menu(1);
    vtest::procedureOver();
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_TRUE(dialogs().messages().last().contains(refusal)) << dialogs().messages().join(" | ").toStdString();
    EXPECT_EQ(theme().EditState, 2);
    EXPECT_EQ(names(own, 4), (QStringList{"N1", "N3", "N4", "N5"}));
    dialogs().clear();

    dialogs().answerFile(folder + QStringLiteral("/saved.dbf"));
    dialogs().answerMsgBox(ui::vbOK);
    table.Tbl_Menu(3);
    vtest::procedureOver();
    EXPECT_TRUE(dialogs().allAnswered());
    EXPECT_TRUE(dialogs().messages().last().contains(refusal)) << dialogs().messages().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/saved.dbf")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/saved.shp")));
    EXPECT_EQ(theme().EditState, 2);
}

// Each door through which an edit writes the theme's own files, while another run saves them (that
// run's hold on the set, here a second hold in this process): the save waits for it; the other run
// writes its save in (the whole set, or the table alone under a table edit), by renames as a save
// does, and lets the set go. The door asks once, of the whole set as that save left it, and the
// save finds no file the user did not agree to write over; a door that asked before the other run
// wrote finds them at its save, and the question names them again. いいえ keeps the other run's save
// and the edit goes on; はい writes the edit over it. Before, the save wrote over the other run's save
// without a word.
TEST_F(SavesOver, ASaveThatWaitedForAnotherRunsSaveAsksAgain) {
    SUBF3* table = nullptr;
    int n = 0;
    for (const Door& door : doorsOfTheOwnFiles(table)) {
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(door.name), answer == ui::vbYes ? "はい" : "いいえ").toStdString());
            const QString folder = data_.path() + QStringLiteral("/run%1").arg(++n), own = folder + QStringLiteral("/pnt.shp");
            QDir().mkpath(folder + QStringLiteral("/theirs"));
            writePoints(own, {1, 2, 3, 4, 5});
            // The other run's save: N2 gone, or under a table edit the names M1 … M5.
            if (door.table) writePoints(folder + QStringLiteral("/theirs/pnt.shp"), {1, 2, 3, 4, 5}, 'M');
            else writePoints(folder + QStringLiteral("/theirs/pnt.shp"), {1, 3, 4, 5});
            const QStringList exts = door.table ? QStringList{".dbf"} : QStringList{".shp", ".shx", ".dbf"};
            const QStringList theirs = door.table ? QStringList{"M1", "M2", "M3", "M4", "M5"} : QStringList{"N1", "N3", "N4", "N5"};
            w = &addView();
            show(own);
            if (door.table) table = &beginTableEdit();
            else addPoint();

            auto running = vb::Io::disk().hold(folder + QStringLiteral("/pnt.~vlk"));
            ASSERT_TRUE(running);
            const QString journal = editing::journalPath(tc.path());
            std::atomic<bool> over{false};
            std::thread other([&] {
                // Well inside the door's wait for the set, wherever the door waits: before its
                // question, or in its save.
                for (int i = 0; i < 20 && !over; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                for (const QString& ext : exts)
                    ::rename(QFile::encodeName(folder + QStringLiteral("/theirs/pnt") + ext).constData(),
                             QFile::encodeName(folder + QStringLiteral("/pnt") + ext).constData());
                running.reset();
            });
            door.save(own, answer);
            over = true;
            other.join();
            vtest::procedureOver();
            QStringList changed;
            for (const QString& ext : exts) changed << folder + QStringLiteral("/pnt") + ext;
            EXPECT_EQ(dialogs().messages().last(), editing::changedSinceEditText(changed))
                << dialogs().messages().join(" | ").toStdString();
            EXPECT_TRUE(dialogs().allAnswered());
            dialogs().clear();
            EXPECT_FALSE(QFile::exists(journal));
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"pnt.dbf", "pnt.shp", "pnt.shx"}));
            if (answer == ui::vbYes) {
                EXPECT_EQ(theme().EditState, 0);
                if (door.table) EXPECT_EQ(names(own, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
                else EXPECT_EQ(names(own, 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));
                continue;
            }
            EXPECT_EQ(names(own, int(theirs.size())), theirs);
            EXPECT_EQ(theme().EditState, door.table ? 2 : 1);
            // The edit goes on, and ends: the table's unsaved, the shapes saved under another name.
            if (door.table) {
                dialogs().answerMsgBox(ui::vbNo);
                table->Tbl_Menu(1);
            } else {
                dialogs().answerFile(folder + QStringLiteral("/theirs/saved.shp"));
                main->Mnu_Theme(1);
            }
            vtest::procedureOver();
            EXPECT_TRUE(dialogs().allAnswered());
            dialogs().clear();
            EXPECT_EQ(theme().EditState, 0);
            EXPECT_EQ(names(own, int(theirs.size())), theirs);
        }
    }
}

// An edit goes onto its working copy after it has read the theme's files and written the copy from
// them (図形編集 → 追加 loads every point; 削除 reads them less the one selected). Another program
// writes the files anew while the working copy is written: the edit began from the files as they
// were before, so 編集終了 → はい asks before it writes over the other program's files, and いいえ
// leaves them. Before, the version taken once the copy was written was taken for the edit's start:
// the save wrote over them unasked.
TEST_F(WriteDuringTheStart, TheEditBeganFromTheFilesAsTheyWereBeforeItsRead) {
    const struct {
        const char* what;
        bool deletes;  // 削除 of N3, else 追加 of a point
    } starts[] = {{"追加", false}, {"削除", true}};
    int n = 0;
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        const QString folder = data_.path() + QStringLiteral("/case%1").arg(++n);
        QDir().mkpath(folder);
        const QString own = folder + QStringLiteral("/pnt.shp");
        writePoints(own, {1, 2, 3, 4, 5});
        w = &addView();
        show(own);
        dialogs().clear();
        landsIo().at = tc.file(QStringLiteral("SPTEMP"));
        landsIo().named = QStringLiteral("pnt");
        landsIo().lands = [&] { writePoints(own, {1, 2, 3, 4, 5}, 'M'); };
        if (start.deletes) {
            setFlags(theme(), QStringLiteral("00100"));
            main->Selection_Follow();
            if ((*main->CMBTN1)(6).Tag() != QStringLiteral("ON")) QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
            QTest::mouseClick(&(*main->CMBTN3)(2), Qt::LeftButton);
            vtest::procedureOver();
            ASSERT_EQ(theme().EditState, 1);
        } else {
            addPoint();
        }
        ASSERT_FALSE(landsIo().lands) << "the other program's write did not land: "
                                      << dialogs().messages().join(" | ").toStdString();
        const QStringList theirs{"M1", "M2", "M3", "M4", "M5"};
        ASSERT_EQ(names(own, 5), theirs);

        dialogs().answerMsgBox(ui::vbYes);  // 編集内容を保存しますか
        dialogs().answerMsgBox(ui::vbNo);
        main->Mnu_Theme(0);
        vtest::procedureOver();
        EXPECT_EQ(dialogs().messages().last(),
                  editing::changedSinceEditText({own, folder + QStringLiteral("/pnt.shx"), folder + QStringLiteral("/pnt.dbf")}));
        EXPECT_EQ(theme().EditState, 1);
        EXPECT_EQ(names(own, 5), theirs);
        // The edit ended without saving, for the next case.
        dialogs().clear();
        dialogs().answerMsgBox(ui::vbNo);
        main->Mnu_Theme(0);
        vtest::procedureOver();
        ASSERT_EQ(theme().EditState, 0);
        if ((*main->CMBTN1)(6).Tag() == QStringLiteral("ON")) QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
    }
}

// An edit whose files no other program wrote saves without the question, and so does the next one
// after a save of the table that goes on editing (編集内容を保存): the edit goes on from its own write.
TEST_F(SavesOver, AnEditsOwnWriteIsNoOtherProgramsWrite) {
    const QString own = data_.path() + QStringLiteral("/pnt.shp");
    writePoints(own, {1, 2, 3, 4, 5});
    show(own);
    SUBF3& table = beginTableEdit();
    dialogs().answerMsgBox(ui::vbYes);  // 編集内容を保存しますか
    table.Tbl_Menu(2);
    vtest::procedureOver();
    EXPECT_EQ(theme().EditState, 2);
    dialogs().answerMsgBox(ui::vbYes);
    table.Tbl_Menu(1);
    vtest::procedureOver();
    EXPECT_EQ(dialogs().messages().size(), 2);
    EXPECT_EQ(theme().EditState, 0);

    addPoint();
    dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_Theme(0);
    vtest::procedureOver();
    EXPECT_EQ(dialogs().messages().size(), 3);
    EXPECT_EQ(names(own, 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));
}

// The theme's .shp, .shx and .dbf each have a second name in another folder (hard links), and the
// theme names the second names. 追加, one point, 編集終了 → はい: both names read the six points, and
// each file is still one file of two names; so is the table after a table edit's save. Before, the
// saves renamed their new files over the second names, and the first names kept the old ones.
TEST_F(SavesOver, AFileOfTwoNamesIsSavedUnderBoth) {
    const QString first = data_.path() + QStringLiteral("/first"), second = data_.path() + QStringLiteral("/second");
    QDir().mkpath(first);
    QDir().mkpath(second);
    writePoints(first + QStringLiteral("/pnt.shp"), {1, 2, 3, 4, 5});
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_EQ(::link(QFile::encodeName(first + QStringLiteral("/pnt") + QLatin1String(ext)).constData(),
                         QFile::encodeName(second + QStringLiteral("/pnt") + QLatin1String(ext)).constData()),
                  0);
    show(second + QStringLiteral("/pnt.shp"));
    auto oneFileEach = [&](const char* after) {
        for (const QString& folder : {first, second})
            EXPECT_EQ(names(folder + QStringLiteral("/pnt.shp"), 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}))
                << after << " " << folder.toStdString();
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            struct stat a, b;
            ASSERT_EQ(::stat(QFile::encodeName(first + QStringLiteral("/pnt") + QLatin1String(ext)).constData(), &a), 0);
            ASSERT_EQ(::stat(QFile::encodeName(second + QStringLiteral("/pnt") + QLatin1String(ext)).constData(), &b), 0);
            EXPECT_EQ(a.st_ino, b.st_ino) << after << " " << ext;
            EXPECT_EQ(a.st_nlink, 2u) << after << " " << ext;
        }
        for (const QString& folder : {first, second})
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("~")), QStringList()) << after;
    };
    addPoint();
    dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_Theme(0);
    vtest::procedureOver();
    ASSERT_EQ(theme().EditState, 0);
    oneFileEach("the edit saved");

    SUBF3& table = beginTableEdit();
    dialogs().answerMsgBox(ui::vbYes);
    table.Tbl_Menu(1);
    vtest::procedureOver();
    ASSERT_EQ(theme().EditState, 0);
    oneFileEach("the table saved");
}

// 名前を付けて保存 onto names whose .shp, .shx and .dbf are symbolic links to another folder: the
// .cpg goes where they lead, beside the data, and none is made beside the links. Onto a name whose
// .shp is a link that leads nowhere: told, naming it, the link stays, and the edit goes on.
TEST_F(SavesOver, ASaveAsGoesWhereTheLinksLeadOrIsTold) {
    const QString shared = data_.path() + QStringLiteral("/shared"), chosen = data_.path() + QStringLiteral("/chosen");
    QDir().mkpath(shared);
    QDir().mkpath(chosen);
    writePoints(shared + QStringLiteral("/old.shp"), {1});
    QFile::remove(shared + QStringLiteral("/old.cpg"));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::link(shared + QStringLiteral("/old") + QLatin1String(ext), chosen + QStringLiteral("/saved") + QLatin1String(ext)));
    ASSERT_TRUE(QFile::link(shared + QStringLiteral("/gone.shp"), chosen + QStringLiteral("/nowhere.shp")));
    const QString own = data_.path() + QStringLiteral("/pnt.shp");
    writePoints(own, {1, 2, 3, 4, 5});
    // The table's code page beside it, which the edit's working copy and its saves carry.
    const QByteArray cpg = "UTF-8";
    QFile cpgFile(data_.path() + QStringLiteral("/pnt.cpg"));
    ASSERT_TRUE(cpgFile.open(QIODevice::WriteOnly));
    cpgFile.write(cpg);
    cpgFile.close();
    show(own);
    addPoint();

    dialogs().answerFile(chosen + QStringLiteral("/nowhere.shp"));
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(1);
    vtest::procedureOver();
    EXPECT_EQ(dialogs().messages(), QStringList{QStringLiteral("ファイルの書き込みに失敗しました\n") + chosen +
                                                QStringLiteral("/nowhere.shp：シンボリックリンクのリンク先がありません")});
    EXPECT_TRUE(QFileInfo(chosen + QStringLiteral("/nowhere.shp")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/gone.shp")));
    EXPECT_EQ(theme().EditState, 1);

    dialogs().answerFile(chosen + QStringLiteral("/saved.shp"));
    dialogs().answerMsgBox(ui::vbYes);  // 既に存在します、上書きしますか？
    main->Mnu_Theme(1);
    vtest::procedureOver();
    EXPECT_EQ(theme().EditState, 0);
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_TRUE(QFileInfo(chosen + QStringLiteral("/saved") + QLatin1String(ext)).isSymLink()) << ext;
    EXPECT_EQ(names(shared + QStringLiteral("/old.shp"), 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));
    EXPECT_EQ(bytes(shared + QStringLiteral("/old.cpg")), cpg);
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("/saved.cpg")));
}

// The theme a/pnt (N1 … N5), and b/pnt2.shp a second name of its .shp (a hard link). 追加, one point,
// 名前を付けて保存 b/pnt2.shp, 既に存在します → はい: refused, naming a/pnt.shp, before anything is
// written; the edit goes on, and saves under another name. Before, a/pnt.shp took the six points in
// place while a/pnt.shx and a/pnt.dbf kept five.
TEST_F(SavesOver, ASaveAsOntoANameOfAnotherSetsFileIsRefused) {
    const QString a = data_.path() + QStringLiteral("/a"), b = data_.path() + QStringLiteral("/b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    const QString own = a + QStringLiteral("/pnt.shp"), chosen = b + QStringLiteral("/pnt2.shp");
    writePoints(own, {1, 2, 3, 4, 5});
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(chosen).constData()), 0);
    // Every file of both folders, and its bytes.
    auto filesOf = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& folder : {a, b})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                out[folder + u'/' + name] = bytes(folder + u'/' + name);
        return out;
    };
    const std::map<QString, QByteArray> before = filesOf();
    show(own);
    addPoint();

    dialogs().answerFile(chosen);
    dialogs().answerMsgBox(ui::vbYes);  // 既に存在します、上書きしますか？
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(1);
    vtest::procedureOver();
    EXPECT_TRUE(dialogs().allAnswered());
    ASSERT_FALSE(dialogs().messages().isEmpty());
    EXPECT_EQ(dialogs().messages().last(),
              QStringLiteral("ファイルの書き込みに失敗しました\n") + editing::splitSetText(chosen, QFileInfo(own).canonicalFilePath()));
    dialogs().clear();
    EXPECT_EQ(theme().EditState, 1);
    EXPECT_EQ(filesOf(), before);
    EXPECT_EQ(names(own, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));

    const QString elsewhere = data_.path() + QStringLiteral("/saved.shp");
    dialogs().answerFile(elsewhere);
    main->Mnu_Theme(1);
    vtest::procedureOver();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(" | ").toStdString();
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(names(elsewhere, 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));
    EXPECT_EQ(names(own, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
}

// The program on the disk, the medium of the test's files mounted again as often as a test says.
vtest::RemountIo& stickIo() {
    static vtest::RemountIo io(vb::Io::disk());
    return io;
}

// The medium mounted again under another device number, or (true) under the same one in another
// mount, as FUSE mounts it.
class OnAStick : public SavesOver, public ::testing::WithParamInterface<bool> {
protected:
    OnAStick() : SavesOver(stickIo()) {
        stickIo().mounts = 0;
        stickIo().sameDevice = GetParam();
    }
    void TearDown() override { stickIo().mounts = 0; }
};

}  // namespace

// The theme on a medium pulled while the edit is on (its mount point stays, an empty folder): 編集終了
// → はい tells that the files cannot be reached, and why, never that another program wrote them;
// nothing is written into the empty folder, no save is begun, and the edit goes on. The medium back,
// mounted again (its files under another inode, and another device or mount), the same answer saves,
// with no word of another program's write; a write that did happen while the medium was away is still
// asked about.
TEST_P(OnAStick, FilesOutOfReachAreToldSoAndNothingIsWritten) {
    const QString stick = data_.path() + QStringLiteral("/stick"), own = stick + QStringLiteral("/pnt.shp");
    ASSERT_TRUE(QDir().mkpath(stick));
    writePoints(own, {1, 2, 3, 4, 5});
    show(own);
    addPoint();
    ASSERT_TRUE(QDir().rename(stick, stick + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkdir(stick));

    dialogs().answerMsgBox(ui::vbYes);  // 編集内容を上書き保存しますか
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(0);
    vtest::procedureOver();
    ASSERT_EQ(dialogs().messages().size(), 2);
    QStringList files;
    for (const char* ext : {".shp", ".shx", ".dbf"}) files << stick + QStringLiteral("/pnt") + QLatin1String(ext);
    EXPECT_EQ(dialogs().messages().last(),
              "次のファイルに届きません：\n" + files.join('\n') +
                  "\nどのファイルも見つかりません（媒体が外されているか、ネットワークの場所がつながっていません）\n"
                  "媒体やネットワークの場所をつないでから、もう一度保存してください（編集は続きます。名前を付けて保存で別のファイルに保存できます）");
    EXPECT_EQ(theme().EditState, 1);
    EXPECT_TRUE(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));

    ASSERT_TRUE(QDir().rmdir(stick));
    ASSERT_TRUE(QDir().rename(stick + QStringLiteral(".away"), stick));
    stickIo().mounts = 1;
    dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_Theme(0);
    vtest::procedureOver();
    EXPECT_EQ(dialogs().messages().size(), 3) << dialogs().messages().join(" | ").toStdString();
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(names(own, 6), (QStringList{"N1", "N2", "N3", "N4", "N5", "(null)"}));

    // Away again during the next edit, written by another program there, and mounted again.
    addPoint();
    writePoints(own, {1, 2}, 'M');
    stickIo().mounts = 2;
    dialogs().answerMsgBox(ui::vbYes);  // 編集内容を上書き保存しますか
    dialogs().answerMsgBox(ui::vbNo);   // 書き換えられています: いいえ
    main->Mnu_Theme(0);
    vtest::procedureOver();
    ASSERT_EQ(dialogs().messages().size(), 5);
    EXPECT_EQ(dialogs().messages().last(), editing::changedSinceEditText(files));
    EXPECT_EQ(theme().EditState, 1);
    EXPECT_EQ(names(own, 2), (QStringList{"M1", "M2"}));

    // Pulled while that question is up, and はい: the files are looked for at the write itself, told
    // out of reach, and nothing is written under the empty mount point; the edit goes on.
    dialogs().whileShown = [&](const ui::MessageBox& box) {
        if (!box.text.startsWith(QStringLiteral("編集を始めた後に"))) return;
        ASSERT_TRUE(QDir().rename(stick, stick + QStringLiteral(".away")));
        ASSERT_TRUE(QDir().mkdir(stick));
    };
    dialogs().answerMsgBox(ui::vbYes);  // 編集内容を上書き保存しますか
    dialogs().answerMsgBox(ui::vbYes);  // 書き換えられています: はい
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(0);
    vtest::procedureOver();
    dialogs().whileShown = nullptr;
    ASSERT_EQ(dialogs().messages().size(), 8);
    EXPECT_EQ(dialogs().messages().last(),
              QStringLiteral("ファイルの書き込みに失敗しました\n") + editing::unreachedSaveText(vb::Io::disk(), files));
    EXPECT_EQ(theme().EditState, 1);
    EXPECT_TRUE(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));
}

INSTANTIATE_TEST_SUITE_P(Remounts, OnAStick, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SameDevice" : "OtherDevice"; });

// A name chosen on a stick where a set of that name lies: while 既に存在します、上書きしますか？ is
// up, the stick is pulled (its mount point left an empty folder on the machine's own disk), or taken
// out and mounted again. はい writes nothing: 次のファイルに届きません, nothing under the empty mount
// point, the stick's set as it was, and the edit going on. A name confirmed again once the stick is
// back is agreed anew, and saved. The same at each door that saves under a chosen name: the theme
// menu's 名前を付けて保存, the attribute window's, and the selection's export. Before, the files were
// written under the empty mount point, hidden there once the stick was back, and the edit ended as
// saved; and a stick mounted again was taken for files rewritten since.
TEST_P(OnAStick, ANameChosenOnAStickPulledWhileTheQuestionIsUpIsNotWritten) {
    const QString stick = data_.path() + QStringLiteral("/stick"), own = data_.path() + QStringLiteral("/pnt.shp");
    ASSERT_TRUE(QDir().mkpath(stick));
    writePoints(own, {1, 2, 3, 4, 5});
    show(own);
    const auto stickFiles = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            out[name] = bytes(stick + u'/' + name);
        return out;
    };
    struct Door {
        const char* name;
        const char* ext;  // of the name chosen
        std::function<void()> save;
        bool edits;  // the door ends the edit once saved
    };
    SUBF3* table = nullptr;
    const std::vector<Door> doors{
        {"the attribute window's 名前を付けて保存", ".dbf", [&] { table->HENEND2(); }, false},
        {"the selection's export", ".shp", [&] { w->CRT_SHP(); }, false},
        {"名前を付けて保存", ".shp", [&] { main->Mnu_Theme(1); }, true},
    };
    QStringList points{"N1", "N2", "N3", "N4", "N5"};
    int round = 0;
    for (const Door& door : doors) {
        for (const bool pulled : {true, false}) {
            SCOPED_TRACE(std::string(door.name) + (pulled ? ", pulled" : ", mounted again"));
            const QString chosen = stick + QStringLiteral("/onstick") + QString::number(++round);
            stickIo().mounts = 0;
            writePoints(chosen + QStringLiteral(".shp"), {7, 8});
            const std::map<QString, QByteArray> before = stickFiles();
            if (theme().EditState == 0) {
                addPoint();
                points << QStringLiteral("(null)");
            }
            if (QString(door.name).contains(QStringLiteral("attribute"))) {
                main->ThemeTool_Click(5);
                table = m1().AttrWindows(m1().AttrCount - 1);
            }
            if (QString(door.name).contains(QStringLiteral("selection"))) w->ALL_Select();
            dialogs().clear();
            dialogs().whileShown = [&](const ui::MessageBox& box) {
                if (!box.text.startsWith(QStringLiteral("指定のSHPファイルが既に存在します"))) return;
                if (pulled) {
                    ASSERT_TRUE(QDir().rename(stick, stick + QStringLiteral(".away")));
                    ASSERT_TRUE(QDir().mkdir(stick));
                } else {
                    stickIo().mounts = 1;
                }
            };
            dialogs().answerFile(chosen + QLatin1String(door.ext));
            dialogs().answerMsgBox(ui::vbYes);  // 既に存在します、上書きしますか？
            dialogs().answerMsgBox(ui::vbOK);
            door.save();
            vtest::procedureOver();
            dialogs().whileShown = nullptr;
            EXPECT_TRUE(dialogs().allAnswered()) << dialogs().pending().toStdString();
            ASSERT_FALSE(dialogs().messages().isEmpty());
            const QString told = dialogs().messages().last();
            EXPECT_TRUE(told.startsWith(QStringLiteral("ファイルの書き込みに失敗しました\n次のファイルに届きません：\n") + chosen))
                << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("書き換えられています"))) << told.toStdString();
            EXPECT_EQ(theme().EditState, 1);
            EXPECT_FALSE(QFile::exists(editing::journalPath(tc.path())));
            if (pulled) {
                EXPECT_TRUE(stickFiles().empty());
                ASSERT_TRUE(QDir().rmdir(stick));
                ASSERT_TRUE(QDir().rename(stick + QStringLiteral(".away"), stick));
            }
            EXPECT_EQ(stickFiles(), before);

            // The stick back (mounted again), the name confirmed again: saved there.
            dialogs().clear();
            dialogs().answerFile(chosen + QLatin1String(door.ext));
            dialogs().answerMsgBox(ui::vbYes);
            door.save();
            vtest::procedureOver();
            EXPECT_TRUE(dialogs().allAnswered()) << dialogs().pending().toStdString();
            EXPECT_EQ(names(chosen + QStringLiteral(".shp"), int(points.size())), points);
            EXPECT_EQ(theme().EditState, door.edits ? 0 : 1);
            if (table) table->close();
            table = nullptr;
            vtest::procedureOver();
        }
    }
}
