// Degrees-minutes-seconds, and the spherical bearing, distance and forward position against
// GeographicLib's geodesic on a sphere of 6 370 000 m (exact there).
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/velm.h"
#include "platform/vb/error.h"

using velmgeo::Velm;

namespace {

struct Dms {
    Velm::I2 d, m;
    double s;
};
Dms dms(double decimal) {
    Velm v;
    double a = decimal, b = 0;
    Dms r{}, unused{};
    v.ConvIdo(a, b, r.d, r.m, r.s, unused.d, unused.m, unused.s);
    return r;
}

// Azimuth, distance through the class (points given longitude first, in degrees-minutes-seconds).
double houi(double lat1, double lon1, double lat2, double lon2, bool distance = false) {
    Velm v;
    Dms a = dms(lat1), b = dms(lon1), c = dms(lat2), d = dms(lon2);
    double out = 0;
    if (distance) v.GetLeng(b.d, b.m, b.s, a.d, a.m, a.s, d.d, d.m, d.s, c.d, c.m, c.s, out);
    else v.GetHoui(b.d, b.m, b.s, a.d, a.m, a.s, d.d, d.m, d.s, c.d, c.m, c.s, out);
    return out;
}

double norm360(double az) { return az < 0 ? az + 360 : az; }

const GeographicLib::Geodesic& sphere() {
    static const GeographicLib::Geodesic g(6370000, 0);
    return g;
}

}  // namespace

TEST(Dms, ConversionsBothWays) {
    Velm v;
    Velm::I2 d = 35, m = 40, kd = 139, km = 45;
    double s = 30, ks = 0, lat = 0, lon = 0;
    v.ConvIdoD(d, m, s, kd, km, ks, lat, lon);
    EXPECT_DOUBLE_EQ(lat, 35.675);
    EXPECT_DOUBLE_EQ(lon, 139.75);

    struct Case {
        double decimal;
        int d, m;
        double s;
    } cases[] = {{35.675, 35, 40, 30}, {-0.5, -1, 30, 0}, {-35.5, -36, 30, 0}, {139.0, 139, 0, 0}};
    for (const auto& c : cases) {
        const Dms r = dms(c.decimal);
        EXPECT_EQ(r.d, c.d) << c.decimal;
        EXPECT_EQ(r.m, c.m) << c.decimal;
        EXPECT_NEAR(r.s, c.s, 1e-9) << c.decimal;
    }
}

TEST(Dms, DegreesBeyondSixteenBitsOverflow) {
    Velm v;
    double lat = 40000, lon = 0, s = 0, ks = 0;
    Velm::I2 d = 1, m = 2, kd = 3, km = 4;
    try {
        v.ConvIdo(lat, lon, d, m, s, kd, km, ks);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
    }
    EXPECT_EQ(d, 1);
}

// Tolerances: 1e-7° and 1 mm; both sides evaluate exact spherical formulas, so only rounding and
// the library's 15-digit π (3e-15 relative) separate them.
TEST(Sphere, BearingAndDistanceAllQuadrants) {
    struct P {
        double lat, lon;
    } pairs[][2] = {{{35.6812, 139.7671}, {34.7025, 135.4959}}, {{34.7025, 135.4959}, {35.6812, 139.7671}},
                    {{35, 139}, {36, 140}},   {{35, 139}, {34, 140}}, {{35, 139}, {34, 138}},
                    {{35, 139}, {36, 138}},   {{-33.9, 151.2}, {51.5, -0.1}}, {{10, 20}, {-40, -60}},
                    {{0, 0}, {0, 90}},        {{35, 179.5}, {35.5, -179.5}}, {{35, -179.5}, {34.5, 179.5}}};
    for (const auto& p : pairs) {
        double s12, azi1, azi2;
        sphere().Inverse(p[0].lat, p[0].lon, p[1].lat, p[1].lon, s12, azi1, azi2);
        EXPECT_NEAR(houi(p[0].lat, p[0].lon, p[1].lat, p[1].lon), norm360(azi1), 1e-7)
            << p[0].lat << "," << p[0].lon << " -> " << p[1].lat << "," << p[1].lon;
        EXPECT_NEAR(houi(p[0].lat, p[0].lon, p[1].lat, p[1].lon, true), s12, 1e-3);
    }
    EXPECT_NEAR(houi(35.6812, 139.7671, 34.7025, 135.4959), 255.575508, 1e-6);
    EXPECT_NEAR(houi(35.6812, 139.7671, 34.7025, 135.4959, true), 402995.055, 1e-3);
}

// Cases where rounding used to carry an arccosine's argument past 1 and fail the call: identical
// points have distance 0, points on one meridian bear 0 or 180, a bearing along a meridian and a
// zero distance give a position. Identical points still have no bearing.
TEST(Sphere, DegenerateCasesHaveTheirExactAnswers) {
    EXPECT_EQ(houi(35.1, 139.2, 35.1, 139.2, true), 0.0);
    EXPECT_NEAR(houi(35, 139, 36, 139), 0.0, 1e-9);
    EXPECT_NEAR(houi(36, 139, 35, 139), 180.0, 1e-9);
    EXPECT_THROW(houi(35.1, 139.2, 35.1, 139.2), vb::Error);
}

TEST(Sphere, ForwardPositionAgainstGeographicLib) {
    Velm v;
    for (double az : {0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0, 359.0}) {
        for (double dist : {0.0, 1000.0, 100000.0, 2500000.0}) {
            Velm::I2 kd = 139, km = 0, id = 35, im = 0, kd2 = 0, km2 = 0, id2 = 0, im2 = 0;
            double ks = 0, is = 0, ks2 = 0, is2 = 0, a = az, l = dist;
            ASSERT_TRUE(v.GetKansoku(kd, km, ks, id, im, is, a, l, kd2, km2, ks2, id2, im2, is2));
            double lat = 0, lon = 0;
            v.ConvIdoD(id2, im2, is2, kd2, km2, ks2, lat, lon);
            double rlat, rlon;
            sphere().Direct(35, 139, az, dist, rlat, rlon);
            // 1e-6°: the longitude comes from an arccosine, which near 1 (a bearing close to a
            // meridian) keeps only half the digits, √(2·2⁻⁵³) rad = 8.5e-7°.
            EXPECT_NEAR(lat, rlat, 1e-6) << az << " " << dist;
            EXPECT_NEAR(lon, rlon, 1e-6) << az << " " << dist;
        }
    }
    // The published case: azimuth 45 over 100 km from 35 N 139 E.
    Velm::I2 kd = 139, km = 0, id = 35, im = 0, kd2 = 0, km2 = 0, id2 = 0, im2 = 0;
    double ks = 0, is = 0, ks2 = 0, is2 = 0, a = 45, l = 100000;
    v.GetKansoku(kd, km, ks, id, im, is, a, l, kd2, km2, ks2, id2, im2, is2);
    double lat = 0, lon = 0;
    v.ConvIdoD(id2, im2, is2, kd2, km2, ks2, lat, lon);
    EXPECT_NEAR(lat, 35.63351189, 1e-8);
    EXPECT_NEAR(lon, 139.78253085, 1e-8);
}
