#pragma once
// An Io over the disk that counts the calls reaching it: every call of the program's readers and
// writers that looks at, opens, changes or lists a file or folder. A fixture that runs the program on
// it keeps one for the whole test program (countingIo()).
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/vb/io.h"

namespace vtest {

class CountingIo : public vb::ForwardingIo {
public:
    CountingIo() : ForwardingIo(vb::Io::disk()) {}
    long calls = 0;

    std::unique_ptr<vb::IoFile> open(const QString& p, const char* mode) override {
        return ++calls, inner_.open(p, mode);
    }
    bool remove(const QString& p) override { return ++calls, inner_.remove(p); }
    bool rename(const QString& from, const QString& to) override { return ++calls, inner_.rename(from, to); }
    bool link(const QString& existing, const QString& name) override { return ++calls, inner_.link(existing, name); }
    QString resolve(const QString& p) override { return ++calls, inner_.resolve(p); }
    Stat stat(const QString& p) override { return ++calls, inner_.stat(p); }
    QStringList list(const QString& folder) override { return ++calls, inner_.list(folder); }
    bool removeTree(const QString& folder) override { return ++calls, inner_.removeTree(folder); }
};

inline CountingIo& countingIo() {
    static CountingIo io;
    return io;
}

}  // namespace vtest
