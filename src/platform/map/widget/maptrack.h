#pragma once
// What one track call of the map collects from the mouse, in pixels of the map surface, apart from
// the event loop that feeds it: the rubber-band rectangle, the clicked line or polygon, the circle
// and the pan drag. The map widget runs the loop and turns the result into map units.
#include <QPointF>
#include <QRectF>
#include <vector>

namespace gis {

enum class TrackKind { Rectangle, Line, Polygon, Circle, Pan };

class TrackSession {
public:
    // `start` is where the press that started the call happened; `buttonDown` tells whether that
    // button is still held. A call made while no button is held starts at the next press.
    TrackSession(TrackKind kind, QPointF start, bool buttonDown);

    void press(QPointF p, bool leftButton);
    void move(QPointF p);
    void release(QPointF p, bool leftButton);
    void doubleClick(QPointF p, bool leftButton);
    void cancel();

    TrackKind kind() const { return kind_; }
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    bool canceled() const { return canceled_; }

    QPointF start() const { return start_; }
    QPointF current() const { return current_; }
    // Rectangle: from the press to the release, normalised (zero size for a click).
    QRectF rectangle() const;
    // Circle: the distance from the press (the centre) to the release.
    double radius() const;
    // Pan: how far the drag moved, in pixels.
    QPointF offset() const { return current_ - start_; }
    // Line and polygon: the clicked points in order (the polygon is not closed).
    const std::vector<QPointF>& points() const { return points_; }

private:
    bool isDrag() const {
        return kind_ == TrackKind::Rectangle || kind_ == TrackKind::Circle || kind_ == TrackKind::Pan;
    }
    void finish() { finished_ = true; }

    TrackKind kind_;
    QPointF start_;
    QPointF current_;
    std::vector<QPointF> points_;
    bool started_;
    bool finished_ = false;
    bool canceled_ = false;
};

}  // namespace gis
