// The packed R-tree against a plain scan of the boxes, and a large layer read through its moving
// windows (index entries in and out of file order) with the boxes, points and search it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/map/shapefile.h"
#include "platform/map/spatialindex.h"
#include "platform/vb/io.h"

using namespace gis;

namespace {

std::vector<int> scan(const std::vector<double>& boxes, const Rectangle& r) {
    std::vector<int> out;
    for (size_t i = 0; i < boxes.size() / 4; ++i) {
        const double* b = &boxes[i * 4];
        if (b[0] <= r.Right() && r.Left() <= b[2] && b[1] <= r.Top() && r.Bottom() <= b[3]) out.push_back(int(i));
    }
    return out;
}

std::vector<int> query(const SpatialIndex& index, const Rectangle& r) {
    std::vector<int> out;
    index.query(r, out);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(SpatialIndex, QueriesFindWhatAScanOfTheBoxesFinds) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Sizes around the node capacity and the levels, up to arrays that leave the heap.
    for (size_t n : {0u, 1u, 16u, 17u, 257u, 4099u, 160000u}) {
        SCOPED_TRACE(n);
        std::mt19937 rng(static_cast<unsigned>(n) + 7);
        std::uniform_real_distribution<double> pos(0, 1000), size(0, 20);
        std::vector<double> boxes;
        for (size_t i = 0; i < n; ++i) {
            const double x = pos(rng), y = pos(rng);
            switch (i % 97) {
            case 5: boxes.insert(boxes.end(), {kNaN, y, x, y}); break;  // a null feature
            case 6: boxes.insert(boxes.end(), {x, y, x, y}); break;     // a point
            case 7: boxes.insert(boxes.end(), {-kInf, y, kInf, y + 1}); break;
            case 8: boxes.insert(boxes.end(), {double(int(x)), 500, double(int(x)) + 10, 510}); break;  // ties
            default: boxes.insert(boxes.end(), {x, y, x + size(rng), y + size(rng)}); break;
            }
        }
        const SpatialIndex index(boxes);
        EXPECT_EQ(index.size(), int(n - (n + 91) / 97));
        std::vector<Rectangle> rects = {{-1e9, -1e9, 1e9, 1e9}, {500, 500, 500, 500}, {0, 0, 0, 0}, {2000, 0, 3000, 10}};
        for (int q = 0; q < 60; ++q) {
            const double x = pos(rng), y = pos(rng);
            rects.emplace_back(x, y, x + size(rng) * q / 4, y + size(rng) * q / 4);
        }
        // Sides that touch a box exactly count.
        if (n > 0 && !std::isnan(boxes[0])) rects.emplace_back(boxes[2], boxes[3], boxes[2] + 1, boxes[3] + 1);
        for (const Rectangle& r : rects) {
            SCOPED_TRACE(testing::Message() << r.Left() << " " << r.Bottom() << " " << r.Right() << " " << r.Top());
            EXPECT_EQ(query(index, r), scan(boxes, r));
        }
    }
}

namespace {

void be32(QByteArray& b, int at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = char(uint32_t(v) >> (24 - 8 * k));
}
void le32(QByteArray& b, int32_t v) {
    const char bytes[] = {char(v), char(uint32_t(v) >> 8), char(uint32_t(v) >> 16), char(uint32_t(v) >> 24)};
    b.append(bytes, 4);
}
void le64(QByteArray& b, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    le32(b, int32_t(uint32_t(v)));
    le32(b, int32_t(uint32_t(v >> 32)));
}
QByteArray header(int type) {
    QByteArray h(100, '\0');
    be32(h, 0, 9994);
    h[28] = char(0xE8);  // version 1000
    h[29] = char(0x03);
    h[32] = char(type);
    return h;
}

}  // namespace

TEST(SpatialIndex, ALargeLayerReadsWholeThroughItsWindowsInAnyIndexOrder) {
    // 150,000 triangles of 4 points (about 18 MB): records cross many read windows, and the boxes,
    // parts and index arrays are large enough to leave the heap.
    constexpr int kCount = 150000;
    QByteArray shp = header(5), shx = header(5);
    std::vector<std::pair<int32_t, int32_t>> entries;
    auto corner = [](int i) { return Point((i % 400) * 10.0, (i / 400) * 10.0); };
    for (int i = 0; i < kCount; ++i) {
        const Point c = corner(i);
        const double x[] = {c.X(), c.X() + 4, c.X() + 2, c.X()}, y[] = {c.Y(), c.Y(), c.Y() + 3 + i % 5, c.Y()};
        QByteArray rec;
        le32(rec, 5);
        for (double v : {x[0], y[0], x[1], y[2]}) le64(rec, v);
        le32(rec, 1);
        le32(rec, 4);
        le32(rec, 0);
        for (int k = 0; k < 4; ++k) {
            le64(rec, x[k]);
            le64(rec, y[k]);
        }
        const int32_t off = int32_t(shp.size() / 2), words = int32_t(rec.size() / 2);
        QByteArray rh(8, '\0');
        be32(rh, 0, i + 1);
        be32(rh, 4, words);
        shp += rh + rec;
        entries.emplace_back(off, words);
    }
    be32(shp, 24, int32_t(shp.size() / 2));
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        // Reversed: the index lists the records from the last in the file to the first.
        QByteArray index = shx;
        for (int i = 0; i < kCount; ++i) {
            const auto& [off, words] = entries[size_t(reversed ? kCount - 1 - i : i)];
            QByteArray e(8, '\0');
            be32(e, 0, off);
            be32(e, 4, words);
            index += e;
        }
        vb::MemoryIo io;
        io.put(QStringLiteral("/l/a.shp"), shp);
        io.put(QStringLiteral("/l/a.shx"), index);
        auto d = LayerData::open(QStringLiteral("/l/a.shp"), QStringLiteral("/l/a.shx"), {}, io);
        ASSERT_EQ(d->count(), kCount);
        d->loadAll();
        int wrong = -1;
        for (int i = 0; i < kCount && wrong < 0; ++i) {
            const int rec = reversed ? kCount - 1 - i : i;
            const Point c = corner(rec);
            int n = 0;
            const Point* p = d->partPoints(i, 0, n);
            if (d->box(i) != Rectangle(c.X(), c.Y(), c.X() + 4, c.Y() + 3 + rec % 5) || d->partCount(i) != 1 ||
                n != 4 || p[2] != Point(c.X() + 2, c.Y() + 3 + rec % 5))
                wrong = i;
        }
        EXPECT_EQ(wrong, -1);
        const std::vector<double> boxes(d->boxes().begin(), d->boxes().end());
        const SpatialIndex spatial(d->boxes());
        for (const Rectangle& r : {Rectangle(100, 100, 150, 130), Rectangle(3999, 0, 5000, 3749), Rectangle(-1, -1, 1e6, 1e6)})
            EXPECT_EQ(query(spatial, r), scan(boxes, r));
    }
}
