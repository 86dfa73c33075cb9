#pragma once
// The main window with one view showing a theme made by ogr2ogr from the Natural Earth countries,
// with numeric fields and Japanese text in a CP932 table, and its attribute window opened from the
// theme toolbar as the user opens it.
#include <gmock/gmock.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "mapview/ui/mapview_fixture.h"
#include "platform/dbf/ogr.h"
#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "attributes/ui/subf8.h"
#include "platform/ui/commandbuttons.h"
#include "platform/ui/listview.h"
#include "support/scenario.h"

namespace attrtest {

// Fields: id (text), name (text), NUM (integer), VAL (real, NUM / 2 - 20, never empty), KANA (text:
// "三の倍数" when NUM is a multiple of 3, else "その他"), PAGE (NUM / 50).
inline const QString CountriesSql = QStringLiteral(
    "SELECT *, CAST(id AS integer) AS NUM, COALESCE(CAST(id AS integer), 0) * 0.5 - 20 AS VAL, "
    "CASE WHEN CAST(id AS integer) % 3 = 0 THEN '三の倍数' ELSE 'その他' END AS KANA, "
    "CAST(id AS integer) / 50 AS PAGE FROM countries");

class AttrTest : public mapviewtest::MapViewTest {
protected:
    AttrTest() = default;
    // The context on the disk through a wrapper of it (a test's failing Io); io must outlive the test.
    explicit AttrTest(vb::ForwardingIo& io) : MapViewTest(io) {}
    void SetUp() override {
        if (!ogr::available()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
        shp = data_.filePath(QStringLiteral("ctry.shp"));
        ogr::run("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", "-dialect", "SQLite", "-sql",
                             CountriesSql, shp, QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp")});
        addView();
        theme = &showTheme(1, 0, QStringLiteral("ctry"), shp);
    }
    // The theme toolbar's attribute button.
    SUBF3& openWindow() {
        const int16_t before = m1().AttrCount;
        main->ThemeTool_Click(5);
        EXPECT_EQ(m1().AttrCount, before + 1);
        SUBF3* w = m1().AttrWindows(before);
        if (!w) throw std::runtime_error("no attribute window");
        return *w;
    }
    // The condition search opened from the theme toolbar, a condition typed and searched as a new
    // selection.
    SUBF7& search(const QString& condition) {
        main->ThemeTool_Click(8);
        SUBF7* d = main->CondSearch;
        if (!d) throw std::runtime_error("no condition search");
        d->Text1->setText(condition);
        d->Command3[0]->click();
        return *d;
    }
    // GDAL's feature count of a shapefile, of those that a where clause selects when one is given
    // (-1 when it gives none).
    static int ogrFeatures(const QString& shpPath, const QString& where = {}) {
        QStringList args{"-ro", "-so", "-al"};
        if (!where.isEmpty()) args << "-where" << where;
        const QString text = QString::fromUtf8(ogr::run("ogrinfo", args << shpPath));
        const qsizetype at = text.indexOf(QStringLiteral("Feature Count: "));
        return at < 0 ? -1 : text.mid(at + 15).section(u'\n', 0, 0).toInt();
    }
    // GDAL's hit count of a where clause on the theme.
    int ogrCount(const QString& where) { return ogrFeatures(shp, where); }
    // The record numbers (1-based) of the rows the grid shows selected.
    static std::vector<int> markedRecords(SUBF3& w) {
        std::vector<int> records;
        for (const QByteArray& mark : w.TDBGrid1->SelBookmarks().items())
            records.push_back(w.TDBGrid1->gridModel()->recordOf(mark));
        std::sort(records.begin(), records.end());
        return records;
    }
    // The dialog of a kind among the children of a widget (the newest one).
    template <class Dialog>
    static Dialog* child(QWidget& parent) {
        const auto all = parent.findChildren<Dialog*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    static QString flagsWith(int n, std::initializer_list<int> records) {
        QString flags(n, u'0');
        for (int r : records) flags[r - 1] = u'1';
        return flags;
    }

    QString shp;
    ThemeRecord* theme = nullptr;
};

}  // namespace attrtest
