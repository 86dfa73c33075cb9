/*
 * Writes a shapefile main file and its index in one forward pass. The constructor puts both
 * 100-byte headers first, using the main file's length and record count predicted by the caller.
 * Then each point, null or feature call writes a record header and content into the .shp and an
 * 8-byte entry into the .shx. recordHeader keeps the running word offset and record number that
 * both files share, and refuses any record past the prediction. startFinish checks that the
 * prediction was met exactly before flushing, and finish waits for both files.
 */
#include "shpwrite/shpfile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace shpwrite {
namespace {

// Stores v most significant byte first and returns the position after the four bytes; the unsigned
// cast keeps the shifts defined for negative values.
char* be32(char* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<char>(u >> 24);
    p[1] = static_cast<char>(u >> 16);
    p[2] = static_cast<char>(u >> 8);
    p[3] = static_cast<char>(u);
    return p + 4;
}

char* le32(char* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<char>(u);
    p[1] = static_cast<char>(u >> 8);
    p[2] = static_cast<char>(u >> 16);
    p[3] = static_cast<char>(u >> 24);
    return p + 4;
}

// Copies the double's bit pattern and stores it least significant byte first, so the bytes are
// little-endian IEEE 754 on any host.
char* le64(char* p, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(u >> (8 * i));
    return p + 8;
}

// The largest word count a header's signed 32-bit length field holds, twice that in bytes (about 4
// GB).
constexpr int64_t kMaxWords = std::numeric_limits<int32_t>::max();

}  // namespace

void putHeader(char* out, int32_t words, int32_t type, const Box& box) {
    // Zeroing the whole header first is what leaves bytes 4..23 and 68..99 at 0.
    std::memset(out, 0, shp::kHeaderBytes);
    be32(out, shp::kFileCode);
    be32(out + 24, words);
    le32(out + 28, shp::kVersion);
    le32(out + 32, type);
    char* p = out + 36;
    p = le64(p, box.xmin);
    p = le64(p, box.ymin);
    p = le64(p, box.xmax);
    le64(p, box.ymax);
    // 68..99: the Z and M ranges stay 0.
}

PairWriter::PairWriter(vb::Io& io, const QString& shpPath, const QString& shxPath, int32_t type, int64_t shpWords,
                       int64_t records, const Box& box)
    : type_(type), predictedWords_(shpWords), predictedRecords_(records) {
    // Checked before either file is created, so an overflow leaves no files; the message gives the
    // size in bytes (words times 2).
    if (shpWords > kMaxWords)
        vb::raise(vb::err::Overflow, QStringLiteral("シェープファイル %1 は %2 バイトになり、形式の上限 4 GB を超えます。")
                                         .arg(vb::displayPath(shpPath))
                                         .arg(shpWords * 2));
    char header[shp::kHeaderBytes];
    shp_ = std::make_unique<ForwardFile>(io, shpPath);
    putHeader(header, static_cast<int32_t>(shpWords), type, box);
    shp_->put(header, sizeof header);
    shx_ = std::make_unique<ForwardFile>(io, shxPath);
    // The index is no longer than the main file, so its length fits too.
    putHeader(header, static_cast<int32_t>(shp::kFirstOffset + 4 * records), type, box);
    shx_->put(header, sizeof header);
}

void PairWriter::recordHeader(int64_t contentWords) {
    // A generate file that grew after its scan would run past the predicted length.
    if (offset_ + 4 + contentWords > predictedWords_ || record_ >= predictedRecords_)
        vb::raise(vb::err::InputPastEnd, QStringLiteral("%1 の変換中にジェネレートファイルが変わりました。")
                                             .arg(vb::displayPath(shp_->path())));
    ++record_;
    char* p = shp_->reserve(shp::kRecordHeaderBytes);
    p = be32(p, static_cast<int32_t>(record_));
    p = be32(p, static_cast<int32_t>(contentWords));
    shp_->commit(p);
    char* q = shx_->reserve(8);
    // The index entry gets the record's starting offset before it advances: the first point starts
    // at 50, and the next at 50 + 4 + 10 = 64.
    q = be32(q, static_cast<int32_t>(offset_));
    q = be32(q, static_cast<int32_t>(contentWords));
    shx_->commit(q);
    offset_ += 4 + contentWords;
}

void PairWriter::point(double x, double y) {
    recordHeader(shp::kPointWords);
    char* p = shp_->reserve(20);
    p = le32(p, shp::kPoint);
    p = le64(p, x);
    p = le64(p, y);
    shp_->commit(p);
}

void PairWriter::null() {
    recordHeader(2);
    char* p = shp_->reserve(4);
    shp_->commit(le32(p, shp::kNullShape));
}

void PairWriter::feature(const double* xy, int64_t n, const int32_t* starts, int64_t np) {
    // 44 fixed bytes (type, box, NumParts, NumPoints), 4 per part start and 16 per vertex, halved
    // into words: one part of 2 vertices gives (44 + 4 + 32) / 2 = 40.
    recordHeader((44 + 4 * np + 16 * n) / 2);
    Box box{shp::kEmptyMin, shp::kEmptyMin, shp::kEmptyMax, shp::kEmptyMax};
    if (n > 0) {
        box = Box{xy[0], xy[1], xy[0], xy[1]};
        for (int64_t i = 1; i < n; ++i) {
            box.xmin = std::min(box.xmin, xy[2 * i]);
            box.xmax = std::max(box.xmax, xy[2 * i]);
            box.ymin = std::min(box.ymin, xy[2 * i + 1]);
            box.ymax = std::max(box.ymax, xy[2 * i + 1]);
        }
    }
    char* p = shp_->reserve(44);
    p = le32(p, type_);
    p = le64(p, box.xmin);
    p = le64(p, box.ymin);
    p = le64(p, box.xmax);
    p = le64(p, box.ymax);
    p = le32(p, static_cast<int32_t>(np));
    p = le32(p, static_cast<int32_t>(n));
    shp_->commit(p);
    for (int64_t k = 0; k < np; ++k) {
        p = shp_->reserve(4);
        shp_->commit(le32(p, starts[k]));
    }
    // The vertices in pieces of a chunk at most.
    constexpr int64_t kPiece = int64_t(ForwardFile::kChunk / 16);
    for (int64_t i = 0; i < n; i += kPiece) {
        const int64_t m = std::min(kPiece, n - i);
        p = shp_->reserve(static_cast<size_t>(16 * m));
        for (int64_t j = 0; j < 2 * m; ++j) p = le64(p, xy[2 * i + j]);
        shp_->commit(p);
    }
}

void PairWriter::startFinish() {
    // Fewer records than predicted raise too, so a header length never disagrees with what follows
    // it.
    if (offset_ != predictedWords_ || record_ != predictedRecords_)
        vb::raise(vb::err::InputPastEnd, QStringLiteral("%1 の変換中にジェネレートファイルが変わりました。")
                                             .arg(vb::displayPath(shp_->path())));
    // Both flushes at once.
    shp_->startFinish();
    shx_->startFinish();
}

void PairWriter::finish() {
    // finish runs the same check through startFinish, so calling finish alone is enough.
    startFinish();
    shp_->finish();
    shx_->finish();
}

}  // namespace shpwrite
