// The owner of a view's theme layers on its own: how it builds and restyles a theme's layer (the
// symbol, the classes and the labels of the record), where it puts it (under the nearest theme above
// on the map, the highlights along), and the map ordered after the list.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "core/velmm1.h"
#include "mapview/themelayer.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/error.h"
#include "support/context.h"

namespace {

constexpr int16_t V = 1;

class ThemeLayersTest : public ::testing::Test {
protected:
    ThemeLayersTest() {
        m1().ViewCount = 1;
        m1().ThemeCount(V) = 0;
    }
    VELMM1& m1() { return tc.m1(); }
    // A polygon theme on a copy of the polygon template, in slot `slot`, shown.
    ThemeRecord& theme(int slot, const QString& name) {
        const QString shp = tc.root() + u'/' + name + QStringLiteral(".shp");
        for (const char* ext : {".shp", ".shx", ".dbf"})
            QFile::copy(tc.file(QStringLiteral("TEMPPOL") + QLatin1String(ext)), tc.root() + u'/' + name + QLatin1String(ext));
        ThemeRecord& t = m1().ThemeTable(slot, V);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = shp;
        t.ShapeKind = 2;
        t.SymColor = 0x00FF00;
        t.SymSize = 1;
        t.OutColor = 0x0000FF;
        t.Shown = 1;
        t.SelLayer = QStringLiteral("TMPS%1").arg(slot + 1);
        m1().ThemeCount(V) = std::max<int16_t>(m1().ThemeCount(V), static_cast<int16_t>(slot + 1));
        return t;
    }
    // Another layer (a sketch, a selection layer) on top.
    gis::LayerPtr other(const QString& name) {
        auto l = std::make_shared<gis::MapLayer>();
        l->setName(name);
        layers.Add(l);
        return l;
    }
    QStringList names() const {
        QStringList out;
        for (const auto& l : layers) out << l->Name();
        return out;
    }
    mapview::ThemeLayers owner() { return mapview::ThemeLayers(tc.context(), V, layers); }
    gis::MapLayer& vector(const QString& name) { return dynamic_cast<gis::MapLayer&>(*owner().layerOf(name)); }

    vtest::TestContext tc;
    gis::Layers layers;
};

// One rule, whoever builds or restyles the layer: the theme's own symbol, in the edit colour while
// the layer shows the theme's working copy (under shape edit, or the copy the start of an edit wrote
// before the theme went onto it), with the theme's own size and style.
TEST_F(ThemeLayersTest, TheSymbolIsTheRecordsInTheEditColourOnTheWorkingCopy) {
    ThemeRecord& t = theme(0, "parcels");
    t.SymStyle = 2;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        QFile::copy(tc.file(QStringLiteral("TEMPPOL") + QLatin1String(ext)), tc.file(QStringLiteral("SPTEMP/parcels") + QLatin1String(ext)));
    m1().GlobalColors(EditColorIndex) = 0x0000FF;
    const QString own = t.FilePath, work = tc.file("SPTEMP/parcels.shp");
    struct Case {
        const char* what;
        int16_t editState;
        QString file;  // the file the writer gives
        QString shown;
        gis::ColorRef color;
    } cases[] = {
        {"under edit", 1, {}, work, 0x0000FF},
        {"under edit, the working copy given", 1, work, work, 0x0000FF},
        {"the working copy the start of an edit wrote", 0, work, work, 0x0000FF},
        {"out of edit", 0, {}, own, 0x00FF00},
        {"another file given", 0, tc.file("TEMPPOL.shp"), tc.file("TEMPPOL.shp"), 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.EditState = c.editState;
        auto layer = std::dynamic_pointer_cast<gis::MapLayer>(owner().put(0, c.file));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->Name(), "parcels");
        EXPECT_EQ(layer->File(), c.shown);
        // Built, and restyled in place after the record changed back and forth.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(layer->Symbol().Color(), c.color) << pass;
            EXPECT_EQ(layer->Symbol().Size(), 1) << pass;
            EXPECT_EQ(layer->Symbol().Style(), 2) << pass;
            EXPECT_TRUE(layer->Symbol().Outline()) << pass;
            EXPECT_EQ(layer->Symbol().OutlineColor(), 0x0000FFu) << pass;
            layer->Symbol().setColor(0x123456);
            layer->Symbol().setStyle(0);
            ASSERT_TRUE(owner().restyle(0));
        }
    }
    // Built without the program's files, nothing is built or restyled.
    for (const auto& act : std::initializer_list<std::function<void()>>{
             [&] { mapview::ThemeLayers(m1(), V, layers).build(0); },
             [&] { mapview::ThemeLayers(m1(), V, layers).restyle(0); }}) {
        try {
            act();
            ADD_FAILURE() << "built without the program's files";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::ObjectRequired);
        }
    }
}

// The classes when the gradation is on and known, the labels when a label field is set: a restyle
// takes each as the record says, and leaves the other.
TEST_F(ThemeLayersTest, ClassesAndLabelsFollowTheRecordApart) {
    ThemeRecord& t = theme(0, "parcels");
    t.LabelField = "NAME";
    t.LabelSize = 0;
    t.LabelBold = 1;
    t.LabelColor = 0xFF0000;
    t.GradOn = 1;
    t.GradClassesKnown = true;
    t.GradField = "VAL";
    t.GradCount = 2;
    owner().put(0);
    gis::MapLayer& layer = vector("parcels");
    ASSERT_TRUE(layer.Renderer());
    EXPECT_EQ(layer.Renderer()->BreakCount(), 2);
    ASSERT_TRUE(layer.Labels());
    EXPECT_EQ(layer.Labels()->Field(), "NAME");
    EXPECT_EQ(layer.Labels()->Symbol(0).Font().pointSize(), 8);
    EXPECT_TRUE(layer.Labels()->Symbol(0).Font().bold());
    EXPECT_EQ(layer.Labels()->Symbol(0).Color(), 0xFF0000u);

    t.LabelField.clear();
    EXPECT_TRUE(owner().restyle(0));
    EXPECT_FALSE(layer.Labels());
    EXPECT_TRUE(layer.Renderer());
    t.LabelField = "NAME";
    t.GradOn = 0;
    EXPECT_TRUE(owner().restyle(0));
    EXPECT_FALSE(layer.Renderer());
    EXPECT_TRUE(layer.Labels());
    // A theme off the map changes nothing.
    theme(1, "roads").Shown = 0;
    EXPECT_FALSE(owner().restyle(1));
}

// A theme's layer goes directly under the nearest theme above that is shown and on the map, with
// that theme's highlight above both; on top when none is. A layer of the theme already there is
// replaced. Layers that are no theme's stay where they are.
TEST_F(ThemeLayersTest, PutGoesUnderTheNearestThemeAboveOnTheMap) {
    theme(0, "a");
    theme(1, "b").Shown = 0;  // hidden: takes no place
    theme(2, "c");
    theme(3, "d");
    owner().put(3);
    other("sketch");
    EXPECT_EQ(names(), QStringList({"sketch", "d"}));
    owner().put(2);  // nothing above on the map: on top
    EXPECT_EQ(names(), QStringList({"c", "sketch", "d"}));
    owner().put(0);
    const gis::LayerPtr highlight = other("TMPS1");
    highlight->setRidesOn(*owner().layerOf("a"));
    EXPECT_EQ(names(), QStringList({"TMPS1", "a", "c", "sketch", "d"}));
    // c built again: under a and a's highlight.
    const gis::LayerPtr old = owner().layerOf("C");
    owner().put(2);
    EXPECT_EQ(names(), QStringList({"TMPS1", "a", "c", "sketch", "d"}));
    EXPECT_NE(owner().layerOf("c"), old);
    EXPECT_EQ(owner().remove("c", Qt::CaseSensitive), 1);
    EXPECT_EQ(owner().layerOf("c"), nullptr);
}

// The map ordered after the list: the shown themes' layers at the top in list order, each with its
// highlight directly above it, every other layer below them.
TEST_F(ThemeLayersTest, OrderFollowsTheListWithTheHighlights) {
    for (int s = 0; s < 4; ++s) theme(s, QString(QChar(u'a' + s)));
    for (int s : {3, 1, 0}) owner().put(s);
    other("sketch");
    const gis::LayerPtr highlight = other("TMPS4");
    highlight->setRidesOn(*owner().layerOf("d"));
    EXPECT_EQ(names(), QStringList({"TMPS4", "sketch", "a", "b", "d"}));
    // d moved to the top of the list, c hidden though a layer of it lies on the map.
    std::swap(m1().ThemeTable(0, V), m1().ThemeTable(3, V));
    m1().ThemeTable(1, V).Shown = 1;
    m1().ThemeTable(2, V).Shown = 0;
    other("c");
    owner().order();
    EXPECT_EQ(names(), QStringList({"TMPS4", "d", "b", "a", "c", "sketch"}));
    EXPECT_TRUE(owner().rename("D", "d2"));
    EXPECT_NE(owner().layerOf("D2"), nullptr);
    EXPECT_FALSE(owner().rename("d", "x"));
}

}  // namespace
