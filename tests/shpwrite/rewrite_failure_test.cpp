// A write that fails at any write call, or at any rename that puts its files in place, of a save as,
// a whole rewrite, a rewrite after an edit or a relief write leaves the files there before whole (and
// no files for a new layer), and raises.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>

#include "callsio.h"
#include "core/appcontext.h"
#include "platform/dialogs/scripted.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/shptable.h"

using namespace shpwrite;
using namespace shpwtest;

namespace {

const QString kProg = QStringLiteral("/prog");
const QString kWork = QStringLiteral("/prog/SPTEMP");
const QString kData = QStringLiteral("/data/v1.2");

// Two polygons (the first with a hole) and a line of three vertices, as buffer entries.
void fillBuffer(VELMM1& m1, bool three) {
    std::vector<std::pair<double, double>> e{{0, 0.5}, {0, 10}, {10, 10}, {10, 0.5}, {0, 0.5}, {PartMarkX, 0},
                                             {2, 2},   {8, 2},  {8, 8},   {2, 8},    {2, 2},   {FeatureMarkX, 0},
                                             {20, 1},  {25, 5}, {30, 1},  {20, 1}};
    if (three)
        for (auto p : std::vector<std::pair<double, double>>{{FeatureMarkX, 0}, {40, 1}, {40, 3}, {42, 3}, {40, 1}})
            e.push_back(p);
    m1.VertexX.ReDim(0, static_cast<int64_t>(e.size()) + 1);
    m1.VertexY.ReDim(0, static_cast<int64_t>(e.size()) + 1);
    for (size_t i = 0; i < e.size(); ++i) {
        m1.VertexX(static_cast<int64_t>(i)) = e[i].first;
        m1.VertexY(static_cast<int64_t>(i)) = e[i].second;
    }
    m1.VertexCapacity = static_cast<int32_t>(e.size()) + 1;
    m1.VertexCount = static_cast<int32_t>(e.size());
}

ThemeRecord theme(int16_t editState) {
    ThemeRecord t;
    t.ThemeName = QStringLiteral("T");
    t.WorkName = QStringLiteral("W");
    t.FilePath = editState == 1 ? kWork + QStringLiteral("/W.shp") : kData + QStringLiteral("/own.shp");
    t.OrgPath = kData + QStringLiteral("/own.shp");
    t.ShapeKind = 2;
    t.EditState = editState;
    return t;
}

WholeRewrite how(std::vector<int32_t> deleted, int32_t paste) {
    WholeRewrite h;
    h.folder = kWork;
    h.kind = GenKind::Polygon;
    h.deleted = std::move(deleted);
    h.pasteRows = paste;
    return h;
}

struct Case {
    const char* what;
    std::function<void(vb::Io&, VELMM1&)> before;  // the files there before (on a MemoryIo)
    std::function<void(vb::Io&, VELMM1&)> run;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

void saveOld(vb::Io& io, VELMM1& m1) {
    fillBuffer(m1, false);
    saveAs(io, m1, GenKind::Polygon, Window::Main, kProg, kData + QStringLiteral("/roads.shp"));
}
void startEdit(vb::Io& io, VELMM1& m1) {
    fillBuffer(m1, false);
    rewriteWhole(io, m1, theme(0), how({}, 0));
}

class FailingRewrites : public ::testing::TestWithParam<Case> {
protected:
    void prepare(vb::MemoryIo& io, VELMM1& m1) {
        io.addFolder(kWork);
        io.addFolder(kData);
        // The theme's own table: three rows.
        CreateTabl(io, kData + QStringLiteral("/own.dbf"), Columns::Plain);
        AddData(io, kData + QStringLiteral("/own.dbf"), 3);
        if (GetParam().before) GetParam().before(io, m1);
        fillBuffer(m1, true);
    }
};

TEST_P(FailingRewrites, LeaveThePreviousFilesWhole) {
    // Where the write calls start, from a run that goes through.
    vb::MemoryIo clean;
    auto m1 = std::make_unique<VELMM1>();
    prepare(clean, *m1);
    const auto untouched = snapshot(clean);
    CallsIo calls(clean);
    GetParam().run(calls, *m1);
    // At least the generate file, the shapefile and its index (a table that would be copied onto
    // itself unchanged stays as it is).
    ASSERT_GE(calls.starts.size(), 3u);
    EXPECT_FALSE(snapshot(clean) == untouched) << "the run changed nothing";

    for (int64_t k : failurePoints(calls)) {
        vb::MemoryIo io;
        m1 = std::make_unique<VELMM1>();
        prepare(io, *m1);
        const auto before = snapshot(io);
        io.failWritesAfter(k);
        try {
            GetParam().run(io, *m1);
            ADD_FAILURE() << "a failed write at byte " << k << " went unnoticed";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(snapshot(io) == before)
                << "after a failed write at byte " << k << " (" << e.Description().toStdString() << "): "
                << io.paths().join(' ').toStdString();
        }
    }
}

// Forwards to a MemoryIo, counts the renames (but the program's list's) and fails the one numbered
// failAt (from 0).
class RenamesIo : public vb::ForwardingIo {
public:
    using ForwardingIo::ForwardingIo;
    int count = 0;
    int failAt = -1;
    bool rename(const QString& from, const QString& to) override {
        if (madeList(to)) return inner_.rename(from, to);
        if (count++ == failAt) {
            errno = EACCES;
            return false;
        }
        return inner_.rename(from, to);
    }
};

// The generate file of a working copy or of relief polygons takes its place with the shapefile and
// the table: its rename failing, last of all, puts the others back too.
TEST_P(FailingRewrites, ARenameThatFailsLeavesThePreviousFilesWhole) {
    vb::MemoryIo clean;
    auto m1 = std::make_unique<VELMM1>();
    prepare(clean, *m1);
    RenamesIo counted(clean);
    GetParam().run(counted, *m1);
    ASSERT_GE(counted.count, 2);

    for (int k = 0; k < counted.count; ++k) {
        vb::MemoryIo io;
        m1 = std::make_unique<VELMM1>();
        prepare(io, *m1);
        const auto before = snapshot(io);
        RenamesIo failing(io);
        failing.failAt = k;
        try {
            GetParam().run(failing, *m1);
            ADD_FAILURE() << "rename " << k << " failed unnoticed";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(snapshot(io) == before) << "after rename " << k << " failed (" << e.Description().toStdString()
                                                << "): " << io.paths().join(' ').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FailingRewrites,
    ::testing::Values(
        Case{"save as a new file", {},
             [](vb::Io& io, VELMM1& m1) {
                 saveAs(io, m1, GenKind::Polygon, Window::Main, kProg, kData + QStringLiteral("/roads"));
             }},
        Case{"save as over a file", saveOld,
             [](vb::Io& io, VELMM1& m1) {
                 saveAs(io, m1, GenKind::Polygon, Window::Map, kProg, kData + QStringLiteral("/roads.shp"));
             }},
        Case{"first whole rewrite", {},
             [](vb::Io& io, VELMM1& m1) { rewriteWhole(io, m1, theme(0), how({2}, 1)); }},
        Case{"whole rewrite under edit", startEdit,
             [](vb::Io& io, VELMM1& m1) { rewriteWhole(io, m1, theme(1), how({1, 3}, 2)); }},
        Case{"first rewrite after an edit", {},
             [](vb::Io& io, VELMM1& m1) {
                 rewriteAfterEdit(io, m1, theme(0), GenKind::Polygon, kWork, TableStep{});
             }},
        Case{"rewrite after an edit", startEdit,
             [](vb::Io& io, VELMM1& m1) {
                 rewriteAfterEdit(io, m1, theme(1), GenKind::Polygon, kWork, TableStep{});
             }},
        Case{"relief polygons over earlier ones",
             [](vb::Io& io, VELMM1& m1) {
                 fillBuffer(m1, false);
                 rewriteWhole(io, m1, theme(0), how({}, 0));
             },
             [](vb::Io& io, VELMM1&) {
                 AppContext cx(kProg, std::make_shared<ui::ScriptedDialogs>(), io);
                 fillBuffer(cx.m1, true);
                 cx.m1.Elev_Fld_Flag = 1;
                 drawNew(cx, GenKind::Polygon, kWork, QStringLiteral("W"));
             }}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
