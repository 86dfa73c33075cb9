#include "editing/unsaved.h"

#include "core/appcontext.h"
#include "core/shprec.h"
#include "editing/workcopy.h"

namespace editing {

std::vector<EditedTheme> UnsavedEdits(AppContext& cx, int16_t v) {
    std::vector<EditedTheme> out;
    const int16_t first = v == 0 ? int16_t(1) : v, last = v == 0 ? int16_t(100) : v;
    for (int16_t view = first; view <= last && view >= 1 && view <= 100; ++view) {
        for (int slot = 0; slot < cx.m1.ThemeCount(view) && slot <= 120; ++slot) {
            const ThemeRecord& t = cx.m1.ThemeTable(slot, view);
            if (t.ThemeName.isEmpty() || t.EditState != 1 || t.WorkName.isEmpty()) continue;
            if (core::File_Chk(workBase(cx, t) + QStringLiteral(".shp"), cx.io) == 1) out.push_back({view, slot});
        }
    }
    return out;
}

}  // namespace editing
