#pragma once
// Grid-square statistics: dBASE tables whose first column holds the 8-digit standard grid-square code
// of each row (latitude digits first). gridSquares gives such a table its squares as a polygon
// shapefile under the table's own name; joinStatistics copies two of its columns into the
// statistics columns of a relief table.
#include <QString>
#include <cstdint>

struct AppContext;

namespace relief {

struct GridSquaresResult {
    QString shpPath;
    int64_t squares = 0;
};

// For every row of the table at dbfPath, the 1 km square of its code (Mesh_Rect; the code is the
// first column's text trimmed, or a number's digits) as one polygon, in row order, written as
// <folder>/<T>.shp and .shx beside the table <T>.dbf, so that row n is the attribute row of square
// n. Two empty records follow the squares (the two feature marks that end the buffer); they have
// no row in <T>.dbf. The polygons are built as <T>x (its .gen and .dbf, whose rows number the
// records, stay beside) and moved into place. An existing <T>.shp or <T>.shx is replaced only when replaceExisting is set;
// otherwise FileAlreadyExists (58) is raised before anything is written. A row without a code
// raises InvalidProcedureCall (5); a table without rows raises it too (nothing to draw).
GridSquaresResult gridSquares(AppContext& cx, const QString& dbfPath, bool replaceExisting);

// The join of statistics into a relief table: the rows of the statistics table whose code begins
// with firstLevel (compared without regard to case; the typed code as it is) give, by the cell
// number of their code's characters 5 to 8, the values of columns column1 and column2 (counted from
// 1); every relief row then gets in 統計１ and 統計２ the values of its MESH3 cell (0 where no
// statistics row names it; a later row of one cell wins). Every value is checked before the relief
// table is touched: a column number outside the table, a value that is empty or no number, a code
// whose cell is no number, a value outside -32768..32767 (the columns are 16-bit) or a relief row
// without a code raise vb::Error and leave the relief table as it was. Values are rounded to whole
// numbers (halves to even). Returns the relief rows written.
int64_t joinStatistics(AppContext& cx, const QString& reliefDbf, const QString& statsDbf, const QString& firstLevel,
                       int column1, int column2);

}  // namespace relief
