// Graduated colours: equal-step breaks over a field's range (the range checked against GDAL's
// ogrinfo on a shapefile made by ogr2ogr), the count rules, the class colours, applying to the
// current theme (nothing written when refused) and the class-breaks renderer of the layer.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/themefiles.h"
#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/io.h"
#include "support/context.h"
#include "themes/gradation.h"
#include "themes_fixture.h"

using namespace themetest;

namespace {

// Red is the low byte and blue the high byte, for example rgb(1, 2, 3) = 1 + 512 + 196608 =
// 197121.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

themes::FieldRange range(double lo, double hi) {
    themes::FieldRange r;
    r.minimum = lo;
    r.maximum = hi;
    // values is set to 1 so that the range counts as having values; a default FieldRange (as at
    // the end of the next test) gives no breaks at all.
    r.values = 1;
    return r;
}

// The step is (hi - lo) / (count - 1), rounded to a whole number with halves going to the even
// neighbour, and break k is lo + k * step. In the -10.5 case the step is 10 and lo itself stays
// unrounded. For 0..3e9 the step is 1.5e9, and the third break, 3e9, exceeds 2147483647, so the
// list stops after two.
TEST(Gradation, EqualStepBreaks) {
    struct Case {
        double lo, hi;
        int count;
        QStringList breaks;
    };
    const Case cases[] = {
        {0, 100, 5, {"0", "25", "50", "75", "100"}},
        {0, 10, 4, {"0", "3", "6", "9"}},             // 10 / 3 rounds to 3
        {0, 1, 5, {"0", "0", "0", "0", "0"}},         // a step below one half is 0
        {0, 25, 11, {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20"}},  // 2.5 to the even 2
        {0, 25, 3, {"0", "12", "24"}},                // 12.5 to the even 12
        {0, 35, 3, {"0", "18", "36"}},                // 17.5 to the even 18
        {-10.5, 9.5, 3, {"-10.5", "-0.5", "9.5"}},
        {0, 3e9, 3, {"0", "1500000000"}},             // the third product leaves 32 bits: the list ends
        {-1e18, 1e18, 5, {}},                         // the step itself does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " / " + std::to_string(c.count));
        EXPECT_EQ(themes::equalStepBreaks(range(c.lo, c.hi), c.count), c.breaks);
    }
    EXPECT_TRUE(themes::equalStepBreaks(themes::FieldRange{}, 5).isEmpty());  // a field without values
}

TEST(Gradation, CountBoxRules) {
    // capClassCount only lowers text above 100 to "100". Smaller values, including negative ones,
    // are returned as typed, and " 1e3" is read as 1000.
    EXPECT_EQ(themes::capClassCount(QStringLiteral("150")), "100");
    EXPECT_EQ(themes::capClassCount(QStringLiteral("100")), "100");
    EXPECT_EQ(themes::capClassCount(QStringLiteral("99")), "99");
    EXPECT_EQ(themes::capClassCount(QStringLiteral("-5")), "-5");
    EXPECT_EQ(themes::capClassCount(QStringLiteral(" 1e3")), "100");

    struct Case {
        const char* text;
        int count;
        bool ok;
    };
    // expandCount rounds halves to even ("2.5" gives 2, "3.5" gives 4), and anything below 2 after
    // rounding is refused. A refused count still reads 2 and carries the fixed message.
    for (const Case& c : {Case{"5", 5, true}, Case{"2.5", 2, true}, Case{"3.5", 4, true}, Case{" 100", 100, true},
                          Case{"1", 2, false}, Case{"1.5", 2, true}, Case{"0", 2, false}, Case{"-4", 2, false},
                          Case{"abc", 2, false}}) {
        SCOPED_TRACE(c.text);
        const themes::ClassCount n = themes::expandCount(QLatin1String(c.text));
        EXPECT_EQ(n.ok(), c.ok);
        EXPECT_EQ(n.count, c.count);
        EXPECT_EQ(n.message, c.ok ? QString() : QStringLiteral("グラデーション階層は２以上必要です"));
    }
    EXPECT_EQ(themes::gridColumnWidths(2415), std::make_pair(432, 1563));
}

TEST(Gradation, ColourChannels) {
    themes::VELMCL cl;
    // 0x563412 packs red 0x56 in the low byte; the accessors must take each byte back out
    // unchanged.
    cl.setColor(rgb(0x56, 0x34, 0x12));
    EXPECT_EQ(cl.Red(), 0x56);
    EXPECT_EQ(cl.Green(), 0x34);
    EXPECT_EQ(cl.Blue(), 0x12);
    // All channels at 255 checks the top of the range, where a packed value close to the sign bit
    // could go wrong.
    cl.setColor(rgb(255, 255, 255));
    EXPECT_EQ(cl.Red(), 255);
    EXPECT_EQ(cl.Green(), 255);
    EXPECT_EQ(cl.Blue(), 255);
}

TEST(Gradation, ClassColoursStepByChannelAndStayInRange) {
    // Black to white in 100 classes: 255 / 100 rounds to 3; 255 is reached at class 85.
    std::vector<int32_t> up = themes::classColors(0, rgb(255, 255, 255), 100);
    ASSERT_EQ(up.size(), 101u);
    EXPECT_EQ(up[0], 0);
    EXPECT_EQ(up[1], rgb(3, 3, 3));
    EXPECT_EQ(up[84], rgb(252, 252, 252));
    EXPECT_EQ(up[85], rgb(255, 255, 255));
    EXPECT_EQ(up[99], rgb(255, 255, 255));
    EXPECT_EQ(up[100], rgb(255, 255, 255));  // the class after the last break: the bottom colour
    // White to black: the channels stop at 0.
    std::vector<int32_t> down = themes::classColors(rgb(255, 255, 255), 0, 100);
    // Falling channels move by -3 and stop at 0 from class 85 on.
    EXPECT_EQ(down[1], rgb(252, 252, 252));
    EXPECT_EQ(down[85], 0);
    EXPECT_EQ(down[99], 0);
    // Channels apart: red falls, blue rises, green stays.
    std::vector<int32_t> mix = themes::classColors(rgb(200, 10, 0), rgb(0, 10, 200), 4);
    // (0 - 200) / 4 = -50 for red and +50 for blue; green moves by 0 and stays at 10.
    EXPECT_EQ(mix, (std::vector<int32_t>{rgb(200, 10, 0), rgb(150, 10, 50), rgb(100, 10, 100), rgb(50, 10, 150),
                                         rgb(0, 10, 200)}));
}

// ---- applying ---------------------------------------------------------------------------------------

class GradationApply : public vtest::ContextTest {
protected:
    void SetUp() override {
        // Three themes are set up in table 1, and their gradation fields are cleared so that any
        // later non-zero value can only come from Grad_Apply.
        setThemes(m1(), 1, QStringLiteral("ABC"));
        for (int s = 0; s < 3; ++s) {
            ThemeRecord& r = m1().ThemeTable(s, 1);
            r.GradOn = 0;
            r.GradField.clear();
            r.GradCount = 0;
        }
        // CurTheme counts from 1, so 2 selects slot 1, the slot the checks below read; 0 selects
        // none.
        m1().CurTheme(1) = 2;
        // A copy of the theme taken before applying, so the tests can show which fields applying
        // leaves alone.
        before_ = m1().ThemeTable(1, 1);
    }
    VELMM1& m1() { return ctx().m1; }
    // The typed count and the break rows are passed separately, so tests can make them disagree.
    themes::GradationInput input(const char* count, QStringList breaks) {
        themes::GradationInput in;
        in.field = QStringLiteral("標高");
        in.topColor = rgb(255, 0, 0);
        in.bottomColor = rgb(0, 0, 255);
        in.countText = QLatin1String(count);
        in.ginPath = QStringLiteral("/gin/h.GIN");
        in.breaks = std::move(breaks);
        return in;
    }
    ThemeRecord before_;
};

TEST_F(GradationApply, WritesTheThemeAndItsClasses) {
    const themes::ApplyOutcome out =
        themes::Grad_Apply(m1(), 1, input("4", {"0", "10", "20.5", "abc"}));
    ASSERT_EQ(out.result, themes::ApplyResult::Applied);
    const ThemeRecord& r = m1().ThemeTable(1, 1);
    EXPECT_EQ(r.GradOn, 1);
    EXPECT_EQ(r.GradField, QStringLiteral("標高"));
    EXPECT_EQ(r.GradCount, 4);
    EXPECT_EQ(r.GradFile, "/gin/h.GIN");
    EXPECT_EQ(r.TopColor, rgb(255, 0, 0));
    EXPECT_EQ(r.BottomColor, rgb(0, 0, 255));
    EXPECT_EQ(r.UniqueOn, before_.UniqueOn);

    const double values[] = {0, 10, 20.5, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m1().ClassBreakTable(1, 1, k).BreakValue, values[k]);
        // The step is round(-255 / 4) = -64 for red and +64 for blue, so class k is (255 - 64k, 0,
        // 64k).
        EXPECT_EQ(m1().ClassBreakTable(1, 1, k).BreakColor, rgb(255 - 64 * k, 0, 64 * k)) << k;
        EXPECT_EQ(out.ramp.breakValues[k], values[k]);
    }
    // At k = 4 the computed values would be red -1 and blue 256; they are held at 0 and 255, which
    // is exactly the bottom colour.
    EXPECT_EQ(m1().ClassBreakTable(1, 1, 4).BreakColor, rgb(0, 0, 255));
    EXPECT_EQ(out.ramp.count, 4);
    // The ramp holds count + 1 break values: one slot beyond the last break.
    EXPECT_EQ(out.ramp.breakValues.size(), 5u);
    EXPECT_EQ(out.ramp.field, QStringLiteral("標高"));
    // The other themes' slots are untouched.
    EXPECT_EQ(m1().ClassBreakTable(0, 1, 1).BreakValue, 0);
    EXPECT_EQ(m1().ThemeTable(0, 1).GradOn, 0);
}

// A single break (a break file of one item) gives two classes: the one below it in the top colour,
// the one from it on in the bottom colour.
TEST_F(GradationApply, OneBreakGivesTwoClasses) {
    const themes::ApplyOutcome out = themes::Grad_Apply(m1(), 1, input("1", {"50"}));
    ASSERT_EQ(out.result, themes::ApplyResult::Applied);
    const ThemeRecord& r = m1().ThemeTable(1, 1);
    EXPECT_EQ(r.GradOn, 1);
    EXPECT_EQ(r.GradCount, 1);
    EXPECT_EQ(m1().ClassBreakTable(1, 1, 0).BreakValue, 50);
    EXPECT_EQ(m1().ClassBreakTable(1, 1, 0).BreakColor, rgb(255, 0, 0));
    EXPECT_EQ(m1().ClassBreakTable(1, 1, 1).BreakColor, rgb(0, 0, 255));
    EXPECT_EQ(out.ramp.count, 1);
    // The single break is followed by the extra slot, which holds 0.
    EXPECT_EQ(out.ramp.breakValues, (std::vector<double>{50, 0}));
}

TEST_F(GradationApply, TheClassColoursAreTheRenderersColours) {
    // Also for a count typed with a fraction: the renderer gets the rounded count, and so does the
    // colour step.
    for (const char* count : {"4", "4.4", "3.6"}) {
        SCOPED_TRACE(count);
        const themes::ApplyOutcome out = themes::Grad_Apply(m1(), 1, input(count, {"0", "10", "20", "30"}));
        ASSERT_EQ(out.result, themes::ApplyResult::Applied);
        gis::ClassBreaksRenderer r;
        // The renderer is built from the outcome alone, so the stored colours and the renderer's
        // colours are computed independently and must match for every k from 0 to 4.
        r.setBreakCount(out.ramp.count);
        r.RampColors(static_cast<gis::ColorRef>(out.ramp.topColor), static_cast<gis::ColorRef>(out.ramp.bottomColor));
        for (int k = 0; k <= 4; ++k)
            EXPECT_EQ(static_cast<gis::ColorRef>(m1().ClassBreakTable(1, 1, k).BreakColor), r.Symbol(k).Color()) << k;
    }
}

TEST_F(GradationApply, ARefusedGradationWritesNothing) {
    struct Case {
        const char* count;
        int rows;
        themes::ApplyResult result;
    };
    const Case cases[] = {
        {"0", 0, themes::ApplyResult::Nothing},  {"0", 3, themes::ApplyResult::Nothing},
        {"-3", 3, themes::ApplyResult::BadCount}, {"0.5", 1, themes::ApplyResult::BadCount},
        {"0.4", 1, themes::ApplyResult::BadCount}, {"101", 101, themes::ApplyResult::BadCount},
        {"3", 5, themes::ApplyResult::RowsMismatch}, {"5", 3, themes::ApplyResult::RowsMismatch},
        {"3", 4, themes::ApplyResult::RowsMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " with " + std::to_string(c.rows) + " rows");
        QStringList breaks;
        for (int i = 0; i < c.rows; ++i) breaks << QString::number(i * 10);
        const themes::ApplyOutcome out = themes::Grad_Apply(m1(), 1, input(c.count, breaks));
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.message.isEmpty(), c.result == themes::ApplyResult::Nothing);
        const ThemeRecord& r = m1().ThemeTable(1, 1);
        // Whatever the refusal, the theme's gradation fields, its colours and class slot 1 keep
        // their earlier values.
        EXPECT_EQ(r.GradOn, 0);
        EXPECT_EQ(r.GradCount, 0);
        EXPECT_TRUE(r.GradField.isEmpty());
        EXPECT_EQ(r.TopColor, before_.TopColor);
        EXPECT_EQ(m1().ClassBreakTable(1, 1, 1).BreakValue, 0);
    }
    // With no current theme, even a valid input gives Nothing.
    m1().CurTheme(1) = 0;
    EXPECT_EQ(themes::Grad_Apply(m1(), 1, input("2", {"1", "2"})).result, themes::ApplyResult::Nothing);
}

// ---- the renderer ------------------------------------------------------------------------------------

class ClassRenderer : public vtest::ContextTest {
protected:
    // Each layer works on its own copy of a template table and is added to layers before it is
    // returned.
    std::shared_ptr<gis::MapLayer> layer(const char* templ, const QString& name) {
        auto l = std::make_shared<gis::MapLayer>();
        l->setFile(copyTemplate(tc.path(), QLatin1String(templ), templ));
        l->setName(name);
        layers.Add(l);
        return l;
    }
    themes::GradationRamp ramp() {
        themes::GradationRamp r;
        r.field = QStringLiteral("VAL");
        r.count = 3;
        // There are four values for three breaks; only the first three become breaks, so 99 never
        // appears in the renderer.
        r.breakValues = {10, 20, 30, 99};
        r.topColor = 0;
        r.bottomColor = rgb(255, 255, 255);
        return r;
    }
    gis::Layers layers;
};

TEST_F(ClassRenderer, ThePolygonLayerGetsItsClasses) {
    auto poly = layer("TEMPPOL", QStringLiteral("parcels"));
    ThemeRecord rec;
    rec.ThemeName = QStringLiteral("parcels");
    rec.ShapeKind = 2;
    // ShapeKind 2 gives fill symbols. With the outline box cleared, the three breaks give four
    // symbols without outlines, coloured from black (class 0) to white (class 3).
    themes::Class_black(*poly, rec, false, ramp());
    auto r = poly->Renderer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SymbolType(), gis::FillSymbol);
    EXPECT_EQ(r->Field(), "VAL");
    ASSERT_EQ(r->BreakCount(), 3);
    EXPECT_EQ(r->Break(0), 10);
    EXPECT_EQ(r->Break(2), 30);
    for (int k = 0; k <= 3; ++k) EXPECT_FALSE(r->Symbol(k).Outline()) << k;
    EXPECT_EQ(r->Symbol(0).Color(), 0u);
    EXPECT_EQ(r->Symbol(3).Color(), static_cast<gis::ColorRef>(rgb(255, 255, 255)));

    // With the outline box ticked the classes keep their outline.
    themes::Class_black(*poly, rec, true, ramp());
    // The renderer is fetched again because Class_black gives the layer a new renderer state.
    r = poly->Renderer();
    for (int k = 0; k <= 3; ++k) EXPECT_TRUE(r->Symbol(k).Outline()) << k;
}

TEST_F(ClassRenderer, APointLayerKeepsItsOutline) {
    auto points = layer("TEMPPNT", QStringLiteral("wells"));
    ThemeRecord rec;
    rec.ThemeName = QStringLiteral("wells");
    rec.ShapeKind = 0;
    // ShapeKind 0 gives point symbols, and these keep their outline even when the box is cleared.
    themes::Class_black(*points, rec, false, ramp());
    auto r = points->Renderer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SymbolType(), gis::PointSymbol);
    EXPECT_TRUE(r->Symbol(1).Outline());
}

// ---- the range of a real table, against GDAL -----------------------------------------------------------

QString tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A tool gets up to 60 s. A timeout, a crash or a non-zero exit adds a non-fatal failure and
    // returns empty output, which then also fails the two-value check in gdalRange.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

class RangeAgainstGdal : public vtest::ContextTest {
protected:
    void SetUp() override {
        // Without the GDAL tools the fixture is skipped rather than failed.
        if (tool("ogr2ogr").isEmpty() || tool("ogrinfo").isEmpty()) GTEST_SKIP() << "GDAL tools not installed";
        // Random points with a real field (Japanese name), an integer, a text and a sparse real.
        QRandomGenerator rng(4711);
        QByteArray csv = "id,WKT,標高,POP,NAME,AREA\n";
        for (int i = 1; i <= 800; ++i) {
            // bounded(2000000001) gives 0..2000000000; minus 1e9 and divided by 1000, this is
            // -1000000 to 1000000 with three decimals.
            const double h = (static_cast<double>(rng.bounded(2000000001u)) - 1000000000.0) / 1000.0;
            const int pop = static_cast<int>(rng.bounded(200000)) - 50000;
            // Only every seventh row has AREA; the rest are left empty. Dividing by 16 keeps
            // four-decimal values exact in binary, so both sides can be compared with EXPECT_EQ.
            const QByteArray area = i % 7 == 0 ? QByteArray::number(rng.bounded(1000000) / 16.0, 'f', 4) : QByteArray();
            csv += QByteArray::number(i) + ",\"POINT(" + QByteArray::number(i) + " " + QByteArray::number(i % 37) +
                   ")\"," + QByteArray::number(h, 'f', 3) + "," + QByteArray::number(pop) + ",名" +
                   QByteArray::number(i) + "," + area + "\n";
        }
        writeFile(dir_.filePath(QStringLiteral("pts.csv")), csv);
        // The .csvt file fixes the column types, so ogr2ogr writes integer and real fields rather
        // than text.
        writeFile(dir_.filePath(QStringLiteral("pts.csvt")), "Integer,String,Real,Integer,String,Real\n");
        shp_ = dir_.filePath(QStringLiteral("地点.shp"));
        // ENCODING=CP932 stores the Japanese field name and texts in CP932. The WKT column becomes
        // the geometry and is dropped from the table, and -nln names the layer 地点, the name used
        // in the SQL below.
        run(tool("ogr2ogr"), {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp_, dir_.filePath("pts.csv"), "-oo",
                              "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO", "-nln", "地点"});
    }

    // MIN and MAX of a field as ogrinfo's SQL gives them.
    std::pair<double, double> gdalRange(const QString& field) {
        // The field is quoted because 標高 is not a plain identifier.
        const QString sql = QStringLiteral("SELECT MIN(\"%1\") AS lo, MAX(\"%1\") AS hi FROM \"地点\"").arg(field);
        const QString out = QString::fromUtf8(run(tool("ogrinfo"), {"-ro", "-q", "-sql", sql, shp_}));
        // This matches ogrinfo lines of the form "  lo (Real) = -999.5" and captures the name and
        // the value.
        static const QRegularExpression line(QStringLiteral(R"(^\s+(lo|hi) \(\w+\) = (\S+))"),
                                             QRegularExpression::MultilineOption);
        std::map<QString, double> v;
        for (auto it = line.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            v[m.captured(1)] = m.captured(2).toDouble();
        }
        // std::map reads a missing key as 0, so this check makes sure both values were actually
        // found.
        EXPECT_EQ(v.size(), 2u) << out.toStdString();
        return {v[QStringLiteral("lo")], v[QStringLiteral("hi")]};
    }

    QTemporaryDir dir_;
    QString shp_;
};

TEST_F(RangeAgainstGdal, MinimumAndMaximumOfEachNumericField) {
    for (const QString& field :
         {QStringLiteral("標高"), QStringLiteral("POP"), QStringLiteral("AREA"), QStringLiteral("id")}) {
        SCOPED_TRACE(field.toStdString());
        // The name is passed in lower case, so the test relies on field names being matched
        // regardless of case.
        const themes::FieldRange ours = themes::fieldRange(vb::Io::disk(), shp_, field.toLower());
        const auto [lo, hi] = gdalRange(field);
        EXPECT_EQ(ours.minimum, lo);
        EXPECT_EQ(ours.maximum, hi);
        // Rows 7, 14, …, 798 carry AREA: 800 / 7 = 114 values; empty cells are not counted.
        EXPECT_EQ(ours.values, field == QStringLiteral("AREA") ? 800 / 7 : 800);
    }
    // The breaks of the panel follow from that range.
    const auto [lo, hi] = gdalRange(QStringLiteral("POP"));
    const QStringList breaks = themes::Grid_DataSet(vb::Io::disk(), shp_, QStringLiteral("POP"), 5);
    ASSERT_EQ(breaks.size(), 5);
    EXPECT_EQ(breaks.first().toDouble(), lo);
    // The first break is lo itself. Each of the four whole-number steps is off by at most 0.5, so
    // the last break can miss hi by up to 2.
    EXPECT_NEAR(breaks.last().toDouble(), hi, 2);  // the step is a whole number
}

TEST_F(RangeAgainstGdal, TheTableListsItsNumericFieldsForTheFieldList) {
    // The numeric fields are listed in table order, and the text field NAME is left out.
    EXPECT_EQ(themes::gradationFields(vb::Io::disk(), core::tableBeside(shp_)),
              QStringList({"id", QStringLiteral("標高"), "POP", "AREA"}));
    // A field the table lacks: the first field (id) is classified.
    const themes::FieldRange first = themes::fieldRange(vb::Io::disk(), shp_, QStringLiteral("nosuch"));
    EXPECT_EQ(first.minimum, 1);
    EXPECT_EQ(first.maximum, 800);
    // A text field counts by the leading number of its text: 名1 has none, so every value reads 0.
    const themes::FieldRange text = themes::fieldRange(vb::Io::disk(), shp_, QStringLiteral("NAME"));
    EXPECT_EQ(text.minimum, 0);
    EXPECT_EQ(text.maximum, 0);
}

TEST(Gradation, AMissingTableRaisesTheEngineError) {
    // A shapefile with no table beside it raises vb::Error instead of returning an empty range.
    EXPECT_THROW(themes::fieldRange(vb::Io::disk(), QStringLiteral("/nonexistent/roads.shp"), QStringLiteral("X")),
                 vb::Error);
}

}  // namespace
