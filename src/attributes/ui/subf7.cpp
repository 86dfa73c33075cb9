#include "attributes/ui/attrui.h"
#include "attributes/ui/subf7.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "attributes/refused.h"
#include "core/selfiles.h"
#include "core/selflags.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/dbf/table.h"
#include "platform/ui/listview.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/screen.h"
#include "selection/sellayer.h"

namespace {

using attrui::at;
using attrui::px;
using attrui::py;

QFont boldGothic() {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(9);
    f.setBold(true);
    return f;
}

}  // namespace

SUBF7::SUBF7(VELMF& mainWindow, std::optional<attributes::SearchTarget> theme, QWidget* parent)
    : QDialog(parent), main(mainWindow), cx(mainWindow.cx), Target(std::move(theme)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SUBF7"));
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00 　条件検索"));
    resize(px(7440), py(5940));
    Data1 = new dbf::Data(this);
    Data1->io = &cx.io;

    Label2 = new QLabel(QStringLiteral("フィールド"), this);
    Label2->setGeometry(at(120, 120, 2412, 252));
    List1 = new QListWidget(this);
    List1->setGeometry(at(120, 360, 2412, 2388));
    List1->setStyleSheet(QStringLiteral("background: #FFFFC0"));
    Picture1 = new QWidget(this);
    Picture1->setGeometry(at(2760, 720, 1740, 1332));
    const char16_t* ops[9] = {u"<", u"=", u">", u"≦", u"≠", u"≧", u"And", u"Or", u"Like"};
    for (int16_t i = 0; i < 9; ++i) {
        San[i] = new QPushButton(QString::fromUtf16(ops[i]), Picture1);
        San[i]->setFont(boldGothic());
        if (i < 6) San[i]->setGeometry(at(60 + 540 * (i % 3), 60 + 420 * (i / 3), 540, 372));
        else San[i]->setGeometry(at(60 + 810 * (i - 6), 900, 810, 372));
        connect(San[i], &QPushButton::clicked, this, [this, i] { Ken_Op(i); });
    }
    San[8]->setVisible(false);
    Command1 = new QPushButton(QStringLiteral("条件式クリア"), this);
    Command1->setGeometry(at(3000, 2400, 1332, 372));
    Label3 = new QLabel(QStringLiteral("サンプル"), this);
    Label3->setGeometry(at(4680, 120, 2652, 252));
    List2 = new QListWidget(this);
    List2->setGeometry(at(4680, 360, 2652, 2388));
    List2->setStyleSheet(QStringLiteral("background: #FFFFC0"));
    Label4 = new QLabel(QStringLiteral("検索条件式"), this);
    Label4->setGeometry(at(120, 2880, 7212, 252));
    Text1 = new QLineEdit(this);
    Text1->setGeometry(at(120, 3120, 7212, 264));
    LView = new ui::ListView(this);
    LView->setView(ui::lvwReport);
    LView->setGeometry(at(120, 3480, 7212, 1572));
    rows_ = new attrui::ListedRows(LView);
    PBar1 = new QProgressBar(this);
    PBar1->setGeometry(at(120, 5040, 7212, 132));
    PBar1->setTextVisible(false);
    PBar1->setVisible(false);
    const std::pair<int16_t, QRect> searchButtons[3] = {
        {0, at(120, 5160, 3612, 372)}, {1, at(120, 5520, 3612, 372)}, {2, at(3720, 5160, 3612, 372)}};
    const char16_t* captions[3] = {u"新規の選択フューチャとする", u"既存選択フューチャに追加", u"既存選択フューチャから選択"};
    for (const auto& [mode, place] : searchButtons) {
        Command3[mode] = new QPushButton(QString::fromUtf16(captions[mode]), this);
        Command3[mode]->setGeometry(place);
        const int16_t m = mode;
        connect(Command3[mode], &QPushButton::clicked, this, [this, m] { Ken_Run(m); });
    }
    Command4 = new QPushButton(QStringLiteral("閉じる"), this);
    Command4->setGeometry(at(3720, 5520, 3612, 372));
    Command6 = new QPushButton(QStringLiteral("選択された条件で集計"), this);
    Command6->setGeometry(at(5520, 5760, 2892, 372));
    Command6->setVisible(false);
    Label1 = new QLabel(this);
    Label1->setGeometry(at(120, 6000, 7212, 252));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Ken_Field(List1->row(item)); });
    connect(List2, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Ken_Sample(List2->row(item)); });
    connect(Command1, &QPushButton::clicked, this, &SUBF7::Ken_Clear);
    connect(Command4, &QPushButton::clicked, this, &SUBF7::Ken_Close);
    connect(Command6, &QPushButton::clicked, this, &SUBF7::Ken_All);
    connect(LView, &ui::ListView::ColumnClick, this, [this](int index) { Ken_Sort(index - 1); });
    Ken_Load();
}

SUBF7::~SUBF7() = default;

SUBF7* SUBF7::showFor(VELMF& main, bool modal, std::optional<attributes::SearchTarget> theme) {
    if (SUBF7* open = main.CondSearch) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* dialog = new SUBF7(main, std::move(theme), &main);
    main.CondSearch = dialog;
    dialog->setModal(modal);
    dialog->show();
    return dialog;
}

void SUBF7::Ken_Load() {
    vb::trapSilently("Ken_Load", [&] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            move((s.width() - width()) / 2, (s.height() - height()) / 2);
        }
        if (!Target) Target = attributes::searchTargetOf(cx.m1, cx.ActiveView());
        if (!Target || !Target->record(cx.m1)) return;
        const QString& path = Target->record(cx.m1)->FilePath;
        const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
        setWindowTitle(QStringLiteral("VElms Pro Ver2.00 条件検索　( ") + fileName + QStringLiteral(" )"));
        followTable();
    });
}

bool SUBF7::followTable() {
    const ThemeRecord* t = Target ? Target->record(cx.m1) : nullptr;
    if (!t) return false;
    // The theme's table as it is now: under shape edit the working copy's, also of a theme created
    // new, which has no file of its own until its edit ends.
    const QString source = core::themeTable(cx.programFolder, *t);
    // A copy that could not be taken is tried again at each search, which tells why it fails.
    if (Data1->Recordset() && Taken.isOf(cx.io, source)) return true;
    Taken.take(cx, *Data1, source,
               core::ScratchName(cx.m1, cx.io, cx.programFolder, QString::fromUtf16(core::SearchCopyName)));
    List1->clear();
    List2->clear();
    dbf::RecordsetPtr rs = Data1->Recordset();
    for (int i = 0; i < rs->Fields().Count(); ++i) List1->addItem(rs->Fields(i).Name());
    HEDER();
    return true;
}

bool SUBF7::tableNow(const char* where) {
    try {
        if (followTable() && Data1->Recordset()) return true;
    } catch (const vb::Error& e) {
        vb::endSilently(e, where);  // told by openTableCopy
        return false;
    }
    cx.dialogs->MsgBox(QString::fromUtf16(attributes::ThemeGoneMessage), ui::vbOKOnly);
    return false;
}

void SUBF7::HEDER() { attrui::hitListColumns(*this, *Data1, *LView); }

void SUBF7::Ken_Field(int row) {
    QListWidgetItem* item = List1->item(row);
    if (!item) return;
    const QString field = item->text();
    List2->clear();
    // The samples come from the theme's table as it is now, as a search walks it: the copy taken
    // again lists the fields anew, and a field the table no longer has offers nothing.
    if (!tableNow("Ken_Field") || List1->findItems(field, Qt::MatchExactly).isEmpty()) return;
    setCursor(Qt::WaitCursor);
    vb::trapSilently("Ken_Field", [&] {
        dbf::RecordsetPtr rs = Data1->Recordset();
        if (!rs || rs->RecordCount() == 0) return;
        const int f = rs->Fields().indexOf(field);
        QStringList samples;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            const QVariant v = rs->Fields(f).Value();
            if (v.isValid()) samples << dbf::valueText(v);
        }
        List2->addItems(samples);
    });
    Text1->setText(Text1->text().isEmpty() ? field : Text1->text() + u' ' + field);
    unsetCursor();
}

void SUBF7::Ken_Sample(int row) {
    if (QListWidgetItem* item = List2->item(row)) Text1->setText(Text1->text() + u' ' + item->text());
}

void SUBF7::Ken_Op(int16_t index) {
    static const char* const texts[9] = {" <", " =", " >", " <=", " <>", " >=", " AND", " OR", " LIKE"};
    if (index < 0 || index > 8) return;
    Text1->setText(Text1->text() + QLatin1String(texts[index]));
}

void SUBF7::Ken_Clear() {
    Text1->clear();
    LView->ListItems().Clear();
    LView->setSorted(false);
    Label1->clear();
}

// The search selects rows by number, and row i is record i of the shapefile: a theme whose table
// and shapefile count different records is refused before the search changes its selection, as
// the map window's rebuild would refuse it afterwards. Empty when they agree, or when the table
// cannot be counted (the search then meets that itself).
QString SUBF7::recordsOutOfStep() const {
    const ThemeRecord* t = Target ? Target->record(cx.m1) : nullptr;
    if (!t) return {};
    const QString path = core::themeShapefile(cx.programFolder, *t);
    try {
        return selection::RecordCountMismatch(cx.io, path, selection::TableRecordCount(cx.io, path));
    } catch (const vb::Error&) {
        return {};
    }
}

SUBF7::Outcome SUBF7::KENSAKU(int16_t mode) {
    // The theme's files as they are before the search reads them (its copy of the table is checked
    // against them, and taken again when they changed): the version whose records it numbers.
    const ThemeRecord* searched = Target ? Target->record(cx.m1) : nullptr;
    const gis::ShapefileVersion version =
        searched ? core::themeFilesVersion(cx.io, cx.programFolder, *searched) : gis::ShapefileVersion{};
    if (!tableNow("KENSAKU")) return Outcome::NoTheme;  // nothing searched
    followFileOnDisk();
    if (const QString why = recordsOutOfStep(); !why.isEmpty()) {
        cx.dialogs->MsgBox(why, ui::vbOKOnly | ui::vbExclamation);
        return Outcome::Refused;
    }
    dbf::RecordsetPtr rs = Data1->Recordset();
    attributes::SearchResult result;
    try {
        setCursor(Qt::WaitCursor);
        PBar1->setMaximum(rs->RecordCount() + 1);
        PBar1->setVisible(true);
        vb::doEvents();
        result = attributes::KENSAKU(cx.m1, *Target, *rs, Text1->text(), mode, version);
    } catch (const attributes::Refused& refused) {
        unsetCursor();
        PBar1->setVisible(false);
        cx.dialogs->MsgBox(refused.message(), ui::vbOKOnly);
        return Outcome::Refused;
    }
    LView->ListItems().Clear();
    LView->setSorted(false);
    // The hits are listed as the rows of the copy at their positions (record r at r - 1), each read
    // only when it is shown.
    std::vector<int> positions(result.hits.size());
    std::transform(result.hits.begin(), result.hits.end(), positions.begin(), [](int32_t r) { return r - 1; });
    rows_->attach(rs, std::move(positions));
    LView->bindRows(rows_);
    PBar1->setValue(PBar1->maximum());
    Label1->setText(attributes::resultLine(result));
    unsetCursor();
    PBar1->setVisible(false);
    if (!result.stored) {
        cx.dialogs->MsgBox(selection::TooManyMessage(cx.m1.SelList.size()), ui::vbOKOnly | ui::vbExclamation);
        return Outcome::Refused;
    }
    return Outcome::Found;
}

namespace {

// The result as the selection of the search's theme while another theme is current: the map window
// of its view rebuilds the theme's flags, highlight and selection layer from the record list (every
// record for JyoMode 2), as that view's current theme for the moment. SelList and SelCount, which
// belong to the current theme, and the view's current theme are put back, and the record-list mode
// is left at 0, so no later redraw takes the result onto another theme. The target is a copy: the
// dialog may be gone once the map window has let pending events run.
void rebuildForTarget(VELMM1& m1, const attributes::SearchTarget target, int16_t jyoMode) {
    const auto at = target.site(m1);
    MAPF* map = at ? MAPF::ofView(m1, at->view) : nullptr;
    if (!map) return;
    const VbArray<int32_t> selList = m1.SelList;
    const int32_t selCount = m1.SelCount;
    const int16_t current = m1.CurTheme(at->view);
    const auto putBack = qScopeGuard([&] {
        m1.CurTheme(at->view) = current;
        m1.SelList = selList;
        m1.SelCount = selCount;
        m1.JyoMode = 0;
    });
    m1.CurTheme(at->view) = static_cast<int16_t>(at->slot + 1);
    m1.JyoMode = jyoMode;
    map->Text1.setText(QString());
    map->Text1.setText(QStringLiteral("JYO"));
}

}  // namespace

void SUBF7::followFileOnDisk() {
    if (const auto at = Target ? Target->site(cx.m1) : std::nullopt) mapview::ui::followDisk(cx, at->view, at->slot);
}

MAPF* SUBF7::targetMap() const {
    const auto at = Target ? Target->site(cx.m1) : std::nullopt;
    return at ? MAPF::ofView(cx.m1, at->view) : nullptr;
}

bool SUBF7::targetIsCurrent() const {
    const auto at = Target ? Target->site(cx.m1) : std::nullopt;
    const int16_t v = cx.ActiveView();
    return at && at->view == v && cx.m1.CurTheme(v) == at->slot + 1;
}

void SUBF7::Ken_Run(int16_t mode) {
    vb::trapSilently("Ken_Run", [&] {
        // Without a theme to search, or with a refused condition, nothing goes on: the record list
        // still holds an earlier search's hits, perhaps of another theme, which the map window's
        // rebuild would make the selection again after the user has cleared it.
        if (KENSAKU(mode) != Outcome::Found) return;
        if (!targetIsCurrent()) {
            // A theme picked away from meanwhile: its highlight follows its new flags.
            rebuildForTarget(cx.m1, *Target, 1);
            return;
        }
        cx.m1.JyoMode = 1;
        MAPF* map = targetMap();
        if (!map) return;
        map->Map1->Refresh();
        if (cx.m1.JyoMode != 0) {
            map->Text1.setText(QString());
            map->Text1.setText(QStringLiteral("JYO"));
        }
    });
}

void SUBF7::Ken_Close() { close(); }

void SUBF7::Ken_All() {
    followFileOnDisk();
    // What the rest needs of the dialog, taken before it closes.
    VELMM1& m1 = cx.m1;
    const std::optional<attributes::SearchTarget> target = Target;
    const bool current = targetIsCurrent();
    MAPF* map = targetMap();
    close();
    if (target && !current) {
        vb::trapSilently("Ken_All", [&] { rebuildForTarget(m1, *target, 2); });
        return;
    }
    m1.JyoMode = 2;
    if (!map) return;  // no view to rebuild the selection of
    map->Text1.setText(QString());
    map->Text1.setText(QStringLiteral("JYO"));
}

void SUBF7::Ken_Sort(int column) {
    LView->setSorted(true);
    if (column == main.SortCol)
        LView->setSortOrder(LView->SortOrder() == ui::lvwAscending ? ui::lvwDescending : ui::lvwAscending);
    LView->setSortKey(column);
    main.SortCol = static_cast<int16_t>(column);
}

void VELMF::OpenCondSearch() { SUBF7::showFor(*this, false); }
