// A write that fails at any point of a conversion leaves the previous pair and table whole, or no
// files at all for a new layer, and raises the failure.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <ostream>
#include <vector>

#include "callsio.h"
#include "fixture.h"
#include "ogrcheck.h"
#include "platform/vb/io.h"

using namespace shpwrite;
using namespace shpwtest;

namespace {

const QString kFolder = QStringLiteral("/prog/SPTEMP");
const QString kGen = kFolder + QStringLiteral("/W.gen");
const QString kBase = kFolder + QStringLiteral("/W");

struct Case {
    const char* what;
    GenKind kind;
    QByteArray before;  // generate text of the files there before; empty for a new layer
    QByteArray after;
    TableStep::Kind table;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FailingWrites : public ::testing::TestWithParam<Case> {
protected:
    // The files there before the conversion under test, and its generate file.
    void prepare(vb::MemoryIo& io) {
        io.addFolder(kFolder);
        const Case& c = GetParam();
        if (!c.before.isEmpty()) {
            io.put(kGen, c.before);
            convertGen(io, c.kind, kGen, kBase, TableStep{});
        }
        io.put(kGen, c.after);
    }
    Converted run(vb::Io& io) {
        TableStep step;
        step.kind = GetParam().table;
        return convertGen(io, GetParam().kind, kGen, kBase, step);
    }
};

TEST_P(FailingWrites, LeaveThePreviousFilesWhole) {
    // Where the write calls of the conversion start, from one that goes through.
    vb::MemoryIo clean;
    prepare(clean);
    CallsIo calls(clean);
    const Converted done = run(calls);
    ASSERT_GT(calls.starts.size(), 5u);
    EXPECT_EQ(clean.paths().size(), 4u) << clean.paths().join(' ').toStdString();

    // Each call fails in turn: at its first byte, and past it for a call of more than one byte.
    for (int64_t k : failurePoints(calls)) {
        vb::MemoryIo io;
        prepare(io);
        const auto before = snapshot(io);
        io.failWritesAfter(k);
        try {
            run(io);
            ADD_FAILURE() << "a failed write at byte " << k << " went unnoticed";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(snapshot(io) == before)
                << "after a failed write at byte " << k << " (" << e.Description().toStdString() << "): "
                << io.paths().join(' ').toStdString();
        }
    }

    if (!haveOgr()) return;
    // The files there before and those of the conversion that went through are sound layers.
    auto readsCleanIn = [](const vb::MemoryIo& io, int shapes) {
        QTemporaryDir dir;
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            QFile f(dir.filePath(QStringLiteral("W") + ext));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(io.get(kBase + ext));
        }
        readsClean(dir.filePath("W.shp"), shapes);
    };
    readsCleanIn(clean, static_cast<int>(done.scan.features));
    if (!GetParam().before.isEmpty()) {
        vb::MemoryIo before;
        before.addFolder(kFolder);
        before.put(kGen, GetParam().before);
        readsCleanIn(before, static_cast<int>(convertGen(before, GetParam().kind, kGen, kBase, TableStep{}).scan.features));
    }
}

const QByteArray kPoints = crlf({"0  1   2", "1  3   4", "2  5   6", "END", "END"});
const QByteArray kPoints4 = crlf({"0  1   2", "1  3   4", "2  5   6", "3  0   0", "END", "END"});
const QByteArray kLines = crlf({"1", "  0   0", "  10   5", "END", "-99999", "  20   5", "  30   0", "END", "2", "  1   1",
                                "  2   2", "END", "END"});
const QByteArray kPolygons = crlf({"1", "  0   0", "  0   10", "  10   10", "  10   0", "  0   0", "END", "-99999",
                                   "  2   2", "  8   2", "  8   8", "  2   8", "  2   2", "END", "2", "  20   0",
                                   "  25   5", "  30   0", "  20   0", "END", "END"});
const QByteArray kOnePolygon = crlf({"1", "  0   0", "  0   1", "  1   1", "  0   0", "END", "END"});

INSTANTIATE_TEST_SUITE_P(
    Conversions, FailingWrites,
    ::testing::Values(Case{"new points", GenKind::Point, {}, kPoints, TableStep::Create},
                      Case{"points over points", GenKind::Point, kPoints, kPoints4, TableStep::Create},
                      Case{"points appended to a kept table", GenKind::Point, kPoints, kPoints4, TableStep::Append},
                      Case{"new lines", GenKind::Line, {}, kLines, TableStep::Create},
                      Case{"polygons over polygons", GenKind::Polygon, kOnePolygon, kPolygons, TableStep::Create},
                      Case{"polygons appended to a kept table", GenKind::Polygon, kOnePolygon, kPolygons,
                           TableStep::Append}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
