#pragma once
// SUBF1: the add-theme dialog. It lists the shapefiles and the images placed by world files of a
// folder; "OK" (or a double click on the list) queues the selected ones in ThemeAddQueue and hands
// the queue to the main window's theme tree, which adds them to the active view. The dialog
// remembers its drive and folder in IniDrive and IniFolder. It is modeless, one at a time.
#include <QDialog>
#include <QMap>
#include <cstdint>

#include "platform/ui/listview.h"

struct AppContext;
class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class VELMF;
namespace ui {
class DirListBox;
class DriveListBox;
}  // namespace ui

class SUBF1 : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog (AddTheme_Load runs before the constructor returns); not shown yet.
    explicit SUBF1(AppContext& context, QWidget* parent = nullptr);

    // The theme toolbar's add button and the edit menu's "テーマの追加": shows the dialog, loading it
    // when it is not loaded, and brings it to the front. The caller has checked that a view exists.
    static SUBF1* Open(VELMF& main);

    QLabel* Label2 = nullptr;             // the folder, also as its tooltip
    ui::DriveListBox* Drive1 = nullptr;
    ui::DirListBox* Dir1 = nullptr;
    QLabel* Label1 = nullptr;             // "　テーマ"
    ui::ListView* LView = nullptr;
    QToolBar* Toolbar1 = nullptr;         // display style of the list, buttons 1..4
    QMap<int, QAction*> Toolbar1Buttons;
    QPushButton* Command1 = nullptr;      // "OK"
    QPushButton* Command2 = nullptr;      // "閉じる"
    ui::ImageList ImageList1, ImageList2; // large and small icons: "PN", "LI", "PL", "IM"
    int16_t LastSortKey = 0;              // the column of the previous heading click

    void AddTheme_Load();
    void AddTheme_DriveChange();
    void AddTheme_FolderChange();
    void Dir_sub();
    void AddTheme_SortColumn(int heading);
    void AddTheme_ViewStyle(int button);
    void AddTheme_OK();
    void AddTheme_DblClick();
    void AddTheme_Close();

protected:
    // AddTheme_Unload: every way of closing records the drive and the folder.
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& cx;
};
