#pragma once
// The world block grid between 66°30′40″ S and N: six sectors of 60° of longitude (Ⅰ from 170° E,
// Ⅱ from 130° W, Ⅲ from 70° W, Ⅳ from 10° W, Ⅴ from 50° E, Ⅵ from 110° E) with 100 columns of 0.6°,
// three bands (A north of 28°43′20″ N, B between 28°43′20″ S and N, C south of 28°43′20″ S) with
// 100 rows each, numbered north to south; rows are about as high as the columns are wide.
// Latitudes and longitudes are absolute values beside a hemisphere letter "N"/"S" and a side
// letter "E"/"W".
#include <QString>
#include <optional>

#include "geodesy/export.h"

namespace velmgeo {

class VELMGEO_API WorldBlockGrid {
public:
    static constexpr double columnWidth = 36.0 * (1.0 / 60.0);  // 0.6°

    // Row boundaries, decimal degrees: entry i is the south edge of band-A row i (northern table,
    // 100 entries) or of band-B row i north of the equator (equatorial table, 50 entries).
    static double northernBoundary(int i);
    static double equatorialBoundary(int i);
    static double polarLimit();  // 66°30′40″
    static double bandLimit();   // 28°43′20″

    // The cell of a point and the point's place inside it.
    struct Cell {
        int sector = 0;   // 1..6
        int column = 0;   // 0..99
        QChar band;       // 'A', 'B', 'C'
        int row = 0;      // 0..99
        double east = 0;  // fraction of the cell's width east of its west edge, 0..1
        double south = 0; // fraction of the cell's height south of its north edge, 0..1
    };
    // None when a letter is not one of the four (exact case), the longitude is outside 0..180 or
    // the latitude outside 0..66°30′40″.
    static std::optional<Cell> locate(const QString& ns, double lat, const QString& ew, double lon);

    static QString blockName(int sector, QChar band);
    // Sector and band of a block name ("Ⅵ-A"); none for any other text.
    static std::optional<std::pair<int, QChar>> parseBlock(const QString& block);

    // A point of a cell: hemisphere, absolute latitude, side, absolute longitude, for the place
    // (east, south) given as fractions of the cell.
    struct Point {
        QString ns;
        double lat = 0;
        QString ew;
        double lon = 0;
    };
    // Hemisphere and side of a cell alone (its north-west corner's letters).
    static Point letters(int sector, QChar band, int column, int row);
    static Point pointIn(int sector, QChar band, int column, int row, double east, double south);
};

}  // namespace velmgeo
