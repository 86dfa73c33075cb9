// The extent of a theme's selection, read from a shapefile that GDAL's ogr2ogr writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/velmm1.h"
#include "selection/selextent.h"
#include "support/ogrshape.h"

namespace {

class SelExtentTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) GTEST_SKIP() << "ogr2ogr is not installed";
        // Three lines and a record without geometry.
        ASSERT_TRUE(vtest::ogrShapefile(
            dir.filePath("LINES.shp"),
            "WKT,NAME\n\"LINESTRING(0 0,10 5)\",a\n\"LINESTRING(-3 7,4 20)\",b\n,c\n\"LINESTRING(50 -8,60 2)\",d\n",
            {"-nlt", "LINESTRING"}));
        ThemeRecord& t = m1.ThemeTable(0, 3);
        t.FilePath = dir.filePath("lines.SHP");  // found whatever the case
        t.ShapeKind = 1;
        m1.CurTheme(3) = 1;
    }
    selection::Bounds extentOf(const QString& flags) {
        m1.ThemeTable(0, 3).SelFlags = flags;
        return selection::Sel_Extent(m1, 3, dir.path());
    }
    QTemporaryDir dir;
    VELMM1 m1;
};

TEST_F(SelExtentTest, UnionOfTheSelectedBoxes) {
    struct Case {
        const char* flags;
        double minX, minY, maxX, maxY;
        bool selected;
    } cases[] = {
        {"1000", 0, 0, 10, 5, true},
        {"1100", -3, 0, 10, 20, true},
        {"1101", -3, -8, 60, 20, true},
        {"0010", 999999999, 999999999, -999999999, -999999999, true},  // only the empty record
        {"00001", 999999999, 999999999, -999999999, -999999999, true},  // past the records
        {"0000", 999999999, 999999999, -999999999, -999999999, false},  // nothing flagged
        {"", 0, 0, 0, 0, false},                                        // no selection at all
    };
    for (const Case& c : cases) {
        const selection::Bounds b = extentOf(QString::fromLatin1(c.flags));
        EXPECT_EQ(b.minX, c.minX) << c.flags;
        EXPECT_EQ(b.minY, c.minY) << c.flags;
        EXPECT_EQ(b.maxX, c.maxX) << c.flags;
        EXPECT_EQ(b.maxY, c.maxY) << c.flags;
        EXPECT_EQ(selection::HasSelection(m1, 3), c.selected) << c.flags;
    }
}

TEST_F(SelExtentTest, FailsWithoutACurrentThemeOrItsFile) {
    m1.ThemeTable(0, 3).SelFlags = "1";
    m1.CurTheme(3) = 0;
    EXPECT_THROW(selection::Sel_Extent(m1, 3, dir.path()), vb::Error);
    EXPECT_THROW(selection::HasSelection(m1, 3), vb::Error);
    m1.CurTheme(3) = 1;
    m1.ThemeTable(0, 3).FilePath = dir.filePath("missing.shp");
    EXPECT_THROW(selection::Sel_Extent(m1, 3, dir.path()), vb::Error);
}

// Under shape edit the features are in the working copy, which is all that a theme created new
// has until its edit ends.
TEST_F(SelExtentTest, AThemeUnderEditIsMeasuredInItsWorkingCopy) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("SPTEMP"));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("LINES") + ext), dir.filePath(QStringLiteral("SPTEMP/work") + ext)));
    ThemeRecord& t = m1.ThemeTable(0, 3);
    t.WorkName = "work";
    t.EditState = 1;  // FilePath names where the theme is saved when its edit ends
    const selection::Bounds b = extentOf("0100");
    EXPECT_EQ(b.minX, -3);
    EXPECT_EQ(b.maxY, 20);
}

}  // namespace
