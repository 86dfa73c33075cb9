#pragma once
// The nineteen zones of the Japanese plane rectangular coordinate system on the Bessel ellipsoid
// (Tokyo datum): a Gauss–Krüger projection with scale 0.9999 on each zone's central meridian, X
// northing from the zone origin, Y easting from the central meridian, no false offsets.
#include <array>
#include <cstdint>

#include "geodesy/export.h"

namespace velmgeo {

class VELMGEO_API PlaneRectangular {
public:
    static constexpr double m0 = 0.9999;  // scale on the central meridian

    // Origin of a zone as degrees, minutes, seconds of latitude then longitude. The table has rows
    // for zones 1 to 20 (the last is empty); any other zone raises the subscript error.
    static std::array<int16_t, 6> zoneOrigin(int zone);

    struct XY {
        double x, y;  // m
    };
    // Latitude and longitude to X, Y of the zone whose origin is (lat0, lon0); all degrees.
    // Gauss–Krüger series to the eighth order in the longitude difference.
    static XY forward(double lat0, double lon0, double lat, double lon);

    // Footpoint latitude (degrees) of a northing X (m) from the origin latitude lat0 (degrees),
    // by the closed series in e² to the eighth power (no iteration).
    static double footpointLatitude(double x, double lat0);

    // X, Y of the zone whose origin is (lat0, lon0) to latitude and longitude (degrees). The
    // latitude is written before the longitude is computed, so a fault there leaves it written.
    static void inverse(double lat0, double lon0, double x, double y, double& lat, double& lon);

    static double e2();   // (a² − b²) / a²
    static double ep2();  // (a² − b²) / b²
};

}  // namespace velmgeo
