#pragma once
// SUBF2: the display-style dialog. It shows the style boxes of one theme kind (markers, line styles
// or fills) with the theme's style ticked; "OK" stores the ticked style into the theme, restyles the
// theme's layer when the theme is shown, and tells the main window to refill the theme sheet
// ("SUBF2"). It is modeless: the theme it stores into is the one it was opened for, whatever theme
// is current when OK is pressed.
#include <QDialog>
#include <QList>
#include <QToolButton>
#include <array>
#include <cstdint>

#include "themes/displaystyle.h"

struct AppContext;
class QFrame;
class QPushButton;
class VELMF;

// A graphical check box of a style array: a button with its picture and caption that shows its
// tick as pressed. A click does not change the tick by itself; the dialog's mouse handlers set it.
class StyleBox : public QToolButton {
    Q_OBJECT
public:
    StyleBox(const QIcon& picture, const QString& caption, QWidget* parent);
    int Value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value != 0); }

protected:
    void nextCheckState() override {}
};

class SUBF2 : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog for the theme in slot `slot` of view `view` (Style_Load runs before the
    // constructor returns, from StyleKind and StyleCode); not shown yet.
    SUBF2(AppContext& context, int16_t view, int16_t slot, QWidget* parent = nullptr);

    // The theme sheet's style button: StyleKind and StyleCode from the theme's ShapeKind and
    // SymStyle, then the dialog loaded afresh for that theme (one that is open closes without
    // storing) and shown modeless.
    static SUBF2* showFor(VELMF& main, int16_t view, int16_t slot);

    std::array<QFrame*, 3> PIC1{};
    QList<StyleBox*> STYPE1;  // markers, codes 0..3
    QList<StyleBox*> STYPE2;  // line styles, codes 0..4
    QList<StyleBox*> STYPE3;  // fills, codes 0..10
    QPushButton* Command1 = nullptr;  // "OK"
    QPushButton* Command2 = nullptr;  // "キャンセル"

    void Style_Load();
    // Mouse button pressed / released on box `index` of STYPE`group` (1..3).
    void Style_Down(int group, int index);
    void Style_Up(int group, int index);
    void Style_OK();
    void Style_Cancel();

    const themes::StyleTarget& target() const { return target_; }

private:
    QList<StyleBox*>* boxesOf(int group);
    AppContext& cx;
    themes::StyleTarget target_;
    int16_t loadedKind_ = -1;  // StyleKind at the load: the array that OK reads
};
