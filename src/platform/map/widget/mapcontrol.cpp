#include "platform/map/widget/mapcontrol.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <exception>
#include <qpa/qwindowsysteminterface.h>

#include "platform/map/render.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"

namespace gis {

namespace {

// Handlers that change the map on every draw could make the map draw for ever; after this many
// draws in one cycle it stops and shows the last one.
constexpr int kMaxDrawsPerCycle = 16;

int buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int buttonsCode(Qt::MouseButtons bs) {
    return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0) | (bs & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// Where on the surface the mouse points: the middle of the pixel under it. The event gives the
// pixel's top left corner (or a place within it), while the drawing fills a pixel when its middle
// lies in the shape; taken at the middle, a click on a drawn pixel lands on what was drawn there.
QPointF pixelMiddle(const QMouseEvent* e) {
    const QPointF p = e->position();
    return {std::floor(p.x()) + 0.5, std::floor(p.y()) + 0.5};
}

}  // namespace

MapControl::MapControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    map_.setSize(size());
    map_.Layers().setChangedHandler([this] { layersChanged(); });
}

MapControl::~MapControl() {
    if (track_) {
        track_->cancel();
        qApp->removeEventFilter(this);
        // What the user did meanwhile outlives the map.
        releaseHeldInput();
        if (trackLoop_) trackLoop_->quit();
    }
}

void MapControl::setExtent(const Rectangle& r) {
    map_.setSize(size());
    map_.setExtent(r);
    Refresh();
}

void MapControl::setBackColor(ColorRef c) {
    map_.setBackColor(c);
    Refresh();
}

void MapControl::setVisible(bool visible) {
    const bool wasHidden = !Visible();
    QWidget::setVisible(visible);
    if (!visible && track_) {
        track_->cancel();
        if (trackLoop_) trackLoop_->quit();
    }
    // Showing a hidden map draws it once; the show and resize events that Qt sends on the way
    // find the drawing fresh.
    if (visible && wasHidden) Refresh();
}

double MapControl::Height() const { return vb::pixelsToTwipsY(height()); }
double MapControl::Width() const { return vb::pixelsToTwipsX(width()); }

void MapControl::setHeight(double twips) {
    resize(width(), std::max(0, vb::py(twips)));
    map_.setSize(size());
    if (Visible() && drawnOnce_) QTimer::singleShot(0, this, &MapControl::drawIfStale);
}

void MapControl::setWidth(double twips) {
    resize(std::max(0, vb::px(twips)), height());
    map_.setSize(size());
    if (Visible() && drawnOnce_) QTimer::singleShot(0, this, &MapControl::drawIfStale);
}

MapControl::DrawsHeld::DrawsHeld(MapControl* map) : map_(map), errorsLeaving_(std::uncaught_exceptions()) {
    if (map_) ++map_->held_;
}

MapControl::DrawsHeld::~DrawsHeld() noexcept(false) {
    if (std::uncaught_exceptions() == errorsLeaving_) {
        end();
        return;
    }
    // The procedure is leaving by an error of its own: only one error can reach its caller, and it
    // is that one. The map still draws as the procedure left it.
    try {
        end();
    } catch (...) {
    }
}

void MapControl::DrawsHeld::end() {
    if (!on_) return;
    on_ = false;
    if (!map_ || --map_->held_ > 0 || !map_->askedWhileHeld_) return;
    map_->askedWhileHeld_ = false;
    map_->Refresh();
}

void MapControl::Refresh() {
    if (!Visible()) return;
    if (held_ > 0) {
        askedWhileHeld_ = true;
        return;
    }
    if (drawing_) {
        redrawAsked_ = true;
        return;
    }
    QPointer<MapControl> self(this);
    drawing_ = true;
    try {
        for (int round = 0;; ++round) {
            redrawAsked_ = false;
            map_.setSize(size());
            const Map::Scene before = map_.scene();
            drawOnce();
            if (!self) return;
            if (!redrawAsked_ || map_.scene() == before || !Visible()) break;
            if (round + 1 >= kMaxDrawsPerCycle) {
                // Given up: what the handlers changed last counts as drawn, so that the check at
                // the next turn of the event loop does not start the cycle again.
                drawnScene_ = map_.scene();
                break;
            }
        }
    } catch (...) {
        if (self) drawing_ = false;
        throw;
    }
    drawing_ = false;
    update();
    emit DrawEnded();
}

void MapControl::layersChanged() {
    if (sceneCheckQueued_) return;
    sceneCheckQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        sceneCheckQueued_ = false;
        // Inside a draw (pending events let run by a handler) this only asks for the redraw
        // that the draw cycle then makes if the map still differs when it ends.
        if (Visible() && drawnOnce_ && !(map_.scene() == drawnScene_)) Refresh();
    });
}

void MapControl::drawOnce() {
    // A handler may close the window and so delete the map while it draws; the renderer must not
    // go on with the next layer then, as its image is gone.
    struct MapGone {};
    QPointer<MapControl> self(this);
    drawnScene_ = map_.scene();
    try {
        const bool noLayers = map_.Layers().Count() == 0;
        MapRenderer::render(map_, cache_, [&](int index) {
            emit AfterLayerDraw(index, false);
            if (!self) throw MapGone{};
        });
        // A map without layers ends its draw with the same event as one whose top layer is drawn:
        // its owner learns the scale, and brings back what the scale lets on the map.
        if (noLayers) emit AfterLayerDraw(0, false);
    } catch (const MapGone&) {
        return;
    }
    drawnOnce_ = true;
}

void MapControl::drawIfStale() {
    if (!Visible()) return;
    // A resize while a draw's handlers let events run: the draw under way was begun at the old size,
    // and its cycle draws once more at the new one.
    if (drawing_) {
        redrawAsked_ = true;
        return;
    }
    if (!drawnOnce_ || cache_.size() != size()) Refresh();
}

void MapControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = toQColor(map_.BackColor());
    if (cache_.isNull()) {
        p.fillRect(rect(), back);
    } else if (track_ && track_->kind() == TrackKind::Pan && track_->started()) {
        p.fillRect(rect(), back);
        p.drawImage(track_->offset(), cache_);
    } else {
        if (cache_.size() != size()) p.fillRect(rect(), back);
        p.drawImage(0, 0, cache_);
    }
    if (!track_ || !track_->started()) return;
    // The rubber band of a track call: black dashes on white, seen on any background.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (const QPen& pen : {QPen(Qt::white, 1), QPen(Qt::black, 1, Qt::DashLine)}) {
        p.setPen(pen);
        switch (track_->kind()) {
        case TrackKind::Rectangle: p.drawRect(track_->rectangle()); break;
        case TrackKind::Circle: p.drawEllipse(track_->start(), track_->radius(), track_->radius()); break;
        case TrackKind::Line:
        case TrackKind::Polygon: {
            QPolygonF band(QList<QPointF>(track_->points().begin(), track_->points().end()));
            band << track_->current();
            if (track_->kind() == TrackKind::Polygon && band.size() > 2) band << band.front();
            p.drawPolyline(band);
            break;
        }
        case TrackKind::Pan: break;
        }
    }
}

void MapControl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    map_.setSize(size());
    if (drawnOnce_ && cache_.size() != size()) QTimer::singleShot(0, this, &MapControl::drawIfStale);
}

void MapControl::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A map that has never drawn (its window shown for the first time) draws now; a map shown
    // through setVisible draws there.
    if (!drawnOnce_) QTimer::singleShot(0, this, &MapControl::drawIfStale);
}

void MapControl::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A window closed while a track call waits ends the call: no mouse can reach it any more.
    if (track_ && !e->spontaneous()) {
        track_->cancel();
        if (trackLoop_) trackLoop_->quit();
    }
}

// ---- mouse ----

void MapControl::mousePressEvent(QMouseEvent* e) {
    const QPointF p = pixelMiddle(e);
    lastPress_ = p;
    buttonDown_ = true;
    if (track_) {
        track_->press(p, e->button() == Qt::LeftButton);
        trackChanged();
        return;
    }
    emit MouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), float(vb::pixelsToTwipsX(p.x())),
                   float(vb::pixelsToTwipsY(p.y())));
}

void MapControl::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = pixelMiddle(e);
    buttonDown_ = e->buttons() != Qt::NoButton;
    if (track_) {
        track_->release(p, e->button() == Qt::LeftButton);
        trackChanged();
        return;
    }
    emit MouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), float(vb::pixelsToTwipsX(p.x())),
                 float(vb::pixelsToTwipsY(p.y())));
}

void MapControl::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = pixelMiddle(e);
    if (track_) {
        track_->move(p);
        trackChanged();
        return;
    }
    emit MouseMove(buttonsCode(e->buttons()), shiftCode(e->modifiers()), float(vb::pixelsToTwipsX(p.x())),
                   float(vb::pixelsToTwipsY(p.y())));
}

void MapControl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (track_) {
        lastPress_ = pixelMiddle(e);
        buttonDown_ = true;
        track_->doubleClick(lastPress_, e->button() == Qt::LeftButton);
        trackChanged();
        return;
    }
    // The second press of a double-click is a press like any other.
    mousePressEvent(e);
}

void MapControl::keyPressEvent(QKeyEvent* e) {
    if (track_ && e->key() == Qt::Key_Escape) {
        track_->cancel();
        trackChanged();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool MapControl::eventFilter(QObject* watched, QEvent* e) {
    if (!track_) return QWidget::eventFilter(watched, e);
    // While a track call waits, Esc anywhere in the program ends it.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        track_->cancel();
        trackChanged();
        return true;
    }
    // The procedure that tracks goes on with the shape once the track ends: nothing the user does
    // elsewhere may run in its middle. A press on any other widget (a tree node, a tab, a toolbar
    // button, a menu) ends the track as Esc does, unless the track has just ended by itself (the
    // press came with its last release); the press and its release wait, and run once the procedure
    // is over. Keys and wheel turns meant for other widgets are dropped.
    // Shortcuts reach their actions, which are no widgets: the map has none of its own.
    if (e->type() == QEvent::Shortcut) return true;
    // A window that the user closes through the window system (its title bar, the desktop) ends the
    // track as Esc does, and the close waits with the clicks: it asks and saves once the procedure is
    // over, not in its middle. The program's own closes go on.
    if (e->type() == QEvent::Close && e->spontaneous() && watched->isWidgetType()) {
        holdClose(static_cast<QWidget*>(watched));
        if (!track_->finished()) {
            track_->cancel();
            trackChanged();
        }
        e->ignore();
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == this || isAncestorOf(widget)) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        holdClick(widget, *static_cast<QMouseEvent*>(e));
        [[fallthrough]];
    case QEvent::MouseButtonDblClick:  // the window system makes it again from the press held
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        if (e->type() != QEvent::MouseButtonRelease && !track_->finished()) {
            track_->cancel();
            trackChanged();
        }
        return true;
    // The menu that a right press opens (a sub-window's system menu on its title bar) waits with
    // the press: the window system makes it again from the press held.
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        return true;
    default:
        return QWidget::eventFilter(watched, e);
    }
}

void MapControl::holdClick(QWidget* target, const QMouseEvent& e) {
    // A release whose press came before the track has nothing to wait for.
    if (e.type() == QEvent::MouseButtonRelease &&
        std::none_of(heldInput_.begin(), heldInput_.end(),
                     [](const HeldInput& h) { return h.type == QEvent::MouseButtonPress; }))
        return;
    QWidget* top = target->window();
    heldInput_.push_back({top->windowHandle(), e.type(), target->mapTo(top, e.position()), e.globalPosition(),
                          e.buttons(), e.button(), e.modifiers(), e.timestamp()});
}

void MapControl::holdClose(QWidget* target) {
    QWindow* window = target->window()->windowHandle();
    // A window closed again meanwhile is asked about once.
    for (const HeldInput& h : heldInput_)
        if (h.type == QEvent::Close && h.window == window) return;
    heldInput_.push_back({window, QEvent::Close, {}, {}, {}, {}, {}, 0});
}

void MapControl::releaseHeldInput() {
    std::vector<HeldInput> held;
    held.swap(heldInput_);
    // The window system has seen each press once already: given back at its own time, it would be
    // taken for the second press of a double-click.
    const ulong later = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1;
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    for (const HeldInput& h : held) {
        if (!h.window) continue;
        if (h.type == QEvent::Close)
            QWindowSystemInterface::handleCloseEvent<Queued>(h.window);
        else
            QWindowSystemInterface::handleMouseEvent<Queued>(h.window, h.timestamp + later, h.local, h.global,
                                                             h.buttons, h.button, h.type, h.modifiers);
    }
}

void MapControl::trackChanged() {
    update();
    if (track_ && track_->finished() && trackLoop_) trackLoop_->quit();
}

// ---- track calls ----

const TrackSession& MapControl::runTrack(TrackKind kind) {
    if (track_) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("図形の入力を既に待っています"));
    if (!Visible() || !isEnabled()) vb::raise(vb::err::TrackCanceled, QStringLiteral("図形の入力が取り消されました"));
    track_.emplace(kind, lastPress_, buttonDown_);
    QPointer<MapControl> self(this);
    QEventLoop loop;
    trackLoop_ = &loop;
    qApp->installEventFilter(this);
    loop.exec();
    if (!self) vb::raise(vb::err::TrackCanceled, QStringLiteral("図形の入力が取り消されました"));
    qApp->removeEventFilter(this);
    releaseHeldInput();
    trackLoop_ = nullptr;
    buttonDown_ = false;
    lastTrack_ = *track_;
    track_.reset();
    update();
    if (lastTrack_->canceled()) vb::raise(vb::err::TrackCanceled, QStringLiteral("図形の入力が取り消されました"));
    return *lastTrack_;
}

Rectangle MapControl::TrackRectangle() {
    const TrackSession& s = runTrack(TrackKind::Rectangle);
    const MapTransform t = map_.transform();
    const QRectF r = s.rectangle();
    const Point tl = t.toMap(r.topLeft()), br = t.toMap(r.bottomRight());
    return {tl.X(), br.Y(), br.X(), tl.Y()};
}

Line MapControl::TrackLine() {
    const TrackSession& s = runTrack(TrackKind::Line);
    const MapTransform t = map_.transform();
    Points pts;
    for (const QPointF& p : s.points()) pts.Add(t.toMap(p));
    gis::Parts parts;
    parts.Add(pts);
    return Line(parts);
}

Polygon MapControl::TrackPolygon() {
    const TrackSession& s = runTrack(TrackKind::Polygon);
    const MapTransform t = map_.transform();
    Points pts;
    for (const QPointF& p : s.points()) pts.Add(t.toMap(p));
    gis::Parts parts;
    parts.Add(pts);
    return Polygon(parts);
}

Ellipse MapControl::TrackCircle() {
    const TrackSession& s = runTrack(TrackKind::Circle);
    const MapTransform t = map_.transform();
    const Point c = t.toMap(s.start());
    const double r = s.radius() * t.unitsPerPixel();
    return {c.X() - r, c.Y() - r, c.X() + r, c.Y() + r};
}

void MapControl::Pan() {
    const TrackSession& s = runTrack(TrackKind::Pan);
    const MapTransform t = map_.transform();
    Rectangle e = map_.Extent();
    e.Offset(-s.offset().x() * t.unitsPerPixel(), s.offset().y() * t.unitsPerPixel());
    setExtent(e);
}

// ---- conversions ----

const Map& MapControl::synced() const {
    // Qt holds back the resize events of a widget that is not on screen; the size is current.
    const_cast<Map&>(map_).setSize(size());
    return map_;
}

Point MapControl::ToMapPoint(double xTwips, double yTwips) const {
    return synced().transform().toMap(QPointF(vb::twipsToPixelsX(xTwips), vb::twipsToPixelsY(yTwips)));
}

double MapControl::ToMapDistance(double twips) const {
    return vb::twipsToPixelsX(twips) * synced().transform().unitsPerPixel();
}

QPointF MapControl::FromMapPoint(const Point& p) const {
    const QPointF px = synced().transform().toPixel(p.X(), p.Y());
    return {vb::pixelsToTwipsX(px.x()), vb::pixelsToTwipsY(px.y())};
}

// ---- drawing on top ----

void MapControl::DrawShape(const Shape& shape, const Symbol& symbol) {
    if (cache_.isNull()) return;
    QPainter p(&cache_);
    MapRenderer::drawShape(p, map_.transform(), shape, symbol);
    p.end();
    update();
}

void MapControl::DrawShape(const FeatureRecordset& records, const Symbol& symbol) {
    if (cache_.isNull()) return;
    QPainter p(&cache_);
    MapRenderer::drawRecordset(p, map_.transform(), records, symbol);
    p.end();
    update();
}

void MapControl::DrawText(const QString& text, const Shape& shape, const TextSymbol& symbol) {
    if (cache_.isNull()) return;
    QPainter p(&cache_);
    MapRenderer::drawText(p, map_.transform(), text, shape, symbol);
    p.end();
    update();
}

// ---- cursor ----

void MapControl::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    applyCursor();
}

void MapControl::setMouseIcon(const QString& path) {
    // Icons and cursors are small; a file past this is no icon.
    constexpr qint64 kMaxIconBytes = 16 << 20;
    const std::optional<QByteArray> read = vb::readFile(path, kMaxIconBytes);
    if (!read) vb::raise(vb::err::FileNotFound, path);
    const QByteArray& bytes = *read;
    QImage img;
    if (!img.loadFromData(bytes)) vb::raise(vb::err::InvalidPropertyValue, path);
    // A cursor file (type 2 in its header) keeps its hot spot in the first directory entry.
    int hx = -1, hy = -1;
    if (bytes.size() >= 22 && uchar(bytes[2]) == 2 && uchar(bytes[3]) == 0) {
        hx = uchar(bytes[10]) | (uchar(bytes[11]) << 8);
        hy = uchar(bytes[12]) | (uchar(bytes[13]) << 8);
        if (hx >= img.width() || hy >= img.height()) hx = hy = -1;
    }
    mouseIcon_ = QCursor(QPixmap::fromImage(img), hx, hy);
    mouseIconPath_ = path;
    applyCursor();
}

void MapControl::applyCursor() {
    switch (mousePointer_) {
    case PointerArrow: setCursor(Qt::ArrowCursor); break;
    case PointerCross: setCursor(Qt::CrossCursor); break;
    case PointerIBeam: setCursor(Qt::IBeamCursor); break;
    case PointerHourglass: setCursor(Qt::WaitCursor); break;
    case PointerCustom:
        if (mouseIconPath_.isEmpty()) unsetCursor();
        else setCursor(mouseIcon_);
        break;
    default: unsetCursor(); break;  // the cursor of the window that holds the map
    }
}

// ---- printing ----

void MapControl::PrintMap(const QString& docName, const QString& outputFile, bool landscape) {
    QPrinter printer(QPrinter::HighResolution);
    if (!outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
    }
    PrintMap(docName, printer, landscape);
}

void MapControl::PrintMap(const QString& docName, QPrinter& printer, bool landscape) {
    const QString outputFile = printer.outputFileName();
    if (!printer.isValid()) vb::raise(vb::err::PrintFailed, QStringLiteral("使えるプリンタがありません"));
    printer.setDocName(docName);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    map_.setSize(size());
    // The page is drawn as an image at twice the screen's 96 DPI: the same drawing as on screen,
    // with lines, markers and texts at their screen sizes.
    const double pageW = printer.width() * 96.0 / printer.resolution();
    const double pageH = printer.height() * 96.0 / printer.resolution();
    constexpr double kScale = 2;
    QImage page(QSize(int(std::ceil(pageW * kScale)), int(std::ceil(pageH * kScale))), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter ip(&page);
        ip.scale(kScale, kScale);
        MapRenderer::renderTo(ip, map_, map_.transformFor(pageW, pageH));
    }
    QPainter p;
    if (!p.begin(&printer)) vb::raise(vb::err::PrintFailed, QStringLiteral("印刷を始められません：") + outputFile);
    p.drawImage(QRectF(0, 0, printer.width(), printer.height()), page);
    if (!p.end()) vb::raise(vb::err::PrintFailed, QStringLiteral("印刷できませんでした：") + outputFile);
}

}  // namespace gis
