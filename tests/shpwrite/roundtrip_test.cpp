// Real geometry through the whole road: a shapefile that GDAL makes from WKT, read into the vertex
// buffer, printed as generate text, converted, and read by GDAL again with every coordinate as it
// was (each to the 15 significant digits that GDAL prints and the generate text keeps).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fixture.h"
#include "ogrcheck.h"

using namespace shpwrite;
using namespace shpwtest;

namespace {

class RoundTrip : public ShpWriteTest {
protected:
    // A shapefile made by ogr2ogr from rows of WKT.
    QString source(const QString& name, const QStringList& wkt) {
        QByteArray csv = "id,WKT\n";
        for (int i = 0; i < wkt.size(); ++i) csv += QByteArray::number(i + 1) + ",\"" + wkt[i].toUtf8() + "\"\n";
        const QString csvPath = dir_.filePath(name + ".csv"), shp = dir_.filePath(name + ".shp");
        writeFile(csvPath, csv);
        shpwtest::Run r = run("ogr2ogr", {"-f", "ESRI Shapefile", shp, csvPath});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return shp;
    }

    // The source through buffer, generate text and converter: GDAL's listings of both.
    void roundTrip(GenKind kind, const QStringList& wkt) {
        const QString src = source(QStringLiteral("src"), wkt);
        const int64_t count = readIntoBuffer(ctx().m1, src, kind);
        const QString gen = sp("RT.gen");
        printGen(ctx().io, gen, kind, ctx().m1.VertexX.data(), ctx().m1.VertexY.data(), count);
        Converted c = checked(convertGen(ctx().io, kind, gen, sp("RT"), TableStep{}));
        EXPECT_EQ(c.scan.features, wkt.size());
        const QStringList want = geometries(run("ogrinfo", {"-al", src}).out);
        const QStringList got = geometries(listing);
        ASSERT_EQ(want.size(), wkt.size());
        EXPECT_EQ(got, want);
        if (kind == GenKind::Polygon) {
            EXPECT_EQ(validity(c.shpPath, "RT"), QStringList(wkt.size(), "1"));
        }
    }

    QTemporaryDir dir_;
};

TEST_F(RoundTrip, HoledMultiPolygons) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    roundTrip(GenKind::Polygon,
              {// Two islands, the first with two holes, in latitude and longitude.
               "MULTIPOLYGON (((139.70012345678901 35.600123456789012,139.71 35.600123456789012,139.71 "
               "35.610987654321098,139.70012345678901 35.610987654321098,139.70012345678901 35.600123456789012),"
               "(139.702 35.602,139.703 35.602,139.703 35.603,139.702 35.603,139.702 35.602),"
               "(139.705 35.605,139.7075 35.605,139.7075 35.6075,139.705 35.605)),"
               "((139.8 35.7,139.81 35.7,139.805 35.71,139.8 35.7)))",
               // Plane rectangular coordinates, west and south of the origin, with a hole.
               "POLYGON ((-53210.123456789 -12345.6789012345,-53210.123456789 -12000.5,-52800.25 -12000.5,"
               "-52800.25 -12345.6789012345,-53210.123456789 -12345.6789012345),"
               "(-53100 -12300,-52900 -12300,-52900 -12100,-53100 -12100,-53100 -12300))",
               // UTM with large northings, and a ring on the Y axis.
               "POLYGON ((0 4000000.125,0 4000100.375,500000.5 4000100.375,500000.5 4000000.125,0 4000000.125))",
               // Tiny numbers that print with exponents.
               "POLYGON ((0.00001234 -0.00005,0.00001234 0.00002,0.0000999 0.00002,0.0000999 -0.00005,"
               "0.00001234 -0.00005))"});
}

TEST_F(RoundTrip, MultiLinesAndPoints) {
    if (!haveOgr()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
    roundTrip(GenKind::Line, {"MULTILINESTRING ((139.1 35.1,139.2 35.25,139.3 35.1),(140.333333333333333 "
                              "36.666666666666667,140.5 36.5))",
                              "LINESTRING (-1.5 -2.25,1e-7 3.14159265358979,123456789.123 -987654.321)"});
    roundTrip(GenKind::Point, {"POINT (0 35.5)", "POINT (0 0)", "POINT (-139.767123456789 -35.681234567891)",
                               "POINT (1e15 -2.5e-8)"});
}

}  // namespace
