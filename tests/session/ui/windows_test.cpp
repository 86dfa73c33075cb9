// The windows as a user sees them: each dialog and sub-window opens wide enough for its caption and
// large enough for its controls, and the frames show the program's icon.
#include <QColorDialog>
#include <QFontDialog>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include "attributes/ui/attr_fixture.h"
#include "core/ui/splash.h"
#include "core/ui/subf5.h"
#include "core/ui/toolbar_icons.h"
#include "editing/ui/subf12.h"
#include "editing/ui/subf16.h"
#include "platform/ui/qtdialogs.h"
#include "themes/ui/subf1.h"
#include "themes/ui/subf2.h"

namespace {

using attrtest::AttrTest;

// The room the style's own title bar leaves for the caption at the window's width, with every frame
// control a window manager may draw (system menu, minimise, maximise, close).
int titleRoom(const QWidget& w) {
    QStyleOptionTitleBar bar;
    bar.initFrom(&w);
    bar.text = w.windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint;
    bar.rect = QRect(0, 0, w.width(), w.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &w));
    return w.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &w).width();
}

int captionText(const QWidget& w) {
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(w.windowTitle());
}

// The controls that stick out past the right or bottom edge of a window that places its controls.
QStringList cutControls(const QWidget& w) {
    QStringList cut;
    if (w.layout() || qobject_cast<const QMdiSubWindow*>(&w)) return cut;
    for (const QWidget* c : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isWindow() || !c->isVisible()) continue;
        const QRect g = c->geometry();
        if (g.right() >= w.width() || g.bottom() >= w.height())
            cut << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(QLatin1String(c->metaObject()->className()), c->objectName())
                       .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    return cut;
}

// The labels whose one line of text is cut short; labels that show a value (a folder's path) aside.
QStringList cutLabels(const QWidget& w, const QStringList& values) {
    QStringList cut;
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || values.contains(l->objectName())) continue;
        QString shown = l->text();
        if (l->buddy()) shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));  // a mnemonic's marker
        const int text = l->fontMetrics().horizontalAdvance(shown);
        if (text > l->contentsRect().width()) cut << QStringLiteral("%1 (%2 in %3)").arg(l->text()).arg(text).arg(l->width());
    }
    return cut;
}

// Runs `show`, which blocks in a modal dialog's loop; the dialog is looked at as it is up and closed.
void whileModal(const std::function<void()>& show, const std::function<void(QWidget&)>& look) {
    bool seen = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        probe.stop();
        seen = true;
        look(*w);
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    probe.start();
    try {
        show();
    } catch (const vb::Error&) {  // a cancelled common dialog
    }
    EXPECT_TRUE(seen);
}

TEST_F(AttrTest, EveryWindowOpensWideEnoughForItsCaptionAndItsControls) {
    ui::QtDialogs qt;
    qt.defaultTitle = ctx().dialogs->defaultTitle;
    ui::CommonDialog open;
    open.DialogTitle = QStringLiteral("グラデーション設定ファイルの読み込み");
    open.Filter = QStringLiteral("GINファイル (*.GIN)|*.GIN");
    open.InitDir = data_.path();
    ui::CommonDialog colour;
    ui::CommonDialog font;

    struct Case {
        const char* name;
        bool modal;
        std::function<QWidget*()> show;  // the window shown, or (modal) runs the dialog's loop
        QStringList values;               // labels that show a value rather than a text of their own
    } cases[] = {
        {"SUBF1 add theme", false, [&] { return static_cast<QWidget*>(SUBF1::Open(*main)); }, {"Label2"}},
        {"SUBF2 display type", false, [&] { return static_cast<QWidget*>(SUBF2::showFor(*main, 1, 0)); }, {}},
        {"SUBF5 toolbar settings", false, [&] {
             main->Mnu_File(11);
             return static_cast<QWidget*>(main->ToolbarDialog);
         }, {}},
        {"SUBF6 four fields", false, [&] {
             auto* d = new SUBF6(ctx(), main.get());
             d->setAttribute(Qt::WA_DeleteOnClose);
             d->show();
             return static_cast<QWidget*>(d);
         }, {}},
        {"SUBF7 condition search", false, [&] { return static_cast<QWidget*>(SUBF7::showFor(*main, false)); }, {}},
        {"SUBF3 attribute window", false, [&] { return static_cast<QWidget*>(&openWindow()); }, {}},
        {"SUBF8 statistics", false, [&] { return static_cast<QWidget*>(SUBF8::showFor(*m1().AttrWindows(0))); }, {}},
        {"MAPF map window", false, [&] { return static_cast<QWidget*>(&window(1)); }, {}},
        {"SUBF12 new theme kind", true, [&] {
             SUBF12::ShowModal(ctx(), main.get());
             return nullptr;
         }, {}},
        {"SUBF16 memo", true, [&] {
             SUBF16::ShowModal(ctx(), main.get());
             return nullptr;
         }, {}},
        {"message box", true, [&] {
             const QString title = QStringLiteral("グラデーション設定ファイル上書き確認");
             qt.msgBox({QStringLiteral("中止"), ui::vbYesNo | ui::vbQuestion, title});
             return nullptr;
         }, {}},
        {"input box", true, [&] {
             qt.inputBox({QStringLiteral("幅"), QStringLiteral("標高値のフィールドの番号を入力"), {}});
             return nullptr;
         }, {}},
        {"open dialog", true, [&] {
             qt.show(ui::CommonDialogKind::Open, open);
             return nullptr;
         }, {}},
        {"colour dialog", true, [&] {
             qt.show(ui::CommonDialogKind::Color, colour);
             return nullptr;
         }, {}},
        {"font dialog", true, [&] {
             qt.show(ui::CommonDialogKind::Font, font);
             return nullptr;
         }, {}},
    };
    const auto check = [](const Case& c, QWidget& w) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(w.windowTitle().isEmpty());
        EXPECT_GE(titleRoom(w), captionText(w)) << w.windowTitle().toStdString() << " in " << w.width() << " pixels";
        EXPECT_EQ(cutControls(w), QStringList());
        EXPECT_EQ(cutLabels(w, c.values), QStringList());
    };
    for (const Case& c : cases) {
        if (c.modal) {
            whileModal([&] { c.show(); }, [&](QWidget& w) { check(c, w); });
            continue;
        }
        QWidget* w = c.show();
        ASSERT_NE(w, nullptr) << c.name;
        ASSERT_TRUE(w->isVisible()) << c.name;
        check(c, *w);
    }
    dialogs().clear();
}

// The frames show the program's icon: the main window's, a map window's and an attribute window's.
// A sub-window's frame draws the icon the sub-window was given itself; without one it draws the
// toolkit's logo, whatever icon the main window has.
TEST_F(AttrTest, FramesShowTheProgramsIcon) {
    const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    const QImage program = picture(programIcon());
    ASSERT_FALSE(program.isNull());
    const QImage toolkit = picture(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton));
    ASSERT_NE(program, toolkit);
    const struct {
        const char* name;
        QWidget* window;
    } windows[] = {{"main window", main.get()}, {"map window", &window(1)}, {"attribute window", &openWindow()}};
    for (const auto& w : windows) {
        EXPECT_EQ(picture(w.window->windowIcon()), program) << w.name;
        EXPECT_TRUE(w.window->testAttribute(Qt::WA_SetWindowIcon)) << w.name;
    }
}

}  // namespace
