// The main window's menu bar (visible and hidden menus), their handlers, printing the active view's
// map and the help commands.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>

#include "core/ui/splash.h"
#include "core/ui/subf5.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/printing.h"
#include "platform/vb/error.h"

namespace {

struct Item {
    int index;
    const char16_t* caption;  // "-" is a separator line
    bool visible = true;
    bool enabled = true;
};

// Adds the items of one item array to a menu; a click calls the handler with the item's index.
// Every separator of the table is drawn, also one that only hidden items follow.
void addItems(QMenu* menu, std::map<int, QAction*>& array, std::initializer_list<Item> items,
              std::function<void(int16_t)> handler) {
    menu->setSeparatorsCollapsible(false);
    for (const Item& it : items) {
        const QString caption = QString::fromUtf16(it.caption);
        QAction* a = caption == u"-" ? menu->addSeparator() : menu->addAction(caption);
        a->setVisible(it.visible);
        a->setEnabled(it.enabled);
        array[it.index] = a;
        if (handler && caption != u"-") {
            const auto index = static_cast<int16_t>(it.index);
            QObject::connect(a, &QAction::triggered, menu, [handler, index] { handler(index); });
        }
    }
}

QMenu* addMenu(QMenuBar* bar, const char16_t* caption, bool visible = true) {
    QMenu* m = bar->addMenu(QString::fromUtf16(caption));
    m->menuAction()->setVisible(visible);
    return m;
}

}  // namespace

void VELMF::buildMenus() {
    QMenuBar* bar = menuBar();
    auto h = [this](void (VELMF::*f)(int16_t)) { return [this, f](int16_t i) { (this->*f)(i); }; };

    MnuFile = addMenu(bar, u"ファイル(&F)");
    addItems(MnuFile, MnuF1,
             {{0, u"新規(プロジェクト)"}, {1, u"開く(プロジェクト)"}, {2, u"上書き保存(プロジェクト)"},
              {3, u"名前を付けて保存(プロジェクト)"}, {5, u"-"}, {6, u"印刷"}, {10, u"-"}, {11, u"ツールバー設定"},
              {20, u"-"}, {99, u"終了"}},
             h(&VELMF::Mnu_File));
    // The file menu ends with the open child windows.
    auto* windowsSeparator = MnuFile->addSeparator();
    connect(MnuFile, &QMenu::aboutToShow, this, [this, windowsSeparator] {
        const QList<QAction*> all = MnuFile->actions();
        for (qsizetype i = all.indexOf(windowsSeparator) + 1; i < all.size(); ++i) {
            MnuFile->removeAction(all[i]);
            all[i]->deleteLater();
        }
        const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
        windowsSeparator->setVisible(!windows.isEmpty());
        int n = 1;
        for (QMdiSubWindow* w : windows) {
            QAction* a = MnuFile->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == MdiArea->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
                if (w) MdiArea->setActiveSubWindow(w);
            });
        }
    });
    windowsSeparator->setVisible(false);

    MnuHen = addMenu(bar, u"編集(&E)");
    addItems(MnuHen, MnuED,
             {{0, u"テーマの追加"}, {1, u"テーマの削除"}, {2, u"テーマのコピー"}, {3, u"テーマの貼り付け"},
              {4, u"すべてのテーマ表示"}, {5, u"すべてのテーマ非表示"}, {6, u"-"},
              {7, u"グループの削除", false, false}, {8, u"グループのコピー", false, false},
              {9, u"グループの貼り付け", false, false}},
             h(&VELMF::Mnu_Edit));

    MnuView = addMenu(bar, u"ビュー(&V)");
    addItems(MnuView, MnuView1, {{1, u"新規テーマ"}}, h(&VELMF::NewTheme_Menu));
    MnuNewV = MnuView->addAction(QStringLiteral("Viewの追加"));
    connect(MnuNewV, &QAction::triggered, this, [this] { Mnu_NewView(); });

    MnuTheme = addMenu(bar, u"テーマ(&T)");
    addItems(MnuTheme, MnuTheme1,
             {{0, u"編集終了", true, false}, {1, u"名前を付けて保存", true, false}, {2, u"シェープに変換", false},
              {3, u"属性表示"}, {4, u"条件検索"}, {5, u"テーマによる選択", false}, {6, u"グラデーション表示"},
              {7, u"選択状態解除"}, {8, u"-"}, {9, u"選択-フィーチャーのコピー", false},
              {10, u"選択-フィーチャーの貼り付け", false}},
             h(&VELMF::Mnu_Theme));
    // The end items follow the current theme as it is when the menu opens: an edit started or ended
    // since the last look at the active view (the first delete of a theme, an add pressed and
    // nothing drawn) shows in them.
    connect(MnuTheme, &QMenu::aboutToShow, this, [this] { View_No(ActiveViewName()); });

    MnuDt = addMenu(bar, u"データ変換", false);
    addItems(MnuDt, MnuDt1,
             {{1, u"Arc/Infoエクスポート→SHP", false}, {2, u"ラスタデータ・ワールドファイル作成"},
              {3, u"SEMファイル→SHP", false}, {4, u"統計データ→メッシュＳＨＰ", false}, {5, u"DXF →SHAPE", false},
              {6, u"数値地図表示"}},
             h(&VELMF::Mnu_Conv));

    MnuZuke = addMenu(bar, u"図形編集(&Z)", false);
    QMenu* MnuPN = MnuZuke->addMenu(QStringLiteral("ノード"));
    addItems(MnuPN, MnuPN1,
             {{1, u"追加"}, {2, u"削除", false}, {3, u"移動", false}, {4, u"コピー", false}, {5, u"貼り付け", false},
              {9, u"-", false}},
             h(&VELMF::Mnu_Point));
    QMenu* pn2 = MnuPN->addMenu(QStringLiteral("応用機能"));
    pn2->menuAction()->setVisible(false);
    MnuPN1[10] = pn2->menuAction();
    addItems(pn2, MnuPN2, {{1, u"ラベルポイント作成"}, {2, u"交点検索"}, {3, u"バッファ作成"}}, nullptr);

    QMenu* MnuArc = MnuZuke->addMenu(QStringLiteral("アーク"));
    addItems(MnuArc, MnuArc1,
             {{1, u"追加"}, {3, u"切り取り", false}, {4, u"コピー", false}, {5, u"張り付け", false},
              {6, u"編集（ノード追加）", false}, {7, u"編集（ノード移動）", false}, {8, u"編集（ノード削除）", false},
              {9, u"分割（直線による）", false}, {10, u"分割（ポリゴンによる）", false},
              {11, u"切り取り（ポリゴンによる）", false}, {12, u"曲線化（スプライン）", false},
              {13, u"移動（垂直）", false}, {14, u"内分・外分", false}, {15, u"延長", false}, {16, u"回転", false},
              {17, u"結合", false}, {18, u"模写", false}, {30, u"-", false}},
             h(&VELMF::Mnu_Arc));
    QMenu* arc2 = MnuArc->addMenu(QStringLiteral("応用機能"));
    arc2->menuAction()->setVisible(false);
    MnuArc1[31] = arc2->menuAction();
    addItems(arc2, MnuArc2,
             {{1, u"２直線角度分析"}, {2, u"スナップ"}, {3, u"円の接線"}, {4, u"法線"}, {5, u"バッファ作成"},
              {6, u"面構造化"}, {7, u"スプライン曲線"}, {8, u"円"}, {9, u"弧"}, {10, u"楕円"}, {11, u"距離測定"},
              {12, u"重なり線分解析"}, {13, u"接近距離測定"}},
             nullptr);

    QMenu* Mnupl = MnuZuke->addMenu(QStringLiteral("ポリゴン"));
    QMenu* add = Mnupl->addMenu(QStringLiteral("追加"));
    Mnupl1[1] = add->menuAction();
    addItems(add, Mnupl11,
             {{1, u"多角形"}, {2, u"四角形"}, {3, u"円"}, {4, u"楕円", false}, {5, u"数値による", false}},
             h(&VELMF::Mnu_PolyAdd));
    addItems(Mnupl, Mnupl1,
             {{2, u"新規作成（円）", false}, {3, u"切り取り"}, {4, u"コピー"}, {5, u"張り付け"},
              {6, u"編集（ノード追加）"}, {7, u"編集（ノード移動）"}, {8, u"編集（ノード削除）"},
              {9, u"分割（線分による）"}, {10, u"分割（ポリゴンによる）"}, {11, u"切り取り（ポリゴンによる）"},
              {12, u"ドーナッツ切り取り（ポリゴン）"}, {13, u"移動（垂直）", false}, {14, u"内分・外分", false},
              {15, u"回転", false}, {16, u"結合", false}, {17, u"拡大", false}, {18, u"縮小", false},
              {19, u"模写", false}, {20, u"代表点作成", false}, {21, u"グリッド作成", false}, {30, u"-", false}},
             h(&VELMF::Mnu_Poly));
    QMenu* pl2 = Mnupl->addMenu(QStringLiteral("応用機能"));
    pl2->menuAction()->setVisible(false);
    Mnupl1[31] = pl2->menuAction();
    addItems(pl2, Mnupl2,
             {{1, u"面積測定（全体）"}, {2, u"面積測定（重なり）"}, {3, u"面積測定（分割）"}, {4, u"グリッド作成"},
              {5, u"面積按分（任意辺による角度）"}, {6, u"面積按分（分割線面積比）"}, {7, u"面積按分（平行線）"},
              {8, u"外周距離測定"}, {9, u"属性検索によるコピー"}, {10, u"属性検索による削除"}},
             nullptr);
    QMenu* MnuIm = MnuZuke->addMenu(QStringLiteral("ラスターデータ"));
    MnuIm->menuAction()->setVisible(false);
    addItems(MnuIm, MnuIm1,
             {{1, u"編集"}, {2, u"ワールドファイル作成"}, {3, u"数値地図ワールドファイル自動作成"},
              {4, u"SEM/DEMデータラスタデータ化"}},
             nullptr);

    MnuIchi = addMenu(bar, u"位置情報(&I)", false);
    addItems(MnuIchi, Mnuiti, {{1, u"現在位置情報取込"}, {2, u"目標にデータ配信"}}, nullptr);
    MnuNet = addMenu(bar, u"ネットワーク解析(&N)", false);
    addItems(MnuNet, MnuNet1,
             {{1, u"最短経路探索"}, {2, u"最小高低差経路探索"}, {3, u"最寄り位置"}, {4, u"商圏解析"},
              {5, u"ネットワークデータ作成"}},
             nullptr);
    Mnu3d = addMenu(bar, u"３Ｄ(&D)", false);
    addItems(Mnu3d, Mnu3d1,
             {{1, u"等高線より３Ｄ変換"}, {2, u"SEMデータより３Ｄ変換"}, {3, u"３Ｄ画像表示"}, {4, u"３Ｄ画像保存"},
              {5, u"３Ｄ見通し解析"}, {6, u"３Ｄ属性に統計データ付与"}},
             h(&VELMF::Menu3D_Dispatch));
    MnuTikei = addMenu(bar, u"地形解析(&T)", false);
    addItems(MnuTikei, MnuTik1,
             {{1, u"等高線作成"}, {2, u"地形縦断図作成"}, {3, u"河床縦断図作成"}, {4, u"断層断面解析"},
              {5, u"見通し解析"}, {6, u"斜面解析"}},
             nullptr);
    MnuGra = addMenu(bar, u"グラフ(&G)", false);
    addItems(MnuGra, MnuGr1, {{1, u"３Ｄグラフ"}, {2, u"２Ｄグラフ"}, {3, u"平面グラフ"}}, nullptr);

    MnuHelp = addMenu(bar, u"ヘルプ(&H)");
    addItems(MnuHelp, MnuHlp1, {{1, u"ヘルプ"}, {2, u"バージョン情報"}}, h(&VELMF::Mnu_Help));

    // The theme tree's popup menus; their items are the tree's (themes/).
    POP1 = new QMenu(QStringLiteral("pop"), this);
    POP2 = new QMenu(QStringLiteral("pop2"), this);
}

void VELMF::Mnu_File(int16_t index) {
    try {
        switch (index) {
        case 0:
        case 1:
        case 2:
        case 3: ProjTool_Click(index); break;
        case 6: Print_sub(); break;
        case 11:
            // Each showing loads the dialog afresh, so its swatches show the colours now in effect;
            // one that is open is brought to the front.
            if (!ToolbarDialog || !ToolbarDialog->isVisible()) ToolbarDialog = new SUBF5(cx, this);
            ToolbarDialog->show();
            ToolbarDialog->raise();
            break;
        case 99: close(); break;
        default: break;
        }
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_File");
    }
}

void VELMF::Mnu_Edit(int16_t index) {
    try {
        if (index >= 0 && index <= 4) ThemeTool_Click(index);
        else if (index == 5) ALLDEL_Theme();
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_Edit");
    }
}

void VELMF::Mnu_NewView() {
    try {
        ProjTool_Click(4);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_NewView");
    }
}

void VELMF::Mnu_Help(int16_t index) {
    try {
        if (index == 1) {
            // The help file of the original system is not part of this program.
            cx.dialogs->MsgBox(QStringLiteral("ヘルプファイル（VelmsLt.HLP）は添付されていません。"),
                               ui::vbOKOnly | ui::vbInformation, QStringLiteral("Velms Lt Ver1.00"));
        } else if (index == 2) {
            // There is one version window: choosing the command again brings it to the front.
            if (!Splash || !Splash->isVisible()) Splash = new VelmF0(cx);
            Splash->show();
            Splash->raise();
            Splash->activateWindow();
        }
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_Help");
    }
}

void VELMF::Mnu_Conv(int16_t) {}

// The hidden shape-edit menus: switch the edit toolbar on for the current theme's kind, then press
// the edit button of the item.
void VELMF::shapeEditForward(int16_t kind, int16_t editButton, bool switchToolbar) {
    VELMM1& m1 = cx.m1;
    const int16_t v = ActiveView();
    if (m1.ThemeTable(m1.CurTheme(v) - 1, v).ShapeKind != kind) return;
    if (switchToolbar) {
        if ((*CMBTN1)(6).Tag().compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0) ThemeTool_Click(6);
        ThemeTool_Click(6);
    }
    if (editButton >= 0) EditTool_Click(editButton);
}

void VELMF::Mnu_Point(int16_t index) {
    try {
        const int16_t button = index == 1 ? 0 : index == 2 ? 2 : index == 3 ? 1 : -1;
        shapeEditForward(0, button, true);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_Point");
    }
}

void VELMF::Mnu_Arc(int16_t index) {
    try {
        const int16_t button = index == 1 ? 0 : (index >= 3 && index <= 12) ? int16_t(index - 2) : int16_t(-1);
        shapeEditForward(1, button, true);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_Arc");
    }
}

void VELMF::Mnu_Poly(int16_t index) {
    try {
        const int16_t button = (index >= 3 && index <= 12) ? index : int16_t(-1);
        shapeEditForward(2, button, index != 1);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_Poly");
    }
}

void VELMF::Mnu_PolyAdd(int16_t index) {
    try {
        const int16_t button = index == 1 ? 0 : index == 2 ? 1 : index == 3 ? 2 : -1;
        shapeEditForward(2, button, true);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Mnu_PolyAdd");
    }
}

// Prints the active view's map on the printer as the printer dialog left it: the printer or the PDF
// file it chose, with its paper, colour mode, double-sided printing and resolution; its orientation
// gives the landscape flag. Without a view there is nothing to print and no dialog is shown; Cancel
// in the printer dialog stops the printing; a printer or file that cannot be printed on is named in
// a message.
void VELMF::Print_sub() {
    try {
        const QString name = ActiveViewName();
        const int16_t v = View_No(name);
        if (v < 1) return;
        MAPF* w = cx.m1.ViewWindows(v - 1);
        if (!w) return;
        CmDlog1.CancelError = true;
        cx.dialogs->ShowPrinter(CmDlog1);
        const bool landscape = CmDlog1.Orientation == 2;
        QPrinter printer(QPrinter::HighResolution);
        if (!ui::setUpPrinter(printer, CmDlog1)) vb::raise(vb::err::PrintFailed, QStringLiteral("使えるプリンタがありません"));
        w->Map1->PrintMap(name, printer, landscape);
    } catch (const vb::Error& e) {
        if (e.Number() == vb::err::PrintFailed) cx.dialogs->MsgBox(ui::printFailedMessage(CmDlog1), ui::vbOKOnly | ui::vbExclamation);
        else vb::endSilently(e, "Print_sub");
    }
}
