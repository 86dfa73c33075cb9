#include "geodesy/sphere.h"

#include <algorithm>
#include <cmath>

#include "geodesy/constants.h"
#include "geodesy/runtime.h"

namespace velmgeo {
namespace {

// Rounding can carry a cosine or sine a hair past ±1 for identical points, points on one
// meridian or a bearing along a meridian; those are ordinary cases with exact answers, so the
// argument is held to the function's domain.
double acosClamped(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }
double asinClamped(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

// The central angle between two points (radians in, radians out).
double centralAngle(double p1, double l1, double p2, double l2) {
    return acosClamped(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l2 - l1));
}

}  // namespace

double DmsAngle::toDecimal(int16_t deg, int16_t min, double sec) {
    return deg + min * (1.0 / 60.0) + sec * (1.0 / 3600.0);
}

Dms DmsAngle::fromDecimal(double decimal) {
    Dms d;
    d.deg = rt::toI2(rt::Int(decimal));
    const double r = (decimal - d.deg) * 3600.0;
    d.min = rt::toI2(rt::Int(r / 60.0));
    d.sec = r - d.min * 60.0;
    return d;
}

double SphericalEarth::azimuth(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kRadPerDeg, p2 = lat2 * kRadPerDeg;
    const double c = centralAngle(p1, lon1 * kRadPerDeg, p2, lon2 * kRadPerDeg);
    const double cosA = rt::divide(std::sin(p2) - std::sin(p1) * std::cos(c), std::cos(p1) * std::sin(c));
    double az = rt::finite(acosClamped(cosA) * kDegPerRad);
    // West or east by the shorter way round: the longitude difference is taken into (-180, 180]
    // so that a bearing across the 180th meridian keeps its side.
    double dl = std::fmod(lon2 - lon1, 360.0);
    if (dl > 180.0) dl -= 360.0;
    if (dl <= -180.0) dl += 360.0;
    if (dl < 0.0) az = 360.0 - az;
    return az;
}

double SphericalEarth::distance(double lat1, double lon1, double lat2, double lon2) {
    return rt::finite(centralAngle(lat1 * kRadPerDeg, lon1 * kRadPerDeg, lat2 * kRadPerDeg, lon2 * kRadPerDeg) *
                      kSphereRadius);
}

SphericalEarth::LatLon SphericalEarth::destination(double lat1, double lon1, double azimuthDeg, double dist) {
    const double p1 = lat1 * kRadPerDeg, l1 = lon1 * kRadPerDeg;
    const double sigma = dist / kSphereRadius;
    const double a = (azimuthDeg <= 180.0 ? azimuthDeg : 360.0 - azimuthDeg) * kRadPerDeg;
    const double p2 = asinClamped(std::cos(a) * std::sin(sigma) * std::cos(p1) + std::sin(p1) * std::cos(sigma));
    const double cosDl = rt::divide(std::cos(sigma) - std::sin(p1) * std::sin(p2), std::cos(p2) * std::cos(p1));
    const double dl = acosClamped(cosDl);
    const double l2 = azimuthDeg > 180.0 ? l1 - dl : l1 + dl;
    return {rt::finite(p2 * kDegPerRad), rt::finite(l2 * kDegPerRad)};
}

}  // namespace velmgeo
