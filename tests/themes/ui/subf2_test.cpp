// The display-style dialog: its three box arrays and their ticks, OK storing into the theme the
// dialog was opened for (also when the current theme or the list changed meanwhile), Cancel storing
// nothing, and the headless parts: the theme a style goes to and the restyling of its layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "core/ui/velmf.h"
#include "platform/controls/commandfield.h"
#include "platform/map/imagelayer.h"
#include "platform/map/map.h"
#include "platform/map/maplayer.h"
#include "support/context.h"
#include "themes/displaystyle.h"
#include "themes/ui/subf2.h"

namespace {

// ---- the headless parts ----------------------------------------------------------------------------

TEST(DisplayStyleCaptions, OneBoxPerStyleCodeOfEachKind) {
    EXPECT_EQ(themes::styleCaptions(0), (QStringList{"円", "四角", "三角", "十字"}));
    EXPECT_EQ(themes::styleCaptions(1), (QStringList{"実線", "破線", "点線", "一点鎖線", "二点鎖線"}));
    const QStringList fills = themes::styleCaptions(2);
    ASSERT_EQ(fills.size(), 11);
    EXPECT_EQ(fills[0], "塗りつぶし");
    EXPECT_EQ(fills[7], "斜格子");
    EXPECT_EQ(fills[10], "網掛　濃");
    EXPECT_TRUE(themes::styleCaptions(4).isEmpty());
}

class StyleTheme : public vtest::ContextTest {
protected:
    // Puts a theme into the next slot of view 1.
    ThemeRecord& addTheme(const QString& name, int16_t kind, int16_t style = 0) {
        VELMM1& m1 = ctx().m1;
        const int16_t slot = m1.ThemeCount(1)++;
        ThemeRecord& r = m1.ThemeTable(slot, 1);
        r.ThemeName = name;
        r.ShapeKind = kind;
        r.SymStyle = style;
        r.FilePath = "/data/" + name + ".shp";
        return r;
    }
    // Inserts a theme at the top of view 1, the others one slot down, as adding a theme does.
    void insertOnTop(const QString& name, int16_t kind) {
        VELMM1& m1 = ctx().m1;
        for (int s = m1.ThemeCount(1); s > 0; --s) m1.ThemeTable(s, 1) = m1.ThemeTable(s - 1, 1);
        m1.ThemeTable(0, 1) = ThemeRecord{};
        m1.ThemeTable(0, 1).ThemeName = name;
        m1.ThemeTable(0, 1).ShapeKind = kind;
        ++m1.ThemeCount(1);
    }
    // Removes the theme in the slot, the others one slot up.
    void removeSlot(int slot) {
        VELMM1& m1 = ctx().m1;
        for (int s = slot; s < m1.ThemeCount(1) - 1; ++s) m1.ThemeTable(s, 1) = m1.ThemeTable(s + 1, 1);
        m1.ThemeTable(m1.ThemeCount(1) - 1, 1) = ThemeRecord{};
        --m1.ThemeCount(1);
    }
};

TEST_F(StyleTheme, TheStyleGoesToTheThemeTheDialogWasOpenedFor) {
    addTheme("roads", 1);
    addTheme("wells", 0);
    addTheme("towns", 2);
    const themes::StyleTarget wells = themes::styleTarget(ctx().m1, 1, 1);
    EXPECT_EQ(wells.slot, 1);
    EXPECT_EQ(wells.name, "wells");
    EXPECT_EQ(wells.kind, 0);
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), 1);
    // Another theme becoming current changes nothing.
    ctx().m1.CurTheme(1) = 3;
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), 1);
    // A theme added on top moves it one slot down; a theme deleted above moves it back up.
    insertOnTop("rivers", 1);
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), 2);
    removeSlot(0);
    removeSlot(0);
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), 0);
    // Renamed (the end of an edit numbers a name another theme bears): still the same theme.
    ctx().m1.ThemeTable(0, 1).ThemeName = "wells2";
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), 0);
    // Gone: nowhere to store, also once another theme of its name and kind takes its place (as after
    // a project opened with such a theme).
    removeSlot(0);
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), -1);
    addTheme("wells", 0);
    EXPECT_EQ(themes::findStyleTarget(ctx().m1, wells), -1);
    // No theme in the slot, no view.
    EXPECT_EQ(themes::styleTarget(ctx().m1, 1, 7).slot, -1);
    EXPECT_EQ(themes::styleTarget(ctx().m1, 0, 0).slot, -1);
    EXPECT_EQ(themes::styleTarget(ctx().m1, 101, 0).slot, -1);
}

// ---- the dialog ----------------------------------------------------------------------------------

class StyleDialog : public StyleTheme {
protected:
    StyleDialog() {
        ctx().CMDTXT = &cmd;
    }
    ~StyleDialog() override {
        if (dlg) delete dlg.data();
        ctx().CMDTXT = nullptr;
    }
    // Opens the dialog as the style button does: kind and code of the theme, then the dialog.
    SUBF2& open(int16_t slot) {
        const ThemeRecord& r = ctx().m1.ThemeTable(slot, 1);
        ctx().m1.StyleKind = r.ShapeKind;
        ctx().m1.StyleCode = r.SymStyle;
        dlg = new SUBF2(ctx(), 1, slot);
        dlg->show();
        return *dlg;
    }
    static QList<int> ticked(const QList<StyleBox*>& boxes) {
        QList<int> out;
        for (int i = 0; i < boxes.size(); ++i)
            if (boxes[i]->Value() == 1) out << i;
        return out;
    }
    // A press and a release of the left button on the box, as the mouse gives them.
    static void click(StyleBox* box) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(box, &release);
    }
    bool closed() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dlg.isNull();
    }
    QStringList sent;
    // Records each keyword and clears the field after it, as the main window does.
    ui::CommandField cmd{[this] {
        if (cmd.Text().isEmpty()) return;
        sent << cmd.Text();
        cmd.setText(QString());
    }};
    QPointer<SUBF2> dlg;
};

TEST_F(StyleDialog, EachKindShowsItsOwnBoxesWithTheThemesStyleTicked) {
    struct Case {
        int16_t kind, style;
        int boxes;
    };
    for (const Case c : {Case{0, 2, 4}, Case{1, 4, 5}, Case{2, 9, 11}}) {
        SCOPED_TRACE(c.kind);
        addTheme(QStringLiteral("t%1").arg(c.kind), c.kind, c.style);
        SUBF2& d = open(ctx().m1.ThemeCount(1) - 1);
        EXPECT_EQ(d.windowTitle(), "Velms Lt Ver1.00  表示タイプ設定");
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d.PIC1[size_t(k)]->isVisible(), k == c.kind) << k;
        const QList<StyleBox*>* arrays[] = {&d.STYPE1, &d.STYPE2, &d.STYPE3};
        EXPECT_EQ(arrays[c.kind]->size(), c.boxes);
        EXPECT_EQ(ticked(*arrays[c.kind]), QList<int>{c.style});
        EXPECT_EQ((*arrays[c.kind])[c.style]->text(), themes::styleCaptions(c.kind)[c.style]);
        EXPECT_EQ(d.Command1->text(), "OK");
        EXPECT_EQ(d.Command2->text(), "キャンセル");
        d.Style_Cancel();
        EXPECT_TRUE(closed());
    }
}

TEST_F(StyleDialog, BoxesOfAnArrayActAsOneRadioGroup) {
    ThemeRecord& t = addTheme("wells", 0, 2);
    SUBF2& d = open(0);
    click(d.STYPE1[3]);
    EXPECT_EQ(ticked(d.STYPE1), QList<int>{3});
    click(d.STYPE1[3]);  // the ticked box clicked again stays ticked
    EXPECT_EQ(ticked(d.STYPE1), QList<int>{3});
    click(d.STYPE1[0]);
    EXPECT_EQ(ticked(d.STYPE1), QList<int>{0});
    // A box held down is the only one ticked while the button is down.
    d.Style_Down(1, 1);
    EXPECT_EQ(ticked(d.STYPE1), QList<int>{1});
    d.Style_Up(1, 1);
    EXPECT_EQ(ticked(d.STYPE1), QList<int>{1});
    EXPECT_EQ(t.SymStyle, 2);  // nothing is stored before OK
    d.Command1->click();
    EXPECT_EQ(t.SymStyle, 1);
    EXPECT_EQ(sent, QStringList{"SUBF2"});
    EXPECT_TRUE(closed());
}

TEST_F(StyleDialog, OkStoresTheTickedStyleAndTellsTheMainWindow) {
    ThemeRecord& towns = addTheme("towns", 2, 0);
    SUBF2& d = open(0);
    click(d.STYPE3[10]);  // "網掛　濃"
    d.Command1->click();
    EXPECT_EQ(towns.SymStyle, 10);
    EXPECT_EQ(sent, QStringList{"SUBF2"});
    EXPECT_TRUE(closed());

    // Unchanged: the code ticked at opening is stored, and the main window is told all the same.
    towns.SymStyle = 6;
    open(0).Style_OK();
    EXPECT_EQ(towns.SymStyle, 6);
    EXPECT_EQ(sent, (QStringList{"SUBF2", "SUBF2"}));
}

TEST_F(StyleDialog, CancelStoresNothing) {
    ThemeRecord& roads = addTheme("roads", 1, 1);
    SUBF2& d = open(0);
    click(d.STYPE2[4]);
    d.Command2->click();
    EXPECT_EQ(roads.SymStyle, 1);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(closed());
}

TEST_F(StyleDialog, AnImageThemeTicksNothingAndStoresNothing) {
    ThemeRecord& photo = addTheme("photo", 4, 0);
    ctx().m1.StyleKind = 4;
    ctx().m1.StyleCode = 0;
    SUBF2& d = open(0);
    for (const QList<StyleBox*>* a : {&d.STYPE1, &d.STYPE2, &d.STYPE3}) EXPECT_TRUE(ticked(*a).isEmpty());
    click(d.STYPE3[5]);
    d.Style_OK();
    EXPECT_EQ(photo.SymStyle, 0);
    EXPECT_EQ(sent, QStringList{"SUBF2"});
}

TEST_F(StyleDialog, OkStoresIntoTheThemeItWasOpenedForWhateverIsCurrentThen) {
    VELMM1& m1 = ctx().m1;
    addTheme("wells", 0, 0);
    addTheme("towns", 2, 4);
    m1.CurTheme(1) = 1;
    SUBF2& d = open(0);
    click(d.STYPE1[3]);
    // Meanwhile the user picks the polygon theme and adds another theme on top.
    m1.CurTheme(1) = 2;
    insertOnTop("rivers", 1);
    d.Style_OK();
    EXPECT_EQ(m1.ThemeTable(1, 1).ThemeName, "wells");
    EXPECT_EQ(m1.ThemeTable(1, 1).SymStyle, 3);
    EXPECT_EQ(m1.ThemeTable(2, 1).SymStyle, 4);  // the polygon theme keeps its fill
    EXPECT_EQ(m1.ThemeTable(0, 1).SymStyle, 0);
    EXPECT_EQ(sent, QStringList{"SUBF2"});
}

TEST_F(StyleDialog, ThemeDeletedWhileOpenGetsNothingAndNoOtherThemeDoes) {
    VELMM1& m1 = ctx().m1;
    addTheme("wells", 0, 0);
    addTheme("springs", 0, 1);
    SUBF2& d = open(0);
    click(d.STYPE1[2]);
    removeSlot(0);  // springs is now in slot 0, of the same kind
    dialogs().answerMsgBox(ui::vbOK);
    d.Style_OK();
    EXPECT_EQ(dialogs().messages(), QStringList{"スタイルを設定するテーマは削除されています"});
    EXPECT_EQ(m1.ThemeTable(0, 1).SymStyle, 1);
    EXPECT_EQ(sent, QStringList{"SUBF2"});
    EXPECT_TRUE(closed());
}

TEST_F(StyleDialog, TheStyleButtonsEntryOpensOneDialogForTheThemeAndTheMainWindowUnloadsIt) {
    ctx().CMDTXT = nullptr;
    VELMF main(ctx());
    ThemeRecord& wells = addTheme("wells", 0, 2);
    ThemeRecord& towns = addTheme("towns", 2, 8);
    QPointer<SUBF2> first = SUBF2::showFor(main, 1, 0);
    EXPECT_EQ(ctx().m1.StyleKind, 0);
    EXPECT_EQ(ctx().m1.StyleCode, 2);
    EXPECT_TRUE(first->isVisible());
    click(first->STYPE1[1]);
    // The button again for another theme: the open dialog goes without storing.
    QPointer<SUBF2> second = SUBF2::showFor(main, 1, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(wells.SymStyle, 2);
    EXPECT_EQ(ctx().m1.StyleKind, 2);
    EXPECT_EQ(ticked(second->STYPE3), QList<int>{8});
    EXPECT_EQ(main.StyleDialog.data(), second.data());
    main.Main_Unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(towns.SymStyle, 8);
}

}  // namespace
