// The nineteen plane rectangular zones against PROJ's Tokyo-datum definitions EPSG:30161-30179
// (from the Tokyo geographic CRS EPSG:4301: same ellipsoid, no datum shift), both ways.
#include <gtest/gtest.h>
#include <proj.h>

#include <string>

#include "geodesy/velm.h"

using velmgeo::Velm;

namespace {

class ProjZone {
public:
    explicit ProjZone(int zone) : ctx_(proj_context_create()) {
        const std::string target = "EPSG:" + std::to_string(30160 + zone);
        pj_ = proj_create_crs_to_crs(ctx_, "EPSG:4301", target.c_str(), nullptr);
    }
    ~ProjZone() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool ok() const { return pj_ != nullptr; }
    // Authority axis order on both sides: latitude, longitude in; X northing, Y easting out.
    std::pair<double, double> forward(double lat, double lon) const {
        PJ_COORD c = proj_trans(pj_, PJ_FWD, proj_coord(lat, lon, 0, 0));
        return {c.v[0], c.v[1]};
    }
    std::pair<double, double> inverse(double x, double y) const {
        PJ_COORD c = proj_trans(pj_, PJ_INV, proj_coord(x, y, 0, 0));
        return {c.v[0], c.v[1]};
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_ = nullptr;
};

struct Origin {
    double lat, lon;
};
const Origin kOrigins[19] = {{33, 129.5},      {33, 131},       {36, 132 + 1 / 6.}, {33, 133.5},      {36, 134 + 1 / 3.},
                             {36, 136},        {36, 137 + 1 / 6.}, {36, 138.5},     {36, 139 + 5 / 6.}, {40, 140 + 5 / 6.},
                             {44, 140.25},     {44, 142.25},    {44, 144.25},       {26, 142},        {26, 127.5},
                             {26, 124},        {26, 131},       {20, 136},          {26, 154}};

}  // namespace

// A grid over each zone, out to its edges and beyond (±2° of latitude, ±1.5° of longitude from
// the origin, wider than any zone's area). Tolerances: 1 mm forward, since the eighth-order
// series leaves about 0.01 mm there; 1e-8° (1 mm) back, since the footpoint series without
// iteration leaves about 1e-9°.
TEST(PlaneRectangular, MatchesProjInEveryZoneBothWays) {
    Velm v;
    for (int zone = 1; zone <= 19; ++zone) {
        ProjZone proj(zone);
        ASSERT_TRUE(proj.ok()) << zone;
        const Origin o = kOrigins[zone - 1];
        for (double dlat = -2.0; dlat <= 2.0; dlat += 0.5) {
            for (double dlon = -1.5; dlon <= 1.5; dlon += 0.375) {
                double lat = o.lat + dlat, lon = o.lon + dlon, x = 0, y = 0;
                Velm::I2 z = static_cast<Velm::I2>(zone);
                ASSERT_TRUE(v.IdotoHei(lat, lon, z, x, y));
                const auto [px, py] = proj.forward(lat, lon);
                EXPECT_NEAR(x, px, 1e-3) << "zone " << zone << " " << lat << " " << lon;
                EXPECT_NEAR(y, py, 1e-3) << "zone " << zone << " " << lat << " " << lon;

                double bx = px, by = py, blat = 0, blon = 0;
                ASSERT_TRUE(v.HeitoIdo(bx, by, z, blat, blon));
                const auto [rlat, rlon] = proj.inverse(px, py);
                EXPECT_NEAR(blat, rlat, 1e-8) << "zone " << zone << " " << lat << " " << lon;
                EXPECT_NEAR(blon, rlon, 1e-8) << "zone " << zone << " " << lat << " " << lon;
            }
        }
    }
}

TEST(PlaneRectangular, OriginsAndPublishedPoint) {
    Velm v;
    for (int zone = 1; zone <= 19; ++zone) {
        double lat = kOrigins[zone - 1].lat, lon = kOrigins[zone - 1].lon, x = 1, y = 1;
        Velm::I2 z = static_cast<Velm::I2>(zone);
        v.IdotoHei(lat, lon, z, x, y);
        EXPECT_NEAR(x, 0.0, 1e-6) << zone;
        EXPECT_NEAR(y, 0.0, 1e-6) << zone;
        double hx = 0, hy = 0, blat = 0, blon = 0;
        v.HeitoIdo(hx, hy, z, blat, blon);
        EXPECT_NEAR(blat, lat, 1e-8) << zone;
        EXPECT_NEAR(blon, lon, 1e-12) << zone;
    }
    double lat = 35.5, lon = 139.5, x = 0, y = 0;
    Velm::I2 z = 9;
    v.IdotoHei(lat, lon, z, x, y);
    EXPECT_NEAR(x, -55414.6773, 1e-3);
    EXPECT_NEAR(y, -30236.5522, 1e-3);
}

// A zone outside 1..19 is refused with the outputs untouched; UtmToHei has by then already
// reduced the caller's UTM arguments, as its first step always does.
TEST(PlaneRectangular, ZoneOutsideRangeRefused) {
    Velm v;
    for (Velm::I2 zone : {Velm::I2(0), Velm::I2(20), Velm::I2(-1)}) {
        double lat = 35, lon = 139, x = 7, y = 8;
        EXPECT_FALSE(v.IdotoHei(lat, lon, zone, x, y));
        EXPECT_FALSE(v.HeitoIdo(x, y, zone, lat, lon));
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
        EXPECT_EQ(lat, 35);
        double ux = 3874485.7141, uy = 317505.68, hx = 1, hy = 2;
        Velm::I2 uz = 54;
        EXPECT_FALSE(v.UtmToHei(ux, uy, uz, zone, hx, hy));
        EXPECT_EQ(hx, 1);
        EXPECT_DOUBLE_EQ(ux, 3874485.7141 / 0.9996);
        EXPECT_DOUBLE_EQ(uy, (317505.68 - 500000) / 0.9996);
    }
}

// UtmToHei and HeiToUtm go through latitude and longitude; the UTM zone of HeiToUtm comes from the
// point's longitude, not from the plane zone.
TEST(PlaneRectangular, ThroughUtm) {
    Velm v;
    double lat = 35.681236, lon = 139.767125, ux = 0, uy = 0;
    Velm::I2 uz = 0;
    v.IdoToUtm(lat, lon, ux, uy, uz);
    Velm::I2 hz = 9;
    double hx = 0, hy = 0;
    ASSERT_TRUE(v.UtmToHei(ux, uy, uz, hz, hx, hy));
    EXPECT_NEAR(hx, -35359.4833, 1e-3);
    EXPECT_NEAR(hy, -5992.2040, 1e-3);

    // Zone 2's origin (131° E) lies in UTM zone 52.
    double px = 0, py = 0, x = 0, y = 0;
    Velm::I2 z2 = 2, utmZone = 0;
    ASSERT_TRUE(v.HeiToUtm(px, py, z2, x, y, utmZone));
    EXPECT_EQ(utmZone, 52);
    double la = 33, lo = 131, ex = 0, ey = 0;
    Velm::I2 ez = 0;
    v.IdoToUtm(la, lo, ex, ey, ez);
    EXPECT_NEAR(x, ex, 1e-3);
    EXPECT_NEAR(y, ey, 1e-3);
}
