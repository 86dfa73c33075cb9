// The search's walk and what it leaves in the shared state: the modes, the result line, the theme a
// search writes to, and a refused search that changes nothing.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "attributes/search.h"
#include "core/velmm1.h"
#include "tables.h"

using namespace attributes;

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // 120 records: KIND = r % 20, NAME "東京" for r divisible by 7, else "大阪".
        QList<QVariantList> rows;
        for (int r = 1; r <= 120; ++r)
            rows << QVariantList{r % 20, r % 7 == 0 ? QStringLiteral("東京") : QStringLiteral("大阪")};
        rs = attrtest::makeTable(dir, "DBTEMP2", {{"KIND", dbf::dbLong, 0}, {"NAME", dbf::dbText, 20}}, rows);
        // View 1 holds two themes; the search dialog was opened for the first.
        m1->ThemeTable(0, 1).ThemeName = "roads";
        m1->ThemeTable(0, 1).FilePath = "/data/roads.shp";
        m1->ThemeTable(1, 1).ThemeName = "rivers";
        m1->ThemeTable(1, 1).FilePath = "/data/rivers.shp";
        m1->ThemeCount(1) = 2;
        m1->CurTheme(1) = 1;
    }

    static QString flagsOf(const std::vector<int>& selected, int count) {
        QString f(count, u'0');
        for (int r : selected) f[r - 1] = u'1';
        return f;
    }

    QTemporaryDir dir;
    dbf::RecordsetPtr rs;
    std::unique_ptr<VELMM1> m1 = std::make_unique<VELMM1>();
};

TEST_F(SearchTest, ANewSearchStoresFlagsListAndCountForTheTheme) {
    const SearchTarget target = *searchTargetOf(*m1, 1);
    m1->JyoMode = 2;
    const SearchResult r = KENSAKU(*m1, target, *rs, QStringLiteral("NAME = 東京 AND KIND >= 5"), NewSelection, gis::ShapefileVersion{});
    // NAME is 東京 for every seventh record
    std::vector<int32_t> expected;
    for (int r1 = 1; r1 <= 120; ++r1)
        if (r1 % 7 == 0 && r1 % 20 >= 5) expected.push_back(r1);
    EXPECT_EQ(r.hits, expected);
    EXPECT_EQ(r.records, 120);
    EXPECT_EQ(resultLine(r), QStringLiteral("120レコード中 %1件を検出しました").arg(expected.size()));

    const ThemeRecord& t = m1->ThemeTable(0, 1);
    EXPECT_EQ(t.SelFlags, flagsOf({expected.begin(), expected.end()}, 120));
    EXPECT_EQ(m1->JyoCount, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(m1->JyoList.LBound(), 0);
    EXPECT_EQ(m1->JyoList.UBound(), 120) << "sized to hold every record";
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m1->JyoList(static_cast<int64_t>(i)), expected[i]);
    EXPECT_EQ(m1->JyoMode, 1);
    EXPECT_TRUE(m1->ThemeTable(1, 1).SelFlags.isEmpty()) << "the other theme is untouched";
}

TEST_F(SearchTest, ModesCombineTheConditionWithTheEarlierSelection) {
    const QString kind3 = QStringLiteral("KIND = 3");  // records 3, 23, 43, 63, 83, 103
    const struct {
        QString condition;
        int mode;
        std::vector<int> before;  // empty: no selection ("")
        std::vector<int> after;
    } cases[] = {
        {kind3, NewSelection, {1, 2}, {3, 23, 43, 63, 83, 103}},
        {kind3, AddToSelection, {1, 3}, {1, 3, 23, 43, 63, 83, 103}},
        {kind3, WithinSelection, {1, 3, 63, 64}, {3, 63}},
        {QStringLiteral("KIND = 99"), AddToSelection, {5, 6}, {5, 6}},  // no hit keeps the selection
        {kind3, WithinSelection, {}, {}},                              // no selection, nothing evaluated
        {kind3, 7, {1, 3}, {}},                                        // no such mode selects nothing
    };
    for (const auto& c : cases) {
        m1->ThemeTable(0, 1).SelFlags = c.before.empty() ? QString() : flagsOf(c.before, 120);
        const SearchResult r = KENSAKU(*m1, *searchTargetOf(*m1, 1), *rs, c.condition, c.mode, gis::ShapefileVersion{});
        EXPECT_EQ(r.hits, std::vector<int32_t>(c.after.begin(), c.after.end())) << c.condition.toStdString() << " mode " << c.mode;
        EXPECT_EQ(m1->ThemeTable(0, 1).SelFlags, flagsOf(c.after, 120));
        EXPECT_EQ(m1->JyoCount, static_cast<int32_t>(c.after.size()));
    }
    // Flags shorter than the table: the records beyond them count as not selected.
    m1->ThemeTable(0, 1).SelFlags = "0010000000000000000000001";
    EXPECT_EQ(KENSAKU(*m1, *searchTargetOf(*m1, 1), *rs, kind3, AddToSelection, gis::ShapefileVersion{}).hits,
              (std::vector<int32_t>{3, 23, 25, 43, 63, 83, 103}));
}

TEST_F(SearchTest, ARefusedConditionLeavesTheSelectionAsItWas) {
    m1->ThemeTable(0, 1).SelFlags = flagsOf({4, 5}, 120);
    m1->JyoList.ReDim(0, 2);
    m1->JyoList(0) = 4;
    m1->JyoList(1) = 5;
    m1->JyoCount = 2;
    m1->JyoMode = 0;
    for (const QString& bad : {QStringLiteral("KIND<3"), QStringLiteral("kind = 3"), QStringLiteral("KIND = 3 AND"),
                               QStringLiteral("KIND = 3 NAME = x")}) {
        try {
            KENSAKU(*m1, *searchTargetOf(*m1, 1), *rs, bad, NewSelection, gis::ShapefileVersion{});
            ADD_FAILURE() << bad.toStdString() << " was not refused";
        } catch (const Refused& e) {
            EXPECT_EQ(e.message(), QStringLiteral("条件式に矛盾があります"));
        }
        EXPECT_EQ(m1->ThemeTable(0, 1).SelFlags, flagsOf({4, 5}, 120));
        EXPECT_EQ(m1->JyoList.UBound(), 2);
        EXPECT_EQ(m1->JyoCount, 2);
        EXPECT_EQ(m1->JyoMode, 0) << "no JyoMode 1: the dialog sends no \"JYO\"";
    }
}

TEST_F(SearchTest, ASearchWritesToTheThemeItWasOpenedForWhereverItStands) {
    const SearchTarget target = *searchTargetOf(*m1, 1);
    EXPECT_EQ(target.site(*m1)->slot, 0);
    // The user picks the other theme while the dialog stays open.
    m1->CurTheme(1) = 2;
    KENSAKU(*m1, target, *rs, QStringLiteral("KIND = 0"), NewSelection, gis::ShapefileVersion{});
    EXPECT_EQ(m1->ThemeTable(0, 1).SelFlags.count(u'1'), 6);
    EXPECT_TRUE(m1->ThemeTable(1, 1).SelFlags.isEmpty());

    // A shape edit begun since the load puts the theme on its working copy: still the same theme.
    m1->ThemeTable(0, 1).OrgPath = m1->ThemeTable(0, 1).FilePath;
    m1->ThemeTable(0, 1).FilePath = "/prog/SPTEMP/roads.shp";
    m1->ThemeTable(0, 1).EditState = 1;
    KENSAKU(*m1, target, *rs, QStringLiteral("KIND = 1"), NewSelection, gis::ShapefileVersion{});
    EXPECT_EQ(m1->ThemeTable(0, 1).SelFlags, flagsOf({1, 21, 41, 61, 81, 101}, 120));

    // A theme added above it, or the two dragged round: the search follows the theme to its slot.
    std::swap(m1->ThemeTable(0, 1), m1->ThemeTable(1, 1));
    KENSAKU(*m1, target, *rs, QStringLiteral("KIND = 2"), NewSelection, gis::ShapefileVersion{});
    EXPECT_EQ(m1->ThemeTable(1, 1).ThemeName, "roads");
    EXPECT_EQ(m1->ThemeTable(1, 1).SelFlags, flagsOf({2, 22, 42, 62, 82, 102}, 120));
    EXPECT_TRUE(m1->ThemeTable(0, 1).SelFlags.isEmpty()) << "rivers, now in the slot the search was opened on";

    // The theme deleted: the search is refused before anything changes.
    m1->ThemeTable(1, 1) = ThemeRecord{};
    m1->ThemeCount(1) = 1;
    const int32_t jyoCount = m1->JyoCount;
    try {
        KENSAKU(*m1, target, *rs, QStringLiteral("KIND = 3"), NewSelection, gis::ShapefileVersion{});
        ADD_FAILURE() << "a search for a theme that is gone";
    } catch (const Refused& e) {
        EXPECT_EQ(e.reason(), Refused::Reason::ThemeGone);
        EXPECT_EQ(e.message(), QStringLiteral("検索対象のテーマがありません"));
    }
    EXPECT_EQ(m1->JyoCount, jyoCount);
    EXPECT_FALSE(target.site(*m1));
    // A theme added in the freed slot is another theme.
    m1->ThemeTable(1, 1).ThemeName = "roads";
    m1->ThemeCount(1) = 2;
    EXPECT_FALSE(target.site(*m1));
    // No view or no current theme gives no target.
    EXPECT_FALSE(searchTargetOf(*m1, 0));
    EXPECT_FALSE(searchTargetOf(*m1, 2));
    EXPECT_FALSE(searchTargetOf(*m1, 101));
    EXPECT_FALSE(searchTargetOf(*m1, -1));
}

TEST(Search, AnEmptyTableGivesNoRecordsAndEmptyFlags) {
    QTemporaryDir dir;
    auto rs = attrtest::makeTable(dir, "EMPTY", {{"KIND", dbf::dbLong, 0}}, {});
    auto m1 = std::make_unique<VELMM1>();
    m1->ThemeTable(0, 1).ThemeName = "t";
    m1->ThemeTable(0, 1).SelFlags = "11";
    m1->ThemeCount(1) = 1;
    m1->CurTheme(1) = 1;
    const SearchResult r = KENSAKU(*m1, *searchTargetOf(*m1, 1), *rs, QStringLiteral("KIND = 1"), AddToSelection, gis::ShapefileVersion{});
    EXPECT_EQ(r.records, 0);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(resultLine(r), QStringLiteral("0レコード中 0件を検出しました"));
    EXPECT_EQ(m1->ThemeTable(0, 1).SelFlags, "");
    EXPECT_EQ(m1->JyoCount, 0);
}

TEST(Search, RecordNumbersHaveSixDigitsAndMoreWhenNeeded) {
    EXPECT_EQ(recordNumberText(1), "000001");
    EXPECT_EQ(recordNumberText(999999), "999999");
    EXPECT_EQ(recordNumberText(1000000), "1000000");
}

}  // namespace
