#pragma once
// What the feature edits of both windows share: the rewrite of the current theme's working copy
// with its outcome, the switch of the theme onto its working copy, and the progress bar.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/appcontext.h"
#include "editing/vertexwalk.h"
#include "shpwrite/convert.h"
#include "shpwrite/ui/writesite.h"

namespace editing {

// Where a rewrite runs: the window (its name compares and converter), the view, its map and the
// window's own layer removal.
using EditSite = shpwrite::WriteSite;
using shpwrite::mainSite;
using shpwrite::mapSite;

// The slot of the view's current theme; raises SubscriptOutOfRange (9) when it has none.
int currentSlot(const VELMM1& m1, int16_t v);
ThemeRecord& currentTheme(VELMM1& m1, int16_t v);

// The whole rewrite of the current theme's working copy from the vertex buffer (with leaveOut the
// rows of the features in DelList dropped; PasteRecCount blank rows added) with the kind of the
// theme, and its layer put back at its place on the site's map (shpwrite::rewriteWorkingCopy).
// True when the new files are in place; a failure is told (tellWriteFailed), ends under the trap of
// `writer` (noted in LastErrorText when that writer notes its failures, shpwrite::notesFailure) and
// leaves the old working copy and layer as they were.
bool rewriteWorkingCopy(const EditSite& site, const char* writer, bool leaveOut = true);

// The shapefile an edit reads: the working copy under edit (also for a new theme whose own file is
// not saved yet), else the theme's own file.
QString walkSource(const AppContext& cx, const ThemeRecord& theme);

// Empties DelList when it goes, however the edit that used it ends: numbers left behind would drop
// the rows of other features at the next rewrite of any theme.
struct DelListEmptied {
    VELMM1& m1;
    ~DelListEmptied();
};

// Whether the walk read the files whose records the selection of view v's current theme numbers
// (core::selFlagsNumber of walk.version): the numbers the edit acts on (DelList, the points moved)
// came from that selection and name those records in that version only. When another program
// wrote the files since the selection was found, however late (after the check before the command,
// while the command let events run, or while the walk read them), nothing is to be written: the
// buffer the walk filled is emptied, and the selection dropped and the user told as before any
// command (mapview::ui::followDisk, which every view of the files follows).
bool walkedSelection(AppContext& cx, int16_t v, const WalkOutcome& walk);

// The theme onto its working copy after a successful rewrite: with EditState 0 the switch of
// switchToWorkCopy (workcopy.h), `from` the version of its own files taken before the edit read
// them (editBaseOf of its FilePath); then EditState := 1.
void switchToWorkingCopy(AppContext& cx, ThemeRecord& theme, const EditBase& from);

// The main window's progress bar over a walk: shown while it runs, full and hidden at the end,
// whatever way the walk ends.
class ProgressBar {
public:
    explicit ProgressBar(AppContext& cx);
    ~ProgressBar();
    Progress step();

private:
    AppContext& cx_;
};

// A refusal of an edit told to the user.
void tellRefusal(AppContext& cx, const QString& text);

}  // namespace editing
