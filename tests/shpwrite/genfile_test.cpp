// Generate text: the printer's layout and numbers, the line parser, the scan's counts and extent,
// and the clear errors for files that are cut off or garbled.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <vector>

#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"
#include "shpwrite/genfile.h"
#include "support/errors.h"

using namespace shpwrite;
using testsupport::errorOf;

namespace {

// In-memory path shared by printed and scan; every error description must name its file, which the
// checks at the end of the error test look for as "a.gen".
const QString kGen = QStringLiteral("/w/a.gen");

// Lines joined with CR LF, the last one ended too.
QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines) out += QByteArray(l) + "\r\n";
    return out;
}

// Parallel x and y entries laid out like the system's vertex buffer: a feature mark or part mark
// goes in as its own entry with y 0, between the vertices it separates.
struct Buffer {
    std::vector<double> x, y;
    void add(double vx, double vy) {
        x.push_back(vx);
        y.push_back(vy);
    }
    void feature() { add(FeatureMarkX, 0); }
    void part() { add(PartMarkX, 0); }
};

// Prints every entry of the buffer, marks included, through printGen into a fresh MemoryIo and
// returns the bytes it left; firstId is the id written for the first feature of lines and
// polygons.
QByteArray printed(GenKind kind, const Buffer& b, int64_t firstId = 1) {
    vb::MemoryIo io;
    printGen(io, kGen, kind, b.x.data(), b.y.data(), static_cast<int64_t>(b.x.size()), firstId);
    return io.get(kGen);
}

// Puts the text at kGen and runs FileLenG over it; the window decides how END lines are compared,
// and the Map default is the strict one.
GenScan scan(const QByteArray& text, GenKind kind, Window window = Window::Map) {
    vb::MemoryIo io;
    io.put(kGen, text);
    return FileLenG(io, kGen, kind, window);
}

// A part mark closes its ring with END and prints "-99999" before the next ring, while a feature
// mark closes with END and prints the next id, 2; the last feature ends with END and a second END
// closes the file.
TEST(GenPrint, PolygonWithHoleThenTriangle) {
    Buffer b;
    for (auto [x, y] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}) b.add(x, y);
    b.part();
    for (auto [x, y] : {std::pair{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}) b.add(x, y);
    b.feature();
    for (auto [x, y] : {std::pair{20, 0}, {25, 5}, {30, 0}, {20, 0}}) b.add(x, y);
    EXPECT_EQ(printed(GenKind::Polygon, b),
              crlf({"1", "  0   0", "  0   10", "  10   10", "  10   0", "  0   0", "END", "-99999", "  2   2",
                    "  8   2", "  8   8", "  2   8", "  2   2", "END", "2", "  20   0", "  25   5", "  30   0",
                    "  20   0", "END", "END"}));
}

// The trailing feature mark still prints id 1 followed at once by END, so the text holds a feature
// with no vertices.
TEST(GenPrint, SaveAsIdsStartAtZeroAndATrailingMarkOpensAnEmptyFeature) {
    Buffer b;
    b.add(1, 2);
    b.add(3, 4);
    b.feature();
    EXPECT_EQ(printed(GenKind::Line, b, 0), crlf({"0", "  1   2", "  3   4", "END", "1", "END", "END"}));
}

// Points take their buffer index as id, from 0, even with the default firstId of 1; the data ends
// at the count, so no coordinate value is read as an end.
TEST(GenPrint, PointsCarryTheirIndexAndXZeroIsAPoint) {
    Buffer b;
    b.add(0, 5);  // on the Y axis: an ordinary point, the count says where the data ends
    b.add(-1.5, 0);
    b.add(0, 0);
    EXPECT_EQ(printed(GenKind::Point, b), crlf({"0  0   5", "1  -1.5   0", "2  0   0", "END", "END"}));
}

// At most 15 significant digits, an exponent written with E, a sign and at least two digits, and
// negative zero as "0": 999999999999999 still fits in plain digits, while 1e15 is printed as
// "1E+15".
TEST(GenPrint, NumbersAsTheRuntimePrintsThem) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {1e-5, "1E-05"},
        {0.0001, "0.0001"},
        {1.2345678901234568e17, "1.23456789012346E+17"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {500000.123456789012, "500000.123456789"},
        {-0.0, "0"},
        {139.76712345678901, "139.767123456789"},
        {-35.5, "-35.5"},
        {1e300, "1E+300"},
        {-4.5e-300, "-4.5E-300"},
    };
    for (const Case& c : cases) {
        Buffer b;
        b.add(c.v, 1);
        EXPECT_EQ(printed(GenKind::Line, b), crlf({"1", (QByteArray("  ") + c.text + "   1").constData(), "END", "END"}))
            << c.text;
    }
}

// NaN cannot be printed as a number, so printGen raises Overflow rather than writing text the scan
// would refuse.
TEST(GenPrint, ANumberThatIsNoNumberIsRefused) {
    Buffer b;
    b.add(std::nan(""), 1);
    EXPECT_EQ(errorOf([&] { printed(GenKind::Line, b); }), vb::err::Overflow);
}

// For points the first number is the index and is skipped; for lines a third number is ignored;
// exponents, a leading plus, ".5", "1." and a trailing CR are all accepted.
TEST(GenParse, RecHen) {
    struct Case {
        const char* line;
        GenKind kind;
        double x, y;
    };
    const Case good[] = {
        {"7  12.5   -3", GenKind::Point, 12.5, -3},
        {"  12.5   -3   99", GenKind::Line, 12.5, -3},
        {"1E+3 -2.5e-2", GenKind::Polygon, 1000, -0.025},
        {"+5   .5", GenKind::Line, 5, 0.5},
        {"  1.   2\r", GenKind::Line, 1, 2},
    };
    for (const Case& c : good) {
        GenXY xy = Rec_hen(c.line, c.kind);
        EXPECT_EQ(xy.x, c.x) << c.line;
        EXPECT_EQ(xy.y, c.y) << c.line;
    }
    // Tab separators, commas, inf, nan, a value past double range (1e400), trailing letters and a
    // point line with only two numbers all fail with TypeMismatch.
    const std::pair<const char*, GenKind> bad[] = {
        {"abc 1", GenKind::Line},     {"1", GenKind::Line},           {"12.5\t 3", GenKind::Line},
        {"1,2 3", GenKind::Line},     {"inf 1", GenKind::Line},       {"1 nan", GenKind::Line},
        {"1e400 1", GenKind::Line},   {"1 2", GenKind::Point},        {"x 1 2", GenKind::Point},
        {"12.5abc 3", GenKind::Line}, {"--1 2", GenKind::Line},       {"", GenKind::Line},
    };
    // Init-captures rename line and kind because a lambda cannot capture structured bindings
    // before C++20.
    for (auto [line, kind] : bad) EXPECT_EQ(errorOf([&, &l = line, &k = kind] { Rec_hen(l, k); }), vb::err::TypeMismatch) << line;
}

// Words are 16-bit: a 50-word header, then per record 4 words of record header plus content; a
// 5-vertex ring is 44 + 4 + 80 = 128 bytes of content, so 50 + 4 + 64 = 118.
TEST(GenScanTest, CountsExtentAndLength) {
    struct Case {
        const char* what;
        QByteArray text;
        GenKind kind;
        int64_t coords, features, parts, words;
    };
    // Ring and hole shared by the polygon cases, with a bounding box of 1000 to 1200 by 5 to 9.
    const QByteArray ring = crlf({"  1000   5", "  1200   5", "  1200   9", "  1000   9", "  1000   5"});
    const QByteArray hole = crlf({"  1010   6", "  1010   8", "  1190   8", "  1190   6", "  1010   6"});
    // parts counts only the parts after each feature's first. "-99999.0" is not the break text, so
    // it is read as a second feature's id. A blank-padded "-99999" is still a break. An empty
    // feature costs 28 words, and a record without shape costs 6 (8 bytes of record header plus a
    // 4-byte shape type).
    const Case cases[] = {
        {"three points", crlf({"0  1   2", "1  3   4", "2  5   6", "END", "END"}), GenKind::Point, 3, 3, 0, 92},
        {"points closed by one END", crlf({"0  1   2", "1  3   4", "2  5   6", "END"}), GenKind::Point, 3, 3, 0, 92},
        {"no points", crlf({"END", "END"}), GenKind::Point, 0, 0, 0, 50},
        {"one ring", "1\r\n" + ring + crlf({"END", "END"}), GenKind::Polygon, 5, 1, 0, 118},
        {"ring with hole", "1\r\n" + ring + crlf({"END", "-99999"}) + hole + crlf({"END", "END"}), GenKind::Polygon,
         10, 1, 1, 160},
        {"two lines", crlf({"1", "  0   0", "  1   1", "END", "2", "  2   2", "  3   3", "  4   4", "END", "END"}),
         GenKind::Line, 5, 2, 0, 146},
        {"part break between blanks", "0\r\n" + ring + crlf({"END", "  -99999  "}) + hole + crlf({"END", "END"}),
         GenKind::Polygon, 10, 1, 1, 160},
        {"-99999.0 is the next id", "1\r\n" + ring + crlf({"END", "-99999.0"}) + hole + crlf({"END", "END"}),
         GenKind::Polygon, 10, 2, 0, 50 + 2 * 68},
        {"a trailing mark: an empty last feature", "1\r\n" + ring + crlf({"END", "2", "END", "END"}),
         GenKind::Polygon, 5, 2, 0, 118 + 4 + 24},
        // Part breaks with no vertex before them open no part.
        {"break at the start", crlf({"1", "END", "-99999"}) + ring + crlf({"END", "END"}), GenKind::Polygon, 5, 1, 0,
         118},
        {"two breaks in a row", "1\r\n" + ring + crlf({"END", "-99999", "END", "-99999"}) + hole + crlf({"END", "END"}),
         GenKind::Polygon, 10, 1, 1, 160},
        {"break before the end", "1\r\n" + ring + crlf({"END", "-99999", "END", "END"}), GenKind::Polygon, 5, 1, 0,
         118},
        {"no coordinates: an empty pair", crlf({"1", "END", "END"}), GenKind::Line, 0, 0, 0, 50},
        // A feature of a part break and no vertex is a record without shape (2 words): it keeps its
        // place, also in a file without coordinates.
        {"marks only: an empty feature and a record without shape",
         crlf({"1", "END", "2", "END", "-99999", "END", "END"}), GenKind::Polygon, 0, 2, 0, 50 + 28 + 6},
        {"a record without shape between two rings",
         "1\r\n" + ring + crlf({"END", "2", "END", "-99999", "END", "3"}) + ring + crlf({"END", "END"}),
         GenKind::Polygon, 10, 3, 0, 118 + 68 + 6},
        {"a record without shape alone", crlf({"1", "END", "-99999", "END", "END"}), GenKind::Line, 0, 1, 0, 56},
        {"a point without shape (the PartMark)", crlf({"0  1   2", "1  88888888   0", "2  5   6", "END", "END"}),
         GenKind::Point, 2, 3, 0, 50 + 28 + 6},
    };
    // SCOPED_TRACE names the case in each failed expectation, since all the cases run in one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenScan s = scan(c.text, c.kind);
        EXPECT_EQ(s.coords, c.coords);
        EXPECT_EQ(s.features, c.features);
        EXPECT_EQ(s.parts, c.parts);
        EXPECT_EQ(s.shpWords, c.words);
    }
}

// Each bound moves outward by 0.0001 of its own value: xmin 1000 − 0.1 = 999.9, xmax 1200 + 0.12 =
// 1200.12, ymin −500 − 0.05 = −500.05, ymax −100 + 0.01 = −99.99.
TEST(GenScanTest, ExtentIsPaddedByItsOwnMagnitude) {
    GenScan s = scan(crlf({"1", "  1000   -500", "  1200   -100", "END", "END"}), GenKind::Line);
    EXPECT_DOUBLE_EQ(s.xmin, 999.9);
    EXPECT_DOUBLE_EQ(s.xmax, 1200.12);
    EXPECT_DOUBLE_EQ(s.ymin, -500.05);
    EXPECT_DOUBLE_EQ(s.ymax, -99.99);

    // Zero pads by zero, so two points at the origin give a box of zero width.
    s = scan(crlf({"0  0   0", "1  0   0", "END", "END"}), GenKind::Point);
    EXPECT_EQ(s.coords, 2);
    EXPECT_EQ(s.xmin, 0);
    EXPECT_EQ(s.xmax, 0);

    // Nothing to bound: a zero box, never min above max.
    for (GenKind kind : {GenKind::Point, GenKind::Line}) {
        s = scan(kind == GenKind::Point ? crlf({"END", "END"}) : crlf({"1", "END", "END"}), kind);
        EXPECT_EQ(s.xmin, 0);
        EXPECT_EQ(s.ymin, 0);
        EXPECT_EQ(s.xmax, 0);
        EXPECT_EQ(s.ymax, 0);
    }

    // Far beyond the old start values the box still holds every coordinate.
    s = scan(crlf({"1", "  -3E+12   5E+12", "  -2E+12   6E+12", "END", "END"}), GenKind::Line);
    EXPECT_LE(s.xmin, -3e12);
    EXPECT_GE(s.xmax, -2e12);
    EXPECT_LE(s.ymin, 5e12);
    EXPECT_GE(s.ymax, 6e12);
}

// The Main window accepts "end" and "End" as END, while the Map window takes them for bad data and
// raises TypeMismatch.
TEST(GenScanTest, EndComparedAsEachWindowDoes) {
    const QByteArray text = crlf({"1", "  1   2", "  3   4", "end", "End"});
    GenScan s = scan(text, GenKind::Line, Window::Main);
    EXPECT_EQ(s.coords, 2);
    EXPECT_EQ(s.features, 1);
    EXPECT_EQ(errorOf([&] { scan(text, GenKind::Line, Window::Map); }), vb::err::TypeMismatch);
}

// Bare LF line ends, and a last line with no end at all, scan the same as CR LF.
TEST(GenScanTest, LineEndsWithoutCarriageReturnRead) {
    GenScan s = scan("1\n  1   2\n  3   4\nEND\nEND", GenKind::Line);
    EXPECT_EQ(s.coords, 2);
    EXPECT_EQ(s.features, 1);
}

// Text that runs out early raises InputPastEnd, and text that is there but unreadable raises
// TypeMismatch naming its line. Lines need both closing ENDs, while points need only one. 10000
// bytes with no line break are refused as a line too long.
TEST(GenScanTest, CutOffOrGarbledFilesGiveClearErrors) {
    struct Case {
        const char* what;
        QByteArray text;
        GenKind kind;
        int error;
        const char* says;
    };
    const Case cases[] = {
        {"empty file", "", GenKind::Line, vb::err::InputPastEnd, "途中で切れています"},
        {"cut inside a feature", crlf({"1", "  1   2", "  3   4"}), GenKind::Line, vb::err::InputPastEnd, "：3 行目"},
        {"cut in a number", "1\r\n  1   2\r\n  3   4", GenKind::Line, vb::err::InputPastEnd, "途中で切れています"},
        {"one closing END for lines", crlf({"1", "  1   2", "END"}), GenKind::Line, vb::err::InputPastEnd, "途中で切れています"},
        {"points without END", crlf({"0  1   2", "1  3   4"}), GenKind::Point, vb::err::InputPastEnd, "途中で切れています"},
        {"no first id", crlf({"  1   2", "END", "END"}), GenKind::Line, vb::err::TypeMismatch, "：1 行目"},
        {"a word for a vertex", crlf({"1", "  1   2", "abc", "END", "END"}), GenKind::Line, vb::err::TypeMismatch,
         "：3 行目"},
        {"a blank line", crlf({"1", "  1   2", "", "END", "END"}), GenKind::Polygon, vb::err::TypeMismatch, "：3 行目"},
        {"one number", crlf({"1", "  1", "END", "END"}), GenKind::Line, vb::err::TypeMismatch, "：2 行目"},
        {"junk after END", crlf({"1", "  1   2", "END", "x", "END"}), GenKind::Line, vb::err::TypeMismatch, "：4 行目"},
        {"data after the closing END", crlf({"1", "  1   2", "END", "END", "  5   6"}), GenKind::Line,
         vb::err::TypeMismatch, "：5 行目"},
        {"a point after END", crlf({"0  1   2", "END", "1  3   4"}), GenKind::Point, vb::err::TypeMismatch, "：3 行目"},
        {"a point without index", crlf({"1   2", "END", "END"}), GenKind::Point, vb::err::TypeMismatch, "：1 行目"},
        {"binary bytes", QByteArray("1\r\n\x00\x01\x02\r\nEND\r\nEND\r\n", 18), GenKind::Line,
         vb::err::TypeMismatch, "：2 行目"},
        {"no line breaks at all", QByteArray(10000, '7'), GenKind::Line, vb::err::TypeMismatch, "が長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            scan(c.text, c.kind);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), c.error);
            EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.says))) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(QLatin1String("a.gen"))) << e.Description().toStdString();
        }
    }
    // A path the MemoryIo never held raises FileNotFound before any text is read.
    vb::MemoryIo io;
    EXPECT_EQ(errorOf([&] { FileLenG(io, QStringLiteral("/w/none.gen"), GenKind::Line); }), vb::err::FileNotFound);
}

// Feature 1: the leading break opens nothing, then vertices 1 and 2 form a part. The double break
// opens one part for vertices 3 and 4, and the trailing break adds none, giving 2 parts and 4
// vertices. Feature 2 holds vertices 5 and 6.
TEST(GenScanTest, PrintedBuffersScanAsTheyWereBuilt) {
    // Buffer -> text -> scan: features, parts and coordinates as the buffer holds them, marks that
    // open no part left out.
    Buffer b;
    b.part();  // a break before any vertex
    b.add(1, 1);
    b.add(2, 2);
    b.part();
    b.part();  // two in a row
    b.add(3, 3);
    b.add(4, 4);
    b.part();  // before the feature's end
    b.feature();
    b.add(5, 5);
    b.add(6, 6);
    vb::MemoryIo io;
    printGen(io, kGen, GenKind::Line, b.x.data(), b.y.data(), static_cast<int64_t>(b.x.size()));
    GenScan s = FileLenG(io, kGen, GenKind::Line);
    EXPECT_EQ(s.coords, 6);
    EXPECT_EQ(s.features, 2);
    EXPECT_EQ(s.parts, 1);
    EXPECT_EQ(s.largestFeature, 4);
    // Each record is 4 words of record header plus half its content bytes: 44 fixed, 4 per part
    // and 16 per vertex, so 58 + 4 for the first feature and 40 + 4 for the second.
    EXPECT_EQ(s.shpWords, 50 + (4 + (44 + 8 + 64) / 2) + (4 + (44 + 4 + 32) / 2));
}

}  // namespace
