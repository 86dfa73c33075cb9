// The rows of a hit list read through a model: what they show and the order a click on a column
// header sorts them into, pinned on a table of keys that fold alike or nearly, and the same as a
// list of items of its own shows and sorts them.
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <numeric>

#include "attributes/search.h"
#include "attributes/tables.h"
#include "attributes/ui/attrui.h"
#include "platform/dbf/table.h"
#include "platform/ui/listview.h"
#include "platform/vb/text.h"

namespace {

// TXT: letters of both cases and of full and half width, equal texts, a text and its own start,
// texts that differ only past their ninth letter, numbers as text, an empty cell, hiragana,
// katakana and kanji. NUM, DAY and FLAG: numbers, dates and logical values shown as text, with
// empty cells.
QList<QVariantList> trickyRows() {
    const QVariant none;
    return {
        {"abc", 10.0, QDate(2001, 1, 2), true},                  // 1
        {"ABC", 9.0, none, false},                               // 2
        {"Abd", -1.0, QDate(1999, 12, 31), none},                // 3
        {none, 1.5, none, true},                                 // 4
        {"10", none, QDate(2024, 2, 29), false},                 // 5
        {"9", 100.0, QDate(1868, 1, 1), true},                   // 6
        {"abc", -10.0, QDate(2000, 1, 1), none},                 // 7
        {QStringLiteral("東京"), 0.25, QDate(2001, 1, 2), false},  // 8
        {QStringLiteral("とうきょう"), 10.0, none, true},          // 9
        {QStringLiteral("トウキョウ"), -0.5, QDate(1999, 12, 31), false},  // 10
        {QStringLiteral("ＡＢＣ"), 9.0, QDate(2001, 1, 2), true},  // 11
        {QStringLiteral("ａｂｃ"), none, none, none},              // 12
        {QStringLiteral("ｱｲｳ"), 98765432109.0, QDate(2001, 1, 3), false},  // 13
        {"-1", -1.0, none, true},                                // 14
        {QStringLiteral("Ωmega"), 2.0, QDate(1999, 1, 1), none},  // 15
        {QStringLiteral("ωMEGA"), -2.0, QDate(2000, 1, 1), true},  // 16
        {"1.5", 1.5, QDate(2001, 1, 2), false},                  // 17
        {"ab", 0.0, none, true},                                 // 18
        {"abcdefghij", 3.0, QDate(2010, 10, 10), false},         // 19
        {"ABCDEFGHIJ", 3.0, QDate(2010, 10, 10), true},          // 20
        {"abcdefghik", 30.0, none, none},                        // 21
    };
}

// A list of the table's columns: "レコード№", TXT, NUM, DAY, FLAG.
void addColumns(ui::ListView& list) {
    for (const char* name : {"レコード№", "TXT", "NUM", "DAY", "FLAG"}) list.ColumnHeaders().Add(QString::fromUtf8(name), 900);
}

// The record numbers of a list's rows, in its order.
std::vector<int> recordsOf(ui::ListView& list) {
    std::vector<int> records;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        records.push_back(static_cast<int>(vb::Val(list.ListItems()(i).Text())));
    return records;
}

// A click on the header of column `column`, as the dialogs take it: sorting on, the order reversed
// when the column is the one sorted last, then the column as the key.
void clickHeader(ui::ListView& list, int column, int& last) {
    list.setSorted(true);
    if (column == last) list.setSortOrder(list.SortOrder() == ui::lvwAscending ? ui::lvwDescending : ui::lvwAscending);
    list.setSortKey(column);
    last = column;
}

class HitListRows : public ::testing::Test {
protected:
    void SetUp() override {
        rs = attrtest::makeTable(dir, QStringLiteral("tricky"),
                                 {{"TXT", dbf::dbText, 20}, {"NUM", dbf::dbDouble, 0}, {"DAY", dbf::dbDate, 0},
                                  {"FLAG", dbf::dbBoolean, 0}},
                                 trickyRows());
    }
    void TearDown() override {
        if (rs) rs->Close();
    }
    // A list of items of its own, one for each of `records` (1-based), as the dialogs listed them.
    void listItems(ui::ListView& list, const std::vector<int>& records) {
        addColumns(list);
        for (int r : records) {
            rs->setAbsolutePosition(r - 1);
            ui::ListItem item = list.ListItems().Add(attributes::recordNumberText(r));
            for (int j = 0; j < rs->Fields().Count(); ++j) item.setSubItems(j + 1, dbf::valueText(rs->Fields(j).Value()));
        }
    }
    QTemporaryDir dir;
    dbf::RecordsetPtr rs;
};

// Each step is a click on a column header, sorting the rows from the order the step before left
// them in: by the column's text without regard to case (in the order of the text's UTF-16 code
// units), rows of equal text keeping the order they had, the same column twice reversing.
struct SortStep {
    int column;
    std::vector<int> records;
};
const SortStep kSteps[] = {
    {1, {4, 14, 17, 5, 6, 18, 1, 2, 7, 19, 20, 21, 3, 15, 16, 9, 10, 8, 11, 12, 13}},
    {1, {13, 11, 12, 8, 10, 9, 15, 16, 3, 21, 19, 20, 1, 2, 7, 18, 6, 5, 17, 14, 4}},
    {2, {13, 11, 2, 21, 19, 20, 15, 6, 9, 1, 17, 4, 8, 18, 16, 7, 3, 14, 10, 12, 5}},
    {4, {11, 20, 6, 9, 1, 4, 18, 16, 14, 13, 2, 19, 17, 8, 10, 5, 21, 15, 7, 3, 12}},
    {4, {21, 15, 7, 3, 12, 13, 2, 19, 17, 8, 10, 5, 11, 20, 6, 9, 1, 4, 18, 16, 14}},
    {3, {21, 12, 2, 9, 4, 18, 14, 6, 15, 3, 10, 7, 16, 17, 8, 11, 1, 13, 19, 20, 5}},
    {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    {0, {21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
    {1, {13, 12, 11, 8, 10, 9, 16, 15, 3, 21, 20, 19, 7, 2, 1, 18, 6, 5, 17, 14, 4}},
};

// Every record, as the statistics list shows them, and some, as the condition search lists its
// hits: the rows of some sort as those of every record do, in the order those rows have there.
TEST_F(HitListRows, SortAsPinnedAndAsAListOfItsOwnItems) {
    std::vector<int> every(21);
    std::iota(every.begin(), every.end(), 1);
    std::vector<int> some = {2, 3, 5, 7, 8, 11, 12, 13, 16, 19, 20};
    for (const std::vector<int>* records : {&every, &some}) {
        SCOPED_TRACE(records->size());
        ui::ListView items;
        listItems(items, *records);
        ui::ListView bound;
        addColumns(bound);
        attrui::ListedRows rows;
        if (records == &every) {
            rows.attach(rs);
        } else {
            std::vector<int> positions;
            for (int r : some) positions.push_back(r - 1);
            rows.attach(rs, positions);
        }
        bound.bindRows(&rows);
        ASSERT_EQ(bound.ListItems().Count(), static_cast<int>(records->size()));
        for (int i = 1; i <= bound.ListItems().Count(); ++i)
            for (int k = 0; k <= 4; ++k)
                ASSERT_EQ(k ? bound.ListItems()(i).SubItems(k) : bound.ListItems()(i).Text(),
                          k ? items.ListItems()(i).SubItems(k) : items.ListItems()(i).Text())
                    << i << ", " << k;
        int lastItems = 0, lastBound = 0;
        for (const SortStep& step : kSteps) {
            SCOPED_TRACE(step.column);
            std::vector<int> expected;
            std::copy_if(step.records.begin(), step.records.end(), std::back_inserter(expected), [&](int r) {
                return std::find(records->begin(), records->end(), r) != records->end();
            });
            clickHeader(items, step.column, lastItems);
            clickHeader(bound, step.column, lastBound);
            EXPECT_EQ(recordsOf(items), expected);
            EXPECT_EQ(recordsOf(bound), expected);
        }
    }
}

// Texts of a few letters that fold alike or nearly, of every length up to twelve (many sharing
// their first letters, past the first three), sorted in turn by two columns and back: the rows
// come in the order a list of its own items gives them.
TEST(HitListRowsMany, SortAsAListOfItsOwnItems) {
    QTemporaryDir dir;
    const QString letters = QStringLiteral("aAbBｂ東");
    uint32_t seed = 7;
    auto next = [&](uint32_t n) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % n; };
    QList<QVariantList> table;
    for (int i = 0; i < 400; ++i) {
        QVariantList row;
        for (int c = 0; c < 2; ++c) {
            QString text;
            for (uint32_t n = next(13); n > 0; --n) text += letters[next(c ? 2 : 6)];
            row << (text.isEmpty() ? QVariant() : QVariant(text));
        }
        table << row;
    }
    const dbf::RecordsetPtr rs =
        attrtest::makeTable(dir, QStringLiteral("many"), {{"A", dbf::dbText, 30}, {"B", dbf::dbText, 30}}, table);
    ui::ListView items, bound;
    for (ui::ListView* list : {&items, &bound})
        for (const char* name : {"レコード№", "A", "B"}) list->ColumnHeaders().Add(QString::fromUtf8(name), 900);
    int32_t n = 1;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++n) {
        ui::ListItem item = items.ListItems().Add(attributes::recordNumberText(n));
        for (int j = 0; j < 2; ++j) item.setSubItems(j + 1, dbf::valueText(rs->Fields(j).Value()));
    }
    attrui::ListedRows rows;
    rows.attach(rs);
    bound.bindRows(&rows);
    int lastItems = 0, lastBound = 0;
    for (int column : {1, 2, 2, 1, 0, 1, 1, 2}) {
        SCOPED_TRACE(column);
        clickHeader(items, column, lastItems);
        clickHeader(bound, column, lastBound);
        ASSERT_EQ(recordsOf(bound), recordsOf(items));
    }
    rs->Close();
}

}  // namespace
