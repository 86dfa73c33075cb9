// View lookup, path names, the edit checks over every view and the vertex buffer's clear, copy and
// paste.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/names.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "support/qtprint.h"
#include "support/tempdir.h"

namespace {

TEST(ViewNo, LastMatchingTabWins) {
    VELMM1 m1;
    const QList<core::ViewTab> tabs{{"View01", "0"}, {"View02", "1"}, {"A", "0"}, {"A", "3"}};
    EXPECT_EQ(core::View_No(m1, tabs, "View02"), 2);
    EXPECT_EQ(core::View_No(m1, tabs, "view02"), 0);
    EXPECT_EQ(core::View_No(m1, tabs, "ＶＩＥＷ０２"), 0);
    EXPECT_EQ(core::View_No(m1, tabs, ""), 0);
    EXPECT_EQ(core::View_No(m1, tabs, "A"), 4);
    EXPECT_EQ(core::View_No(m1, {{"B", "x"}}, "B"), 1);  // a tag without a number reads as 0
}

TEST(ViewNo, ThemeMenuFollowsTheEditStateOfTheCurrentTheme) {
    VELMM1 m1;
    const QList<core::ViewTab> tabs{{"View01", "0"}, {"View02", "1"}};
    std::optional<bool> enabled;
    core::View_No(m1, tabs, "View02", &enabled);
    EXPECT_FALSE(enabled.has_value());  // no current theme: the menu keeps its state
    m1.CurTheme(2) = 3;
    for (auto [state, on] : {std::pair{1, true}, {2, false}, {0, false}}) {
        m1.ThemeTable(2, 2).EditState = int16_t(state);
        enabled.reset();
        EXPECT_EQ(core::View_No(m1, tabs, "View02", &enabled), 2);
        ASSERT_TRUE(enabled.has_value());
        EXPECT_EQ(*enabled, on) << state;
    }
}

TEST(PathNames, SplitOnSlash) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
        const char* base;
    } cases[] = {
        {"/map/road.shp", "road", "shp", "/map/road"},
        {"/map/road.v2.shp", "road", "shp", "/map/road.v2"},
        {"/map.v2/road", "road", "v2/road", "/map"},  // no extension: the whole name
        {"road.shp", "", "shp", "road"},
        {"/map/.shp", "", "shp", "/map/"},
        {"/map/road.", "road", "", "/map/road"},
        {"/map/道路.SHP", "道路", "SHP", "/map/道路"},
        {"/map/a\\b.shp", "a\\b", "shp", "/map/a\\b"},  // a backslash is an ordinary character
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(core::File_Name(path), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(core::File_Ext(path), QString::fromUtf8(c.ext)) << c.path;
        EXPECT_EQ(core::File_Base(path), QString::fromUtf8(c.base)) << c.path;
    }
}

struct EditChecks : ::testing::Test {
    ThemeRecord& theme(int slot, int view, const QString& file, int edit = 0) {
        ThemeRecord& r = m1.ThemeTable(slot, view);
        r.ThemeName = "t";
        r.FilePath = file;
        r.EditState = int16_t(edit);
        return r;
    }
    VELMM1 m1;
    vb::MemoryIo io;
};

TEST_F(EditChecks, SameFileInAnyView) {
    theme(0, 1, "/d/roads.shp");
    theme(1, 1, "/d/rivers.shp");
    m1.CurTheme(1) = 1;
    EXPECT_TRUE(core::Theme_Dup_Chk(m1, 1, io));
    theme(4, 7, "/d/roads.shp");  // a view beyond the third is examined too
    EXPECT_FALSE(core::Theme_Dup_Chk(m1, 1, io));
    m1.CurTheme(7) = 5;
    EXPECT_FALSE(core::Theme_Dup_Chk(m1, 7, io));
    m1.CurTheme(1) = 2;
    EXPECT_TRUE(core::Theme_Dup_Chk(m1, 1, io));
    // A theme named by its slot, current or not.
    EXPECT_FALSE(core::Theme_Dup_Chk(m1, 1, 0, io));
    EXPECT_TRUE(core::Theme_Dup_Chk(m1, 1, 1, io));
    m1.CurTheme(3) = 0;
    EXPECT_THROW(core::Theme_Dup_Chk(m1, 3, io), vb::Error);  // no current theme
}

// One file is one file however the themes reach it: through a linked folder, in another case, and
// by a theme under edit, whose own file is the one its edit goes back to.
TEST_F(EditChecks, OneFileReachedTwoWays) {
    vtest::TempDir dir;
    const QString data = dir.filePath("data"), link = dir.filePath("linked");
    ASSERT_TRUE(QDir().mkpath(data));
    for (const char* name : {"pnt.shp", "other.shp"}) {
        QFile f(data + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(data, link));
    vb::Io& disk = vb::Io::disk();
    theme(0, 1, data + "/pnt.shp");
    theme(0, 2, data + "/other.shp");
    m1.CurTheme(1) = 1;
    m1.CurTheme(2) = 1;
    EXPECT_TRUE(core::Theme_Dup_Chk(m1, 1, disk));
    for (const QString& path : {link + "/pnt.shp", link + "/PNT.SHP", data + "/../linked/./pnt.shp"}) {
        SCOPED_TRACE(path.toStdString());
        m1.ThemeTable(0, 2).FilePath = path;
        EXPECT_FALSE(core::Theme_Dup_Chk(m1, 1, disk));
        EXPECT_FALSE(core::Theme_Dup_Chk(m1, 2, disk));
    }
    // Under edit the theme reads its working copy, but its file is still the one shown in view 1.
    ThemeRecord& edited = theme(0, 2, dir.filePath("SPTEMP/pnt.shp"), 1);
    edited.OrgPath = link + "/pnt.shp";
    EXPECT_FALSE(core::Theme_Dup_Chk(m1, 2, disk));
    EXPECT_FALSE(core::Theme_Dup_Chk(m1, 1, disk));
    edited.OrgPath = link + "/other.shp";
    EXPECT_TRUE(core::Theme_Dup_Chk(m1, 2, disk));
}

TEST_F(EditChecks, EditsInAnyView) {
    theme(0, 1, "/d/a.shp");
    theme(0, 100, "/d/b.shp");
    m1.CurTheme(1) = 1;
    EXPECT_TRUE(core::Edit_None_Chk(m1));
    EXPECT_TRUE(core::Edit_Other_Chk(m1, 1));
    m1.ThemeTable(0, 1).EditState = 1;  // only the current theme is under edit
    EXPECT_FALSE(core::Edit_None_Chk(m1));
    EXPECT_TRUE(core::Edit_Other_Chk(m1, 1));
    m1.ThemeTable(0, 100).EditState = 2;  // table edit in view 100
    EXPECT_FALSE(core::Edit_Other_Chk(m1, 1));
    m1.ThemeTable(0, 1).EditState = 0;
    EXPECT_FALSE(core::Edit_None_Chk(m1));
    EXPECT_FALSE(core::Edit_Other_Chk(m1, 0));  // no active view: nothing skipped
}

struct Buffer : ::testing::Test {
    Buffer() {
        m1.VertexCapacity = 30;
        core::Buf_Clear(m1);
        m1.CurTheme(1) = 1;
        m1.ThemeTable(0, 1).ShapeKind = 2;
    }
    void fill(int n, double base) {
        for (int i = 0; i < n; ++i) {
            m1.VertexX(i) = base + i;
            m1.VertexY(i) = -(base + i);
        }
        m1.VertexCount = n;
    }
    VELMM1 m1;
};

TEST_F(Buffer, CopyThenPasteTwice) {
    fill(10, 100);
    m1.VertexX(9) = FeatureMarkX;
    m1.VertexY(9) = 0;
    core::Buf_Copy(m1, 1);
    EXPECT_EQ(m1.BackupCount, 10);
    EXPECT_EQ(m1.BackupKind, 2);
    core::Buf_Clear(m1);
    EXPECT_EQ(m1.VertexCount, 0);
    EXPECT_EQ(m1.VertexX(5), 0.0);
    fill(4, 1);
    core::Buf_Paste(m1);
    core::Buf_Paste(m1);
    EXPECT_EQ(m1.VertexCount, 24);
    EXPECT_EQ(m1.VertexX(3), 4);
    EXPECT_EQ(m1.VertexX(4), 100);
    EXPECT_EQ(m1.VertexX(13), FeatureMarkX);
    EXPECT_EQ(m1.VertexX(14), 100);
    EXPECT_EQ(m1.VertexY(23), 0);  // the mark's Y
    EXPECT_EQ(m1.VertexX(24), 0);
}

// Every entry of the buffer reads zero after each clear, whatever was written before (the whole
// buffer, or a few entries past the count), for a small capacity and one of several megabytes.
TEST(BufClear, EveryEntryReadsZeroAfterEachClear) {
    for (const int32_t capacity : {30, 400000}) {
        SCOPED_TRACE(capacity);
        VELMM1 m1;
        m1.VertexCapacity = capacity;
        for (const int32_t written : {capacity + 1, 7, capacity + 1}) {
            core::Buf_Clear(m1);
            ASSERT_EQ(m1.VertexCount, 0);
            ASSERT_EQ(m1.VertexX.UBound(), capacity);
            ASSERT_EQ(m1.VertexY.UBound(), capacity);
            for (int32_t i = 0; i <= capacity; ++i) ASSERT_TRUE(m1.VertexX(i) == 0 && m1.VertexY(i) == 0) << i;
            for (int32_t i = 0; i < written; ++i) core::Buf_Put(m1, i + 1, -i - 1);
            m1.VertexX(capacity) = 5;  // past the count
            m1.VertexCount = 3;
        }
    }
}

TEST_F(Buffer, EmptyCopyPastesNothing) {
    core::Buf_Copy(m1, 1);
    EXPECT_EQ(m1.BackupCount, 0);
    fill(3, 1);
    core::Buf_Paste(m1);
    EXPECT_EQ(m1.VertexCount, 3);
}

TEST_F(Buffer, PasteThatDoesNotFitWritesNothing) {
    fill(20, 1);
    core::Buf_Copy(m1, 1);
    core::Buf_Clear(m1);
    fill(11, 500);  // 11 + 20 entries need index 30: still fits
    core::Buf_Paste(m1);
    EXPECT_EQ(m1.VertexCount, 31);
    try {
        core::Buf_Paste(m1);
        FAIL() << "pasted beyond the capacity";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::SubscriptOutOfRange);
    }
    EXPECT_EQ(m1.VertexCount, 31);
    EXPECT_EQ(m1.VertexX(30), 20);
}

TEST_F(Buffer, CopyWithoutCurrentThemeKeepsTheKind) {
    fill(2, 1);
    m1.BackupKind = 1;
    m1.CurTheme(1) = 0;
    EXPECT_THROW(core::Buf_Copy(m1, 1), vb::Error);
    EXPECT_EQ(m1.BackupCount, 2);
    EXPECT_EQ(m1.BackupKind, 1);
}

}  // namespace

namespace {

TEST(SharedState, FixedArraysKeepTheirBoundsWhenErased) {
    VELMM1 m1;
    m1.ThemeCount(5) = 3;
    m1.ViewTable(5).ViewName = "View05";
    m1.ThemeTable(7, 5).ThemeName = "roads";
    m1.ThemeCount.Erase();
    m1.ViewTable.Erase();
    m1.ThemeTable.Erase();
    EXPECT_EQ(m1.ThemeCount(5), 0);
    EXPECT_EQ(m1.ThemeCount.UBound(), 100);
    EXPECT_EQ(m1.ViewTable(5).ViewName, "");
    EXPECT_EQ(m1.ThemeTable(7, 5).ThemeName, "");
    EXPECT_THROW(m1.ThemeCount.ReDim(0, 5), vb::Error);
    EXPECT_THROW(m1.ThemeCount(101), vb::Error);
    EXPECT_THROW(m1.ThemeTable(121, 0), vb::Error);
    EXPECT_THROW(m1.CurTheme(-1), vb::Error);
    // A dynamic array loses its elements.
    m1.JyoList.ReDim(0, 3);
    m1.JyoList.Erase();
    EXPECT_FALSE(m1.JyoList.allocated());
    EXPECT_THROW(m1.JyoList(0), vb::Error);
    // The class-break table is made on first use and reads zero.
    EXPECT_EQ(m1.ClassBreakTable(120, 100, 100).BreakValue, 0);
    m1.ClassBreakTable(3, 2, 1).BreakColor = 255;
    EXPECT_EQ(m1.ClassBreakTable(3, 2, 1).BreakColor, 255);
    EXPECT_THROW(m1.ClassBreakTable(0, 0, 101), vb::Error);
}

}  // namespace
