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

// Int(r / step), with an exact zero giving digit 0 without dividing.
double digit(double rest, double step) { return rest == 0.0 ? 0.0 : rt::Int(rest / step); }

QString text(double whole) { return QString::number(static_cast<long long>(whole)); }

}  // namespace

std::optional<GridSquare::Codes> GridSquare::encode(double lat, double lon) {
    if (!(lon >= 100.0)) return std::nullopt;
    // The latitude cut down to whole minutes, through the degrees-minutes-seconds converters.
    const Dms latDms = DmsAngle::fromDecimal(lat);
    (void)DmsAngle::fromDecimal(lon);  // converted alongside; a longitude beyond 16 bits overflows
    const double latCut = DmsAngle::toDecimal(latDms.deg, latDms.min, 0.0);

    const double i1 = rt::Int(latCut * 1.5);
    const double j1 = rt::Int(lon) - 100.0;
    Codes c;
    c.level1 = text(i1) + text(j1);

    const double latRest = lat - i1 * 40.0 / 60.0;
    const double lonRest = lon - rt::Int(lon);
    const double lon2 = digit(lonRest, kLon2);
    const double lat2 = digit(latRest, kLat2);
    c.level2 = text(lon2) + text(lat2);

    const double lonRest3 = lonRest - kLon2 * lon2;
    const double latRest3 = latRest - kLat2 * lat2;
    c.level3 = text(digit(lonRest3, kLon3)) + text(digit(latRest3, kLat3));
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
    const long lat1 = rt::textToInteger(code.mid(0, 2));
    const long lon1 = rt::textToInteger(code.mid(2, 2));
    const long lon2 = rt::textToInteger(code.mid(4, 1));
    const long lat2 = rt::textToInteger(code.mid(5, 1));
    const long lon3 = rt::textToInteger(code.mid(6, 1));
    const long lat3 = rt::textToInteger(code.mid(7, 1));
    LatLon p;
    p.lat = lat1 / 1.5 + lat2 * kLat2 + lat3 * kLat3 + off->lat;
    p.lon = lon1 + 100.0 + lon2 * kLon2 + lon3 * kLon3 + off->lon;
    return p;
}

}  // namespace velmgeo
