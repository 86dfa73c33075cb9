#pragma once
// An Io over the disk whose files in one folder cannot be written while `full` names it: every open
// for writing there fails as on a full disk (errno ENOSPC). A fixture that runs the program on it
// keeps one for the whole test program (fullFolderIo()) and empties `full` around each test.
#include <QByteArray>
#include <QString>
#include <cerrno>
#include <memory>

#include "platform/vb/io.h"

namespace vtest {

class FullFolderIo : public vb::ForwardingIo {
public:
    FullFolderIo() : ForwardingIo(vb::Io::disk()) {}
    QString full;
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        if (!full.isEmpty() && QByteArray(mode).contains('w') && path.startsWith(full + u'/')) {
            errno = ENOSPC;
            return nullptr;
        }
        return inner_.open(path, mode);
    }
};

inline FullFolderIo& fullFolderIo() {
    static FullFolderIo io;
    return io;
}

}  // namespace vtest
