#include "geometry/spline.h"

#include <utility>

#include "core/velmm1.h"
#include "geometry/shapeinput.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"

namespace geometry {

namespace {

constexpr int kSamplesPerSpan = 21;
constexpr double kStep = 0.05;

}  // namespace

// ---- basis weights

void Spl1(double& u, double& b1, double& b2, double& b3, double& b4) {
    const double u2 = u * u, u3 = u2 * u, v = 1 - u;
    b1 = v * v * v;
    b2 = (21.0 / 12.0) * u3 - (9.0 / 2.0) * u2 + 3 * u;
    b3 = -(11.0 / 12.0) * u3 + (3.0 / 2.0) * u2;
    b4 = (1.0 / 6.0) * u3;
}

void Spl2(double& u, double& b1, double& b2, double& b3, double& b4) {
    const double u2 = u * u, u3 = u2 * u, v = 1 - u;
    b1 = (1.0 / 4.0) * v * v * v;
    b2 = (7.0 / 12.0) * u3 - (5.0 / 4.0) * u2 + (1.0 / 4.0) * u + 7.0 / 12.0;
    b3 = -(1.0 / 2.0) * u3 + (1.0 / 2.0) * u2 + (1.0 / 2.0) * u + 1.0 / 6.0;
    b4 = (1.0 / 6.0) * u3;
}

void Spl3(double& u, double& b1, double& b2, double& b3, double& b4) {
    const double u2 = u * u, u3 = u2 * u, v = 1 - u;
    b1 = (1.0 / 6.0) * v * v * v;
    b2 = (1.0 / 2.0) * u3 - u2 + 2.0 / 3.0;
    b3 = -(1.0 / 2.0) * u3 + (1.0 / 2.0) * u2 + (1.0 / 2.0) * u + 1.0 / 6.0;
    b4 = (1.0 / 6.0) * u3;
}

void Spl4(double& u, double& b1, double& b2, double& b3, double& b4) {
    Spl2(u, b1, b2, b3, b4);
    Conv(b1, b2, b3, b4);
}

void Spl5(double& u, double& b1, double& b2, double& b3, double& b4) {
    Spl1(u, b1, b2, b3, b4);
    Conv(b1, b2, b3, b4);
}

void Conv(double& b1, double& b2, double& b3, double& b4) {
    std::swap(b1, b4);
    std::swap(b2, b3);
}

// ---- the curve

std::vector<XY> ControlPoints(const std::vector<XY>& v) {
    const size_t d = v.size();
    std::vector<XY> p;
    if (d == 3) {
        // Each leg in thirds: the start point plus the difference times k, divided by 3.
        for (size_t i = 0; i < 2; ++i) {
            p.push_back(v[i]);
            for (int k = 1; k <= 2; ++k)
                p.push_back({v[i].x + (v[i + 1].x - v[i].x) * k / 3, v[i].y + (v[i + 1].y - v[i].y) * k / 3});
        }
        p.push_back(v[2]);
    } else if (d >= 4 && d <= 6) {
        for (size_t i = 0; i + 1 < d; ++i) {
            p.push_back(v[i]);
            p.push_back({v[i].x + (v[i + 1].x - v[i].x) / 2, v[i].y + (v[i + 1].y - v[i].y) / 2});
        }
        p.push_back(v[d - 1]);
    } else {
        p = v;
    }
    return p;
}

std::vector<XY> SplineSamples(const std::vector<XY>& P) {
    const int d = static_cast<int>(P.size());
    std::vector<XY> s;
    if (d < 7) return s;
    s.reserve(static_cast<size_t>(kSamplesPerSpan * (d - 3) + 1));
    // Spans are numbered 1 .. d - 3 and span i weighs P(i) .. P(i + 3) (1-based).
    for (int i = 1; i <= d - 3; ++i) {
        void (*weights)(double&, double&, double&, double&, double&) = Spl3;
        if (i == 1) weights = Spl1;
        else if (i == 2) weights = Spl2;
        if (i == d - 4) weights = Spl4;
        else if (i == d - 3) weights = Spl5;
        const bool falling = i >= d - 4;
        const XY& p1 = P[size_t(i - 1)];
        const XY& p2 = P[size_t(i)];
        const XY& p3 = P[size_t(i + 1)];
        const XY& p4 = P[size_t(i + 2)];
        for (int k = 0; k < kSamplesPerSpan; ++k) {
            // The reversed spans run from u = 1 down to 0, which is forward along the line; their
            // first sample is the point where the span before ended, not a point short of it that
            // would turn the curve back on itself. u is counted in whole steps, so that its last
            // value is 0 or 1 exactly and each span ends on its joint.
            if (k == 0 && i > 1) {
                // The joint: the span before ended here, both formulas give this point.
                s.push_back(s.back());
                continue;
            }
            double u = falling ? (kSamplesPerSpan - 1 - k) * kStep : k * kStep;
            double b1, b2, b3, b4;
            weights(u, b1, b2, b3, b4);
            s.push_back({b1 * p1.x + b2 * p2.x + b3 * p3.x + b4 * p4.x, b1 * p1.y + b2 * p2.y + b3 * p3.y + b4 * p4.y});
        }
    }
    s.push_back(P.back());
    return s;
}

std::vector<XY> SplineInput(const VELMM1& m1) {
    const int32_t n = m1.VertexCount;
    if (n < 1 || !m1.VertexX.allocated() || !m1.VertexY.allocated()) return {};
    std::vector<XY> v;
    v.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double x = m1.VertexX(i), y = m1.VertexY(i);
        if (isMarkValue({x, y})) return {};
        v.push_back({x, y});
    }
    // One or two vertices have no span: the curve would be a single point, which no line holds.
    if (v.size() < 3) return {};
    return v;
}

bool SPL_SUB(VELMM1& m1) {
    const std::vector<XY> line = SplineInput(m1);
    if (line.empty()) return false;
    const std::vector<XY> s = SplineSamples(ControlPoints(line));
    const auto count = static_cast<int64_t>(s.size());
    VbArray<double> rx, ry;
    rx.ReDim(0, count);
    ry.ReDim(0, count);
    for (int64_t i = 0; i < count; ++i) {
        rx(i) = s[size_t(i)].x;
        ry(i) = s[size_t(i)].y;
    }
    rx(count) = FeatureMarkX;
    ry(count) = 0;
    m1.RingX = std::move(rx);
    m1.RingY = std::move(ry);
    m1.RingCount = static_cast<int32_t>(count + 1);
    return true;
}

// ---- the merge

SplineRefusal MergeSamples(VELMM1& m1, vb::Io& io, const QString& shpPath, int32_t record,
                           const std::vector<XY>& samples) {
    gis::MapLayer layer(io);
    layer.setFile(shpPath);
    const std::shared_ptr<const gis::LayerData> data = layer.data();
    if (!data) vb::raise(vb::err::FileNotFound, shpPath);
    if (record < 1 || record > data->count()) return SplineRefusal::NoRecord;
    // A record that reads as null because it is broken would be written back empty.
    if (data->skipped().total() > 0) return SplineRefusal::Damaged;

    Features theme(static_cast<size_t>(data->count()));
    for (int i = 0; i < data->count(); ++i) {
        Feature& f = theme[size_t(i)];
        if (i + 1 == record) {
            f.parts.push_back(samples);
            continue;
        }
        for (int j = 0; j < data->partCount(i); ++j) {
            int n = 0;
            const gis::Point* pts = data->partPoints(i, j, n);
            Part part;
            for (int k = 0; k < n; ++k) part.push_back({pts[k].X(), pts[k].Y()});
            if (!part.empty()) f.parts.push_back(std::move(part));
        }
    }
    for (const Feature& f : theme)
        for (const Part& part : f.parts)
            for (const XY& p : part)
                if (isMarkValue(p)) return SplineRefusal::MarkVertex;
    putFeatures(m1, theme, 1);
    return SplineRefusal::None;
}

}  // namespace geometry
