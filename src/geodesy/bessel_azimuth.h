#pragma once
// Azimuth of the geodesic between two points of the Bessel ellipsoid (the inverse problem,
// azimuth only), by the auxiliary-sphere method of the Japanese survey computations: reduced
// latitudes, a start value of the auxiliary longitude difference θ chosen by how far apart the
// points are, Newton refinement of θ, and the azimuth from θ.
#include "geodesy/export.h"

namespace velmgeo {

class VELMGEO_API BesselGeodesicAzimuth {
public:
    // Degrees clockwise from north in [0, 360) from point 1 to point 2; latitudes and longitudes in
    // degrees. Identical points have no azimuth and raise division by zero.
    static double azimuth(double lat1, double lon1, double lat2, double lon2);

    // Which start value the method took for the last call on this thread (1, 2 or 3), for tests.
    static int lastRegion();

    static constexpr int maxPasses = 100;
};

}  // namespace velmgeo
