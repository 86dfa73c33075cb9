/*
 * Implements the geometry behind the map's shape classes: bounds-checked point and part lists,
 * rectangles, multi-part lines and polygons, ellipses, and the Shape wrapper that dispatches on
 * its kind. Indexed access, and extents of empty geometry, raise vb errors rather than returning a
 * value. Boxes are built by folding points into an invalid Rectangle, so an empty input stays
 * invalid. Polygon area and centroid decide which rings are holes by how deeply each ring nests
 * inside the others (ringSigns), not by the direction the ring is drawn.
 */
#include "platform/map/shapes.h"

#include "platform/map/maplayer.h"
#include "platform/map/spatialindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/vb/error.h"

namespace gis {

namespace {

// Raises SubscriptOutOfRange for a negative index or one at or past size; Insert passes size + 1,
// so for 3 points index 3 appends there but is refused by Item.
void checkIndex(int index, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= size) vb::raise(vb::err::SubscriptOutOfRange);
}

// Twice the signed area of a ring (closed implicitly); positive when counter-clockwise.
double ringArea2(const std::vector<Point>& r, double& cx6, double& cy6) {
    double a = 0;
    cx6 = cy6 = 0;
    const size_t n = r.size();
    // Fewer than three points enclose nothing: the area and both sums stay 0.
    if (n < 3) return 0;
    // Relative to the first point, to keep the sums small for coordinates far from the origin.
    const double ox = r[0].X(), oy = r[0].Y();
    for (size_t i = 0; i < n; ++i) {
        const Point& p = r[i];
        const Point& q = r[(i + 1) % n];
        const double x0 = p.X() - ox, y0 = p.Y() - oy, x1 = q.X() - ox, y1 = q.Y() - oy;
        // Cross product of the edge; its sum is twice the area, and (x0 + x1) * c summed is six
        // times area times centroid. Unit square from (0,0): a = 2, cx6 = 3, so cx = 3 / (3 * 2) =
        // 0.5.
        const double c = x0 * y1 - x1 * y0;
        a += c;
        cx6 += (x0 + x1) * c;
        cy6 += (y0 + y1) * c;
    }
    // Back to absolute centroid sums: cx6 / (3a) + ox gives the centroid.
    return a;
}

// Even-odd crossing test of one ring, boundary excluded (callers test the boundary first).
bool insideRing(const std::vector<Point>& r, double x, double y) {
    bool in = false;
    const size_t n = r.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = r[i].X(), yi = r[i].Y(), xj = r[j].X(), yj = r[j].Y();
        // Counts only edges that straddle the horizontal through y, half-open so a vertex exactly
        // at y is counted once; horizontal edges never pass, so the division below never divides
        // by zero.
        if ((yi > y) != (yj > y)) {
            const double xc = xj + (y - yj) * (xi - xj) / (yi - yj);
            if (x < xc) in = !in;
        }
    }
    return in;
}

double segmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    // t is the projection onto the segment, clamped to its ends; a zero-length segment leaves t at
    // 0 and measures to a.
    if (len2 > 0) t = std::clamp(((p.X() - a.X()) * dx + (p.Y() - a.Y()) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.X() - (a.X() + t * dx), p.Y() - (a.Y() + t * dy));
}

Rectangle boxOf(const std::vector<Point>& pts, Rectangle box) {
    for (const Point& p : pts) {
        // An invalid starting box is replaced by the first point, so boxOf(pts, invalid) gives the
        // points' own bounds.
        if (!box.IsValid()) {
            box = Rectangle(p.X(), p.Y(), p.X(), p.Y());
            continue;
        }
        box.setLeft(std::min(box.Left(), p.X()));
        box.setRight(std::max(box.Right(), p.X()));
        box.setBottom(std::min(box.Bottom(), p.Y()));
        box.setTop(std::max(box.Top(), p.Y()));
    }
    return box;
}

// Invalid when every part is empty, which Line, Polygon and Shape rely on to detect empty
// geometry.
Rectangle partsExtent(const Parts& parts) {
    Rectangle box = Rectangle::invalid();
    for (const Points& part : parts.parts()) box = boxOf(part.points(), box);
    return box;
}

}  // namespace

double Point::DistanceTo(const Point& other) const { return std::hypot(x_ - other.x_, y_ - other.y_); }

// ---- Points, Parts

Point& Points::Item(int index) {
    checkIndex(index, points_.size());
    return points_[static_cast<size_t>(index)];
}
const Point& Points::Item(int index) const {
    checkIndex(index, points_.size());
    return points_[static_cast<size_t>(index)];
}
void Points::Set(int index, const Point& p) { Item(index) = p; }
void Points::Insert(int index, const Point& p) {
    checkIndex(index, points_.size() + 1);
    points_.insert(points_.begin() + index, p);
}
void Points::Remove(int index) {
    checkIndex(index, points_.size());
    points_.erase(points_.begin() + index);
}
void Points::Reverse() { std::reverse(points_.begin(), points_.end()); }
// Open path: no closing segment, and 0 for fewer than two points.
double Points::Length() const {
    double len = 0;
    for (size_t i = 1; i < points_.size(); ++i) len += points_[i - 1].DistanceTo(points_[i]);
    return len;
}
Rectangle Points::Extent() const {
    // An empty list has no box; this raises rather than returning an invalid rectangle.
    if (points_.empty()) vb::raise(vb::err::InvalidProcedureCall);
    return boxOf(points_, Rectangle::invalid());
}

Points& Parts::Item(int index) {
    checkIndex(index, parts_.size());
    return parts_[static_cast<size_t>(index)];
}
const Points& Parts::Item(int index) const {
    checkIndex(index, parts_.size());
    return parts_[static_cast<size_t>(index)];
}
void Parts::Set(int index, const Points& part) { Item(index) = part; }
void Parts::Insert(int index, const Points& part) {
    checkIndex(index, parts_.size() + 1);
    parts_.insert(parts_.begin() + index, part);
}
void Parts::Remove(int index) {
    checkIndex(index, parts_.size());
    parts_.erase(parts_.begin() + index);
}
// Reverses the points within each part; the order of the parts is kept.
void Parts::Reverse() {
    for (Points& p : parts_) p.Reverse();
}

// ---- Rectangle

void Rectangle::ScaleRectangle(double ratio) {
    // Scales about the centre, so the centre stays fixed and a ratio of 1 leaves the rectangle as
    // it was.
    const Point c = Center();
    const double hw = Width() / 2 * ratio, hh = Height() / 2 * ratio;
    left_ = c.X() - hw;
    right_ = c.X() + hw;
    bottom_ = c.Y() - hh;
    top_ = c.Y() + hh;
}

void Rectangle::Offset(double dx, double dy) {
    left_ += dx;
    right_ += dx;
    bottom_ += dy;
    top_ += dy;
}

bool Rectangle::IsPointIn(const Point& p) const {
    // Normalizing first lets a rectangle with swapped corners still test correctly; all four edges
    // count as inside.
    const Rectangle r = normalized();
    return p.X() >= r.left_ && p.X() <= r.right_ && p.Y() >= r.bottom_ && p.Y() <= r.top_;
}

bool Rectangle::Intersects(const Rectangle& o) const {
    // A non-finite or inverted rectangle never intersects anything; rectangles that only touch at
    // an edge do intersect.
    if (!IsValid() || !o.IsValid()) return false;
    return left_ <= o.right_ && o.left_ <= right_ && bottom_ <= o.top_ && o.bottom_ <= top_;
}

void Rectangle::Union(const Rectangle& o) {
    // An invalid operand adds nothing, and an invalid receiver takes the other box whole, so
    // unions can start from Rectangle::invalid().
    if (!o.IsValid()) return;
    if (!IsValid()) {
        *this = o;
        return;
    }
    left_ = std::min(left_, o.left_);
    right_ = std::max(right_, o.right_);
    bottom_ = std::min(bottom_, o.bottom_);
    top_ = std::max(top_, o.top_);
}

// Requires ordered corners, so the {0, 0, -1, -1} used as an empty box and any NaN box both fail.
bool Rectangle::IsValid() const {
    return std::isfinite(left_) && std::isfinite(right_) && std::isfinite(top_) && std::isfinite(bottom_) &&
           left_ <= right_ && bottom_ <= top_;
}

Rectangle Rectangle::normalized() const {
    return {std::min(left_, right_), std::min(bottom_, top_), std::max(left_, right_), std::max(bottom_, top_)};
}

// ---- Line, Polygon

double Line::Length() const {
    double len = 0;
    for (const Points& p : parts_.parts()) len += p.Length();
    return len;
}

Rectangle Line::Extent() const {
    const Rectangle r = partsExtent(parts_);
    if (!r.IsValid()) vb::raise(vb::err::InvalidProcedureCall);
    return r;
}

Rectangle Polygon::Extent() const {
    const Rectangle r = partsExtent(parts_);
    if (!r.IsValid()) vb::raise(vb::err::InvalidProcedureCall);
    return r;
}

namespace {

// +1 for a ring that adds area, -1 for a hole: a ring inside an odd number of other rings.
std::vector<int> ringSigns(const Parts& parts) {
    std::vector<RingSpan> rings;
    for (const Points& p : parts.parts()) rings.push_back({p.points().data(), p.Count()});
    std::vector<int> depth, parent;
    nestRings(rings, depth, parent);
    std::vector<int> sign(rings.size(), 1);
    // Even depth adds area and odd depth is a hole, so an island drawn inside a hole counts as
    // area again.
    for (size_t i = 0; i < rings.size(); ++i) sign[i] = depth[i] % 2 == 0 ? 1 : -1;
    return sign;
}

}  // namespace

double Polygon::Area() const {
    const std::vector<int> sign = ringSigns(parts_);
    double area = 0;
    for (size_t i = 0; i < parts_.parts().size(); ++i) {
        double cx, cy;
        // The ring's own orientation is discarded by abs; only its nesting sign counts. A 10 by 10
        // outer ring with a 2 by 2 hole gives 100 - 4 = 96.
        area += sign[i] * std::abs(ringArea2(parts_.parts()[i].points(), cx, cy)) / 2;
    }
    return std::abs(area);
}

double Polygon::Perimeter() const {
    double len = 0;
    for (const Points& p : parts_.parts()) {
        len += p.Length();
        // Closes each ring explicitly; a ring that already repeats its first point adds a closing
        // length of 0.
        if (p.Count() > 1) len += p.points().back().DistanceTo(p.points().front());
    }
    return len;
}

Point Polygon::Centroid() const {
    const std::vector<int> sign = ringSigns(parts_);
    double area = 0, sx = 0, sy = 0;
    size_t npts = 0;
    double mx = 0, my = 0;
    for (size_t i = 0; i < parts_.parts().size(); ++i) {
        const auto& r = parts_.parts()[i].points();
        for (const Point& p : r) {
            mx += p.X();
            my += p.Y();
            ++npts;
        }
        // Every vertex still feeds the plain mean (mx, my) used as the fallback, even for rings
        // too short to weight.
        if (r.size() < 3) continue;
        double cx6, cy6;
        const double a2 = ringArea2(r, cx6, cy6);
        if (a2 == 0) continue;
        // Centroid of the ring: origin + (cx6, cy6) / (3 * a2); weight by the signed area.
        const double w = sign[i] * std::abs(a2) / 2;
        // The ring's centroid is its first point plus the relative sums over 3 * a2, weighted by
        // its signed area.
        sx += w * (r[0].X() + cx6 / (3 * a2));
        sy += w * (r[0].Y() + cy6 / (3 * a2));
        area += w;
    }
    if (npts == 0) vb::raise(vb::err::InvalidProcedureCall);
    // When the weights cancel or vanish (all rings collinear, say), the mean of all vertices is
    // returned instead.
    if (area == 0 || !std::isfinite(area)) return {mx / static_cast<double>(npts), my / static_cast<double>(npts)};
    return {sx / area, sy / area};
}

bool Polygon::IsPointIn(const Point& p) const {
    const Rectangle box = partsExtent(parts_);
    if (!box.IsValid()) vb::raise(vb::err::InvalidProcedureCall);
    // Points on the outline count as inside; "on" allows for the rounding of coordinates that
    // were computed as crossings of the outline.
    const double scale = std::max({std::abs(box.Left()), std::abs(box.Right()), std::abs(box.Top()),
                                   std::abs(box.Bottom()), box.Width(), box.Height(), 1.0});
    // Tolerance relative to the largest coordinate or size: around 1e6 it is 1e-4, and never below
    // 1e-10.
    const double tol = scale * 1e-10;
    // A point outside the box by more than the tolerance cannot be on or inside any ring.
    if (p.X() < box.Left() - tol || p.X() > box.Right() + tol || p.Y() < box.Bottom() - tol ||
        p.Y() > box.Top() + tol)
        return false;
    bool in = false;
    for (const Points& part : parts_.parts()) {
        const auto& r = part.points();
        if (r.empty()) continue;
        for (size_t i = 0; i < r.size(); ++i)
            if (segmentDistance(p, r[i], r[(i + 1) % r.size()]) <= tol) return true;
        // Toggling across rings applies even-odd over the whole polygon: a point inside an outer
        // ring and a hole ends outside.
        if (r.size() >= 3 && insideRing(r, p.X(), p.Y())) in = !in;
    }
    return in;
}

// ---- Ellipse

double Ellipse::Area() const { return M_PI * std::abs(Width()) * std::abs(Height()) / 4; }

bool Ellipse::IsPointIn(const Point& p) const {
    const Rectangle r = bounds_.normalized();
    const double a = r.Width() / 2, b = r.Height() / 2;
    const Point c = r.Center();
    // A flat or zero-sized ellipse contains only its centre.
    if (a <= 0 || b <= 0) return p == c;
    const double dx = (p.X() - c.X()) / a, dy = (p.Y() - c.Y()) / b;
    // The small slack keeps points computed on the boundary inside despite rounding.
    return dx * dx + dy * dy <= 1 + 1e-12;
}

Polygon Ellipse::toPolygon(int n) const {
    // At least 8 vertices, starting at the rightmost point with angles increasing; the ring is not
    // closed with a repeated point.
    n = std::max(n, 8);
    const Rectangle r = bounds_.normalized();
    const double a = r.Width() / 2, b = r.Height() / 2;
    const Point c = r.Center();
    Points ring;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        ring.Add({c.X() + a * std::cos(t), c.Y() + b * std::sin(t)});
    }
    Polygon poly;
    poly.Parts().Add(ring);
    return poly;
}

// ---- Shape

int Shape::ShapeType() const {
    switch (kind()) {
    case Kind::Point: return ShapeTypePoint;
    case Kind::Line: return ShapeTypeLine;
    // Rectangles and ellipses report the polygon type, since they enclose area.
    case Kind::Polygon: case Kind::Rectangle: case Kind::Ellipse: return ShapeTypePolygon;
    case Kind::Points: return ShapeTypeMultipoint;
    case Kind::Empty: break;
    }
    return 0;
}

Rectangle Shape::Extent() const {
    switch (kind()) {
    case Kind::Empty: return Rectangle::invalid();
    case Kind::Point: return {point()->X(), point()->Y(), point()->X(), point()->Y()};
    case Kind::Points: return boxOf(points()->points(), Rectangle::invalid());
    case Kind::Line: return partsExtent(line()->Parts());
    case Kind::Polygon: return partsExtent(polygon()->Parts());
    // Normalized so that a rectangle with swapped corners still yields a valid extent.
    case Kind::Rectangle: return rectangle()->normalized();
    case Kind::Ellipse: return ellipse()->Extent().normalized();
    }
    return Rectangle::invalid();
}

// Gives the first point of the first non-empty part, or the centre for a rectangle or ellipse;
// returns false without touching out when there is no point.
bool Shape::firstPoint(Point& out) const {
    auto firstOf = [&](const Parts& parts) {
        for (const Points& p : parts.parts())
            if (p.Count() > 0) {
                out = p.points().front();
                return true;
            }
        return false;
    };
    switch (kind()) {
    case Kind::Empty: return false;
    case Kind::Point: out = *point(); return true;
    case Kind::Points:
        if (points()->Count() == 0) return false;
        out = points()->points().front();
        return true;
    case Kind::Line: return firstOf(line()->Parts());
    case Kind::Polygon: return firstOf(polygon()->Parts());
    case Kind::Rectangle: out = rectangle()->Center(); return true;
    case Kind::Ellipse: out = ellipse()->Center(); return true;
    }
    return false;
}

}  // namespace gis
