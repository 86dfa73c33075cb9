#pragma once
// The delete list (DelList with DelCount): the record numbers of the features that the next whole
// rewrite of the working copy leaves out, together with their table rows.
#include <cstdint>
#include <vector>

struct VELMM1;

namespace editing {

// How many record numbers DelList holds.
int32_t delListCapacity(const VELMM1& m1);

// DELTBL_CNV: DelList := SelList(0 .. SelCount - 1), DelCount := SelCount. More than DelList holds is
// refused before anything is listed: false, with DelList empty and DelCount 0.
bool fillDelList(VELMM1& m1);

// The map window's copy: SelList appended behind the entries already listed. False, with nothing
// appended, when they do not all fit.
bool appendDelList(VELMM1& m1);

// DelList(0 .. DelCount - 1), the numbers a rewrite leaves out.
std::vector<int32_t> listed(const VELMM1& m1);

// Every entry 0 and DelCount 0: no later rewrite leaves a record out.
void clearDelList(VELMM1& m1);

}  // namespace editing
