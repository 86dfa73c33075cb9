// The theme sheet of the left panel: the settings of one theme of the active view. A fill shows the
// theme's record; a box whose value it changes runs that box's handler, as a change by the user
// does, so the fill pushes the size onto the layer, rebuilds the labels and opens the gradation
// panel of a graded theme. Each handler writes the theme the sheet shows at once, so there is no
// apply step.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <functional>

#include "attributes/ui/attrui.h"
#include "core/appcontext.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/dbf/dao.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "themes/displaystyle.h"
#include "themes/gradation.h"
#include "themes/themetable.h"
#include "themes/ui/sheetparts.h"
#include "themes/ui/subf2.h"
#include "themes/ui/themeui.h"

namespace {

const char* const KindCaption[] = {"ポイント", "ライン", "ポリゴン"};
void setCheck(QPushButton* box, bool ticked) {
    box->setChecked(ticked);
    box->setText(ticked ? QStringLiteral("使用") : QStringLiteral("未使用"));
}

// The label field list of no table, without the pick a change of the box is.
void emptyFieldList(QComboBox* list) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->setEditText(QString());
}

}  // namespace

namespace sheets {

void buildThemeSheet(VELMF& f) {
    QWidget* p = f.ThemeP;
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(1);
    auto caption = [&](int index, const char* text) { return f.Label3[index] = makeCaption(QString::fromUtf8(text), p); };
    auto value = [&](int index, const char* text) { return f.Label5[index] = new QLabel(QString::fromUtf8(text), p); };
    auto box = [&](int index) {
        QPushButton* b = makeColorBox(p);
        b->setObjectName(QStringLiteral("VCOL%1").arg(index));
        f.VCOL[static_cast<size_t>(index)] = b;
        return b;
    };
    auto check = [&](int index) {
        auto* b = new QPushButton(QStringLiteral("未使用"), p);
        b->setObjectName(QStringLiteral("Check1_%1").arg(index));
        b->setCheckable(true);
        f.Check1[static_cast<size_t>(index)] = b;
        return b;
    };
    auto withButton = [&](QWidget* left, QToolButton*& button, const char* name) {
        auto* cell = new QWidget(p);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        left->setParent(cell);
        line->addWidget(left, 1);
        button = new QToolButton(cell);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(QStringLiteral("…"));
        button->setFixedSize(17, 17);
        line->addWidget(button);
        return cell;
    };

    f.LAYTX = makeValueEdit(p);
    f.LAYTX->setObjectName(QStringLiteral("LAYTX"));
    addRow(grid, caption(7, "テーマ名"), f.LAYTX);
    addRow(grid, caption(6, "背景色"), colorCell(p, box(1), value(5, "16777215")));
    addRow(grid, caption(5, "アウトライン色"), colorCell(p, box(2), value(6, "16777215")));
    addRow(grid, caption(4, "種類"), value(7, "ポリゴン"));
    addRow(grid, caption(8, "表示形式"), withButton(value(8, "塗りつぶし"), f.HDlog, "HDlog"));
    f.Text1 = makeValueEdit(p);
    f.Text1->setObjectName(QStringLiteral("Text1"));
    f.Text1->setText(QStringLiteral("5"));
    addRow(grid, caption(13, "表示サイズ"), f.Text1);
    addRow(grid, caption(9, "グラデーション"), check(0));
    addRow(grid, caption(10, "ランプカラー"), colorCell(p, box(3), value(9, "16777215")));
    addRow(grid, caption(11, "ダークカラー"), colorCell(p, box(4), value(10, "16777215")));
    addRow(grid, caption(14, "ラベル表示"), check(2));
    f.Combo1 = new QComboBox(p);
    f.Combo1->setObjectName(QStringLiteral("Combo1"));
    f.Combo1->setEditable(true);
    f.Combo1->setInsertPolicy(QComboBox::NoInsert);  // a typed field name makes no entry of its own
    addRow(grid, caption(15, "ラベル項目"), f.Combo1);
    addRow(grid, caption(16, "フォント"), withButton(value(11, "ＭＳ Ｐゴシック"), f.Command5, "Command5"));
    QPushButton* labelBox = box(5);
    setBoxColor(labelBox, 0);
    addRow(grid, caption(17, "ラベルカラー"), colorCell(p, labelBox, value(12, "0")));
    f.RMin = makeValueEdit(p);
    f.RMin->setObjectName(QStringLiteral("RMin"));
    f.RMin->setText(QStringLiteral("0"));
    addRow(grid, caption(19, "最小縮尺"), f.RMin);
    f.RMax = makeValueEdit(p);
    f.RMax->setObjectName(QStringLiteral("RMax"));
    f.RMax->setText(QStringLiteral("0"));
    addRow(grid, caption(20, "最大縮尺"), f.RMax);
    // The unique-value switch is kept on the sheet but never offered.
    const int uniqueRow = addRow(grid, caption(12, "個別値分類"), check(1));
    f.Label3[12]->setVisible(false);
    f.Check1[1]->setVisible(false);
    grid->setRowStretch(uniqueRow + 1, 1);

    onKey(f.LAYTX, [&f](int16_t& key) { f.ThemeName_Key(key); });
    for (int16_t i = 1; i <= 5; ++i)
        QObject::connect(f.VCOL[static_cast<size_t>(i)], &QPushButton::clicked, &f, [&f, i] { f.PanelColor_Pick(i); });
    for (int16_t i = 0; i <= 2; ++i)
        QObject::connect(f.Check1[static_cast<size_t>(i)], &QPushButton::clicked, &f, [&f, i] { f.ThemeChk_Toggle(i); });
    QObject::connect(f.HDlog, &QToolButton::clicked, &f, [&f] { f.Style_Open(); });
    QObject::connect(f.Command5, &QToolButton::clicked, &f, [&f] { f.LabelFont_Pick(); });
    // Only the user's edits reach the handlers: a fill sets the texts without them.
    QObject::connect(f.Text1, &QLineEdit::textEdited, &f, [&f] { f.SymSize_Edit(); });
    QObject::connect(f.RMin, &QLineEdit::textEdited, &f, [&f] { f.MinScale_Edit(); });
    QObject::connect(f.RMax, &QLineEdit::textEdited, &f, [&f] { f.MaxScale_Edit(); });
    QObject::connect(f.Combo1, &QComboBox::activated, &f, [&f] { f.LabelField_Pick(); });
    QObject::connect(f.Combo1, &QComboBox::editTextChanged, &f, [&f](const QString& text) {
        if (f.Combo1->signalsBlocked()) return;
        if (f.Combo1->currentIndex() >= 0 && f.Combo1->itemText(f.Combo1->currentIndex()) == text) return;
        {
            const QSignalBlocker quiet(f.Combo1);
            f.Combo1->setCurrentIndex(-1);
            f.Combo1->setEditText(text);
        }
        f.LabelField_Pick();
    });
}

}  // namespace sheets

namespace {

// The record the theme sheet shows; throws when it shows none, when its view is no longer the
// active one, or when its slot now holds another theme (the list moved since the fill).
ThemeRecord& sheetTheme(VELMF& f) {
    VELMM1& m1 = f.cx.m1;
    const int16_t v = f.SheetView, slot = f.SheetSlot;
    if (v < 1 || v != f.ActiveView() || slot < 0 || slot >= m1.ThemeCount(v) ||
        m1.ThemeTable(slot, v).ThemeName.isEmpty() || m1.ThemeTable(slot, v).ThemeName != f.SheetName)
        vb::raise(9);
    return m1.ThemeTable(slot, v);
}

}  // namespace

// The sheet's theme becomes the view's current theme before the layer procedures run, since they
// work on the current theme; what belonged to the theme current before (its selection list, a point
// move waiting for its target) follows.
static void makeSheetThemeCurrent(VELMF& main, int16_t v, int16_t slot) {
    if (main.cx.m1.CurTheme(v) == slot + 1) return;
    main.cx.m1.CurTheme(v) = static_cast<int16_t>(slot + 1);
    main.CurrentTheme_Follow();
}

ThemeRecord& VELMF::SheetTheme_Current() {
    ThemeRecord& t = sheetTheme(*this);
    makeSheetThemeCurrent(*this, SheetView, SheetSlot);
    return t;
}

void VELMF::ThemePChg(const QString& name) {
    vb::trapSilently("ThemePChg", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = ActiveView();
        const int16_t s = themes::findTheme(m1, v, name);
        if (s < 0) {
            // No theme of the active view has that name (the node was picked in the tree of another
            // view, or there is none): the panel shows the view rather than a theme sheet whose
            // boxes hold what the last fill left there and write nowhere.
            SheetSlot = -1;
            SheetName.clear();
            ViewP->setVisible(true);
            ThemeP->setVisible(false);
            ViewPChg();
            return;
        }
        LAYTX->setText(name);
        SheetView = v;
        SheetSlot = s;
        SheetName = m1.ThemeTable(s, v).ThemeName;
        // The handlers below change the record (the label field, its size); the later steps read it
        // as they left it.
        const ThemeRecord& t = m1.ThemeTable(s, v);
        // The handlers the fill runs work on the view's current theme: that is the theme shown, an
        // image too, whose scale boxes stay up for the user.
        makeSheetThemeCurrent(*this, v, s);
        // A text box whose text the fill changes runs its change handler.
        auto fillText = [](QLineEdit* box, const QString& text, const std::function<void()>& changed) {
            if (box->text() == text) return;
            box->setText(text);
            changed();
        };
        const bool image = t.ShapeKind == 4;
        const QWidgetList imageHidden{VCOL[1], VCOL[2], VCOL[3], VCOL[4], Label5[5], Label5[6], Label5[9],
                                      Label5[10], Text1, Check1[0], Check1[2], HDlog};
        for (QWidget* w : imageHidden) w->setVisible(!image);
        if (image) {
            Label5[7]->setText(QStringLiteral("イメージ"));
            Label5[8]->setText(core::File_Ext(t.FilePath) + QStringLiteral("ファイル"));
        } else {
            sheets::setBoxColor(VCOL[1], t.SymColor);
            Label5[5]->setText(sheets::plainNumber(t.SymColor));
            sheets::setBoxColor(VCOL[2], t.OutColor);
            Label5[6]->setText(sheets::plainNumber(t.OutColor));
            if (t.ShapeKind >= 0 && t.ShapeKind <= 2) {
                const auto kind = static_cast<qsizetype>(t.ShapeKind);
                Label5[7]->setText(QString::fromUtf8(KindCaption[kind]));
                const QStringList styles = themes::styleCaptions(t.ShapeKind);
                if (t.SymStyle >= 0 && t.SymStyle < styles.size()) Label5[8]->setText(styles[t.SymStyle]);
            }
            fillText(Text1, sheets::plainNumber(t.SymSize), [this] { SymSize_Edit(); });
        }
        // The rows an image keeps show its own record, not what the theme shown before left there.
        Label5[11]->setText(t.LabelFont);
        sheets::setBoxColor(VCOL[5], t.LabelColor);
        if (!image) {
            // The box says 使用 while the theme's layer is drawn in its classes: its gradation is on and
            // its classes are had (a theme whose gradation came from a project whose field is gone has
            // none, and is drawn in its symbol).
            const bool graded = themes::Grad_Known(cx, v, s);
            if (Check1[0]->isChecked() != graded) {
                if (graded) {
                    // A graded theme: its box opens the gradation panel for it.
                    Check1[0]->setChecked(true);
                    ThemeChk_Toggle(0);
                } else {
                    // An ungraded theme's layer is already drawn with its single symbol. The box only
                    // follows it.
                    setCheck(Check1[0], false);
                }
            }
            sheets::setBoxColor(VCOL[3], t.TopColor);
            Label5[9]->setText(sheets::plainNumber(t.TopColor));
            sheets::setBoxColor(VCOL[4], t.BottomColor);
            Label5[10]->setText(sheets::plainNumber(t.BottomColor));
            setCheck(Check1[1], t.UniqueOn != 0);
        }
        fillText(RMin, sheets::plainNumber(t.MinScale), [this] { MinScale_Edit(); });
        fillText(RMax, sheets::plainNumber(t.MaxScale), [this] { MaxScale_Edit(); });
        if (image) {
            // An image has no table: no field to label by, and its label box is not offered.
            emptyFieldList(Combo1);
            setCheck(Check1[2], false);
            return;
        }
        // Selecting the stored label field runs the field's handler, which takes the labels off;
        // the label box then puts them back.
        LABEL_SET();
        const bool labelled = !t.LabelField.isEmpty();
        if (Check1[2]->isChecked() != labelled) {
            Check1[2]->setChecked(labelled);
            ThemeChk_Toggle(2);
        }
    });
}

void VELMF::LABEL_SET() {
    vb::trapSilently("LABEL_SET", [&] {
        const ThemeRecord& t = sheetTheme(*this);
        // A table that cannot be read lists nothing, rather than the fields of the theme shown before.
        // A labelled theme's field is then missing from the list, and the user is told why; a theme
        // without labels whose table is not there (added without one, or new with nothing drawn yet)
        // just lists nothing.
        emptyFieldList(Combo1);
        const QString table = core::themeTable(cx.programFolder, t);
        dbf::RecordsetPtr rs;
        try {
            rs = dbf::openTable(cx.io, table);
        } catch (const vb::Error& e) {
            if (!t.LabelField.isEmpty()) attrui::tableOpenFailed(cx, table, e);
            return;
        }
        rs->MoveFirst();
        QStringList names;
        for (int i = 0; i < rs->Fields().Count(); ++i) names << rs->Fields(i).Name();
        rs->Close();
        int selected = -1;
        for (int i = 0; i < names.size() && selected < 0; ++i)
            if (!t.LabelField.isEmpty() && names[i].compare(t.LabelField, Qt::CaseInsensitive) == 0) selected = i;
        {
            const QSignalBlocker quiet(Combo1);
            Combo1->clear();
            Combo1->addItems(names);
            Combo1->setCurrentIndex(selected);
            if (selected < 0) Combo1->setEditText(QString());
        }
        // The list shows the theme's own field: no pick, which would take its labels off.
    });
}

// A field picked while labels are shown takes them off: the box is cleared and the field emptied. The
// labels come back by the field picked when the box is ticked, which stores it: the record holds a
// label field only while its labels are drawn, so the map, whatever builds the layer again, shows
// what the box says.
void VELMF::LabelField_Pick() {
    vb::trapSilently("LabelField_Pick", [&] {
        sheetTheme(*this);
        if (Check1[2]->isChecked()) {
            setCheck(Check1[2], false);
            ThemeChk_Toggle(2);
        }
    });
}

void VELMF::LabelFont_Pick() {
    vb::trapSilently("LabelFont_Pick", [&] {
        ThemeRecord& t = sheetTheme(*this);
        CmDlog1.Flags = ui::cdlCFScreenFonts | ui::cdlCFPrinterFonts;
        CmDlog1.FontName = t.LabelFont.isEmpty() ? QString::fromUtf16(themes::DefaultLabelFont) : t.LabelFont;
        CmDlog1.FontSize = t.LabelSize == 0 ? 10 : t.LabelSize;
        CmDlog1.FontBold = t.LabelBold != 0;
        CmDlog1.FontItalic = t.LabelItalic != 0;
        CmDlog1.CancelError = true;
        cx.dialogs->ShowFont(CmDlog1);
        const int16_t size = vb::CInt(CmDlog1.FontSize);
        Label5[11]->setText(CmDlog1.FontName);
        t.LabelFont = CmDlog1.FontName;
        t.LabelSize = size;
        t.LabelBold = CmDlog1.FontBold ? int16_t{-1} : int16_t{0};
        t.LabelItalic = CmDlog1.FontItalic ? int16_t{-1} : int16_t{0};
    });
}

void VELMF::Style_Open() {
    vb::trapSilently("Style_Open", [&] {
        sheetTheme(*this);
        SUBF2::showFor(*this, SheetView, SheetSlot);
    });
}

void VELMF::SymSize_Edit() {
    vb::trapSilently("SymSize_Edit", [&] {
        ThemeRecord& t = sheetTheme(*this);
        t.SymSize = vb::CInt(vb::Val(Text1->text()));
        makeSheetThemeCurrent(*this, SheetView, SheetSlot);
        DRW_CHG();
    });
}

void VELMF::MinScale_Edit() {
    vb::trapSilently("MinScale_Edit", [&] { sheetTheme(*this).MinScale = vb::Val(RMin->text()); });
}

void VELMF::MaxScale_Edit() {
    vb::trapSilently("MaxScale_Edit", [&] { sheetTheme(*this).MaxScale = vb::Val(RMax->text()); });
}

void VELMF::ThemeColor_Store(int16_t box, int32_t color) {
    ThemeRecord& t = sheetTheme(*this);
    switch (box) {
        case 1: Label5[5]->setText(vb::Str(color)); t.SymColor = color; break;
        case 2: Label5[6]->setText(vb::Str(color)); t.OutColor = color; break;
        case 3: Label5[9]->setText(vb::Str(color)); t.TopColor = color; return;
        case 4: Label5[10]->setText(vb::Str(color)); t.BottomColor = color; return;
        default: t.LabelColor = color; return;
    }
    makeSheetThemeCurrent(*this, SheetView, SheetSlot);
    DRW_CHG();
}

void VELMF::ThemeName_Key(int16_t& key) {
    if (key != 13) {
        sheets::setTextRed(LAYTX, true);
        return;
    }
    key = 0;
    vb::trapSilently("ThemeName_Key", [&] {
        VELMM1& m1 = cx.m1;
        const int16_t v = SheetView;
        ThemeRecord& t = sheetTheme(*this);
        // An empty name would mark the slot free, and a name another theme of the view carries would
        // make the map's layers and the tree find the wrong theme: the first keeps the old name, the
        // second is numbered. A name the program keeps for its own layers is refused, and the box
        // shows the old name again.
        QString name = LAYTX->text();
        if (name.trimmed().isEmpty()) name = t.ThemeName;
        if (const QString why = core::ReservedThemeName(m1, name); !why.isEmpty() && name != t.ThemeName) {
            cx.dialogs->MsgBox(why, ::ui::vbOKOnly | ::ui::vbExclamation);
            name = t.ThemeName;
        }
        name = themes::uniqueThemeName(m1, v, name, SheetSlot);
        if (t.Shown == 1)
            if (auto layers = themes::ui::themeLayers(*this, v)) layers->rename(t.ThemeName, name);
        sheets::setTextRed(LAYTX, false);
        t.ThemeName = name;
        LayLstDraw();
        m1.ThemeAddQueue.Mode = 0;
        ViewP->setVisible(false);
        ThemeP->setVisible(true);
        ThemePChg(name);
    });
}
