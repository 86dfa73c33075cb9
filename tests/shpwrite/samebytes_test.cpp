// The bytes the writers leave, pinned: the number text of the generate files on awkward values, and
// every file that a save as, the whole rewrites of a vertex edit and the rewrite after an edit leave
// for buffers of awkward coordinates (negative, zero and negative zero, tiny, huge, of 15 and of 17
// significant digits, beside the marks). The expected digests are those of the files as these
// writers have always written them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "callsio.h"
#include "fixture.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "shpwrite/rewrite.h"
#include "shpwrite/shptable.h"

using namespace shpwrite;
using namespace shpwtest;

namespace {

// ---- the number text

struct NumberCase {
    // The double handed to vb::numToChars; text is the exact output it must give, byte for byte.
    double value;
    const char* text;
};

// Texts keep at most 15 significant digits and use a signed, at least two digit exponent
// ("1E-05"). Rounding can carry into a new form: 999999999999999.9 rounds to sixteen digits of
// 1E+15, and 0.00009999999999999999 rounds to 0.0001, while 0.000099999999999999, with only 14
// nines, keeps them. Negative zero prints as "0". Subnormals such as 1e-310 print the 15 digits of
// the double actually stored.
const NumberCase kNumbers[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1e-5, "1E-05"},
    {-1e-5, "-1E-05"},
    {0.0001, "0.0001"},
    {0.00009999999999999999, "0.0001"},
    {0.000099999999999999, "9.9999999999999E-05"},
    {123456789012345.6, "123456789012346"},
    {-123456789012345.6, "-123456789012346"},
    {999999999999999.0, "999999999999999"},
    {999999999999999.9, "1E+15"},
    {1e15, "1E+15"},
    {1.5e15, "1.5E+15"},
    {1.0 / 3, "0.333333333333333"},
    {-2.0 / 3, "-0.666666666666667"},
    {0.1 + 0.2, "0.3"},
    {1.0000000000000002, "1"},
    {123456.78901234567, "123456.789012346"},
    {4000000.123, "4000000.123"},
    {-54321.987, "-54321.987"},
    {4049999.9999999995, "4050000"},
    {12345678901.234, "12345678901.234"},
    {1e21, "1E+21"},
    {-1.7976931348623157e308, "-1.79769313486232E+308"},
    {2.2250738585072014e-308, "2.2250738585072E-308"},
    {4.9406564584124654e-324, "4.94065645841247E-324"},
    {1e-310, "9.99999999999997E-311"},
    {-1e-320, "-9.99988867182683E-321"},
    {99999999.0, "99999999"},
    {88888888.0, "88888888"},
    {2.5, "2.5"},
    {100, "100"},
};

// Each value's text as before, and the value that reading the text back gives where the formatter
// says it is the value itself.
TEST(SameBytes, NumberText) {
    // Each case is checked three ways: the text itself, the same text from the overload without
    // the flag, and, where the flag says so, an exact read back.
    for (const NumberCase& c : kNumbers) {
        char out[vb::kNumTextMax];
        bool readsBack = false;
        // numToChars returns the text length and sets readsBack when the formatter says parsing
        // the text gives the value itself.
        const int n = vb::numToChars(c.value, out, readsBack);
        const std::string text(out, static_cast<size_t>(n));
        EXPECT_EQ(text, c.text) << c.value;
        char plain[vb::kNumTextMax];
        // The overload without the flag must write exactly the same bytes.
        EXPECT_EQ(std::string(plain, static_cast<size_t>(vb::numToChars(c.value, plain))), text);
        // Starts at 1 so that a parse which leaves it untouched cannot pass for one of the zero
        // cases.
        double back = 1;
        const auto r = std::from_chars(out, out + n, back);
        if (readsBack) {
            ASSERT_EQ(r.ec, std::errc()) << text;
            EXPECT_EQ(back, c.value) << text;
            // For a zero value the parsed result must be positive zero; EXPECT_EQ above cannot
            // tell -0 from 0.
            EXPECT_TRUE(c.value != 0 || !std::signbit(back));  // -0 reads back as 0
        }
    }
}

// ---- the files of the writers

const QString kProg = QStringLiteral("/prog");
// The working folder lies inside the program folder. All three paths live only in the vb::MemoryIo
// of each case.
const QString kWork = QStringLiteral("/prog/SPTEMP");
const QString kData = QStringLiteral("/data");

using XY = std::pair<double, double>;
// Only the X of a mark tells it apart; its Y is 0.
constexpr XY kFeature{FeatureMarkX, 0};
constexpr XY kPart{PartMarkX, 0};

// Two polygons (the first with a hole) and a third of awkward values, a null record between them.
std::vector<XY> polygons() {
    // The third feature opens and closes on (0, -0.0). The last feature has no closing mark, so
    // the buffer ends inside it.
    return {{-54321.987, 4000000.123},
            {-54321.987, 4000100.5},
            {-54221.0000000001, 4000100.5},
            {-54221.0000000001, 4000000.123},
            {-54321.987, 4000000.123},
            kPart,
            {-54300.333333333336, 4000010.6666666665},
            {-54250.1, 4000010.6666666665},
            {-54250.1, 4000090.2},
            {-54300.333333333336, 4000010.6666666665},
            kFeature,
            kPart,
            kFeature,
            {0.0, -0.0},
            {1e-5, 123456789012345.6},
            {999999999999999.9, 1.0000000000000002},
            {-1e-5, 0.1 + 0.2},
            {0.0, -0.0},
            kFeature,
            {4.9406564584124654e-324, 1e21},
            {1e-310, -2.0 / 3},
            {88888888, 1},
            {99999999, 2},
            {4.9406564584124654e-324, 1e21}};
}

// The same as lines, and as points (a PartMark there is a point without shape).
std::vector<XY> lines() {
    // Works on a copy, so polygons() stays as it is for the polygon cases.
    std::vector<XY> e = polygons();
    // Index 4 is the vertex that closed the first polygon's outer ring.
    e.erase(e.begin() + 4);  // the first line ends before the part break
    return e;
}

// Every file of the io with the digest of its bytes (the table's date of last change left out).
std::map<QString, QString> digests(const vb::MemoryIo& io) {
    // Keys are the full io paths, so a file written to the wrong folder shows up as both
    // unexpected and missing.
    std::map<QString, QString> out;
    for (const auto& [path, bytes] : snapshot(io)) {
        QByteArray b = bytes;
        // Bytes 1 to 3 of a dBase header hold the date of last update. Zeroing them keeps the
        // digest the same from day to day, and the size check keeps short files out of the
        // replace.
        if (path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) && b.size() >= 4) b.replace(1, 3, "\0\0\0", 3);
        // The first 16 hex digits (64 bits) of the SHA-1 are enough to pin the bytes.
        out[path] = QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex().left(16));
    }
    return out;
}

// Under edit (state 1) FilePath is the working copy W.shp in kWork; otherwise it is the own
// shapefile. OrgPath is always the own one. The cases pass shape kind 2 with polygons and 1 with
// lines.
ThemeRecord theme(int16_t editState, int16_t shapeKind) {
    ThemeRecord t;
    t.ThemeName = QStringLiteral("T");
    t.WorkName = QStringLiteral("W");
    t.FilePath = editState == 1 ? kWork + QStringLiteral("/W.shp") : kData + QStringLiteral("/own.shp");
    t.OrgPath = kData + QStringLiteral("/own.shp");
    t.ShapeKind = shapeKind;
    t.EditState = editState;
    return t;
}

// deleted holds feature numbers to drop, and paste is the count of pasted features; every rewrite
// goes to kWork.
WholeRewrite how(GenKind kind, std::vector<int32_t> deleted = {}, int32_t paste = 0) {
    WholeRewrite h;
    h.folder = kWork;
    h.kind = kind;
    h.deleted = std::move(deleted);
    h.pasteRows = paste;
    return h;
}

// The start of an edit and a vertex moved under it: the first rewrite copies the theme's own table,
// the next keeps the working copy's; then (with more) features deleted and pasted.
void editPolygons(vb::Io& io, VELMM1& m1, bool more) {
    // The first rewrite runs with edit state 0, so its table comes from /data/own.dbf.
    setBuffer(m1, polygons());
    rewriteWhole(io, m1, theme(0, 2), how(GenKind::Polygon));
    // Moves vertex 1 of the first ring; the feature count stays the same, so the working table is
    // kept as it is.
    m1.VertexX(1) = -54321.5;
    m1.VertexY(1) = 4000100.25;
    rewriteWhole(io, m1, theme(1, 2), how(GenKind::Polygon));
    if (!more) return;
    m1.VertexX(2) = 1.0 / 3;
    // Feature 2 deleted and one pasted, on top of a moved vertex 2. W.dbf's digest then differs
    // from own.dbf's.
    rewriteWhole(io, m1, theme(1, 2), how(GenKind::Polygon, {2}, 1));
}

struct WriterCase {
    const char* what;
    std::function<void(vb::Io&, VELMM1&)> run;
    // An empty map marks a case that must throw vb::Error and leave the io exactly as it was.
    std::map<QString, QString> files;  // path -> digest; an empty map: the run raises
};

// Lets gtest print a failing case by its description rather than by its raw bytes.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.what; }

class SameFiles : public ::testing::TestWithParam<WriterCase> {};

TEST_P(SameFiles, AsBefore) {
    vb::MemoryIo io;
    io.addFolder(kWork);
    io.addFolder(kData);
    // The theme's own table: four rows.
    CreateTabl(io, kData + QStringLiteral("/own.dbf"), Columns::Plain);
    AddData(io, kData + QStringLiteral("/own.dbf"), 4);
    VELMM1 m1;
    // For a raising case the whole snapshot is compared before and after, so even a half-written
    // scratch file fails it.
    if (GetParam().files.empty()) {
        const auto before = snapshot(io);
        EXPECT_THROW(GetParam().run(io, m1), vb::Error);
        EXPECT_TRUE(snapshot(io) == before);
        return;
    }
    GetParam().run(io, m1);
    const auto got = digests(io);
    // Checked both ways: each file found must be expected with its digest, and each expected file
    // must be found.
    for (const auto& [path, digest] : got) {
        const auto want = GetParam().files.find(path);
        EXPECT_TRUE(want != GetParam().files.end()) << "unexpected file " << path.toStdString();
        if (want != GetParam().files.end()) {
            EXPECT_EQ(digest, want->second) << path.toStdString();
        }
    }
    for (const auto& [path, digest] : GetParam().files)
        EXPECT_TRUE(got.count(path)) << "missing file " << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SameFiles,
    ::testing::Values(
        WriterCase{"save as polygons",
                   [](vb::Io& io, VELMM1& m1) {
                       setBuffer(m1, polygons());
                       // saved.dbf is expected with own.dbf's digest: the same bytes apart from
                       // the zeroed date.
                       saveAs(io, m1, GenKind::Polygon, Window::Main, kProg, kData + QStringLiteral("/saved.shp"));
                   },
                   {{QStringLiteral("/data/own.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/data/saved.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/data/saved.shp"), QStringLiteral("0233131ac068c081")},
                    {QStringLiteral("/data/saved.shx"), QStringLiteral("7e0ed21ea8de8a1e")}}},
        WriterCase{"save as lines keeping the generate file",
                   [](vb::Io& io, VELMM1& m1) {
                       setBuffer(m1, lines());
                       // A name with no extension. With the final true, /prog/LINTEMP.gen is among
                       // the expected files.
                       saveAs(io, m1, GenKind::Line, Window::Map, kProg, kData + QStringLiteral("/saved"), true);
                   },
                   {{QStringLiteral("/data/own.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/data/saved.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/data/saved.shp"), QStringLiteral("b1a21334e620c768")},
                    {QStringLiteral("/data/saved.shx"), QStringLiteral("d810e80c513e9ef5")},
                    {QStringLiteral("/prog/LINTEMP.gen"), QStringLiteral("58acfd48be879cc0")}}},
        WriterCase{"save as points",
                   [](vb::Io& io, VELMM1& m1) {
                       setBuffer(m1, polygons());
                       // The polygon buffer saved as points, where marks count as points too.
                       // pts.dbf is the only table here whose digest differs from own.dbf's.
                       saveAs(io, m1, GenKind::Point, Window::Main, kProg, kData + QStringLiteral("/pts.shp"));
                   },
                   {{QStringLiteral("/data/own.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/data/pts.dbf"), QStringLiteral("f79dadfad614f301")},
                    {QStringLiteral("/data/pts.shp"), QStringLiteral("b0cb77547c941f57")},
                    {QStringLiteral("/data/pts.shx"), QStringLiteral("ee4ce0b0ec244b73")}}},
        WriterCase{"a vertex moved under edit", [](vb::Io& io, VELMM1& m1) { editPolygons(io, m1, false); }, {{QStringLiteral("/data/own.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/prog/SPTEMP/W.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/prog/SPTEMP/W.gen"), QStringLiteral("b45ab31078b61f68")},
                    {QStringLiteral("/prog/SPTEMP/W.shp"), QStringLiteral("c7e8d8a7a343527a")},
                    {QStringLiteral("/prog/SPTEMP/W.shx"), QStringLiteral("7e0ed21ea8de8a1e")}}},
        WriterCase{"polygons deleted and pasted under edit",
                   [](vb::Io& io, VELMM1& m1) { editPolygons(io, m1, true); },
                   {{QStringLiteral("/data/own.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/prog/SPTEMP/W.dbf"), QStringLiteral("794634fca60d5a9d")},
                    {QStringLiteral("/prog/SPTEMP/W.gen"), QStringLiteral("d7490e248179605e")},
                    {QStringLiteral("/prog/SPTEMP/W.shp"), QStringLiteral("3b4f364cb1224cca")},
                    {QStringLiteral("/prog/SPTEMP/W.shx"), QStringLiteral("7e0ed21ea8de8a1e")}}},
        WriterCase{"rewrite after an edit of lines",
                   [](vb::Io& io, VELMM1& m1) {
                       setBuffer(m1, lines());
                       rewriteWhole(io, m1, theme(0, 1), how(GenKind::Line));
                       // Puts a negative zero into vertex 0, whose text is "0" as in kNumbers,
                       // before the rewrite after the edit.
                       m1.VertexY(0) = -0.0;
                       rewriteAfterEdit(io, m1, theme(1, 1), GenKind::Line, kWork, TableStep{});
                   },
                   {{QStringLiteral("/data/own.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/prog/SPTEMP/W.dbf"), QStringLiteral("bb29f484e002c611")},
                    {QStringLiteral("/prog/SPTEMP/W.gen"), QStringLiteral("54ba9dfa74c62864")},
                    {QStringLiteral("/prog/SPTEMP/W.shp"), QStringLiteral("946377bbd1568bdc")},
                    {QStringLiteral("/prog/SPTEMP/W.shx"), QStringLiteral("d810e80c513e9ef5")}}},
        WriterCase{"a vertex past the largest number",
                   [](vb::Io& io, VELMM1& m1) {
                       std::vector<XY> e = polygons();
                       // Index 3 is a vertex of the first outer ring; with it at the largest
                       // double the rewrite is expected to raise.
                       e[3].first = std::numeric_limits<double>::max();
                       setBuffer(m1, e);
                       rewriteWhole(io, m1, theme(0, 2), how(GenKind::Polygon));
                   },
                   {}}),
    [](const ::testing::TestParamInfo<WriterCase>& param) {
        // gtest allows only letters, digits and underscores in parameter names, so only the
        // alphanumeric characters are kept: "save as polygons" becomes "saveaspolygons".
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
