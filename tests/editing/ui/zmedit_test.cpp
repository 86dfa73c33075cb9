// Themes whose shapefiles a rewrite cannot write back as they are, on a real main window: files with
// Z or M values (PointZ, PolyLineM and PolygonZ as pyshp writes them, tests/data/zm), a MultiPoint
// file, and a file whose header says polygon over records of polylines (tests/data/noedit). Every
// rewrite of a theme's files writes the theme's kind with X and Y only, so each command that would
// begin an edit of such a theme refuses, in one message, and changes nothing: no working copy, the
// theme out of edit, its files byte for byte as they were and GDAL still reading them as before. The
// theme is shown, selected and searched as any other. The edits of a theme whose table the engine
// cannot read or write, whose table and shapefile count other records, or whose points a writer
// cannot write are refused too, told why and nothing else.
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "attributes/ui/subf7.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/ui/commandbuttons.h"
#include "shpwrite/ogrcheck.h"

using namespace mapviewtest;

namespace {

const QStringList kExts{".shp", ".shx", ".dbf"};

// A file of a folder of tests/data, the theme made of it, the refusal of its edits, and where its
// features are: one inside the box (x0, y0)-(x1, y1) that the rectangle tool selects, named `second`,
// unless the file's records are not drawn (records of another type than the header's read as without
// shape), when nothing is there to select and only the search finds it.
struct ZmFile {
    const char* folder;
    const char* name;
    int16_t kind;
    const char* geometry;  // ogrinfo's "Geometry:" line
    const char* refusal;
    const char* second;
    double x0, y0, x1, y1;
    bool drawn = true;
};

void PrintTo(const ZmFile& f, std::ostream* os) { *os << f.name; }

class ZmEditTest : public MapViewTest, public ::testing::WithParamInterface<ZmFile> {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        const ZmFile& f = GetParam();
        for (const QString& e : kExts)
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELMS_SOURCE_DIR "/tests/data/") + QLatin1String(f.folder) + u'/' +
                                        QLatin1String(f.name) + e,
                                    data_.path() + u'/' + QLatin1String(f.name) + e));
        own = data_.path() + u'/' + QLatin1String(f.name) + QStringLiteral(".shp");
        w = &addView();
        showTheme(w->ViewNo, 0, QLatin1String(f.name), own, f.kind);
        w->Map1->setExtent(gis::Rectangle(0, 0, 70, 70));
        w->Map1->Refresh();
        QApplication::processEvents();
        main->ThemeTool_Click(6);  // the edit toolbar, built for the theme's kind
        ASSERT_EQ((*main->CMBTN3)(0).Tag(), QString::number(f.kind + 1));
        for (const QString& e : kExts) before.push_back(bytes(file(e)));
        listing = shpwtest::run("ogrinfo", {"-al", "-ro", own}).out;
        ASSERT_TRUE(listing.contains(QStringLiteral("Geometry: ") + QLatin1String(f.geometry))) << listing.toStdString();
    }
    ThemeRecord& theme() { return m1().ThemeTable(0, 1); }
    QString file(const QString& ext) { return data_.path() + u'/' + QLatin1String(GetParam().name) + ext; }
    void clickEditButton(int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); }
    // The rectangle tool dragged around the box of the file's second feature.
    void selectSecond() {
        for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(1), 140);
        const ZmFile& f = GetParam();
        dragOnMap(*w, pixelOf(*w, f.x0, f.y1), pixelOf(*w, f.x1, f.y0));
        QApplication::processEvents();
    }
    // Nothing of the theme changed: out of edit, on its own files as they were, no working copy.
    ::testing::AssertionResult untouched() {
        QStringList wrong;
        if (theme().EditState != 0) wrong << QStringLiteral("EditState %1").arg(theme().EditState);
        if (theme().FilePath != own || !theme().OrgPath.isEmpty()) wrong << "FilePath " + theme().FilePath;
        if (m1().MapEditMode(1) != 0) wrong << QStringLiteral("MapEditMode %1").arg(m1().MapEditMode(1));
        for (int i = 0; i < kExts.size(); ++i)
            if (bytes(file(kExts[i])) != before[size_t(i)]) wrong << kExts[i] + " changed";
        for (const char* ext : {".shp", ".shx", ".dbf", ".gen"})
            if (QFile::exists(tc.file(QStringLiteral("SPTEMP/") + QLatin1String(GetParam().name) + QLatin1String(ext))))
                wrong << QStringLiteral("a working copy ") + QLatin1String(ext);
        if (wrong.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong.join(QStringLiteral("; ")).toStdString();
    }

    MAPF* w = nullptr;
    QString own, listing;
    std::vector<QByteArray> before;
};

TEST_P(ZmEditTest, EveryCommandThatWouldRewriteTheFileRefusesAndChangesNothing) {
    const int16_t kind = GetParam().kind;
    const struct {
        const char* what;
        int16_t kind;  // -1 every kind
        bool refused;  // told the refusal; else nothing happens, as for every theme out of edit
        std::function<void()> run;
    } cases[] = {
        {"追加", -1, true, [&] { clickEditButton(0); }},
        {"図形編集 → 追加", -1, true,
         [&] {
             if (kind == 0) main->Mnu_Point(1);
             else if (kind == 1) main->Mnu_Arc(1);
             else main->Mnu_PolyAdd(1);
         }},
        {"追加, then a click on the map", 0, true,
         [&] {
             clickEditButton(0);
             clickOnMap(*w, pixelOf(*w, 45, 15));
         }},
        {"追加 with the feature selected", -1, true,
         [&] {
             selectSecond();
             clickEditButton(0);
         }},
        {"矩形追加", 2, true, [&] { clickEditButton(1); }},
        {"円", 2, true, [&] { clickEditButton(2); }},
        {"移動", 0, true,
         [&] {
             selectSecond();
             ASSERT_EQ(m1().SelCount, 1);
             clickEditButton(1);
         }},
        {"削除", 0, true,
         [&] {
             selectSecond();
             clickEditButton(2);
         }},
        // The paste and the save as are offered only to a theme under edit, which this one never is.
        {"コピー, 貼り付け", -1, false,
         [&] {
             selectSecond();
             main->Mnu_Theme(9);
             main->Mnu_Theme(10);
         }},
        {"名前を付けて保存", -1, false, [&] { main->MnuTheme1[1]->trigger(); }},
    };
    for (const auto& c : cases) {
        if (c.kind >= 0 && c.kind != kind) continue;
        SCOPED_TRACE(c.what);
        const qsizetype told = dialogs().messages().size();
        if (c.refused) dialogs().answerMsgBox(ui::vbOK);
        c.run();
        QApplication::processEvents();
        EXPECT_EQ(dialogs().messages().mid(told),
                  c.refused ? QStringList{QString::fromUtf8(GetParam().refusal)} : QStringList{});
        EXPECT_TRUE(untouched());
    }
    EXPECT_EQ(shpwtest::run("ogrinfo", {"-al", "-ro", own}).out, listing);

    // Still shown, selected and searched.
    const bool drawn = GetParam().drawn;
    EXPECT_TRUE(layerNames(1).contains(QLatin1String(GetParam().name)));
    selectSecond();
    EXPECT_EQ(theme().SelFlags.count(u'1'), drawn ? 1 : 0) << theme().SelFlags.toStdString();
    EXPECT_EQ(layerNames(1).contains(theme().SelLayer), drawn);
    main->Mnu_Theme(7);  // 選択状態解除
    ASSERT_EQ(theme().SelFlags.count(u'1'), 0);
    main->Mnu_Theme(4);  // 条件検索
    SUBF7* search = main->CondSearch;
    ASSERT_NE(search, nullptr);
    search->Text1->setText(QStringLiteral("NAME = ") + QLatin1String(GetParam().second));
    search->Command3[0]->click();
    EXPECT_EQ(theme().SelFlags.count(u'1'), 1) << theme().SelFlags.toStdString();
    EXPECT_EQ(theme().SelFlags.indexOf(u'1'), 1) << theme().SelFlags.toStdString();
    EXPECT_TRUE(layerNames(1).contains(theme().SelLayer));
    search->close();
    EXPECT_TRUE(untouched());
}

const char* const kValuesLost = "Z値またはM値を持つシェープファイルは、値が失われるため編集できません。";

INSTANTIATE_TEST_SUITE_P(
    Files, ZmEditTest,
    ::testing::Values(
        ZmFile{"zm", "pointz", 0, "3D Measured Point", kValuesLost, "Z2", 17, 17, 23, 23},
        ZmFile{"zm", "polylinem", 1, "Measured Line String", kValuesLost, "M2", 35, 35, 45, 45},
        ZmFile{"zm", "polygonz", 2, "3D Polygon", kValuesLost, "P2", 45, 15, 55, 25},
        ZmFile{"noedit", "multipoint", 0, "Multi Point", "この種類のシェープファイルは編集できません。", "MP2", 35, 35, 55, 55},
        ZmFile{"noedit", "linesaspolygon", 2, "Polygon", "シェープファイルの図形の種類がテーマの種類と違うため、編集できません。",
               "L2", 11, 5, 19, 55, false}),
    [](const ::testing::TestParamInfo<ZmFile>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A point theme whose files no rewrite can write back: a table the engine cannot read (a field type
// or a version it does not know), a table cut short (its header counts more rows than it holds), a
// table of fewer rows than the shapefile has records (row k belongs to record k), a point whose X is
// no number, one whose Y is infinite. Each command that would begin an edit refuses where it begins,
// in one message that names the fault, and nothing else (no write that failed, no selection
// refused, no shapes that could not be read): nothing was written, the theme stays out of edit on
// its files as they were, with no working copy.
class UnwritableThemeTest : public MapViewTest {};

TEST_F(UnwritableThemeTest, AnEditIsRefusedWhereItBeginsWithTheFaultOnly) {
    if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
    auto patch = [](const QString& file, qint64 at, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    // A double as the file holds it: little-endian, as x86 and ARM hold it too.
    auto le = [](double d) { return QByteArray(reinterpret_cast<const char*>(&d), 8); };
    // The X of the first point record: the file header (100), the record header (8), the type (4).
    constexpr qint64 kFirstX = 100 + 8 + 4;
    const QString unreadable = QStringLiteral("属性テーブルを読めないため、編集できません。\nテーブル「%1.dbf」の形式を認識できません：");
    const QString coordinates = QStringLiteral("シェープファイルのレコード 1 の座標が数でないか無限大のため、編集できません。");
    const struct {
        const char* what;
        std::function<void(const QString& shp, const QString& dbf)> spoil;
        QString refusal;  // %1 the theme's name
        bool selectable;  // the second point can be selected (移動 and 削除 are tried)
    } themes[] = {
        {"FoxPro integer field", [&](const QString&, const QString& dbf) { patch(dbf, 32 + 11, "I"); },
         unreadable + QStringLiteral("フィールド 1（NAME）の型が不明です（コード 73）"), true},
        {"dBASE 7 time stamp field", [&](const QString&, const QString& dbf) { patch(dbf, 32 + 11, "@"); },
         unreadable + QStringLiteral("フィールド 1（NAME）の型が不明です（コード 64）"), true},
        {"dBASE 7 header", [&](const QString&, const QString& dbf) { patch(dbf, 0, QByteArray(1, 0x04)); },
         unreadable + QStringLiteral("dBASE 7 のテーブルは読めません（版数のバイトが 0x04）"), true},
        {"a table cut short",
         [](const QString&, const QString& dbf) {
             // Two rows kept after the header: the third, which the header counts, and the end mark go.
             QFile f(dbf);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QByteArray head = f.read(12);
             ASSERT_EQ(head.size(), 12);
             auto le16 = [&](int at) { return qint64(uchar(head[at])) | qint64(uchar(head[at + 1])) << 8; };
             ASSERT_TRUE(f.resize(le16(8) + 2 * le16(10)));
         },
         QStringLiteral("属性テーブルが壊れているため、編集できません。\nテーブル「%1.dbf」が壊れています：ヘッダーのレコード数は 3 "
                        "ですが、ファイルは 2 レコードで終わっています。それより後のレコードはありません。"),
         false},
        {"a table of fewer rows than records",
         [this](const QString&, const QString& dbf) {
             QTemporaryDir two;
             const QString shp = shapefile(QStringLiteral("two"), {"POINT (10 10)", "POINT (20 20)"}, two.path());
             ASSERT_TRUE(QFile::remove(dbf));
             ASSERT_TRUE(QFile::copy(QString(shp).replace(QStringLiteral(".shp"), QStringLiteral(".dbf")), dbf));
         },
         QStringLiteral("属性テーブル（%1.dbf）の行数 2 がシェープファイルの図形数 3 と一致しないため、編集できません。"), false},
        {"an X that is no number", [&](const QString& shp, const QString&) { patch(shp, kFirstX, le(std::nan(""))); },
         coordinates, true},
        {"an infinite Y", [&](const QString& shp, const QString&) { patch(shp, kFirstX + 8, le(-HUGE_VAL)); }, coordinates,
         true},
    };
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.what);
        MAPF& w = addView();  // a view of its own for each theme
        const int16_t v = w.ViewNo;
        const QString name = QStringLiteral("駅%1").arg(&theme - themes);
        const QString own = shapefile(name, {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)"});
        theme.spoil(own, QString(own).replace(QStringLiteral(".shp"), QStringLiteral(".dbf")));
        std::vector<QByteArray> before;
        for (const QString& e : kExts) before.push_back(bytes(QString(own).replace(QStringLiteral(".shp"), e)));
        ThemeRecord& t = showTheme(v, 0, name, own, 0);
        w.Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        w.Map1->Refresh();
        QApplication::processEvents();
        main->ThemeTool_Click(6);  // the edit toolbar of the point theme
        ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
        auto selectSecond = [&] {
            for (int i = 0; i < 2 && m1().MapToolMode(v) != 140; ++i) main->MapTool_Click(0);
            dragOnMap(w, pixelOf(w, 17, 23), pixelOf(w, 23, 17));
            QApplication::processEvents();
            ASSERT_EQ(t.SelFlags, "010");
        };
        auto clickEditButton = [&](int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); };
        struct Command {
            const char* what;
            std::function<void()> run;
        };
        std::vector<Command> commands{{"追加", [&] { clickEditButton(0); }},
                                      {"図形編集 → 追加", [&] { main->Mnu_Point(1); }}};
        if (theme.selectable) {
            commands.push_back({"移動", [&] { selectSecond(); clickEditButton(1); }});
            commands.push_back({"削除", [&] { selectSecond(); clickEditButton(2); }});
        }
        for (const auto& c : commands) {
            SCOPED_TRACE(c.what);
            dialogs().clear();
            dialogs().answerMsgBox(ui::vbOK);
            c.run();
            QApplication::processEvents();
            EXPECT_EQ(dialogs().messages(), QStringList{QString(theme.refusal).replace(QStringLiteral("%1"), name)});
            EXPECT_EQ(t.EditState, 0);
            EXPECT_EQ(t.FilePath, own);
            EXPECT_EQ(m1().MapEditMode(v), 0);
            for (int i = 0; i < kExts.size(); ++i)
                EXPECT_EQ(bytes(QString(own).replace(QStringLiteral(".shp"), kExts[i])), before[size_t(i)])
                    << kExts[i].toStdString();
            EXPECT_FALSE(QFile::exists(tc.file(QStringLiteral("SPTEMP/") + name + QStringLiteral(".shp"))));
        }
    }
}

}  // namespace
