#include "platform/map/widget/maptrack.h"

#include <cmath>

namespace gis {

TrackSession::TrackSession(TrackKind kind, QPointF start, bool buttonDown)
    : kind_(kind), start_(start), current_(start), started_(buttonDown) {
    if (started_ && !isDrag()) points_.push_back(start);
}

void TrackSession::press(QPointF p, bool leftButton) {
    if (finished_) return;
    current_ = p;
    if (!started_) {
        // A call made outside a press begins with the next press of any button.
        started_ = true;
        start_ = p;
        if (!isDrag()) points_.push_back(p);
        return;
    }
    // Line and polygon: each click of the left button adds a vertex.
    if (!isDrag() && leftButton) points_.push_back(p);
}

void TrackSession::move(QPointF p) {
    if (finished_ || !started_) return;
    current_ = p;
}

void TrackSession::release(QPointF p, bool leftButton) {
    if (finished_ || !started_) return;
    current_ = p;
    // Drags end with the release of the button; clicks of a line or a polygon go on.
    if (isDrag()) finish();
}

void TrackSession::doubleClick(QPointF p, bool leftButton) {
    if (finished_) return;
    if (!started_) {
        press(p, leftButton);
        return;
    }
    current_ = p;
    if (isDrag() || !leftButton) return;
    // The second click of a double-click arrives as this event, without a press of its own: it
    // ends the shape, and adds its point unless that is where the first click already put one.
    if (points_.empty() || points_.back() != p) points_.push_back(p);
    finish();
}

void TrackSession::cancel() {
    if (finished_) return;
    canceled_ = true;
    finish();
}

QRectF TrackSession::rectangle() const { return QRectF(start_, current_).normalized(); }

double TrackSession::radius() const {
    const QPointF d = current_ - start_;
    return std::hypot(d.x(), d.y());
}

}  // namespace gis
