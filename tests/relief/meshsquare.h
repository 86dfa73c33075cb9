#pragma once
// What the grid-square statistics tests compare a written square with: VelmGeo's own corners of the
// square that a standard code names.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <vector>

#include "../shpwrite/ogrcheck.h"
#include "geodesy/grid_square.h"
#include "geodesy/velm.h"

namespace reliefcheck {

// The library reads the second- and third-level digits longitude first; standard codes are latitude
// first.
inline QString libraryCode(const QString& code) { return code.left(4) + code[5] + code[4] + code[7] + code[6]; }

// The ring of a polygon's WKT (five points) spans the square of the standard (latitude-first) code,
// corner for corner, as GetMeshPos gives it: its anchors lie inside the square, so the corners are
// the anchors less their offsets.
inline void expectSquareOfCode(const QString& standardCode, const QString& wkt) {
    SCOPED_TRACE(standardCode.toStdString());
    QString code = libraryCode(standardCode), ll = "LL", ur = "UR";
    velmgeo::Velm velm;
    double swLat = 0, swLon = 0, neLat = 0, neLon = 0;
    ASSERT_TRUE(velm.GetMeshPos(code, ll, swLat, swLon));
    ASSERT_TRUE(velm.GetMeshPos(code, ur, neLat, neLon));
    const auto llOffset = velmgeo::GridSquare::anchor("LL");
    const auto urOffset = velmgeo::GridSquare::anchor("UR");
    ASSERT_TRUE(llOffset && urOffset);
    swLat -= llOffset->lat;
    swLon -= llOffset->lon;
    neLat += 30.0 / 3600 - urOffset->lat;
    neLon += 45.0 / 3600 - urOffset->lon;
    const std::vector<double> v = shpwtest::numbers(wkt.mid(wkt.indexOf(u'(')));
    ASSERT_EQ(v.size(), 10u) << wkt.toStdString();
    double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
    for (size_t k = 0; k < 10; k += 2) {
        minLon = std::min(minLon, v[k]);
        maxLon = std::max(maxLon, v[k]);
        minLat = std::min(minLat, v[k + 1]);
        maxLat = std::max(maxLat, v[k + 1]);
    }
    EXPECT_NEAR(minLon, swLon, 1e-5);
    EXPECT_NEAR(minLat, swLat, 1e-5);
    EXPECT_NEAR(maxLon, neLon, 1e-5);
    EXPECT_NEAR(maxLat, neLat, 1e-5);
}

}  // namespace reliefcheck
