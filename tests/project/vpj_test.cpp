// The project file: the bytes the writer puts down, the reader on the same bytes and on variants of
// them, round trips, hostile files, and writes that fail half-way.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/vb/io.h"
#include "platform/vb/paths.h"
#include "project/vpj.h"
#include "samples.h"
#include "support/errors.h"

using namespace project;
using projtest::crlf;
using projtest::expectSameProject;
using projtest::expectSameView;
using projtest::sample;

namespace {

const QString Path = QStringLiteral("/maps/道路.VPJ");

// Each call builds a fresh in-memory store holding only these bytes at Path, so every case reads
// its own file and nothing carries over between cases.
ReadResult readBytes(const QByteArray& bytes) {
    vb::MemoryIo io;
    io.put(Path, bytes);
    return read(io, Path);
}

// Expects every line to end in CR LF, as encode's output does. The split on LF leaves one empty
// piece after the final line end, and each kept line still ends in its CR.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();  // after the last line end
    for (QByteArray& l : lines) l.chop(1);  // its CR
    return lines;
}

// Inverse of linesOf: it puts CR LF after every line, the last one included. So
// joinLines(linesOf(b)) gives back b for writer output, and a test can swap one line and keep the
// rest byte-identical.
QByteArray joinLines(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
}

// A small project and its file, composed by hand from the format: CP932 names, CR LF line ends.
Project smallProject() {
    // Each value here matches SmallFile item by item. mainWindow {15, 0, 12000, 9000} is held as
    // left, top, width, height but written as top, left, height, width. That is why the file shows
    // 0, 15, 9000, 12000.
    Project p;
    p.ProjName = QStringLiteral("道路");
    p.ProjPath = QStringLiteral("/data/道路.VPJ");
    p.mainWindow = {15, 0, 12000, 9000};
    p.GlobalColors = {16777215, 65535, 255, 16744576};
    // Thirteen toolbar colours follow the four global ones in the file. Only the second differs,
    // so a swapped or shifted slot shows up as a byte difference.
    p.ToolbarColors.fill(12632256);
    p.ToolbarColors[1] = 255;

    View v1;
    v1.window = {120, 240, 6000, 4500};
    v1.record = {QStringLiteral("ビュー"), 16777215, 1};
    v1.extent = {-35000.5, -36000.25, 12000, 13500.125};
    v1.centerX = 12750.3125;
    v1.centerY = -35500.375;
    ThemeRecord t;
    t.SymColor = 255;
    t.Shown = 1;
    t.ThemeName = QStringLiteral("道路");
    t.WorkName = QStringLiteral("road");
    t.FilePath = QStringLiteral("/data/road.shp");
    t.ShapeKind = 1;
    t.SelFlags = QStringLiteral("0101");
    t.SelLayer = QStringLiteral("TMPS3");
    t.SymSize = 2;
    t.LabelBold = 1;
    t.LabelFont = QStringLiteral("ＭＳ ゴシック");
    t.LabelField = QStringLiteral("NAME");
    t.LabelSize = 9;
    t.GradOn = 1;
    t.GradField = QStringLiteral("WIDTH");
    t.GradCount = 5;
    t.GradFile = QStringLiteral("/data/road.GIN");
    t.TopColor = 255;
    t.BottomColor = 16711680;
    t.MinScale = 0.5;
    // 2.5e15 is large enough that the writer switches to exponent form, so the file holds
    // "2.5E+15".
    t.MaxScale = 2.5e15;
    v1.themes = {t};

    View v2;
    v2.window = {0, 0, 4800, 3600};
    v2.record = {QStringLiteral("View02"), 0, 2};
    v2.extent = {35.5, 35.25, 139.125, 139.375};
    // -0.0001 stays in fixed form, while 0.00001 on the next line is written as "1E-05". The pair
    // pins down where the writer changes notation for small magnitudes.
    v2.centerX = -0.0001;
    v2.centerY = 0.00001;
    p.views = {v1, v2};
    return p;
}

// Two views: the first has one theme whose line holds 27 comma-separated items; the second has
// none and ends with a theme count of 0. Strings are quoted, while numbers and tags each sit on
// their own CR LF line.
const QByteArray SmallFile =
    "\"(DozodAzo Ver2.0x Project File VPJ)\"\r\n"
    "\"\x93\xb9\x98\x48\"\r\n"                 // 道路
    "\"/data/\x93\xb9\x98\x48.VPJ\"\r\n"
    "\"(FORM-SIZE POSITION)\"\r\n"
    "0\r\n15\r\n9000\r\n12000\r\n"             // top, left, height, width
    "\"(COLOR)\"\r\n"
    "16777215\r\n65535\r\n255\r\n16744576\r\n"
    "12632256\r\n255\r\n12632256\r\n12632256\r\n12632256\r\n12632256\r\n12632256\r\n"
    "12632256\r\n12632256\r\n12632256\r\n12632256\r\n12632256\r\n12632256\r\n"
    "\"(MAPINFO)\"\r\n"
    "2\r\n"
    "1\r\n120\r\n240\r\n6000\r\n4500\r\n"      // position, left, top, width, height
    "\"\x83\x72\x83\x85\x81\x5b\"\r\n"         // ビュー
    "16777215\r\n1\r\n"
    "\"(EXTENT)\"\r\n"
    "-35000.5,-36000.25,12000,13500.125\r\n"
    "\"(CENTER)\"\r\n"
    "12750.3125\r\n-35500.375\r\n"
    "\"(LAYLST)\"\r\n"
    "1\r\n"
    "255,1,\"\x93\xb9\x98\x48\",\"road\",\"/data/road.shp\",\"\",1,0,\"0101\",\"TMPS3\",2,0,1,0,"
    "\"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\",0,\"NAME\",9,1,\"WIDTH\",5,\"/data/road.GIN\","
    "255,16711680,0,0.5,2.5E+15\r\n"
    "2\r\n0\r\n0\r\n4800\r\n3600\r\n"
    "\"View02\"\r\n"
    "0\r\n2\r\n"
    "\"(EXTENT)\"\r\n"
    "35.5,35.25,139.125,139.375\r\n"
    "\"(CENTER)\"\r\n"
    "-0.0001\r\n1E-05\r\n"
    "\"(LAYLST)\"\r\n"
    "0\r\n";

// The folder must exist in the store before writing. The paths() check shows the write leaves no
// second file, such as a temporary one, beside the target.
TEST(VpjWriter, WritesTheFormatByteForByte) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/maps"));
    write(io, Path, smallProject());
    EXPECT_EQ(io.get(Path), SmallFile);
    EXPECT_EQ(io.paths(), QStringList{Path});  // nothing left beside it
}

// Three name lines, the form tag and 4 numbers make 8. The colour tag and 17 colours reach 26,
// then the MAPINFO tag and the view count give 28. Index 27 is therefore the count.
TEST(VpjWriter, ProjectWithoutViewsIs28Lines) {
    Project p;
    p.ProjName = QStringLiteral("空");
    p.ProjPath = QStringLiteral("/a/空.VPJ");
    const QList<QByteArray> lines = linesOf(encode(p));
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines[1], QByteArray("\"\x8b\xf3\""));
    EXPECT_EQ(lines[26], QByteArray("\"(MAPINFO)\""));
    EXPECT_EQ(lines[27], QByteArray("0"));
    EXPECT_TRUE(encode(p).endsWith("\r\n0\r\n"));
}

// Each value is written as its shortest text that reads back to the same double. -0.0 prints as
// "0", and 0.1 + 0.2 needs all 17 significant digits.
TEST(VpjWriter, DoublesTakeTheFewestDigitsThatReadBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},          {-0.0, "0"},         {0.5, "0.5"},      {-1234.5, "-1234.5"},
        {1e15, "1E+15"},   {1.5e-7, "1.5E-07"}, {0.0001, "0.0001"}, {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.30000000000000004"},     {1e300, "1E+300"}, {-2.5e-300, "-2.5E-300"},
        {35.68016810000001, "35.68016810000001"},
    };
    for (const Case& c : cases) {
        Project p;
        // A single default view. Its block starts at index 28, right after the 28 lines of an
        // empty project.
        p.views.emplace_back().centerX = c.value;
        const QList<QByteArray> lines = linesOf(encode(p));
        // Within a view block, index 28 is its position line. Then come left, top, width, height,
        // name, colour, coordinate system, EXTENT tag, extent and CENTER tag, so centerX sits at
        // 28 + 11.
        EXPECT_EQ(lines[28 + 11], QByteArray(c.text)) << c.text;
        const ReadResult r = readBytes(encode(p));
        ASSERT_TRUE(r.complete()) << r.reason;
        EXPECT_EQ(r.project.views[0].centerX, c.value) << c.text;
    }
    Project p;
    // An infinite value has no text form in the file, so encode throws the Overflow error rather
    // than writing anything.
    p.views.emplace_back().extent.top = std::numeric_limits<double>::infinity();
    EXPECT_EQ(testsupport::errorOf([&] { encode(p); }), vb::err::Overflow);
}

TEST(VpjReader, ReadsTheHandMadeFile) {
    const ReadResult r = readBytes(SmallFile);
    ASSERT_TRUE(r.complete()) << r.reason;
    // Even a complete read reports ViewCount as the last section reached; the views themselves are
    // judged by their own stage.
    EXPECT_EQ(r.reached, Section::ViewCount);
    EXPECT_TRUE(r.reason.isEmpty());
    expectSameProject(r.project, smallProject());
}

// What the reader accepts besides what the writer writes: the header and tags in any case, numbers
// in every form, items divided into lines in any way, LF alone, anything after the last block.
TEST(VpjReader, AcceptedVariants) {
    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> change;
    } cases[] = {
        {"header upper case", [](QByteArray b) { return b.replace("(DozodAzo", "(DOZODAZO"); }},
        {"header lower case", [](QByteArray b) { return b.replace("(DozodAzo", "(dozodazo"); }},
        {"header of another version", [](QByteArray b) { return b.replace("Ver2.0x Project File VPJ", "Ver9"); }},
        {"tags in lower case", [](QByteArray b) {
             // Only the six section tags are lowered; the header keeps its case, so this case
             // checks tag matching apart from header matching.
             for (const char* tag : {"(FORM-SIZE POSITION)", "(COLOR)", "(MAPINFO)", "(EXTENT)", "(CENTER)", "(LAYLST)"})
                 b.replace(tag, QByteArray(tag).toLower());
             return b;
         }},
        {"tags unquoted", [](QByteArray b) { return b.replace("\"(COLOR)\"", "(COLOR)").replace("\"(CENTER)\"", "(CENTER)"); }},
        {"LF alone", [](QByteArray b) { return b.replace("\r\n", "\n"); }},
        {"one item a line", [](QByteArray b) { return b.replace(",", "\r\n"); }},
        {"one line", [](QByteArray b) { return b.replace("\r\n", ","); }},
        {"blanks around numbers", [](QByteArray b) { return b.replace("\r\n9000\r\n", "\r\n  9000 \r\n"); }},
        {"anything after the last block", [](QByteArray b) { return b + "\"(MORE)\",1,2\r\ngarbage\xff\r\n"; }},
        {"numbers in other forms", [](QByteArray b) {
             // Each replacement keeps the value: ".5" for 0.5, "25e14" for 2.5E+15, "-3.50005E+04"
             // for -35000.5, "+0.00001" for 1E-05, and "4500.0" for the whole number 4500.
             return b.replace(",0.5,2.5E+15\r\n", ",.5,25e14\r\n")
                 .replace("-35000.5,", "-3.50005E+04,")
                 .replace("\r\n1E-05\r\n", "\r\n+0.00001\r\n")
                 .replace("\r\n4500\r\n", "\r\n4500.0\r\n");
         }},
    };
    for (const Case& c : cases) {
        const ReadResult r = readBytes(c.change(SmallFile));
        ASSERT_TRUE(r.complete()) << c.what << ": " << r.reason;
        expectSameProject(r.project, smallProject(), c.what);
    }
}

// Each header is a truncated tag, a number, an empty string, a tag without its parentheses, or one
// with a blank inside the quotes. Each must be refused before any project field is filled.
TEST(VpjReader, RefusedHeaders) {
    for (const QByteArray header : {"\"(DozodAz\"", "12345", "\"\"", "\"DozodAzo Ver2.0x\"",
                                    "\" (DozodAzo Ver2.0x Project File VPJ)\""}) {
        QByteArray bytes = SmallFile;
        bytes.replace("\"(DozodAzo Ver2.0x Project File VPJ)\"", header);
        const ReadResult r = readBytes(bytes);
        EXPECT_EQ(r.outcome, Outcome::Refused) << header.toStdString();
        EXPECT_EQ(r.reached, Section::None);
        EXPECT_TRUE(r.project.ProjName.isEmpty());
    }
}

// The second write starts from what was read. Equal bytes show that reading keeps every item the
// writer needs, and that the writer's output depends only on the project.
TEST(VpjRoundTrip, ThreeViewsWithEveryKindOfTheme) {
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/maps"));
    write(io, Path, sample());
    const ReadResult r = read(io, Path);
    ASSERT_TRUE(r.complete()) << r.reason;
    expectSameProject(r.project, sample());

    // Written again, the same bytes.
    const QByteArray first = io.get(Path);
    write(io, Path, r.project);
    EXPECT_EQ(io.get(Path), first);
}

// A view sheet whose coordinate-system box was typed into holds no entry (-1): the file keeps it,
// and it reads back with every view and theme after it.
TEST(VpjRoundTrip, CoordinateSystemWithNoEntryPicked) {
    // -1 is below the usual entries but must still be written and read as a valid coordinate
    // system, not taken as a range failure.
    Project p = sample();
    p.views[0].record.CoordSys = -1;
    vb::MemoryIo io;
    io.addFolder(QStringLiteral("/maps"));
    write(io, Path, p);
    const ReadResult r = read(io, Path);
    ASSERT_TRUE(r.complete()) << r.reason;
    ASSERT_EQ(r.project.views.size(), p.views.size());
    expectSameProject(r.project, p);
}

// The file cut short after every line: reading stops silently with what it read, each view either
// complete and equal to what was written, or the last one and incomplete.
TEST(VpjHostile, CutAfterEveryLine) {
    // Both line ends are tried, since the reader accepts LF alone. Each prefix of 0 to all lines
    // is read.
    const Project written = sample();
    const QList<QByteArray> lines = linesOf(encode(written));
    for (const char* end : {"\r\n", "\n"}) {
        for (qsizetype k = 0; k <= lines.size(); ++k) {
            QByteArray bytes;
            for (qsizetype i = 0; i < k; ++i) bytes += lines[i] + end;
            const ReadResult r = readBytes(bytes);
            const std::string where = "after line " + std::to_string(k);
            // With every line present the file is whole, so only the complete flag is checked.
            if (k == lines.size()) {
                EXPECT_TRUE(r.complete()) << where;
                continue;
            }
            EXPECT_EQ(r.outcome, Outcome::Failed) << where;
            EXPECT_FALSE(r.reason.isEmpty()) << where;
            // These thresholds follow the layout: 3 lines finish the names, 8 the main window, 26
            // the colours and 28 the view count. Below 3 lines even the header is not fully past.
            const Section expected = k >= 28 ? Section::ViewCount
                                   : k >= 26 ? Section::Colors
                                   : k >= 8  ? Section::MainWindow
                                   : k >= 3  ? Section::Names
                                             : Section::None;
            EXPECT_EQ(r.reached, expected) << where;
            const auto& views = r.project.views;
            ASSERT_LE(views.size(), written.views.size()) << where;
            for (size_t i = 0; i < views.size(); ++i) {
                // Every view except the last must equal the written one. The last is the one the
                // cut fell into, so it may not be Complete.
                if (i + 1 < views.size()) expectSameView(views[i], written.views[i], where);
                else EXPECT_NE(views[i].stage, View::Stage::Complete) << where;
            }
            // A Described view has its record read. Its themes read so far must be a prefix of the
            // written themes, each equal.
            if (!views.empty() && views.back().stage == View::Stage::Described) {
                const View& w = written.views[views.size() - 1];
                projtest::expectSameViewRecord(views.back().record, w.record, where);
                ASSERT_LE(views.back().themes.size(), w.themes.size());
                for (size_t t = 0; t < views.back().themes.size(); ++t)
                    projtest::expectSameTheme(views.back().themes[t], w.themes[t], where);
            }
        }
    }
}

// Cut anywhere, even inside an item: never a crash; complete only when nothing but the last line
// end is missing.
TEST(VpjHostile, CutAfterEveryByte) {
    // Byte n = 0 to size - 1 is the cut point, so cuts inside quoted strings and numbers are
    // covered too.
    const QByteArray bytes = encode(sample());
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const ReadResult r = readBytes(bytes.left(n));
        // Only n = size - 2 (final CR LF missing) and n = size - 1 (final LF missing) may count as
        // complete; any shorter cut must not.
        EXPECT_EQ(r.complete(), n >= bytes.size() - 2) << n;
    }
}

// A section tag out of place: the message, the views before it complete, and a view whose tag it
// was keeps its place, name, colour and coordinate system but no theme.
TEST(VpjHostile, SectionTagOutOfPlace) {
    const Project written = sample();
    const QList<QByteArray> lines = linesOf(encode(written));
    int tags = 0;
    // Starts at 1 to skip the header, which also begins with a quote and parenthesis but is
    // checked by RefusedHeaders.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].startsWith("\"(")) continue;
        ++tags;
        QList<QByteArray> changed = lines;
        // A CENTER tag becomes EXTENT and any other tag becomes CENTER, so every tag is replaced
        // by one that is valid somewhere but wrong here.
        changed[i] = lines[i] == "\"(CENTER)\"" ? "\"(EXTENT)\"" : "\"(CENTER)\"";
        const ReadResult r = readBytes(joinLines(changed));
        const std::string where = "line " + std::to_string(i + 1) + " " + lines[i].toStdString();
        EXPECT_EQ(r.outcome, Outcome::Refused) << where;
        const auto& views = r.project.views;
        for (size_t k = 0; k + 1 < views.size(); ++k) expectSameView(views[k], written.views[k], where);
        // Indices below 28 are the three tags before MAPINFO's count, so no view block has begun.
        if (i < 28) {
            EXPECT_TRUE(views.empty()) << where;
            continue;
        }
        ASSERT_FALSE(views.empty()) << where;
        // An out-of-place tag inside a view still leaves the record read before it, hence
        // Described and no themes.
        EXPECT_EQ(views.back().stage, View::Stage::Described) << where;
        EXPECT_TRUE(views.back().themes.empty()) << where;
        const View& w = written.views[views.size() - 1];
        projtest::expectSameViewRecord(views.back().record, w.record, where);
        EXPECT_EQ(views.back().window.width, w.window.width) << where;
    }
    // Three tags precede the views (FORM-SIZE, COLOR, MAPINFO), and each of the sample's three
    // views has EXTENT, CENTER and LAYLST.
    EXPECT_EQ(tags, 3 + 3 * 3);
}

// Items that are no number or out of the range of their kind or meaning stop reading silently,
// keeping what came before.
TEST(VpjHostile, NumbersOutOfRange) {
    // Lines (1-based) of the sample: 28 view count; view 1: 30-33 window, 36 CoordSys, 38 extent,
    // 40 centre X, 43 theme count, 44 its first theme line.
    struct Case {
        int line;
        QByteArray text;
        Section reached;
        size_t views;
        // Ignored when views is 0.
        View::Stage stage;  // of the last view
        size_t themes;
    } cases[] = {
        {5, "1E+10", Section::Names, 0, {}, 0},
        {10, "4294967296", Section::MainWindow, 0, {}, 0},
        {10, "\"red\"", Section::MainWindow, 0, {}, 0},
        {28, "40000", Section::Colors, 0, {}, 0},
        {28, "-1", Section::Colors, 0, {}, 0},
        {28, "\"(EXTENT)\"", Section::Colors, 0, {}, 0},
        {30, "2147483648", Section::ViewCount, 1, View::Stage::Begun, 0},
        {36, "4", Section::ViewCount, 1, View::Stage::Begun, 0},
        {36, "-2", Section::ViewCount, 1, View::Stage::Begun, 0},
        {36, "32768", Section::ViewCount, 1, View::Stage::Begun, 0},
        {38, "1E+999,0,0,0", Section::ViewCount, 1, View::Stage::Described, 0},
        {40, "abc", Section::ViewCount, 1, View::Stage::Described, 0},
        {40, "", Section::ViewCount, 1, View::Stage::Described, 0},
        {40, "1.5.5", Section::ViewCount, 1, View::Stage::Described, 0},
        {43, "-1", Section::ViewCount, 1, View::Stage::Described, 0},
        {43, "1000000", Section::ViewCount, 1, View::Stage::Described, 4},  // the next block is no theme line
        {44, "255,1,\"a\",\"a\",\"/a.shp\",\"\",3,0,\"\",\"\",0,0,0,0,\"\",0,\"\",0,0,\"\",0,\"\",0,0,0,0,0",
         Section::ViewCount, 1, View::Stage::Described, 0},  // ShapeKind 3
        {44, "255,1,\"a\",\"a\",\"/a.shp\",\"\",0,0,\"\",\"\",70000,0,0,0,\"\",0,\"\",0,0,\"\",0,\"\",0,0,0,0,0",
         Section::ViewCount, 1, View::Stage::Described, 0},  // SymSize beyond 16 bits
        {45, "1", Section::ViewCount, 1, View::Stage::Described, 1},  // a line of one item
    };
    const QList<QByteArray> lines = linesOf(encode(sample()));
    for (const Case& c : cases) {
        QList<QByteArray> changed = lines;
        // Case lines are 1-based, as in the comment above; the list is 0-based.
        changed[c.line - 1] = c.text;
        const ReadResult r = readBytes(joinLines(changed));
        const std::string where = "line " + std::to_string(c.line) + " " + c.text.toStdString();
        EXPECT_EQ(r.outcome, Outcome::Failed) << where;
        EXPECT_EQ(r.reached, c.reached) << where << " " << r.reason;
        ASSERT_EQ(r.project.views.size(), c.views) << where;
        // With no view begun there is no stage or theme count to check.
        if (c.views == 0) continue;
        EXPECT_EQ(r.project.views.back().stage, c.stage) << where << " " << r.reason;
        EXPECT_EQ(r.project.views.back().themes.size(), c.themes) << where;
    }
}

// The reader holds at most 100 views and 121 themes per view. One more of either stops reading as
// a failure, keeping everything up to the limit.
TEST(VpjHostile, MoreViewsOrThemesThanTheTablesHold) {
    Project p;
    p.views.resize(101);
    for (size_t k = 0; k < p.views.size(); ++k) p.views[k].record.ViewName = QStringLiteral("V%1").arg(k + 1);
    ReadResult r = readBytes(encode(p));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    // The 100th view is Complete and named V100, showing the views were kept in file order up to
    // the limit.
    ASSERT_EQ(r.project.views.size(), 100u);  // the 101st block is not begun
    EXPECT_EQ(r.project.views.back().stage, View::Stage::Complete);
    EXPECT_EQ(r.project.views.back().record.ViewName, QStringLiteral("V100"));

    p.views.resize(100);
    // Exactly 100 views is within the table and reads as complete.
    EXPECT_TRUE(readBytes(encode(p)).complete());

    Project q;
    View& v = q.views.emplace_back();
    // 122 themes in one view: the reader keeps the first 121, T0 to T120, then fails on the next.
    for (int t = 0; t < 122; ++t)
        v.themes.push_back(projtest::theme(0, QStringLiteral("T%1").arg(t), QStringLiteral("t"), QStringLiteral("/t.shp")));
    r = readBytes(encode(q));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    ASSERT_EQ(r.project.views.size(), 1u);
    EXPECT_EQ(r.project.views[0].stage, View::Stage::Described);
    ASSERT_EQ(r.project.views[0].themes.size(), 121u);
    EXPECT_EQ(r.project.views[0].themes.back().ThemeName, QStringLiteral("T120"));

    // 121 themes is the most a view can hold and still read completely.
    v.themes.pop_back();
    EXPECT_TRUE(readBytes(encode(q)).complete());
}

// Missing, empty and folder paths fail before any header is seen. Unreadable bytes get as far as
// the header and are refused; all four leave reached at None with a reason.
TEST(VpjHostile, FilesThatAreNoProject) {
    vb::MemoryIo io;
    io.put(QStringLiteral("/a/empty.VPJ"), {});
    // The length is given because the bytes start with a NUL, which would otherwise end the
    // literal at once.
    io.put(QStringLiteral("/a/binary.VPJ"), QByteArray("\x00\x01\xff\xfe\"\r\n,,,\x81", 10));
    io.addFolder(QStringLiteral("/a/folder.VPJ"));
    struct Case {
        const char* path;
        Outcome outcome;
    } cases[] = {
        {"/a/missing.VPJ", Outcome::Failed},
        {"/a/empty.VPJ", Outcome::Failed},
        {"/a/folder.VPJ", Outcome::Failed},
        {"/a/binary.VPJ", Outcome::Refused},
    };
    for (const Case& c : cases) {
        const ReadResult r = read(io, QString::fromLatin1(c.path));
        EXPECT_EQ(r.outcome, c.outcome) << c.path;
        EXPECT_EQ(r.reached, Section::None) << c.path;
        EXPECT_FALSE(r.reason.isEmpty()) << c.path;
    }
    io.put(Path, SmallFile);
    // The file exists and is valid, so the failure here can come only from the refused open.
    io.failOpens(true);
    EXPECT_EQ(read(io, Path).outcome, Outcome::Failed);
}

// A string the file cannot hold is refused before anything is written, naming the item.
TEST(VpjWriter, RefusesTextsTheFileCannotHold) {
    using Change = std::function<void(Project&)>;
    // view is 1-based with 0 for project-level items, and slot is the 0-based theme index with -1
    // for items outside a theme.
    struct Case {
        const char* what;
        Change change;
        const char* field;
        int view, slot;
    } cases[] = {
        {"quote in the project name", [](Project& p) { p.ProjName = "a\"b"; }, "ProjName", 0, -1},
        {"line break in the project path", [](Project& p) { p.ProjPath = "/a\n/b.VPJ"; }, "ProjPath", 0, -1},
        {"quote in a view name", [](Project& p) { p.views[1].record.ViewName = "\"x"; }, "ViewName", 2, -1},
        {"CR in a theme name", [](Project& p) { p.views[0].themes[2].ThemeName = "a\rb"; }, "ThemeName", 1, 2},
        {"quote in a file path", [](Project& p) { p.views[0].themes[0].FilePath = "/d/\"q\".shp"; }, "FilePath", 1, 0},
        {"quote in the label font", [](Project& p) { p.views[1].themes[0].LabelFont = "A\"B"; }, "LabelFont", 2, 0},
        {"line break in the break file", [](Project& p) { p.views[0].themes[2].GradFile = "/g\r\n.GIN"; }, "GradFile", 1, 2},
        {"a path CP932 cannot hold", [](Project& p) { p.views[0].themes[1].OrgPath = "/data/Müller/a.shp"; }, "OrgPath", 1, 1},
        {"a wave dash that comes back as another", [](Project& p) { p.views[0].themes[0].FilePath = "/data/1〜2.shp"; },
         "FilePath", 1, 0},
        {"a selection layer CP932 cannot hold", [](Project& p) { p.views[0].themes[0].SelLayer = "TMPS😀"; }, "SelLayer", 1, 0},
    };
    // Each case starts with SmallFile in place. After the refusal it must still be there
    // unchanged, and no other path may exist.
    for (const Case& c : cases) {
        vb::MemoryIo io;
        io.put(Path, SmallFile);
        Project p = sample();
        c.change(p);
        // A write that returns normally is a failure of the test; only UnwritableText is expected.
        try {
            write(io, Path, p);
            ADD_FAILURE() << c.what << ": written";
        } catch (const UnwritableText& e) {
            EXPECT_EQ(e.item().field, QString::fromLatin1(c.field)) << c.what;
            EXPECT_EQ(e.item().view, c.view) << c.what;
            EXPECT_EQ(e.item().slot, c.slot) << c.what;
            EXPECT_EQ(e.Description(), e.item().message());
            EXPECT_TRUE(e.item().message().startsWith(QStringLiteral("VPJファイルに書けない文字があります："))) << c.what;
        }
        EXPECT_EQ(io.get(Path), SmallFile) << c.what;
        EXPECT_EQ(io.paths(), QStringList{Path}) << c.what;
    }

    // A name that is only shown may lose a character CP932 lacks; it is no file name.
    Project p = sample();
    // ViewName is display text, so a character CP932 lacks may be lost. The same wave dash in
    // FilePath above is refused, since a file name must come back unchanged.
    p.views[0].record.ViewName = QStringLiteral("1〜2");
    EXPECT_NO_THROW(encode(p));

    // The message names the view and the theme.
    Unwritable u{QStringLiteral("FilePath"), QStringLiteral("/a\"b.shp"), 1, 0, QStringLiteral("ビュー"),
                 QStringLiteral("道路")};
    // The message places the view and theme names in corner brackets before the field's text.
    EXPECT_EQ(u.message(), QStringLiteral("VPJファイルに書けない文字があります：ビュー「ビュー」テーマ「道路」のファイル「/a\"b.shp」"));
}

// A file name kept as the bytes of a CP932 name (unpacked from a Japanese archive) is written as
// those bytes, and its reading names the same file again.
TEST(VpjWriter, NamesKeptAsBytesAreWrittenAsTheirCp932Reading) {
    Project p = smallProject();
    // fromNativeName turns the raw CP932 bytes into a string that differs from the Unicode name.
    // The writer must put down the original bytes, which then read back as 道路.shp.
    const QString kept = vb::fromNativeName(QByteArray("/data/\x93\xb9\x98\x48.shp"));  // 道路.shp in CP932
    ASSERT_NE(kept, QStringLiteral("/data/道路.shp"));
    p.views[0].themes[0].FilePath = kept;
    const QByteArray bytes = encode(p);
    EXPECT_TRUE(bytes.contains("\"/data/\x93\xb9\x98\x48.shp\""));
    EXPECT_EQ(readBytes(bytes).project.views[0].themes[0].FilePath, QStringLiteral("/data/道路.shp"));
}

// A write that fails after any number of bytes leaves the old file whole and nothing beside it.
TEST(VpjWriter, FailedWriteLeavesTheOldFileWhole) {
    // For every k below the full size the write breaks part-way, and the old SmallFile must
    // survive. That holds only if the new bytes never replace it until they are all written.
    const QByteArray fresh = encode(sample());
    for (qint64 k = 0; k < fresh.size(); ++k) {
        vb::MemoryIo io;
        io.put(Path, SmallFile);
        io.failWritesAfter(k);
        EXPECT_NE(testsupport::errorOf([&] { write(io, Path, sample()); }), 0) << k;
        EXPECT_EQ(io.get(Path), SmallFile) << k;
        EXPECT_EQ(io.paths(), QStringList{Path}) << k;
    }
    vb::MemoryIo io;
    io.put(Path, SmallFile);
    // Allowing exactly the full size lets the write finish, and the file then holds the new
    // encoding.
    io.failWritesAfter(fresh.size());
    write(io, Path, sample());
    EXPECT_EQ(io.get(Path), fresh);
}

}  // namespace
