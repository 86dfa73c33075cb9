#pragma once
// The list view and the image list of the common controls: items with sub-items, column headers,
// sorting by the text of one column, the four display styles, and item pictures looked up by key
// in two image lists (large icons, small icons).
//
// Items and headers are counted from 1, as the control counts them. The order of ListItems is the
// displayed order: with Sorted on, the list is kept sorted by the texts of column SortKey (0 the
// item text, k the sub-item k), compared without regard to case; items of equal text keep the order
// they had. Widths are twips.
//
// Instead of items of its own, the report style can show the rows of a model (bindRows): a list of
// many rows, of which only those on screen are read and laid out, as in a data grid. Column k of
// the model holds the text of column k of the list; sorting asks the model to sort itself
// (QAbstractItemModel::sort), as the list sorts its own items. ListItems counts and reads the bound
// rows; adding or changing an item of a bound list raises InvalidProcedureCall, and
// ListItems().Clear() returns the list to items of its own.
#include <QIcon>
#include <QMap>
#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QStandardItemModel;
class QTableView;
class QTreeView;

namespace ui {

namespace err {
inline constexpr int ListIndexOutOfBounds = 35600;  // "Index out of bounds"
}  // namespace err

// Pictures by key.
class ImageList {
public:
    void Add(const QString& key, const QIcon& picture) { pictures_.insert(key, picture); }
    void Clear() { pictures_.clear(); }
    int Count() const { return static_cast<int>(pictures_.size()); }
    bool contains(const QString& key) const { return pictures_.contains(key); }
    // A null icon for a key that is not in the list (the empty key included).
    QIcon Picture(const QString& key) const { return pictures_.value(key); }

private:
    QMap<QString, QIcon> pictures_;
};

enum ListViewStyle { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
enum ListSortOrder { lvwAscending = 0, lvwDescending = 1 };

class ListView;

// One item of a list view. The handle follows its item through sorting; it is void once the item
// is removed.
class ListItem {
public:
    ListItem() = default;
    bool isValid() const { return index_.isValid(); }
    // The position in the displayed order, from 1.
    int Index() const;
    QString Text() const;
    void setText(const QString& text);
    // Sub-item k (k >= 1): the text in column k; "" when it was never set.
    QString SubItems(int k) const;
    void setSubItems(int k, const QString& text);
    QString Icon() const;
    QString SmallIcon() const;
    bool Selected() const;
    void setSelected(bool selected);
    QString Tag() const;
    void setTag(const QString& tag);

private:
    friend class ListView;
    ListItem(ListView* view, const QPersistentModelIndex& index) : view_(view), index_(index) {}
    ListView* view_ = nullptr;
    QPersistentModelIndex index_;
};

class ListView : public QWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    class ColumnHeaderList {
    public:
        // Adds a left-aligned column at the end; returns its index (from 1).
        int Add(const QString& text, double widthTwips);
        void Clear();
        int Count() const;
        // Raises ListIndexOutOfBounds for an index outside 1..Count.
        QString Text(int index) const;
        double Width(int index) const;

    private:
        friend class ListView;
        explicit ColumnHeaderList(ListView& view) : v_(view) {}
        ListView& v_;
    };

    class ListItemList {
    public:
        // Adds an item at the end (at its sorted place when Sorted is on) with its picture keys.
        ListItem Add(const QString& text, const QString& icon = {}, const QString& smallIcon = {});
        void Clear();
        int Count() const;
        // Item index (from 1) in the displayed order; raises ListIndexOutOfBounds outside 1..Count.
        ListItem operator()(int index) const;

    private:
        friend class ListView;
        explicit ListItemList(ListView& view) : v_(view) {}
        ListView& v_;
    };

    ColumnHeaderList ColumnHeaders() { return ColumnHeaderList(*this); }
    ListItemList ListItems() { return ListItemList(*this); }

    // Shows the rows of `rows` (not owned; null: the list's own items, emptied) in place of its own
    // items, kept sorted while Sorted is on.
    void bindRows(QAbstractItemModel* rows);
    QAbstractItemModel* boundRows() const { return rows_; }

    // The image lists the pictures come from: Icons in the large-icon style, SmallIcons in the
    // others. The lists belong to the caller and must outlive the view's use of them.
    void setIcons(const ImageList* list);
    void setSmallIcons(const ImageList* list);

    int View() const { return view_; }
    void setView(int style);

    bool Sorted() const { return sorted_; }
    void setSorted(bool sorted);
    int SortKey() const { return sortKey_; }
    void setSortKey(int key);
    int SortOrder() const { return sortOrder_; }
    void setSortOrder(int order);

    bool MultiSelect() const { return multiSelect_; }
    void setMultiSelect(bool multi);

    // Widens each column of the report style that is narrower than its header or one of its cells
    // (the picture included) needs; no column is made narrower than its set width.
    void fitColumns();

    // The widget that shows the list in the current style (tests drive it).
    QAbstractItemView* currentView() const;
    // The report style's view of the list's own items, and of bound rows (null until rows are bound).
    QTreeView* reportView() const { return report_; }
    QTableView* rowsView() const { return rowsView_; }
    QListView* iconView() const { return icons_; }

signals:
    // A column heading was clicked; index from 1.
    void ColumnClick(int index);
    // The list was double-clicked, on an item or not.
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ListItem;
    class HeadedRows;
    // The list's rows: the bound rows under the list's headers, else its own items.
    QAbstractItemModel* shown() const;
    QItemSelectionModel* selection() const;
    void makeRowsView();
    void sortNow();
    void applyPictures();
    void applyPicture(int row);
    void applyHeaders();
    int columns() const;

    QStandardItemModel* model_ = nullptr;
    QAbstractItemModel* rows_ = nullptr;
    HeadedRows* headed_ = nullptr;
    QListView* icons_ = nullptr;
    QTreeView* report_ = nullptr;
    QTableView* rowsView_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    const ImageList* iconList_ = nullptr;
    const ImageList* smallIconList_ = nullptr;
    struct Header {
        QString text;
        double width;
    };
    QList<Header> headers_;
    int view_ = lvwIcon;
    bool sorted_ = false;
    int sortKey_ = 0;
    int sortOrder_ = lvwAscending;
    bool multiSelect_ = false;
};

}  // namespace ui
