/*
 * Implements the list view control on one QStandardItemModel. A QListView shows it in the icon,
 * small-icon and list styles, and a QTreeView shows it in the report style; the two views share
 * one selection model, so the selection survives a change of style. bindRows can supply an outside
 * model instead. That model is shown in a QTableView, made on first use, through HeadedRows, which
 * lays the list's own column headers over it. shown() and selection() then switch to that model
 * and that view. A ListItem holds a persistent index into the shown model and calls back into the
 * view to edit, select and re-sort.
 */
#include "platform/ui/listview.h"

#include <QEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace ui {

namespace {

// The roles of a cell: its text folded for the case-blind comparison of the sort, and in column 0
// the item's picture keys and tag.
constexpr int SortRole = Qt::UserRole + 1;
// Only the image keys are stored, so that applyPictures can redraw every item from the image list
// of the current style.
constexpr int IconKeyRole = Qt::UserRole + 2;
constexpr int SmallIconKeyRole = Qt::UserRole + 3;
constexpr int TagRole = Qt::UserRole + 4;

// Used for every bad 1-based index: item, header and sub-item.
[[noreturn]] void outOfBounds() { vb::raise(err::ListIndexOutOfBounds, QStringLiteral("インデックスが範囲の外にあります")); }

// The items of a list bound to rows are the rows': they are neither added nor changed through it.
void ownItems(const ListView& view) {
    // Binding rows empties model_, and the rows shown come from the outside model, so edits
    // through the list are refused with InvalidProcedureCall.
    if (view.boundRows()) vb::raise(vb::err::InvalidProcedureCall);
}

QStandardItem* makeCell(const QString& text) {
    auto* cell = new QStandardItem(text);
    // The model sorts on SortRole, so every cell carries a case-folded copy of its text: "Apple"
    // and "apple" both sort as "apple".
    cell->setData(text.toCaseFolded(), SortRole);
    cell->setEditable(false);
    return cell;
}

void setCellText(QStandardItem* cell, const QString& text) {
    cell->setText(text);
    // The text and its sort key are set together, so a sort never uses the old text.
    cell->setData(text.toCaseFolded(), SortRole);
}

}  // namespace

// The bound rows under the list's own column headers.
class ListView::HeadedRows : public QIdentityProxyModel {
public:
    explicit HeadedRows(ListView& view) : QIdentityProxyModel(&view), v_(view) {}
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section >= 0 && section < v_.headers_.size() ? v_.headers_[section].text : QString();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    void headersChanged() {
        // Makes the view read every header again. It is skipped when nothing with columns is
        // bound.
        if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

private:
    ListView& v_;
};

// ---- ListItem -------------------------------------------------------------------------------------

int ListItem::Index() const { return isValid() ? index_.row() + 1 : 0; }

QString ListItem::Text() const { return isValid() ? index_.data(Qt::DisplayRole).toString() : QString(); }

void ListItem::setText(const QString& text) {
    if (!isValid()) outOfBounds();
    ownItems(*view_);
    setCellText(view_->model_->itemFromIndex(index_), text);
    // The list is re-sorted only when column 0 is the sort key, and sortNow itself checks whether
    // sorting is on.
    if (view_->sortKey_ == 0) view_->sortNow();
}

QString ListItem::SubItems(int k) const {
    if (!isValid() || k < 1) outOfBounds();
    const QAbstractItemModel* m = view_->shown();
    // Sub-item k is column k. A k past the shown columns reads as "" rather than raising.
    if (k >= m->columnCount()) return {};
    return m->index(index_.row(), k).data(Qt::DisplayRole).toString();
}

void ListItem::setSubItems(int k, const QString& text) {
    if (!isValid() || k < 1) outOfBounds();
    ownItems(*view_);
    QStandardItemModel* m = view_->model_;
    // A write past the last column widens the model and gives every row a cell in each new column:
    // with 2 columns, setSubItems(4, ...) adds columns 2 to 4. applyHeaders then hides the columns
    // that have no header.
    if (k >= m->columnCount()) {
        const int old = m->columnCount();
        m->setColumnCount(k + 1);
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = old; c <= k; ++c) m->setItem(r, c, makeCell({}));
        view_->applyHeaders();
    }
    setCellText(m->item(index_.row(), k), text);
    // The list is re-sorted only when column k is the sort key.
    if (view_->sortKey_ == k) view_->sortNow();
}

QString ListItem::Icon() const { return isValid() ? index_.data(IconKeyRole).toString() : QString(); }
QString ListItem::SmallIcon() const { return isValid() ? index_.data(SmallIconKeyRole).toString() : QString(); }

bool ListItem::Selected() const {
    // Selection is checked on column 0 of the shown model, because whole rows are selected
    // together.
    return isValid() && view_->selection()->isSelected(view_->shown()->index(index_.row(), 0));
}

void ListItem::setSelected(bool selected) {
    if (!isValid()) outOfBounds();
    QItemSelectionModel* s = view_->selection();
    // In single-select mode, selecting an item first clears the others. Deselecting leaves the
    // others alone.
    if (selected && !view_->multiSelect_) s->clearSelection();
    s->select(view_->shown()->index(index_.row(), 0),
              (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

QString ListItem::Tag() const { return isValid() ? index_.data(TagRole).toString() : QString(); }

void ListItem::setTag(const QString& tag) {
    if (!isValid()) outOfBounds();
    ownItems(*view_);
    view_->model_->itemFromIndex(index_)->setData(tag, TagRole);
}

// ---- ListView -------------------------------------------------------------------------------------

ListView::ListView(QWidget* parent) : QWidget(parent) {
    // The model starts with one column, so items have a column 0 for their text before any header
    // exists.
    model_ = new QStandardItemModel(0, 1, this);
    model_->setSortRole(SortRole);
    icons_ = new QListView(this);
    icons_->setObjectName(QStringLiteral("ListViewIcons"));
    icons_->setModel(model_);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setSelectionBehavior(QAbstractItemView::SelectRows);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setWrapping(true);
    report_ = new QTreeView(this);
    report_->setObjectName(QStringLiteral("ListViewReport"));
    report_->setModel(model_);
    report_->setSelectionModel(icons_->selectionModel());  // one selection, whatever the style shown
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->header()->setSectionsClickable(true);
    report_->header()->setSectionsMovable(false);
    report_->header()->setStretchLastSection(false);
    // Header sections count from 0 and ColumnClick counts from 1: a click on the first column
    // emits 1.
    connect(report_->header(), &QHeaderView::sectionClicked, this, [this](int logical) { emit ColumnClick(logical + 1); });
    // Double clicks arrive at the viewports, not at the views, so the filter is installed there.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(report_)})
        v->viewport()->installEventFilter(this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(icons_);
    stack_->addWidget(report_);
    // Sets the selection mode of both views before the first style is chosen and shown.
    setMultiSelect(false);
    setView(lvwIcon);
    applyHeaders();
}

ListView::~ListView() = default;

bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == icons_->viewport() || watched == report_->viewport() || (rowsView_ && watched == rowsView_->viewport())))
        emit DblClick();
    return QWidget::eventFilter(watched, event);
}

QAbstractItemView* ListView::currentView() const {
    // Every style except report shows the icon view. The report style shows the rows table while
    // rows are bound.
    if (view_ != lvwReport) return icons_;
    return rows_ ? static_cast<QAbstractItemView*>(rowsView_) : static_cast<QAbstractItemView*>(report_);
}

int ListView::columns() const { return shown()->columnCount(); }

QAbstractItemModel* ListView::shown() const {
    return rows_ ? static_cast<QAbstractItemModel*>(headed_) : static_cast<QAbstractItemModel*>(model_);
}

// The selection of the rows: one for every style while the list shows its own items.
QItemSelectionModel* ListView::selection() const {
    return rows_ ? rowsView_->selectionModel() : report_->selectionModel();
}

// Bound rows are shown as a data grid shows its rows, looking like the report style: a tree view
// would lay out every row before it shows the first.
void ListView::makeRowsView() {
    // The rows view is made once, on the first bind, and kept afterwards. bindRows(nullptr) only
    // detaches its source.
    headed_ = new HeadedRows(*this);
    rowsView_ = new QTableView(this);
    rowsView_->setObjectName(QStringLiteral("ListViewRows"));
    rowsView_->setModel(headed_);
    rowsView_->setShowGrid(false);
    rowsView_->setWordWrap(false);
    rowsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The selection mode is copied here, because setMultiSelect may have run before this view
    // existed.
    rowsView_->setSelectionMode(report_->selectionMode());
    rowsView_->verticalHeader()->setVisible(false);
    rowsView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of one text line plus 4 pixels spares the table from measuring each row.
    rowsView_->verticalHeader()->setDefaultSectionSize(rowsView_->fontMetrics().height() + 4);
    QHeaderView* header = rowsView_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { emit ColumnClick(logical + 1); });
    rowsView_->viewport()->installEventFilter(this);
    stack_->addWidget(rowsView_);
}

void ListView::bindRows(QAbstractItemModel* rows) {
    // The list's own items are dropped on every bind, including a bind to nullptr.
    model_->removeRows(0, model_->rowCount());
    if (rows && !headed_) makeRowsView();
    rows_ = rows;
    if (headed_) headed_->setSourceModel(rows);
    // The shown widget is chosen after rows_ is set, because currentView() depends on it.
    stack_->setCurrentWidget(currentView());
    applyHeaders();
    sortNow();
}

void ListView::setView(int style) {
    // Any style outside the range from lvwIcon to lvwReport raises InvalidPropertyValue.
    if (style < lvwIcon || style > lvwReport) vb::raise(vb::err::InvalidPropertyValue);
    view_ = style;
    switch (style) {
    case lvwIcon: {
        // Large icons stand in a grid of cells wide enough for a short name under the picture.
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setIconSize(QSize(32, 32));
        icons_->setMovement(QListView::Static);
        const int line = icons_->fontMetrics().height();
        // A cell is at least 76 pixels or six lines wide, and tall enough for the 32-pixel picture
        // plus three lines: with 15-pixel lines that is 90 by 77.
        icons_->setGridSize(QSize(std::max(76, 6 * line), 32 + 3 * line));
        icons_->setWordWrap(true);
        break;
    }
    case lvwSmallIcon:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setIconSize(QSize(16, 16));
        // An empty size turns off the grid that the icon style sets.
        icons_->setGridSize(QSize());
        icons_->setSpacing(2);
        break;
    case lvwList:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        icons_->setIconSize(QSize(16, 16));
        icons_->setGridSize(QSize());
        icons_->setSpacing(0);
        break;
    default:
        report_->setIconSize(QSize(16, 16));
        break;
    }
    // Wrapping is set after each style's own settings, so every style wraps.
    icons_->setWrapping(true);
    stack_->setCurrentWidget(currentView());
    // Which picture an item shows depends on the style, so all pictures are applied again.
    applyPictures();
}

void ListView::setIcons(const ImageList* list) {
    iconList_ = list;
    applyPictures();
}

void ListView::setSmallIcons(const ImageList* list) {
    smallIconList_ = list;
    applyPictures();
}

void ListView::applyPicture(int row) {
    QStandardItem* cell = model_->item(row, 0);
    // The icon style uses the large list and key. The other three styles, report included, use the
    // small ones. When no list is set, the picture is cleared.
    const ImageList* list = view_ == lvwIcon ? iconList_ : smallIconList_;
    const QString key = cell->data(view_ == lvwIcon ? IconKeyRole : SmallIconKeyRole).toString();
    cell->setIcon(list ? list->Picture(key) : QIcon());
}

void ListView::applyPictures() {
    for (int r = 0; r < model_->rowCount(); ++r) applyPicture(r);
}

void ListView::applyHeaders() {
    const int n = static_cast<int>(headers_.size());
    // model_ is widened to at least the header count, with empty cells in the new columns. It is
    // never narrowed, so extra columns made by setSubItems stay and are hidden.
    if (model_->columnCount() < n) {
        const int old = model_->columnCount();
        model_->setColumnCount(n);
        for (int r = 0; r < model_->rowCount(); ++r)
            for (int c = old; c < n; ++c) model_->setItem(r, c, makeCell({}));
    }
    for (int c = 0; c < model_->columnCount(); ++c)
        model_->setHorizontalHeaderItem(c, new QStandardItem(c < n ? headers_[c].text : QString()));
    for (int c = 0; c < model_->columnCount(); ++c) {
        report_->setColumnHidden(c, c >= n);
        // Header widths are kept in twips and turned into pixels here.
        if (c < n) report_->header()->resizeSection(c, vb::px(headers_[c].width));
    }
    report_->header()->setVisible(n > 0);
    // Without a rows view there is nothing more to update.
    if (!headed_) return;
    headed_->headersChanged();
    for (int c = 0; c < headed_->columnCount(); ++c) {
        rowsView_->setColumnHidden(c, c >= n);
        if (c < n) rowsView_->horizontalHeader()->resizeSection(c, vb::px(headers_[c].width));
    }
    rowsView_->horizontalHeader()->setVisible(n > 0);
}

void ListView::setSorted(bool sorted) {
    sorted_ = sorted;
    sortNow();
}

void ListView::setSortKey(int key) {
    if (key < 0) vb::raise(vb::err::InvalidPropertyValue);
    sortKey_ = key;
    sortNow();
}

void ListView::setSortOrder(int order) {
    if (order != lvwAscending && order != lvwDescending) vb::raise(vb::err::InvalidPropertyValue);
    sortOrder_ = order;
    sortNow();
}

void ListView::sortNow() {
    // A key past the columns sorts nothing: every item has "" there.
    if (!sorted_ || sortKey_ >= columns()) return;
    // Sorts the shown model: model_ by its SortRole, or, through the proxy, the bound rows
    // themselves.
    shown()->sort(sortKey_, sortOrder_ == lvwDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ListView::fitColumns() {
    QHeaderView* header = report_->header();
    // The tree view's own measure of its column (every row's cell, the picture included), reached
    // through the view's public face.
    const QAbstractItemView& view = *report_;
    // Each column grows to fit its cells and header text but never becomes narrower than its set
    // width: a set width of 100 pixels and content of 120 pixels gives 120.
    for (int c = 0; c < static_cast<int>(headers_.size()); ++c) {
        const int need = std::max(view.sizeHintForColumn(c), header->sectionSizeHint(c));
        header->resizeSection(c, std::max(vb::px(headers_[c].width), need));
    }
}

void ListView::setMultiSelect(bool multi) {
    multiSelect_ = multi;
    const auto mode = multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    icons_->setSelectionMode(mode);
    report_->setSelectionMode(mode);
    // The rows view exists only after the first bind.
    if (rowsView_) rowsView_->setSelectionMode(mode);
}

// ---- the collections ------------------------------------------------------------------------------

int ListView::ColumnHeaderList::Add(const QString& text, double widthTwips) {
    v_.headers_.append({text, widthTwips});
    v_.applyHeaders();
    // Returns the new header's 1-based index, which is the count after the append.
    return static_cast<int>(v_.headers_.size());
}

void ListView::ColumnHeaderList::Clear() {
    v_.headers_.clear();
    v_.applyHeaders();
}

int ListView::ColumnHeaderList::Count() const { return static_cast<int>(v_.headers_.size()); }

QString ListView::ColumnHeaderList::Text(int index) const {
    if (index < 1 || index > Count()) outOfBounds();
    return v_.headers_[index - 1].text;
}

double ListView::ColumnHeaderList::Width(int index) const {
    if (index < 1 || index > Count()) outOfBounds();
    return v_.headers_[index - 1].width;
}

ListItem ListView::ListItemList::Add(const QString& text, const QString& icon, const QString& smallIcon) {
    ownItems(v_);
    QStandardItemModel* m = v_.model_;
    QList<QStandardItem*> row;
    row.append(makeCell(text));
    row[0]->setData(icon, IconKeyRole);
    row[0]->setData(smallIcon, SmallIconKeyRole);
    // The new row gets an empty cell in every existing column, so a later setSubItems finds an
    // item to write.
    for (int c = 1; c < m->columnCount(); ++c) row.append(makeCell({}));
    m->appendRow(row);
    // The persistent index is taken before sortNow, so the returned item follows its row wherever
    // the sort moves it.
    const QPersistentModelIndex index(m->index(m->rowCount() - 1, 0));
    v_.applyPicture(index.row());
    v_.sortNow();
    return ListItem(&v_, index);
}

void ListView::ListItemList::Clear() {
    // A bound list is cleared by unbinding, which also empties model_.
    if (v_.rows_) v_.bindRows(nullptr);
    else v_.model_->removeRows(0, v_.model_->rowCount());
}

// Counts the rows of the shown model, which are the bound rows while rows are bound.
int ListView::ListItemList::Count() const { return v_.shown()->rowCount(); }

ListItem ListView::ListItemList::operator()(int index) const {
    if (index < 1 || index > Count()) outOfBounds();
    // Index 1 is row 0. The item refers to the shown model, so it can name a bound row as well.
    return ListItem(&v_, QPersistentModelIndex(v_.shown()->index(index - 1, 0)));
}

}  // namespace ui
