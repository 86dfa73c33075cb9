#pragma once
// Network preparation of polygon building: the line work in the vertex buffer made into a noded
// network whose faces the ring tracer can take.
//
// The buffer's data is entries 0 .. VertexCount - 1. Only the two marks end anything: a FeatureMark
// (99999999, 0) ends a feature, a PartMark (88888888, 0) a part of it; any other point, one on
// Y = 0 or at (0, 0) included, is a vertex like every other.
//
// After preparation the buffer holds the network: each edge (a run of the line work between two
// nodes) as its points followed by a FeatureMark, VertexCount its number of entries, and VertexFlag
// the role of each entry: 1 the two ends of an edge (nodes), 0 the points in between, 9 the marks,
// 8 every entry of an edge that leads nowhere (a dangle, also one left when another was taken
// away). Every edge meets the others only at its ends: crossings, touches and overlaps are nodes,
// and an edge that several lines share is kept once. Parallel segments never cross.
#include <cstddef>
#include <cstdint>
#include <vector>

struct VELMM1;

namespace geometry::cleaning {

struct XY {
    double x = 0, y = 0;
    bool operator==(const XY&) const = default;
};
using Polyline = std::vector<XY>;

// Points hashed by their exact coordinates (-0 and 0 one coordinate, as the comparisons see them).
struct PointHash {
    std::size_t operator()(const XY& p) const;
};

// A flat table from exact points to a number each, for the indexes over a whole network.
class PointIndex {
public:
    explicit PointIndex(size_t expected = 0);
    // The number of p; p is added with the number `fresh` when it is not there yet. The reference
    // holds until the next call.
    int32_t& at(const XY& p, int32_t fresh);
    // The number of p, or nullptr when p is not there.
    const int32_t* find(const XY& p) const;
    bool contains(const XY& p) const { return find(p) != nullptr; }

private:
    struct Slot {
        XY p;
        int32_t value = 0;
        bool used = false;
    };
    size_t slotOf(const XY& p) const;
    void grow();
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

inline constexpr int32_t FlagPlain = 0;
inline constexpr int32_t FlagNode = 1;
inline constexpr int32_t FlagRemoved = 8;
inline constexpr int32_t FlagMark = 9;

bool IsFeatureMark(double x, double y);
bool IsPartMark(double x, double y);
inline bool IsMark(double x, double y) { return IsFeatureMark(x, y) || IsPartMark(x, y); }

// The lines of entries 0 .. count - 1: each part of each feature one line, points repeated in a
// row kept once; a part of fewer than two distinct points makes no line.
std::vector<Polyline> ReadLines(const double* x, const double* y, int64_t count);

// Duplicate removal (DBL_CHECK): features are separated by FeatureMarks only (a PartMark is
// compared like a vertex), and a feature's FeatureMark takes no part; the last feature, which a
// selection's buffer leaves without its mark, is compared with all its entries. In buffer
// order, a feature that runs along another feature not dropped before it is dropped: each of its
// entries equals an entry of the other, and each pair of its neighbouring entries (at two points)
// is a pair of neighbouring entries of the other, either way round. So a repeated line, the same
// line reversed and a stretch of another line go, while a line that joins two vertices of another
// without running along it (a diagonal of a square, a cut line snapped to two vertices of the
// polygon it cuts) stays, and divides it. Of equal features the last one stays. The kept
// features are packed from entry 0 in their order, VertexCount becomes their number of entries and
// the entries freed behind them read (0, 0). Returns the number of features with entries dropped.
int32_t DropDuplicateFeatures(VELMM1& m1);

// Noding, rebuild and dangle removal of the buffer's line work (as described above). Returns
// Kou_hasei: 1 when the noding split a segment of the line work, 0 when the lines only met at their
// vertices. A network larger than the vertex buffer raises "Subscript out of range" before the
// buffer is changed; a noding that GEOS cannot finish raises "Invalid procedure call".
int16_t PrepareNetwork(VELMM1& m1);

// The edges of the prepared network that are not removed: each piece between two marks whose
// entries are not flagged 8.
std::vector<Polyline> NetworkEdges(const VELMM1& m1);

}  // namespace geometry::cleaning
