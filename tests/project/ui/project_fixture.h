#pragma once
// The main window with real theme files of every kind outside the program folder, and the project
// commands driven through the scripted dialogs: a project of three views (UTM, plane rectangular,
// latitude and longitude) composed from them, and what the tables and maps hold after an open.
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QTabBar>

#include "mapview/ui/mapview_fixture.h"
#include "platform/vb/cp932.h"
#include "platform/vb/screen.h"
#include "project/samples.h"
#include "project/vpj.h"

namespace projuitest {

// Everything the tables and the windows hold of an open project, to compare two opens.
struct Opened {
    int16_t ViewCount = 0;
    QStringList tabs;
    std::vector<ViewRecord> records;
    std::vector<std::vector<ThemeRecord>> themes;  // slots 0..120 of each view
    std::vector<int16_t> themeCount, curTheme;
    std::vector<QRect> places;
    std::vector<gis::Rectangle> extents;
    std::vector<QStringList> layers;
    std::vector<QImage> maps;
};

// Files with their sizes and times of change, under a folder but outside the program folder.
inline QStringList snapshot(const QString& root, const QString& programFolder) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.startsWith(programFolder + u'/')) continue;
        const QFileInfo info(file);
        out << QStringLiteral("%1 %2 %3").arg(file).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

class ProjectTest : public mapviewtest::MapViewTest {
protected:
    ProjectTest() { QDir().mkpath(outside()); }

    // A folder beside the program folder (in the test's temporary folder).
    QString outside(const QString& name = {}) const {
        return tc.root() + QStringLiteral("/outside") + (name.isEmpty() ? QString() : u'/' + name);
    }

    // Opens the project file through the open dialog, as the file menu does.
    void openThroughDialog(const QString& path) {
        dialogs().answerFile(path);
        main->Mnu_File(1);
    }

    Opened opened() {
        Opened o;
        VELMM1& m = m1();
        o.ViewCount = m.ViewCount;
        for (int i = 0; i < main->SSTab1->count() && !main->SSTab1->isHidden(); ++i) o.tabs << main->SSTab1->tabText(i);
        for (int16_t v = 1; v <= m.ViewCount; ++v) {
            o.records.push_back(m.ViewTable(v));
            auto& table = o.themes.emplace_back();
            for (int t = 0; t <= 120; ++t) table.push_back(m.ThemeTable(t, v));
            o.themeCount.push_back(m.ThemeCount(v));
            o.curTheme.push_back(m.CurTheme(v));
            MAPF& w = window(v);
            o.places.push_back(w.geometry());
            o.extents.push_back(w.Map1->Extent());
            o.layers.push_back(layerNames(v));
            o.maps.push_back(w.Map1->image());
        }
        return o;
    }

    // The number of pixels that differ; every pixel when the sizes differ.
    static qsizetype differingPixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return qsizetype(std::max(a.width() * a.height(), b.width() * b.height()));
        const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
        qsizetype n = 0;
        for (int r = 0; r < x.height(); ++r)
            for (int c = 0; c < x.width(); ++c)
                if (x.pixel(c, r) != y.pixel(c, r)) ++n;
        return n;
    }

    static void expectSame(const Opened& a, const Opened& b) {
        EXPECT_EQ(a.ViewCount, b.ViewCount);
        EXPECT_EQ(a.tabs, b.tabs);
        ASSERT_EQ(a.records.size(), b.records.size());
        for (size_t k = 0; k < a.records.size(); ++k) {
            const std::string where = "view " + std::to_string(k + 1);
            projtest::expectSameViewRecord(a.records[k], b.records[k], where);
            for (size_t t = 0; t < a.themes[k].size(); ++t)
                projtest::expectSameTheme(a.themes[k][t], b.themes[k][t], where + " slot " + std::to_string(t));
            EXPECT_EQ(a.themeCount[k], b.themeCount[k]) << where;
            EXPECT_EQ(a.curTheme[k], b.curTheme[k]) << where;
            EXPECT_EQ(a.places[k], b.places[k]) << where;
            EXPECT_TRUE(mapviewtest::SameRect(a.extents[k], b.extents[k])) << where;
            EXPECT_EQ(a.layers[k], b.layers[k]) << where;
            EXPECT_FALSE(a.maps[k].isNull()) << where;
            EXPECT_EQ(differingPixels(a.maps[k], b.maps[k]), 0) << where;
        }
    }

    // Theme files of every kind in `dir`: polygon, line and point shapefiles in UTM coordinates,
    // an image placed by its world file, a polygon shapefile in plane rectangular coordinates and
    // one in latitude and longitude. Japanese file names throughout.
    struct Files {
        QString parcels, roads, points, image, lots, blocks;
    };
    Files makeFiles(const QString& dir) {
        Files f;
        f.parcels = shapefile(QStringLiteral("筆界"),
                              {"POLYGON ((384100 3949100,384900 3949100,384900 3949800,384100 3949800,384100 3949100))",
                               "POLYGON ((385000 3949200,386000 3949200,385500 3949900,385000 3949200))"},
                              dir);
        f.roads = shapefile(QStringLiteral("道路中心線"),
                            {"LINESTRING (384000 3949000,386500 3950000)", "LINESTRING (384000 3950000,386500 3949000)"},
                            dir);
        f.points = shapefile(QStringLiteral("基準点"),
                             {"POINT (384500 3949500)", "POINT (385500 3949500)", "POINT (385000 3949800)"}, dir);
        QImage bmp(20, 10, QImage::Format_RGB32);
        bmp.fill(QColor(40, 90, 200));
        f.image = dir + QStringLiteral("/航空写真.bmp");
        EXPECT_TRUE(bmp.save(f.image));
        QFile world(dir + QStringLiteral("/航空写真.bmpw"));
        EXPECT_TRUE(world.open(QIODevice::WriteOnly));
        world.write("50\n0\n0\n-50\n384025\n3949975\n");  // 1000 x 500 units from (384000, 3950000)
        world.close();
        f.lots = shapefile(QStringLiteral("地番"),
                           {"POLYGON ((-11900 -35900,-11000 -35900,-11000 -35100,-11900 -35100,-11900 -35900))",
                            "POLYGON ((-10900 -35800,-10600 -35800,-10600 -35300,-10900 -35800))"},
                           dir);
        f.blocks = shapefile(QStringLiteral("街区"),
                             {"POLYGON ((139.765 35.6795,139.768 35.6795,139.768 35.681,139.765 35.681,139.765 35.6795))",
                              "POLYGON ((139.769 35.6792,139.771 35.6792,139.771 35.6805,139.769 35.6792))"},
                             dir);
        return f;
    }

    // The project of the files: three views with themes carrying styles, labels, gradation
    // settings, scale ranges, selections and Japanese names. Window places fit the work area.
    static project::Project composed(const Files& f) {
        using namespace projtest;
        project::Project p = fieldSurvey(QStringLiteral("/elsewhere/現場調査.VPJ"),  // where it was once saved
                                         {0, 0, 12000, 18000});

        ThemeRecord points = theme(0, QStringLiteral("基準点"), QStringLiteral("基準点"), f.points, QStringLiteral("TMPS1"));
        symbol(points, 255, 9, 0, 1);
        labels(points, QStringLiteral("NAME"), QStringLiteral("ＭＳ ゴシック"), 9, 0x800000, 1);
        scales(points, 1e12, 1);  // always within its range
        ThemeRecord roads = theme(1, QStringLiteral("道路中心線"), QStringLiteral("道路中心線"), f.roads, QStringLiteral("TMPS2"));
        symbol(roads, 0x0080FF, 3, 0, 1);
        roads.SelFlags = QStringLiteral("01");
        ThemeRecord parcels = theme(2, QStringLiteral("筆界"), QStringLiteral("筆界"), f.parcels, QStringLiteral("TMPS3"));
        symbol(parcels, 0x00FF00, 1, 0, 1);
        parcels.OutColor = 0x404040;
        gradation(parcels, 1, QStringLiteral("NAME"), 2, f.parcels + QStringLiteral(".GIN"), 0x0000FF, 0xFF0000);
        ThemeRecord hidden = parcels;
        hidden.ThemeName = QStringLiteral("筆界（縮尺外）");
        hidden.SelLayer = QStringLiteral("TMPS4");
        hidden.SymColor = 0xFF00FF;
        hidden.GradOn = 0;
        scales(hidden, 1e13, 1e12);  // always below its range: taken off after each drawing
        ThemeRecord image = theme(4, QStringLiteral("航空写真"), QStringLiteral("航空写真"), f.image);
        image.Shown = 1;
        const project::View utm = view({0, 0, 6000, 4800}, {QStringLiteral("ＵＴＭビュー"), 0xFFFFFF, 0},
                                       {3950100, 3948900, 383900, 386600}, {points, roads, parcels, hidden, image});

        ThemeRecord lots = theme(2, QStringLiteral("地番"), QStringLiteral("地番"), f.lots, QStringLiteral("TMPS5"));
        symbol(lots, 0xC0FFFF, 1, 0, 1);
        lots.OutColor = 0x0000C0;
        labels(lots, QStringLiteral("NAME"), QStringLiteral("ＭＳ 明朝"), 11, 0x0000C0, 0, 1);
        const project::View plane = view({1500, 600, 5400, 4200}, {QStringLiteral("測量座標ビュー"), 0xE0FFFF, 1},
                                         {-35000, -36000, -12000, -10500}, {lots});

        ThemeRecord blocks = theme(2, QStringLiteral("街区"), QStringLiteral("街区"), f.blocks, QStringLiteral("TMPS6"));
        symbol(blocks, 0x80FF80, 0, 0, 1);
        const ThemeRecord off = theme(2, QStringLiteral("街区（非表示）"), QStringLiteral("街区"), f.blocks, QStringLiteral("TMPS7"));
        const project::View geo = view({3000, 1200, 4800, 3600}, {QStringLiteral("十進緯度経度ビュー"), 0xF0F0F0, 2},
                                       {35.6815, 35.6788, 139.7645, 139.7715}, {blocks, off});

        p.views = {utm, plane, geo};
        return p;
    }

    // The lines of a project file as text, for failures that show what differs.
    static QStringList fileLines(const QString& path) { return vb::fromCp932(readBytes(path)).split(QStringLiteral("\r\n")); }
    static QByteArray readBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

}  // namespace projuitest
