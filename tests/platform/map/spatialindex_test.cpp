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

// The reference answer: a brute-force pass over boxes stored as four doubles each, in the order
// min x, min y, max x, max y. Comparisons are closed, so a shared side counts. A NaN left
// coordinate fails every comparison, so such a box never matches in either mode. The infinite row
// meets any rectangle across its height but is never inside a finite one.
std::vector<int> scan(const std::vector<double>& boxes, const Rectangle& r, bool inside = false) {
    std::vector<int> out;
    for (size_t i = 0; i < boxes.size() / 4; ++i) {
        const double* b = &boxes[i * 4];
        if (inside ? r.Left() <= b[0] && b[2] <= r.Right() && r.Bottom() <= b[1] && b[3] <= r.Top()
                   : b[0] <= r.Right() && r.Left() <= b[2] && b[1] <= r.Top() && r.Bottom() <= b[3])
            out.push_back(int(i));
    }
    return out;
}

// The result is sorted so it can be compared with scan, which lists ids in ascending order,
// whatever order the index returns them in.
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
        // Seeded from n, so each size gets its own boxes and the same boxes on every run.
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
        // Null features are left out of the index. The NaN boxes are the i with i % 97 == 5, and
        // there are (n + 91) / 97 of them below n. For n = 257 that is 348 / 97 = 3 (i = 5, 102,
        // 199), so 254 entries.
        EXPECT_EQ(index.size(), int(n - (n + 91) / 97));
        // These fixed rectangles cover everything finite, a single point, the origin corner, and
        // an area to the right that only the infinite-width boxes reach.
        std::vector<Rectangle> rects = {{-1e9, -1e9, 1e9, 1e9}, {500, 500, 500, 500}, {0, 0, 0, 0}, {2000, 0, 3000, 10}};
        for (int q = 0; q < 60; ++q) {
            const double x = pos(rng), y = pos(rng);
            // The rectangle grows with q; at q = 0 it is a point.
            rects.emplace_back(x, y, x + size(rng) * q / 4, y + size(rng) * q / 4);
        }
        // Sides that touch a box exactly count.
        if (n > 0 && !std::isnan(boxes[0])) rects.emplace_back(boxes[2], boxes[3], boxes[2] + 1, boxes[3] + 1);
        for (const Rectangle& r : rects) {
            SCOPED_TRACE(testing::Message() << r.Left() << " " << r.Bottom() << " " << r.Right() << " " << r.Top());
            EXPECT_EQ(query(index, r), scan(boxes, r));
            // Split: the boxes that lie in the rectangle, and the others that meet it.
            std::vector<int> inside, meeting;
            index.query(r, inside, meeting);
            std::sort(inside.begin(), inside.end());
            EXPECT_EQ(inside, scan(boxes, r, true));
            // Scan ids are unique, so this equality also proves that inside and meeting share no
            // id and miss none.
            meeting.insert(meeting.end(), inside.begin(), inside.end());
            std::sort(meeting.begin(), meeting.end());
            EXPECT_EQ(meeting, scan(boxes, r));
        }
    }
}

namespace {

// Overwrites four bytes at a given offset, most significant byte first, as the shapefile header
// and record headers store their integers.
void be32(QByteArray& b, int at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = char(uint32_t(v) >> (24 - 8 * k));
}
// Appends least significant byte first, as the record contents store them.
void le32(QByteArray& b, int32_t v) {
    const char bytes[] = {char(v), char(uint32_t(v) >> 8), char(uint32_t(v) >> 16), char(uint32_t(v) >> 24)};
    b.append(bytes, 4);
}
// Appends the double's bit pattern as two little-endian words, low word first.
void le64(QByteArray& b, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    le32(b, int32_t(uint32_t(v)));
    le32(b, int32_t(uint32_t(v >> 32)));
}
// A 100-byte main header: the file code at 0, the version at 28 and the shape type at 32. Type 5
// is polygon in the shapefile format.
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
    // 400 corners a row, 10 units apart, so 150,000 records fill 375 rows. For example, i = 401
    // gives (10, 10).
    auto corner = [](int i) { return Point((i % 400) * 10.0, (i / 400) * 10.0); };
    for (int i = 0; i < kCount; ++i) {
        const Point c = corner(i);
        // A closed ring whose last point repeats the first. The apex height 3 + i % 5 gives the
        // boxes five different heights.
        const double x[] = {c.X(), c.X() + 4, c.X() + 2, c.X()}, y[] = {c.Y(), c.Y(), c.Y() + 3 + i % 5, c.Y()};
        QByteArray rec;
        // The record content: the type, the box, 1 part, 4 points and the part start 0, then the
        // points. That is 112 bytes, or 56 words.
        le32(rec, 5);
        for (double v : {x[0], y[0], x[1], y[2]}) le64(rec, v);
        le32(rec, 1);
        le32(rec, 4);
        le32(rec, 0);
        for (int k = 0; k < 4; ++k) {
            le64(rec, x[k]);
            le64(rec, y[k]);
        }
        // Offset and length are counted in 16-bit words. The offset is taken before the record
        // header is appended, so it points at that header. The first record gives off = 50 and
        // words = 56.
        const int32_t off = int32_t(shp.size() / 2), words = int32_t(rec.size() / 2);
        QByteArray rh(8, '\0');
        be32(rh, 0, i + 1);
        be32(rh, 4, words);
        shp += rh + rec;
        entries.emplace_back(off, words);
    }
    // The file length in words can only be patched once every record has been appended.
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
        // This is an ASSERT because the loop below reads kCount features.
        ASSERT_EQ(d->count(), kCount);
        d->loadAll();
        int wrong = -1;
        // Feature i follows the order of the index entries, so in reversed order it is record
        // kCount - 1 - i. The loop stops at the first mismatch so that a failure reports one
        // feature.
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
        // The second rectangle starts past 3994, the right edge of the last column, so it should
        // find nothing. The third covers every box.
        for (const Rectangle& r : {Rectangle(100, 100, 150, 130), Rectangle(3999, 0, 5000, 3749), Rectangle(-1, -1, 1e6, 1e6)})
            EXPECT_EQ(query(spatial, r), scan(boxes, r));
    }
}

namespace {

// Ring nesting the plain way: every ring tested against every other, edge by edge.
void nestPlainly(const std::vector<RingSpan>& rings, std::vector<int>& depth, std::vector<int>& parent) {
    const size_t n = rings.size();
    depth.assign(n, 0);
    parent.assign(n, -1);
    std::vector<Rectangle> boxes;
    for (const RingSpan& r : rings) {
        // Each box starts invalid and grows by one point at a time.
        Rectangle b = Rectangle::invalid();
        for (int k = 0; k < r.n; ++k) b.Union(Rectangle(r.p[k].X(), r.p[k].Y(), r.p[k].X(), r.p[k].Y()));
        boxes.push_back(b);
    }
    for (size_t i = 0; i < n; ++i) {
        // Rings with fewer than 3 points keep depth 0 and parent -1, and never contain another
        // ring.
        if (rings[i].n < 3) continue;
        // The probe is the midpoint of the ring's first edge, which lies on the ring itself rather
        // than on one of its vertices.
        const Point probe((rings[i].p[0].X() + rings[i].p[1].X()) / 2, (rings[i].p[0].Y() + rings[i].p[1].Y()) / 2);
        const double px = probe.X(), py = probe.Y();
        double best = 0;
        for (size_t u = 0; u < n; ++u) {
            if (u == i || rings[u].n < 3 || !boxes[u].IsPointIn(probe)) continue;
            bool in = false;
            // An even-odd crossing test. The half-open height test counts a vertex at the probe's
            // height for one of its two edges only.
            for (int a = 0, b = rings[u].n - 1; a < rings[u].n; b = a++) {
                const Point &pa = rings[u].p[a], &pb = rings[u].p[b];
                if ((pa.Y() > py) != (pb.Y() > py) &&
                    px < pb.X() + (py - pb.Y()) * (pa.X() - pb.X()) / (pa.Y() - pb.Y()))
                    in = !in;
            }
            if (!in) continue;
            ++depth[i];
            const double area = boxes[u].Width() * boxes[u].Height();
            // The parent is the containing ring with the smallest box. The strict < keeps the
            // earlier ring on a tie.
            if (parent[i] < 0 || area < best) {
                parent[i] = int(u);
                best = area;
            }
        }
    }
}

}  // namespace

TEST(NestRings, LargeRingsTestedThroughTheirBandsNestAsWhenTestedWhole) {
    // A wavy mainland of 3,000 vertices with a lake of 500, a comb whose long teeth cross every
    // band, and 3,000 islands in the sea, on land, in the lake and among the teeth; some islands
    // start exactly at the height of a mainland vertex.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(-220, 220), size(0.2, 3), jitter(-1, 1);
    std::vector<std::vector<Point>> rings;
    auto wavy = [&](double radius, int n) {
        std::vector<Point> r;
        for (int k = 0; k < n; ++k) {
            // The negative angle lays out the vertices in the opposite turning direction to a
            // positive one.
            const double t = -2 * M_PI * k / n;
            const double rr = radius + radius / 10 * std::sin(7 * t) + jitter(rng);
            r.emplace_back(rr * std::cos(t), std::round(rr * std::sin(t) * 4) / 4);
        }
        return r;
    };
    rings.push_back(wavy(150, 3000));
    rings.push_back(wavy(50, 500));
    std::vector<Point> comb;
    // The teeth zigzag between heights 200 and -200 across x 300 to 400, and the base at -210
    // closes the comb.
    for (int k = 0; k <= 100; ++k) comb.emplace_back(300 + k, k % 2 ? 200.0 : -200.0);
    comb.emplace_back(400, -210);
    comb.emplace_back(300, -210);
    rings.push_back(comb);
    for (int k = 0; k < 3000; ++k) {
        // Every fourth island has its x from 300 + [-50, 50] + 50, that is between 300 and 400,
        // among the teeth.
        const double x = k % 4 == 0 ? 300 + pos(rng) / 4.4 + 50 : pos(rng);
        const double y = k % 5 == 0 ? rings[0][size_t(k) % 3000].Y() : pos(rng);
        const double s = size(rng);
        rings.push_back({{x, y}, {x + s, y}, {x + s, y + s * 0.7}, {x, y + s}});
    }
    std::vector<RingSpan> spans;
    for (const auto& r : rings) spans.push_back({r.data(), int(r.size())});
    std::vector<int> depth, parent, plainDepth, plainParent;
    // Both must agree ring for ring on depth and parent.
    nestRings(spans, depth, parent);
    nestPlainly(spans, plainDepth, plainParent);
    EXPECT_EQ(depth, plainDepth);
    EXPECT_EQ(parent, plainParent);
    int lakeIslands = 0, combIslands = 0;
    for (size_t i = 3; i < rings.size(); ++i) {
        // Depth 2 with parent 1 means the island lies in the lake, which lies in the mainland.
        lakeIslands += depth[i] == 2 && parent[i] == 1;
        combIslands += parent[i] == 2;
    }
    // These checks confirm that the random islands did reach the lake and the comb, so the
    // comparison above covered those cases.
    EXPECT_GT(lakeIslands, 20);
    EXPECT_GT(combIslands, 20);
}
