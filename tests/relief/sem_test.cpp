// The elevation mesh reader on small hand-made files and on a mesh of a known height function.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vb/error.h"
#include "relief/relief.h"
#include "relief/sem.h"

namespace {

// Height k of row r, in tenths.
int tenths(int k, int r) { return (k * 7 + r * 3) % 2000 - 100; }

// A mesh file: a header, then `rows` rows of nine characters and 320 fields of five.
QByteArray meshFile(int rows, const char* lineEnd = "\r\n") {
    QByteArray out = QByteArray("SEM TEST MESH") + lineEnd;
    for (int r = 1; r <= rows; ++r) {
        out += QByteArray("ROW").append(QByteArray::number(r).rightJustified(6, ' '));
        for (int k = 1; k <= relief::kSemSize; ++k) out += QByteArray::number(tenths(k, r)).rightJustified(5, ' ');
        out += lineEnd;
    }
    return out;
}

void expectRefused(const QByteArray& bytes, const char* says) {
    try {
        relief::parseSem(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.Description().contains(says)) << e.Description().toStdString();
    }
}

}  // namespace

TEST(SemReader, ReadsEveryFieldInBothLineEnds) {
    for (const char* end : {"\r\n", "\n"}) {
        const relief::SemMesh m = relief::parseSem(meshFile(relief::kSemSize, end));
        for (int r : {1, 2, 160, 319, 320})
            for (int k : {1, 2, 4, 200, 320}) EXPECT_EQ(m.at(k, r), tenths(k, r)) << k << "," << r;
    }
}

TEST(SemReader, ShortLinesAndBlankFieldsAreZero) {
    QByteArray bytes = meshFile(relief::kSemSize);
    // Row 5 keeps its first two fields only; row 6 has a blank field 3 and a field " 1 2 " (blanks
    // inside are passed over); leading blanks move the columns with them.
    QList<QByteArray> lines = bytes.split('\n');
    lines[5] = lines[5].left(9 + 10) + "\r";
    QByteArray row6 = lines[6];
    row6.replace(9 + 10, 5, "     ");
    row6.replace(9 + 15, 5, " 1 2 ");
    lines[6] = "   " + row6;
    const relief::SemMesh m = relief::parseSem(lines.join('\n'));
    EXPECT_EQ(m.at(2, 5), tenths(2, 5));
    EXPECT_EQ(m.at(3, 5), 0);
    EXPECT_EQ(m.at(320, 5), 0);
    EXPECT_EQ(m.at(3, 6), 0);
    EXPECT_EQ(m.at(4, 6), 12);
    EXPECT_EQ(m.at(5, 6), tenths(5, 6));
}

TEST(SemReader, OnlyAFileWithoutHeaderOrWithTooManyRowsIsRefused) {
    expectRefused("", "ファイルが空です");
    const QByteArray full = meshFile(relief::kSemSize);
    expectRefused(meshFile(321), "行が 320 行より多くあります");
    // A comma splits a row in two, so the mesh holds a row too many.
    QByteArray comma = full;
    comma[comma.indexOf("ROW") + 30] = ',';
    expectRefused(comma, "行が 320 行より多くあります");
}

// Rows the file does not reach, fields past a short row's end and fields that hold no number are 0;
// a field is the number it begins with.
TEST(SemReader, MissingAndNonNumericHeightsAreZero) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int k, r;
        int tenths;
    };
    const QByteArray full = meshFile(relief::kSemSize);
    QByteArray letters = full;
    letters.replace(letters.indexOf("ROW     7") + 9 + 5 * 4, 5, "  1x3");
    QByteArray nan = full;
    nan.replace(nan.indexOf("ROW     8") + 9, 5, "  nan");
    QByteArray word = full;
    word.replace(word.indexOf("ROW     9") + 9 + 5, 5, "ABCDE");
    const Case cases[] = {
        {"header only", meshFile(0), 1, 1, 0},
        {"header only, last", meshFile(0), 320, 320, 0},
        {"100 rows, row 100 read", meshFile(100), 7, 100, tenths(7, 100)},
        {"100 rows, row 101 missing", meshFile(100), 7, 101, 0},
        {"319 rows, row 320 missing", meshFile(319), 320, 320, 0},
        {"cut in its middle, the rest missing", full.left(full.size() / 2), 300, 300, 0},
        {"cut in its middle, the start read", full.left(full.size() / 2), 3, 2, tenths(3, 2)},
        {"digits then a letter", letters, 5, 7, 1},
        {"the field after it", letters, 6, 7, tenths(6, 7)},
        {"nan", nan, 1, 8, 0},
        {"letters", word, 2, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const relief::SemMesh m = relief::parseSem(c.bytes);
        EXPECT_EQ(m.at(c.k, c.r), c.tenths);
    }
}

TEST(SemReader, TrailingBlankLinesAreNoRows) {
    const relief::SemMesh m = relief::parseSem(meshFile(relief::kSemSize) + "\r\n\r\n");
    EXPECT_EQ(m.at(320, 320), tenths(320, 320));
}

// The mesh relief: nodes take every fourth value divided by 10, the first and the last node row and
// column have height 0, and every node projects by the fixed view's formula.
TEST(SemRelief, ProjectedNodesFollowTheFormula) {
    relief::ReliefGrid g;
    relief::fillFromMesh(g, relief::parseSem(meshFile(relief::kSemSize)), 2.5);
    relief::computeNodes(g, 4, 10, 0);
    relief::Project0(g);
    const double pi = 3.14159;
    const double a = 200 * pi / 180, e = 20 * pi / 180;
    const double cz = (31.4935 + 1.66246) / 2;
    const double c = 80 * 1000 / 2.0;  // the centre: half the node range of 80 cells of 1000
    struct Node {
        int i, j;
    } nodes[] = {{1, 1}, {2, 2}, {2, 40}, {41, 41}, {80, 3}, {80, 80}, {81, 10}, {10, 81}, {81, 81}};
    for (const Node& n : nodes) {
        SCOPED_TRACE(testing::Message() << n.i << "," << n.j);
        const bool edge = n.i == 1 || n.j == 1 || n.i == 81 || n.j == 81;
        const double elev = (n.i == 1 || n.j == 1) ? 0 : tenths(4 * (n.i - 1), 4 * (n.j - 1)) / 10.0;
        const double h = edge ? 0 : std::max(0.0, elev);
        EXPECT_DOUBLE_EQ(g.NodeElev[g.node(n.i, n.j)].value(), elev);
        EXPECT_DOUBLE_EQ(g.NodeHeight[g.node(n.i, n.j)], h);
        const double dx = (n.i - 1) * 1000.0 - c, dy = (n.j - 1) * 1000.0 - c;
        const double u = -dx * std::cos(a) + dy * std::sin(a);
        const double v = -dx * std::sin(a) * std::sin(e) - dy * std::cos(a) * std::sin(e) + (-h - cz) * 2.5 * std::cos(e);
        EXPECT_NEAR(g.ProjU[g.node(n.i, n.j)], u, 1e-9);
        EXPECT_NEAR(g.ProjV[g.node(n.i, n.j)], v, 1e-9);
    }
}
