// Xsect: whether two segments of the plane meet.
//
// Two segments meet when they share at least one point, end points included, except that
// parallel segments (collinear ones too, overlapping or not, and a segment of zero length) never
// count as meeting. The test uses the signs of exact orientation determinants, so a vertical or
// horizontal segment is handled as it is and no near miss counts as a hit.
#include <cmath>
#include <initializer_list>

namespace {

// Error-free transformations of double arithmetic (Knuth's two-sum, two-product by fused
// multiply-add): a + b = s + e and a · b = p + e exactly.
inline void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bv = s - a;
    e = (a - (s - bv)) + (b - bv);
}
inline void twoProduct(double a, double b, double& p, double& e) {
    p = a * b;
    e = std::fma(a, b, -p);
}

// The exact sign of a sum of n doubles, by Shewchuk's expansion growth: each term is added into a
// nonoverlapping expansion, whose largest nonzero component then carries the sign.
int signOfSum(const double* terms, int n) {
    double expansion[32];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        double q = terms[i];
        int k = 0;
        for (int j = 0; j < m; ++j) {
            double s, e;
            twoSum(q, expansion[j], s, e);
            q = s;
            if (e != 0.0) expansion[k++] = e;
        }
        if (q != 0.0) expansion[k++] = q;
        m = k;
    }
    for (int j = m - 1; j >= 0; --j) {
        if (expansion[j] > 0.0) return 1;
        if (expansion[j] < 0.0) return -1;
    }
    return 0;
}

// Sign of the cross product (b − a) × (d − c), exactly: expanded into the eight products of
// coordinates, each split into its rounded value and rounding error.
int crossSign(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    // (bx − ax)(dy − cy) − (by − ay)(dx − cx)
    const double f[8][2] = {{bx, dy}, {bx, -cy}, {-ax, dy}, {ax, cy}, {-by, dx}, {by, cx}, {ay, dx}, {-ay, cx}};
    double terms[16];
    for (int i = 0; i < 8; ++i) twoProduct(f[i][0], f[i][1], terms[2 * i], terms[2 * i + 1]);
    return signOfSum(terms, 16);
}

// Orientation of c relative to the directed line a → b: +1 left, −1 right, 0 on it.
int orient(double ax, double ay, double bx, double by, double cx, double cy) {
    return crossSign(ax, ay, bx, by, ax, ay, cx, cy);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) double fnXsect(double x1, double y1, double x2, double y2, double x3,
                                                                 double y3, double x4, double y4) {
    for (double v : {x1, y1, x2, y2, x3, y3, x4, y4}) {
        if (!std::isfinite(v)) return 0.0;
    }
    // Parallel directions (and a zero-length segment) never meet.
    if (crossSign(x1, y1, x2, y2, x3, y3, x4, y4) == 0) return 0.0;
    // Otherwise the lines cross at one point; it lies on both segments when each segment's end
    // points are not strictly on the same side of the other's line.
    const int o1 = orient(x1, y1, x2, y2, x3, y3);
    const int o2 = orient(x1, y1, x2, y2, x4, y4);
    const int o3 = orient(x3, y3, x4, y4, x1, y1);
    const int o4 = orient(x3, y3, x4, y4, x2, y2);
    return (o1 * o2 <= 0 && o3 * o4 <= 0) ? 1.0 : 0.0;
}
