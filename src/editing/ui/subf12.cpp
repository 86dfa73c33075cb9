/*
 * Asks which kind of theme to create and records the answer in cx.m1. The constructor builds a
 * fixed dialog with a heading band and four picture buttons, makes itself the event filter of each
 * button, and finally resets the choice through Type_Load. The filter replaces each button's own
 * toggling: a press clears all the boxes through Type_Down, and the release ticks one box and sets
 * NewThemeKind and MemoTheme through Type_Up. ShowModal runs the dialog until it closes, and OK
 * only accepts.
 */
#include "editing/ui/subf12.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

#include "platform/vb/screen.h"

namespace {

using vb::px;
using vb::py;
// Builds a widget rectangle from layout units, converting each edge with vb::px or vb::py, so
// every position and size in this dialog uses the same units as setFixedSize.
QRect at(double left, double top, double width, double height) { return {px(left), py(top), px(width), py(height)}; }

// The picture above each box's caption: the kind drawn small.
QPixmap kindPicture(int index) {
    // The 40 by 28 size matches the icon size set on each button, so the picture is not scaled;
    // any index of 3 or more gets the memo drawing.
    QPixmap pm(40, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    switch (index) {
    case 0:  // points
        p.setBrush(Qt::red);
        for (const QPointF c : {QPointF(8, 18), QPointF(20, 8), QPointF(32, 20)}) p.drawEllipse(c, 3.5, 3.5);
        break;
    case 1: {  // a line
        const QPointF pts[] = {{3, 22}, {14, 8}, {26, 18}, {37, 5}};
        p.drawPolyline(pts, 4);
        break;
    }
    case 2: {  // a polygon
        const QPointF pts[] = {{4, 24}, {10, 4}, {34, 6}, {36, 22}, {20, 16}};
        p.setBrush(QColor(0, 160, 0));
        p.drawPolygon(pts, 5);
        break;
    }
    default:  // a memo: a note with lines of text
        p.setBrush(QColor(255, 255, 192));
        p.drawRect(QRectF(8, 2, 24, 24));
        p.setPen(QPen(Qt::darkGray, 1.5));
        for (int y : {9, 14, 19}) p.drawLine(QPointF(12, y), QPointF(28, y));
        break;
    }
    return pm;
}

}  // namespace

SUBF12::SUBF12(AppContext& context, QWidget* parent) : QDialog(parent), cx(context) {
    setObjectName(QStringLiteral("SUBF12"));
    setWindowTitle(QStringLiteral("Velms Pro Ver2.00 "));
    // A fixed dialog frame without minimise and maximise buttons, outside the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(4260), py(5868));

    Shape1 = new QFrame(this);
    Shape1->setGeometry(at(120, 120, 3975, 1095));
    Shape1->setStyleSheet(QStringLiteral("background: black; border: 2px solid black; border-radius: 10px"));
    Label1 = new QLabel(QStringLiteral("新規テーマの種類を選択してください"), this);
    Label1->setGeometry(at(360, 480, 3615, 375));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(9.6);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent"));

    // Top to bottom: point, MEMO, line, polygon.
    const char16_t* captions[4] = {u"ポイントテーマ", u"ラインテーマ", u"ポリゴンテーマ", u"MEMOテーマ"};
    // The tops are 960 apart, and index 3 at 2280 falls between point at 1320 and line at 3240, so
    // the MEMO box stands second although it is last in Check1.
    const int tops[4] = {1320, 3240, 4200, 2280};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Check1_%1").arg(i));
        b->setText(QString::fromUtf16(captions[i]));
        b->setIcon(QIcon(kindPicture(i)));
        b->setIconSize(QSize(40, 28));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The box is checkable only to show the state: the event filter sets the checked state
        // itself, and with no focus, no key press reaches a box.
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(at(480, tops[i], 3135, 975));
        b->installEventFilter(this);
        Check1[static_cast<size_t>(i)] = b;
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setGeometry(at(1080, 5400, 1815, 375));
    connect(Command1, &QPushButton::clicked, this, &SUBF12::Type_OK);
    // It runs after every widget exists, so NewThemeKind stays 0 from construction until a release
    // on a box changes it.
    Type_Load();
}

void SUBF12::ShowModal(AppContext& context, QWidget* parent) {
    // The dialog lives on the stack and exec blocks until it closes; the result code is not read,
    // because the choice is already in cx.m1.
    SUBF12 dialog(context, parent);
    dialog.exec();
}

void SUBF12::Type_Load() { cx.m1.NewThemeKind = 0; }

void SUBF12::Type_Down(int) {
    // The index is ignored: a press on any box clears all four, so the only box left ticked is the
    // one that gets the following release.
    for (QToolButton* b : Check1) b->setChecked(false);
}

void SUBF12::Type_Up(int index) {
    // Indexes outside 0 to 3 change nothing, not even MemoTheme.
    if (index < 0 || index > 3) return;
    Check1[static_cast<size_t>(index)]->setChecked(true);
    // Reset first so that only the MEMO case leaves it at 1: index 3 gives NewThemeKind 1 and
    // MemoTheme 1, while index 1 gives 2 and 0.
    cx.m1.MemoTheme = 0;
    switch (index) {
    case 0: cx.m1.NewThemeKind = 1; break;
    case 1: cx.m1.NewThemeKind = 2; break;
    case 2: cx.m1.NewThemeKind = 3; break;
    default:
        cx.m1.NewThemeKind = 1;
        cx.m1.MemoTheme = 1;
        break;
    }
}

void SUBF12::Type_OK() { accept(); }

// The boxes answer the mouse only: their own toggling is replaced by the group's press and release.
bool SUBF12::eventFilter(QObject* watched, QEvent* event) {
    // Finds which box the event belongs to; objects that are not one of the four boxes fall
    // through to the base filter at the end.
    for (int i = 0; i < 4; ++i) {
        if (watched != Check1[static_cast<size_t>(i)]) continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A double click arrives as press, release, double click, release, so treating the
            // double click as a press still leaves the box ticked after the second release.
            Type_Down(i);
            return true;
        case QEvent::MouseButtonRelease:
            // Qt sends the release to the widget that took the press, so the pressed box is ticked
            // even when the pointer is let go outside it.
            Type_Up(i);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Key events are swallowed so that a keyboard cannot toggle a box apart from the
            // group.
            return true;
        default:
            return QDialog::eventFilter(watched, event);
        }
    }
    return QDialog::eventFilter(watched, event);
}
