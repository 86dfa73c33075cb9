// The data conversions driven through their dialogs: a DXF drawing to line and label shapefiles,
// checked against GDAL's own reading of the drawing; a grid-square statistics table to its squares,
// checked against VelmGeo's square corners; and every failure of the relief and conversion commands
// told in Japanese.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

#include "../../mapview/ui/mapview_fixture.h"
#include "../../shpwrite/ogrcheck.h"
#include "../meshsquare.h"
#include "core/velmm1.h"
#include "geodesy/grid_square.h"
#include "geodesy/velm.h"
#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "relief/dxf.h"
#include "relief/relief.h"
#include "relief/sem.h"
#include "shpwrite/shptable.h"

namespace {

// A drawing with a LINE starting at X = 0, an open and a closed POLYLINE (each with the header point
// at the origin, the closed one's first vertex at X = 0), a label with a comma, a label at X = 0 and
// a label whose text reads like a group code; layers "12A", "ROAD" and "7". Lines end in LF.
const char* const kDrawing =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\n12A\n 10\n0.0\n 20\n5.0\n 11\n3.0\n 21\n4.0\n"
    "  0\nPOLYLINE\n  8\nROAD\n 66\n1\n 10\n0.0\n 20\n0.0\n 70\n0\n"
    "  0\nVERTEX\n  8\nROAD\n 10\n1.0\n 20\n1.0\n 70\n0\n"
    "  0\nVERTEX\n  8\nROAD\n 10\n2.0\n 20\n1.0\n"
    "  0\nVERTEX\n  8\nROAD\n 10\n2.5\n 20\n2.0\n"
    "  0\nSEQEND\n  8\nROAD\n"
    "  0\nPOLYLINE\n  8\n7\n 66\n1\n 10\n0.0\n 20\n0.0\n 70\n1\n"
    "  0\nVERTEX\n  8\n7\n 10\n0.0\n 20\n10.0\n"
    "  0\nVERTEX\n  8\n7\n 10\n4.0\n 20\n10.0\n"
    "  0\nVERTEX\n  8\n7\n 10\n4.0\n 20\n12.0\n"
    "  0\nSEQEND\n  8\n7\n"
    "  0\nTEXT\n  8\n0\n 10\n1.5\n 20\n7.0\n 40\n1.0\n  1\nA, B\n"
    "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n3.0\n 40\n1.0\n  1\nX0\n"
    "  0\nTEXT\n  8\n0\n 10\n5.5\n 20\n-2.25\n 40\n1.0\n  1\n20\n"
    "  0\nENDSEC\n  0\nEOF\n";

// A table at path with a text column CODE of 8 and a number column, one row a code (a null code for
// an empty QVariant).
void statsTable(vb::Io& io, const QString& path, const std::vector<QVariant>& codes) {
    auto db = dbf::DBEngine::OpenDatabase(io, dbf::folderOf(path));
    dbf::TableDef tdf = db->CreateTableDef();
    tdf.Name = dbf::fileNameOf(path);
    tdf.Fields.append(tdf.CreateField(QStringLiteral("CODE"), dbf::dbText, 8));
    tdf.Fields.append(tdf.CreateField(QStringLiteral("POP"), dbf::dbLong));
    db->TableDefs().Append(tdf);
    db->Close();
    shpwrite::OpenTable t(io, path);
    for (const QVariant& c : codes) {
        t.rs().AddNew();
        t.rs().Fields(0).setValue(c);
        t.rs().Fields(1).setValue(100);
        t.rs().Update();
    }
    t.close();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectSameCoordinates(const std::vector<std::vector<double>>& ours, const std::vector<std::vector<double>>& gdal) {
    ASSERT_EQ(ours.size(), gdal.size());
    for (size_t f = 0; f < ours.size(); ++f) {
        ASSERT_EQ(ours[f].size(), gdal[f].size()) << "feature " << f;
        for (size_t i = 0; i < ours[f].size(); ++i)
            EXPECT_NEAR(ours[f][i], gdal[f][i], 1e-9 * std::max(1.0, std::fabs(gdal[f][i]))) << "feature " << f;
    }
}

// The Natural Earth countries as a drawing of the entities the conversion reads: a POLYLINE for
// each ring and a TEXT for each polygon at its first vertex, in the drawing's code page ANSI_1252.
// Made from GDAL's own listing of the rings.
struct Drawing {
    QByteArray bytes;
    int lines = 0, labels = 0;
};
Drawing countriesDrawing(const QString& workFolder) {
    const QString csv = workFolder + "/rings.csv";
    const shpwtest::Run made =
        shpwtest::run("ogr2ogr", {"-f", "CSV", csv, VELMS_SOURCE_DIR "/tests/data/natural-earth/countries.shp", "-nlt",
                                  "MULTILINESTRING", "-explodecollections", "-lco", "GEOMETRY=AS_WKT", "-select", "name"});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    QFile f(csv);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1);
    QByteArray polylines, texts;
    Drawing d;
    static const QRegularExpression ring(QStringLiteral("\\(([^()]+)\\)"));
    static const QRegularExpression row(QStringLiteral("^\"([^\"]*)\",(.*)$"));
    auto num = [](double v) { return QByteArray::number(v, 'g', 17); };
    int layer = 0;
    for (const QString& line : rows) {
        const auto m = row.match(line.trimmed());
        if (!m.hasMatch()) continue;
        ++layer;
        bool first = true;
        for (auto it = ring.globalMatch(m.captured(1)); it.hasNext();) {
            const std::vector<double> xy = shpwtest::numbers(it.next().captured(1));
            polylines += "  0\nPOLYLINE\n  8\n" + QByteArray::number(layer) + "\n 66\n1\n 70\n0\n";
            for (size_t i = 0; i + 1 < xy.size(); i += 2)
                polylines += "  0\nVERTEX\n  8\n" + QByteArray::number(layer) + "\n 10\n" + num(xy[i]) + "\n 20\n" +
                             num(xy[i + 1]) + "\n";
            polylines += "  0\nSEQEND\n";
            ++d.lines;
            if (!first || xy.size() < 2) continue;
            first = false;
            const QString text = m.captured(2).remove(u'"');
            const QByteArray name = text.toLatin1();
            EXPECT_EQ(QString::fromLatin1(name), text);
            texts += "  0\nTEXT\n  8\n0\n 10\n" + num(xy[0]) + "\n 20\n" + num(xy[1]) + "\n 40\n1\n  1\n" + name + "\n";
            ++d.labels;
        }
    }
    d.bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n  0\nENDSEC\n"
              "  0\nSECTION\n  2\nENTITIES\n" +
              polylines + texts + "  0\nENDSEC\n  0\nEOF\n";
    return d;
}

}  // namespace

class Conversion : public mapviewtest::MapViewTest {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = tc.root() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // DXFSHAPE of the drawing at dxf (a name ending in ".dxf") saved as <name>-lines.shp and
    // <name>-labels.shp: nothing told, and the lines and labels those GDAL reads from the drawing
    // itself, in its order, the labels with their texts. Returns the listings of the two shapefiles.
    std::pair<QString, QString> convertsAsGdalReads(const QString& dxf, int lines, int labels) {
        const QString lineShp = dxf.chopped(4) + "-lines.shp", labelShp = dxf.chopped(4) + "-labels.shp";
        tc.dialogs().answerFile(dxf);
        tc.dialogs().answerFile(lineShp);
        tc.dialogs().answerFile(labelShp);
        main->DXFSHAPE();
        EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
        EXPECT_TRUE(tc.dialogs().allAnswered()) << tc.dialogs().pending().toStdString();
        const QString gdal = shpwtest::run("ogrinfo", {"-al", "-q", dxf}).out;
        std::vector<std::vector<double>> gdalLines, gdalPoints;
        for (auto& g : shpwtest::coordinates(gdal)) (g.size() == 2 ? gdalPoints : gdalLines).push_back(g);
        const QString ourLines = shpwtest::readsClean(lineShp, lines);
        const QString ourLabels = shpwtest::readsClean(labelShp, labels);
        expectSameCoordinates(shpwtest::coordinates(ourLines), gdalLines);
        expectSameCoordinates(shpwtest::coordinates(ourLabels), gdalPoints);
        EXPECT_EQ(shpwtest::fieldValues(ourLabels, "ラベル"), shpwtest::fieldValues(gdal, "Text"));
        return {ourLines, ourLabels};
    }
    // The titles of the common dialogs shown so far.
    QStringList dialogTitles() {
        QStringList out;
        for (const auto& s : tc.dialogs().shown())
            if (s.kind == ui::ScriptedDialogs::Shown::Common) out << s.state.DialogTitle;
        return out;
    }
};

// The conversion through its three dialogs writes a line and a label shapefile whose features and
// rows are those GDAL reads from the drawing itself, with the layer codes and the label texts in their
// tables; a drawing with LF line ends is read from its CR LF copy DXFTEMP.DXF.
TEST_F(Conversion, DxfShapeWritesWhatGdalReadsFromTheDrawing) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const QByteArray lf = kDrawing;
    const QByteArray crlf = QByteArray(kDrawing).replace("\n", "\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool copied;
    } cases[] = {{"lf", lf, true}, {"crlf", crlf, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tc.file("DXFTEMP.DXF"));
        tc.dialogs().clear();
        const auto [lines, labels] = convertsAsGdalReads(write(QString(c.name) + ".dxf", c.bytes), 3, 3);
        EXPECT_EQ(dialogTitles(), QStringList({"データベースの読込", "シェープファイル保存(Line Shape)",
                                               "ラベルポイントシェープファイル保存(Point Shape)"}));
        EXPECT_EQ(tc.exists("DXFTEMP.DXF"), c.copied);
        if (c.copied) {
            EXPECT_EQ(fileBytes(tc.file("DXFTEMP.DXF")), crlf);
        }
        EXPECT_TRUE(tc.exists("LINTEMP.gen"));
        EXPECT_TRUE(tc.exists("PNTTEMP.gen"));
        EXPECT_EQ(shpwtest::fieldValues(lines, "種別"), QStringList({"12", "0", "7"}));
        EXPECT_EQ(shpwtest::fieldValues(lines, "ID"), QStringList({"1", "2", "3"}));
        EXPECT_EQ(shpwtest::fieldValues(labels, "ID"), QStringList({"1", "2", "3"}));
    }
}

// The Natural Earth countries as POLYLINE and TEXT entities convert to what GDAL reads from them.
TEST_F(Conversion, DxfShapeOfTheCountriesWritesWhatGdalReads) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const Drawing made = countriesDrawing(tc.root());
    ASSERT_GT(made.lines, made.labels);  // polygons with holes give a line a ring
    ASSERT_GT(made.labels, 177);         // multipolygons a label a polygon
    convertsAsGdalReads(write("ne.dxf", made.bytes), made.lines, made.labels);
}

// A drawing of more labels than their table numbers is refused once it is read: the reason told, no
// save dialog shown and nothing written.
TEST_F(Conversion, DxfShapeOfTooManyLabelsWritesNothing) {
    addView();
    const QString dxf = write(
        "many.dxf", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 10\r\n1\r\n 20\r\n1\r\n 11\r\n2\r\n 21\r\n2\r\n" +
                        QByteArray("  0\r\nTEXT\r\n 10\r\n1\r\n 20\r\n1\r\n  1\r\nA\r\n").repeated(relief::kDxfMaxLabels + 1) +
                        "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    const QStringList before = QDir(tc.root()).entryList(QDir::Files);
    tc.dialogs().answerFile(dxf);
    tc.dialogs().answerMsgBox(ui::vbOK);
    main->DXFSHAPE();
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains(QStringLiteral("変換できるのは %1 個まで").arg(relief::kDxfMaxLabels)))
        << tc.dialogs().messages()[0].toStdString();
    EXPECT_EQ(dialogTitles(), QStringList({"データベースの読込"}));
    EXPECT_EQ(QDir(tc.root()).entryList(QDir::Files), before);
}

// What the conversion passes over is told, by kind and count, once it is done: a drawing whose lines
// are all LWPOLYLINE converts its label alone and then names the lines left out; one of nothing the
// conversion reads says so, naming them too.
TEST_F(Conversion, DxfShapeTellsWhatItLeftOut) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const QByteArray lwpolylines =
        "  0\r\nLWPOLYLINE\r\n  8\r\n1\r\n 90\r\n2\r\n 70\r\n0\r\n 10\r\n1\r\n 20\r\n1\r\n 10\r\n2\r\n 20\r\n2\r\n"
        "  0\r\nLWPOLYLINE\r\n  8\r\n2\r\n 90\r\n2\r\n 70\r\n0\r\n 10\r\n3\r\n 20\r\n1\r\n 10\r\n4\r\n 20\r\n2\r\n";
    const QByteArray head = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", end = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const QString withLabel =
        write("label.dxf", head + lwpolylines + "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n1.5\r\n 20\r\n1.5\r\n  1\r\nA\r\n" + end);
    const QString linesOnly = write("lines.dxf", head + lwpolylines + end);
    const QString labels = tc.root() + "/label-labels.shp";

    tc.dialogs().answerFile(withLabel);
    tc.dialogs().answerFile(labels);
    tc.dialogs().answerMsgBox(ui::vbOK);
    main->DXFSHAPE();
    EXPECT_TRUE(tc.dialogs().allAnswered()) << tc.dialogs().pending().toStdString();
    EXPECT_EQ(dialogTitles(), QStringList({"データベースの読込", "ラベルポイントシェープファイル保存(Point Shape)"}));
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("LWPOLYLINE 2件")) << tc.dialogs().messages()[0].toStdString();
    EXPECT_EQ(tc.dialogs().shown().back().kind, ui::ScriptedDialogs::Shown::Message);  // after the save
    EXPECT_EQ(shpwtest::fieldValues(shpwtest::readsClean(labels, 1), "ラベル"), QStringList({"A"}));

    tc.dialogs().clear();
    tc.dialogs().answerFile(linesOnly);
    tc.dialogs().answerMsgBox(ui::vbOK);
    main->DXFSHAPE();
    EXPECT_EQ(dialogTitles(), QStringList({"データベースの読込"}));
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("変換できる線")) << tc.dialogs().messages()[0].toStdString();
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("LWPOLYLINE 2件")) << tc.dialogs().messages()[0].toStdString();
}

// Toukei_Grid through its dialog: the table's squares as the shapefile of its own name, square n for
// row n, each the 1 km square VelmGeo gives for the code; an existing shapefile of that name goes only
// when the user agrees.
TEST_F(Conversion, ToukeiGridDrawsTheSquaresOfTheTablesCodes) {
    if (!haveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
    addView();
    const QString dbf = tc.root() + "/pop.dbf";
    const QStringList codes = {"53394611", "53394612", "36226707", "64414277"};
    statsTable(ctx().io, dbf, {codes[0], codes[1], codes[2], codes[3]});
    tc.dialogs().answerFile(dbf);
    main->Toukei_Grid();
    EXPECT_TRUE(tc.dialogs().messages().isEmpty()) << tc.dialogs().messages().join("; ").toStdString();
    ASSERT_EQ(tc.dialogs().shown().size(), 1u);
    EXPECT_EQ(tc.dialogs().shown()[0].state.DialogTitle, "データベースの読込");
    EXPECT_EQ(tc.dialogs().shown()[0].state.Filter, "All files(*.*)|*.*|DBF files (*.DBF)|*.DBF");
    for (const char* left : {"/popx.gen", "/popx.dbf", "/pop.shx"}) EXPECT_TRUE(QFile::exists(tc.root() + left)) << left;
    EXPECT_FALSE(QFile::exists(tc.root() + "/popx.shp"));

    const QStringList geoms = shpwtest::featureGeometries(shpwtest::readsClean(tc.root() + "/pop.shp", 4 + 2));
    ASSERT_EQ(geoms.size(), 4);
    for (int n = 0; n < 4; ++n) reliefcheck::expectSquareOfCode(codes[n], geoms[n]);

    // Again on a table of one row: the shapefile there now is kept on No and replaced on Yes.
    statsTable(ctx().io, tc.root() + "/one.dbf", {codes[0]});
    write("one.shp", "keep");
    write("one.shx", "keep");
    tc.dialogs().clear();
    tc.dialogs().answerFile(tc.root() + "/one.dbf");
    tc.dialogs().answerMsgBox(ui::vbNo);
    main->Toukei_Grid();
    ASSERT_EQ(tc.dialogs().messages().size(), 1);
    EXPECT_TRUE(tc.dialogs().messages()[0].contains("置き換えてもよろしいですか"));
    EXPECT_EQ(fileBytes(tc.root() + "/one.shp"), QByteArray("keep"));
    tc.dialogs().answerFile(tc.root() + "/one.dbf");
    tc.dialogs().answerMsgBox(ui::vbYes);
    main->Toukei_Grid();
    EXPECT_EQ(shpwtest::featureGeometries(shpwtest::readsClean(tc.root() + "/one.shp", 1 + 2)).size(), 1);
}

// Every failure of the relief and conversion commands that the user is told of is told in Japanese:
// no two words of Latin letters in a row in any message.
TEST_F(Conversion, EveryFailureIsToldInJapanese) {
    addView();
    auto answerOk = [&](int n) {
        for (int i = 0; i < n; ++i) tc.dialogs().answerMsgBox(ui::vbOK);
    };
    QByteArray tooMany = "HEADER\r\n";
    for (int r = 0; r < 321; ++r) tooMany += "ROW\r\n";
    const QString badDxf = write("bad.dxf", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\nNOTCODE\r\nLINE\r\n");
    const QString emptyDxf = write("empty.dxf", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    statsTable(ctx().io, tc.root() + "/none.dbf", {});
    statsTable(ctx().io, tc.root() + "/nocode.dbf", {QVariant()});
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"mesh file with too many rows",
         [&] {
             tc.dialogs().answerFile(write("many.sem", tooMany));
             answerOk(1);
             main->Mnu3d1.at(2)->trigger();
         }},
        {"mesh file not there",
         [&] {
             tc.dialogs().answerFile(tc.root() + "/missing.sem");
             answerOk(1);
             main->Mnu3d1.at(2)->trigger();
         }},
        {"first-level code of five digits",
         [&] {
             tc.dialogs().answerFile(write("flat.sem", "HEADER\r\n"));
             tc.dialogs().answerInput("1");
             tc.dialogs().answerInput("12345");
             answerOk(1);
             main->Mnu3d1.at(2)->trigger();
         }},
        {"display without a relief",
         [&] {
             QFile::remove(tc.file("SPTEMP/THREED.shp"));
             answerOk(1);
             main->Mnu3d1.at(3)->trigger();
         }},
        {"DEM3D on a grid reaching past its elevations",
         [&] {
             m1().ReadErr = 0;
             main->ReliefGrid = std::make_shared<relief::ReliefGrid>();
             main->ReliefGrid->CountX = main->ReliefGrid->CountY = 81;
             main->ReliefGrid->sizeSource(10, 10);
             tc.dialogs().answerInput("1");
             tc.dialogs().answerInput("5339");
             answerOk(1);
             main->DEM3D();
         }},
        {"statistics join on a table without its columns",
         [&] {
             tc.dialogs().answerInput("5339");
             tc.dialogs().answerFile(tc.root() + "/none.dbf");
             tc.dialogs().answerFile(tc.root() + "/none.dbf");
             tc.dialogs().answerInput("9");
             tc.dialogs().answerInput("2");
             answerOk(1);
             main->Mnu3d1.at(6)->trigger();
         }},
        {"DXF not there",
         [&] {
             tc.dialogs().answerFile(tc.root() + "/missing.dxf");
             answerOk(1);
             main->DXFSHAPE();
         }},
        {"DXF with a bad group code",
         [&] {
             tc.dialogs().answerFile(badDxf);
             answerOk(1);
             main->DXFSHAPE();
         }},
        {"DXF with nothing to convert",
         [&] {
             tc.dialogs().answerFile(emptyDxf);
             answerOk(1);
             main->DXFSHAPE();
         }},
        {"statistics table without rows",
         [&] {
             tc.dialogs().answerFile(tc.root() + "/none.dbf");
             answerOk(1);
             main->Toukei_Grid();
         }},
        {"statistics row without a code",
         [&] {
             tc.dialogs().answerFile(tc.root() + "/nocode.dbf");
             answerOk(1);
             main->Toukei_Grid();
         }},
    };
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}[ ]+[A-Za-z]{2,}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tc.dialogs().clear();
        c.run();
        const QStringList told = tc.dialogs().messages();
        ASSERT_EQ(told.size(), 1) << told.join("; ").toStdString();
        EXPECT_FALSE(english.match(told[0]).hasMatch()) << told[0].toStdString();
        EXPECT_TRUE(tc.dialogs().allAnswered()) << tc.dialogs().pending().toStdString();
    }
}
