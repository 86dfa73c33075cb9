#pragma once
// The mouse on a view's map, driven by synthetic events, and the conversions between the map's
// pixels and map coordinates. A press can start a track call on the map, which waits for its own
// events: the rest of the mouse is fed from inside it. Uses Qt Widgets: for the programs of the
// window tests (ui/ folders) only.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "mapview/ui/mapf.h"
#include "platform/vb/screen.h"

namespace vtest {

// Presses `button` at pixel p of the view's map; `then` feeds the rest of the mouse from inside the
// track call that the press starts, or after the press when it starts none.
inline void pressOnMap(MAPF& w, QPoint p, std::function<void()> then = {}, Qt::MouseButton button = Qt::LeftButton,
                       Qt::KeyboardModifiers mods = {}) {
    QTimer feed;
    feed.setSingleShot(true);
    if (then) {
        QObject::connect(&feed, &QTimer::timeout, then);
        feed.start(0);
    }
    QTest::mousePress(w.Map1, button, mods, p);
    // No track call took the press: the rest of the mouse comes after it.
    if (feed.isActive()) {
        feed.stop();
        then();
    }
}

inline void releaseOnMap(MAPF& w, QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseRelease(w.Map1, Qt::LeftButton, mods, p);
}

// Moves the mouse to pixel p with the buttons `held` down.
inline void moveOnMap(MAPF& w, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w.Map1->mapToGlobal(QPointF(p)), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Map1, &e);
}

// A left click at pixel p, the modifier keys held through press and release.
inline void clickOnMap(MAPF& w, QPoint p, Qt::KeyboardModifiers mods = {}) {
    pressOnMap(w, p, [&w, p, mods] { releaseOnMap(w, p, mods); }, Qt::LeftButton, mods);
}

// A left drag from one pixel to another, by way of the middle.
inline void dragOnMap(MAPF& w, QPoint from, QPoint to) {
    pressOnMap(w, from, [&w, from, to] {
        moveOnMap(w, (from + to) / 2, Qt::LeftButton);
        moveOnMap(w, to, Qt::LeftButton);
        releaseOnMap(w, to);
    });
}

// Clicks the points of a line or polygon, moving from each to the next, and ends it with a
// double-click on the last.
inline void trackClicksOnMap(MAPF& w, const std::vector<QPoint>& pts) {
    pressOnMap(w, pts.front(), [&w, pts] {
        releaseOnMap(w, pts.front());
        for (size_t i = 1; i < pts.size(); ++i) {
            moveOnMap(w, pts[i]);
            QTest::mousePress(w.Map1, Qt::LeftButton, {}, pts[i]);
            releaseOnMap(w, pts[i]);
        }
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pts.back()), w.Map1->mapToGlobal(QPointF(pts.back())),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Map1, &dbl);
        releaseOnMap(w, pts.back());
    });
}

// A right click with Ctrl held (closes a ring and starts the next while a polygon is drawn).
inline void ctrlRightClickOnMap(MAPF& w, QPoint p) { QTest::mouseClick(w.Map1, Qt::RightButton, Qt::ControlModifier, p); }

// The map point that a click on pixel p gives: the pixel's middle.
inline gis::Point at(MAPF& w, QPoint p) {
    return w.Map1->ToMapPoint(vb::pixelsToTwipsX(p.x() + 0.5), vb::pixelsToTwipsY(p.y() + 0.5));
}

// The pixel that holds the map point (x, y): the one whose middle is nearest to it.
inline QPoint pixelOf(MAPF& w, double x, double y) {
    const QPointF t = w.Map1->FromMapPoint(gis::Point(x, y));
    return QPoint(qFloor(vb::twipsToPixelsX(t.x())), qFloor(vb::twipsToPixelsY(t.y())));
}

// The map coordinates of the pixels, x and y in turn.
inline std::vector<double> mapXY(MAPF& w, const std::vector<QPoint>& pts) {
    std::vector<double> xy;
    for (const QPoint& p : pts) {
        const gis::Point m = at(w, p);
        xy.push_back(m.X());
        xy.push_back(m.Y());
    }
    return xy;
}

}  // namespace vtest
