#pragma once
// What the save-as commands of the main window, the map window and the attribute window share: the
// save dialog and the question before files that are there get replaced.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/themehold.h"
#include "editing/endedit.h"
#include "editing/save/agreed.h"

#include "platform/dialogs/dialogs.h"

struct AppContext;
struct ThemeRecord;
class VELMF;

namespace editing {

// Shows the save dialog (the filter with "All files" first and the given kind's files, which it
// starts on; Cancel stops quietly) and returns the base of the chosen name: the name less the
// extension `ext` when it ends so, else the whole name. When any of the base's .shp, .shx and .dbf
// is there the user is asked first; any answer but Yes says that the save was stopped. Nothing when
// there is nothing to save to, or when the dialog refused a name in SPTEMP (ui::Dialogs::refusesTarget).
// With the base, what the user agreed to write over: its files as they were when asked.
struct SaveTarget {
    QString base;
    Agreed agreed;
};
std::optional<SaveTarget> askSaveBase(AppContext& cx, ui::CommonDialog& dialog, const QString& filter,
                                      const QString& ext);

// The same question about a base given without dialog; true on Yes (or when none of the three is
// there).
bool confirmReplace(AppContext& cx, const QString& base);

// The shape-edit toolbar turned off (the theme toolbar's switch, button 6, when it is on): its buttons
// go, the switch is let up, and a point move waiting for its target ends with it. It needs no theme:
// the theme it was turned on for may be gone. A toolbar that is not on stays so.
void editToolbarOff(VELMF& w);

// The tools of a shape edit end with the edit: the shape-edit toolbar goes (editToolbarOff) and the
// vertex buffer, which held the theme's features, is emptied. Every end of an edit runs this: the
// theme menu's end and save as, a save before something closes, and an edit that goes unsaved with
// its theme or its view (the theme deleted, the view's window closed, a new or an opened project).
void endEditTools(VELMF& w);

// How every end of a shape edit shows the theme: hidden (its layer and selection layer off the
// view's map), `change` run (the files saved, the record pointed at its file again), and shown
// again from the file its record then names, whether it was shown before or not; the map keeps its
// extent. Returns what `change` returned.
bool reshowTheme(VELMF& w, const std::function<bool()>& change);

// The end of a shape edit by saving it over the theme's own files (HENEND): the theme menu's Yes, a
// theme created new ending its edit, and the Yes to the question before an edit would be closed. Out
// of edit first, so that the layer shown again is read from the saved file; the shape-edit toolbar
// goes and the vertex buffer is emptied. A save that fails has been told, and the edit goes on.
bool endBySaving(VELMF& w, ThemeRecord& t);

// The held theme made the active view's current theme again, as the saves of an edit need it (they
// save the active view's current theme): its view's tab selected and its slot current, after pending
// events (a tab or tree click queued meanwhile) may have picked another. False when the theme is
// gone.
bool makeCurrent(VELMF& w, const core::ThemeHold& theme);

// An edit that goes on after a save that did not happen: back under edit, and the theme menu's end
// items enabled again (the save looked the view up while the theme was out of edit).
void editGoesOn(VELMF& w, ThemeRecord& t);

inline const QString kShpFilter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
inline const QString kDbfFilter = QStringLiteral("All files(*.*)|*.*|DBF files (*.DBF)|*.DBF");
inline const QString kWriteFailed = QStringLiteral("ファイルの書き込みに失敗しました");
// What a failed write tells the user: kWriteFailed and, on the next line, the cause (the text of
// the error raised, which names it in Japanese: read-only, no permission, disk full, ...).
inline QString writeFailedText(const QString& cause) { return kWriteFailed + u'\n' + cause; }
// Tells the user that a write failed, and why (writeFailedText), in an OK-only message box: a write
// of a theme's files (its working copy, the save at the end of its edit, an export) that fails says
// so through here.
void tellWriteFailed(AppContext& cx, const QString& cause);
// The cause of a write that ended in its own silent trap, from the note the trap left
// ("(POLY_DrawALL)" and the error's message, vb::endSilently): that message. Without a note the
// write raised nothing but did not give what it should: the general cause.
QString notedCause(const QString& note);

}  // namespace editing
