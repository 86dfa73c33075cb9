// End of editing and save as: the working copy saved back over the theme's own files (HENEND) or
// under a chosen name (HENEND2, and the attribute window's HENEND2), the selection layer saved under
// a chosen name (CRT_SHP). The three files always change as one step (editing/endedit.h). A save of
// an edit onto the theme's own files asks first when another program wrote them since the edit
// began (editing/save/ask.h).
#include "editing/ui/endedit_ui.h"

#include "attributes/ui/subf3.h"
#include "core/names.h"
#include "core/overwrite.h"
#include "core/selfiles.h"
#include "core/shprec.h"
#include "core/ui/velmf.h"
#include "editing/companions.h"
#include "editing/editbase.h"
#include "editing/endedit.h"
#include "editing/linkedsets.h"
#include "editing/save/ask.h"
#include "editing/workcopy.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "themes/themetable.h"
#include "themes/ui/themeui.h"

namespace editing {

bool confirmReplace(AppContext& cx, const QString& base) {
    for (const char* ext : {".shp", ".shx", ".dbf"})
        if (const QString there = base + QLatin1String(ext); core::File_Chk(there, cx.io) == 1)
            return core::AskOverwrite(cx, there, QStringLiteral("指定のSHPファイルが既に存在します、上書きしますか？"),
                                      QStringLiteral("SHPファイル上書き確認"),
                                      QStringLiteral("SHPファイルの保存は中止されました"));
    return true;
}

void editToolbarOff(VELMF& w) {
    ui::CommandButton& toggle = (*w.CMBTN1)(6);
    if (toggle.Tag().compare(QStringLiteral("ON"), Qt::CaseInsensitive) != 0) return;
    toggle.setValue(1);
    w.CMDBTN_SEL(0);
    // The toolbar builder loads the row's buttons anew: the state goes on button 6 as it is now.
    (*w.CMBTN1)(6).setValue(1);
    (*w.CMBTN1)(6).setTag(QStringLiteral("OFF"));
    w.PointPick_End();
}

void endEditTools(VELMF& w) {
    editToolbarOff(w);
    core::Buf_Clear(w.cx.m1);
}

bool reshowTheme(VELMF& w, const std::function<bool()>& change) {
    VELMM1& m1 = w.cx.m1;
    const int16_t v = w.ActiveView();
    if (v < 1 || m1.CurTheme(v) < 1) return change();
    MAPF* window = m1.ViewWindows(v - 1);
    // Hidden, changed and shown again: the map is drawn once, as it ends, where the user left it.
    const gis::MapControl::DrawsHeld oneDraw(window ? window->Map1 : nullptr);
    // A theme whose layer is on the map is shown (themes::ui::markShown): hiding it takes the layer.
    w.ThemePop_Shown(1);
    const bool done = change();
    if (const ThemeRecord* t = themes::ui::currentTheme(w, v); t && t->Shown == 0) {
        w.LayDraw();
        w.LayLstDraw();
    }
    return done;
}

bool endBySaving(VELMF& w, ThemeRecord& t) {
    t.EditState = 0;
    if (!w.HENEND()) {
        editGoesOn(w, t);
        return false;
    }
    endEditTools(w);
    return true;
}

void editGoesOn(VELMF& w, ThemeRecord& t) {
    t.EditState = 1;
    w.View_No(w.ActiveViewName());
}

void tellWriteFailed(AppContext& cx, const QString& cause) {
    cx.dialogs->MsgBox(writeFailedText(cause), ui::vbOKOnly);
}

QString notedCause(const QString& note) {
    const QString cause = note.section(u')', 1);
    return cause.isEmpty() ? vb::osCauseText(0) : cause;
}

std::optional<SaveTarget> askSaveBase(AppContext& cx, ui::CommonDialog& dialog, const QString& filter,
                                      const QString& ext) {
    try {
        dialog.Filter = filter;
        dialog.FilterIndex = 2;
        dialog.CancelError = true;
        dialog.FileName.clear();
        if (!cx.dialogs->ShowSave(dialog)) return std::nullopt;
    } catch (const vb::Error&) {
        return std::nullopt;  // Cancel: nothing to save, nothing said
    }
    const QString base = chosenBase(dialog.FileName, ext);
    if (base.isEmpty() || base.endsWith(u'/')) return std::nullopt;
    Agreed agreed = Agreed::of(cx.io, base);
    if (!confirmReplace(cx, base)) return std::nullopt;
    return SaveTarget{base, std::move(agreed)};
}

}  // namespace editing

namespace {

// A save the user declined once asked again (files written since): nothing was written, and the
// edit goes on, on the working copy, as after a save that failed, without a word.
bool declined(VELMF& w, ThemeRecord& t) {
    w.setCursor(Qt::ArrowCursor);
    t.EditState = 1;
    return false;
}

// A save at the end of an edit that failed: told, and the edit goes on, on the working copy; the
// theme is shown again as a theme under edit (its layer from the working copy, its node in the tree
// marked so).
bool saveFailed(VELMF& w, ThemeRecord& t, const vb::Error& e, const char* where) {
    vb::endSilently(e, where);
    declined(w, t);
    editing::tellWriteFailed(w.cx, e.Description());
    return false;
}

// The base of a theme's own shapefile: its path less ".shp". A path that names no shapefile is no
// place to save to.
QString ownBase(const QString& shpPath) {
    const QString base = editing::chosenBase(shpPath, QStringLiteral(".shp"));
    if (base == shpPath || base.isEmpty()) vb::raise(vb::err::BadFileNameOrNumber);
    return base;
}

}  // namespace

bool VELMF::HENEND() {
    VELMM1& m1 = cx.m1;
    const int16_t v = ActiveView();
    if (v < 1 || m1.CurTheme(v) < 1) return false;
    const int slot = m1.CurTheme(v) - 1;
    // A theme created new (no OrgPath) goes to the path chosen for it, and has no coordinate system
    // to keep; one of its own keeps its .prj. OrgPath names the file only once the file is there: a
    // save that fails leaves the theme created new, to be saved there again.
    const ThemeRecord& edited = m1.ThemeTable(slot, v);
    const bool created = edited.OrgPath.isEmpty();
    const QString own = created ? edited.FilePath : edited.OrgPath;
    const std::optional<editing::Agreed> agreed =
        editing::mayWriteOver(cx, edited, editing::chosenBase(own, QStringLiteral(".shp")));
    if (!agreed) return false;
    std::vector<editing::SettledSave> unfinished;
    const bool saved = editing::reshowTheme(*this, [&] {
        ThemeRecord& t = m1.ThemeTable(slot, v);
        try {
            const QString target = ownBase(own);
            const QString work = editing::workCopyToSave(cx, t);
            const editing::Companions companions =
                editing::companionsFor(cx.io, work, created ? QString() : target, target);
            if (!editing::saveAsAgreed(cx, *agreed, [&](const editing::Agreed& a) {
                    unfinished = editing::replaceFiles(
                        cx.io, cx.folder.journal(), editing::withCompanions(editing::shapefileTriple(work, target), companions),
                        editing::themeFolders(m1), a, cx.saveWait);
                }))
                return declined(*this, t);
            editing::afterReplace(cx.io, companions);
        } catch (const vb::Error& e) {
            // The theme's own files are as they were.
            return saveFailed(*this, t, e, "HENEND");
        }
        t.OrgPath = own;
        m1.DelCount = 0;
        m1.DelList.fill(0);
        themes::backOnOwnFile(m1, v, slot);
        // Every other theme of the file, in any view, reads it anew; this one is shown again below.
        mapview::ui::followFile(cx, t.FilePath, &t);
        return true;
    });
    editing::tellSettled(cx, unfinished);
    return saved;
}

bool VELMF::HENEND2() {
    VELMM1& m1 = cx.m1;
    const int16_t v = ActiveView();
    if (v < 1 || m1.CurTheme(v) < 1) return false;
    const int slot = m1.CurTheme(v) - 1;
    const std::optional<editing::SaveTarget> chosen =
        editing::askSaveBase(cx, CmDlog1, editing::kShpFilter, QStringLiteral(".shp"));
    if (!chosen) return false;
    const QString& base = chosen->base;
    const std::optional<editing::Agreed> agreed = editing::mayWriteOver(cx, m1.ThemeTable(slot, v), base, chosen->agreed);
    if (!agreed) return false;
    std::vector<editing::SettledSave> unfinished;
    const bool saved = editing::reshowTheme(*this, [&] {
        ThemeRecord& t = m1.ThemeTable(slot, v);
        try {
            // The new name takes the working table's code page and the coordinate system of the
            // shapefile the edit started from (none for a theme created new).
            const QString work = editing::workCopyToSave(cx, t);
            const editing::Companions companions = editing::companionsFor(
                cx.io, work, t.OrgPath.isEmpty() ? QString() : core::File_Base(t.OrgPath), base);
            if (!editing::saveAsAgreed(cx, *agreed, [&](const editing::Agreed& a) {
                    unfinished = editing::replaceFiles(
                        cx.io, cx.folder.journal(), editing::withCompanions(editing::shapefileTriple(work, base), companions),
                        editing::themeFolders(m1), a, cx.saveWait);
                }))
                return declined(*this, t);
            editing::afterReplace(cx.io, companions);
        } catch (const vb::Error& e) {
            // Nothing reached the chosen name.
            return saveFailed(*this, t, e, "HENEND2");
        }
        const QString n = base + QStringLiteral(".shp");
        t.OrgPath = n;
        t.WorkName = core::File_Name(n);
        themes::backOnOwnFile(m1, v, slot);
        // On a file of its own again: noted, and its working copy named for its next edit.
        core::ThemeListed(m1, cx.io, cx.programFolder, v, slot);
        mapview::ui::followFile(cx, n, &t);
        ThemePChg(t.ThemeName);
        return true;
    });
    editing::tellSettled(cx, unfinished);
    return saved;
}

void VELMF::CRT_SHP() {
    VELMM1& m1 = cx.m1;
    const int16_t v = ActiveView();
    if (v < 1 || m1.CurTheme(v) < 1) return;
    const ThemeRecord t = m1.ThemeTable(m1.CurTheme(v) - 1, v);
    const std::optional<editing::SaveTarget> chosen =
        editing::askSaveBase(cx, CmDlog1, editing::kShpFilter, QStringLiteral(".shp"));
    if (!chosen) return;
    const QString& base = chosen->base;
    setCursor(Qt::WaitCursor);
    vb::doEvents();
    std::vector<editing::SettledSave> unfinished;
    try {
        const auto exported = editing::exportSelLayer(cx, t, base, chosen->agreed);
        if (!exported) {
            setCursor(Qt::ArrowCursor);
            return;
        }
        unfinished = *exported;
    } catch (const vb::Error& e) {
        vb::endSilently(e, "CRT_SHP");
        setCursor(Qt::ArrowCursor);
        editing::tellWriteFailed(cx, e.Description());
        return;
    }
    mapview::ui::followFile(cx, base + QStringLiteral(".shp"));
    setCursor(Qt::ArrowCursor);
    vb::doEvents();
    editing::tellSettled(cx, unfinished);
}

// The attribute window's save as: during a table edit the theme's own shapefile and index with the
// working table, during a shape edit the working copy's three files.
void SUBF3::HENEND2() {
    ThemeRecord* t = ownTheme();
    if (!t) return;
    ui::CommonDialog dialog;
    const std::optional<editing::SaveTarget> chosen =
        editing::askSaveBase(cx, dialog, editing::kDbfFilter, QStringLiteral(".dbf"));
    if (!chosen) return;
    const QString& base = chosen->base;
    const std::optional<editing::Agreed> agreed = editing::mayWriteOver(cx, *t, base, chosen->agreed);
    if (!agreed) return;
    const QString work = editing::workBase(cx, *t);
    const QString shapes = t->EditState == 2 ? core::File_Base(t->FilePath) : work;
    try {
        // The working table goes out with its own code page and memo file (a copy carries both);
        // the coordinate system is that of the shapefile the shapes come from.
        const QString own = t->EditState == 2 ? core::File_Base(t->FilePath)
                            : t->OrgPath.isEmpty() ? QString()
                                                   : core::File_Base(t->OrgPath);
        const editing::Companions companions = editing::companionsFor(cx.io, work, own, base);
        const std::vector<editing::ReplaceFile> files{
            {shapes + QStringLiteral(".shp"), base + QStringLiteral(".shp")},
            {shapes + QStringLiteral(".shx"), base + QStringLiteral(".shx")},
            {work + QStringLiteral(".dbf"), base + QStringLiteral(".dbf")}};
        std::vector<editing::SettledSave> unfinished;
        if (!editing::saveAsAgreed(cx, *agreed, [&](const editing::Agreed& a) {
                // The table of a table edit goes out with the theme's shapes as they are now.
                if (t->EditState == 2) editing::requireTableFitsShapes(cx.io, work + QStringLiteral(".dbf"), shapes);
                unfinished = editing::replaceFiles(cx.io, cx.folder.journal(), editing::withCompanions(files, companions),
                                                   editing::themeFolders(cx.m1), a, cx.saveWait);
            }))
            return;
        editing::afterReplace(cx.io, companions);
        // Onto the theme's own files, the edit goes on from them as written.
        editing::wroteOver(cx.io, *t, base);
        mapview::ui::followFile(cx, base + QStringLiteral(".shp"));
        editing::tellSettled(cx, unfinished);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "HENEND2");
        editing::tellWriteFailed(cx, e.Description());
    }
}
