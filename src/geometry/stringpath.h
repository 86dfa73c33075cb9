#pragma once
// The string-path ring tracer (CLEAN2's work): the rings of a prepared network (geometry/network.h)
// found breadth first. From every node entry all paths grow at once, one entry a generation. A path
// is kept as two texts of four-digit groups: the node numbers of its entries (PathNodes; the node
// number of an entry is the smallest index of an entry at exactly its point) and its entry indexes
// (PathEntries), which a dead path replaces by "9999" and a path that closed a ring by "9998". Where
// two paths from one start that left it along different first steps reach the same node, the two
// make a ring; it goes through the acceptance checks (geometry/rings.h) into RingList, turned first
// to run clockwise when it runs the other way, so that every ring reads as an outer ring.
//
// At a node a path takes, of the branches that are neither marks nor removed, the one the turn rule
// chooses (CLN as it returns, 0 straight on to 359): the paths that left the start forward along its
// own line take the smallest turn, all others the largest; the own line wins ties against another
// line, and the backward neighbour of an occurrence against its forward one. A neighbour outside the
// buffer (before entry 0, past the flags) is not available.
//
// Four digits hold indexes and node numbers up to 9999: a network of more than StringPathLimit
// entries is refused before anything is changed.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/network.h"
#include "geometry/rings.h"

struct VELMM1;

namespace geometry::cleaning {

inline constexpr int32_t StringPathLimit = 10000;

// Why the network in the vertex buffer cannot be traced this way (more than StringPathLimit
// entries), or an empty text when it can.
QString StringPathRefusal(const VELMM1& m1);

class StringPathTracer {
public:
    // The node numbers of the network (entries 0 .. VertexCount - 1; entry VertexCount keeps its own
    // index). Raises Overflow (6) with StringPathRefusal's text for a network that is too large.
    explicit StringPathTracer(VELMM1& m1);

    // The paths grown from one start entry (none unless it is a node); every ring closed on the way is
    // tested and, when accepted, appended to RingList; the trace buffer is empty after each test.
    // More than 10 x VertexCount + 1 paths raise SubscriptOutOfRange (9).
    void trace(int32_t start);

    // The path lists as the last trace left them: path n is PathNodes(n), PathEntries(n).
    const std::vector<std::string>& PathNodes() const { return nodes_; }
    const std::vector<std::string>& PathEntries() const { return entries_; }
    int32_t NodeId(int32_t entry) const;

private:
    enum class Target { OtherForward, OtherBackward, OwnForward, OwnBackward };
    int32_t flag(int64_t entry) const;
    bool available(int64_t entry) const;
    double turn(int32_t from, int32_t at, int32_t to) const;
    bool samePoint(int32_t a, int32_t b) const;
    const std::vector<int32_t>& occurrences(int32_t entry) const;
    void add(std::string nodes, std::string entries);
    void extend(size_t k, int32_t start);
    void extendTo(size_t k, int32_t target, Target kind);
    void revisit();
    void closeRing(size_t k, int32_t target, size_t j);

    VELMM1& m1;
    int32_t count_;
    std::vector<int32_t> group_;                 // the point group of each entry 0 .. count - 1
    std::vector<std::vector<int32_t>> members_;  // the entries of each point group, ascending
    PointIndex groups_;
    RingChecks checks_;
    std::vector<std::string> nodes_, entries_;
};

// CLEAN2's tracing: StringPathTracer::trace for every entry 0 .. VertexCount - 1 in order, `progress`
// told each entry first. RingList grows from what it holds.
void StringPathRings(VELMM1& m1, const std::function<void(int32_t)>& progress = {});

}  // namespace geometry::cleaning
