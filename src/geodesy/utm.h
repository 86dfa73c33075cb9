#pragma once
// Universal Transverse Mercator on the Bessel ellipsoid, as the Tokyo-datum maps use it: 6-degree
// zones numbered from 180° W, scale 0.9996 on the central meridian, false easting 500 000 m and no
// false northing (southern points get negative northings). X is the northing, Y the easting.
#include <cstdint>

#include "geodesy/export.h"

namespace velmgeo {

struct TmXY {
    double x;  // northing before scale, m
    double y;  // easting from the central meridian before scale, m
};

// The Gauss–Krüger series to the sixth order in the longitude difference (the classical
// Japanese survey form, e.g. Tsuboi), on the ellipsoid with e² = 2f − f².
class VELMGEO_API GaussKrugerSeries {
public:
    // φ latitude and Δλ longitude from the central meridian, radians.
    static TmXY forward(double phi, double dlambda);
    // The ellipsoid's constants as this series uses them.
    static double e2();
    static double ep2();
};

class VELMGEO_API UtmBessel {
public:
    static constexpr double k0 = 0.9996;               // scale on the central meridian
    static constexpr double falseEasting = 500000.0;   // m

    // Zone of a longitude: ⌊(λ + 180) / 6⌋ + 1, a 16-bit integer (raises overflow beyond it).
    static int16_t zone(double lonDeg);
    // Central meridian 6z − 183 in 16-bit integer arithmetic (raises overflow beyond it).
    static int16_t centralMeridian(int16_t zone);

    struct Grid {
        double northing, easting;
    };
    // Latitude and longitude (degrees) to northing and easting in the given zone.
    static Grid forward(double latDeg, double lonDeg, int16_t zone);

    struct Geographic {
        double lat, lon;
    };
    // Northing and easting reduced by the false easting and divided by the scale (what the inverse
    // leaves in the caller's variables) to latitude and longitude, by iterating the forward
    // series until both corrections are within 1e-11°.
    static Geographic inverseReduced(double xReduced, double yReduced, int16_t zone);
    // Passes of the inverse's iteration before it gives up.
    static constexpr int maxPasses = 50;
};

}  // namespace velmgeo
