#include "editing/vertexwalk.h"

#include <algorithm>

#include "core/names.h"
#include "core/velmm1.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"

namespace editing {

namespace {

bool isMark(double x, double y) { return y == 0 && (x == FeatureMarkX || x == PartMarkX); }

// A cleared vertex buffer of VertexCapacity + 1 zero entries (Buf_Clear), filled from entry 0; a
// full buffer raises SubscriptOutOfRange (9) through the array.
class Sink {
public:
    explicit Sink(VELMM1& m1) : m1_(m1) { core::Buf_Clear(m1); }
    void put(double x, double y) { core::Buf_Put(m1_, x, y); }
    void put(const gis::Point& p) { put(p.X(), p.Y()); }
    bool lastIsFeatureMark() const {
        const int32_t n = m1_.VertexCount;
        return n > 0 && m1_.VertexX(n - 1) == FeatureMarkX && m1_.VertexY(n - 1) == 0;
    }

    // The paste buffer behind the records; then, for lines and polygons, the final FeatureMark
    // becomes the (0, 0) end entry after the data.
    void finish(bool marks) {
        const int64_t paste = std::min<int64_t>(m1_.PasteCount, std::min(m1_.PasteX.size(), m1_.PasteY.size()));
        if (paste > 0) {
            for (int64_t i = 0; i < paste; ++i) {
                const double x = m1_.PasteX(i), y = m1_.PasteY(i);
                // A point file has no marks: the separators between pasted sets are not points (a
                // PartMark alone is a point record without shape, and keeps its place).
                if (!marks && isMark(x, y) && !isNullRecordEntry(x, y)) continue;
                if (marks && x == FeatureMarkX && y == 0 && (m1_.VertexCount == 0 || lastIsFeatureMark())) continue;
                put(x, y);
            }
            if (marks && !lastIsFeatureMark()) put(FeatureMarkX, 0);
        }
        if (marks && lastIsFeatureMark()) {
            m1_.VertexX(m1_.VertexCount - 1) = 0;
            m1_.VertexY(m1_.VertexCount - 1) = 0;
            --m1_.VertexCount;
        }
    }

private:
    VELMM1& m1_;
};

// The points of part j of record i.
std::vector<gis::Point> partOf(const gis::LayerData& data, int i, int j) {
    int n = 0;
    const gis::Point* p = data.partPoints(i, j, n);
    return std::vector<gis::Point>(p, p + n);
}

// Record numbers (1-based) as a lookup by number.
std::vector<bool> numberSet(const std::vector<int32_t>& numbers, int32_t records) {
    std::vector<bool> set(static_cast<size_t>(records) + 1, false);
    for (int32_t r : numbers)
        if (r >= 1 && r <= records) set[static_cast<size_t>(r)] = true;
    return set;
}

// A record without shape keeps its place: a PartMark alone stands for it (isNullRecordEntry).
void putNull(Sink& sink, bool marks) {
    sink.put(PartMarkX, 0);
    if (marks) sink.put(FeatureMarkX, 0);
}

void copyRecord(Sink& sink, const gis::LayerData& data, int i, bool marks) {
    if (data.isNull(i)) {
        putNull(sink, marks);
        return;
    }
    const int parts = data.partCount(i);
    for (int j = 0; j < parts; ++j) {
        int n = 0;
        const gis::Point* p = data.partPoints(i, j, n);
        for (int k = 0; k < n; ++k) sink.put(p[k]);
        if (marks) sink.put(j == parts - 1 ? FeatureMarkX : PartMarkX, 0);
    }
}

bool closed(const std::vector<gis::Point>& ring) { return ring.size() >= 2 && ring.front() == ring.back(); }

// One part with the change applied; false when a delete leaves too few vertices for its kind.
bool changePart(std::vector<gis::Point>& part, const VertexChange& c, bool ring, int32_t& changed) {
    switch (c.what) {
    case VertexEdit::Move:
        for (gis::Point& p : part)
            if (p == c.at) {
                p = c.to;
                ++changed;
            }
        return true;
    case VertexEdit::Add: {
        if (c.at == c.other || part.size() < 2) return true;
        std::vector<gis::Point> out;
        out.reserve(part.size() + 2);
        out.push_back(part.front());
        for (size_t k = 1; k < part.size(); ++k) {
            const gis::Point& a = part[k - 1];
            const gis::Point& b = part[k];
            const bool segment = (a == c.at && b == c.other) || (a == c.other && b == c.at);
            if (segment && c.to != a && c.to != b) {
                out.push_back(c.to);
                ++changed;
            }
            out.push_back(b);
        }
        part.swap(out);
        return true;
    }
    case VertexEdit::Delete: {
        const bool wasClosed = ring && closed(part);
        const size_t before = part.size();
        std::erase(part, c.at);
        if (part.size() == before) return true;
        changed += static_cast<int32_t>(before - part.size());
        // The first vertex of a ring went, and with it the closing one: the ring closes on its new first.
        if (wasClosed && !part.empty() && part.front() != part.back()) part.push_back(part.front());
        return ring ? part.size() >= 4 : part.size() >= 2;
    }
    }
    return true;
}

// A walk over `file` as it starts: its record count, and the refusal when it cannot be walked.
WalkOutcome startOf(const ThemeFile& file) {
    WalkOutcome out;
    out.records = file.data->count();
    out.refusal = file.refusal;
    return out;
}

// The walk over the data done: the version it read, none when the files changed while it read.
WalkOutcome& walked(WalkOutcome& out, const gis::LayerData& data) {
    out.version = data.filesChanged() ? gis::ShapefileVersion{} : data.version();
    return out;
}

}  // namespace

ThemeFile openThemeFile(const QString& shpPath, vb::Io& io) {
    const QString base = core::File_Base(shpPath);
    ThemeFile f;
    f.data = gis::LayerData::open(io.resolve(shpPath), io.resolve(base + QStringLiteral(".shx")),
                                  io.resolve(base + QStringLiteral(".dbf")), io);
    const gis::LayerData& data = *f.data;
    // Records without shape are carried over as they are; a record that cannot be read is not.
    const int32_t unread = data.skipped().total();
    if (unread > 0) {
        f.refusal = QStringLiteral("シェープファイルの全 %1 レコードのうち %2 レコードが"
                                   "読めないレコードのため、編集できません。")
                        .arg(data.count())
                        .arg(unread);
        const QString detail = data.skipped().text();
        if (!detail.isEmpty()) f.refusal += u'\n' + detail;
    }
    return f;
}

WalkOutcome rereadWithChange(VELMM1& m1, const QString& shpPath, int16_t shapeKind, const VertexChange& change,
                             vb::Io& io, const Progress& progress) {
    m1.SelCount = 0;
    const ThemeFile file = openThemeFile(shpPath, io);
    WalkOutcome out = startOf(file);
    if (!out.ok()) return out;
    const gis::LayerData& data = *file.data;
    const bool marks = shapeKind != 0;
    if (!marks && change.what != VertexEdit::Move) {
        out.refusal = QStringLiteral("ポイントテーマの頂点は追加も削除もできません。");
        return out;
    }
    if (change.what != VertexEdit::Delete) {
        // Nothing is refused: each part goes into the buffer as it is changed.
        Sink sink(m1);
        std::vector<gis::Point> part;
        for (int i = 0; i < out.records; ++i) {
            if (data.isNull(i)) putNull(sink, marks);
            const int parts = data.partCount(i);
            for (int j = 0; j < parts; ++j) {
                int n = 0;
                const gis::Point* p = data.partPoints(i, j, n);
                part.assign(p, p + n);
                changePart(part, change, shapeKind == 2, out.changed);
                for (const gis::Point& q : part) sink.put(q);
                if (marks) sink.put(j + 1 == parts ? FeatureMarkX : PartMarkX, 0);
            }
            if (progress) progress(i + 1, out.records);
        }
        sink.finish(marks);
        return walked(out, data);
    }
    // The changed records first, so that a refused delete leaves the buffer as it was.
    std::vector<std::vector<std::vector<gis::Point>>> records(static_cast<size_t>(out.records));
    for (int i = 0; i < out.records; ++i) {
        const int parts = data.partCount(i);
        auto& rec = records[static_cast<size_t>(i)];
        rec.reserve(static_cast<size_t>(parts));
        for (int j = 0; j < parts; ++j) {
            rec.push_back(partOf(data, i, j));
            if (!changePart(rec.back(), change, shapeKind == 2, out.changed)) {
                out.refusal = QStringLiteral("頂点を削除すると %1 番目の図形の頂点が足りなくなるため、削除できません。").arg(i + 1);
                return out;
            }
        }
    }
    Sink sink(m1);
    for (int i = 0; i < out.records; ++i) {
        const auto& rec = records[static_cast<size_t>(i)];
        if (data.isNull(i)) putNull(sink, marks);
        for (size_t j = 0; j < rec.size(); ++j) {
            for (const gis::Point& p : rec[j]) sink.put(p);
            if (marks) sink.put(j + 1 == rec.size() ? FeatureMarkX : PartMarkX, 0);
        }
        if (progress) progress(i + 1, out.records);
    }
    sink.finish(marks);
    return walked(out, data);
}

WalkOutcome rereadWithout(VELMM1& m1, const QString& shpPath, int16_t shapeKind, const std::vector<int32_t>& leftOut,
                          vb::Io& io, const Progress& progress) {
    m1.SelCount = 0;
    const ThemeFile file = openThemeFile(shpPath, io);
    WalkOutcome out = startOf(file);
    if (!out.ok()) return out;
    const gis::LayerData& data = *file.data;
    const std::vector<bool> gone = numberSet(leftOut, out.records);
    const bool marks = shapeKind != 0;
    Sink sink(m1);
    for (int i = 0; i < out.records; ++i) {
        if (gone[static_cast<size_t>(i) + 1])
            ++out.changed;
        else
            copyRecord(sink, data, i, marks);
        if (progress) progress(i + 1, out.records);
    }
    sink.finish(marks);
    return walked(out, data);
}

WalkOutcome rereadPoints(VELMM1& m1, const QString& shpPath, const std::vector<int32_t>& moved, const gis::Point* to,
                         const std::vector<int32_t>& marked, QString& flags, vb::Io& io, const Progress& progress) {
    const ThemeFile file = openThemeFile(shpPath, io);
    WalkOutcome out = startOf(file);
    if (!out.ok()) return out;
    const gis::LayerData& data = *file.data;
    const std::vector<bool> move = numberSet(moved, out.records);
    const std::vector<bool> mark = numberSet(marked, out.records);
    flags.clear();
    flags.reserve(out.records);
    Sink sink(m1);
    for (int i = 0; i < out.records; ++i) {
        const size_t number = static_cast<size_t>(i) + 1;
        if (to && move[number]) {
            sink.put(*to);
            ++out.changed;
        } else {
            copyRecord(sink, data, i, false);
        }
        flags.append(mark[number] ? u'1' : u'0');
        if (progress) progress(i + 1, out.records);
    }
    sink.finish(false);
    return walked(out, data);
}

void gatherVertices(VELMM1& m1, const QString& shpPath, const std::vector<int32_t>& records, VertexLayout layout,
                    vb::Io& io, const Progress& progress) {
    const QString base = core::File_Base(shpPath);
    const auto data = gis::LayerData::open(io.resolve(shpPath), io.resolve(base + QStringLiteral(".shx")),
                                           io.resolve(base + QStringLiteral(".dbf")), io);
    const int32_t count = data->count();
    const std::vector<bool> taken = numberSet(records, count);
    Sink sink(m1);
    for (int i = 0; i < count; ++i) {
        if (taken[static_cast<size_t>(i) + 1] && !data->isNull(i)) {
            const int parts = data->partCount(i);
            for (int j = 0; j < parts; ++j) {
                int n = 0;
                const gis::Point* p = data->partPoints(i, j, n);
                if (layout == VertexLayout::Markers) {
                    for (int k = 0; k < n; ++k) sink.put(p[k]);
                    continue;
                }
                // Segments of one part only: the end of one part and the start of the next are no
                // segment of any feature.
                for (int k = 1; k < n; ++k) {
                    sink.put(p[k - 1]);
                    sink.put(p[k]);
                    sink.put(FeatureMarkX, 0);
                }
            }
        }
        if (progress) progress(i + 1, count);
    }
    if (layout == VertexLayout::Markers) {
        // The closing mark ends the data for the line writers; the marker layer does not draw it.
        sink.put(FeatureMarkX, 0);
        --m1.VertexCount;
    }
}

}  // namespace editing
