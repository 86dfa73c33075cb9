// Save as a new shapefile, the whole rewrite of a working copy with its table kept in step, the
// rewrite after vertex, split and cut edits, and the relief polygons at a given path: the files they
// leave, read by GDAL.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <utility>
#include <vector>

#include "fixture.h"
#include "ogrcheck.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/shptable.h"
#include "shpwrite/sketch.h"
#include "support/ogrshape.h"

using namespace shpwrite;
using namespace shpwtest;

namespace {

using XY = std::pair<double, double>;
constexpr XY kFeature{FeatureMarkX, 0};
constexpr XY kPart{PartMarkX, 0};

// Square k: (10k, 0) - (10k + 5, 5), clockwise and closed; with a hole counter-clockwise.
std::vector<XY> square(int k, bool hole = false) {
    const double x = 10.0 * k;
    std::vector<XY> out{{x, 0}, {x, 5}, {x + 5, 5}, {x + 5, 0}, {x, 0}};
    if (hole) {
        out.push_back(kPart);
        for (XY p : std::vector<XY>{{x + 1, 1}, {x + 4, 1}, {x + 4, 4}, {x + 1, 4}, {x + 1, 1}}) out.push_back(p);
    }
    return out;
}

// Squares one after another, a FeatureMark between features.
std::vector<XY> squares(const std::vector<int>& ks) {
    std::vector<XY> out;
    for (size_t i = 0; i < ks.size(); ++i) {
        if (i > 0) out.push_back(kFeature);
        for (XY p : square(ks[i], ks[i] % 2 == 0)) out.push_back(p);
    }
    return out;
}

QString squareWkt(int k) {
    const double x = 10.0 * k;
    QString outer = QStringLiteral("(%1 0,%1 5,%2 5,%2 0,%1 0)").arg(x).arg(x + 5);
    if (k % 2 == 0)
        outer += QStringLiteral(",(%1 1,%2 1,%2 4,%1 4,%1 1)").arg(x + 1).arg(x + 4);
    return QStringLiteral("POLYGON (%1)").arg(outer);
}

const QStringList kNames{"東京", "大阪", "名古屋", "札幌", "福岡"};

class Rewrite : public ShpWriteTest {
protected:
    VELMM1& m1() { return ctx().m1; }

    // A theme's own shapefile of squares 1..n with a CP932 name each, made by GDAL.
    QString ownTheme(const QString& name, int n) {
        QByteArray csv = "WKT,name\n";
        for (int k = 1; k <= n; ++k)
            csv += "\"" + squareWkt(k).toUtf8() + "\"," + kNames[(k - 1) % kNames.size()].toUtf8() + "\n";
        const QString shp = dir_.filePath(name + ".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv, {"-lco", "ENCODING=CP932"}));
        return shp;
    }

    ThemeRecord theme(const QString& shp, int16_t editState) {
        ThemeRecord t;
        t.ThemeName = QStringLiteral("区域");
        t.WorkName = QStringLiteral("KUIKI");
        t.FilePath = shp;
        t.OrgPath = shp;
        t.ShapeKind = 2;
        t.EditState = editState;
        return t;
    }

    Converted whole(const ThemeRecord& t, std::vector<int32_t> deleted = {}, int32_t paste = 0) {
        WholeRewrite how;
        how.folder = sp({});
        how.kind = GenKind::Polygon;
        how.deleted = std::move(deleted);
        how.pasteRows = paste;
        const Converted c = checked(rewriteWhole(ctx().io, m1(), t, how));
        EXPECT_EQ(dbfRows(c.dbfPath), c.scan.features);
        return c;
    }

    QTemporaryDir dir_;
};

// The data is the entries VertexCount counts, whatever they hold; a FeatureMark after the last
// feature closes it and opens no feature of its own.
TEST(RewriteBuffer, DataIsWhatVertexCountCounts) {
    struct Case {
        std::vector<XY> entries;
        GenKind kind;
        int64_t count;
    };
    const Case cases[] = {
        {{}, GenKind::Polygon, 0},
        {{{0, 5}, {5, 0}, {1, 1}}, GenKind::Line, 3},               // X = 0 or Y = 0 alone is data
        {{{1, 1}, {0, 0}, {2, 2}}, GenKind::Line, 3},               // and so is (0, 0)
        {{{0, 0}, {0, 1}}, GenKind::Point, 2},                      // a point at the origin too
        {{{1, 1}, {2, 2}, kFeature}, GenKind::Line, 2},             // the closing mark is left out
        {{{1, 1}, kFeature}, GenKind::Point, 2},                    // points have no marks
        {{{FeatureMarkX, 5}, {PartMarkX, 0}}, GenKind::Polygon, 2}, // marks count as data
    };
    for (const Case& c : cases) {
        VELMM1 m1;
        setBuffer(m1, c.entries);
        EXPECT_EQ(sketchEntries(m1, c.kind), c.count) << c.entries.size() << " entries";
    }
    VELMM1 none;
    EXPECT_EQ(sketchEntries(none, GenKind::Line), 0);
}

// The sketch writers hand the converter the buffer as they printed it, and the converter writes what
// reading the text back would give. A buffer changed after the print (events let run meanwhile) is
// not taken: the text is read back then. The text takes its name with the new files, when the
// converter is given that name.
TEST_F(Rewrite, ASketchIsConvertedFromThePrintedBufferWhileTheBufferStaysAsPrinted) {
    VELMM1& m = m1();
    setBuffer(m, {{10, 10}, {10, 20}, {20, 20}, {10, 10}, kFeature, {30, 30}, {30, 40}, {40, 40}, {30, 30}, kFeature});
    const QString gen = sp("KUIKI.gen");
    QString first;
    {
        SketchPrint printed(ctx().io, gen, GenKind::Polygon, m);
        ASSERT_NE(printed.printed(m), nullptr);
        EXPECT_FALSE(QFile::exists(gen));
        checked(convertGen(ctx().io, *printed.printed(m), printed.path(), sp("KUIKI"), TableStep{}, Window::Map, {},
                           printed.target()));
        first = listing;
    }
    EXPECT_TRUE(QFile::exists(gen));
    const QByteArray text = readFile(gen);
    {
        SketchPrint printed(ctx().io, gen, GenKind::Polygon, m);
        m.VertexX(1) = 11;  // after the print
        EXPECT_EQ(printed.printed(m), nullptr);
        checked(convertGen(ctx().io, GenKind::Polygon, printed.path(), sp("KUIKI"), TableStep{}));
        if (haveOgr()) EXPECT_EQ(listing, first);
        // Not given its name: the earlier text stays, and no scratch file is left.
    }
    EXPECT_EQ(readFile(gen), text);
    EXPECT_FALSE(QFile::exists(gen + ".new"));
}

TEST(RewriteNames, SaveAsBaseCutsAtTheLastDotOfTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/d/roads.shp", "/d/roads"},
        {"/d/roads.v2.shp", "/d/roads.v2"},
        {"/d/v1.2/roads", "/d/v1.2/roads"},  // a dot in a folder name never cuts the path
        {"/d/v1.2/roads.SHP", "/d/v1.2/roads"},
        {"/d/roads", "/d/roads"},
        {"/d/roads.", "/d/roads"},
        {"/d/.roads", "/d/.roads"},
    };
    for (auto [chosen, base] : cases) EXPECT_EQ(saveAsBase(chosen), base) << chosen;

    EXPECT_EQ(tableBeside("/d/v1.2/roads.shp"), "/d/v1.2/roads.dbf");
    EXPECT_EQ(tableBeside("/d/v1.2/roads"), "");
}

TEST_F(Rewrite, SaveAsWritesOneRowPerShapeBesideTheChosenName) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QString folder = tc.root() + "/v1.2";
    ASSERT_TRUE(QDir().mkpath(folder));
    setBuffer(m1(), squares({1, 2, 3}));
    // Typed without an extension into a folder with a dot: the files take the typed name.
    const Converted c = checked(saveAs(ctx().io, m1(), GenKind::Polygon, Window::Main, tc.path(), folder + "/roads"));
    EXPECT_EQ(c.shpPath, folder + "/roads.shp");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"roads.dbf", "roads.shp", "roads.shx"}));
    EXPECT_EQ(QDir(tc.root()).entryList({"v1*"}, QDir::Files), QStringList());
    EXPECT_EQ(fieldValues(listing, "ID"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(dbfRows(c.dbfPath), 3);
    EXPECT_EQ(validity(c.shpPath, "roads"), QStringList({"1", "1", "1"}));
    // The generate file of the save goes with it.
    EXPECT_FALSE(tc.exists("POLTEMP.gen"));

    // Again over the same name, with two points: the new pair and table replace the old ones.
    setBuffer(m1(), {{0, 3}, {4, 0}});
    const Converted p = checked(saveAs(ctx().io, m1(), GenKind::Point, Window::Map, tc.path(), folder + "/roads.shp"));
    EXPECT_EQ(p.scan.features, 2);
    EXPECT_EQ(geometries(listing), QStringList({"POINT (0 3)", "POINT (4 0)"}));
    EXPECT_FALSE(tc.exists("PNTTEMP.gen"));
}

// A save as onto files that are symbolic links (each its own, to another folder) writes the files
// they lead to and leaves them links, the result naming them as chosen; a user's generate file of
// the scratch name beside the program keeps its bytes.
TEST_F(Rewrite, SaveAsOntoLinksWritesWhereTheyLead) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QString chosen = tc.root() + "/chosen", shared = tc.root() + "/shared";
    for (const QString& folder : {chosen, shared}) ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        QFile f(shared + "/old" + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        ASSERT_TRUE(QFile::link(shared + "/old" + ext, chosen + "/roads" + ext));
    }
    tc.writeFile("POLTEMP.gen", "the user's");
    setBuffer(m1(), squares({1, 2}));
    const Converted c = checked(saveAs(ctx().io, m1(), GenKind::Polygon, Window::Main, tc.path(), chosen + "/roads.shp"));
    EXPECT_EQ(c.shpPath, chosen + "/roads.shp");
    for (const char* ext : {".shp", ".shx", ".dbf"}) EXPECT_TRUE(QFileInfo(chosen + "/roads" + ext).isSymLink()) << ext;
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"roads.dbf", "roads.shp", "roads.shx"}));
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList({"old.dbf", "old.shp", "old.shx"}));
    EXPECT_EQ(shpwtest::featureCount(shpwtest::run("ogrinfo", {"-al", "-so", shared + "/old.shp"}).out), 2);
    EXPECT_EQ(tc.readFile("POLTEMP.gen"), "the user's");
}

TEST_F(Rewrite, SaveAsOfAnEmptyBufferGivesAnEmptyLayer) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    setBuffer(m1(), {});
    const Converted c = checked(saveAs(ctx().io, m1(), GenKind::Line, Window::Main, tc.path(), tc.root() + "/none.shp"));
    EXPECT_EQ(c.scan.features, 0);
}

TEST_F(Rewrite, SaveAsWithoutAFileNameWritesNothing) {
    setBuffer(m1(), squares({1}));
    for (const QString& chosen : {QString(), tc.root() + "/"}) {
        EXPECT_THROW(saveAs(ctx().io, m1(), GenKind::Polygon, Window::Main, tc.path(), chosen), vb::Error);
    }
    EXPECT_EQ(QDir(tc.root()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(tc.exists("POLTEMP.gen"));
}

// The whole rewrite: the table rows follow the features that the buffer keeps, whatever the order
// or repeats of the deleted numbers, and the names keep their CP932 text.
TEST_F(Rewrite, WholeRewriteKeepsTheRowsInStepWithTheFeatures) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const QString own = ownTheme("own", 5);
    struct Case {
        const char* what;
        std::vector<int> kept;  // squares in the buffer
        std::vector<int32_t> deleted;
        int32_t paste;
        QStringList names;
    };
    const QString null = QStringLiteral("(null)");
    const Case cases[] = {
        {"nothing deleted", {1, 2, 3, 4, 5}, {}, 0, kNames},
        {"rows 2 and 3", {1, 4, 5}, {2, 3}, 0, {"東京", "札幌", "福岡"}},
        {"any order, repeats, past the end", {1, 4, 5}, {3, 2, 3, 99}, 0, {"東京", "札幌", "福岡"}},
        {"two pasted", {1, 2, 3, 4, 5, 7, 8}, {}, 2, kNames + QStringList{null, null}},
        {"deleted and pasted", {2, 3, 4, 5, 6}, {1}, 1, {"大阪", "名古屋", "札幌", "福岡", null}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBuffer(m1(), squares(c.kept));
        const Converted done = whole(theme(own, 0), c.deleted, c.paste);
        EXPECT_EQ(done.scan.features, static_cast<int64_t>(c.kept.size()));
        EXPECT_EQ(fieldValues(listing, "name"), c.names);
        EXPECT_EQ(validity(done.shpPath, "KUIKI"), QStringList(static_cast<int>(c.kept.size()), "1"));
    }
}

// A vertex at (0, 0) is data like any other: the features after it stay in the rewritten theme.
TEST_F(Rewrite, AVertexAtTheOriginIsWrittenWithEveryFeatureAfterIt) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const QString own = ownTheme("own", 3);
    std::vector<XY> entries{{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}, kFeature};
    for (XY p : squares({2, 3})) entries.push_back(p);
    setBuffer(m1(), entries);
    const Converted c = whole(theme(own, 0));
    EXPECT_EQ(c.scan.features, 3);
    EXPECT_EQ(geometries(listing),
              QStringList({"POLYGON ((0 0,0 5,5 5,5 0,0 0))", squareWkt(2), squareWkt(3)}));
}

TEST_F(Rewrite, UnderEditTheWorkingTableIsCarriedOver) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const QString own = ownTheme("own", 5);
    setBuffer(m1(), squares({1, 2, 3, 4, 5}));
    whole(theme(own, 0));  // the edit starts: the working table is a copy of the own table
    ThemeRecord t = theme(sp("KUIKI.shp"), 1);
    // Each rewrite starts from the working table as the last one left it: the first feature goes
    // each time.
    setBuffer(m1(), squares({2, 3, 4, 5}));
    whole(t, {1});
    EXPECT_EQ(fieldValues(listing, "name"), QStringList({"大阪", "名古屋", "札幌", "福岡"}));
    setBuffer(m1(), squares({3, 4, 5}));
    whole(t, {1});
    EXPECT_EQ(fieldValues(listing, "name"), QStringList({"名古屋", "札幌", "福岡"}));
    // The theme's own files are untouched.
    EXPECT_EQ(fieldValues(run("ogrinfo", {"-al", own}).out, "name"), kNames);
}

TEST_F(Rewrite, ATableWithoutRowsStillGetsItsLayer) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QString own = dir_.filePath("empty.shp");
    CreateTabl(ctx().io, dir_.filePath("empty.dbf"), Columns::Plain);
    setBuffer(m1(), squares({1, 2}));
    // Both features pasted: two blank rows.
    whole(theme(own, 0), {1}, 2);
    EXPECT_EQ(fieldValues(listing, "ID"), QStringList({"(null)", "(null)"}));
    // Nothing pasted: rows are added up to the features.
    whole(theme(own, 0), {}, 0);
    EXPECT_EQ(fieldValues(listing, "ID"), QStringList({"1", "2"}));
}

TEST_F(Rewrite, AFirstRewriteWithoutTheOwnTableChangesNothing) {
    setBuffer(m1(), squares({1}));
    for (const QString& path : {dir_.filePath("missing.shp"), dir_.filePath("nodot")}) {
        EXPECT_THROW(whole(theme(path, 0)), vb::Error) << path.toStdString();
    }
    EXPECT_EQ(written(), QStringList());
}

// An own table with a field type that the engine does not know (FoxPro's integer): the rewrite is
// refused naming the user's table, not the temporary copy it would have read the rows from, and
// writes nothing.
TEST_F(Rewrite, AnOwnTableTheEngineCannotReadIsNamedAndNothingIsWritten) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const QString own = ownTheme("own", 2);
    QFile dbf(dir_.filePath("own.dbf"));
    ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
    ASSERT_TRUE(dbf.seek(32 + 11));  // the first field's type
    ASSERT_EQ(dbf.write("I", 1), 1);
    dbf.close();
    setBuffer(m1(), squares({1, 2}));
    WholeRewrite how;
    how.folder = sp({});
    how.kind = GenKind::Polygon;
    try {
        rewriteWhole(ctx().io, m1(), theme(own, 0), how);
        ADD_FAILURE() << "rewritten";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::DbUnrecognizedFormat);
        EXPECT_EQ(e.Description(), QStringLiteral("テーブル「own.dbf」の形式を認識できません：フィールド 1（name）の型が不明です（コード 73）"));
    }
    EXPECT_EQ(written(), QStringList());
}

TEST_F(Rewrite, AfterAnEditTheSourceTableComesBackPadded) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    const QString own = ownTheme("own", 3);
    const QString null = QStringLiteral("(null)");
    // A split: three features became five; the source table's three rows, then two more.
    setBuffer(m1(), squares({1, 2, 3, 4, 5}));
    checked(rewriteAfterEdit(ctx().io, m1(), theme(own, 1), GenKind::Polygon, sp({}), TableStep{}));
    QStringList names = fieldValues(listing, "name");
    EXPECT_EQ(names, QStringList({"東京", "大阪", "名古屋", null, null}));

    // Not under edit, the table beside FilePath serves; a later rewrite starts again from it.
    setBuffer(m1(), squares({1, 2, 3, 4}));
    checked(rewriteAfterEdit(ctx().io, m1(), theme(own, 0), GenKind::Polygon, sp({}), TableStep{}));
    EXPECT_EQ(fieldValues(listing, "name"), QStringList({"東京", "大阪", "名古屋", null}));

    // No source table: the converter's table.
    ThemeRecord t = theme(own, 1);
    t.OrgPath = dir_.filePath("gone.shp");
    QFile::remove(sp("KUIKI.dbf"));
    checked(rewriteAfterEdit(ctx().io, m1(), t, GenKind::Polygon, sp({}), TableStep{}));
    EXPECT_EQ(fieldValues(listing, "ID"), QStringList({"1", "2", "3", "4"}));

    // A source with more rows than features keeps them all.
    QFile::remove(sp("KUIKI.dbf"));
    setBuffer(m1(), squares({1, 2}));
    const Converted c = rewriteAfterEdit(ctx().io, m1(), theme(own, 1), GenKind::Polygon, sp({}), TableStep{});
    EXPECT_EQ(c.scan.features, 2);
    EXPECT_EQ(dbfRows(c.dbfPath), 3);

    // Rows deleted earlier in the edit stay gone: under edit the working copy's own table serves.
    setBuffer(m1(), squares({1, 2, 3}));
    whole(theme(own, 0));
    setBuffer(m1(), squares({2, 3}));
    whole(theme(own, 1), {1});
    setBuffer(m1(), squares({2, 3, 4}));  // a split gave one feature more
    checked(rewriteAfterEdit(ctx().io, m1(), theme(own, 1), GenKind::Polygon, sp({}), TableStep{}));
    EXPECT_EQ(fieldValues(listing, "name"), QStringList({"大阪", "名古屋", null}));
}

// The Natural Earth countries (multi-part, holed) through the buffer and the whole rewrite: GDAL
// lists the same features, attributes and coordinates as for the source.
TEST_F(Rewrite, CountriesRoundTripThroughTheWholeRewrite) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    const QString src = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp");
    readIntoBuffer(m1(), src, GenKind::Polygon);
    ThemeRecord t = theme(src, 0);
    t.WorkName = QStringLiteral("countries");
    const Converted c = whole(t);
    EXPECT_EQ(c.scan.features, 177);
    auto features = [](const QString& text) { return text.mid(text.indexOf(QStringLiteral("OGRFeature"))); };
    const QString want = features(run("ogrinfo", {"-al", src}).out);
    ASSERT_FALSE(want.isEmpty());
    EXPECT_TRUE(features(listing) == want) << "the rewritten countries differ from the source";
    EXPECT_EQ(geometries(listing), geometries(want));
}

// No feature is too large: 120 rings of 500 vertices in one polygon (60,000 vertices) go through a
// save as and a whole rewrite whole.
TEST_F(Rewrite, LargeFeaturesKeepEveryVertexAndPart) {
    std::vector<XY> big;
    for (int ring = 0; ring < 120; ++ring) {
        if (ring > 0) big.push_back(kPart);
        const double cx = 100.0 * ring, r = 40;
        for (int i = 0; i < 500; ++i) {
            const double a = -2 * 3.141592653589793 * (i % 499) / 499;
            big.push_back({cx + r * std::cos(a), 1000 + r * std::sin(a)});
        }
    }
    big.push_back(kFeature);
    for (XY p : square(1)) big.push_back(p);
    setBuffer(m1(), big);
    CreateTabl(ctx().io, dir_.filePath("own.dbf"), Columns::Plain);
    AddData(ctx().io, dir_.filePath("own.dbf"), 2);
    for (const QString& shp : {saveAs(ctx().io, m1(), GenKind::Polygon, Window::Main, tc.path(), tc.root() + "/big").shpPath,
                               whole(theme(dir_.filePath("own.shp"), 0)).shpPath}) {
        auto layer = gis::LayerData::open(shp, shp.chopped(4) + ".shx", shp.chopped(4) + ".dbf");
        ASSERT_EQ(layer->count(), 2) << shp.toStdString();
        EXPECT_EQ(layer->partCount(0), 120);
        int n = 0;
        for (int j = 0; j < layer->partCount(0); ++j) {
            int k = 0;
            const gis::Point* p = layer->partPoints(0, j, k);
            n += k;
            EXPECT_EQ(p[k - 1].X(), p[0].X());
        }
        EXPECT_EQ(n, 60000);
    }
}

TEST_F(Rewrite, ReliefPolygonsAtTheGivenPath) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo not installed";
    // Cells each followed by a FeatureMark, as the relief builders leave them: the last mark opens
    // no empty record.
    std::vector<XY> cells;
    for (int k : {1, 2, 3}) {
        for (XY p : square(k)) cells.push_back(p);
        cells.push_back(kFeature);
    }
    setBuffer(m1(), cells);
    m1().Elev_Fld_Flag = 1;
    const Converted c = drawNew(ctx(), GenKind::Polygon, sp({}), QStringLiteral("THREED"));
    checked(c);
    EXPECT_EQ(c.scan.features, 3);
    EXPECT_EQ(fieldValues(listing, "ID"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(dbfRows(c.dbfPath), 3);
    EXPECT_EQ(fieldValues(listing, "統計１"), QStringList(3, "(null)"));
    EXPECT_TRUE(tc.exists("SPTEMP/THREED.gen"));
    EXPECT_EQ(written(), QStringList({"THREED.dbf", "THREED.shp", "THREED.shx"}));
}

}  // namespace
