// Segment crossing, bearings, the Bessel distance against GeographicLib, grid-square rings and the
// UTM conversion through the geodesy library.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>

#include "core/geom.h"
#include "core/velmm1.h"
#include "platform/com/com.h"
#include "platform/vb/error.h"
#include "support/context.h"

using vtest::TestContext;

namespace {

TEST(LineCross, CrossingDecidedByTheSegmentParameters) {
    struct Case {
        double s[8];
        bool crosses;
        double x, y;  // IsectX, IsectY as computed
    } cases[] = {
        {{0, 0, 2, 2, 0, 2, 2, 0}, true, 1, 1},
        {{0, 0, 1, 1, 2, 0, 2, 5}, false, 2, 2},
        {{0, 0, 2, 0, 1, 0, 3, 0}, false, 0, 0},    // collinear
        {{0, 0, 2, 0, 0, 0, 3, 0}, false, 0, 0},    // collinear and overlapping: parallel, no crossing
        {{0, 0, 1, 1, 0, 0.1, 1, 1.1}, false, 0.1, 0.1},  // distinct parallel lines never cross
        {{0, 0, 2, 0, 2, -1, 2, 1}, true, 2, 0},    // an end point touching the other segment
        {{0, 0, 2, 0, 1, 0, 1, 5}, true, 1, 0},     // the other segment starts on this one
        {{0, 0, 2, 0, 3, -1, 3, 1}, false, 3, 0},   // the lines cross beyond the first segment
        {{0, 0, 4, 4, 1, 3, 2, 2.5}, false, 2.3333333333333335, 2.3333333333333335},  // beyond the second
    };
    for (const Case& c : cases) {
        VELMM1 m1;
        const double* s = c.s;
        EXPECT_EQ(core::Line_Cross(m1, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.crosses)
            << s[0] << ',' << s[1] << ' ' << s[2] << ',' << s[3] << " / " << s[4] << ',' << s[5] << ' ' << s[6] << ',' << s[7];
        EXPECT_NEAR(m1.IsectX, c.x, 1e-12);
        EXPECT_NEAR(m1.IsectY, c.y, 1e-12);
    }
}

TEST(LineCross, AxisParallelCrossingsAreNotMissed) {
    // A point-in-range test misses these when the computed X is one unit in the last place off the
    // vertical segment; the parameters do not.
    VELMM1 m1;
    EXPECT_TRUE(core::Line_Cross(m1, 0.7701856348785119, 9.184218287274815, 18.11804402128438, 5.782067618632815,
                                 12.007450671817905, 0, 12.007450671817905, 20));
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24) * 20;
    };
    for (int i = 0; i < 20000; ++i) {
        double x = next(), ya = next(), yb = next();
        double x1 = next(), x2 = next(), y1 = next(), y2 = next();
        if (std::min(x1, x2) >= x || std::max(x1, x2) <= x) continue;
        // Where the line P1P2 meets the vertical x; make the vertical segment reach past it.
        double yAt = y1 + (x - x1) / (x2 - x1) * (y2 - y1);
        double lo = std::min({ya, yb, yAt - 0.5}), hi = std::max({ya, yb, yAt + 0.5});
        ASSERT_TRUE(core::Line_Cross(m1, x1, y1, x2, y2, x, lo, x, hi)) << i;
    }
}

TEST(LineCross, FarCrossingOfNearlyParallelLinesOverflows) {
    VELMM1 m1;
    EXPECT_THROW(core::Line_Cross(m1, 0, 0, 1, 1e-300, 0, 1e10, 1, 1e10), vb::Error);
}

TEST(Azimuth, EightDirectionsAndTheSamePoint) {
    const std::tuple<double, double, double> cases[] = {
        {0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}, {0, 0, 180}};
    for (auto [x, y, a] : cases) EXPECT_NEAR(core::Azimuth(0, 0, x, y), a, 1e-9) << x << ',' << y;
    // Against atan2 for other points (the system's pi differs from M_PI in the 13th digit).
    for (int i = 1; i < 60; ++i) {
        double x = std::sin(i * 1.7) * i, y = std::cos(i * 2.3) * i;
        double expected = std::fmod(std::atan2(x, y) * 180 / M_PI + 360, 360);
        EXPECT_NEAR(core::Azimuth(0, 0, x, y), expected, 1e-9) << x << ',' << y;
    }
}

TEST(PlaneDist, Pythagoras) {
    EXPECT_EQ(core::Plane_Dist(0, 0, 3, 4), 5);
    EXPECT_EQ(core::Plane_Dist(1, 1, 1, 1), 0);
}

TEST(BesselDist, KnownValues) {
    EXPECT_NEAR(core::Bessel_Dist(35, 139, 36, 139), 110.938, 5e-4);
    EXPECT_NEAR(core::Bessel_Dist(35, 139, 35, 140), 91.277, 5e-4);
    EXPECT_NEAR(core::Bessel_Dist(35, 139, 36, 140), 143.306, 5e-4);
    EXPECT_EQ(core::Bessel_Dist(35, 139, 35, 139), 0);
}

TEST(BesselDist, AgreesWithGeographicLib) {
    if (QStandardPaths::findExecutable("GeodSolve").isEmpty()) GTEST_SKIP() << "GeodSolve not installed";
    struct Pair {
        double lat1, lon1, lat2, lon2;
    };
    const Pair pairs[] = {{35, 139, 36, 139},       {35, 139, 35, 140},      {35, 139, 36, 140},
                          {35.6812, 139.7671, 34.7025, 135.4959}, {43.06, 141.35, 42.5, 141.9},
                          {26.2, 127.7, 26.3, 127.8}, {33.5, 130.4, 33.6, 130.2}, {35.0, 139.0, 35.001, 139.001}};
    QByteArray input;
    for (const Pair& p : pairs)
        input += QByteArray::number(p.lat1, 'g', 17) + ' ' + QByteArray::number(p.lon1, 'g', 17) + ' ' +
                 QByteArray::number(p.lat2, 'g', 17) + ' ' + QByteArray::number(p.lon2, 'g', 17) + '\n';
    QProcess geod;
    geod.start("GeodSolve", {"-i", "-e", "6377397.155", "0.003342773182", "-p", "6"});
    geod.write(input);
    geod.closeWriteChannel();
    ASSERT_TRUE(geod.waitForFinished(10000));
    const QList<QByteArray> lines = geod.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(pairs)));
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const Pair& p = pairs[i];
        const double metres = lines[qsizetype(i)].simplified().split(' ').at(2).toDouble();
        const double km = core::Bessel_Dist(p.lat1, p.lon1, p.lat2, p.lon2);
        // The mid-latitude formula holds to about 1e-4 relative at these distances (up to ~400 km).
        EXPECT_NEAR(km, metres / 1000, std::max(2e-4 * metres / 1000, 1e-6)) << i;
    }
}

TEST(MeshRect, RingOfAThirdLevelSquare) {
    VELMM1 m1;
    core::Mesh_Rect(m1, "53394611");
    EXPECT_NEAR(m1.MeshLat(3), 35.67499924, 5e-9);   // south
    EXPECT_NEAR(m1.MeshLon(1), 139.76249695, 5e-9);  // west
    EXPECT_NEAR(m1.MeshLat(1), 35.68333257, 5e-9);   // north
    EXPECT_NEAR(m1.MeshLon(2), 139.77499695, 5e-9);  // east
    EXPECT_EQ(m1.MeshLat(5), m1.MeshLat(1));
    EXPECT_EQ(m1.MeshLon(5), m1.MeshLon(1));
    // The published corner of the square, within the 32-bit rounding.
    EXPECT_NEAR(m1.MeshLat(3), 35.675, 1e-6);
    EXPECT_NEAR(m1.MeshLon(4), 139.7625, 1e-5);

    core::Mesh_Rect(m1, "30360000");
    const double lat[] = {20.00833333, 20.00833333, 20, 20, 20.00833333};
    const double lon[] = {136, 136.0125, 136.0125, 136, 136};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(m1.MeshLat(i + 1), lat[i], 1e-9);
        EXPECT_NEAR(m1.MeshLon(i + 1), lon[i], 1e-9);
    }
    core::Mesh_Rect(m1, "53");  // missing digits count 0
    EXPECT_NEAR(m1.MeshLon(1), 100, 1e-9);
}

TEST(IdoToUtm, WithoutTheLibraryNothingChangesAndNothingIsShown) {
    TestContext p;  // no registry file beside this program
    p.m1().UtmNorth = 1;
    p.m1().UtmEast = 2;
    p.m1().UtmZone = 3;
    core::Ido_To_Utm(p.context(), 35, 139);
    EXPECT_EQ(p.m1().UtmNorth, 1);
    EXPECT_EQ(p.m1().UtmEast, 2);
    EXPECT_EQ(p.m1().UtmZone, 3);
    EXPECT_TRUE(p.dialogs().shown().empty());
    EXPECT_EQ(p.m1().LastErrorText, "");  // a silent end leaves no note
}

TEST(IdoToUtm, FalseResultShowsTheMessageAndGivesZeros) {
    TestContext p;
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMS_CORE_FAKEVELM), p.file("libfakevelm.so")));
    com::registerClass(p.path(), "VelmGeo.Velm", "libfakevelm.so", "CreateRefusingVelm");
    VELMM1& m1 = p.m1();
    m1.UtmNorth = 1;
    m1.UtmEast = 2;
    m1.UtmZone = 3;
    p.dialogs().answerMsgBox(ui::vbOK);
    core::Ido_To_Utm(p.context(), 35, 139);
    EXPECT_EQ(p.dialogs().messages(), QStringList{"VelmGeo Err "});
    EXPECT_EQ(m1.UtmNorth, 0);
    EXPECT_EQ(m1.UtmEast, 0);
    EXPECT_EQ(m1.UtmZone, 0);

    // A conversion that raises: silent, the results stay.
    com::registerClass(p.path(), "VelmGeo.Velm", "libfakevelm.so", "CreateRaisingVelm");
    m1.UtmNorth = 5;
    core::Ido_To_Utm(p.context(), 35, 139);
    EXPECT_EQ(p.dialogs().shown().size(), 1u);
    EXPECT_EQ(m1.UtmNorth, 5);
    EXPECT_EQ(m1.LastErrorText, "");
}

TEST(IdoToUtm, ThroughTheGeodesyLibrary) {
    // The built program folder holds the library and its registration.
    TestContext p;
    p.context().programFolder = QStringLiteral(VELMS_PROGRAM_DIR);
    p.m1().UtmZone = -1;
    core::Ido_To_Utm(p.context(), 35, 139);
    if (p.m1().UtmZone == -1) GTEST_SKIP() << "VelmGeo.Velm not available";
    EXPECT_TRUE(p.dialogs().shown().empty());
    // PROJ: +proj=utm +zone=54 +ellps=bessel gives N 3874485.714, E 317505.680.
    EXPECT_EQ(p.m1().UtmZone, 54);
    EXPECT_NEAR(p.m1().UtmNorth, 3874485.714, 0.01);
    EXPECT_NEAR(p.m1().UtmEast, 317505.680, 0.01);
}

}  // namespace
