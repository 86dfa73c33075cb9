#pragma once
// VELMF: the main window, the frame in which every view's map window and every attribute window
// opens as a child. Its members are grouped by the subsystem whose folder defines them; the core's
// own members (start, command channel, menus, toolbars, shutdown) are defined in core/ui/.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/appcontext.h"
#include "core/names.h"
#include "core/themehold.h"
#include "platform/controls/commandfield.h"
#include "platform/dialogs/dialogs.h"
#include "platform/map/layers.h"
#include "platform/ui/application.h"
#include "platform/ui/listview.h"
#include "selection/follow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QToolButton;
class QStatusBar;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class SUBF1;
class SUBF2;
class SUBF5;
class SUBF7;
class VelmF0;
namespace relief {
struct ReliefGrid;
}
namespace gis {
class MapControl;
}
namespace ui {
class CommandButtonArray;
class FlexGrid;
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
    QLineEdit* Text2 = nullptr;          // hidden: the marker character of TEST_Point_Draw
    ui::CommandField CMDTXT;             // the command channel
    ui::CommandField LINKSW;             // inbound link fields (dormant)
    ui::CommandField LINKOPT;
    QFrame* LeftPanel = nullptr;         // project label, view tabs, theme tree, property sheets
    QLabel* ProjLabel = nullptr;
    QTabBar* SSTab1 = nullptr;           // one tab per view: caption = view name, data = view number - 1
    QWidget* SSTab1Page = nullptr;       // the strip's body under its tabs; shown and hidden with SSTab1
    QTreeWidget* TreeView1 = nullptr;
    QFrame* ViewP = nullptr;             // view property sheet (filled by themes/)
    QFrame* ThemeP = nullptr;            // theme property sheet (filled by themes/)
    QFrame* BaseP = nullptr;             // the sheet area under the tree: ViewP, ThemeP, the scroll bars
    QScrollBar* VScroll1 = nullptr;      // scrolls both sheets up and down (values in twips)
    QScrollBar* HScroll1 = nullptr;      // would shift both sheets sideways; never shown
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
    // The looks of the map toolbar and the edit toolbar: the active view's modes, never kept apart
    // from them. A tool button shows pressed exactly when the view holds its tool (MapToolMode), an
    // add button of the edit toolbar when the view digitises its kind (MapEditMode), the move while
    // the view's map waits for the target of a point move; every other button shows raised. A view
    // digitises, and a point move waits, only while the edit toolbar with its button is on the
    // screen; each view's map shows the pointer of its tool (MAPF::Pointer_Follow). They follow once
    // every procedure is over (ui::AtProcedureEnd), whatever changed the modes, put the edit toolbar
    // away or made another view active.
    void Toolbars_Follow();
    void CMBTBN_DEL1();
    void CMBTBN_DEL2();
    void CMBTBN_DEL3();

    // The view number of a view name (the tab strip's captions and tags); keeps the theme menu's
    // first two items in step with the edit state of that view's current theme. Each call counts in
    // ViewLookups.
    int16_t View_No(const QString& name);
    uint64_t ViewLookups = 0;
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
    // What the last mouse-down in the tree hit. The tree's pick is the view's current theme alone: a
    // press on a theme's node makes it current, and a drag started there moves the current theme; one
    // started on the view's node moves none; one started on empty space does nothing.
    enum class TreePress : uint8_t { None, ViewNode, ThemeNode };
    TreePress PressedOn = TreePress::None;
    // Empties the theme tree; every emptying raises TreeGeneration, so that a handler that let
    // pending events run knows whether the items it held are gone.
    void Tree_Clear();
    uint32_t TreeGeneration = 0;
    // The view whose themes the tree lists (0 while it lists none), and the highlight on the node of
    // that view's current theme (themes/ui/tree.cpp).
    int16_t TreeViewNo = 0;
    void TreeHighlight_Follow();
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
    // Whatever made another view active or another theme current (a tree click, a tab, a view
    // closed or added, a theme deleted or added, a project opened or started) ends here what
    // belonged to the former one: the gradation panel and a point move waiting for its target. The
    // selection lists follow the theme current now once the procedure is over.
    void CurrentTheme_Follow();

    // ---- themes: gradation -----------------------------------------------------------------------
    // The gradation panel ClassPic: its controls are made the first time the panel is used.
    QPushButton* Command11 = nullptr;    // "X": hides the panel
    QComboBox* Combo3 = nullptr;         // the classifiable fields
    QFrame* ClsCol[2] = {};              // ramp colours: top (0), bottom (1)
    QCheckBox* OUTL = nullptr;           // "OutLine"
    QLineEdit* Text3 = nullptr;          // class count
    QPushButton* Command3 = nullptr;     // "展開"
    QLineEdit* GRDPATH = nullptr;        // the break file
    QPushButton* Command6 = nullptr;     // "参照"
    QPushButton* Command7 = nullptr;     // "保存"
    ui::FlexGrid* Grid1 = nullptr;       // class numbers and break values
    QPushButton* Command4 = nullptr;     // "グラデーション表示"
    int16_t GridCellFresh = 0;           // 1: the next key typed replaces the current cell's text
    // The theme the panel was filled for (view, slot and name); the panel acts on it only while it
    // is the active view's current theme, and closes once another view or theme is current.
    int16_t GradView = 0;
    int16_t GradSlot = -1;
    QString GradName;
    void GradPanel_Follow();
    void CLASS_INI();
    void Grid_DataSet(int16_t count);
    // The layer of the active view's theme in slot `slot` drawn in the classes its record holds.
    void Class_black(int16_t slot);
    void RampColor_Pick(int16_t index);
    void ClassCount_Change();
    void Grad_Expand();
    void Grid_CellMove();
    void Grid_KeyIn(int16_t key);
    void Grad_Apply();
    void GradPanel_Close();
    void Gin_Write();
    void Gin_Read();
    // The gradation legend list Picture6.
    QLabel* Label8 = nullptr;            // the theme whose legend is listed
    QPushButton* Command10 = nullptr;    // "X"
    ui::ListView* LView = nullptr;
    QPushButton* Command9 = nullptr;     // "消去"
    ui::ImageList ImageList1;            // the colour chips
    void Class_DSP(int16_t slot, int16_t view);
    void Legend_Close();
    void Legend_Erase();
    // The theme whose classes the legend list shows (Class_DSP), wherever the list moves it.
    core::ThemeHold LegendTheme;
    // The legend list is up only while its theme's layer is drawn in classes on its view's map: it goes
    // once a procedure has left the theme hidden, out of its scale range, ungraded, deleted or closed
    // with its view, whatever did it, and stays while a rewrite builds the layer again in its classes.
    void Legend_Follow();
    // ---- themes: gradation (end) -----------------------------------------------------------------
    // ---- themes: sheets -------------------------------------------------------------------------
    // The view sheet (ViewP) and the theme sheet (ThemeP) in the left panel, and the help line under
    // them. Both sheets hold no state of their own: a fill shows the records, a handler writes them.
    // Captions of both sheets by row index (Label3), value captions (Label5), colour boxes (VCOL).
    std::map<int, QLabel*> Label3, Label5;
    std::array<QPushButton*, 6> VCOL{};
    QLineEdit* VWTXT = nullptr;       // view name; red while an edit is not confirmed with Enter
    QComboBox* Combo2 = nullptr;      // coordinate system (CoordSys 0..3)
    QLineEdit* LAYTX = nullptr;       // theme name; red until Enter
    QToolButton* HDlog = nullptr;     // opens the display-style dialog
    QLineEdit* Text1 = nullptr;       // display size
    std::array<QPushButton*, 3> Check1{};  // gradation, unique values (hidden), labels
    QComboBox* Combo1 = nullptr;      // label field
    QToolButton* Command5 = nullptr;  // opens the font dialog
    QLineEdit* RMin = nullptr;
    QLineEdit* RMax = nullptr;
    QLabel* PROMSG = nullptr;         // help line
    // The left panel's layout for its height (on every resize of LeftPanel, the first included);
    // the scroll bars' handlers move both sheets; the legend list follows Picture6's height.
    void Panel_Resize();
    void Sheet_VScroll();
    void Sheet_HScroll();
    void Legend_Resize();
    void buildSheets();  // the rows of both sheets and the help line, once from the constructor
    void View_info_chg();
    // The view the view sheet was last filled for (0 before the first fill): the tree and the sheets
    // follow the selected tab, and a sheet handler writes only the view the sheet shows.
    int16_t ViewSheetView = 0;
    void ViewName_Key(int16_t& key);
    void PanelColor_Pick(int16_t index);
    void Tabs_Focus();
    // Tabs_Focus is activating the chosen view's window: that window's activation selects no tab.
    bool TabFocusing = false;
    void Row_Highlight(int16_t index);
    void Row_Help(int16_t index);
    void LABEL_SET();
    void LabelField_Pick();
    void LabelFont_Pick();
    void Style_Open();
    void SymSize_Edit();
    void MinScale_Edit();
    void MaxScale_Edit();
    void ThemeName_Key(int16_t& key);
    // The theme the theme sheet shows (view, slot and name); slot -1 before the first fill. Its
    // handlers write this theme and no other: once the list or the active view has moved on, they
    // write nothing.
    int16_t SheetView = 0;
    int16_t SheetSlot = -1;
    QString SheetName;
    // The sheet's theme, made the current theme of its view for the layer procedures that work on
    // the current theme; raises when the sheet shows no theme now.
    ThemeRecord& SheetTheme_Current();
    // Boxes 1..5 of PanelColor_Pick: the picked colour into the sheet's theme.
    void ThemeColor_Store(int16_t box, int32_t color);

    // A check box of the theme sheet changed (0 gradation, 1 unique values, 2 labels).
    void ThemeChk_Toggle(int16_t index);
    // ---- themes: tree and layers ---------------------------------------------------------------
    // The theme layers of the active view's map: the current theme shown (at its place in the
    // drawing order, with its labels), its symbol and labels pushed onto its layer, every theme
    // shown or hidden at once. The map keeps its extent unless `rule` says otherwise: the user's
    // own command that shows a theme (テーマの表示, すべてのテーマ表示) brings the theme's extent
    // onto a map that was empty.
    void LayDraw(gis::Layers::ExtentRule rule = gis::Layers::KeepsExtent);
    // Takes every layer off the active view's map and marks every theme of the view hidden; the map
    // is not redrawn.
    void Layer_Del();
    void DRW_CHG();
    void AUTO_LAB();
    void DEL_LAB();
    void ALL_Theme();
    // Empties the probe map of a theme insertion. The probe here is a layer of its own that goes
    // when the insertion ends, so there is no map to empty; writers that register a saved file call
    // this before they insert it, as they always have.
    void map2Layer_Del();
    // The theme tree: picking a node (any button; the right one opens POP1 or POP2), dragging a
    // theme onto another node, the selection list of the current theme.
    void Tree_NodePick(Qt::MouseButton button, const QPoint& pos);
    void Tree_DragStart(Qt::MouseButtons buttons);
    void Tree_DragTrack(const QPoint& pos);
    void Tree_DropMove();
    void Sel_Change();
    // The theme whose records SelList holds, as the last rebuild or selection step of the map left
    // it (empty for none).
    core::ThemeHold SelListTheme;
    void SelList_Own(int16_t v, int slot);
    // The selection lists and the highlight of the active view's current theme made to agree with
    // its flags (themes/ui/tree.cpp): before every command that acts on a selection. Once every
    // procedure is over (ui::AtProcedureEnd), never in its middle, the lists follow (Lists_Follow)
    // and each map window's highlight (MAPF::Highlight_Follow).
    void Selection_Follow();
    void Lists_Follow();
    // Before a command that acts on the current theme's selection by number (a delete, a move, the
    // selection as a shapefile, a copy): false when its file changed on disk since the map read it
    // (the selection dropped and told, mapview::ui::followDisk); else, after Selection_Follow,
    // whether a feature is flagged and the map highlights it. A selection that the map does not show (its theme hidden or out of its
    // scale range) is told as "選択状態のフューチャーがありません" and kept; no selection at all is
    // told so only when `tellNone`.
    bool Selection_OnScreen(bool tellNone);
    bool TreeDragging = false;
    // The theme toolbar's shape-edit tooltips (row 3 of ToolTipTable) for a kind 1..3.
    void Tip3_Set(int16_t kind);
    // The items of the tree's popup menus: POP1 for a hidden theme, POP2 for a shown one.
    void ThemePop_Hidden(int16_t item);
    void ThemePop_Shown(int16_t item);

    // The new-theme command of the view menu (editing/ui/newtheme_ui.cpp): asks the kind, then the
    // file; ReadErr 0 when a theme was created.
    void SINKI();

    // ---- attributes (subsystem 8) ----------------------------------------------------------------
    // The theme toolbar's attribute window (SUBF3) for the current theme, and its condition search
    // (SUBF7, not modal).
    void OpenAttrWindow();
    void OpenCondSearch();
    // The condition search dialog while it is loaded; the columns that its list and the statistics
    // dialog's list sorted last (kept across their loads).
    QPointer<SUBF7> CondSearch;
    int16_t SortCol = 0;
    int16_t LastSortKey = 0;

    // ---- mapview (subsystem 3) -------------------------------------------------------------------
    void MapTool_Click(int16_t index);
    void LayReDraw2();

    // ---- project (subsystem 4) -------------------------------------------------------------------
    void New_Proj();
    void RED_Proj();
    void REWRT_Proj();
    void WRT_Proj();
    // Opens the project file at `path` (the open dialog's choice, or the file named on the command
    // line): the current project is closed first; the file's own idea of its path is not taken.
    void openProject(const QString& path);

    // ---- sketch (subsystem 5): the main window's copies of the map window's point writers ---------
    // The buffer's points as the current theme's working copy on the active view's map: as it is
    // digitised (Point_Draw3) and as a whole result (Point_Draw, which lists an unlisted working copy
    // as a theme); the points in the edit colour.
    void Point_Draw3();
    void Point_Draw();
    // The point converter's variant, which nothing calls: as MAPF::Point_EntR with this window's
    // table writers; the vertex markers stay on the map and LastDbfPath as it was.
    void Point_EntR(const QString& genPath, const QString& shpBase);
    // ---- sketch (subsystem 5): the vertex markers and the edited-line layer ----------------------
    // The vertex buffer (entries 0 .. VertexCount - 1) on the active view's map during vertex
    // editing: every vertex as a marker of the layer "PPTEMP" (labelled from its ID when Lab_Flag
    // is 1), or the buffer's lines as the layer "LTEMP", both in SPTEMP and on top of all layers.
    void Point_Draw4(int16_t Lab_Flag);
    void Line_Draw4();
    // The buffer's points as the marker layer "MEJIRUSI" in SPTEMP (the vertex marker, no labels;
    // "SHPファイル読込エラー" when the layer cannot be added), and as the test marker layer "0MARK"
    // (the character that the hidden Text2 holds, in the font "ESRI Transportation & Municipal",
    // size 15, black).
    void MEJIRUSI_Point_Draw();
    void TEST_Point_Draw();

    // ---- editing (subsystem 7) -------------------------------------------------------------------
    void EditTool_Click(int16_t index);
    // Every feature of the theme in `slot` of the window's view into the vertex buffer, and nothing
    // else: "JYO" of all the records of its file (under edit its working copy; a theme created new is
    // read from that directly, and has no features before its first shape). `loaded` runs on the
    // buffer so loaded (the rewrite of the working copy from it); then the selection goes back to
    // the user's (lists, flags, highlight), the buffer still holding the whole theme. False, with
    // the refusal shown, the selection put back and the buffer holding its features, when not all
    // could be read.
    bool loadWholeTheme(MAPF& w, int slot, const std::function<void()>& loaded = {});
    void SINKI2(int16_t kind);
    void Mnu_Theme(int16_t index);
    // ---- editing: delete, point move, clipboard and vertex markers (delete_ui, pointmove_ui,
    // clipboard_ui, vertex_ui) ------------------------------------------------------------------
    // DelList := the selection; more selected features than DelList holds are refused with a message
    // and raise SubscriptOutOfRange, with DelList empty, so the caller stops before any delete.
    void DELTBL_CNV();
    // The features in DelList out of the current theme's working copy (lines and polygons, points),
    // DelList emptied whatever happens; true when the working copy was rewritten, and only then is
    // the theme switched onto it.
    bool ZUKEI_DEL();
    bool POINT_DEL();
    // The point move: every point into the buffer and the working copy rewritten (POINT_PNT, true
    // when the points were read and written: the map then waits for the target), then the points in
    // DelList at PickXY (POINT_MOV, true when rewritten). A rewrite that fails is told.
    bool POINT_PNT();
    bool POINT_MOV();
    // The theme a point move waits for its target in ("XY" in its view's Text1): the pick is its
    // while that view is active and the theme its current one, and ends once either changes.
    int16_t PickView = 0;
    QString PickTheme;
    void PointPick_Follow();
    void PointPick_End();
    // The vertex buffer (the selected features) into the clipboard with SelList(0 .. SelCount), the
    // first vertex the reference point; the paste buffer sized to the clip and emptied.
    void CopySub2();
    // The window's copies of the clipboard members, which nothing calls: CopySub as CopySub2, the
    // reference point shown as the marker "MEJIRUSI" meanwhile; BunL1_sec as the map window's;
    // Hari_Point and Harituke as the map window's paste, the lines saved as a new shapefile chosen
    // in the save dialog (SHP_WRT_Line) and the points likewise (SHP_WRT_Point), the polygons
    // rewritten into the working copy (Poly_DrawALL), which the theme is then switched onto.
    void CopySub();
    void BunL1_sec();
    bool Hari_Point(double X, double Y);
    void Harituke(double X, double Y);
    // The vertices of the selected features (SelFirst when none) as the markers "PPTEMP"; with
    // mode 1 then their segments as the layer "LTEMP" (ZUKEI_LIN).
    void ZUKEI_PNT(int16_t mode);
    void ZUKEI_LIN();
    // ---- editing: end of editing (endedit) ----------------------------------------------------
    // The working copy saved back over the theme's own files (HENEND) or under a name chosen in the
    // save dialog (HENEND2), the three files replaced as one step; the selection layer saved under
    // a chosen name (CRT_SHP). True when the files were saved; a failure leaves every file as it
    // was, tells the user and keeps the theme on its working copy.
    bool HENEND();
    bool HENEND2();
    void CRT_SHP();
    // The one question before edits are closed: before the program ends or a project is cleared or
    // opened (v 0), view v's window closes, or slot `slot` of view v leaves its view. For each of
    // those themes under shape edit or table edit, asks whether to save the edit (Yes saves it as the
    // end of editing or the table menu's save does, No lets it go). False when the close must not go
    // on: Cancel, or a save that failed (told).
    bool AskUnsavedEdits(int16_t v, int slot = -1);
    // True while the program ends or a project closes every view: the views then close unasked.
    bool ClosingAllViews() const { return unloaded_ || closingViews_; }

    // ---- shpwrite: save as, whole rewrites, buffer resets (rewrite) ------------------------------
    // The vertex buffer saved as a new shapefile of the kind under a name chosen in the save dialog,
    // registered as a theme of the active view unless the view already has it; SaveFailed is 1 after a
    // cancel or a failure. DFX_WRT_Line saves lines for the DXF conversion and leaves every error to
    // its caller.
    void SHP_WRT_Point();
    void SHP_WRT_Line();
    void SHP_WRT_Poly();
    void DFX_WRT_Line();
    // The active view's current theme rebuilt in its working copy from the buffer, the rows of the
    // features in DelList dropped and PasteRecCount rows added, and shown again in its own symbol.
    void Point_DrawALL();
    void Line_DrawALL();
    void Poly_DrawALL();
    // The buffer emptied before a new theme is digitised (Poly_Ini leaves a polygon, rectangle or
    // circle being digitised alone).
    void Point_Ini();
    void Line_Ini();
    void Poly_Ini();
    // The buffer as <folder>/<name>.gen, .shp, .shx and .dbf; no layer.
    void Poly_Draw_New(const QString& folder, const QString& name);
    void Line_Draw_New(const QString& folder, const QString& name);
    // ---- selection: the main window's copies of the record-list selection -------------------------
    // As the active view's map window's members of the same names, on the active view.
    void Detl_MakeJyo();
    void Detl_Make2Jyo();
    void Detl_Make3Jyo();
    void Point_Draw2();
    void Line_Draw2();
    void Poly_Draw2();
    // The selection layer's table and map layer on the active view's map, placed directly above the
    // theme's layer (found without regard to case): the rows of SelFlags, or a row for each feature
    // of the buffer by its record number; DaiRecList and DaiRecCount become a copy of SelList and
    // SelCount. Any failure ends it without a message.
    void DaiRec3(const QString& path, int16_t kind);
    void DaiRec3(const QString& path, int16_t kind, const std::vector<int32_t>& featureRecords);

    // ---- relief (subsystem 11) -------------------------------------------------------------------
    void Menu3D_Dispatch(int16_t index);
    void ThreeD_Cont();
    // The exaggeration asked and the relief built from the sampled grid; false when the build
    // stopped (a cancelled or unreadable exaggeration, a failure told), which leaves the area pick
    // armed. Nothing is built while ReadErr is 1.
    bool THREED_SUB();
    // Nothing in the program calls these: THREED_SUB up to the projection, its projected values then
    // rescaled and the vertex buffer emptied, nothing written; and the projection of the height
    // samples onto the last relief.
    void THREED_SUB2();
    void Project1();
    void DEM3D();
    // The data conversions, which no menu item starts: DXF drawings to shapefiles, grid-square
    // statistics to their squares.
    void DXFSHAPE();
    void DXF_WRT_Point();
    void Toukei_Grid();
    std::shared_ptr<relief::ReliefGrid> ReliefGrid;  // the relief's tables, kept until the next build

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
    bool closingViews_ = false;
    // project: closing every view and emptying the tables, once the edits in them are asked about
    // (false, with nothing closed, when the user keeps them); the save dialog; the writing.
    bool clearProject();
    void openProjectFile(const QString& path);
    bool askSavePath();
    void saveProject(const QString& path);
    void ClassPic_Build();
    void Picture6_Build();
    // What Lists_Follow read when it last made the lists follow the flags (selection/follow.h), and
    // the view tab strip it looked the active view up from: the selected tab, the number of views and
    // each tab's caption and tag, all that ActiveView reads. While the strip is as it was, the active
    // view is the one looked up then.
    std::optional<selection::FollowMark> listsFollowed_;
    struct ViewTabsMark {
        int16_t view = 0;
        int current = -1;
        int16_t viewCount = 0;
        QList<core::ViewTab> tabs;
    };
    ViewTabsMark viewTabsMark(int16_t view) const;
    bool viewTabsHold(const ViewTabsMark& mark) const;
    ViewTabsMark listsTabs_;
    // What the toolbars showed when they last followed (none: they follow at the next procedure's
    // end), and that follow once every procedure is over.
    struct ToolbarsShown {
        int16_t tool = 0, edit = 0;
        bool moveWaits = false;
        bool operator==(const ToolbarsShown&) const = default;
    };
    std::optional<ToolbarsShown> toolbarsShown_;
    std::unique_ptr<ui::AtProcedureEnd> toolbarsFollow_;
    // AppContext::waitsTold emptied, and AppContext::saveWait begun anew, once every procedure is over.
    std::unique_ptr<ui::AtProcedureEnd> waitsForgotten_;
    // Lists_Follow once every procedure is over; the window's first member to go.
    std::unique_ptr<ui::AtProcedureEnd> selectionFollows_;
    // TreeHighlight_Follow once every procedure is over.
    std::unique_ptr<ui::AtProcedureEnd> treeHighlightFollows_;
    std::unique_ptr<ui::AtProcedureEnd> legendFollows_;
};

// Colours of the system (32-bit, red in the low byte) and Qt's.
QColor vbColor(int32_t color);
int32_t vbColorOf(const QColor& color);
