/*
 * Velm's methods read and write their values through reference parameters and hand the work to the
 * geodesy classes: degrees-minutes-seconds conversion, spherical bearing, distance and
 * destination, the Bessel azimuth, UTM and plane rectangular conversions and the chains between
 * them, and the Japanese and world grid codes. The point methods turn their parts into decimal
 * degrees with ConvIdoD and call one static method; the results are written back into the caller's
 * variables. true means done and false a rejected input; arithmetic faults raise the runtime error
 * instead. The point methods list longitude parts before latitude, while ConvIdoD takes latitude
 * first.
 */
#include "geodesy/velm.h"

#include <algorithm>
#include <cmath>

#include "geodesy/bessel_azimuth.h"
#include "geodesy/grid_square.h"
#include "geodesy/plane_rectangular.h"
#include "geodesy/runtime.h"
#include "geodesy/sphere.h"
#include "geodesy/textnum.h"
#include "geodesy/utm.h"
#include "geodesy/world_grid.h"

namespace velmgeo {
namespace {

// Origin of a plane rectangular zone in decimal degrees, through the class's own converter.
struct Origin {
    double lat, lon;
};
// The table's parts are copied into locals because ConvIdoD takes non-const references, so the
// origin goes through the same converter as a caller's input.
Origin zoneOrigin(Velm& v, int zone) {
    const auto o = PlaneRectangular::zoneOrigin(zone);
    // The seconds, held as 16-bit integers in the table, become doubles for the seconds
    // parameters.
    Velm::I2 latD = o[0], latM = o[1], lonD = o[3], lonM = o[4];
    double latS = o[2], lonS = o[5];
    Origin r{};
    v.ConvIdoD(latD, latM, latS, lonD, lonM, lonS, r.lat, r.lon);
    return r;
}

// Truncates v to a whole number and left-pads it with '0' to the given width; a longer number is
// kept whole. For example, zeros(7, 2) is "07".
QString zeros(double v, int digits) { return QString::number(static_cast<long long>(v)).rightJustified(digits, u'0'); }

}  // namespace

// ---- Degrees-minutes-seconds and the sphere ----

void Velm::ConvIdoD(I2& ido_do, I2& ido_min, double& ido_sec, I2& keido_do, I2& keido_min, double& keido_sec,
                    double& Dido, double& Dkeido) {
    Dido = DmsAngle::toDecimal(ido_do, ido_min, ido_sec);
    Dkeido = DmsAngle::toDecimal(keido_do, keido_min, keido_sec);
}

void Velm::ConvIdo(double& Dido, double& Dkeido, I2& ido_do, I2& ido_min, double& ido_sec, I2& keido_do,
                   I2& keido_min, double& keido_sec) {
    // Latitude parts are written before the longitude is converted, so an overflow in the
    // longitude degrees leaves the latitude parts already set.
    const Dms lat = DmsAngle::fromDecimal(Dido);
    ido_do = lat.deg, ido_min = lat.min, ido_sec = lat.sec;
    const Dms lon = DmsAngle::fromDecimal(Dkeido);
    keido_do = lon.deg, keido_min = lon.min, keido_sec = lon.sec;
}

bool Velm::GetHoui(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                   I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do, I2& ido2_hun, double& ido2_byo,
                   double& Houikaku) {
    double lat1, lon1, lat2, lon2;
    // The longitude parts come first in this method's parameters but are passed second, matching
    // ConvIdoD's latitude-first order.
    ConvIdoD(ido1_do, ido1_hun, ido1_byo, kei1_do, kei1_hun, kei1_byo, lat1, lon1);
    ConvIdoD(ido2_do, ido2_hun, ido2_byo, kei2_do, kei2_hun, kei2_byo, lat2, lon2);
    Houikaku = SphericalEarth::azimuth(lat1, lon1, lat2, lon2);
    return true;
}

bool Velm::GetLeng(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                   I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do, I2& ido2_hun, double& ido2_byo,
                   double& Leng) {
    double lat1, lon1, lat2, lon2;
    ConvIdoD(ido1_do, ido1_hun, ido1_byo, kei1_do, kei1_hun, kei1_byo, lat1, lon1);
    ConvIdoD(ido2_do, ido2_hun, ido2_byo, kei2_do, kei2_hun, kei2_byo, lat2, lon2);
    Leng = SphericalEarth::distance(lat1, lon1, lat2, lon2);
    return true;
}

bool Velm::GetKansoku(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                      double& Houikaku, double& Leng, I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do,
                      I2& ido2_hun, double& ido2_byo) {
    double lat1, lon1;
    ConvIdoD(ido1_do, ido1_hun, ido1_byo, kei1_do, kei1_hun, kei1_byo, lat1, lon1);
    // Houikaku and Leng are read through references and left unchanged.
    const SphericalEarth::LatLon p = SphericalEarth::destination(lat1, lon1, Houikaku, Leng);
    double lat2 = p.lat, lon2 = p.lon;
    // ConvIdo takes references, so the destination is copied into locals first.
    ConvIdo(lat2, lon2, ido2_do, ido2_hun, ido2_byo, kei2_do, kei2_hun, kei2_byo);
    return true;
}

// ---- The Bessel ellipsoid ----

bool Velm::GetHoui1(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                    I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do, I2& ido2_hun, double& ido2_byo,
                    double& Houikaku) {
    double lat1, lon1, lat2, lon2;
    ConvIdoD(ido1_do, ido1_hun, ido1_byo, kei1_do, kei1_hun, kei1_byo, lat1, lon1);
    ConvIdoD(ido2_do, ido2_hun, ido2_byo, kei2_do, kei2_hun, kei2_byo, lat2, lon2);
    Houikaku = BesselGeodesicAzimuth::azimuth(lat1, lon1, lat2, lon2);
    return true;
}

bool Velm::IdoToUtm(double& D_X, double& D_Y, double& Utm_X, double& Utm_Y, I2& Utm_Kei) {
    // D_X is the latitude and D_Y the longitude; the zone comes from the longitude alone.
    const I2 zone = UtmBessel::zone(D_Y);
    Utm_Kei = zone;  // the zone is the caller's even when the conversion then fails
    const UtmBessel::Grid g = UtmBessel::forward(D_X, D_Y, zone);
    Utm_X = g.northing;
    Utm_Y = g.easting;
    return true;
}

// Utm_X and Utm_Y are rewritten in place. For example, northing 3 998 400 and easting 500 000
// leave 4 000 000 and 0, so a second call on the same variables would reduce them again.
bool Velm::UtmToIdo(double& Utm_X, double& Utm_Y, I2& Utm_Kei, double& D_X, double& D_Y) {
    (void)UtmBessel::centralMeridian(Utm_Kei);  // a zone beyond 16-bit arithmetic fails first
    // The false easting and the scale come off in the caller's own variables.
    Utm_Y = Utm_Y - UtmBessel::falseEasting;
    Utm_X = Utm_X / UtmBessel::k0;
    Utm_Y = Utm_Y / UtmBessel::k0;
    // inverseReduced expects exactly the reduced values the caller's variables now hold.
    const UtmBessel::Geographic p = UtmBessel::inverseReduced(Utm_X, Utm_Y, Utm_Kei);
    D_X = p.lat;
    D_Y = p.lon;
    return true;
}

bool Velm::IdotoHei(double& Dido, double& Dkeido, I2& Hei_kei, double& Hei_X, double& Hei_Y) {
    // Zones outside 1–19 return false before zoneOrigin's own check, so the empty zone 20 is
    // refused here too.
    if (Hei_kei < 1 || Hei_kei > 19) return false;
    const Origin o = zoneOrigin(*this, Hei_kei);
    const PlaneRectangular::XY p = PlaneRectangular::forward(o.lat, o.lon, Dido, Dkeido);
    Hei_X = p.x;
    Hei_Y = p.y;
    return true;
}

bool Velm::HeitoIdo(double& Hei_X, double& Hei_Y, I2& Hei_kei, double& Dido, double& Dkeido) {
    if (Hei_kei < 1 || Hei_kei > 19) return false;
    const Origin o = zoneOrigin(*this, Hei_kei);
    PlaneRectangular::inverse(o.lat, o.lon, Hei_X, Hei_Y, Dido, Dkeido);
    return true;
}

// A false from IdotoHei (plane zone outside 1–19) arrives after the caller's UTM variables have
// already been reduced.
bool Velm::UtmToHei(double& Utm_X, double& Utm_Y, I2& Utm_Kei, I2& Hei_kei, double& Hei_X, double& Hei_Y) {
    double lat = 0, lon = 0;
    if (!UtmToIdo(Utm_X, Utm_Y, Utm_Kei, lat, lon)) return false;
    return IdotoHei(lat, lon, Hei_kei, Hei_X, Hei_Y);
}

// Utm_Kei is an output: the UTM zone is chosen from the longitude that HeitoIdo computes.
bool Velm::HeiToUtm(double& Hei_X, double& Hei_Y, I2& Hei_kei, double& Utm_X, double& Utm_Y, I2& Utm_Kei) {
    double lat = 0, lon = 0;
    if (!HeitoIdo(Hei_X, Hei_Y, Hei_kei, lat, lon)) return false;
    return IdoToUtm(lat, lon, Utm_X, Utm_Y, Utm_Kei);
}

// ---- Grid squares ----

bool Velm::Get3MeshCode(double& ido, double& keido, QString& mesh_cd1, QString& mesh_cd2, QString& mesh_cd3) {
    const auto codes = GridSquare::encode(ido, keido);
    // On false the three code strings keep whatever the caller had in them.
    if (!codes) return false;
    mesh_cd1 = codes->level1;
    mesh_cd2 = codes->level2;
    mesh_cd3 = codes->level3;
    return true;
}

bool Velm::GetMeshPos(QString& Mesh_NO, QString& OFF_SET, double& ido, double& keido) {
    const auto p = GridSquare::decode(Mesh_NO, OFF_SET);
    if (!p) return false;
    ido = p->lat;
    keido = p->lon;
    return true;
}

bool Velm::GetNPos(QString& NS, double& ido, QString& EW, double& keido, double& Keta, QString& Block, QString& Mesh,
                   QString& Zahyou) {
    const auto cell = WorldBlockGrid::locate(NS, ido, EW, keido);
    if (!cell) return false;
    Block = WorldBlockGrid::blockName(cell->sector, cell->band);
    // Column then row, two digits each.
    Mesh = zeros(cell->column, 2) + zeros(cell->row, 2);
    // Only the exact values 2 to 6 are accepted; any other Keta, such as 2.5 or 7, clears Zahyou
    // while Block and Mesh are still set.
    if (Keta == 2.0 || Keta == 3.0 || Keta == 4.0 || Keta == 5.0 || Keta == 6.0) {
        // Both numbers count whole units of 1/10^Keta of the cell from its west and north edges.
        const int k = static_cast<int>(Keta);
        const double units = std::pow(10.0, k);
        // A fraction of 1.0 would give units itself, so it is held to the last sub-cell: with Keta
        // 3, 1.0 gives 999, not 1000.
        const double x = std::min(std::floor(cell->east * units), units - 1.0);
        const double y = std::min(std::floor(cell->south * units), units - 1.0);
        // With Keta 2, fractions 0.375 and 0.62 give "37" + "62" = "3762".
        Zahyou = zeros(x, k) + zeros(y, k);
    } else {
        Zahyou.clear();
    }
    return true;
}

bool Velm::GetNConv(QString& Block, QString& Mesh, QString& Zahyou, QString& NS, double& ido, QString& EW,
                    double& keido) {
    const auto len = Zahyou.size();
    // An even length from 2 to 12 gives k = 1 to 6 digits for each half.
    if (len != 2 && len != 4 && len != 6 && len != 8 && len != 10 && len != 12) return false;
    const auto block = WorldBlockGrid::parseBlock(Block);
    if (!block) return false;
    if (Mesh.size() != 4) return false;
    // Text that is not a number raises type mismatch here instead of returning false.
    const long cellNo = rt::textToInteger(Mesh);
    if (cellNo < 0 || cellNo > 9999) return false;
    // The first two digits are the column and the last two the row, the same order GetNPos writes.
    const int column = static_cast<int>(rt::textToInteger(Mesh.mid(0, 2)));
    const int row = static_cast<int>(rt::textToInteger(Mesh.mid(2, 2)));
    if (column < 0 || column > 99 || row < 0 || row > 99) return false;

    const WorldBlockGrid::Point corner = WorldBlockGrid::letters(block->first, block->second, column, row);
    EW = corner.ew;
    NS = corner.ns;
    // A two-character Zahyou sets only EW and NS, from the cell's corner; ido and keido are left
    // unchanged.
    if (len == 2) return true;
    const int k = static_cast<int>(len / 2);
    // The left half counts from the west edge and the right half from the north edge.
    const auto x = static_cast<double>(rt::textToInteger(Zahyou.left(k)));
    const auto y = static_cast<double>(rt::textToInteger(Zahyou.right(k)));
    // The centre of the sub-cell: converting it again gives the same cell and the same numbers.
    const double units = std::pow(10.0, k);
    // For "3762" with k = 2, the fractions are (37 + 0.5) / 100 = 0.375 and (62 + 0.5) / 100 =
    // 0.625.
    const WorldBlockGrid::Point p =
        WorldBlockGrid::pointIn(block->first, block->second, column, row, (x + 0.5) / units, (y + 0.5) / units);
    // Only EW is replaced from the sub-cell point; NS keeps the corner's value.
    EW = p.ew;
    ido = p.lat;
    keido = p.lon;
    return true;
}

}  // namespace velmgeo
