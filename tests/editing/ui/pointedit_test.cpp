// The point toolbar's move and delete on a real main window, driven as the user drives them: a point
// selected with the rectangle tool on the map, the toolbar's buttons pressed, the edit ended from the
// theme menu, and the theme's files read back by GDAL's ogrinfo. Each command acts on the point the
// user selected and on no other, and the working copy is shown as a point rewrite of the main window
// shows it.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

#include <functional>
#include <set>

#include "attributes/ui/subf3.h"
#include "attributes/ui/subf7.h"
#include "core/ui/subf5.h"
#include "core/names.h"
#include "mapview/themelayer.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/ui/commandbuttons.h"
#include "platform/vb/text.h"
#include "selection/sellayer.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/fullfolderio.h"

using namespace mapviewtest;

namespace {

class PointEditTest : public MapViewTest {
protected:
    PointEditTest() = default;
    explicit PointEditTest(vb::ForwardingIo& io) : MapViewTest(io) {}
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        own = viewOfFiveStations();
        w = &window(1);
        main->ThemeTool_Click(6);  // the edit toolbar, built for the point theme
        ASSERT_EQ((*main->CMBTN3)(0).Tag(), "1");
    }
    ThemeRecord& theme() { return m1().ThemeTable(0, 1); }

    // The rectangle tool dragged around the point (x, y): it alone becomes the selection.
    void selectPoint(double x, double y) {
        // The tool's button toggles: a button left down by an earlier selection is let up first.
        for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
        ASSERT_EQ(m1().MapToolMode(1), 140);
        dragOnMap(*w, pixelOf(*w, x - 3, y + 3), pixelOf(*w, x + 3, y - 3));
        QApplication::processEvents();
    }
    void clickEditButton(int i) { QTest::mouseClick(&(*main->CMBTN3)(i), Qt::LeftButton); }
    // The theme menu's end of editing, answered Yes: the working copy saved over the theme's files.
    void endEdit() {
        dialogs().answerMsgBox(ui::vbYes);
        main->MnuTheme1[0]->trigger();
        QApplication::processEvents();
    }
    // The names of the points in a shapefile, as GDAL reads them.
    QStringList names(const QString& shp, int count) {
        return shpwtest::fieldValues(shpwtest::readsClean(shp, count), QStringLiteral("NAME"));
    }
    gis::MapLayer* themeLayer() {
        for (const auto& l : w->Map1->Layers())
            if (l->Name() == QStringLiteral("駅")) return dynamic_cast<gis::MapLayer*>(l.get());
        return nullptr;
    }

    // The edit toolbar (theme toolbar button 6) pressed until it is on: a tree click on a theme out
    // of edit turns it off.
    void editToolbarOn() {
        for (int i = 0; i < 2 && (*main->CMBTN1)(6).Tag() != "ON"; ++i)
            QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN1)(6).Tag(), "ON");
    }
    // Every named point of the theme's own file stands where it was made: Nk at (10k, 10k).
    ::testing::AssertionResult rowsOnTheirPoints(int count) {
        const QString listing = shpwtest::readsClean(own, count);
        const QStringList names = shpwtest::fieldValues(listing, QStringLiteral("NAME"));
        const QStringList points = shpwtest::featureGeometries(listing);
        QStringList wrong;
        for (int i = 0; i < names.size() && i < points.size(); ++i) {
            if (!names[i].startsWith(u'N')) continue;
            const int k = names[i].mid(1).toInt();
            if (points[i] != QStringLiteral("POINT (%1 %1)").arg(10 * k)) wrong << names[i] + u'@' + points[i];
        }
        for (int k = 1; k <= 5; ++k)
            if (!names.contains(QStringLiteral("N%1").arg(k))) wrong << QStringLiteral("N%1 gone").arg(k);
        if (wrong.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong.join(u' ').toStdString();
    }

    // The selection lives in three places, and they agree on the records `flags` marks: the theme's
    // flags; the selection list and the record list (each holding those records, in any order);
    // and the highlight, the selection layer on the map, whose files GDAL reads as the points named
    // `highlighted` (none and no layer for no selection).
    ::testing::AssertionResult selectionIs(const QString& flags, const QStringList& highlighted) {
        QStringList wrong;
        if (theme().SelFlags != flags) wrong << "flags \"" + theme().SelFlags + u'"';
        std::set<int> want, sel, jyo;
        for (qsizetype i = 0; i < flags.size(); ++i)
            if (flags[i] == u'1') want.insert(int(i) + 1);
        for (int k = 0; k < m1().SelCount; ++k) sel.insert(m1().SelList(k));
        for (int k = 0; k < m1().JyoCount; ++k) jyo.insert(m1().JyoList(k));
        auto text = [](const std::set<int>& s) {
            QStringList t;
            for (int r : s) t << QString::number(r);
            return t.join(u',');
        };
        if (sel != want) wrong << "SelList {" + text(sel) + u'}';
        if (jyo != want) wrong << "JyoList {" + text(jyo) + u'}';
        const int shown = w->Map1->Layers().indexOf(theme().SelLayer);
        if (highlighted.isEmpty() != (shown < 0)) wrong << (shown < 0 ? "no highlight" : "a highlight");
        if (shown >= 0) {
            const QString file = w->Map1->Layers().Item(shown)->File();
            const QStringList got = names(file, int(highlighted.size()));
            if (got != highlighted) wrong << "highlight " + got.join(u',');
        }
        if (wrong.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong.join(QStringLiteral("; ")).toStdString();
    }
    // The condition search of the point of that name, as the new selection.
    static void searchPoint(SUBF7& d, const char* name) {
        d.Text1->setText(QStringLiteral("NAME = %1").arg(QLatin1String(name)));
        d.Command3[0]->click();
    }
    // Markers large enough to tell the highlight's colour on the map.
    void largeMarkers() {
        theme().SymSize = 8;
        mapview::ThemeLayers(ctx(), 1, w->Map1->Layers()).restyle(0);
        w->Map1->Refresh();
    }
    // The map shows the highlight colour on the point at (x, y): the selection layer is drawn there,
    // over the theme's marker.
    bool highlightedAt(double x, double y) {
        QApplication::processEvents();
        const QColor hilite = gis::toQColor(static_cast<gis::ColorRef>(m1().GlobalColors(HiliteColorIndex)));
        const QPoint p = pixelOf(*w, x, y);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (w->Map1->image().pixelColor(p + QPoint(dx, dy)) == hilite) return true;
        return false;
    }
    // A tool of the map toolbar chosen (its button toggles).
    void chooseTool(int button, int mode) {
        for (int i = 0; i < 2 && m1().MapToolMode(1) != mode; ++i) main->MapTool_Click(static_cast<int16_t>(button));
        ASSERT_EQ(m1().MapToolMode(1), mode);
    }

    MAPF* w = nullptr;
    QString own;
};

// A user zoomed in to place points exactly stays where they zoomed: with the edited theme the only
// one of the view, every rewrite of the working copy took its layer off the empty map and put the
// new one on with its full extent. The readout and the extent stay through 追加 and its click, 移動
// and its target, 削除, and the end of the edit.
TEST_F(PointEditTest, TheMapStaysWhereTheUserZoomedThroughTheEdit) {
    w->Map1->setExtent(gis::Rectangle(5, 5, 35, 35));  // the corner of N1 to N3
    QApplication::processEvents();
    const gis::Rectangle zoomed = w->Map1->Extent();
    const QString readout = w->SIKU->text();
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"追加", [&] { clickEditButton(0); }},
        {"a point added", [&] { clickOnMap(*w, pixelOf(*w, 12, 28)); }},
        {"移動", [&] {
             selectPoint(20, 20);
             clickEditButton(1);
         }},
        {"the move's target", [&] { clickOnMap(*w, pixelOf(*w, 25, 15)); }},
        {"削除", [&] {
             selectPoint(10, 10);
             clickEditButton(2);
         }},
        {"編集終了", [&] { endEdit(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        QApplication::processEvents();
        EXPECT_TRUE(SameRect(w->Map1->Extent(), zoomed));
        EXPECT_EQ(w->SIKU->text(), readout);
    }
    EXPECT_EQ(names(own, 5), (QStringList{"N2", "N3", "N4", "N5", "(null)"}));
}

// Digitising lasts only while the edit toolbar shows its button. Whatever puts the toolbar away
// (図形編集 clicked off, a theme out of edit picked in the tree, the toolbar colours set, which build
// the rows anew) ends the input with it: the next press on an empty place of the map adds no point,
// and 編集終了 → はい writes only the point added while the toolbar was up.
TEST_F(PointEditTest, TheInputEndsWithTheToolbarThatShowsIt) {
    const QString roads = shapefile("道路", {"LINESTRING (5 50,15 50)"});
    showTheme(1, 1, "道路", roads, 1);
    m1().CurTheme(1) = 1;
    main->LayLstDraw();
    const std::pair<const char*, std::function<void()>> doors[] = {
        {"図形編集 clicked off", [&] { QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton); }},
        {"a theme out of edit picked in the tree", [&] { pickNode("道路"); }},
        {"the toolbar colours set", [&] {
             main->Mnu_File(11);
             ASSERT_TRUE(main->ToolbarDialog);
             QTest::mouseClick(main->ToolbarDialog->OKButton, Qt::LeftButton);
         }},
    };
    int points = 5;
    for (const auto& [what, door] : doors) {
        SCOPED_TRACE(what);
        pickNode("駅");
        editToolbarOn();
        clickEditButton(0);  // 追加
        ASSERT_EQ(m1().MapEditMode(1), 1);
        clickOnMap(*w, pixelOf(*w, 5, 55));
        ++points;
        door();
        vtest::procedureOver();
        EXPECT_FALSE((*main->CMBTN3)(0).Visible());
        EXPECT_EQ(m1().MapEditMode(1), 0);
        clickOnMap(*w, pixelOf(*w, 55, 5));  // an empty place
        pickNode("駅");
        endEdit();
        ASSERT_EQ(theme().EditState, 0);
        EXPECT_TRUE(rowsOnTheirPoints(points));
    }
}

// The toolbars show the tool that takes the next press on the map. 追加, 削除 and 移動 each end the
// view's tool: the tool's button shows raised, one click on it chooses the tool again (it shows
// pressed and the view holds it), and the next press on the map selects with it: it adds no point,
// moves none, and the user's file after 編集終了 holds what the edit made and nothing more.
TEST_F(PointEditTest, AfterAnEditCommandTheToolShownIsTheToolThatTakesThePress) {
    const auto clickTool = [&](int b) { QTest::mouseClick(&(*main->CMBTN2)(b), Qt::LeftButton); };
    const auto boxAround = [&](double x, double y) { dragOnMap(*w, pixelOf(*w, x - 3, y + 3), pixelOf(*w, x + 3, y - 3)); };
    const auto looks = [](const ui::CommandButtonArray& row, int last) {
        QString l;
        for (int i = 0; i <= last; ++i) l += row(i).Value() == 0 ? u'v' : u'-';
        return l;
    };
    struct Case {
        const char* what;
        int tool;            // the map toolbar's button
        int16_t mode;        // and the view's tool it chooses
        int edit;            // the edit toolbar's button
        std::function<void()> before, during, press;
        QString flags;       // after the press
        QStringList saved;   // the points of the user's file at the end
    };
    // One after the other on the same theme: N2 is deleted before the point is added.
    const Case cases[] = {
        {"移動 waiting for its target, then 矩形でフィーチャ選択", 0, 140, 1,
         [&] { boxAround(20, 20); }, [] {}, [&] { boxAround(40, 40); },
         "00010", {"N1", "N2", "N3", "N4", "N5"}},
        {"削除, then ポイントでフューチャ選択", 3, 143, 2,
         [&] { clickOnMap(*w, pixelOf(*w, 20, 20)); }, [] {}, [&] { clickOnMap(*w, pixelOf(*w, 40, 40)); },
         "0010", {"N1", "N3", "N4", "N5"}},
        {"追加 and a point added, then 矩形でフィーチャ選択", 0, 140, 0,
         [&] { boxAround(10, 10); }, [&] { clickOnMap(*w, pixelOf(*w, 12, 28)); }, [&] { boxAround(40, 40); },
         "00100", {"N1", "N3", "N4", "N5", "(null)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m1().MapToolMode(1), 0);
        clickTool(c.tool);
        ASSERT_EQ(m1().MapToolMode(1), c.mode);
        c.before();
        EXPECT_EQ(looks(*main->CMBTN2, 6)[c.tool], u'v');
        clickEditButton(c.edit);
        c.during();
        vtest::procedureOver();
        EXPECT_EQ(m1().MapToolMode(1), 0);
        EXPECT_EQ(looks(*main->CMBTN2, 6), "-------");
        // The add digitises, the move waits for its target: their buttons show it; the delete is done.
        EXPECT_EQ(looks(*main->CMBTN3, 2), c.edit == 2 ? "---" : c.edit == 0 ? "v--" : "-v-");

        clickTool(c.tool);
        EXPECT_EQ(m1().MapToolMode(1), c.mode);
        QString shown(7, u'-');
        shown[c.tool] = u'v';
        EXPECT_EQ(looks(*main->CMBTN2, 6), shown);
        EXPECT_EQ(looks(*main->CMBTN3, 2), "---");
        c.press();
        QApplication::processEvents();
        EXPECT_EQ(theme().SelFlags, c.flags);

        if (theme().EditState == 1) endEdit();
        const QString listing = shpwtest::readsClean(own, int(c.saved.size()));
        EXPECT_EQ(shpwtest::fieldValues(listing, QStringLiteral("NAME")), c.saved);
        // Every point of the user's own stands where it was made: Nk at (10k, 10k).
        const QStringList points = shpwtest::featureGeometries(listing);
        for (qsizetype i = 0; i < c.saved.size() && i < points.size(); ++i)
            if (c.saved[i].startsWith(u'N'))
                EXPECT_EQ(points[i], QStringLiteral("POINT (%1 %1)").arg(10 * c.saved[i].mid(1).toInt()));
        // The next case starts from no tool on a theme out of edit, with its toolbar on.
        if (m1().MapToolMode(1) != 0) clickTool(c.tool);
        editToolbarOn();
    }
}

// The condition search stays open while the user deletes what it found. The next search walks the
// theme's table as it is now (the working copy's, rewritten by the delete), so its hit is the point of
// that name and the delete takes that point; the attribute window opened before follows too: it shows
// the rows as they are now and marks the hit.
TEST_F(PointEditTest, ASearchAfterADeleteFindsThePointAsTheTableIsNow) {
    clickEditButton(0);  // 追加: the theme onto its working copy
    ASSERT_EQ(theme().EditState, 1);
    main->ThemeTool_Click(5);
    SUBF3* attr = m1().AttrWindows(0);
    ASSERT_NE(attr, nullptr);
    main->Mnu_Theme(4);  // テーマ → 条件検索, not modal
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    auto searchName = [&](const char* name) { searchPoint(*d, name); };
    searchName("N2");
    ASSERT_EQ(theme().SelFlags, "01000");
    clickEditButton(2);  // 削除
    ASSERT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));

    searchName("N4");
    EXPECT_EQ(d->Label1->text(), QStringLiteral("4レコード中 1件を検出しました"));
    EXPECT_EQ(theme().SelFlags, "0010");
    attr->Tool_Dispatch(9);
    EXPECT_EQ(attr->TDBGrid1->gridModel()->rowCount(), 4);
    ASSERT_EQ(attr->TDBGrid1->SelBookmarks().Count(), 1);
    EXPECT_EQ(attr->TDBGrid1->gridModel()->recordOf(attr->TDBGrid1->SelBookmarks().items().first()), 3);
    clickEditButton(2);
    d->close();
    endEdit();
    EXPECT_EQ(names(own, 3), (QStringList{"N1", "N3", "N5"}));
    EXPECT_TRUE(dialogs().messages().filter(QStringLiteral("ません")).isEmpty()) << dialogs().messages().join(u'\n').toStdString();
}

// The sample list of the search left open over a delete offers the values of the table as it is now:
// the deleted point's name is gone from it.
TEST_F(PointEditTest, TheSampleListAfterADeleteOffersTheValuesAsTheTableIsNow) {
    main->Mnu_Theme(4);  // テーマ → 条件検索, not modal
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    auto samples = [&] {
        const auto found = d->List1->findItems(QStringLiteral("NAME"), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (found.isEmpty()) return QStringList();
        QTest::mouseClick(d->List1->viewport(), Qt::LeftButton, {}, d->List1->visualItemRect(found.first()).center());
        QStringList values;
        for (int i = 0; i < d->List2->count(); ++i) values << d->List2->item(i)->text();
        return values;
    };
    ASSERT_EQ(samples(), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
    selectPoint(20, 20);
    clickEditButton(2);  // 削除
    ASSERT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));
    EXPECT_EQ(samples(), (QStringList{"N1", "N3", "N4", "N5"}));
    d->close();
}

// The attribute window open over a shape edit shows its theme's rows as the file holds them once the
// edit ends, saved over the theme (編集終了 → はい) or under a new name (名前を付けて保存), without a
// button of the window pressed: the deleted point's row is gone from the grid.
class PointEditEnds : public PointEditTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PointEditEnds, TheAttributeWindowShowsTheRowsTheFileHolds) {
    const bool saveAs = GetParam();
    main->ThemeTool_Click(5);  // 属性表示
    SUBF3* attr = m1().AttrWindows(0);
    ASSERT_NE(attr, nullptr);
    auto gridNames = [&] {
        const ui::DBGridModel& grid = *attr->TDBGrid1->gridModel();
        int column = -1;
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.headerData(c, Qt::Horizontal).toString() == QStringLiteral("NAME")) column = c;
        QStringList values;
        for (int r = 0; column >= 0 && r < grid.rowCount(); ++r) values << grid.data(grid.index(r, column)).toString();
        return values;
    };
    ASSERT_EQ(gridNames(), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
    selectPoint(10, 10);
    clickEditButton(2);  // 削除
    ASSERT_EQ(theme().EditState, 1);
    const QString saved = saveAs ? tc.root() + QStringLiteral("/saved.shp") : own;
    // The theme menu opened: its end items follow the edit the delete began.
    main->MnuTheme->popup(main->mapToGlobal(QPoint(0, 0)));
    main->MnuTheme->hide();
    if (saveAs) {
        dialogs().answerFile(saved);
        main->MnuTheme1[1]->trigger();
        QApplication::processEvents();
    } else {
        endEdit();
    }
    ASSERT_EQ(theme().EditState, 0);
    ASSERT_EQ(theme().FilePath, saved);
    EXPECT_EQ(names(saved, 4), (QStringList{"N2", "N3", "N4", "N5"}));
    EXPECT_EQ(gridNames(), (QStringList{"N2", "N3", "N4", "N5"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, PointEditEnds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SaveAs" : "SavedOverTheTheme"; });

// The first delete puts the theme under edit: the theme menu opened then offers 編集終了, which
// saves the edit.
TEST_F(PointEditTest, TheThemeMenuOpenedAfterTheFirstDeleteOffersTheEnd) {
    selectPoint(30, 30);
    clickEditButton(2);  // 削除
    ASSERT_EQ(theme().EditState, 1);
    main->MnuTheme->popup(main->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(main->MnuTheme1.at(0)->isEnabled());
    main->MnuTheme->hide();
    endEdit();
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(names(own, 4), (QStringList{"N1", "N2", "N4", "N5"}));
}

// A click on another theme's node, queued while 編集終了 waits for its answer, is taken once the end
// lets pending events run: the save is still the edited theme's, over its own files, and the other
// theme's files stay as they were.
TEST_F(PointEditTest, TheEndOfAnEditSavesItsThemeWhateverAQueuedClickPicked) {
    const QString roads = shapefile("道路", {"LINESTRING (5 50,15 50)"});
    showTheme(1, 1, "道路", roads, 1);
    m1().CurTheme(1) = 1;
    main->LayLstDraw();
    selectPoint(30, 30);
    clickEditButton(2);  // 削除: under edit
    ASSERT_EQ(theme().EditState, 1);
    QFile roadsFile(roads);
    ASSERT_TRUE(roadsFile.open(QIODevice::ReadOnly));
    const QByteArray roadsBytes = roadsFile.readAll();
    roadsFile.close();

    QWidget* viewport = main->TreeView1->viewport();
    const QPoint at = main->TreeView1->visualItemRect(themes::ui::nodeAt(*main->TreeView1, 3)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(viewport, new QMouseEvent(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                                                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                              Qt::NoModifier));
    dialogs().answerMsgBox(ui::vbYes);
    main->Mnu_Theme(0);  // テーマ → 編集終了
    EXPECT_EQ(dialogs().messages(), QStringList{"編集内容を上書き保存しますか。:駅.shp?"});
    const int station = themes::findTheme(m1(), 1, "駅");
    ASSERT_GE(station, 0);
    EXPECT_EQ(m1().ThemeTable(station, 1).EditState, 0);
    EXPECT_EQ(m1().ThemeTable(station, 1).FilePath, own);
    EXPECT_EQ(names(own, 4), (QStringList{"N1", "N2", "N4", "N5"}));
    ASSERT_TRUE(roadsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(roadsFile.readAll(), roadsBytes);
    EXPECT_EQ(m1().ThemeTable(themes::findTheme(m1(), 1, "道路"), 1).EditState, 0);
}

// One point selected and the move pressed, then the delete instead of a click on the map: the one
// point selected goes, not every point of the theme; a press on the map afterwards moves nothing
// (the move that waited for it ended with the delete). After the delete nothing is selected, and a
// point selected then is the only one the next delete takes.
TEST_F(PointEditTest, MoveThenDeleteDeletesOnlyTheSelectedPoint) {
    selectPoint(30, 30);
    ASSERT_EQ(theme().SelFlags, "00100");
    ASSERT_EQ(m1().SelCount, 1);
    const int shown = w->Map1->Layers().indexOf(theme().SelLayer);
    ASSERT_GE(shown, 0);  // the point is highlighted

    clickEditButton(1);  // 移動
    ASSERT_EQ(w->Text1.Text(), "XY");
    // The selection is still the point the user selected.
    EXPECT_EQ(theme().SelFlags, "00100");
    EXPECT_EQ(m1().SelCount, 1);
    EXPECT_EQ(m1().SelList(0), 3);

    clickEditButton(2);  // 削除
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N2", "N4", "N5"}));
    EXPECT_EQ(m1().SelCount, 0);
    EXPECT_EQ(theme().SelFlags, "");
    clickOnMap(*w, pixelOf(*w, 5, 55));
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(theme().FilePath, 4)),
              (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (40 40)", "POINT (50 50)"}));

    // The next point selected is the only one the next delete takes.
    selectPoint(50, 50);
    ASSERT_EQ(theme().SelFlags, "0001");
    clickEditButton(2);
    endEdit();
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(theme().FilePath, own);
    EXPECT_EQ(names(own, 3), (QStringList{"N1", "N2", "N4"}));
}

// A point rewrite of the main window after a delete or a move shows the working copy in the edit
// colour, with the theme's own size and style, and takes the vertex markers "PPTEMP" off the map;
// the theme's layer keeps its place above the theme under it.
TEST_F(PointEditTest, DeleteAndMoveShowTheWorkingCopyInTheEditColourWithoutMarkers) {
    showTheme(1, 1, "base", shapefile("base", {"POLYGON ((0 0,60 0,60 60,0 60,0 0))"}), 2);
    m1().CurTheme(1) = 1;
    // The theme list's order on the map: the edited theme in slot 0 above the base.
    if (const qsizetype top = layerNames(1).indexOf("駅"); top > 0) w->Map1->Layers().MoveTo(int(top), 0);
    ASSERT_EQ(layerNames(1), (QStringList{"駅", "base"}));
    ThemeRecord& t = theme();
    t.SymColor = 0x00FF00;
    t.SymSize = 7;
    t.SymStyle = 2;
    const auto edit = static_cast<gis::ColorRef>(m1().GlobalColors(EditColorIndex));
    ASSERT_NE(edit, static_cast<gis::ColorRef>(t.SymColor));
    auto putMarkers = [&] {
        auto markers = std::make_shared<gis::MapLayer>(ctx().io);
        markers->setFile(own);
        markers->setName("PPTEMP");
        w->Map1->Layers().Add(markers);
    };
    const struct {
        const char* what;
        std::function<void()> run;
        QStringList geometries;
    } cases[] = {
        {"delete",
         [&] {
             selectPoint(20, 20);
             clickEditButton(2);
         },
         {"POINT (10 10)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"}},
        {"move",
         [&] {
             selectPoint(40, 40);
             clickEditButton(1);
             clickOnMap(*w, pixelOf(*w, 45, 15));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putMarkers();
        c.run();
        // After a delete nothing is selected; the moved point is the selection, highlighted
        // directly above the theme.
        const QStringList above = c.geometries.isEmpty() ? QStringList{t.SelLayer} : QStringList{};
        EXPECT_EQ(layerNames(1), above + QStringList({"駅", "base"}));
        gis::MapLayer* layer = themeLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Symbol().Color(), edit);
        EXPECT_EQ(layer->Symbol().Size(), 7);
        EXPECT_EQ(layer->Symbol().Style(), 2);
        const QStringList got = shpwtest::geometries(shpwtest::readsClean(t.FilePath, 4));
        if (!c.geometries.isEmpty()) EXPECT_EQ(got, c.geometries);
        else EXPECT_FALSE(got.contains("POINT (40 40)")) << got.join(' ').toStdString();
    }
}

// An edit thrown away (テーマ → 編集終了 → いいえ) leaves the theme on its own file, whose records the
// working copy numbered otherwise: a search had selected N4, record 3 of the working copy after N2
// was deleted from it. The selection goes with the edit, flags, lists and highlight together; the
// next 削除, with the theme out of edit or right after 追加, deletes nothing and says so, and the
// theme keeps all its points.
TEST_F(PointEditTest, AfterAnEditThrownAwayNothingIsSelected) {
    clickEditButton(0);  // 追加
    main->Mnu_Theme(4);  // テーマ → 条件検索
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    auto searchName = [&](const char* name) { searchPoint(*d, name); };
    searchName("N2");
    clickEditButton(2);  // 削除
    ASSERT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));
    searchName("N4");
    EXPECT_TRUE(selectionIs("0010", {"N4"}));
    d->close();

    dialogs().answerMsgBox(ui::vbNo);
    main->MnuTheme1[0]->trigger();  // 編集終了 → いいえ
    QApplication::processEvents();
    ASSERT_EQ(theme().EditState, 0);
    ASSERT_EQ(theme().FilePath, own);
    EXPECT_TRUE(selectionIs("", {}));

    editToolbarOn();
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);  // 削除 with the theme out of edit
    clickEditButton(0);  // 追加
    EXPECT_TRUE(selectionIs("", {}));
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);  // 削除 under edit
    EXPECT_EQ(dialogs().messages().filter(QStringLiteral("選択状態のフューチャーがありません")).size(), 2);
    endEdit();
    EXPECT_EQ(names(own, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
}

// With N2 selected, a selection that finds nothing or is cancelled leaves the selection whole:
// flags, lists and highlight still N2, so that 削除 takes N2 and a selection added with Shift adds
// to it.
TEST_F(PointEditTest, ASelectionThatFindsNothingOrIsCancelledLeavesTheSelectionWhole) {
    const QPoint a = pixelOf(*w, 5, 35), b = pixelOf(*w, 15, 55), c = pixelOf(*w, 5, 55);
    const struct {
        const char* what;
        int button, mode;
        std::function<void()> run;
    } cases[] = {
        {"a rectangle over an empty place", 0, 140, [&] { dragOnMap(*w, a, b); }},
        {"a polygon ended by Esc", 2, 142,
         [&] {
             pressOnMap(*w, a, [&] {
                 releaseOnMap(*w, a);
                 moveOnMap(*w, b);
                 QTest::mouseClick(w->Map1, Qt::LeftButton, {}, b);
                 QTest::keyClick(w->Map1, Qt::Key_Escape);
             });
         }},
        {"a line ended by a press elsewhere", 1, 141,
         [&] {
             pressOnMap(*w, a, [&] {
                 releaseOnMap(*w, a);
                 moveOnMap(*w, b);
                 QTest::mouseClick(main->TreeView1->viewport(), Qt::LeftButton, {}, QPoint(5, 300));
             });
         }},
        {"a polygon of a single click", 2, 142, [&] { trackClicksOnMap(*w, {c}); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        selectPoint(20, 20);
        ASSERT_TRUE(selectionIs("01000", {"N2"}));
        chooseTool(k.button, k.mode);
        k.run();
        QApplication::processEvents();
        EXPECT_TRUE(selectionIs("01000", {"N2"}));
    }
    chooseTool(3, 143);
    clickOnMap(*w, pixelOf(*w, 40, 40), Qt::ShiftModifier);
    EXPECT_TRUE(selectionIs("01010", {"N2", "N4"}));
    clickEditButton(2);  // 削除
    EXPECT_EQ(names(theme().FilePath, 3), (QStringList{"N1", "N3", "N5"}));
    EXPECT_TRUE(selectionIs("", {}));
}

// A theme whose table lost its last row: its table and shapefile count different records, so
// neither a click on the point of the fifth record nor a condition search can select by row; each
// is refused with the reason, and the selection stays N2 in all three places. The theme is shown
// again after the table changed, so that its layer holds the files as they are: the selection made
// on the files as they were goes then, and the user is told. N2 is selected on the files as they are
// now as the program puts a selection back (a click would be refused as the cases below are).
TEST_F(PointEditTest, ASelectionRefusedLeavesTheSelectionAsItWas) {
    selectPoint(20, 20);
    ASSERT_TRUE(selectionIs("01000", {"N2"}));
    QTemporaryDir four;
    shapefile("駅", {"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)"}, four.path());
    const QString table = core::File_Base(own) + QStringLiteral(".dbf");
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(QFile::copy(four.filePath(QStringLiteral("駅.dbf")), table));
    dialogs().answerMsgBox(ui::vbOK);
    w->LayReDraw(0);
    w->LayDraw(0);
    vtest::procedureOver();
    ASSERT_EQ(dialogs().messages(), QStringList{mapview::changedOnDiskText(own)});
    ASSERT_TRUE(selectionIs("", {}));
    w->Selection_PutBack(QStringLiteral("01000"),
                         core::themeFilesVersion(ctx().io, ctx().programFolder, theme()));
    vtest::procedureOver();
    ASSERT_TRUE(selectionIs("01000", {"N2"}));

    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"the point tool on the fifth point",
         [&] {
             chooseTool(3, 143);
             clickOnMap(*w, pixelOf(*w, 50, 50));
         }},
        {"a condition search",
         [&] {
             main->Mnu_Theme(4);
             SUBF7* d = main->CondSearch;
             ASSERT_NE(d, nullptr);
             d->Text1->setText(QStringLiteral("NAME <> X"));
             d->Command3[0]->click();
             d->close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = dialogs().messages().size();
        dialogs().answerMsgBox(ui::vbOK);
        c.run();
        QApplication::processEvents();
        const QStringList shown = dialogs().messages().mid(before);
        EXPECT_EQ(shown.filter(QStringLiteral("一致しません")).size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(selectionIs("01000", {"N2"}));
    }
}

// A move waits for its target while the user picks another theme in the tree, one with a selection
// of its own, and presses on the map. That press was the target for the theme then current: a line
// theme's selected record went into the delete list and stayed there, so the next rewrite of the
// edited theme (the point input started afterwards) left out the table row of that record and every
// later row sat on the wrong point; another point theme had its point moved and was put under edit
// beside the first. The move ends when another theme becomes current: the press moves and lists
// nothing, and after the next edit the theme's rows are on their own points.
TEST_F(PointEditTest, AMoveWaitingForItsTargetEndsWhenAnotherThemeIsPicked) {
    const QString roads = shapefile("道路", {"LINESTRING (5 50,15 50)", "LINESTRING (5 40,15 40)"});
    const QString others = shapefile("駅2", {"POINT (50 10)", "POINT (50 20)"});
    showTheme(1, 1, "道路", roads, 1);
    showTheme(1, 2, "駅2", others, 0);
    m1().CurTheme(1) = 1;
    main->LayLstDraw();
    const struct {
        const char* other;
        QString file;
        QPointF second;  // a point of its second feature
        QStringList geometries;
    } cases[] = {
        {"道路", roads, {10, 40}, {"LINESTRING (5 50,15 50)", "LINESTRING (5 40,15 40)"}},
        {"駅2", others, {50, 20}, {"POINT (50 10)", "POINT (50 20)"}},
    };
    int points = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        // The other theme's second feature selected.
        pickNode(c.other);
        selectPoint(c.second.x(), c.second.y());
        ThemeRecord& other = m1().ThemeTable(themes::findTheme(m1(), 1, c.other), 1);
        ASSERT_EQ(other.SelFlags, "01");

        // The point theme under edit, one point selected, the move pressed.
        pickNode("駅");
        editToolbarOn();
        clickEditButton(0);
        ASSERT_EQ(theme().EditState, 1);
        selectPoint(30, 30);
        ASSERT_EQ(m1().SelCount, 1);
        clickEditButton(1);
        ASSERT_EQ(w->Text1.Text(), "XY");

        // The other theme picked, and a press on the map.
        pickNode(c.other);
        EXPECT_EQ(w->Text1.Text(), "");
        clickOnMap(*w, pixelOf(*w, 45, 15));
        EXPECT_EQ(m1().DelCount, 0);
        EXPECT_EQ(m1().DelList(0), 0);
        EXPECT_EQ(other.EditState, 0);
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(c.file, 2)), c.geometries);

        // The point theme again: a point added, the edit ended with Yes.
        pickNode("駅");
        editToolbarOn();
        clickEditButton(0);
        clickOnMap(*w, pixelOf(*w, 5, 55));
        ++points;
        endEdit();
        ASSERT_EQ(theme().EditState, 0);
        EXPECT_TRUE(rowsOnTheirPoints(points));
    }
}

// The edit start loads every point by selecting them all, but the selection stays the user's: the
// flags, the list and the highlight are as they were, so the delete pressed next takes what the user
// selected, or, with nothing selected, refuses and deletes nothing.
class EditStartSelectionTest : public PointEditTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EditStartSelectionTest, TheDeleteAfterTheEditStartTakesTheUsersSelection) {
    const bool selectN2 = GetParam();
    if (selectN2) selectPoint(20, 20);
    const QString flags = selectN2 ? QStringLiteral("01000") : QString();
    ASSERT_EQ(theme().SelFlags, flags);
    clickEditButton(0);  // 追加
    ASSERT_EQ(theme().EditState, 1);
    EXPECT_EQ(theme().SelFlags, flags);
    EXPECT_EQ(m1().SelCount, selectN2 ? 1 : 0);
    if (selectN2) EXPECT_EQ(m1().SelList(0), 2);
    // The highlight shows the user's selection, above the theme's points, or nothing.
    const qsizetype highlight = layerNames(1).indexOf(theme().SelLayer);
    EXPECT_EQ(highlight >= 0, selectN2);
    if (selectN2) EXPECT_LT(highlight, layerNames(1).indexOf("駅"));

    if (!selectN2) dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);  // 削除
    EXPECT_EQ(dialogs().messages(), selectN2 ? QStringList{} : QStringList{"選択状態のフューチャーがありません"});
    endEdit();
    ASSERT_EQ(theme().EditState, 0);
    const QStringList saved = selectN2 ? QStringList{"N1", "N3", "N4", "N5"} : QStringList{"N1", "N2", "N3", "N4", "N5"};
    EXPECT_EQ(names(own, int(saved.size())), saved);
}

INSTANTIATE_TEST_SUITE_P(Selections, EditStartSelectionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "N2Selected" : "NothingSelected");
                         });

// A condition search selects every row of another point theme, 駅2, whose shapefile lacks the
// record of the sixth row: its index has five entries (the search is refused with a message), or its
// main file ends before the sixth record (the walk of the selection stops there). Either way the
// points read of 駅2 are not taken for those of 駅 under point input: the next press on the map adds
// one point to 駅's own five.
TEST_F(PointEditTest, ASearchOnAThemeWithoutTheRecordOfARowLeavesTheInputItsOwnPoints) {
    const QStringList others = {"POINT (15 5)", "POINT (25 5)", "POINT (35 5)", "POINT (45 5)", "POINT (55 5)",
                                "POINT (5 25)"};
    const struct {
        const char* what;
        std::function<void(const QString& shp)> cut;
        bool refused;
    } cases[] = {
        {"an index of five records",
         [&](const QString& shp) {
             QTemporaryDir five;
             shapefile("駅2", others.mid(0, 5), five.path());
             for (const char* ext : {".shp", ".shx"}) {
                 const QString to = core::File_Base(shp) + QLatin1String(ext);
                 ASSERT_TRUE(QFile::remove(to));
                 ASSERT_TRUE(QFile::copy(five.filePath(QStringLiteral("駅2") + QLatin1String(ext)), to));
             }
         },
         true},
        {"a main file cut before the sixth record",
         [&](const QString& shp) {
             QFile f(shp);
             ASSERT_TRUE(f.resize(f.size() - 28));  // a point record: its header and 20 bytes
         },
         false},
    };
    int slot = 1, points = 5;  // 駅's points, one more after each case
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("駅2_%1").arg(slot);
        const QString shp = shapefile(name, others);
        c.cut(shp);
        showTheme(1, slot++, name, shp, 0);
        main->LayLstDraw();
        main->Mnu_Theme(4);  // テーマ → 条件検索, for 駅2
        SUBF7* d = main->CondSearch;
        ASSERT_NE(d, nullptr);

        // 駅 under point input.
        pickNode("駅");
        editToolbarOn();
        clickEditButton(0);
        ASSERT_EQ(theme().EditState, 1);
        ASSERT_EQ(m1().MapEditMode(1), 1);

        const qsizetype before = dialogs().messages().size();
        if (c.refused) dialogs().answerMsgBox(ui::vbOK);
        d->Text1->setText(QStringLiteral("NAME <> X"));
        d->Command3[0]->click();
        const QStringList shown = dialogs().messages().mid(before);
        EXPECT_EQ(shown.filter(QStringLiteral("一致しません")).filter(name + QStringLiteral(".shp")).size(),
                  c.refused ? 1 : 0)
            << shown.join(u'\n').toStdString();
        d->close();

        ASSERT_EQ(m1().CurTheme(1), 1);
        clickOnMap(*w, pixelOf(*w, 5, 55));
        const QStringList saved = shpwtest::geometries(shpwtest::readsClean(theme().FilePath, ++points));
        ASSERT_EQ(saved.size(), points);
        EXPECT_EQ(saved.mid(0, 5), (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)",
                                                "POINT (50 50)"}));
        EXPECT_EQ(saved.filter(QStringLiteral(" 5)")), QStringList{});
    }
}

// Whatever fills the vertex buffer without naming the theme it read (a record-reading selection, a
// geometry tool) may have read any file: the next press of point input loads the theme under input
// again rather than take the buffer for its features, however many the buffer holds.
TEST_F(PointEditTest, ABufferThatNamesNoThemeIsNotTakenForTheThemeUnderInput) {
    clickEditButton(0);  // 追加
    ASSERT_EQ(m1().MapEditMode(1), 1);
    core::Buf_Clear(m1());
    for (int k = 1; k <= 5; ++k) core::Buf_Put(m1(), 10 * k + 5, 5);
    clickOnMap(*w, pixelOf(*w, 5, 55));
    const QStringList saved = shpwtest::geometries(shpwtest::readsClean(theme().FilePath, 6));
    ASSERT_EQ(saved.size(), 6);
    EXPECT_EQ(saved.mid(0, 5), (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)",
                                            "POINT (50 50)"}));
}

// Every way the active view or its current theme changes ends a move waiting for its target, and so
// does the shape-edit toolbar going off (every end of an edit turns it off, and so does a tree click on
// a theme out of edit, the same theme too); the next press on the map moves and lists nothing, and
// puts no theme under edit. Left alone, the pick waits for its press.
enum class Turn { Nothing, SameTheme, OtherTheme, ThemeDeleted, AllThemesShown, OtherView, EditToolbarOff };

class PendingMoveTest : public PointEditTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(PendingMoveTest, EndsWithTheThemeAndViewItWasFor) {
    showTheme(1, 1, "道路", shapefile("道路", {"LINESTRING (5 50,15 50)"}), 1);
    // A theme hidden from its popup menu, which showing all themes makes current.
    showTheme(1, 2, "隠れ", shapefile("隠れ", {"LINESTRING (5 30,15 30)"}), 1);
    main->ThemePop_Shown(1);
    ASSERT_EQ(m1().ThemeTable(2, 1).Shown, 0);
    m1().CurTheme(1) = 1;
    main->LayLstDraw();
    selectPoint(30, 30);
    clickEditButton(1);
    ASSERT_EQ(w->Text1.Text(), "XY");
    const std::vector<double> target = mapXY(*w, {pixelOf(*w, 45, 15)});

    const Turn turn = GetParam();
    switch (turn) {
    case Turn::Nothing: break;
    case Turn::SameTheme: pickNode("駅"); break;
    case Turn::OtherTheme: pickNode("道路"); break;
    case Turn::ThemeDeleted: main->ThemeTool_Click(1); break;
    case Turn::AllThemesShown: main->ThemeTool_Click(4); break;
    case Turn::OtherView:
        addView();
        QTest::mouseClick(main->SSTab1, Qt::LeftButton, {}, main->SSTab1->tabRect(0).center());
        QApplication::processEvents();
        ASSERT_EQ(main->ActiveView(), 1);
        ASSERT_EQ(m1().CurTheme(1), 1);
        break;
    case Turn::EditToolbarOff:
        QTest::mouseClick(&(*main->CMBTN1)(6), Qt::LeftButton);
        ASSERT_EQ((*main->CMBTN1)(6).Tag(), "OFF");
        break;
    }
    const bool stays = turn == Turn::Nothing;
    EXPECT_EQ(w->Text1.Text(), stays ? QStringLiteral("XY") : QString());
    clickOnMap(*w, pixelOf(*w, 45, 15));
    EXPECT_EQ(m1().DelCount, 0);
    EXPECT_EQ(m1().DelList(0), 0);
    if (stays) {
        const auto moved = shpwtest::coordinates(shpwtest::readsClean(theme().FilePath, 5));
        ASSERT_EQ(moved.size(), 5u);
        EXPECT_TRUE(SameCoordinates(moved[2], target));
        EXPECT_TRUE(SameCoordinates(moved[3], {40, 40}));
    } else {
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(own, 5)),
                  (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"}));
        for (int s = 0; s < m1().ThemeCount(1); ++s) EXPECT_EQ(m1().ThemeTable(s, 1).EditState, 0) << s;
    }
}

std::string turnName(const ::testing::TestParamInfo<Turn>& info) {
    static const char* const names[] = {"Nothing",        "SameTheme", "OtherTheme",    "ThemeDeleted",
                                         "AllThemesShown", "OtherView", "EditToolbarOff"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Turns, PendingMoveTest,
                         ::testing::Values(Turn::Nothing, Turn::SameTheme, Turn::OtherTheme, Turn::ThemeDeleted,
                                           Turn::AllThemesShown, Turn::OtherView, Turn::EditToolbarOff),
                         turnName);

// The point edits with SPTEMP full, where no working copy can be written.
class FullSptempTest : public PointEditTest {
protected:
    FullSptempTest() : PointEditTest(vtest::fullFolderIo()) { vtest::fullFolderIo().full.clear(); }
    ~FullSptempTest() override { vtest::fullFolderIo().full.clear(); }
    void fillSptemp() { vtest::fullFolderIo().full = tc.file("SPTEMP"); }
    // The last message is a failed write, for want of room.
    ::testing::AssertionResult toldFull() {
        const QStringList& told = dialogs().messages();
        if (!told.isEmpty() && told.last().startsWith(QStringLiteral("ファイルの書き込みに失敗しました\n")) &&
            told.last().contains(QStringLiteral("ディスクの空き容量が足りません")))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "told: " << told.join(u'|').toStdString();
    }
    // The theme is out of edit, on its own files, which hold the five points where they were made.
    ::testing::AssertionResult onItsOwnFiles() {
        if (theme().EditState != 0 || theme().FilePath != own)
            return ::testing::AssertionFailure() << "EditState " << theme().EditState << ", FilePath "
                                                 << theme().FilePath.toStdString();
        return rowsOnTheirPoints(5);
    }
};

// An edit ended without saving (編集終了 → いいえ) leaves its working copy in SPTEMP: here the five
// points with one moved. 追加 while SPTEMP is full cannot write the theme's points over it: the
// start says so, and the theme stays on its own files instead of going onto the copy left behind,
// whose moved point the next 編集終了 → はい would have written over the theme's own.
TEST_F(FullSptempTest, AnEditStartWhoseRewriteFailsKeepsTheThemeOffTheDiscardedCopy) {
    selectPoint(40, 40);
    clickEditButton(1);  // 移動
    clickOnMap(*w, pixelOf(*w, 45, 15));
    ASSERT_EQ(theme().EditState, 1);
    ASSERT_FALSE(shpwtest::geometries(shpwtest::readsClean(theme().FilePath, 5)).contains("POINT (40 40)"));
    dialogs().answerMsgBox(ui::vbNo);
    main->Mnu_Theme(0);  // 編集終了 → いいえ
    ASSERT_TRUE(onItsOwnFiles());
    ASSERT_TRUE(QFile::exists(tc.file("SPTEMP/駅.shp")));

    fillSptemp();
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(0);  // 追加
    EXPECT_TRUE(toldFull());
    EXPECT_TRUE(onItsOwnFiles());
    EXPECT_EQ(m1().MapEditMode(1), 0);

    // With room again the edit starts on the theme's own points.
    vtest::fullFolderIo().full.clear();
    clickEditButton(0);
    ASSERT_EQ(theme().EditState, 1);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(theme().FilePath, 5)),
              (QStringList{"POINT (10 10)", "POINT (20 20)", "POINT (30 30)", "POINT (40 40)", "POINT (50 50)"}));
}

// 追加 on a theme already in edit rewrites its working copy as the first 追加 does; with SPTEMP full it
// cannot, and says so as the first start would: the theme stays on its working copy, which still holds
// the five points, and the view takes no input until an 追加 has gone through.
TEST_F(FullSptempTest, ASecondEditStartWhoseRewriteFailsIsTold) {
    clickEditButton(0);  // 追加
    ASSERT_EQ(theme().EditState, 1);
    ASSERT_EQ(m1().MapEditMode(1), 1);
    const QString work = theme().FilePath;

    fillSptemp();
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(0);  // 追加 again
    EXPECT_EQ(dialogs().messages().size(), 1) << dialogs().messages().join(u'|').toStdString();
    EXPECT_TRUE(toldFull());
    EXPECT_EQ(theme().EditState, 1);
    EXPECT_EQ(theme().FilePath, work);
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(names(work, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));

    vtest::fullFolderIo().full.clear();
    clickEditButton(0);
    EXPECT_EQ(m1().MapEditMode(1), 1);
    clickOnMap(*w, pixelOf(*w, 5, 55));
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(work, 6)).size(), 6);
}

// A delete, the start of a move and a move to its target, each unable to write the working copy:
// the user is told why, as the add commands tell it, the theme stays on its own files, and a move
// whose start failed waits for no target.
enum class FailedEdit { Delete, MoveStart, MoveToTarget };

class FailedWriteTest : public FullSptempTest, public ::testing::WithParamInterface<FailedEdit> {};

TEST_P(FailedWriteTest, IsToldAndLeavesTheThemeOnItsFiles) {
    switch (GetParam()) {
    case FailedEdit::Delete:
        selectPoint(20, 20);
        fillSptemp();
        dialogs().answerMsgBox(ui::vbOK);
        clickEditButton(2);  // 削除
        break;
    case FailedEdit::MoveStart:
        selectPoint(40, 40);
        fillSptemp();
        dialogs().answerMsgBox(ui::vbOK);
        clickEditButton(1);  // 移動
        EXPECT_EQ(w->Text1.Text(), QString());
        break;
    case FailedEdit::MoveToTarget:
        selectPoint(40, 40);
        clickEditButton(1);  // 移動
        ASSERT_EQ(w->Text1.Text(), "XY");
        fillSptemp();
        dialogs().answerMsgBox(ui::vbOK);
        clickOnMap(*w, pixelOf(*w, 45, 15));
        break;
    }
    EXPECT_EQ(dialogs().messages().size(), 1) << dialogs().messages().join(u'|').toStdString();
    EXPECT_TRUE(toldFull());
    EXPECT_TRUE(onItsOwnFiles());
}

std::string failedEditName(const ::testing::TestParamInfo<FailedEdit>& info) {
    static const char* const names[] = {"Delete", "MoveStart", "MoveToTarget"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Edits, FailedWriteTest,
                         ::testing::Values(FailedEdit::Delete, FailedEdit::MoveStart, FailedEdit::MoveToTarget),
                         failedEditName);

}  // namespace

namespace {

// A folder in SPTEMP that bears the name of the working copy's generate file: no write of the working
// copy can put its files in place. N2 is selected (and the edit started first, but for the delete that
// starts it); then the command runs into the folder. It says so once, and changes nothing: the files
// the theme is on hold the five points, as GDAL reads them, and N2 is still the selection, flags,
// lists and highlight alike. With the folder gone, 削除 takes N2 and no other point.
enum class GenBlocked { DeleteToStart, DeleteInEdit, PointInput };

class GenFolderTest : public PointEditTest, public ::testing::WithParamInterface<GenBlocked> {};

TEST_P(GenFolderTest, TheCommandIsToldFailedAndChangesNothing) {
    const bool inEdit = GetParam() != GenBlocked::DeleteToStart;
    selectPoint(20, 20);
    if (inEdit) clickEditButton(0);  // 追加
    ASSERT_EQ(theme().EditState, inEdit ? 1 : 0);
    ASSERT_TRUE(selectionIs("01000", {"N2"}));
    const QString gen = tc.file("SPTEMP/駅.gen");
    QFile::remove(gen);  // the edit's own generate file, where the folder goes
    ASSERT_TRUE(QDir().mkpath(gen));

    dialogs().answerMsgBox(ui::vbOK);
    if (GetParam() == GenBlocked::PointInput) clickOnMap(*w, pixelOf(*w, 5, 55));
    else clickEditButton(2);  // 削除
    const QStringList told = dialogs().messages();
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("ファイルの書き込みに失敗しました\n")) &&
                told[0].contains(QStringLiteral("ファイルではなくフォルダです")))
        << told[0].toStdString();
    EXPECT_EQ(theme().EditState, inEdit ? 1 : 0);
    EXPECT_EQ(theme().FilePath, inEdit ? tc.file("SPTEMP/駅.shp") : own);
    EXPECT_EQ(names(theme().FilePath, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
    EXPECT_TRUE(selectionIs("01000", {"N2"}));

    ASSERT_TRUE(QDir(gen).removeRecursively());
    clickEditButton(2);  // 削除
    EXPECT_EQ(theme().EditState, 1);
    EXPECT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));
}

// ---- the highlight stays with its theme ------------------------------------------------------------

// Whatever takes the theme's layer off the map and puts it back (the tree's popup hides and shows it,
// the gradation box unticked draws it anew, an edit ends), the selection comes back highlighted
// above it; and a delete after a hide and show takes the point the map highlights, and no other.
TEST_F(PointEditTest, TheHighlightComesBackWithItsTheme) {
    largeMarkers();
    showTheme(1, 1, "道路", shapefile("道路", {"LINESTRING (0 45,60 45)"}), 1);
    pickNode("駅");
    selectPoint(20, 20);
    ASSERT_TRUE(selectionIs("01000", {"N2"}));
    ASSERT_TRUE(highlightedAt(20, 20));
    auto hideAndShow = [&] {
        main->ThemePop_Shown(1);  // テーマの非表示
        vtest::procedureOver();
        EXPECT_TRUE(selectionIs("01000", {}));  // kept, with nothing on the map to show it
        main->ThemePop_Hidden(1);  // テーマの表示
        vtest::procedureOver();
    };
    hideAndShow();
    EXPECT_TRUE(selectionIs("01000", {"N2"}));
    EXPECT_TRUE(highlightedAt(20, 20));

    // The gradation box unticked: the layer comes back with its single symbol, and its highlight.
    main->Check1[0]->setChecked(false);
    main->ThemeChk_Toggle(0);
    vtest::procedureOver();
    EXPECT_TRUE(selectionIs("01000", {"N2"}));
    EXPECT_TRUE(highlightedAt(20, 20));

    editToolbarOn();
    clickEditButton(0);  // 追加: the theme onto its working copy
    ASSERT_EQ(theme().EditState, 1);
    hideAndShow();
    EXPECT_TRUE(highlightedAt(20, 20));
    clickEditButton(2);  // 削除
    EXPECT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));

    // The end of the edit puts the theme's own layer back: a selection made in the edit is highlighted
    // as long as it is flagged.
    selectPoint(30, 30);
    ASSERT_TRUE(highlightedAt(30, 30));
    endEdit();
    EXPECT_EQ(theme().SelFlags.contains(u'1'), highlightedAt(30, 30));
}

// The only theme, with a scale range about the scale shown: zoomed out past the range it leaves the
// map with its highlight, and no command acts on the selection the user cannot see; zoomed back in,
// the theme comes back with its highlight, and the delete takes the point highlighted.
TEST_F(PointEditTest, AThemeOutOfItsScaleRangeKeepsItsSelectionOffTheScreen) {
    largeMarkers();
    const double scale = vb::Val(w->SIKU->text());
    ASSERT_GT(scale, 0);
    theme().MinScale = scale * 1.2;
    theme().MaxScale = scale * 0.5;
    selectPoint(20, 20);
    ASSERT_TRUE(highlightedAt(20, 20));

    main->MapTool_Click(9);  // 縮小: past the range
    EXPECT_GT(vb::Val(w->SIKU->text()), scale * 1.2);
    EXPECT_EQ(w->Map1->Layers().Count(), 0);
    EXPECT_TRUE(selectionIs("01000", {}));
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);  // 削除
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(1);  // 移動
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(9);  // the copy
    dialogs().answerMsgBox(ui::vbOK);
    main->Mnu_Theme(2);  // the selection as a shapefile
    EXPECT_EQ(dialogs().messages(), QStringList(4, QStringLiteral("選択状態のフューチャーがありません")));
    EXPECT_EQ(theme().EditState, 0);
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(names(own, 5), (QStringList{"N1", "N2", "N3", "N4", "N5"}));

    main->MapTool_Click(8);  // 拡大: back in the range
    vtest::procedureOver();
    EXPECT_LT(vb::Val(w->SIKU->text()), scale);  // the readout follows
    EXPECT_GE(w->Map1->Layers().indexOf("駅"), 0);
    EXPECT_TRUE(selectionIs("01000", {"N2"}));
    EXPECT_TRUE(highlightedAt(20, 20));
    clickEditButton(2);  // 削除
    EXPECT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));
    // The map draws the theme from its working copy alone: the draws of the rewrite did not bring
    // the layer of its own file back beside it.
    QStringList drawn;
    for (const auto& l : w->Map1->Layers())
        if (l->Name() == QStringLiteral("駅")) drawn << l->File();
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(drawn[0].endsWith(QStringLiteral("SPTEMP/駅.shp"))) << drawn[0].toStdString();
}

// The move waits for its target with the point still highlighted: the start's rewrite puts the
// theme's layer back, and the highlight above it.
TEST_F(PointEditTest, TheMoveWaitsWithThePointHighlighted) {
    largeMarkers();
    selectPoint(30, 30);
    clickEditButton(1);  // 移動
    ASSERT_EQ(w->Text1.Text(), "XY");
    EXPECT_TRUE(selectionIs("00100", {"N3"}));
    EXPECT_TRUE(highlightedAt(30, 30));
    // Moved, the point is highlighted where it stands now, and nothing where it stood.
    clickOnMap(*w, pixelOf(*w, 35, 15));
    ASSERT_EQ(theme().EditState, 1);
    EXPECT_TRUE(highlightedAt(35, 15));
    EXPECT_FALSE(highlightedAt(30, 30));
}

// A move waiting for its target takes the point only while the map highlights it: the theme hidden, or
// zoomed out of its scale range, meanwhile, the press ends the wait with the user told and nothing
// written, and a hidden theme stays off the map.
TEST_F(PointEditTest, AWaitingMoveTakesOnlyAHighlightedPoint) {
    largeMarkers();
    const struct {
        const char* how;
        std::function<void()> hide, show;
    } cases[] = {
        {"テーマの非表示", [&] { main->ThemePop_Shown(1); }, [&] { main->ThemePop_Hidden(1); }},
        {"縮小", [&] { main->MapTool_Click(9); }, [&] { main->MapTool_Click(8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A scale range about the scale shown.
        const double scale = vb::Val(w->SIKU->text());
        theme().MinScale = scale * 1.2;
        theme().MaxScale = scale * 0.5;
        selectPoint(30, 30);
        clickEditButton(1);  // 移動
        ASSERT_EQ(w->Text1.Text(), "XY");
        c.hide();
        vtest::procedureOver();
        ASSERT_EQ(w->Map1->Layers().indexOf("駅"), -1);
        dialogs().answerMsgBox(ui::vbOK);
        const qsizetype told = dialogs().messages().size();
        clickOnMap(*w, pixelOf(*w, 35, 15));
        EXPECT_EQ(dialogs().messages().mid(told), QStringList{"選択状態のフューチャーがありません"});
        EXPECT_EQ(w->Text1.Text(), "");
        EXPECT_EQ(w->Map1->Layers().indexOf("駅"), -1);
        const QStringList points = shpwtest::featureGeometries(shpwtest::readsClean(theme().FilePath, 5));
        EXPECT_TRUE(points.contains("POINT (30 30)")) << points.join(u' ').toStdString();
        EXPECT_EQ(theme().SelFlags, "00100");
        c.show();
        vtest::procedureOver();
        ASSERT_GE(w->Map1->Layers().indexOf("駅"), 0);
    }
    EXPECT_TRUE(rowsOnTheirPoints(5));
}

// Once a command is over, the selection's files hold the flagged records of the theme's file as it is
// now, and no others: after a delete under edit (nothing is flagged then), after a move, and after the
// edit ended without saving.
TEST_F(PointEditTest, TheSelectionFilesHoldOnlyTheFlaggedRecords) {
    auto filesFollow = [&]() -> ::testing::AssertionResult {
        const QString shp = selection::SelLayerBase(tc.context().programFolder, theme()) + QStringLiteral(".shp");
        QStringList held, flagged;
        if (QFile::exists(shp)) held = shpwtest::featureGeometries(shpwtest::run("ogrinfo", {"-al", shp}).out);
        const QStringList all = shpwtest::featureGeometries(shpwtest::run("ogrinfo", {"-al", theme().FilePath}).out);
        for (qsizetype i = 0; i < theme().SelFlags.size() && i < all.size(); ++i)
            if (theme().SelFlags[i] == u'1') flagged << all[i];
        if (held == flagged) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the selection's files hold " << held.join(u' ').toStdString()
                                             << ", the flags name " << flagged.join(u' ').toStdString();
    };
    editToolbarOn();
    clickEditButton(0);  // 追加: the theme onto its working copy
    ASSERT_EQ(theme().EditState, 1);
    selectPoint(20, 20);
    clickEditButton(2);  // 削除
    ASSERT_EQ(names(theme().FilePath, 4), (QStringList{"N1", "N3", "N4", "N5"}));
    EXPECT_TRUE(filesFollow());

    selectPoint(30, 30);
    clickEditButton(1);  // 移動
    clickOnMap(*w, pixelOf(*w, 35, 15));
    ASSERT_FALSE(shpwtest::featureGeometries(shpwtest::readsClean(theme().FilePath, 4)).contains("POINT (30 30)"));
    EXPECT_TRUE(filesFollow());

    dialogs().answerMsgBox(ui::vbNo);
    main->MnuTheme1[0]->trigger();  // 編集終了 → いいえ
    vtest::procedureOver();
    ASSERT_EQ(theme().EditState, 0);
    EXPECT_TRUE(filesFollow());
}

// The selection's files are one set, the table's among them: once a command has left nothing flagged
// (a delete under edit, a move and the edit ended without saving), no file of the set is left,
// none holding the row of a record the flags no longer name.
TEST_F(PointEditTest, TheSelectionsFilesGoAsOneSet) {
    auto setFiles = [&] {
        QStringList names;
        for (const QString& name : QDir(tc.path()).entryList(QDir::Files))
            if (name.startsWith(theme().SelLayer + u'.', Qt::CaseInsensitive) && !name.endsWith(".gen", Qt::CaseInsensitive))
                names << name;
        return names;
    };
    const struct {
        const char* how;
        double x, y;
        std::function<void()> command;
    } cases[] = {
        {"削除", 20, 20, [&] { clickEditButton(2); }},
        {"移動, 編集終了 → いいえ", 30, 30,
         [&] {
             clickEditButton(1);
             clickOnMap(*w, pixelOf(*w, 35, 15));
             dialogs().answerMsgBox(ui::vbNo);
             main->MnuTheme1[0]->trigger();
         }},
    };
    // The theme's table names its code page, as GDAL's tables of UTF-8 text do.
    QFile cpg(core::File_Base(own) + QStringLiteral(".cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::WriteOnly) && cpg.write("UTF-8") == 5);
    cpg.close();
    editToolbarOn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        selectPoint(c.x, c.y);
        vtest::procedureOver();
        // The table and its code page stand beside the selected record.
        const QStringList selected = setFiles();
        ASSERT_TRUE(selected.contains(theme().SelLayer + ".dbf", Qt::CaseInsensitive)) << selected.join(u' ').toStdString();
        ASSERT_TRUE(selected.contains(theme().SelLayer + ".cpg", Qt::CaseInsensitive)) << selected.join(u' ').toStdString();
        c.command();
        vtest::procedureOver();
        ASSERT_FALSE(theme().SelFlags.contains(u'1'));
        EXPECT_EQ(setFiles(), QStringList{});
    }
    EXPECT_EQ(theme().EditState, 0);
}

// A selection of more features than the selection list holds is refused before anything changes,
// whichever way it is made, and the user is told how many can be selected; the delete then finds
// nothing selected.
TEST_F(PointEditTest, ASelectionLargerThanTheListsIsRefusedAndTold) {
    const int n = static_cast<int>(m1().SelList.size()) + 1;
    QStringList points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) points << QStringLiteral("POINT (%1 %2)").arg(1 + (i % 500) * 0.1).arg(1 + (i / 500) * 0.2);
    showTheme(1, 1, "many", shapefile("many", points), 0);
    pickNode("many");
    const QString told = QStringLiteral("選択するフューチャーが多すぎます。一度に選択できるのは %1 個までです。").arg(n - 1);
    auto refused = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_FALSE(dialogs().messages().isEmpty());
        EXPECT_EQ(dialogs().messages().last(), told);
        EXPECT_EQ(m1().ThemeTable(1, 1).SelFlags, "");
        EXPECT_EQ(m1().SelCount, 0);
        EXPECT_EQ(m1().JyoCount, 0);
        EXPECT_EQ(w->Map1->Layers().indexOf(m1().ThemeTable(1, 1).SelLayer), -1);
    };
    dialogs().answerMsgBox(ui::vbOK);
    w->Text1.setText(QStringLiteral("ALLSEL"));
    w->Text1.setText(QString());
    refused("全選択");

    for (int i = 0; i < 2 && m1().MapToolMode(1) != 140; ++i) main->MapTool_Click(0);
    dialogs().answerMsgBox(ui::vbOK);
    dragOnMap(*w, pixelOf(*w, 0.5, 59), pixelOf(*w, 59, 0.5));
    QApplication::processEvents();
    refused("rectangle");

    main->Mnu_Theme(4);  // テーマ → 条件検索
    SUBF7* d = main->CondSearch;
    ASSERT_NE(d, nullptr);
    dialogs().answerMsgBox(ui::vbOK);
    d->Text1->setText(QStringLiteral("NAME <> X"));
    d->Command3[0]->click();
    refused("search");
    d->close();

    editToolbarOn();
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(2);  // 削除
    EXPECT_EQ(dialogs().messages().last(), QStringLiteral("選択状態のフューチャーがありません"));
    EXPECT_EQ(m1().ThemeTable(1, 1).EditState, 0);

    // 追加 on the theme: its load alone is refused, without a word on a selection.
    const qsizetype told_before = dialogs().messages().size();
    dialogs().answerMsgBox(ui::vbOK);
    clickEditButton(0);
    EXPECT_EQ(dialogs().messages().mid(told_before), QStringList{"テーマの図形を全て読み込めませんでした、編集は出来ません"});
    EXPECT_EQ(m1().ThemeTable(1, 1).EditState, 0);
}

std::string genBlockedName(const ::testing::TestParamInfo<GenBlocked>& info) {
    static const char* const names[] = {"DeleteToStart", "DeleteInEdit", "PointInput"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Commands, GenFolderTest,
                         ::testing::Values(GenBlocked::DeleteToStart, GenBlocked::DeleteInEdit, GenBlocked::PointInput),
                         genBlockedName);

}  // namespace
