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
    EXPECT_EQ(c.c3, u"34");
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
