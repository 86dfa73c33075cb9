/*
 * Tests how CommonDialog splits its Filter string of description|patterns pairs into entries with
 * pattern lists, and how FilterIndex picks the entry that matchesSelectedFilter tests file names
 * against. Pattern lists split on ';' with blanks trimmed. matchesPattern applies '*' and '?'
 * wildcards without regard to case.
 */
#include <gtest/gtest.h>

#include "platform/dialogs/dialogs.h"

namespace {

using ui::CommonDialog;

// A description may hold parentheses, '.', '*' and non-ASCII text; only '|' separates fields.
// "*.shp; *.SHX ;*.dbf" gives three trimmed patterns.
TEST(CommonDialogFilter, ParsesPairsAndSemicolonLists) {
    CommonDialog d;
    d.Filter = QStringLiteral("All files(*.*)|*.*|設定 files (*.GIN)|*.GIN|Shapes|*.shp; *.SHX ;*.dbf");
    const auto f = d.filters();
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].first, QStringLiteral("All files(*.*)"));
    EXPECT_EQ(f[0].second, QStringList{QStringLiteral("*.*")});
    EXPECT_EQ(f[1].first, QStringLiteral("設定 files (*.GIN)"));
    EXPECT_EQ(f[1].second, QStringList{QStringLiteral("*.GIN")});
    EXPECT_EQ(f[2].second, (QStringList{QStringLiteral("*.shp"), QStringLiteral("*.SHX"), QStringLiteral("*.dbf")}));
}

TEST(CommonDialogFilter, EmptyAndIncompleteFilters) {
    CommonDialog d;
    // With no Filter, there are no entries and no patterns, and any name matches.
    EXPECT_TRUE(d.filters().isEmpty());
    EXPECT_TRUE(d.selectedPatterns().isEmpty());
    EXPECT_TRUE(d.matchesSelectedFilter(QStringLiteral("anything.xyz")));

    // A trailing description with no '|' after it is dropped. "Nothing|" instead keeps an entry
    // whose pattern list is empty.
    d.Filter = QStringLiteral("SHP files (*.SHP)|*.SHP|Dangling description");
    ASSERT_EQ(d.filters().size(), 1);  // a description without patterns is dropped
    d.Filter = QStringLiteral("Nothing|");
    ASSERT_EQ(d.filters().size(), 1);
    EXPECT_TRUE(d.filters()[0].second.isEmpty());
}

// FilterIndex counts from 1: here 1 is "All files" and 2 is the VPJ entry. 0 and 3, outside that
// range, both select the first entry.
TEST(CommonDialogFilter, SelectedEntryFollowsFilterIndex) {
    CommonDialog d;
    d.Filter = QStringLiteral("All files(*.*)|*.*|VPJ files (*.VPJ)|*.VPJ");
    struct Case {
        int index;
        const char* name;
        bool matches;
    } cases[] = {
        {2, "project.vpj", true},  {2, "PROJECT.VPJ", true}, {2, "Project.Vpj", true}, {2, "project.vpj.bak", false},
        {2, "shapes.shp", false},  {1, "shapes.shp", true},  {1, "README", true},      {0, "README", true},
        {3, "README", true},       // out of range: the first entry, as the dialog shows it
        {2, "/home/u/DATA.VPJ/x.shp", false},  // only the last path component counts
        {2, "/home/u/data/x.VPJ", true},
    };
    // The same dialog is reused, with only FilterIndex changing between cases.
    for (const auto& c : cases) {
        d.FilterIndex = c.index;
        EXPECT_EQ(d.matchesSelectedFilter(QString::fromUtf8(c.name)), c.matches) << c.index << " " << c.name;
    }
}

// '?' stands for exactly one character, so TEMP12 fails where TEMP1 passes. '[' and ']' are
// literal.
TEST(CommonDialogFilter, PatternMatching) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.SHP", "*.shp", true},
        {"a.shp", "*.SHP", true},
        {"a.ShP", "*.sHp", true},
        {"a.shpx", "*.shp", false},
        {"ashp", "*.shp", false},
        {"noext", "*.*", true},  // "*.*" lists every file, as "All files" promises
        {"noext", "*", true},
        {"TEMP1.shp", "TEMP?.shp", true},
        {"TEMP12.shp", "TEMP?.shp", false},
        {"a[1].shp", "a[1].shp", true},  // brackets and dots stand for themselves
        {"a1.shp", "a[1].shp", false},
        {"axshp", "a.shp", false},
        {"地図.SHP", "*.shp", true},
        {"地図.SHP", "地図.*", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::matchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " ~ " << c.pattern;
    }
    EXPECT_TRUE(ui::matchesAnyPattern(QStringLiteral("x.DBF"), {QStringLiteral("*.shp"), QStringLiteral("*.dbf")}));
    // An empty pattern list matches nothing, unlike an empty Filter, under which every name
    // matches.
    EXPECT_FALSE(ui::matchesAnyPattern(QStringLiteral("x.DBF"), {}));
}

}  // namespace
