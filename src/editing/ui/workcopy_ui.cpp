// The map window's edit procedures that work on files: the start of an edit by copying the current
// theme's files into its working copy, the export of the selection layer, and the field check.
#include "core/names.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/endedit.h"
#include "editing/ui/endedit_ui.h"
#include "editing/workcopy.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/dbf/table.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"

namespace {

// The selection layer saved as <base>.shp, .shx and .dbf, with the notice in the main window's
// status panel while it copies. A failure says so and leaves the notice and the pointer as they are.
void exportWithNotice(MAPF& w, const QString& base, const editing::Agreed& agreed) {
    AppContext& cx = w.cx;
    VELMM1& m1 = cx.m1;
    const int16_t v = cx.ActiveView();
    // CurTheme is 1-based, with 0 for no current theme; without an active view or theme nothing is
    // shown and nothing is written.
    if (v < 1 || m1.CurTheme(v) < 1) return;
    const ThemeRecord t = m1.ThemeTable(m1.CurTheme(v) - 1, v);
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QStringLiteral("シェープファイル作成中です"));
    w.setMousePointer(gis::PointerHourglass);
    // Lets the status text and the hourglass be drawn before the copy blocks the window.
    vb::doEvents();
    std::vector<editing::SettledSave> unfinished;
    try {
        const auto exported = editing::exportSelLayer(cx, t, base, agreed);
        // No result means the save did not run, so the notice and pointer are put back at once.
        if (!exported) {
            if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QString());
            w.setMousePointer(gis::PointerArrow);
            return;
        }
        unfinished = *exported;
    } catch (const vb::Error& e) {
        // The failure is ended under this procedure's name and then told as a failed write; no
        // code after this point runs.
        vb::endSilently(e, "CRT_SHP");
        editing::tellWriteFailed(cx, e.Description());
        return;
    }
    // The new .shp is followed only after the export has succeeded.
    mapview::ui::followFile(cx, base + QStringLiteral(".shp"));
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(4, QString());
    w.setMousePointer(gis::PointerArrow);
    vb::doEvents();
    // The saves that were not finished are reported last, after the notice is cleared and the
    // arrow is back.
    editing::tellSettled(cx, unfinished);
}

}  // namespace

void MAPF::HEN_START() {
    VELMM1& m1 = cx.m1;
    const int16_t v = cx.ActiveView();
    // The slot passed on is CurTheme - 1: a CurTheme of 3 is slot 2.
    if (v < 1 || m1.CurTheme(v) < 1) vb::raise(vb::err::SubscriptOutOfRange);
    // startByCopy does nothing when the theme is already in shape edit (EditState 1).
    editing::startByCopy(cx, v, m1.CurTheme(v) - 1);
}

void MAPF::CRT_SHP() {
    ui::CommonDialog dialog;
    const std::optional<editing::SaveTarget> chosen =
        editing::askSaveBase(cx, dialog, editing::kShpFilter, QStringLiteral(".shp"));
    // A dialog closed without a choice exports nothing.
    if (!chosen) return;
    exportWithNotice(*this, chosen->base, chosen->agreed);
}

void MAPF::CRT_SHP2(QString& fileName) {
    const QString base = editing::chosenBase(fileName, QStringLiteral(".shp"));
    // A path that is empty or ends in a slash names no file, so nothing is written and no message
    // is shown.
    if (base.isEmpty() || base.endsWith(u'/')) return;
    exportWithNotice(*this, base, editing::Agreed::of(cx.io, base));
}

void MAPF::ADDPOINT() {
    VELMM1& m1 = cx.m1;
    const int16_t v = cx.ActiveView();
    if (v < 1 || m1.CurTheme(v) < 1) {
        cx.dialogs->MsgBox(QStringLiteral("アクティブなテーマがありません"), ui::vbOKOnly);
        return;
    }
    const ThemeRecord& t = m1.ThemeTable(m1.CurTheme(v) - 1, v);
    try {
        const QString table = core::themeTable(cx.programFolder, t);
        // A path without '/' cannot be split into a folder and a file name; the error raised goes
        // to the catch below.
        if (!table.contains(u'/')) vb::raise(vb::err::BadFileNameOrNumber);
        Data1.setDatabaseName(dbf::folderOf(table));
        Data1.setRecordSource(dbf::fileNameOf(table));
        // The table is opened read-only because only its field names are read.
        Data1.setReadOnly(true);
        Data1.Refresh();
        bool found = false;
        if (dbf::RecordsetPtr rs = Data1.Recordset()) {
            const int n = rs->Fields().Count();
            // The loop stops at the first field named exactly "gainame"; a name that differs only
            // in case does not match.
            for (int i = 0; i < n && !found; ++i) found = rs->Fields(i).Name() == QLatin1String("gainame");
        }
        vb::doEvents();
        // A recordset that could not be had also leaves found false, so the missing-field message
        // is shown then as well.
        if (!found) cx.dialogs->MsgBox(QStringLiteral("アクティブなテーマにgainameフィールドが存在しません"), ui::vbOKOnly);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "ADDPOINT");
    }
    // Runs whether or not the check failed, so Data1 is unbound and writable again for its next
    // use.
    try {
        Data1.release();
        Data1.setDatabaseName(QString());
        Data1.setRecordSource(QString());
        Data1.setReadOnly(false);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "ADDPOINT");
    }
}
