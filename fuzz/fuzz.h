#pragma once
// What every harness shares. A harness is one file defining LLVMFuzzerTestOneInput: built with
// clang and libFuzzer it is a fuzzer of its own (VELMS_FUZZ=ON); in the test build each harness is
// compiled under its own name into the replay program, which runs every input of the corpus once.
//
// Sound behaviour under any input: the reader returns, or raises vb::Error (the runtime error that
// the program turns into a message). Anything else (a crash, a sanitizer report, another exception
// escaping, a hang) is a fault of the reader.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vb/error.h"

namespace velmsfuzz {

// Inputs that hold several files (a shapefile's .shp, .shx and .dbf) keep them one after the
// other with this line between them, so a mutation of one file leaves the others where they were.
inline constexpr char kSeparator[] = "\n--velms-fuzz-part--\n";

// The first n - 1 separators cut the input into n parts; parts not present are empty.
inline std::vector<QByteArray> splitParts(const uint8_t* data, size_t size, int n) {
    const QByteArray all = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray sep(kSeparator);
    std::vector<QByteArray> out;
    qsizetype from = 0;
    for (int i = 0; i < n - 1; ++i) {
        const qsizetype at = all.indexOf(sep, from);
        if (at < 0) break;
        out.push_back(all.mid(from, at - from));
        from = at + sep.size();
    }
    out.push_back(all.mid(from));
    while (static_cast<int>(out.size()) < n) out.emplace_back();
    for (QByteArray& b : out) b.detach();  // own copies: the input's bytes go when the call returns
    return out;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Runs one reading; the runtime error is the sound way for a reader to refuse its input.
template <class F>
void expectReadOrRefuse(F&& f) {
    try {
        f();
    } catch (const vb::Error&) {
    }
}

}  // namespace velmsfuzz
