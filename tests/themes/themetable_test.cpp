// The theme table's operations: insertion with its names and defaults, reorder, delete, copy and
// paste, the deferred adding of queued files, and the view's capacity. Every record move is checked
// to carry the whole theme (gradation fields, OrgPath and its classes included).
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "support/context.h"
#include "themes/themetable.h"
#include "themes_fixture.h"

using namespace themetest;

namespace {

constexpr int16_t V = 1;

class ThemeTable : public vtest::ContextTest {
protected:
    VELMM1& m1() { return ctx().m1; }
    // A data folder inside the program folder for the theme files.
    QString data(const QString& name = {}) {
        const QString dir = tc.file(QStringLiteral("data"));
        QDir().mkpath(dir);
        return name.isEmpty() ? dir : dir + u'/' + name;
    }
    themes::Insertion add(const QString& path, int16_t v = V) { return themes::Read_Layer2(ctx(), v, path); }
};

// ---- insertion -----------------------------------------------------------------------------------

TEST_F(ThemeTable, FirstShapefileThemeGetsTheDefaultsAndStaysHidden) {
    const QString path = copyTemplate(data(), QStringLiteral("roads"), "TEMPLIN");
    ASSERT_TRUE(add(path).added());

    EXPECT_EQ(m1().ThemeCount(V), 1);
    EXPECT_EQ(m1().CurTheme(V), 0);
    const ThemeRecord& r = m1().ThemeTable(0, V);
    EXPECT_EQ(r.ThemeName, "roads");
    EXPECT_EQ(r.WorkName, "roads");
    EXPECT_EQ(r.FilePath, path);
    EXPECT_TRUE(r.OrgPath.isEmpty());
    EXPECT_EQ(r.ShapeKind, 1);
    EXPECT_EQ(r.Shown, 0);
    EXPECT_EQ(r.OutColor, 0);
    EXPECT_EQ(r.SelLayer, "TMPS1");
    EXPECT_TRUE(r.SelFlags.isEmpty());
    EXPECT_TRUE(r.LabelField.isEmpty());
    EXPECT_EQ(r.LabelFont, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(r.LabelSize, 8);
    EXPECT_EQ(r.LabelBold, 0);
    EXPECT_EQ(r.LabelColor, 0);
    EXPECT_EQ(r.EditState, 0);
    EXPECT_EQ(r.MinScale, 0);
    EXPECT_EQ(r.MaxScale, 0);
    EXPECT_EQ(r.GradOn, 0);
}

TEST_F(ThemeTable, ShapeKindAndSymbolComeFromTheMapEngine) {
    struct Case {
        const char* templ;
        int16_t kind;
    };
    for (const Case& c : {Case{"TEMPPNT", 0}, Case{"TEMPLIN", 1}, Case{"TEMPPOL", 2}}) {
        SCOPED_TRACE(c.templ);
        const QString path = copyTemplate(data(), QString::fromLatin1(c.templ).toLower(), c.templ);
        ASSERT_TRUE(add(path).added());
        gis::MapLayer probe;
        probe.setFile(path);
        const ThemeRecord& r = m1().ThemeTable(0, V);
        EXPECT_EQ(r.ShapeKind, c.kind);
        EXPECT_EQ(r.SymStyle, probe.Symbol().Style());
        EXPECT_EQ(static_cast<uint32_t>(r.SymColor), probe.Symbol().Color());
        // A polygon theme keeps whether the outline is drawn, the others their size.
        EXPECT_EQ(r.SymSize, c.kind == 2 ? (probe.Symbol().Outline() ? 1 : 0) : probe.Symbol().Size());
    }
}

TEST_F(ThemeTable, NamesOfNewThemes) {
    copyTemplate(data(), QStringLiteral("roads"), "TEMPLIN");
    copyTemplate(data(), QStringLiteral("road"), "TEMPLIN");
    writeFile(data(QStringLiteral("photo.tif")), "II*\0");
    writeFile(data(QStringLiteral("a.b.tif")), "II*\0");
    copyTemplate(data(), QStringLiteral("TMPS1"), "TEMPPNT");
    copyTemplate(data(), QStringLiteral("ltemp"), "TEMPLIN");
    writeFile(data(QStringLiteral("DRAWLIN.tif")), "II*\0");
    struct Case {
        QStringList existing;  // slot 0 first
        const char* file;
        const char* name;      // expected theme name
        const char* work;      // expected WorkName
    };
    const Case cases[] = {
        {{}, "roads.shp", "roads", "roads"},
        {{"roads"}, "roads.shp", "roads2", "roads"},
        {{"roads2", "roads"}, "roads.shp", "roads3", "roads"},
        // the count ignores case; the name keeps the case of the file's spelling
        {{"roads3", "roads2", "roads"}, "ROADS.SHP", "ROADS4", "ROADS"},
        // roads begins with road
        {{"roads"}, "road.shp", "road2", "road"},
        // roads2 was deleted: the count gives roads3, which is taken, so the next free number
        {{"roads", "roads3"}, "roads.shp", "roads4", "roads"},
        // images are not numbered by the names that begin with theirs
        {{"photos", "photo_old"}, "photo.tif", "photo", "photo"},
        // but never take a name that a theme of the view carries
        {{"PHOTO"}, "photo.tif", "photo2", "photo"},
        // an image's name ends at its first ".", its WorkName at the last
        {{}, "a.b.tif", "a", "a.b"},
        // never a name the program gives its own layers: its digits would make another of them
        {{}, "TMPS1.shp", "TMPS1_2", "TMPS1"},
        {{}, "ltemp.shp", "ltemp2", "ltemp"},
        {{"DRAWLIN2"}, "DRAWLIN.tif", "DRAWLIN3", "DRAWLIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VELMM1& m = m1();
        m.ThemeTable.Erase();
        for (int s = 0; s < c.existing.size(); ++s) m.ThemeTable(s, V).ThemeName = c.existing[s];
        m.ThemeCount(V) = static_cast<int16_t>(c.existing.size());
        ASSERT_TRUE(add(data(QLatin1String(c.file))).added());
        EXPECT_EQ(m.ThemeTable(0, V).ThemeName, QLatin1String(c.name));
        EXPECT_EQ(m.ThemeTable(0, V).WorkName, QLatin1String(c.work));
        EXPECT_EQ(m.ThemeCount(V), c.existing.size() + 1);
    }
}

// When a shape edit ends the theme is its own file again and takes its WorkName back as its name,
// numbered while another theme of the view bears that name.
TEST_F(ThemeTable, AnEndedEditGivesBackAUniqueName) {
    struct Case {
        QStringList others;  // the view's other themes, below it
        const char *name, *work, *file, *org;
        const char *nameAfter, *fileAfter;
    };
    const Case cases[] = {
        // added beside a roads from another folder: keeps its number
        {{"roads"}, "roads2", "roads", "/p/SPTEMP/roads.shp", "/b/roads.shp", "roads2", "/b/roads.shp"},
        // renamed during the edit, its WorkName taken in another case
        {{"ROADS", "roads2"}, "mine", "roads", "/p/SPTEMP/roads.shp", "/b/roads.shp", "roads3", "/b/roads.shp"},
        // a free WorkName is taken as it is
        {{"rail"}, "mine", "roads", "/p/SPTEMP/roads.shp", "/b/roads.shp", "roads", "/b/roads.shp"},
        // created new: no OrgPath, its FilePath is where it was saved
        {{"roads"}, "roads2", "roads2", "/n/roads.shp", "", "roads2", "/n/roads.shp"},
        // a WorkName that the program keeps for its own layers: numbered as the add numbered it
        {{"rail"}, "TMPS1_2", "TMPS1", "/p/SPTEMP/TMPS1.shp", "/p/TMPS1.shp", "TMPS1_2", "/p/TMPS1.shp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameAfter);
        VELMM1& m = m1();
        m.ThemeTable.Erase();
        ThemeRecord& t = m.ThemeTable(0, V);
        t.ThemeName = QLatin1String(c.name);
        t.WorkName = QLatin1String(c.work);
        t.FilePath = QLatin1String(c.file);
        t.OrgPath = QLatin1String(c.org);
        for (int s = 0; s < c.others.size(); ++s) m.ThemeTable(s + 1, V).ThemeName = c.others[s];
        m.ThemeCount(V) = static_cast<int16_t>(c.others.size() + 1);
        themes::backOnOwnFile(m, V, 0);
        EXPECT_EQ(t.ThemeName, QLatin1String(c.nameAfter));
        EXPECT_EQ(t.FilePath, QLatin1String(c.fileAfter));
        EXPECT_EQ(t.WorkName, QLatin1String(c.work));
    }
}

TEST_F(ThemeTable, SuccessiveAddsNumberAndPutTheLastOnTop) {
    copyTemplate(data(), QStringLiteral("roads"), "TEMPLIN");
    for (const char* f : {"roads.shp", "roads.shp", "roads.shp", "ROADS.SHP"})
        ASSERT_TRUE(add(data(QLatin1String(f))).added());
    EXPECT_EQ(m1().ThemeTable(0, V).ThemeName, "ROADS4");
    EXPECT_EQ(m1().ThemeTable(1, V).ThemeName, "roads3");
    EXPECT_EQ(m1().ThemeTable(2, V).ThemeName, "roads2");
    EXPECT_EQ(m1().ThemeTable(3, V).ThemeName, "roads");
}

TEST_F(ThemeTable, PathsWithoutAnExtensionOrANameAddNothing) {
    setThemes(m1(), V, QStringLiteral("AB"));
    QDir().mkpath(data(QStringLiteral("my.data")));
    for (const QString& p : {data(QStringLiteral("my.data/roads")), data(QStringLiteral(".shp")),
                             data(QStringLiteral(".tif")), data(QStringLiteral("noext"))}) {
        SCOPED_TRACE(p.toStdString());
        const themes::Insertion r = add(p);
        EXPECT_EQ(r.result, themes::InsertResult::NoName);
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(letters(m1(), V), "AB");
    }
    EXPECT_EQ(m1().TmpsNo, 0);
}

TEST_F(ThemeTable, SelectionLayerNamesCountShapefileThemesOnly) {
    copyTemplate(data(), QStringLiteral("a"), "TEMPPNT");
    copyTemplate(data(), QStringLiteral("c"), "TEMPPOL");
    writeFile(data(QStringLiteral("b.tif")), "II*\0");
    writeFile(data(QStringLiteral("bad.shp")), "not a shapefile");
    ASSERT_TRUE(add(data(QStringLiteral("a.shp"))).added());
    ASSERT_TRUE(add(data(QStringLiteral("b.tif"))).added());
    ASSERT_FALSE(add(data(QStringLiteral("bad.shp"))).added());  // a refused theme takes no number
    ASSERT_TRUE(add(data(QStringLiteral("c.shp"))).added());
    EXPECT_EQ(m1().ThemeTable(2, V).SelLayer, "TMPS1");
    EXPECT_EQ(m1().ThemeTable(1, V).SelLayer, "");
    EXPECT_EQ(m1().ThemeTable(0, V).SelLayer, "TMPS2");
    EXPECT_EQ(m1().TmpsNo, 2);

    const ThemeRecord& image = m1().ThemeTable(1, V);
    EXPECT_EQ(image.ShapeKind, 4);
    EXPECT_TRUE(image.LabelFont.isEmpty());
    EXPECT_EQ(image.LabelSize, 0);
    EXPECT_EQ(image.SymStyle, 0);
}

// A theme's own file is never taken for the selection's: a shapefile that lies in the program folder
// under a selection layer's name (left by a run that was killed) gets the next number under which no
// file lies there, and so does any theme after it.
TEST_F(ThemeTable, SelectionLayerNamesPassOverFilesInTheProgramFolder) {
    const QString own = copyTemplate(tc.path(), QStringLiteral("TMPS1"), "TEMPPNT");
    tc.writeFile(QStringLiteral("tmps2.DBF"), "x");  // a leftover of the same run
    copyTemplate(data(), QStringLiteral("a"), "TEMPPNT");
    ASSERT_TRUE(add(own).added());
    ASSERT_TRUE(add(data(QStringLiteral("a.shp"))).added());
    EXPECT_EQ(m1().ThemeTable(1, V).ThemeName, "TMPS1_2");
    EXPECT_EQ(m1().ThemeTable(1, V).SelLayer, "TMPS3");
    EXPECT_EQ(m1().ThemeTable(0, V).SelLayer, "TMPS4");
    EXPECT_EQ(m1().TmpsNo, 4);
}

TEST_F(ThemeTable, InsertionMovesEveryThemeWholeAndKeepsCurTheme) {
    setThemes(m1(), V, QStringLiteral("ABCD"));
    m1().CurTheme(V) = 3;
    // Stale values in the free slot below the list must not reach the new theme.
    m1().ThemeTable(4, V).GradOn = 1;
    m1().ThemeTable(4, V).GradField = QStringLiteral("stale");
    m1().ThemeTable(4, V).OrgPath = QStringLiteral("/stale.shp");
    m1().ClassBreakTable(4, V, 0).BreakValue = 99;
    const QString path = copyTemplate(data(), QStringLiteral("new"), "TEMPPOL");

    ASSERT_TRUE(add(path).added());
    EXPECT_EQ(letters(m1(), V), "newABCD");
    EXPECT_EQ(m1().CurTheme(V), 3);  // now the former theme 2
    const ThemeRecord& n = m1().ThemeTable(0, V);
    EXPECT_EQ(n.GradOn, 0);
    EXPECT_TRUE(n.GradField.isEmpty());
    EXPECT_EQ(n.GradCount, 0);
    EXPECT_TRUE(n.GradFile.isEmpty());
    EXPECT_EQ(n.TopColor, 0);
    EXPECT_EQ(n.UniqueOn, 0);
    EXPECT_TRUE(n.OrgPath.isEmpty());
    EXPECT_EQ(m1().ClassBreakTable(0, V, 0).BreakValue, 0);
    m1().ThemeTable(0, V) = companion(QStringLiteral("N"), codeOf(QStringLiteral("N")));
    m1().ClassBreakTable(0, V, 0).BreakValue = codeOf(QStringLiteral("N"));
    m1().ClassBreakTable(0, V, 7).BreakColor = codeOf(QStringLiteral("N"));
    expectCompanions(m1(), V);
}

TEST_F(ThemeTable, AFileTheMapCannotOpenIsRefusedAndTheListStays) {
    setThemes(m1(), V, QStringLiteral("ABC"));
    writeFile(data(QStringLiteral("broken.shp")), QByteArray(100, '\x7f'));
    for (const QString& p : {data(QStringLiteral("broken.shp")), data(QStringLiteral("missing.shp"))}) {
        SCOPED_TRACE(p.toStdString());
        const themes::Insertion r = add(p);
        EXPECT_EQ(r.result, themes::InsertResult::Unreadable);
        EXPECT_TRUE(r.message.contains(p));
        EXPECT_EQ(letters(m1(), V), "ABC");
        expectCompanions(m1(), V);
        expectFree(m1(), V, 3);
    }
    EXPECT_EQ(m1().TmpsNo, 0);

    // An image is added without being opened, whether or not its file is there.
    ASSERT_TRUE(add(data(QStringLiteral("missing.tif"))).added());
    EXPECT_EQ(letters(m1(), V), "missingABC");
    EXPECT_EQ(m1().ThemeTable(0, V).ShapeKind, 4);
    EXPECT_EQ(m1().ThemeTable(0, V).Shown, 0);
    EXPECT_EQ(m1().ThemeTable(0, V).FilePath, data(QStringLiteral("missing.tif")));
}

TEST_F(ThemeTable, AFullViewRefusesAnInsertionAndLosesNoTheme) {
    const QString path = copyTemplate(data(), QStringLiteral("roads"), "TEMPLIN");
    struct Case {
        int before;
        bool added;
    };
    // 102 and more themes were lost at the bottom by a fixed shift; 121 is the view's capacity.
    for (const Case& c : {Case{101, true}, Case{102, true}, Case{120, true}, Case{121, false}}) {
        SCOPED_TRACE(c.before);
        m1().ThemeTable.Erase();
        m1().ClassBreakTable.Erase();
        m1().TmpsNo = 0;
        const QStringList names = numberedNames(c.before);
        setThemes(m1(), V, names);
        const themes::Insertion r = add(path);
        EXPECT_EQ(r.added(), c.added);
        if (c.added) {
            EXPECT_EQ(m1().ThemeCount(V), c.before + 1);
            EXPECT_EQ(m1().ThemeTable(0, V).ThemeName, "roads");
            EXPECT_EQ(m1().ThemeTable(c.before, V).ThemeName, names.last());
        } else {
            EXPECT_EQ(r.result, themes::InsertResult::ViewFull);
            EXPECT_FALSE(r.message.isEmpty());
            EXPECT_EQ(m1().ThemeCount(V), 121);
            EXPECT_EQ(m1().ThemeTable(0, V).ThemeName, "T1");
            EXPECT_EQ(m1().ThemeTable(120, V).ThemeName, "T121");
            EXPECT_EQ(m1().TmpsNo, 0);
        }
        // The themes that were there are all there, whole, in their order.
        for (int s = 0; s < c.before; ++s) ASSERT_EQ(m1().ThemeTable(s + (c.added ? 1 : 0), V).ThemeName, names[s]);
        if (c.added) {
            m1().ThemeTable(0, V) = companion(QStringLiteral("T0"), 100);
            m1().ClassBreakTable(0, V, 0).BreakValue = 100;
            m1().ClassBreakTable(0, V, 7).BreakColor = 100;
        }
        expectCompanions(m1(), V);
    }
}

TEST_F(ThemeTable, NoViewNoInsertion) {
    const QString path = copyTemplate(data(), QStringLiteral("roads"), "TEMPLIN");
    EXPECT_EQ(add(path, 0).result, themes::InsertResult::NoView);
    EXPECT_EQ(m1().ThemeCount(0), 0);
}

// ---- reorder ---------------------------------------------------------------------------------------

TEST_F(ThemeTable, ReorderMovesTheWholeTheme) {
    struct Case {
        int16_t from, to;
        const char* order;
        int16_t cur;  // CurTheme afterwards (3 before): the moved theme where it now stands
        bool moved;
    };
    const Case cases[] = {
        {1, 3, "BCAD", 3, true},   {4, 2, "ADBC", 2, true},  {1, 4, "BCDA", 4, true},
        {4, 1, "DABC", 1, true},   {2, 3, "ACBD", 3, true},  {3, 2, "ACBD", 2, true},
        {2, 2, "ABCD", 2, true},
        {0, 2, "ABCD", 0, false},  // the view's own node dragged
        {2, 0, "ABCD", 2, false},  // dropped on the view's own node
        {2, 5, "ABCD", 2, false},  // past the list
        {5, 1, "ABCD", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        m1().ThemeTable.Erase();
        setThemes(m1(), V, QStringLiteral("ABCD"));
        m1().CurTheme(V) = 3;
        EXPECT_FALSE(themes::CHGLayLst(m1(), V, c.from, c.to, nullptr));
        EXPECT_EQ(letters(m1(), V), QLatin1String(c.order));
        EXPECT_EQ(m1().ThemeCount(V), 4);
        EXPECT_EQ(m1().CurTheme(V), c.cur);
        expectCompanions(m1(), V);
        expectFree(m1(), V, 4);
    }
}

// Map layers named by a string of letters: lower case for the themes' layers (names compare
// without regard to case), anything longer for other layers.
class LayersOf {
public:
    explicit LayersOf(const QStringList& names) {
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            auto l = std::make_shared<gis::MapLayer>();
            l->setName(*it);
            layers.Add(l);
        }
    }
    QStringList names() const {
        QStringList out;
        for (const auto& l : layers) out << l->Name();
        return out;
    }
    gis::Layers layers;
};

TEST_F(ThemeTable, MovingAShownThemePutsTheShownLayersInListOrder) {
    setThemes(m1(), V, QStringLiteral("ABCDE"));
    for (int s : {0, 2, 3, 4}) m1().ThemeTable(s, V).Shown = 1;  // B hidden; E shown but not on the map
    LayersOf map({"TMPS3", "d", "sketch", "a", "c", "b-other"});
    map.layers.Item(0)->setRidesOn(*map.layers.Item("c"));  // C's selection layer

    // Move A (shown) to 4: list B C D A E.
    EXPECT_TRUE(themes::CHGLayLst(m1(), V, 1, 4, &map.layers));
    EXPECT_EQ(letters(m1(), V), "BCDAE");
    // C's selection layer TMPS3 goes directly above c, so its highlight is not hidden by d's fill.
    EXPECT_EQ(map.names(), QStringList({"TMPS3", "c", "d", "a", "sketch", "b-other"}));
}

TEST_F(ThemeTable, MovingAHiddenThemeLeavesTheMap) {
    setThemes(m1(), V, QStringLiteral("ABC"));
    m1().ThemeTable(2, V).Shown = 1;
    LayersOf map({"TMPS1", "c"});
    EXPECT_FALSE(themes::CHGLayLst(m1(), V, 1, 2, &map.layers));
    EXPECT_EQ(letters(m1(), V), "BAC");
    EXPECT_EQ(map.names(), QStringList({"TMPS1", "c"}));
}

// ---- deletion --------------------------------------------------------------------------------------

TEST_F(ThemeTable, DeleteKeepsTheOthersWholeAndClearsTheFreedSlot) {
    struct Case {
        const char* before;
        int16_t cur;
        const char* after;
        int16_t curAfter;
        bool done;
    };
    const Case cases[] = {
        {"ABC", 2, "AC", 2, true},  // inside: CurTheme designates the one that followed
        {"ABC", 3, "AB", 2, true},  // the last: the new last
        {"ABC", 1, "BC", 1, true},
        {"A", 1, "", 0, true},      // the only one
        {"ABC", 0, "ABC", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " delete " + std::to_string(c.cur));
        m1().ThemeTable.Erase();
        m1().ClassBreakTable.Erase();
        setThemes(m1(), V, QLatin1String(c.before));
        m1().CurTheme(V) = c.cur;
        EXPECT_EQ(themes::Del_Theme(m1(), V, nullptr), c.done);
        EXPECT_EQ(letters(m1(), V), QLatin1String(c.after));
        EXPECT_EQ(m1().CurTheme(V), c.curAfter);
        expectCompanions(m1(), V);
        for (int s = m1().ThemeCount(V); s <= 3; ++s) expectFree(m1(), V, s);
    }
}

TEST_F(ThemeTable, DeletingAShownThemeRemovesItsLayerOnly) {
    setThemes(m1(), V, QStringLiteral("ABC"));
    m1().ThemeTable(0, V).Shown = 1;
    m1().ThemeTable(1, V).Shown = 1;
    m1().CurTheme(V) = 2;
    LayersOf map({"a", "TMPS2", "b", "b"});
    std::vector<bool> yields;
    ASSERT_TRUE(themes::Del_Theme(m1(), V, &map.layers, [&](bool removed) { yields.push_back(removed); }));
    EXPECT_EQ(map.names(), QStringList({"a", "TMPS2", "b"}));
    EXPECT_EQ(yields, std::vector<bool>{true});
    EXPECT_EQ(letters(m1(), V), "AC");

    // A hidden theme leaves the map alone; the caller still gets its turn to let events run.
    m1().CurTheme(V) = 2;
    ASSERT_TRUE(themes::Del_Theme(m1(), V, &map.layers, [&](bool removed) { yields.push_back(removed); }));
    EXPECT_EQ(map.names(), QStringList({"a", "TMPS2", "b"}));
    EXPECT_EQ(yields, (std::vector<bool>{true, false}));
    EXPECT_EQ(letters(m1(), V), "A");
}

TEST_F(ThemeTable, AnInsertionWhileDeletingDoesNotDeleteAnotherTheme) {
    setThemes(m1(), V, QStringLiteral("ABC"));
    m1().CurTheme(V) = 2;
    const QString path = copyTemplate(data(), QStringLiteral("roads"), "TEMPLIN");
    // Pending events run between the layer's removal and the record's: a queued add lands then.
    ASSERT_TRUE(themes::Del_Theme(m1(), V, nullptr, [&](bool) { ASSERT_TRUE(add(path).added()); }));
    EXPECT_EQ(letters(m1(), V), "roadsAC");
}

// ---- copy and paste -------------------------------------------------------------------------------

TEST_F(ThemeTable, PasteInAnotherViewAddsAFreshThemeForTheSameFile) {
    const QString path = copyTemplate(data(), QStringLiteral("roads"), "TEMPPOL");
    ASSERT_TRUE(add(path, 1).added());
    ThemeRecord& source = m1().ThemeTable(0, 1);
    source.SymColor = 12345;
    source.GradOn = 1;
    source.LabelField = QStringLiteral("NAME");
    source.MinScale = 500;
    m1().CurTheme(1) = 1;
    ASSERT_TRUE(themes::Copy_Theme(m1(), 1));

    setThemes(m1(), 2, QStringLiteral("AB"));
    const themes::Insertion r = themes::Past_Theme(ctx(), 2);
    ASSERT_TRUE(r.added());
    EXPECT_EQ(letters(m1(), 2), "roadsAB");
    const ThemeRecord& pasted = m1().ThemeTable(0, 2);
    EXPECT_EQ(pasted.FilePath, path);
    EXPECT_NE(pasted.SymColor, 12345);
    EXPECT_EQ(pasted.GradOn, 0);
    EXPECT_TRUE(pasted.LabelField.isEmpty());
    EXPECT_EQ(pasted.MinScale, 0);
    EXPECT_EQ(pasted.Shown, 0);
    EXPECT_EQ(pasted.SelLayer, "TMPS3");  // TMPS2 is B's
    EXPECT_EQ(m1().ThemeCount(1), 1);

    // Pasted again into the first view: a second theme for the file, under a name of its own.
    ASSERT_TRUE(themes::Past_Theme(ctx(), 1).added());
    EXPECT_EQ(m1().ThemeTable(0, 1).ThemeName, "roads2");
}

TEST_F(ThemeTable, CopyAndPasteWithoutATheme) {
    setThemes(m1(), V, QStringLiteral("AB"));
    m1().CurTheme(V) = 0;
    EXPECT_FALSE(themes::Copy_Theme(m1(), V));
    EXPECT_EQ(themes::Past_Theme(ctx(), V).result, themes::InsertResult::NothingCopied);
    EXPECT_EQ(letters(m1(), V), "AB");
}

TEST_F(ThemeTable, CopyOfAThemeUnderEditTakesItsOwnFile) {
    setThemes(m1(), V, QStringLiteral("A"));
    ThemeRecord& a = m1().ThemeTable(0, V);
    a.EditState = 1;
    a.FilePath = tc.file(QStringLiteral("SPTEMP/a.shp"));
    a.OrgPath = QStringLiteral("/data/A.shp");
    m1().CurTheme(V) = 1;
    ASSERT_TRUE(themes::Copy_Theme(m1(), V));
    EXPECT_EQ(m1().ThemeClip.FilePath, "/data/A.shp");
    a.EditState = 2;  // a table edit works on the theme's own file
    ASSERT_TRUE(themes::Copy_Theme(m1(), V));
    EXPECT_EQ(m1().ThemeClip.FilePath, tc.file(QStringLiteral("SPTEMP/a.shp")));
}

// ---- the queue of files to add ---------------------------------------------------------------------

TEST_F(ThemeTable, QueuedFilesAreAddedOnceInQueueOrder) {
    ThemeAddQueueType& q = m1().ThemeAddQueue;
    QStringList files;
    for (const char* base : {"A", "B", "C"}) files << copyTemplate(data(), QLatin1String(base), "TEMPPNT");
    files.insert(1, data(QStringLiteral("broken.shp")));
    writeFile(files[1], "junk");
    q.Paths.ReDim(0, files.size() - 1);
    for (int i = 0; i < files.size(); ++i) q.Paths(i) = files[i];
    q.Count = static_cast<int16_t>(files.size());
    q.Mode = 1;

    const themes::QueueOutcome out = themes::Tree_AddQueued(ctx(), V);
    EXPECT_EQ(out.mode, 1);
    EXPECT_EQ(out.added, 3);
    ASSERT_EQ(out.refused.size(), 1);
    EXPECT_TRUE(out.refused[0].contains(QStringLiteral("broken.shp")));
    EXPECT_EQ(letters(m1(), V), "CBA");
    EXPECT_EQ(q.Mode, 0);

    // A second focus adds nothing again.
    EXPECT_EQ(themes::Tree_AddQueued(ctx(), V).mode, 0);
    EXPECT_EQ(letters(m1(), V), "CBA");

    // A mode without entries waits as it is.
    q.Mode = 1;
    q.Count = 0;
    EXPECT_EQ(themes::Tree_AddQueued(ctx(), V).mode, 0);
    EXPECT_EQ(q.Mode, 1);
}

// A digital-map load restyles every theme of the view, those it found there included: a name
// without a kind code takes the default row, a name of an earlier load loses its place to the new
// theme of that kind. A shown theme keeps its map layer and symbol, under its new name, so that
// hiding it later finds the layer.
TEST_F(ThemeTable, DigitalMapLoadRestylesEveryThemeOfTheView) {
    setThemes(m1(), V, QStringList{QStringLiteral("roads"), QStringLiteral("市区町村01")});
    m1().ThemeTable(0, V).Shown = 1;
    gis::Layers layers;
    auto roads = std::make_shared<gis::MapLayer>();
    roads->setName(QStringLiteral("ROADS"));
    roads->Symbol().setColor(1234);
    layers.Add(roads);
    ThemeAddQueueType& q = m1().ThemeAddQueue;
    q.Paths.ReDim(0, 1);
    q.Paths(0) = copyTemplate(data(), QStringLiteral("DGM01_01"), "TEMPLIN");
    q.Paths(1) = copyTemplate(data(), QStringLiteral("DGM01_05"), "TEMPPOL");
    q.Count = 2;
    q.Mode = 2;
    const themes::QueueOutcome out = themes::Tree_AddQueued(ctx(), V, &layers);
    EXPECT_EQ(out.mode, 2);
    EXPECT_EQ(out.added, 2);
    struct Want {
        const char16_t* name;
        int32_t fill, outline;
        int16_t size, style;
    } want[] = {{u"市区町村01", 240 + 256 * 240 + 65536 * 220, 50 + 256 * 50 + 65536 * 50, 1, 1},
                {u"道路線01", 150 + 256 * 150 + 65536 * 150, 150 + 256 * 150 + 65536 * 150, 2, 0},
                {u"ds", 0, 0, 0, 0},
                {u"村0", 0, 0, 0, 0}};
    ASSERT_EQ(m1().ThemeCount(V), 4);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const ThemeRecord& r = m1().ThemeTable(s, V);
        EXPECT_EQ(r.ThemeName, QString::fromUtf16(want[s].name));
        EXPECT_EQ(r.SymColor, want[s].fill);
        EXPECT_EQ(r.OutColor, want[s].outline);
        EXPECT_EQ(r.SymSize, want[s].size);
        EXPECT_EQ(r.SymStyle, want[s].style);
    }
    // The rest of a theme found there travels unchanged.
    EXPECT_EQ(m1().ThemeTable(2, V).FilePath, companion("roads", codeOf("roads")).FilePath);
    EXPECT_EQ(m1().ThemeTable(3, V).GradFile, companion("市区町村01", codeOf("市区町村01")).GradFile);
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.Item(0)->Name(), "ds");
    EXPECT_EQ(roads->Symbol().Color(), 1234u);
}

}  // namespace
