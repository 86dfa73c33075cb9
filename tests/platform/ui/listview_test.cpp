// The list view stand-in: items with sub-items in the displayed order, sorting by a column's text
// without regard to case (stable, both orders, items added later), handles that follow their items,
// the four styles with their image lists, selection, the heading-click and double-click events, and
// rows of a model shown in place of items of its own.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "platform/ui/listview.h"
#include "support/app.h"
#include "support/errors.h"

namespace {

using testsupport::errorOf;
using ui::ListItem;
using ui::ListView;

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::ensureApp();
        lv = std::make_unique<ListView>();
        lv->resize(400, 300);
        lv->ColumnHeaders().Add("name", 1500);
        lv->ColumnHeaders().Add("size", 900);
    }
    ListItem add(const QString& text, const QString& size, const QString& icon = {}) {
        ListItem item = lv->ListItems().Add(text, icon, icon);
        item.setSubItems(1, size);
        return item;
    }
    QStringList texts() {
        QStringList out;
        for (int i = 1; i <= lv->ListItems().Count(); ++i) out << lv->ListItems()(i).Text();
        return out;
    }
    std::unique_ptr<ListView> lv;
};

TEST_F(ListViewTest, ItemsKeepTheirOrderUntilSortedByAColumnsText) {
    add("beta", "512KB");
    add("Alpha", "1,024KB");
    add("alpha", "2KB");
    add("Gamma", "");
    EXPECT_EQ(texts(), (QStringList{"beta", "Alpha", "alpha", "Gamma"}));
    EXPECT_FALSE(lv->Sorted());

    lv->setSorted(true);  // key 0, ascending; equal texts keep their order
    EXPECT_EQ(texts(), (QStringList{"Alpha", "alpha", "beta", "Gamma"}));
    lv->setSortOrder(ui::lvwDescending);
    EXPECT_EQ(texts(), (QStringList{"Gamma", "beta", "Alpha", "alpha"}));
    // By the size texts: "1,024KB" before "2KB" before "512KB"; the empty text first.
    lv->setSortOrder(ui::lvwAscending);
    lv->setSortKey(1);
    EXPECT_EQ(texts(), (QStringList{"Gamma", "Alpha", "alpha", "beta"}));
    // An item added to a sorted list goes to its place.
    add("delta", "10KB");
    EXPECT_EQ(texts(), (QStringList{"Gamma", "Alpha", "delta", "alpha", "beta"}));
    // Sorting off leaves the order as it is.
    lv->setSorted(false);
    add("aardvark", "0KB");
    EXPECT_EQ(texts().last(), "aardvark");
}

TEST_F(ListViewTest, AHandleFollowsItsItemAndKeepsItsData) {
    ListItem b = add("b", "1");
    ListItem a = add("a", "2");
    b.setTag("/maps/b.shp");
    b.setSubItems(3, "shp");  // past the columns: kept all the same
    EXPECT_EQ(b.Index(), 1);
    lv->setSorted(true);
    EXPECT_EQ(b.Index(), 2);
    EXPECT_EQ(a.Index(), 1);
    EXPECT_EQ(b.Tag(), "/maps/b.shp");
    EXPECT_EQ(b.SubItems(1), "1");
    EXPECT_EQ(b.SubItems(3), "shp");
    EXPECT_EQ(a.SubItems(3), "");
    EXPECT_EQ(lv->ListItems()(2).Tag(), "/maps/b.shp");

    EXPECT_EQ(errorOf([&] { lv->ListItems()(3); }), ui::err::ListIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { lv->ListItems()(0); }), ui::err::ListIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { lv->ColumnHeaders().Text(3); }), ui::err::ListIndexOutOfBounds);
    lv->ListItems().Clear();
    EXPECT_EQ(lv->ListItems().Count(), 0);
    EXPECT_FALSE(b.isValid());
    EXPECT_EQ(errorOf([&] { b.setTag("x"); }), ui::err::ListIndexOutOfBounds);
}

TEST_F(ListViewTest, ColumnHeadersShowInTheReportStyle) {
    add("a", "1");
    EXPECT_EQ(lv->ColumnHeaders().Count(), 2);
    EXPECT_EQ(lv->ColumnHeaders().Text(2), "size");
    EXPECT_DOUBLE_EQ(lv->ColumnHeaders().Width(2), 900);
    lv->setView(ui::lvwReport);
    lv->show();
    QTreeView* report = lv->reportView();
    EXPECT_EQ(lv->currentView(), static_cast<QAbstractItemView*>(report));
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->model()->headerData(1, Qt::Horizontal).toString(), "size");
    EXPECT_NEAR(report->header()->sectionSize(0), 100, 1);  // 1500 twips at 15 a pixel
    // Cleared and added again: the items keep their sub-items; columns without a heading hide.
    lv->ColumnHeaders().Clear();
    lv->ColumnHeaders().Add("only", 600);
    EXPECT_TRUE(report->isColumnHidden(1));
    EXPECT_EQ(lv->ListItems()(1).SubItems(1), "1");
}

TEST_F(ListViewTest, TheFourStylesAndTheirPictures) {
    ui::ImageList large, small;
    QPixmap red(32, 32), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    large.Add("PN", QIcon(red));
    small.Add("PN", QIcon(blue));
    lv->setIcons(&large);
    lv->setSmallIcons(&small);
    add("wells", "1", "PN");
    add("other", "2", "XX");  // a key the lists do not hold: no picture
    auto picture = [&](int row) {
        return lv->iconView()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    };
    for (int style : {ui::lvwIcon, ui::lvwSmallIcon, ui::lvwList, ui::lvwReport}) {
        SCOPED_TRACE(style);
        lv->setView(style);
        EXPECT_EQ(lv->View(), style);
        const QIcon expected = style == ui::lvwIcon ? large.Picture("PN") : small.Picture("PN");
        EXPECT_EQ(picture(0).pixmap(16, 16).toImage(), expected.pixmap(16, 16).toImage());
        EXPECT_TRUE(picture(1).isNull());
        EXPECT_EQ(lv->currentView() == lv->reportView(), style == ui::lvwReport);
    }
    EXPECT_EQ(errorOf([&] { lv->setView(4); }), vb::err::InvalidPropertyValue);
    EXPECT_EQ(lv->View(), ui::lvwReport);
}

TEST_F(ListViewTest, SelectionIsOneForAllStylesAndSurvivesSorting) {
    ListItem c = add("c", "");
    ListItem a = add("a", "");
    ListItem b = add("b", "");
    c.setSelected(true);
    a.setSelected(true);  // one at a time unless MultiSelect
    EXPECT_FALSE(c.Selected());
    EXPECT_TRUE(a.Selected());
    lv->setMultiSelect(true);
    c.setSelected(true);
    lv->setSorted(true);
    lv->setView(ui::lvwReport);
    EXPECT_TRUE(a.Selected());
    EXPECT_FALSE(b.Selected());
    EXPECT_TRUE(c.Selected());
    EXPECT_TRUE(lv->reportView()->selectionModel()->isRowSelected(2, QModelIndex()));
    a.setSelected(false);
    EXPECT_FALSE(lv->ListItems()(1).Selected());
}

TEST_F(ListViewTest, HeadingClicksAndDoubleClicksAreEvents) {
    add("a", "1");
    lv->setView(ui::lvwReport);
    lv->show();
    QSignalSpy columns(lv.get(), &ListView::ColumnClick);
    QSignalSpy doubles(lv.get(), &ListView::DblClick);
    QHeaderView* header = lv->reportView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.at(0).at(0).toInt(), 2);
    // Clicking a heading does not sort by itself: the handler decides.
    EXPECT_FALSE(lv->Sorted());
    QWidget* vp = lv->reportView()->viewport();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(vp->width() / 2, vp->height() - 3));  // below the item
    EXPECT_EQ(doubles.count(), 1);
    lv->setView(ui::lvwList);
    QTest::mouseDClick(lv->iconView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(doubles.count(), 2);
}

// Rows of a model stand in the list's place in the report style, under the list's headings: counted
// and read as items, sorted by the model when the list sorts, the list's events raised; they are
// not added to or changed through the list, and clearing the list returns it to items of its own.
TEST_F(ListViewTest, BoundRowsStandInForItems) {
    add("own", "1");
    QStandardItemModel rows(0, 2);
    for (const auto& [name, size] : {std::pair{"b", "2"}, {"c", "3"}, {"a", "1"}})
        rows.appendRow({new QStandardItem(name), new QStandardItem(size)});
    rows.setHorizontalHeaderLabels({"not", "shown"});
    lv->setView(ui::lvwReport);
    lv->show();
    lv->bindRows(&rows);
    EXPECT_EQ(lv->boundRows(), &rows);
    ASSERT_NE(lv->rowsView(), nullptr);
    EXPECT_EQ(lv->currentView(), static_cast<QAbstractItemView*>(lv->rowsView()));
    EXPECT_TRUE(lv->rowsView()->isVisible());
    EXPECT_EQ(texts(), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(lv->ListItems()(2).SubItems(1), "3");
    EXPECT_EQ(lv->ListItems()(2).SubItems(5), "");
    QHeaderView* header = lv->rowsView()->horizontalHeader();
    EXPECT_EQ(lv->rowsView()->model()->headerData(1, Qt::Horizontal).toString(), "size");
    EXPECT_NEAR(header->sectionSize(0), 100, 1);
    lv->ColumnHeaders().Clear();
    lv->ColumnHeaders().Add("only", 600);
    EXPECT_EQ(lv->rowsView()->model()->headerData(0, Qt::Horizontal).toString(), "only");
    EXPECT_TRUE(lv->rowsView()->isColumnHidden(1));

    ListItem c = lv->ListItems()(2);
    c.setSelected(true);
    lv->setSorted(true);
    EXPECT_EQ(texts(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(c.Index(), 3);
    EXPECT_TRUE(c.Selected());
    EXPECT_EQ(errorOf([&] { lv->ListItems().Add("x"); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { c.setSubItems(1, "x"); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { c.setText("x"); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(rows.rowCount(), 3);

    QSignalSpy columns(lv.get(), &ListView::ColumnClick);
    QSignalSpy doubles(lv.get(), &ListView::DblClick);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.at(0).at(0).toInt(), 1);
    QTest::mouseDClick(lv->rowsView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(doubles.count(), 1);

    lv->ListItems().Clear();
    EXPECT_EQ(lv->boundRows(), nullptr);
    EXPECT_EQ(lv->currentView(), static_cast<QAbstractItemView*>(lv->reportView()));
    EXPECT_EQ(lv->ListItems().Count(), 0);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(rows.rowCount(), 3);
    add("again", "1");
    EXPECT_EQ(texts(), QStringList{"again"});
}

}  // namespace
