// A map layer's attribute table as the engine gives it: the fields of a table without rows, the
// rows of a table cut short and the word that it was, and the reason a table could not be read.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"

namespace {

TEST(DbfLayerTable, TemplateThemesListTheirIdFieldThoughTheyHaveNoRows) {
    for (const char* name : {"TEMPPNT", "TEMPLIN", "TEMPPOL", "TEMPPOL2"}) {
        gis::MapLayer layer;
        layer.setFile(QStringLiteral(VELMS_SOURCE_DIR "/assets/%1.shp").arg(QLatin1String(name)));
        gis::Recordset rs = layer.Records();
        ASSERT_EQ(rs->FieldCount(), 3) << name;
        EXPECT_EQ(rs->Fields(2).Name(), "ID") << name;
        EXPECT_EQ(rs->Fields(2).Type(), gis::fieldtype::Double) << name;
        EXPECT_EQ(rs->fieldIndex("id"), 2) << name;
        EXPECT_TRUE(layer.data()->attributes()->damage().isEmpty()) << name;
    }
}

TEST(DbfLayerTable, DamagedTablesAreReadAsFarAsTheyGoAndSaySo) {
    QTemporaryDir dir;
    for (const char* ext : {".shp", ".shx"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMS_SOURCE_DIR "/assets/TEMPPNT") + ext, dir.filePath("L") + ext));
    // ID N(10): the header counts 3 rows, the file ends inside the third
    QByteArray dbf;
    {
        QFile t(QStringLiteral(VELMS_SOURCE_DIR "/assets/TEMPPNT.dbf"));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        dbf = t.readAll();
    }
    dbf.chop(1);  // the end mark
    dbf[4] = 3;
    dbf += QByteArray(" ") + "         7" + " " + "         8" + " " + "    ";
    auto writeDbf = [&](const QByteArray& bytes) {
        QFile f(dir.filePath("L.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    writeDbf(dbf);
    {
        gis::MapLayer layer;
        layer.setFile(dir.filePath("L.shp"));
        const gis::AttributeTable* table = layer.data()->attributes();
        ASSERT_TRUE(table);
        ASSERT_EQ(table->fieldCount(), 1);
        EXPECT_EQ(table->recordCount(), 2);
        EXPECT_EQ(table->value(1, 0).toInt(), 8);
        EXPECT_TRUE(table->damage().contains("ファイルは 2 レコードで終わっています")) << table->damage().toStdString();
    }
    writeDbf("not a table at all, but long enough to have a header");
    {
        gis::MapLayer layer;
        layer.setFile(dir.filePath("L.shp"));
        const gis::AttributeTable* table = layer.data()->attributes();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->fieldCount(), 0);
        EXPECT_TRUE(table->damage().contains("L.dbf")) << table->damage().toStdString();
    }
}

}  // namespace
