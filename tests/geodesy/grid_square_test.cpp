// Standard grid-square codes. The published codes (latitude digit first at the second and third
// levels) are compared with this library's texts, which put the longitude digit first.
#include <gtest/gtest.h>

#include "geodesy/velm.h"
#include "platform/vb/error.h"

using velmgeo::Velm;

namespace {

struct Codes {
    QString c1, c2, c3;
    bool ok;
};
Codes encode(double lat, double lon) {
    Velm v;
    Codes c{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), false};
    c.ok = v.Get3MeshCode(lat, lon, c.c1, c.c2, c.c3);
    return c;
}

// The published eight-digit code in this library's digit order: characters 5↔6 and 7↔8 swapped.
QString libraryOrder(const QString& published) {
    return published.left(4) + published[5] + published[4] + published[7] + published[6];
}

}  // namespace

TEST(GridSquare, PublishedCodesOfWellKnownPlaces) {
    struct Case {
        const char* place;
        double lat, lon;
        const char* published;
    } cases[] = {
        {"Tokyo Station", 35.681236, 139.767125, "53394611"},
        {"Sapporo Station", 43.068661, 141.350755, "64414288"},
        {"Osaka Station", 34.702485, 135.495951, "52350349"},
        {"Naha", 26.212401, 127.680932, "39272554"},
        {"Tokyo Tower", 35.658581, 139.745433, "53393599"},
        {"35 N 139 E (a square's south-west corner)", 35.0, 139.0, "52394000"},
    };
    for (const auto& c : cases) {
        const Codes got = encode(c.lat, c.lon);
        ASSERT_TRUE(got.ok) << c.place;
        const QString published = QString::fromLatin1(c.published);
        EXPECT_EQ(got.c1, published.left(4)) << c.place;  // first level
        EXPECT_EQ(got.c1 + got.c2, libraryOrder(published).left(6)) << c.place;  // second level
        EXPECT_EQ(got.c1 + got.c2 + got.c3, libraryOrder(published)) << c.place;  // third level
    }
}

TEST(GridSquare, ShortCodesAndRefusals) {
    Codes c = encode(35.7, 105.3);  // longitude part below 10: one digit, no leading zero
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.c1, u"535");
    EXPECT_EQ(c.c2, u"24");
    EXPECT_EQ(c.c3, u"44");  // 105.3 is 105°18′, a third-level edge: the square east of it
    c = encode(35.0, 100.0);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.c1, u"520");
    c = encode(-1.0, 139.0);  // not refused: the latitude part is simply negative
    EXPECT_TRUE(c.ok);
    EXPECT_TRUE(c.c1.startsWith(u"-2"));
    c = encode(35.0, 99.9999);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.c1, u"-");  // outputs untouched
}

// Each anchor of a third-level square; tolerance 1e-7° as the published values are rounded.
TEST(GridSquare, AnchorsOfACode) {
    struct Case {
        const char* anchor;
        double lat, lon;
    } cases[] = {{"CC", 35.6791667, 139.76875}, {"LL", 35.6763889, 139.7645833}, {"UR", 35.6819444, 139.7729167}};
    Velm v;
    for (const auto& c : cases) {
        QString code = QStringLiteral("53396411"), anchor = QString::fromLatin1(c.anchor);
        double lat = 0, lon = 0;
        ASSERT_TRUE(v.GetMeshPos(code, anchor, lat, lon)) << c.anchor;
        EXPECT_NEAR(lat, c.lat, 1e-7) << c.anchor;
        EXPECT_NEAR(lon, c.lon, 1e-7) << c.anchor;
    }
    // Every anchor of every square decodes to a point whose codes are the square's own.
    for (const char* a : {"UL", "CL", "LL", "UC", "CC", "LC", "UR", "CR", "LR"}) {
        for (const char* code : {"53396411", "64412488", "52350394", "39275245", "52390400"}) {
            QString mesh = QString::fromLatin1(code), anchor = QString::fromLatin1(a);
            double lat = 0, lon = 0;
            ASSERT_TRUE(v.GetMeshPos(mesh, anchor, lat, lon));
            const Codes back = encode(lat, lon);
            EXPECT_EQ(back.c1 + back.c2 + back.c3, mesh) << a;
        }
    }
}

TEST(GridSquare, BadCodesAndAnchors) {
    Velm v;
    for (const char* bad : {"cc", "CC ", "XX", "C", ""}) {
        QString code = QStringLiteral("53396411"), anchor = QString::fromLatin1(bad);
        double lat = 1, lon = 2;
        EXPECT_FALSE(v.GetMeshPos(code, anchor, lat, lon)) << bad;
        EXPECT_EQ(lat, 1);
    }
    QString nine = QStringLiteral("533964110"), cc = QStringLiteral("CC");
    double lat = 1, lon = 2;
    EXPECT_FALSE(v.GetMeshPos(nine, cc, lat, lon));
    QString letters = QStringLiteral("5339AB11");
    try {
        v.GetMeshPos(letters, cc, lat, lon);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::TypeMismatch);
    }
    EXPECT_EQ(lat, 1);
    EXPECT_EQ(lon, 2);
}

namespace {

// Floor division, for the reference below (the latitudes of the sweep go south of the equator).
long floorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The codes of the square whose south-west corner (or any point inside) is the given whole number
// of arc-seconds, by integer arithmetic alone: 40′ = 2400″, 5′ = 300″, 30″ of latitude; 1° = 3600″,
// 7′30″ = 450″, 45″ of longitude.
Codes referenceCodes(long latSec, long lonSec) {
    const long i1 = floorDiv(latSec, 2400), latRest = latSec - i1 * 2400;
    const long deg = floorDiv(lonSec, 3600), lonRest = lonSec - deg * 3600;
    const auto n = [](long v) { return QString::number(v); };
    return {n(i1) + n(deg - 100), n(lonRest / 450) + n(latRest / 300), n(lonRest % 450 / 45) + n(latRest % 300 / 30),
            true};
}

// Whole arc-seconds to decimal degrees through the library's degrees-minutes-seconds converter,
// in the form its own decimal-to-DMS converter gives (negative degrees, positive minutes and seconds).
double viaDms(long sec) {
    const long deg = floorDiv(sec, 3600), rest = sec - deg * 3600;
    Velm v;
    Velm::I2 d = static_cast<Velm::I2>(deg), m = static_cast<Velm::I2>(rest / 60), d2 = 0, m2 = 0;
    double s = static_cast<double>(rest % 60), s2 = 0, out = 0, unused = 0;
    v.ConvIdoD(d, m, s, d2, m2, s2, out, unused);
    return out;
}

// The three codes in one text, for comparisons that print readably.
std::string spaced(const Codes& c) { return (c.c1 + u' ' + c.c2 + u' ' + c.c3).toStdString(); }

std::string where(long latSec, long lonSec) {
    return "at " + std::to_string(latSec) + "\" N, " + std::to_string(lonSec) + "\" E";
}

// One point on the third-level lattice (latitude k × 30″, longitude m × 45″): spelled as the nearest
// double of the edge and through degrees-minutes-seconds it belongs to the square to its north and
// east; the south-west corner read back from that square's code is the point itself; a nudge far
// beyond rounding moves it into the neighbouring square only southward or westward.
void checkLatticePoint(long k, long m) {
    const long latSec = 30 * k, lonSec = 45 * m;
    const Codes want = referenceCodes(latSec, lonSec);
    const auto same = [&](const Codes& got, const char* how) {
        EXPECT_EQ(spaced(got), spaced(want)) << how << " " << where(latSec, lonSec);
    };
    const double lat = static_cast<double>(k) / 120.0, lon = static_cast<double>(m) / 80.0;  // nearest doubles of the edges
    same(encode(lat, lon), "nearest double");
    same(encode(viaDms(latSec), viaDms(lonSec)), "through DMS");
    same(encode(lat + 1e-10, lon - 1e-10), "within rounding of the edge");
    same(encode(lat + 1e-7, lon + 1e-7), "just inside");

    const Codes south = referenceCodes(latSec - 1, lonSec), west = referenceCodes(latSec, lonSec - 1);
    EXPECT_EQ(spaced(encode(lat - 1e-7, lon + 1e-7)), spaced(south)) << "south of " << where(latSec, lonSec);
    EXPECT_EQ(spaced(encode(lat + 1e-7, lon - 1e-7)), spaced(west)) << "west of " << where(latSec, lonSec);

    // The corner back from the code: the lower-left anchor less its offset of 5″ and 7.5″ (south
    // of 6°40′ N the code is not eight characters long and reads back nowhere).
    Velm v;
    QString code = want.c1 + want.c2 + want.c3, ll = QStringLiteral("LL");
    if (code.size() != 8) return;
    double cLat = 0, cLon = 0;
    ASSERT_TRUE(v.GetMeshPos(code, ll, cLat, cLon));
    cLat -= 5.0 / 3600;
    cLon -= 7.5 / 3600;
    EXPECT_NEAR(cLat, lat, 1e-12) << where(latSec, lonSec);
    EXPECT_NEAR(cLon, lon, 1e-12) << where(latSec, lonSec);
    same(encode(cLat, cLon), "corner read back from the code");
}

}  // namespace

// Every edge of all three levels: each latitude edge (30″ steps) from 2° S to 46° N, each longitude
// edge (45″ steps) from 122° to 154° E, and every corner of one first-level square, all on the
// lattice and checked against whole arc-seconds. Most edges, such as 32°40′, are not exact
// doubles, and the nearest double lies below the edge about as often as above it.
TEST(GridSquare, PointsOnEdgesBelongToTheSquareNorthAndEast) {
    const long lonSamples[] = {123 * 80, 139 * 80 + 10, 141 * 80 + 37, 142 * 80 + 79};
    for (long k = -2 * 120; k < 46 * 120; ++k) {
        for (long m : lonSamples) checkLatticePoint(k, m);
    }
    const long latSamples[] = {24 * 120 + 90, 32 * 120 + 80, 35 * 120 + 41, 45 * 120 + 45};
    for (long m = 122 * 80; m < 154 * 80; ++m) {
        for (long k : latSamples) checkLatticePoint(k, m);
    }
    for (long k = 53 * 80; k < 54 * 80; ++k) {  // the first-level square 5339
        for (long m = 139 * 80; m < 140 * 80; ++m) checkLatticePoint(k, m);
    }
}

// Edge points that came out in the square below: 24.75 (a level-2 and level-3 edge) and 45.375 (a
// level-3 edge) are exact, but were measured from the inexact first-level edges 24°40′ and 45°20′;
// 32.666666666666664, the nearest double of the first-level edge 32°40′, lies below it.
TEST(GridSquare, EdgePointsNearInexactEdges) {
    EXPECT_EQ(spaced(encode(24.75, 123.0)), "3723 01 00");
    EXPECT_EQ(spaced(encode(45.375, 142.0)), "6842 00 05");
    EXPECT_EQ(spaced(encode(32.666666666666664, 130.0)), "4930 00 00");
}
