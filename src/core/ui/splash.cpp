/*
 * Builds the borderless splash window and the small four-field dialog. VelmF0 fixes its size,
 * centres itself on the primary screen, places six lamps and starts a 500 ms timer whose ticks
 * light the lamps one by one and then stop the timer; a press anywhere on it closes it. SUBF6 lays
 * out four label and edit rows, a boxed label and two buttons. Its OK hands Tag to the main
 * window's command field, storing the first two fields as a picked point when the tag is "PMOV",
 * and its Cancel clears that field.
 */
#include "core/ui/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

namespace {
using vb::px;
using vb::py;

// Centres the widget's current size in the primary screen's available area, so call it after the
// size is fixed. With no primary screen the widget stays where it is.
void centre(QWidget* w) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        w->move(s.left() + (s.width() - w->width()) / 2, s.top() + (s.height() - w->height()) / 2);
    }
}

// One lamp of the splash window: dark when off, lit when pressed.
class Lamp : public QWidget {
public:
    using QWidget::QWidget;
    // Read by paintEvent to choose the gradient colours. Timer1_Timer sets it and then calls
    // update(), because changing this field alone does not repaint the lamp.
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The focal point sits a sixth of the size up and left of the centre, so the brightest
        // spot is toward the upper left.
        QRadialGradient g(r.center(), r.width() / 2, r.center() - QPointF(r.width() / 6, r.height() / 6));
        g.setColorAt(0, on ? QColor(255, 255, 200) : QColor(90, 90, 90));
        g.setColorAt(1, on ? QColor(255, 170, 0) : QColor(30, 30, 30));
        p.setBrush(g);
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.drawEllipse(r);
    }
};

// Top-left corners of the six lamps, in the units that px and py convert, listed in the order the
// lamps light.
const int LampPlaces[6][2] = {{2280, 120}, {0, 3000}, {3480, 480}, {360, 120}, {1320, 1080}, {3960, 2760}};
}  // namespace

VelmF0::VelmF0(AppContext&, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    // Closing the window, here by a press, also deletes it, so nothing may use this object after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form1"));
    setObjectName(QStringLiteral("VelmF0"));
    const int w = px(4656), h = py(3516);
    setFixedSize(w, h);
    centre(this);
    counter_ = 0;
    Label1 = new QLabel(QStringLiteral("Ver 1.00"), this);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSize(12);
    f.setBold(true);
    f.setItalic(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->setGeometry(px(2760), py(2280), px(1692), py(252));
    for (int i = 0; i < 6; ++i) {
        auto* lamp = new Lamp(this);
        lamp->setGeometry(px(LampPlaces[i][0]), py(LampPlaces[i][1]), px(372), py(372));
        // Presses pass through the lamps to the window itself, so a click on a lamp still reaches
        // mousePressEvent and closes the splash.
        lamp->setAttribute(Qt::WA_TransparentForMouseEvents);
        SSRibbon2[size_t(i)] = lamp;
    }
    // Only the ellipse is drawn and takes clicks.
    setMask(QRegion(10, 10, std::max(0, w - 20), std::max(0, h - 20), QRegion::Ellipse));
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &VelmF0::Timer1_Timer);
    Timer1.start();
}

// Tick 1 lights lamp 0 at 500 ms and tick 6 lights lamp 5 at 3 s. Tick 7, at 3.5 s, finds counter_
// at 6 and stops the timer. lit_ keeps the same state as each Lamp::on, for lampOn().
void VelmF0::Timer1_Timer() {
    if (counter_ < 6) {
        lit_[size_t(counter_)] = true;
        // The cast holds because the constructor stores only Lamp objects in SSRibbon2.
        static_cast<Lamp*>(SSRibbon2[size_t(counter_)])->on = true;
        SSRibbon2[size_t(counter_)]->update();
        ++counter_;
    } else {
        Timer1.stop();
    }
}

void VelmF0::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

void VelmF0::paintEvent(QPaintEvent*) {
    // The splash picture: a dark sky with a contour map and the program's name.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // Ring k is shifted by (3k, -2k) from this centre, and its radii grow as 0.05k of the width
    // and 0.045k of the height. Ring 7 is 0.35 of the width across by 0.315 of the height and is
    // the brightest green, (0, 230, 130).
    const QPointF c(width() * 0.45, height() * 0.5);
    for (int k = 1; k <= 7; ++k) {
        p.setPen(QPen(QColor(0, 90 + 20 * k, 60 + 10 * k), 1.5));
        p.drawEllipse(c + QPointF(k * 3, -k * 2), width() * 0.05 * k, height() * 0.045 * k);
    }
    QFont title(QStringLiteral("IPAGothic"));
    // The title scales with the window: a height of 400 gives 57-pixel text, and the size never
    // drops below 12 pixels.
    title.setPixelSize(std::max(12, height() / 7));
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(QColor(230, 230, 255));
    p.drawText(QRect(0, height() / 3, width(), height() / 4), Qt::AlignCenter, QStringLiteral("Velms Lt"));
}

// Row k of labels and edits sits 360 units below row k-1, starting at 120, with the labels on the
// left and the edits at 2280.
SUBF6::SUBF6(AppContext& context, QWidget* parent) : QDialog(parent), cx(context) {
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00 "));
    setFixedSize(px(4512), py(2652));
    for (int k = 0; k < 4; ++k) {
        Label1[size_t(k)] = new QLabel(QStringLiteral("Label1"), this);
        Label1[size_t(k)]->setGeometry(px(240), py(120 + 360 * k), px(1900), py(300));
        Text1[size_t(k)] = new QLineEdit(QStringLiteral(" "), this);
        Text1[size_t(k)]->setGeometry(px(2280), py(120 + 360 * k), px(1900), py(300));
    }
    Label2 = new QLabel(this);
    Label2->setFrameShape(QFrame::Box);
    Label2->setGeometry(px(240), py(1560), px(3972), py(612));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(px(240), py(2280), px(1800), py(300));
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelButton->setGeometry(px(2280), py(2280), px(1800), py(300));
    connect(OKButton, &QPushButton::clicked, this, [this] { Inp4_OK(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    centre(this);
}

void SUBF6::Inp4_OK() {
    // Only the "PMOV" tag stores a point: the first field becomes PickXY(0) and the second
    // PickXY(1) through vb::Val, and SelCount is set to 1.
    if (Tag == QStringLiteral("PMOV")) {
        cx.m1.PickXY(0) = vb::Val(Text1[0]->text());
        cx.m1.PickXY(1) = vb::Val(Text1[1]->text());
        cx.m1.SelCount = 1;
    }
    // The tag is written for every OK, whether or not it is "PMOV". Cancel_Click writes an empty
    // string instead.
    if (cx.mainWindow) cx.mainWindow->CMDTXT.setText(Tag);
    close();
}

void SUBF6::Cancel_Click() {
    if (cx.mainWindow) cx.mainWindow->CMDTXT.setText(QString());
    close();
}
