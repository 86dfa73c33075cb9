/*
 * Converts between a point given as absolute latitude and longitude, with hemisphere and side
 * letters, and a cell of the world block grid. Two tables hold row south edges as degrees, minutes
 * and seconds. Bands A and C share the northern table, with C read mirrored, and band B reads the
 * equatorial table mirrored about the equator. locate scans the tables to find a cell; letters and
 * pointIn use edges and tableIndex to turn a cell and in-cell fractions back into coordinates.
 */
#include "geodesy/world_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geodesy/runtime.h"
#include "geodesy/sphere.h"

namespace velmgeo {
namespace {

// One table boundary as degrees, minutes and seconds, turned into decimal degrees by decimal().
struct Dm {
    int16_t deg, min;
    double sec;
};

// South edges of the band-A rows, 66°16′10″ down to 28°43′20″.
constexpr Dm kNorthern[100] = {
    {66, 16, 10}, {66, 1, 40},  {65, 47, 0},  {65, 32, 10}, {65, 17, 10}, {65, 2, 0},   {64, 46, 40}, {64, 31, 20},
    {64, 15, 50}, {64, 0, 10},  {63, 44, 20}, {63, 28, 20}, {63, 12, 10}, {62, 55, 50}, {62, 39, 20}, {62, 22, 40},
    {62, 5, 50},  {61, 48, 50}, {61, 31, 40}, {61, 14, 30}, {60, 57, 10}, {60, 39, 40}, {60, 22, 0},  {60, 4, 10},
    {59, 46, 10}, {59, 28, 0},  {59, 9, 40},  {58, 51, 10}, {58, 32, 30}, {58, 13, 40}, {57, 54, 40}, {57, 35, 30},
    {57, 16, 10}, {56, 56, 40}, {56, 37, 0},  {56, 17, 10}, {55, 57, 10}, {55, 37, 0},  {55, 16, 40}, {54, 56, 0},
    {54, 35, 10}, {54, 14, 10}, {53, 53, 0},  {53, 31, 40}, {53, 10, 10}, {52, 48, 30}, {52, 26, 40}, {52, 4, 40},
    {51, 42, 30}, {51, 20, 10}, {50, 57, 30}, {50, 34, 40}, {50, 11, 40}, {49, 48, 30}, {49, 25, 10}, {49, 1, 40},
    {48, 38, 0},  {48, 14, 10}, {47, 50, 10}, {47, 25, 50}, {47, 1, 20},  {46, 36, 40}, {46, 11, 50}, {45, 46, 50},
    {45, 21, 40}, {44, 56, 20}, {44, 30, 50}, {44, 5, 0},   {43, 39, 0},  {43, 12, 50}, {42, 46, 30}, {42, 20, 0},
    {41, 53, 20}, {41, 26, 30}, {40, 59, 20}, {40, 32, 0},  {40, 4, 30},  {39, 36, 50}, {39, 9, 0},   {38, 41, 0},
    {38, 12, 50}, {37, 44, 30}, {37, 16, 0},  {36, 47, 20}, {36, 18, 20}, {35, 49, 10}, {35, 19, 50}, {34, 50, 20},
    {34, 20, 40}, {33, 50, 50}, {33, 20, 50}, {32, 50, 40}, {32, 20, 20}, {31, 49, 50}, {31, 19, 10}, {30, 48, 20},
    {30, 17, 20}, {29, 46, 10}, {29, 14, 50}, {28, 43, 20},
};

// South edges of the band-B rows north of the equator, 28°11′40″ down to 0°. Entry 32 was once
// written 10°90′00″, above its neighbours; the boundary of that Mercator step is 10°09′.
constexpr Dm kEquatorial[50] = {
    {28, 11, 40}, {27, 39, 50}, {27, 7, 50},  {26, 35, 40}, {26, 3, 20},  {25, 31, 0},  {24, 58, 30}, {24, 25, 50},
    {23, 53, 0},  {23, 20, 0},  {22, 46, 50}, {22, 13, 30}, {21, 40, 10}, {21, 6, 40},  {20, 33, 0},  {19, 59, 10},
    {19, 25, 20}, {18, 51, 20}, {18, 17, 10}, {17, 43, 0},  {17, 8, 40},  {16, 34, 10}, {15, 59, 40}, {15, 25, 0},
    {14, 50, 10}, {14, 15, 20}, {13, 40, 20}, {13, 5, 20},  {12, 30, 10}, {11, 55, 0},  {11, 19, 40}, {10, 44, 20},
    {10, 9, 0},   {9, 33, 30},  {8, 58, 0},   {8, 22, 20},  {7, 46, 40},  {7, 11, 0},   {6, 35, 20},  {5, 59, 30},
    {5, 23, 40},  {4, 47, 50},  {4, 12, 0},   {3, 36, 0},   {3, 0, 0},    {2, 24, 0},   {1, 48, 0},   {1, 12, 0},
    {0, 36, 0},   {0, 0, 0},
};

double decimal(const Dm& d) { return DmsAngle::toDecimal(d.deg, d.min, d.sec); }

// The six sector numerals in sector order, plus the terminating null, so sector s is kNumerals[s -
// 1].
const char16_t kNumerals[7] = u"\u2160\u2161\u2162\u2163\u2164\u2165";

// The edges of band-A or band-B row i (absolute latitudes): high is the poleward edge.
struct Edges {
    double high, low;
};
// Row i's low edge is table entry i and its high edge is entry i - 1. Row 0 has no entry above it,
// so it takes polarLimit in band A, or bandLimit in band B, which equals the last northern entry.
// Example: edges('A', 1) gives 66°16′10″ to 66°1′40″.
Edges edges(QChar band, int i) {
    if (band == u'B') {
        return {i == 0 ? WorldBlockGrid::bandLimit() : decimal(kEquatorial[i - 1]), decimal(kEquatorial[i])};
    }
    return {i == 0 ? WorldBlockGrid::polarLimit() : decimal(kNorthern[i - 1]), decimal(kNorthern[i])};
}

// The table index of a cell row: band A and the north half of B count from the north; band C and
// the south half of B mirror them.
int tableIndex(QChar band, int row) {
    // Band C row r reads entry 99 - r, so C row 99, nearest the pole, mirrors A row 0. In the
    // south half of B, row 50 reads entry 49, whose low edge is the equator.
    if (band == u'A') return row;
    if (band == u'C') return 99 - row;
    return row < 50 ? row : 99 - row;
}
bool southern(QChar band, int row) { return band == u'C' || (band == u'B' && row >= 50); }

// West edge of a column, degrees on the side given (for "W" the larger number).
double westEdge(int sector, int c, bool west) {
    // Returns the number of degrees on the given side for the west edge of column c. In sector Ⅰ
    // on the W side, columns from 17 onward lie past 180°: 180.4 - 0.6(c - 16) is 360 - (170 +
    // 0.6c), so column 17 gives 179.8.
    const double w = WorldBlockGrid::columnWidth;
    switch (sector) {
    case 1: return west ? 180.4 - w * (c - 16) : 170.0 + w * c;
    case 2: return 130.0 - w * c;
    case 3: return 70.0 - w * c;
    case 4: return west ? 10.0 - w * c : w * c - 10.0;
    case 5: return 50.0 + w * c;
    default: return 110.0 + w * c;
    }
}

}  // namespace

// i must lie in 0..99 here and in 0..49 for the equatorial table, since neither function checks
// it.
double WorldBlockGrid::northernBoundary(int i) { return decimal(kNorthern[i]); }
double WorldBlockGrid::equatorialBoundary(int i) { return decimal(kEquatorial[i]); }
double WorldBlockGrid::polarLimit() { return DmsAngle::toDecimal(66, 30, 40); }
double WorldBlockGrid::bandLimit() { return DmsAngle::toDecimal(28, 43, 20); }

// sector must be 1..6. Example: (6, 'A') gives "Ⅵ-A".
QString WorldBlockGrid::blockName(int sector, QChar band) {
    return QString(QChar(kNumerals[sector - 1])) + u'-' + band;
}

std::optional<std::pair<int, QChar>> WorldBlockGrid::parseBlock(const QString& block) {
    // Takes exactly three characters with a hyphen in the middle and an upper-case band letter.
    // The first character must match one of the numerals, and the sector returned counts from 1.
    if (block.size() != 3 || block[1] != u'-') return std::nullopt;
    const QChar band = block[2];
    if (band != u'A' && band != u'B' && band != u'C') return std::nullopt;
    for (int s = 0; s < 6; ++s) {
        if (block[0].unicode() == kNumerals[s]) return std::make_pair(s + 1, band);
    }
    return std::nullopt;
}

std::optional<WorldBlockGrid::Cell> WorldBlockGrid::locate(const QString& ns, double lat, const QString& ew,
                                                           double lon) {
    // Letters are compared exactly, so lower case is refused. The negated ranges also refuse NaN.
    if (ns != u"N" && ns != u"S") return std::nullopt;
    if (ew != u"E" && ew != u"W") return std::nullopt;
    if (!(lon >= 0.0 && lon <= 180.0)) return std::nullopt;
    if (!(lat >= 0.0 && lat <= polarLimit())) return std::nullopt;

    Cell cell;
    const bool west = ew == u"W";
    const double w = columnWidth;
    int c = 0;
    if (!west) {
        // Example: 139.7 E falls in sector Ⅵ at column Int(29.7 / 0.6) = 49. Its west edge is
        // 139.4, so east = 0.3 / 0.6 = 0.5.
        if (lon >= 170.0) cell.sector = 1, c = static_cast<int>(rt::Int((lon - 170.0) / w));
        else if (lon >= 110.0) cell.sector = 6, c = static_cast<int>(rt::Int((lon - 110.0) / w));
        else if (lon >= 50.0) cell.sector = 5, c = static_cast<int>(rt::Int((lon - 50.0) / w));
        else cell.sector = 4, c = static_cast<int>(rt::Int((lon + 10.0) / w));
    } else {
        // On the W side, sectors Ⅲ, Ⅱ and Ⅰ number their columns from the west. Example: 179.9 W
        // gives 99 - Int(49.9 / 0.6) = 16 in sector Ⅰ, with west edge 180.4, so east = 0.5 / 0.6 ≈
        // 0.83.
        if (lon <= 10.0) cell.sector = 4, c = static_cast<int>(rt::Int((10.0 - lon) / w));
        else if (lon <= 70.0) cell.sector = 3, c = 99 - static_cast<int>(rt::Int((lon - 10.0) / w));
        else if (lon <= 130.0) cell.sector = 2, c = 99 - static_cast<int>(rt::Int((lon - 70.0) / w));
        else cell.sector = 1, c = 99 - static_cast<int>(rt::Int((lon - 130.0) / w));
    }
    // 70° W and 130° W are the west edges of sectors Ⅲ and Ⅱ: their column 0.
    cell.column = std::clamp(c, 0, 99);
    const double wEdge = westEdge(cell.sector, cell.column, west);
    // On the W side the west edge is the larger number, so the distance is the edge less the
    // longitude.
    cell.east = std::clamp((west ? wEdge - lon : lon - wEdge) / w, 0.0, 1.0);

    // The row is the first boundary not above the latitude.
    const bool equatorial = lat < bandLimit();
    cell.band = equatorial ? u'B' : (ns == u"N" ? u'A' : u'C');
    const int count = equatorial ? 50 : 100;
    int i = 0;
    while (i < count - 1 && (equatorial ? equatorialBoundary(i) : northernBoundary(i)) > lat) ++i;
    const bool south = ns == u"S";
    // Southern rows mirror the table index, which is the inverse of tableIndex for bands C and B.
    cell.row = south ? 99 - i : i;
    const Edges e = edges(equatorial ? u'B' : u'A', i);
    // Counted southward from the cell's north edge: in the south that is its equatorward edge.
    cell.south = std::clamp(south ? (lat - e.low) / (e.high - e.low) : (e.high - lat) / (e.high - e.low), 0.0, 1.0);
    return cell;
}

WorldBlockGrid::Point WorldBlockGrid::letters(int sector, QChar band, int column, int row) {
    Point p;
    // p.lat is the cell's north edge. In the south that edge is the equatorward one, so it takes
    // the lower absolute latitude.
    p.ns = southern(band, row) ? QStringLiteral("S") : QStringLiteral("N");
    const double w = columnWidth;
    switch (sector) {
    case 1: {
        // Example: column 17 gives 180.2 E, which is written as 179.8 W.
        const double e = w * column + 170.0;
        p.ew = e > 180.0 ? QStringLiteral("W") : QStringLiteral("E");
        p.lon = e > 180.0 ? 360.0 - e : e;
        break;
    }
    case 2: p.ew = QStringLiteral("W"), p.lon = 130.0 - w * column; break;
    case 3: p.ew = QStringLiteral("W"), p.lon = 70.0 - w * column; break;
    case 4: {
        // Columns past 10 ÷ 0.6 ≈ 16.7 cross 0°. Example: column 20 gives -2, so the point is 2.0
        // E.
        const double e = 10.0 - w * column;
        p.ew = e < 0.0 ? QStringLiteral("E") : QStringLiteral("W");
        p.lon = std::fabs(e);
        break;
    }
    case 5: p.ew = QStringLiteral("E"), p.lon = 50.0 + w * column; break;
    default: p.ew = QStringLiteral("E"), p.lon = 110.0 + w * column; break;
    }
    const Edges e = edges(band == u'B' ? u'B' : u'A', tableIndex(band, row));
    p.lat = p.ns == u"S" ? e.low : e.high;
    return p;
}

WorldBlockGrid::Point WorldBlockGrid::pointIn(int sector, QChar band, int column, int row, double east,
                                              double south) {
    Point p = letters(sector, band, column, row);
    const double d = east * columnWidth;
    // On the W side, moving east lowers the number.
    double lon = p.ew == u"W" ? p.lon - d : p.lon + d;
    // Moving east can cross 0° (sector Ⅳ) or 180° (sector Ⅰ): the side letter follows the point.
    if (p.ew == u"W" && lon < 0.0) p.ew = QStringLiteral("E"), lon = -lon;
    else if (p.ew == u"E" && lon > 180.0) p.ew = QStringLiteral("W"), lon = 360.0 - lon;
    p.lon = lon;
    const Edges e = edges(band == u'B' ? u'B' : u'A', tableIndex(band, row));
    // This mirrors the fraction in locate: in the south the fraction is measured up from the
    // equatorward edge.
    p.lat = p.ns == u"S" ? e.low + south * (e.high - e.low) : e.high - south * (e.high - e.low);
    return p;
}

}  // namespace velmgeo
