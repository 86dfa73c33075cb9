// The ellipsoidal azimuth on the Bessel ellipsoid against GeographicLib's geodesic inverse.
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <QString>
#include <cmath>
#include <random>

#include "geodesy/bessel_azimuth.h"
#include "geodesy/velm.h"
#include "platform/vb/error.h"

using velmgeo::BesselGeodesicAzimuth;
using velmgeo::Velm;

namespace {

const GeographicLib::Geodesic& bessel() {
    static const GeographicLib::Geodesic g(6377397.155, 1 / 299.152813);
    return g;
}

double reference(double lat1, double lon1, double lat2, double lon2) {
    double s12, azi1, azi2;
    bessel().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    return azi1 < 0 ? azi1 + 360 : azi1;
}

// Difference of two azimuths on the circle.
double angleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
}

}  // namespace

// Published reference values (GeodSolve on Bessel) through the class, one pair per quadrant.
// Tolerance 1e-6°: the refinement runs until its residual is below 1e-15 rad, so only the
// library's 15-digit π (3e-15) and rounding remain. The reversed sign of the reduced-latitude
// difference would be off by 0.06° here; an unresolved quadrant by 180°.
TEST(BesselAzimuth, PublishedValuesThroughTheClass) {
    struct Case {
        Velm::I2 kd, km;
        double ks;
        Velm::I2 id, im;
        double is;
        Velm::I2 kd2, km2;
        double ks2;
        Velm::I2 id2, im2;
        double is2;
        double az;
    } cases[] = {
        {139, 46, 1.56, 35, 40, 52.32, 135, 29, 45.24, 34, 42, 9.0, 255.642058},
        {135, 29, 45.24, 34, 42, 9.0, 139, 46, 1.56, 35, 40, 52.32, 73.179642},
        {139, 0, 0, 35, 0, 0, 140, 0, 0, 36, 0, 0, 38.984970},
        {139, 0, 0, 35, 0, 0, 140, 0, 0, 34, 0, 0, 140.094798},
        {139, 0, 0, 35, 0, 0, 138, 0, 0, 34, 0, 0, 219.905202},
        {139, 0, 0, 35, 0, 0, 138, 0, 0, 36, 0, 0, 321.015030},
    };
    Velm v;
    for (const auto& c : cases) {
        Velm::I2 a = c.kd, b = c.km, d = c.id, e = c.im, g = c.kd2, h = c.km2, i = c.id2, j = c.im2;
        double ks = c.ks, is = c.is, ks2 = c.ks2, is2 = c.is2, az = -1;
        ASSERT_TRUE(v.GetHoui1(a, b, ks, d, e, is, g, h, ks2, i, j, is2, az));
        EXPECT_NEAR(az, c.az, 1e-6) << c.az;
    }
}

// Random pairs over the whole earth, in every quadrant and at every separation, with the three
// start regions (near, far, nearly antipodal) each represented.
TEST(BesselAzimuth, MatchesGeographicLibEverywhere) {
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> lat(-89.0, 89.0), lon(-180.0, 180.0), small(-3.0, 3.0);
    int regions[4] = {0, 0, 0, 0};
    double worst = 0;
    for (int n = 0; n < 6000; ++n) {
        const double lat1 = lat(rng), lon1 = lon(rng);
        double lat2, lon2;
        if (n % 3 == 2) {  // near the antipode
            lat2 = std::clamp(-lat1 + small(rng), -89.5, 89.5);
            lon2 = lon1 + 180.0 + small(rng);
        } else {
            lat2 = lat(rng);
            lon2 = lon(rng);
        }
        const double az = BesselGeodesicAzimuth::azimuth(lat1, lon1, lat2, lon2);
        ++regions[BesselGeodesicAzimuth::lastRegion()];
        const double d = angleDiff(az, reference(lat1, lon1, lat2, lon2));
        worst = std::max(worst, d);
        EXPECT_LT(d, 1e-6) << lat1 << "," << lon1 << " -> " << lat2 << "," << lon2 << " region "
                           << BesselGeodesicAzimuth::lastRegion();
        EXPECT_GE(az, 0.0);
        EXPECT_LT(az, 360.0);
    }
    EXPECT_GT(regions[1], 100);
    EXPECT_GT(regions[2], 100);
    EXPECT_GT(regions[3], 100);
    RecordProperty("worst_degrees", QString::number(worst, 'g', 3).toStdString());
}

// Points symmetric about the equator and nearly antipodal take the closed form of the azimuth at
// the equator (or the equator itself when that is shorter); exactly antipodal pairs have two
// shortest geodesics, mirror images, and either azimuth is right.
TEST(BesselAzimuth, NearlyAntipodalSymmetricPairs) {
    struct P {
        double lat1, lon1, lat2, lon2;
    } pairs[] = {{0, 0, 0, 179.5}, {0, 0, 0, 179}, {0, 0, 0, 179.9}, {10, 0, -10, 179.8}, {30, 0, -30, 179.9},
                 {0, 0, 0, -179.5}, {0, 0, 0.001, 179.5}};
    for (const auto& p : pairs) {
        EXPECT_LT(angleDiff(BesselGeodesicAzimuth::azimuth(p.lat1, p.lon1, p.lat2, p.lon2),
                            reference(p.lat1, p.lon1, p.lat2, p.lon2)),
                  1e-6)
            << p.lat1 << "," << p.lon1 << " -> " << p.lat2 << "," << p.lon2;
    }
    const double az = BesselGeodesicAzimuth::azimuth(-20, 10, 20, -170);
    const double ref = reference(-20, 10, 20, -170);
    EXPECT_LT(std::min(angleDiff(az, ref), angleDiff(az, 180 - ref)), 1e-6);
}

TEST(BesselAzimuth, MeridiansAndIdenticalPoints) {
    EXPECT_NEAR(BesselGeodesicAzimuth::azimuth(35, 139, 36, 139), 0.0, 1e-12);
    EXPECT_NEAR(BesselGeodesicAzimuth::azimuth(36, 139, 35, 139), 180.0, 1e-12);
    EXPECT_NEAR(BesselGeodesicAzimuth::azimuth(0, 10, 0, 20), 90.0, 1e-9);
    EXPECT_NEAR(BesselGeodesicAzimuth::azimuth(0, 20, 0, 10), 270.0, 1e-9);
    try {
        BesselGeodesicAzimuth::azimuth(35, 139, 35, 139);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 11);  // division by zero
    }
}
