// Map layers: opening a shapefile by any spelling of its name, the default name and symbol, errors
// that leave the layer as it was, records, properties set by name, renderers, and image layers
// placed by their world files.
#include <gtest/gtest.h>
#include <gdal.h>
#include <shapefil.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/map/imagelayer.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/map/shapefile.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "support/errors.h"
#include "support/noversions.h"
#include "support/tempdir.h"

using namespace gis;

namespace {

using testsupport::errorOf;

void writePolygons(const QString& base, int count) {
    SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), SHPT_POLYGON);
    DBFHandle d = DBFCreate(QFile::encodeName(base).constData());
    DBFAddField(d, "NAME", FTString, 10, 0);
    DBFAddField(d, "POP", FTDouble, 10, 0);
    for (int i = 0; i < count; ++i) {
        double x[] = {double(i), double(i), i + 1.0, i + 1.0, double(i)};
        double y[] = {0, 1, 1, 0, 0};
        SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
        DBFWriteStringAttribute(d, i, 0, QByteArray("P").append(QByteArray::number(i + 1)).constData());
        DBFWriteDoubleAttribute(d, i, 1, (i + 1) * 100);
    }
    SHPClose(h);
    DBFClose(d);
}

class LayerFiles : public ::testing::Test {
protected:
    vtest::TempDir dir;  // some tests make names in CP932
};

// An Io over another whose opens of names with a given ending (any case) fail, with EACCES, once a
// given number of them have succeeded.
class FailingIo : public vb::Io {
public:
    explicit FailingIo(vb::Io& base) : base_(base) {}
    void failOpens(const QString& ending, int after = 0) { rules_[ending.toLower()] = after; }

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        for (auto& [ending, after] : rules_)
            if (path.toLower().endsWith(ending) && after-- <= 0) {
                errno = EACCES;
                return nullptr;
            }
        return base_.open(path, mode);
    }
    bool remove(const QString& path) override { return base_.remove(path); }
    bool rename(const QString& from, const QString& to) override { return base_.rename(from, to); }
    QString resolve(const QString& path) override { return base_.resolve(path); }
    Stat stat(const QString& path) override { return base_.stat(path); }
    QStringList list(const QString& folder) override { return base_.list(folder); }
    bool removeTree(const QString& folder) override { return base_.removeTree(folder); }

private:
    vb::Io& base_;
    std::map<QString, int> rules_;
};

// The files of a layer of polygons written by shapelib, put on an in-memory file system.
void putPolygons(vb::MemoryIo& io, const QString& base, int count) {
    QTemporaryDir tmp;
    writePolygons(tmp.filePath("p"), count);
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        QFile f(tmp.filePath("p") + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        io.put(base + QLatin1String(ext).toString().toUpper(), f.readAll());
    }
}

}  // namespace

TEST_F(LayerFiles, OpensByAnySpellingWithBaseNameAndDefaultSymbol) {
    writePolygons(dir.filePath("Parcels"), 3);
    // The files on disk are Parcels.shp/.shx/.dbf; the caller spells the name otherwise.
    MapLayer layer;
    layer.setFile(dir.filePath("PARCELS.SHP"));
    EXPECT_EQ(layer.File(), dir.filePath("Parcels.shp"));
    EXPECT_EQ(layer.Name(), QStringLiteral("Parcels"));
    EXPECT_EQ(layer.LayerType(), MapLayerType);
    EXPECT_EQ(layer.ShapeType(), ShapeTypePolygon);
    EXPECT_EQ(layer.Extent(), Rectangle(0, 0, 3, 1));
    EXPECT_EQ(layer.Symbol().SymbolType(), FillSymbol);
    EXPECT_EQ(layer.Symbol().Style(), FillSolid);
    EXPECT_TRUE(layer.Symbol().Outline());

    // Records: FeatureId, Shape, then the table's fields; positioned on the first record.
    Recordset rs = layer.Records();
    ASSERT_EQ(rs->Count(), 3);
    EXPECT_EQ(rs->FieldCount(), 4);
    EXPECT_EQ(rs->Fields(0).Name(), QStringLiteral("FeatureId"));
    EXPECT_EQ(rs->Fields(QStringLiteral("featureid")).Value().toInt(), 1);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(QStringLiteral("NAME")).Value().toString(), QStringLiteral("P2"));
    // Field types in the map's own codes: 8 text, 5 double.
    EXPECT_EQ(rs->Fields(QStringLiteral("NAME")).Type(), 8);
    EXPECT_EQ(rs->Fields(QStringLiteral("POP")).Type(), 5);
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("POP")).Value().toDouble(), 200);
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("Shape")).Value().value<Shape>().polygon()->Area(), 1);
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { rs->FeatureId(); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { rs->Fields(QStringLiteral("NOPE")); }), vb::err::InvalidProcedureCall);

    // A name the caller gave is kept when the file changes; a default name follows the file.
    writePolygons(dir.filePath("other"), 1);
    layer.setFile(dir.filePath("other.shp"));
    EXPECT_EQ(layer.Name(), QStringLiteral("other"));
    layer.setName(QStringLiteral("THEME"));
    layer.setFile(dir.filePath("parcels"));  // no extension: .shp is meant
    EXPECT_EQ(layer.Name(), QStringLiteral("THEME"));
    EXPECT_EQ(layer.featureCount(), 3);
}

TEST_F(LayerFiles, FilesThatCannotBeReadRaiseAndLeaveTheLayerAsItWas) {
    writePolygons(dir.filePath("good"), 2);
    MapLayer layer;
    layer.setFile(dir.filePath("good.shp"));
    layer.Symbol().setColor(color::Red);

    EXPECT_EQ(errorOf([&] { layer.setFile(dir.filePath("missing.shp")); }), vb::err::FileNotFound);
    EXPECT_EQ(errorOf([&] { layer.setFile({}); }), vb::err::FileNotFound);
    QFile bad(dir.filePath("bad.shp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(100, 'x'));
    bad.close();
    EXPECT_EQ(errorOf([&] { layer.setFile(dir.filePath("bad.shp")); }), vb::err::PathFileAccess);

    EXPECT_EQ(layer.Name(), QStringLiteral("good"));
    EXPECT_EQ(layer.featureCount(), 2);
    EXPECT_EQ(layer.Symbol().Color(), color::Red);

    // A layer without a file searches nothing but says why.
    MapLayer empty;
    EXPECT_EQ(empty.ShapeType(), 0);
    EXPECT_FALSE(empty.Extent().IsValid());
    EXPECT_EQ(empty.Records()->Count(), 0);
    EXPECT_EQ(errorOf([&] { empty.SearchShape(Point(0, 0), 6); }), vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { layer.SearchShape(Point(0, 0), 6, QStringLiteral("POP > 1")); }),
              vb::err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { layer.SearchShape(Point(0, 0), 7); }), vb::err::InvalidProcedureCall);
}

// A layer knows when the files it read are no longer as they were: each of the three replaced by a
// rename, removed, or written anew in place with as many bytes; a layer made after the change reads
// it as it is. An Io that tells no versions tells no change.
TEST_F(LayerFiles, TellsWhenAFileItReadChangedOnDisk) {
    const QString base = dir.filePath("parcels");
    using Change = std::function<void(const QString&)>;
    const std::vector<std::pair<const char*, Change>> changes{
        {".shp", [](const QString& f) { vb::writeFileAtomic(f, vb::readFile(f, 1 << 20).value()); }},
        {".shx", [](const QString& f) { QFile::remove(f); }},
        {".dbf", [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             QByteArray bytes = file.readAll();
             bytes[bytes.size() - 2] = bytes[bytes.size() - 2] == 'x' ? 'y' : 'x';
             file.seek(0);
             file.write(bytes);
             // Written a moment later than the layer read it: a time the clock's tick tells apart.
             file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
         }},
    };
    for (const auto& [ext, change] : changes) {
        SCOPED_TRACE(ext);
        writePolygons(base, 2);
        MapLayer layer;
        layer.setFile(base + QStringLiteral(".shp"));
        EXPECT_FALSE(layer.filesChanged());
        change(base + QLatin1String(ext));
        EXPECT_TRUE(layer.filesChanged());
        EXPECT_TRUE(layer.filesChanged());  // until it is read anew
        if (QFile::exists(base + QLatin1String(ext))) {
            MapLayer again;
            again.setFile(base + QStringLiteral(".shp"));
            EXPECT_FALSE(again.filesChanged());
        }
    }
    EXPECT_FALSE(MapLayer().filesChanged());

    // In memory the files have versions too; through an Io that strips them no change is told.
    vb::MemoryIo memory;
    vtest::NoVersionsIo io(memory);
    putPolygons(memory, QStringLiteral("/mem/p"), 2);
    MapLayer inMemory(memory), unversioned(io);
    inMemory.setFile(QStringLiteral("/mem/p.shp"));
    unversioned.setFile(QStringLiteral("/mem/p.shp"));
    putPolygons(memory, QStringLiteral("/mem/p"), 3);
    EXPECT_TRUE(inMemory.filesChanged());
    EXPECT_FALSE(unversioned.filesChanged());
}

TEST(LayerIo, EveryFileIsFoundAndReadThroughTheLayersIo) {
    vb::MemoryIo io;
    putPolygons(io, QStringLiteral("/mem/Roads"), 3);
    MapLayer layer(io);
    layer.setFile(QStringLiteral("/MEM/roads"));  // any case, no extension
    EXPECT_EQ(layer.File(), QStringLiteral("/mem/Roads.SHP"));
    EXPECT_EQ(layer.Name(), QStringLiteral("Roads"));
    EXPECT_EQ(layer.featureCount(), 3);
    EXPECT_EQ(layer.Extent(), Rectangle(0, 0, 3, 1));
    Recordset rs = layer.Records();
    rs->MoveLast();
    EXPECT_EQ(rs->Fields(QStringLiteral("NAME")).Value().toString(), QStringLiteral("P3"));
    EXPECT_EQ(layer.data()->skipped().total(), 0);
}

TEST(LayerIo, OpensThatFailGiveAClearErrorOrReadWhatCanBeRead) {
    vb::MemoryIo mem;
    putPolygons(mem, QStringLiteral("/m/a"), 3);
    struct Case {
        const char* ending;
        int after;         // opens that succeed first (1: the one made when the layer opens)
        int error;         // of setFile; 0 when the layer opens
        int sound;         // features that read
        int unreadable;    // records skipped as unreadable
        int fields;        // of the records: FeatureId, Shape and the table's
    };
    const Case cases[] = {
        {".shp", 0, vb::err::PathFileAccess, 0, 0, 0},
        {".shp", 1, 0, 0, 3, 4},  // gone by the time the geometry is read: every record says why
        {".shx", 0, 0, 3, 0, 4},  // the main file is walked instead
        {".shx", 1, 0, 3, 0, 4},
        {".dbf", 0, 0, 3, 0, 2},  // the shapes show without attributes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ending) + " after " + std::to_string(c.after));
        FailingIo io(mem);
        io.failOpens(QLatin1String(c.ending), c.after);
        MapLayer layer(io);
        if (c.error) {
            try {
                layer.setFile(QStringLiteral("/m/a.shp"));
                ADD_FAILURE() << "no error";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.Number(), c.error);
                EXPECT_TRUE(e.Description().contains(QStringLiteral("/m/a.SHP"))) << e.Description().toStdString();
                EXPECT_TRUE(e.Description().contains(vb::osCauseText(EACCES))) << e.Description().toStdString();
            }
            EXPECT_EQ(layer.featureCount(), 0);
            EXPECT_TRUE(layer.File().isEmpty());
            continue;
        }
        layer.setFile(QStringLiteral("/m/a.shp"));
        ASSERT_EQ(layer.featureCount(), 3);
        int sound = 0;
        for (int i = 0; i < 3; ++i) sound += layer.data()->isNull(i) ? 0 : 1;
        EXPECT_EQ(sound, c.sound);
        EXPECT_EQ(layer.data()->skipped().total(), c.unreadable);
        EXPECT_EQ(layer.data()->skipped().count(SkippedRecords::Unreadable), c.unreadable);
        EXPECT_EQ(layer.Records()->FieldCount(), c.fields);
    }
}

TEST_F(LayerFiles, WorldFilesAreReadThroughTheLayersIo) {
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("w.bmp"), "BMP"));
    QFile world(dir.filePath("w.bpw"));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    world.write("1\n0\n0\n-1\n0.5\n1.5\n");
    world.close();
    FailingIo io(vb::Io::disk());
    ImageLayer layer(io);
    layer.setFile(dir.filePath("w.bmp"));
    EXPECT_EQ(layer.Extent(), Rectangle(0, 0, 2, 2));
    io.failOpens(QStringLiteral(".bpw"));
    ImageLayer failing(io);
    try {
        failing.setFile(dir.filePath("w.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::PathFileAccess);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("w.bpw"))) << e.Description().toStdString();
    }
    EXPECT_FALSE(failing.Extent().IsValid());
}

// Archives made on Japanese Windows unpack their names as CP932 bytes, which are no UTF-8.
TEST_F(LayerFiles, NamesStoredAsCp932BytesOpenByTheirOwnNames) {
    writePolygons(dir.filePath("tmp"), 2);
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray base = folder + '/' + vb::toCp932(QStringLiteral("東京"));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_EQ(std::rename((folder + "/tmp" + ext).constData(), (base + ext).constData()), 0);

    for (const QString& name : {QStringLiteral("東京.shp"), QStringLiteral("東京.SHP"), QStringLiteral("東京")}) {
        SCOPED_TRACE(name.toStdString());
        MapLayer layer;
        layer.setFile(dir.filePath(name));
        EXPECT_EQ(layer.File(), dir.filePath(QStringLiteral("東京.shp")));
        EXPECT_EQ(layer.Name(), QStringLiteral("東京"));
        EXPECT_EQ(layer.featureCount(), 2);
        EXPECT_EQ(layer.Extent(), Rectangle(0, 0, 2, 1));
        EXPECT_FALSE(layer.data()->isNull(1));
        // The siblings are found by the same bytes, the table too.
        EXPECT_EQ(layer.data()->skipped().total(), 0);
        const auto* table = layer.data()->attributes();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->fieldCount(), 2);
        EXPECT_EQ(table->value(1, 0).toString(), QStringLiteral("P2"));
        EXPECT_TRUE(table->damage().isEmpty());
    }

    // GDAL opens the very same file by its bytes.
    const QByteArray command = "ogrinfo -ro -so -al '" + base + ".shp' 2>&1";
    FILE* out = ::popen(command.constData(), "r");
    ASSERT_NE(out, nullptr);
    QByteArray text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, qsizetype(n));
    const int status = ::pclose(out);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "ogrinfo is not installed";
    EXPECT_EQ(status, 0) << text.toStdString();
    EXPECT_TRUE(text.contains("Feature Count: 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("Extent: (0.000000, 0.000000) - (2.000000, 1.000000)")) << text.toStdString();
}

TEST_F(LayerFiles, PropertiesSetByNameLabelTheLayer) {
    writePolygons(dir.filePath("lab"), 1);
    MapLayer layer;
    layer.setFile(dir.filePath("lab.shp"));
    layer.setProperty(QStringLiteral("LabelField"), QStringLiteral("ID"));
    layer.setProperty(QStringLiteral("LabelFont"), QFont(QStringLiteral("IPAGothic"), 8));
    layer.setProperty(QStringLiteral("LABELFONT.Bold"), true);
    layer.setProperty(QStringLiteral("LabelColor"), qlonglong(color::Blue));
    auto label = layer.Labels();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Field(), QStringLiteral("ID"));
    EXPECT_EQ(label->Symbol(0).Font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(label->Symbol(0).Font().pointSize(), 8);
    EXPECT_TRUE(label->Symbol(0).Font().bold());
    EXPECT_EQ(label->Symbol(0).Color(), color::Blue);
    EXPECT_EQ(layer.property(QStringLiteral("labelfield")).toString(), QStringLiteral("ID"));

    layer.setProperty(QStringLiteral("Symbol.Size"), 3);
    EXPECT_EQ(layer.Symbol().Size(), 3);
    EXPECT_EQ(errorOf([&] { layer.setProperty(QStringLiteral("Opacity"), 1); }), vb::err::NoSuchMethod);
    EXPECT_EQ(errorOf([&] { layer.property(QStringLiteral("Opacity")); }), vb::err::NoSuchMethod);
}

TEST(LayerRenderers, ClassBreaksClassesRampAndBounds) {
    ClassBreaksRenderer cb;
    cb.setSymbolType(LineSymbol);
    cb.setField(QStringLiteral("ELEV"));
    cb.setBreakCount(3);
    for (int k = 0; k < 3; ++k) cb.setBreak(k, (k + 1) * 10);
    EXPECT_EQ(cb.classOf(-5), 0);
    EXPECT_EQ(cb.classOf(9.99), 0);
    EXPECT_EQ(cb.classOf(10), 1);  // a value on a break belongs to the class that starts there
    EXPECT_EQ(cb.classOf(10.5), 1);
    EXPECT_EQ(cb.classOf(30), 3);
    EXPECT_EQ(cb.classOf(31), 3);
    EXPECT_EQ(cb.Symbol(3).SymbolType(), LineSymbol);
    cb.RampColors(rgb(0, 0, 0), rgb(255, 30, 90));
    EXPECT_EQ(cb.Symbol(0).Color(), rgb(0, 0, 0));
    EXPECT_EQ(cb.Symbol(1).Color(), rgb(85, 10, 30));
    EXPECT_EQ(cb.Symbol(3).Color(), rgb(255, 30, 90));
    EXPECT_EQ(errorOf([&] { cb.Symbol(4); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { cb.Break(3); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { cb.setBreakCount(-1); }), vb::err::InvalidPropertyValue);
    cb.setBreakCount(1);
    EXPECT_EQ(cb.Break(0), 10);

    LabelRenderer lr;
    EXPECT_EQ(lr.SymbolCount(), 1);
    EXPECT_EQ(errorOf([&] { lr.Symbol(1); }), vb::err::SubscriptOutOfRange);
    EXPECT_EQ(toQColor(rgb(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(fromQColor(QColor(255, 255, 0)), color::Yellow);
}

TEST(LayerRenderers, RampStepsEachChannelByAWholeNumber) {
    struct Case {
        ColorRef start, end;
        int breaks, k;
        ColorRef expected;
    } cases[] = {
        {rgb(0, 0, 0), rgb(255, 255, 255), 100, 1, rgb(3, 3, 3)},          // 2.55 rounds to 3
        {rgb(0, 0, 0), rgb(255, 255, 255), 100, 85, rgb(255, 255, 255)},   // held at 255 from here
        {rgb(0, 0, 0), rgb(255, 255, 255), 100, 99, rgb(255, 255, 255)},
        {rgb(255, 255, 255), rgb(0, 0, 0), 100, 99, rgb(0, 0, 0)},         // held at 0
        {rgb(255, 0, 0), rgb(0, 0, 255), 2, 1, rgb(127, 0, 128)},          // 127.5 to the even 128
        {rgb(0, 1, 3), rgb(0, 2, 6), 2, 1, rgb(0, 1, 5)},                  // 0.5 to 0, 1.5 to 2
        {rgb(255, 128, 0), rgb(0, 0, 255), 5, 4, rgb(51, 24, 204)},        // 25.6 to 26
        {rgb(1, 2, 3), rgb(4, 5, 6), 5, 5, rgb(4, 5, 6)},                  // the last class: the end
        {rgb(1, 2, 3), rgb(4, 5, 6), 0, 0, rgb(4, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.breaks << " breaks, class " << c.k);
        EXPECT_EQ(rampColor(c.start, c.end, c.breaks, c.k), c.expected);
    }
    // The renderer's ramp is the same.
    ClassBreaksRenderer cb;
    cb.setBreakCount(5);
    cb.RampColors(rgb(255, 128, 0), rgb(0, 0, 255));
    for (int k = 0; k <= 5; ++k) EXPECT_EQ(cb.Symbol(k).Color(), rampColor(rgb(255, 128, 0), rgb(0, 0, 255), 5, k));
}

// The image library is looked for in the given folder alone, by its fixed name: missing, or another
// library under its name, it is a clear error naming the image, never a crash.
TEST_F(LayerFiles, AMissingImageLibraryIsAClearError) {
    const QString elsewhere = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    auto description = [&] {
        try {
            loadImageReader(elsewhere, QStringLiteral("photo.bmp"));
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::PathFileAccess);
            return e.Description();
        }
        return QString();
    };
    EXPECT_EQ(description(), QStringLiteral("画像 photo.bmp を読めません：画像を読むライブラリ libVelmImage.so がプログラムのフォルダ %1 にないか、読み込めません").arg(elsewhere));
    // A library that is not the image library under its name.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMS_PROGRAM_DIR "/libXsect.so"), elsewhere + QStringLiteral("/libVelmImage.so")));
    EXPECT_FALSE(description().isEmpty());
    // Beside the test program lies the built one.
    const ImageReader r = loadImageReader(QCoreApplication::applicationDirPath(), {});
    EXPECT_TRUE(r.open && r.read && r.close);
}

// Every kind of image GDAL hands over becomes the same ARGB pixels: one band is grey (or its colour
// table's entries, alpha included), two bands read the first as grey, three are RGB made opaque, four
// RGBA; a sixteen-bit band whose values run 0..255 keeps them.
TEST_F(LayerFiles, ImagePixelsFollowTheirBandsAndColourTable) {
    GDALAllRegister();
    constexpr int kW = 3, kH = 2;
    const uint8_t values[4][kW * kH] = {
        {0, 50, 100, 150, 200, 255}, {1, 2, 3, 4, 5, 6}, {255, 128, 0, 7, 9, 11}, {255, 0, 128, 64, 255, 1}};
    struct Case {
        const char* name;
        const char* driver;  // a PNG keeps the alpha of its colour table's entries, a TIFF does not
        int bands;
        GDALDataType type;
        bool palette;
        QRgb expected[kW * kH];
    };
    const Case cases[] = {
        {"grey.tif", "GTiff", 1, GDT_Byte, false,
         {0xFF000000, 0xFF323232, 0xFF646464, 0xFF969696, 0xFFC8C8C8, 0xFFFFFFFF}},
        {"palette.png", "PNG", 1, GDT_Byte, true,
         {0x00000000, 0x800A0532, 0xFF140064, 0xFF140096, 0xFF1400C8, 0xFF1400FF}},
        {"palette.tif", "GTiff", 1, GDT_Byte, true,
         {0xFF000000, 0xFF0A0532, 0xFF140064, 0xFF140096, 0xFF1400C8, 0xFF1400FF}},
        {"grey_two_bands.tif", "GTiff", 2, GDT_Byte, false,
         {0xFF000000, 0xFF323232, 0xFF646464, 0xFF969696, 0xFFC8C8C8, 0xFFFFFFFF}},
        {"rgb.tif", "GTiff", 3, GDT_Byte, false,
         {0xFF0001FF, 0xFF320280, 0xFF640300, 0xFF960407, 0xFFC80509, 0xFFFF060B}},
        {"rgba.tif", "GTiff", 4, GDT_Byte, false,
         {0xFF0001FF, 0x00320280, 0x80640300, 0x40960407, 0xFFC80509, 0x01FF060B}},
        {"sixteen_bits.tif", "GTiff", 1, GDT_UInt16, false,
         {0xFF000000, 0xFF323232, 0xFF646464, 0xFF969696, 0xFFC8C8C8, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", kW, kH, c.bands, c.type, nullptr);
        ASSERT_NE(mem, nullptr);
        for (int b = 1; b <= c.bands; ++b)
            ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(mem, b), GF_Write, 0, 0, kW, kH, const_cast<uint8_t*>(values[b - 1]),
                                   kW, kH, GDT_Byte, 0, 0),
                      CE_None);
        if (c.palette) {
            GDALColorTableH ct = GDALCreateColorTable(GPI_RGB);
            const GDALColorEntry transparent{0, 0, 0, 0}, half{10, 5, 50, 128};
            GDALSetColorEntry(ct, 0, &transparent);
            GDALSetColorEntry(ct, 50, &half);
            for (int i = 100; i <= 255; i += 50) {
                const GDALColorEntry e{20, 0, static_cast<short>(i), 255};
                GDALSetColorEntry(ct, i, &e);
            }
            const GDALColorEntry top{20, 0, 255, 255};
            GDALSetColorEntry(ct, 255, &top);
            ASSERT_EQ(GDALSetRasterColorTable(GDALGetRasterBand(mem, 1), ct), CE_None);
            GDALDestroyColorTable(ct);
        }
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        GDALDatasetH ds = GDALCreateCopy(GDALGetDriverByName(c.driver), QFile::encodeName(path).constData(), mem, FALSE,
                                         nullptr, nullptr, nullptr);
        ASSERT_NE(ds, nullptr);
        GDALClose(ds);
        GDALClose(mem);
        ImageLayer layer;
        layer.setFile(path);
        ASSERT_EQ(layer.image().size(), QSize(kW, kH));
        ASSERT_EQ(layer.image().format(), QImage::Format_ARGB32);
        for (int i = 0; i < kW * kH; ++i)
            EXPECT_EQ(layer.image().pixel(i % kW, i / kW), c.expected[i]) << "pixel " << i;
    }
}

// Sixteen-bit bands are shown as GIS viewers show them: each stretched from its own lowest to its
// highest value onto 0..255, a no-data value left out of the range. A red-to-blue gradient stays
// red to blue (clamped at 255, every band but the falling end would show as full: magenta).
TEST_F(LayerFiles, SixteenBitBandsAreStretchedFromTheirOwnRange) {
    GDALAllRegister();
    constexpr int kW = 3, kH = 2;
    struct Case {
        const char* name;
        int bands;
        GDALDataType type;
        std::vector<std::vector<double>> values;  // a band each
        std::optional<double> noData;
        QRgb expected[kW * kH];
    };
    const Case cases[] = {
        {"gradient.tif", 3, GDT_UInt16,
         {{4000, 2000, 0, 4000, 2000, 0}, {0, 0, 0, 0, 0, 0}, {0, 2000, 4000, 0, 2000, 4000}},
         std::nullopt,
         {0xFFFF0000, 0xFF800080, 0xFF0000FF, 0xFFFF0000, 0xFF800080, 0xFF0000FF}},
        {"dem.tif", 1, GDT_Int16, {{-1, 1000, 1500, 2000, 3000, 5000}}, -1,
         {0xFF000000, 0xFF000000, 0xFF202020, 0xFF404040, 0xFF808080, 0xFFFFFFFF}},
        {"level.tif", 1, GDT_UInt16, {{7, 7, 7, 7, 7, 7}}, std::nullopt,
         {0xFF070707, 0xFF070707, 0xFF070707, 0xFF070707, 0xFF070707, 0xFF070707}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), QFile::encodeName(path).constData(), kW, kH, c.bands,
                                     c.type, nullptr);
        ASSERT_NE(ds, nullptr);
        for (int b = 1; b <= c.bands; ++b) {
            std::vector<double> v = c.values[size_t(b - 1)];
            ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, 0, kW, kH, v.data(), kW, kH, GDT_Float64, 0, 0),
                      CE_None);
            if (c.noData) GDALSetRasterNoDataValue(GDALGetRasterBand(ds, b), *c.noData);
        }
        GDALClose(ds);
        ImageLayer layer;
        layer.setFile(path);
        ASSERT_EQ(layer.image().size(), QSize(kW, kH));
        for (int i = 0; i < kW * kH; ++i)
            EXPECT_EQ(layer.image().pixel(i % kW, i / kW), c.expected[i]) << "pixel " << i << std::hex << " "
                                                                          << layer.image().pixel(i % kW, i / kW);
    }
}

TEST_F(LayerFiles, ImagesArePlacedByTheirWorldFiles) {
    // A 4×2 bitmap, 10 units a pixel, upper-left pixel centre at (1005, 2015).
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    img.setPixelColor(0, 0, QColor(0, 0, 255));
    ASSERT_TRUE(img.save(dir.filePath("Photo.bmp"), "BMP"));
    QFile world(dir.filePath("photo.BMPW"));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    world.write("10\r\n0\r\n0\r\n-10\r\n1005\r\n2015\r\n");
    world.close();

    ImageLayer layer;
    layer.setFile(dir.filePath("PHOTO.bmp"));
    EXPECT_EQ(layer.Name(), QStringLiteral("Photo"));
    EXPECT_EQ(layer.LayerType(), ImageLayerType);
    EXPECT_EQ(layer.Extent(), Rectangle(1000, 2000, 1040, 2020));
    ASSERT_EQ(layer.image().size(), QSize(4, 2));
    EXPECT_EQ(layer.image().pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(layer.pixelToMap().map(QPointF(4, 2)), QPointF(1040, 2000));

    // A single-band TIFF with a .tfw.
    GDALAllRegister();
    GDALDriverH gtiff = GDALGetDriverByName("GTiff");
    ASSERT_NE(gtiff, nullptr);
    GDALDatasetH ds = GDALCreate(gtiff, QFile::encodeName(dir.filePath("dem.tif")).constData(), 3, 3, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    uint8_t px[9] = {0, 50, 100, 150, 200, 250, 10, 20, 30};
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 3, 3, px, 3, 3, GDT_Byte, 0, 0), CE_None);
    GDALClose(ds);
    QFile tfw(dir.filePath("dem.tfw"));
    ASSERT_TRUE(tfw.open(QIODevice::WriteOnly));
    tfw.write("2\n0\n0\n-2\n1\n5\n");
    tfw.close();
    ImageLayer tif;
    tif.setFile(dir.filePath("dem.tif"));
    EXPECT_EQ(tif.Extent(), Rectangle(0, 0, 6, 6));
    EXPECT_EQ(tif.image().pixelColor(1, 0), QColor(50, 50, 50));
    // The other spelling of a TIFF's world file, in any case.
    ASSERT_TRUE(QFile::copy(dir.filePath("dem.tif"), dir.filePath("dem2.tif")));
    QFile tifw(dir.filePath("DEM2.TIFW"));
    ASSERT_TRUE(tifw.open(QIODevice::WriteOnly));
    tifw.write("1\n0\n0\n-1\n100.5\n200.5\n");
    tifw.close();
    ImageLayer tif2;
    tif2.setFile(dir.filePath("dem2.tif"));
    EXPECT_EQ(tif2.Extent(), Rectangle(100, 198, 103, 201));

    // Errors: missing image, unreadable image, broken world file; the layer stays as it was.
    EXPECT_EQ(errorOf([&] { tif.setFile(dir.filePath("none.tif")); }), vb::err::FileNotFound);
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    junk.close();
    EXPECT_EQ(errorOf([&] { tif.setFile(dir.filePath("junk.bmp")); }), vb::err::PathFileAccess);
    ASSERT_TRUE(tfw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tfw.write("2\n0\n");
    tfw.close();
    EXPECT_EQ(errorOf([&] { layer.setFile(dir.filePath("dem.tif")); }), vb::err::PathFileAccess);
    // Placed at 1e308: every view that showed it would overflow.
    ASSERT_TRUE(tfw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tfw.write("2\n0\n0\n-2\n1e308\n5\n");
    tfw.close();
    EXPECT_EQ(errorOf([&] { layer.setFile(dir.filePath("dem.tif")); }), vb::err::PathFileAccess);
    EXPECT_EQ(layer.Extent(), Rectangle(1000, 2000, 1040, 2020));
    EXPECT_EQ(tif.Extent(), Rectangle(0, 0, 6, 6));
}
