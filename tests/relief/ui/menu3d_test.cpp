// The 3D menu: the contour relief's grid width, the mesh relief built from a file and shown in a new
// view, and a mesh file that is refused with its reason.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <functional>
#include <QProgressBar>

#include <array>

#include "../../mapview/ui/mapview_fixture.h"
#include "../../shpwrite/ogrcheck.h"
#include "core/names.h"
#include "core/velmm1.h"
#include "relief/relief.h"
#include "relief/sem.h"
#include "shpwrite/shptable.h"
#include "support/ogrshape.h"
#include "support/scenario.h"

namespace {

// A mesh whose heights rise towards the south-east, in tenths.
QByteArray meshFile(int rows) {
    QByteArray out = "RELIEF TEST\r\n";
    for (int r = 1; r <= rows; ++r) {
        out += "ROW      ";
        for (int k = 1; k <= relief::kSemSize; ++k)
            out += QByteArray::number((k + r) * 10 + ((k / 40 + r / 40) % 2) * 800).rightJustified(5, ' ');
        out += "\r\n";
    }
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int tableRows(AppContext& cx, const QString& dbf) {
    shpwrite::OpenTable t(cx.io, dbf);
    const int n = t.rs().RecordCount();
    t.close();
    return n;
}

}  // namespace

class Menu3D : public mapviewtest::MapViewTest {
protected:
    void menu(int index) { main->Mnu3d1.at(index)->trigger(); }
    // Two elevation bands as a polygon theme of view v: ELEV 100 west of x = 40, 300 east of it
    // (or the bands the CSV gives).
    void showBands(int v, const QByteArray& csv = "WKT,ELEV\n\"POLYGON ((-10 -10,-10 110,40 110,40 -10,-10 -10))\",100\n"
                                                  "\"POLYGON ((40 -10,40 110,110 110,110 -10,40 -10))\",300\n") {
        const QString shp = tc.root() + "/bands.shp";
        ASSERT_TRUE(vtest::ogrShapefile(shp, csv, {"-oo", "AUTODETECT_TYPE=YES"}));
        showTheme(v, 0, "bands", shp, 3);
    }
    // The contour relief as the user runs it: the grid width, the rectangle (left, right, top,
    // bottom), the field and the exaggeration.
    void contourRelief(const char* width = "25", std::array<double, 4> area = {0, 100, 100, 0}) {
        tc.dialogs().answerInput(width);
        menu(1);
        for (int k = 0; k < 4; ++k) m1().Area3D(k) = area[size_t(k)];
        tc.dialogs().answerInput("1");
        tc.dialogs().answerInput("2");
        main->CMDTXT.setText("CONT");
    }
    QString writeMesh(const QByteArray& bytes) {
        const QString path = tc.root() + "/test.sem";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(Menu3D, ContourReliefAsksTheGridWidthAndArmsThePick) {
    addView();
    const int16_t v = main->ActiveView();
    tc.dialogs().answerInput("");  // Cancel
    menu(1);
    EXPECT_EQ(m1().MapEditMode(v), 0);
    tc.dialogs().answerInput("abc");
    menu(1);
    EXPECT_EQ(m1().MapEditMode(v), 0);
    tc.dialogs().answerInput("250");
    menu(1);
    EXPECT_EQ(m1().GridWidth, 250);
    EXPECT_EQ(m1().MapEditMode(v), 30);
    EXPECT_EQ(m1().MapToolMode(v), 0);
    EXPECT_EQ(tc.dialogs().shown()[0].input.prompt, "グリッド幅");
}

TEST_F(Menu3D, ContourReliefSamplesTheTopLayer) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const int16_t v = main->ActiveView();
    showBands(v);
    contourRelief();
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    EXPECT_EQ(m1().MapEditMode(v), 0);
    ASSERT_TRUE(main->ReliefGrid);
    const relief::ReliefGrid& g = *main->ReliefGrid;
    EXPECT_EQ(g.CountX, 4);
    EXPECT_EQ(g.CountY, 4);
    EXPECT_EQ(g.MinElev, 100);
    EXPECT_EQ(g.source(1, 3), 100);
    EXPECT_EQ(g.source(2, 0), 300);
    EXPECT_EQ(g.NodeHeight[g.node(3, 1)], 200);
    EXPECT_EQ(g.NodeHeight[g.node(2, 2)], 0);
    EXPECT_EQ(g.Exaggeration, 2);
    EXPECT_EQ(tableRows(ctx(), tc.file("SPTEMP/THREED.dbf")), 9 + 1);  // the cells and the empty record
}

// While the nodes are sampled the main window shows the hourglass, and the progress bar counts the
// node columns; afterwards the bar is hidden and the arrow is back.
TEST_F(Menu3D, ContourSamplingShowsTheHourglassAndProgressPerNodeColumn) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const int16_t v = main->ActiveView();
    showBands(v);
    ASSERT_NE(main->PBar1, nullptr);
    std::vector<std::pair<int, bool>> steps;  // value, hourglass shown
    QObject::connect(main->PBar1, &QProgressBar::valueChanged, main.get(), [&](int value) {
        steps.emplace_back(value, main->cursor().shape() == Qt::WaitCursor);
    });
    contourRelief();
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    std::vector<int> columns;
    for (const auto& [value, busy] : steps) {
        if (value < 1) continue;
        columns.push_back(value);
        EXPECT_TRUE(busy) << "column " << value;
    }
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(main->PBar1->maximum(), 4);
    EXPECT_FALSE(main->PBar1->isVisible());
    EXPECT_NE(main->cursor().shape(), Qt::WaitCursor);
}

// A rectangle less than two grid widths across holds no cell: the user is told, and the pick is
// over, so that the next click on the map starts nothing.
TEST_F(Menu3D, AContourRectangleUnderTwoGridWidthsEndsThePick) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const int16_t v = main->ActiveView();
    showBands(v);
    tc.dialogs().answerInput("25");
    menu(1);
    ASSERT_EQ(m1().MapEditMode(v), 30);
    m1().Area3D(0) = 0;
    m1().Area3D(1) = 100;
    m1().Area3D(2) = 30;
    m1().Area3D(3) = 0;
    tc.dialogs().answerMsgBox(ui::vbOK);
    main->CMDTXT.setText("CONT");
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("グリッド幅の2倍")) << tc.dialogs().messages()[0].toStdString();
    EXPECT_EQ(m1().MapEditMode(v), 0);
    EXPECT_EQ(m1().MapToolMode(v), 0);
    EXPECT_FALSE(tc.exists("SPTEMP/THREED.shp"));
}

// A grid whose cells the vertex buffer cannot hold (six entries a cell, 360000 entries) is refused as
// soon as its node counts are known: told, with nothing asked, sampled or allocated, the relief
// built before kept and the pick still armed for another rectangle. 32680 × 32680 nodes would make a
// table of 17 GB; 246 × 246 nodes (60025 cells, just over the buffer) would be sampled node by node
// before the build refused them.
TEST_F(Menu3D, AContourGridTooLargeForTheBufferIsRefusedBeforeSampling) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const int16_t v = main->ActiveView();
    showBands(v);
    contourRelief();
    ASSERT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    const QByteArray built = fileBytes(tc.file("SPTEMP/THREED.shp"));
    for (const char* width : {"0.00306", "0.4065"}) {
        SCOPED_TRACE(width);
        tc.dialogs().clear();
        tc.dialogs().answerInput(width);
        menu(1);
        ASSERT_EQ(m1().MapEditMode(v), 30);
        m1().Area3D(0) = 0;
        m1().Area3D(1) = 100;
        m1().Area3D(2) = 100;
        m1().Area3D(3) = 0;
        tc.dialogs().answerMsgBox(ui::vbOK);
        main->CMDTXT.setText("CONT");
        ASSERT_EQ(tc.dialogs().messages().size(), 1);
        EXPECT_TRUE(tc.dialogs().messages()[0].contains("頂点バッファに入りきりません")) << tc.dialogs().messages()[0].toStdString();
        EXPECT_TRUE(tc.dialogs().allAnswered()) << tc.dialogs().pending().toStdString();
        ASSERT_EQ(tc.dialogs().shown().size(), 2u);  // the grid width and the refusal
        const relief::ReliefGrid& g = *main->ReliefGrid;
        EXPECT_EQ(g.CountX, 4);
        EXPECT_EQ(g.sourceUpperI(), 4);
        EXPECT_EQ(fileBytes(tc.file("SPTEMP/THREED.shp")), built);
        EXPECT_EQ(m1().MapEditMode(v), 30);
    }
}

// A mesh file of its header line alone is an all-zero mesh: a flat relief of 80 × 80 cells.
TEST_F(Menu3D, AHeaderOnlyMeshGivesAFlatRelief) {
    addView();
    tc.dialogs().answerFile(writeMesh(meshFile(0)));
    tc.dialogs().answerInput("2");
    tc.dialogs().answerInput("5339");
    menu(2);
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    EXPECT_EQ(m1().ReadErr, 0);
    ASSERT_TRUE(main->ReliefGrid);
    const relief::ReliefGrid& g = *main->ReliefGrid;
    ASSERT_EQ(g.CountX, 81);
    for (int i = 1; i <= 81; ++i)
        for (int j = 1; j <= 81; ++j) ASSERT_EQ(g.NodeHeight[g.node(i, j)], 0) << i << "," << j;
    shpwrite::OpenTable t(ctx().io, tc.file("SPTEMP/THREED.dbf"));
    int rows = 0;
    for (t.rs().MoveFirst(); !t.rs().Eof(); t.rs().MoveNext(), ++rows) {
        EXPECT_EQ(t.rs().Fields("ELEV").Value().toInt(), 0);
        EXPECT_EQ(t.rs().Fields("ANGXX").Value().toInt(), 0);
        EXPECT_EQ(t.rs().Fields("ANGYY").Value().toInt(), 0);
    }
    t.close();
    EXPECT_EQ(rows, 80 * 80 + 1);
}

TEST_F(Menu3D, MeshReliefIsBuiltAndShownInANewView) {
    addView();
    tc.dialogs().answerFile(writeMesh(meshFile(relief::kSemSize)));
    tc.dialogs().answerInput("3");
    tc.dialogs().answerInput("5339");
    menu(2);
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    EXPECT_EQ(m1().ReadErr, 0);
    EXPECT_EQ(m1().Elev_Fld_Flag, 0);
    EXPECT_EQ(tableRows(ctx(), tc.file("SPTEMP/THREED.dbf")), 80 * 80 + 1);
    const int16_t views = m1().ViewCount;
    menu(3);
    EXPECT_EQ(m1().ViewCount, views + 1);
    const int16_t v = main->ActiveView();
    EXPECT_EQ(v, m1().ViewCount);
    EXPECT_EQ(m1().ThemeCount(v), 1);
    EXPECT_TRUE(m1().ThemeTable(0, v).FilePath.endsWith("THREED.shp", Qt::CaseInsensitive));
}

TEST_F(Menu3D, RefusedMeshSaysWhyAndBuildsNothing) {
    addView();
    tc.dialogs().answerFile(writeMesh(meshFile(321)));
    tc.dialogs().answerMsgBox(ui::vbOK);
    menu(2);
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("行が 320 行より多くあります"));
    EXPECT_EQ(m1().ReadErr, 1);
    EXPECT_FALSE(tc.exists("SPTEMP/THREED.shp"));
    // Nothing built yet: the display says so instead of opening an empty view.
    const int16_t views = m1().ViewCount;
    tc.dialogs().answerMsgBox(ui::vbOK);
    menu(3);
    EXPECT_EQ(m1().ViewCount, views);
}

// THREED_SUB on its own: nothing asked or built while the elevations come from a failed reading;
// Cancel of the exaggeration or a text that is no number stops it without a word and keeps the pick
// armed; otherwise the relief of the sampled grid.
TEST_F(Menu3D, ThreeDSubBuildsTheSampledGrid) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    showBands(main->ActiveView());
    contourRelief();
    ASSERT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    for (const char* ext : {"shp", "shx", "dbf"}) QFile::remove(tc.file(QStringLiteral("SPTEMP/THREED.%1").arg(ext)));
    main->ReliefGrid->SourceFailed = true;
    EXPECT_TRUE(main->THREED_SUB());  // no dialog scripted: none may be shown
    EXPECT_FALSE(tc.exists("SPTEMP/THREED.shp"));
    main->ReliefGrid->SourceFailed = false;
    for (const char* quiet : {"", "abc"}) {
        tc.dialogs().answerInput(quiet);
        EXPECT_FALSE(main->THREED_SUB());
        EXPECT_FALSE(tc.exists("SPTEMP/THREED.shp"));
        EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << quiet;
    }
    tc.dialogs().answerInput("4");
    EXPECT_TRUE(main->THREED_SUB());
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    EXPECT_EQ(main->ReliefGrid->Exaggeration, 4);
    EXPECT_EQ(tableRows(ctx(), tc.file("SPTEMP/THREED.dbf")), 9 + 1);
    EXPECT_EQ(m1().Elev_Fld_Flag, 0);
}

// THREED_SUB2 makes the nodes and their projection as the contour relief does, empties the vertex
// buffer and rescales the projection; it writes nothing and leaves the relief-column flag as it
// was, so that the next polygon shapefile the main window writes has its own columns.
TEST_F(Menu3D, ThreeDSub2WritesNothingAndLeavesTheNextShapefileItsOwnColumns) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    showBands(main->ActiveView());
    contourRelief();
    ASSERT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    auto bytes = [&](const char* name) {
        QFile f(tc.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shp = bytes("SPTEMP/THREED.shp"), dbf = bytes("SPTEMP/THREED.dbf");
    relief::ReliefGrid projected = *main->ReliefGrid;
    projected.Exaggeration = 3;
    relief::Project0(projected);

    tc.dialogs().answerInput("3");
    main->THREED_SUB2();
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    EXPECT_EQ(m1().Elev_Fld_Flag, 0);
    EXPECT_EQ(m1().VertexCount, 0);
    for (int k = 0; k < 30; ++k) ASSERT_EQ(m1().VertexX(k), 0) << k;
    EXPECT_EQ(bytes("SPTEMP/THREED.shp"), shp);
    EXPECT_EQ(bytes("SPTEMP/THREED.dbf"), dbf);
    const relief::ReliefGrid& g = *main->ReliefGrid;
    EXPECT_EQ(g.Exaggeration, 3);
    // The last node column and row are not scanned; the others are as projected or doubled.
    int doubled = 0;
    for (int i = 1; i <= g.CountX; ++i) {
        for (int j = 1; j <= g.CountY; ++j) {
            const size_t n = g.node(i, j);
            for (const auto& [ours, plain] : {std::pair{g.ProjU[n], projected.ProjU[n]}, std::pair{g.ProjV[n], projected.ProjV[n]}}) {
                if (i == g.CountX || j == g.CountY) {
                    EXPECT_EQ(ours, plain) << i << "," << j;
                } else {
                    EXPECT_TRUE(ours == plain || ours == 2 * plain) << i << "," << j;
                    doubled += ours != plain;
                }
            }
        }
    }
    EXPECT_GT(doubled, 0);

    // A square written by the main window: its table has the writer's own columns.
    core::Buf_Clear(m1());
    for (const auto& [x, y] : {std::pair{1.0, 1.0}, {1.0, 2.0}, {2.0, 2.0}, {2.0, 1.0}, {1.0, 1.0}}) core::Buf_Put(m1(), x, y);
    main->Poly_Draw_New(tc.file("SPTEMP"), "SQUARE");
    const QString info = shpwtest::run("ogrinfo", {"-al", "-so", tc.file("SPTEMP/SQUARE.shp")}).out;
    EXPECT_TRUE(info.contains("ID: Integer")) << info.toStdString();
    for (const char* relief : {"ELEV", "ANGXX", "MESH1"}) EXPECT_FALSE(info.contains(relief)) << info.toStdString();
}

// Project1 puts the height samples onto the last relief: in a view of latitude and longitude a
// sample taken at a node of the sampled grid, at that node's height, lands where the relief draws
// the node, and the top 10 above it is drawn higher.
TEST_F(Menu3D, Project1PutsTheHeightSamplesOnTheRelief) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const int16_t v = main->ActiveView();
    m1().ViewTable(v).CoordSys = 2;
    showBands(v, "WKT,ELEV\n\"POLYGON ((139.49 35.61,139.49 35.71,139.52 35.71,139.52 35.61,139.49 35.61))\",100\n"
                 "\"POLYGON ((139.52 35.61,139.52 35.71,139.55 35.71,139.55 35.61,139.52 35.61))\",300\n");
    const double left = 139.5, top = 35.7, step = 0.01;
    contourRelief("0.01", {left, left + 4 * step, top, top - 4 * step});
    ASSERT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    const relief::ReliefGrid& g = *main->ReliefGrid;
    ASSERT_EQ(g.CountX, 4);
    ASSERT_NEAR(g.CellX, 905, 5);  // metres a hundredth of a degree east at 35.7°N
    const std::pair<int, int> nodes[] = {{1, 1}, {3, 2}};
    for (int k = 0; k < 2; ++k) {
        const auto [i, j] = nodes[k];
        m1().HeightSampleX(k) = left + (i - 1) * step;
        m1().HeightSampleY(k) = top - (j - 1) * step;
        m1().HeightSampleZ(k) = g.NodeHeight[g.node(i, j)];
        m1().HeightSampleTop(k) = m1().HeightSampleZ(k) + 10;
    }
    m1().HeightSampleCount = 2;
    main->Project1();
    for (int k = 0; k < 2; ++k) {
        const auto [i, j] = nodes[k];
        SCOPED_TRACE(k);
        EXPECT_NEAR(m1().HeightSampleX(k), g.ProjU[g.node(i, j)], 0.05);
        EXPECT_NEAR(m1().HeightSampleY(k), g.ProjV[g.node(i, j)], 0.05);
        EXPECT_LT(-m1().HeightSampleTop(k), -m1().HeightSampleY(k) + 10 * g.Exaggeration);
        EXPECT_GT(-m1().HeightSampleTop(k), -m1().HeightSampleY(k));
    }
}


// What commands that fail or are cancelled leave behind, each in its own way: the shared failure flag
// ReadErr set (a cancelled new theme of the cleaning, a mesh file refused), or nothing (a polygon
// build that fails tells its caller and leaves the flag alone).
class Menu3DAfterFailures : public Menu3D {
protected:
    // The rebuild step of the split and cut on lines whose network outgrows the buffer.
    void failedPolygonBuild(MAPF& w) {
        overflowingLines();
        EXPECT_FALSE(w.CLEAN_SEC2());
        EXPECT_EQ(m1().ReadErr, 0);
        m1().VertexX.ReDim(0, m1().VertexCapacity);
        m1().VertexY.ReDim(0, m1().VertexCapacity);
        m1().VertexCount = 0;
    }
    // The cleaning ("CLEAN") whose new theme's file dialog is cancelled.
    void cancelledCleaning(MAPF& w) {
        m1().VertexX(0) = 0, m1().VertexY(0) = 1;
        m1().VertexX(1) = 5, m1().VertexY(1) = 1;
        m1().VertexX(2) = FeatureMarkX, m1().VertexY(2) = 0;
        m1().VertexCount = 3;
        tc.dialogs().cancelCommon();
        w.Text1.setText(QString());
        w.Text1.setText("CLEAN");
        EXPECT_EQ(m1().ReadErr, 1);
    }
    void refusedMesh() {
        tc.dialogs().answerFile(writeMesh(meshFile(321)));
        tc.dialogs().answerMsgBox(ui::vbOK);
        menu(2);
        EXPECT_EQ(m1().ReadErr, 1);
    }
    void removeRelief() {
        for (const char* ext : {".shp", ".shx", ".dbf", ".gen"}) QFile::remove(tc.file(QStringLiteral("SPTEMP/THREED") + ext));
    }
};

// The contour relief samples its own elevations: whatever failed before it, it is built.
TEST_F(Menu3DAfterFailures, TheContourReliefIsBuiltAfterAnyEarlierFailure) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    MAPF& w = addView();
    const int16_t v = main->ActiveView();
    showBands(v);
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"a polygon build that fails", [&] { failedPolygonBuild(w); }},
        {"a cleaning whose new theme is cancelled", [&] { cancelledCleaning(w); }},
        {"a mesh file refused", [&] { refusedMesh(); }},
    };
    for (const auto& [what, fail] : failures) {
        SCOPED_TRACE(what);
        removeRelief();
        fail();
        contourRelief();
        ASSERT_TRUE(tc.exists("SPTEMP/THREED.dbf"));
        EXPECT_EQ(tableRows(ctx(), tc.file("SPTEMP/THREED.dbf")), 9 + 1);
        EXPECT_EQ(m1().MapEditMode(v), 0);
    }
}

// The mesh relief built again from the elevations the last relief read: after failures elsewhere it
// is built; after a mesh file that could not be read, it is not.
TEST_F(Menu3DAfterFailures, TheMeshReliefAgainStopsOnlyAfterAFailedReading) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    MAPF& w = addView();
    showBands(main->ActiveView());  // a current theme for the cleaning
    tc.dialogs().answerFile(writeMesh(meshFile(relief::kSemSize)));
    tc.dialogs().answerInput("3");
    tc.dialogs().answerInput("5339");
    menu(2);
    ASSERT_TRUE(tc.exists("SPTEMP/THREED.dbf"));
    auto again = [&] {
        removeRelief();
        tc.dialogs().answerInput("2");
        tc.dialogs().answerInput("5339");
        main->DEM3D();
    };
    failedPolygonBuild(w);
    cancelledCleaning(w);
    again();
    EXPECT_TRUE(tc.exists("SPTEMP/THREED.dbf"));
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();

    refusedMesh();
    removeRelief();
    main->DEM3D();  // asks nothing
    EXPECT_FALSE(tc.exists("SPTEMP/THREED.dbf"));
}

TEST_F(Menu3D, ReliefScenario) {
    VTEST_SCENARIO_ONLY();
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const int16_t source = main->ActiveView();
    showBands(source);
    m1().ThemeTable(0, source).Shown = 1;
    main->LayLstDraw();
    window(source).Map1->setExtent(window(source).Map1->FullExtent());
    QApplication::processEvents();
    vtest::scenarioShot(*main, "01-contour-theme");
    contourRelief();
    menu(3);
    const int16_t v = main->ActiveView();
    vtest::scenarioShot(*main, "02-relief-listed");
    // The user shows the relief theme.
    m1().CurTheme(v) = 1;
    main->LayDraw();
    main->LayLstDraw();
    window(v).Map1->setExtent(window(v).Map1->FullExtent());
    QApplication::processEvents();
    vtest::scenarioShot(*main, "03-relief-shown");
}
