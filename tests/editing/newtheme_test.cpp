// New themes without a window: the offered names, the chosen file as a shapefile path, the record
// inserted at the top of a view's list (whole records moving down with their OrgPath, gradation and
// classes), the name that no other theme or working copy carries, the memo files, the memo dialog's
// entries against the table they go into, and the theme menu's paste and end-of-edit decisions.
#include <gtest/gtest.h>

#include <QFile>
#include <tuple>
#include <utility>

#include "core/names.h"
#include "core/velmm1.h"
#include "editing/newtheme.h"
#include "editing/subf16.h"
#include "editing/thememenu.h"
#include "platform/vb/error.h"
#include "support/context.h"

namespace {

class NewThemeModel : public vtest::ContextTest {
protected:
    VELMM1& m1() { return ctx().m1; }
    void put(const QString& relative, const QByteArray& bytes = "x") { tc.writeFile(relative, bytes); }
    ThemeRecord& theme(int slot, int v, const QString& name) {
        ThemeRecord& t = m1().ThemeTable(slot, v);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = "/data/" + name + ".shp";
        return t;
    }
};

TEST_F(NewThemeModel, OfferedNamesUseUpTheirNumber) {
    m1().NewThemeNo = 1;
    EXPECT_EQ(editing::OfferedThemeName(m1()), "THEME1");
    EXPECT_EQ(editing::OfferedThemeName(m1()), "THEME2");
    EXPECT_EQ(m1().NewThemeNo, 3);
}

TEST_F(NewThemeModel, ChosenFileBecomesAShapefilePath) {
    const struct {
        const char* chosen;
        const char* shp;
        const char* base;
    } cases[] = {
        {"/d/roads.shp", "/d/roads.shp", "roads"},
        {"/d/ROADS.SHP", "/d/ROADS.SHP", "ROADS"},
        {"/d/a.b.shp", "/d/a.b.shp", "a"},            // the base name ends at the first dot
        {"/d/roads.txt", "/d/roads.txt.shp", "roads"},  // the companions never replace "txt"
        {"/d/.shp", "/d/.shp", ""},                   // no name: the command creates nothing
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(editing::HasExtension(c.chosen)) << c.chosen;
        const QString shp = editing::NewThemeShapefile(c.chosen);
        EXPECT_EQ(shp, c.shp) << c.chosen;
        EXPECT_EQ(editing::NewThemeBaseName(shp), c.base) << c.chosen;
    }
    // A name without an extension (the offered name accepted as it stands) makes no theme; a dot in
    // a folder's name is none of the file's.
    for (const char* chosen : {"/d/THEME1", "/d.x/plain", "THEME1", ""}) EXPECT_FALSE(editing::HasExtension(chosen)) << chosen;
}

TEST_F(NewThemeModel, ExistingFilesOfTheNewThemeAreFound) {
    const QString shp = tc.file("out/n.shp");
    EXPECT_FALSE(editing::NewThemeFilesPresent(ctx().io, shp));
    put("out/n.shp", "");  // an empty file is not there, as File_Chk sees it
    EXPECT_FALSE(editing::NewThemeFilesPresent(ctx().io, shp));
    put("out/N.DBF");      // a table of that name would be replaced by the end of the edit
    EXPECT_TRUE(editing::NewThemeFilesPresent(ctx().io, shp));
}

TEST_F(NewThemeModel, InsertionMovesWholeRecordsDown) {
    const int16_t v = 2;
    m1().GlobalColors(EditColorIndex) = 255;
    m1().TmpsNo = 7;
    ThemeRecord& a = theme(0, v, "a");
    a.OrgPath = "/own/a.shp";
    a.EditState = 0;
    a.GradOn = 1;
    a.GradFile = "/g/a.GIN";
    m1().ClassBreakTable(0, v, 3).BreakValue = 42;
    theme(1, v, "b");
    m1().ThemeCount(v) = 2;
    m1().CurTheme(v) = 2;

    editing::NewThemeRequest request{"/out/THEME1.shp", "THEME1", 3, 1.0};
    ASSERT_EQ(editing::InsertNewTheme(ctx(), v, request), editing::NewThemeResult::Created);

    const ThemeRecord& t = m1().ThemeTable(0, v);
    EXPECT_EQ(t.ThemeName, "THEME1");
    EXPECT_EQ(t.WorkName, "THEME1");
    EXPECT_EQ(t.FilePath, "/out/THEME1.shp");
    EXPECT_EQ(t.OrgPath, "");
    EXPECT_EQ(t.ShapeKind, 2);
    EXPECT_EQ(t.SymColor, 255);
    EXPECT_EQ(t.SymSize, 0);
    EXPECT_EQ(t.Shown, 0);
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.SelLayer, "TMPS8");
    EXPECT_EQ(t.GradOn, 0);  // nothing of the old slot 0 stays with the new theme
    EXPECT_EQ(t.GradFile, "");
    EXPECT_EQ(t.MaxScale, 1.0);
    EXPECT_EQ(m1().ClassBreakTable(0, v, 3).BreakValue, 0);
    // The old themes one place lower, each with all of its own.
    EXPECT_EQ(m1().ThemeTable(1, v).ThemeName, "a");
    EXPECT_EQ(m1().ThemeTable(1, v).OrgPath, "/own/a.shp");
    EXPECT_EQ(m1().ThemeTable(1, v).GradFile, "/g/a.GIN");
    EXPECT_EQ(m1().ClassBreakTable(1, v, 3).BreakValue, 42);
    EXPECT_EQ(m1().ThemeTable(2, v).ThemeName, "b");
    EXPECT_EQ(m1().ThemeCount(v), 3);
    EXPECT_EQ(m1().CurTheme(v), 1);
    EXPECT_EQ(m1().TmpsNo, 8);
    EXPECT_EQ(m1().NewThemePath(v), "/out/THEME1.shp");
    EXPECT_EQ(m1().EditThemeName, "THEME1");

    // Kinds give their sizes; SINKI2's records have no scale limit.
    for (int16_t kind : {int16_t(1), int16_t(2)}) {
        ASSERT_EQ(editing::InsertNewTheme(ctx(), v, {"/out/k.shp", QStringLiteral("k%1").arg(kind), kind, 0}),
                  editing::NewThemeResult::Created);
        EXPECT_EQ(m1().ThemeTable(0, v).ShapeKind, kind - 1);
        EXPECT_EQ(m1().ThemeTable(0, v).SymSize, kind == 1 ? 5 : 1);
        EXPECT_EQ(m1().ThemeTable(0, v).MaxScale, 0);
    }
    EXPECT_EQ(m1().ThemeCount(v), 5);
}

TEST_F(NewThemeModel, AFullViewIsRefusedUntouched) {
    const int16_t v = 1;
    for (int s = 0; s < 121; ++s) theme(s, v, QStringLiteral("t%1").arg(s));
    m1().ThemeCount(v) = 121;
    m1().CurTheme(v) = 5;
    m1().TmpsNo = 3;
    EXPECT_EQ(editing::InsertNewTheme(ctx(), v, {"/out/n.shp", "n", 1, 1}), editing::NewThemeResult::ViewFull);
    EXPECT_EQ(m1().ThemeTable(0, v).ThemeName, "t0");
    EXPECT_EQ(m1().ThemeTable(120, v).ThemeName, "t120");
    EXPECT_EQ(m1().CurTheme(v), 5);
    EXPECT_EQ(m1().TmpsNo, 3);
    // The last free slot is the 121st: it is taken.
    m1().ThemeTable(120, v) = ThemeRecord{};
    EXPECT_EQ(editing::InsertNewTheme(ctx(), v, {"/out/n.shp", "n", 1, 1}), editing::NewThemeResult::Created);
    EXPECT_EQ(m1().ThemeTable(120, v).ThemeName, "t119");
    EXPECT_EQ(m1().ThemeCount(v), 121);
    EXPECT_EQ(editing::InsertNewTheme(ctx(), 0, {"/out/n.shp", "n", 1, 1}), editing::NewThemeResult::NoView);
    EXPECT_EQ(editing::InsertNewTheme(ctx(), 2, {"/out/n.shp", "n", 0, 1}), editing::NewThemeResult::BadKind);
}

TEST_F(NewThemeModel, NameIsFreeInTheViewAndInSptemp) {
    theme(0, 1, "roads");
    ThemeRecord& other = theme(0, 2, "Renamed");
    other.WorkName = "ROADS2";  // view 2 keeps its working copy as SPTEMP/ROADS2
    theme(1, 1, "memo");
    EXPECT_EQ(editing::NewThemeName(m1(), 1, "rivers"), "rivers");
    EXPECT_EQ(editing::NewThemeName(m1(), 1, "Roads"), "Roads3");
    EXPECT_EQ(editing::NewThemeName(m1(), 1, "MEMO"), "MEMO2");
    // Another view's working copy is in the same SPTEMP.
    EXPECT_EQ(editing::NewThemeName(m1(), 3, "roads"), "roads3");
    EXPECT_EQ(editing::NewThemeName(m1(), 3, "renamed"), "renamed");
}

TEST_F(NewThemeModel, StaleWorkingFilesOfTheNameGo) {
    // A theme of an earlier edit left its working copy; the new theme must not append to its table.
    for (const char* ext : {"shp", "shx", "dbf", "gen"}) put(QStringLiteral("SPTEMP/THEME1.%1").arg(ext));
    put("SPTEMP/other.dbf");
    ASSERT_EQ(editing::InsertNewTheme(ctx(), 1, {"/out/THEME1.shp", "THEME1", 1, 1}), editing::NewThemeResult::Created);
    for (const char* ext : {"shp", "shx", "dbf", "gen"})
        EXPECT_FALSE(tc.exists(QStringLiteral("SPTEMP/THEME1.%1").arg(ext))) << ext;
    EXPECT_TRUE(tc.exists("SPTEMP/other.dbf"));
    // A name that a theme keeps its working copy under is never emptied.
    put("SPTEMP/busy.dbf");
    theme(0, 3, "busy").EditState = 1;
    ASSERT_EQ(editing::InsertNewTheme(ctx(), 1, {"/out/busy.shp", "busy", 1, 1}), editing::NewThemeResult::Created);
    EXPECT_TRUE(tc.exists("SPTEMP/busy.dbf"));
}

TEST_F(NewThemeModel, MemoFiles) {
    const QString memo = tc.file("VLMEMO.shp");
    for (const char* ext : {"shp", "shx", "dbf"}) put(QStringLiteral("VLMEMO.%1").arg(ext));
    put("VLMEMO.gen");
    EXPECT_FALSE(editing::MemoFilesInUse(m1(), ctx().io, memo));
    ThemeRecord& t = theme(4, 7, "MEMO");
    t.FilePath = tc.file("vlmemo.SHP");
    EXPECT_TRUE(editing::MemoFilesInUse(m1(), ctx().io, memo));
    t.FilePath = tc.file("SPTEMP/MEMO.shp");
    t.OrgPath = memo;
    EXPECT_TRUE(editing::MemoFilesInUse(m1(), ctx().io, memo));
    t = ThemeRecord{};
    editing::DeleteMemoFiles(ctx().io, memo);
    for (const char* ext : {"shp", "shx", "dbf"}) EXPECT_FALSE(tc.exists(QStringLiteral("VLMEMO.%1").arg(ext)));
    EXPECT_TRUE(tc.exists("VLMEMO.gen"));
    editing::DeleteMemoFiles(ctx().io, memo);  // nothing there: nothing to do
}

TEST(MemoEntry, NumbersAndTexts) {
    const struct {
        const char* typed;
        int32_t value;
    } numbers[] = {{"12abc", 12}, {"", 0}, {"-7", -7}, {"2.5", 2}, {"3.5", 4}, {" 1 2 ", 12}, {"abc", 0},
                   {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const auto& n : numbers) {
        editing::MemoEntry e;
        e.numbers[1] = QString::fromUtf8(n.typed);
        const editing::MemoCheck c = editing::CheckMemoEntry(e);
        ASSERT_TRUE(c.values) << n.typed << ": " << c.problem.toStdString();
        EXPECT_EQ(c.values->num[1], n.value) << n.typed;
    }
    editing::MemoEntry e;
    e.text = {QStringLiteral("  前後に空白  "), QStringLiteral("ＡＢＣ①"), QString(64, QChar(u'漢'))};
    const editing::MemoCheck c = editing::CheckMemoEntry(e);
    ASSERT_TRUE(c.values) << c.problem.toStdString();
    EXPECT_EQ(c.values->text, e.text);  // as typed, 128 CP932 bytes fit
}

TEST(MemoEntry, WhatTheTableCannotHoldIsRefused) {
    const struct {
        int box;  // 0..2 text, 3..5 number
        QString typed;
        const char* problem;
    } cases[] = {
        {0, QString(129, u'a'), "ＭＥＭＯ１は半角128文字（全角64文字）までです"},
        {2, QString(65, u'漢'), "ＭＥＭＯ３は半角128文字（全角64文字）までです"},
        {1, QStringLiteral("絵文字😀"), "ＭＥＭＯ２に登録できない文字があります"},
        {3, QStringLiteral("2147483648"), "定数１は-2147483648から2147483647までの数値を入力して下さい"},
        {5, QStringLiteral("-1e12"), "定数３は-2147483648から2147483647までの数値を入力して下さい"},
    };
    for (const auto& c : cases) {
        editing::MemoEntry e;
        if (c.box < 3) e.text[size_t(c.box)] = c.typed;
        else e.numbers[size_t(c.box - 3)] = c.typed;
        const editing::MemoCheck check = editing::CheckMemoEntry(e);
        EXPECT_FALSE(check.values) << c.problem;
        EXPECT_EQ(check.problem, QString::fromUtf8(c.problem));
    }
}

TEST_F(NewThemeModel, EndOfEditAsksUnlessTheThemeIsNew) {
    ThemeRecord t;
    t.FilePath = tc.file("out/new.shp");
    EXPECT_TRUE(editing::EndsWithoutQuestion(t, ctx().io));
    put("out/new.shp");
    EXPECT_FALSE(editing::EndsWithoutQuestion(t, ctx().io));  // something is there: ask first
    // A theme of its own file whose working copy has gone still asks.
    t.FilePath = tc.file("SPTEMP/gone.shp");
    t.OrgPath = tc.file("out/new.shp");
    EXPECT_FALSE(editing::EndsWithoutQuestion(t, ctx().io));
}

TEST_F(NewThemeModel, PastedFeaturesKeepFeaturesOfTheirOwn) {
    const int16_t v = 1;
    ThemeRecord& t = theme(0, v, "lines");
    t.ShapeKind = 1;
    t.EditState = 1;
    m1().CurTheme(v) = 1;
    m1().VertexX.ReDim(0, 20);
    m1().VertexY.ReDim(0, 20);
    // The buffer: one line without a closing mark; the copy: two lines, the last mark taken back.
    const double buf[][2] = {{1, 1}, {2, 2}};
    for (int i = 0; i < 2; ++i) std::tie(m1().VertexX(i), m1().VertexY(i)) = std::pair(buf[i][0], buf[i][1]);
    m1().VertexCount = 2;
    const double copy[][2] = {{5, 5}, {6, 6}, {FeatureMarkX, 0}, {7, 7}, {8, 8}};
    m1().BackupX.ReDim(0, 5);
    m1().BackupY.ReDim(0, 5);
    for (int i = 0; i < 5; ++i) std::tie(m1().BackupX(i), m1().BackupY(i)) = std::pair(copy[i][0], copy[i][1]);
    m1().BackupCount = 5;
    m1().BackupKind = 1;

    m1().MapEditMode(v) = 0;
    EXPECT_FALSE(editing::CanPasteFeatures(m1(), v));
    m1().MapEditMode(v) = 2;
    EXPECT_TRUE(editing::CanPasteFeatures(m1(), v));
    m1().BackupKind = 2;
    EXPECT_FALSE(editing::CanPasteFeatures(m1(), v));
    m1().BackupKind = 1;
    t.EditState = 0;
    EXPECT_FALSE(editing::CanPasteFeatures(m1(), v));
    t.EditState = 1;

    editing::PasteFeatures(m1(), 1);
    const std::vector<double> want{1, 2, FeatureMarkX, 5, 6, FeatureMarkX, 7, 8, FeatureMarkX};
    ASSERT_EQ(m1().VertexCount, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m1().VertexX(i), want[size_t(i)]) << i;
    // A paste that does not fit writes nothing.
    m1().VertexX.ReDim(0, 10);
    m1().VertexY.ReDim(0, 10);
    m1().VertexCount = 6;
    EXPECT_THROW(editing::PasteFeatures(m1(), 1), vb::Error);
    EXPECT_EQ(m1().VertexCount, 6);
    EXPECT_EQ(m1().VertexX(6), 0);
    // Points carry no marks.
    m1().VertexCount = 0;
    m1().VertexX(0) = 0;
    m1().BackupCount = 2;
    editing::PasteFeatures(m1(), 0);
    EXPECT_EQ(m1().VertexCount, 2);
}

}  // namespace
