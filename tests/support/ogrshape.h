#pragma once
// Shapefiles written by GDAL's ogr2ogr from a small CSV table whose column WKT holds the geometries.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vtest {

// Writes the shapefile shp (with its .shx and .dbf) from csv, the text of a CSV file in UTF-8: a
// header row and one row a record, the column WKT holding the record's geometry (an empty cell gives
// a record without shape) and the other columns its fields. The CSV goes into a scratch folder of its
// own, so nothing but the shapefile lands beside shp. ogr2ogr reads it with the open options
// GEOM_POSSIBLE_NAMES=WKT and KEEP_GEOM_COLUMNS=NO; extra follows them (-nlt, -lco ENCODING=CP932,
// -oo AUTODETECT_TYPE=YES, -a_srs, ...). Fails, with the command and ogr2ogr's standard error, when
// ogr2ogr cannot run or ends with an error: wrap it in EXPECT_TRUE or ASSERT_TRUE.
::testing::AssertionResult ogrShapefile(const QString& shp, const QByteArray& csv, const QStringList& extra = {});

}  // namespace vtest
