/*
 * Checks a grid panel's numbers and lays a grid of rectangular cells into the vertex buffer.
 * LayCellsMetres turns metres into degrees through DegreesPerKmAt, LayCellsPlane keeps plane
 * units, and both pass a negative cell height to LayCells, which clears the buffer and writes
 * every cell ring.
 */
#include "geometry/gridcells.h"

#include <cmath>

#include "core/geom.h"
#include "core/names.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace geometry {

GridCheck CheckGrid(double columns, double rows, double width, double height, int32_t vertexCapacity) {
    // A product past the 32-bit range is a grid far too large as well.
    const double entries = columns * rows * 6;
    // The negated comparison also sends a NaN product to TooMany. Example: 10 columns by 20 rows
    // make 1200 entries, refused at a capacity of 1200 or less.
    if (!(std::abs(entries) < 2147483647.0) || vb::CLng(entries) >= vertexCapacity) return GridCheck::TooMany;
    // The counts as the builders round them (halves to even): at least one cell each way.
    if (!(columns > 0.5 && rows > 0.5)) return GridCheck::NoCount;
    if (width == 0) return GridCheck::NoWidth;
    if (height == 0) return GridCheck::NoHeight;
    return GridCheck::Ok;
}

DegreesPerKm DegreesPerKmAt(double lat, double lon) {
    DegreesPerKm k;
    // Longitude: 0.0125 degrees is near a kilometre in Japan; the other trial lies 0.0025 towards it.
    double a = core::Bessel_Dist(lat, lon, lat, lon + 0.0125);
    // Linear interpolation for the offset whose distance is 1: with a = 1.1 at 0.0125 and d = 0.88
    // at 0.01, kx = 0.0125 - (0.1 / 0.22) x 0.0025, about 0.011364.
    if (a >= 1) {
        const double d = core::Bessel_Dist(lat, lon, lat, lon + 0.01);
        k.kx = 0.0125 - ((a - 1) / (a - d)) * 0.0025;
    } else {
        const double d = core::Bessel_Dist(lat, lon, lat, lon + 0.015);
        k.kx = 0.0125 + ((1 - a) / (d - a)) * 0.0025;
    }
    // Latitude: 30 seconds, with trials a thousandth of a degree either side.
    a = core::Bessel_Dist(lat, lon, lat + 0.008333333333333, lon);
    if (a >= 1) {
        const double g = core::Bessel_Dist(lat, lon, lat + 0.007333333333333, lon);
        k.ky = 0.008333333333333 - ((a - 1) / (a - g)) * 0.001;
    } else {
        const double g = core::Bessel_Dist(lat, lon, lat + 0.009333333333333, lon);
        k.ky = 0.008333333333333 + ((1 - a) / (g - a)) * 0.001;
    }
    return k;
}

void LayCells(VELMM1& m1, int32_t n, int32_t m, double x0, double y0, double cw, double ch) {
    if (n < 1 || m < 1) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("格子には 1 つ以上のセルが必要です。"));
    // The grid may fill all VertexCapacity + 1 entries, because its last entry, the final mark,
    // becomes the uncounted end.
    if (static_cast<int64_t>(n) * m * 6 > static_cast<int64_t>(m1.VertexCapacity) + 1)
        vb::raise(vb::err::SubscriptOutOfRange);
    core::Buf_Clear(m1);
    auto add = [&](double x, double y) { core::Buf_Put(m1, x, y); };
    // With ch negative the top edge lies m cell heights above y0, and row m - 1 ends at y0; y0 =
    // 35, ch = -0.01, m = 3 give top 35.03.
    const double top = y0 - m * ch;
    for (int32_t i = 0; i < n; ++i) {
        const double xL = x0 + i * cw, xR = x0 + (i + 1) * cw;
        for (int32_t j = 0; j < m; ++j) {
            const double yT = top + j * ch, yB = top + (j + 1) * ch;
            add(xL, yT);
            add(xR, yT);
            add(xR, yB);
            add(xL, yB);
            add(xL, yT);
            add(FeatureMarkX, 0);
        }
    }
    --m1.VertexCount;
    m1.VertexX(m1.VertexCount) = 0;
    m1.VertexY(m1.VertexCount) = 0;
}

void LayCellsMetres(VELMM1& m1, int32_t n, int32_t m, double x0, double y0, double w, double h) {
    const DegreesPerKm k = DegreesPerKmAt(y0, x0);
    // Kilometres times degrees per kilometre; ky is negated so the rows run north to south.
    LayCells(m1, n, m, x0, y0, w / 1000 * k.kx, h / 1000 * (k.ky * -1));
}

void LayCellsPlane(VELMM1& m1, int32_t n, int32_t m, double x0, double y0, double w, double h) {
    if (x0 == 0) x0 = 0.0000001;
    if (y0 == 0) y0 = 0.0000001;
    LayCells(m1, n, m, x0, y0, w, -h);
}

}  // namespace geometry
