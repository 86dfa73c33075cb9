#pragma once
// The edits that closing would throw away: nothing is saved unasked when the program ends, a project
// is cleared or opened, a view's window closes or a theme leaves its view, but an edit is not lost
// unasked either.
#include <cstdint>
#include <vector>

struct AppContext;

namespace editing {

struct EditedTheme {
    int16_t view = 0;
    int slot = 0;
};

// The themes of view v (of every view when v is 0; only slot `slot` of it when that is not -1)
// under edit whose changes would be lost, by view and then from the top of the list: a shape edit
// (EditState 1) whose working copy is there to be saved (a theme created new on which nothing was
// drawn yet has none, and nothing to lose), and a table edit (EditState 2), whose rows live in the
// attribute window's copy or the working table until they are written back.
std::vector<EditedTheme> UnsavedEdits(AppContext& cx, int16_t v, int slot = -1);

}  // namespace editing
