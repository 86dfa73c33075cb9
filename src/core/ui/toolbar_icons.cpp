// The toolbar pictures: each is a drawing on a 24 × 24 grid that the icon engine scales to the size
// the button asks for. Dark outlines keep them readable on every toolbar colour.
#include "core/ui/toolbar_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace {

using Drawing = void (*)(QPainter&);

// Shared colours of the drawings. Ink is the dark outline colour, and pen() and dashed() use it by
// default.
const QColor Ink(25, 25, 25);
const QColor Blue(20, 80, 190);
const QColor Red(200, 30, 30);
const QColor Green(20, 140, 50);
const QColor Yellow(250, 210, 40);
const QColor Paper(255, 255, 255);
const QColor SkyFill(165, 200, 245);
const QColor LeafFill(170, 220, 160);

// A QIcon engine with no stored pictures: each request redraws the function on a 24-unit square,
// at any size and in any mode.
class DrawnIcon : public QIconEngine {
public:
    explicit DrawnIcon(Drawing drawing) : drawing_(drawing) {}
    // A copy needs only the function pointer, because the engine holds no other state.
    QIconEngine* clone() const override { return new DrawnIcon(drawing_); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Fits the largest square into rect and centres it. For example, a 32×24 rect gives side
        // 24, an x offset of 4 and scale 1, while a 48×48 rect gives scale 2.
        const qreal side = std::min(rect.width(), rect.height());
        if (side <= 0) return;
        // save and restore keep the transform, opacity and render hint from leaking into the
        // caller's painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 24.0, side / 24.0);
        // Disabled buttons show the same drawing at 35% opacity. Other modes and the state
        // argument do not change the picture.
        if (mode == QIcon::Disabled) painter->setOpacity(0.35);
        drawing_(*painter);
        painter->restore();
    }

    // Starts from a transparent pixmap, so only the drawn strokes and fills cover the button
    // behind them.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    Drawing drawing_;
};

// A null drawing gives a null QIcon, which toolbarIcon and projectIcon return for images that have
// no picture.
QIcon drawn(Drawing drawing) { return drawing ? QIcon(new DrawnIcon(drawing)) : QIcon(); }

// Round caps and joins keep thin strokes from looking jagged once scaled up.
QPen pen(const QColor& color = Ink, qreal width = 1.5) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// In Qt, dash lengths are multiples of the pen width, so at 1.3 the dashes are 2.6 units on and
// 1.95 units off.
QPen dashed(const QColor& color = Ink) {
    QPen p(color, 1.3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    p.setDashPattern({2.0, 1.5});
    return p;
}

// An invalid QColor, such as a default QColor(), means no fill. The pen and brush stay set on the
// painter after this call, and later steps of a drawing rely on that or reset them.
void shape(QPainter& p, const QPolygonF& polygon, const QColor& fill, const QPen& outline = pen()) {
    p.setPen(outline);
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPolygon(polygon);
}

// ---- pieces -------------------------------------------------------------------------------------

// A round badge in the lower right corner: a plus (add), a minus, or a cross (delete).
enum class Mark { Plus, Minus, Cross };
// The default centre (18, 18) with radius 5.5 spans 12.5 to 23.5, inside the 24-unit grid. Plus is
// green, while Minus and Cross are red.
void badge(QPainter& p, Mark mark, QPointF c = {18, 18}) {
    p.setPen(pen(Paper, 1.0));
    p.setBrush(mark == Mark::Plus ? Green : Red);
    p.drawEllipse(c, 5.5, 5.5);
    p.setPen(pen(Paper, 2.0));
    if (mark == Mark::Cross) {
        p.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
        p.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
        return;
    }
    p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    if (mark == Mark::Plus) p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
}

// A theme: a flat sheet seen at a slant, centred at c.
void sheet(QPainter& p, QPointF c, const QColor& fill, qreal halfWidth = 9, qreal halfHeight = 4) {
    // A diamond whose four corners lie halfWidth left and right and halfHeight up and down from c.
    shape(p, QPolygonF{c + QPointF(0, -halfHeight), c + QPointF(halfWidth, 0), c + QPointF(0, halfHeight),
                       c + QPointF(-halfWidth, 0)},
          fill);
}

// Two themes one above the other.
void themes(QPainter& p, QPointF c = {12, 11}) {
    // The lower sheet is drawn first, so the upper one overlaps it.
    sheet(p, c + QPointF(0, 4), LeafFill);
    sheet(p, c + QPointF(0, -1), SkyFill);
}

// A magnifier whose lens is centred at c; sign +1 shows a plus, -1 a minus, 0 nothing.
void magnifier(QPainter& p, QPointF c, qreal r, int sign) {
    // The handle runs diagonally from 0.7r to 1.55r and is drawn before the lens, so the lens
    // covers its inner end. With r = 5 at (14, 13), the handle ends at (21.75, 20.75) and is 2.5
    // wide.
    p.setPen(pen(Ink, r * 0.5));
    p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 1.55, r * 1.55));
    p.setPen(pen(Ink, std::max(1.2, r * 0.22)));
    p.setBrush(Paper);
    p.drawEllipse(c, r, r);
    if (sign == 0) return;
    // The sign bars are half the radius long on each side of c and at least 1.4 wide.
    p.setPen(pen(sign > 0 ? Green : Red, std::max(1.4, r * 0.3)));
    p.drawLine(c + QPointF(-r * 0.5, 0), c + QPointF(r * 0.5, 0));
    if (sign > 0) p.drawLine(c + QPointF(0, -r * 0.5), c + QPointF(0, r * 0.5));
}

// The mouse pointer with its tip at `tip`.
void pointer(QPainter& p, QPointF tip) {
    // An arrow 11 units tall whose tail reaches 12.6 below the tip. It has a white fill so it
    // stays visible over dashed frames.
    shape(p,
          QPolygonF{tip, tip + QPointF(0, 11), tip + QPointF(2.7, 8.4), tip + QPointF(4.8, 12.6),
                    tip + QPointF(6.6, 11.7), tip + QPointF(4.6, 7.6), tip + QPointF(8.2, 7.6)},
          Paper, pen(Ink, 1.1));
}

// Four corner brackets: the whole picture is the extent shown.
void brackets(QPainter& p) {
    p.setPen(pen(Ink, 1.8));
    p.setBrush(Qt::NoBrush);
    const qreal a = 2, b = 22, l = 5;
    for (QPointF c : {QPointF(a, a), QPointF(b, a), QPointF(a, b), QPointF(b, b)}) {
        // Each arm points inward: corners on the left or top edge (coordinate 2) get +5, and those
        // on the right or bottom (22) get −5.
        const qreal dx = c.x() == a ? l : -l, dy = c.y() == a ? l : -l;
        p.drawPolyline(QPolygonF{c + QPointF(dx, 0), c, c + QPointF(0, dy)});
    }
}

// A sheet of paper with a folded corner.
void page(QPainter& p, const QRectF& r) {
    // The fold is 35% of the width, so 4.9 units on a 14-wide page. The outline cuts the top-right
    // corner off, and the polyline then draws the folded flap's inner edge.
    const qreal fold = r.width() * 0.35;
    shape(p,
          QPolygonF{r.topLeft(), r.topRight() - QPointF(fold, 0), r.topRight() + QPointF(0, fold), r.bottomRight(),
                    r.bottomLeft()},
          Paper, pen(Ink, 1.2));
    p.drawPolyline(QPolygonF{r.topRight() - QPointF(fold, 0), r.topRight() + QPointF(-fold, fold),
                             r.topRight() + QPointF(0, fold)});
}

// A child window with its title bar.
void window(QPainter& p, const QRectF& r) {
    p.setPen(pen(Ink, 1.1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    // The title bar is 3 units high, or a third of the height when that is smaller: 2.83 for a
    // window 8.5 high.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), std::min(3.0, r.height() / 3)));
}

// A pencil from its tip at `tip` up to the right, `length` long.
void pencil(QPainter& p, QPointF tip, qreal length) {
    p.save();
    p.translate(tip);
    // The −45° turn points the pencil up and to the right from its tip. The nib takes the first 4
    // units, the eraser the last 3, and the body the rest, so a length of 14 leaves a 7-unit body.
    p.rotate(-45);
    shape(p, QPolygonF{QPointF(0, 0), QPointF(4, -2), QPointF(4, 2)}, QColor(240, 200, 150), pen(Ink, 1.0));
    p.setPen(pen(Ink, 1.0));
    p.setBrush(Yellow);
    p.drawRect(QRectF(4, -2, length - 7, 4));
    p.setBrush(QColor(230, 120, 140));
    p.drawRect(QRectF(length - 3, -2, 3, 4));
    p.restore();
}

void floppy(QPainter& p) {
    // The clipped top-right corner gives the disk its outline. The white label, the gray shutter
    // and the dark slot follow in that order, each painted over the last.
    shape(p, QPolygonF{QPointF(3, 3), QPointF(18, 3), QPointF(21, 6), QPointF(21, 21), QPointF(3, 21)}, Blue,
          pen(Ink, 1.2));
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRect(QRectF(6, 12, 12, 8));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(7, 3.6, 9, 5.5));
    p.setBrush(Ink);
    p.drawRect(QRectF(13, 4.5, 2, 3.8));
}

// ---- theme toolbar ------------------------------------------------------------------------------

void addTheme(QPainter& p) {
    themes(p, {10, 9});
    badge(p, Mark::Plus);
}

void deleteTheme(QPainter& p) {
    themes(p, {10, 9});
    badge(p, Mark::Cross);
}

void copyTheme(QPainter& p) {
    page(p, QRectF(3, 2, 11, 14));
    page(p, QRectF(10, 8, 11, 14));
    sheet(p, {15.5, 16}, SkyFill, 4, 2);
}

void pasteTheme(QPainter& p) {
    p.setPen(pen(Ink, 1.2));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(4, 4, 16, 18), 1.5, 1.5);
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(8, 2, 8, 4), 1, 1);
    page(p, QRectF(8, 8, 10, 12));
    sheet(p, {13, 15}, SkyFill, 3.5, 2);
}

void showAllThemes(QPainter& p) {
    // An eye shape made of two quadratic curves meeting at (1.5, 12) and (22.5, 12), with the iris
    // and pupil drawn on top.
    QPainterPath eye;
    eye.moveTo(1.5, 12);
    eye.quadTo(12, 1, 22.5, 12);
    eye.quadTo(12, 23, 1.5, 12);
    p.setPen(pen(Ink, 1.4));
    p.setBrush(Paper);
    p.drawPath(eye);
    p.setBrush(Blue);
    p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

void attributeTable(QPainter& p) {
    const QRectF r(2.5, 4, 19, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRect(r);
    p.setBrush(Blue);
    // Blue header band 4 units high across the top of the table. The grid lines are drawn after
    // the fills so they show over it.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 4));
    p.setPen(pen(Ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    for (qreal y : {8.0, 12.0, 16.0}) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    for (qreal x : {9.0, 15.0}) p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
}

void shapeEdit(QPainter& p) {
    p.setPen(pen(Blue, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(2, 20), QPointF(6, 12), QPointF(11, 16)});
    p.setBrush(Paper);
    p.setPen(pen(Ink, 1.0));
    for (QPointF v : {QPointF(2, 20), QPointF(6, 12)}) p.drawRect(QRectF(v - QPointF(1.3, 1.3), QSizeF(2.6, 2.6)));
    // The pencil's tip sits on the last vertex of the polyline, the one without a square.
    pencil(p, {11, 16}, 14);
}

void gradation(QPainter& p) {
    const QColor ramp[] = {QColor(255, 235, 200), QColor(250, 180, 110), QColor(230, 110, 50), QColor(170, 40, 20)};
    // Four swatches from light to dark, 4.8 units apart, each with a legend line at its vertical
    // middle.
    for (int i = 0; i < 4; ++i) {
        p.setPen(pen(Ink, 1.0));
        p.setBrush(ramp[i]);
        p.drawRect(QRectF(3, 2.5 + 4.8 * i, 7, 4.2));
        p.setPen(pen(Ink, 1.4));
        p.drawLine(QPointF(13, 4.6 + 4.8 * i), QPointF(21, 4.6 + 4.8 * i));
    }
}

void conditionSearch(QPainter& p) {
    shape(p,
          QPolygonF{QPointF(2, 3), QPointF(22, 3), QPointF(14, 12), QPointF(14, 20), QPointF(10, 22),
                    QPointF(10, 12)},
          SkyFill, pen(Ink, 1.3));
}

// ---- map toolbar --------------------------------------------------------------------------------

void selectByRectangle(QPainter& p) {
    p.setPen(dashed());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 15, 12));
    pointer(p, {12, 10});
}

void selectByLine(QPainter& p) {
    p.setPen(dashed());
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(2, 14), QPointF(7, 3), QPointF(12, 10), QPointF(21, 2)});
    pointer(p, {12, 10});
}

void selectByPolygon(QPainter& p) {
    p.setPen(dashed());
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{QPointF(3, 6), QPointF(10, 1.5), QPointF(20, 4), QPointF(16, 14), QPointF(5, 15)});
    pointer(p, {12, 10});
}

void selectByPoint(QPainter& p) {
    p.setPen(pen(Ink, 1.0));
    p.setBrush(Yellow);
    p.drawEllipse(QPointF(8, 6), 3.2, 3.2);
    pointer(p, {10, 9});
}

void zoomInByRectangle(QPainter& p) {
    p.setPen(dashed());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 14, 11));
    magnifier(p, {14, 13}, 5, +1);
}

void zoomOutByRectangle(QPainter& p) {
    p.setPen(dashed());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 14, 11));
    magnifier(p, {14, 13}, 5, -1);
}

void pan(QPainter& p) {
    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);  // the fingers and the palm make one outline
    hand.addRoundedRect(QRectF(5.5, 11, 12, 10.5), 4, 4);
    // Finger k spans x from 5.5 + 3k to 8.5 + 3k and reaches down to y = 14, overlapping the palm
    // that starts at 11. The four fingers together cover the palm's 12-unit width.
    const qreal tops[] = {4.5, 2.5, 3.0, 5.0};
    for (int i = 0; i < 4; ++i) hand.addRoundedRect(QRectF(5.5 + 3 * i, tops[i], 3, 12 - tops[i] + 2), 1.5, 1.5);
    QPainterPath thumb;
    thumb.moveTo(6, 15);
    thumb.lineTo(2.8, 11.8);
    thumb.cubicTo(1.5, 10.5, 3, 8.8, 4.5, 10);
    thumb.lineTo(7, 12.5);
    hand.addPath(thumb);
    p.setPen(pen(Ink, 1.1));
    p.setBrush(QColor(255, 225, 190));
    // simplified() merges the overlapping parts into one path, so the stroke follows only the
    // hand's outer edge instead of the inner edges of each part.
    p.drawPath(hand.simplified());
}

void clearSelection(QPainter& p) {
    p.setPen(dashed());
    p.setBrush(QColor(250, 230, 120));
    p.drawRect(QRectF(2, 2, 16, 13));
    badge(p, Mark::Cross);
}

void zoomIn(QPainter& p) { magnifier(p, {10, 10}, 7, +1); }

void zoomOut(QPainter& p) { magnifier(p, {10, 10}, 7, -1); }

void fullExtentAll(QPainter& p) {
    brackets(p);
    themes(p, {12, 10});
}

void fullExtentActive(QPainter& p) {
    brackets(p);
    sheet(p, {12, 12}, Blue, 7, 4.5);
}

void zoomToSelection(QPainter& p) {
    brackets(p);
    shape(p, QPolygonF{QPointF(7, 9), QPointF(13, 6), QPointF(17, 11), QPointF(14, 17), QPointF(8, 16)}, Yellow,
          pen(Ink, 1.3));
}

// ---- edit toolbar -------------------------------------------------------------------------------

void node(QPainter& p, QPointF c) {
    p.setPen(pen(Ink, 1.0));
    p.setBrush(Blue);
    p.drawEllipse(c, 3.6, 3.6);
}

void addNode(QPainter& p) {
    node(p, {9, 9});
    badge(p, Mark::Plus);
}

void moveNode(QPainter& p) {
    const QPointF c(12, 12);
    p.setPen(pen(Ink, 1.3));
    p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
    p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
    p.setBrush(Ink);
    // One arrowhead pointing along +x, with its tip 10.5 units from the centre, is turned 0°, 90°,
    // 180° and 270° about the centre. The node is drawn last so it sits on the crossing of the
    // lines.
    for (int k = 0; k < 4; ++k) {
        p.save();
        p.translate(c);
        p.rotate(90 * k);
        shape(p, QPolygonF{QPointF(10.5, 0), QPointF(7, -3), QPointF(7, 3)}, Ink, pen(Ink, 1.0));
        p.restore();
    }
    node(p, c);
}

void deleteNode(QPainter& p) {
    node(p, {9, 9});
    badge(p, Mark::Cross);
}

void addLine(QPainter& p) {
    const QPolygonF line{QPointF(2, 15), QPointF(7, 4), QPointF(12, 11), QPointF(20, 3)};
    p.setPen(pen(Blue, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    p.setPen(pen(Ink, 1.0));
    p.setBrush(Paper);
    // A white square marks each of the four vertices, drawn over the blue line.
    for (QPointF v : line) p.drawRect(QRectF(v - QPointF(1.4, 1.4), QSizeF(2.8, 2.8)));
    badge(p, Mark::Plus);
}

void addPolygon(QPainter& p) {
    shape(p, QPolygonF{QPointF(2, 8), QPointF(9, 2), QPointF(17, 5), QPointF(14, 13), QPointF(5, 16)}, LeafFill,
          pen(Ink, 1.4));
    badge(p, Mark::Plus);
}

void addRectangle(QPainter& p) {
    p.setPen(pen(Ink, 1.4));
    p.setBrush(LeafFill);
    p.drawRect(QRectF(2.5, 3, 14, 11));
    badge(p, Mark::Plus);
}

void addCircle(QPainter& p) {
    p.setPen(pen(Ink, 1.4));
    p.setBrush(LeafFill);
    p.drawEllipse(QPointF(9.5, 9.5), 7.5, 7.5);
    badge(p, Mark::Plus);
}

// ---- project toolbar ----------------------------------------------------------------------------

void newProject(QPainter& p) {
    page(p, QRectF(4, 2, 14, 19));
    badge(p, Mark::Plus);
}

void openProject(QPainter& p) {
    shape(p, QPolygonF{QPointF(2, 5), QPointF(8, 5), QPointF(10, 7), QPointF(19, 7), QPointF(19, 20), QPointF(2, 20)},
          QColor(220, 170, 60), pen(Ink, 1.2));
    // The front flap is drawn after the back, so its yellow covers the lower part of the folder.
    shape(p, QPolygonF{QPointF(5, 11), QPointF(23, 11), QPointF(19, 20), QPointF(2, 20)}, Yellow, pen(Ink, 1.2));
}

void saveProject(QPainter& p) { floppy(p); }

void saveProjectAs(QPainter& p) {
    floppy(p);
    // The pencil starts at the lower edge of the disk and rises across the label.
    pencil(p, {11, 21}, 14);
}

void addView(QPainter& p) {
    window(p, QRectF(2, 3, 16, 13));
    badge(p, Mark::Plus);
}

void tileStacked(QPainter& p) {
    window(p, QRectF(3, 2.5, 18, 8.5));
    window(p, QRectF(3, 13, 18, 8.5));
}

void tileSideBySide(QPainter& p) {
    window(p, QRectF(2.5, 3, 8.5, 18));
    window(p, QRectF(13, 3, 8.5, 18));
}

void cascade(QPainter& p) {
    window(p, QRectF(2, 2, 13, 10));
    window(p, QRectF(5.5, 6.5, 13, 10));
    // Each window is offset by 3.5 units right and 4.5 down from the one before and drawn over it.
    window(p, QRectF(9, 11, 13, 10));
}

// The program's own picture, as on its splash window: contour rings on a dark sky.
void program(QPainter& p) {
    // Ring k is centred at (11 + 0.6k, 12 − 0.4k) with radii 2.2k and 1.8k, so ring 4 spans x from
    // 4.6 to 22.2 inside the rounded square.
    p.setPen(pen(QColor(150, 150, 170), 1.0));
    p.setBrush(QColor(10, 10, 30));
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 4; ++k) {
        p.setPen(pen(QColor(0, 90 + 35 * k, 60 + 20 * k), 1.3));
        p.drawEllipse(QPointF(11 + 0.6 * k, 12 - 0.4 * k), 2.2 * k, 1.8 * k);
    }
}

}  // namespace

QIcon toolbarIcon(core::ToolbarImageList list, int image) {
    // Images 1-9 are the theme toolbar, 21-33 the map toolbar; the others make no button.
    static const Drawing row1[] = {addTheme,       deleteTheme, copyTheme, pasteTheme,     showAllThemes,
                                   attributeTable, shapeEdit,   gradation, conditionSearch};
    // row2[image − 21]: for example, image 27 gives row2[6], which is pan, and 33 gives
    // zoomToSelection.
    static const Drawing row2[] = {selectByRectangle, selectByLine,   selectByPolygon, selectByPoint, zoomInByRectangle,
                                   zoomOutByRectangle, pan,           clearSelection,  zoomIn,        zoomOut,
                                   fullExtentAll,      fullExtentActive, zoomToSelection};
    static const Drawing point[] = {addNode, moveNode, deleteNode};
    static const Drawing poly[] = {addPolygon, addRectangle, addCircle};
    Drawing d = nullptr;
    switch (list) {
    // For this list, images 10 to 20 and any number outside 1–9 and 21–33 leave d null and return
    // an empty icon.
    case core::BTNimg1:
        if (image >= 1 && image <= 9) d = row1[image - 1];
        else if (image >= 21 && image <= 33) d = row2[image - 21];
        break;
    // The point, line and polygon lists also count from 1. A list value not handled here leaves d
    // null.
    case core::PointImg:
        if (image >= 1 && image <= 3) d = point[image - 1];
        break;
    case core::LineImg:
        if (image == 1) d = addLine;
        break;
    case core::PolyImg:
        if (image >= 1 && image <= 3) d = poly[image - 1];
        break;
    }
    return drawn(d);
}

QIcon projectIcon(int index) {
    static const Drawing buttons[] = {newProject, openProject, saveProject, saveProjectAs,
                                      addView,    tileStacked, tileSideBySide, cascade};
    // The index counts from 0, so 2 draws saveProject and 7 cascade. Any other index gives an
    // empty icon.
    return drawn(index >= 0 && index < 8 ? buttons[index] : nullptr);
}

// The same picture every time, drawn fresh at whatever size is asked for.
QIcon programIcon() { return drawn(program); }
