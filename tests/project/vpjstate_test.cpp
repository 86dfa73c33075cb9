// The project file and the shared state: what a save takes from VELMM1, what an open puts back, and
// the names and paths an open must not take from the file as they stand.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>
#include <memory>

#include "editing/editbase.h"
#include "platform/vb/io.h"
#include "project/vpjstate.h"
#include "samples.h"

using namespace project;
using projtest::expectSameTheme;
using projtest::expectSameViewRecord;
using projtest::sample;

namespace {

const QString Opened = QStringLiteral("/copy/現場調査.VPJ");

// The sample project's views put into the tables under the given view numbers, as the windows
// would have left them, with a shown theme and edit and tool modes that an open does not keep.
std::unique_ptr<VELMM1> stateOf(const Project& p, const std::vector<int16_t>& numbers) {
    auto m1 = std::make_unique<VELMM1>();
    m1->ProjName = p.ProjName;
    m1->ProjPath = p.ProjPath;
    for (int i = 0; i < 4; ++i) m1->GlobalColors(i) = p.GlobalColors[static_cast<size_t>(i)];
    for (int i = 0; i < 13; ++i) m1->ToolbarColors(i) = p.ToolbarColors[static_cast<size_t>(i)];
    for (size_t k = 0; k < p.views.size(); ++k) {
        const int16_t v = numbers[k];
        m1->ViewTable(v) = p.views[k].record;
        m1->ThemeCount(v) = static_cast<int16_t>(p.views[k].themes.size());
        for (size_t t = 0; t < p.views[k].themes.size(); ++t) m1->ThemeTable(static_cast<int64_t>(t), v) = p.views[k].themes[t];
        m1->CurTheme(v) = 1;
        m1->MapToolMode(v) = 3;
        m1->MapEditMode(v) = 2;
    }
    m1->ViewCount = 3;
    return m1;
}

std::vector<ViewWindow> windowsOf(const Project& p, const std::vector<int16_t>& numbers) {
    std::vector<ViewWindow> tabs;
    for (size_t k = 0; k < p.views.size(); ++k)
        tabs.push_back({numbers[k], p.views[k].window, p.views[k].extent, p.views[k].centerX, p.views[k].centerY});
    return tabs;
}

// Save from the tables, open into fresh tables: every field of every view and theme comes back,
// the views numbered in tab order, each view's current theme its last shown one, no modes.
TEST(VpjState, RoundTripThroughTheSharedState) {
    const Project p = sample();
    const std::vector<int16_t> numbers = {7, 2, 5};  // the tabs' view numbers, in tab order
    const auto saved = stateOf(p, numbers);
    vb::MemoryIo io;
    const Project written = fromState(*saved, p.mainWindow, windowsOf(p, numbers), io, QStringLiteral("/prog"));
    projtest::expectSameProject(written, p);

    io.addFolder(QStringLiteral("/copy"));
    write(io, Opened, written);
    ReadResult r = read(io, Opened);
    ASSERT_TRUE(r.complete()) << r.reason;

    auto m1 = std::make_unique<VELMM1>();
    m1->TmpsNo = 2;
    toState(r, *m1, Opened);
    EXPECT_EQ(m1->ViewCount, 3);
    EXPECT_EQ(m1->ProjName, p.ProjName);
    EXPECT_EQ(m1->ProjPath, Opened);
    EXPECT_EQ(m1->TmpsNo, 4);  // past TMPS1 .. TMPS4
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m1->GlobalColors(i), saved->GlobalColors(i));
    for (int i = 0; i < 13; ++i) EXPECT_EQ(m1->ToolbarColors(i), saved->ToolbarColors(i));
    for (int16_t v = 1; v <= 3; ++v) {
        const int16_t from = numbers[static_cast<size_t>(v - 1)];
        const std::string where = "view " + std::to_string(v);
        expectSameViewRecord(m1->ViewTable(v), saved->ViewTable(from), where);
        EXPECT_EQ(m1->ThemeCount(v), saved->ThemeCount(from)) << where;
        for (int t = 0; t <= 120; ++t)
            expectSameTheme(m1->ThemeTable(t, v), saved->ThemeTable(t, from), where + " slot " + std::to_string(t));
        EXPECT_EQ(m1->MapToolMode(v), 0);
        EXPECT_EQ(m1->MapEditMode(v), 0);
    }
    EXPECT_EQ(m1->CurTheme(1), 4);  // the image, the last shown theme
    EXPECT_EQ(m1->CurTheme(2), 0);  // nothing shown
    EXPECT_EQ(m1->CurTheme(3), 0);  // no theme
    for (int16_t v : std::initializer_list<int16_t>{4, 5, 7}) EXPECT_TRUE(m1->ViewTable(v).ViewName.isEmpty());
}

// What a save writes of a view's slots: up to ThemeCount, ending before the first empty name; a
// theme under shape edit with its own file, not the working copy an exit deletes.
TEST(VpjState, SaveTakesTheSlotsAndTheFilesOfThemesUnderEdit) {
    auto m1 = std::make_unique<VELMM1>();
    m1->ViewTable(1).ViewName = QStringLiteral("View01");
    m1->ThemeCount(1) = 3;
    m1->ThemeTable(0, 1) = projtest::theme(1, QStringLiteral("road"), QStringLiteral("road"), QStringLiteral("/d/road.shp"));
    m1->ThemeTable(2, 1) = projtest::theme(1, QStringLiteral("rail"), QStringLiteral("rail"), QStringLiteral("/d/rail.shp"));
    m1->ThemeTable(3, 1) = projtest::theme(1, QStringLiteral("past"), QStringLiteral("past"), QStringLiteral("/d/past.shp"));

    m1->ViewTable(2).ViewName = QStringLiteral("View02");
    m1->ThemeCount(2) = 4;
    ThemeRecord edited = projtest::theme(2, QStringLiteral("lot"), QStringLiteral("lot"), QStringLiteral("/prog/SPTEMP/lot.shp"));
    edited.OrgPath = QStringLiteral("/d/lot.shp");
    edited.EditState = 1;
    ThemeRecord created = projtest::theme(0, QStringLiteral("THEME1"), QStringLiteral("THEME1"), QStringLiteral("/d/THEME1.shp"));
    created.EditState = 1;  // a new theme: under edit with no file of its own before
    ThemeRecord table = projtest::theme(0, QStringLiteral("well"), QStringLiteral("well"), QStringLiteral("/d/well.shp"));
    table.OrgPath = QStringLiteral("/d/old.shp");
    table.EditState = 2;  // a table edit works on the theme's own file
    m1->ThemeTable(0, 2) = edited;
    m1->ThemeTable(1, 2) = created;
    m1->ThemeTable(2, 2) = table;
    m1->ThemeTable(3, 2) = projtest::theme(4, QStringLiteral("photo"), QStringLiteral("photo"), QStringLiteral("/d/photo.tif"));

    vb::MemoryIo io;
    const Project p = fromState(*m1, {}, {{1, {}, {}, 0, 0}, {2, {}, {}, 0, 0}, {3, {}, {}, 0, 0}}, io, QStringLiteral("/prog"));
    ASSERT_EQ(p.views.size(), 3u);
    ASSERT_EQ(p.views[0].themes.size(), 1u);
    EXPECT_EQ(p.views[0].themes[0].ThemeName, QStringLiteral("road"));
    ASSERT_EQ(p.views[1].themes.size(), 4u);
    EXPECT_EQ(p.views[1].themes[0].FilePath, QStringLiteral("/d/lot.shp"));
    EXPECT_EQ(p.views[1].themes[0].OrgPath, QStringLiteral("/d/lot.shp"));
    EXPECT_EQ(p.views[1].themes[1].FilePath, QStringLiteral("/d/THEME1.shp"));
    EXPECT_EQ(p.views[1].themes[2].FilePath, QStringLiteral("/d/well.shp"));
    for (const ThemeRecord& t : p.views[1].themes) EXPECT_EQ(t.EditState, 0);
    EXPECT_TRUE(p.views[2].themes.empty());
    EXPECT_EQ(m1->ThemeTable(0, 2).FilePath, QStringLiteral("/prog/SPTEMP/lot.shp"));  // the tables stay

    // The view number of a tab that names no view is refused like any bad index.
    EXPECT_THROW(fromState(*m1, {}, {{101, {}, {}, 0, 0}}, io, QStringLiteral("/prog")), vb::Error);
}

// A theme under shape edit selects records of its working copy. Its flags are saved with its own
// file only while the edit has kept that file's records one for one in the working copy and the file
// is still the version the edit began from; after a change of the records, after another program's
// write of any of the own file's .shp, .shx and .dbf, and for a theme created new, whose file is not
// there yet, the theme is saved without a selection. Themes out of shape edit keep their flags.
TEST(VpjState, FlagsOfAThemeUnderEditAreSavedOnlyWhileTheyNumberItsOwnFile) {
    struct Case {
        const char* what;
        int64_t ownRecordsKept;
        bool created;             // a theme created new: no OrgPath
        const char* writtenSince;  // the own file's extension another program wrote after the edit began
        bool kept;
    } cases[] = {
        {"the file's five records one for one", 5, false, nullptr, true},
        {"records added, deleted or reordered", -1, false, nullptr, false},
        {"created new", -1, true, nullptr, false},
        {"the .shp written anew by another program", 5, false, ".shp", false},
        {"the .shx written anew by another program", 5, false, ".shx", false},
        {"the .dbf written anew by another program", 5, false, ".dbf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m1 = std::make_unique<VELMM1>();
        m1->ViewTable(1).ViewName = QStringLiteral("View01");
        m1->ThemeCount(1) = 3;
        ThemeRecord edited = projtest::theme(0, QStringLiteral("pts"), QStringLiteral("pts"), QStringLiteral("/prog/SPTEMP/pts.shp"));
        edited.EditState = 1;
        edited.OwnRecordsKept = c.ownRecordsKept;
        if (c.created) edited.FilePath = QStringLiteral("/d/new/pts.shp");
        else edited.OrgPath = QStringLiteral("/d/pts.shp");
        edited.SelFlags = QStringLiteral("00010");
        ThemeRecord plain = projtest::theme(0, QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("/d/plain.shp"));
        plain.SelFlags = QStringLiteral("01");
        ThemeRecord table = projtest::theme(0, QStringLiteral("table"), QStringLiteral("table"), QStringLiteral("/d/table.shp"));
        table.EditState = 2;
        table.SelFlags = QStringLiteral("10");
        m1->ThemeTable(0, 1) = edited;
        m1->ThemeTable(1, 1) = plain;
        m1->ThemeTable(2, 1) = table;

        vb::MemoryIo io;
        for (const char* ext : {".shp", ".shx", ".dbf"}) io.put(QStringLiteral("/d/pts") + QLatin1String(ext), "own");
        // Where the edit began, as its start notes it.
        if (!c.created) editing::noteEditFrom(io, m1->ThemeTable(0, 1), QStringLiteral("/d/pts.shp"));
        if (c.writtenSince) io.put(QStringLiteral("/d/pts") + QLatin1String(c.writtenSince), "own");
        const Project p = fromState(*m1, {}, {{1, {}, {}, 0, 0}}, io, QStringLiteral("/prog"));
        ASSERT_EQ(p.views.at(0).themes.size(), 3u);
        EXPECT_EQ(p.views[0].themes[0].FilePath, c.created ? "/d/new/pts.shp" : "/d/pts.shp");
        EXPECT_EQ(p.views[0].themes[0].SelFlags, c.kept ? "00010" : "");
        EXPECT_EQ(p.views[0].themes[1].SelFlags, "01");
        EXPECT_EQ(p.views[0].themes[2].SelFlags, "10");
        EXPECT_EQ(m1->ThemeTable(0, 1).SelFlags, "00010");  // the run's own selection stays
    }
}

// ProjPath is where the user opened the file, never the path stored in it; after a failed open
// neither the file's nor the previous project's path stays, so a save asks where to write.
TEST(VpjState, ProjectPathIsTheFileOpened) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/copy"));
    Project p = sample();
    p.ProjPath = QStringLiteral("/home/other/original.VPJ");
    write(io, Opened, p);

    auto m1 = std::make_unique<VELMM1>();
    m1->ProjName = QStringLiteral("前");
    m1->ProjPath = QStringLiteral("/prev/前.VPJ");
    ReadResult r = read(io, Opened);
    toState(r, *m1, Opened);
    EXPECT_EQ(m1->ProjPath, Opened);
    EXPECT_EQ(m1->ProjName, p.ProjName);

    const QByteArray bytes = io.get(Opened);
    for (qsizetype cut : {qsizetype(0), bytes.indexOf("(FORM"), bytes.indexOf("(MAPINFO)") + 12, bytes.size() - 40}) {
        io.put(Opened, bytes.left(cut));
        m1->ProjName = QStringLiteral("前");
        m1->ProjPath = QStringLiteral("/prev/前.VPJ");
        r = read(io, Opened);
        ASSERT_FALSE(r.complete());
        toState(r, *m1, Opened);
        EXPECT_TRUE(m1->ProjName.isEmpty()) << cut;
        EXPECT_TRUE(m1->ProjPath.isEmpty()) << cut;
    }
}

// Colours are taken only when they were read whole; the rest of an open goes on as far as it read.
TEST(VpjState, ColoursOnlyWhenReadWhole) {
    for (Section reached : {Section::MainWindow, Section::Colors}) {
        ReadResult r;
        r.outcome = Outcome::Failed;
        r.reached = reached;
        r.project.GlobalColors = {1, 2, 3, 4};
        r.project.ToolbarColors.fill(9);
        auto m1 = std::make_unique<VELMM1>();
        m1->GlobalColors(1) = 0xFFFF;
        m1->ToolbarColors(12) = 7;
        applyProject(r, *m1, Opened);
        EXPECT_EQ(m1->GlobalColors(1), reached == Section::Colors ? 2 : 0xFFFF);
        EXPECT_EQ(m1->ToolbarColors(12), reached == Section::Colors ? 9 : 7);
    }
}

// A view block that stopped half-way fills its view as far as it was read.
TEST(VpjState, ViewReadInPart) {
    View view;
    view.stage = View::Stage::Described;
    view.record = {QStringLiteral("途中"), 5, 2};
    view.themes = {projtest::theme(0, QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("/a.shp"))};
    view.themes[0].Shown = 1;
    view.themes[0].EditState = 1;
    auto m1 = std::make_unique<VELMM1>();
    for (int t = 0; t <= 120; ++t) m1->ThemeTable(t, 4).ThemeName = QStringLiteral("old");
    applyView(view, 4, *m1);
    EXPECT_EQ(m1->ViewTable(4).ViewName, QStringLiteral("途中"));
    EXPECT_EQ(m1->ThemeCount(4), 1);
    EXPECT_EQ(m1->CurTheme(4), 1);
    EXPECT_EQ(m1->ThemeTable(0, 4).EditState, 0);
    EXPECT_TRUE(m1->ThemeTable(1, 4).ThemeName.isEmpty());
    EXPECT_TRUE(m1->ThemeTable(120, 4).ThemeName.isEmpty());

    clearTables(*m1);
    EXPECT_TRUE(m1->ViewTable(4).ViewName.isEmpty());
    EXPECT_EQ(m1->ThemeCount(4), 0);
    EXPECT_EQ(m1->CurTheme(4), 0);
    EXPECT_TRUE(m1->ThemeTable(0, 4).ThemeName.isEmpty());
}

// Names from a file that would lead out of the program's folders, or that another theme already
// uses, are replaced; the selection-layer counter goes past every name kept.
TEST(VpjState, NamesFromTheFileStayInsideTheProgramFolders) {
    struct Case {
        QString work, sel, file;
        QString workAfter, selAfter;  // "fresh" for a new TMPS name
    } cases[] = {
        {"road", "TMPS7", "/d/road.shp", "road", "TMPS7"},
        {"../../etc/x", "../x", "/d/rail.v2.shp", "rail.v2", "fresh"},
        {"/etc/passwd", "/tmp/TMPS1", "/d/a.shp", "a", "fresh"},
        {"a/b", "tmps12", "/d/b.shp", "b", "tmps12"},
        {"..", "..", "/d/c.shp", "c", "fresh"},
        {"C:\\x\\y", "C:\\TMPS3", "C:\\x\\y.shp", "fresh", "fresh"},
        {"a\x01" "b", "T\nMPS", "/d/..hidden.shp", "fresh", "fresh"},
        {"ok", "TMPS7", "/d/ok.shp", "ok", "fresh"},  // a second TMPS7
        {"ok2", "TMPS0003", "/d/ok2.shp", "ok2", "TMPS0003"},
        {"ok3", "TMPS99999999999", "/d/ok3.shp", "ok3", "TMPS99999999999"},
        {"", "", "/d/photo.tif", "", ""},  // an image: no selection layer
    };
    Project p;
    View& view = p.views.emplace_back();
    for (const Case& c : cases) {
        ThemeRecord t = projtest::theme(0, c.file, c.work, c.file);
        t.SelLayer = c.sel;
        view.themes.push_back(t);
    }
    int32_t TmpsNo = 5;
    adoptNames(p, TmpsNo);

    QSet<QString> fresh, layers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ThemeRecord& t = view.themes[i];
        const std::string where = c.work.toStdString() + " / " + c.sel.toStdString();
        for (const QString& name : {t.WorkName, t.SelLayer}) {
            EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))) << where;
            for (QChar ch : name) EXPECT_GE(ch.unicode(), 0x20) << where;
        }
        if (c.workAfter == QStringLiteral("fresh")) {
            EXPECT_TRUE(t.WorkName.startsWith(QStringLiteral("TMPS"))) << where;
            fresh.insert(t.WorkName);
        } else {
            EXPECT_EQ(t.WorkName, c.workAfter) << where;
        }
        if (c.selAfter == QStringLiteral("fresh")) {
            EXPECT_TRUE(t.SelLayer.startsWith(QStringLiteral("TMPS"))) << where;
            fresh.insert(t.SelLayer);
        } else {
            EXPECT_EQ(t.SelLayer, c.selAfter) << where;
        }
        if (!t.SelLayer.isEmpty()) {
            EXPECT_FALSE(layers.contains(t.SelLayer.toUpper())) << where << ": shared";
            layers.insert(t.SelLayer.toUpper());
        }
    }
    // Fresh names count on from the highest number kept (tmps12), one each.
    EXPECT_EQ(fresh.size(), 8);
    EXPECT_EQ(TmpsNo, 12 + 8);
    for (int n = 13; n <= 20; ++n) EXPECT_TRUE(fresh.contains(QStringLiteral("TMPS%1").arg(n))) << n;

    // A counter already past every name stays.
    int32_t high = 50;
    Project q;
    q.views.emplace_back().themes = {projtest::theme(0, "a", "a", "/a.shp")};
    q.views[0].themes[0].SelLayer = QStringLiteral("TMPS9");
    adoptNames(q, high);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(q.views[0].themes[0].SelLayer, QStringLiteral("TMPS9"));
}

// A project whose view lists two themes of one name (an earlier build gave an edited "roads2" its
// file's name back) opens with the later one numbered, as a theme added beside the first is: the
// map's layers, the tree and the sheets find a theme by its name. Other views keep their own names.
TEST(VpjState, ThemeNamesOfAViewAreMadeUnique) {
    Project p;
    p.views.emplace_back().themes = {projtest::theme(1, "roads", "roads", "/b/roads.shp"),
                                     projtest::theme(1, "ROADS", "roads", "/a/roads.shp"),
                                     projtest::theme(1, "roads2", "roads2", "/c/roads.shp"),
                                     projtest::theme(2, "roads", "roads", "/d/roads.shp")};
    p.views.emplace_back().themes = {projtest::theme(1, "roads", "roads", "/a/roads.shp")};
    int32_t TmpsNo = 0;
    adoptNames(p, TmpsNo);
    QStringList names;
    for (const View& view : p.views)
        for (const ThemeRecord& t : view.themes) names << t.ThemeName + u'=' + t.FilePath + u'=' + t.WorkName;
    EXPECT_EQ(names, (QStringList{"roads=/b/roads.shp=roads", "ROADS3=/a/roads.shp=roads", "roads2=/c/roads.shp=roads2",
                                  "roads4=/d/roads.shp=roads", "roads=/a/roads.shp=roads"}));
}

// A project's names keep off the program's own: a theme named as a layer the program makes is
// numbered as such a theme added is, a selection layer that a theme bears as its name or working
// name gets a fresh one, and a fresh name is never one under which a file lies in the program folder.
TEST(VpjState, NamesKeepOffTheProgramsOwn) {
    Project p;
    p.views.emplace_back().themes = {projtest::theme(1, "LTEMP", "LTEMP", "/d/LTEMP.shp", "TMPS1"),
                                     projtest::theme(1, "TMPS1", "TMPS1", "/p/TMPS1.shp", "TMPS2"),
                                     projtest::theme(1, "roads", "roads", "/d/roads.shp", "TMPS7")};
    int32_t TmpsNo = 0;
    QStringList asked;
    adoptNames(p, TmpsNo, [&](const QString& name) {
        asked << name;
        return name == QStringLiteral("TMPS8");  // TMPS8.prj lies in the program folder
    });
    QStringList names;
    for (const ThemeRecord& t : p.views[0].themes) names << t.ThemeName + u'=' + t.WorkName + u'=' + t.SelLayer;
    EXPECT_EQ(names, (QStringList{"LTEMP2=LTEMP=TMPS9", "TMPS1_2=TMPS1=TMPS2", "roads=roads=TMPS7"}));
    EXPECT_EQ(TmpsNo, 9);
    EXPECT_EQ(asked, (QStringList{"TMPS8", "TMPS9"}));
}

// The open takes the names through applyProject, before any view is filled, and reads no theme
// file: a theme whose file is gone opens with its record (the layer loader reports the file).
TEST(VpjState, OpenWithHostileNamesAndMissingFiles) {
    Project p = sample();
    p.views[0].themes[0].WorkName = QStringLiteral("../../../home/user/data");
    p.views[0].themes[1].SelLayer = QStringLiteral("/home/user/TMPS2");
    p.views[1].themes[0].SelLayer = QStringLiteral("TMPS40");
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/copy"));
    write(io, Opened, p);

    auto m1 = std::make_unique<VELMM1>();
    ReadResult r = read(io, Opened);
    ASSERT_TRUE(r.complete());
    toState(r, *m1, Opened);
    EXPECT_EQ(m1->ThemeTable(0, 1).WorkName, QStringLiteral("基準点"));
    EXPECT_EQ(m1->ThemeTable(1, 1).SelLayer, QStringLiteral("TMPS41"));
    EXPECT_EQ(m1->ThemeTable(0, 2).SelLayer, QStringLiteral("TMPS40"));
    EXPECT_EQ(m1->TmpsNo, 41);
    EXPECT_EQ(m1->ThemeTable(0, 1).FilePath, QStringLiteral("/data/基準点.shp"));
    EXPECT_EQ(io.paths(), QStringList{Opened});
}

}  // namespace

namespace {

// The project name a save takes from its path: from the last "/" to the first "." after it.
TEST(VpjState, SaveNameFromThePath) {
    using Rule = SaveName::Rule;
    const struct {
        const char* path;
        Rule rule;
        const char* name;
    } cases[] = {
        {"/data/a.b.VPJ", Rule::Named, "a"},
        {"/data/現場調査.VPJ", Rule::Named, "現場調査"},
        {"/data.v2/proj", Rule::NoExtension, ""},
        {"/data/abc", Rule::NoExtension, ""},
        {"/data/.VPJ", Rule::Named, ""},
        {"C:\\data\\a.VPJ", Rule::Unchanged, ""},  // "\" is a plain character here
        {"a.VPJ", Rule::Unchanged, ""},
    };
    for (const auto& c : cases) {
        const SaveName n = saveName(QString::fromUtf8(c.path));
        EXPECT_EQ(n.rule, c.rule) << c.path;
        EXPECT_EQ(n.name, QString::fromUtf8(c.name)) << c.path;
    }
}

}  // namespace
