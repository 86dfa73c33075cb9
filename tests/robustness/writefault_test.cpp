// The save paths under a failing disk: an Io that fails at the k-th write operation (a write, a
// flush, a close of a file being written, a rename), for every k up to the operations of a full
// save. Each save either raises the runtime error and leaves every file as it was, or goes through
// whole; a save that meets a failure and still returns has written everything. Never a target half
// written, never a temporary file left behind.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include "core/appcontext.h"
#include "core/settings.h"
#include "faultio.h"
#include "mapview/featurelabel.h"
#include "platform/dialogs/scripted.h"
#include "platform/map/maplayer.h"
#include "project/samples.h"
#include "project/vpj.h"
#include "shpwrite/convert.h"
#include "shpwrite/genfile.h"
#include "shpwrite/rewrite.h"
#include "themes/ginfile.h"

namespace {

using Files = std::map<QString, QByteArray>;

Files snapshot(const vb::MemoryIo& io) {
    Files out;
    for (const QString& p : io.paths()) out[p] = io.get(p);
    return out;
}

QString describe(const Files& f) {
    QStringList names;
    for (const auto& [p, bytes] : f) names << QStringLiteral("%1 (%2)").arg(p).arg(bytes.size());
    return names.join(u", ");
}

const QString kProg = QStringLiteral("/prog");
const QString kData = QStringLiteral("/data");

struct Save {
    const char* what;
    std::function<void(vb::MemoryIo&)> before;  // the files there before the save
    std::function<void(vb::Io&)> run;           // the save
};
void PrintTo(const Save& s, std::ostream* os) { *os << s.what; }

// A vertex buffer of two polygons, the first with a hole, for the save as.
void fillBuffer(VELMM1& m1) {
    const std::vector<std::pair<double, double>> e{{0, 0.5}, {0, 10}, {10, 10}, {10, 0.5}, {0, 0.5},
                                                   {PartMarkX, 0}, {2, 2}, {8, 2}, {8, 8}, {2, 2},
                                                   {FeatureMarkX, 0}, {20, 1}, {25, 5}, {30, 1}, {20, 1}};
    m1.VertexX.ReDim(0, static_cast<int64_t>(e.size()) + 1);
    m1.VertexY.ReDim(0, static_cast<int64_t>(e.size()) + 1);
    for (size_t i = 0; i < e.size(); ++i) {
        m1.VertexX(static_cast<int64_t>(i)) = e[i].first;
        m1.VertexY(static_cast<int64_t>(i)) = e[i].second;
    }
    m1.VertexCapacity = static_cast<int32_t>(e.size()) + 1;
    m1.VertexCount = static_cast<int32_t>(e.size());
}

std::vector<mapview::FeatureLabel> labels(int n) {
    std::vector<mapview::FeatureLabel> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out[static_cast<size_t>(i)].Shape = gis::Point(i, -i * 2.5);
        out[static_cast<size_t>(i)].ShapeType = gis::ShapeTypePoint;
        out[static_cast<size_t>(i)].Text = QStringLiteral("ラベル%1").arg(i);
        out[static_cast<size_t>(i)].Height = 1.5 + i;
    }
    return out;
}

void settings(vb::Io& io, const QString& folder) {
    AppContext cx(kProg, std::make_shared<ui::ScriptedDialogs>(), io);
    cx.m1.IniDrive = QStringLiteral("/");
    cx.m1.IniFolder = folder;
    cx.m1.BlockFolder = QStringLiteral("/home/user/block");
    cx.m1.VertexCapacity = 400000;
    core::Write_Settings(cx);
}

void convert(vb::Io& io, shpwrite::GenKind kind) {
    // The generate text goes in through the Io underneath: only the conversion's writes count.
    shpwrite::convertGen(io, kind, kData + QStringLiteral("/W.gen"), kData + QStringLiteral("/W"),
                         shpwrite::TableStep{});
}

const QByteArray kGenOld = "1\r\n  0  0\r\n  1  1\r\nEND\r\nEND\r\n";
const QByteArray kGenNew = "1\r\n  0  0\r\n  5  5\r\n  9  1\r\nEND\r\n2\r\n  3  3\r\n  4  4\r\nEND\r\nEND\r\n";

const Save kSaves[] = {
    {"the converter over an existing pair and table",
     [](vb::MemoryIo& io) {
         io.put(kData + QStringLiteral("/W.gen"), kGenOld);
         convert(io, shpwrite::GenKind::Line);
         io.put(kData + QStringLiteral("/W.gen"), kGenNew);
     },
     [](vb::Io& io) { convert(io, shpwrite::GenKind::Line); }},
    {"the converter making a new layer",
     [](vb::MemoryIo& io) { io.put(kData + QStringLiteral("/W.gen"), kGenNew); },
     [](vb::Io& io) { convert(io, shpwrite::GenKind::Line); }},
    {"save as over an existing shapefile",
     [](vb::MemoryIo& io) {
         VELMM1 m1;
         fillBuffer(m1);
         m1.VertexX(1) = 3;  // another shape than the save under test
         shpwrite::saveAs(io, m1, shpwrite::GenKind::Polygon, shpwrite::Window::Main, kProg,
                          kData + QStringLiteral("/saved.shp"));
     },
     [](vb::Io& io) {
         VELMM1 m1;
         fillBuffer(m1);
         shpwrite::saveAs(io, m1, shpwrite::GenKind::Polygon, shpwrite::Window::Main, kProg,
                          kData + QStringLiteral("/saved.shp"));
     }},
    {"the project file",
     [](vb::MemoryIo& io) { project::write(io, kData + QStringLiteral("/P.VPJ"), project::Project{}); },
     [](vb::Io& io) { project::write(io, kData + QStringLiteral("/P.VPJ"), projtest::sample()); }},
    {"the settings file", [](vb::MemoryIo& io) { settings(io, QStringLiteral("/old")); },
     [](vb::Io& io) { settings(io, QStringLiteral("/home/user/地図")); }},
    {"the break file",
     [](vb::MemoryIo& io) { themes::Gin_Write(io, kData + QStringLiteral("/B.GIN"), {"1", "2"}); },
     [](vb::Io& io) { themes::Gin_Write(io, kData + QStringLiteral("/B.GIN"), {"0", "10.5", "100", "東京"}); }},
    {"the label file",
     [](vb::MemoryIo& io) { mapview::storeLabels(io, kData + QStringLiteral("/L.LBL"), labels(1)); },
     [](vb::Io& io) { mapview::storeLabels(io, kData + QStringLiteral("/L.LBL"), labels(40)); }},
};

class WriteFaults : public ::testing::TestWithParam<Save> {
protected:
    void prepare(vb::MemoryIo& io) {
        io.addFolder(kProg);
        io.addFolder(kProg + QStringLiteral("/SPTEMP"));
        io.addFolder(kData);
        GetParam().before(io);
    }
};

TEST_P(WriteFaults, LeaveTheOldFilesOrTheWholeNewOnes) {
    // The operations of a full save, and what it leaves.
    vb::MemoryIo clean;
    prepare(clean);
    const Files old = snapshot(clean);
    robust::FaultIo counting(clean);
    GetParam().run(counting);
    const Files saved = snapshot(clean);
    const int operations = counting.operations();
    ASSERT_GT(operations, 2);
    ASSERT_NE(saved, old) << "the save changed nothing";

    for (int k = 1; k <= operations; ++k) {
        vb::MemoryIo io;
        prepare(io);
        robust::FaultIo failing(io, k);
        QString raised;
        try {
            GetParam().run(failing);
        } catch (const vb::Error& e) {
            raised = e.Description();
            EXPECT_FALSE(raised.isEmpty()) << "the error at operation " << k << " says nothing";
        }
        ASSERT_TRUE(failing.failed());
        const Files after = snapshot(io);
        if (raised.isEmpty()) {
            // Went on as if nothing failed: then everything must be there.
            EXPECT_EQ(after, saved) << "operation " << k << " of " << operations
                                    << " failed unnoticed and left: " << describe(after).toStdString();
        } else {
            EXPECT_TRUE(after == old || after == saved)
                << "operation " << k << " of " << operations << " failed (" << raised.toStdString()
                << ") and left: " << describe(after).toStdString() << "\nbefore: " << describe(old).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SavePaths, WriteFaults, ::testing::ValuesIn(kSaves));

}  // namespace
