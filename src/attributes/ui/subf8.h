#pragma once
// SUBF8: the statistics dialog. It lists every record of the table of the attribute window that
// opened it and computes the maximum, minimum, count, mean and sum of one numeric field over the
// listed rows. The list reads only the rows it shows, as the attribute window's grid does, and the
// statistics take one pass over the table, so the dialog opens and counts a table of a million rows
// without delay.
#include <QDialog>

#include "core/appcontext.h"
#include "platform/dbf/dao.h"

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class SUBF3;
class VELMF;
namespace attrui {
class ListedRows;
}
namespace ui {
class ListView;
}

class SUBF8 : public QDialog {
    Q_OBJECT
public:
    // The dialog on the table `table` in `folder` (the opening window's copy); loaded, not shown.
    SUBF8(AppContext& context, const QString& folder, const QString& table, QWidget* parent = nullptr);

    // Loads the dialog on the window's table and shows it modally over the window.
    static SUBF8* showFor(SUBF3& window);

    AppContext& cx;
    const QString Folder, Table;

    ui::ListView* LView = nullptr;
    QProgressBar* PBar1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;  // "集計開始"
    QPushButton* Command2 = nullptr;  // "閉じる"
    QFrame* Picture1 = nullptr;
    QLabel* Label3[5] = {};           // titles
    QLabel* Label2[5] = {};           // 0 maximum, 1 minimum, 2 count, 3 mean, 4 sum
    QLabel* Label1 = nullptr;
    dbf::Data* Data1 = nullptr;

    void Syu_Load();
    void HEDER();
    void Hyouji_ALL();
    void Syu_Start();
    void Syu_Sort(int column);
    void Syu_Close();

private:
    attrui::ListedRows* rows_ = nullptr;  // the rows LView lists
    VELMF* mainWindow() const;
};
