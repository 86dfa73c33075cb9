// UTM on the Bessel ellipsoid against PROJ's transverse Mercator (Poder/Engsager algorithm,
// accurate to nanometres), zone by zone with the library's own zone rule.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>

#include "geodesy/velm.h"
#include "platform/vb/error.h"

using velmgeo::Velm;

namespace {

// A PROJ transverse Mercator for one central meridian with UTM's scale and false easting and no
// false northing, the form the library uses in both hemispheres.
class ProjTm {
public:
    explicit ProjTm(int centralMeridian) : ctx_(proj_context_create()) {
        const std::string def = "+proj=tmerc +algo=poder_engsager +ellps=bessel +k=0.9996 +x_0=500000 +y_0=0 +lon_0=" +
                                std::to_string(centralMeridian);
        pj_ = proj_create(ctx_, def.c_str());
    }
    ~ProjTm() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool ok() const { return pj_ != nullptr; }
    // Northing, easting of a latitude, longitude (degrees).
    std::pair<double, double> forward(double lat, double lon) const {
        PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
        c = proj_trans(pj_, PJ_FWD, c);
        return {c.xy.y, c.xy.x};
    }
    // Latitude, longitude (degrees) of a northing, easting.
    std::pair<double, double> inverse(double northing, double easting) const {
        PJ_COORD c = proj_trans(pj_, PJ_INV, proj_coord(easting, northing, 0, 0));
        return {proj_todeg(c.lp.phi), proj_todeg(c.lp.lam)};
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_ = nullptr;
};

}  // namespace

// Every zone, from 80° S to 84° N and across the zone from its west edge to its east edge.
// Tolerance 1 mm: the sixth-order series leaves under 0.1 mm within 3° of the central meridian
// (its first omitted term, N cos⁷φ Δλ⁷ · 61 / 5040, is 8e-5 m at the equator on a zone edge).
TEST(Utm, MatchesProjZoneByZone) {
    Velm v;
    for (int zone = 1; zone <= 60; ++zone) {
        const int cm = 6 * zone - 183;
        ProjTm proj(cm);
        ASSERT_TRUE(proj.ok());
        for (double lat : {-80.0, -45.5, -33.9, -0.5, 0.0, 12.25, 35.0, 46.0, 60.0, 84.0}) {
            for (double d : {-3.0, -2.2, -0.75, 0.0, 0.4, 1.9, 2.999}) {
                double la = lat, lo = cm + d, x = 0, y = 0;
                Velm::I2 z = 0;
                ASSERT_TRUE(v.IdoToUtm(la, lo, x, y, z));
                EXPECT_EQ(z, zone) << lat << " " << lo;
                const auto [n, e] = proj.forward(lat, lo);
                EXPECT_NEAR(x, n, 1e-3) << "zone " << zone << " lat " << lat << " lon " << lo;
                EXPECT_NEAR(y, e, 1e-3) << "zone " << zone << " lat " << lat << " lon " << lo;
            }
        }
    }
}

// The zone rule ⌊(λ + 180) / 6⌋ + 1 and the central meridian 6z − 183, at and beside the zone
// edges; 180° falls in zone 61 (central meridian 183°), where PROJ still agrees.
TEST(Utm, ZoneRuleAtEdges) {
    struct Case {
        double lon;
        int zone;
    } cases[] = {{138.0, 54}, {137.999, 53}, {137.6, 53}, {139.0, 54}, {-180.0, 1}, {-174.0, 2}, {-0.001, 30},
                 {0.0, 31},   {179.999, 60}, {180.0, 61}};
    Velm v;
    for (const auto& c : cases) {
        double lat = 35.0, lon = c.lon, x = 0, y = 0;
        Velm::I2 z = 0;
        ASSERT_TRUE(v.IdoToUtm(lat, lon, x, y, z));
        EXPECT_EQ(z, c.zone) << c.lon;
        const auto [n, e] = ProjTm(6 * c.zone - 183).forward(35.0, c.lon);
        EXPECT_NEAR(x, n, 1e-3) << c.lon;
        EXPECT_NEAR(y, e, 1e-3) << c.lon;
    }
    // 180° lies 3° west of zone 61's central meridian, as 138° does of zone 54's.
    double lat = 35.0, lon = 180.0, x = 0, y = 0;
    Velm::I2 z = 0;
    v.IdoToUtm(lat, lon, x, y, z);
    EXPECT_NEAR(x, 3876771.4983, 1e-3);
    EXPECT_NEAR(y, 226234.5676, 1e-3);
}

// The inverse repeats the forward series until both corrections are below 1e-11° in magnitude.
// Stopping on the first negative correction (the signed test) left up to 0.5″ at 46° N on a zone
// edge and 29″ at 60° S; stopping at corrections below 0.001″ still left 8e-8° on a zone edge.
// The loop converges linearly, so the round trip through the library's own series must come back
// within 1e-10°.
TEST(Utm, InverseRoundTripAndReducedArguments) {
    Velm v;
    for (double lat : {-60.0, -33.9, -10.0, 0.0, 26.2, 35.0, 45.0, 46.0, 50.0, 60.0, 70.0}) {
        for (double d : {-3.0, -1.5, 0.0, 1.5, 2.99}) {
            double la = lat, lo = 141.0 + d, x = 0, y = 0;
            Velm::I2 z = 0;
            v.IdoToUtm(la, lo, x, y, z);
            double ux = x, uy = y, bla = 0, blo = 0;
            ASSERT_TRUE(v.UtmToIdo(ux, uy, z, bla, blo));
            EXPECT_NEAR(bla, lat, 1e-10) << lat << " " << lo;
            EXPECT_NEAR(blo, lo, 1e-10) << lat << " " << lo;
            // The caller's arguments come back with the false easting and the scale taken out.
            EXPECT_DOUBLE_EQ(ux, x / 0.9996);
            EXPECT_DOUBLE_EQ(uy, (y - 500000.0) / 0.9996);
        }
    }
    // Zone 0 has its central meridian at -183°.
    double x = 3876771.4983, y = 226234.5676, lat = 0, lon = 0;
    Velm::I2 z = 0;
    v.UtmToIdo(x, y, z, lat, lon);
    EXPECT_NEAR(lat, 35.0, 1e-8);
    EXPECT_NEAR(lon, -186.0, 1e-8);
}

// UtmToIdo against PROJ's inverse over Japan's zones, from 80° S to 84° N and across each zone.
// The library's forward series and PROJ's differ by up to 0.05 mm on the central meridian and
// 0.1 mm on a zone edge, more than 1e-10°, so the comparison is on the ground, within 0.2 mm; an
// inverse stopped at corrections of 0.001″ was several millimetres off on a zone edge.
TEST(Utm, InverseMatchesProj) {
    Velm v;
    double worst = 0;
    for (int zone = 51; zone <= 56; ++zone) {
        const int cm = 6 * zone - 183;
        ProjTm proj(cm);
        ASSERT_TRUE(proj.ok());
        for (double lat = -80.0; lat <= 84.0; lat += 4.0) {
            for (double d : {-3.0, -2.2, -0.75, 0.0, 0.4, 1.9, 2.999}) {
                const auto [n, e] = proj.forward(lat, cm + d);
                const auto [refLat, refLon] = proj.inverse(n, e);
                double x = n, y = e, bla = 0, blo = 0;
                Velm::I2 z = static_cast<Velm::I2>(zone);
                ASSERT_TRUE(v.UtmToIdo(x, y, z, bla, blo));
                // Degrees to metres on a sphere of the ellipsoid's size: enough for a tolerance.
                constexpr double metresPerDegree = 6377397.155 * M_PI / 180;
                const double off = std::hypot((bla - refLat) * metresPerDegree,
                                              (blo - refLon) * metresPerDegree * std::cos(refLat * M_PI / 180));
                worst = std::max(worst, off);
                EXPECT_LT(off, 2e-4) << "zone " << zone << " lat " << lat << " lon " << cm + d;
            }
        }
    }
    RecordProperty("worst_metres", std::to_string(worst));
}

TEST(Utm, SouthernPointsHaveNegativeNorthings) {
    Velm v;
    double lat = -33.9, lon = 151.2, x = 0, y = 0;
    Velm::I2 z = 0;
    v.IdoToUtm(lat, lon, x, y, z);
    EXPECT_EQ(z, 56);
    EXPECT_NEAR(x, -3752154.6528, 1e-3);
    EXPECT_NEAR(y, 333588.7657, 1e-3);
}

// 16-bit zone arithmetic: a zone that fits but whose central meridian does not is written before
// the overflow; a zone that does not fit writes nothing. Both fail with Overflow, never False.
TEST(Utm, ZoneOverflowRaisesAfterWritingWhatItHad) {
    Velm v;
    {
        double lat = 35, lon = 32586, x = 1, y = 2;
        Velm::I2 z = 0;
        try {
            v.IdoToUtm(lat, lon, x, y, z);
            FAIL() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::Overflow);
        }
        EXPECT_EQ(z, 5462);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
    }
    {
        double lat = 35, lon = 196600, x = 1, y = 2;
        Velm::I2 z = 7;
        EXPECT_THROW(v.IdoToUtm(lat, lon, x, y, z), vb::Error);
        EXPECT_EQ(z, 7);
    }
    {
        double x = 1e6, y = 5e5, lat = 0, lon = 0;
        Velm::I2 z = 6000;
        EXPECT_THROW(v.UtmToIdo(x, y, z, lat, lon), vb::Error);
        EXPECT_EQ(x, 1e6);  // the zone fails before the arguments are reduced
    }
}
