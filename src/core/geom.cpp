/*
 * Computes segment crossings, bearings, ellipsoidal and plane distances, grid-square outlines and
 * UTM coordinates for the core module. The functions share nothing among themselves. Each call of
 * Line_Cross, Mesh_Rect or Ido_To_Utm overwrites the VELMM1 fields its previous call filled, so a
 * caller reads them before calling again. Only Ido_To_Utm reaches outside the process, creating
 * the library's COM object anew on every call.
 */
#include "core/geom.h"

#include <cmath>

#include "core/appcontext.h"
#include "core/velmm1.h"
#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace core {

bool Line_Cross(VELMM1& m1, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4) {
    const double d1x = x2 - x1, d1y = y2 - y1;
    const double d2x = x4 - x3, d2y = y4 - y3;
    const double wx = x3 - x1, wy = y3 - y1;
    // den is the cross product of the two directions, and zero means parallel or collinear.
    // Example: P1(0,0), P2(2,0), P3(1,-1), P4(1,1) give den -4 and num -2, so t is 0.5 and the
    // point is (1,0); u is also 0.5, so the segments cross.
    const double den = d1y * d2x - d1x * d2y;
    const double num = wy * d2x - wx * d2y;
    // A tiny nonzero den can still make t infinite, and the check below raises Overflow before any
    // field is written.
    const double t = den == 0 ? num : num / den;
    if (!std::isfinite(t)) vb::raise(vb::err::Overflow);
    m1.IsectX = x1 + t * d1x;
    m1.IsectY = y1 + t * d1y;
    // Parallel lines still leave the point at t = num in IsectX/IsectY.
    if (den == 0) return false;
    // The parameter of the same point on P3P4.
    const double u = (wy * d1x - wx * d1y) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

double Azimuth(double x1, double y1, double x2, double y2) {
    constexpr double pi = 3.141592653589;
    if (x1 == x2) return y1 < y2 ? 0 : 180;
    if (y1 == y2) return x1 < x2 ? 90 : 270;
    const double dx = x2 - x1, dy = y2 - y1;
    const double deg = 180 / pi;
    // Each branch measures the angle inside one quadrant from the axis that starts it. For
    // example, dx 1 and dy -1 give atan(1) = 45, plus 90, so 135.
    if (dx > 0 && dy > 0) return std::atan(dx / dy) * deg;
    if (dx > 0 && dy < 0) return std::atan(-dy / dx) * deg + 90;
    if (dx < 0 && dy < 0) return std::atan(dx / dy) * deg + 180;
    return std::atan(dy / -dx) * deg + 270;
}

double Bessel_Dist(double lat1, double lon1, double lat2, double lon2) {
    constexpr double pi = 3.141592654;
    constexpr double e2 = 0.006674;               // first eccentricity squared
    constexpr double ep = 0.08197084326;          // second eccentricity
    constexpr double meridianNum = 6334834;       // a (1 - e^2), metres
    constexpr double primeNum = 6377397;          // a, metres
    constexpr double rho = 206264.8062;           // seconds per radian
    const double phi = (lat1 + lat2) / 2 * pi / 180;
    // Differences are in arc-seconds, and the series divides them by rho to get radians.
    const double dphi = (lat2 - lat1) * 3600;     // seconds
    const double dlam = (lon2 - lon1) * 3600;     // seconds
    const double dlamRad = (lon2 - lon1) * pi / 180;
    const double s = std::sin(phi), c = std::cos(phi);
    const double w2 = 1 - e2 * s * s;
    const double w = std::sqrt(w2);
    const double M = meridianNum / (w * w * w);
    const double N = primeNum / w;
    const double eta2 = ep * ep * c * c;
    const double v2 = 1 + eta2;
    const double v4 = v2 * v2;
    const double t = std::tan(phi);
    const double t2 = t * t;
    const double rho2 = rho * rho;
    // X is the meridian part and Y the parallel part of the distance in metres, each a series
    // correction on M or N.
    const double X = (M * dphi / rho) * std::cos(dlamRad / 2) *
                     (1 + dlam * dlam * c * c * (1 - 2 * eta2) / (24 * rho2) -
                      dphi * dphi * eta2 * (t2 - 1 - eta2 - 4 * eta2 * t2) / (8 * v4 * rho2));
    const double Y = (N * dlam * c / rho) *
                     (1 - dlam * dlam * s * s / (24 * rho2) + dphi * dphi * (1 + eta2 - 9 * eta2 * t2) / (24 * v4 * rho2));
    return std::sqrt(X * X + Y * Y) / 1000;
}

double Plane_Dist(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

namespace {
// A digit group of the code; missing or not a number counts 0.
int digits(const QString& code, int from, int count) {
    bool ok = false;
    int v = code.mid(from, count).trimmed().toInt(&ok);
    // A negative group also counts 0. The trim lets a padded digit parse.
    return ok && v >= 0 ? v : 0;
}
}  // namespace

void Mesh_Rect(VELMM1& m1, const QString& code) {
    const int p = digits(code, 0, 2), u = digits(code, 2, 2);
    const int q = digits(code, 4, 1), v = digits(code, 5, 1);
    const int r = digits(code, 6, 1), s = digits(code, 7, 1);
    // Example code 53393599: 53/1.5 + 3*0.08333333 + 9*0.008333333 gives south about 35.6583, and
    // 139 + 5*0.125 + 9*0.0125 gives west 139.7375. Each term is rounded to float before the sum.
    const float a = static_cast<float>(p / 1.5);
    const float b = static_cast<float>(q * 0.08333333);
    const float c = static_cast<float>(r * 0.008333333);
    const float south = static_cast<float>(static_cast<double>(a) + b + c);
    const float d = static_cast<float>(u + 100);
    const float e = static_cast<float>(v * 0.125);
    const float f = static_cast<float>(s * 0.0125);
    const float west = static_cast<float>(static_cast<double>(d) + e + f);
    const double north = static_cast<double>(south) + 0.00833333;
    const double east = static_cast<double>(west) + 0.0125;
    const double lat[5] = {north, north, south, south, north};
    const double lon[5] = {west, east, east, west, west};
    for (int i = 0; i < 5; ++i) {
        m1.MeshLat(i + 1) = lat[i];
        m1.MeshLon(i + 1) = lon[i];
    }
}

void Ido_To_Utm(AppContext& cx, double lat, double lon) {
    try {
        std::shared_ptr<com::Object> velm = com::CreateObject(QStringLiteral("VelmGeo.Velm"), cx.programFolder);
        // Slots 2 to 4 are out-arguments that the call fills, and they are read back from args
        // after invoke.
        com::Args args{QVariant(lat), QVariant(lon), QVariant(0.0), QVariant(0.0), QVariant::fromValue<short>(0)};
        QVariant ok = velm->invoke(QStringLiteral("IdoToUtm"), args);
        if (!ok.toBool()) {
            cx.dialogs->MsgBox(QStringLiteral("VelmGeo Err "), ui::vbOKOnly);
            cx.m1.UtmNorth = 0;
            cx.m1.UtmEast = 0;
            cx.m1.UtmZone = 0;
        } else {
            cx.m1.UtmNorth = args.at(2).toDouble();
            cx.m1.UtmEast = args.at(3).toDouble();
            cx.m1.UtmZone = static_cast<int16_t>(args.at(4).toInt());
        }
    } catch (const vb::Error& e) {
        // The library is missing or the call failed: the previous results stay.
        vb::endSilently(e, "Ido_To_Utm");
    }
}

}  // namespace core
