#pragma once
// Ring tracing of polygon building: the rings of the prepared network (geometry/network.h) tested by
// the acceptance checks and kept in RingList, and the small procedures of the trace buffer.
//
// The rings offered to the checks are every face of the network (a region of the plane that the
// network's edges enclose and that no edge crosses, whatever its number of points or neighbours)
// and the outline of every group of faces that lies inside another face (an island). Before its
// check each ring goes into the trace buffer with one more point on each of its node-to-node edges:
// the edge's midpoint, or its first point again when the edge runs parallel to an axis. The checks
// refuse a ring that repeats a kept ring or holds one that it touches; so the outline of an island
// group goes, and an island of one face stays as that face. Holding takes more than having every
// point of the other ring: a face that lies in a notch of its neighbour, all its points on the
// neighbour's ring, is beside it, and both stay. Every kept ring runs clockwise (Y up)
// and is followed by a FeatureMark: each is a polygon of one ring, an island beside its surrounding
// face, never a hole in it.
//
// The faces come from the GEOS face finder over the network that GEOS noded, not from a walk of the
// network turn by turn (from each node, the most left or most right turn by the sum of the turns so
// far, in four passes). Walked so over a network noded segment pair by segment pair, with every
// crossing put into both its segments, faces are lost: at a T junction the crossing goes into the
// line beside the line's own vertex, at the same point, and the walk steps zero length onto a point
// it already holds and gives up (the string-path tracer shows it, geometry/stringpath.h); where
// Kou_hasei has the runs of nodes re-sorted by X, a crossing and a vertex of different segments
// change places on a line that turns back in X; and along a segment parallel to the Y axis the
// crossings, ordered by X alone, keep the order they were found in. Its tables have fixed limits as
// well: 51 other entries at one point, entry numbers up to 32,767, kept rings of 36 points.
#include <cstdint>
#include <vector>

#include "geometry/network.h"

struct VELMM1;

namespace geometry::cleaning {

// The rings the network offers, in the order GEOS's polygonizer gives the faces: every face's outer
// ring, then the outline of every island group (the faces' inner rings). Each is closed. Raises
// "Invalid procedure call" when GEOS fails.
std::vector<Polyline> NetworkRings(const std::vector<Polyline>& edges);

// The ends of the edges: the network's nodes.
PointIndex NetworkNodes(const std::vector<Polyline>& edges);

// The trace buffer filled with the ring (closed) and its FeatureMark, a point added on every edge
// whose two ends are nodes (see above). The buffer grows when it is too short.
void FillTrace(VELMM1& m1, const Polyline& ring, const PointIndex& nodes);

// Twice the signed area of a closed ring: positive when it runs counter-clockwise (Y up), as a ring
// that would read as a hole does.
double SignedArea2(const Polyline& ring);

// CLEAN_SUB1's work: RingList made anew (TraceCount 0 at the end) with the accepted rings of the
// prepared network in the vertex buffer.
void TraceRings(VELMM1& m1);

// The acceptance checks of the ring in the trace buffer against the kept rings of RingList. An
// object indexes RingList's rings by their points when it is made and keeps the index as its own
// CNV_CLEANTBL and DEL_PCLEAN change RingList, so that a check looks only at the kept rings that
// the new ring touches, in RingList order. RingList must not change otherwise while it lives.
class RingChecks {
public:
    // `expected`: about how many points the rings to come hold (a size hint only).
    explicit RingChecks(VELMM1& rings, size_t expected = 0);

    // 0 accept the new ring, -1 refuse it: -1 when its first and last points differ, or when it
    // touches a kept ring all of whose points lie on it or inside it (the check ends there). A kept
    // ring that it touches and that holds all its points is deleted and the check goes on.
    int16_t CLEAN_CHK();
    // -1 when the new ring touches the copy in KeptX/KeptY (iy entries, its mark included), every
    // copy point is a point of the new ring or lies inside it, and a point of the copy's interior
    // lies inside the new ring (the copy is not beside it, sharing its edges), else 0.
    int16_t CLEAN_CHK2(int32_t iy);
    // -1 when copy point iy lies strictly inside the new ring (a vertical line through it), else 0.
    int16_t CLEAN_CHK21(int32_t iy);
    // CLEAN_CHK2 with the roles of the two rings exchanged, the interior point test included.
    int16_t CLEAN_CHK3(int32_t iy);
    // -1 when point iy of the new ring lies strictly inside the copy of CLIX entries, else 0; an
    // error inside it answers 0.
    int16_t CLEAN_CHK31(int32_t iy, int32_t CLIX);
    // Ring number KeptRingNo deleted from RingList, its mark with it.
    void DEL_PCLEAN();
    // The trace buffer appended to RingList as its next ring.
    void CNV_CLEANTBL();

private:
    void index(int32_t id, int32_t first, int32_t end);
    int32_t copyKept(int32_t ordinal);

    struct Link {
        int32_t id, next;
    };
    VELMM1& m1;
    std::vector<int32_t> ids_;     // the id of each ring of RingList, in RingList order (ascending)
    std::vector<int32_t> starts_;  // the first entry of each ring of RingList, by ordinal
    // For each point, the ids of the rings kept through it: a list through links_ from its head. A
    // deleted ring's id stays in the lists; ids_ tells it is gone.
    PointIndex heads_;
    std::vector<Link> links_;
    int32_t nextId_ = 0;
    std::vector<XY> trace_;  // the points of the new ring during CLEAN_CHK, sorted
    std::vector<XY> kept_;   // the points of the copy during CLEAN_CHK3, sorted
};

// CLEAN_CHK on RingList as it stands.
int16_t CLEAN_CHK(VELMM1& m1);

// The turn at P2 of the path P1, P2, P3: whole degrees clockwise, 0 to 359 (0 straight on, 90 a
// right angle to the right, 270 to the left), from the truncated bearings of the two legs.
double CLN(double p1x, double p1y, double p2x, double p2y, double p3x, double p3y);

// Trace buffer procedures: the ring reversed in place (its FeatureMark stays last); the trace
// buffer appended to RingList; the trace buffer zeroed through one entry past its count and its
// count set to 0.
void Sort_Clean(VELMM1& m1);
void CNV_CLEANTBL(VELMM1& m1);
void CLEAN_TBLCLS(VELMM1& m1);

}  // namespace geometry::cleaning
