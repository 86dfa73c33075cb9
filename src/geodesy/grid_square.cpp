#include "geodesy/grid_square.h"

#include <cmath>

#include "geodesy/runtime.h"
#include "geodesy/sphere.h"
#include "geodesy/textnum.h"

namespace velmgeo {
namespace {

// Square sizes, degrees: the second level 5′ by 0.125°, the third 30″ by 45″.
constexpr double kLat2 = 5.0 / 60.0;
constexpr double kLon2 = 0.125;
constexpr double kLat3 = 30.0 / 3600.0;
constexpr double kLon3 = 45.0 / 3600.0;

// Every edge of the three levels lies on the lattice of third-level squares: 30″ (1/120°) of
// latitude, 45″ (1/80°) of longitude. A first-level square is 80 by 80 of them, a second-level
// square 10 by 10.
constexpr double kLatSteps = 120.0;  // third-level rows per degree
constexpr double kLonSteps = 80.0;   // third-level columns per degree
constexpr double kPerLevel1 = 80.0;
constexpr double kPerLevel2 = 10.0;

// Most edges (32°40′, 105°18′) are no exact double: the nearest double, or the sum that the
// degrees-minutes-seconds converter makes, lies a hair below the edge as often as above, and a
// remainder measured from an inexact edge lands on either side even for an exact one (24.75).
// A coordinate this close to an edge is on it, and so belongs to the square to its north or east.
constexpr double kOnEdge = 1e-9;  // degrees

// The number of the third-level row or column holding a coordinate, counted from 0°.
double latticeIndex(double deg, double stepsPerDeg) {
    const double steps = deg * stepsPerDeg;
    const double edge = std::nearbyint(steps);
    return std::fabs(steps - edge) <= kOnEdge * stepsPerDeg ? edge : rt::Int(steps);
}

QString text(double whole) { return QString::number(static_cast<long long>(whole)); }

}  // namespace

std::optional<GridSquare::Codes> GridSquare::encode(double lat, double lon) {
    if (!(lon >= 100.0)) return std::nullopt;
    // Both coordinates pass the degrees-minutes-seconds converter: degrees beyond 16 bits overflow.
    (void)DmsAngle::fromDecimal(lat);
    (void)DmsAngle::fromDecimal(lon);

    // Whole numbers from here on: each level's digits are the row and column within the level above.
    const double row = latticeIndex(lat, kLatSteps), col = latticeIndex(lon, kLonSteps);
    const double i1 = rt::Int(row / kPerLevel1), deg = rt::Int(col / kPerLevel1);
    const double rowIn1 = row - i1 * kPerLevel1, colIn1 = col - deg * kPerLevel1;
    const double lat2 = rt::Int(rowIn1 / kPerLevel2), lon2 = rt::Int(colIn1 / kPerLevel2);
    Codes c;
    c.level1 = text(i1) + text(deg - 100.0);
    c.level2 = text(lon2) + text(lat2);
    c.level3 = text(colIn1 - lon2 * kPerLevel2) + text(rowIn1 - lat2 * kPerLevel2);
    return c;
}

std::optional<GridSquare::Offset> GridSquare::anchor(const QString& name) {
    if (name.size() != 2) return std::nullopt;
    int kLat = 0, kLon = 0;
    switch (name[0].unicode()) {
    case 'U': kLat = 5; break;
    case 'C': kLat = 3; break;
    case 'L': kLat = 1; break;
    default: return std::nullopt;
    }
    switch (name[1].unicode()) {
    case 'L': kLon = 1; break;
    case 'C': kLon = 3; break;
    case 'R': kLon = 5; break;
    default: return std::nullopt;
    }
    return Offset{kLat / 6.0 * kLat3, kLon / 6.0 * kLon3};
}

std::optional<GridSquare::LatLon> GridSquare::decode(const QString& code, const QString& anchorName) {
    if (code.size() != 8) return std::nullopt;
    const std::optional<Offset> off = anchor(anchorName);
    if (!off) return std::nullopt;
    const double lat1 = static_cast<double>(rt::textToInteger(code.mid(0, 2)));
    const double lon1 = static_cast<double>(rt::textToInteger(code.mid(2, 2)));
    const double lon2 = static_cast<double>(rt::textToInteger(code.mid(4, 1)));
    const double lat2 = static_cast<double>(rt::textToInteger(code.mid(5, 1)));
    const double lon3 = static_cast<double>(rt::textToInteger(code.mid(6, 1)));
    const double lat3 = static_cast<double>(rt::textToInteger(code.mid(7, 1)));
    LatLon p;
    p.lat = lat1 / 1.5 + lat2 * kLat2 + lat3 * kLat3 + off->lat;
    p.lon = lon1 + 100.0 + lon2 * kLon2 + lon3 * kLon3 + off->lon;
    return p;
}

}  // namespace velmgeo
