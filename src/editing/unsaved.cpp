/*
 * Collects the themes whose unsaved edits closing would lose, view by view and slot by slot,
 * keeping table edits and those shape edits whose working copy's .shp is present.
 */
#include "editing/unsaved.h"

#include "core/appcontext.h"
#include "core/selfiles.h"
#include "core/shprec.h"
#include "editing/workcopy.h"

namespace editing {

std::vector<EditedTheme> UnsavedEdits(AppContext& cx, int16_t v, int slot) {
    std::vector<EditedTheme> out;
    // A v of 0 spans views 1 to 100; any other v spans itself alone, so a v outside 1 to 100
    // yields an empty list.
    const int16_t first = v == 0 ? int16_t(1) : v, last = v == 0 ? int16_t(100) : v;
    for (int16_t view = first; view <= last && view >= 1 && view <= 100; ++view) {
        for (int s = 0; s < cx.m1.ThemeCount(view) && s <= 120; ++s) {
            if (slot >= 0 && s != slot) continue;
            const ThemeRecord& t = cx.m1.ThemeTable(s, view);
            if (t.ThemeName.isEmpty()) continue;
            // File_Chk must return exactly 1 for the working copy's .shp, so a shape edit without
            // that file is passed over.
            const bool shapes = t.EditState == 1 && !core::WorkCopyName(t).isEmpty() &&
                                core::File_Chk(workBase(cx, t) + QStringLiteral(".shp"), cx.io) == 1;
            if (shapes || t.EditState == 2) out.push_back({view, s});
        }
    }
    return out;
}

}  // namespace editing
