// The record-reading selections of the map window and the main window's copies, on themes shown in
// a view: which records they take, what they leave in the buffer and the selection, and which
// writer gets the result.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QtEndian>

#include <functional>

#include "support/app.h"
#include "core/selfiles.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/vb/error.h"
#include "selection/buffer_layout.h"
#include "shpwrite/ogrcheck.h"

namespace {

using seltest::bufferLayout;

class RecSelectUiTest : public mapviewtest::MapViewTest {
protected:
    RecSelectUiTest() = default;
    explicit RecSelectUiTest(vb::ForwardingIo& io) : MapViewTest(io) {}
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        w = &addView();
        m1().VertexCapacity = 10000;
        // A square, two squares as one record, a square with a hole.
        polys = shapefile("POLYS", {"POLYGON((1 1,10 1,10 10,1 10,1 1))",
                                    "MULTIPOLYGON(((20 1,25 1,25 5,20 5,20 1)),((30 1,40 1,40 10,30 10,30 1)))",
                                    "POLYGON((50 1,70 1,70 20,50 20,50 1),(55 5,65 5,65 15,55 15,55 5))"});
        lines = shapefile("LINES", {"LINESTRING(1 1,10 10)", "MULTILINESTRING((20 1,30 1),(20 10,30 10))",
                                    "LINESTRING(40 1,40 20,60 20)"});
        points = shapefile("PTS", {"POINT(1 1)", "POINT(5 5)", "POINT(9 9)"});
        showTheme(1, 0, "LINES", lines, 1);
        showTheme(1, 1, "PTS", points, 0);
        showTheme(1, 2, "POLYS", polys, 2);
    }
    ThemeRecord& use(int slot) {
        m1().CurTheme(1) = static_cast<int16_t>(slot + 1);
        return m1().ThemeTable(slot, 1);
    }
    void clickAt(double x, double y) {
        m1().SelRect(0) = y;
        m1().SelRect(1) = y;
        m1().SelRect(2) = x;
        m1().SelRect(3) = x;
        w->Select_hantei2();
    }
    void jyo(std::initializer_list<int32_t> numbers, int16_t mode) {
        m1().JyoList.ReDim(0, static_cast<int64_t>(numbers.size()));
        int k = 0;
        for (int32_t n : numbers) m1().JyoList(k++) = n;
        m1().JyoCount = k;
        m1().JyoMode = mode;
    }
    QStringList selList() {
        QStringList s;
        for (int k = 0; k < m1().SelCount; ++k) s << QString::number(m1().SelList(k));
        return s;
    }

    static int32_t dbfRows(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray head = f.read(8);
        return head.size() < 8 ? -1 : qFromLittleEndian<int32_t>(head.constData() + 4);
    }
    // The selection drawn: its layer directly above the theme's, its table one row per record taken.
    void expectSelectionLayer(const ThemeRecord& t, int32_t rows) {
        const int k = w->Map1->Layers().indexOf(t.SelLayer);
        EXPECT_GE(k, 0) << t.ThemeName.toStdString();
        EXPECT_EQ(w->Map1->Layers().indexOf(t.ThemeName), k + 1) << t.ThemeName.toStdString();
        EXPECT_EQ(dbfRows(tc.file(t.SelLayer + ".dbf")), rows) << t.ThemeName.toStdString();
    }
    QString workingCopy(const ThemeRecord& t, const char* ext) { return tc.file("SPTEMP/" + t.WorkName + ext); }

    MAPF* w = nullptr;
    QString polys, lines, points;
};

// A click takes the one record under it on every kind of theme: each part of it becomes a feature
// of its own, the selection and its flags become that record, and the selection layer is written
// with a row of the record for each of its features.
TEST_F(RecSelectUiTest, ClickSelectsOneRecordOnEveryKind) {
    struct Case {
        int slot;
        double x, y;
        const char* layout;
        int32_t count;
        const char* writer;
        int32_t rows;
    } cases[] = {
        {2, 35, 5, "5 F 5", 11, "Poly_Draw2", 2},  // the second square of a two-square record
        {0, 25, 10, "2 F 2", 5, "Line_Draw2", 2},  // the second part of a two-part line
        {1, 5, 5, "1", 1, "Point_Draw2", 1},       // a point: kept, the end entry after it
    };
    for (const Case& c : cases) {
        ThemeRecord& t = use(c.slot);
        t.SelFlags = "111";  // an earlier selection
        m1().SelList(0) = 3;
        m1().SelList(1) = 1;
        m1().SelCount = 2;
        clickAt(c.x, c.y);
        EXPECT_EQ(m1().IdenFound, -1) << c.writer;
        EXPECT_EQ(m1().IdenIds(0), 2) << c.writer;
        EXPECT_EQ(selList(), QStringList{"2"}) << c.writer;
        EXPECT_EQ(t.SelFlags, "010") << c.writer;
        EXPECT_EQ(bufferLayout(m1()), c.layout) << c.writer;
        EXPECT_EQ(m1().VertexCount, c.count) << c.writer;
        expectSelectionLayer(t, c.rows);
    }
    EXPECT_EQ(m1().VertexX(0), 5);
    EXPECT_EQ(m1().VertexY(0), 5);
}

// A click on nothing, or on a theme whose table does not open, changes nothing.
TEST_F(RecSelectUiTest, ClickOnNothingChangesNothing) {
    ThemeRecord& t = use(2);
    t.SelFlags = "100";
    m1().SelList(0) = 1;
    m1().SelCount = 1;
    clickAt(15, 15);
    EXPECT_EQ(m1().IdenFound, 0);
    EXPECT_EQ(selList(), QStringList{"1"});
    EXPECT_EQ(t.SelFlags, "100");

    QFile::remove(data_.filePath("POLYS.dbf"));
    m1().IdenFound = 5;
    clickAt(5, 5);
    EXPECT_EQ(m1().IdenFound, 5);
}

// The record list: the listed records (JyoMode 1) or all (JyoMode 2) become the selection; the main
// window's copy takes the same records on the active view.
TEST_F(RecSelectUiTest, RecordListOnTheMapAndTheMainWindow) {
    ThemeRecord& t = use(2);
    jyo({3, 1, 3, 9}, 1);
    w->Detl_MakeJyo();
    EXPECT_EQ(t.SelFlags, "101");
    EXPECT_EQ(selList(), (QStringList{"1", "3"}));
    EXPECT_EQ(m1().JyoMode, 0);
    EXPECT_EQ(bufferLayout(m1()), "5 F 5 P 5");
    EXPECT_EQ(m1().VertexCount, 17);
    expectSelectionLayer(t, 2);

    jyo({}, 2);
    main->Detl_MakeJyo();
    EXPECT_EQ(t.SelFlags, "111");
    EXPECT_EQ(selList(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(bufferLayout(m1()), "5 F 5 F 5 F 5 F 5");  // each part a feature of its own
    EXPECT_EQ(m1().VertexCount, 29);  // the (0, 0) end entry after them is not counted
    expectSelectionLayer(t, 5);

    // Lines: nothing listed writes nothing; points write their (empty) layer all the same.
    use(0);
    jyo({7}, 1);
    w->Detl_Make2Jyo();
    EXPECT_EQ(m1().JyoMode, 1);
    ThemeRecord& p = use(1);
    main->Detl_Make3Jyo();
    EXPECT_EQ(p.SelFlags, "000");
    EXPECT_EQ(w->Map1->Layers().indexOf(p.SelLayer), -1);  // nothing taken: no layer
    EXPECT_EQ(m1().JyoMode, 0);
}

// A rectangle inside a polygon takes it through the feature under its corners; an added rectangle
// keeps the earlier records; with `cut` ticked the working copy gets the records instead.
TEST_F(RecSelectUiTest, RectangleSelection) {
    ThemeRecord& t = use(2);
    m1().SelRect(0) = 4;  // top, bottom, left, right
    m1().SelRect(1) = 3;
    m1().SelRect(2) = 3;
    m1().SelRect(3) = 4;
    w->Select_hantei(4, 3, 3, 4);
    EXPECT_EQ(m1().IdenIds(0), 1);
    EXPECT_EQ(selList(), QStringList{"1"});
    EXPECT_EQ(t.SelFlags, "100");
    expectSelectionLayer(t, 1);

    // Across record 2's second square (no corner on it), added to record 1.
    m1().SelRect(0) = 12;
    m1().SelRect(1) = -1;
    m1().SelRect(2) = 38;
    m1().SelRect(3) = 45;
    w->cut = 1;
    w->Select_hantei(12, 38, -1, 45);
    EXPECT_EQ(selList(), (QStringList{"1", "2"}));
    EXPECT_EQ(t.SelFlags, "110");
    EXPECT_EQ(bufferLayout(m1()), "5 F 5");  // record 1, and only the square of record 2 it meets
    // The working copy holds the two records' shapes and their rows.
    EXPECT_TRUE(QFileInfo::exists(workingCopy(t, ".shp")));
    EXPECT_EQ(dbfRows(workingCopy(t, ".dbf")), 2);
    EXPECT_EQ(m1().MapEditMode(1), 6);
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(m1().ThemeTable(0, 1).EditState, 0);

    // Nothing under the rectangle: the selection is dropped.
    w->cut = 0;
    m1().SelCount = 0;
    t.EditState = 0;
    m1().SelRect(0) = 31;
    m1().SelRect(1) = 30;
    m1().SelRect(2) = 10;
    m1().SelRect(3) = 20;
    w->Select_hantei(31, 10, 30, 20);
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(t.SelFlags, "");
}

// With `cut` ticked a rectangle or click selection goes into the working copy and the view into
// input of the theme's kind, but no theme is put under edit: the theme stays on its own file, so
// the end of editing finds nothing to save and the theme keeps every record.
TEST_F(RecSelectUiTest, ASelectionIntoTheWorkingCopyPutsNoThemeUnderEdit) {
    const struct Case {
        const char* what;
        int slot;
        std::function<void()> select;
        int16_t editMode;
        int features;  // in the working copy: each part of the record taken
    } cases[] = {
        {"click, lines", 0, [&] { clickAt(25, 10); }, 2, 2},
        {"rectangle, polygons", 2, [&] { w->Select_hantei(4, 3, 3, 4); }, 6, 1},
    };
    w->cut = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThemeRecord& t = use(c.slot);
        const QString own = t.FilePath;
        t.SelFlags.clear();
        m1().SelCount = 0;
        m1().MapEditMode(1) = 0;
        m1().SelRect(0) = 4;  // top, bottom, left, right
        m1().SelRect(1) = 3;
        m1().SelRect(2) = 3;
        m1().SelRect(3) = 4;
        c.select();
        ASSERT_EQ(m1().SelCount, 1);
        shpwtest::readsClean(workingCopy(t, ".shp"), c.features);
        EXPECT_EQ(m1().MapEditMode(1), c.editMode);
        EXPECT_EQ(t.EditState, 0);
        EXPECT_EQ(t.FilePath, own);
        main->Mnu_Theme(0);  // 編集終了
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(own, 3)).size(), 3);
        EXPECT_EQ(t.FilePath, own);
    }
    w->cut = 0;
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(m1().ThemeTable(slot, 1).EditState, 0);
}

// The table copies keep the records they took: DaiRec3 of either window lists SelList in
// DaiRecList, whichever rows it copies; DaiRec2 lists it too and copies row r into the working
// copy's table once for every entry r, the rows in table order.
TEST_F(RecSelectUiTest, TableCopiesListTheSelectedRecords) {
    ThemeRecord& t = use(2);
    auto selectRecords = [&](std::initializer_list<int32_t> records) {
        m1().SelCount = 0;
        for (int32_t r : records) m1().SelList(m1().SelCount++) = r;
        for (int k = 0; k < 5; ++k) m1().DaiRecList(k) = 99;  // from an earlier copy
        m1().DaiRecCount = 5;
    };
    auto daiRecList = [&] {
        QStringList s;
        for (int k = 0; k < m1().DaiRecCount; ++k) s << QString::number(m1().DaiRecList(k));
        return s;
    };
    const struct Case {
        const char* what;
        std::function<void()> copy;
        int32_t rows;
    } cases[] = {
        {"map window", [&] { w->DaiRec3(t.FilePath, 3); }, 2},
        {"map window, a row for each feature", [&] { w->DaiRec3(t.FilePath, 3, {2, 2, 3}); }, 3},
        {"main window", [&] { main->DaiRec3(t.FilePath, 3); }, 2},
        {"main window, a row for each feature", [&] { main->DaiRec3(t.FilePath, 3, {3}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.SelFlags = "011";
        selectRecords({2, 3});
        c.copy();
        EXPECT_EQ(daiRecList(), (QStringList{"2", "3"}));
        EXPECT_EQ(dbfRows(tc.file(t.SelLayer + ".dbf")), c.rows);
    }

    selectRecords({3, 1, 3});
    w->DaiRec2(t.FilePath, 3);
    EXPECT_EQ(daiRecList(), (QStringList{"3", "1", "3"}));
    const QString listing = shpwtest::run("ogrinfo", {"-al", workingCopy(t, ".dbf")}).out;
    QStringList names;
    for (const QString& line : listing.split(u'\n'))
        if (line.trimmed().startsWith(QStringLiteral("NAME (String) = "))) names << line.trimmed().section(u' ', 3);
    EXPECT_EQ(names, (QStringList{"N1", "N3", "N3"}));
}

// The whole theme: the working copy is rewritten by the theme's kind with every record one feature;
// the cleaning's read of the lines only fills the buffer, a feature per part.
TEST_F(RecSelectUiTest, WholeThemeIntoTheBuffer) {
    const struct {
        int slot;
        const char* layout;
        const char* writer;
    } cases[] = {
        {2, "5 F 5 P 5 F 5 P 5", "Poly_DrawALL"},
        {0, "2 F 2 P 2 F 3 F", "Line_DrawALL"},
        {1, "3", "Point_Draw3"},
    };
    for (const auto& c : cases) {
        ThemeRecord& t = use(c.slot);
        t.SelFlags = "010";
        m1().SelCount = 1;
        w->ZUKEI_Select();
        vtest::procedureOver();
        EXPECT_EQ(bufferLayout(m1()), c.layout) << c.writer;
        EXPECT_TRUE(QFileInfo::exists(workingCopy(t, ".shp"))) << c.writer;
        EXPECT_EQ(dbfRows(workingCopy(t, ".dbf")), 3) << c.writer;
        // The selection stays, and the lists with it once the map is drawn.
        EXPECT_EQ(t.SelFlags, "010");
        EXPECT_EQ(selList(), QStringList{"2"});
    }
    use(0);
    w->Detl_MakeALL_LI(false);
    EXPECT_EQ(bufferLayout(m1()), "2 F 2 F 2 F 3 F");
    EXPECT_EQ(m1().VertexCount, 13);
}

// What a record-reading selection writes is the records it took and nothing more: read back by GDAL,
// the selection layer (or, with `cut` ticked, the working copy) holds the source's geometry, without
// a vertex at (0, 0) from the end of the buffer.
TEST_F(RecSelectUiTest, SelectionWrittenFromTheBufferHoldsTheRecordsOnly) {
    const struct Case {
        const char* what;
        int slot;
        int record;  // the one record taken
        std::function<void()> select;
        bool cut;
    } cases[] = {
        {"rectangle, polygons", 2, 1, [&] { w->Select_hantei(4, 3, 3, 4); }, false},
        {"rectangle, lines", 0, 3, [&] { w->Select_hantei(21, 39, 19, 41); }, false},
        {"click", 2, 1, [&] { clickAt(5, 5); }, false},
        {"record list, main window", 2, 1, [&] { jyo({1}, 1); main->Detl_MakeJyo(); }, false},
        {"rectangle into the working copy", 2, 1, [&] { w->Select_hantei(4, 3, 3, 4); }, true},
    };
    for (const Case& c : cases) {
        ThemeRecord& t = use(c.slot);
        t.SelFlags.clear();
        t.EditState = 0;
        m1().SelCount = 0;
        w->cut = c.cut ? 1 : 0;
        m1().SelRect(0) = c.slot == 0 ? 21 : 4;  // top, bottom, left, right
        m1().SelRect(1) = c.slot == 0 ? 19 : 3;
        m1().SelRect(2) = c.slot == 0 ? 39 : 3;
        m1().SelRect(3) = c.slot == 0 ? 41 : 4;
        c.select();
        ASSERT_EQ(selList(), QStringList{QString::number(c.record)}) << c.what;
        const QString written = c.cut ? workingCopy(t, ".shp") : tc.file(t.SelLayer + ".shp");
        const QStringList source = shpwtest::geometries(shpwtest::run("ogrinfo", {"-al", t.FilePath}).out);
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(written, 1)), QStringList{source.value(c.record - 1)})
            << c.what;
    }
    w->cut = 0;
}

// A record of two squares: the map window's record list keeps it one feature, the main window's
// copy and the click make each square a feature with the record's row; read back by GDAL.
TEST_F(RecSelectUiTest, PartsBecomeFeaturesWithTheirRecordsRow) {
    const QString square1 = "POLYGON ((20 1,20 5,25 5,25 1,20 1))";
    const QString square2 = "POLYGON ((30 1,30 10,40 10,40 1,30 1))";
    const struct Case {
        const char* what;
        std::function<void()> select;
        QStringList geometries;
    } cases[] = {
        {"record list, map window", [&] { jyo({2}, 1); w->Detl_MakeJyo(); },
         {"MULTIPOLYGON (((20 1,20 5,25 5,25 1,20 1)),((30 1,30 10,40 10,40 1,30 1)))"}},
        {"record list, main window", [&] { jyo({2}, 1); main->Detl_MakeJyo(); }, {square1, square2}},
        {"click", [&] { clickAt(22, 3); }, {square1, square2}},
    };
    for (const Case& c : cases) {
        ThemeRecord& t = use(2);
        c.select();
        EXPECT_EQ(t.SelFlags, "010") << c.what;
        EXPECT_EQ(selList(), QStringList{"2"}) << c.what;
        const QString listing = shpwtest::readsClean(tc.file(t.SelLayer + ".shp"), static_cast<int>(c.geometries.size()));
        EXPECT_EQ(shpwtest::geometries(listing), c.geometries) << c.what;
    }
}

// The whole theme read by a member of another kind than the theme's is saved as a new shapefile of
// the theme's kind through the save dialog: polygons or lines as points for a point theme, polygons
// as lines for a line theme (each ring a part).
TEST_F(RecSelectUiTest, WholeThemeOfAnotherKindIsSavedAsANewFile) {
    const struct Case {
        const char* what;
        const char* theme;
        int16_t themeKind;
        bool polygons;  // Detl_MakeALL_PL, else Detl_MakeALL_LI
        const char* saved;
        const char* title;
        int features;
    } cases[] = {
        {"polygons as points", "POLYS", 0, true, "ASPTS", "シェープファイル保存(Point Shape)", 25},
        {"polygons as lines", "POLYS", 1, true, "ASLINES", "シェープファイル保存(Line Shape)", 3},
        {"lines as points", "LINES", 0, false, "LNPTS", "シェープファイル保存(Point Shape)", 9},
    };
    for (const Case& c : cases) {
        // The saved files become themes of the view: the themes move down, so each is found by name.
        int slot = 0;
        while (m1().ThemeTable(slot, 1).ThemeName != c.theme) ++slot;
        ThemeRecord& t = use(slot);
        const int16_t own = t.ShapeKind;
        t.ShapeKind = c.themeKind;
        const QString chosen = tc.root() + "/" + c.saved + ".shp";
        dialogs().answerFile(chosen);
        if (c.polygons) w->Detl_MakeALL_PL();
        else w->Detl_MakeALL_LI();
        EXPECT_EQ(dialogs().shown().back().state.DialogTitle, c.title) << c.what;
        const QStringList g = shpwtest::geometries(shpwtest::readsClean(chosen, c.features));
        if (c.themeKind == 1) {
            EXPECT_EQ(g.value(1), "MULTILINESTRING ((20 1,20 5,25 5,25 1,20 1),(30 1,30 10,40 10,40 1,30 1))");
        }
        for (slot = 0; m1().ThemeTable(slot, 1).ThemeName != c.theme; ++slot) {}
        m1().ThemeTable(slot, 1).ShapeKind = own;
    }
}

// Representative points of a polygon file: one per record, inside it, and the rows handed on.
TEST_F(RecSelectUiTest, RepresentativePoints) {
    use(2);
    w->DAIHYOU(polys);
    ASSERT_EQ(m1().VertexCount, 3);
    EXPECT_EQ(m1().DaiRecCount, 3);
    EXPECT_EQ(m1().DaiRecList(2), 3);
    EXPECT_EQ(m1().VertexX(0), 5.5);
    EXPECT_EQ(m1().VertexX(1), 35);  // the larger square of record 2
    EXPECT_TRUE(m1().VertexX(2) < 55 || m1().VertexX(2) > 65);  // beside the hole
    EXPECT_EQ(dbfRows(workingCopy(m1().ThemeTable(2, 1), ".dbf")), 3);
    EXPECT_EQ(main->statusPanel(4), "");
}

// The main window's copies of the selection writers and of DaiRec3 work on the active view's map and
// find the theme's layer whatever the case of its name: the selection layer lies directly above it,
// where the map window's copies, comparing exactly, find the theme off the map and draw none. The main window's point writer
// takes the vertex markers off first. Its DaiRec3 ends without a word when the theme's table is
// gone; the map window's lets the failure reach its caller.
TEST_F(RecSelectUiTest, MainWindowCopiesFindTheThemesLayerWhateverItsCase) {
    ThemeRecord& p = use(1);
    p.ThemeName = "pts";  // the layer on the map is "PTS"
    // No draw meanwhile: the map window would put the layer "pts" of the shown theme on the map.
    const gis::MapControl::DrawsHeld held(w->Map1);
    auto markers = std::make_shared<gis::MapLayer>(ctx().io);
    markers->setFile(points);
    markers->setName("PPTEMP");
    w->Map1->Layers().Add(markers);
    jyo({2}, 1);
    main->Detl_Make3Jyo();
    EXPECT_FALSE(layerNames(1).contains("PPTEMP"));
    const gis::Layers& layers = w->Map1->Layers();
    EXPECT_EQ(layers.indexOf(p.SelLayer) + 1, layers.indexOf("PTS")) << layerNames(1).join(' ').toStdString();
    EXPECT_EQ(dbfRows(tc.file(p.SelLayer + ".dbf")), 1);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(tc.file(p.SelLayer + ".shp"), 1)), QStringList{"POINT (5 5)"});

    jyo({3}, 1);
    w->Detl_Make3Jyo();
    EXPECT_EQ(layers.indexOf(p.SelLayer), -1);
    EXPECT_EQ(dbfRows(tc.file(p.SelLayer + ".dbf")), 1);

    ASSERT_TRUE(QFile::remove(data_.filePath("PTS.dbf")));
    m1().LastErrorText.clear();
    main->DaiRec3(points, 1);
    EXPECT_EQ(m1().LastErrorText, "");  // ended silently, without a note
    EXPECT_THROW(w->DaiRec3(points, 1), vb::Error);

    // The theme's layer read again, its table gone since the selection was made: the selection,
    // which numbered the files as they were, is dropped and the user told.
    dialogs().answerMsgBox(ui::vbOK);
    w->LayDraw(1);
    EXPECT_EQ(dialogs().messages(), QStringList{mapview::changedOnDiskText(points)});
    EXPECT_EQ(p.SelFlags, "");
}

// The disk, where a selection layer's generate text cannot be written (its new file is refused).
class NoSelectionText : public vb::ForwardingIo {
public:
    NoSelectionText() : ForwardingIo(vb::Io::disk()) {}
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        static const QRegularExpression text(QStringLiteral("/TMPS[0-9]+\\.gen\\.new$"), QRegularExpression::CaseInsensitiveOption);
        if (mode[0] == 'w' && text.match(path).hasMatch()) {
            errno = EACCES;
            return nullptr;
        }
        return inner_.open(path, mode);
    }
};

class RecSelectNoTextTest : public RecSelectUiTest {
protected:
    RecSelectNoTextTest() : RecSelectUiTest(disk) {}
    static inline NoSelectionText disk;
};

// The main window's point writer traps its failures only once its generate file is written: a
// generate file that cannot be written ends the builder, which writes no selection table. The map
// window's writer ends by itself and its builder goes on to write the table.
TEST_F(RecSelectNoTextTest, MainWindowPointWriterThatCannotPrintEndsItsBuilder) {
    ThemeRecord& p = use(1);
    jyo({2}, 1);
    main->Detl_Make3Jyo();
    EXPECT_EQ(m1().LastErrorText, "");
    EXPECT_FALSE(QFile::exists(tc.file(p.SelLayer + ".dbf")));
    EXPECT_FALSE(main->PBar1->isVisible());
    EXPECT_EQ(p.SelFlags, "010");

    jyo({2}, 1);
    w->Detl_Make3Jyo();
    EXPECT_EQ(m1().LastErrorText, "");
    EXPECT_EQ(dbfRows(tc.file(p.SelLayer + ".dbf")), 1);
}

// A theme whose file holds a damaged record: the walks step over it, keep the records after it and
// tell the user.
TEST_F(RecSelectUiTest, DamagedRecordIsSteppedOverAndTold) {
    QFile f(polys);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const int second = 100 + 8 + 2 * qFromBigEndian<int32_t>(bytes.constData() + 104);
    qToLittleEndian<int32_t>(1000000, bytes.data() + second + 48);  // record 2's NumPoints
    f.seek(0);
    f.write(bytes);
    f.close();

    ThemeRecord& t = use(2);
    jyo({}, 2);
    dialogs().answerMsgBox(ui::vbOK);
    w->Detl_MakeJyo();
    EXPECT_EQ(t.SelFlags, "101");
    EXPECT_EQ(selList(), (QStringList{"1", "3"}));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].contains("壊れていて読めないレコード 1 件")) << dialogs().messages()[0].toStdString();
    EXPECT_TRUE(main->statusPanel(5).contains("壊れていて読めないレコード 1 件"));

    dialogs().answerMsgBox(ui::vbOK);
    w->ZUKEI_Select();
    EXPECT_EQ(bufferLayout(m1()), "5 F 5 P 5");
    EXPECT_EQ(dialogs().messages().size(), 2);
}

}  // namespace
