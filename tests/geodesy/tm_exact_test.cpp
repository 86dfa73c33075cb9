// IdoToUtm against GeographicLib's exact transverse Mercator (Lee's elliptic-function form) on
// the Bessel ellipsoid, within 3° of the central meridian, over the latitudes of the map.
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <gtest/gtest.h>

#include <QString>
#include <cmath>

#include "geodesy/velm.h"

using velmgeo::Velm;

// Tolerance 1 mm, the accuracy promised for the conversion. The series itself should stay within
// about 0.1 mm: its first omitted term is 8.5e-5 m on the equator 3° from the central meridian.
TEST(TransverseMercatorExact, IdoToUtmWithinOneMillimetre) {
    const GeographicLib::TransverseMercatorExact tm(6377397.155, 1 / 299.152813, 0.9996);
    Velm v;
    double worst = 0;
    for (double lat = -80.0; lat <= 84.0; lat += 2.0) {
        for (double d = -3.0; d <= 3.0; d += 0.25) {
            double la = lat, lo = 141.0 + d, x = 0, y = 0;
            Velm::I2 z = 0;
            if (d >= 3.0) lo = 143.999999;  // 144° itself starts zone 55
            v.IdoToUtm(la, lo, x, y, z);
            double e, n;
            tm.Forward(6.0 * z - 183, la, lo, e, n);
            worst = std::max({worst, std::fabs(x - n), std::fabs(y - (e + 500000))});
            EXPECT_NEAR(x, n, 1e-3) << lat << " " << lo;
            EXPECT_NEAR(y, e + 500000, 1e-3) << lat << " " << lo;
        }
    }
    RecordProperty("worst_metres", QString::number(worst, 'g', 3).toStdString());
    EXPECT_LT(worst, 2e-4);
}
