#include "platform/dbf/tablefiles.h"

#include <QCryptographicHash>

#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace dbf {

namespace {

constexpr int kHeader = 32;           // the table's header before the field descriptors
constexpr int kDescriptor = 32;       // one field descriptor; its type at byte 11
constexpr int kHeaderLengthAt = 8;    // LE uint16
constexpr int kMemoNameAt = 8;        // the memo file's table name, 8 bytes
constexpr int kMemoBlockSizeAt = 20;  // the memo file's block size (LE uint16), dBASE IV only
constexpr int kMemoNameBytes = 8;

uint16_t le16(const char* p) { return static_cast<uint16_t>(static_cast<uchar>(p[0]) | (static_cast<uchar>(p[1]) << 8)); }

// The table's file name without its last extension.
QString tableBaseName(const QString& dbfPath) {
    const QString name = fileNameOf(dbfPath);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Whether the table at dbfPath has a memo field; true also when its header cannot be read, so that a
// memo file is never taken for stale on a guess.
bool memoFieldsOrUnknown(vb::Io& io, const QString& dbfPath) {
    const auto f = io.open(io.resolve(dbfPath), "rb");
    char head[kHeader];
    if (!f || f->read(head, kHeader) != kHeader) return true;
    const int headerLength = le16(head + kHeaderLengthAt);
    for (int at = kHeader; at + kDescriptor <= headerLength; at += kDescriptor) {
        char d[kDescriptor];
        if (f->read(d, kDescriptor) != kDescriptor) return true;
        if (d[0] == '\x0D') break;
        if (d[11] == 'M') return true;
    }
    return false;
}

bool isFileOrLink(vb::Io& io, const QString& path) {
    const vb::Io::Stat st = io.stat(path);
    return st.link || st.kind == vb::Io::Kind::File || st.kind == vb::Io::Kind::Other;
}

}  // namespace

MemoMove memoMoveFor(vb::Io& io, const QString& sourceDbf, const QString& targetDbf) {
    if (vb::sameFile(sourceDbf, targetDbf, io)) return {};
    const QString there = dbtBeside(io, targetDbf);
    MemoMove m;
    m.target = there.isEmpty() ? vb::joinPath(folderOf(targetDbf), tableBaseName(targetDbf) + QStringLiteral(".dbt")) : there;
    if (!memoFieldsOrUnknown(io, sourceDbf)) {
        m.stale = there;
        return m;
    }
    const QString source = dbtBeside(io, sourceDbf);
    if (source.isEmpty() || io.stat(io.resolve(source)).size < 1) return m;
    if (!there.isEmpty() && vb::sameFile(source, there, io)) return {};
    m.source = source;
    return m;
}

QByteArray memoHeaderName(const QString& dbfPath) {
    return vb::toCp932(tableBaseName(dbfPath)).left(kMemoNameBytes).leftJustified(kMemoNameBytes, ' ');
}

bool nameMemoFile(vb::Io& io, const QString& dbtPath, const QString& dbfPath) {
    auto f = io.open(io.resolve(dbtPath), "r+b");
    if (!f) return false;
    char head[kMemoBlockSizeAt + 2];
    if (f->read(head, sizeof head) != int64_t(sizeof head) || le16(head + kMemoBlockSizeAt) == 0) return true;
    const QByteArray name = memoHeaderName(dbfPath);
    if (QByteArray(head + kMemoNameAt, kMemoNameBytes) == name) return true;
    return f->seek(kMemoNameAt, SEEK_SET) && f->write(name.constData(), kMemoNameBytes) == kMemoNameBytes && f->flush() &&
           f->close();
}

namespace {

// The memo file of a move copied to its place and named there (a name not written leaves the
// texts whole: see nameMemoFile).
void copyMemoFile(vb::Io& io, const MemoMove& m, const QString& targetDbf) {
    if (m.source.isEmpty()) return;
    vb::copyFile(m.source, m.target, io);
    nameMemoFile(io, m.target, targetDbf);
}

// A stale memo file that cannot be removed stays: the table beside it has no memo field to read it.
void removeStaleMemo(vb::Io& io, const MemoMove& m) {
    if (!m.stale.isEmpty()) vb::removeFileIfExists(m.stale, io);
}

}  // namespace

void carryCompanions(vb::Io& io, const QString& sourceDbf, const QString& targetDbf) {
    const MemoMove m = memoMoveFor(io, sourceDbf, targetDbf);
    copyMemoFile(io, m, targetDbf);
    removeStaleMemo(io, m);
    carryCpg(io, sourceDbf, targetDbf);
}

void copyTable(vb::Io& io, const QString& sourceDbf, const QString& targetDbf) {
    if (io.stat(io.resolve(sourceDbf)).kind != vb::Io::Kind::File) vb::raise(vb::err::FileNotFound);
    requireReadable(io, sourceDbf);
    const MemoMove m = memoMoveFor(io, sourceDbf, targetDbf);
    copyMemoFile(io, m, targetDbf);
    vb::copyFile(sourceDbf, targetDbf, io);
    removeStaleMemo(io, m);
    carryCpg(io, sourceDbf, targetDbf);
}

bool removeTable(vb::Io& io, const QString& dbfPath) {
    const QString base = vb::joinPath(folderOf(dbfPath), tableBaseName(dbfPath));
    bool gone = true;
    for (const char* ext : kTableFiles) {
        const QString path = io.resolve(base + QLatin1String(ext));
        if (isFileOrLink(io, path)) gone = io.remove(path) && gone;
    }
    return gone;
}

QByteArray tableDigest(vb::Io& io, const QString& dbfPath) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    auto add = [&](const QString& path) {
        const auto f = io.open(io.resolve(path), "rb");
        if (!f) return false;
        char block[1 << 16];
        for (int64_t n; (n = f->read(block, sizeof block)) > 0;) hash.addData(QByteArrayView(block, n));
        return true;
    };
    if (!add(dbfPath)) return {};
    // The memo file's texts count as the table's, and so does its presence.
    const QString memo = dbtBeside(io, dbfPath);
    hash.addData(QByteArrayView(memo.isEmpty() ? "-" : "+"));
    if (!memo.isEmpty()) add(memo);
    return hash.result();
}

}  // namespace dbf
