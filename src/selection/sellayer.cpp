#include "selection/sellayer.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/madefiles.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/map/layers.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/readwindow.h"
#include "shpwrite/outfile.h"

namespace selection {

namespace {

// Byte positions of the shapefile format that the copy reads (from the start of a record, its 8-byte
// header included) and of the files' headers.
constexpr int kHeaderBytes = 100;
constexpr int kFileLengthAt = 24;    // BE, 16-bit words
constexpr int kShapeTypeAt = 32;     // LE
constexpr int kRecordHeader = 8;     // BE number, BE content length in words
constexpr int kRecTypeAt = 8;        // LE shape type of the record
constexpr int kPointXAt = 12, kPointYAt = 20;
constexpr int kNumPartsAt = 44, kNumPointsAt = 48, kPartsAt = 52;
constexpr int kIndexEntry = 8;       // .shx: BE offset, BE content length, in words

// dBASE header positions.
constexpr int kDbfCountAt = 4;       // LE uint32
constexpr int kDbfHeaderLenAt = 8;   // LE uint16
constexpr int kDbfRecordLenAt = 10;  // LE uint16
constexpr int kDbfMinHeader = 33;    // one terminator after the 32-byte file header
constexpr char kDbfDeleted = '*';
constexpr char kDbfEnd = 0x1A;

uint32_t be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
}
uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}
uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
double leDouble(const char* p) {
    double d;
    std::memcpy(&d, p, sizeof d);  // the format's doubles are little-endian, as the machine's
    return d;
}
void putBe32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}
void putLe32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
    p[2] = static_cast<char>(v >> 16);
    p[3] = static_cast<char>(v >> 24);
}

std::unique_ptr<vb::IoFile> openRead(vb::Io& io, const QString& path) {
    const QString resolved = io.resolve(path);
    auto f = io.open(resolved, "rb");
    if (!f) vb::raise(vb::err::FileNotFound, resolved);
    return f;
}

QByteArray readAll(vb::IoFile& f) {
    if (!f.seek(0, SEEK_END)) vb::raise(vb::err::PathFileAccess);
    const int64_t size = f.tell();
    if (size < 0 || !f.seek(0, SEEK_SET)) vb::raise(vb::err::PathFileAccess);
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (f.read(bytes.data(), size) != size) vb::raise(vb::err::InputPastEnd);
    return bytes;
}

void readExactly(vb::IoFile& f, int64_t at, char* out, int64_t n) {
    if (!f.seek(at, SEEK_SET) || f.read(out, n) != n) vb::raise(vb::err::InputPastEnd);
}

// A theme's shapefile opened for reading its records by number through the index: the index is read
// whole, every record is read with its length checked against the main file. The main file is read
// through a window (vb::ReadWindow): the records of a selection are asked for in record order,
// which is file order in a shapefile as written, so that most records are copied from the window
// rather than fetched by a seek and a read of their own.
class RecordReader {
public:
    RecordReader(vb::Io& io, const QString& shpPath)
        : shp_(openRead(io, core::File_Base(shpPath) + QStringLiteral(".shp"))), window_(shp_.get(), kWindow) {
        auto shx = openRead(io, core::File_Base(shpPath) + QStringLiteral(".shx"));
        index_ = readAll(*shx);
        if (!shp_->seek(0, SEEK_END)) vb::raise(vb::err::PathFileAccess);
        header_.resize(kHeaderBytes);
        readExactly(*shp_, 0, header_.data(), kHeaderBytes);
    }

    const QByteArray& header() const { return header_; }
    int32_t shapeType() const { return static_cast<int32_t>(le32(header_.constData() + kShapeTypeAt)); }
    // Records the index holds.
    int64_t count() const { return std::max<int64_t>(0, (index_.size() - kHeaderBytes) / kIndexEntry); }

    // Record i (1-based), its 8-byte header included, into rec.
    void read(int64_t i, QByteArray& rec) {
        if (i < 1 || i > count()) vb::raise(vb::err::SubscriptOutOfRange);
        const int64_t at = int64_t(be32(index_.constData() + kHeaderBytes + kIndexEntry * (i - 1))) * 2;
        if (at < kHeaderBytes) vb::raise(vb::err::InputPastEnd);
        const char* head = window_.at(at, kRecordHeader);
        if (!head) vb::raise(vb::err::InputPastEnd);
        const int64_t bytes = kRecordHeader + int64_t(be32(head + 4)) * 2;
        if (bytes < kRecordHeader + 4) vb::raise(vb::err::InputPastEnd);
        const char* whole = window_.at(at, bytes);
        if (!whole) vb::raise(vb::err::InputPastEnd);
        rec.resize(static_cast<qsizetype>(bytes));
        std::memcpy(rec.data(), whole, static_cast<size_t>(bytes));
    }

private:
    static constexpr int64_t kWindow = int64_t(1) << 18;

    std::unique_ptr<vb::IoFile> shp_;
    vb::ReadWindow window_;  // over shp_
    QByteArray index_;
    QByteArray header_;
};

// Appends points to the vertex buffer until it is full; remembers whether everything fitted.
struct BufferFill {
    VELMM1& m1;
    bool complete = true;
    void add(double x, double y) {
        if (m1.VertexCount > m1.VertexCapacity || m1.VertexCount > m1.VertexX.UBound()) {
            complete = false;
            return;
        }
        core::Buf_Put(m1, x, y);
    }
};

// The points of one line or polygon record, with a PartMark between its parts. Counts are 32-bit:
// a part of any length is read. False for a null record (or one too short for its counts).
bool addParts(BufferFill& fill, const QByteArray& rec) {
    const char* p = rec.constData();
    const int64_t size = rec.size();
    if (size < kPartsAt || le32(p + kRecTypeAt) == 0) return false;
    const int64_t parts = le32(p + kNumPartsAt), points = le32(p + kNumPointsAt);
    const int64_t pointsAt = kPartsAt + 4 * parts;
    if (pointsAt + 16 * points > size) vb::raise(vb::err::InputPastEnd);
    // Parts out of order or past the points are taken as far as they make sense.
    int64_t start = 0;
    for (int64_t k = 0; k < parts; ++k) {
        const int64_t end = k + 1 < parts ? std::clamp<int64_t>(le32(p + kPartsAt + 4 * (k + 1)), start, points) : points;
        if (k > 0) fill.add(PartMarkX, 0);
        for (int64_t j = start; j < end; ++j)
            fill.add(leDouble(p + pointsAt + 16 * j), leDouble(p + pointsAt + 16 * j + 8));
        start = end;
    }
    return true;
}

const ThemeRecord& currentTheme(const VELMM1& m1, int16_t v) { return m1.ThemeTable(m1.CurTheme(v) - 1, v); }

// Streams bytes to a file in large writes; the caller patches the header when done.
class FileOut {
public:
    FileOut(vb::Io& io, const QString& path) : path_(path) {
        file_ = io.open(path, "wb+");
        if (!file_) shpwrite::raiseFileError(errno, vb::err::PathFileAccess, path);
        buf_.reserve(kChunk);
    }
    void put(const char* p, int64_t n) {
        buf_.append(p, static_cast<qsizetype>(n));
        written_ += n;
        if (buf_.size() >= kChunk) drain();
    }
    int64_t written() const { return written_; }
    void patch(int64_t at, const char* p, int64_t n) {
        drain();
        if (!file_->seek(at, SEEK_SET) || file_->write(p, n) != n) fail();
    }
    void finish() {
        drain();
        if (!file_->flush() || !file_->close()) fail();
    }

private:
    static constexpr qsizetype kChunk = qsizetype(1) << 20;
    void drain() {
        if (buf_.isEmpty()) return;
        if (file_->write(buf_.constData(), buf_.size()) != buf_.size()) fail();
        buf_.clear();
    }
    [[noreturn]] void fail() { shpwrite::raiseFileError(errno, vb::err::DiskFull, path_); }

    QString path_;
    std::unique_ptr<vb::IoFile> file_;
    QByteArray buf_;
    int64_t written_ = 0;
};

void removeIfPresent(vb::Io& io, const QString& path) {
    const QString resolved = io.resolve(path);
    const vb::Io::Stat st = io.stat(resolved);
    if (st.kind == vb::Io::Kind::File || st.link) io.remove(resolved);
}

}  // namespace

QString FlagsText(const VbArray<int32_t>& list, int32_t count, int32_t records, char fill) {
    if (count <= 0) return {};
    QByteArray flags(records, fill);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t r = list(k);
        if (r < 1 || r > records) vb::raise(vb::err::SubscriptOutOfRange);
        flags[r - 1] = '1';
    }
    return QString::fromLatin1(flags);
}

namespace {

// Whether the first `count` entries of `list` are records that `marked` marks, together every one
// of the `wanted` marked records.
bool holdsExactly(const VbArray<int32_t>& list, int32_t count, const std::vector<char>& marked, int64_t wanted) {
    if (count < 0 || (count > 0 && (!list.allocated() || count > list.size()))) return false;
    std::vector<char> seen(marked.size(), 0);
    int64_t distinct = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t r = list(list.LBound() + k);
        if (r < 1 || r >= int64_t(marked.size()) || !marked[size_t(r)]) return false;
        if (!seen[size_t(r)]) {
            seen[size_t(r)] = 1;
            ++distinct;
        }
    }
    return distinct == wanted;
}

}  // namespace

bool ListsFollowFlags(const VELMM1& m1, const QString& flags) {
    std::vector<char> marked(size_t(flags.size()) + 1, 0);
    int64_t wanted = 0;
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (flags[i] == u'1') {
            marked[size_t(i) + 1] = 1;
            ++wanted;
        }
    return holdsExactly(m1.SelList, m1.SelCount, marked, wanted) && holdsExactly(m1.JyoList, m1.JyoCount, marked, wanted);
}

bool ListsFromFlags(VELMM1& m1, const QString& flags) {
    const int64_t wanted = flags.count(u'1');
    m1.SelList.fill(0);
    m1.SelCount = 0;
    m1.JyoList.Erase();
    m1.JyoCount = 0;
    if (wanted > m1.SelList.size()) return false;
    m1.JyoList.ReDim(0, wanted);
    for (qsizetype i = 0; i < flags.size(); ++i) {
        if (flags[i] != u'1') continue;
        const auto r = static_cast<int32_t>(i + 1);
        m1.SelList(m1.SelCount++) = r;
        m1.JyoList(m1.JyoCount++) = r;
    }
    return true;
}

void WriteFlagsScratch(VELMM1& m1, vb::Io& io, const QString& programFolder, const QString& flags) {
    if (flags.isEmpty()) return;
    const QString name = core::ScratchName(m1, io, programFolder, QString::fromUtf16(core::FlagsCopyName)) +
                         QStringLiteral(".TXT");
    core::NoteMade(m1, io, programFolder, {name});
    const QString path = vb::joinPath(programFolder, name);
    removeIfPresent(io, path);
    FileOut out(io, path);
    const QByteArray bytes = flags.toLatin1();
    out.put(bytes.constData(), bytes.size());
    out.finish();
}

int32_t TableRecordCount(vb::Io& io, const QString& shpPath) {
    const QString dbf = core::File_Base(shpPath) + QStringLiteral(".dbf");
    auto f = openRead(io, dbf);
    char head[12];
    if (f->read(head, sizeof head) != qint64(sizeof head)) vb::raise(vb::err::DbUnrecognizedFormat, dbf);
    const int64_t headerLen = le16(head + kDbfHeaderLenAt), recLen = le16(head + kDbfRecordLenAt);
    if (headerLen < kDbfMinHeader || recLen < 1 || !f->seek(0, SEEK_END)) vb::raise(vb::err::DbUnrecognizedFormat, dbf);
    const int64_t whole = std::max<int64_t>(0, (f->tell() - headerLen) / recLen);
    const int64_t rows = std::min<int64_t>(le32(head + kDbfCountAt), whole);
    // A table without rows has no last row to count up to.
    if (rows < 1) vb::raise(vb::err::DbNoCurrentRecord);
    return static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX));
}

std::optional<int64_t> IndexedRecords(vb::Io& io, const QString& shpPath) {
    const vb::Io::Stat shx = io.stat(io.resolve(core::File_Base(shpPath) + QStringLiteral(".shx")));
    if (shx.kind != vb::Io::Kind::File || shx.size < kHeaderBytes) return std::nullopt;
    return (shx.size - kHeaderBytes) / kIndexEntry;
}

QString RecordCountMismatch(vb::Io& io, const QString& shpPath, int32_t rows) {
    const std::optional<int64_t> indexed = IndexedRecords(io, shpPath);
    if (!indexed || *indexed == rows) return {};
    const int64_t records = *indexed;
    return QStringLiteral("属性テーブルの行数 %1 とシェープファイルの図形数 %2 が一致しません、"
                          "フューチャーを選択出来ません:%3")
        .arg(rows)
        .arg(records)
        .arg(QFileInfo(shpPath).fileName());
}

QString SelLayerBase(const QString& programFolder, const ThemeRecord& theme) {
    return programFolder + u'/' + theme.SelLayer;
}

bool Sel_Buf(VELMM1& m1, int16_t v, const QString& programFolder, vb::Io& io) {
    core::Buf_Clear(m1);
    const ThemeRecord& t = currentTheme(m1, v);
    if (t.SelFlags.isEmpty()) return true;
    // A walk that stops (a flagged record that the shapefile does not hold, or holds cut short)
    // leaves the buffer empty: what it had read of this theme must not be taken for the features of
    // the theme the buffer held before.
    struct EmptyUnlessWhole {
        VELMM1& m1;
        bool walked = false;
        ~EmptyUnlessWhole() {
            if (!walked) core::Buf_Clear(m1);
        }
    } guard{m1};
    RecordReader reader(io, core::themeShapefile(programFolder, t));
    const bool pointFile = reader.shapeType() == 1;
    BufferFill fill{m1};
    QByteArray rec;
    bool marked = false;  // the buffer ends with a FeatureMark
    for (qsizetype i = 0; i < t.SelFlags.size(); ++i) {
        if (t.SelFlags[i] != u'1') continue;
        reader.read(i + 1, rec);
        // A record without shape keeps its place (and so every later record its number): a
        // PartMark stands for it (isNullRecordEntry).
        const bool null = rec.size() >= kRecTypeAt + 4 && le32(rec.constData() + kRecTypeAt) == 0;
        if (null) {
            fill.add(PartMarkX, 0);
        } else if (t.ShapeKind == 0) {
            if (rec.size() < kPointYAt + 8) continue;
            fill.add(leDouble(rec.constData() + kPointXAt), leDouble(rec.constData() + kPointYAt));
        } else if (!addParts(fill, rec)) {
            continue;
        }
        if (!pointFile) {
            fill.add(FeatureMarkX, 0);
            marked = fill.complete;
        }
    }
    // The last feature needs no mark: the entry after the data is (0, 0).
    if (marked) {
        --m1.VertexCount;
        m1.VertexX(m1.VertexCount) = 0;
        m1.VertexY(m1.VertexCount) = 0;
    }
    guard.walked = true;
    // The buffer names the theme whose selection it holds, and only a whole one: a buffer that
    // filled up holds part of it and is nobody's.
    if (fill.complete) m1.VertexTheme = core::ThemeHold(m1, v, m1.CurTheme(v) - 1);
    Sel_Shp_Write(m1, v, programFolder, io);
    return fill.complete;
}

void Sel_Shp_Write(VELMM1& m1, int16_t v, const QString& programFolder, vb::Io& io) {
    const ThemeRecord& t = currentTheme(m1, v);
    if (t.SelFlags.isEmpty()) return;
    const QString base = SelLayerBase(programFolder, t);
    const QString shpPath = base + QStringLiteral(".shp"), shxPath = base + QStringLiteral(".shx");
    core::NoteSelLayer(m1, io, programFolder, t.SelLayer);
    core::DeleteSelLayerFiles(m1, io, programFolder, t.SelLayer);
    RecordReader reader(io, core::themeShapefile(programFolder, t));
    FileOut shp(io, shpPath), shx(io, shxPath);
    shp.put(reader.header().constData(), kHeaderBytes);
    shx.put(reader.header().constData(), kHeaderBytes);
    QByteArray rec;
    uint32_t number = 1;
    for (qsizetype i = 0; i < t.SelFlags.size(); ++i) {
        if (t.SelFlags[i] != u'1') continue;
        reader.read(i + 1, rec);
        const int64_t offsetWords = shp.written() / 2;
        if (offsetWords > INT32_MAX) vb::raise(vb::err::Overflow);
        char entry[kIndexEntry];
        putBe32(entry, static_cast<uint32_t>(offsetWords));
        std::memcpy(entry + 4, rec.constData() + 4, 4);  // the content length
        shx.put(entry, kIndexEntry);
        putBe32(rec.data(), number++);
        shp.put(rec.constData(), rec.size());
    }
    for (FileOut* f : {&shp, &shx}) {
        char words[4];
        putBe32(words, static_cast<uint32_t>(f->written() / 2));
        f->patch(kFileLengthAt, words, 4);
        f->finish();
    }
}

namespace {

// The table beside the theme's shapefile copied to targetDbf: its header, then each row (as the
// engine returns them: rows marked deleted are passed over without being counted) `times(r)` times.
template <class Times>
void writeRows(vb::Io& io, const QString& themeShp, const QString& targetDbf, Times&& times) {
    const QString source = core::File_Base(themeShp) + QStringLiteral(".dbf");
    QByteArray bytes;
    {
        auto f = openRead(io, source);
        bytes = readAll(*f);
    }
    if (bytes.size() < kDbfMinHeader) vb::raise(vb::err::DbUnrecognizedFormat, source);
    const int64_t headerLen = le16(bytes.constData() + kDbfHeaderLenAt);
    const int64_t recLen = le16(bytes.constData() + kDbfRecordLenAt);
    if (headerLen < kDbfMinHeader || recLen < 1 || headerLen > bytes.size())
        vb::raise(vb::err::DbUnrecognizedFormat, source);
    const int64_t rows =
        std::min<int64_t>(le32(bytes.constData() + kDbfCountAt), (bytes.size() - headerLen) / recLen);

    removeIfPresent(io, targetDbf);
    FileOut out(io, targetDbf);
    out.put(bytes.constData(), headerLen);
    uint32_t copied = 0;
    int64_t r = 0;  // rows as the engine returns them: deleted ones are not among them
    for (int64_t k = 0; k < rows; ++k) {
        const char* row = bytes.constData() + headerLen + k * recLen;
        if (*row == kDbfDeleted) continue;
        ++r;
        for (int64_t n = times(r); n > 0; --n) {
            out.put(row, recLen);
            ++copied;
        }
    }
    const char end = kDbfEnd;
    out.put(&end, 1);
    char count[4];
    putLe32(count, copied);
    out.patch(kDbfCountAt, count, 4);
    out.finish();
    // The rows read as the theme table's do: its memo file (whose blocks the memo fields of the rows
    // name) and its .cpg come along, and the header names CP932 when the texts are.
    dbf::carryCompanions(io, source, targetDbf);
    dbf::markCodePage(io, targetDbf, dbf::readCpg(io, dbf::cpgBeside(io, source)));
}

}  // namespace

void WriteSelTable(vb::Io& io, const QString& themeShp, const QString& targetDbf, const QString& flags) {
    writeRows(io, themeShp, targetDbf, [&flags](int64_t r) { return r <= flags.size() && flags[r - 1] == u'1' ? 1 : 0; });
}

void WriteSelRows(vb::Io& io, const QString& themeShp, const QString& targetDbf, const std::vector<int32_t>& rows) {
    std::map<int64_t, int64_t> times;
    for (int32_t r : rows) ++times[r];
    writeRows(io, themeShp, targetDbf, [&times](int64_t r) {
        const auto it = times.find(r);
        return it == times.end() ? int64_t{0} : it->second;
    });
}

bool UniqueSelLayer(VELMM1& m1, int16_t v, int slot, const QString& programFolder, vb::Io& io, gis::Layers* layers) {
    static const QRegularExpression numbered(QStringLiteral("^TMPS(\\d{1,9})$"), QRegularExpression::CaseInsensitiveOption);
    ThemeRecord& own = m1.ThemeTable(slot, v);
    int64_t highest = m1.TmpsNo;
    bool shared = false;
    const auto& table = m1.ThemeTable;
    for (int64_t view = 0; view <= table.UBound2(); ++view) {
        for (int64_t s = 0; s <= table.UBound1(); ++s) {
            const ThemeRecord& t = table(s, view);
            if (t.SelLayer.isEmpty()) continue;
            if (const auto m = numbered.match(t.SelLayer); m.hasMatch()) highest = std::max<int64_t>(highest, m.captured(1).toLongLong());
            if (&t != &own && t.ThemeName.size() + t.FilePath.size() > 0 &&
                t.SelLayer.compare(own.SelLayer, Qt::CaseInsensitive) == 0)
                shared = true;
        }
    }
    if (core::PlainFileName(own.SelLayer) && !shared && !core::SelLayerClash(m1, io, programFolder, own.SelLayer))
        return false;
    m1.TmpsNo = static_cast<int32_t>(highest);
    const QString old = own.SelLayer;
    own.SelLayer = core::NewSelLayer(m1, io, programFolder);
    if (layers && !old.isEmpty())
        for (int i = layers->Count() - 1; i >= 0; --i) {
            const gis::Layer& layer = *layers->Item(i);
            if (layer.RidesOn() != 0 && layer.Name().compare(old, Qt::CaseInsensitive) == 0) layers->Remove(i);
        }
    return true;
}

bool HighlightWanted(const gis::Layers& layers, const ThemeRecord& theme, Qt::CaseSensitivity cs) {
    return theme.ShapeKind >= 0 && theme.ShapeKind <= 2 && theme.SelFlags.contains(u'1') &&
           layers.indexOf(theme.ThemeName, cs) >= 0;
}

namespace {

// What a theme's selection layer is tagged with, besides the flags it shows: the serial of the
// theme's layer that it was drawn over, the theme's edit state and the file it was read from.
QString drawnOver(const gis::Layer& base, const ThemeRecord& theme) {
    return QStringLiteral("%1:%2:%3").arg(base.Serial()).arg(theme.EditState).arg(theme.FilePath);
}

// Whether the highlight's tag holds the theme's flags. It holds the theme's own text of them, shared,
// which any change of the theme's flags leaves behind: the very same text needs no look at a flag.
bool showsFlags(const QString& held, const QString& flags) {
    return held.size() == flags.size() && (held.constData() == flags.constData() || held == flags);
}

}  // namespace

void TieHighlight(gis::Layer& highlight, const gis::Layer& base, const ThemeRecord& theme) {
    highlight.setTag({drawnOver(base, theme), theme.SelFlags});
    highlight.setRidesOn(base);
}

Highlight HighlightOf(const gis::Layers& layers, const ThemeRecord& theme) {
    if (theme.ShapeKind < 0 || theme.ShapeKind > 2 || theme.SelLayer.isEmpty()) return Highlight::None;
    const int themeAt = layers.indexOf(theme.ThemeName);
    const int selAt = layers.indexOf(theme.SelLayer);
    if (!HighlightWanted(layers, theme)) return selAt < 0 ? Highlight::None : Highlight::Stale;
    if (selAt < 0 || selAt >= themeAt) return Highlight::Stale;
    const QStringList& tag = layers.Item(selAt)->Tag();
    const bool shown =
        tag.size() == 2 && tag[0] == drawnOver(*layers.Item(themeAt), theme) && showsFlags(tag[1], theme.SelFlags);
    return shown ? Highlight::Shown : Highlight::Stale;
}

QString TooManyMessage(int64_t places) {
    return QStringLiteral("選択するフューチャーが多すぎます。一度に選択できるのは %1 個までです。").arg(places);
}

}  // namespace selection
