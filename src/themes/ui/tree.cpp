// The theme tree of the active view: rebuilt as a whole from the theme table, picked with the
// mouse, reordered by dragging a theme onto another node, and fed by the deferred adding of files.
#include <QFrame>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include "attributes/ui/subf3.h"
#include "core/ui/velmf.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "selection/sellayer.h"
#include "themes/themetable.h"
#include "themes/ui/themeui.h"
#include "themes/ui/treeimages.h"

namespace themes::ui {

QString nodeImageKey(const ThemeRecord& t) {
    if (t.Shown != 1) return QStringLiteral("none");
    const bool underShapeEdit = t.EditState == 1;
    switch (t.ShapeKind) {
    case 0: return underShapeEdit ? QStringLiteral("pointr") : QStringLiteral("point");
    case 1: return underShapeEdit ? QStringLiteral("liner") : QStringLiteral("line");
    case 2: return underShapeEdit ? QStringLiteral("polyr") : QStringLiteral("poly");
    case 4: return QStringLiteral("image");
    default: return QStringLiteral("none");
    }
}

namespace {

// The node images, drawn once: a theme under shape edit shows its kind in red.
QIcon drawImage(const QString& key) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool red = key.endsWith(u'r') && key != QLatin1String("theme");
    const QColor ink = red ? QColor(220, 0, 0) : QColor(0, 90, 0);
    p.setPen(QPen(ink, 1.5));
    if (key == QLatin1String("theme")) {
        p.setPen(QColor(120, 90, 0));
        p.setBrush(QColor(250, 210, 90));
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 6, 2);
    } else if (key.startsWith(QLatin1String("point"))) {
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    } else if (key.startsWith(QLatin1String("line"))) {
        p.drawPolyline(QPolygonF({{2, 13}, {6, 5}, {10, 11}, {14, 3}}));
    } else if (key.startsWith(QLatin1String("poly"))) {
        p.setBrush(red ? QColor(255, 160, 160) : QColor(150, 220, 150));
        p.drawPolygon(QPolygonF({{2, 12}, {5, 3}, {13, 4}, {14, 13}}));
    } else if (key == QLatin1String("image")) {
        p.setPen(QColor(40, 40, 140));
        p.setBrush(QColor(170, 200, 255));
        p.drawRect(2, 3, 12, 10);
    } else {  // "none": a hidden theme
        p.setPen(QColor(150, 150, 150));
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 3, 10, 10);
    }
    return QIcon(pm);
}

}  // namespace

void markShown(AppContext& cx, int16_t v, int slot) {
    ThemeRecord& t = cx.m1.ThemeTable(slot, v);
    SUBF3::tableChanged(cx, t);
    if (t.Shown == 1) return;
    t.Shown = 1;
    // The node's image follows Shown.
    if (cx.mainWindow) cx.mainWindow->LayLstDraw();
}

QIcon nodeImage(const QString& key) {
    static QHash<QString, QIcon> images;
    auto it = images.find(key);
    if (it == images.end()) it = images.insert(key, drawImage(key));
    return *it;
}

// Node 1 is the root, node n >= 2 the theme of slot n - 2; 0 for no node.
int16_t nodeNumber(const QTreeWidget& tree, const QTreeWidgetItem* item) {
    if (!item) return 0;
    if (!item->parent()) return tree.indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) == 0 ? 1 : 0;
    return static_cast<int16_t>(item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item)) + 2);
}

QTreeWidgetItem* nodeAt(const QTreeWidget& tree, int16_t n) {
    QTreeWidgetItem* root = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr;
    if (!root || n < 1) return nullptr;
    if (n == 1) return root;
    return root->child(n - 2);
}

}  // namespace themes::ui

using namespace themes::ui;

namespace {

void rebuildTree(VELMF& main, const QString& rootText) {
    QTreeWidget* tree = main.TreeView1;
    main.Tree_Clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{rootText});
    root->setIcon(0, nodeImage(QStringLiteral("theme")));
    root->setData(0, NodeImageRole, QStringLiteral("theme"));
    const VELMM1& m1 = main.cx.m1;
    const int16_t v = main.ActiveView();
    const int16_t n = v >= 1 ? m1.ThemeCount(v) : int16_t(0);
    for (int16_t k = 0; k < n; ++k) {
        const ThemeRecord& t = m1.ThemeTable(k, v);
        auto* node = new QTreeWidgetItem(root, QStringList{t.ThemeName});
        const QString key = nodeImageKey(t);
        node->setIcon(0, nodeImage(key));
        node->setData(0, NodeImageRole, key);
        node->setData(0, NodeTagRole, t.WorkName);
    }
    root->setExpanded(true);
    main.TreeViewNo = v;
    main.TreeHighlight_Follow();
}

// After a change of the list (a move, an insertion, a deletion, a rename, a new theme) the current
// theme may stand in another slot, or another theme in the sheet's slot: the theme sheet, when it
// is up, is filled again for the current theme, or gives way to the view sheet when there is none.
void followCurrentTheme(VELMF& main) {
    if (main.ThemeP->isHidden()) return;
    const int16_t v = main.ActiveView();
    const ThemeRecord* t = currentTheme(main, v);
    if (!t || t->ThemeName.isEmpty()) {
        main.ViewP->setVisible(true);
        main.ThemeP->setVisible(false);
        main.ViewPChg();
        return;
    }
    const int16_t slot = static_cast<int16_t>(main.cx.m1.CurTheme(v) - 1);
    if (main.SheetView == v && main.SheetSlot == slot && main.SheetName == t->ThemeName) return;
    main.ThemePChg(t->ThemeName);
}

}  // namespace

void VELMF::LayLstDraw() {
    vb::trapSilently("LayLstDraw", [&] { rebuildTree(*this, QStringLiteral("【　View　】")); });
    followCurrentTheme(*this);
    CurrentTheme_Follow();
}

void VELMF::CurrentTheme_Follow() {
    GradPanel_Follow();
    PointPick_Follow();
}

void VELMF::LayLstDraw2() {
    vb::trapSilently("LayLstDraw2", [&] {
        const int16_t v = ActiveView();
        if (v < 1 || cx.m1.ThemeCount(v) == 0) return;
        rebuildTree(*this, QStringLiteral("【　ビュー　】"));
    });
}

void VELMF::Sel_Change() {
    vb::trapSilently("Sel_Change", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        const ThemeRecord* t = currentTheme(*this, v);
        // Whatever the flags give, the list is now the current theme's.
        SelList_Own(v, t ? m1.CurTheme(v) - 1 : -1);
        m1.SelCount = 0;
        for (int64_t i = m1.SelList.LBound(); i <= m1.SelList.UBound(); ++i) m1.SelList(i) = 0;
        if (!t || t->SelFlags.isEmpty()) return;
        int32_t m = 0;
        for (qsizetype j = 0; j < t->SelFlags.size(); ++j) {
            if (t->SelFlags[j] != u'1') continue;
            if (m > m1.SelList.UBound()) {
                // More selected records than the list holds: no partial list.
                for (int i = 0; i < m; ++i) m1.SelList(i) = 0;
                return;
            }
            m1.SelList(m++) = static_cast<int32_t>(j + 1);
        }
        m1.SelCount = m;
    });
}

void VELMF::SelList_Own(int16_t v, int slot) { SelListTheme = core::ThemeHold(cx.m1, v, slot); }

// The selection of a theme is its flags: what the map highlights, what a project saves. The
// selection list and the record list hold the current theme's selected records for the commands that
// take them by number (a point move, a delete, a selection added with Shift), and its selection layer
// shows them. After every step that may change one of the three, the lists and the highlight follow
// the flags here, so that a command acts on what the user sees highlighted and on nothing else: the
// lists of another view's theme, of the theme that was current before, of a selection cut short or
// refused, or of a working copy thrown away are rebuilt from the flags. Lists that already hold the
// flagged records keep their order and their repeats; SelFirst, the first record of the last
// rectangle selection, follows a rebuilt list.
void VELMF::Selection_Follow() {
    Lists_Follow();
    vb::trapSilently("Selection_Follow", [&] {
        const int16_t v = ActiveView();
        if (!currentTheme(*this, v)) return;
        if (MAPF* w = viewWindow(*this, v)) w->Highlight_Follow();
    });
}

// The lists follow at the end of every procedure, mouse moves included: they are looked at only when
// something that they follow changed since they last followed (selection::FollowMark), and the view
// tab strip is looked at in place first, so that a procedure that changed nothing looks no view up.
// Nothing else runs while they are made anew, so the mark taken then is of lists that follow the
// flags. The view is looked up anew, as every command looks it up, whenever the strip or the mark
// changed: the theme menu's end items (View_No) follow another tab and the edit state of its
// current theme, both of them in the mark.
void VELMF::Lists_Follow() {
    vb::trapSilently("Lists_Follow", [&] {
        VELMM1& m1 = cx.m1;
        if (listsFollowed_ && viewTabsHold(listsTabs_) && listsFollowed_->holdsLists(m1, listsTabs_.view, SelListTheme))
            return;
        listsFollowed_.reset();
        const int16_t v = ActiveView();
        ViewTabsMark tabs = viewTabsMark(v);
        const ThemeRecord* t = currentTheme(*this, v);
        const bool own = t ? SelListTheme.holds(*t) : SelListTheme.empty();
        if (!t) {
            if (!own) Sel_Change();
        } else if (!own || !selection::ListsFollowFlags(m1, t->SelFlags)) {
            SelList_Own(v, m1.CurTheme(v) - 1);
            selection::ListsFromFlags(m1, t->SelFlags);
            m1.SelFirst = m1.SelCount > 0 ? m1.SelList(0) : 0;
        }
        listsFollowed_ = selection::FollowMark::ofLists(m1, v, SelListTheme);
        listsTabs_ = std::move(tabs);
    });
}

bool VELMF::Selection_OnScreen(bool tellNone) {
    const int16_t v = ActiveView();
    // A selection of records of a file changed on disk since the map read it is dropped and told.
    if (mapview::ui::followDisk(cx, v, cx.m1.CurTheme(v) - 1)) return false;
    Selection_Follow();
    const ThemeRecord* t = currentTheme(*this, v);
    const bool any = t && t->SelFlags.contains(u'1');
    const MAPF* w = any ? viewWindow(*this, v) : nullptr;
    if (w && selection::HighlightOf(w->Map1->Layers(), *t) == selection::Highlight::Shown) {
        // Flags that the lists cannot hold (a project's) leave them empty: no command takes a part.
        if (t->SelFlags.count(u'1') <= cx.m1.SelList.size()) return true;
        cx.dialogs->MsgBox(selection::TooManyMessage(cx.m1.SelList.size()), ui::vbOKOnly | ui::vbExclamation);
        return false;
    }
    if (any || tellNone) cx.dialogs->MsgBox(QStringLiteral("選択状態のフューチャーがありません"), ui::vbOKOnly);
    return false;
}

void VELMF::Tree_Clear() {
    // A press belongs to the tree it hit.
    PressedOn = TreePress::None;
    TreeViewNo = 0;
    TreeView1->clear();
    ++TreeGeneration;
}

// The tree highlights the current theme of the view it lists, and nothing while that view has none:
// the node the user sees picked is the theme that the sheet shows and every command acts on. It is
// derived here alone, after every rebuild and once every procedure is over, whatever changed the
// current theme (a pick, a drop, a deletion, the sheet, a search, a project opened); a press on the
// view's own node or on empty space, or a key, leaves it on the current theme. Only a drag moves it
// on its own, under the pointer, until the drop.
void VELMF::TreeHighlight_Follow() {
    if (TreeDragging) return;
    const VELMM1& m1 = cx.m1;
    const int16_t v = TreeViewNo;
    const int16_t current = v >= 1 && v <= m1.CurTheme.UBound() ? m1.CurTheme(v) : int16_t(0);
    QTreeWidgetItem* node = current >= 1 ? nodeAt(*TreeView1, static_cast<int16_t>(current + 1)) : nullptr;
    if (TreeView1->currentItem() != node) TreeView1->setCurrentItem(node);
}

void VELMF::Tree_NodePick(Qt::MouseButton button, const QPoint& pos) {
    vb::trapSilently("Tree_NodePick", [&] {
        QTreeWidgetItem* item = TreeView1->itemAt(pos);
        // A press on empty space picks nothing and gives a drag nothing to move.
        PressedOn = TreePress::None;
        if (!item) return;
        // The node is kept by its number and text: the pending events below may empty the tree.
        const int16_t picked = nodeNumber(*TreeView1, item);
        const QString text = item->text(0);
        const int16_t v = ActiveView();
        const uint32_t tree = TreeGeneration;
        // The user's input waits while the pick runs; should anything else rebuild the tree or list
        // another view meanwhile, the pick belonged to the tree that was clicked, and ends with it.
        const auto stillPicked = [&] { return TreeGeneration == tree && ActiveView() == v; };
        vb::doEvents();
        if (v < 1 || !stillPicked()) return;
        VELMM1& m1 = cx.m1;
        PressedOn = picked >= 2 ? TreePress::ThemeNode : TreePress::ViewNode;
        if (picked >= 2) {
            m1.CurTheme(v) = static_cast<int16_t>(picked - 1);
            TreeHighlight_Follow();
            CurrentTheme_Follow();
        }
        if (picked == 1) {
            ViewP->setVisible(true);
            ThemeP->setVisible(false);
            ViewPChg();
            vb::doEvents();
        } else {
            ViewP->setVisible(false);
            ThemeP->setVisible(true);
            ThemePChg(text);
            vb::doEvents();
            if (!stillPicked()) return;
            Sel_Change();
            const ThemeRecord* t = currentTheme(*this, v);
            if (t && t->EditState == 0 &&
                (*CMBTN1)(6).Tag().compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0)
                ThemeTool_Click(6);
        }
        if (!stillPicked()) return;
        if (picked > 1 && button == Qt::RightButton && picked - 2 < m1.ThemeCount(v)) {
            QMenu* menu = m1.ThemeTable(picked - 2, v).Shown != 0 ? POP2 : POP1;
            menu->popup(TreeView1->viewport()->mapToGlobal(pos));
        }
    });
}

void VELMF::Tree_DragStart(Qt::MouseButtons buttons) {
    if ((buttons & Qt::LeftButton) && PressedOn != TreePress::None) TreeDragging = true;
}

void VELMF::Tree_DragTrack(const QPoint& pos) {
    if (TreeDragging) TreeView1->setCurrentItem(TreeView1->itemAt(pos));
}

void VELMF::Tree_DropMove() {
    vb::trapSilently("Tree_DropMove", [&] {
        QTreeWidgetItem* target = TreeView1->currentItem();
        if (!target) {
            TreeDragging = false;
            return;
        }
        const int16_t d = nodeNumber(*TreeView1, target);
        const int16_t v = ActiveView();
        // The drag moves the current theme, which its press picked (from the view's node: none).
        const int16_t from = PressedOn == TreePress::ThemeNode && v >= 1 ? static_cast<int16_t>(cx.m1.CurTheme(v) + 1)
                             : PressedOn == TreePress::ViewNode            ? int16_t(1)
                                                                           : int16_t(0);
        // A drop on the node it started from moves nothing and ends the drag.
        TreeDragging = false;
        if (d == from || from == 0) return;
        gis::MapControl* map = viewMap(*this, v);
        if (themes::CHGLayLst(cx.m1, v, static_cast<int16_t>(from - 1), static_cast<int16_t>(d - 1),
                              map ? &map->Layers() : nullptr) &&
            map)
            map->Refresh();
        // The theme dragged is current where it was dropped, and the tree highlights it there.
        LayLstDraw();
    });
}

void VELMF::Tree_AddQueued() {
    vb::trapSilently("Tree_AddQueued", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        if (v < 1) {
            // No view to add to: the files are dropped, or the next view opened would take them.
            m1.ThemeAddQueue.Count = 0;
            m1.ThemeAddQueue.Mode = 0;
            return;
        }
        gis::MapControl* viewMap1 = viewMap(*this, v);
        const themes::QueueOutcome out = themes::Tree_AddQueued(cx, v, viewMap1 ? &viewMap1->Layers() : nullptr);
        if (out.mode == 0) return;
        for (const QString& message : out.refused) cx.dialogs->MsgBox(message, ::ui::vbOKOnly | ::ui::vbExclamation);
        // The theme is added with what could be read; the user is told what is missing.
        for (const QString& damaged : out.damaged) cx.dialogs->MsgBox(damaged, ::ui::vbOKOnly | ::ui::vbExclamation);
        LayLstDraw();
        m1.ThemeAddQueue.Mode = 0;
        ViewPChg();
        if (out.mode == 2) {
            ALL_Theme();
            if (gis::MapControl* map = viewMap(*this, v)) map->setExtent(map->FullExtent());
        }
    });
}

namespace {

// The tree's mouse: a press picks, a move with the left button held drags, the release drops.
class TreeMouse : public QObject {
public:
    explicit TreeMouse(VELMF& main) : QObject(&main), main_(main) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            main_.Tree_NodePick(e->button(), e->position().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!main_.TreeDragging) main_.Tree_DragStart(e->buttons());
            else main_.Tree_DragTrack(e->position().toPoint());
            // The tree saw no press: a move with a button held selects nothing of its own.
            return main_.TreeDragging || e->buttons() != Qt::NoButton;
        }
        case QEvent::MouseButtonRelease:
            if (main_.TreeDragging) {
                main_.Tree_DropMove();
                return true;
            }
            return false;
        default: return false;
        }
    }

private:
    VELMF& main_;
};

}  // namespace

void VELMF::buildThemeTree() {
    TreeView1->viewport()->installEventFilter(new TreeMouse(*this));
    treeHighlightFollows_ = std::make_unique<::ui::AtProcedureEnd>([this] { TreeHighlight_Follow(); });
    TreeView1->setIconSize(QSize(16, 16));
    auto item = [this](QMenu* menu, std::map<int, QAction*>& items, int index, const QString& text,
                       void (VELMF::*handler)(int16_t)) {
        QAction* a = menu->addAction(text);
        items[index] = a;
        connect(a, &QAction::triggered, this, [this, handler, index] { (this->*handler)(static_cast<int16_t>(index)); });
    };
    item(POP1, PM1, 1, QStringLiteral("テーマの表示"), &VELMF::ThemePop_Hidden);
    item(POP1, PM1, 2, QStringLiteral("テーマ削除"), &VELMF::ThemePop_Hidden);
    item(POP1, PM1, 3, QStringLiteral("テーマ名称変更"), &VELMF::ThemePop_Hidden);
    item(POP2, PM2, 1, QStringLiteral("テーマの非表示"), &VELMF::ThemePop_Shown);
    item(POP2, PM2, 2, QStringLiteral("テーマの削除"), &VELMF::ThemePop_Shown);
    item(POP2, PM2, 3, QStringLiteral("テーマ名称変更"), &VELMF::ThemePop_Shown);
    item(POP2, PM2, 4, QStringLiteral("グラデーション凡例表示"), &VELMF::ThemePop_Shown);
}
