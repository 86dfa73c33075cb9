// The gradation panel ClassPic: a numeric field of the current theme in classes with a colour ramp.
// The computations are the headless ones of themes/gradation.h and themes/ginfile.h; the members
// here read the controls, call them and put the results back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <utility>

#include "core/overwrite.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "core/ui/velmf.h"
#include "mapview/ui/mapf.h"
#include "platform/ui/flexgrid.h"
#include "platform/vb/error.h"
#include "platform/vb/screen.h"
#include "platform/vb/text.h"
#include "themes/ginfile.h"
#include "themes/gradation.h"
#include "themes/ui/themeui.h"

namespace {

const QString GinFilter = QStringLiteral("All files(*.*)|*.*|設定 files (*.GIN)|*.GIN");

int32_t boxColor(const QFrame* box) { return vbColorOf(box->palette().color(QPalette::Window)); }

void setBoxColor(QFrame* box, int32_t color) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, vbColor(color));
    box->setPalette(pal);
}

// The hourglass while the table is read; the arrow again however the reading ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs an action on a left click of the widget it watches (the colour boxes take clicks).
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

QLabel* title(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    return l;
}

// The current theme's record of the active view, or null without one.
ThemeRecord* currentTheme(VELMF& f, int16_t& view) {
    VELMM1& m1 = f.cx.m1;
    view = f.ActiveView();
    if (view < 1) return nullptr;
    const int16_t c = m1.CurTheme(view);
    if (c < 1 || c > m1.ThemeCount(view)) return nullptr;
    return &m1.ThemeTable(c - 1, view);
}

// The theme the panel was filled for, while it is the active view's current theme; null once
// another view or another theme is current (or the list moved another theme into its slot).
ThemeRecord* panelTheme(VELMF& f) {
    int16_t v = 0;
    ThemeRecord* rec = currentTheme(f, v);
    if (!rec || v != f.GradView || f.cx.m1.CurTheme(v) - 1 != f.GradSlot || rec->ThemeName != f.GradName)
        return nullptr;
    return rec;
}

// Two columns and count + 1 rows, the columns sized to the grid, the header naming the field and
// the class numbers in column 0; as expanding and loading a break file lay the grid out.
void layOutGrid(VELMF& f, int count) {
    ui::FlexGrid& g = *f.Grid1;
    g.setCols(2);
    g.setRows(count + 1);
    const auto [first, second] = themes::gridColumnWidths(static_cast<int>(std::lround(g.WidthTwips())));
    g.setColWidth(0, first);
    g.setColWidth(1, second);
    g.setTextMatrix(0, 1, f.Combo3->currentText());
}

void numberRows(VELMF& f, int count) {
    for (int i = 1; i <= count; ++i) f.Grid1->setTextMatrix(i, 0, QString::number(i));
}

QStringList breakTexts(const ui::FlexGrid& g) {
    QStringList texts;
    for (int r = 1; r < g.Rows(); ++r) texts << g.TextMatrix(r, 1);
    return texts;
}

void prepareGinDialog(VELMF& f, const QString& dialogTitle) {
    ui::CommonDialog& d = f.CmDlog1;
    d.Filter = GinFilter;
    d.FilterIndex = 2;
    d.FileName = f.GRDPATH->text();
    d.DialogTitle = dialogTitle;
    d.CancelError = false;
}

}  // namespace

void VELMF::ClassPic_Build() {
    if (Grid1) return;
    ClassPic->setFixedWidth(vb::px(2712));
    ClassPic->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(ClassPic);
    col->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    Command11 = new QPushButton(QStringLiteral("X"), ClassPic);
    Command11->setObjectName(QStringLiteral("Command11"));
    Command11->setFixedWidth(24);
    top->addWidget(Command11);
    col->addLayout(top);

    col->addWidget(title(ClassPic, QStringLiteral("色分けフィールド")));
    Combo3 = new QComboBox(ClassPic);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    col->addWidget(Combo3);

    const char* caps[2] = {"Top Color ", "Bottom Color"};
    const int32_t design[2] = {0x00FFFFFF, 0x00000000};
    for (int i = 0; i < 2; ++i) {
        auto* line = new QHBoxLayout;
        ClsCol[i] = new QFrame(ClassPic);
        ClsCol[i]->setObjectName(QStringLiteral("ClsCol%1").arg(i));
        ClsCol[i]->setFrameShape(QFrame::Box);
        ClsCol[i]->setAutoFillBackground(true);
        ClsCol[i]->setFixedSize(32, 18);
        const auto index = static_cast<int16_t>(i);
        ClsCol[i]->installEventFilter(new ClickFilter(ClsCol[i], [this, index] { RampColor_Pick(index); }));
        setBoxColor(ClsCol[i], design[i]);
        line->addWidget(ClsCol[i]);
        line->addWidget(new QLabel(QString::fromLatin1(caps[i]), ClassPic), 1);
        col->addLayout(line);
    }
    OUTL = new QCheckBox(QStringLiteral("OutLine"), ClassPic);
    OUTL->setObjectName(QStringLiteral("OUTL"));
    col->addWidget(OUTL);

    col->addWidget(title(ClassPic, QStringLiteral("グラデーション階層")));
    auto* countLine = new QHBoxLayout;
    Text3 = new QLineEdit(QStringLiteral("2"), ClassPic);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setAlignment(Qt::AlignCenter);
    countLine->addWidget(Text3, 1);
    Command3 = new QPushButton(QStringLiteral("展開"), ClassPic);
    Command3->setObjectName(QStringLiteral("Command3"));
    countLine->addWidget(Command3);
    col->addLayout(countLine);

    col->addWidget(title(ClassPic, QStringLiteral("グラデーション設定ファイル")));
    GRDPATH = new QLineEdit(ClassPic);
    GRDPATH->setObjectName(QStringLiteral("GRDPATH"));
    col->addWidget(GRDPATH);
    auto* fileLine = new QHBoxLayout;
    Command6 = new QPushButton(QStringLiteral("参照"), ClassPic);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command7 = new QPushButton(QStringLiteral("保存"), ClassPic);
    Command7->setObjectName(QStringLiteral("Command7"));
    fileLine->addWidget(Command6);
    fileLine->addWidget(Command7);
    col->addLayout(fileLine);

    Grid1 = new ui::FlexGrid(ClassPic);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setCols(2);
    Grid1->setRows(1);
    col->addWidget(Grid1, 1);
    Command4 = new QPushButton(QStringLiteral("グラデーション表示"), ClassPic);
    Command4->setObjectName(QStringLiteral("Command4"));
    col->addWidget(Command4);

    connect(Command11, &QPushButton::clicked, this, [this] { GradPanel_Close(); });
    connect(Text3, &QLineEdit::textChanged, this, [this] { ClassCount_Change(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Grad_Expand(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Gin_Read(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Gin_Write(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Grad_Apply(); });
    Grid1->RowColChange = [this] { Grid_CellMove(); };
    Grid1->CellKey = [this](int16_t key) { Grid_KeyIn(key); };
}

void VELMF::CLASS_INI() {
    // The flag reports this listing only: a failure that another command left in it must not keep
    // the panel closed.
    cx.m1.ReadErr = 0;
    ClassPic_Build();
    int16_t v = 0;
    ThemeRecord* rec = currentTheme(*this, v);
    if (!rec) {
        // Without a current theme there is nothing to classify: the panel stays closed.
        cx.m1.ReadErr = 1;
        return;
    }
    GradView = v;
    GradSlot = static_cast<int16_t>(cx.m1.CurTheme(v) - 1);
    GradName = rec->ThemeName;
    QStringList fields;
    try {
        fields = themes::gradationFields(cx.io, core::themeTable(cx.programFolder, *rec));
    } catch (const vb::Error&) {
        return;  // a table that cannot be opened: the panel keeps what it showed
    }
    Combo3->clear();
    Combo3->addItems(fields);
    if (fields.isEmpty()) {
        cx.dialogs->MsgBox(QStringLiteral("グラデーション表示可能なフィールドがありません"), ui::vbOKOnly);
        cx.m1.ReadErr = 1;
        return;
    }
    Combo3->setCurrentIndex(0);
    if (!rec->GradField.isEmpty())
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(rec->GradField, Qt::CaseInsensitive) == 0) {
                Combo3->setCurrentIndex(i);
                break;
            }
    setBoxColor(ClsCol[0], rec->TopColor);
    setBoxColor(ClsCol[1], rec->BottomColor);
    Text3->setText(QString::number(rec->GradCount));
    const bool polygon = rec->ShapeKind == 2;
    OUTL->setEnabled(polygon);
    OUTL->setChecked(polygon);
}

void VELMF::ClassCount_Change() {
    const QString capped = themes::capClassCount(Text3->text());
    if (capped != Text3->text()) Text3->setText(capped);
}

void VELMF::RampColor_Pick(int16_t index) {
    ClassPic_Build();
    if (index < 0 || index > 1) return;
    CmDlog1.CancelError = false;
    CmDlog1.Color = vbColor(boxColor(ClsCol[index]));
    if (!cx.dialogs->ShowColor(CmDlog1)) return;
    setBoxColor(ClsCol[index], vbColorOf(CmDlog1.Color));
}

void VELMF::Grid_DataSet(int16_t count) {
    ClassPic_Build();
    const ThemeRecord* rec = panelTheme(*this);
    if (!rec) return;
    QStringList breaks;
    {
        WaitCursor wait;
        try {
            breaks = themes::Grid_DataSet(cx.io, core::themeShapefile(cx.programFolder, *rec), Combo3->currentText(), count);
        } catch (const vb::Error&) {
            return;  // the table cannot be read: the break column stays as it was
        }
    }
    for (int i = 0; i < breaks.size(); ++i) Grid1->setTextMatrix(i + 1, 1, breaks[i]);
}

void VELMF::Grad_Expand() {
    ClassPic_Build();
    if (!panelTheme(*this)) {
        ClassPic->setVisible(false);
        return;
    }
    const themes::ClassCount n = themes::expandCount(Text3->text());
    if (!n.ok()) {
        cx.dialogs->MsgBox(n.message, ui::vbOKOnly);
        Text3->setText(QStringLiteral("2"));
        return;
    }
    layOutGrid(*this, n.count);
    Grid_DataSet(static_cast<int16_t>(n.count));
    vb::doEvents();
    numberRows(*this, n.count);
    Grid1->setCurrentCell(n.count, 1);
}

void VELMF::Grid_CellMove() { GridCellFresh = 1; }

void VELMF::Grid_KeyIn(int16_t key) {
    ClassPic_Build();
    const int r = Grid1->Row(), c = Grid1->Col();
    if (r < 0 || c < 0) return;
    const QString ch(QChar(static_cast<char16_t>(key)));
    QString text = Grid1->TextMatrix(r, c);
    if (GridCellFresh == 1) text = ch;
    else if (key == 8) text.chop(1);
    else text += ch;
    Grid1->setTextMatrix(r, c, text);
    GridCellFresh = 0;
}

void VELMF::Grad_Apply() {
    ClassPic_Build();
    // The field, the count and the breaks were chosen for the panel's own theme: no other is given them.
    if (!panelTheme(*this)) {
        ClassPic->setVisible(false);
        return;
    }
    const int16_t v = ActiveView();
    themes::GradationInput in;
    in.field = Combo3->currentText();
    in.topColor = boxColor(ClsCol[0]);
    in.bottomColor = boxColor(ClsCol[1]);
    in.countText = Text3->text();
    in.ginPath = GRDPATH->text();
    in.breaks = breakTexts(*Grid1);
    in.outline = OUTL->isChecked();
    const themes::ApplyOutcome out = themes::Grad_Apply(cx.m1, v, in);
    if (out.result == themes::ApplyResult::Nothing) return;
    if (out.result != themes::ApplyResult::Applied) {
        // Refused before anything was written: the theme and its map stay as they were.
        cx.dialogs->MsgBox(out.message, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    const int16_t slot = static_cast<int16_t>(cx.m1.CurTheme(v) - 1);
    const ThemeRecord& rec = cx.m1.ThemeTable(slot, v);
    // The sheet shows the theme just graded. Its gradation box, ticked now, opens this panel anew,
    // which sets the outline box back to its default: the user's choice is kept for the renderer.
    const bool outline = OUTL->isChecked();
    ThemePChg(rec.ThemeName);
    OUTL->setChecked(outline);
    Class_black(slot);
    ClassPic->setVisible(false);
    // The legend list follows as the theme popup's legend item toggles it.
    if (Picture6->isVisible()) {
        Picture6->setVisible(false);
    } else {
        Picture6->setVisible(true);
        Class_DSP(slot, v);
    }
}

void VELMF::Class_black(int16_t slot) {
    const int16_t v = ActiveView();
    if (auto layers = themes::ui::themeLayers(*this, v); layers && layers->restyle(slot))
        themes::ui::viewMap(*this, v)->Refresh();
}

void VELMF::GradPanel_Close() { ClassPic->setVisible(false); }

void VELMF::GradPanel_Follow() {
    if (!ClassPic->isHidden() && !panelTheme(*this)) ClassPic->setVisible(false);
}

void VELMF::Gin_Write() {
    ClassPic_Build();
    prepareGinDialog(*this, QStringLiteral("グラデーションファイルの保存"));
    if (!cx.dialogs->ShowSave(CmDlog1)) return;
    const QString path = CmDlog1.FileName;
    GRDPATH->setText(path);
    const QStringList breaks = breakTexts(*Grid1);
    // A text the file cannot hold would not read back as it was: refused before the question.
    if (const int row = themes::ginUnwritableRow(breaks)) {
        cx.dialogs->MsgBox(themes::ginUnwritableMessage(row), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    if (core::File_Chk(path, cx.io) == 1 &&
        !core::AskOverwrite(cx, path, QStringLiteral("指定の設定ファイルが既に存在します、上書きしますか？"),
                            QStringLiteral("RURファイル上書き確認"),
                            QStringLiteral("グラデーション設定ファイルの保存は中止されました")))
        return;
    try {
        themes::Gin_Write(cx.io, path, breaks);
    } catch (const vb::Error& e) {
        // The old file is whole (the new one goes in by rename); the user must know it was not saved.
        cx.dialogs->MsgBox(QStringLiteral("グラデーション設定ファイルを保存できませんでした\n%1").arg(e.Description()),
                           ui::vbOKOnly | ui::vbExclamation);
    }
}

void VELMF::Gin_Read() {
    ClassPic_Build();
    prepareGinDialog(*this, QStringLiteral("グラデーションファイルの読込"));
    if (!cx.dialogs->ShowOpen(CmDlog1)) return;
    const QString path = CmDlog1.FileName;
    GRDPATH->setText(path);
    themes::GinContents gin;
    try {
        gin = themes::Gin_Read(cx.io, path);
    } catch (const vb::Error& e) {
        cx.dialogs->MsgBox(e.Description(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    Text3->setText(vb::Str(static_cast<double>(gin.count)));
    const int n = static_cast<int>(std::nearbyint(vb::Val(Text3->text())));
    layOutGrid(*this, n);
    numberRows(*this, n);
    vb::doEvents();
    Grid1->setCol(1);
    for (int k = 0; k < gin.items.size() && k < n; ++k) Grid1->setTextMatrix(k + 1, 1, gin.items[k]);
}
