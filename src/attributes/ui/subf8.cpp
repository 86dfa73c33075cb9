#include "attributes/ui/attrui.h"
#include "attributes/ui/subf8.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "attributes/refused.h"
#include "attributes/statistics.h"
#include "attributes/ui/subf3.h"
#include "core/ui/velmf.h"
#include "platform/dbf/table.h"
#include "platform/ui/listview.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"

namespace {

using attrui::at;
using attrui::px;
using attrui::py;

// A result box shows its number whole where it fits the box, else rounded to the most digits that
// fit, keeping its exponent, so that what the box shows reads as the value and no character is cut
// off. Without a value the box is empty.
void showResult(QLabel& box, const std::optional<double>& value) {
    const int room = box.contentsRect().width() - 2 * box.margin();
    QString text = value ? vb::numToText(*value) : QString();
    for (qsizetype n = text.size() - 1; n > 0 && box.fontMetrics().horizontalAdvance(text) > room; --n)
        text = attributes::fittedNumber(*value, static_cast<int>(n));
    box.setText(text);
}

}  // namespace

SUBF8::SUBF8(AppContext& context, const QString& folder, const QString& table, QWidget* parent)
    : QDialog(parent), cx(context), Folder(folder), Table(table) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SUBF8"));
    setWindowTitle(QStringLiteral("Velms Lt Ver1.00 　属性テーブル集計"));
    resize(px(7692), py(5844 - 400));
    Data1 = new dbf::Data(this);
    Data1->io = &cx.io;
    LView = new ui::ListView(this);
    LView->setView(ui::lvwReport);
    LView->setGeometry(at(120, 120, 7452, 3492));
    rows_ = new attrui::ListedRows(LView);
    PBar1 = new QProgressBar(this);
    PBar1->setGeometry(at(120, 3600, 7452, 132));
    PBar1->setVisible(false);
    Label4 = new QLabel(QStringLiteral("集計フィールド"), this);
    Label4->setGeometry(at(120, 3840, 1452, 252));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);  // a typed field name makes no entry of its own
    Combo1->setEditText(QStringLiteral("Combo1"));
    Combo1->setGeometry(at(1680, 3840, 2052, 276));
    Command1 = new QPushButton(QStringLiteral("集計開始"), this);
    Command1->setGeometry(at(3840, 3840, 1932, 372));
    Command2 = new QPushButton(QStringLiteral("閉じる"), this);
    Command2->setGeometry(at(5880, 3840, 1692, 372));
    Picture1 = new QFrame(this);
    Picture1->setGeometry(at(120, 4320, 7452, 972));
    Picture1->setFrameShape(QFrame::StyledPanel);
    const char16_t* titles[5] = {u"最大値", u"最小値", u"件数", u"平均値", u"合計値"};
    const QPoint titleAt[5] = {{120, 120}, {2520, 120}, {5040, 120}, {120, 480}, {3000, 480}};
    const QPoint boxAt[5] = {{840, 120}, {3240, 120}, {5760, 120}, {840, 480}, {3720, 480}};
    for (int i = 0; i < 5; ++i) {
        Label3[i] = new QLabel(QString::fromUtf16(titles[i]), Picture1);
        Label3[i]->setGeometry(at(titleAt[i].x(), titleAt[i].y(), 720, 252));
        Label2[i] = new QLabel(QStringLiteral("0"), Picture1);
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        Label2[i]->setGeometry(at(boxAt[i].x(), boxAt[i].y(), 1572, 252));
        Label2[i]->setAlignment(Qt::AlignCenter);
        Label2[i]->setFrameShape(QFrame::Box);
        Label2[i]->setAutoFillBackground(true);
        Label2[i]->setStyleSheet(QStringLiteral("background: #FFFFE0"));
    }
    Label1 = new QLabel(this);
    Label1->setGeometry(at(120, 5400, 7452, 372));
    Label1->setStyleSheet(QStringLiteral("color: white; background: #000080; font-weight: bold"));
    connect(Command1, &QPushButton::clicked, this, &SUBF8::Syu_Start);
    connect(Command2, &QPushButton::clicked, this, &SUBF8::Syu_Close);
    connect(LView, &ui::ListView::ColumnClick, this, [this](int index) { Syu_Sort(index - 1); });
    Syu_Load();
}

SUBF8* SUBF8::showFor(SUBF3& window) {
    auto* dialog = new SUBF8(window.cx, window.TblFolder, window.TblName, &window);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

VELMF* SUBF8::mainWindow() const { return cx.mainWindow; }

void SUBF8::Syu_Load() {
    vb::trapSilently("Syu_Load", [&] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            move((s.width() - width()) / 2, (s.height() - height()) / 2);
        }
        Data1->setDatabaseName(Folder);
        Data1->setRecordSource(Table);
        Data1->setRecordsetType(dbf::Data::vbRSTypeSnapShot);
        Data1->Refresh();
        vb::doEvents();
        HEDER();
        // Every row of the window's table: the record list and its mode belong to whichever theme
        // was searched or put under edit last, not to this table.
        Hyouji_ALL();
        cx.m1.JyoMode = 0;
    });
}

void SUBF8::HEDER() {
    Combo1->clear();
    attrui::hitListColumns(*this, *Data1, *LView, [this](const QString& name) { Combo1->addItem(name); });
}

void SUBF8::Hyouji_ALL() {
    LView->ListItems().Clear();
    LView->setSorted(false);
    dbf::RecordsetPtr rs = Data1->Recordset();
    if (!rs || rs->RecordCount() == 0) return;
    vb::doEvents();
    rows_->attach(rs);
    LView->bindRows(rows_);
}

void SUBF8::Syu_Start() {
    try {
        dbf::RecordsetPtr rs = Data1->Recordset();
        if (!rs) throw attributes::Refused(attributes::Refused::Reason::NotNumeric);
        // The field chosen: an item of the box (typed text that names no field chooses none).
        const int f = Combo1->findText(Combo1->currentText(), Qt::MatchExactly);
        // The list holds every record of the table, or none when it could not list them: the
        // statistics take one pass over the table in its own order, whatever the list's.
        const std::vector<int32_t> none;
        const attributes::FieldStatistics s =
            attributes::fieldStatistics(*rs, f, LView->ListItems().Count() > 0 ? nullptr : &none);
        // Without a listed row there is no extreme and no mean: their boxes stay empty.
        showResult(*Label2[0], s.maximum);
        showResult(*Label2[1], s.minimum);
        showResult(*Label2[2], static_cast<double>(s.count));
        showResult(*Label2[4], s.sum);
        showResult(*Label2[3], s.mean);
    } catch (const attributes::Refused& refused) {
        cx.dialogs->MsgBox(refused.message(), ui::vbOKOnly);
    } catch (const vb::Error& e) {
        vb::endSilently(e, "Syu_Start");
    }
}

void SUBF8::Syu_Sort(int column) {
    VELMF* main = mainWindow();
    LView->setSorted(true);
    if (main && column == main->LastSortKey)
        LView->setSortOrder(LView->SortOrder() == ui::lvwAscending ? ui::lvwDescending : ui::lvwAscending);
    LView->setSortKey(column);
    if (main) main->LastSortKey = static_cast<int16_t>(column);
}

void SUBF8::Syu_Close() { close(); }
