/*
 * Builds a three-dimensional relief from a square grid of elevations. A ReliefGrid is filled with
 * source elevations; computeNodes samples them into 1-based nodes with heights above a base, and
 * Project0 turns each node into screen coordinates through projectPoint. BuildRelief then draws
 * every cell as a ring in the shared vertex buffer of cx.m1 and writes it as a polygon shapefile,
 * whose table ELEV_DBF fills from reliefCells. The cell order of reliefCells, i outer and j inner,
 * matches the ring order of BuildRelief, so table row n belongs to polygon n.
 */
#include "relief/relief.h"

#include <algorithm>
#include <cmath>

#include "core/appcontext.h"
#include "core/geom.h"
#include "core/names.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"
#include "relief/sem.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/shptable.h"

namespace relief {

// The bounds are inclusive upper indices, so sizeSource(80, 80) holds 81 × 81 entries; every entry
// starts empty and SourceFailed is cleared.
void ReliefGrid::sizeSource(int upperI, int upperJ) {
    if (upperI < 0 || upperJ < 0) vb::raise(vb::err::SubscriptOutOfRange);
    sourceI_ = upperI;
    sourceJ_ = upperJ;
    SourceFailed = false;
    source_.assign(static_cast<size_t>(upperI + 1) * static_cast<size_t>(upperJ + 1), std::nullopt);
}

std::optional<double>& ReliefGrid::source(int i, int j) {
    if (i < 0 || j < 0 || i > sourceI_ || j > sourceJ_) vb::raise(vb::err::SubscriptOutOfRange);
    // Entries are stored by i with a stride of sourceJ_ + 1: with sourceJ_ = 80, source(2, 3) is
    // entry 2 × 81 + 3 = 165.
    return source_[static_cast<size_t>(i) * static_cast<size_t>(sourceJ_ + 1) + static_cast<size_t>(j)];
}

std::optional<double> ReliefGrid::source(int i, int j) const { return const_cast<ReliefGrid&>(*this).source(i, j); }

void computeNodes(ReliefGrid& g, int step, double divisor, double base) {
    if (g.CountX < 0 || g.CountY < 0) vb::raise(vb::err::SubscriptOutOfRange);
    // Node i reads source index (i - 1) × step, so CountX = 81 needs sourceUpperI() of at least 80
    // with step 1 and at least 160 with step 2.
    if ((g.CountX > 0 && (g.CountX - 1) * step > g.sourceUpperI()) ||
        (g.CountY > 0 && (g.CountY - 1) * step > g.sourceUpperJ()))
        throw vb::Error(vb::err::SubscriptOutOfRange,
                        QStringLiteral("%1 × %2 の格子点には標高データが足りません（標高データは %3 × %4 です）。")
                            .arg(g.CountX)
                            .arg(g.CountY)
                            .arg(g.sourceUpperI() + 1)
                            .arg(g.sourceUpperJ() + 1));
    // The node arrays are sized one past node(CountX, CountY); NodeX and NodeY are indexed from 1
    // to the count, and their entry 0 is unused.
    const size_t all = g.node(g.CountX, g.CountY) + 1;
    g.NodeElev.assign(all, std::nullopt);
    g.NodeHeight.assign(all, 0.0);
    g.ProjU.assign(all, 0.0);
    g.ProjV.assign(all, 0.0);
    g.NodeX.assign(static_cast<size_t>(g.CountX) + 1, 0.0);
    g.NodeY.assign(static_cast<size_t>(g.CountY) + 1, 0.0);
    for (int i = 1; i <= g.CountX; ++i) {
        for (int j = 1; j <= g.CountY; ++j) {
            std::optional<double> s = g.source((i - 1) * step, (j - 1) * step);
            if (divisor != 1) s = s.value_or(0.0) / divisor;  // a division makes an empty entry 0
            const size_t n = g.node(i, j);
            g.NodeElev[n] = s;
            double h = s.value_or(0.0) - base;
            // Heights are measured from base and clamped: with base 100, an elevation of 120 gives
            // 20 and 80 gives 0. Nodes on the last column and the last row always get height 0.
            if (h < 0 || i == g.CountX || j == g.CountY) h = 0;
            g.NodeHeight[n] = h;
        }
    }
    // Node 1 sits at 0, so with CellX = 1000, node 81 sits at 80000.
    for (int i = 1; i <= g.CountX; ++i) g.NodeX[static_cast<size_t>(i)] = (i - 1) * g.CellX;
    for (int j = 1; j <= g.CountY; ++j) g.NodeY[static_cast<size_t>(j)] = (j - 1) * g.CellY;
}

Projected projectPoint(double dx, double dy, double height, double exaggeration) {
    // The view's sines and cosines are computed once, on the first call, from kReliefAzimuth and
    // kReliefElevation in degrees.
    static const struct View {
        double sa, ca, se, ce;
    } view = [] {
        const double a = kReliefAzimuth * kReliefPi / 180;
        const double e = kReliefElevation * kReliefPi / 180;
        return View{std::sin(a), std::cos(a), std::sin(e), std::cos(e)};
    }();
    // The ground offset is turned by the azimuth and tilted by the elevation. The height is
    // negated, taken from kReliefCentreZ and scaled by the exaggeration before its cosine share is
    // added to v.
    const double z = -height;
    return {-dx * view.ca + dy * view.sa,
            -dx * view.sa * view.se - dy * view.ca * view.se + (z - kReliefCentreZ) * exaggeration * view.ce};
}

void Project0(ReliefGrid& g) {
    // Half the last node's coordinate is the centre because node 1 sits at 0: for 81 nodes 1000
    // apart, cx = 40000. computeNodes must have filled NodeX and NodeY first.
    const double cx = g.NodeX[static_cast<size_t>(g.CountX)] / 2;
    const double cy = g.NodeY[static_cast<size_t>(g.CountY)] / 2;
    for (int i = 1; i <= g.CountX; ++i) {
        for (int j = 1; j <= g.CountY; ++j) {
            const size_t n = g.node(i, j);
            const Projected p = projectPoint(g.NodeX[static_cast<size_t>(i)] - cx, g.NodeY[static_cast<size_t>(j)] - cy,
                                             g.NodeHeight[n], g.Exaggeration);
            g.ProjU[n] = p.u;
            g.ProjV[n] = p.v;
        }
    }
}

void projectHeightSamples(VELMM1& m1, const ReliefGrid& g) {
    // Returns quietly when NodeX and NodeY have not been sized for the counts.
    if (g.CountX < 0 || g.CountY < 0 || g.NodeX.size() <= static_cast<size_t>(g.CountX) ||
        g.NodeY.size() <= static_cast<size_t>(g.CountY))
        return;
    const double left = m1.Area3D(0), top = m1.Area3D(2);
    const double cx = g.NodeX[static_cast<size_t>(g.CountX)] / 2;
    const double cy = g.NodeY[static_cast<size_t>(g.CountY)] / 2;
    // The tool counts on past the arrays' end once they are full.
    const int64_t n = std::min<int64_t>(m1.HeightSampleCount, m1.HeightSampleX.UBound() + 1);
    for (int64_t k = 0; k < n; ++k) {
        // Each sample is turned into metres from the corner at (Area3D(0), Area3D(2)) by two
        // distances, one changing only X and one only Y, and is then centred like the nodes in
        // Project0.
        const double dx = core::Bessel_Dist(top, left, top, m1.HeightSampleX(k)) * 1000 - cx;
        const double dy = core::Bessel_Dist(top, left, m1.HeightSampleY(k), left) * 1000 - cy;
        const Projected ground = projectPoint(dx, dy, m1.HeightSampleZ(k), g.Exaggeration);
        const Projected above = projectPoint(dx, dy, m1.HeightSampleTop(k), g.Exaggeration);
        // The results replace the sample's X, Y and top in place, so afterwards these hold screen
        // coordinates; of the top, only its v is kept.
        m1.HeightSampleX(k) = ground.u;
        m1.HeightSampleY(k) = ground.v;
        m1.HeightSampleTop(k) = above.v;
    }
}

void rescaleProjection(ReliefGrid& g) {
    for (std::vector<double>* table : {&g.ProjU, &g.ProjV}) {
        // Starting from a large bound, each value below the bound is doubled and becomes the new
        // bound, and other values are left alone: 5, 3, 4, 1 in turn become 10, 6, 8, 2.
        double running = 99999999999.0;
        for (int i = 0; i <= g.CountX - 1; ++i) {
            for (int j = 1; j <= g.CountY - 1; ++j) {
                double& value = (*table)[g.node(i, j)];
                if (value < running) {
                    value *= 2;
                    running = value;
                }
            }
        }
    }
}

double slopeAngle(double d, double run) {
    // A zero difference gives 0 without dividing. Otherwise the angle in degrees keeps the sign of
    // d: a node 1000 above a neighbour 1000 away gives about 45, and one 1000 below gives about
    // -45.
    if (d == 0) return 0;
    const double angle = std::atan(std::fabs(d) / run) * 180 / 3.1415928;
    return d < 0 ? -angle : angle;
}

std::vector<ReliefCell> reliefCells(const ReliefGrid& g, int16_t meshCode) {
    std::vector<ReliefCell> cells;
    if (g.CountX < 2 || g.CountY < 2) return cells;
    cells.reserve(static_cast<size_t>(g.CountX - 1) * static_cast<size_t>(g.CountY - 1));
    // Codes are made only when the grid is 81 nodes wide. Its 80 cell columns then split into a
    // second-level digit 0 to 7 and a third-level digit 0 to 9.
    const bool codes = g.CountX == 81;
    const double diagonal = std::sqrt(g.CellX * g.CellX + g.CellY * g.CellY);
    auto height = [&](int i, int j) { return g.NodeHeight[g.node(i, j)]; };
    // Cell columns count from the west (second-level digit, then third), cell rows from the north,
    // so the row digits count down from 7 and 9.
    auto codesOf = [meshCode](ReliefCell& c) {
        // For i = 35, j = 12, col 34 and row 11 give c2 3, c3 4, r2 6 and r3 8, so mesh2 appends
        // "63" and mesh3 appends "6384". For i = 1, j = 1 they append "70" and "7090".
        const int col = c.i - 1, row = c.j - 1;
        const int c2 = col / 10, c3 = col % 10, r2 = 7 - row / 10, r3 = 9 - row % 10;
        c.mesh1 = vb::Str(meshCode);
        c.mesh2 = vb::numToText(meshCode) + QString::number(r2) + QString::number(c2);
        c.mesh3 = c.mesh2 + QString::number(r3) + QString::number(c3);
    };
    for (int i = 1; i <= g.CountX - 1; ++i) {
        for (int j = 1; j <= g.CountY - 1; ++j) {
            ReliefCell c;
            c.i = i;
            c.j = j;
            c.elev = g.NodeElev[g.node(i, j)];
            // The last column of cells has no neighbour in X and the last row none in Y, so those
            // slopes keep their defaults.
            const bool nextX = i < g.CountX - 1, nextY = j < g.CountY - 1;
            if (nextX) c.angXX = slopeAngle(height(i, j) - height(i + 1, j), g.CellX);
            if (nextY) c.angYY = slopeAngle(height(i, j) - height(i, j + 1), g.CellY);
            if (nextX && nextY) c.angXY1 = slopeAngle(height(i, j) - height(i + 1, j + 1), diagonal);
            if (codes) codesOf(c);
            cells.push_back(std::move(c));
        }
    }
    // The row of the empty record: the cell after the last, on the zero edge, with no slopes.
    ReliefCell next;
    next.i = g.CountX;
    next.j = 1;
    next.elev = g.NodeElev[g.node(g.CountX, 1)];
    if (codes) codesOf(next);
    cells.push_back(std::move(next));
    return cells;
}

// Only the kind SEM counts, in any letter case.
bool isMeshKind(const QString& kind) { return kind.compare(QStringLiteral("SEM"), Qt::CaseInsensitive) == 0; }

namespace {

// Elev_Fld_Flag is 1 only while the relief's shapefile and table are written, whatever way the
// writing ends.
class ReliefColumns {
public:
    // The flag is set in the constructor and cleared in the destructor, so it is 1 for exactly the
    // object's lifetime, an exception included. Copying is deleted so no second object can clear
    // it early.
    explicit ReliefColumns(VELMM1& m1) : m1_(m1) { m1_.Elev_Fld_Flag = 1; }
    ~ReliefColumns() { m1_.Elev_Fld_Flag = 0; }
    ReliefColumns(const ReliefColumns&) = delete;
    ReliefColumns& operator=(const ReliefColumns&) = delete;

private:
    VELMM1& m1_;
};

}  // namespace

void ELEV_DBF(AppContext& cx, const ReliefGrid& g, const QString& dbfPath, int16_t meshCode) {
    const std::vector<ReliefCell> cells = reliefCells(g, meshCode);
    shpwrite::OpenTable table(cx.io, dbfPath);
    dbf::Recordset& rs = table.rs();
    size_t n = 0;
    // Rows and cells are paired in order, and the loop stops at whichever runs out first, leaving
    // any further rows untouched.
    for (rs.MoveFirst(); !rs.Eof() && n < cells.size(); rs.MoveNext(), ++n) {
        const ReliefCell& c = cells[n];
        rs.Edit();
        // An empty elevation is written as a null value, not as 0.
        rs.Fields(QStringLiteral("ELEV")).setValue(c.elev ? QVariant(*c.elev) : QVariant());
        rs.Fields(QStringLiteral("ANGXX")).setValue(c.angXX);
        rs.Fields(QStringLiteral("ANGYY")).setValue(c.angYY);
        rs.Fields(QStringLiteral("ANGXY1")).setValue(c.angXY1);
        // The MESH columns are written only when reliefCells made codes, that is for grids 81
        // nodes wide.
        if (!c.mesh1.isEmpty()) {
            rs.Fields(QStringLiteral("MESH1")).setValue(c.mesh1);
            rs.Fields(QStringLiteral("MESH2")).setValue(c.mesh2);
            rs.Fields(QStringLiteral("MESH3")).setValue(c.mesh3);
        }
        rs.Update();
    }
    table.close();
}

void checkCellsFit(int countX, int countY, int64_t vertexCapacity) {
    // Each cell takes six buffer entries, five ring points and a feature mark. 81 × 81 nodes give
    // 6400 cells and 38400 entries, which are refused when that exceeds VertexCapacity + 1.
    const int64_t cellCount = int64_t(std::max(countX - 1, 0)) * std::max(countY - 1, 0);
    if (cellCount * 6 > vertexCapacity + 1)
        throw vb::Error(vb::err::SubscriptOutOfRange,
                        QStringLiteral("%1 セルの３Ｄデータは頂点バッファに入りきりません。").arg(cellCount));
}

QString BuildRelief(AppContext& cx, ReliefGrid& g, int step, double divisor, double base, int16_t meshCode) {
    if (g.CountX < 2 || g.CountY < 2)
        throw vb::Error(vb::err::InvalidProcedureCall,
                        QStringLiteral("３Ｄデータには 2 × 2 以上の格子点が必要です（%1 × %2 しかありません）。").arg(g.CountX).arg(g.CountY));
    VELMM1& m1 = cx.m1;
    // Capacity is checked before computeNodes and Project0, so a grid too large for the buffer
    // fails before any node array is built.
    checkCellsFit(g.CountX, g.CountY, m1.VertexCapacity);
    computeNodes(g, step, divisor, base);
    Project0(g);

    core::Buf_Clear(m1);
    auto put = [&](double x, double y) { core::Buf_Put(m1, x, y); };
    for (int i = 1; i <= g.CountX - 1; ++i) {
        for (int j = 1; j <= g.CountY - 1; ++j) {
            // The ring runs (i, j), (i, j+1), (i+1, j+1), (i+1, j) and closes on its first point.
            const std::pair<int, int> ring[] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}, {i, j}};
            for (const auto& [ni, nj] : ring) {
                const size_t n = g.node(ni, nj);
                put(g.ProjU[n], -g.ProjV[n]);
            }
            put(FeatureMarkX, 0);
        }
    }

    // The relief is always written into the SPTEMP folder under the name THREED.
    const QString folder = cx.path(QStringLiteral("SPTEMP"));
    // The flag object lives until the return, so Elev_Fld_Flag stays 1 through both drawNew and
    // ELEV_DBF.
    ReliefColumns flag(m1);
    // Every entry is written, the feature mark after the last cell too: it gives the empty record.
    const shpwrite::Converted written =
        shpwrite::drawNew(cx, shpwrite::GenKind::Polygon, folder, QStringLiteral("THREED"), m1.VertexCount);
    ELEV_DBF(cx, g, written.dbfPath, meshCode);
    return written.shpPath;
}

void fillFromMesh(ReliefGrid& g, const SemMesh& mesh, double exaggeration) {
    // Mesh column k goes to source i and mesh row r to source j. The grid is then set to 81 × 81
    // nodes 1000 apart, which also makes reliefCells produce codes.
    g.sizeSource(kSemSize, kSemSize);
    for (int r = 1; r <= kSemSize; ++r)
        for (int k = 1; k <= kSemSize; ++k) g.source(k, r) = mesh.at(k, r);
    g.CountX = g.CountY = 81;
    g.CellX = g.CellY = 1000;
    g.Exaggeration = exaggeration;
}

}  // namespace relief
