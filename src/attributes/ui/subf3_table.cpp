// The attribute window's coding sheet, its table edit menu, and the removal and rebuild of its
// theme's layer around the write-back of an edited table.
#include <QAction>
#include <QPainter>
#include <QPrinter>
#include <memory>

#include "attributes/codingsheet.h"
#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "core/names.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "editing/companions.h"
#include "editing/editbase.h"
#include "editing/save/ask.h"
#include "editing/workcopy.h"
#include "editing/ui/endedit_ui.h"
#include "mapview/themelayer.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/printing.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

// ---- coding sheet -------------------------------------------------------------------------------------

namespace {

// Where the sheet goes, as the printer dialog chose: a printer, each page a print job of its own,
// or a PDF file, each page a page of that file.
class SheetOutput {
public:
    explicit SheetOutput(const ui::CommonDialog& choice) : choice_(choice) {}

    QPainter& beginPage() {
        if (painter_.isActive()) {
            if (!printer_->newPage()) vb::raise(vb::err::PrintFailed, QStringLiteral("印刷できませんでした"));
        } else {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            if (!ui::setUpPrinter(*printer_, choice_))
                vb::raise(vb::err::PrintFailed, QStringLiteral("使えるプリンタがありません"));
            printer_->setDocName(QStringLiteral("コーディングシート"));
            if (!painter_.begin(printer_.get())) vb::raise(vb::err::PrintFailed, QStringLiteral("印刷を始められません"));
        }
        // Twips from the printable area's top left corner.
        painter_.resetTransform();
        const double scale = printer_->resolution() / 1440.0;
        painter_.scale(scale, scale);
        painter_.setPen(QPen(Qt::black, 0));
        return painter_;
    }
    // A page for the printer is a job of its own; the pages of a file end with the file.
    void endPage() {
        if (choice_.PrintFile.isEmpty()) finish();
    }
    void finish() {
        if (painter_.isActive() && !painter_.end()) vb::raise(vb::err::PrintFailed, QStringLiteral("印刷できませんでした"));
    }

private:
    const ui::CommonDialog& choice_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
};

void sheetText(QPainter& p, double x, double y, double points, bool bold, const QString& text) {
    QFont f = p.font();
    f.setPointSizeF(points);
    f.setBold(bold);
    p.setFont(f);
    p.drawText(QRectF(x, y, 20000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

void SUBF3::Page(QPainter& p) {
    sheetText(p, 800, 10, 13, true, QStringLiteral("【　コーディングシート　】"));
    sheetText(p, 550, 400, 8, false, QStringLiteral("TILE"));
    sheetText(p, 1550, 400, 8, false, QStringLiteral("SEQ"));
    for (int y = 350; y <= 10800; y += 200) {
        p.drawRect(QRectF(500, y, 1000, 200));
        p.drawRect(QRectF(1500, y, 2000, 200));
        for (int x = 3500; x <= 16000; x += 200) p.drawRect(QRectF(x, y, 200, 200));
    }
}

void SUBF3::Coding_Print() {
    try {
        dbf::Recordset* rs = recordset();
        QStringList names;
        for (int i = 0; i < rs->Fields().Count(); ++i) names << rs->Fields(i).Name();
        const attributes::CodingFields fields = attributes::codingFields(names);
        if (fields.page < 0) {
            cx.dialogs->MsgBox(QStringLiteral("PAGEフィールドが存在しません：処理中止"), ui::vbOKOnly);
            return;
        }
        if (fields.id < 0) {
            cx.dialogs->MsgBox(QStringLiteral("IDフィールドが存在しません：処理中止"), ui::vbOKOnly);
            return;
        }
        rs->MoveFirst();
        SheetOutput out(CmDlog1);
        QPainter* page = &out.beginPage();
        for (int j = 1;; ++j) {
            if (j > attributes::CodingRowsPerPage) {
                Page(*page);
                out.endPage();
                page = &out.beginPage();
                j = 1;
            }
            if (rs->Eof()) {
                Page(*page);
                out.endPage();
                break;
            }
            const double y = 550 + 200 * (j - 1);
            sheetText(*page, 550, y, 8, false, dbf::valueText(rs->Fields(fields.page).Value()));
            sheetText(*page, 1550, y, 8, false, dbf::valueText(rs->Fields(fields.id).Value()));
            rs->MoveNext();
        }
        out.finish();
        TDBGrid1->followRecord();
    } catch (const vb::Error& e) {
        // A sheet that cannot reach its printer or file says so; other errors end the print quietly.
        if (e.Number() == vb::err::PrintFailed) cx.dialogs->MsgBox(ui::printFailedMessage(CmDlog1), ui::vbOKOnly | ui::vbExclamation);
        else vb::endSilently(e, "Coding_Print");
    }
}

// ---- table edit -----------------------------------------------------------------------------------------

void SUBF3::Release() {
    Sel_Clear();
    TDBGrid1->Close();
    Data1->release();
    Data1->setDatabaseName(QString());
    Data1->setRecordSource(QString());
    Data1->Refresh();
}

void SUBF3::Rebind() {
    Data1->setDatabaseName(TblFolder);
    Data1->setRecordSource(TblName);
    Data1->Refresh();
    TDBGrid1->ReOpen();
}

bool SUBF3::writeBack() {
    ThemeRecord* t = ownTheme();
    if (!t) return true;
    // A table edit never runs beside a shape edit of its theme (it cannot start during one), so the
    // theme's own shapes stay as they are; only its table goes back.
    const QString stem = t->FilePath.left(t->FilePath.size() - 4);
    const std::optional<editing::Agreed> agreed = editing::mayWriteOver(cx, *t, stem);
    if (!agreed) return false;
    VELMM1& m1 = cx.m1;
    const int16_t v = Theme.site(m1)->view;
    MAPF* w = m1.ViewWindows.allocated() && v - 1 <= m1.ViewWindows.UBound() ? m1.ViewWindows(v - 1) : nullptr;
    if (w) w->Text1.setText(QStringLiteral("NoSEL"));
    // The layer goes and comes back in one change of the map: a draw meanwhile would put the
    // shown theme's layer back on the table being replaced.
    const gis::MapControl::DrawsHeld oneDraw(w ? w->Map1 : nullptr);
    Layer_Del2(t->ThemeName);
    Release();
    // The rows stay in the window's copy, shown again for the edit to go on.
    const auto goesOn = [&] {
        vb::trapSilently("writeBack", [&] { Rebind(); });
        LayDraw();
        return false;
    };
    std::vector<editing::SettledSave> unfinished;
    bool saved = false;
    try {
        const QString work = core::workCopyTable(cx.programFolder, *t);
        dbf::copyTable(cx.io, cx.path(TblName + QStringLiteral(".dbf")), work);
        // Written as every save of an edit is written (a link under the table's name stays a link, a
        // table of two names stays one file).
        saved = editing::saveAsAgreed(cx, *agreed, [&](const editing::Agreed& a) {
            unfinished = editing::replaceTable(cx.io, cx.folder.journal(), work, stem, a, cx.saveWait);
        });
    } catch (const vb::Error& e) {
        goesOn();
        editing::tellWriteFailed(cx, e.Description());
        return false;
    }
    if (!saved) return goesOn();
    editing::wroteOver(cx.io, *t, stem);
    // Every theme of the file, in any view, reads it anew; this one is shown again below.
    mapview::ui::followFile(cx, t->FilePath);
    Rebind();
    LayDraw();
    editing::tellSettled(cx, unfinished);
    return true;
}

void SUBF3::endTableEdit(ThemeRecord& t) {
    MnuTbl1[0]->setVisible(true);
    for (int i : {1, 2, 3}) MnuTbl1[i]->setVisible(false);
    t.EditState = 0;
    TableEditOwner = false;
    (*Tool1)(8).setEnabled(false);
    TDBGrid1->setItalic(true);
    MnuFld1[4]->setEnabled(false);
    (*Tool1)(5).setEnabled(false);
}

bool SUBF3::carriesTableEdit(int16_t view, int slot) const {
    const auto at = Theme.site(cx.m1);
    return !unloaded_ && TableEditOwner && at && at->view == view && at->slot == slot &&
           cx.m1.ThemeTable(slot, view).EditState == 2;
}

bool SUBF3::saveTableEdit() {
    ThemeRecord* t = ownTheme();
    if (!t) return true;
    if (!writeBack()) return false;
    endTableEdit(*t);
    return true;
}

void SUBF3::Tbl_Menu(int16_t index) {
    try {
        ThemeRecord* t = heldTheme();
        if (!t) return;
        const QString question = QStringLiteral("編集内容を保存しますか。:") + t->ThemeName + QStringLiteral(".SHP?");
        const int style = ui::vbYesNoCancel + ui::vbQuestion + ui::vbDefaultButton2;
        switch (index) {
        case 0: {
            // The working table goes into SPTEMP: none while another run holds it.
            if (editing::refusesHeldWorkFolder(cx)) return;
            // A theme whose shapes are under edit has its table in the shape edit's working copy.
            if (t->EditState != 0) {
                cx.dialogs->MsgBox(QStringLiteral("編集中のテーマです、テーブルの編集は出来ません"), ui::vbOKOnly);
                return;
            }
            const auto at = Theme.site(cx.m1);
            if (!core::Theme_Dup_Chk(cx.m1, at->view, at->slot, cx.io)) {
                cx.dialogs->MsgBox(QStringLiteral("同一のテーマが使用中です、編集は出来ません"), ui::vbOKOnly);
                return;
            }
            // The edit starts from the theme's rows as they are now.
            followTheme();
            const QString stem = t->FilePath.left(t->FilePath.size() - 4);
            editing::noteEditFrom(cx.io, *t, t->FilePath);
            try {
                dbf::copyTable(cx.io, stem + QStringLiteral(".dbf"), core::workCopyTable(cx.programFolder, *t));
            } catch (const vb::Error& e) {
                // No working table, no edit.
                editing::tellWriteFailed(cx, e.Description());
                return;
            }
            MnuTbl1[0]->setVisible(false);
            for (int i : {1, 2, 3}) MnuTbl1[i]->setVisible(true);
            t->EditState = 2;
            TableEditOwner = true;
            (*Tool1)(8).setEnabled(true);
            TDBGrid1->setItalic(false);
            (*Tool1)(5).setEnabled(true);
            MnuFld1[4]->setEnabled(true);
            break;
        }
        case 1: {
            const int answer = cx.dialogs->MsgBox(question, style, QStringLiteral("編集の終了"));
            if (answer == ui::vbCancel) return;
            if (answer == ui::vbYes && !writeBack()) return;
            endTableEdit(*t);
            break;
        }
        case 2:
            if (cx.dialogs->MsgBox(question, style, QStringLiteral("編集の終了")) == ui::vbYes) writeBack();
            break;
        case 3:
            Release();
            HENEND2();
            Rebind();
            break;
        case 6:
            // A search of the window's own theme, wherever it stands now.
            if (VELMF* main = mainWindow(); main && heldTheme()) SUBF7::showFor(*main, true, Theme);
            break;
        default: break;
        }
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Tbl_Menu");
    }
}

// ---- the theme's layer ------------------------------------------------------------------------------------

void SUBF3::Layer_Del2(const QString& name) {
    vb::trapSilently("Layer_Del2", [&] {
        VELMM1& m1 = cx.m1;
        const auto at = Theme.site(m1);
        if (!at) return;
        const int16_t v = at->view;
        MAPF* w = m1.ViewWindows(v - 1);
        if (!w) vb::raise(vb::err::ObjectRequired);
        gis::MapControl* map = w->Map1;
        SavedExtent = map->Extent();
        mapview::ThemeLayers layers(cx, v, map->Layers());
        int removed = layers.remove(name, Qt::CaseSensitive);
        const QString sel = m1.ThemeTable(at->slot, v).SelLayer;
        if (!sel.isEmpty()) removed += layers.remove(sel, Qt::CaseSensitive);
        if (removed > 0) map->Refresh();
    });
}

// The theme's layer back on its view's map at the extent Layer_Del2 noted. A failure redraws the map
// and leaves "ERR:" and the error's message in the shared status text, as the map window's loader.
void SUBF3::LayDraw() {
    VELMM1& m1 = cx.m1;
    MAPF* w = nullptr;
    try {
        const auto at = Theme.site(m1);
        if (!at) vb::raise(vb::err::SubscriptOutOfRange);
        const int16_t v = at->view;
        w = m1.ViewWindows(v - 1);
        if (!w) vb::raise(vb::err::ObjectRequired);
        const int slot = at->slot;
        const ThemeRecord& t = m1.ThemeTable(slot, v);
        if (mapview::ThemeLayers::layerOf(w->Map1->Layers(), t.ThemeName)) return;
        // This window's theme on its own view's map, whichever theme and view are current, with its
        // classes and labels.
        w->LayDraw(slot);
        if (!SavedExtent) vb::raise(vb::err::ObjectRequired, QStringLiteral("表示範囲が記録されていません"));
        w->Map1->setExtent(*SavedExtent);
    } catch (const vb::Error& e) {
        if (w) w->Map1->Refresh();
        m1.LastErrorText = QStringLiteral("ERR:") + e.Description();
    }
}
