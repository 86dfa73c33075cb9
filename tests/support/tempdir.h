#pragma once
// A temporary folder removed whole when it goes, also the names in it that are no UTF-8 (CP932
// names made by their bytes, as archives from Japanese Windows unpack), which QTemporaryDir cannot
// name and so leaves behind.
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace vtest {

class TempDir : public QTemporaryDir {
public:
    ~TempDir() {
        if (!isValid()) return;
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(path()).constData(), ignored);
    }
};

}  // namespace vtest
