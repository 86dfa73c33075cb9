// The feature edits on a real map window with the synthetic mouse, on the Natural Earth countries:
// a vertex shared by two countries dragged, a country deleted, one copied and pasted, a vertex
// added on a segment and one deleted. After each step GDAL's ogrinfo reads the working copy, and
// the features must be exactly those of the theme before, with those changes and no other.
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <map>
#include <set>

#include "editing/clipboard.h"
#include "editing/workcopy.h"
#include "mapview/ui/mapview_fixture.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"
#include "selection/sellayer.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"
#include "support/scenario.h"

using namespace mapviewtest;

namespace {

using Pt = std::pair<double, double>;
using Ring = std::vector<Pt>;

// One feature as GDAL lists it, or as the test expects it.
struct Feat {
    std::vector<Ring> rings;
    QStringList attrs;  // "NAME (String) = Japan"; empty for a pasted feature (its row is blank)
    int origin = 0;     // the record number in the theme before any edit; 0 for a pasted feature
};

std::vector<Ring> ringsOf(const QString& wkt) {
    std::vector<Ring> out;
    static const QRegularExpression inner(QStringLiteral("\\(([^()]*)\\)"));
    for (auto it = inner.globalMatch(wkt); it.hasNext();) {
        Ring r;
        for (const QString& pair : it.next().captured(1).split(u',')) {
            const QStringList xy = pair.trimmed().split(u' ', Qt::SkipEmptyParts);
            if (xy.size() >= 2) r.emplace_back(xy[0].toDouble(), xy[1].toDouble());
        }
        out.push_back(r);
    }
    return out;
}

// The features of ogrinfo -al, in file order.
std::vector<Feat> ogrFeatures(const QString& shp) {
    const shpwtest::Run r = shpwtest::run("ogrinfo", {"-al", shp});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    std::vector<Feat> out;
    for (const QString& line : r.out.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(QStringLiteral("OGRFeature("))) {
            out.emplace_back();
        } else if (!out.empty() && (t.startsWith(QStringLiteral("POLYGON")) || t.startsWith(QStringLiteral("MULTIPOLYGON")))) {
            out.back().rings = ringsOf(t);
        } else if (!out.empty() && t.contains(QStringLiteral(" = "))) {
            out.back().attrs << t;
        }
    }
    return out;
}

std::vector<Ring> sorted(std::vector<Ring> rings) {
    std::sort(rings.begin(), rings.end());
    return rings;
}

double round15(double v) { return QByteArray::number(v, 'g', 15).toDouble(); }

::testing::AssertionResult SameRings(const std::vector<Ring>& gotRings, const std::vector<Ring>& wantRings) {
    const auto got = sorted(gotRings), want = sorted(wantRings);
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " rings, not " << want.size();
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].size() != want[i].size())
            return ::testing::AssertionFailure() << "ring " << i << " has " << got[i].size() << " vertices, not "
                                                 << want[i].size();
        for (size_t k = 0; k < got[i].size(); ++k)
            if (std::abs(got[i][k].first - want[i][k].first) > 1e-9 || std::abs(got[i][k].second - want[i][k].second) > 1e-9)
                return ::testing::AssertionFailure() << "ring " << i << " vertex " << k << " is (" << got[i][k].first << ", "
                                                     << got[i][k].second << "), not (" << want[i][k].first << ", "
                                                     << want[i][k].second << ")";
    }
    return ::testing::AssertionSuccess();
}

// Entries 0 .. n - 1 of two coordinate arrays, X and Y in turn.
std::vector<double> xyOf(const VbArray<double>& x, const VbArray<double>& y, int32_t n) {
    std::vector<double> out;
    for (int32_t i = 0; i < n; ++i) out.insert(out.end(), {x(i), y(i)});
    return out;
}

// Two square lots; the second, 20 .. 30 along X, is the one the clipboard tests copy.
const QStringList Lots = {"POLYGON((0 0,0 10,10 10,10 0,0 0))", "POLYGON((20 0,20 10,30 10,30 0,20 0))"};
const std::vector<double> SecondLot{20, 0, 20, 10, 30, 10, 30, 0, 20, 0};

// After a copy of the second lot selected by selectRecord: the lot and the selection's record
// numbers in the clipboard, its first vertex the reference point, the buffer and the selection as
// they were.
void expectSecondLotCopied(const VELMM1& m) {
    EXPECT_EQ(m.ClipCount, 5);
    EXPECT_EQ(xyOf(m.ClipX, m.ClipY, 5), SecondLot);
    EXPECT_EQ(m.ClipRecCount, 1);
    EXPECT_EQ(m.ClipRecs(0), 2);
    EXPECT_EQ(m.ClipRecs(1), 77);
    EXPECT_EQ(m.ClipBaseX, 20);
    EXPECT_EQ(m.ClipBaseY, 0);
    EXPECT_EQ(m.VertexCount, 5);
    EXPECT_EQ(xyOf(m.VertexX, m.VertexY, 5), SecondLot);
    EXPECT_EQ(m.SelCount, 1);
}

class EditOpsMapTest : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "GDAL's ogrinfo and ogr2ogr are not installed";
        QDir().mkpath(tc.file("icon3"));
        for (const char* name : {"MusePoint2.ico", "MusePoint3.ico"})
            QFile::copy(QStringLiteral(VELMS_SOURCE_DIR "/assets/icon3/") + QLatin1String(name),
                        tc.file(QStringLiteral("icon3/") + QLatin1String(name)));
        w = &addView();
    }

    // The countries as a theme of view 1 under shape edit, started by copying its files into the
    // working copy: FilePath on the copy, OrgPath on the theme's own file.
    ThemeRecord& editCountries() {
        own = data_.path() + QStringLiteral("/countries.shp");
        for (const char* ext : {"shp", "shx", "dbf"}) {
            const QString from = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.") + QLatin1String(ext);
            EXPECT_TRUE(QFile::copy(from, data_.path() + QStringLiteral("/countries.") + QLatin1String(ext)));
        }
        ThemeRecord& t = showTheme(1, 0, "countries", own);
        w->HEN_START();
        EXPECT_EQ(t.FilePath, work());
        EXPECT_EQ(t.OrgPath, own);
        EXPECT_EQ(t.EditState, 1);
        w->Map1->Refresh();
        // The expected features: GDAL's attribute lines, the geometry read exactly.
        const auto listed = ogrFeatures(own);
        const auto data = gis::LayerData::open(own, data_.path() + "/countries.shx", data_.path() + "/countries.dbf");
        for (int i = 0; i < data->count(); ++i) {
            Feat f;
            f.attrs = listed[size_t(i)].attrs;
            f.origin = i + 1;
            for (int j = 0; j < data->partCount(i); ++j) {
                int n = 0;
                const gis::Point* p = data->partPoints(i, j, n);
                Ring r;
                for (int k = 0; k < n; ++k) r.emplace_back(p[k].X(), p[k].Y());
                f.rings.push_back(r);
            }
            model.push_back(f);
        }
        return t;
    }
    QString work() { return tc.file("SPTEMP/countries.shp"); }

    // Record `record` of a theme of view 1 selected into the vertex buffer as the selection leaves
    // it, SelList holding an entry from an earlier selection after it.
    void selectRecord(ThemeRecord& theme, int32_t record, const QString& flags) {
        m1().SelList(0) = record;
        m1().SelList(1) = 77;
        m1().SelCount = 1;
        theme.SelFlags = flags;
        ASSERT_TRUE(selection::Sel_Buf(m1(), 1, ctx().programFolder, ctx().io));
    }

    // The working copy as GDAL reads it is the model, feature by feature. The rewrite carries the
    // coordinates through generate text, which holds 15 significant digits: from the first rewrite
    // on, the model's coordinates are those digits too (a shared vertex stays shared, being rounded
    // alike in every feature).
    void expectModel(const char* step, bool rewritten = true) {
        SCOPED_TRACE(step);
        if (rewritten)
            for (Feat& f : model)
                for (Ring& r : f.rings)
                    for (Pt& p : r) p = {round15(p.first), round15(p.second)};
        shpwtest::readsClean(work(), int(model.size()));
        const auto got = ogrFeatures(work());
        ASSERT_EQ(got.size(), model.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (model[i].origin == 0) {
                for (const QString& a : got[i].attrs) EXPECT_FALSE(a.contains(QStringLiteral("NAME ("))
                                                                   && !a.endsWith(QStringLiteral("(null)")) && !a.endsWith(QStringLiteral("= ")))
                                                          << "pasted feature " << i << ": " << a.toStdString();
            } else {
                EXPECT_EQ(got[i].attrs, model[i].attrs) << "feature " << i;
            }
            EXPECT_TRUE(SameRings(got[i].rings, model[i].rings)) << "feature " << i << " (record " << model[i].origin << ")";
        }
    }

    // The record number now of the feature that was record `origin`.
    int32_t numberOf(int origin) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].origin == origin) return int32_t(i + 1);
        ADD_FAILURE() << "record " << origin << " is gone";
        return 0;
    }
    void select(int origin) {
        const int32_t r = numberOf(origin);
        m1().SelList(0) = r;
        m1().SelCount = 1;
        m1().SelFirst = r;
        QString flags(qsizetype(model.size()), u'0');
        flags[r - 1] = u'1';
        m1().ThemeTable(0, 1).SelFlags = flags;
        // The selection leaves its features in the vertex buffer.
        selection::Sel_Buf(m1(), 1, ctx().programFolder, ctx().io);
    }
    // The map zoomed close around (x, y), and the pixel of that point.
    QPoint zoomTo(double x, double y, double half = 0.2) {
        w->Map1->setExtent(gis::Rectangle(x - half, y - half, x + half, y + half));
        w->Map1->Refresh();
        QApplication::processEvents();
        return pixelOf(*w, x, y);
    }

    MAPF* w = nullptr;
    QString own;
    std::vector<Feat> model;
};

// A vertex that exactly two countries hold, one of them in its first ring not as the ring's start.
struct Shared {
    int a = 0, b = 0;
    Pt at;
};
Shared sharedVertex(const std::vector<Feat>& model) {
    std::map<Pt, std::set<int>> holders;
    for (const Feat& f : model)
        for (const Ring& r : f.rings)
            for (const Pt& p : r) holders[p].insert(f.origin);
    for (const Feat& f : model) {
        const Ring& r = f.rings.front();
        for (size_t k = 1; k + 1 < r.size(); ++k) {
            const auto& h = holders[r[k]];
            if (h.size() == 2) return {*h.begin(), *h.rbegin(), r[k]};
        }
    }
    return {};
}

void moveAll(std::vector<Feat>& model, Pt at, Pt to) {
    for (Feat& f : model)
        for (Ring& r : f.rings)
            for (Pt& p : r)
                if (p == at) p = to;
}

TEST_F(EditOpsMapTest, EditsOfTheCountriesChangeExactlyWhatWasEdited) {
    ThemeRecord& theme = editCountries();
    main->DISTN->setText(QStringLiteral("0.01"));
    expectModel("the working copy as the edit starts", false);

    // ---- drag a vertex that two countries share
    const Shared s = sharedVertex(model);
    ASSERT_NE(s.a, 0);
    select(s.a);
    main->ZUKEI_PNT(0);
    ASSERT_EQ(layerNames(1).front(), "PPTEMP");
    w->Text1.setText(QStringLiteral("POMOV"));
    const QPoint from = zoomTo(s.at.first, s.at.second);
    const QPoint to = from + QPoint(40, -25);
    moveOnMap(*w, from);
    ASSERT_NE(m1().HoverNo, 0);
    dragOnMap(*w, from, to);
    EXPECT_EQ(m1().ClickX, s.at.first);
    EXPECT_EQ(m1().ClickY, s.at.second);
    const gis::Point target = at(*w, to);
    EXPECT_EQ(m1().SegX(1), target.X());
    moveAll(model, s.at, {target.X(), target.Y()});
    expectModel("a shared vertex dragged");
    EXPECT_EQ(w->DragFlag, 0);
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(w->Tag, w->Caption());  // the view name stays
    EXPECT_FALSE(layerNames(1).contains("PPTEMP"));
    EXPECT_FALSE(layerNames(1).contains("DRAWLIN"));
    EXPECT_EQ(theme.FilePath, work());
    EXPECT_EQ(theme.OrgPath, own);

    // ---- delete a country, as the delete button does
    const int gone = s.a == 5 || s.b == 5 ? 6 : 5;
    select(gone);
    main->CopySub2();
    main->DELTBL_CNV();
    EXPECT_TRUE(main->ZUKEI_DEL());
    model.erase(model.begin() + (numberOf(gone) - 1));
    expectModel("a country deleted");
    EXPECT_EQ(m1().DelCount, 0);
    EXPECT_EQ(m1().DelList(0), 0);
    EXPECT_EQ(theme.SelFlags, "");

    // ---- copy a small country and paste it where the map is clicked
    int small = 0;
    for (const Feat& f : model)
        if (f.origin != s.a && f.origin != s.b && f.rings.size() == 1 &&
            (small == 0 || f.rings[0].size() < model[size_t(numberOf(small) - 1)].rings[0].size()))
            small = f.origin;
    select(small);
    main->CopySub2();
    EXPECT_EQ(m1().ClipRecCount, 1);
    w->Map1->setExtent(gis::Rectangle(-60, -40, 60, 40));
    w->Map1->Refresh();
    m1().MapEditMode(1) = 14;
    const QPoint drop(300, 200);
    clickOnMap(*w, drop);
    const gis::Point d = at(*w, drop);
    Feat pasted;
    const Ring& src = model[size_t(numberOf(small) - 1)].rings[0];
    Ring moved;
    for (const Pt& p : src) moved.emplace_back(p.first + d.X() - src[0].first, p.second + d.Y() - src[0].second);
    pasted.rings.push_back(moved);
    model.push_back(pasted);
    expectModel("a country pasted");
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().PasteCount, 0);
    EXPECT_EQ(m1().PasteRecCount, 0);

    // ---- add a vertex on a slanted segment of a large country
    int big = 0;
    for (const Feat& f : model)
        if (f.origin != 0 && (big == 0 || f.rings[0].size() > model[size_t(numberOf(big) - 1)].rings[0].size())) big = f.origin;
    const Ring& bigRing = model[size_t(numberOf(big) - 1)].rings[0];
    // Its longest slanted segment, so that the hover finds no other one near its middle.
    size_t seg = 0;
    double longest = 0;
    for (size_t k = 0; k + 1 < bigRing.size(); ++k) {
        const double dx = bigRing[k + 1].first - bigRing[k].first, dy = bigRing[k + 1].second - bigRing[k].second;
        if (dx != 0 && dy != 0 && std::hypot(dx, dy) > longest) {
            longest = std::hypot(dx, dy);
            seg = k;
        }
    }
    const Pt s0 = bigRing[seg], s1 = bigRing[seg + 1];
    select(big);
    main->ZUKEI_PNT(1);
    ASSERT_TRUE(layerNames(1).contains("LTEMP"));
    m1().MapEditMode(1) = 15;
    const double mx = (s0.first + s1.first) / 2, my = (s0.second + s1.second) / 2;
    // Zoomed close: a pixel then spans far less than the search distance, whatever the map's size.
    const QPoint mid = zoomTo(mx, my);
    moveOnMap(*w, mid);
    ASSERT_NE(m1().HoverNo, 0);
    EXPECT_EQ(m1().SegX(0), s0.first);
    EXPECT_EQ(m1().SegY(1), s1.second);
    clickOnMap(*w, mid);
    const Pt added{m1().IsectX, m1().IsectY};
    for (Feat& f : model)
        for (Ring& r : f.rings)
            for (size_t k = 1; k < r.size(); ++k)
                if ((r[k - 1] == s0 && r[k] == s1) || (r[k - 1] == s1 && r[k] == s0)) r.insert(r.begin() + long(k++), added);
    expectModel("a vertex added");
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(m1().SelCount, 0);  // the press dropped the selection, and the lists follow it

    // ---- delete a vertex of the same country
    select(big);
    main->ZUKEI_PNT(0);
    m1().MapEditMode(1) = 17;
    const Pt victim = model[size_t(numberOf(big) - 1)].rings[0][3];
    const QPoint vp = zoomTo(victim.first, victim.second);
    moveOnMap(*w, vp);
    ASSERT_NE(m1().HoverNo, 0);
    clickOnMap(*w, vp);
    for (Feat& f : model)
        for (Ring& r : f.rings) {
            const bool closedRing = r.front() == r.back();
            std::erase(r, victim);
            if (closedRing && r.front() != r.back()) r.push_back(r.front());
        }
    expectModel("a vertex deleted");
    EXPECT_FALSE(layerNames(1).contains("PPTEMP"));
    EXPECT_EQ(m1().MapEditMode(1), 0);
    EXPECT_EQ(theme.EditState, 1);

    // ---- the end of editing writes the working copy over the theme's own files
    ASSERT_TRUE(main->HENEND());
    EXPECT_EQ(theme.FilePath, own);
    const QString saved = own;
    ASSERT_EQ(ogrFeatures(saved).size(), model.size());
    {
        SCOPED_TRACE("the theme's own files after the end of editing");
        shpwtest::readsClean(saved, int(model.size()));
        const auto got = ogrFeatures(saved);
        for (size_t i = 0; i < got.size(); ++i) {
            if (model[i].origin != 0) {
                EXPECT_EQ(got[i].attrs, model[i].attrs) << "feature " << i;
            }
            EXPECT_TRUE(SameRings(got[i].rings, model[i].rings)) << "feature " << i;
        }
    }
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// A refused delete, a refused paste and a delete list that overflows: the theme stays on its own
// file and out of edit, and neither the delete list nor the paste buffer is left for a later
// rewrite of any theme.
TEST_F(EditOpsMapTest, RefusedEditsLeaveNoListsAndNoSwitchBehind) {
    const QString shp = shapefile("holey", {"POLYGON Z((0 0 1,0 10 1,10 10 1,0 0 1))",
                                            "POLYGON Z((5 5 1,5 6 1,6 6 1,5 5 1))",
                                            "POLYGON Z((20 20 1,20 30 1,30 30 1,20 20 1))"});
    ThemeRecord& t = showTheme(1, 0, "holey", shp);
    VELMM1& m = m1();
    // More selected features than the delete list holds.
    m.SelCount = 102;
    for (int i = 0; i < 102; ++i) m.SelList(i) = i + 1;
    dialogs().answerMsgBox(ui::vbOK);
    EXPECT_THROW(main->DELTBL_CNV(), vb::Error);
    EXPECT_EQ(m.DelCount, 0);
    EXPECT_EQ(m.DelList(100), 0);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].contains("101"));

    // A theme whose Z values a rewrite would lose is not edited: the delete is refused where every
    // shape edit begins (the edit toolbar's delete passes that check before it lists anything).
    m.SelCount = 1;
    m.SelList(0) = 1;
    main->DELTBL_CNV();
    EXPECT_EQ(m.DelCount, 1);
    dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::refusesShapeEdit(ctx(), t));
    EXPECT_EQ(m.DelCount, 0);
    EXPECT_EQ(m.DelList(0), 0);
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(t.FilePath, shp);
    EXPECT_TRUE(t.OrgPath.isEmpty());
    EXPECT_FALSE(QFile::exists(tc.file("SPTEMP/holey.shp")));

    // The paste into it is refused too; the set it queued does not wait for another theme.
    m.VertexCount = 4;
    const double ring[][2] = {{1, 1}, {1, 2}, {2, 2}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        m.VertexX(i) = ring[i][0];
        m.VertexY(i) = ring[i][1];
    }
    m.SelList(0) = 1;
    m.SelCount = 1;
    editing::copyToClipboard(m);
    main->Selection_Follow();  // the lists as the selection (none) has them
    m.DelList(0) = 3;
    m.DelCount = 1;
    const gis::Rectangle extent = w->Map1->Extent();
    m.MapEditMode(1) = 14;
    dialogs().answerMsgBox(ui::vbOK);
    clickOnMap(*w, {150, 150});
    EXPECT_EQ(m.PasteCount, 0);
    EXPECT_EQ(m.PasteRecCount, 0);
    EXPECT_EQ(m.DelCount, 0);
    EXPECT_EQ(t.EditState, 0);
    EXPECT_EQ(m.MapEditMode(1), 0);
    EXPECT_TRUE(w->Map1->isVisible());
    EXPECT_TRUE(SameRect(w->Map1->Extent(), extent));
    EXPECT_EQ(dialogs().messages().size(), 3);
}

// The main window's copies of the clipboard members, which nothing calls. CopySub copies as CopySub2
// does and shows the reference point as the marker "MEJIRUSI" meanwhile, giving the buffer back;
// BunL1_sec copies as the map window's does; Hari_Point queues the whole clip; Harituke rewrites a
// polygon theme's working copy and puts the theme on it, and saves a line theme's features with
// the paste as a new shapefile chosen in the save dialog. The paste buffer and the delete list are
// empty afterwards.
TEST_F(EditOpsMapTest, TheMainWindowsClipboardCopies) {
    const QString lots = shapefile("lots", Lots);
    ThemeRecord& t = showTheme(1, 0, "lots", lots);
    const QString lotsWork = tc.file("SPTEMP/lots.shp");
    VELMM1& m = m1();
    selectRecord(t, 2, "01");
    ASSERT_EQ(m.VertexCount, 5);
    ASSERT_EQ(xyOf(m.VertexX, m.VertexY, 5), SecondLot);

    main->CopySub();
    expectSecondLotCopied(m);
    EXPECT_TRUE(layerNames(1).contains("MEJIRUSI"));
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(tc.file("SPTEMP/MEJIRUSI.shp"), 1)), QStringList{"POINT (20 0)"});

    m.CutCount = 4;
    main->BunL1_sec();
    EXPECT_EQ(m.ClipCount, 5);
    EXPECT_EQ(xyOf(m.ClipX, m.ClipY, 6), xyOf(m.VertexX, m.VertexY, 6));
    EXPECT_EQ(m.CutCount, 0);
    EXPECT_EQ(m.CutLineX.UBound(), 2);

    // The whole clip moved, its closing vertex too.
    ASSERT_TRUE(main->Hari_Point(120, 50));
    EXPECT_EQ(xyOf(m.PasteX, m.PasteY, m.PasteCount), (std::vector<double>{120, 50, 120, 60, 130, 60, 130, 50, 120, 50}));
    editing::clearPaste(m);

    main->Harituke(100, 50);
    QStringList g = shpwtest::geometries(shpwtest::readsClean(lotsWork, 3));
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[1], "POLYGON ((20 0,20 10,30 10,30 0,20 0))");
    EXPECT_EQ(g[2], "POLYGON ((100 50,100 60,110 60,110 50,100 50))");
    EXPECT_EQ(shpwtest::validity(lotsWork, "lots"), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, lotsWork);
    EXPECT_EQ(t.OrgPath, lots);
    EXPECT_EQ(m.PasteCount, 0);
    EXPECT_EQ(m.PasteRecCount, 0);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(lots, 2)).size(), 2);

    // A line theme: the save dialog names the new shapefile; the theme stays on its own file.
    const QString roads = shapefile("roads", {"LINESTRING(0 0,10 10)", "LINESTRING(20 20,30 20,40 30)"});
    ThemeRecord& r = showTheme(1, 1, "roads", roads, 1);
    selectRecord(r, 2, "01");
    main->CopySub2();
    EXPECT_EQ(m.ClipCount, 3);
    m.DelList(0) = 1;
    m.DelCount = 1;
    const QString saved = data_.filePath("pasted.shp");
    dialogs().answerFile(saved);
    main->Harituke(100, 100);
    g = shpwtest::geometries(shpwtest::readsClean(saved, 2));
    EXPECT_EQ(g, (QStringList{"LINESTRING (20 20,30 20,40 30)", "LINESTRING (100 100,110 100,120 110)"}));
    // The saved file joined the view at the top of its list, so the themes moved down a slot.
    EXPECT_EQ(m.ThemeTable(0, 1).ThemeName, "pasted");
    const ThemeRecord& after = m.ThemeTable(2, 1);
    EXPECT_EQ(after.ThemeName, "roads");
    EXPECT_EQ(after.EditState, 0);
    EXPECT_EQ(after.FilePath, roads);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(roads, 2)).size(), 2);
    EXPECT_EQ(m.PasteCount, 0);
    EXPECT_EQ(m.DelCount, 0);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// The map window's copies of the delete list and the delete, which nothing calls. DELTBL_CNV appends
// the selection behind what DelList holds and refuses, with a message and appending nothing, a
// selection that does not fit whole. ZUKEI_DEL re-reads the theme without the listed features: a
// polygon theme's working copy is rewritten, points and lines are saved as a new shapefile named in
// the save dialog. The theme stays on its own file, out of edit, with its selection flags; DelList
// is empty afterwards.
TEST_F(EditOpsMapTest, TheMapWindowsDeleteCopies) {
    VELMM1& m = m1();
    auto selectRecords = [&](ThemeRecord& t, std::initializer_list<int32_t> records, const QString& flags) {
        m.SelCount = 0;
        for (int32_t r : records) m.SelList(m.SelCount++) = r;
        setFlags(t, flags);
    };
    auto listedNow = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < m.DelCount; ++i) out.push_back(m.DelList(i));
        return out;
    };
    const QString lots = shapefile("lots", {"POLYGON((0 0,0 10,10 10,10 0,0 0))", "POLYGON((20 0,20 10,30 10,30 0,20 0))",
                                            "POLYGON((40 0,40 10,50 10,50 0,40 0))"});
    ThemeRecord& lotsTheme = showTheme(1, 0, "lots", lots);
    ASSERT_EQ(m.ThemeCount(1), 1);

    m.DelList(0) = 3;
    m.DelCount = 1;
    selectRecords(lotsTheme, {1, 2}, "110");
    w->DELTBL_CNV();
    EXPECT_EQ(listedNow(), (std::vector<int32_t>{3, 1, 2}));
    m.DelCount = 100;
    dialogs().answerMsgBox(ui::vbOK);
    w->DELTBL_CNV();
    EXPECT_EQ(m.DelCount, 100);
    EXPECT_EQ(m.DelList(100), 0);
    EXPECT_EQ(dialogs().messages().size(), 1);
    m.DelCount = 0;

    const struct Case {
        const char* what;
        const char* name;
        int16_t kind;
        QStringList wkts;
        const char* saved;  // the name given in the save dialog; none for the working copy
        QStringList kept;
    } cases[] = {
        {"polygons", "lots", 2, {}, nullptr,
         {"POLYGON ((0 0,0 10,10 10,10 0,0 0))", "POLYGON ((40 0,40 10,50 10,50 0,40 0))"}},
        {"lines", "roads", 1, {"LINESTRING (0 0,10 10)", "LINESTRING (20 20,30 20)", "LINESTRING (40 0,50 10)"},
         "roads-kept", {"LINESTRING (0 0,10 10)", "LINESTRING (40 0,50 10)"}},
        {"points", "pts", 0, {"POINT (1 1)", "POINT (2 2)", "POINT (3 3)"}, "pts-kept", {"POINT (1 1)", "POINT (3 3)"}},
    };
    // A saved file joins the view at the top of its list: a theme is found by its name.
    auto slotNamed = [&](const char* name) {
        int slot = 0;
        while (slot < m.ThemeCount(1) && m.ThemeTable(slot, 1).ThemeName != name) ++slot;
        return slot;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString own = c.wkts.isEmpty() ? lots : shapefile(c.name, c.wkts);
        if (!c.wkts.isEmpty()) showTheme(1, m.ThemeCount(1), c.name, own, c.kind);
        m.CurTheme(1) = static_cast<int16_t>(slotNamed(c.name) + 1);
        selectRecords(m.ThemeTable(slotNamed(c.name), 1), {2}, "010");
        w->DELTBL_CNV();
        ASSERT_EQ(listedNow(), std::vector<int32_t>{2});
        const QString written = c.saved ? data_.filePath(QLatin1String(c.saved) + ".shp") : tc.file("SPTEMP/lots.shp");
        if (c.saved) dialogs().answerFile(written);
        EXPECT_TRUE(w->ZUKEI_DEL());
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(written, 2)), c.kept);
        EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(own, 3)).size(), 3);
        EXPECT_EQ(m.DelCount, 0);
        EXPECT_EQ(m.DelList(0), 0);
        EXPECT_EQ(m.DelList(1), 0);
        vtest::procedureOver();
        {
            // The list is the current theme's selection: the theme's own (its flags stay), or,
            // when the saved file joined the view at the top of its list, that of the theme the
            // current slot holds now.
            const ThemeRecord& current = m.ThemeTable(m.CurTheme(1) - 1, 1);
            EXPECT_EQ(current.ThemeName != c.name, c.saved != nullptr);
            std::vector<int32_t> flagged, listed;
            for (qsizetype i = 0; i < current.SelFlags.size(); ++i)
                if (current.SelFlags[i] == u'1') flagged.push_back(static_cast<int32_t>(i + 1));
            for (int32_t i = 0; i < m.SelCount; ++i) listed.push_back(m.SelList(i));
            EXPECT_EQ(listed, flagged);
        }
        const ThemeRecord& after = m.ThemeTable(slotNamed(c.name), 1);
        EXPECT_EQ(after.FilePath, own);
        EXPECT_EQ(after.EditState, 0);
        EXPECT_TRUE(after.OrgPath.isEmpty());
        EXPECT_EQ(after.SelFlags, "010");
    }
    EXPECT_EQ(dialogs().messages().size(), 1);
}

// The map window's copy into the clipboard, which nothing calls: the buffer as the selection left
// it and the selection's record numbers, the first vertex the reference point, and the buffer and
// selection given back. It draws nothing: the working copy of the theme under edit keeps both its
// features byte for byte, and the map its layers.
TEST_F(EditOpsMapTest, TheMapWindowsClipboardCopyLeavesTheWorkingCopy) {
    const QString lots = shapefile("lots", Lots);
    ThemeRecord& t = showTheme(1, 0, "lots", lots);
    w->HEN_START();
    ASSERT_EQ(t.EditState, 1);
    const QString work = t.FilePath;
    ASSERT_NE(work, lots);
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(work);
    ASSERT_FALSE(before.isEmpty());
    selectRecord(t, 2, "01");
    ASSERT_EQ(m1().VertexCount, 5);
    const QStringList layers = layerNames(1);

    w->CopySub();
    expectSecondLotCopied(m1());
    EXPECT_EQ(bytes(work), before);
    EXPECT_EQ(shpwtest::geometries(shpwtest::readsClean(work, 2)).size(), 2);
    EXPECT_EQ(layerNames(1), layers);
    EXPECT_EQ(t.FilePath, work);
    EXPECT_EQ(t.EditState, 1);
}

// The point move: the selected point waits for the pick (still the only selection), the pick moves
// it, its row stays and it is the only selection.
TEST_F(EditOpsMapTest, APointMovesToThePickedPlaceWithItsRow) {
    const QString shp = shapefile("pts", {"POINT(100 100)", "POINT(200 300)", "POINT(300 200)"});
    ThemeRecord& t = showTheme(1, 0, "pts", shp, 0);
    VELMM1& m = m1();
    m.SelCount = 1;
    m.SelList(0) = 2;
    setFlags(t, "010");
    EXPECT_TRUE(main->POINT_PNT());
    EXPECT_EQ(m.SelCount, 1);
    EXPECT_EQ(m.SelList(0), 2);
    EXPECT_EQ(t.SelFlags, "010");
    EXPECT_EQ(t.EditState, 0);
    w->Text1.setText(QStringLiteral("XY"));
    const gis::Point p = at(*w, {120, 140});
    clickOnMap(*w, {120, 140});
    EXPECT_EQ(w->Text1.Text(), "");
    EXPECT_EQ(t.EditState, 1);
    EXPECT_EQ(t.FilePath, tc.file("SPTEMP/pts.shp"));
    EXPECT_EQ(t.OrgPath, shp);
    EXPECT_EQ(m.SelCount, 1);
    EXPECT_EQ(m.SelList(0), 2);
    EXPECT_EQ(m.DelCount, 0);
    const QString listing = shpwtest::readsClean(t.FilePath, 3);
    const QStringList g = shpwtest::geometries(listing);
    ASSERT_EQ(g.size(), 3);
    EXPECT_TRUE(g[0].contains("POINT (100 100)"));
    EXPECT_TRUE(g[2].contains("POINT (300 200)"));
    const auto rings = ringsOf(g[1]);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0][0].first, p.X(), 1e-9);
    EXPECT_NEAR(rings[0][0].second, p.Y(), 1e-9);
    EXPECT_TRUE(listing.contains("NAME (String) = N2"));
    // The theme's own file is untouched.
    EXPECT_TRUE(shpwtest::geometries(shpwtest::readsClean(shp, 3))[1].contains("POINT (200 300)"));
}

// The vertex edits as a user sees them: the markers of a country, a shared vertex dragged (both
// countries follow), the segments of a country and a vertex added on one, a country pasted.
TEST_F(EditOpsMapTest, VertexEditScenario) {
    VTEST_SCENARIO_ONLY();
    editCountries();
    w->showMaximized();
    m1().ThemeTable(0, 1).SymSize = 1;  // outlines, so that the borders show
    w->LayReDraw();
    w->LayDraw();
    const auto shot = [this](const char* name) {
        w->Map1->Refresh();
        QApplication::processEvents();
        vtest::scenarioShot(*main, QString::fromLatin1(name));
    };
    main->DISTN->setText(QStringLiteral("0.05"));
    const Shared s = sharedVertex(model);
    ASSERT_NE(s.a, 0);
    select(s.a);
    main->ZUKEI_PNT(0);
    w->Text1.setText(QStringLiteral("POMOV"));
    const QPoint from = zoomTo(s.at.first, s.at.second, 6);
    shot("editops-01-vertex-markers");
    const QPoint to = from + QPoint(60, -40);
    moveOnMap(*w, from);
    ASSERT_NE(m1().HoverNo, 0);
    pressOnMap(*w, from, [&] {
        moveOnMap(*w, to, Qt::LeftButton);
        shot("editops-02-vertex-dragged");
        releaseOnMap(*w, to);
    });
    shot("editops-03-both-countries-moved");
    select(s.b);
    main->CopySub2();
    m1().MapEditMode(1) = 14;
    clickOnMap(*w, from + QPoint(-120, 80));
    shot("editops-04-country-pasted");
}

}  // namespace
