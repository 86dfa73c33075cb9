#pragma once
// SUBF7: the condition search dialog. It copies the table of the active view's current theme to
// DBTEMP2.dbf when it loads and binds itself to that theme: every search walks that copy and writes
// that theme's selection, also when the user has switched the active view or theme meanwhile. The
// user builds a condition from the field list, the sample list and the operator buttons (or types
// it) and runs it as a new selection, an addition or a narrowing; the hits are listed and counted,
// and the map window rebuilds and draws the selection ("JYO"). A refused condition shows its
// message and leaves the selection, the list and the map as they were.
//
// One dialog at a time: showing it while it is open brings it to the front; a modal request while
// it is open without being modal changes nothing.
#include <QDialog>
#include <optional>

#include "attributes/search.h"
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
    SUBF7(VELMF& main, QWidget* parent = nullptr);
    ~SUBF7() override;

    // Loads and shows the dialog, or brings the open one to the front. Null when a modal request
    // meets the dialog open without being modal.
    static SUBF7* showFor(VELMF& main, bool modal);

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
    void Ken_Run(int16_t mode);
    void Ken_Close();
    void Ken_All();
    void Ken_Sort(int column);

private:
    // The map window of the dialog's view (null when there is none).
    class MAPF* targetMap() const;
    // Whether the dialog's theme is the active view's current theme, the one whose selection the
    // map window rebuilds and SelList holds.
    bool targetIsCurrent() const;
};
