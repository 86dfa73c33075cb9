// Selection on a real map window with synthetic mouse events: every selection tool with every
// relation of SELCMB on the Natural Earth countries, checked against GDAL's SQLite dialect; the
// flags, lists and selection layer that follow; the keywords "JYO" and "ALLSEL"; the map toolbar's
// clear, selection extent and select all; a layer of 100,000 polygons; the hover searches.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <set>

#include "mapview/ui/mapview_fixture.h"
#include "mapview/scale.h"
#include "platform/map/maplayer.h"
#include "platform/vb/text.h"
#include "selection/selextent.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

const QString Countries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries");

QString runOgr(const QStringList& args) {
    QProcess p;
    p.start("ogrinfo", args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The 1-based record numbers that GDAL's SQLite dialect finds with the condition on `geometry`.
std::set<int> gdalRecords(const QString& shp, const QString& where) {
    const QString layer = QFileInfo(shp).completeBaseName();
    const QString out = runOgr({"-ro", "-q", shp, "-dialect", "SQLite", "-sql",
                                "SELECT ROWID AS r FROM \"" + layer + "\" WHERE " + where});
    std::set<int> ids;
    static const QRegularExpression row(QStringLiteral("r \\(Integer\\) = (\\d+)"));
    for (auto it = row.globalMatch(out); it.hasNext();) ids.insert(it.next().captured(1).toInt() + 1);
    return ids;
}

QString pt(const gis::Point& p) { return QStringLiteral("%1 %2").arg(p.X(), 0, 'g', 17).arg(p.Y(), 0, 'g', 17); }

class SelectionMapTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        w = &addView();
        for (const char* ext : {".shp", ".shx", ".dbf"})
            ASSERT_TRUE(QFile::copy(Countries + ext, data_.filePath(QStringLiteral("countries") + ext)));
        shp = data_.filePath("countries.shp");
        theme = &showTheme(1, 0, "countries", shp);
    }

    // The flags as the set of selected record numbers.
    static std::set<int> flagged(const QString& flags) {
        std::set<int> s;
        for (int i = 0; i < flags.size(); ++i)
            if (flags[i] == u'1') s.insert(i + 1);
        return s;
    }
    std::set<int> listed() {
        std::set<int> s;
        for (int32_t k = 0; k < ctx().m1.SelCount; ++k) s.insert(ctx().m1.SelList(k));
        return s;
    }
    // The selection layer on the map: its feature count, -1 when it is not there; it must lie
    // directly above the theme's layer.
    int selectionLayerFeatures() {
        const int k = w->Map1->Layers().indexOf(theme->SelLayer);
        if (k < 0) return -1;
        EXPECT_EQ(w->Map1->Layers().indexOf(theme->ThemeName), k + 1);
        return std::static_pointer_cast<gis::MapLayer>(w->Map1->Layers().Item(k))->featureCount();
    }
    // Chooses a map-toolbar selection tool (0 rectangle .. 3 point) unless it is on already.
    void chooseTool(int button) {
        if (m1().MapToolMode(1) != 140 + button) main->MapTool_Click(static_cast<int16_t>(button));
        ASSERT_EQ(m1().MapToolMode(1), 140 + button);
    }
    QPoint px(double fx, double fy) const {
        return {static_cast<int>(fx * w->Map1->width()), static_cast<int>(fy * w->Map1->height())};
    }
    void clicksThenDouble(const std::vector<QPoint>& pts, Qt::KeyboardModifiers mods = {}) {
        pressOnMap(
            *w, pts[0],
            [&] {
                releaseOnMap(*w, pts[0]);
                for (size_t i = 1; i + 1 < pts.size(); ++i) QTest::mouseClick(w->Map1, Qt::LeftButton, {}, pts[i]);
                QTest::mouseDClick(w->Map1, Qt::LeftButton, {}, pts.back());
            },
            Qt::LeftButton, mods);
    }

    MAPF* w = nullptr;
    ThemeRecord* theme = nullptr;
    QString shp;
};

// Each tool with each relation: the features selected are those GDAL finds with the relation's
// predicate on the shape drawn, and the flags, the list and the selection layer agree with them.
TEST_F(SelectionMapTest, EveryToolWithEveryRelationSelectsWhatGdalFinds) {
    struct Shape {
        const char* name;
        int button;
        std::vector<QPoint> pixels;
    };
    const std::vector<Shape> shapes = {
        {"rectangle", 0, {px(0.45, 0.25), px(0.62, 0.45)}},
        {"line", 1, {px(0.30, 0.30), px(0.55, 0.42), px(0.70, 0.28)}},
        {"polygon", 2, {px(0.52, 0.55), px(0.62, 0.60), px(0.58, 0.75), px(0.50, 0.70)}},
        {"point", 3, {px(0.56, 0.36)}},
    };
    // Five countries of the file are not valid geometries (rings that cross, Fiji's and Russia's
    // across the antimeridian), where a relation has no one answer: GDAL decides on them as read,
    // the map on their repair. The comparison leaves them out.
    const std::set<int> invalid = gdalRecords(shp, "NOT ST_IsValid(geometry)");
    ASSERT_EQ(invalid.size(), 5u);
    auto valid = [&](std::set<int> ids) {
        for (int i : invalid) ids.erase(i);
        return ids;
    };
    // SELCMB entries 0 .. 6: codes 0, 2, 6, 8, 9, 12, 99.
    for (const Shape& s : shapes) {
        std::vector<gis::Point> mp;
        for (QPoint p : s.pixels) mp.push_back(at(*w, p));
        QString wkt, outline, first;
        if (s.button == 0) {
            const double l = std::min(mp[0].X(), mp[1].X()), r = std::max(mp[0].X(), mp[1].X());
            const double b = std::min(mp[0].Y(), mp[1].Y()), t = std::max(mp[0].Y(), mp[1].Y());
            wkt = QStringLiteral("POLYGON((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))").arg(l, 0, 'g', 17).arg(b, 0, 'g', 17).arg(r, 0, 'g', 17).arg(t, 0, 'g', 17);
            first = QStringLiteral("%1 %2").arg((l + r) / 2, 0, 'g', 17).arg((b + t) / 2, 0, 'g', 17);
        } else if (s.button == 1) {
            QStringList p;
            for (const auto& q : mp) p << pt(q);
            wkt = "LINESTRING(" + p.join(',') + ")";
            first = pt(mp[0]);
        } else if (s.button == 2) {
            QStringList p;
            for (const auto& q : mp) p << pt(q);
            p << pt(mp[0]);
            wkt = "POLYGON((" + p.join(',') + "))";
            first = pt(mp[0]);
        } else {
            wkt = "POINT(" + pt(mp[0]) + ")";
            first = pt(mp[0]);
        }
        const QString S = "ST_GeomFromText('" + wkt + "')";
        outline = (s.button == 0 || s.button == 2) ? "ST_Boundary(" + S + ")" : S;
        const QStringList predicates = {
            "MbrIntersects(geometry, " + S + ")",
            "ST_Intersects(ST_Boundary(geometry), " + outline + ")",
            "ST_Intersects(geometry, " + S + ")",
            "ST_Contains(" + S + ", geometry)",
            "ST_Contains(geometry, " + S + ")",
            // A feature covers a point exactly when the two meet.
            "ST_Intersects(geometry, ST_GeomFromText('POINT(" + first + ")'))",
            "ST_Distance(geometry, " + S + ") <= 1",
        };
        for (int entry = 0; entry < 7; ++entry) {
            const std::string what = std::string(s.name) + " relation entry " + std::to_string(entry);
            main->SELCMB->setCurrentIndex(entry);
            chooseTool(s.button);
            main->MapTool_Click(7);  // the last case's selection goes
            switch (s.button) {
            case 0: dragOnMap(*w, s.pixels[0], s.pixels[1]); break;
            case 3: clickOnMap(*w, s.pixels[0]); break;
            default: clicksThenDouble(s.pixels); break;
            }
            const std::set<int> expected = valid(gdalRecords(shp, predicates[entry]));
            if (listed().empty() && expected.empty()) {
                EXPECT_EQ(m1().SelCount, 0) << what;
                EXPECT_EQ(theme->SelFlags, "") << what;
                EXPECT_EQ(selectionLayerFeatures(), -1) << what;
                continue;
            }
            EXPECT_EQ(valid(listed()), expected) << what;
            EXPECT_EQ(theme->SelFlags.size(), 177) << what;
            EXPECT_EQ(flagged(theme->SelFlags), listed()) << what;
            EXPECT_EQ(selectionLayerFeatures(), static_cast<int>(listed().size())) << what;
            EXPECT_EQ(m1().SelCount, static_cast<int32_t>(listed().size())) << what;
        }
    }
    // The relation list back where the main window leaves it.
    main->SELCMB->setCurrentIndex(2);
}

// Shift, Ctrl and Alt add to the selection; no key replaces it. The same feature twice stands
// twice in the lists and once in the flags.
TEST_F(SelectionMapTest, ModifierKeysAddToTheSelection) {
    chooseTool(3);
    const QPoint a = px(0.56, 0.36);
    auto recordAt = [&](QPoint p) {
        clickOnMap(*w, p);
        return m1().SelCount == 1 ? m1().SelList(0) : -1;
    };
    const int ra = recordAt(a);
    // Another country, one alone under the point.
    QPoint b;
    int rb = -1;
    for (double fx = 0.1; fx < 0.9 && (rb < 0 || rb == ra); fx += 0.04) rb = recordAt(b = px(fx, 0.3));
    ASSERT_GT(ra, 0);
    ASSERT_GT(rb, 0);
    ASSERT_NE(ra, rb);
    clickOnMap(*w, a);
    EXPECT_EQ(listed(), std::set<int>{ra});
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        clickOnMap(*w, a);
        clickOnMap(*w, b, mod);
        EXPECT_EQ(m1().SelCount, 2) << int(mod);
        EXPECT_EQ(flagged(theme->SelFlags), (std::set<int>{ra, rb})) << int(mod);
        EXPECT_EQ(selectionLayerFeatures(), 2) << int(mod);
    }
    clickOnMap(*w, b, Qt::ShiftModifier);
    EXPECT_EQ(m1().SelCount, 3);
    EXPECT_EQ(m1().JyoCount, 3);
    EXPECT_EQ(m1().SelList(2), rb);
    EXPECT_EQ(flagged(theme->SelFlags), (std::set<int>{ra, rb}));
    EXPECT_EQ(selectionLayerFeatures(), 2);
    clickOnMap(*w, b);
    EXPECT_EQ(listed(), std::set<int>{rb});
    EXPECT_EQ(m1().SelCount, 1);
}

// An empty result leaves the selection, and a selection that goes to nothing shows no stale layer.
TEST_F(SelectionMapTest, EmptyResultsAndRefusals) {
    chooseTool(3);
    clickOnMap(*w, px(0.56, 0.36));
    const QString flags = theme->SelFlags;
    ASSERT_FALSE(flags.isEmpty());
    const QString readout = main->statusPanel(4);
    // A click in the sea: nothing found, nothing changes but the lists a plain click empties.
    clickOnMap(*w, px(0.02, 0.97), Qt::ShiftModifier);
    EXPECT_EQ(theme->SelFlags, flags);
    EXPECT_EQ(main->statusPanel(4), readout);
    EXPECT_EQ(selectionLayerFeatures(), 1);
    // An image theme or no current theme refuses the press.
    m1().CurTheme(1) = 0;
    clickOnMap(*w, px(0.25, 0.30));
    EXPECT_EQ(theme->SelFlags, flags);
    m1().CurTheme(1) = 1;
    theme->ShapeKind = 4;
    clickOnMap(*w, px(0.25, 0.30));
    EXPECT_EQ(theme->SelFlags, flags);
    theme->ShapeKind = 2;
    // "JYO" with an empty record list: no flags, and the earlier selection layer is gone.
    m1().JyoCount = 0;
    w->Text1.setText(QString());
    w->Text1.setText("JYO");
    EXPECT_EQ(theme->SelFlags, "");
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(selectionLayerFeatures(), -1);
    EXPECT_FALSE(QFile::exists(tc.file(theme->SelLayer + ".shp")));
}

// The readout of a polygon in a plane view, none in latitude and longitude.
TEST_F(SelectionMapTest, ReadoutOfTheFirstFeature) {
    chooseTool(3);
    main->Combo2->setCurrentIndex(0);
    clickOnMap(*w, px(0.56, 0.36));
    ASSERT_EQ(m1().SelCount, 1);
    const QString expected = runOgr({"-ro", "-q", shp, "-dialect", "SQLite", "-sql",
                                     QStringLiteral("SELECT ST_Area(geometry) AS a FROM countries WHERE ROWID = %1")
                                         .arg(m1().SelList(0) - 1)});
    const QRegularExpression area(QStringLiteral("a \\(Real\\) = ([0-9.]+)"));
    const double a = area.match(expected).captured(1).toDouble();
    EXPECT_TRUE(main->statusPanel(4).startsWith("面積: " + vb::Format(a, "###,###,##0.00") + "  重心　X:"))
        << main->statusPanel(4).toStdString();
    EXPECT_TRUE(main->statusPanel(4).contains("  周長:"));
    main->setStatusPanel(4, "x");
    main->Combo2->setCurrentIndex(mapview::CoordSysLatLong);
    clickOnMap(*w, px(0.56, 0.36));
    EXPECT_EQ(main->statusPanel(4), "x");
}

TEST_F(SelectionMapTest, KeywordsRebuildFromTheRecordList) {
    // "JYO" with JyoMode 2: every record; the request is taken, no mode is left behind.
    m1().JyoMode = 2;
    w->Text1.setText(QString());
    w->Text1.setText("JYO");
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(m1().SelCount, 177);
    EXPECT_EQ(m1().JyoCount, 177);
    EXPECT_EQ(theme->SelFlags, QString(177, u'1'));
    EXPECT_EQ(m1().JyoMode, 0);
    EXPECT_EQ(selectionLayerFeatures(), 177);
    // A record list: the flags follow it, a number twice counts once in the flags.
    m1().JyoMode = 1;
    m1().JyoList.ReDim(0, 3);
    m1().JyoList(0) = 5;
    m1().JyoList(1) = 3;
    m1().JyoList(2) = 5;
    m1().JyoCount = 3;
    w->Text1.setText("JYO");
    EXPECT_EQ(m1().SelCount, 3);
    EXPECT_EQ(flagged(theme->SelFlags), (std::set<int>{3, 5}));
    EXPECT_EQ(selectionLayerFeatures(), 2);
    QFile scratch(tc.file("TEMPTXT.TXT"));
    ASSERT_TRUE(scratch.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(scratch.readAll()), theme->SelFlags);
    // A record past the table leaves the flags as they were.
    m1().JyoList(1) = 178;
    w->Text1.setText("JYO");
    EXPECT_EQ(flagged(theme->SelFlags), (std::set<int>{3, 5}));

    // "ALLSEL" from the map toolbar (index 13): every feature; the extent stays.
    const gis::Rectangle e = w->Map1->Extent();
    m1().SelCount = 0;
    main->MapTool_Click(13);
    EXPECT_EQ(m1().SelCount, 177);
    EXPECT_EQ(m1().SelList(176), 177);
    EXPECT_EQ(theme->SelFlags, QString(177, u'1'));
    EXPECT_EQ(selectionLayerFeatures(), 177);
    EXPECT_TRUE(SameRect(w->Map1->Extent(), e));
}

// The rectangle tools store their rectangle rounded to four decimals: the map's rectangle selection
// after its search, the record-reading one (tool 14) after dropping the selection and before it
// hands the rectangle to the record reader, which takes the same features.
TEST_F(SelectionMapTest, RectangleToolsStoreTheirRectangle) {
    const QPoint a = px(0.45, 0.25), b = px(0.62, 0.45);
    const gis::Point ma = at(*w, a), mb = at(*w, b);
    auto r4 = [](double d) { return vb::Val(vb::Format(d, "#########0.0000")); };
    const double top = r4(std::max(ma.Y(), mb.Y())), bottom = r4(std::min(ma.Y(), mb.Y()));
    const double left = r4(std::min(ma.X(), mb.X())), right = r4(std::max(ma.X(), mb.X()));
    chooseTool(0);
    dragOnMap(*w, a, b);
    EXPECT_EQ(m1().SelRect(0), top);
    EXPECT_EQ(m1().SelRect(1), bottom);
    EXPECT_EQ(m1().SelRect(2), left);
    EXPECT_EQ(m1().SelRect(3), right);
    EXPECT_EQ(m1().SelFirst, m1().SelList(0));
    ASSERT_FALSE(theme->SelFlags.isEmpty());

    const QString mapFlags = theme->SelFlags;
    m1().SelRect.fill(0);
    m1().MapToolMode(1) = 14;
    dragOnMap(*w, a, b);
    EXPECT_EQ(m1().SelRect(0), top);
    EXPECT_EQ(m1().SelRect(3), right);
    // The record reader takes the same countries as the map's search of the rectangle.
    EXPECT_EQ(theme->SelFlags, mapFlags);
    EXPECT_EQ(m1().SelCount, mapFlags.count(u'1'));
    EXPECT_EQ(main->statusPanel(4), "");
}

// Clear selection, selection extent: button 12 frames the selection (nothing when there is none,
// the point at the present scale when the selection is one point); button 7 drops it all.
TEST_F(SelectionMapTest, ToolbarClearAndSelectionExtent) {
    chooseTool(0);
    dragOnMap(*w, px(0.45, 0.25), px(0.62, 0.45));
    ASSERT_GT(m1().SelCount, 0);
    const gis::Rectangle before = w->Map1->Extent();
    main->MapTool_Click(12);
    const selection::Bounds b = selection::Sel_Extent(m1(), 1, tc.path());
    gis::Rectangle want(b.minX, b.minY, b.maxX, b.maxY);
    want.ScaleRectangle(1.1);
    EXPECT_TRUE(SameRect(w->Map1->Extent(), fitted(*w, want)));
    EXPECT_FALSE(SameRect(w->Map1->Extent(), before));

    main->MapTool_Click(7);
    EXPECT_EQ(theme->SelFlags, "");
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(selectionLayerFeatures(), -1);
    for (const char* ext : {".shp", ".shx", ".dbf"}) EXPECT_FALSE(QFile::exists(tc.file(theme->SelLayer + ext)));
    const gis::Rectangle cleared = w->Map1->Extent();
    main->MapTool_Click(12);
    EXPECT_TRUE(SameRect(w->Map1->Extent(), cleared));
    setFlags(*theme, QString(177, u'0'));
    main->MapTool_Click(12);
    EXPECT_TRUE(SameRect(w->Map1->Extent(), cleared));

    // One selected point: the map centres on it at the same scale.
    const QString pts = shapefile("pts", {"POINT(10 20)", "POINT(30 40)"});
    ThemeRecord& p = showTheme(1, 1, "pts", pts, 0);
    setFlags(p, "01");
    const gis::Rectangle e = w->Map1->Extent();
    main->MapTool_Click(12);
    const gis::Rectangle now = w->Map1->Extent();
    EXPECT_NEAR((now.Left() + now.Right()) / 2, 30, 1e-9 * e.Width());
    EXPECT_NEAR((now.Top() + now.Bottom()) / 2, 40, 1e-9 * e.Height());
    EXPECT_NEAR(now.Width(), e.Width(), 1e-9 * e.Width());
}

// A theme of 100,000 polygons: a rectangle over the records past 32767 selects exactly the squares
// it meets, flags them and draws them in the highlight colour above the theme.
TEST_F(SelectionMapTest, HundredThousandPolygons) {
    // 400 columns by 250 rows of unit squares, record k at column (k - 1) % 400, row (k - 1) / 400.
    const QString big = data_.filePath("grid.shp");
    {
        QProcess p;
        p.start("ogr2ogr", {"-f", "ESRI Shapefile", big, shp, "-dialect", "SQLite", "-nln", "grid", "-sql",
                            "WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 99999) "
                            "SELECT n + 1 AS rec, BuildMbr(n % 400, n / 400, n % 400 + 0.9, n / 400 + 0.9) AS geometry "
                            "FROM k ORDER BY n"});
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    ThemeRecord& g = showTheme(1, 1, "grid", big);
    theme = &g;
    main->MapTool_Click(10);  // the full extent
    // Columns 100.. 130, rows 150 .. 170 (records 60101 ..): the rectangle from the pixels of those
    // map points.
    const QPointF a = w->Map1->FromMapPoint({100.5, 170.5}), b = w->Map1->FromMapPoint({130.5, 150.5});
    const QPoint pa(static_cast<int>(vb::twipsToPixelsX(a.x())), static_cast<int>(vb::twipsToPixelsY(a.y())));
    const QPoint pb(static_cast<int>(vb::twipsToPixelsX(b.x())), static_cast<int>(vb::twipsToPixelsY(b.y())));
    const gis::Point ma = at(*w, pa), mb = at(*w, pb);
    std::set<int> expected;
    for (int col = 0; col < 400; ++col)
        for (int row = 0; row < 250; ++row)
            if (col + 0.9 >= std::min(ma.X(), mb.X()) && col <= std::max(ma.X(), mb.X()) &&
                row + 0.9 >= std::min(ma.Y(), mb.Y()) && row <= std::max(ma.Y(), mb.Y()))
                expected.insert(row * 400 + col + 1);
    ASSERT_GT(*expected.begin(), 32767);
    chooseTool(0);
    dragOnMap(*w, pa, pb);
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(theme->SelFlags.size(), 100000);
    EXPECT_EQ(flagged(theme->SelFlags), expected);
    EXPECT_EQ(m1().SelFirst, *expected.begin());
    EXPECT_EQ(selectionLayerFeatures(), static_cast<int>(expected.size()));
    // Zoomed to the selection, the middle of a selected square shows the highlight colour.
    main->MapTool_Click(12);
    const int mid = *std::next(expected.begin(), static_cast<long>(expected.size() / 2));
    const gis::Point c{(mid - 1) % 400 + 0.45, (mid - 1) / 400 + 0.45};
    const QPointF cp = w->Map1->FromMapPoint(c);
    const QImage& img = w->Map1->image();
    const QColor color = img.pixelColor(static_cast<int>(vb::twipsToPixelsX(cp.x()) * img.devicePixelRatio()),
                                        static_cast<int>(vb::twipsToPixelsY(cp.y()) * img.devicePixelRatio()));
    EXPECT_EQ(color, QColor(255, 255, 0));
}

// The hover searches: a hit names the feature and leaves no result for the next redraw; a failed
// search resets its request, so the next selection is a selection again.
TEST_F(SelectionMapTest, HoverLeavesNoResultBehind) {
    const QPoint p = px(0.56, 0.36);
    w->Text1.setText("POMOV");
    moveOnMap(*w, p);
    EXPECT_GT(m1().HoverNo, 0);
    EXPECT_EQ(main->statusPanel(1), QStringLiteral("HIT: %1").arg(m1().HoverNo));
    EXPECT_EQ(w->MousePointer(), gis::PointerCross);
    EXPECT_EQ(w->SelRecs, nullptr);
    EXPECT_EQ(w->HoverRecs, nullptr);
    EXPECT_EQ(m1().HoverKind, 0);
    w->Text1.setText(QString());
    // Vertex hover with no "PPTEMP" layer: the search fails, the request does not outlive it.
    m1().MapEditMode(1) = 17;
    moveOnMap(*w, p);
    EXPECT_EQ(m1().HoverKind, 0);
    EXPECT_EQ(w->SelRecs, nullptr);
    m1().MapEditMode(1) = 0;
    chooseTool(3);
    clickOnMap(*w, p);
    EXPECT_EQ(m1().SelCount, 1);
}

TEST_F(SelectionMapTest, SelectionScenario) {
    VTEST_SCENARIO_ONLY();
    w->showMaximized();
    QApplication::processEvents();
    vtest::scenarioShot(*main, "01-view-opened");
    main->MapTool_Click(4);  // zoom box in over Europe and Africa
    dragOnMap(*w, px(0.40, 0.15), px(0.70, 0.65));
    vtest::scenarioShot(*main, "02-zoomed-with-the-box");
    main->MapTool_Click(0);
    dragOnMap(*w, px(0.35, 0.30), px(0.60, 0.55));
    vtest::scenarioShot(*main, "03-selected-by-rectangle");
    chooseTool(3);
    main->Combo2->setCurrentIndex(0);
    clickOnMap(*w, px(0.5, 0.5));
    vtest::scenarioShot(*main, "04-one-country-with-its-readout");
}

}  // namespace
