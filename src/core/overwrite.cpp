/*
 * Asks whether a save may write over an existing file, naming the file it would actually write on
 * disk, and reports the stop for any answer but Yes.
 */
#include "core/overwrite.h"

#include "core/appcontext.h"
#include "platform/vb/paths.h"

namespace core {

bool AskOverwrite(AppContext& cx, const QString& path, const QString& question, const QString& title,
                  const QString& stopped) {
    const QString onDisk = vb::displayPath(vb::writeTarget(path, cx.io));
    if (cx.dialogs->MsgBox(question + u'\n' + onDisk, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, title) ==
        ui::vbYes)
        return true;
    cx.dialogs->MsgBox(stopped, ui::vbOKOnly);
    return false;
}

}  // namespace core
