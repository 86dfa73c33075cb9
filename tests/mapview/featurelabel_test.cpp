// Placed labels without a window: the west-to-east turn of a line label, the anchor a label file
// keeps, and the label file written and read back, refused and broken.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "mapview/featurelabel.h"
#include "platform/map/maplayer.h"
#include "platform/vb/cp932.h"
#include "platform/vb/io.h"
#include "support/errors.h"

using mapview::FeatureLabel;

namespace {

// Builds a line from x,y pairs, reading only the first two numbers of each pair. With secondPart,
// the same vertex list is added again as a second part, so a test can check that FixLine turns
// only the first part.
gis::Line line(std::initializer_list<std::initializer_list<double>> xy, bool secondPart = false) {
    gis::Points part;
    for (const auto& p : xy) part.Add(gis::Point(*p.begin(), *(p.begin() + 1)));
    gis::Parts parts;
    parts.Add(part);
    if (secondPart) parts.Add(part);  // a copy, which FixLine must leave alone
    return gis::Line(parts);
}

// Every label built here has the line shape type and height 2.5. The stored file shows that height
// in the road label's header line, "22,2.5,...".
FeatureLabel lineLabel(const gis::Line& l, QString text = QStringLiteral("road")) {
    FeatureLabel label;
    label.ShapeType = gis::ShapeTypeLine;
    label.Shape = l;
    label.Text = std::move(text);
    label.Height = 2.5;
    return label;
}

TEST(FeatureLabel, FixLineTurnsTheFirstPartWestToEast) {
    struct Case {
        const char* what;
        gis::Line in;
        double firstX;
        bool secondPartKept;
    } cases[] = {
        {"east to west is turned", line({{10, 0}, {5, 3}, {0, 1}}, true), 0, true},
        {"west to east stays", line({{0, 0}, {5, 3}, {10, 1}}), 0, true},
        {"equal end X stays", line({{4, 0}, {9, 9}, {4, 5}}), 4, true},
    };
    for (Case& c : cases) {
        FeatureLabel label = lineLabel(c.in);
        // The second part is copied before FixLine, so the check after it compares against the
        // part as built. A single-part line gets an empty Points, and the check at the end of the
        // loop is skipped.
        const gis::Points second = c.in.Parts().Count() > 1 ? c.in.Parts().Item(1) : gis::Points();
        label.FixLine();
        const gis::Parts& parts = label.Shape.line()->Parts();
        // Only the first vertex's X is checked. In the first case it goes from 10 to 0, which
        // shows the part was reversed, since its last vertex had X 0.
        EXPECT_EQ(parts.Item(0).Item(0).X(), c.firstX) << c.what;
        if (parts.Count() > 1) {
            EXPECT_EQ(parts.Item(1), second) << c.what;
        }
    }
    // Equal X keeps the first vertex first, whatever the Y.
    FeatureLabel same = lineLabel(line({{4, 0}, {9, 9}, {4, 5}}));
    // Both ends share X 4, so the first X cannot tell a turn. A first Y of 0 shows no turn;
    // reversed, it would be 5.
    same.FixLine();
    EXPECT_EQ(same.Shape.line()->Parts().Item(0).Item(0).Y(), 0);
    // Only line labels turn.
    FeatureLabel polygonLabel = lineLabel(line({{10, 0}, {0, 1}}));
    // The shape is still a line while ShapeType says polygon. An X of 10 afterwards shows FixLine
    // goes by ShapeType, not by the shape held.
    polygonLabel.ShapeType = gis::ShapeTypePolygon;
    polygonLabel.FixLine();
    EXPECT_EQ(polygonLabel.Shape.line()->Parts().Item(0).Item(0).X(), 10);
}

TEST(FeatureLabel, ALineLabelIsKeptAtItsMiddleVertexHalvesToEven) {
    // vertex count -> index of the vertex kept (count / 2, halves to the even one)
    const int table[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 4}, {9, 4}, {11, 6}};
    for (const auto& row : table) {
        gis::Points part;
        // Vertex i sits at (i, 100 + i), so the anchor's X is the index of the kept vertex. For
        // example, 5 vertices give 2.5, which halves to 2; 7 give 3.5, which goes to 4; 3 give
        // 1.5, which goes to 2.
        for (int i = 0; i < row[0]; ++i) part.Add(gis::Point(i, 100 + i));
        gis::Parts parts;
        parts.Add(part);
        const FeatureLabel label = lineLabel(gis::Line(parts));
        EXPECT_EQ(label.Anchor().X(), row[1]) << row[0] << " vertices";
    }
    // A line label read back from a file is a point and keeps it.
    FeatureLabel read = lineLabel(line({{0, 0}, {1, 1}}));
    // ShapeType stays line while Shape becomes a point, and Anchor then returns that point
    // unchanged.
    read.Shape = gis::Point(7, 8);
    EXPECT_EQ(read.Anchor(), gis::Point(7, 8));
}

class LabelFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // ASSERT_TRUE here only returns from writeBytes, so the test goes on after a failed open.
    void writeBytes(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes(const QString& name) {
        QFile f(path(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value. A failed open yields empty bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
    vb::Io& io = vb::Io::disk();
};

TEST_F(LabelFileTest, ThreeLabelsAreSevenLinesAndComeBackAsPoints) {
    FeatureLabel point;
    point.ShapeType = gis::ShapeTypePoint;
    point.Shape = gis::Point(135.5, 34.25);
    point.Text = QStringLiteral("大阪, 港");  // a comma inside the quotes
    point.Height = 0.125;
    FeatureLabel polygon;
    polygon.ShapeType = gis::ShapeTypePolygon;
    polygon.Shape = gis::Point(-10, 1e-7);
    polygon.Text = QString();
    polygon.Height = 1;
    FeatureLabel road = lineLabel(line({{0, 0}, {2, 5}, {4, 6}}), QStringLiteral("国道１号"));
    mapview::storeLabels(io, path("a.lbl"), {point, polygon, road});

    const QByteArray bytes = readBytes("a.lbl");
    const QList<QByteArray> lines = bytes.split('\n');
    // The file has a count line, then two lines per label: "type,height,\"text\"" and the anchor's
    // "x,y". That makes 1 + 3 × 2 = 7 lines, and the CR LF after the last line leaves an empty
    // eighth piece after the split.
    ASSERT_EQ(lines.size(), 8);  // seven lines, each ending in CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], "3\r");
    EXPECT_EQ(lines[1], "21,0.125,\"" + vb::toCp932(QStringLiteral("大阪, 港")) + "\"\r");
    EXPECT_EQ(lines[2], "135.5,34.25\r");
    // -10 is written without decimals, and 1e-7 as "1E-07", with an upper-case E and a two-digit
    // exponent.
    EXPECT_EQ(lines[4], "-10,1E-07\r");
    EXPECT_EQ(lines[5], "22,2.5,\"" + vb::toCp932(QStringLiteral("国道１号")) + "\"\r");
    // The road has 3 vertices, so 3 / 2 = 1.5 halves to the even index 2, giving (4,6) rather than
    // (2,5).
    EXPECT_EQ(lines[6], "4,6\r");  // the line's middle vertex

    // Every label comes back with a point shape, its anchor, while its ShapeType, text and height
    // are kept.
    const std::vector<FeatureLabel> back = mapview::readLabels(io, path("a.lbl"));
    ASSERT_EQ(back.size(), 3u);
    const FeatureLabel* in[] = {&point, &polygon, &road};
    const gis::Point anchors[] = {{135.5, 34.25}, {-10, 1e-7}, {4, 6}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].Text, in[i]->Text) << i;
        EXPECT_EQ(back[i].Height, in[i]->Height) << i;
        EXPECT_EQ(back[i].ShapeType, in[i]->ShapeType) << i;
        ASSERT_NE(back[i].Shape.point(), nullptr) << i;
        EXPECT_EQ(*back[i].Shape.point(), anchors[i]) << i;
    }
    // Stored again, the labels read back give the same file.
    mapview::storeLabels(io, path("b.lbl"), back);
    EXPECT_EQ(readBytes("b.lbl"), bytes);
}

TEST_F(LabelFileTest, ATextTheFileCannotHoldRefusesTheWholeStore) {
    // The file starts as a store of no labels. After each refused store it must still hold these
    // bytes, even though the first label was acceptable.
    writeBytes("old.lbl", "0\r\n");
    for (const QString& text : {QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"), QStringLiteral("emoji 😀")}) {
        FeatureLabel ok;
        ok.Shape = gis::Point(1, 2);
        ok.Text = QStringLiteral("fine");
        // The copy differs from ok only in Text, so the refusal can come only from the text.
        FeatureLabel bad = ok;
        bad.Text = text;
        try {
            mapview::storeLabels(io, path("old.lbl"), {ok, bad});
            ADD_FAILURE() << text.toStdString() << " was stored";
        } catch (const vb::Error& e) {
            // The error's Description must be exactly the message labelTextMessage gives for the
            // refused text.
            EXPECT_EQ(e.Description(), mapview::labelTextMessage(text));
        }
        EXPECT_EQ(readBytes("old.lbl"), "0\r\n");
    }
}

TEST_F(LabelFileTest, BrokenFilesRaiseAndGiveNoLabels) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int error;
    } cases[] = {
        {"ends after the first label's text", "2\r\n21,1,\"a\"\r\n1,2\r\n21,1,\"b\"\r\n", vb::err::InputPastEnd},
        {"a text where the height belongs", "1\r\n21,\"tall\",\"a\"\r\n1,2\r\n", vb::err::TypeMismatch},
        {"a word as the count", "many\r\n", vb::err::TypeMismatch},
        {"a shape type past 16 bits", "1\r\n70000,1,\"a\"\r\n1,2\r\n", vb::err::Overflow},
        {"a negative count", "-1\r\n", vb::err::Overflow},
        {"more labels than a window holds", "40000\r\n", vb::err::Overflow},
        {"empty", "", vb::err::InputPastEnd},
    };
    for (const Case& c : cases) {
        writeBytes("broken.lbl", c.bytes);
        // errorOf's result is compared with the vb::err code each broken file must raise. Both
        // 70000 and 40000 lie above 32767 and 65535 alike.
        EXPECT_EQ(testsupport::errorOf([&] { mapview::readLabels(io, path("broken.lbl")); }), c.error) << c.what;
    }
    // A missing file raises FileNotFound, while an existing empty file raises InputPastEnd.
    EXPECT_EQ(testsupport::errorOf([&] { mapview::readLabels(io, path("missing.lbl")); }), vb::err::FileNotFound);
    // LF alone is read as well.
    writeBytes("lf.lbl", "1\n23,2,\"x\"\n5,6\n");
    const auto labels = mapview::readLabels(io, path("lf.lbl"));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(*labels[0].Shape.point(), gis::Point(5, 6));
}

}  // namespace
