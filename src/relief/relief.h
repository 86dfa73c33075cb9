#pragma once
// The relief ("３Ｄ" view): a grid of elevation nodes seen from a fixed bird's-eye direction and drawn
// as one four-cornered polygon per grid cell, written as the work shapefile THREED in SPTEMP with a
// per-cell table of elevation, slope angles and grid-square codes. The contour relief and the mesh
// relief fill the grid; the build steps here are shared.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct AppContext;
struct VELMM1;

namespace relief {

// The working tables of one relief. Two-index tables run 0..CountX × 0..CountY (the source table is
// sized by its builder); nodes use indexes from 1.
struct ReliefGrid {
    int16_t CountX = 0, CountY = 0;  // nodes along X and Y
    double CellX = 0, CellY = 0;     // node spacing
    double Exaggeration = 1;         // height factor
    double MinElev = 999999999.0;    // lowest elevation the contour search found

    // Elevations as the builder found them; empty where nothing was found.
    void sizeSource(int upperI, int upperJ);  // 0..upperI × 0..upperJ, all empty; SourceFailed cleared
    // The last reading of elevations failed (a mesh file cancelled or refused): a build from the
    // elevations refuses until new ones are read or sampled. The builds look here, not at ReadErr,
    // which every other command that fails or is cancelled leaves set as well.
    bool SourceFailed = false;
    std::optional<double>& source(int i, int j);
    std::optional<double> source(int i, int j) const;
    int sourceUpperI() const { return sourceI_; }
    int sourceUpperJ() const { return sourceJ_; }

    // Node tables, filled by the build.
    std::vector<double> NodeX, NodeY;                // 0..CountX, 0..CountY
    std::vector<std::optional<double>> NodeElev;     // (i, j) through node()
    std::vector<double> NodeHeight, ProjU, ProjV;
    size_t node(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(CountY + 1) + static_cast<size_t>(j); }

private:
    int sourceI_ = -1, sourceJ_ = -1;
    std::vector<std::optional<double>> source_;
};

// The fixed view: azimuth 200°, elevation 20° (degrees to radians with 3.14159), and the fixed
// centre height.
inline constexpr double kReliefPi = 3.14159;
inline constexpr double kReliefAzimuth = 200;
inline constexpr double kReliefElevation = 20;
inline constexpr double kReliefCentreZ = (31.4935 + 1.66246) / 2;

// Heights and node coordinates: node (i, j) takes source ((i - 1)·step, (j - 1)·step), divided by
// divisor when that is not 1, as its elevation; its height is that less base, never below 0, and 0
// on the last node column and row. NodeX(i) = (i - 1)·CellX, NodeY(j) = (j - 1)·CellY. Raises
// SubscriptOutOfRange (9) when the grid reaches past the source table.
void computeNodes(ReliefGrid& g, int step, double divisor, double base);

// The fixed parallel projection of one point, dx and dy from the grid's centre, at a height: u
// across the picture, v up it with its sign changed (the drawn point is (u, -v)).
struct Projected {
    double u = 0, v = 0;
};
Projected projectPoint(double dx, double dy, double height, double exaggeration);

// The projection of every node into ProjU, ProjV.
void Project0(ReliefGrid& g);

// Project1: the height samples of the map's height tool projected as the nodes of the grid are.
// Each sample's longitude and latitude become metres from the top-left corner of Area3D
// (Bessel_Dist, kilometres × 1000, along the top edge for X and along the left edge for Y), which
// puts them in the grid's own plane; then the projection about the grid's centre with its
// exaggeration, at the height found and at the top above it. Each sample is left as the picture's
// points: HeightSampleX := u and HeightSampleY := v at HeightSampleZ, HeightSampleTop := v at
// HeightSampleTop; HeightSampleZ keeps the height. Nothing is done while the grid has no nodes.
void projectHeightSamples(VELMM1& m1, const ReliefGrid& g);

// The leftover variant of the contour build (THREED_SUB2), after the nodes and their projection: the
// projected values of node columns 0..CountX - 1 and rows 1..CountY - 1 scanned, first ProjU, then
// ProjV, each table with a running value from 99999999999.0: a value below it is doubled in place and
// the doubled value becomes the running value.
void rescaleProjection(ReliefGrid& g);

// The slope angle in degrees over a run: atan(|d| / run) × 180 / 3.1415928, negative when d < 0.
double slopeAngle(double d, double run);

// One table row: the cell (i, j) with its first corner's elevation, its slopes towards the next
// node along X, along Y and along the diagonal (0 on the last cell column or row, where there is no
// next node to measure against), and, for a grid of 81 nodes along X, its grid-square codes built
// from the first-level code. The rows run in cell order, i outer and j inner, and one row more
// follows the last cell: that of the empty record after it, filled as the cell that would come next
// (i = CountX, j = 1), on the zero edge.
struct ReliefCell {
    int i = 0, j = 0;
    std::optional<double> elev;
    double angXX = 0, angYY = 0, angXY1 = 0;
    QString mesh1, mesh2, mesh3;  // empty without codes
};
std::vector<ReliefCell> reliefCells(const ReliefGrid& g, int16_t meshCode);

// The relief table's kind: "SEM" (compared without regard to case) for the mesh relief, whose cells
// get the grid-square codes of the first-level code the user gives; anything else ("CON") has none
// asked and takes code 0.
bool isMeshKind(const QString& kind);

// ELEV_DBF: the rows of the THREED table at dbfPath filled from reliefCells, matched by order (a
// table with fewer rows fills only its first).
void ELEV_DBF(AppContext& cx, const ReliefGrid& g, const QString& dbfPath, int16_t meshCode);

// The cells of a grid of countX × countY nodes, six vertex-buffer entries each, against the buffer's
// upper index: SubscriptOutOfRange (9) saying so when they do not fit.
void checkCellsFit(int countX, int countY, int64_t vertexCapacity);

// BuildRelief: computeNodes, Project0, one ring per cell into the vertex buffer (the projected
// corners (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j), (i, j) drawn at X = ProjU, Y = -ProjV, each
// followed by a feature mark), THREED written into SPTEMP with the relief columns (Elev_Fld_Flag is
// 1 while it is written and back to 0 on every way out) and ELEV_DBF. The shapefile holds one record
// per cell, whatever the coordinates (a corner at (0, 0) included), and the empty record that the
// feature mark after the last cell gives, each with its row. Raises InvalidProcedureCall (5) for a
// grid without cells and SubscriptOutOfRange (9) when the cells do not fit the vertex buffer
// (checkCellsFit), both before anything is written. Returns the THREED.shp path.
QString BuildRelief(AppContext& cx, ReliefGrid& g, int step, double divisor, double base, int16_t meshCode);

// The mesh relief's grid from a mesh: 81 × 81 nodes from every fourth value, cells of 1000, the
// values in tenths.
struct SemMesh;
void fillFromMesh(ReliefGrid& g, const SemMesh& mesh, double exaggeration);

}  // namespace relief
