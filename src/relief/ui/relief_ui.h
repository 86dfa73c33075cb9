#pragma once
// What the main window's relief and conversion commands share: the hourglass, the typed numbers of
// their input boxes, their file dialogs, and the Japanese text of a failure.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/error.h"

namespace reliefui {

// The hourglass on the main window while a command works; the arrow again however it ends.
class Hourglass {
public:
    explicit Hourglass(VELMF& main) : main_(main) { main_.setCursor(Qt::WaitCursor); }
    ~Hourglass() { main_.setCursor(Qt::ArrowCursor); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    VELMF& main_;
};

// A typed number; none for Cancel or a text that is no number.
std::optional<double> typedNumber(const QString& text);

// The height exaggeration ("高さ強調", title "３Ｄ", default "1"); none, without a word, for Cancel or
// a text that is no number.
std::optional<double> askExaggeration(AppContext& cx);

// The first-level grid-square code of a mesh relief ("MESH CODE INPUT"): four digits. Another
// answer is told and gives none; Cancel gives none without a word.
std::optional<int16_t> askMeshCode(AppContext& cx);

// A failure told in a message box.
void tell(AppContext& cx, const vb::Error& e);

// The file dialog set up for a command's next showing: its title, its filter (started on the second
// entry, the kind's own files) and no name. Whether Cancel raises is left to the caller.
void prepareDialog(ui::CommonDialog& dlg, const QString& title, const QString& filter);

}  // namespace reliefui
