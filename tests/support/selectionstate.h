#pragma once
// The one check of the selection state that the window tests make each time a procedure returns to
// the event loop (the outermost event delivered, no yield, track or modal loop under way). For the
// current theme of every view of every test context:
//   - the selection list and the record list follow the theme's flags (the active view's theme);
//   - the theme's selection layer is on the map, above the theme's layer and tagged with the flags,
//     exactly when the theme is on the map and has a flag set.
// A breach fails the running test, naming the event after which it was found.
class QObject;
class QString;

namespace vtest {

// Whether the state holds now; what is wrong goes to `why`.
bool selectionStateHolds(QString* why);
// Called by the test application after each outermost event.
void checkSelectionStateAfter(const QObject* receiver, int eventType);

}  // namespace vtest
