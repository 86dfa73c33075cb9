#pragma once
// VELMF: the main window, the frame in which every view's map window and every attribute window
// opens as a child. Its members are grouped by the subsystem whose folder defines them; the core's
// own members (start, command channel, menus, toolbars, shutdown) are defined in core/ui/.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <map>

#include "core/appcontext.h"
#include "core/names.h"
#include "platform/controls/commandfield.h"
#include "platform/dialogs/dialogs.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class SUBF1;
class SUBF2;
class SUBF5;
class VelmF0;
namespace gis {
class MapControl;
}
namespace ui {
class CommandButtonArray;
}

class VELMF : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window; the creator runs Main_Load before showing it.
    explicit VELMF(AppContext& context, QWidget* parent = nullptr);
    ~VELMF() override;

    AppContext& cx;

    // ---- core: the window's composition --------------------------------------------------------
    QMdiArea* MdiArea = nullptr;         // the frame's client area: map and attribute windows
    QFrame* TopStrip = nullptr;          // title plate and project toolbar
    ui::CommandButtonArray* ProBtn = nullptr;
    QFrame* ToolStrip = nullptr;         // the three command-button rows, DISTN, SELCMB
    ui::CommandButtonArray* CMBTN1 = nullptr;  // theme commands (row 1)
    ui::CommandButtonArray* CMBTN2 = nullptr;  // map commands (row 2)
    ui::CommandButtonArray* CMBTN3 = nullptr;  // shape-edit commands (row 2, right)
    QLabel* Label9 = nullptr;            // "検索距離", above DISTN
    QLineEdit* DISTN = nullptr;          // search distance
    QComboBox* SELCMB = nullptr;         // spatial relations (hidden)
    ui::CommandField CMDTXT;             // the command channel
    ui::CommandField LINKSW;             // inbound link fields (dormant)
    ui::CommandField LINKOPT;
    QFrame* LeftPanel = nullptr;         // project label, view tabs, theme tree, property sheets
    QLabel* ProjLabel = nullptr;
    QTabBar* SSTab1 = nullptr;           // one tab per view: caption = view name, data = view number - 1
    QWidget* SSTab1Page = nullptr;       // what stands under the tabs; shown and hidden with SSTab1
    QTreeWidget* TreeView1 = nullptr;
    QFrame* ViewP = nullptr;             // view property sheet (filled by themes/)
    QFrame* ThemeP = nullptr;            // theme property sheet (filled by themes/)
    QFrame* ClassPic = nullptr;          // gradation panel (themes/), hidden
    QFrame* Picture6 = nullptr;          // gradation legend list (themes/), hidden
    QProgressBar* PBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    ui::CommonDialog CmDlog1;            // the window's common dialog

    // The menus and their item arrays (item index -> action).
    QMenu *MnuFile = nullptr, *MnuHen = nullptr, *MnuView = nullptr, *MnuTheme = nullptr, *MnuHelp = nullptr;
    QMenu *MnuDt = nullptr, *MnuZuke = nullptr, *MnuIchi = nullptr, *MnuNet = nullptr, *Mnu3d = nullptr;
    QMenu *MnuTikei = nullptr, *MnuGra = nullptr, *POP1 = nullptr, *POP2 = nullptr;
    std::map<int, QAction*> MnuF1, MnuED, MnuView1, MnuTheme1, MnuDt1, MnuPN1, MnuPN2, MnuArc1, MnuArc2, Mnupl1,
        Mnupl11, Mnupl2, MnuIm1, Mnuiti, MnuNet1, Mnu3d1, MnuTik1, MnuGr1, MnuHlp1, PM1, PM2;
    QAction* MnuNewV = nullptr;

    // ---- core: handlers and procedures ---------------------------------------------------------
    void Main_Load();
    void Main_Resize();
    // Keeps the search-distance box, its caption and the relation list at the toolbar strip's right end.
    void TopBar_Resize();
    void Cmd_Dispatch();
    void Link_Dispatch();
    void SMLOAD_SUB();
    // The clean-up of the window's unload (the child windows are closed first). Ends nothing: the
    // caller decides whether the process ends.
    void Main_Unload();

    void Mnu_File(int16_t index);
    void Mnu_Edit(int16_t index);
    void Mnu_NewView();
    void Mnu_Help(int16_t index);
    void Mnu_Conv(int16_t index);
    void Mnu_Point(int16_t index);
    void Mnu_Arc(int16_t index);
    void Mnu_Poly(int16_t index);
    void Mnu_PolyAdd(int16_t index);
    void Print_sub();

    void CMDBTN_SEL(int16_t index);
    void CMBTBN_DEL1();
    void CMBTBN_DEL2();
    void CMBTBN_DEL3();

    // The view number of a view name (the tab strip's captions and tags); keeps the theme menu's
    // first two items in step with the edit state of that view's current theme.
    int16_t View_No(const QString& name);
    // The caption of the selected view tab ("" without a view) and its view number.
    QString ActiveViewName() const;
    int16_t ActiveView();
    QList<core::ViewTab> ViewTabs() const;
    // A status bar panel's text (panels 1..5).
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

    // The splash window while it is shown (also as the version window); the toolbar colour dialog
    // while it is open.
    QPointer<VelmF0> Splash;
    QPointer<SUBF5> ToolbarDialog;
    // The add-theme dialog and the display-style dialog while they are loaded (themes/).
    QPointer<SUBF1> AddThemeDialog;
    QPointer<SUBF2> StyleDialog;

    // ---- themes (subsystem 2) --------------------------------------------------------------------
    QTreeWidgetItem* PickedNode = nullptr;  // the tree node last clicked
    void LayLstDraw();
    void LayLstDraw2();
    void ViewPChg();
    void ThemePChg(const QString& name);
    void ProjTool_Click(int16_t index);
    void ThemeTool_Click(int16_t index);
    void Layer_Del2(const QString& name);
    void ALLDEL_Theme();
    void NewTheme_Menu(int16_t index);
    void Tree_AddQueued();  // the tree's focus handler: consumes ThemeAddQueue

    // ---- themes: tree and layers ---------------------------------------------------------------
    // The theme layers of the active view's map: the current theme shown (at its place in the
    // drawing order, with its labels), its symbol and labels pushed onto its layer, every theme
    // shown or hidden at once.
    void LayDraw();
    void DRW_CHG();
    void AUTO_LAB();
    void DEL_LAB();
    void ALL_Theme();
    // The theme tree: picking a node (any button; the right one opens POP1 or POP2), dragging a
    // theme onto another node, the selection list of the current theme.
    void Tree_NodePick(Qt::MouseButton button, const QPoint& pos);
    void Tree_DragStart(Qt::MouseButtons buttons);
    void Tree_DragTrack(const QPoint& pos);
    void Tree_DropMove();
    void Sel_Change();
    bool TreeDragging = false;
    // The theme toolbar's shape-edit tooltips (row 3 of ToolTipTable) for a kind 1..3.
    void Tip3_Set(int16_t kind);
    // The items of the tree's popup menus: POP1 for a hidden theme, POP2 for a shown one.
    void ThemePop_Hidden(int16_t item);
    void ThemePop_Shown(int16_t item);

    // ---- themes: built by another helper ------------------------------------------------------
    void CLASS_INI();
    void Class_DSP(int16_t slot, int16_t v);
    void SINKI();
    void OpenAttrWindow();   // the theme toolbar's attribute window (SUBF3) for the current theme
    void OpenCondSearch();   // the theme toolbar's condition search (SUBF7)

    // ---- mapview (subsystem 3) -------------------------------------------------------------------
    void MapTool_Click(int16_t index);
    void LayReDraw2();

    // ---- project (subsystem 4) -------------------------------------------------------------------
    void New_Proj();
    void RED_Proj();
    void REWRT_Proj();
    void WRT_Proj();

    // ---- editing (subsystem 7) -------------------------------------------------------------------
    void EditTool_Click(int16_t index);
    void SINKI2(int16_t kind);
    void Mnu_Theme(int16_t index);
    void DELTBL_CNV();
    void POINT_MOV();
    void ZUKEI_PNT(int16_t mode);

    // ---- relief (subsystem 11) -------------------------------------------------------------------
    void Menu3D_Dispatch(int16_t index);
    void ThreeD_Cont();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void buildThemeTree();  // themes/: the tree's mouse handlers and the popup menus' items
    void runCommand(const QString& keyword);
    void PMOV();
    void shapeEditForward(int16_t kind, int16_t editButton, bool switchToolbar);
    bool unloaded_ = false;
};

// Colours of the system (32-bit, red in the low byte) and Qt's.
QColor vbColor(int32_t color);
int32_t vbColorOf(const QColor& color);
