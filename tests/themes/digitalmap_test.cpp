// Digital-map default styles: the kind code after the first "_" of a theme's name picks its new
// name and symbol.
#include <gtest/gtest.h>

#include "core/velmm1.h"
#include "support/errors.h"
#include "themes/digitalmap.h"

namespace {

constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

TEST(DigitalMap, NamesAndSymbolsByKindCode) {
    struct Case {
        const char16_t* before;
        const char16_t* after;
        int32_t fill, outline;
        int16_t size, style;
    };
    const Case cases[] = {
        {u"DGM01_01", u"道路線01", rgb(150, 150, 150), rgb(150, 150, 150), 2, 0},
        {u"DGM03_05", u"市区町村03", rgb(240, 240, 220), rgb(50, 50, 50), 1, 1},
        {u"DGM12_23", u"鉄道D12", rgb(255, 255, 255), rgb(255, 255, 255), 1, 2},
        {u"DGM07_11", u"公共建物07", rgb(180, 10, 10), rgb(180, 0, 0), 1, 9},
        {u"DGM01_22", u"直轄河川区域01", rgb(100, 150, 250), rgb(0, 0, 200), 1, 0},
        // a code outside the table: the empty kind name, so the view's digits alone
        {u"DGM01_052", u"01", 0, 0, 0, 0},
        // no "_": code 0, the default row
        {u"roads", u"ds", 0, 0, 0, 0},
        // a name of an earlier load
        {u"市区町村01", u"村0", 0, 0, 0, 0},
        // a name that would be empty keeps the old one
        {u"ab", u"ab", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.before).toStdString());
        VELMM1 m1;
        m1.ThemeTable(0, 1).ThemeName = QString::fromUtf16(c.before);
        m1.ThemeTable(0, 1).SymColor = 77;
        m1.ThemeTable(0, 1).FilePath = QStringLiteral("/x.shp");
        m1.ThemeCount(1) = 1;
        themes::SMLOAD_SHP_CHG(m1, 1, 0);
        const ThemeRecord& r = m1.ThemeTable(0, 1);
        EXPECT_EQ(r.ThemeName, QString::fromUtf16(c.after));
        EXPECT_EQ(r.SymColor, c.fill);
        EXPECT_EQ(r.OutColor, c.outline);
        EXPECT_EQ(r.SymSize, c.size);
        EXPECT_EQ(r.SymStyle, c.style);
        EXPECT_EQ(r.FilePath, "/x.shp");
    }
}

TEST(DigitalMap, ACodeBeyondSixteenBitsChangesNothing) {
    VELMM1 m1;
    m1.ThemeTable(0, 1).ThemeName = QStringLiteral("DGM01_99999");
    m1.ThemeTable(0, 1).SymColor = 77;
    m1.ThemeCount(1) = 1;
    EXPECT_EQ(testsupport::errorOf([&] { themes::SMLOAD_SHP_CHG(m1, 1, 0); }), vb::err::Overflow);
    EXPECT_EQ(m1.ThemeTable(0, 1).ThemeName, "DGM01_99999");
    EXPECT_EQ(m1.ThemeTable(0, 1).SymColor, 77);
}

TEST(DigitalMap, TwoLayersOfOneKindKeepDistinctNames) {
    VELMM1 m1;
    m1.ThemeTable(0, 1).ThemeName = QStringLiteral("DGM01_01");
    m1.ThemeTable(1, 1).ThemeName = QStringLiteral("DGM01_01");
    m1.ThemeCount(1) = 2;
    themes::SMLOAD_SHP_CHG(m1, 1, 0);
    themes::SMLOAD_SHP_CHG(m1, 1, 1);
    EXPECT_EQ(m1.ThemeTable(0, 1).ThemeName, QStringLiteral("道路線01"));
    EXPECT_EQ(m1.ThemeTable(1, 1).ThemeName, QStringLiteral("道路線012"));
}

}  // namespace
