#pragma once
// The shape edits that closing a view would throw away: nothing is saved unasked when the program
// ends or a view's window closes, but an edit is not lost unasked either.
#include <cstdint>
#include <vector>

struct AppContext;

namespace editing {

struct EditedTheme {
    int16_t view = 0;
    int slot = 0;
};

// The themes of view v (of every view when v is 0) under shape edit (EditState 1) whose working
// copy is there to be saved, by view and then from the top of the list. A theme created new on
// which nothing was drawn yet has no working copy, and nothing to lose.
std::vector<EditedTheme> UnsavedEdits(AppContext& cx, int16_t v);

}  // namespace editing
