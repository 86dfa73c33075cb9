#pragma once
// Polygon building from the line work in the vertex buffer, the headless steps of the drivers
// (the map window's CLEAN_SEC, CLEAN_SEC2, CLEAN_SECREN and CLEAN2 around them).
#include <cstdint>
#include <functional>

struct VELMM1;

namespace geometry::cleaning {

// CLEAN_SUB2's buffer step: RingList's rings become the buffer's polygon features (each ring one
// feature of one ring), VertexCount their entries without the last FeatureMark, and the entries up to the old count that the rings do not cover zeroed. False, with
// the buffer zeroed through the old count and VertexCount kept, when RingList holds no ring. Raises
// "Subscript out of range" before changing anything when the rings do not fit into the buffer.
bool RingsToBuffer(VELMM1& m1);

// CLEAN_SUB22's buffer step: entries 0 .. VertexCount zeroed; VertexCount and RingList stay.
void ClearBuffer(VELMM1& m1);

// The preparation of the line work that every driver runs before its ring tracing (TraceRings):
// pending events let run, duplicate removal (`dblCheck`: the map window's DBL_CHECK, which traps its
// own failures), pending events let run again, then noding, rebuild and dangle removal (network.h).
// Returns Kou_hasei; a network that cannot be prepared raises as PrepareNetwork does.
int16_t PrepareBuild(VELMM1& m1, const std::function<void()>& dblCheck);

}  // namespace geometry::cleaning
