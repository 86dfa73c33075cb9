// A long session of random commands on the whole program: the menus and toolbars of the main
// window, the map window's command box, the mouse on the maps (clicks, drags, lines and polygons
// with Shift, Ctrl and Alt, right clicks, double clicks), the theme tree and its popups, the view
// tabs, and whatever dialog or window is open (its buttons, lists, boxes and menus). Every dialog of
// the seam is answered at random. The session runs on real themes; at the end no sanitizer has
// spoken, no test check failed, and every shapefile of the data folder and every theme's file reads
// clean in GDAL with one row per shape.
//
// The run is fixed by its seed: VELMS_SESSION_SEED chooses another, VELMS_SESSION_STEPS another
// length. A failure, a crash or a sanitizer report prints the seed and the last commands.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <deque>
#include <exception>

#include "core/ui/splash.h"
#include "platform/ui/commandbuttons.h"
#include "session_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define SESSION_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SESSION_SANITIZED 1
#endif
#ifdef SESSION_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using sessiontest::MouseStep;

// The seed and the last commands, printed when the process dies.
struct Trail {
    unsigned seed = 0;
    std::deque<std::string> last;
    void add(const QString& line) {
        last.push_back(line.toStdString());
        if (last.size() > 40) last.pop_front();
    }
    std::string text() const {
        std::string s = "session seed " + std::to_string(seed) + " (VELMS_SESSION_SEED), last commands:\n";
        for (const auto& l : last) s += "  " + l + "\n";
        return s;
    }
};
Trail trail;

void printTrail() { std::fputs(trail.text().c_str(), stderr); }

const char* const MapKeywords[] = {"LNADD", "JYO", "MAPON", "LDEL", "CLEAN", "NoSEL",
                                   "DRAW3", "BUN1", "SPL", "SELDEL", "ALLSEL"};

class LongSession : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
        const QByteArray s = qgetenv("VELMS_SESSION_SEED");
        seed = s.isEmpty() ? 20261213u : s.toUInt();
        const QByteArray n = qgetenv("VELMS_SESSION_STEPS");
        steps = n.isEmpty() ? DefaultSteps : n.toInt();
        rng.seed(seed);
        trail.seed = seed;
        trail.last.clear();
#ifdef SESSION_SANITIZED
        __sanitizer_set_death_callback(printTrail);
#endif
        previousTerminate = std::set_terminate([] {
            printTrail();
            std::abort();
        });
        if (!log.fileName().isEmpty()) log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        makeThemes();
        auto d = std::make_shared<sessiontest::SessionDialogs>(rng, folder);
        d->onUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        d->log = [this](const QString& what) { note(QStringLiteral("    ") + what); };
        dialogs_ = d.get();
        ctx().dialogs = d;
        // The add-theme dialog opens on the data folder.
        m1().IniFolder = folder;
        m1().IniDrive = ui::DriveListBox::driveOf(folder);
        main->resize(900, 640);
        addView();
        addThemesThroughDialog({"countries", "道路", "駅"});
        for (MAPF* w : windows()) w->resize(420, 320);
        settle();
    }
    void TearDown() override {
        // The windows go while the dialogs' random source and log are still there.
        if (main) {
            main->Main_Unload();
            settle();
            main.reset();
            settle();
        }
        if (dialogs_) dialogs_->log = nullptr;
        std::set_terminate(previousTerminate);
#ifdef SESSION_SANITIZED
        __sanitizer_set_death_callback(nullptr);
#endif
    }

    static constexpr int DefaultSteps = 2500;

    // VELMS_SESSION_LOG names a file that gets every command, for reading a run afterwards.
    void note(const QString& line) {
        trail.add(line);
        if (log.isOpen()) log.write(line.toUtf8() + '\n');
    }
    QFile log{QString::fromLocal8Bit(qgetenv("VELMS_SESSION_LOG"))};
    size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    template <class T>
    T& any(std::vector<T>& v) {
        return v[pick(v.size())];
    }

    std::vector<MAPF*> windows() {
        std::vector<MAPF*> out;
        for (QMdiSubWindow* s : main->MdiArea->subWindowList())
            if (auto* w = qobject_cast<MAPF*>(s); w && w->isVisible()) out.push_back(w);
        return out;
    }
    MAPF* activeWindow() {
        const int16_t v = main->ActiveView();
        if (v >= 1 && v <= m1().ViewWindows.UBound() + 1) {
            MAPF* w = m1().ViewWindows(v - 1);
            if (w && w->isVisible()) return w;
        }
        auto all = windows();
        return all.empty() ? nullptr : any(all);
    }

    // ---- the commands -----------------------------------------------------------------------------

    // An item of the main window's menus that the user can reach (visible menus, visible and enabled
    // items), or of a window's own menu bar.
    static void collectActions(QMenu* menu, std::vector<QAction*>& out) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
            if (a->menu()) collectActions(a->menu(), out);
            else out.push_back(a);
        }
    }
    static std::vector<QAction*> barActions(QMenuBar* bar, bool skipExit) {
        std::vector<QAction*> out;
        for (QAction* top : bar->actions())
            if (top->isVisible() && top->isEnabled() && top->menu()) {
                if (skipExit) emit top->menu()->aboutToShow();  // the file menu's window list
                collectActions(top->menu(), out);
            }
        if (skipExit)
            std::erase_if(out, [](QAction* a) { return a->text() == QStringLiteral("終了"); });
        return out;
    }
    void menuCommand() {
        auto actions = barActions(main->menuBar(), true);
        if (actions.empty()) return;
        QAction* a = any(actions);
        note(QStringLiteral("menu %1").arg(a->text()));
        a->trigger();
    }

    void toolbarCommand() {
        std::vector<std::pair<QString, ui::CommandButton*>> buttons;
        const std::pair<const char*, ui::CommandButtonArray*> rows[] = {
            {"project", main->ProBtn}, {"theme", main->CMBTN1}, {"map", main->CMBTN2}, {"edit", main->CMBTN3}};
        for (const auto& [name, row] : rows)
            for (int i = 0; i <= row->UBound(); ++i)
                if (ui::CommandButton* b = row->element(i); b && b->isVisible() && b->isEnabled()) {
                    // The edit row, while it is shown, is what the user works with most.
                    for (int k = row == main->CMBTN3 ? 4 : 1; k > 0; --k)
                        buttons.emplace_back(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i), b);
                }
        if (buttons.empty()) return;
        auto& [name, b] = any(buttons);
        note(QStringLiteral("toolbar %1 (%2)").arg(name, b->toolTip()));
        b->click();
    }

    void keywordCommand() {
        auto all = windows();
        if (all.empty()) return;
        MAPF* w = chance(80) ? activeWindow() : any(all);
        const QString k = QLatin1String(MapKeywords[pick(std::size(MapKeywords))]);
        // "DRAW3" rewrites the current theme's working copy from the buffer as polygons, whatever
        // its kind. Its one sender is the theme menu's paste, which sends it only for a polygon
        // theme under edit, once the whole theme is in the buffer: the word goes through it.
        if (k == QLatin1String("DRAW3")) {
            note(QStringLiteral("theme menu paste (sends DRAW3 to view %1)").arg(main->ActiveView()));
            main->Mnu_Theme(10);
            return;
        }
        note(QStringLiteral("map %1 command box %2").arg(w->ViewNo).arg(k));
        w->Text1.setText(QString());
        w->Text1.setText(k);
    }

    QPoint somewhere(MAPF& w) {
        return {4 + static_cast<int>(pick(std::max(1, w.Map1->width() - 8))),
                4 + static_cast<int>(pick(std::max(1, w.Map1->height() - 8)))};
    }
    void mouseCommand() {
        MAPF* w = activeWindow();
        if (!w) return;
        static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier,      Qt::NoModifier, Qt::NoModifier,
                                                          Qt::ShiftModifier,   Qt::ControlModifier,
                                                          Qt::AltModifier,     Qt::ShiftModifier | Qt::ControlModifier};
        const Qt::KeyboardModifiers mods = modifiers[pick(std::size(modifiers))];
        const int b = static_cast<int>(pick(20));
        const Qt::MouseButton button = b < 14 ? Qt::LeftButton : b < 19 ? Qt::RightButton : Qt::MiddleButton;
        std::vector<MouseStep> gesture;
        const QPoint p = somewhere(*w);
        QString what;
        switch (pick(6)) {
        case 0:  // a click
            what = QStringLiteral("click");
            gesture = {{MouseStep::Press, p, button, mods}, {MouseStep::Release, p, button, mods}};
            break;
        case 1: {  // a drag
            what = QStringLiteral("drag");
            const QPoint q = somewhere(*w);
            gesture = {{MouseStep::Press, p, button, mods},
                     {MouseStep::Move, (p + q) / 2, button, mods},
                     {MouseStep::Move, q, button, mods},
                     {MouseStep::Release, q, button, mods}};
            break;
        }
        case 2: {  // a line or polygon: clicks, the last one doubled
            what = QStringLiteral("vertices");
            QPoint at = p;
            const int n = 1 + static_cast<int>(pick(5));
            for (int i = 0; i < n; ++i) {
                gesture.push_back({MouseStep::Press, at, button, mods});
                gesture.push_back({MouseStep::Release, at, button, mods});
                at = somewhere(*w);
                gesture.push_back({MouseStep::Move, at, Qt::NoButton, mods});
            }
            gesture.push_back({MouseStep::DoubleClick, at, button, mods});
            gesture.push_back({MouseStep::Release, at, button, mods});
            break;
        }
        case 3:  // a double click
            what = QStringLiteral("double click");
            gesture = {{MouseStep::Press, p, button, mods},
                     {MouseStep::Release, p, button, mods},
                     {MouseStep::DoubleClick, p, button, mods},
                     {MouseStep::Release, p, button, mods}};
            break;
        case 4:  // hovering
            what = QStringLiteral("moves");
            for (int i = 0; i < 3; ++i) gesture.push_back({MouseStep::Move, somewhere(*w), Qt::NoButton, mods});
            break;
        default: {  // a press, moves, then another button's click before the release
            what = QStringLiteral("press with a second button");
            const QPoint q = somewhere(*w);
            const Qt::MouseButton other = button == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
            gesture = {{MouseStep::Press, p, button, mods},
                     {MouseStep::Move, q, button, mods},
                     {MouseStep::Press, q, other, mods},
                     {MouseStep::Release, q, other, mods},
                     {MouseStep::Release, q, button, mods}};
            break;
        }
        }
        note(QStringLiteral("map %1 tool %2 edit %3: %4 %5 mods %6 at (%7,%8)")
                 .arg(w->ViewNo)
                 .arg(m1().MapToolMode(w->ViewNo))
                 .arg(m1().MapEditMode(w->ViewNo))
                 .arg(what)
                 .arg(static_cast<int>(button))
                 .arg(mods.toInt())
                 .arg(p.x())
                 .arg(p.y()));
        sessiontest::playMouse(w, gesture);
    }

    void treeCommand() {
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(main->TreeView1); *it; ++it)
            if (!main->TreeView1->visualItemRect(*it).isEmpty()) items.push_back(*it);
        if (items.empty()) return;
        QWidget* vp = main->TreeView1->viewport();
        QTreeWidgetItem* item = any(items);
        const QPoint at = main->TreeView1->visualItemRect(item).center();
        if (chance(20)) {  // a drag onto another node
            QTreeWidgetItem* onto = any(items);
            const QPoint to = main->TreeView1->visualItemRect(onto).center();
            note(QStringLiteral("tree drag %1 onto %2").arg(item->text(0), onto->text(0)));
            QTest::mousePress(vp, Qt::LeftButton, {}, at);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
            return;
        }
        const Qt::MouseButton button = chance(35) ? Qt::RightButton : Qt::LeftButton;
        note(QStringLiteral("tree %1 click on %2").arg(button == Qt::LeftButton ? "left" : "right", item->text(0)));
        QTest::mouseClick(vp, button, {}, at);
    }

    // An item of an open popup of the tree, or the popup closed.
    bool popupCommand() {
        for (QMenu* m : {main->POP1, main->POP2}) {
            if (!m->isVisible()) continue;
            std::vector<QAction*> actions;
            collectActions(m, actions);
            m->hide();
            if (!actions.empty() && chance(80)) {
                QAction* a = any(actions);
                note(QStringLiteral("popup %1").arg(a->text()));
                a->trigger();
            } else {
                note(QStringLiteral("popup closed"));
            }
            return true;
        }
        return false;
    }

    void tabCommand() {
        if (chance(15)) {  // a window dragged to another size, down to almost nothing
            auto all = windows();
            if (all.empty()) return;
            MAPF* w = any(all);
            const QSize size(20 + static_cast<int>(pick(700)), 20 + static_cast<int>(pick(500)));
            note(QStringLiteral("view window %1 resized to %2x%3").arg(w->ViewNo).arg(size.width()).arg(size.height()));
            w->resize(size);
            return;
        }
        if (chance(5)) {
            auto all = windows();
            if (all.empty()) return;
            MAPF* w = any(all);
            note(QStringLiteral("view window %1 minimized and shown again").arg(w->ViewNo));
            w->showMinimized();
            QApplication::processEvents();
            w->showNormal();
            return;
        }
        if (chance(15)) {
            auto all = windows();
            if (all.empty()) return;
            MAPF* w = any(all);
            note(QStringLiteral("view window %1 closed").arg(w->ViewNo));
            w->close();
            return;
        }
        if (chance(40)) {
            auto all = windows();
            if (all.empty()) return;
            MAPF* w = any(all);
            note(QStringLiteral("view window %1 activated").arg(w->ViewNo));
            main->MdiArea->setActiveSubWindow(w);
            return;
        }
        if (main->SSTab1->count() == 0 || !main->SSTab1->isVisible()) return;
        const int i = static_cast<int>(pick(main->SSTab1->count()));
        note(QStringLiteral("view tab %1").arg(main->SSTab1->tabText(i)));
        QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(i).center());
    }

    // The windows and panels open besides the maps: dialogs, attribute windows, the main window's
    // sheets and gradation panels.
    std::vector<QWidget*> surfaces() {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && (qobject_cast<QDialog*>(w) || qobject_cast<VelmF0*>(w)))
                out.push_back(w);
        for (QMdiSubWindow* s : main->MdiArea->subWindowList())
            if (!qobject_cast<MAPF*>(s) && s->isVisible()) out.push_back(s);
        for (QWidget* panel : {static_cast<QWidget*>(main->LeftPanel), static_cast<QWidget*>(main->ClassPic),
                               static_cast<QWidget*>(main->Picture6)})
            if (panel && panel->isVisible()) out.push_back(panel);
        return out;
    }
    bool excluded(QWidget* w) const {
        // Folder and drive lists would walk the whole disk; the theme tree has its own command; Qt's
        // own parts (a menu bar's overflow button) open menus of their own event loop.
        if (auto* b = qobject_cast<QToolButton*>(w); b && b->menu()) return true;
        return w->objectName().startsWith(QStringLiteral("qt_")) || qobject_cast<ui::DirListBox*>(w) ||
               qobject_cast<ui::DriveListBox*>(w) || w == main->TreeView1 ||
               main->TreeView1->isAncestorOf(w);
    }
    void windowCommand() {
        auto all = surfaces();
        if (all.empty()) return;
        QWidget* s = any(all);
        const QString where = QString::fromLatin1(s->metaObject()->className()) + u' ' + s->windowTitle();
        const bool closable = s->isWindow() || qobject_cast<QMdiSubWindow*>(s);
        if (closable && chance(8)) {
            note(QStringLiteral("%1 closed").arg(where));
            s->close();
            return;
        }
        // The add-theme dialog: files of the data folder chosen, then OK.
        if (auto* d = qobject_cast<SUBF1*>(s); d && chance(50)) {
            auto items = d->LView->ListItems();
            QStringList chosen;
            for (int i = 1; i <= items.Count(); ++i)
                if (chance(40)) {
                    items(i).setSelected(true);
                    chosen << items(i).Text();
                }
            note(QStringLiteral("add-theme dialog OK with %1").arg(chosen.join(u',')));
            d->Command1->click();
            return;
        }
        std::vector<QWidget*> targets;
        for (QWidget* w : s->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || excluded(w)) continue;
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QAbstractItemView*>(w))
                targets.push_back(w);
        }
        std::vector<QAction*> actions;
        for (QMenuBar* bar : s->findChildren<QMenuBar*>())
            if (bar->isVisible()) {
                auto more = barActions(bar, false);
                actions.insert(actions.end(), more.begin(), more.end());
            }
        if (!actions.empty() && (targets.empty() || chance(15))) {
            QAction* a = any(actions);
            note(QStringLiteral("%1: menu %2").arg(where, a->text()));
            a->trigger();
            return;
        }
        if (targets.empty()) return;
        QWidget* t = any(targets);
        const QString name = QString::fromLatin1(t->metaObject()->className()) + u' ' + t->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(t)) {
            note(QStringLiteral("%1: button %2 \"%3\"").arg(where, name, b->text()));
            b->click();
        } else if (auto* c = qobject_cast<QComboBox*>(t)) {
            if (c->count() == 0) return;
            const int i = static_cast<int>(pick(c->count()));
            note(QStringLiteral("%1: %2 item %3 \"%4\"").arg(where, name).arg(i).arg(c->itemText(i)));
            c->setCurrentIndex(i);
        } else if (auto* e = qobject_cast<QLineEdit*>(t)) {
            static const char* const texts[] = {"", "0", "1", "5", "-3", "0.5", "100000", "abc", "名前", "1e300", "x y"};
            const QString text = QString::fromUtf8(texts[pick(std::size(texts))]);
            note(QStringLiteral("%1: %2 typed \"%3\"").arg(where, name, text));
            e->setFocus();
            e->selectAll();
            e->insert(text);  // typed, through the input method where it is Japanese
            if (chance(70)) QTest::keyClick(e, Qt::Key_Return);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(t)) {
            QAbstractItemModel* m = v->model();
            if (!m || m->rowCount() == 0) return;
            const int row = static_cast<int>(pick(std::min(m->rowCount(), 300)));
            const int col = m->columnCount() > 0 ? static_cast<int>(pick(std::min(m->columnCount(), 30))) : 0;
            const QModelIndex index = m->index(row, col);
            v->scrollTo(index);
            const QRect r = v->visualRect(index);
            if (r.isEmpty()) return;
            if (chance(25)) {  // a cell typed into, as the user types over a value
                static const char* const texts[] = {"0", "12", "-1", "abc", "x", "99999999999"};
                const QString text = QString::fromLatin1(texts[pick(std::size(texts))]);
                note(QStringLiteral("%1: %2 row %3 column %4 typed \"%5\"").arg(where, name).arg(row).arg(col).arg(text));
                QPointer<QAbstractItemView> alive(v);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
                if (!alive) return;
                QTest::keyClicks(v, text);
                if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, chance(80) ? Qt::Key_Return : Qt::Key_Escape);
                return;
            }
            const bool twice = chance(25);
            note(QStringLiteral("%1: %2 %3 row %4 column %5").arg(where, name, twice ? "double click" : "click").arg(row).arg(col));
            if (twice) QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
            else QTest::mouseClick(v->viewport(), Qt::LeftButton, chance(20) ? Qt::ControlModifier : Qt::NoModifier,
                                   r.center());
        }
    }

    // The user who has lost the views or the themes adds them again: a view when there is none,
    // themes through the add-theme dialog when the active view has none.
    bool replenish() {
        if (!chance(30)) return false;
        const int16_t v = main->ActiveView();
        if (m1().ViewCount == 0 || v < 1 || windows().empty()) {
            note(QStringLiteral("a view added again"));
            main->ProjTool_Click(4);
            return true;
        }
        if (m1().ThemeCount(v) > 0) return false;
        note(QStringLiteral("themes added again"));
        main->ThemeTool_Click(0);
        if (SUBF1* d = main->AddThemeDialog) {
            d->Dir1->setPath(folder);
            auto items = d->LView->ListItems();
            for (int i = 1; i <= items.Count(); ++i) items(i).setSelected(chance(60));
            d->Command1->click();
        }
        return true;
    }

    void step(int i) {
        if (popupCommand()) return;
        note(QStringLiteral("step %1: %2 views, %3 themes in view %4")
                 .arg(i)
                 .arg(m1().ViewCount)
                 .arg(main->ActiveView() >= 1 ? m1().ThemeCount(main->ActiveView()) : 0)
                 .arg(main->ActiveView()));
        if (replenish()) return;
        const int r = static_cast<int>(pick(100));
        if (r < 9) menuCommand();
        else if (r < 24) toolbarCommand();
        else if (r < 29) keywordCommand();
        else if (r < 62) mouseCommand();
        else if (r < 70) treeCommand();
        else if (r < 74) tabCommand();
        else windowCommand();
    }

    // The program's own modal windows (the new-theme kind dialog, the memo dialog) run an event
    // loop of their own inside a step: the user clicks about in them a few times, then closes them.
    QTimer modalUser;
    QPointer<QDialog> modalSeen;
    int modalActs = 0;
    void answerModal() {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        if (d != modalSeen) {
            modalSeen = d;
            modalActs = 0;
        }
        const QString where = QStringLiteral("modal %1").arg(d->metaObject()->className());
        if (++modalActs > 6 || chance(20)) {
            note(where + QStringLiteral(": closed"));
            d->reject();
            return;
        }
        const QList<QWidget*> kids = d->findChildren<QWidget*>();
        if (kids.isEmpty()) return;
        QWidget* k = kids[static_cast<qsizetype>(pick(static_cast<size_t>(kids.size())))];
        if (!k->isVisible() || !k->isEnabled()) return;
        note(QStringLiteral("%1: click on %2 %3").arg(where, k->metaObject()->className(), k->objectName()));
        QTest::mouseClick(k, Qt::LeftButton, {}, k->rect().center());
    }

    unsigned seed = 0;
    int steps = DefaultSteps;
    std::mt19937 rng;
    sessiontest::SessionDialogs* dialogs_ = nullptr;
    std::terminate_handler previousTerminate = nullptr;
};

TEST_F(LongSession, RandomCommandsLeaveNoCrashAndCleanFiles) {
    SCOPED_TRACE(QStringLiteral("session seed %1 (VELMS_SESSION_SEED)").arg(seed).toStdString());
    // A step that waits for something nobody gives (an event loop of its own) ends the run with
    // the trail instead of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fputs("a step did not end within a minute\n", stderr);
        printTrail();
        std::abort();
    });
    QObject::connect(&modalUser, &QTimer::timeout, [this] { answerModal(); });
    modalUser.start(30);
    for (int i = 0; i < steps; ++i) {
        watchdog.start(60000);
        step(i);
        settle();
        if (HasFailure()) {
            ADD_FAILURE() << trail.text();
            break;
        }
    }
    // Every theme's file, then the session ends as the user ends it: the windows closed, the
    // settings written.
    QStringList files;
    for (int v = 1; v <= m1().ViewCount; ++v)
        for (int t = 0; t < m1().ThemeCount(v); ++t) {
            const QString f = m1().ThemeTable(t, v).FilePath;
            if (f.endsWith(QStringLiteral(".shp"), Qt::CaseInsensitive) && !files.contains(f)) files << f;
        }
    main->Main_Unload();
    settle();
    main.reset();
    settle();
    dialogs_->clear();

    QDirIterator it(folder, {"*.shp", "*.SHP"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString f = it.next(); !files.contains(f)) files << f;
    files.removeIf([](const QString& f) { return !QFile::exists(f); });
    for (const QString& f : themeFiles()) EXPECT_TRUE(files.contains(f)) << f.toStdString() << " is gone";
    files.sort();
    for (const QString& f : files) {
        const sessiontest::ShapefileCheck c = sessiontest::checkShapefile(f);
        EXPECT_TRUE(c.ok) << c.report.toStdString() << "\n" << trail.text();
    }
}

}  // namespace
