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

#include "ogrcheck.h"
#include "shpwrite/convert.h"
#include "support/context.h"

namespace shpwtest {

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
    // Names in SPTEMP other than the generate files.
    QStringList written() {
        QStringList out;
        for (const QString& n : QDir(sp({})).entryList(QDir::Files | QDir::Hidden))
            if (!n.endsWith(QLatin1String(".gen"))) out << n;
        return out;
    }

    // Every pair a test writes is read by GDAL at once (when it is installed): without a word on
    // standard error, a table row for each shape. listing holds what ogrinfo -al printed.
    QString listing;
    shpwrite::Converted checked(const shpwrite::Converted& c) {
        listing.clear();
        if (haveOgr()) listing = readsClean(c.shpPath, static_cast<int>(c.scan.features));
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
