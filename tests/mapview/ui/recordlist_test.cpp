// The record-list redraw of a map window: the current theme's selection layer taken off, the data
// control bound to the theme's table while the builder of the theme's kind runs, JyoMode reset, and
// the failure handling of both forms.
#include <QFile>
#include <QFileInfo>

#include "mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "support/app.h"

using gis::Rectangle;
using mapviewtest::MapViewTest;
using mapviewtest::SameRect;

namespace {

class RecordListTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
        w = &addView();
        blocks = shapefile("blocks", {"POLYGON((0 0,0 10,10 10,10 0,0 0))", "POLYGON((20 0,20 10,30 10,30 0,20 0))"});
        roads = shapefile("roads", {"LINESTRING(0 0,30 10)"});
        wells = shapefile("wells", {"POINT(5 5)"});
    }
    // The theme's own shapefile put on the map again as its selection layer.
    void addSelectionLayer(const ThemeRecord& t) {
        auto sel = std::make_shared<gis::MapLayer>();
        sel->setFile(t.FilePath);
        sel->setName(t.SelLayer);
        w->Map1->Layers().Add(sel);
    }

    MAPF* w = nullptr;
    QString blocks, roads, wells;
};

TEST_F(RecordListTest, EachModeAndKind) {
    struct Case {
        int16_t jyoMode;
        int16_t kind;
        const char* flags;  // the theme's SelFlags after the rebuild; nullptr: no builder runs
    } cases[] = {
        {1, 2, "10"}, {1, 1, "1"}, {1, 0, "1"}, {1, 3, nullptr},
        {2, 2, "11"}, {2, 1, "1"}, {2, 0, "1"},
    };
    const QString files[] = {wells, roads, blocks};
    for (const Case& c : cases) {
        // The theme is named as its file, whose table the data control opens by that name. It is a
        // theme of its own: the selection of the case before, on another file, is not its own.
        const QString file = files[std::min<int>(c.kind, 2)];
        m1().ThemeTable(0, 1).SelFlags.clear();
        ThemeRecord& t = showTheme(1, 0, QFileInfo(file).completeBaseName(), file, c.kind);
        addSelectionLayer(t);
        const Rectangle zoomed(2, 2, 8, 8);
        w->Map1->setExtent(zoomed);
        const Rectangle shown = w->Map1->Extent();
        m1().JyoList.ReDim(0, 0);
        m1().JyoList(0) = 1;
        m1().JyoCount = 1;
        for (bool older : {false, true}) {
            if (older && c.jyoMode == 1) break;
            t.SelFlags.clear();
            m1().JyoMode = c.jyoMode;
            w->Text1.setText(QStringLiteral("keep"));
            if (older) w->Map1_AfterLayerDraw99(0, 0);
            else w->AfterMapDraw();
            EXPECT_EQ(m1().JyoMode, 0) << m1().LastErrorText.toStdString();
            EXPECT_GE(w->Map1->Layers().indexOf(t.ThemeName), 0);
            EXPECT_EQ(w->Text1.Text(), older ? "keep" : "");
            // The table is let go again: no file stays open.
            EXPECT_EQ(w->Data1.Recordset(), nullptr);
            if (c.jyoMode == 2) {
                EXPECT_TRUE(SameRect(w->Map1->Extent(), shown));
            }
            if (c.flags) {
                // The builder of the theme's kind took the listed records (every record with mode 2)
                // and drew them as the selection layer again.
                EXPECT_EQ(t.SelFlags, QString::fromLatin1(c.flags)) << c.jyoMode << " " << c.kind;
                EXPECT_GE(w->Map1->Layers().indexOf(t.SelLayer), 0) << c.jyoMode << " " << c.kind;
            } else {
                EXPECT_EQ(t.SelFlags, "");
                EXPECT_EQ(w->Map1->Layers().indexOf(t.SelLayer), -1);
            }
        }
        w->Map1->Layers().Clear();
    }
}

TEST_F(RecordListTest, OtherModesDoNothing) {
    ThemeRecord& t = showTheme(1, 0, "blocks", blocks);
    addSelectionLayer(t);
    for (int16_t mode : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
        m1().JyoMode = mode;
        w->AfterMapDraw();
        w->Map1_AfterLayerDraw99(0, 0);
        EXPECT_EQ(m1().JyoMode, mode);
        EXPECT_GE(w->Map1->Layers().indexOf(t.SelLayer), 0);
    }
}

TEST_F(RecordListTest, AFailureEndsQuietlyAndKeepsTheMode) {
    ThemeRecord& t = showTheme(1, 0, "blocks", blocks);
    // The table is gone: binding the data control fails after the selection layer went.
    addSelectionLayer(t);
    QFile::remove(blocks.left(blocks.size() - 4) + ".dbf");
    main->setStatusPanel(4, QStringLiteral("busy"));
    w->setMousePointer(gis::PointerHourglass);
    m1().JyoMode = 1;
    w->Map1_AfterLayerDraw99(0, 0);
    EXPECT_EQ(m1().JyoMode, 1);
    EXPECT_EQ(main->statusPanel(4), "");
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
    EXPECT_EQ(w->Map1->Layers().indexOf(t.SelLayer), -1);
    w->Text1.setText(QStringLiteral("keep"));
    w->AfterMapDraw();
    EXPECT_EQ(m1().JyoMode, 1);
    EXPECT_EQ(w->Text1.Text(), "");
    // No current theme: nothing to rebuild, nothing changes.
    m1().CurTheme(1) = 0;
    m1().JyoMode = 2;
    w->AfterMapDraw();
    EXPECT_EQ(m1().JyoMode, 2);
    // With the pan tool chosen the failure's arrow lasts until the procedure is over; then the map
    // shows the tool's hand.
    m1().MapToolMode(1) = 3;
    w->Map1_AfterLayerDraw99(0, 0);
    EXPECT_EQ(w->MousePointer(), gis::PointerArrow);
    vtest::procedureOver();
    EXPECT_EQ(w->MousePointer(), gis::PointerCustom);
    EXPECT_TRUE(w->Map1->MouseIcon().endsWith("cur/HANDS.cur"));
}

TEST_F(RecordListTest, AWindowRebuildsItsOwnViewsTheme) {
    ThemeRecord& t1 = showTheme(1, 0, "blocks", blocks);
    addSelectionLayer(t1);
    MAPF& w2 = addView();
    ThemeRecord& t2 = showTheme(2, 0, "roads", roads, 1);
    ASSERT_EQ(main->ActiveView(), 2);
    m1().JyoMode = 1;
    m1().JyoList.ReDim(0, 0);
    m1().JyoList(0) = 2;
    m1().JyoCount = 1;
    w->AfterMapDraw();
    EXPECT_EQ(t1.SelFlags, "01");
    EXPECT_EQ(t2.SelFlags, "");
    EXPECT_GE(w2.Map1->Layers().indexOf(t2.ThemeName), 0);
    EXPECT_EQ(w2.Map1->Layers().indexOf(t2.SelLayer), -1);
}

}  // namespace
