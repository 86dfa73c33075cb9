#include "geodesy/utm.h"

#include <cmath>

#include "geodesy/constants.h"
#include "geodesy/meridian_arc.h"
#include "geodesy/runtime.h"

namespace velmgeo {
namespace {

// The UTM formulas take the eccentricity from the flattening.
constexpr double kF = 1.0 / Bessel1841::inverseFlattening;
constexpr double kE2 = 2.0 * kF - kF * kF;
constexpr double kEp2 = kE2 / (1.0 - kE2);
constexpr double kPolarRadius = Bessel1841::a / (1.0 - kF);  // c = a / (1 − f), m

const MeridianArc& arc() {
    static const MeridianArc s(Bessel1841::a, kE2);
    return s;
}

}  // namespace

double GaussKrugerSeries::e2() { return kE2; }
double GaussKrugerSeries::ep2() { return kEp2; }

TmXY GaussKrugerSeries::forward(double phi, double dl) {
    const double s = std::sin(phi), c = std::cos(phi);
    const double c2 = c * c, c3 = c2 * c, c5 = c3 * c2;
    const double t2 = s * s / c2, t4 = t2 * t2;
    const double n2 = kEp2 * c2, n4 = n2 * n2;  // η², η⁴
    const double N = kPolarRadius / std::sqrt(1.0 + n2);  // prime-vertical radius c / V
    const double l2 = dl * dl, l3 = l2 * dl, l4 = l2 * l2, l5 = l4 * dl, l6 = l3 * l3;

    TmXY r;
    r.x = arc()(phi, s, c) + N / 2.0 * s * c * l2 + N / 24.0 * s * c3 * (5.0 - t2 + 9.0 * n2 + 4.0 * n4) * l4 +
          N / 720.0 * s * c5 * (61.0 - 58.0 * t2 + t4 + 270.0 * n2 - 330.0 * t2 * n2) * l6;
    r.y = N * c * dl + N / 6.0 * c3 * (1.0 - t2 + n2) * l3 +
          N / 120.0 * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * n2 - 58.0 * t2 * n2) * l5;
    return r;
}

int16_t UtmBessel::zone(double lonDeg) { return rt::i2(static_cast<long>(rt::toI2(rt::Int((lonDeg + 180.0) / 6.0))) + 1); }

int16_t UtmBessel::centralMeridian(int16_t z) { return rt::i2(rt::i2(6L * z) - 183L); }

UtmBessel::Grid UtmBessel::forward(double latDeg, double lonDeg, int16_t z) {
    const int16_t cm = centralMeridian(z);
    const double phi = latDeg * kRadPerDeg;
    const double dl = (lonDeg - cm) * kRadPerDeg;
    const TmXY p = GaussKrugerSeries::forward(phi, dl);
    return {rt::finite(k0 * p.x), rt::finite(k0 * p.y + falseEasting)};
}

UtmBessel::Geographic UtmBessel::inverseReduced(double X, double Y, int16_t z) {
    const int16_t cm = centralMeridian(z);
    // Each pass shrinks the error by a roughly constant factor, so a correction is about the error
    // still left. Stopping at 0.001″ left up to 8e-8° (9 mm) on a zone edge; 1e-11° takes three or
    // four passes more and leaves less than that.
    constexpr double tau = 1e-11 * kRadPerDeg;
    const double A1 = arc().firstTerm();

    double phi = X / A1;
    double N = kPolarRadius / std::sqrt(1.0 + kEp2 * std::cos(phi) * std::cos(phi));
    double dl = rt::divide(Y / N, std::cos(phi));
    // Both corrections are tested by magnitude: a correction pointing south or west is as much
    // a sign that the point has not settled as one pointing north or east.
    double dphi = 1.0, ddl = 1.0;
    int passes = 0;
    while (std::fabs(dphi) > tau || std::fabs(ddl) > tau) {
        if (++passes > maxPasses || !std::isfinite(phi) || !std::isfinite(dl)) {
            vb::raise(vb::err::InvalidProcedureCall);
        }
        const TmXY p = GaussKrugerSeries::forward(phi, dl);
        dphi = (X - p.x) / A1;
        const double c = std::cos(phi);
        N = kPolarRadius / std::sqrt(1.0 + kEp2 * c * c);
        ddl = rt::divide((Y - p.y) / N, c);
        phi += dphi;
        dl += ddl;
    }
    return {rt::finite(kDegPerRad * phi), rt::finite(kDegPerRad * dl + cm)};
}

}  // namespace velmgeo
