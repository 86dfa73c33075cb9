#pragma once
// A main window with one view and a polygon theme made by ogr2ogr from a table with numeric
// fields: the gradation panel and the legend list work on it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/flexgrid.h"
#include "support/ogrshape.h"

namespace gradtest {

class GradTest : public mapviewtest::MapViewTest {
protected:
    // Square k (k = 0..) of the theme: 10 units wide, 10 apart along x.
    static QString square(int k) {
        const int x = 20 * k;
        return QStringLiteral("POLYGON((%1 0,%2 0,%2 10,%1 10,%1 0))").arg(x).arg(x + 10);
    }
    // A polygon shapefile `name` (one square per value) with the text field NAME, the real field
    // VAL and the integer field CNT; VAL holds the values, CNT their count. The theme is put into
    // the slot of the first view (a new view when none is open) and drawn.
    ThemeRecord& numericTheme(const QString& name, const QStringList& values, int slot = 0) {
        if (main->SSTab1->isHidden() || m1().ViewCount == 0) addView();
        QByteArray csv = "WKT,NAME,VAL,CNT\n";
        for (int i = 0; i < values.size(); ++i)
            csv += QStringLiteral("\"%1\",N%2x,%3,%2\n").arg(square(i)).arg(i + 1).arg(values[i]).toUtf8();
        shp_ = data_.path() + u'/' + name + QStringLiteral(".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp_, csv, {"-oo", "AUTODETECT_TYPE=YES"}));
        return showTheme(1, slot, name, shp_);
    }
    // Opens the panel with the theme toolbar's gradation command, from a closed panel; false when
    // the command refused it.
    bool openPanel() {
        main->ClassPic->setVisible(false);
        main->ThemeTool_Click(7);
        EXPECT_EQ(m1().ReadErr, 0);
        return main->ClassPic->isVisible();
    }
    // The panel opened on the current theme and a ramp from red to blue applied over `count`
    // equal steps, the classes outlined as `outline` says.
    void applyRedToBlue(int count, bool outline = true) {
        ASSERT_TRUE(openPanel());
        dialogs().answerColor(QColor(255, 0, 0));
        main->RampColor_Pick(0);
        dialogs().answerColor(QColor(0, 0, 255));
        main->RampColor_Pick(1);
        main->Text3->setText(QString::number(count));
        main->Grad_Expand();
        main->OUTL->setChecked(outline);
        main->Grad_Apply();
    }
    QStringList breakColumn() const {
        QStringList t;
        for (int r = 1; r < main->Grid1->Rows(); ++r) t << main->Grid1->TextMatrix(r, 1);
        return t;
    }
    QStringList comboItems() const {
        QStringList t;
        for (int i = 0; i < main->Combo3->count(); ++i) t << main->Combo3->itemText(i);
        return t;
    }
    // The colour drawn at the centre of square k.
    QColor colorAt(int k) {
        MAPF& w = window(1);
        w.Map1->Refresh();
        QApplication::processEvents();
        const QPointF tw = w.Map1->FromMapPoint(gis::Point(20 * k + 5, 5));
        const QPoint px(static_cast<int>(vb::twipsToPixelsX(tw.x())), static_cast<int>(vb::twipsToPixelsY(tw.y())));
        return w.Map1->image().pixelColor(px);
    }

    QString shp_;
};

}  // namespace gradtest
