// The world block grid: blocks, cells and in-cell coordinates both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geodesy/velm.h"
#include "geodesy/world_grid.h"
#include "platform/vb/error.h"

using velmgeo::Velm;
using velmgeo::WorldBlockGrid;

namespace {

// Result of one GetNPos call: its return value and the three texts it writes back.
struct Pos {
    bool ok;
    QString block, mesh, zahyou;
};
// Each call uses a fresh Velm. The outputs start as "-", so a test can tell a text that GetNPos
// left alone from one it cleared. Keta defaults to 2.
Pos locate(const char* ns, double lat, const char* ew, double lon, double keta = 2) {
    Velm v;
    QString n = QString::fromLatin1(ns), e = QString::fromLatin1(ew);
    Pos p{false, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    p.ok = v.GetNPos(n, lat, e, lon, keta, p.block, p.mesh, p.zahyou);
    return p;
}

// Degrees, minutes and seconds to decimal degrees; dms(66, 30, 40) is 66 + 0.5 + 0.01111 =
// 66.51111°.
double dms(int d, int m, int s) { return d + m / 60.0 + s / 3600.0; }

}  // namespace

TEST(WorldGrid, BlocksAndCells) {
    struct Case {
        const char* ns;
        double lat;
        const char* ew;
        double lon;
        const char16_t* block;
        const char* mesh;
    } cases[] = {
        {"N", 35.681236, "E", 139.767125, u"Ⅵ-A", "4986"},
        {"N", 40.7, "W", 74.0, u"Ⅱ-A", "9375"},
        {"S", 33.9, "E", 151.2, u"Ⅵ-C", "6810"},
        {"N", dms(66, 30, 40), "E", 139.0, u"Ⅵ-A", "4800"},    // the polar limit itself: row 0
        {"N", dms(28, 43, 20), "E", 139.0, u"Ⅵ-A", "4899"},    // band A's last row
        {"S", dms(28, 43, 20), "E", 139.0, u"Ⅵ-C", "4800"},    // band C's first row
        {"N", 0.0, "E", 139.0, u"Ⅵ-B", "4849"},
        {"S", 0.0, "E", 139.0, u"Ⅵ-B", "4850"},
        {"N", 10.0, "E", 139.0, u"Ⅵ-B", "4833"},               // below the mended boundary 10°09′
        {"N", 10.5, "E", 139.0, u"Ⅵ-B", "4832"},
        {"N", 10.8, "E", 139.0, u"Ⅵ-B", "4831"},
        {"N", 45.0, "E", 180.0, u"Ⅰ-A", "1665"},
        {"N", 45.0, "W", 180.0, u"Ⅰ-A", "1665"},
        {"N", 45.0, "E", 0.0, u"Ⅳ-A", "1665"},
        {"N", 45.0, "W", 0.0, u"Ⅳ-A", "1665"},
        {"N", 45.0, "E", 0.3, u"Ⅳ-A", "1765"},
        {"N", 45.0, "W", 0.6, u"Ⅳ-A", "1565"},
        {"N", 45.0, "W", 70.0, u"Ⅲ-A", "0065"},                // a sector's west edge: column 0
        {"N", 45.0, "W", 130.0, u"Ⅱ-A", "0065"},
    };
    // ok is asserted first, so a refused point stops the case before its "-" texts are compared.
    for (const auto& c : cases) {
        const Pos p = locate(c.ns, c.lat, c.ew, c.lon);
        ASSERT_TRUE(p.ok) << c.lat << c.ns << " " << c.lon << c.ew;
        EXPECT_EQ(p.block, QString::fromUtf16(c.block)) << c.lat << c.ns << " " << c.lon << c.ew;
        EXPECT_EQ(p.mesh, QString::fromLatin1(c.mesh)) << c.lat << c.ns << " " << c.lon << c.ew;
    }
}

// Refused: a lower-case hemisphere letter, a letter with a trailing space, one second past the
// polar limit, a negative latitude, and a longitude past 180°.
TEST(WorldGrid, Refusals) {
    EXPECT_FALSE(locate("n", 35, "E", 139).ok);
    EXPECT_FALSE(locate("S ", 35, "E", 139).ok);
    EXPECT_FALSE(locate("N", 35, "e", 139).ok);
    EXPECT_FALSE(locate("N", dms(66, 30, 41), "E", 139).ok);
    EXPECT_FALSE(locate("N", -1, "E", 139).ok);
    EXPECT_FALSE(locate("N", 35, "E", 180.0001).ok);
    // A keta of 7 or 2.5 is still accepted but writes an empty in-cell text; keta 6 gives 12
    // characters.
    const Pos p = locate("N", 35, "E", 139, 7);
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.zahyou.isEmpty());
    EXPECT_TRUE(locate("N", 35, "E", 139, 2.5).zahyou.isEmpty());
    EXPECT_EQ(locate("N", 35, "E", 139, 6).zahyou.size(), 12);
}

// Every boundary lies within 40″ of the latitude whose Mercator ordinate is a whole multiple of
// 0.6°, and the tables fall strictly from north to south (the equatorial entry 32, once 10°90′,
// broke both).
TEST(WorldGrid, BoundaryTablesFollowTheMercatorSteps) {
    const double rad = M_PI / 180;
    // Latitude of a Mercator ordinate given in degrees: atan(sinh y). For example, gd(90) is about
    // 66.514°, which lies within 40″ of the polar limit 66°30′40″.
    auto gd = [&](double y) { return std::atan(std::sinh(y * rad)) / rad; };
    double previous = WorldBlockGrid::polarLimit();
    for (int i = 0; i < 100; ++i) {
        // Entry i is expected near gd(0.6·(149 − i)). Entry 0 is one step below ordinate 90°, at
        // about 66.27°. Entry 99 is at gd(30), about 28.71°, which is near band A's edge
        // 28°43′20″.
        const double b = WorldBlockGrid::northernBoundary(i);
        EXPECT_LT(b, previous) << i;
        EXPECT_NEAR(b, gd(0.6 * (149 - i)), 40.0 / 3600) << i;
        previous = b;
    }
    previous = WorldBlockGrid::bandLimit();
    for (int i = 0; i < 50; ++i) {
        // Here entry 0 sits at gd(29.4), about 28.18°, one step below the band limit, and entry 49
        // sits at gd(0), the equator.
        const double b = WorldBlockGrid::equatorialBoundary(i);
        EXPECT_LT(b, previous) << i;
        EXPECT_NEAR(b, gd(0.6 * (49 - i)), 40.0 / 3600) << i;
        previous = b;
    }
}

TEST(WorldGrid, ConvertBackLetters) {
    Velm v;
    struct Case {
        const char16_t* block;
        const char* mesh;
        const char* ew;
        double west;
    } cases[] = {{u"Ⅰ-B", "1720", "W", 179.8}, {u"Ⅳ-A", "1720", "E", 0.2}, {u"Ⅰ-A", "1620", "E", 179.6},
                 {u"Ⅳ-C", "1620", "W", 0.4}};
    // The cases pair cells on either side of the 180° and 0° meridians. west is the cell's west
    // edge, measured in the degrees of the expected hemisphere.
    for (const auto& c : cases) {
        QString block = QString::fromUtf16(c.block), mesh = QString::fromLatin1(c.mesh), z = QStringLiteral("00");
        QString ns = QStringLiteral("-"), ew = QStringLiteral("-");
        double lat = -1, lon = -1;
        ASSERT_TRUE(v.GetNConv(block, mesh, z, ns, lat, ew, lon));
        EXPECT_EQ(ew, QString::fromLatin1(c.ew));
        EXPECT_EQ(lat, -1);  // a two-character in-cell text gives the letters only
        QString z4 = QStringLiteral("0000");
        ASSERT_TRUE(v.GetNConv(block, mesh, z4, ns, lat, ew, lon));
        // The sub-cell's centre lies 0.003° east of the west edge.
        const double east = ew == u"W" ? c.west - lon : lon - c.west;
        // The second call rewrites ew, and the distance formula holds only when the hemisphere
        // matches the expected one.
        if (QString::fromLatin1(c.ew) == ew) {
            EXPECT_NEAR(east, 0.003, 1e-9) << c.mesh;
        }
    }
    QString block = QStringLiteral("Ⅵ-A"), z = QStringLiteral("0000"), ns, ew;
    double lat = 0, lon = 0;
    // These malformed mesh numbers are refused with False: five digits, a signed number, and three
    // digits.
    for (const char* bad : {"49860", "-100", "498"}) {
        QString mesh = QString::fromLatin1(bad);
        EXPECT_FALSE(v.GetNConv(block, mesh, z, ns, lat, ew, lon)) << bad;
    }
    QString mesh = QStringLiteral("4986"), odd = QStringLiteral("000"), wrongBlock = QStringLiteral("VI-A");
    // An odd-length in-cell text is refused, and so is a block written with ASCII "VI" in place of
    // the Roman numeral character.
    EXPECT_FALSE(v.GetNConv(block, mesh, odd, ns, lat, ew, lon));
    EXPECT_FALSE(v.GetNConv(wrongBlock, mesh, z, ns, lat, ew, lon));
    QString letters = QStringLiteral("49x6");
    // A non-digit in the mesh raises an error instead of returning False.
    EXPECT_THROW(v.GetNConv(block, letters, z, ns, lat, ew, lon), vb::Error);
    QString badZ = QStringLiteral("ab01");
    // ns is cleared first, so the "N" found after the error can only have come from this call.
    ns.clear();
    try {
        v.GetNConv(block, mesh, badZ, ns, lat, ew, lon);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::TypeMismatch);
    }
    EXPECT_EQ(ns, u"N");  // the letters are written before the in-cell text is read
}

// One rule both ways: a point converted and back lands in the same 1/10^Keta sub-cell, so its
// numbers come out the same again.
TEST(WorldGrid, RoundTripKeepsTheSubCell) {
    // The fixed seed repeats the same 3000 points on every run. Latitudes run from the equator to
    // the polar limit, and the hemisphere comes from the letter.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lat(0.0, dms(66, 30, 40)), lon(0.0, 180.0);
    Velm v;
    for (int n = 0; n < 3000; ++n) {
        QString ns = n % 2 ? QStringLiteral("N") : QStringLiteral("S");
        QString ew = n % 3 ? QStringLiteral("E") : QStringLiteral("W");
        // keta cycles from 2 to 6, ns alternates between N and S, and ew is E for two points out
        // of every three.
        double la = lat(rng), lo = lon(rng), keta = 2 + n % 5;
        QString block, mesh, z;
        ASSERT_TRUE(v.GetNPos(ns, la, ew, lo, keta, block, mesh, z));
        QString ns2, ew2;
        double la2 = 0, lo2 = 0;
        ASSERT_TRUE(v.GetNConv(block, mesh, z, ns2, la2, ew2, lo2));
        QString block3, mesh3, z3;
        ASSERT_TRUE(v.GetNPos(ns2, la2, ew2, lo2, keta, block3, mesh3, z3));
        EXPECT_EQ(block3, block) << la << ns.toStdString() << " " << lo << ew.toStdString();
        EXPECT_EQ(mesh3, mesh) << la << ns.toStdString() << " " << lo << ew.toStdString();
        EXPECT_EQ(z3, z) << la << ns.toStdString() << " " << lo << ew.toStdString() << " keta " << keta;
        // The latitude comes back within one sub-cell height, 0.6 / 10^keta (0.006° for keta 2),
        // with a small allowance for rounding.
        EXPECT_NEAR(la2, la, 0.6 / std::pow(10.0, keta) + 1e-12);
    }
}
