#include "platform/map/render.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELMS_VZEROUPPER 1
#endif

#include "platform/map/imagelayer.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/search.h"
#include "platform/map/shapefile.h"

namespace gis {

#ifdef VELMS_VZEROUPPER
namespace {
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
}  // namespace

void clearUpperVectorState() {
    if (hasAvx) zeroUpper();
}
#else
void clearUpperVectorState() {}
#endif

namespace {

// Coordinates further than this outside the surface are clipped before they reach the painter,
// whose fixed-point rasteriser misbehaves with very large numbers (a deep zoom into a big polygon).
constexpr double kGuard = 2048;
// A feature whose box is smaller than this (pixels) each way is drawn as the pixels of its box.
constexpr double kTinyFeature = 2;
// The space (pixels) between a point's marker and its label.
constexpr double kLabelGap = 2;

// Text heights in pixels: at least one, and at most this, so that a height in map units seen from
// a deep zoom neither overflows the font size nor builds glyphs far larger than any screen.
constexpr double kMaxTextPixels = 4000;
int textPixels(double px) {
    if (!(px >= 1)) return 1;  // also NaN
    return int(std::lround(std::min(px, kMaxTextPixels)));
}

uint32_t argb(ColorRef c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

Qt::PenStyle penStyle(int style) {
    switch (style) {
    case LineDash: return Qt::DashLine;
    case LineDot: return Qt::DotLine;
    case LineDashDot: return Qt::DashDotLine;
    case LineDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

QBrush fillBrush(const Symbol& s) {
    const QColor c = toQColor(s.Color());
    switch (s.Style()) {
    case FillTransparent: return Qt::NoBrush;
    case FillHorizontal: return QBrush(c, Qt::HorPattern);
    case FillVertical: return QBrush(c, Qt::VerPattern);
    case FillUpwardDiagonal: return QBrush(c, Qt::BDiagPattern);
    case FillDownwardDiagonal: return QBrush(c, Qt::FDiagPattern);
    case FillCross: return QBrush(c, Qt::CrossPattern);
    case FillDiagonalCross: return QBrush(c, Qt::DiagCrossPattern);
    case FillLightGray: return QBrush(c, Qt::Dense6Pattern);
    case FillGray: return QBrush(c, Qt::Dense4Pattern);
    case FillDarkGray: return QBrush(c, Qt::Dense2Pattern);
    default: return QBrush(c);
    }
}

// How one symbol draws features of one kind.
struct Style {
    int kind = FillSymbol;  // what is drawn: markers, lines or areas
    QPen pen{Qt::NoPen};
    QBrush brush{Qt::NoBrush};
    Symbol symbol;
    bool visible = true;   // draws something at all
    uint32_t tiny = 0;     // the colour of a feature below a pixel
};

Style makeStyle(const Symbol& s, int shapeType) {
    Style st;
    st.symbol = s;
    if (shapeType == ShapeTypePoint || shapeType == ShapeTypeMultipoint) {
        st.kind = PointSymbol;
        st.tiny = argb(s.Color());
    } else if (shapeType == ShapeTypeLine) {
        st.kind = LineSymbol;
        QPen pen(toQColor(s.Color()), std::max(1, s.Size()), penStyle(s.SymbolType() == LineSymbol ? s.Style() : 0));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        st.pen = pen;
        st.tiny = argb(s.Color());
    } else {
        st.kind = FillSymbol;
        st.brush = fillBrush(s);
        if (s.Outline()) st.pen = QPen(toQColor(s.OutlineColor()), std::max(1, s.Size()));
        st.visible = s.Outline() || st.brush.style() != Qt::NoBrush;
        st.tiny = s.Outline() ? argb(s.OutlineColor()) : argb(s.Color());
    }
    return st;
}

// The resolution that marker sizes in points are drawn at: the surface's own, an image's 96 when
// there is none.
double dpiOf(const QPaintDevice* device) { return device ? device->logicalDpiY() : 96.0; }

double markerPixels(const Symbol& s, const QPaintDevice* device) { return gis::markerPixels(s, dpiOf(device)); }

// How far, in pixels, what a layer draws for a feature reaches beyond the feature's own box: its
// markers, or half its widest line or outline; at least a pixel, so that a feature lying exactly on
// an edge of the area shown is never lost to the rounding of that edge.
double featureReach(const MapLayer& layer, int shapeType, double dpi) {
    if (shapeType == ShapeTypePoint || shapeType == ShapeTypeMultipoint) return std::max(1.0, layer.markerReach(dpi));
    int widest = layer.Symbol().Size();
    if (const ClassBreaksRenderer* breaks = layer.Renderer().get())
        for (int k = 0; k <= breaks->BreakCount(); ++k) widest = std::max(widest, breaks->Symbol(k).Size());
    return std::max(0, widest) / 2.0 + 1;
}

// Our own drawings for the characters of the symbol fonts that the system names (a font of
// geometric marker shapes and one of transport and town symbols): neither is on this platform.
bool isSymbolFont(const QFont& f) { return f.family().startsWith(QLatin1String("ESRI"), Qt::CaseInsensitive); }

void drawMarkerShape(QPainter& p, QPointF c, double size, int style, const QColor& color, const QPen& outline) {
    const double r = size / 2;
    p.setBrush(color);
    p.setPen(outline);
    switch (style) {
    case MarkerSquare: p.drawRect(QRectF(c.x() - r, c.y() - r, size, size)); break;
    case MarkerTriangle: {
        const QPointF pts[3] = {{c.x(), c.y() - r}, {c.x() + r, c.y() + r}, {c.x() - r, c.y() + r}};
        p.drawPolygon(pts, 3);
        break;
    }
    case MarkerCross: {
        p.setPen(QPen(color, std::max(1.0, size / 6)));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
    }
    default: p.drawEllipse(c, r, r); break;
    }
}

void drawMarker(QPainter& p, QPointF c, const Symbol& s, double size) {
    const QColor color = toQColor(s.Color());
    const QPen outline = s.Outline() ? QPen(toQColor(s.OutlineColor()), 1) : QPen(Qt::NoPen);
    if (s.Style() != MarkerTrueType) {
        drawMarkerShape(p, c, size, s.Style(), color, outline);
        return;
    }
    if (isSymbolFont(s.Font())) {
        // The geometric font's characters from 33 on run through filled shapes: square, circle,
        // triangle, cross, then again; the other symbol font gets a ringed dot.
        if (s.Font().family().contains(QLatin1String("Geometric"), Qt::CaseInsensitive)) {
            static const int order[4] = {MarkerSquare, MarkerCircle, MarkerTriangle, MarkerCross};
            const int k = ((s.CharacterIndex() - 33) % 4 + 4) % 4;
            drawMarkerShape(p, c, size, order[k], color, QPen(Qt::NoPen));
        } else {
            p.setPen(QPen(color, std::max(1.0, size / 8)));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, size / 2, size / 2);
            p.setBrush(color);
            p.drawEllipse(c, size / 6, size / 6);
        }
        return;
    }
    QFont f = s.Font();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    p.setFont(f);
    p.setPen(color);
    const QString ch(QChar(char16_t(std::clamp(s.CharacterIndex(), 0, 0xFFFF))));
    const QFontMetricsF fm(f, p.device());
    const QRectF br = fm.boundingRect(ch);
    p.drawText(QPointF(c.x() - br.center().x(), c.y() - br.center().y()), ch);
}

// A marker drawn once into a small image, then placed at every point.
struct Sprite {
    QImage image;
    QPointF offset;
};

Sprite makeSprite(const Symbol& s, double size) {
    const int extent = int(std::ceil(size)) + 4;
    Sprite sp;
    sp.image = QImage(extent, extent, QImage::Format_ARGB32_Premultiplied);
    sp.image.fill(Qt::transparent);
    QPainter p(&sp.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMarker(p, QPointF(extent / 2.0, extent / 2.0), s, size);
    p.end();
    sp.offset = QPointF(extent / 2.0, extent / 2.0);
    return sp;
}

// Direct pixel writes for features below a pixel.
struct Raster {
    uint32_t* bits = nullptr;
    qsizetype stride = 0;  // in pixels
    int w = 0, h = 0;
    // The pixels that the box [x0, x1) x [y0, y1) touches, at least one.
    void block(double x0, double y0, double x1, double y1, uint32_t c) {
        const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        const int ix1 = std::min(w - 1, std::max(int(std::floor(x0)), int(std::ceil(x1)) - 1));
        const int iy1 = std::min(h - 1, std::max(int(std::floor(y0)), int(std::ceil(y1)) - 1));
        for (int y = iy0; y <= iy1; ++y) {
            uint32_t* row = bits + y * stride;
            for (int x = ix0; x <= ix1; ++x) row[x] = c;
        }
    }
};

// Blocks gathered for a painter that is not on an image (a printed page).
struct Blocks {
    std::vector<QRectF> rects;
    uint32_t color = 0;
    void flush(QPainter& p) {
        if (rects.empty()) return;
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color));
        p.drawRects(rects.data(), int(rects.size()));
        p.restore();
        rects.clear();
    }
};

// Sutherland-Hodgman against the guard rectangle.
QPolygonF clipRing(const QPolygonF& in, const QRectF& g) {
    QPolygonF poly = in;
    auto clipEdge = [](const QPolygonF& src, auto inside, auto cross) {
        QPolygonF out;
        const int n = int(src.size());
        for (int i = 0; i < n; ++i) {
            const QPointF a = src[(i + n - 1) % n], b = src[i];
            const bool ina = inside(a), inb = inside(b);
            if (inb) {
                if (!ina) out << cross(a, b);
                out << b;
            } else if (ina) {
                out << cross(a, b);
            }
        }
        return out;
    };
    auto atX = [](double x) {
        return [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    };
    auto atY = [](double y) {
        return [y](QPointF a, QPointF b) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    };
    poly = clipEdge(poly, [&](QPointF p) { return p.x() >= g.left(); }, atX(g.left()));
    poly = clipEdge(poly, [&](QPointF p) { return p.x() <= g.right(); }, atX(g.right()));
    poly = clipEdge(poly, [&](QPointF p) { return p.y() >= g.top(); }, atY(g.top()));
    poly = clipEdge(poly, [&](QPointF p) { return p.y() <= g.bottom(); }, atY(g.bottom()));
    return poly;
}

// Liang-Barsky: the visible runs of a polyline inside the guard rectangle.
std::vector<QPolygonF> clipPolyline(const QPolygonF& in, const QRectF& g) {
    std::vector<QPolygonF> runs;
    QPolygonF cur;
    for (int i = 1; i < in.size(); ++i) {
        QPointF a = in[i - 1], b = in[i];
        double t0 = 0, t1 = 1;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double pq[4][2] = {{-dx, a.x() - g.left()}, {dx, g.right() - a.x()},
                                 {-dy, a.y() - g.top()}, {dy, g.bottom() - a.y()}};
        bool visible = true;
        for (const auto& e : pq) {
            if (e[0] == 0) {
                if (e[1] < 0) visible = false;
            } else {
                const double t = e[1] / e[0];
                if (e[0] < 0) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
            }
        }
        if (!visible || t0 > t1) {
            if (cur.size() >= 2) runs.push_back(cur);
            cur.clear();
            continue;
        }
        const QPointF ca(a.x() + t0 * dx, a.y() + t0 * dy), cb(a.x() + t1 * dx, a.y() + t1 * dy);
        if (cur.isEmpty() || cur.back() != ca) {
            if (cur.size() >= 2) runs.push_back(cur);
            cur.clear();
            cur << ca;
        }
        cur << cb;
        if (t1 < 1) {
            runs.push_back(cur);
            cur.clear();
        }
    }
    if (cur.size() >= 2) runs.push_back(cur);
    return runs;
}

// The pixel a coordinate falls in (its floor), as a key for telling pixels apart; every value that
// is not a number or lies beyond the range of long long gives the lowest key.
long long pixelKey(double v) {
    constexpr double limit = 0x1p63;
    if (!(v > -limit && v < limit)) return std::numeric_limits<long long>::min();
    const auto i = static_cast<long long>(v);
    return v < static_cast<double>(i) ? i - 1 : i;
}

// The vertices of a part are thinned against the pixel of the one kept before them: most fall in
// it. A pixel comes with a box of map coordinates known to fall in it, an inner part of the pixel
// whose corners were put through the transform and gave this pixel; the pixel of a coordinate never
// goes back as the coordinate grows (the transform's subtraction and multiplication round
// monotonically), so every point of the box gives this pixel too, with no transform of its own.
#ifdef __SSE2__
// Both coordinates at once.
class PixelGrid {
public:
    static constexpr long long kNone = std::numeric_limits<long long>::min();

    explicit PixelGrid(const MapTransform& t)
        : origin_(_mm_set_pd(-t.top(), t.left())), scale_(_mm_set1_pd(t.pixelsPerUnit())),
          corner_(_mm_set_pd(t.top(), t.left())), unit_(_mm_set1_pd(t.unitsPerPixel())) {}

    // The point in pixels, to the bit as MapTransform::toPixel gives it: (x - left) * ppu and, with
    // y negated (exactly), (-y - -top) * ppu, which is top - y rounded the same way.
    __m128d toPixel(const Point& p) const {
        static_assert(sizeof(Point) == 2 * sizeof(double));
        return _mm_mul_pd(_mm_sub_pd(_mm_xor_pd(load(p), flip()), origin_), scale_);
    }
    static QPointF point(__m128d px) { return {_mm_cvtsd_f64(px), _mm_cvtsd_f64(_mm_unpackhi_pd(px, px))}; }

    // The pixel keys (pixelKey) of both coordinates.
    static void keys(__m128d px, long long& ix, long long& iy) {
        __m128i floors;
        if (nearFloors(px, floors)) {
            const long long both = _mm_cvtsi128_si64(floors);
            ix = static_cast<int32_t>(both);
            iy = both >> 32;
        } else {
            ix = pixelKey(_mm_cvtsd_f64(px));
            iy = pixelKey(_mm_cvtsd_f64(_mm_unpackhi_pd(px, px)));
        }
    }

    struct Cell {
        long long ix = kNone, iy = kNone;
        // The box's (x, y) lower left and upper right; empty until bounded.
        __m128d lo = _mm_set1_pd(std::numeric_limits<double>::infinity()), hi = _mm_sub_pd(_mm_setzero_pd(), lo);
        bool holds(const Point& p) const {
            const __m128d xy = load(p);
            return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(lo, xy), _mm_cmple_pd(xy, hi))) == 3;
        }
    };

    // Gives the cell its box, each coordinate's range only where both corners check.
    void bound(Cell& c) const {
        constexpr long long reach = 1LL << 30;  // well inside the pixels nearFloors numbers
        if (c.ix < -reach || c.ix > reach || c.iy < -reach || c.iy > reach) return;
        constexpr double margin = 1.0 / 1024;  // of a pixel, for the rounding on the way there and back
        const __m128d at = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, int(c.iy), int(c.ix)));
        const __m128d a = toMap(_mm_add_pd(at, _mm_set_pd(1 - margin, margin)));  // lower left
        const __m128d b = toMap(_mm_add_pd(at, _mm_set_pd(margin, 1 - margin)));  // upper right
        __m128i fa, fb;
        if (!nearFloors(toPixel(a), fa) || !nearFloors(toPixel(b), fb)) return;
        const __m128i key = _mm_set_epi32(0, 0, int(c.iy), int(c.ix));
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(fa, key), _mm_cmpeq_epi32(fb, key));
        const __m128d take = _mm_castsi128_pd(_mm_shuffle_epi32(same, _MM_SHUFFLE(1, 1, 0, 0)));
        c.lo = _mm_or_pd(_mm_and_pd(take, a), _mm_andnot_pd(take, c.lo));
        c.hi = _mm_or_pd(_mm_and_pd(take, b), _mm_andnot_pd(take, c.hi));
    }

private:
    static __m128d load(const Point& p) { return _mm_loadu_pd(reinterpret_cast<const double*>(&p)); }
    static __m128d flip() { return _mm_set_pd(-0.0, 0.0); }
    __m128d toPixel(__m128d xy) const { return _mm_mul_pd(_mm_sub_pd(_mm_xor_pd(xy, flip()), origin_), scale_); }
    // (left + x upp, top - y upp): MapTransform::toMap, where being near is enough.
    __m128d toMap(__m128d px) const { return _mm_add_pd(corner_, _mm_xor_pd(_mm_mul_pd(px, unit_), flip())); }
    // The floors of both coordinates as two 32-bit numbers, when both lie within 2^31 of 0;
    // false for any other (not a number among them).
    static bool nearFloors(__m128d px, __m128i& floors) {
        const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), px);
        if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(0x1p31))) != 3) return false;
        const __m128i toward0 = _mm_cvttpd_epi32(px);
        // -1 where the truncation went up (a negative value with a fraction).
        const __m128d up = _mm_cmplt_pd(px, _mm_cvtepi32_pd(toward0));
        floors = _mm_add_epi32(toward0, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
        return true;
    }

    __m128d origin_, scale_, corner_, unit_;
};
#else
// One coordinate after the other.
class PixelGrid {
public:
    static constexpr long long kNone = std::numeric_limits<long long>::min();
    explicit PixelGrid(const MapTransform& t) : t_(t) {}
    QPointF toPixel(const Point& p) const { return t_.toPixel(p.X(), p.Y()); }
    static QPointF point(QPointF px) { return px; }
    static void keys(QPointF px, long long& ix, long long& iy) {
        ix = pixelKey(px.x());
        iy = pixelKey(px.y());
    }
    struct Cell {
        long long ix = kNone, iy = kNone;
        double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
        bool holds(const Point& p) const { return p.X() >= x0 && p.X() <= x1 && p.Y() >= y0 && p.Y() <= y1; }
    };
    void bound(Cell& c) const {
        if (c.ix == kNone || c.iy == kNone) return;
        constexpr double margin = 1.0 / 1024;
        const Point a = t_.toMap(QPointF(double(c.ix) + margin, double(c.iy) + 1 - margin));
        const Point b = t_.toMap(QPointF(double(c.ix) + 1 - margin, double(c.iy) + margin));
        const QPointF pa = t_.toPixel(a.X(), a.Y()), pb = t_.toPixel(b.X(), b.Y());
        if (pixelKey(pa.x()) == c.ix && pixelKey(pb.x()) == c.ix) c.x0 = a.X(), c.x1 = b.X();
        if (pixelKey(pa.y()) == c.iy && pixelKey(pb.y()) == c.iy) c.y0 = a.Y(), c.y1 = b.Y();
    }

private:
    const MapTransform& t_;
};
#endif

// The points of one part in pixels, without the vertices that fall in the pixel of the one kept
// before them (the last vertex always stays, so rings stay closed). Every draw walks every vertex
// of its layers here; most fall in the pixel of the one kept before them and are told so by the
// pixel's box alone.
void thinPart(const Point* pts, int n, const MapTransform& t, QPolygonF& out) {
    // Qt may have left the upper halves of the vector registers dirty since the last part.
    clearUpperVectorState();
    out.clear();
    if (n <= 0) return;
    const PixelGrid grid(t);
    PixelGrid::Cell cell;
    for (int k = 0; k < n - 1; ++k) {
        if (cell.holds(pts[k])) continue;
        const auto p = grid.toPixel(pts[k]);
        long long ix, iy;
        PixelGrid::keys(p, ix, iy);
        if (ix == cell.ix && iy == cell.iy) {
            // Bounded only once a second vertex falls in the pixel: where every vertex has a pixel
            // of its own, the box would not pay for itself.
            grid.bound(cell);
            continue;
        }
        cell = {ix, iy};
        out << PixelGrid::point(p);
    }
    out << t.toPixel(pts[n - 1].X(), pts[n - 1].Y());
}

int fieldIndex(const AttributeTable* table, const QString& name) {
    if (!table || name.isEmpty()) return -1;
    for (int f = 0; f < table->fieldCount(); ++f)
        if (table->fieldName(f).compare(name, Qt::CaseInsensitive) == 0) return f;
    return -1;
}

// A coarse grid of cells taken by labels already drawn, so that labels do not pile up where
// features are dense.
class LabelGrid {
public:
    LabelGrid(double w, double h) : cols_(int(w / kCell) + 1), rows_(int(h / kCell) + 1), taken_(size_t(cols_) * rows_) {}
    bool take(const QRectF& r) {
        const int c0 = std::max(0, int(std::floor(r.left() / kCell))), c1 = std::min(cols_ - 1, int(std::floor(r.right() / kCell)));
        const int r0 = std::max(0, int(std::floor(r.top() / kCell))), r1 = std::min(rows_ - 1, int(std::floor(r.bottom() / kCell)));
        if (c0 > c1 || r0 > r1) return false;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                if (taken_[size_t(y) * cols_ + x]) return false;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) taken_[size_t(y) * cols_ + x] = true;
        return true;
    }

private:
    static constexpr double kCell = 4;
    int cols_, rows_;
    std::vector<bool> taken_;
};

class LayerPainter {
public:
    LayerPainter(QPainter& p, QImage* raster, const MapTransform& t) : p_(p), t_(t) {
        if (raster && !raster->isNull() &&
            (raster->format() == QImage::Format_ARGB32_Premultiplied || raster->format() == QImage::Format_RGB32 ||
             raster->format() == QImage::Format_ARGB32) &&
            p.transform().isIdentity()) {
            raster_.bits = reinterpret_cast<uint32_t*>(raster->bits());
            raster_.stride = raster->bytesPerLine() / 4;
            raster_.w = raster->width();
            raster_.h = raster->height();
        }
        guard_ = QRectF(-kGuard, -kGuard, t.widthPx() + 2 * kGuard, t.heightPx() + 2 * kGuard);
        view_ = t.extent();
    }

    void drawMapLayer(const MapLayer& layer) {
        const auto data = layer.data();
        if (!data || data->count() == 0) return;
        const int shapeType = data->shapeType();
        const std::shared_ptr<ClassBreaksRenderer> breaks = layer.Renderer();
        const std::shared_ptr<LabelRenderer> labels = layer.Labels();

        const detail::LargeVector<int> ids = visibleFeatures(*data, featureReach(layer, shapeType, dpiOf(p_.device())));
        // The features in their classes or their symbol, under the labels unless the labels are
        // drawn without them.
        const bool features = !labels || labels->DrawBackground();
        if (features && breaks) {
            drawClassBreaks(*data, ids, *breaks, layer.Symbol(), shapeType);
        } else if (features) {
            const Style st = makeStyle(layer.Symbol(), shapeType);
            if (st.visible) {
                begin(st);
                for (int i : ids) drawFeature(*data, i, st);
                end();
            }
        }
        // Labels of points stand beside the markers drawn under them.
        if (labels) drawLabels(layer, *data, ids, *labels, layer.markerReach(dpiOf(p_.device())));
    }

    void drawShape(const Shape& shape, const Symbol& s) {
        p_.save();
        // Markers smooth, lines and areas sharp as the layers are.
        p_.setRenderHint(QPainter::Antialiasing, shape.kind() == Shape::Kind::Point || shape.kind() == Shape::Kind::Points);
        switch (shape.kind()) {
        case Shape::Kind::Point: {
            const Point& pt = *shape.point();
            drawMarker(p_, t_.toPixel(pt.X(), pt.Y()), s, markerPixels(s, p_.device()));
            break;
        }
        case Shape::Kind::Points:
            for (const Point& pt : shape.points()->points())
                drawMarker(p_, t_.toPixel(pt.X(), pt.Y()), s, markerPixels(s, p_.device()));
            break;
        case Shape::Kind::Line: {
            Style st = makeStyle(s, ShapeTypeLine);
            p_.setPen(st.pen);
            p_.setBrush(Qt::NoBrush);
            QPolygonF poly;
            for (const Points& part : shape.line()->Parts().parts()) {
                thinPart(part.points().data(), part.Count(), t_, poly);
                for (const QPolygonF& run : clipPolyline(poly, guard_)) p_.drawPolyline(run);
            }
            break;
        }
        case Shape::Kind::Polygon: drawArea(shape.polygon()->Parts().parts(), s); break;
        case Shape::Kind::Rectangle: {
            const Rectangle& r = *shape.rectangle();
            const Points ring{{r.Left(), r.Top()}, {r.Right(), r.Top()}, {r.Right(), r.Bottom()}, {r.Left(), r.Bottom()}};
            drawArea({ring}, s);
            break;
        }
        case Shape::Kind::Ellipse: drawArea(shape.ellipse()->toPolygon(144).Parts().parts(), s); break;
        case Shape::Kind::Empty: break;
        }
        p_.restore();
    }

private:
    // Held in a large block of its own, as the layer's arrays are: a list of a million features
    // drawn again and again then costs the same whatever the heap has been through.
    // The features whose boxes, widened by what their symbols reach (pixels), meet the area shown.
    detail::LargeVector<int> visibleFeatures(const LayerData& data, double reachPx) const {
        const auto& boxes = data.boxes();
        detail::LargeVector<int> ids;
        ids.reserve(size_t(data.count()));
        const double pad = reachPx * t_.unitsPerPixel();
        const double l = view_.Left() - pad, r = view_.Right() + pad, b = view_.Bottom() - pad, tp = view_.Top() + pad;
        for (int i = 0; i < data.count(); ++i) {
            const double* bx = &boxes[size_t(i) * 4];
            // NaN boxes (null features) fail every comparison.
            if (bx[0] <= r && bx[2] >= l && bx[1] <= tp && bx[3] >= b) ids.push_back(i);
        }
        return ids;
    }

    void begin(const Style& st) {
        p_.setPen(st.pen);
        p_.setBrush(st.brush);
        p_.setRenderHint(QPainter::Antialiasing, false);
        cur_ = &st;
        blocks_.color = st.tiny;
        if (st.kind == PointSymbol) {
            const double size = markerPixels(st.symbol, p_.device());
            sprite_ = makeSprite(st.symbol, size);
        }
    }
    void end() {
        blocks_.flush(p_);
        cur_ = nullptr;
    }

    void drawFeature(const LayerData& data, int i, const Style& st) {
        const double* bx = &data.boxes()[size_t(i) * 4];
        if (st.kind == PointSymbol) {
            const int parts = data.partCount(i);
            for (int j = 0; j < std::max(parts, 1); ++j) {
                int n = 0;
                const Point* pts = data.partPoints(i, j, n);
                for (int k = 0; k < n; ++k) {
                    const QPointF c = t_.toPixel(pts[k].X(), pts[k].Y());
                    if (!guard_.contains(c)) continue;
                    p_.drawImage(c - sprite_.offset, sprite_.image);
                }
            }
            return;
        }
        const double x0 = (bx[0] - t_.left()) * t_.pixelsPerUnit(), x1 = (bx[2] - t_.left()) * t_.pixelsPerUnit();
        const double y0 = (t_.top() - bx[3]) * t_.pixelsPerUnit(), y1 = (t_.top() - bx[1]) * t_.pixelsPerUnit();
        if (x1 - x0 < kTinyFeature && y1 - y0 < kTinyFeature) {
            if (raster_.bits) {
                raster_.block(x0, y0, x1, y1, st.tiny);
            } else {
                blocks_.rects.emplace_back(QPointF(std::floor(x0), std::floor(y0)),
                                           QPointF(std::max(std::floor(x0) + 1, std::ceil(x1)),
                                                   std::max(std::floor(y0) + 1, std::ceil(y1))));
            }
            return;
        }
        const bool clip = x0 < guard_.left() || y0 < guard_.top() || x1 > guard_.right() || y1 > guard_.bottom();
        const int parts = data.partCount(i);
        if (st.kind == LineSymbol) {
            for (int j = 0; j < parts; ++j) {
                int n = 0;
                const Point* pts = data.partPoints(i, j, n);
                thinPart(pts, n, t_, poly_);
                if (poly_.size() < 2) continue;
                if (clip) {
                    for (const QPolygonF& run : clipPolyline(poly_, guard_)) p_.drawPolyline(run);
                } else {
                    p_.drawPolyline(poly_);
                }
            }
            return;
        }
        if (parts == 1) {
            int n = 0;
            const Point* pts = data.partPoints(i, 0, n);
            thinPart(pts, n, t_, poly_);
            if (clip) poly_ = clipRing(poly_, guard_);
            if (poly_.size() >= 2) p_.drawPolygon(poly_, Qt::OddEvenFill);
            return;
        }
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (int j = 0; j < parts; ++j) {
            int n = 0;
            const Point* pts = data.partPoints(i, j, n);
            thinPart(pts, n, t_, poly_);
            if (clip) poly_ = clipRing(poly_, guard_);
            if (poly_.size() >= 2) path.addPolygon(poly_);
        }
        p_.drawPath(path);
    }

    void drawArea(const std::vector<Points>& rings, const Symbol& s) {
        const Style st = makeStyle(s, ShapeTypePolygon);
        // A line or marker symbol on an area draws its outline in the symbol's colour.
        if (s.SymbolType() != FillSymbol) {
            p_.setPen(QPen(toQColor(s.Color()), std::max(1, s.Size()), penStyle(s.SymbolType() == LineSymbol ? s.Style() : 0)));
            p_.setBrush(Qt::NoBrush);
        } else {
            p_.setPen(st.pen);
            p_.setBrush(st.brush);
        }
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        QPolygonF poly;
        for (const Points& ring : rings) {
            thinPart(ring.points().data(), ring.Count(), t_, poly);
            poly = clipRing(poly, guard_);
            if (poly.size() >= 2) {
                poly << poly.front();
                path.addPolygon(poly);
            }
        }
        p_.drawPath(path);
    }

    void drawClassBreaks(const LayerData& data, std::span<const int> ids, const ClassBreaksRenderer& cb,
                         const Symbol& layerSymbol, int shapeType) {
        const AttributeTable* table = data.attributes();
        const int field = fieldIndex(table, cb.Field());
        std::vector<Style> styles;
        for (int k = 0; k <= cb.BreakCount(); ++k) styles.push_back(makeStyle(cb.Symbol(k), shapeType));
        const Style fallback = makeStyle(layerSymbol, shapeType);
        // Features in record order, each class drawn with its own symbol; a feature without a
        // number in the field keeps the layer's symbol.
        std::vector<std::vector<int>> byClass(styles.size() + 1);
        for (int i : ids) {
            bool ok = false;
            const double v = field >= 0 ? table->value(i, field).toDouble(&ok) : 0.0;
            byClass[ok ? size_t(cb.classOf(v)) : styles.size()].push_back(i);
        }
        for (size_t k = 0; k < byClass.size(); ++k) {
            if (byClass[k].empty()) continue;
            const Style& st = k < styles.size() ? styles[k] : fallback;
            if (!st.visible) continue;
            begin(st);
            for (int i : byClass[k]) drawFeature(data, i, st);
            end();
        }
    }

    // markerReach: how far the markers drawn under point labels reach (pixels), 0 for none; such a
    // label stands to the right of its marker, or to the left where the right would leave the
    // surface or is taken by another label.
    void drawLabels(const MapLayer& layer, const LayerData& data, std::span<const int> ids, const LabelRenderer& lr,
                    double markerReach) {
        const AttributeTable* table = data.attributes();
        const int field = fieldIndex(table, lr.Field());
        if (field < 0) return;
        const int heightField = fieldIndex(table, lr.HeightField());
        const TextSymbol& ts = lr.Symbol(0);
        LabelGrid grid(t_.widthPx(), t_.heightPx());
        p_.save();
        p_.setRenderHint(QPainter::TextAntialiasing);
        p_.setPen(toQColor(ts.Color()));
        QFont font = ts.Font();
        const double basePx = ts.Height() > 0 ? ts.Height() * t_.pixelsPerUnit() : -1;
        if (basePx > 0) font.setPixelSize(textPixels(basePx));
        p_.setFont(font);
        for (int i : ids) {
            const QString text = table->value(i, field).toString().trimmed();
            if (text.isEmpty()) continue;
            Point where;
            if (!layer.labelPoint(i, where)) continue;
            const QPointF at = t_.toPixel(where.X(), where.Y());
            if (!std::isfinite(at.x()) || !std::isfinite(at.y())) continue;
            if (heightField >= 0) {
                bool ok = false;
                const double h = table->value(i, heightField).toDouble(&ok);
                if (!ok || !(h * t_.pixelsPerUnit() >= 1)) continue;
                QFont f = font;
                f.setPixelSize(textPixels(h * t_.pixelsPerUnit()));
                p_.setFont(f);
            }
            const QFontMetricsF fm(p_.font(), p_.device());
            const double baseline = at.y() + (fm.ascent() - fm.descent()) / 2;
            const double advance = fm.horizontalAdvance(text);
            if (markerReach > 0) {
                const double gap = markerReach + kLabelGap;
                const QPointF right(at.x() + gap, baseline), left(at.x() - gap - advance, baseline);
                const QRectF box = fm.boundingRect(text);
                QPointF order[2] = {right, left};
                if (box.translated(right).right() > t_.widthPx() && box.translated(left).left() >= 0)
                    std::swap(order[0], order[1]);
                for (const QPointF& origin : order) {
                    if (!grid.take(box.translated(origin))) continue;
                    p_.drawText(origin, text);
                    break;
                }
                continue;
            }
            QRectF r = fm.boundingRect(text);
            r.moveCenter(at);
            if (!grid.take(r)) continue;
            p_.drawText(QPointF(at.x() - advance / 2, baseline), text);
        }
        p_.restore();
    }

    QPainter& p_;
    const MapTransform& t_;
    Raster raster_;
    Blocks blocks_;
    Sprite sprite_;
    QRectF guard_;
    Rectangle view_;
    QPolygonF poly_;
    const Style* cur_ = nullptr;
};

// An image onto an image: each pixel of the surface takes the image pixel under its centre
// (nearest neighbour, through any world-file rotation). Unlike a painter's scaled image this stays
// right at any zoom: a deep zoom scales one image pixel to millions of surface pixels.
void resampleImage(QImage& target, const QImage& source, const QTransform& imageToSurface) {
    bool invertible = false;
    const QTransform inv = imageToSurface.inverted(&invertible);
    if (!invertible) return;
    const QImage src = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    const QRectF onSurface = imageToSurface.mapRect(QRectF(0, 0, src.width(), src.height()));
    const int x0 = std::max(0, int(std::floor(std::max(-1.0, onSurface.left()))));
    const int x1 = std::min(target.width(), int(std::ceil(std::min(double(target.width()), onSurface.right()))));
    const int y0 = std::max(0, int(std::floor(std::max(-1.0, onSurface.top()))));
    const int y1 = std::min(target.height(), int(std::ceil(std::min(double(target.height()), onSurface.bottom()))));
    const int sw = src.width(), sh = src.height();
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(target.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const QPointF ip = inv.map(QPointF(x + 0.5, y + 0.5));
            const double fx = std::floor(ip.x()), fy = std::floor(ip.y());
            if (!(fx >= 0 && fy >= 0 && fx < sw && fy < sh)) continue;
            const uint32_t c = reinterpret_cast<const uint32_t*>(src.constScanLine(int(fy)))[int(fx)];
            const uint32_t a = c >> 24;
            if (a == 255) {
                row[x] = c;
            } else if (a != 0) {
                const uint32_t d = row[x];
                auto ch = [&](int shift) {
                    const uint32_t sc = ((c >> shift) & 0xFF) * a / 255;
                    const uint32_t dc = ((d >> shift) & 0xFF) * (255 - a) / 255;
                    return (sc + dc) << shift;
                };
                row[x] = (std::min(255u, a + ((d >> 24) * (255 - a)) / 255) << 24) | ch(16) | ch(8) | ch(0);
            }
        }
    }
}

void drawImageLayer(QPainter& p, QImage* raster, const ImageLayer& layer, const MapTransform& t) {
    if (layer.image().isNull()) return;
    const QTransform toScreen(t.pixelsPerUnit(), 0, 0, -t.pixelsPerUnit(), -t.left() * t.pixelsPerUnit(),
                              t.top() * t.pixelsPerUnit());
    const QTransform m = layer.pixelToMap() * toScreen;
    const QRectF onScreen = m.mapRect(QRectF(0, 0, layer.image().width(), layer.image().height()));
    if (!onScreen.intersects(QRectF(0, 0, t.widthPx(), t.heightPx()))) return;
    if (raster && p.transform().isIdentity() &&
        (raster->format() == QImage::Format_ARGB32_Premultiplied || raster->format() == QImage::Format_RGB32)) {
        resampleImage(*raster, layer.image(), m);
        return;
    }
    p.save();
    p.setTransform(m, true);
    p.drawImage(QPointF(0, 0), layer.image());
    p.restore();
}

}  // namespace

void MapRenderer::drawLayer(QPainter& painter, QImage* raster, const gis::Layer& layer, const MapTransform& t) {
    if (!layer.Visible()) return;
    if (const auto* ml = dynamic_cast<const MapLayer*>(&layer)) {
        LayerPainter lp(painter, raster, t);
        lp.drawMapLayer(*ml);
    } else if (const auto* il = dynamic_cast<const ImageLayer*>(&layer)) {
        drawImageLayer(painter, raster, *il, t);
    }
}

void MapRenderer::render(const Map& map, QImage& image, const std::function<void(int)>& afterLayer) {
    const VectorStateGuard clean;
    const QSize size = map.size();
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(toQColor(map.BackColor()));
    const MapTransform t = map.transform();
    // The list as it stands now: a handler may change the map's layers while the layers draw.
    const std::vector<LayerPtr> layers = map.Layers().items();
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        {
            QPainter p(&image);
            drawLayer(p, &image, *layers[size_t(i)], t);
        }
        if (!afterLayer) continue;
        clearUpperVectorState();  // the handler is ordinary code too
        afterLayer(i);
    }
}

void MapRenderer::renderTo(QPainter& painter, const Map& map, const MapTransform& t) {
    const VectorStateGuard clean;
    painter.save();
    painter.setClipRect(QRectF(0, 0, t.widthPx(), t.heightPx()), Qt::IntersectClip);
    painter.fillRect(QRectF(0, 0, t.widthPx(), t.heightPx()), toQColor(map.BackColor()));
    const std::vector<LayerPtr> layers = map.Layers().items();
    for (int i = int(layers.size()) - 1; i >= 0; --i) drawLayer(painter, nullptr, *layers[size_t(i)], t);
    painter.restore();
}

void MapRenderer::drawShape(QPainter& painter, const MapTransform& t, const Shape& shape, const Symbol& symbol) {
    const VectorStateGuard clean;
    LayerPainter lp(painter, nullptr, t);
    lp.drawShape(shape, symbol);
}

void MapRenderer::drawRecordset(QPainter& painter, const MapTransform& t, const FeatureRecordset& records,
                                const Symbol& symbol) {
    const VectorStateGuard clean;
    FeatureRecordset rs = records;  // its own cursor: the caller's stays where it is
    LayerPainter lp(painter, nullptr, t);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) lp.drawShape(rs.shape(), symbol);
}

void MapRenderer::drawText(QPainter& painter, const MapTransform& t, const QString& text, const Shape& shape,
                           const TextSymbol& symbol) {
    const VectorStateGuard clean;
    QPointF at;
    double angle = -symbol.Rotation();  // screen angles turn clockwise
    if (const Line* line = shape.line()) {
        const Points* part = line->Parts().Count() > 0 ? &line->Parts().Item(0) : nullptr;
        if (!part || part->Count() == 0) return;
        const QPointF a = t.toPixel(part->Item(0).X(), part->Item(0).Y());
        if (part->Count() == 1) {
            at = a;
        } else {
            const QPointF b = t.toPixel(part->Item(1).X(), part->Item(1).Y());
            at = (a + b) / 2;
            angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI;
            // Keep the text upright.
            if (angle > 90) angle -= 180;
            if (angle < -90) angle += 180;
        }
    } else {
        Point p;
        if (const Polygon* pg = shape.polygon()) {
            // Inside the polygon, as a layer's labels stand.
            if (!polygonLabelPoint(pg->Parts(), p)) p = pg->Extent().Center();
        } else if (!shape.firstPoint(p)) {
            return;
        }
        at = t.toPixel(p.X(), p.Y());
    }
    if (!std::isfinite(at.x()) || !std::isfinite(at.y())) return;
    QFont font = symbol.Font();
    if (symbol.Height() > 0) {
        const double px = symbol.Height() * t.pixelsPerUnit();
        if (!(px >= 1)) return;  // too small to read
        font.setPixelSize(textPixels(px));
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(toQColor(symbol.Color()));
    painter.translate(at);
    painter.rotate(angle);
    const QFontMetricsF fm(font, painter.device());
    const double w = fm.horizontalAdvance(text);
    double x = 0, y = 0;
    switch (symbol.HorizontalAlignment()) {
    case 0: x = 0; break;
    case 1: x = -w; break;
    default: x = -w / 2; break;
    }
    switch (symbol.VerticalAlignment()) {
    case 0: y = fm.ascent(); break;
    case 1: y = -fm.descent(); break;
    case 3: y = 0; break;
    default: y = (fm.ascent() - fm.descent()) / 2; break;
    }
    painter.drawText(QPointF(x, y), text);
    painter.restore();
}

}  // namespace gis
