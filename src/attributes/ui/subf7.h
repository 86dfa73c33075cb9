#pragma once
// SUBF7: the condition search dialog. It holds the theme it is opened for (the active view's
// current theme, or the theme of the attribute window it is opened from) and copies that theme's
// table to DBTEMP2.dbf (core::ScratchName: numbered while a theme's own file bears that name): every
// search walks the copy, taken again whenever the theme's table changed, and writes that theme's
// selection wherever the theme stands now, also when the user has switched the active view or theme
// meanwhile. The user builds a condition from the field list, the sample list and the operator
// buttons (or types it) and runs it as a new selection, an addition or a narrowing; the hits are
// listed and counted, and the map window rebuilds and draws the selection ("JYO"). The list reads
// only the hits it shows, as the attribute window's grid reads its rows, so a search of a million
// hits is listed without delay. A refused condition shows its message and leaves the selection, the
// list and the map as they were.
//
// One dialog at a time: showing it while it is open, modal or not, brings it to the front (raised
// and active) as it stands, for the theme it was opened for.
#include <QDialog>
#include <optional>

#include "attributes/search.h"
#include "attributes/ui/attrui.h"
#include "core/appcontext.h"
#include "platform/dbf/dao.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;
class VELMF;
namespace ui {
class ListView;
}

class SUBF7 : public QDialog {
    Q_OBJECT
public:
    // For `theme`, or for the active view's current theme when none is given.
    SUBF7(VELMF& main, std::optional<attributes::SearchTarget> theme = std::nullopt, QWidget* parent = nullptr);
    ~SUBF7() override;

    // Loads and shows the dialog for `theme` (or the active view's current theme), or brings the open
    // one to the front.
    static SUBF7* showFor(VELMF& main, bool modal, std::optional<attributes::SearchTarget> theme = std::nullopt);

    VELMF& main;
    AppContext& cx;

    QLabel* Label2 = nullptr;
    QListWidget* List1 = nullptr;   // field names
    dbf::Data* Data1 = nullptr;
    QWidget* Picture1 = nullptr;
    QPushButton* San[9] = {};       // < = > ≦ ≠ ≧ And Or Like
    QPushButton* Command1 = nullptr;  // "条件式クリア"
    QLabel* Label3 = nullptr;
    QListWidget* List2 = nullptr;   // sample values
    QLabel* Label4 = nullptr;
    QLineEdit* Text1 = nullptr;     // the condition
    ui::ListView* LView = nullptr;  // the hits
    QProgressBar* PBar1 = nullptr;
    QPushButton* Command3[3] = {};  // search, mode 0, 1, 2
    QPushButton* Command4 = nullptr;  // "閉じる"
    QPushButton* Command6 = nullptr;  // hidden: "選択された条件で集計"
    QLabel* Label1 = nullptr;       // the result line

    // The theme the dialog was loaded for (none when there was no current theme).
    std::optional<attributes::SearchTarget> Target;
    // What the copy in Data1 was taken from.
    attrui::TableCopy Taken;

    void Ken_Load();
    void HEDER();
    void Ken_Field(int row);
    void Ken_Sample(int row);
    void Ken_Op(int16_t index);
    void Ken_Clear();
    // What a search came to.
    enum class Outcome {
        NoTheme,  // there is no theme to search (told)
        Refused,  // the condition was refused (told); nothing changed
        Found,    // the theme's flags and the record list hold the result
    };
    // The search of mode 0, 1 or 2.
    Outcome KENSAKU(int16_t mode);
    // Why the target theme cannot be selected by row number (its table and shapefile count
    // different records); empty when it can.
    QString recordsOutOfStep() const;
    void Ken_Run(int16_t mode);
    void Ken_Close();
    void Ken_All();
    void Ken_Sort(int column);

private:
    // Data1's copy brought up to its theme's table as it is now: taken again, with the field list
    // and the hit list's columns, when the theme's table is another file than the copy's (its shape
    // edit began or ended) or changed since (a feature added or deleted, a table edit saved). False
    // when the theme is gone; a table that cannot be copied raises (told by openTableCopy).
    bool followTable();
    // followTable for an action of the user (a search, a field's samples): false, told, when there is
    // no table to act on (the theme is gone, or its table cannot be copied).
    bool tableNow(const char* where);
    // Before the search's rows become the selection: the theme's layer read anew when its file
    // changed on disk since (mapview::ui::followDisk).
    void followFileOnDisk();
    // The map window of the dialog's view (null when there is none).
    class MAPF* targetMap() const;
    // Whether the dialog's theme is the active view's current theme, the one whose selection the
    // map window rebuilds and SelList holds.
    bool targetIsCurrent() const;
    attrui::ListedRows* rows_ = nullptr;  // the hits LView lists
};
