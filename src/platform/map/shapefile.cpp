#include "platform/map/shapefile.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dbf/dao.h"
#include "platform/map/maplayer.h"
#include "platform/map/records.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/readwindow.h"

namespace gis {

namespace {

// ---- the byte layout (BE: big-endian int32; all other fields little-endian)

// File header, the same in the main file and the index.
constexpr int64_t kHeaderSize = 100;
constexpr int kFileCodeAt = 0;  // BE, kFileCode
constexpr int32_t kFileCode = 9994;
constexpr int kShapeTypeAt = 32;  // int32
constexpr int kBoxAt = 36;        // 4 doubles: Xmin, Ymin, Xmax, Ymax (Z and M ranges follow)

// Record header in the main file: record number, then content length in 16-bit words (both BE).
constexpr int kRecordLengthAt = 4;
constexpr int64_t kRecordHeaderSize = 8;

// Index entry: offset of the record header in the main file, then content length (BE, in words).
constexpr int kEntryOffsetAt = 0;
constexpr int kEntryLengthAt = 4;
constexpr int64_t kEntrySize = 8;

// Record content, from its start (after the record header).
constexpr int kContentTypeAt = 0;  // int32, the shape type
constexpr int64_t kXYSize = 16;    // one point: x, y as doubles
// Point: x, y.
constexpr int kPointXYAt = 4;
constexpr int64_t kPointSize = 4 + kXYSize;
// MultiPoint: box (4 doubles), point count, points.
constexpr int kMultiCountAt = 36;
constexpr int kMultiPointsAt = 40;
// PolyLine and Polygon: box (4 doubles), part count, point count, part starts (int32 each), points.
constexpr int kPartCountAt = 36;
constexpr int kPolyPointCountAt = 40;
constexpr int kPartStartsAt = 44;

int32_t be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>((uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3]);
}
int32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>((uint32_t(u[3]) << 24) | (uint32_t(u[2]) << 16) | (uint32_t(u[1]) << 8) | u[0]);
}
double le64f(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

[[noreturn]] void unreadable(const QString& path, const QString& why) {
    vb::raise(vb::err::PathFileAccess, QStringLiteral("シェープファイル %1 を読めません：%2").arg(path, why));
}

// ---- attributes through the dBASE engine

// The table is read whole on first use and closed at once, so a layer never holds its table open
// (the engine packs deleted rows only when the last recordset on a table closes, and the system
// copies tables over while their layers are shown).
class EngineTable : public AttributeTable {
public:
    EngineTable(QString path, vb::Io& io) : path_(std::move(path)), io_(io) {}
    int recordCount() const override {
        load();
        return rows_;
    }
    int fieldCount() const override {
        load();
        return static_cast<int>(names_.size());
    }
    QString fieldName(int f) const override {
        load();
        return names_.at(static_cast<size_t>(f));
    }
    int fieldType(int f) const override {
        load();
        return types_.at(static_cast<size_t>(f));
    }
    QVariant value(int record, int f) const override {
        load();
        if (record < 0 || record >= rows_ || f < 0 || f >= fieldCount()) return {};
        return values_[static_cast<size_t>(record) * names_.size() + static_cast<size_t>(f)];
    }
    QString damage() const override {
        load();
        return damage_;
    }

private:
    void load() const {
        std::call_once(loaded_, [this] {
            try {
                const QFileInfo name(path_);  // only splits the path
                dbf::DatabasePtr db = dbf::DBEngine::OpenDatabase(io_, name.path(), false, true);
                dbf::RecordsetPtr rs = db->OpenRecordset(name.fileName(), dbf::dbOpenSnapshot);
                const int nf = rs->Fields().Count();
                for (int f = 0; f < nf; ++f) {
                    names_.push_back(rs->Fields(f).Name());
                    types_.push_back(rs->Fields(f).Type());
                }
                const int n = rs->RecordCount();
                values_.reserve(static_cast<size_t>(n) * static_cast<size_t>(nf));
                damage_ = rs->Damage();
                int row = 0;  // the recordset opens on its first row (MoveFirst raises on an empty table)
                for (; row < n && !rs->Eof(); rs->MoveNext(), ++row)
                    for (int f = 0; f < nf; ++f) {
                        try {
                            values_.push_back(rs->Fields(f).Value());
                        } catch (const vb::Error&) {
                            values_.push_back(QVariant());  // a row flagged deleted reads as Null
                        }
                    }
                rows_ = row;
                rs->Close();
            } catch (const vb::Error& e) {
                // An unreadable table leaves the layer without attributes; its shapes still show.
                names_.clear();
                types_.clear();
                values_.clear();
                rows_ = 0;
                damage_ = e.Description();
            }
        });
    }

    QString path_;
    vb::Io& io_;
    mutable std::once_flag loaded_;
    mutable std::vector<QString> names_;
    mutable std::vector<int> types_;
    mutable std::vector<QVariant> values_;
    mutable int rows_ = 0;
    mutable QString damage_;
};

}  // namespace

std::unique_ptr<AttributeTable> openAttributeTable(const QString& dbfPath, vb::Io& io) {
    if (dbfPath.isEmpty()) return nullptr;
    return std::make_unique<EngineTable>(dbfPath, io);
}

// ---- SkippedRecords

void SkippedRecords::add(Reason why, int record) {
    Entry& e = reasons_[why];
    ++e.count;
    ++total_;
    if (e.first.size() < size_t(kFirstKept)) e.first.push_back(record);
}

QString SkippedRecords::text() const {
    if (total_ == 0) return {};
    static const char16_t* const what[kReasons] = {
        u"索引がファイルの外を指すもの",
        u"途中で切れているもの",
        u"図形の種類が違うもの",
        u"部分や点の数が長さに合わないもの",
        u"部分の並びが正しくないもの",
        u"座標が数でないか範囲を超えるもの",
        u"既に読んだバイトを指すもの",
        u"ファイルを読み直せなかったもの",
    };
    QStringList parts;
    for (int r = 0; r < kReasons; ++r) {
        const Entry& e = reasons_[r];
        if (e.count == 0) continue;
        QStringList numbers;
        for (int n : e.first) numbers << QStringLiteral("#%1").arg(n);
        if (e.count > int(e.first.size())) numbers << QStringLiteral("...");
        parts << QStringLiteral("%1 %2件（%3）").arg(QString::fromUtf16(what[r])).arg(e.count).arg(numbers.join(QStringLiteral("、")));
    }
    return QStringLiteral("読めずに飛ばしたレコード %1件：%2").arg(total_).arg(parts.join(QStringLiteral("／")));
}

// ---- LayerData

namespace {

// The offsets of the main file's records, walked header to header from the first, up to a header
// whose length runs past the end. Each step moves on by at least the record header, so it ends.
std::vector<int64_t> walkRecords(vb::IoFile& shp, int64_t size) {
    std::vector<int64_t> offsets;
    int64_t off = kHeaderSize;
    char rh[kRecordHeaderSize];
    while (off + kRecordHeaderSize <= size) {
        if (!shp.seek(off, SEEK_SET) || shp.read(rh, kRecordHeaderSize) != kRecordHeaderSize) break;
        const int64_t len = int64_t(be32(rh + kRecordLengthAt)) * 2;
        if (len < 0 || off + kRecordHeaderSize + len > size) break;
        offsets.push_back(off);
        off += kRecordHeaderSize + len;
    }
    return offsets;
}

// The size of a file, -1 when it cannot be told.
int64_t sizeOf(vb::IoFile& f) { return f.seek(0, SEEK_END) ? f.tell() : -1; }

bool withinLimit(const Rectangle& r) {
    return std::abs(r.Left()) <= kMaxCoordinate && std::abs(r.Right()) <= kMaxCoordinate &&
           std::abs(r.Top()) <= kMaxCoordinate && std::abs(r.Bottom()) <= kMaxCoordinate;
}

}  // namespace

std::shared_ptr<LayerData> LayerData::open(const QString& shpPath, const QString& shxPath, const QString& dbfPath,
                                           vb::Io& io) {
    // The files' versions before any byte is read: a write meanwhile shows as a change later.
    std::array<ReadFile, 3> read{ReadFile{shpPath, {}}, ReadFile{shxPath, {}}, ReadFile{dbfPath, {}}};
    for (ReadFile& f : read)
        if (!f.path.isEmpty()) f.version = io.stat(f.path).version;
    errno = 0;
    auto shp = io.open(shpPath, "rb");
    if (!shp && (errno == ENOENT || errno == 0))
        vb::raise(vb::err::FileNotFound, shpPath + QStringLiteral("：") + vb::osCauseText(ENOENT));
    if (!shp) unreadable(shpPath, vb::osCauseText(errno));
    char h[kHeaderSize];
    if (const int64_t got = shp->read(h, kHeaderSize); got != kHeaderSize)
        unreadable(shpPath, got == 0 ? QStringLiteral("ファイルが空です") : QStringLiteral("ヘッダーが途中で切れています"));
    if (be32(h + kFileCodeAt) != kFileCode)
        unreadable(shpPath, QStringLiteral("シェープファイルではありません（ファイルコードが違います）"));
    const int type = le32(h + kShapeTypeAt);
    if (type == shp::kMultiPatch) unreadable(shpPath, QStringLiteral("マルチパッチの図形は扱えません"));
    if (shp::baseType(type) == 0) unreadable(shpPath, QStringLiteral("図形の種類 %1 は扱えません").arg(type));
    const int64_t shpSize = sizeOf(*shp);
    if (shpSize < 0) unreadable(shpPath, QStringLiteral("ファイルの長さを読めません"));

    auto d = std::make_shared<LayerData>();
    d->shpPath_ = shpPath;
    d->shxPath_ = shxPath;
    d->io_ = &io;
    d->read_ = std::move(read);
    d->shpType_ = type;
    switch (shp::baseType(type)) {
    case shp::kPoint: d->shapeType_ = ShapeTypePoint; break;
    case shp::kPolyLine: d->shapeType_ = ShapeTypeLine; break;
    case shp::kPolygon: d->shapeType_ = ShapeTypePolygon; break;
    default: d->shapeType_ = ShapeTypeMultipoint; break;
    }
    const char* box = h + kBoxAt;
    d->headerBox_ = Rectangle(le64f(box), le64f(box + 8), le64f(box + 16), le64f(box + 24));

    // The index, when it opens and its header is sound, gives the record count by its size; its
    // entries are read with the geometry. Otherwise the main file is walked record by record now.
    int64_t records = -1;
    if (!shxPath.isEmpty()) {
        if (auto shx = io.open(shxPath, "rb")) {
            char xh[kHeaderSize];
            if (shx->read(xh, kHeaderSize) == kHeaderSize && be32(xh + kFileCodeAt) == kFileCode) {
                const int64_t shxSize = sizeOf(*shx);
                if (shxSize >= kHeaderSize) records = (shxSize - kHeaderSize) / kEntrySize;
            }
        }
    }
    if (records < 0) {
        d->shxPath_.clear();
        d->walked_ = walkRecords(*shp, shpSize);
        records = static_cast<int64_t>(d->walked_.size());
    }
    if (records > std::numeric_limits<int>::max() - 1) unreadable(shpPath, QStringLiteral("レコードが多すぎます"));
    d->count_ = static_cast<int>(records);

    d->attrs_ = openAttributeTable(dbfPath, io);
    return d;
}

bool LayerData::filesChanged() const {
    // The very files read: the table reads on through the file it holds open, which a medium mounted
    // again leaves dead though its bytes are the same.
    for (const ReadFile& f : read_) {
        if (f.path.isEmpty()) continue;
        const vb::Io::Stat::Version now = io_->stat(f.path).version;
        if ((f.version.known() || now.known()) && !f.version.same(now)) return true;
    }
    return false;
}

ShapefileVersion LayerData::version() const {
    ShapefileVersion v;
    for (size_t i = 0; i < read_.size(); ++i) v.files[i] = read_[i].version;
    return v;
}

void LayerData::ensureLoaded() const { std::call_once(loaded_, [this] { load(); }); }

namespace {

// Appends n points (x then y, each a double) and widens the box; false when a coordinate is not
// finite or beyond kMaxCoordinate.
bool appendPoints(detail::LargeVector<Point>& out, const char* src, int64_t n, double& x0, double& y0, double& x1,
                  double& y1) {
    for (int64_t k = 0; k < n; ++k, src += kXYSize) {
        const double x = le64f(src), y = le64f(src + 8);
        // Also false for NaN.
        if (!(std::abs(x) <= kMaxCoordinate) || !(std::abs(y) <= kMaxCoordinate)) return false;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        out.emplace_back(x, y);
    }
    return true;
}

}  // namespace

void LayerData::load() const {
    using Skip = SkippedRecords;
    const int want = shp::baseType(shpType_);
    boxes_.assign(static_cast<size_t>(count_) * 4, std::numeric_limits<double>::quiet_NaN());
    firstPart_.assign(static_cast<size_t>(count_) + 1, 0);
    partStart_.clear();
    partStart_.push_back(0);
    points_.clear();
    extent_ = Rectangle::invalid();

    std::unique_ptr<vb::IoFile> file = io_->open(shpPath_, "rb");
    if (!file) {
        // Gone or locked since it was opened: nothing reads, and the report says so.
        for (int i = 0; i < count_; ++i) skipped_.add(Skip::Unreadable, i + 1);
        return;
    }
    vb::ReadWindow window(file.get(), int64_t(1) << 20);
    const int64_t size = window.size();

    // Every point takes at least 16 bytes of the file. Capacity that is never filled costs no memory.
    points_.reserve(static_cast<size_t>(size / kXYSize));
    partStart_.reserve(static_cast<size_t>(count_) + 1);
    // Record offsets without an index: walked at opening, or now when the index no longer opens.
    const std::vector<int64_t>* offsets = shxPath_.isEmpty() ? &walked_ : nullptr;
    std::vector<int64_t> rewalked;
    // The index is read as it goes too, in small steps.
    std::unique_ptr<vb::IoFile> shxFile;
    if (!offsets) {
        shxFile = io_->open(shxPath_, "rb");
        if (!shxFile) {
            rewalked = walkRecords(*file, size);
            offsets = &rewalked;
        }
    }
    vb::ReadWindow index(shxFile.get(), int64_t(256) << 10);
    // Where record i starts, and the length its index entry gives (-1 when there is no entry).
    auto entry = [&](int i, int64_t& off, int64_t& len) {
        off = len = -1;
        if (offsets) {
            if (size_t(i) < offsets->size()) off = (*offsets)[size_t(i)];
            return;
        }
        const char* e = index.at(kHeaderSize + int64_t(i) * kEntrySize, kEntrySize);
        if (!e) return;
        off = int64_t(be32(e + kEntryOffsetAt)) * 2;
        len = int64_t(be32(e + kEntryLengthAt)) * 2;
    };

    // Records do not share bytes, so a sound file parses no more than its own size. An index that
    // points many entries at one large record would repeat that work without end: past twice the
    // file's size, the remaining records read as null.
    int64_t budget = 2 * size + (1 << 20);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double ex0 = kInf, ey0 = kInf, ex1 = -kInf, ey1 = -kInf;
    std::vector<uint32_t> parts;
    for (int i = 0; i < count_; ++i) {
        firstPart_[static_cast<size_t>(i)] = static_cast<uint32_t>(partStart_.size() - 1);
        auto skip = [&](Skip::Reason why) { skipped_.add(why, i + 1); };
        int64_t off, shxLen;
        entry(i, off, shxLen);
        if (off < kHeaderSize || off + kRecordHeaderSize > size) {
            skip(Skip::Misplaced);
            continue;
        }
        if (budget < 0) {
            skip(Skip::Repeated);
            continue;
        }
        // The record header in the main file decides the length; an index entry that disagrees
        // only pointed us here, but stands in when the header's length runs past the end.
        const char* rh = window.at(off, kRecordHeaderSize);
        if (!rh) {
            skip(Skip::Unreadable);
            continue;
        }
        int64_t len = int64_t(be32(rh + kRecordLengthAt)) * 2;
        if (len < 0 || off + kRecordHeaderSize + len > size) len = shxLen;
        if (len < 4 || off + kRecordHeaderSize + len > size) {
            skip(Skip::Truncated);
            continue;
        }
        budget -= kRecordHeaderSize + len;
        if (budget < 0) {
            skip(Skip::Repeated);
            continue;
        }
        const char* rec = window.at(off, kRecordHeaderSize + len);
        if (!rec) {
            skip(Skip::Unreadable);
            continue;
        }
        const char* c = rec + kRecordHeaderSize;
        const int t = le32(c + kContentTypeAt);
        if (t == shp::kNull) continue;  // a null shape as written
        if (shp::baseType(t) != want) {
            skip(Skip::OtherType);
            continue;
        }

        const size_t pointMark = points_.size();
        const size_t partMark = partStart_.size();
        // Box from the points themselves; unsound coordinates make the record unusable.
        double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
        bool sound = true;
        if (want == shp::kPoint) {
            if (len < kPointSize) {
                skip(Skip::Truncated);
                continue;
            }
            sound = appendPoints(points_, c + kPointXYAt, 1, x0, y0, x1, y1);
            partStart_.push_back(points_.size());
        } else if (want == shp::kMultiPoint) {
            if (len < kMultiPointsAt) {
                skip(Skip::Truncated);
                continue;
            }
            const int64_t n = le32(c + kMultiCountAt);
            if (n == 0) continue;  // no points: empty, as a null shape
            if (n < 0 || kMultiPointsAt + n * kXYSize > len) {
                skip(Skip::BadCounts);
                continue;
            }
            sound = appendPoints(points_, c + kMultiPointsAt, n, x0, y0, x1, y1);
            partStart_.push_back(points_.size());
        } else {
            if (len < kPartStartsAt) {
                skip(Skip::Truncated);
                continue;
            }
            const int64_t np = le32(c + kPartCountAt);
            const int64_t n = le32(c + kPolyPointCountAt);
            // No points: empty, as the system's own writer stores an empty line (one part at 0).
            if (n == 0 && np >= 0) continue;
            if (np <= 0 || n < 0 || kPartStartsAt + np * 4 + n * kXYSize > len) {
                skip(Skip::BadCounts);
                continue;
            }
            parts.resize(static_cast<size_t>(np));
            for (int64_t k = 0; k < np; ++k) {
                const int32_t s = le32(c + kPartStartsAt + k * 4);
                parts[static_cast<size_t>(k)] = static_cast<uint32_t>(s);
                // Parts start at 0 and ascend within the point list.
                if (s < 0 || s >= n || (k == 0 && s != 0) || (k > 0 && s < int32_t(parts[size_t(k - 1)]))) sound = false;
            }
            if (!sound) {
                skip(Skip::BadParts);
                continue;
            }
            sound = appendPoints(points_, c + kPartStartsAt + np * 4, n, x0, y0, x1, y1);
            for (int64_t k = 0; sound && k < np; ++k) {
                const uint64_t end = k + 1 < np ? parts[size_t(k + 1)] : uint64_t(n);
                if (end > parts[size_t(k)]) partStart_.push_back(pointMark + end);  // empty parts dropped
            }
        }
        if (!sound) {
            points_.resize(pointMark);
            partStart_.resize(partMark);
            skip(Skip::BadCoordinates);
            continue;
        }
        double* b = &boxes_[static_cast<size_t>(i) * 4];
        b[0] = x0;
        b[1] = y0;
        b[2] = x1;
        b[3] = y1;
        ex0 = std::min(ex0, x0);
        ey0 = std::min(ey0, y0);
        ex1 = std::max(ex1, x1);
        ey1 = std::max(ey1, y1);
    }
    firstPart_[static_cast<size_t>(count_)] = static_cast<uint32_t>(partStart_.size() - 1);
    if (ex0 <= ex1) extent_ = Rectangle(ex0, ey0, ex1, ey1);
}

Rectangle LayerData::extent() const {
    // The header's box is trusted when it is sound and the file has records, so opening a layer
    // does not read its geometry. A box that reaches past kMaxCoordinate comes from (or hides)
    // records that read as null, so the features decide then.
    if (count_ > 0 && headerBox_.IsValid() && withinLimit(headerBox_)) return headerBox_;
    if (count_ == 0) return Rectangle::invalid();
    ensureLoaded();
    return extent_;
}

bool LayerData::isNull(int i) const {
    ensureLoaded();
    if (i < 0 || i >= count_) return true;
    return firstPart_[size_t(i)] == firstPart_[size_t(i) + 1];
}

Rectangle LayerData::box(int i) const {
    if (isNull(i)) return Rectangle::invalid();
    const double* b = &boxes_[static_cast<size_t>(i) * 4];
    return {b[0], b[1], b[2], b[3]};
}

int LayerData::partCount(int i) const {
    ensureLoaded();
    if (i < 0 || i >= count_) return 0;
    return static_cast<int>(firstPart_[size_t(i) + 1] - firstPart_[size_t(i)]);
}

const Point* LayerData::partPoints(int i, int j, int& n) const {
    n = 0;
    if (j < 0 || j >= partCount(i)) return nullptr;
    const size_t p = firstPart_[size_t(i)] + size_t(j);
    n = static_cast<int>(partStart_[p + 1] - partStart_[p]);
    return points_.data() + partStart_[p];
}

Shape LayerData::shape(int i) const {
    const int np = partCount(i);
    if (np == 0) return {};
    auto partOf = [&](int j) {
        int n = 0;
        const Point* p = partPoints(i, j, n);
        return Points(std::vector<Point>(p, p + n));
    };
    switch (shapeType_) {
    case ShapeTypePoint: return partOf(0).Item(0);
    case ShapeTypeMultipoint: return partOf(0);
    case ShapeTypeLine: {
        Line line;
        for (int j = 0; j < np; ++j) line.Parts().Add(partOf(j));
        return line;
    }
    default: {
        Polygon poly;
        for (int j = 0; j < np; ++j) poly.Parts().Add(partOf(j));
        return poly;
    }
    }
}

const SkippedRecords& LayerData::skipped() const {
    ensureLoaded();
    return skipped_;
}

const detail::LargeVector<double>& LayerData::boxes() const {
    ensureLoaded();
    return boxes_;
}

}  // namespace gis
