#pragma once
// Small helpers of the engine's tests: a file's bytes, a table's header count, a table of IDs, a
// table image laid out by hand, an in-memory file system that logs its writes and syncs.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/dbf/dao.h"
#include "platform/vb/io.h"

namespace tables {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The record count in a table's header.
inline int headerCount(const QByteArray& b) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    return static_cast<int>(p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24));
}

// Creates the table name with one field ID N(6) and the rows 1..rows, and closes it.
inline void makeIdTable(dbf::Database& db, const QString& name, int rows) {
    db.TableDefs().Append(dbf::TableDef{name, {{"ID", dbf::dbInteger, 0}}});
    auto rs = db.OpenRecordset(name);
    for (int i = 1; i <= rows; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(i);
        rs->Update();
    }
    rs->Close();
}

struct Fld {
    QByteArray name;
    char type;
    int width;
    int decimals;
};

// A table image laid out by hand, as a foreign writer would: version, language driver, fields,
// records given whole (deletion flag first).
inline QByteArray makeDbf(uchar version, uchar ldid, const std::vector<Fld>& fields, const std::vector<QByteArray>& rows) {
    int recLen = 1;
    for (const Fld& f : fields) recLen += f.width;
    const int headerLen = 32 + 32 * static_cast<int>(fields.size()) + 1;
    QByteArray b(32, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 120;
    b[2] = 5;
    b[3] = 6;
    const auto n = static_cast<uint32_t>(rows.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    b[8] = static_cast<char>(headerLen & 0xFF);
    b[9] = static_cast<char>(headerLen >> 8);
    b[10] = static_cast<char>(recLen & 0xFF);
    b[11] = static_cast<char>(recLen >> 8);
    b[29] = static_cast<char>(ldid);
    for (const Fld& f : fields) {
        QByteArray d(32, '\0');
        for (int i = 0; i < f.name.size() && i < 11; ++i) d[i] = f.name[i];
        d[11] = f.type;
        d[16] = static_cast<char>(f.width & 0xFF);
        d[17] = static_cast<char>(f.type == 'C' ? f.width >> 8 : f.decimals);
        b += d;
    }
    b += '\x0D';
    for (const QByteArray& r : rows) {
        EXPECT_EQ(r.size(), recLen);
        b += r;
    }
    b += '\x1A';
    return b;
}

inline QByteArray pad(const QByteArray& s, int w, bool right = false) {
    QByteArray out = s.left(w);
    QByteArray fill(w - out.size(), ' ');
    return right ? fill + out : out + fill;
}

// An in-memory file system that keeps a log of writes, flushes and renames, and what each file held
// when it was last flushed (what a machine that loses its power keeps of it).
struct MemoryHolder {
    vb::MemoryIo mem;
};
class LoggingIo : public MemoryHolder, public vb::ForwardingIo {
public:
    LoggingIo() : ForwardingIo(mem) {}
    QStringList log;  // "write P", "flush P <header count>", "rename P Q"
    std::map<QString, QByteArray> device;

    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        auto f = mem.open(path, mode);
        return f ? std::make_unique<File>(this, path, std::move(f)) : nullptr;
    }
    bool rename(const QString& from, const QString& to) override {
        log << "rename " + from + " " + to;
        return mem.rename(from, to);
    }

private:
    struct File : vb::ForwardingFile {
        File(LoggingIo* owner, QString name, std::unique_ptr<vb::IoFile> file)
            : ForwardingFile(std::move(file)), io(owner), path(std::move(name)) {}
        int64_t write(const void* b, int64_t n) override {
            if (io->log.isEmpty() || io->log.back() != "write " + path) io->log << "write " + path;
            return f_->write(b, n);
        }
        bool flush() override {
            const QByteArray b = io->mem.get(path);
            io->log << QStringLiteral("flush %1 %2").arg(path).arg(b.size() >= 8 ? headerCount(b) : -1);
            io->device[path] = b;
            return f_->flush();
        }
        LoggingIo* io;
        QString path;
    };
};

}  // namespace tables
