#pragma once
// A context on a temporary program folder, generate files written into its SPTEMP, conversions run
// there, and the bytes the writer left.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/madefiles.h"
#include "core/velmm1.h"
#include "ogrcheck.h"
#include "platform/map/shapefile.h"
#include "shpwrite/convert.h"
#include "support/context.h"

namespace shpwtest {

// The vertex buffer filled with `entries` (marks included), with `room` free places after them.
inline void setBuffer(VELMM1& m1, const std::vector<std::pair<double, double>>& entries, int32_t room = 3) {
    const auto capacity = static_cast<int32_t>(entries.size()) + room;
    m1.VertexX.ReDim(0, capacity);
    m1.VertexY.ReDim(0, capacity);
    for (size_t i = 0; i < entries.size(); ++i) {
        m1.VertexX(static_cast<int64_t>(i)) = entries[i].first;
        m1.VertexY(static_cast<int64_t>(i)) = entries[i].second;
    }
    m1.VertexCapacity = capacity;
    m1.VertexCount = static_cast<int32_t>(entries.size());
}

// Lines joined with CR LF, the last one ended too.
inline QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines) out += QByteArray(l) + "\r\n";
    return out;
}

// Bytes laid out field by field, for pairs composed by hand.
struct Bytes {
    QByteArray b;
    Bytes& be(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((u >> s) & 0xFF);
        return *this;
    }
    Bytes& le(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int s = 0; s <= 24; s += 8) b += static_cast<char>((u >> s) & 0xFF);
        return *this;
    }
    Bytes& d(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int s = 0; s < 64; s += 8) b += static_cast<char>((u >> s) & 0xFF);
        return *this;
    }
    Bytes& zeros(int n) {
        b += QByteArray(n, '\0');
        return *this;
    }
    // The 100-byte header of either file.
    Bytes& header(int32_t words, int32_t type, double xmin, double ymin, double xmax, double ymax) {
        be(9994).zeros(20).be(words).le(1000).le(type);
        return d(xmin).d(ymin).d(xmax).d(ymax).zeros(32);
    }
};

// The scan's padding of a bound: outward by 0.0001 of its own magnitude.
inline double padMin(double v) { return v - 0.0001 * std::fabs(v); }
inline double padMax(double v) { return v + 0.0001 * std::fabs(v); }

// Every feature of a shapefile into the vertex buffer as the system holds it: parts split by
// PartMark, features by FeatureMark, points one entry each; the entry after the data is (0, 0) and
// the buffer's capacity ends there. Returns the entries of data.
inline int64_t readIntoBuffer(VELMM1& m1, const QString& shp, shpwrite::GenKind kind) {
    const QString base = shp.left(shp.size() - 4);
    auto layer = gis::LayerData::open(shp, base + ".shx", base + ".dbf");
    std::vector<double> x, y;
    for (int i = 0; i < layer->count(); ++i) {
        if (i > 0 && kind != shpwrite::GenKind::Point) x.push_back(FeatureMarkX), y.push_back(0);
        for (int j = 0; j < layer->partCount(i); ++j) {
            if (j > 0) x.push_back(PartMarkX), y.push_back(0);
            int n = 0;
            const gis::Point* p = layer->partPoints(i, j, n);
            for (int k = 0; k < n; ++k) x.push_back(p[k].X()), y.push_back(p[k].Y());
        }
    }
    const auto n = static_cast<int64_t>(x.size());
    m1.VertexX.ReDim(0, n);
    m1.VertexY.ReDim(0, n);
    std::copy(x.begin(), x.end(), m1.VertexX.data());
    std::copy(y.begin(), y.end(), m1.VertexY.data());
    m1.VertexCapacity = static_cast<int32_t>(n);
    return m1.VertexCount = static_cast<int32_t>(n);
}

// The record count in a table's header; -1 when it cannot be read.
inline int64_t dbfRows(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray h = f.read(8);
    if (h.size() < 8) return -1;
    int64_t n = 0;
    for (int i = 7; i >= 4; --i) n = n << 8 | static_cast<uint8_t>(h[i]);
    return n;
}

class ShpWriteTest : public vtest::ContextTest {
protected:
    QString sp(const QString& name) { return tc.file(QStringLiteral("SPTEMP/") + name); }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Names in SPTEMP other than the generate files and the program's list of its files.
    QStringList written() {
        QStringList out;
        for (const QString& n : QDir(sp({})).entryList(QDir::Files | QDir::Hidden))
            if (!n.endsWith(QLatin1String(".gen")) && n != QString::fromUtf16(core::MadeListName)) out << n;
        return out;
    }

    // Every pair a test writes is read by GDAL at once (when it is installed): without a word on
    // standard error, a table row for each shape. listing holds what ogrinfo -al printed.
    QString listing;
    shpwrite::Converted checked(const shpwrite::Converted& c) {
        listing.clear();
        if (haveOgr()) listing = readsClean(c.shpPath, static_cast<int>(c.scan.features));
        // GDAL counts the shapes when it opens a table beside its shapefile: the header tells the
        // rows. A kept table may hold more rows than shapes, never fewer.
        EXPECT_GE(dbfRows(c.dbfPath), c.scan.features) << c.dbfPath.toStdString();
        return c;
    }

    shpwrite::Converted convert(shpwrite::GenKind kind, const QByteArray& text, const QString& base = "T",
                                const shpwrite::TableStep& step = {},
                                shpwrite::Window window = shpwrite::Window::Map) {
        writeFile(sp(base + ".gen"), text);
        return checked(shpwrite::convertGen(ctx().io, kind, sp(base + ".gen"), sp(base), step, window));
    }
};

}  // namespace shpwtest
