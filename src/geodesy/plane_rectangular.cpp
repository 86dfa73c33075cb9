/*
 * Converts between latitude and longitude and the plane rectangular zones on the Bessel ellipsoid.
 * forward sums a Gauss–Krüger series in the longitude difference from the zone's central meridian,
 * and takes X as the meridian arc to the point minus the arc to the origin latitude. inverse first
 * gets the footpoint latitude of X from footpointLatitude, then evaluates the inverse series there
 * in powers of y / m0. All three share one MeridianArc and the eccentricities built from the two
 * axes. Their results pass rt::finite, so a NaN or an infinity raises instead of being returned.
 */
#include "geodesy/plane_rectangular.h"

#include <cmath>

#include "geodesy/constants.h"
#include "geodesy/meridian_arc.h"
#include "geodesy/runtime.h"

namespace velmgeo {
namespace {

// The plane rectangular formulas take the eccentricities from the two axes.
constexpr double kA = Bessel1841::a;
constexpr double kB = Bessel1841::b;
// e′² = (a² − b²) / b², which equals e² / (1 − e²); both stay constants of the translation unit.
constexpr double kE2 = (kA * kA - kB * kB) / (kA * kA);
constexpr double kEp2 = (kA * kA - kB * kB) / (kB * kB);

// Built on the first call as a function-local static and then shared by forward, footpointLatitude
// and inverse, so the series coefficients are computed once.
const MeridianArc& arc() {
    static const MeridianArc s(kA, kE2);
    return s;
}

// Zone origins: latitude d, m, s, longitude d, m, s. Row 19 is the table's spare row.
constexpr int16_t kOrigins[20][6] = {
    {33, 0, 0, 129, 30, 0}, {33, 0, 0, 131, 0, 0},  {36, 0, 0, 132, 10, 0}, {33, 0, 0, 133, 30, 0},
    {36, 0, 0, 134, 20, 0}, {36, 0, 0, 136, 0, 0},  {36, 0, 0, 137, 10, 0}, {36, 0, 0, 138, 30, 0},
    {36, 0, 0, 139, 50, 0}, {40, 0, 0, 140, 50, 0}, {44, 0, 0, 140, 15, 0}, {44, 0, 0, 142, 15, 0},
    {44, 0, 0, 144, 15, 0}, {26, 0, 0, 142, 0, 0},  {26, 0, 0, 127, 30, 0}, {26, 0, 0, 124, 0, 0},
    {26, 0, 0, 131, 0, 0},  {20, 0, 0, 136, 0, 0},  {26, 0, 0, 154, 0, 0},  {0, 0, 0, 0, 0, 0},
};

}  // namespace

double PlaneRectangular::e2() { return kE2; }
double PlaneRectangular::ep2() { return kEp2; }

// Zone z reads row z − 1, so zone 1 is the first row; zone 0 or 21 raises before any element is
// read.
std::array<int16_t, 6> PlaneRectangular::zoneOrigin(int zone) {
    const int row = zone - 1;
    if (row < 0 || row > 19) vb::raise(vb::err::SubscriptOutOfRange);
    std::array<int16_t, 6> out{};
    for (int k = 0; k < 6; ++k) out[k] = kOrigins[row][k];
    return out;
}

PlaneRectangular::XY PlaneRectangular::forward(double lat0, double lon0, double lat, double lon) {
    // The origin longitude enters only here, as the radian difference from the central meridian;
    // the origin latitude enters only through its meridian arc.
    const double dl = (lon - lon0) * kRadPerDeg;
    const double phi = lat * kRadPerDeg;
    const double phi0 = lat0 * kRadPerDeg;

    const double s = std::sin(phi), c = std::cos(phi);
    // tan φ goes through rt::divide, which raises division by zero when cos φ is exactly zero.
    const double t = rt::divide(s, c), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    // η² = e′² cos² φ, the term that carries the ellipsoid into the higher-order coefficients.
    const double n2 = kEp2 * c * c, n4 = n2 * n2;
    // The prime-vertical radius of curvature a / √(1 − e² sin² φ).
    const double N = kA / std::sqrt(1.0 - kE2 * s * s);
    const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c, c8 = c4 * c4;
    const double l2 = dl * dl, l3 = l2 * dl, l4 = l2 * l2, l5 = l4 * dl, l6 = l4 * l2, l7 = l6 * dl, l8 = l4 * l4;

    // The two-argument arc call reuses s and c for φ, while the origin's arc is evaluated afresh;
    // X holds only even powers of the longitude difference.
    const double x = arc()(phi, s, c) - arc()(phi0) + N / 2.0 * c2 * t * l2 +
                     N / 24.0 * c4 * t * (5.0 - t2 + 9.0 * n2 + 4.0 * n4) * l4 -
                     N / 720.0 * c6 * t * (-61.0 + 58.0 * t2 - t4 - 270.0 * n2 + 330.0 * t2 * n2) * l6 -
                     N / 40320.0 * c8 * t * (-1385.0 + 3111.0 * t2 - 543.0 * t4 + t6) * l8;
    // Y holds only odd powers, so it changes sign with the longitude difference and is zero on the
    // central meridian.
    const double y = N * c * dl - N / 6.0 * c3 * (-1.0 + t2 - n2) * l3 -
                     N / 120.0 * c5 * (-5.0 + 18.0 * t2 - t4 - 14.0 * n2 + 58.0 * t2 * n2) * l5 -
                     N / 5040.0 * c7 * (-61.0 + 479.0 * t2 - 179.0 * t4 + t6) * l7;
    // Both axes take the central-meridian scale after the series, which is why the inverse divides
    // it out first.
    return {rt::finite(m0 * x), rt::finite(m0 * y)};
}

double PlaneRectangular::footpointLatitude(double x, double lat0) {
    const double e2 = kE2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
    // Removing the scale and adding the origin's arc gives the meridian arc from the equator to
    // the footpoint.
    const double M = x / m0 + arc()(lat0 * kRadPerDeg);
    // μ is the arc over a alone; the leading term below multiplies it by 1 + e²/4 + … .
    const double u = M / kA;  // μ
    const double u2 = u * u;
    const double s2 = std::sin(2 * u), s4 = std::sin(4 * u), s6 = std::sin(6 * u), s8 = std::sin(8 * u);
    const double c2 = std::cos(2 * u), c4 = std::cos(4 * u), c6 = std::cos(6 * u);

    const double phi1 =
        u * (1.0 + 1.0 / 4.0 * e2 + 7.0 / 64.0 * e4 + 15.0 / 256.0 * e6 + 579.0 / 16384.0 * e8) +
        s2 * (3.0 / 8.0 * e2 + 3.0 / 16.0 * e4 + 93.0 / 1024.0 * e6 + 87.0 / 2048.0 * e8) +
        s4 * (21.0 / 256.0 * e4 + 21.0 / 256.0 * e6 + 261.0 / 4096.0 * e8) +
        u * c2 * (3.0 / 16.0 * e4 + 45.0 / 256.0 * e6 + 285.0 / 2048.0 * e8) +
        s6 * (29.0 / 768.0 * e6 + 231.0 / 4096.0 * e8) + u * c4 * (21.0 / 256.0 * e6 + 483.0 / 4096.0 * e8) +
        u2 * s2 * (-3.0 / 64.0 * e6 - 33.0 / 512.0 * e8) + s2 * c4 * (-27.0 / 1024.0 * e6 - 81.0 / 2048.0 * e8) +
        s8 * (921.0 / 131072.0 * e8) + u * c6 * (71.0 / 2048.0 * e8) + u * s2 * s4 * (-27.0 / 1024.0 * e8) +
        u2 * s4 * (-21.0 / 512.0 * e8) + u2 * c2 * (-1.0 / 128.0 * e8) + s6 * c2 * (11.0 / 1024.0 * e8);
    // Returned in degrees; inverse turns it straight back into radians.
    return phi1 * kDegPerRad;
}

void PlaneRectangular::inverse(double lat0, double lon0, double x, double y, double& latOut, double& lonOut) {
    // t, η² and N below are evaluated at the footpoint latitude, not at the latitude being sought.
    const double phi1 = footpointLatitude(x, lat0) * kRadPerDeg;
    const double s = std::sin(phi1), c = std::cos(phi1);
    const double t = rt::divide(s, c), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double n2 = kEp2 * c * c, n4 = n2 * n2;
    const double N = kA / std::sqrt(1.0 - kE2 * s * s);
    const double N2 = N * N, N3 = N2 * N, N4 = N2 * N2, N5 = N4 * N, N6 = N4 * N2, N7 = N6 * N, N8 = N4 * N4;
    // Dividing by m0 undoes the scale that forward applied to the easting.
    const double u = y / m0, u2 = u * u, u3 = u2 * u, u4 = u2 * u2, u5 = u4 * u, u6 = u4 * u2, u7 = u6 * u,
                 u8 = u4 * u4;

    // The latitude correction holds only even powers of the reduced easting, so it is zero on the
    // central meridian, where φ equals φ1.
    const double phi = phi1 - t * (1.0 + n2) / (2.0 * N2) * u2 +
                       t / (24.0 * N4) * (5.0 + 3.0 * t2 + 6.0 * n2 - 6.0 * t2 * n2 - 3.0 * n4 - 9.0 * t2 * n4) * u4 -
                       t / (720.0 * N6) * (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * n2 - 162.0 * t2 * n2 - 45.0 * t4 * n2) * u6 +
                       t / (40320.0 * N8) * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * u8;
    latOut = rt::finite(phi * kDegPerRad);
    // The longitude difference holds only odd powers; rt::divide raises when N cos φ1 is exactly
    // zero.
    const double dl = rt::divide(u, N * c) - (1.0 + 2.0 * t2 + n2) / (6.0 * N3 * c) * u3 +
                      (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * n2 + 8.0 * t2 * n2) / (120.0 * N5 * c) * u5 -
                      (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / (5040.0 * N7 * c) * u7;
    // The origin longitude is added back in degrees to turn the difference into a longitude.
    lonOut = rt::finite(dl * kDegPerRad + lon0);
}

}  // namespace velmgeo
