#pragma once
// The main window on a temporary program folder, shown on the offscreen platform, with views added
// the way the user adds them, shapefiles made by GDAL's ogr2ogr from WKT, and the mouse driven on a
// view's map by synthetic events (support/mapmouse.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "core/settings.h"
#include "core/ui/velmf.h"
#include "editing/edittool.h"
#include "mapview/ui/mapf.h"
#include "platform/com/com.h"
#include "platform/map/map.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/screen.h"
#include "support/context.h"
#include "support/mapmouse.h"
#include "support/ogrshape.h"
#include "themes/themetable.h"
#include "themes/ui/treeimages.h"

namespace mapviewtest {

using vtest::at;
using vtest::clickOnMap;
using vtest::ctrlRightClickOnMap;
using vtest::dragOnMap;
using vtest::mapXY;
using vtest::moveOnMap;
using vtest::pixelOf;
using vtest::pressOnMap;
using vtest::releaseOnMap;
using vtest::trackClicksOnMap;

inline std::ostream& operator<<(std::ostream& os, const gis::Rectangle& r) {
    return os << "(" << r.Left() << ", " << r.Bottom() << ")-(" << r.Right() << ", " << r.Top() << ")";
}

// A file's bytes, none when it cannot be read: to see that a file was left as it was.
inline QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The numbers of a geometry, each within the digits that generate text carries.
inline ::testing::AssertionResult SameCoordinates(const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " numbers where " << want.size() << " were expected";
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - want[i]) > 1e-9 * std::max(1.0, std::abs(want[i])))
            return ::testing::AssertionFailure() << "number " << i << " is " << got[i] << ", not " << want[i];
    return ::testing::AssertionSuccess();
}

// Within a thousandth of the rectangle's size.
inline ::testing::AssertionResult SameRect(const gis::Rectangle& a, const gis::Rectangle& b) {
    const double tol = 1e-3 * std::max({std::abs(b.Width()), std::abs(b.Height()), 1e-9});
    if (std::abs(a.Left() - b.Left()) <= tol && std::abs(a.Right() - b.Right()) <= tol &&
        std::abs(a.Top() - b.Top()) <= tol && std::abs(a.Bottom() - b.Bottom()) <= tol)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << a << " is not " << b;
    return ::testing::AssertionFailure() << os.str();
}

class MapViewTest : public vtest::ContextTest {
protected:
    MapViewTest() { startMain(); }
    // The context on the disk through a wrapper of it (a test's failing Io); io must outlive the test.
    explicit MapViewTest(vb::ForwardingIo& io) : ContextTest(io) { startMain(); }
    // The main window, loaded and shown.
    void startMain() {
        core::Main_Prepare(ctx(), {});
        core::Start_Values(ctx());
        // The cursor files of the map tools, as the program folder holds them.
        QDir().mkpath(tc.file("cur"));
        for (const char* name : {"ZOOMIN.cur", "ZOOMOUT.cur", "HANDS.cur"})
            QFile::copy(QStringLiteral(VELMS_PROGRAM_DIR "/cur/") + QLatin1String(name),
                        tc.file(QStringLiteral("cur/") + QLatin1String(name)));
        main = std::make_unique<VELMF>(ctx());
        main->Main_Load();
        main->resize(1200, 800);
        main->show();
        QApplication::processEvents();
    }
    ~MapViewTest() override {
        if (main) main->Main_Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    VELMM1& m1() { return ctx().m1; }
    MAPF& window(int v) {
        MAPF* w = m1().ViewWindows(v - 1);
        if (!w) throw std::runtime_error("no window for the view");
        return *w;
    }
    // Adds a view with the project toolbar's button, as the user does; returns its window.
    MAPF& addView() {
        main->ProjTool_Click(4);
        return window(m1().ViewCount);
    }
    QStringList tabTexts() const {
        QStringList t;
        for (int i = 0; i < main->SSTab1->count(); ++i) t << main->SSTab1->tabText(i);
        return t;
    }
    // Closes a view's window as the user does and lets the window go.
    void closeView(int v) {
        window(v).close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The files handed to the theme tree as the add-theme dialog queues them: listed, hidden.
    void queueThemes(const QStringList& paths) {
        auto& q = m1().ThemeAddQueue;
        q.Paths.ReDim(0, static_cast<int>(paths.size()));
        for (int i = 0; i < paths.size(); ++i) q.Paths(i) = paths[i];
        q.Count = static_cast<int16_t>(paths.size());
        q.Mode = 1;
        main->TreeView1->setFocus();
        main->Tree_AddQueued();
    }
    // The centre of node n of the theme tree (1 the view's own node), in the tree's viewport.
    QPoint nodeCentre(int n) const {
        return main->TreeView1->visualItemRect(themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(n))).center();
    }
    // A drag with the mouse in the theme tree's viewport, from one point onto another.
    void dragInTree(QPoint from, QPoint onto) {
        QWidget* viewport = main->TreeView1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + onto) / 2);
        QTest::mouseMove(viewport, onto);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onto);
    }

    static bool haveOgr() { return !QStandardPaths::findExecutable("ogr2ogr").isEmpty(); }
    // A shapefile of the WKT geometries (with a field NAME) through ogr2ogr; returns the .shp path.
    QString shapefile(const QString& base, const QStringList& wkts, const QString& dir = {}) {
        QByteArray csv = "WKT,NAME\n";
        for (int i = 0; i < wkts.size(); ++i) csv += QStringLiteral("\"%1\",N%2\n").arg(wkts[i]).arg(i + 1).toUtf8();
        const QString shp = (dir.isEmpty() ? data_.path() : dir) + u'/' + base + QStringLiteral(".shp");
        EXPECT_TRUE(vtest::ogrShapefile(shp, csv));
        return shp;
    }
    // A new view with the point theme 駅 of the five points Nk at (10k, 10k) in slot 0, its map at
    // (0, 0)-(60, 60); returns the theme's shapefile.
    QString viewOfFiveStations() {
        MAPF& w = addView();
        const QString shp =
            shapefile("駅", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"});
        showTheme(w.ViewNo, 0, "駅", shp, 0);
        w.Map1->setExtent(gis::Rectangle(0, 0, 60, 60));
        w.Map1->Refresh();
        QApplication::processEvents();
        return shp;
    }
    // Puts a theme into slot `slot` of view v (the view's theme count and current theme follow)
    // and shows it on the view's map as the user shows a theme: onto an empty map it brings its
    // extent.
    ThemeRecord& showTheme(int v, int slot, const QString& name, const QString& shp, int16_t kind = 2) {
        ThemeRecord& t = m1().ThemeTable(slot, v);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = shp;
        t.ShapeKind = kind;
        t.SymColor = 0x00FF00;
        t.SelLayer = QStringLiteral("TMPS%1").arg(++m1().TmpsNo);
        m1().ThemeCount(v) = std::max<int16_t>(m1().ThemeCount(v), static_cast<int16_t>(slot + 1));
        m1().CurTheme(v) = static_cast<int16_t>(slot + 1);
        window(v).LayDraw(slot, gis::Layers::BringsExtent);
        return t;
    }
    // The active view digitising in `editMode` (1 to 5), as an add button of the edit toolbar leaves
    // it: the toolbar of the current theme's kind turned on first, as 図形編集 turns it on (off and
    // on again when it shows another kind). No input lasts without the button that shows it.
    void chooseInput(int16_t editMode) {
        const ui::CommandButton& first = (*main->CMBTN3)(0);
        if (!first.Visible() || !editing::inputShownBy(first.Tag(), editMode)) {
            if ((*main->CMBTN1)(6).Tag() == QLatin1String("ON")) main->ThemeTool_Click(6);
            main->ThemeTool_Click(6);
        }
        ASSERT_TRUE(editing::inputShownBy((*main->CMBTN3)(0).Tag(), editMode));
        m1().MapEditMode(main->ActiveView()) = editMode;
    }
    // A left click on the tree node of a theme of the active view, as the user picks the theme.
    void pickNode(const QString& theme) {
        const int16_t slot = themes::findTheme(m1(), main->ActiveView(), theme);
        ASSERT_GE(slot, 0) << theme.toStdString();
        QTreeWidgetItem* item = themes::ui::nodeAt(*main->TreeView1, static_cast<int16_t>(slot + 2));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(main->TreeView1->viewport(), Qt::LeftButton, {},
                          main->TreeView1->visualItemRect(item).center());
    }
    // The texts of the tree's theme nodes, top to bottom, under the active view's root.
    QStringList nodeTexts() const {
        QStringList texts;
        const QTreeWidgetItem* root = main->TreeView1->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) texts << root->child(i)->text(0);
        return texts;
    }
    QStringList layerNames(int v) {
        QStringList names;
        for (const auto& l : window(v).Map1->Layers()) names << l->Name();
        return names;
    }
    // Lines in a vertex buffer of capacity + 1 entries whose noded network does not fit into it, so
    // that polygon building fails on them.
    void overflowingLines(int capacity = 24) {
        m1().VertexX.ReDim(0, capacity);
        m1().VertexY.ReDim(0, capacity);
        const double x[] = {0, 0, 10, 10, 0, FeatureMarkX, 5, 5, FeatureMarkX, -1, 11, FeatureMarkX, 2, 2, FeatureMarkX, 8, 8};
        const double y[] = {0, 10, 10, 0, 0, 0, -1, 11, 0, 5, 5, 0, -1, 11, 0, -1, 11};
        for (int i = 0; i < 17; ++i) {
            m1().VertexX(i) = x[i];
            m1().VertexY(i) = y[i];
        }
        m1().VertexCount = 17;
    }

    // The extent the map shows for a rectangle it is given.
    static gis::Rectangle fitted(MAPF& w, const gis::Rectangle& r) {
        return gis::Map::fitToAspect(r, w.Map1->width(), w.Map1->height());
    }

    // Registers the geodesy library of the build in the temporary program folder, so that the
    // latitude and longitude readout converts through it. False when the build has none.
    bool registerGeodesy() {
        const auto reg = com::findClass(QStringLiteral(VELMS_PROGRAM_DIR), QStringLiteral("VelmGeo.Velm"));
        if (!reg) return false;
        if (!QFile::copy(QStringLiteral(VELMS_PROGRAM_DIR "/") + reg->libraryFile, tc.file(reg->libraryFile)))
            return false;
        com::registerClass(tc.path(), reg->progId, reg->libraryFile, reg->factorySymbol);
        return true;
    }

    std::unique_ptr<VELMF> main;
    QTemporaryDir data_;
};

}  // namespace mapviewtest
