#pragma once
// The map control's geometry objects: Point, Points, Parts, Line, Polygon, Rectangle, Ellipse.
// Map units are doubles with Y growing upwards. The objects are plain values: copying one copies
// its coordinates; members that the system changes in place (Parts().Item(0).Add(...)) return
// references into the object.
#include <QMetaType>
#include <QString>
#include <variant>
#include <vector>

namespace gis {

class Point {
public:
    Point() = default;
    Point(double x, double y) : x_(x), y_(y) {}
    double X() const { return x_; }
    double Y() const { return y_; }
    void setX(double x) { x_ = x; }
    void setY(double y) { y_ = y; }
    double DistanceTo(const Point& other) const;
    bool operator==(const Point&) const = default;

private:
    double x_ = 0;
    double y_ = 0;
};

class Rectangle;

// An ordered list of points: one part of a line or polygon, or a multipoint shape.
class Points {
public:
    Points() = default;
    Points(std::initializer_list<Point> points) : points_(points) {}
    explicit Points(std::vector<Point> points) : points_(std::move(points)) {}
    int Count() const { return static_cast<int>(points_.size()); }
    // Item, Set, Insert, Remove raise SubscriptOutOfRange (9) for a position outside the list.
    Point& Item(int index);
    const Point& Item(int index) const;
    void Add(const Point& p) { points_.push_back(p); }
    void Set(int index, const Point& p);
    void Insert(int index, const Point& p);  // index may equal Count
    void Remove(int index);
    void Clear() { points_.clear(); }
    void Reverse();
    double Length() const;    // sum of segment lengths, open
    Rectangle Extent() const; // raises InvalidProcedureCall (5) when empty
    const std::vector<Point>& points() const { return points_; }
    std::vector<Point>& points() { return points_; }
    bool operator==(const Points&) const = default;

private:
    std::vector<Point> points_;
};

// The parts of a line or a polygon (polygon parts are rings; the first point need not be repeated).
class Parts {
public:
    int Count() const { return static_cast<int>(parts_.size()); }
    Points& Item(int index);  // raises SubscriptOutOfRange (9)
    const Points& Item(int index) const;
    void Add(const Points& part) { parts_.push_back(part); }
    void Set(int index, const Points& part);
    void Insert(int index, const Points& part);
    void Remove(int index);
    void Clear() { parts_.clear(); }
    // Reverses the order of the points in every part.
    void Reverse();
    const std::vector<Points>& parts() const { return parts_; }
    std::vector<Points>& parts() { return parts_; }
    bool operator==(const Parts&) const = default;

private:
    std::vector<Points> parts_;
};

// Left <= Right and Bottom <= Top for a normal rectangle; the sides are set one by one without
// normalisation, so a caller can make an inverted rectangle (IsValid() then reports false).
class Rectangle {
public:
    Rectangle() = default;
    Rectangle(double left, double bottom, double right, double top)
        : left_(left), bottom_(bottom), right_(right), top_(top) {}
    double Left() const { return left_; }
    double Right() const { return right_; }
    double Top() const { return top_; }
    double Bottom() const { return bottom_; }
    void setLeft(double v) { left_ = v; }
    void setRight(double v) { right_ = v; }
    void setTop(double v) { top_ = v; }
    void setBottom(double v) { bottom_ = v; }
    double Width() const { return right_ - left_; }
    double Height() const { return top_ - bottom_; }
    Point Center() const { return {(left_ + right_) / 2, (bottom_ + top_) / 2}; }
    // Scales the rectangle about its centre: ratio 2 doubles width and height.
    void ScaleRectangle(double ratio);
    void Offset(double dx, double dy);
    // Points on the sides count as inside.
    bool IsPointIn(const Point& p) const;
    bool Intersects(const Rectangle& other) const;  // closed rectangles; touching counts
    // Grows to take in the other rectangle (an invalid other is ignored; an invalid this is replaced).
    void Union(const Rectangle& other);
    // Left <= Right and Bottom <= Top, all finite.
    bool IsValid() const;
    // An inverted rectangle that IsValid reports false for: the extent of nothing.
    static Rectangle invalid() { return {0, 0, -1, -1}; }
    // Right < Left or Top < Bottom: swapped into order.
    Rectangle normalized() const;
    bool operator==(const Rectangle&) const = default;

private:
    double left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
};

class Line {
public:
    Line() = default;
    explicit Line(gis::Parts parts) : parts_(std::move(parts)) {}
    gis::Parts& Parts() { return parts_; }
    const gis::Parts& Parts() const { return parts_; }
    double Length() const;
    void Reverse() { parts_.Reverse(); }
    Rectangle Extent() const;  // raises InvalidProcedureCall (5) without points
    bool operator==(const Line&) const = default;

private:
    gis::Parts parts_;
};

class Polygon {
public:
    Polygon() = default;
    explicit Polygon(gis::Parts parts) : parts_(std::move(parts)) {}
    gis::Parts& Parts() { return parts_; }
    const gis::Parts& Parts() const { return parts_; }
    // Rings nest by the even-odd rule: a ring inside an odd number of other rings is a hole,
    // whatever its orientation.
    double Area() const;
    double Perimeter() const;  // each ring closed
    // The centre of mass of the area; raises InvalidProcedureCall (5) for a polygon without area
    // (then the mean of the points, when there are points).
    Point Centroid() const;
    // Even-odd rule over all rings; points on an outline (within a few units of rounding of the
    // coordinates) count as inside. Raises InvalidProcedureCall (5) for a polygon without points.
    bool IsPointIn(const Point& p) const;
    void Reverse() { parts_.Reverse(); }
    Rectangle Extent() const;
    bool operator==(const Polygon&) const = default;

private:
    gis::Parts parts_;
};

// An ellipse given by its bounding rectangle (a circle when square).
class Ellipse {
public:
    Ellipse() = default;
    Ellipse(double left, double bottom, double right, double top) : bounds_(left, bottom, right, top) {}
    explicit Ellipse(const Rectangle& bounds) : bounds_(bounds) {}
    double Left() const { return bounds_.Left(); }
    double Right() const { return bounds_.Right(); }
    double Top() const { return bounds_.Top(); }
    double Bottom() const { return bounds_.Bottom(); }
    void setLeft(double v) { bounds_.setLeft(v); }
    void setRight(double v) { bounds_.setRight(v); }
    void setTop(double v) { bounds_.setTop(v); }
    void setBottom(double v) { bounds_.setBottom(v); }
    double Width() const { return bounds_.Width(); }
    double Height() const { return bounds_.Height(); }
    Point Center() const { return bounds_.Center(); }
    const Rectangle& Extent() const { return bounds_; }
    void Offset(double dx, double dy) { bounds_.Offset(dx, dy); }
    double Area() const;
    // Inside or on the outline.
    bool IsPointIn(const Point& p) const;
    // The outline as a closed polygon of n vertices (n >= 8).
    Polygon toPolygon(int n = 72) const;
    bool operator==(const Ellipse&) const = default;

private:
    Rectangle bounds_;
};

// Any shape the control takes or returns: a feature's geometry, a tracked shape, a shape to draw
// or to search with. Points is a multipoint feature.
class Shape {
public:
    enum class Kind { Empty, Point, Points, Line, Polygon, Rectangle, Ellipse };
    Shape() = default;
    Shape(const gis::Point& v) : v_(v) {}
    Shape(const gis::Points& v) : v_(v) {}
    Shape(const gis::Line& v) : v_(v) {}
    Shape(const gis::Polygon& v) : v_(v) {}
    Shape(const gis::Rectangle& v) : v_(v) {}
    Shape(const gis::Ellipse& v) : v_(v) {}
    Kind kind() const { return static_cast<Kind>(v_.index()); }
    // The map's shape type code of the value (the codes layers report, maplayer.h): 21 point,
    // 22 line, 23 polygon (rectangles and ellipses too: they are areas), 24 multipoint; 0 empty.
    int ShapeType() const;
    bool isEmpty() const { return kind() == Kind::Empty; }
    // Typed access; nullptr when the shape is of another kind.
    const gis::Point* point() const { return std::get_if<gis::Point>(&v_); }
    const gis::Points* points() const { return std::get_if<gis::Points>(&v_); }
    const gis::Line* line() const { return std::get_if<gis::Line>(&v_); }
    const gis::Polygon* polygon() const { return std::get_if<gis::Polygon>(&v_); }
    const gis::Rectangle* rectangle() const { return std::get_if<gis::Rectangle>(&v_); }
    const gis::Ellipse* ellipse() const { return std::get_if<gis::Ellipse>(&v_); }
    gis::Point* point() { return std::get_if<gis::Point>(&v_); }
    gis::Points* points() { return std::get_if<gis::Points>(&v_); }
    gis::Line* line() { return std::get_if<gis::Line>(&v_); }
    gis::Polygon* polygon() { return std::get_if<gis::Polygon>(&v_); }
    gis::Rectangle* rectangle() { return std::get_if<gis::Rectangle>(&v_); }
    gis::Ellipse* ellipse() { return std::get_if<gis::Ellipse>(&v_); }
    // The bounding box; Rectangle::invalid() for an empty shape or one without points.
    Rectangle Extent() const;
    // The first point of the shape (the point itself, the first vertex of the first part, the
    // rectangle's or ellipse's centre...); false when there is none.
    bool firstPoint(gis::Point& out) const;
    bool operator==(const Shape&) const = default;

private:
    std::variant<std::monostate, gis::Point, gis::Points, gis::Line, gis::Polygon, gis::Rectangle,
                 gis::Ellipse>
        v_;
};

}  // namespace gis

Q_DECLARE_METATYPE(gis::Shape)
