#pragma once
// MAPF: the map window of one view, a sub-window of the main window's work area. It holds the
// view's map Map1 in the frame Frame1, the scale readout above the map and the hidden command box
// Text1. The main window keeps it in ViewWindows at view number - 1.
//
// The window works on its own view, the number it was created for: its after-draw step, its layer
// procedures and its unload never take another view's themes, also when it draws or closes while
// another view is the active one.
#include <QMdiSubWindow>
#include <QStringList>
#include <cstdint>

#include "core/appcontext.h"
#include "mapview/navigation.h"
#include "platform/controls/commandfield.h"
#include "platform/map/widget/mapcontrol.h"

class QFrame;
class QLabel;
class VELMF;

class MAPF : public QMdiSubWindow {
    Q_OBJECT
public:
    // The window of view viewNo, not yet loaded: Load gives it its caption.
    MAPF(AppContext& context, int16_t viewNo, QWidget* parent = nullptr);
    ~MAPF() override;

    AppContext& cx;
    const int16_t ViewNo;

    // ---- the window shell --------------------------------------------------------------------------
    QFrame* Frame1 = nullptr;          // holds the other controls; its pointer is the map's
    gis::MapControl* Map1 = nullptr;
    QLabel* Label1 = nullptr;          // "1/"
    QLabel* SIKU = nullptr;            // the scale denominator
    ui::CommandField Text1;            // the command box
    QString Tag;                       // the view name, and nothing else

    // The caption is the view name; setting it the first time loads the window (View_Load).
    QString Caption() const { return windowTitle(); }
    void Load(const QString& caption);
    // The window's designed size, which cascading gives it.
    QSize sizeHint() const override;

    // Members, as the window declares them.
    mapview::ExtentHistory ZoomHist;   // with its count ZoomHist.count()
    int16_t JustLoaded = 0;
    int32_t DragIndex = 0;
    int16_t DragFlag = 0;
    gis::Recordset SelRecs;            // a search result waiting to be drawn
    gis::Recordset ShapeRecs;
    gis::Shape SelShape;

    void View_Load();
    void View_Activate();
    void View_Resize();
    void View_Unload();
    void Frame_Move();

    // The pointer over the map (Frame1's pointer): 1 arrow, 2 cross, 11 hourglass, 99 the picture
    // of a cursor or icon file in the program folder (a name such as "cur/ZOOMIN.cur").
    int MousePointer() const;
    void setMousePointer(int pointer);
    void setMouseIcon(const QString& programFile);
    // The hourglass while the main window works on this view, the arrow after it.
    void SetBusy(bool busy);
    // Prints the map: fileName "" prints to the printer, a name writes a PDF there.
    void PrintMap(const QString& documentName, const QString& fileName, bool landscape);

    // ---- the command box ---------------------------------------------------------------------------
    void Cmd_Dispatch();

    // ---- layers of the view's themes (the current theme unless a slot is given) ----------------------
    void LayDraw();
    void LayDraw(int slot);
    void LayReDraw();
    void LayReDraw(int slot);
    void Layer_Del2(const QString& name);
    void LayReDraw2();
    void map2Layer_Del() {}
    // Empties the current theme's selection flags, removes its selection layer from the map (names
    // compared as `cs` says), redraws and deletes the selection layer's .shp, .shx and .dbf.
    void dropSelection(Qt::CaseSensitivity cs);

    // ---- after each draw -----------------------------------------------------------------------------
    void Map_PostDraw(int index);

    // ---- the mouse on the map ------------------------------------------------------------------------
    void Tool_Down(int button, int shift, float x, float y);
    void Tool_Move(int button, int shift, float x, float y);
    void Tool_Up(int button, int shift, float x, float y);

    // ---- selection: record-reading selections -----------------------------------------------------------
    // Selections that read the current theme's shapefile record by record (selection/recselect.h).
    // The hidden check box "Check1": 1 sends a rectangle or click selection into the theme's working
    // copy instead of its selection layer. No window element sets it.
    int16_t cut = 0;
    // The rectangle (SelRect's values) by the theme's kind: points, lines, or polygons with the
    // features under its corners.
    void Select_hantei(double top, double left, double bottom, double right);
    void Iden_selP(double top, double left, double bottom, double right);
    void Detl_Make();
    void Detl_Make2();
    void Detl_Make3();
    // JyoList (every record when JyoMode is 2) as the selection, drawn as the selection layer.
    void Detl_MakeJyo();
    void Detl_Make2Jyo();
    void Detl_Make3Jyo();
    // The feature at SelRect's top-left point as the only selection.
    void Select_hantei2();
    void Iden_selP2();
    void Detl_MakeP();
    // The whole theme into the vertex buffer and the working copy rewritten from it. With rewrite
    // false (the polygon cleaning's read) the line reader only fills the buffer, each part of a
    // record a feature of its own.
    void ZUKEI_Select();
    void Detl_MakeALL_PL();
    void Detl_MakeALL_LI(bool rewrite = true);
    void Detl_MakeALL_PN();
    // The representative point of every polygon of the shapefile into the vertex buffer, the
    // polygons' rows into the working table.
    void DAIHYOU(const QString& path);

    // ---- built by another helper (sketch): selection highlight and working-copy layers ---------------
    void Line_Draw2();
    void Poly_Draw2();
    void Point_Draw();
    void Line_Draw();
    void Poly_Draw();
    void Point_Draw3();
    // ---- built by another helper (rewrite): whole rewrites of working copies ---------------------------
    void Line_DrawALL();
    void Poly_DrawALL();
    // ---- built by another helper (sel): selection tables -------------------------------------------------
    void DaiRec3(const QString& path, int16_t kind);
    void DaiRec2(const QString& path, int16_t kind);
    void DaiRec(const QString& path);

    // ---- members of other subsystems that this window does not carry yet -----------------------------
    // Each records its call in Pending (its name and the arguments that matter) and does nothing else.
    QStringList Pending;
    void Sel_Draw(gis::Recordset records, int32_t color, bool outline);
    void Sel_Mask();
    void ALL_Select();
    void Point_Draw2();
    void CLEAN_SEC();
    void Poly_Draw3();
    void BunL1_sec();
    void HEN_START();
    void SP_Line();
    void Line_DrawX(int16_t n);
    void Labels_Draw();
    void Select_Arm(int16_t toolMode, int button, int shift, const gis::Point& p);
    void Label_Place(const gis::Point& p);
    void Height_Sample(const gis::Point& p);
    void Shape_RightButton(int shift);
    void Point_Pick(const gis::Point& p);
    void Shape_Input(int16_t editMode, int button, int shift, const gis::Point& p);
    void Area_Pick();
    void Edit_Arm(int16_t editMode, int button, int shift, const gis::Point& p);
    void Hover_Search(int16_t kind, const gis::Point& p);
    void Vertex_DragEnd();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    VELMF& mainWindow() const;
    int16_t currentSlot() const;
    void sizeControls();
    void pushExtent();
    void bearingReadout(double ax, double ay, double bx, double by);
    void pending(const QString& call) { Pending << call; }

    bool loaded_ = false;
    bool unloaded_ = false;
};
