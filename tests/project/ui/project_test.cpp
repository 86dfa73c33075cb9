// The project commands of the main window: the menu items and buttons that reach them, a whole
// project saved, cleared and opened again, the save dialogs and questions, and hostile project
// files read through the open dialog.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "attributes/ui/subf7.h"
#include "core/ui/subf5.h"
#include "platform/map/symbol.h"
#include "mapview/themelayer.h"

#include "platform/ui/commandbuttons.h"
#include "project/ui/project_fixture.h"
#include "support/app.h"
#include "support/journal.h"
#include "project/vpjstate.h"

using projuitest::Opened;
using projuitest::ProjectTest;

namespace {

// A project of one view, View01 over (0, 0)..(size, size), showing the one theme.
project::Project shownAlone(ThemeRecord theme, double size) {
    project::Project p;
    p.ProjName = QStringLiteral("alone");
    p.mainWindow = {0, 0, 9000, 12000};
    project::View& view = p.views.emplace_back();
    view.window = {0, 0, 4500, 3600};
    view.record.ViewName = QStringLiteral("View01");
    view.extent = {size, 0, 0, size};
    theme.Shown = 1;
    view.themes = {theme};
    return p;
}

const QString InputError = QStringLiteral("VPJファイル入力エラーです");

// Each of the file menu's project items and each project toolbar button reaches its command: the
// open and save dialogs with the project filter, and new, which closes the views.
TEST_F(ProjectTest, MenuItemsAndButtonsReachTheCommands) {
    struct Case {
        const char* what;
        std::function<void()> run;
        bool dialog;  // a file dialog shows (cancelled)
        ui::CommonDialogKind kind;
    } cases[] = {
        {"menu new", [&] { main->MnuF1.at(0)->trigger(); }, false, {}},
        {"button new", [&] { (*main->ProBtn)(0).click(); }, false, {}},
        {"menu open", [&] { main->MnuF1.at(1)->trigger(); }, true, ui::CommonDialogKind::Open},
        {"button open", [&] { (*main->ProBtn)(1).click(); }, true, ui::CommonDialogKind::Open},
        {"menu save", [&] { main->MnuF1.at(2)->trigger(); }, true, ui::CommonDialogKind::Save},
        {"button save", [&] { (*main->ProBtn)(2).click(); }, true, ui::CommonDialogKind::Save},
        {"menu save as", [&] { main->MnuF1.at(3)->trigger(); }, true, ui::CommonDialogKind::Save},
        {"button save as", [&] { (*main->ProBtn)(3).click(); }, true, ui::CommonDialogKind::Save},
    };
    for (const Case& c : cases) {
        addView();
        dialogs().clear();
        if (c.dialog) dialogs().cancelCommon();
        c.run();
        const auto& shown = dialogs().shown();
        if (c.dialog) {
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0].common, c.kind) << c.what;
            EXPECT_EQ(shown[0].state.Filter, "All files(*.*)|*.*|VPJ files (*.VPJ)|*.VPJ") << c.what;
            EXPECT_EQ(shown[0].state.FilterIndex, 2) << c.what;
            EXPECT_EQ(shown[0].state.FileName, "") << c.what;
            // Cancel changes nothing; a cancelled save says so in ReadErr.
            EXPECT_EQ(m1().ViewCount, 1) << c.what;
            EXPECT_EQ(m1().ReadErr, c.kind == ui::CommonDialogKind::Save ? 1 : 0) << c.what;
        } else {
            EXPECT_TRUE(shown.empty()) << c.what;
            EXPECT_EQ(m1().ViewCount, 0) << c.what;
            EXPECT_TRUE(main->SSTab1->isHidden()) << c.what;
        }
        m1().ReadErr = 0;
        main->New_Proj();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Composed from theme files of every kind, opened, saved, cleared and opened again: the same theme
// and view tables field by field, the same windows, layers and map pixels, and the same bytes when
// saved again.
TEST_F(ProjectTest, SavedClearedAndOpenedAgainIsTheSameProject) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    registerGeodesy();
    const Files f = makeFiles(outside(QString()));
    const QString made = outside(QStringLiteral("組立.VPJ"));
    project::Project p = composed(f);
    // The main window where it stands, so that the views' places stand as written.
    const QRect frame = main->frameGeometry();
    p.mainWindow = {static_cast<int32_t>(vb::pixelsToTwipsX(frame.x())), static_cast<int32_t>(vb::pixelsToTwipsY(frame.y())),
                    static_cast<int32_t>(vb::pixelsToTwipsX(frame.width())),
                    static_cast<int32_t>(vb::pixelsToTwipsY(frame.height()))};
    project::write(vb::Io::disk(), made, p);

    openThroughDialog(made);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join('|').toStdString();
    const Opened first = opened();
    ASSERT_EQ(first.ViewCount, 3);
    EXPECT_EQ(first.tabs, (QStringList{"ＵＴＭビュー", "測量座標ビュー", "十進緯度経度ビュー"}));
    // The name from the file; the path is the file opened, not the one written inside it.
    EXPECT_EQ(m1().ProjName, "現場調査");
    EXPECT_EQ(m1().ProjPath, made);
    EXPECT_EQ(main->ProjLabel->text(), "現場調査");
    EXPECT_EQ(m1().ToolbarColors(5), p.ToolbarColors[5]);
    // Selection layers made later take numbers past the restored ones (TMPS1 to TMPS7).
    EXPECT_GE(m1().TmpsNo, 7);
    for (int16_t v = 1; v <= 3; ++v) {
        const project::View& view = p.views[static_cast<size_t>(v - 1)];
        projtest::expectSameViewRecord(m1().ViewTable(v), view.record, "view");
        EXPECT_EQ(m1().ThemeCount(v), static_cast<int16_t>(view.themes.size()));
        for (size_t t = 0; t < view.themes.size(); ++t)
            projtest::expectSameTheme(m1().ThemeTable(static_cast<int64_t>(t), v), view.themes[t], "theme");
        EXPECT_EQ(window(v).Caption(), view.record.ViewName);
        EXPECT_EQ(window(v).Map1->BackColor(), static_cast<gis::ColorRef>(view.record.BackColor));
        EXPECT_TRUE(window(v).Map1->Visible());
        const project::Place& w = view.window;
        EXPECT_EQ(window(v).geometry(), QRect(static_cast<int>(vb::twipsToPixelsX(w.left)),
                                              static_cast<int>(vb::twipsToPixelsY(w.top)),
                                              static_cast<int>(vb::twipsToPixelsX(w.width)),
                                              static_cast<int>(vb::twipsToPixelsY(w.height))));
        const project::Extent& e = view.extent;
        EXPECT_TRUE(mapviewtest::SameRect(window(v).Map1->Extent(),
                                          fitted(window(v), gis::Rectangle(e.left, e.bottom, e.right, e.top))));
    }
    // The shown themes in tree order, but for the one outside its scale range; the last shown
    // theme is the current one.
    EXPECT_EQ(first.layers[0], (QStringList{"基準点", "道路中心線", "筆界", "航空写真"}));
    EXPECT_EQ(first.layers[1], QStringList{"地番"});
    EXPECT_EQ(first.layers[2], QStringList{"街区"});
    EXPECT_EQ(first.curTheme, (std::vector<int16_t>{5, 1, 1}));
    // The last view is the active one and its sheet shows it.
    EXPECT_EQ(main->ActiveView(), 3);
    EXPECT_EQ(main->Combo2->currentIndex(), 2);
    EXPECT_EQ(main->TreeView1->topLevelItemCount() > 0, true);

    // Save as, to a new file: no question.
    const QString saved = outside(QStringLiteral("保存.v1.VPJ"));
    dialogs().answerFile(saved);
    main->Mnu_File(3);
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_EQ(m1().ProjName, "保存");
    EXPECT_EQ(m1().ProjPath, saved);
    EXPECT_EQ(main->ProjLabel->text(), "保存");
    const QStringList bytes = fileLines(saved);
    ASSERT_GT(bytes.size(), 28);

    main->Mnu_File(0);  // new
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m1().ViewCount, 0);
    EXPECT_TRUE(m1().ProjPath.isEmpty());
    EXPECT_TRUE(main->ProjLabel->text().isEmpty());
    EXPECT_TRUE(m1().ThemeTable(0, 1).ThemeName.isEmpty());
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 0);

    openThroughDialog(saved);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    const Opened second = opened();
    expectSame(first, second);

    // Save (no dialog: the file is there) writes the same bytes.
    const int before = static_cast<int>(dialogs().shown().size());
    main->Mnu_File(2);
    EXPECT_EQ(static_cast<int>(dialogs().shown().size()), before);
    EXPECT_EQ(fileLines(saved), bytes);
}

// Save as onto a file that is there asks first; No leaves it whole and says so, Yes replaces it.
// The project name comes from the file name; a name without "." writes nothing.
TEST_F(ProjectTest, SaveDialogsQuestionsAndNames) {
    addView();
    const QString existing = outside(QStringLiteral("a.b.VPJ"));
    writeBytes(existing, "old");

    dialogs().answerFile(existing);
    dialogs().answerMsgBox(ui::vbNo);
    dialogs().answerMsgBox(ui::vbOK);
    main->WRT_Proj();
    const auto& shown = dialogs().shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].message.text, "指定のVPJファイルが既に存在します、上書きしますか？\n" + existing);
    EXPECT_EQ(shown[1].message.title, "VPJファイル上書き確認");
    EXPECT_EQ(shown[1].message.style, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    EXPECT_EQ(shown[2].message.text, "VPJファイルの保存は中止されました");
    EXPECT_EQ(shown[2].message.style, ui::vbOKOnly);
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_EQ(readBytes(existing), "old");
    EXPECT_TRUE(m1().ProjPath.isEmpty());

    dialogs().clear();
    dialogs().answerFile(existing);
    dialogs().answerMsgBox(ui::vbYes);
    main->WRT_Proj();
    EXPECT_TRUE(readBytes(existing).startsWith("\"(DozodAzo Ver2.0x Project File VPJ)\"\r\n\"a\"\r\n"));
    EXPECT_EQ(m1().ProjName, "a");
    EXPECT_EQ(m1().ProjPath, existing);
    // Save as onto the project's own file asks too, and the dialog starts at that file.
    dialogs().clear();
    dialogs().answerFile(existing);
    dialogs().answerMsgBox(ui::vbYes);
    main->WRT_Proj();
    ASSERT_FALSE(dialogs().shown().empty());
    EXPECT_EQ(dialogs().shown()[0].state.FileName, "a.b.VPJ");
    EXPECT_EQ(dialogs().shown()[0].state.InitDir, outside());
    EXPECT_EQ(dialogs().messages().size(), 1);

    // A name typed without an extension: nothing written, ReadErr 1, the names kept, and the user
    // told (SavesWithoutAnExtensionWriteNothingAndSaySo).
    dialogs().clear();
    dialogs().answerFile(outside(QStringLiteral("abc")));
    dialogs().answerMsgBox(ui::vbOK);
    main->WRT_Proj();
    EXPECT_EQ(m1().ReadErr, 1);
    EXPECT_FALSE(QFile::exists(outside(QStringLiteral("abc"))));
    EXPECT_EQ(m1().ProjName, "a");
    EXPECT_EQ(dialogs().messages().size(), 1);

    // Save after the file shrank to nothing: the dialog opens; an empty file is replaced without a
    // question.
    writeBytes(existing, {});
    dialogs().clear();
    const QString empty = outside(QStringLiteral("empty.VPJ"));
    writeBytes(empty, {});
    dialogs().answerFile(empty);
    main->REWRT_Proj();
    EXPECT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(m1().ProjPath, empty);
    EXPECT_EQ(m1().ProjName, "empty");
    EXPECT_EQ(readBytes(empty).count("\r\n"), 28 + 15);  // one view without themes
}

// A project file in SPTEMP would go at the exit: 名前を付けて保存 and 上書き保存 into it, by its name or
// through a symbolic link to it, are refused with the reason, as a shapefile's save is, and write
// nothing; the project keeps its names.
TEST_F(ProjectTest, SavesIntoTheWorkingFolderAreRefused) {
    addView();
    const QString linked = outside(QStringLiteral("work"));
    ASSERT_TRUE(QFile::link(tc.file(QStringLiteral("SPTEMP")), linked));
    auto refused = [&](const QString& path) {
        return QStringLiteral("%1 には保存できません。\nSPTEMP フォルダはプログラムの作業用フォルダで、"
                              "中のファイルはプログラムの終了時にすべて削除されます。別のフォルダを指定してください。")
            .arg(path);
    };
    for (const QString& path : {tc.file(QStringLiteral("SPTEMP/p.VPJ")), linked + QStringLiteral("/p.VPJ"),
                                tc.file(QStringLiteral("sptemp/sub/../q.VPJ"))}) {
        SCOPED_TRACE(path.toStdString());
        dialogs().clear();
        dialogs().answerFile(path);
        dialogs().answerMsgBox(ui::vbOK);
        main->WRT_Proj();
        EXPECT_EQ(dialogs().messages(), QStringList{refused(path)});
        EXPECT_EQ(m1().ReadErr, 1);
        EXPECT_TRUE(m1().ProjPath.isEmpty());
        EXPECT_FALSE(QFile::exists(path));
    }
    // A project file there already (opened from there, say): 上書き保存 leaves it as it is.
    const QString there = tc.file(QStringLiteral("SPTEMP/old.VPJ"));
    writeBytes(there, "old");
    m1().ProjPath = there;
    m1().ProjName = QStringLiteral("old");
    dialogs().clear();
    dialogs().answerMsgBox(ui::vbOK);
    main->REWRT_Proj();
    EXPECT_EQ(dialogs().messages(), QStringList{refused(there)});
    EXPECT_EQ(readBytes(there), "old");
    EXPECT_EQ(m1().ReadErr, 1);
}

// A project file opened through a symbolic link and saved with 上書き保存: the file the link leads to
// takes the project, and the link stays a link.
TEST_F(ProjectTest, AProjectOpenedThroughALinkIsSavedWhereItLeads) {
    addView();
    const QString shared = outside(QStringLiteral("shared.VPJ")), linked = outside(QStringLiteral("p.VPJ"));
    dialogs().answerFile(shared);
    main->WRT_Proj();
    ASSERT_EQ(m1().ReadErr, 0);
    ASSERT_TRUE(QFile::link(shared, linked));
    openThroughDialog(linked);
    ASSERT_EQ(m1().ViewCount, 1);
    addView();
    main->REWRT_Proj();
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_EQ(m1().ProjPath, linked);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    const project::ReadResult r = project::read(vb::Io::disk(), shared);
    ASSERT_TRUE(r.complete());
    EXPECT_EQ(r.project.views.size(), 2u);
}

// A project line written while its theme was under edit names the working copy in SPTEMP and the
// theme's own file as OrgPath: the theme opens on its own file, out of edit and with nothing selected
// (its flags numbered the working copy's records), and the next save keeps it.
TEST_F(ProjectTest, AThemeWrittenUnderEditOpensOnItsOwnFile) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const QString own = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (20 20)"}, outside());
    ThemeRecord t = projtest::theme(0, QStringLiteral("pts"), QStringLiteral("pts"), tc.file(QStringLiteral("SPTEMP/pts.shp")));
    t.OrgPath = own;
    t.SelFlags = QStringLiteral("110");
    t.SelLayer = QStringLiteral("TMPS1");
    const QString path = outside(QStringLiteral("edit.VPJ"));
    project::write(vb::Io::disk(), path, shownAlone(t, 30));

    openThroughDialog(path);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(u'\n').toStdString();
    ASSERT_EQ(m1().ThemeCount(1), 1);
    const ThemeRecord& opened = m1().ThemeTable(0, 1);
    EXPECT_EQ(opened.FilePath, own);
    EXPECT_EQ(opened.EditState, 0);
    EXPECT_TRUE(opened.SelFlags.isEmpty());
    EXPECT_GE(window(1).Map1->Layers().indexOf(QStringLiteral("pts")), 0);

    main->REWRT_Proj();
    const project::ReadResult r = project::read(vb::Io::disk(), path);
    ASSERT_TRUE(r.complete());
    ASSERT_EQ(r.project.views.size(), 1u);
    ASSERT_EQ(r.project.views[0].themes.size(), 1u);
    EXPECT_EQ(r.project.views[0].themes[0].FilePath, own);
}

// A project keeps no version of the files its flags number. Flags saved while the file held N1..N5
// with N3 chosen, opened after another program wrote the file anew without N2, would choose N4: they
// are dropped, and the user told when they chose anything. So also after a rewrite that kept the
// count of records (N2 gone and N6 come), which only the file's time of last write tells. Flags of a
// file as the save found it select.
struct StaleFlagsCase {
    const char* what;
    int points;         // the records the file holds at the open
    bool writtenSince;  // its table written after the project
    const char* flags;  // as the project stored them, numbering five records
    bool kept, told;
    friend void PrintTo(const StaleFlagsCase& c, std::ostream* os) { *os << c.what; }
};
class StaleFlags : public ProjectTest, public ::testing::WithParamInterface<StaleFlagsCase> {};

TEST_P(StaleFlags, FlagsOfAnotherVersionAreDropped) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const StaleFlagsCase& c = GetParam();
    QStringList points;
    for (int k = 1; k <= 5; ++k)
        if (c.points == 5 || k != 2) points << QStringLiteral("POINT (%1 %1)").arg(10 * k);
    const QString shp = shapefile(QStringLiteral("pts"), points, outside());
    ThemeRecord t = projtest::theme(0, QStringLiteral("pts"), QStringLiteral("pts"), shp, QStringLiteral("TMPS1"));
    t.SelFlags = QLatin1String(c.flags);
    const QString path = outside(QStringLiteral("stale.VPJ"));
    project::write(vb::Io::disk(), path, shownAlone(t, 60));
    if (c.writtenSince) {
        QFile dbf(outside(QStringLiteral("pts.dbf")));
        ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
        ASSERT_TRUE(dbf.setFileTime(QFileInfo(path).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    }

    if (c.told) dialogs().answerMsgBox(ui::vbOK);
    openThroughDialog(path);
    vtest::procedureOver();
    const QString told = QStringLiteral("プロジェクトの保存後にファイルが書き換えられたため、選択を解除しました：\n") + shp;
    EXPECT_EQ(dialogs().messages(), c.told ? QStringList{told} : QStringList{});
    ASSERT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, c.kept ? QLatin1String(c.flags) : QString());
    EXPECT_EQ(m1().SelCount, c.kept ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rewrites, StaleFlags,
                         ::testing::Values(StaleFlagsCase{"Unchanged", 5, false, "00100", true, false},
                                           StaleFlagsCase{"OneRecordFewer", 4, false, "00100", false, true},
                                           StaleFlagsCase{"NothingChosen", 4, false, "00000", false, false},
                                           StaleFlagsCase{"AsManyRecordsWrittenSince", 5, true, "00100", false, true}),
                         [](const ::testing::TestParamInfo<StaleFlagsCase>& info) { return std::string(info.param.what); });

// A project saved with N3 of N1 … N6 chosen, opened while the theme's files are not there: its flags
// are dropped and the user told, as the theme is told missing. The files put back, written anew
// without N2, are read with nothing selected and nothing more said. Before, the open kept the flags
// with no version, which were taken for flags of the files read later: N4 was highlighted, and a
// delete took it.
TEST_F(ProjectTest, FlagsOfFilesNotFoundAtTheOpenAreDropped) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const QString shp = outside(QStringLiteral("pts.shp"));
    ThemeRecord t = projtest::theme(0, QStringLiteral("pts"), QStringLiteral("pts"), shp, QStringLiteral("TMPS1"));
    t.SelFlags = QStringLiteral("001000");
    const QString path = outside(QStringLiteral("moved.VPJ"));
    project::write(vb::Io::disk(), path, shownAlone(t, 70));

    dialogs().answerMsgBox(ui::vbOK);
    dialogs().answerMsgBox(ui::vbOK);
    openThroughDialog(path);
    vtest::procedureOver();
    EXPECT_EQ(dialogs().messages(),
              (QStringList{QStringLiteral("テーマのファイルが読み込めないため、選択を解除しました：\n") + shp,
                           QStringLiteral("テーマのファイルが見つかりません：\n") + shp}));
    ASSERT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");

    QStringList points;
    for (int k : {1, 3, 4, 5, 6}) points << QStringLiteral("POINT (%1 %1)").arg(10 * k);
    ASSERT_EQ(shapefile(QStringLiteral("pts"), points, outside()), shp);
    dialogs().clear();
    MAPF& w = window(1);
    w.Map1->setExtent(gis::Rectangle(-20, -20, 90, 90));
    vtest::procedureOver();
    w.LayDraw(0);  // shown once its files are there
    vtest::procedureOver();
    EXPECT_GE(w.Map1->Layers().indexOf(QStringLiteral("pts")), 0);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join(u'\n').toStdString();
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, "");
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_LT(w.Map1->Layers().indexOf(QStringLiteral("TMPS1")), 0);
}

// A project naming a theme whose save a kill cut off, its medium away (the folder there, empty): the
// open tells that the files are not found, and once it is over that the save waits, once, though it
// reads the theme's files twice (the theme put in its view, then its layer). A later command that
// reads them tells it again.
TEST_F(ProjectTest, ASaveThatWaitsIsToldOnceACommandThatOpensItsTheme) {
    const QString stick = outside(QStringLiteral("stick")), shp = stick + QStringLiteral("/pts.shp");
    ASSERT_TRUE(QDir().mkpath(stick));
    QStringList targets;
    std::vector<vtest::JournalFile> files;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        targets << stick + QStringLiteral("/pts") + QLatin1String(ext);
        files.push_back({targets.last(), QByteArray("old"), QByteArray("new!")});
    }
    tc.writeFile(QStringLiteral("ENDEDIT.JNL"), vtest::journalText("ready", files));
    const QString waits = QStringLiteral("前回の保存が終わっていません：\n") + targets.join(u'\n') +
                          QStringLiteral("\nどのファイルも見つかりません（媒体が外されているか、ネットワークの場所がつながっていません）"
                                         "\n保存先が使えるようになった時に片付けます（記録：") +
                          tc.file(QStringLiteral("ENDEDIT.JNL")) +
                          QStringLiteral("）\n保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます");
    const QString path = outside(QStringLiteral("stick.VPJ"));
    project::write(vb::Io::disk(), path,
                   shownAlone(projtest::theme(0, QStringLiteral("pts"), QStringLiteral("pts"), shp), 70));

    dialogs().answerMsgBox(ui::vbOK);
    dialogs().answerMsgBox(ui::vbOK);
    openThroughDialog(path);
    vtest::procedureOver();
    // The saves the open found are told together once it is over.
    EXPECT_EQ(dialogs().messages(), (QStringList{QStringLiteral("テーマのファイルが見つかりません：\n") + shp, waits}));

    dialogs().clear();
    dialogs().answerMsgBox(ui::vbOK);
    window(1).LayDraw(0);
    vtest::procedureOver();
    EXPECT_EQ(dialogs().messages(), QStringList{waits});
    EXPECT_TRUE(tc.exists(QStringLiteral("ENDEDIT.JNL")));
}

// A selection kept across the end of an edit saved over the theme's own files (編集終了 → はい) is a
// selection of the files as the program wrote them: the records the edit added are not selected. The
// project saved then stores flags for every record of the file, and its open keeps them with nothing
// said. Before, the flags counted only the records there before the edit, and the open took the file
// for one another program had written since the project. A delete in the edit drops the selection
// (its records are renumbered); one made afterwards is kept the same way. Another program's write
// after the project's save still drops the selection and says so.
struct KeptAcrossEditCase {
    const char* what;
    bool deleteN2;          // N2 selected and deleted first, in the same edit
    double select;          // the point (select, select) chosen before 追加
    const char* flags;      // the selection before 追加
    const char* stored;     // the flags the project stores, the added point last
    bool rewrittenSince;    // the theme's table written after the project
    friend void PrintTo(const KeptAcrossEditCase& c, std::ostream* os) { *os << c.what; }
};
class KeptAcrossEdit : public ProjectTest, public ::testing::WithParamInterface<KeptAcrossEditCase> {};

TEST_P(KeptAcrossEdit, ASelectionKeptAcrossAnEditsSaveOpensWithTheProject) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const KeptAcrossEditCase& c = GetParam();
    const QString own = viewOfFiveStations();
    MAPF& w = window(1);
    main->ThemeTool_Click(6);  // 図形編集: the edit toolbar of the point theme
    ThemeRecord& theme = m1().ThemeTable(0, 1);
    auto selectPoint = [&](double at) {
        for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(1), 140);
        vtest::dragOnMap(w, vtest::pixelOf(w, at - 3, at + 3), vtest::pixelOf(w, at + 3, at - 3));
        QApplication::processEvents();
    };
    auto editButton = [&](int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); };
    if (c.deleteN2) {
        selectPoint(20);
        editButton(2);  // 削除
        ASSERT_EQ(theme.EditState, 1);
        ASSERT_EQ(theme.SelFlags, "");
    }
    selectPoint(c.select);
    ASSERT_EQ(theme.SelFlags, QLatin1String(c.flags));
    editButton(0);  // 追加
    vtest::clickOnMap(w, vtest::pixelOf(w, 5, 55));
    QApplication::processEvents();
    dialogs().answerMsgBox(ui::vbYes);
    main->MnuTheme1[0]->trigger();  // 編集終了 → はい
    QApplication::processEvents();
    ASSERT_EQ(theme.EditState, 0);
    ASSERT_EQ(theme.FilePath, own);
    EXPECT_EQ(theme.SelFlags, QLatin1String(c.stored));
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_GE(w.Map1->Layers().indexOf(theme.SelLayer), 0);  // still highlighted

    const QString path = outside(QStringLiteral("kept.VPJ"));
    dialogs().answerFile(path);
    main->WRT_Proj();  // 名前を付けて保存
    ASSERT_EQ(m1().ReadErr, 0);
    const project::ReadResult r = project::read(vb::Io::disk(), path);
    ASSERT_TRUE(r.complete());
    ASSERT_EQ(r.project.views.size(), 1u);
    ASSERT_EQ(r.project.views[0].themes.size(), 1u);
    EXPECT_EQ(r.project.views[0].themes[0].SelFlags, QLatin1String(c.stored));
    if (c.rewrittenSince) {
        QFile dbf(own.chopped(4) + QStringLiteral(".dbf"));
        ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
        ASSERT_TRUE(dbf.setFileTime(QFileInfo(path).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    }

    dialogs().clear();
    if (c.rewrittenSince) dialogs().answerMsgBox(ui::vbOK);
    openThroughDialog(path);
    vtest::procedureOver();
    const QString told = QStringLiteral("プロジェクトの保存後にファイルが書き換えられたため、選択を解除しました：\n") + own;
    EXPECT_EQ(dialogs().messages(), c.rewrittenSince ? QStringList{told} : QStringList{});
    ASSERT_EQ(m1().ThemeCount(1), 1);
    EXPECT_EQ(m1().ThemeTable(0, 1).SelFlags, c.rewrittenSince ? QString() : QLatin1String(c.stored));
    EXPECT_EQ(m1().SelCount, c.rewrittenSince ? 0 : 1);
    EXPECT_EQ(window(1).Map1->Layers().indexOf(m1().ThemeTable(0, 1).SelLayer) >= 0, !c.rewrittenSince);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, KeptAcrossEdit,
    ::testing::Values(KeptAcrossEditCase{"OnePointAdded", false, 30, "00100", "001000", false},
                      KeptAcrossEditCase{"OneDeletedThenOneAdded", true, 40, "0010", "00100", false},
                      KeptAcrossEditCase{"RewrittenByAnotherProgramAfterTheProject", false, 30, "00100", "001000", true}),
    [](const ::testing::TestParamInfo<KeptAcrossEditCase>& info) { return std::string(info.param.what); });

// A file name without an extension gives the project no name, and the save writes nothing: on every
// path that reaches it (save through its dialog, save as, save over an opened file of such a name)
// the user is told why, the project keeps its names, and it can be saved again under a good name.
TEST_F(ProjectTest, SavesWithoutAnExtensionWriteNothingAndSaySo) {
    addView();
    QDir().mkpath(outside(QStringLiteral("data.v2")));
    const QString opened = outside(QStringLiteral("opened/proj"));
    QDir().mkpath(outside(QStringLiteral("opened")));
    {
        project::Project p;
        p.ProjName = QStringLiteral("proj");
        p.views.resize(1);
        p.views[0].record = {QStringLiteral("View01"), 0xFFFFFF, 0};
        p.views[0].window = {0, 0, 4500, 3600};
        p.views[0].extent = {10, 0, 0, 10};
        project::write(vb::Io::disk(), opened, p);
    }
    const QByteArray openedBytes = readBytes(opened);

    struct Case {
        const char* what;
        QString path;     // the name the dialog gives, or the opened file
        bool fromOpen;    // the project was opened from `path` and is saved over it
        int16_t command;  // the file menu item: 2 save, 3 save as
    } cases[] = {
        {"save, name typed in its dialog", outside(QStringLiteral("proj")), false, 2},
        {"save as, a dot only in a folder", outside(QStringLiteral("data.v2/proj")), false, 3},
        {"save over the opened file", opened, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main->New_Proj();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs().clear();
        if (c.fromOpen) {
            openThroughDialog(c.path);
            ASSERT_TRUE(dialogs().messages().isEmpty());
            ASSERT_EQ(m1().ProjPath, c.path);
        } else {
            addView();
            m1().ProjName = QStringLiteral("前の名前");
            main->ProjLabel->setText(m1().ProjName);
        }
        const QString name = m1().ProjName, projPath = m1().ProjPath;
        const QStringList before = projuitest::snapshot(tc.root(), tc.path());

        dialogs().clear();
        if (!c.fromOpen) dialogs().answerFile(c.path);
        dialogs().answerMsgBox(ui::vbOK);
        main->Mnu_File(c.command);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const auto& shown = dialogs().shown().back().message;
        EXPECT_EQ(shown.text, "VPJファイルを保存できませんでした\n"
                              "「proj」には拡張子がありません。プロジェクトファイルの名前には「.VPJ」などの拡張子が必要です");
        EXPECT_EQ(shown.style, ui::vbOKOnly | ui::vbExclamation);
        EXPECT_EQ(m1().ReadErr, 1);
        EXPECT_EQ(projuitest::snapshot(tc.root(), tc.path()), before);
        EXPECT_EQ(m1().ProjName, name);
        EXPECT_EQ(m1().ProjPath, projPath);
        EXPECT_EQ(main->ProjLabel->text(), name);
        EXPECT_EQ(m1().ViewCount, 1);

        // Saved again, under a name with an extension.
        const QString good = c.path + QStringLiteral(".VPJ");
        dialogs().clear();
        dialogs().answerFile(good);
        main->Mnu_File(3);
        EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join('|').toStdString();
        EXPECT_EQ(m1().ReadErr, 0);
        EXPECT_EQ(m1().ProjName, "proj");
        EXPECT_EQ(m1().ProjPath, good);
        EXPECT_TRUE(project::read(vb::Io::disk(), good).complete());
    }
    EXPECT_EQ(readBytes(opened), openedBytes);
}

// A text that the file cannot hold is named to the user and nothing is written; a theme under edit
// is saved with its own file; while the toolbar colour dialog is open its colours are written.
TEST_F(ProjectTest, SaveRefusesTextsItCannotWriteAndTakesOwnFiles) {
    addView();
    ThemeRecord& t = m1().ThemeTable(0, 1);
    t = projtest::theme(2, QStringLiteral("区\"画"), QStringLiteral("kukaku"), QStringLiteral("/data/kukaku.shp"));
    m1().ThemeCount(1) = 1;
    const QString path = outside(QStringLiteral("p.VPJ"));
    dialogs().answerFile(path);
    dialogs().answerMsgBox(ui::vbOK);
    main->WRT_Proj();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].contains("テーマ名"));
    EXPECT_TRUE(dialogs().messages()[0].contains("区\"画"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(m1().ReadErr, 1);
    EXPECT_TRUE(m1().ProjPath.isEmpty());

    t.ThemeName = QStringLiteral("区画");
    t.EditState = 1;
    t.OrgPath = QStringLiteral("/data/kukaku.shp");
    t.FilePath = tc.file(QStringLiteral("SPTEMP/kukaku.shp"));
    main->Mnu_File(11);  // the toolbar colour dialog, open with a colour not yet confirmed
    dialogs().answerColor(QColor(0, 0, 255));
    main->ToolbarDialog->Col_Click(1);
    dialogs().clear();
    dialogs().answerFile(path);
    main->WRT_Proj();
    main->ToolbarDialog->Cancel_Click();
    EXPECT_EQ(m1().ReadErr, 0);
    const project::ReadResult r = project::read(vb::Io::disk(), path);
    ASSERT_TRUE(r.complete());
    ASSERT_EQ(r.project.views.size(), 1u);
    ASSERT_EQ(r.project.views[0].themes.size(), 1u);
    EXPECT_EQ(r.project.views[0].themes[0].FilePath, "/data/kukaku.shp");
    EXPECT_EQ(r.project.ToolbarColors[1], 0xFF0000);
    EXPECT_EQ(m1().ToolbarColors(1), 0xC0FFFF);
}

// The five points N1..N5 written by ogr2ogr, put under edit, and N3 selected by a search: the flags
// number the working copy's records. A project saved then names the theme's own file, and its flags
// go with it only while the edit has kept that file's records one for one. Right after 追加 began
// (whose rewrite of the points gives the header another bounding box than ogr2ogr wrote) and after
// a point moved, the project selects N3, and the map highlights it once the project is opened again
// (the edit let go with いいえ). After a point added or deleted the flags would number other records
// of the own file (after 削除 of N2 record 3 is N4): the project selects nothing, and nothing is
// highlighted. So it is after another program wrote the own file anew during the edit, the same
// points in another order (N1 N2 N4 N3 N5: record 3 is N4), though the moved point kept the records.
enum class UnderEdit { AddBegun, PointMoved, PointAdded, PointDeleted };
struct UnderEditCase {
    const char* what;
    UnderEdit edit;
    const char* flags;  // the working copy's flags with N3 selected
    bool kept;
    bool rewritten = false;  // the own file written anew by another program before the project's save
    friend void PrintTo(const UnderEditCase& c, std::ostream* os) { *os << c.what; }
};
class SavedUnderEdit : public ProjectTest, public ::testing::WithParamInterface<UnderEditCase> {
protected:
    void clickEditButton(int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); }
    // テーマ → 条件検索 for the one point of that name.
    void search(const char* name) {
        main->Mnu_Theme(4);
        SUBF7* d = main->CondSearch;
        ASSERT_NE(d, nullptr);
        d->Text1->setText(QStringLiteral("NAME = %1").arg(QLatin1String(name)));
        d->Command3[0]->click();
        d->close();
        vtest::procedureOver();
    }
    void edit(MAPF& w, UnderEdit step) {
        switch (step) {
        case UnderEdit::AddBegun: clickEditButton(0); break;  // 追加, and no click on the map
        case UnderEdit::PointMoved:
            search("N2");
            clickEditButton(1);  // 移動
            vtest::clickOnMap(w, vtest::pixelOf(w, 25, 15));
            break;
        case UnderEdit::PointAdded:
            clickEditButton(0);
            vtest::clickOnMap(w, vtest::pixelOf(w, 12, 48));
            break;
        case UnderEdit::PointDeleted:
            search("N2");
            clickEditButton(2);  // 削除
            break;
        }
        vtest::procedureOver();
    }
    // Whether the map shows the highlight colour on the point at (x, y).
    bool highlightedAt(MAPF& w, double x, double y) {
        QApplication::processEvents();
        const QColor hilite = gis::toQColor(static_cast<gis::ColorRef>(m1().GlobalColors(HiliteColorIndex)));
        const QPoint p = vtest::pixelOf(w, x, y);
        const QImage map = w.Map1->image();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (map.pixelColor(p + QPoint(dx, dy)) == hilite) return true;
        return false;
    }
};

TEST_P(SavedUnderEdit, TheSelectionIsSavedOnlyWhileItNumbersTheThemesOwnRecords) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const UnderEditCase& c = GetParam();
    const QString own = viewOfFiveStations();
    MAPF* w = &window(1);
    ThemeRecord* t = &m1().ThemeTable(0, 1);
    t->SymSize = 8;  // markers large enough to tell the highlight's colour on the map
    mapview::ThemeLayers(tc.context(), 1, w->Map1->Layers()).restyle(0);
    w->Map1->Refresh();
    main->ThemeTool_Click(6);  // 図形編集: the edit toolbar of the point theme
    ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
    edit(*w, c.edit);
    ASSERT_EQ(t->EditState, 1);
    search("N3");
    ASSERT_EQ(t->SelFlags, c.flags);
    ASSERT_TRUE(highlightedAt(*w, 30, 30));
    if (c.rewritten)
        ASSERT_TRUE(vtest::ogrShapefile(own,
                                        "WKT,NAME\n\"POINT (10 10)\",N1\n\"POINT (20 20)\",N2\n\"POINT (40 40)\",N4\n"
                                        "\"POINT (30 30)\",N3\n\"POINT (50 50)\",N5\n",
                                        {QStringLiteral("-overwrite")}));

    const QString path = outside(QStringLiteral("編集中.VPJ"));
    dialogs().answerFile(path);
    main->Mnu_File(2);  // プロジェクト保存: the project has no file yet, so the dialog asks where
    ASSERT_EQ(m1().ReadErr, 0);
    const project::ReadResult saved = project::read(vb::Io::disk(), path);
    ASSERT_TRUE(saved.complete());
    EXPECT_EQ(saved.project.views.at(0).themes.at(0).FilePath, own);
    EXPECT_EQ(saved.project.views[0].themes[0].SelFlags, c.kept ? "00100" : "");

    dialogs().clear();
    dialogs().answerMsgBox(ui::vbNo);  // 編集内容を保存しますか → いいえ
    openThroughDialog(path);
    vtest::procedureOver();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].startsWith(QStringLiteral("編集中のテーマがあります"))) << dialogs().messages()[0].toStdString();
    ASSERT_EQ(m1().ViewCount, 1);
    w = &window(1);
    t = &m1().ThemeTable(0, 1);
    EXPECT_EQ(t->FilePath, own);
    EXPECT_EQ(t->EditState, 0);
    EXPECT_EQ(t->SelFlags, c.kept ? "00100" : "");
    EXPECT_EQ(m1().SelCount, c.kept ? 1 : 0);
    EXPECT_TRUE(layerNames(1).contains(QStringLiteral("駅")));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(highlightedAt(*w, 10 * k, 10 * k), c.kept && k == 3) << "N" << k;
}

INSTANTIATE_TEST_SUITE_P(Edits, SavedUnderEdit,
                         ::testing::Values(UnderEditCase{"AddBegun", UnderEdit::AddBegun, "00100", true},
                                           UnderEditCase{"PointMoved", UnderEdit::PointMoved, "00100", true},
                                           UnderEditCase{"PointAdded", UnderEdit::PointAdded, "001000", false},
                                           UnderEditCase{"PointDeleted", UnderEdit::PointDeleted, "0100", false},
                                           UnderEditCase{"PointMovedThenRewrittenByAnotherProgram", UnderEdit::PointMoved,
                                                         "00100", false, true}),
                         [](const ::testing::TestParamInfo<UnderEditCase>& info) { return std::string(info.param.what); });

// Views made, closed and made again carry names that an open could mistake for one another: each
// block fills the view it made.
TEST_F(ProjectTest, EachViewBlockFillsTheViewItMade) {
    addView();
    addView();
    closeView(1);
    addView();  // View03 beside View02
    m1().ViewTable(3).CoordSys = 2;
    m1().ViewTable(3).BackColor = 0x123456;  // as the view sheet stores it
    const QString path = outside(QStringLiteral("views.VPJ"));
    dialogs().answerFile(path);
    main->WRT_Proj();
    main->New_Proj();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openThroughDialog(path);
    EXPECT_EQ(tabTexts(), (QStringList{"View02", "View03"}));
    EXPECT_EQ(window(1).Caption(), "View02");
    EXPECT_EQ(window(2).Caption(), "View03");
    EXPECT_EQ(m1().ViewTable(2).CoordSys, 2);
    EXPECT_EQ(window(2).Map1->BackColor(), 0x123456u);
    EXPECT_NE(window(1).Map1->BackColor(), 0x123456u);
}

// A text typed into the view sheet's coordinate-system box leaves no entry picked (CoordSys -1).
// Saved and opened again, that view and every view and theme after it come back, and its box shows
// no entry, as the sheet showed it before.
TEST_F(ProjectTest, TypedCoordinateSystemOpensAgain) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const QString dir = outside(QString());
    const QStringList shps = {shapefile(QStringLiteral("区画"), {"POLYGON ((0 0,10 0,10 10,0 10,0 0))"}, dir),
                              shapefile(QStringLiteral("道路"), {"LINESTRING (0 0,10 10)"}, dir),
                              shapefile(QStringLiteral("基準点"), {"POINT (5 5)"}, dir)};
    const QStringList names = {QStringLiteral("区画"), QStringLiteral("道路"), QStringLiteral("基準点")};
    for (int16_t v = 1; v <= 3; ++v) {
        addView();
        showTheme(v, 0, names[v - 1], shps[v - 1], static_cast<int16_t>(2 - (v - 1)));
    }
    // The middle view: activate its window, then type into its sheet's box.
    main->MdiArea->setActiveSubWindow(&window(2));
    ASSERT_EQ(main->ActiveView(), 2);
    QTest::keyClicks(main->Combo2->lineEdit(), QStringLiteral("x"));
    ASSERT_EQ(m1().ViewTable(2).CoordSys, -1);
    ASSERT_EQ(main->Combo2->currentIndex(), -1);
    // Enter confirms the text; it makes no fifth entry of it (which would store CoordSys 4).
    QTest::keyClick(main->Combo2->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(main->Combo2->count(), 4);
    ASSERT_EQ(m1().ViewTable(2).CoordSys, -1);
    ASSERT_EQ(main->Combo2->currentIndex(), -1);

    const QString path = outside(QStringLiteral("typed.VPJ"));
    dialogs().answerFile(path);
    main->Mnu_File(2);  // save: the project has no file yet, so the dialog asks where
    ASSERT_EQ(m1().ReadErr, 0);
    ASSERT_TRUE(QFile::exists(path));
    main->New_Proj();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openThroughDialog(path);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join('|').toStdString();
    ASSERT_EQ(m1().ViewCount, 3);
    EXPECT_EQ(tabTexts(), (QStringList{"View01", "View02", "View03"}));
    for (int16_t v = 1; v <= 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(m1().ViewTable(v).CoordSys, v == 2 ? -1 : 0);
        EXPECT_EQ(m1().ThemeCount(v), 1);
        EXPECT_EQ(m1().ThemeTable(0, v).ThemeName, names[v - 1]);
        EXPECT_EQ(m1().ThemeTable(0, v).FilePath, shps[v - 1]);
        EXPECT_EQ(layerNames(v), QStringList{names[v - 1]});
        EXPECT_TRUE(window(v).Map1->Visible());
    }
    // The sheet follows the view picked: no entry for the typed one, and filling it keeps -1.
    main->MdiArea->setActiveSubWindow(&window(2));
    EXPECT_EQ(main->ActiveView(), 2);
    EXPECT_EQ(main->Combo2->currentIndex(), -1);
    EXPECT_EQ(m1().ViewTable(2).CoordSys, -1);
    main->MdiArea->setActiveSubWindow(&window(1));
    EXPECT_EQ(main->Combo2->currentIndex(), 0);
    EXPECT_EQ(m1().ViewTable(2).CoordSys, -1);
}

// Two views of one name in a file stay two views: each keeps its own themes and map, and the
// second name is told apart, as every command finds a view by its tab's caption.
TEST_F(ProjectTest, ViewsOfOneNameStayApart) {
    project::Project p;
    p.ProjName = QStringLiteral("二重");
    for (int k = 0; k < 2; ++k) {
        project::View& v = p.views.emplace_back();
        v.window = {0, 0, 4500, 3600};
        v.record = {QStringLiteral("地図"), 0xFFFFFF, 0};
        v.extent = {10, 0, 0, 10};
        v.themes = {projtest::theme(2, QStringLiteral("テーマ%1").arg(k + 1), QStringLiteral("t%1").arg(k + 1),
                                    QString())};
    }
    const QString path = outside(QStringLiteral("twice.VPJ"));
    project::write(vb::Io::disk(), path, p);
    openThroughDialog(path);
    EXPECT_EQ(tabTexts(), (QStringList{"地図", "地図(2)"}));
    EXPECT_EQ(window(2).Caption(), "地図(2)");
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "テーマ1");
    EXPECT_EQ(m1().ThemeTable(0, 2).ThemeName, "テーマ2");
    EXPECT_EQ(main->ActiveView(), 2);
}

// Hostile project files read through the open dialog. Each ends with the specified message or
// opens cleanly, without a crash, and nothing outside the program folder is written or deleted,
// also when the views are closed afterwards and the program cleans up.
TEST_F(ProjectTest, HostileProjectsTouchNothingOutsideTheProgramFolder) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    const QString data = outside(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString shp = shapefile(QStringLiteral("区画"), {"POLYGON ((0 0,10 0,10 10,0 10,0 0))"}, data);
    // Files that names from a file could reach: beside the program folder, and further out.
    for (const QString& victim : {tc.root() + QStringLiteral("/victim"), outside(QStringLiteral("victim"))})
        for (const char* ext : {".shp", ".shx", ".dbf", ".gen"}) writeBytes(victim + QLatin1String(ext), "keep");

    project::Project base;
    base.ProjName = QStringLiteral("敵対");
    base.ProjPath = tc.root() + QStringLiteral("/victim.shp");  // never a target
    base.mainWindow = {0, 0, 9000, 12000};
    base.GlobalColors = {0xFFFFFF, 0xFFFF, 255, 0xFF8080};
    for (int32_t& c : base.ToolbarColors) c = 0xC0C0C0;
    for (int k = 0; k < 2; ++k) {
        project::View& v = base.views.emplace_back();
        v.window = {300 * k, 300 * k, 4500, 3600};
        v.record = {QStringLiteral("ビュー%1").arg(k + 1), 0xFFFFFF, static_cast<int16_t>(k)};
        v.extent = {12, -2, -2, 12};
        ThemeRecord t = projtest::theme(2, QStringLiteral("区画%1").arg(k + 1), QStringLiteral("区画"), shp);
        t.Shown = 1;
        t.SelLayer = QStringLiteral("TMPS%1").arg(k + 1);
        v.themes = {t, t};
        v.themes[1].ThemeName += QStringLiteral("b");
        v.themes[1].Shown = 0;
        v.themes[1].SelLayer = QStringLiteral("TMPS%1").arg(k + 3);
    }
    const QByteArray good = project::encode(base);
    const QList<QByteArray> lines = good.split('\n');  // each but the last ends with "\r"

    auto withTheme = [&](const std::function<void(ThemeRecord&)>& change) {
        project::Project p = base;
        change(p.views[0].themes[0]);
        return project::encode(p);
    };
    auto replaced = [&](const char* from, const char* to, int occurrence = 1) {
        QByteArray b = good;
        qsizetype at = -1;
        for (int i = 0; i < occurrence; ++i) at = b.indexOf(from, at + 1);
        EXPECT_GE(at, 0) << from;
        return b.replace(at, qsizetype(std::strlen(from)), to);
    };
    QByteArray manyViews, manyThemes;
    {
        project::Project p = base;
        p.views.resize(100, p.views[1]);
        for (size_t k = 0; k < p.views.size(); ++k) {
            p.views[k].record.ViewName = QStringLiteral("V%1").arg(k + 1);
            p.views[k].themes.clear();
        }
        manyViews = project::encode(p);
        // A 101st block: the count says so and one more block follows.
        manyViews.replace("\r\n100\r\n1\r\n", "\r\n101\r\n1\r\n");
        const QByteArray block = "101\r\n0\r\n0\r\n4500\r\n3600\r\n\"V101\"\r\n0\r\n0\r\n\"(EXTENT)\"\r\n1,0,0,1\r\n"
                                 "\"(CENTER)\"\r\n0\r\n0\r\n\"(LAYLST)\"\r\n0\r\n";
        manyViews += block;
        project::Project q = base;
        q.views.resize(1);
        ThemeRecord hidden = q.views[0].themes[1];
        q.views[0].themes.assign(122, hidden);
        for (size_t t = 0; t < 122; ++t) q.views[0].themes[t].ThemeName = QStringLiteral("t%1").arg(t);
        manyThemes = project::encode(q);
    }

    struct Case {
        std::string what;
        QByteArray bytes;
        bool complete;   // opens without the input error
        int views;       // views made
        QStringList otherMessages = {};
    };
    std::vector<Case> cases;
    for (int n = 0; n < lines.size() - 1; ++n) {
        QByteArray cut;
        for (int i = 0; i < n; ++i) cut += lines[i] + '\n';
        cases.push_back({"cut after line " + std::to_string(n), cut, false, -1});
    }
    cases.push_back({"whole", good, true, 2});
    cases.push_back({"LF line ends", QByteArray(good).replace("\r\n", "\n"), true, 2});
    cases.push_back({"lower-case tags and header", QByteArray(good).replace("(LAYLST)", "(laylst)").replace("(DozodAzo", "(dozodazo"), true, 2});
    cases.push_back({"header a number", replaced("\"(DozodAzo Ver2.0x Project File VPJ)\"", "12345"), false, 0});
    cases.push_back({"(COLOR) out of place", replaced("\"(COLOR)\"", "\"(MAPINFO)\""), false, 0});
    cases.push_back({"(CENTER) of view 2 out of place", replaced("\"(CENTER)\"", "\"(CENTRE)\"", 2), false, 2});
    cases.push_back({"(EXTENT) of view 1 missing", replaced("\"(EXTENT)\"\r\n", "", 1), false, 1});
    cases.push_back({"view count above 16 bits", replaced("\"(MAPINFO)\"\r\n2\r\n", "\"(MAPINFO)\"\r\n40000\r\n"), false, 0});
    cases.push_back({"view count negative", replaced("\"(MAPINFO)\"\r\n2\r\n", "\"(MAPINFO)\"\r\n-1\r\n"), false, 0});
    cases.push_back({"coordinate system 9", replaced("\r\n0\r\n\"(EXTENT)\"", "\r\n9\r\n\"(EXTENT)\""), false, 1});
    cases.push_back({"theme count negative", replaced("\"(LAYLST)\"\r\n2\r\n", "\"(LAYLST)\"\r\n-5\r\n"), false, 1});
    cases.push_back({"theme count beyond the lines", replaced("\"(LAYLST)\"\r\n2\r\n", "\"(LAYLST)\"\r\n9\r\n", 2), false, 2});
    cases.push_back({"colour not a number", replaced("\r\n65535\r\n", "\r\nyellow\r\n"), false, 0});
    cases.push_back({"colour beyond 32 bits", replaced("\r\n65535\r\n", "\r\n1E+20\r\n"), false, 0});
    cases.push_back({"shape kind 3", withTheme([](ThemeRecord& t) { t.ShapeKind = 3; }), false, 1});
    cases.push_back({"window of two thousand million twips",
                     replaced("\r\n4500\r\n3600\r\n", "\r\n2000000000\r\n2000000000\r\n"), true, 2});
    cases.push_back({"main window far off the screen",
                     replaced("\"(FORM-SIZE POSITION)\"\r\n0\r\n0\r\n", "\"(FORM-SIZE POSITION)\"\r\n-2000000000\r\n2000000000\r\n"),
                     true, 2});
    cases.push_back({"extent not finite", replaced("12,-2,-2,12", "1E+308,-1E+308,1E+308,-1E+308"), true, 2});
    cases.push_back({"more views than the tables hold", manyViews, false, 100});
    cases.push_back({"more themes than a view holds", manyThemes, false, 1});
    cases.push_back({"traversal in WorkName and SelLayer", withTheme([](ThemeRecord& t) {
                         t.WorkName = QStringLiteral("../../victim");
                         t.SelLayer = QStringLiteral("../victim");
                     }), true, 2});
    cases.push_back({"absolute WorkName and SelLayer", withTheme([&](ThemeRecord& t) {
                         t.WorkName = outside(QStringLiteral("victim"));
                         t.SelLayer = outside(QStringLiteral("victim"));
                     }), true, 2});
    cases.push_back({"missing theme file", withTheme([&](ThemeRecord& t) { t.FilePath = outside(QStringLiteral("gone.shp")); }),
                     true, 2, {"テーマのファイルが見つかりません：\n" + outside(QStringLiteral("gone.shp"))}});

    const QString file = outside(QStringLiteral("hostile.VPJ"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, c.bytes);
        const QStringList before = projuitest::snapshot(tc.root(), tc.path());
        dialogs().clear();
        if (!c.complete) dialogs().answerMsgBox(ui::vbOK);
        for (int i = 0; i < c.otherMessages.size(); ++i) dialogs().answerMsgBox(ui::vbOK);
        openThroughDialog(file);
        QStringList expected = c.otherMessages;
        if (!c.complete) expected = QStringList{InputError};
        EXPECT_EQ(dialogs().messages(), expected);
        if (c.views >= 0) {
            EXPECT_EQ(m1().ViewCount, c.views);
        }
        // Only a whole file becomes the project that a save replaces without asking.
        EXPECT_EQ(m1().ProjPath, c.complete ? file : QString());
        for (int16_t v = 1; v <= m1().ViewCount; ++v) {
            EXPECT_TRUE(window(v).Map1->Visible()) << v;
            EXPECT_LE(window(v).width(), main->MdiArea->viewport()->width());
            for (int t = 0; t < m1().ThemeCount(v); ++t) {
                const ThemeRecord& theme = m1().ThemeTable(t, v);
                for (const QString& name : {theme.WorkName, theme.SelLayer})
                    EXPECT_FALSE(name.contains(u'/') || name.contains(QStringLiteral(".."))) << name.toStdString();
            }
        }
        // A plain click drops the current theme's selection files; new closes every view.
        if (m1().ViewCount > 0) vtest::clickOnMap(window(m1().ViewCount), QPoint(20, 20));
        main->New_Proj();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(projuitest::snapshot(tc.root(), tc.path()), before);
        EXPECT_EQ(m1().ViewCount, 0);
    }
    // The exit clean-up after a hostile project.
    writeBytes(file, withTheme([](ThemeRecord& t) { t.SelLayer = QStringLiteral("../victim"); }));
    const QStringList before = projuitest::snapshot(tc.root(), tc.path());
    openThroughDialog(file);
    main->Main_Unload();
    EXPECT_EQ(projuitest::snapshot(tc.root(), tc.path()), before);
}

}  // namespace
