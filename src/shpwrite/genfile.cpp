/*
 * Writes and reads generate text. PrintedGen prints a coordinate buffer, whose marker entries
 * stand for feature ends and part breaks, as numbered point lines or as id-headed features
 * separated by END lines; it also notes each coordinate whose printed text reads back as a
 * different value. BufferEvents then replays the buffer as the same events a GenReader would give
 * for the printed file. GenReader parses a file line by line into Vertex, PartBreak, FeatureEnd
 * and End events, raising an error on cut-off or garbled text. scanGen drains either source once,
 * counting features, parts, vertices and null records, and works out the .shp size in 16-bit words
 * and the padded bounding box.
 */
#include "shpwrite/genfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"
#include "shpwrite/outfile.h"

namespace shpwrite {
namespace {

constexpr std::string_view kEnd = "END";
// On the line after an END this starts a new part of the same feature instead of a new feature id.
constexpr std::string_view kPartBreak = "-99999";
constexpr std::string_view kCrLf = "\r\n";
// No line the printer writes comes near this; a longer one is no generate text.
constexpr size_t kMaxLine = 4096;
// The content of a null record: its shape type alone.
constexpr int64_t kNullWords = 2;

// Only the space counts as a blank here, so a tab stays part of a token; an all-blank line gives
// an empty view.
std::string_view dropLeadingBlanks(std::string_view s) {
    const size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view trimBlanks(std::string_view s) {
    s = dropLeadingBlanks(s);
    const size_t j = s.find_last_not_of(' ');
    return j == std::string_view::npos ? std::string_view() : s.substr(0, j + 1);
}

// The next blank-separated token of s (advanced past it); empty at the end.
std::string_view nextToken(std::string_view& s) {
    s = dropLeadingBlanks(s);
    // find gives npos when no blank follows, and min clamps that to the end of the token.
    const size_t j = std::min(s.find(' '), s.size());
    std::string_view token = s.substr(0, j);
    s.remove_prefix(j);
    return token;
}

// A whole token as a finite number: optional sign, digits with an optional "." part, an optional
// exponent. from_chars reads no "+" and would read "inf" and "nan", hence the checks around it.
bool parseNumber(std::string_view token, double& out) {
    if (token.empty()) return false;
    const char* p = token.data();
    const char* end = p + token.size();
    // The sign is taken off before from_chars and put back afterwards, so "-0" gives -0.0 and "+5"
    // gives 5.
    const bool minus = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // A digit or '.' must follow the optional sign, which rejects "--1", "-inf" and "+nan".
    if (p == end || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) return false;
    double v = 0;
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    // r.ptr != end rejects trailing text such as "1.5x"; "1e999" fails on range or on isfinite.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    out = minus ? -v : v;
    return true;
}

}  // namespace

// ---- printing

void printGen(vb::Io& io, const QString& genPath, GenKind kind, const double* x, const double* y, int64_t count,
              int64_t firstId) {
    // The pending flush is completed here, so the file is whole when printGen returns.
    PrintedGen printed(kind, x, y, count);
    printed.print(io, genPath, firstId);
    printed.finishPrint();
}

PrintedGen::PrintedGen(GenKind kind, const double* x, const double* y, int64_t count)
    : kind_(kind), x_(x), y_(y), count_(count) {}
PrintedGen::PrintedGen(PrintedGen&&) noexcept = default;
PrintedGen::~PrintedGen() = default;

void PrintedGen::finishPrint() {
    if (!flushing_) return;
    // The file is moved out before finish, so an exception from finish leaves flushing_ empty and
    // nothing is finished twice.
    const std::unique_ptr<ForwardFile> out = std::move(flushing_);
    out->finish();
}

void PrintedGen::print(vb::Io& io, const QString& genPath, int64_t firstId, bool sync) {
    // A new print first completes the previous print's flush; changed_ is rebuilt because
    // BufferEvents read it.
    finishPrint();
    changed_.clear();
    readsBack_ = true;
    std::unique_ptr<ForwardFile> out;
    // With an empty genPath nothing is written, but each line is still built in scratch so the
    // read-back checks run.
    if (!genPath.isEmpty()) out = std::make_unique<ForwardFile>(io, io.resolve(genPath));
    // The longest line: an index or id of 20 digits, two numbers, five blanks, CR LF.
    constexpr size_t kLine = 24 + 2 * vb::kNumTextMax + 8;
    char scratch[kLine];
    auto room = [&] { return out ? out->reserve(kLine) : scratch; };
    auto commit = [&](char* end) {
        if (out) out->commit(end);
    };
    auto line = [&](std::string_view text) {
        if (!out) return;
        out->put(text.data(), text.size());
        out->put(kCrLf.data(), kCrLf.size());
    };
    auto integer = [&](int64_t v) {
        char* p = room();
        p = std::to_chars(p, p + 24, v).ptr;
        p = std::copy(kCrLf.begin(), kCrLf.end(), p);
        commit(p);
    };
    // A number into p, noting whether its text reads back as the value itself.
    auto number = [](double v, char*& p, bool& same) {
        bool readsBack = false;
        // numToChars reports whether its text parses back to exactly v; same stays true only while
        // both numbers do.
        const int n = vb::numToChars(v, p, readsBack);
        same = same && readsBack;
        p += n;
    };
    auto coordinates = [&](int64_t index, int64_t entry) {
        char* p = room();
        if (index >= 0) p = std::to_chars(p, p + 24, index).ptr;
        *p++ = ' ';
        *p++ = ' ';
        char* const xText = p;
        bool same = true;
        number(x_[entry], p, same);
        char* const xEnd = p;
        *p++ = ' ';
        *p++ = ' ';
        *p++ = ' ';
        char* const yText = p;
        number(y_[entry], p, same);
        // When a value's text does not read back exactly, the value the reader will get from the
        // text is stored, so the buffer's events match the file.
        if (!same) {
            // Read back as the reader reads it.
            ReadBack r{entry, {}};
            if (parseNumber(std::string_view(xText, static_cast<size_t>(xEnd - xText)), r.xy.x) &&
                parseNumber(std::string_view(yText, static_cast<size_t>(p - yText)), r.xy.y))
                changed_.push_back(r);
            else
                readsBack_ = false;
        }
        p = std::copy(kCrLf.begin(), kCrLf.end(), p);
        commit(p);
    };

    if (kind_ == GenKind::Point) {
        // Points print every entry with its zero-based index and no marker check; the single END
        // comes after the loop.
        for (int64_t i = 0; i < count_; ++i) coordinates(i, i);
    } else {
        // Each feature mark prints END and then the next id, so a firstId of 5 gives 5, 6, 7 and
        // so on.
        int64_t id = firstId;
        integer(id);
        for (int64_t i = 0; i < count_; ++i) {
            if (x_[i] == FeatureMarkX && y_[i] == 0) {
                line(kEnd);
                integer(++id);
            } else if (x_[i] == PartMarkX && y_[i] == 0) {
                line(kEnd);
                line(kPartBreak);
            } else {
                coordinates(-1, i);
            }
        }
    }
    // For lines and polygons the first END closes the last feature and the second ends the data;
    // the point reader accepts the second as optional.
    line(kEnd);
    line(kEnd);
    if (!out) return;
    // Without sync the file is finished here and nothing is left pending.
    if (!sync) {
        out->finish(false);
        return;
    }
    // With sync the flush is started and held in flushing_ until finishPrint or the next print.
    out->startFinish();
    flushing_ = std::move(out);
}

namespace {

// The events of a printed buffer: the entries as the reader would give them back.
class BufferEvents : public GenEvents {
public:
    // changed_ is held by reference, so the PrintedGen must outlive these events and must not
    // print again while they are read.
    BufferEvents(GenKind kind, const double* x, const double* y, int64_t count,
                 const std::vector<PrintedGen::ReadBack>& changed)
        : kind_(kind), x_(x), y_(y), count_(count), changed_(changed) {}

    Event next() override {
        if (i_ < count_) {
            const int64_t i = i_++;
            if (kind_ != GenKind::Point && y_[i] == 0) {
                if (x_[i] == FeatureMarkX) return FeatureEnd;
                if (x_[i] == PartMarkX) return PartBreak;
            }
            // changed_ was filled in ascending entry order, so one forward cursor finds every
            // entry.
            if (next_ < changed_.size() && changed_[next_].entry == i) {
                xy = changed_[next_++].xy;
            } else {
                // Zero prints as "0" whatever its sign.
                xy.x = x_[i] == 0 ? 0.0 : x_[i];
                xy.y = y_[i] == 0 ? 0.0 : y_[i];
            }
            return Vertex;
        }
        // Lines and polygons: the closing END ends the last feature.
        if (kind_ != GenKind::Point && !ended_) {
            ended_ = true;
            return FeatureEnd;
        }
        return End;
    }

private:
    GenKind kind_;
    const double* x_;
    const double* y_;
    int64_t count_;
    const std::vector<PrintedGen::ReadBack>& changed_;
    int64_t i_ = 0;
    size_t next_ = 0;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<GenEvents> PrintedGen::events() const {
    return std::make_unique<BufferEvents>(kind_, x_, y_, count_, changed_);
}

// ---- the line parser

GenXY Rec_hen(std::string_view line, GenKind kind) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    GenXY xy;
    double index = 0;
    // The point's number must parse, but its value is dropped; any tokens after Y are ignored.
    if (kind == GenKind::Point && !parseNumber(nextToken(rest), index))
        vb::raise(vb::err::TypeMismatch, QStringLiteral("点の行が番号で始まっていません"));
    if (!parseNumber(nextToken(rest), xy.x) || !parseNumber(nextToken(rest), xy.y))
        vb::raise(vb::err::TypeMismatch, QStringLiteral("座標の行に X と Y がありません"));
    return xy;
}

// ---- reading lines

struct GenReader::Lines {
    std::unique_ptr<vb::IoFile> file;
    static constexpr size_t kSize = size_t(1) << 20;
    // Only the bytes read are ever looked at: the rubber band converts a small file at every move of
    // the mouse, and zeroing the whole buffer each time would cost more than reading it.
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kSize);
    size_t begin = 0, end = 0;
    bool eof = false;
};

GenReader::GenReader(vb::Io& io, const QString& genPath, GenKind kind, Window window)
    : lines_(std::make_unique<Lines>()), path_(io.resolve(genPath)), kind_(kind), window_(window) {
    // A missing path or a folder raises FileNotFound with the standard text before open is tried.
    if (io.stat(path_).kind != vb::Io::Kind::File)
        vb::raise(vb::err::FileNotFound, QStringLiteral("%1：%2").arg(vb::displayPath(path_),
                                                                     vb::standardText(vb::err::FileNotFound)));
    // errno is cleared so that raiseFileError sees the cause of this open alone.
    errno = 0;
    lines_->file = io.open(path_, "rb");
    if (!lines_->file) raiseFileError(errno, vb::err::PathFileAccess, path_);
}

GenReader::~GenReader() = default;

bool GenReader::readLine(std::string_view& line) {
    Lines& l = *lines_;
    for (;;) {
        const char* from = l.buffer.get() + l.begin;
        const char* nl = static_cast<const char*>(std::memchr(from, '\n', l.end - l.begin));
        // At end of file, bytes left without a newline still form the last line.
        if (nl || (l.eof && l.end > l.begin)) {
            const char* stop = nl ? nl : l.buffer.get() + l.end;
            line = std::string_view(from, static_cast<size_t>(stop - from));
            l.begin = nl ? static_cast<size_t>(nl + 1 - l.buffer.get()) : l.end;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo_;
            // lineNo_ is counted before the check, so the message names the line that is too long.
            if (line.size() > kMaxLine) garbled(u"が長すぎます");
            return true;
        }
        if (l.eof) return false;
        // An unfinished line longer than kMaxLine is refused before reading on. The kept tail
        // therefore stays small against kSize, so the read below always has room and a zero return
        // can only mean end of file.
        if (l.end - l.begin > kMaxLine) {
            ++lineNo_;
            garbled(u"が長すぎます");
        }
        // Keep the unfinished line and read on behind it.
        std::memmove(l.buffer.get(), from, l.end - l.begin);
        l.end -= l.begin;
        l.begin = 0;
        // The read goes behind the kept partial line, into the rest of the buffer.
        const int64_t n = l.file->read(l.buffer.get() + l.end, static_cast<int64_t>(Lines::kSize - l.end));
        if (n < 0)
            vb::raise(vb::err::PathFileAccess, QStringLiteral("ジェネレートファイル %1 を読めません：%2")
                                                   .arg(vb::displayPath(path_), vb::osCauseText(errno ? errno : EIO)));
        if (n == 0) l.eof = true;
        l.end += static_cast<size_t>(n);
    }
}

bool GenReader::isEnd(std::string_view item) const {
    item = dropLeadingBlanks(item);
    // The map window takes only "END" in capitals; the main window also takes "end" and "End". In
    // both, leading blanks are dropped, and trailing blanks make the line no END.
    if (window_ == Window::Map) return item == kEnd;
    return item.size() == kEnd.size() &&
           std::equal(item.begin(), item.end(), kEnd.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

void GenReader::garbled(const char16_t* what) const {
    vb::raise(vb::err::TypeMismatch, QStringLiteral("ジェネレートファイル %1 が正しくありません：%2 行目%3")
                                         .arg(vb::displayPath(path_))
                                         .arg(lineNo_)
                                         .arg(QString::fromUtf16(what)));
}

void GenReader::cutOff() const {
    vb::raise(vb::err::InputPastEnd, QStringLiteral("ジェネレートファイル %1 が途中で切れています：%2 行目で終わり、"
                                                    "最後の END がありません。")
                                         .arg(vb::displayPath(path_))
                                         .arg(lineNo_));
}

// After the closing END only blank lines may follow.
void GenReader::expectNothingMore() {
    std::string_view line;
    while (readLine(line))
        if (!trimBlanks(line).empty()) garbled(u"：最後の END の後に行があります");
    ended_ = true;
}

GenReader::Event GenReader::next() {
    // Once expectNothingMore has run, every later call returns End.
    if (ended_) return End;
    std::string_view line;
    if (!started_) {
        started_ = true;
        if (kind_ != GenKind::Point) {
            // The first id: its value is layout only.
            double id = 0;
            if (!readLine(line)) cutOff();
            // For lines and polygons the first line must be a number, and its value is not kept.
            if (!parseNumber(trimBlanks(line), id)) garbled(u"：最初の図形の ID がありません");
        }
    }
    if (!readLine(line)) cutOff();
    if (!isEnd(line)) {
        try {
            // A Rec_hen error is replaced by a garbled-file error that names the path and the
            // line.
            xy = Rec_hen(line, kind_);
        } catch (const vb::Error&) {
            garbled(kind_ == GenKind::Point ? u"：点（番号、X、Y）または END がありません"
                                            : u"：頂点（X、Y）または END がありません");
        }
        return Vertex;
    }
    if (kind_ == GenKind::Point) {
        // The point data ends at its first END; a second one may follow (the save-as writer prints
        // one only).
        if (readLine(line) && !isEnd(line) && !trimBlanks(line).empty()) garbled(u"：点の END の後に行があります");
        expectNothingMore();
        return End;
    }
    // For lines and polygons, the line after END decides what comes next: "1 / x y / END / 2 / x y
    // / END / END" gives Vertex, FeatureEnd, Vertex, FeatureEnd, End.
    if (!readLine(line)) cutOff();
    const std::string_view item = trimBlanks(line);
    // The part break is tested before the id, so an id of -99999 is always read as a part break.
    if (item == kPartBreak) return PartBreak;
    if (isEnd(line)) {
        expectNothingMore();
        return FeatureEnd;  // the last feature; End comes next
    }
    double id = 0;
    if (!parseNumber(item, id)) garbled(u"：END の後に次の図形の ID、-99999 または END がありません");
    return FeatureEnd;
}

// ---- one feature

void FeatureParts::add(double x, double y) {
    // A noted break becomes a part only when a vertex follows it, so a break with no vertex after
    // it adds no empty part.
    if (pending_) {
        ++extraParts_;
        if (keep_) starts_.push_back(static_cast<int32_t>(vertices_));
        pending_ = false;
    }
    // With keep_ false, only the counts are kept, which is how the scan uses it.
    if (keep_) {
        xy_.push_back(x);
        xy_.push_back(y);
    }
    ++vertices_;
}

void FeatureParts::clear() {
    pending_ = false;
    broken_ = false;
    vertices_ = 0;
    extraParts_ = 0;
    xy_.clear();
    // The first part always starts at vertex 0.
    starts_.assign(1, 0);
}

void FeatureParts::reserve(int64_t vertices) {
    if (keep_) xy_.reserve(static_cast<size_t>(2 * vertices));
}

// ---- the scan

GenScan FileLenG(vb::Io& io, const QString& genPath, GenKind kind, Window window) {
    GenReader reader(io, genPath, kind, window);
    return scanGen(reader, kind);
}

GenScan scanGen(GenEvents& reader, GenKind kind) {
    GenScan s;
    s.kind = kind;
    constexpr double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    // The scan needs only the counts, so no coordinates are kept.
    FeatureParts feature(false);
    // The 100-byte main header is 50 words; each record then adds a 4-word header and its content.
    int64_t words = 50;
    for (GenEvents::Event e; (e = reader.next()) != GenEvents::End;) {
        switch (e) {
        case GenEvents::Vertex:
            // A point entry that is a null record counts as a record but stays out of the bounds.
            if (kind == GenKind::Point && isNullRecordEntry(reader.xy.x, reader.xy.y)) {
                ++s.nulls;
                break;
            }
            ++s.coords;
            x0 = std::min(x0, reader.xy.x);
            x1 = std::max(x1, reader.xy.x);
            y0 = std::min(y0, reader.xy.y);
            y1 = std::max(y1, reader.xy.y);
            if (kind != GenKind::Point) feature.add(reader.xy.x, reader.xy.y);
            break;
        case GenEvents::PartBreak: feature.breakPart(); break;
        case GenEvents::FeatureEnd:
            ++s.features;
            if (feature.isNull()) {
                ++s.nulls;
                words += 4 + kNullWords;
            } else {
                // feature.parts() - 1 counts only the extra parts: a two-part feature adds 1.
                s.parts += feature.parts() - 1;
                s.largestFeature = std::max(s.largestFeature, feature.vertices());
                words += 4 + feature.contentWords();
            }
            feature.clear();
            break;
        case GenEvents::End: break;
        }
    }
    if (kind == GenKind::Point) {
        s.features = s.coords + s.nulls;
        // Points give no FeatureEnd events, so the counts are rebuilt here. A point record is 4 +
        // 10 words, so 3 points and 1 null give 50 + 42 + 6 = 98 words.
        words = 50 + 14 * s.coords + (4 + kNullWords) * s.nulls;
    }
    if (s.coords == 0 && s.nulls == 0) {
        // Nothing to draw: an empty pair, not records without vertices.
        s.features = 0;
        s.parts = 0;
        words = 50;
    } else if (s.coords > 0) {
        // Each bound moves outward by 0.0001 of its magnitude: an xmax of 1000 becomes 1000.1 and
        // an xmin of -50 becomes -50.005, while 0 stays 0.
        auto pad = [](double v, double dir) { return v + dir * 0.0001 * std::fabs(v); };
        s.xmax = pad(x1, 1);
        s.xmin = pad(x0, -1);
        s.ymax = pad(y1, 1);
        s.ymin = pad(y0, -1);
    }
    s.shpWords = words;
    return s;
}

}  // namespace shpwrite
