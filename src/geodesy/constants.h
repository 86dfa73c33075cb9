#pragma once
// Constants of the library. Angles are radians inside the computations and degrees at the
// interface; lengths are metres.
namespace velmgeo {

// π as the library has always written it: fifteen significant digits, not the full double.
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kRadPerDeg = kPi / 180.0;  // radians per degree
inline constexpr double kDegPerRad = 180.0 / kPi;  // degrees per radian

// Bessel 1841, the ellipsoid of the Tokyo datum.
struct Bessel1841 {
    static constexpr double a = 6377397.155;           // semi-major axis, m
    static constexpr double b = 6356078.963;           // semi-minor axis, m
    static constexpr double inverseFlattening = 299.152813;
    static constexpr double f = 1.0 / inverseFlattening;
};

// Radius of the sphere of the spherical bearing and distance methods, m.
inline constexpr double kSphereRadius = 6370000.0;

}  // namespace velmgeo
