#pragma once
// Grid cells: a rectangular grid of n columns and m rows of cells laid from an origin point into the
// vertex buffer, one closed ring a cell, for the polygon writer.
//
// For positive sizes the origin is the grid's south-west corner. Cells go column by column, west to
// east, each column north to south; each ring runs top-left, top-right, bottom-right, bottom-left,
// top-left (clockwise with Y up) and is followed by a FeatureMark, the last one turned into the
// (0, 0) end that VertexCount does not count: 6 entries a cell.
//
// In a view in latitude and longitude the size is given in metres and turned into degrees at the
// origin through the ellipsoid distance (Bessel_Dist); in any other view it is in the view's units.
#include <cstdint>

struct VELMM1;

namespace geometry {

// What the grid panel's check finds in its numbers, in the order it tests them.
enum class GridCheck {
    Ok,
    TooMany,   // columns x rows x 6 reaches the vertex buffer's capacity (or is beyond any count)
    NoCount,   // fewer than one column or row: no cell to lay
    NoWidth,   // cell width 0
    NoHeight,  // cell height 0
};

// The check of the panel's values (as Val reads the fields): the count first, so that a grid too
// large is refused whatever its sizes.
GridCheck CheckGrid(double columns, double rows, double width, double height, int32_t vertexCapacity);

// Degrees of longitude (kx) and of latitude (ky) per kilometre at (lat, lon), by linear
// interpolation between two trial distances of Bessel_Dist.
struct DegreesPerKm {
    double kx = 0, ky = 0;
};
DegreesPerKm DegreesPerKmAt(double lat, double lon);

// The cell layout: the buffer anew (VertexCapacity + 1 entries of (0, 0)), then n x m cells of width
// cw and signed height ch (negative for cells that run north to south from the top edge
// y0 - m x ch) from (x0, y0). n and m at least 1; a grid beyond the buffer raises SubscriptOutOfRange
// (9) before anything is laid.
void LayCells(VELMM1& m1, int32_t n, int32_t m, double x0, double y0, double cw, double ch);

// KOUSI_SUB1's arithmetic: w and h in metres at the origin (x0 a longitude, y0 a latitude in
// degrees).
void LayCellsMetres(VELMM1& m1, int32_t n, int32_t m, double x0, double y0, double w, double h);
// KOUSI_SUB2's: w and h in plane units; an origin coordinate of exactly 0 moves to 1e-7.
void LayCellsPlane(VELMM1& m1, int32_t n, int32_t m, double x0, double y0, double w, double h);

}  // namespace geometry
