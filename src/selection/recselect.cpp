/*
 * Walks a shapefile's records through gis::LayerData and fills VELMM1's vertex buffer and
 * selection arrays from the records a taker accepts. gather is the one walk: it opens the files,
 * clears the buffer, prepares SelList for the SelectionUpdate mode, asks the whole-record or part
 * taker about each readable record, and writes the taken parts with their marks. The two
 * gatherRecords overloads differ only in which taker they hand it. The rectangle and point tests
 * serve rectangleTaker and recordMeetsRect; representativePoints is a separate walk for DAIHYOU's
 * points.
 */
#include "selection/recselect.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/names.h"
#include "core/velmm1.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"

namespace selection {

namespace {

std::shared_ptr<gis::LayerData> openShapefile(const QString& shpPath, vb::Io& io) {
    // The .shx and .dbf are taken beside the .shp under its base name, and each path goes through
    // io.resolve.
    const QString base = core::File_Base(shpPath);
    return gis::LayerData::open(io.resolve(shpPath), io.resolve(base + QStringLiteral(".shx")),
                                io.resolve(base + QStringLiteral(".dbf")), io);
}

// The counts of a walk that the reader itself knows: records, nulls and damaged ones; and the
// version of the files it read.
WalkReport readerCounts(const gis::LayerData& data) {
    WalkReport r;
    r.version = data.version();
    r.records = data.count();
    const gis::SkippedRecords& skipped = data.skipped();
    r.unsound = skipped.total();
    r.unsoundDetail = skipped.text();
    int32_t empty = 0;
    for (int i = 0; i < r.records; ++i)
        if (data.isNull(i)) ++empty;
    // isNull is true for damaged records as well as null shapes, so the damaged ones are taken
    // off: 12 null records, 3 of them skipped by the reader, give 9 nulls.
    r.nulls = empty - r.unsound;
    return r;
}

void appendToSelList(VELMM1& m1, int32_t number) {
    m1.SelList(m1.SelCount) = number;  // the 100002nd entry raises SubscriptOutOfRange (9)
    ++m1.SelCount;
}

bool pointInRect(const gis::Point& p, const SelRectangle& r) {
    // Sides count as inside. The rectangle must already be normalised.
    return p.X() >= r.left && p.X() <= r.right && p.Y() >= r.bottom && p.Y() <= r.top;
}

SelRectangle normalised(const SelRectangle& r) {
    // Top goes above bottom and left before right, so a rectangle dragged in any direction tests
    // the same: top 5 and bottom 9 become top 9 and bottom 5.
    return {std::max(r.top, r.bottom), std::min(r.top, r.bottom), std::min(r.left, r.right),
            std::max(r.left, r.right)};
}

}  // namespace

QString WalkReport::notice() const {
    // Only the non-zero counts are listed in the sentence, and the reader's detail follows on a
    // line of its own.
    if (clean()) return {};
    QStringList what;
    if (nulls > 0) what << QStringLiteral("図形のないレコード %1 件").arg(nulls);
    if (unsound > 0) what << QStringLiteral("壊れていて読めないレコード %1 件").arg(unsound);
    if (unexpected > 0) what << QStringLiteral("テーマと種類の違う図形のレコード %1 件").arg(unexpected);
    QString text = QStringLiteral("シェープファイルの全 %1 レコードのうち、").arg(records) +
                   what.join(QStringLiteral("、")) + QStringLiteral("を飛ばしました。");
    if (!unsoundDetail.isEmpty()) text += QStringLiteral("\n") + unsoundDetail;
    return text;
}

namespace {

// The walk both takers share: `whole` decides a record at once, `part` part by part.
WalkReport gather(VELMM1& m1, const QString& shpPath, const GatherOptions& o, const Taker& whole,
                  const PartTaker& part, QString* selFlags, vb::Io& io, const Progress& progress) {
    const auto data = openShapefile(shpPath, io);
    WalkReport report = readerCounts(*data);
    const int family = gis::shp::kindOf(data->shpType());
    // A line walk may read a polygon file when polygonsAsLines is set. Any other mismatch leaves
    // readable false, and every non-null record is counted as unexpected.
    const bool readable = family == o.shapeKind || (o.polygonsAsLines && o.shapeKind == 1 && family == 2);

    core::Buf_Clear(m1);
    const bool selecting = o.selection != SelectionUpdate::None;
    std::vector<bool> listed;  // record numbers already in SelList (Add)
    if (o.selection == SelectionUpdate::Add) {
        // There are records + 1 entries, so a record number indexes the vector directly and entry
        // 0 stays unused. SelList numbers outside 1..records are ignored.
        listed.assign(static_cast<size_t>(report.records) + 1, false);
        for (int32_t k = 0; k < m1.SelCount; ++k) {
            const int32_t r = m1.SelList(k);
            if (r >= 1 && r <= report.records) listed[static_cast<size_t>(r)] = true;
        }
    } else {
        // None and Replace both start SelList over from 0.
        m1.SelCount = 0;
    }
    // selFlags is rebuilt only when the walk selects; with None it is left untouched.
    if (selecting && selFlags) {
        selFlags->clear();
        selFlags->reserve(report.records);
    }

    // A markKind of -1 falls back to shapeKind. Kind 0 (points) writes vertices with no marks and
    // lists one featureRecords entry per vertex.
    const bool marks = (o.markKind >= 0 ? o.markKind : o.shapeKind) != 0;
    for (int i = 0; i < report.records; ++i) {
        const int32_t number = i + 1;
        bool taken = false;
        if (!data->isNull(i)) {
            if (!readable) {
                ++report.unexpected;
            } else {
                const int parts = data->partCount(i);
                // The first part taken; every part after it goes along.
                int first = parts;
                if (part) {
                    // first equal to parts means nothing is taken yet. The loop stops at the first
                    // part the taker accepts, so later parts are never asked. A whole-record taker
                    // gives either 0 or nothing.
                    for (int j = 0; j < parts && first == parts; ++j)
                        if (part(*data, i, j)) first = j;
                } else if (whole(*data, i)) {
                    first = 0;
                }
                taken = first < parts;
                for (int j = first; j < parts; ++j) {
                    int n = 0;
                    const gis::Point* p = data->partPoints(i, j, n);
                    for (int k = 0; k < n; ++k) core::Buf_Put(m1, p[k].X(), p[k].Y());
                    if (!marks) {
                        for (int k = 0; k < n; ++k) report.featureRecords.push_back(number);
                        continue;
                    }
                    const bool last = j == parts - 1;
                    // With OneFeature and three parts, the marks are PartMark, PartMark and
                    // FeatureMark, and there is one featureRecords entry. With FeaturePerPart
                    // there are three FeatureMarks and three entries.
                    const bool feature = last || o.layout == PartLayout::FeaturePerPart;
                    core::Buf_Put(m1, feature ? FeatureMarkX : PartMarkX, 0);
                    if (feature) report.featureRecords.push_back(number);
                }
            }
        }
        if (taken) {
            ++report.taken;
            if (selecting) {
                if (o.selection == SelectionUpdate::Replace) {
                    appendToSelList(m1, number);
                } else if (!listed[static_cast<size_t>(number)]) {
                    listed[static_cast<size_t>(number)] = true;
                    appendToSelList(m1, number);
                }
            }
        }
        // Null and unexpected records get a '0' too, so the flags always have one character per
        // record, in file order.
        if (selecting && selFlags) selFlags->append(taken ? u'1' : u'0');
        if (progress) progress(i + 1, report.records);
    }

    // When marks are written, the last entry is the final FeatureMark. Zeroing it and dropping the
    // count turns it into the uncounted (0, 0) end entry.
    if (marks && o.endEntry && m1.VertexCount > 0) {
        m1.VertexX(m1.VertexCount - 1) = 0;
        m1.VertexY(m1.VertexCount - 1) = 0;
        --m1.VertexCount;
    }
    return report;
}

}  // namespace

WalkReport gatherRecords(VELMM1& m1, const QString& shpPath, const GatherOptions& o, const Taker& take,
                         QString* selFlags, vb::Io& io, const Progress& progress) {
    // An empty PartTaker makes gather ask `whole` about each readable record.
    return gather(m1, shpPath, o, take, {}, selFlags, io, progress);
}

WalkReport gatherRecords(VELMM1& m1, const QString& shpPath, const GatherOptions& o, const PartTaker& take,
                         QString* selFlags, vb::Io& io, const Progress& progress) {
    return gather(m1, shpPath, o, {}, take, selFlags, io, progress);
}

bool segmentMeetsRect(const gis::Point& a, const gis::Point& b, const SelRectangle& r) {
    // Liang-Barsky: the part of the segment a + t (b - a), t in [0, 1], left inside each of the four
    // half-planes of the rectangle, sides included.
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    // t0 and t1 bound the stretch of the segment still inside. For each side, q is a's distance
    // inside that side and p is the segment's pull toward its outside.
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
        // A segment parallel to a side lies wholly inside that half-plane when q >= 0, and wholly
        // outside otherwise. A zero-length segment thus meets only if a lies in the rectangle.
        if (p == 0) return q >= 0;
        const double t = q / p;
        // For p < 0 the segment enters the half-plane at t, which raises t0; for p > 0 it leaves
        // at t, which lowers t1. If t0 would pass t1, nothing is left. Example: a = (0, 0), b =
        // (10, 0) and sides 2 and 4 give t0 = 0.2 and t1 = 0.4, so the segment meets the
        // rectangle.
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    return clip(-dx, a.X() - r.left) && clip(dx, r.right - a.X()) && clip(-dy, a.Y() - r.bottom) &&
           clip(dy, r.top - a.Y());
}

bool pointInPolygon(const gis::LayerData& data, int index, const gis::Point& p) {
    bool inside = false;
    const int parts = data.partCount(index);
    for (int j = 0; j < parts; ++j) {
        int n = 0;
        const gis::Point* q = data.partPoints(index, j, n);
        for (int k = 0; k < n; ++k) {
            const gis::Point& a = q[k];
            // The modulo closes the ring even when the last vertex does not repeat the first. A
            // repeated vertex makes a level edge, which is skipped.
            const gis::Point& b = q[(k + 1) % n];
            // Only edges whose ends lie on opposite sides of p's level are crossed, which also
            // keeps the division below away from zero.
            if ((a.Y() > p.Y()) == (b.Y() > p.Y())) continue;
            const double x = a.X() + (p.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y());
            // Crossings right of p are counted over all rings together, so a point in a hole sees
            // an even count and is outside.
            if (p.X() < x) inside = !inside;
        }
    }
    return inside;
}

namespace {

// Whether the record's box keeps clear of the rectangle.
bool boxMisses(const gis::LayerData& data, int index, const SelRectangle& r) {
    const gis::Rectangle box = data.box(index);
    // An invalid box counts as a miss.
    return !box.IsValid() || box.Right() < r.left || box.Left() > r.right || box.Top() < r.bottom ||
           box.Bottom() > r.top;
}

bool partMeets(const gis::LayerData& data, int index, int part, const SelRectangle& r) {
    int n = 0;
    const gis::Point* p = data.partPoints(index, part, n);
    // A one-vertex part is a point. Longer parts are tested edge by edge, and a line wholly inside
    // meets through segmentMeetsRect's own inside test. An empty part never meets.
    if (n == 1 && pointInRect(p[0], r)) return true;
    for (int k = 0; k + 1 < n; ++k)
        if (segmentMeetsRect(p[k], p[k + 1], r)) return true;
    return false;
}

}  // namespace

bool partMeetsRect(const gis::LayerData& data, int index, int part, const SelRectangle& given) {
    // This public entry normalises the rectangle itself, because the helpers expect it normalised.
    const SelRectangle r = normalised(given);
    return !boxMisses(data, index, r) && partMeets(data, index, part, r);
}

bool recordMeetsRect(const gis::LayerData& data, int index, const SelRectangle& given, bool polygon) {
    const SelRectangle r = normalised(given);
    if (boxMisses(data, index, r)) return false;
    const int parts = data.partCount(index);
    for (int j = 0; j < parts; ++j)
        if (partMeets(data, index, j, r)) return true;
    // No edge meets the rectangle: it lies wholly inside the polygon or wholly outside it.
    return polygon && pointInPolygon(data, index, gis::Point(r.left, r.top));
}

PartTaker rectangleTaker(const VELMM1& m1, const SelRectangle& given, int16_t shapeKind, const std::vector<int32_t>& ids) {
    // The corner ids and the current SelList are copied into the set before the walk, so the
    // walk's own appends to SelList do not change the taker. An id of 0 means no record and is
    // dropped.
    std::unordered_set<int32_t> known(ids.begin(), ids.end());
    known.erase(0);
    for (int32_t k = 0; k < m1.SelCount; ++k) known.insert(m1.SelList(k));
    const SelRectangle r = normalised(given);
    const bool polygon = shapeKind == 2;
    // The set and the normalised rectangle are captured by value, so the taker outlives its
    // arguments.
    return [known = std::move(known), r, polygon](const gis::LayerData& data, int index, int part) {
        if (known.count(index + 1) > 0) return true;
        if (boxMisses(data, index, r)) return false;
        if (partMeets(data, index, part, r)) return true;
        // A rectangle inside the polygon meets none of its rings: the polygon is taken whole, as
        // the feature found under the rectangle's corners.
        if (!polygon) return false;
        // The containment rule applies only when no part meets. If another part meets, that part
        // is taken on its own turn and the parts after it follow, while this part stays out.
        for (int j = 0; j < data.partCount(index); ++j)
            if (partMeets(data, index, j, r)) return false;
        return pointInPolygon(data, index, gis::Point(r.left, r.top));
    };
}

Taker listTaker(const std::vector<int32_t>& numbers, bool all) {
    std::unordered_set<int32_t> wanted(numbers.begin(), numbers.end());
    return [wanted = std::move(wanted), all](const gis::LayerData&, int index) {
        // Numbers count from 1, so they are compared with index + 1. all skips the set entirely.
        return all || wanted.count(index + 1) > 0;
    };
}

std::optional<gis::Point> representativePoint(const gis::LayerData& data, int index) {
    const int parts = data.partCount(index);
    // A record with no parts gives none.
    if (parts == 0) return std::nullopt;

    // The largest ring by its box (the closing vertex left out), the width widened by 20 as the
    // scan line is; the first of equal rings stays.
    double bestSize = -std::numeric_limits<double>::infinity();
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int j = 0; j < parts; ++j) {
        int n = 0;
        const gis::Point* p = data.partPoints(index, j, n);
        // One-vertex parts keep their only vertex; empty ones are skipped.
        const int m = n > 1 ? n - 1 : n;
        if (m == 0) continue;
        double x0 = p[0].X(), x1 = p[0].X(), y0 = p[0].Y(), y1 = p[0].Y();
        for (int k = 1; k < m; ++k) {
            x0 = std::min(x0, p[k].X());
            x1 = std::max(x1, p[k].X());
            y0 = std::min(y0, p[k].Y());
            y1 = std::max(y1, p[k].Y());
        }
        // A 100 by 30 ring scores 150 and a 90 by 50 ring scores 160, so the second is chosen. The
        // added 20 is the same for every ring and never changes their order.
        const double size = (x1 - x0 + 20) + (y1 - y0);
        if (size > bestSize) {
            bestSize = size;
            minX = x0, maxX = x1, minY = y0, maxY = y1;
        }
    }
    // Only when every part is empty does bestSize stay at minus infinity, and the result is none.
    if (bestSize == -std::numeric_limits<double>::infinity()) return std::nullopt;

    // The crossings of the scan line with every ring of the record. An edge counts when its ends lie
    // on either side of the line, one end taken as above when it lies on it: a vertex on the line is
    // then met once, and the crossings pair up into the stretches inside the polygon.
    const double y = (maxY + minY) / 2;
    std::vector<double> xs;
    for (int j = 0; j < parts; ++j) {
        int n = 0;
        const gis::Point* p = data.partPoints(index, j, n);
        for (int k = 0; k < n; ++k) {
            const gis::Point& a = p[k];
            const gis::Point& b = p[(k + 1) % n];
            if ((a.Y() > y) == (b.Y() > y)) continue;
            // The division is safe because the two ends lie on opposite sides of y, so their Y
            // values differ.
            xs.push_back(a.X() + (y - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y()));
        }
    }
    std::sort(xs.begin(), xs.end());
    // The box middle stays when fewer than two crossings are found or every stretch has zero
    // width.
    double x = (maxX + minX) / 2;
    double widest = 0;
    // The sorted crossings pair up as (0, 1), (2, 3) and so on, each pair bounding a stretch
    // inside. A trailing odd crossing is ignored. Crossings at 0, 4, 6 and 16 give stretches 4 and
    // 10 wide, so x is 11.
    for (size_t s = 0; s + 1 < xs.size(); s += 2) {
        if (xs[s + 1] - xs[s] > widest) {
            widest = xs[s + 1] - xs[s];
            x = (xs[s] + xs[s + 1]) / 2;
        }
    }
    return gis::Point(x, y);
}

WalkReport representativePoints(VELMM1& m1, const QString& shpPath, vb::Io& io, const Progress& progress) {
    const auto data = openShapefile(shpPath, io);
    WalkReport report = readerCounts(*data);
    core::Buf_Clear(m1);
    m1.DaiRecList.Erase();
    m1.DaiRecCount = 0;
    // A line or point file is not read as polygons here: its non-null records are only counted.
    const bool polygons = gis::shp::kindOf(data->shpType()) == 2;
    for (int i = 0; i < report.records; ++i) {
        if (!data->isNull(i)) {
            if (!polygons) {
                ++report.unexpected;
            } else if (const auto p = representativePoint(*data, i)) {
                // The buffer and DaiRecList advance together, one entry per point with no marks
                // between, so buffer entry k belongs to DaiRecList(k).
                core::Buf_Put(m1, p->X(), p->Y());
                m1.DaiRecList(m1.DaiRecCount) = i + 1;
                ++m1.DaiRecCount;
                ++report.taken;
            }
        }
        if (progress) progress(i + 1, report.records);
    }
    return report;
}

}  // namespace selection
