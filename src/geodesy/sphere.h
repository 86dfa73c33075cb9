#pragma once
// Degrees-minutes-seconds and the spherical bearing, distance and forward position on a sphere
// of radius 6 370 000 m.
#include <cstdint>

#include "geodesy/export.h"

namespace velmgeo {

struct Dms {
    int16_t deg;
    int16_t min;
    double sec;
};

class VELMGEO_API DmsAngle {
public:
    // d + m / 60 + s / 3600, the parts added as they are (a negative angle has negative degrees
    // and positive minutes and seconds, or all three negative).
    static double toDecimal(int16_t deg, int16_t min, double sec);
    // Degrees Int(x), minutes and seconds of the remainder: -35.5 is -36°, 30′, 0″. Degrees beyond
    // 16 bits raise overflow.
    static Dms fromDecimal(double decimal);
};

class VELMGEO_API SphericalEarth {
public:
    // Azimuth (degrees clockwise from north, 0 to 360) from point 1 to point 2; degrees in.
    // Identical points have no azimuth and raise division by zero.
    static double azimuth(double lat1, double lon1, double lat2, double lon2);
    // Great-circle distance, m.
    static double distance(double lat1, double lon1, double lat2, double lon2);
    struct LatLon {
        double lat, lon;
    };
    // The point reached along an azimuth (degrees) over a distance (m).
    static LatLon destination(double lat1, double lon1, double azimuthDeg, double distance);
};

}  // namespace velmgeo
