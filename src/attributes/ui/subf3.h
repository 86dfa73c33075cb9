#pragma once
// SUBF3: the attribute window, a sub-window of the main window's work area. It shows the attribute
// table of the theme it was opened for in the grid TDBGrid1, over its own copy of the table in the
// program folder bound to the data control Data1 as a read-only snapshot. From it the user marks
// the rows of the features selected on the map, steps through them, selects or clears rows, sorts,
// jumps to the first or last record, opens the condition search and the statistics, prints a coding
// sheet, and carries a table edit of the theme.
//
// Each window has a copy of its own: "DBTEMP.dbf" while no other open window holds that name and no
// theme's file bears it, else "DBTEMP_<n>.dbf" (deleted when its window closes, core::ScratchName),
// so one window never shows another's table, no copy is ever taken over a theme's table, and
// the statistics always count the table of the window that opened them. The window holds the theme
// it was opened for (core::ThemeHold), which it finds wherever the theme stands now in its view's
// list: the rows it marks come from that theme's selection flags (rows the user selects in the grid
// stay the grid's own), its copy is taken again when the theme's table has changed since (another
// file once its shape edit begins or ends, rows added or deleted), and its copy goes back only into
// that theme's working table, only at the end of a table edit that this window began. A window
// never writes its copy back during a shape edit: the working table then belongs to the shape edit
// (rows it added would be lost). Once the theme is deleted, every action that needs it says so.
#include <QMdiSubWindow>
#include <QPointer>
#include <map>
#include <optional>

#include "attributes/search.h"
#include "attributes/ui/attrui.h"
#include "core/appcontext.h"
#include "platform/dbf/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/map/shapes.h"
#include "platform/ui/dbgrid.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QPainter;
class VELMF;
namespace ui {
class CommandButtonArray;
}

class SUBF3 : public QMdiSubWindow {
    Q_OBJECT
public:
    // Creates the window for the active view's current theme and loads it (Tbl_Load); not shown.
    SUBF3(AppContext& context, QWidget* parent = nullptr);
    ~SUBF3() override;

    AppContext& cx;

    // ---- controls (places in twips) -----------------------------------------------------------------
    QWidget* Form = nullptr;                  // the client area under the menu bar
    QMenuBar* Menus = nullptr;
    ui::CommandButtonArray* Tool1 = nullptr;  // 0..9
    QPushButton* Command11 = nullptr;         // "▲　前の選択行へ"
    QPushButton* Command10 = nullptr;         // "▼ 次の選択行へ"
    QPushButton* Command9[2] = {};            // first record, last record
    ui::DBGrid* TDBGrid1 = nullptr;
    dbf::Data* Data1 = nullptr;
    QFrame* Picture1 = nullptr;               // the sort panel
    QLabel* Label29 = nullptr;
    QLabel* Label1[2] = {};
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Check1[2] = {};              // "昇順", "降順" of the first key
    QPushButton* Check2[2] = {};              // of the second key
    QPushButton* Command6 = nullptr;          // "ソート開始"
    QPushButton* Command8 = nullptr;          // "キャンセル"
    QPushButton* Command1 = nullptr;          // hidden: "選択状態の解除"
    QPushButton* Command2 = nullptr;          // hidden: "選択強調表示"
    QPushButton* Command3 = nullptr;          // hidden: "計算"
    QPushButton* Command4 = nullptr;          // hidden: "終了"
    QPushButton* Command5 = nullptr;          // hidden: "フィールド定義"
    QPushButton* Command7 = nullptr;          // hidden: "印　刷"
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    ui::CommonDialog CmDlog1;                 // the printer dialog: where the coding sheet goes
    QMenu *MnuFile = nullptr, *MnuEdt = nullptr, *MnuTbl = nullptr, *MnuFld = nullptr;
    std::map<int, QAction*> MnuiFile1, MnuTbl1, MnuFld1;
    QAction* MnuEdt1 = nullptr;

    // ---- variables of the window ----------------------------------------------------------------------
    QString Tag;                              // the view number it was opened from, as text
    QString TblFolder;                        // the folder of the copy (the program folder)
    QString TblName;                          // the copy's base name
    double DesignWidth = 0, DesignHeight = 0, GridWidth = 0, GridHeight = 0;
    QList<QByteArray> SelMarks;               // the kept rows' bookmarks
    QList<int32_t> SelRecNos;                 // their 1-based positions in the current order
    int32_t SelMarkCount = 0;
    std::optional<gis::Rectangle> SavedExtent;
    // The theme the window was opened for; empty when it opened without one.
    core::ThemeHold Theme;
    // What the copy was taken from.
    attrui::TableCopy Taken;

    // The caption names the theme; setting it is how the main window names the window.
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // ---- the window (load, layout, unload) -----------------------------------------------------------
    void Tbl_Load();
    void Tbl_Resize();
    // The window's unload: its table let go, and the table edit it carries copied back into its
    // theme's working table. False when that copy failed: told (editing::tellWriteFailed), the rows
    // shown again and the window to stay open with its edit, so that no save of the edit takes the
    // working table as it was before; at the program's end, where every edit was asked about first,
    // the window goes all the same.
    bool Tbl_Unload();
    // Copies the window's copy over its theme's working table; raises when that fails.
    void UWAGAKI();
    void Tool_Dispatch(int16_t index);
    void Jump_Click(int16_t index);          // Command9(index): first (0) or last (1) record
    void Mnu_File(int16_t index);
    void Mnu_Field(int16_t index);

    // ---- grid selection and sort ---------------------------------------------------------------------
    // The rows of the features selected on the map lit in the grid and kept for the step buttons; the
    // rows lit and kept before are cleared, so the grid shows the selection as it is now (none when
    // nothing is selected).
    void BookMK();
    void BookAL();
    void Sel_Clear();
    void Sel_Next();
    void Sel_Prev();
    void SETSORT();
    void Check_Click(int16_t pair, int16_t index);  // pair 1 (Check1) or 2 (Check2)
    void Sort_Start();                             // Command6 "ソート開始"
    void Sort_Cancel();                            // Command8 "キャンセル"
    void Sort_Sub(const QString& text);

    // ---- coding sheet ---------------------------------------------------------------------------------
    void Coding_Print();

    // ---- table edit, layers -----------------------------------------------------------------------------
    void Tbl_Menu(int16_t index);
    // The window's theme's layer and selection layer taken off its view's map, the extent noted.
    void Layer_Del2(const QString& name);
    // The window's theme's layer back on its view's map at the noted extent.
    void LayDraw();
    // True while this window carries the table edit of its theme (it ran "編集を開始").
    bool TableEditOwner = false;
    // Whether this window, still open, carries the table edit of the theme of view `view`, slot
    // `slot`.
    bool carriesTableEdit(int16_t view, int slot) const;
    // The table edit this window carries written back as "編集内容を保存" writes it, then ended as
    // "編集を終了" ends it, without a question of its own (the one who closes the edit asked). False,
    // with the edit going on, where writeBack wrote nothing.
    bool saveTableEdit();
    // The table menu's save as (editing/): the edited theme's files under a name chosen in the save
    // dialog.
    void HENEND2();

    // The theme's table may have changed (its layer was read again from its files): each open
    // window of the theme takes its copy again when the table differs from it (followTheme), once
    // the procedure that wrote the table has let events run or ended, so the grid never shows rows
    // that are gone. A window whose theme is gone by then, or that carries a table edit, stays as it
    // is.
    static void tableChanged(AppContext& cx, const ThemeRecord& t);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void placeStepButtons(int top);
    void buildMenus();
    VELMF* mainWindow() const;
    // The active view, as the window finds it at load.
    int16_t activeView() const;
    // The window's own theme wherever it stands now, else null (deleted).
    ThemeRecord* ownTheme() const;
    // ownTheme; a theme that is gone is told, and null returned.
    ThemeRecord* heldTheme();
    // heldTheme, with the window's copy brought up to the theme's table as it is now: taken again when
    // the table the window would take now is another file, or changed since the copy was taken; not
    // while this window carries a table edit, whose rows are the copy's. A table that cannot be
    // copied raises (told by openTableCopy).
    ThemeRecord* followTheme();
    // The table the window copies for its theme now: a table edit's working table, else the theme's.
    QString tableSource(const ThemeRecord& t) const;
    // TblFolder and TblName of the window's copy as core::ScratchName hands them out: the program
    // folder and "DBTEMP", or the first numbered name, while another open window holds that name (the
    // engine keeps a table that a recordset holds open, so a copy under a name in use would show the
    // other window's table) or a theme's own file bears it.
    void nameCopy();
    dbf::Recordset* recordset() const;
    // Brings the kept positions up to date with the recordset's current order.
    void refreshKeptPositions();
    void Page(QPainter& painter);
    void Release();
    void Rebind();
    // The table edit's save: the map drops its search, the theme's layers go, the copy goes through
    // the working table over the theme's own table, and the layer comes back. False, the edit going
    // on: when the user declines to write over a table changed since the edit began
    // (editing::mayWriteOver), nothing written; when the write fails, told (editing::tellWriteFailed)
    // and the window showing its copy again.
    bool writeBack();
    // The menus, buttons and grid of a window out of table edit, and the theme's EditState 0.
    void endTableEdit(ThemeRecord& t);
    // followTheme once pending events run; one at a time.
    void followLater();
    bool unloaded_ = false;
    bool followPending_ = false;
    bool ownCopy_ = false;  // the copy is this window's alone (deleted at unload)
};
