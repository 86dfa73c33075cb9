// The theme toolbar (CMBTN1) and the new-theme menu.
#include <QFrame>

#include "core/names.h"
#include "core/ui/velmf.h"
#include "editing/ui/endedit_ui.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/flexgrid.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "themes/themetable.h"
#include "themes/ui/subf1.h"
#include "themes/ui/themeui.h"

namespace themes::ui {

void reportInsertion(VELMF& main, const themes::Insertion& r) {
    if (!r.message.isEmpty()) main.cx.dialogs->MsgBox(r.message, ::ui::vbOKOnly | ::ui::vbExclamation);
    if (!r.damage.isEmpty()) main.cx.dialogs->MsgBox(r.damage, ::ui::vbOKOnly | ::ui::vbExclamation);
}

bool deleteCurrentTheme(VELMF& main, int16_t v, bool dropSelection) {
    VELMM1& m1 = main.cx.m1;
    const ThemeRecord* t = currentTheme(main, v);
    if (!t) return false;
    const bool edited = t->EditState == 1;
    // An edit of the theme not yet written back would go with it: asked about as every close asks.
    if (!main.AskUnsavedEdits(v, m1.CurTheme(v) - 1)) return false;
    if (dropSelection) main.Layer_Del2(t->SelLayer);
    gis::MapControl* map = viewMap(main, v);
    themes::Del_Theme(m1, v, map ? &map->Layers() : nullptr, [map](bool removed) {
        if (removed && map) map->Refresh();
        vb::doEvents();
    });
    // The status bar's readout (a length, or an area and centroid) was of the theme's selection.
    main.setStatusPanel(4, QString());
    // The edit, saved or not, has gone with its theme, and its tools with it; the view digitises
    // into no theme any more.
    if (edited) {
        m1.MapEditMode(v) = 0;
        editing::endEditTools(main);
    }
    return true;
}

void afterListChange(VELMF& main) {
    main.LayLstDraw();
    main.cx.m1.ThemeAddQueue.Mode = 0;
    main.ViewP->setVisible(true);
    main.ThemeP->setVisible(false);
    main.ViewPChg();
}

}  // namespace themes::ui

using namespace themes::ui;

void VELMF::ThemeTool_Click(int16_t index) {
    vb::trapSilently("ThemeTool_Click", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        ThemeRecord* current = currentTheme(*this, v);
        const bool named = current && !current->ThemeName.isEmpty();
        switch (index) {
        case 0:
            if (m1.ViewCount != 0) SUBF1::Open(*this);
            break;
        case 1:
            if (!current) break;
            if (deleteCurrentTheme(*this, v, true)) afterListChange(*this);
            break;
        case 2:
            if (current) themes::Copy_Theme(m1, v);
            break;
        case 3:
            if (v < 1) break;
            reportInsertion(*this, themes::Past_Theme(cx, v));
            afterListChange(*this);
            break;
        case 4:
            ALL_Theme();
            ViewP->setVisible(true);
            ThemeP->setVisible(false);
            ViewPChg();
            break;
        case 5:
            if (named) OpenAttrWindow();
            break;
        case 6: {
            if (!named) break;
            ui::CommandButton& button = (*CMBTN1)(6);
            if (button.Tag().compare(QStringLiteral("ON"), Qt::CaseInsensitive) != 0) {
                // The edit commands work on the records the map shows: a file changed on disk since
                // its layer read it is read anew.
                mapview::ui::followDisk(cx, v, m1.CurTheme(v) - 1);
                button.setValue(0);
                const int16_t kind = current->ShapeKind;
                if (kind >= 0 && kind <= 2) {
                    Tip3_Set(static_cast<int16_t>(kind + 1));
                    CMDBTN_SEL(static_cast<int16_t>(kind + 1));
                }
                // The toolbar builder loads the row's buttons anew: the Tag goes on button 6 as it
                // is now.
                (*CMBTN1)(6).setTag(QStringLiteral("ON"));
            } else {
                editing::editToolbarOff(*this);
            }
            break;
        }
        case 7:
            if (!named) break;
            // The grid shows no breaks of the theme it was last opened for.
            ClassPic_Build();
            Grid1->Clear();
            CLASS_INI();
            if (m1.ReadErr == 1) m1.ReadErr = 0;
            else ClassPic->setVisible(true);
            break;
        case 8:
            if (named) OpenCondSearch();
            break;
        case 9:
        case 10: break;
        case 19:
            if (v >= 1) m1.MapToolMode(v) = 19;
            break;
        default: cx.dialogs->MsgBox(QStringLiteral("工事中です！！"), ::ui::vbOKOnly); break;
        }
    });
}

void VELMF::Tip3_Set(int16_t kind) {
    static const QStringList point{"ノードの追加", "ノードの移動", "ノードの削除"};
    static const QStringList line{"ラインの追加", "選択ラインの切り取り", "選択ラインのコピー", "ラインの貼り付け",
                                  "選択ラインのノード追加", "選択ラインの指定ノードの移動",
                                  "選択ラインの指定ノードの削除", "選択ラインを線分により分割",
                                  "選択ラインをポリゴンにより分割", "選択ラインをポリゴンにより切り取り",
                                  "選択ラインをスプライン曲線化"};
    static const QStringList polygon{"ポリゴンの追加（多角形）", "ポリゴンの追加（四角形）", "ポリゴンの追加（円）",
                                     "選択ポリゴンの切り取り", "選択ポリゴンのコピー", "ポリゴンの貼り付け",
                                     "選択ポリゴンのノード追加", "選択ポリゴンの指定ノードの移動",
                                     "選択ポリゴンの指定ノードの削除", "選択ポリゴンを線分により分割",
                                     "選択ポリゴンをポリゴンにより分割（選択域追加型）",
                                     "選択ポリゴンをポリゴンにより切り取り", "選択ポリゴンをドーナッツ状に切り取り"};
    const QStringList* texts = kind == 1 ? &point : kind == 2 ? &line : kind == 3 ? &polygon : nullptr;
    if (!texts) return;
    for (int k = 0; k < texts->size(); ++k) cx.m1.ToolTipTable(3, k) = texts->at(k);
}

void VELMF::NewTheme_Menu(int16_t index) {
    vb::trapSilently("NewTheme_Menu", [&] {
        VELMM1& m1 = cx.m1;
        if (m1.ViewCount == 0 || index != 1) return;
        if (!core::Edit_None_Chk(m1)) {
            cx.dialogs->MsgBox(
                QStringLiteral("編集中のテーマがあります、編集終了後に新規テーマ追加を行ってください"),
                ::ui::vbOKOnly | ::ui::vbInformation);
            return;
        }
        SINKI();
        const int16_t v = ActiveView();
        if (v >= 1) m1.CurTheme(v) = 1;
        LayLstDraw();
        core::Buf_Clear(m1);
    });
}
