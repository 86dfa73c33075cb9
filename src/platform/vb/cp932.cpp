#include "platform/vb/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

// glibc's CP932 table is the Windows one (U+FF5E, U+2212 and friends map as Windows maps them);
// ICU's Shift_JIS, which Qt uses, does not, so the conversion goes through iconv.
namespace vb {
namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 not available");
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return cd_; }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// Converts, replacing what cannot be converted: on EILSEQ/EINVAL one input unit is skipped and
// the replacement written.
QByteArray convert(Iconv& cv, const char* in, size_t inLeft, size_t unit, const QByteArray& replacement) {
    cv.reset();
    QByteArray out;
    out.reserve(static_cast<qsizetype>(inLeft * 2 + 16));
    char buf[4096];
    char* src = const_cast<char*>(in);
    while (inLeft > 0) {
        char* dst = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cv.get(), &src, &inLeft, &dst, &outLeft);
        out.append(buf, static_cast<qsizetype>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end)
            size_t skip = std::min(unit, inLeft);
            src += skip;
            inLeft -= skip;
            out.append(replacement);
            cv.reset();
        }
    }
    char* dst = buf;
    size_t outLeft = sizeof buf;
    iconv(cv.get(), nullptr, nullptr, &dst, &outLeft);
    out.append(buf, static_cast<qsizetype>(dst - buf));
    return out;
}

}  // namespace

QByteArray toCp932(const QString& text) {
    thread_local Iconv cv("CP932", "UTF-16LE");
    // One UTF-16 unit at a time is skipped on failure; a surrogate pair then yields two "?".
    return convert(cv, reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2, 2,
                   QByteArrayLiteral("?"));
}

QString fromCp932(const char* data, qsizetype size) {
    thread_local Iconv cv("UTF-16LE", "CP932");
    QByteArray utf16 = convert(cv, data, static_cast<size_t>(size), 1, QByteArrayLiteral("\xfd\xff"));
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QString fromCp932(const QByteArray& bytes) { return fromCp932(bytes.constData(), bytes.size()); }

qsizetype cp932Length(const QString& text) { return toCp932(text).size(); }

}  // namespace vb
