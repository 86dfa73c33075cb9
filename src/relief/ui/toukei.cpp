// Toukei_Grid: a grid-square statistics table chosen in the open dialog gets its squares as the
// polygon shapefile of its own name, so that the table becomes that shapefile's attribute table.
#include "core/appcontext.h"
#include "core/ui/velmf.h"
#include "mapview/ui/filefollow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "relief/gridstats.h"
#include "relief/ui/relief_ui.h"

void VELMF::Toukei_Grid() {
    reliefui::Hourglass busy(*this);
    ui::CommonDialog& dlg = CmDlog1;
    reliefui::prepareDialog(dlg, QStringLiteral("データベースの読込"),
                            QStringLiteral("All files(*.*)|*.*|DBF files (*.DBF)|*.DBF"));
    dlg.CancelError = true;
    try {
        cx.dialogs->ShowOpen(dlg);
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::CommonDialogCancel) return;
        throw;
    }
    const QString dbf = dlg.FileName;
    try {
        mapview::ui::followFile(cx, relief::gridSquares(cx, dbf, false).shpPath);
    } catch (const vb::Error& e) {
        if (e.Number() != vb::err::FileAlreadyExists) {
            reliefui::tell(cx, e);
            return;
        }
        // The table's name already names a shapefile: its shapes go only when the user says so.
        const int answer = cx.dialogs->MsgBox(
            e.Description() + QStringLiteral("\n置き換えてもよろしいですか？"), ui::vbYesNo | ui::vbQuestion);
        if (answer != ui::vbYes) return;
        try {
            mapview::ui::followFile(cx, relief::gridSquares(cx, dbf, true).shpPath);
        } catch (const vb::Error& again) {
            reliefui::tell(cx, again);
        }
    }
}
