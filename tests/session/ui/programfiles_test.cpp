// The files the program writes in its own folders are never a user's: a theme on a file that bears a
// name the program writes (a sketch layer's, the all-points layer's, a table copy's, a selection's) is
// edited, searched and shown without harm, its files outlive it and the program's exit, the user's
// files of such names beside the program are neither written over nor deleted, two themes on files
// of one name edit side by side, a file in SPTEMP (also through a link) is never taken as a theme,
// and a selection layer that moves off a theme's name leaves no highlight behind. A user's file
// reached through a symbolic link is that file: saves write where the link leads and leave it a
// link. GDAL reads every file written.
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTreeWidget>

#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/symbol.h"
#include "platform/ui/commandbuttons.h"
#include "project/vpj.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"

namespace {

using mapviewtest::MapViewTest;

class ProgramFiles : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
        w = &addView();
    }
    // The files as the add-theme dialog adds them: listed in the tree, hidden.
    void add(const QStringList& paths) {
        queueThemes(paths);
        vtest::procedureOver();
    }
    // The slot of the view's theme on that file, -1 when none is.
    int slotOf(const QString& shp) {
        for (int s = 0; s < m1().ThemeCount(1); ++s)
            if (m1().ThemeTable(s, 1).FilePath == shp || m1().ThemeTable(s, 1).OrgPath == shp) return s;
        return -1;
    }
    ThemeRecord& themeOf(const QString& shp) {
        const int slot = slotOf(shp);
        if (slot < 0) throw std::runtime_error("no theme of the file");
        return m1().ThemeTable(slot, 1);
    }
    // The theme of the file made current through the tree.
    void pick(const QString& shp) {
        pickNode(themeOf(shp).ThemeName);
        vtest::procedureOver();
        ASSERT_EQ(m1().CurTheme(1), slotOf(shp) + 1);
    }
    // Added, current and shown (テーマの表示), the map at (0, 0)-(60, 60).
    ThemeRecord& addShown(const QString& shp) {
        add({shp});
        pick(shp);
        main->ThemePop_Hidden(1);
        w->Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        w->Map1->Refresh();
        vtest::procedureOver();
        return themeOf(shp);
    }
    // The edit toolbar's first button (points or lines, as the current theme is) from the theme
    // toolbar's edit switch: the theme goes onto its working copy.
    void startInput() {
        if ((*main->CMBTN1)(6).Tag() != QStringLiteral("ON")) QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        QTest::mouseClick(&(*main->CMBTN3)(0), Qt::LeftButton);
        vtest::procedureOver();
    }
    // 編集終了 of the current theme, answered Yes: its working copy goes over its own file.
    void endEditSaving() {
        dialogs().answerMsgBox(ui::vbYes);
        main->Mnu_Theme(0);
        vtest::procedureOver();
    }
    // The bytes of the shapefile's files (.shp, .shx, .dbf), by name.
    static QMap<QString, QByteArray> filesOf(const QString& shp) {
        QMap<QString, QByteArray> files;
        const QString base = core::File_Base(shp);
        for (const char* ext : {".shp", ".shx", ".dbf"}) files.insert(QLatin1String(ext), mapviewtest::bytes(base + QLatin1String(ext)));
        return files;
    }
    // GDAL reads `count` features of the kind ("POINT", "LINESTRING") and as many rows.
    static void reads(const QString& shp, int count, const QString& kind) {
        const QStringList g = shpwtest::geometries(shpwtest::readsClean(shp, count));
        ASSERT_EQ(g.size(), count);
        for (const QString& geometry : g) EXPECT_TRUE(geometry.trimmed().startsWith(kind)) << geometry.toStdString();
    }
    static void buffer(VELMM1& m1, const std::vector<std::pair<double, double>>& points) {
        core::Buf_Clear(m1);
        for (const auto& [x, y] : points) core::Buf_Put(m1, x, y);
    }
    QString dataFolder() const { return data_.path(); }
    // 属性表示 twice and 条件検索 on the current theme, the windows closed again.
    void browse() {
        main->ThemeTool_Click(5);
        main->ThemeTool_Click(5);
        main->ThemeTool_Click(8);
        SUBF7* search = main->CondSearch;
        ASSERT_NE(search, nullptr);
        search->Text1->setText(QStringLiteral("NAME = N2"));
        search->Command3[0]->click();
        vtest::procedureOver();
        search->close();
        for (int64_t i = 0; i < m1().AttrCount; ++i)
            if (SUBF3* window = m1().AttrWindows(i)) window->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vtest::procedureOver();
    }
    // A selection by a rectangle around (x, y) with the map toolbar's selection tool.
    void select(double x, double y) {
        for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(1), 140);
        vtest::dragOnMap(*w, vtest::pixelOf(*w, x - 4, y + 4), vtest::pixelOf(*w, x + 4, y - 4));
        vtest::procedureOver();
    }

    MAPF* w = nullptr;
};

// ---- a theme on a file named as a layer the program writes from the vertex buffer --------------------

struct SketchCase {
    const char* name;      // the file's base name: the name the writer writes under
    bool lines;            // a line theme (else points), the other kind than the writer's
    bool inProgramFolder;  // the file lies beside the program (else in a data folder)
    void (*write)(VELMF&, MAPF&);
};

class SketchNames : public ProgramFiles, public ::testing::WithParamInterface<SketchCase> {};

// The theme under edit; the writer called as its command would call it (no window offers most of
// them): neither the theme's own files nor its working copy change, and the edit saved leaves the
// theme's file of its own kind with its own features.
TEST_P(SketchNames, TheWriterLeavesTheThemeAndItsWorkingCopyAlone) {
    const SketchCase c = GetParam();
    const QString folder = c.inProgramFolder ? tc.path() : dataFolder();
    const QString own =
        c.lines ? shapefile(QString::fromLatin1(c.name), {"LINESTRING (10 10,50 50)", "LINESTRING (10 50,50 10)"}, folder)
                : shapefile(QString::fromLatin1(c.name), {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)"}, folder);
    const int features = c.lines ? 2 : 3;
    ThemeRecord& t = addShown(own);
    startInput();
    ASSERT_EQ(t.EditState, 1);
    const QString work = core::File_Base(t.FilePath) + QStringLiteral(".shp");
    const QMap<QString, QByteArray> ownBefore = filesOf(own), workBefore = filesOf(work);
    if (!c.inProgramFolder) EXPECT_NE(core::File_Name(work).toUpper(), QString::fromLatin1(c.name).toUpper());

    c.write(*main, *w);
    vtest::procedureOver();
    EXPECT_EQ(filesOf(own), ownBefore) << "the theme's own files";
    EXPECT_EQ(filesOf(work), workBefore) << "the theme's working copy";

    pick(own);
    endEditSaving();
    EXPECT_EQ(t.EditState, 0);
    reads(own, features, c.lines ? QStringLiteral("LINESTRING") : QStringLiteral("POINT"));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SketchNames,
    ::testing::Values(
        // 図形編集's vertex markers (VELMF::Point_Draw4), the marker and test marker layers.
        SketchCase{"PPTEMP", true, false,
                   [](VELMF& main, MAPF&) {
                       core::Buf_Clear(main.cx.m1);
                       core::Buf_Put(main.cx.m1, 15, 15);
                       core::Buf_Put(main.cx.m1, 25, 25);
                       main.Point_Draw4(0);
                   }},
        SketchCase{"MEJIRUSI", true, false,
                   [](VELMF& main, MAPF&) {
                       core::Buf_Clear(main.cx.m1);
                       core::Buf_Put(main.cx.m1, 15, 15);
                       main.MEJIRUSI_Point_Draw();
                   }},
        SketchCase{"0MARK", true, false,
                   [](VELMF& main, MAPF&) {
                       core::Buf_Clear(main.cx.m1);
                       core::Buf_Put(main.cx.m1, 15, 15);
                       main.Text2->setText(QStringLiteral("33"));
                       main.TEST_Point_Draw();
                   }},
        // The edited line of the vertex edits, and the rubber band.
        SketchCase{"LTEMP", false, false,
                   [](VELMF& main, MAPF&) {
                       core::Buf_Clear(main.cx.m1);
                       core::Buf_Put(main.cx.m1, 15, 15);
                       core::Buf_Put(main.cx.m1, 45, 45);
                       main.Line_Draw4();
                   }},
        SketchCase{"DRAWLIN", false, false,
                   [](VELMF&, MAPF& map) {
                       VELMM1& m1 = map.cx.m1;
                       m1.SegX(0) = 15, m1.SegY(0) = 15, m1.SegX(1) = 45, m1.SegY(1) = 45;
                       map.Line_DrawX(2);
                   }},
        // The all-points layer, written beside the program.
        SketchCase{"DRWALL", true, true,
                   [](VELMF& main, MAPF& map) {
                       core::Buf_Clear(main.cx.m1);
                       core::Buf_Put(main.cx.m1, 15, 15);
                       core::Buf_Put(main.cx.m1, 25, 25);
                       map.Point_DrawALL();
                   }}),
    [](const ::testing::TestParamInfo<SketchCase>& info) { return std::string("N") + info.param.name; });

// ---- two files of one name ---------------------------------------------------------------------------

// Two roads.shp in two folders: the first under shape edit with a line drawn, the second under table
// edit from its attribute window meanwhile. Each edit works on its own working copy: the table edit's
// save writes the second file's own rows back, and the shape edit's save gives the first file its
// own fields and a row for every line.
TEST_F(ProgramFiles, TwoFilesOfOneNameEditSideBySide) {
    const QString a = dataFolder() + QStringLiteral("/a"), b = dataFolder() + QStringLiteral("/b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    const QString first = a + QStringLiteral("/roads.shp"), second = b + QStringLiteral("/roads.shp");
    ASSERT_TRUE(vtest::ogrShapefile(first, "WKT,KIND\n\"LINESTRING (10 10,50 50)\",1\n\"LINESTRING (10 50,50 10)\",2\n",
                                    {"-oo", "AUTODETECT_TYPE=YES"}));
    ASSERT_TRUE(vtest::ogrShapefile(second, "WKT,NAME\n\"LINESTRING (5 30,55 30)\",東\n\"LINESTRING (30 5,30 55)\",西\n"
                                            "\"LINESTRING (5 5,55 55)\",南\n",
                                    {"-lco", "ENCODING=CP932"}));
    const QMap<QString, QByteArray> secondBefore = filesOf(second);
    addShown(first);
    add({second});

    // The first: line input, one line drawn.
    pick(first);
    startInput();
    ASSERT_EQ(themeOf(first).EditState, 1);
    vtest::trackClicksOnMap(*w, {vtest::pixelOf(*w, 20, 40), vtest::pixelOf(*w, 40, 45)});
    vtest::procedureOver();

    // The second: its attribute window, a table edit begun and saved.
    pick(second);
    main->ThemeTool_Click(5);
    SUBF3* window = m1().AttrWindows(m1().AttrCount - 1);
    ASSERT_NE(window, nullptr);
    window->Tbl_Menu(0);
    ASSERT_EQ(themeOf(second).EditState, 2);
    dialogs().answerMsgBox(ui::vbYes);
    window->Tbl_Menu(1);
    vtest::procedureOver();
    EXPECT_EQ(themeOf(second).EditState, 0);
    reads(second, 3, QStringLiteral("LINESTRING"));
    EXPECT_EQ(filesOf(second)[".dbf"], secondBefore[".dbf"]) << "the second file's own rows";

    pick(first);
    endEditSaving();
    EXPECT_EQ(themeOf(first).EditState, 0);
    reads(first, 3, QStringLiteral("LINESTRING"));
    const shpwtest::Run info = shpwtest::run("ogrinfo", {"-al", "-q", first});
    EXPECT_TRUE(info.out.contains(QStringLiteral("KIND (Integer) = 2"))) << info.out.toStdString();
    EXPECT_FALSE(info.out.contains(QStringLiteral("NAME"))) << info.out.toStdString();
    EXPECT_EQ(filesOf(second), secondBefore);
}

// ---- a file beside the program named as a file the program writes there ---------------------------

class ProgramFolderNames : public ProgramFiles, public ::testing::WithParamInterface<const char*> {};

// A theme on the file beside the program and one elsewhere; the attribute windows and the condition
// search on either, the theme deleted (テーマの削除), the windows and search once more, and the
// program's exit: the files stay as they were at every step.
TEST_P(ProgramFolderNames, AThemesFilesOutliveTheWindowsTheThemeAndTheExit) {
    const QString name = QString::fromLatin1(GetParam());
    const QStringList points{"POINT (10 10)", "POINT (20 20)", "POINT (30 30)"};
    const QString own = shapefile(name, points, tc.path());
    const QString other = shapefile(QStringLiteral("other"), {"POINT (40 40)", "POINT (50 50)"});
    const QMap<QString, QByteArray> before = filesOf(own);
    addShown(own);
    addShown(other);
    auto stays = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(filesOf(own), before);
    };

    pick(other);
    browse();
    stays("the other theme's windows");
    pick(own);
    browse();
    stays("its own windows");
    ASSERT_GE(m1().ThemeTable(0, 1).ThemeName.size(), 1);
    main->ThemeTool_Click(1);  // テーマの削除
    vtest::procedureOver();
    ASSERT_EQ(slotOf(own), -1);
    stays("deleted");
    pick(other);
    browse();
    stays("the other theme's windows after the delete");
    main->Main_Unload();
    stays("the exit");
    reads(own, 3, QStringLiteral("POINT"));
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramFolderNames, ::testing::Values("TMPS1", "DBTEMP", "DBTEMP_2", "DBTEMP2"));

// The user's files beside the program under the names the program writes there, none of them a
// theme: a selection, the attribute windows, the condition search, the all-points layer, the
// legend's chips and the exit write over none of them and delete none; the program's own files of
// the session are gone after the exit. So also where a run that crashed left a list naming those
// files, in other letter cases, as a list of names alone named the files of the program's.
class UsersFiles : public ProgramFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(UsersFiles, BesideTheProgramAreNotTheProgramsOwn) {
    QFile list(tc.file("SPTEMP/MADE.LST"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(GetParam());
    list.close();
    m1().MadeFiles.clear();
    m1().MadeFilesRead = false;
    const QStringList square{"POLYGON ((0 0,10 0,10 10,0 10,0 0))"};
    QMap<QString, QMap<QString, QByteArray>> users;
    for (const char* name : {"DBTEMP", "DBTEMP2", "TMPS1", "TMPS3", "DRWALL", "TEMPTXT"}) {
        const QString shp = shapefile(QString::fromLatin1(name), square, tc.path());
        users.insert(shp, filesOf(shp));
    }
    QMap<QString, QByteArray> chips;
    for (const char* name : {"temp/COL0.bmp", "temp/COL1.bmp"}) {
        tc.writeFile(QString::fromLatin1(name), "the user's image");
        chips.insert(QString::fromLatin1(name), tc.readFile(QString::fromLatin1(name)));
    }
    auto untouched = [&](const char* after) {
        SCOPED_TRACE(after);
        for (auto it = users.cbegin(); it != users.cend(); ++it) EXPECT_EQ(filesOf(it.key()), it.value()) << it.key().toStdString();
        for (auto it = chips.cbegin(); it != chips.cend(); ++it) EXPECT_EQ(tc.readFile(it.key()), it.value()) << it.key().toStdString();
    };

    const QString pts = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)"});
    ThemeRecord& t = addShown(pts);
    select(20, 20);
    ASSERT_EQ(t.SelFlags, "010");
    untouched("a selection");
    browse();
    untouched("the attribute windows and the condition search");
    buffer(m1(), {{15, 15}, {25, 25}});
    w->Point_DrawALL();
    vtest::procedureOver();
    untouched("the all-points layer");
    t.GradCount = 1;
    main->Class_DSP(static_cast<int16_t>(slotOf(pts)), 1);
    untouched("the legend");

    QStringList ours;
    for (const MadeFile& made : m1().MadeFiles)
        if (tc.exists(made.name)) ours << made.name;
    EXPECT_FALSE(ours.isEmpty());
    main->Main_Unload();
    untouched("the exit");
    for (const QString& name : ours) EXPECT_FALSE(tc.exists(name)) << name.toStdString();
    reads(users.firstKey(), 1, QStringLiteral("POLYGON"));
}

INSTANTIATE_TEST_SUITE_P(Lists, UsersFiles,
                         ::testing::Values("", "dbtemp.DBF\r\nDbTemp2.dbf\r\ntmps1.DBF\r\ntmps3.dbf\r\ndrwall.DBF\r\n"
                                               "temptxt.txt\r\ntemp/col0.BMP\r\nTEMP/Col1.bmp\r\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "CrashedRunsList" : "NoList");
                         });

// SPTEMP a symbolic link to a folder of the user's that holds roads.*: a theme on a file roads from
// another folder, edited (its working copy takes another name there) and saved, its view closed and
// the program ended. The user's files there keep every byte, and what the program wrote there goes.
TEST_F(ProgramFiles, AWorkingFolderLinkedToTheUsersFolderKeepsTheirFiles) {
    const QString users = tc.root() + QStringLiteral("/users");
    QDir().mkpath(users);
    const QString theirs = shapefile(QStringLiteral("roads"), {"POINT (1 1)"}, users);
    const QMap<QString, QByteArray> before = filesOf(theirs);
    const QStringList entries = QDir(users).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_TRUE(QDir(tc.file(QStringLiteral("SPTEMP"))).removeRecursively());
    ASSERT_TRUE(QFile::link(users, tc.file(QStringLiteral("SPTEMP"))));

    const QString own = shapefile(QStringLiteral("roads"), {"POINT (10 10)", "POINT (20 20)"});
    ThemeRecord& t = addShown(own);
    startInput();
    ASSERT_EQ(t.EditState, 1);
    EXPECT_EQ(filesOf(theirs), before) << "the edit begun";
    vtest::clickOnMap(*w, vtest::pixelOf(*w, 35, 15));
    vtest::procedureOver();
    endEditSaving();
    EXPECT_EQ(t.EditState, 0);
    reads(own, 3, QStringLiteral("POINT"));
    EXPECT_EQ(filesOf(theirs), before) << "the edit saved";
    closeView(1);
    EXPECT_EQ(filesOf(theirs), before) << "the view closed";
    main->Main_Unload();
    EXPECT_EQ(filesOf(theirs), before) << "the exit";
    EXPECT_EQ(QDir(users).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

// ---- the program's working folder --------------------------------------------------------------------

struct WorkFolderCase {
    const char* name;
    // Offers the file in SPTEMP (a project lists `kept` after it); returns the path the refusal names.
    QString (*offer)(ui::ScriptedDialogs&, VELMF&, const QString& shp, const QString& kept);
};

class WorkFolderFiles : public ProgramFiles, public ::testing::WithParamInterface<WorkFolderCase> {};

// A shapefile in SPTEMP, offered as a theme: refused with the reason, and nothing listed for it.
TEST_P(WorkFolderFiles, AreRefusedAsThemesWithTheReason) {
    const QString shp = shapefile(QStringLiteral("work"), {"POINT (10 10)"}, tc.file(QStringLiteral("SPTEMP")));
    const QString kept = shapefile(QStringLiteral("kept"), {"POINT (20 20)"});
    const QString named = GetParam().offer(dialogs(), *main, shp, kept);
    vtest::procedureOver();
    for (int v = 1; v <= m1().ViewCount; ++v)
        for (int s = 0; s < m1().ThemeCount(v); ++s)
            EXPECT_FALSE(m1().ThemeTable(s, v).FilePath.contains(QStringLiteral("/SPTEMP/"))) << v << " " << s;
    ASSERT_FALSE(dialogs().messages().isEmpty());
    EXPECT_EQ(dialogs().messages().first(),
              QStringLiteral("%1 はテーマにできません。\nSPTEMP フォルダはプログラムの作業用フォルダで、"
                             "中のファイルはプログラムの終了時にすべて削除されます。"
                             "ファイルを別のフォルダにコピーしてからお使いください。")
                  .arg(named));
}

INSTANTIATE_TEST_SUITE_P(
    Offers, WorkFolderFiles,
    ::testing::Values(
        WorkFolderCase{"AddDialog",
                       [](ui::ScriptedDialogs& dialogs, VELMF& main, const QString& shp, const QString& kept) {
                           dialogs.answerMsgBox(ui::vbOK);
                           auto& q = main.cx.m1.ThemeAddQueue;
                           q.Paths.ReDim(0, 1);
                           q.Paths(0) = shp;
                           q.Count = 1;
                           q.Mode = 1;
                           main.TreeView1->setFocus();
                           main.Tree_AddQueued();
                           return shp;
                       }},
        WorkFolderCase{"Paste",
                       [](ui::ScriptedDialogs& dialogs, VELMF& main, const QString& shp, const QString& kept) {
                           dialogs.answerMsgBox(ui::vbOK);
                           main.cx.m1.ThemeClip.FilePath = shp;
                           main.ThemeTool_Click(3);
                           return shp;
                       }},
        WorkFolderCase{"NewTheme",
                       [](ui::ScriptedDialogs& dialogs, VELMF& main, const QString& shp, const QString& kept) {
                           const QString other = core::File_Base(shp) + QStringLiteral("2.shp");
                           dialogs.answerFile(other);
                           dialogs.answerMsgBox(ui::vbOK);
                           main.SINKI2(1);
                           return other;
                       }},
        WorkFolderCase{"Project",
                       [](ui::ScriptedDialogs& dialogs, VELMF& main, const QString& shp, const QString& keptShp) {
                           project::Project p;
                           p.ProjName = QStringLiteral("p");
                           project::View& view = p.views.emplace_back();
                           view.window = {0, 0, 6000, 4000};
                           view.record.ViewName = QStringLiteral("View01");
                           view.extent = {60, 0, 0, 60};
                           ThemeRecord kept, work;
                           kept.ThemeName = kept.WorkName = QStringLiteral("kept");
                           kept.FilePath = keptShp;
                           kept.SelLayer = QStringLiteral("TMPS1");
                           work.ThemeName = work.WorkName = QStringLiteral("work");
                           work.FilePath = shp;
                           work.SelLayer = QStringLiteral("TMPS2");
                           view.themes = {work, kept};
                           const QString path = main.cx.path(QStringLiteral("p.VPJ"));
                           project::write(main.cx.io, path, p);
                           dialogs.answerMsgBox(ui::vbOK);
                           main.openProject(path);
                           return shp;
                       }}),
    [](const ::testing::TestParamInfo<WorkFolderCase>& info) { return std::string(info.param.name); });

// 名前を付けて保存 of an edit into SPTEMP: refused with the reason, nothing written there, and the
// edit goes on, so the theme never comes to read a file that the exit deletes.
TEST_F(ProgramFiles, AnEditIsNotSavedIntoTheWorkingFolder) {
    const QString own = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (20 20)"});
    addShown(own);
    startInput();
    ASSERT_EQ(themeOf(own).EditState, 1);
    const QString target = tc.file(QStringLiteral("SPTEMP/saved.shp"));
    dialogs().answerFile(target);
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(1);
    vtest::procedureOver();
    ASSERT_FALSE(dialogs().messages().isEmpty());
    EXPECT_EQ(dialogs().messages().last(),
              QStringLiteral("%1 には保存できません。\nSPTEMP フォルダはプログラムの作業用フォルダで、"
                             "中のファイルはプログラムの終了時にすべて削除されます。別のフォルダを指定してください。")
                  .arg(target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(themeOf(own).EditState, 1);
    EXPECT_EQ(themeOf(own).OrgPath, own);
}

// ---- a selection layer that moves off a theme's name -------------------------------------------------

// A point selected draws its highlight as TMPS1; a theme then added on the file TMPS1.shp beside the
// program takes that name: the next selection moves the highlight to another name, and the old one
// leaves the map, so the point no longer selected is drawn in the theme's own colour.
TEST_F(ProgramFiles, AMovedSelectionLayerLeavesNoHighlightBehind) {
    const QString pts = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (40 40)"});
    addShown(pts);
    select(10, 10);
    ASSERT_EQ(themeOf(pts).SelFlags, "10");
    const QString first = themeOf(pts).SelLayer;
    ASSERT_GE(w->Map1->Layers().indexOf(first), 0);
    const QColor hilite = gis::toQColor(static_cast<gis::ColorRef>(m1().GlobalColors(HiliteColorIndex)));

    // The selection's files taken up as a theme (hidden).
    add({tc.file(first + QStringLiteral(".shp"))});
    pick(pts);
    select(40, 40);
    ASSERT_EQ(themeOf(pts).SelFlags, "01");
    EXPECT_NE(themeOf(pts).SelLayer.toUpper(), first.toUpper());

    QStringList names;
    for (const auto& l : w->Map1->Layers()) names << l->Name();
    EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^") + first + QStringLiteral("$"),
                                              QRegularExpression::CaseInsensitiveOption))
                  .size(),
              0)
        << names.join(u',').toStdString();
    w->Map1->Refresh();
    QApplication::processEvents();
    auto hilited = [&](double x, double y) {
        const QPoint p = vtest::pixelOf(*w, x, y);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (w->Map1->image().pixelColor(p + QPoint(dx, dy)) == hilite) return true;
        return false;
    };
    EXPECT_FALSE(hilited(10, 10)) << "the point no longer selected";
    EXPECT_TRUE(hilited(40, 40)) << "the point selected";
}

// The files of a selection taken up as a theme through a symbolic link to the program folder are
// that theme's: the exit leaves them, though the program made them.
TEST_F(ProgramFiles, ASelectionTakenUpAsAThemeThroughALinkOutlivesTheExit) {
    const QString pts = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (40 40)"});
    addShown(pts);
    select(10, 10);
    const QString first = themeOf(pts).SelLayer;
    const QString linked = tc.root() + QStringLiteral("/program");
    ASSERT_TRUE(QFile::link(tc.path(), linked));
    add({linked + u'/' + first + QStringLiteral(".shp")});
    const QMap<QString, QByteArray> before = filesOf(tc.file(first + QStringLiteral(".shp")));
    main->Main_Unload();
    EXPECT_EQ(filesOf(tc.file(first + QStringLiteral(".shp"))), before);
    reads(tc.file(first + QStringLiteral(".shp")), 1, QStringLiteral("POINT"));
}

// SPTEMP reached through a symbolic link is SPTEMP: a file there is refused as a theme with the
// reason, as one named in SPTEMP itself.
TEST_F(ProgramFiles, TheWorkingFolderThroughALinkIsRefused) {
    shapefile(QStringLiteral("work"), {"POINT (10 10)"}, tc.file(QStringLiteral("SPTEMP")));
    const QString linked = tc.root() + QStringLiteral("/work");
    ASSERT_TRUE(QFile::link(tc.file(QStringLiteral("SPTEMP")), linked));
    const QString shp = linked + QStringLiteral("/work.shp");
    dialogs().answerMsgBox(ui::vbOK);
    add({shp});
    EXPECT_EQ(m1().ThemeCount(1), 0);
    ASSERT_FALSE(dialogs().messages().isEmpty());
    EXPECT_TRUE(dialogs().messages().first().startsWith(shp + QStringLiteral(" はテーマにできません。")))
        << dialogs().messages().first().toStdString();
}

// ---- the user's files through symbolic links -------------------------------------------------------

// A theme whose files are symbolic links to a shared folder: 追加, one point, 編集終了 → はい writes
// the shared files, and the theme's files stay links to them. The table written back by a table
// edit's save goes there too.
TEST_F(ProgramFiles, SavesWriteWhereTheLinksLead) {
    const QString shared = dataFolder() + QStringLiteral("/shared"), theme = dataFolder() + QStringLiteral("/theme");
    QDir().mkpath(shared);
    QDir().mkpath(theme);
    shapefile(QStringLiteral("pnt"), {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"},
              shared);
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::link(shared + QStringLiteral("/pnt") + QLatin1String(ext), theme + QStringLiteral("/pnt") + QLatin1String(ext)));
    const QString pnt = theme + QStringLiteral("/pnt.shp");
    auto linksStay = [&](const char* after) {
        for (const char* ext : {".shp", ".shx", ".dbf"})
            EXPECT_TRUE(QFileInfo(theme + QStringLiteral("/pnt") + QLatin1String(ext)).isSymLink()) << after << " " << ext;
    };
    ThemeRecord& t = addShown(pnt);
    startInput();
    ASSERT_EQ(t.EditState, 1);
    vtest::clickOnMap(*w, vtest::pixelOf(*w, 35, 15));
    vtest::procedureOver();
    endEditSaving();
    EXPECT_EQ(t.EditState, 0);
    linksStay("the edit saved");
    reads(shared + QStringLiteral("/pnt.shp"), 6, QStringLiteral("POINT"));

    main->ThemeTool_Click(5);
    SUBF3* window = m1().AttrWindows(m1().AttrCount - 1);
    ASSERT_NE(window, nullptr);
    window->Tbl_Menu(0);
    ASSERT_EQ(t.EditState, 2);
    dialogs().answerMsgBox(ui::vbYes);
    window->Tbl_Menu(1);
    vtest::procedureOver();
    EXPECT_EQ(t.EditState, 0);
    linksStay("the table saved");
    reads(shared + QStringLiteral("/pnt.shp"), 6, QStringLiteral("POINT"));
}

// 名前を付けて保存 onto files that are symbolic links: the files they lead to take the edit, the links
// stay, and the theme goes on under the name the user chose.
TEST_F(ProgramFiles, ASaveAsOntoLinksWritesWhereTheyLead) {
    const QString shared = dataFolder() + QStringLiteral("/shared"), chosen = dataFolder() + QStringLiteral("/chosen");
    QDir().mkpath(shared);
    QDir().mkpath(chosen);
    shapefile(QStringLiteral("old"), {"POINT (5 5)"}, shared);
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::link(shared + QStringLiteral("/old") + QLatin1String(ext), chosen + QStringLiteral("/saved") + QLatin1String(ext)));
    const QString own = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (20 20)"});
    ThemeRecord& t = addShown(own);
    startInput();
    ASSERT_EQ(t.EditState, 1);
    const QString target = chosen + QStringLiteral("/saved.shp");
    dialogs().answerFile(target);
    dialogs().answerMsgBox(ui::vbYes);  // 上書きしますか？
    main->Mnu_Theme(1);
    vtest::procedureOver();
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_TRUE(QFileInfo(chosen + QStringLiteral("/saved") + QLatin1String(ext)).isSymLink()) << ext;
    reads(shared + QStringLiteral("/old.shp"), 2, QStringLiteral("POINT"));
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, target);
}

}  // namespace
