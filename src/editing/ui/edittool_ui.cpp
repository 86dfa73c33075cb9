// The edit toolbar CMBTN3: one click handler for the point, line and polygon toolbars. The add
// commands load every feature of the current theme, rewrite its working copy from them, put the
// theme onto the working copy and leave the view digitising; the point toolbar also moves the one
// selected point and deletes the selected features.
#include <QApplication>

#include "core/names.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/editbase.h"
#include "editing/edittool.h"
#include "editing/newtheme.h"
#include "editing/ui/endedit_ui.h"
#include "editing/workcopy.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "selection/sellayer.h"

using editing::EditCommand;

namespace {

// A theme whose features could not all be read is not put under edit: its working copy would lose
// them, and ending the edit would write that over the theme's own files.
const QString kLoadRefused = QStringLiteral("テーマの図形を全て読み込めませんでした、編集は出来ません");

// The hourglass on the main window and on the map window's frame while an add command loads and
// rewrites; the arrow again however it ends.
class BusyCursors {
public:
    BusyCursors(VELMF& main, MAPF* map) : main_(main), map_(map) {
        main_.setCursor(Qt::WaitCursor);
        if (map_) map_->setMousePointer(gis::PointerHourglass);
    }
    ~BusyCursors() {
        main_.setCursor(Qt::ArrowCursor);
        if (map_) map_->setMousePointer(gis::PointerArrow);
    }

private:
    VELMF& main_;
    MAPF* map_;
};

// The rows the "JYO" rebuild takes as the theme's records: its table's row count; 0 for a table
// without rows or one that cannot be read (then only a shapefile without records passes).
int32_t tableRows(vb::Io& io, const QString& shpPath) {
    try {
        return selection::TableRecordCount(io, shpPath);
    } catch (const vb::Error&) {
        return 0;
    }
}

// A FeatureMark after the buffer's last feature, so that the next line or polygon drawn starts a
// feature of its own.
void closeLastFeature(VELMM1& m1) {
    if (!editing::needsClosingMark(m1)) return;
    core::Buf_Put(m1, FeatureMarkX, 0);
}

// The buffer's last entry is a vertex, not a FeatureMark or PartMark.
bool endsOnVertex(const VELMM1& m1) {
    if (m1.VertexCount <= 0) return false;
    const int32_t last = m1.VertexCount - 1;
    return m1.VertexY(last) != 0 || (m1.VertexX(last) != FeatureMarkX && m1.VertexX(last) != PartMarkX);
}

}  // namespace

void VELMF::EditTool_Click(int16_t Index) {
    VELMM1& m1 = cx.m1;
    try {
        m1.MemoTheme = 0;
        const int16_t v = ActiveView();
        if (v < 1 || m1.CurTheme(v) < 1) vb::raise(vb::err::SubscriptOutOfRange);
        const int slot = m1.CurTheme(v) - 1;
        // Known by its own file, under edit too: every point added to it asks for its memo.
        if (editing::isMemoTheme(cx, m1.ThemeTable(slot, v))) m1.MemoTheme = 1;
        m1.MapToolMode(v) = 0;
        // An index that a hidden menu forwards, with no button of its own, starts nothing. The
        // buttons' looks follow the view's edit mode once the click is over (Toolbars_Follow).
        if (!CMBTN3->exists(Index)) return;
        if (!core::Edit_Other_Chk(m1, v)) {
            cx.dialogs->MsgBox(QStringLiteral("編集中のテーマがあります、編集終了後に図形処理を行ってください"),
                               ui::vbOKOnly | ui::vbInformation);
            return;
        }
        if (editing::refusesShapeEdit(cx, m1.ThemeTable(slot, v))) return;
        // A selection of records of a file changed on disk since the map read it is dropped and
        // told: the command has none to act on.
        if (mapview::ui::followDisk(cx, v, slot)) return;
        // The command is the toolbar's (built for the theme that was current when it was turned
        // on), whatever the kind of the theme current now: the delete works on every kind; an add
        // command for another kind of theme is refused here, a move in POINT_PNT.
        const EditCommand command = editing::editCommand((*CMBTN3)(0).Tag(), Index);
        if (editing::editModeOf(command) != 0) {
            const QString refusal = editing::kindRefusal(command, m1.ThemeTable(slot, v).ShapeKind);
            if (!refusal.isEmpty()) {
                cx.dialogs->MsgBox(refusal, ui::vbOKOnly);
                return;
            }
        }
        MAPF* w = m1.ViewWindows(v - 1);

        switch (command) {
        case EditCommand::None: return;

        case EditCommand::MovePoint:
        case EditCommand::DeleteFeatures: {
            if (!core::Theme_Dup_Chk(m1, v, cx.io)) {
                cx.dialogs->MsgBox(QStringLiteral("同一のテーマが使用中です、編集は出来ません"), ui::vbOKOnly);
                return;
            }
            // The command takes the records the map highlights, and no others.
            if (!Selection_OnScreen(true)) return;
            if (command == EditCommand::MovePoint) {
                if (m1.SelCount != 1) {
                    cx.dialogs->MsgBox(QStringLiteral("選択状態のポイントは１点のみにして下さい"), ui::vbOKOnly);
                    return;
                }
                m1.DelList.fill(0);
                // A move whose points could not be read waits for no target.
                if (!POINT_PNT()) return;
                if (!w) vb::raise(vb::err::ObjectRequired);
                PickView = v;
                PickTheme = m1.ThemeTable(slot, v).ThemeName;
                w->Text1.setText(QStringLiteral("XY"));
                return;
            }
            // A move that waits for its target ends here: the delete renumbers the points, and the
            // next press on the map would move whatever point then bears the number of the one
            // selected for the move.
            PointPick_End();
            // The arrow and an empty status line again however the delete ends: a refused one
            // (too many features for the delete list) leaves by its error.
            struct Busy {
                VELMF& f;
                MAPF* map;
                ~Busy() {
                    if (map) map->setMousePointer(gis::PointerArrow);
                    f.setStatusPanel(4, QString());
                }
            } busy{*this, w};
            if (w) w->setMousePointer(gis::PointerHourglass);
            vb::doEvents();
            setStatusPanel(4, QStringLiteral("ただいま図形削除中です、しばらくお待ち下さい!!"));
            vb::doEvents();
            CopySub2();
            DELTBL_CNV();
            if (m1.ThemeTable(slot, v).ShapeKind != 0) ZUKEI_DEL();
            else POINT_DEL();
            // In edit only once the deleter has put the theme onto its rewritten working copy: a
            // delete that failed before that leaves the theme on its own files, out of edit.
            ThemeRecord& t = m1.ThemeTable(slot, v);
            const QString work = editing::workBase(cx, t) + QStringLiteral(".shp");
            if (t.EditState == 0 && vb::sameFile(t.FilePath, work, cx.io)) t.EditState = 1;
            m1.IdenIds(0) = 0;
            return;
        }

        default: break;
        }

        // The add commands.
        const bool points = command == EditCommand::AddPoints;
        if (!w) vb::raise(vb::err::ObjectRequired);
        {
            // The load and the rewrite each change the map: it is drawn once, as the start leaves it.
            const gis::MapControl::DrawsHeld oneDraw(w->Map1);
            BusyCursors busy(*this, w);
            if (command == EditCommand::AddPolygons) m1.RingStartSet = 0;
            // The rewrite runs before the switch: with EditState still 0 it takes the theme's own
            // table, with EditState 1 it keeps the working copy's. Its trap notes why it failed.
            // An empty buffer under edit gets no rewrite: a new theme has no working copy before its
            // first shape, and an empty working copy holds nothing to write again. A theme of its own
            // file without features is rewritten all the same, so that it goes onto a working copy
            // that holds its table.
            bool rewritten = false;
            // The theme's own files as the load finds them: a write by another program during the
            // load and the rewrite is no part of the edit's start.
            const EditBase from = editing::editBaseOf(cx.io, m1.ThemeTable(slot, v).FilePath);
            const bool loaded = loadWholeTheme(*w, slot, [&] {
                m1.LastErrorText.clear();
                rewritten = m1.VertexCount != 0 || m1.ThemeTable(slot, v).EditState == 0;
                if (!rewritten) return;
                if (points) Point_DrawALL();
                else if (command == EditCommand::AddLines) Line_DrawALL();
                else Poly_DrawALL();
            });
            if (!loaded) return;

            // The input starts only when the rewrite has just put in place a working copy that holds
            // what was loaded, and only then does a theme out of edit go onto it. A rewrite that
            // failed leaves the files there were (those of an edit ended without saving, perhaps, with
            // as many features; under edit, the working copy as the last write left it): it is told,
            // a theme out of edit stays on its own files, and no input goes on in the view.
            ThemeRecord& t = m1.ThemeTable(slot, v);
            const int64_t features = editing::bufferFeatures(m1, points);
            if (rewritten && !editing::workCopyWritten(cx.io, editing::workBase(cx, t), features, m1.WorkCopyKnown)) {
                m1.MapEditMode(v) = 0;
                editing::tellWriteFailed(cx, editing::notedCause(m1.LastErrorText));
                return;
            }
            editing::switchToWorkCopy(cx, t, from);
        }
        m1.MapEditMode(v) = editing::editModeOf(command);
        m1.MapToolMode(v) = 0;
        if (points) m1.AppendRows(v) = 0;
        else closeLastFeature(m1);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "EditTool_Click");
    }
}

bool VELMF::loadWholeTheme(MAPF& w, int slot, const std::function<void()>& loaded) {
    VELMM1& m1 = cx.m1;
    // The theme's features are in its own file, or under edit in its working copy: a theme created
    // new has no file of its own until its edit ends. A theme with features is loaded whole or not at
    // all: the buffer is emptied before the rebuild, and afterwards must hold every record.
    const ThemeRecord& before = m1.ThemeTable(slot, w.ViewNo);
    const QString source = core::themeShapefile(cx.programFolder, before);
    if (core::File_Chk(source, cx.io) != 1) {
        // A theme out of edit whose own file is gone has nothing to load.
        if (before.EditState == 0) {
            cx.dialogs->MsgBox(kLoadRefused, ui::vbOKOnly | ui::vbExclamation);
            return false;
        }
        // A theme created new before its first shape has no features: whatever the buffer holds
        // (another theme's selection) must not become its own.
        core::Buf_Clear(m1);
        if (loaded) loaded();
        return true;
    }
    const int32_t rows = tableRows(cx.io, source);
    // More records than the rebuild can select are refused as a load, before the rebuild would
    // refuse them as a selection.
    if (rows > m1.SelList.size()) {
        cx.dialogs->MsgBox(kLoadRefused, ui::vbOKOnly | ui::vbExclamation);
        return false;
    }
    const std::optional<int64_t> expected = editing::loadedEntries(cx.io, source, before.ShapeKind, rows);
    // The rebuild selects every record only to load them: it is not the user's choice. However the
    // load ends, the selection goes back to what the user had, highlight and flags (which a project
    // saves) included, so that a delete takes what the user selected and nothing else.
    const QString flags = before.SelFlags;
    const gis::ShapefileVersion flagsVersion = before.SelVersion;
    const VbArray<int32_t> selList = m1.SelList;
    const int32_t selCount = m1.SelCount, selFirst = m1.SelFirst;
    const VbArray<int32_t> jyoList = m1.JyoList;
    const int32_t jyoCount = m1.JyoCount;
    core::Buf_Clear(m1);
    // Every record rebuilt as the selection, read from the same file.
    m1.JyoMode = 2;
    w.Text1.setText(QString());
    w.Text1.setText(QStringLiteral("JYO"));
    const bool whole = expected && m1.VertexCount == *expected;
    // The user's flags number the records loaded when the rebuild read the version they were set on:
    // they go back numbering what became of those records, the files as the rewrite below wrote them
    // (core::selFlagsWritten) or as they were read. Flags of another version go back as they were.
    auto loadedVersion = [&] { return m1.ThemeTable(slot, w.ViewNo).SelVersion; };
    const bool flagsOfLoad = flags.isEmpty() || flagsVersion == loadedVersion();
    // The rewrite from the buffer takes the highlight off with the theme's layer: the selection goes
    // back after it.
    if (whole && loaded) loaded();
    // The theme loaded whole stays in the buffer while the selection is rebuilt (which refills the
    // buffer with the selected features); a load refused leaves the selection's, as a selection
    // leaves them.
    VbArray<double> loadedX, loadedY;
    const int32_t loadedCount = m1.VertexCount;
    const core::ThemeHold loadedTheme = m1.VertexTheme;
    if (whole) {
        std::swap(loadedX, m1.VertexX);
        std::swap(loadedY, m1.VertexY);
    }
    core::Buf_Clear(m1);
    m1.SelList = selList;
    m1.SelCount = selCount;
    m1.SelFirst = selFirst;
    m1.JyoList = jyoList;
    m1.JyoCount = jyoCount;
    w.Selection_PutBack(flags, flagsOfLoad ? loadedVersion() : flagsVersion);
    if (!whole) {
        cx.dialogs->MsgBox(kLoadRefused, ui::vbOKOnly | ui::vbExclamation);
        return false;
    }
    std::swap(loadedX, m1.VertexX);
    std::swap(loadedY, m1.VertexY);
    m1.VertexCount = loadedCount;
    m1.VertexTheme = loadedTheme;
    return true;
}

// Shape input digitises into the current theme: when the view's current theme was switched to one
// not under edit, or of another kind, the input ends.
bool MAPF::inputReady(int16_t editMode) {
    VELMM1& m1 = cx.m1;
    const int slot = m1.CurTheme(ViewNo) - 1;
    const int16_t kind = editMode == 1 ? 0 : editMode == 2 ? 1 : 2;
    if (slot >= 0 && m1.ThemeTable(slot, ViewNo).EditState == 1 && m1.ThemeTable(slot, ViewNo).ShapeKind == kind)
        return true;
    m1.MapEditMode(ViewNo) = 0;
    return false;
}

// Each new shape is added to the vertex buffer and the working copy is written again from the
// whole buffer, so the buffer must hold every feature of the working copy. A selection made
// meanwhile (a search, a click in the attribute window, the map toolbar's clear) fills it with the
// selected features only: it is then loaded whole again, as the add command loads it.
bool MAPF::inputBufferReady(int16_t editMode) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ViewNo;
    const int slot = m1.CurTheme(v) - 1;
    const bool points = editMode == 1;
    const QString base = editing::workBase(cx, m1.ThemeTable(slot, v));
    const int64_t features = editing::inputFeatures(m1, points);
    // A buffer that a selection of another theme filled (a search of it, perhaps in another view) is
    // no part of this one, however many features it holds; nor is one that names no theme, which
    // whatever filled it last (a walk that stopped, a record-reading selection, a tool) may have
    // filled from any file. Only an empty one is everybody's.
    const bool ours = m1.VertexTheme.holds(m1.ThemeTable(slot, v)) || (m1.VertexTheme.empty() && m1.VertexCount == 0);
    // A new theme has no working copy, and no features, until its first shape is drawn.
    if (ours && (editing::anyOfTriple(cx.io, base) ? editing::workCopyHolds(cx.io, base, features, m1.WorkCopyKnown)
                                                   : features == 0)) {
        // The buffer holds this theme's features (a theme not drawn into yet has none): the shapes
        // drawn into it from now on are this theme's too.
        m1.VertexTheme = core::ThemeHold(m1, v, slot);
        // Every shape drawn ends with its mark (a Ctrl + right press of polygon input with a
        // PartMark after it), so a buffer that ends on a vertex holds a selection of every feature:
        // the next shape must not run on into the last of them.
        if (!points && endsOnVertex(m1)) closeLastFeature(m1);
        return true;
    }
    {
        const gis::MapControl::DrawsHeld oneDraw(Map1);
        BusyCursors busy(mainWindow(), this);
        if (!mainWindow().loadWholeTheme(*this, slot)) {
            m1.MapEditMode(v) = 0;
            return false;
        }
    }
    m1.MapEditMode(v) = editMode;
    if (editMode >= 3) m1.RingStartSet = 0;
    if (!points) closeLastFeature(m1);
    return true;
}
