#pragma once
// What may stand under the name of a lock file besides a plain file (a FIFO, a symbolic link, a
// folder, a socket), made by a test, and a run of the code under test in a process of its own, as the
// test's account or as another, which a test survives where the code waits for ever.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vtest {

// One form of the name. `anotherAccount`: the name is the test's, only readable to others, and the
// code runs as an account that may not write it (another account where the test runs as root, else
// the test's own, which the mode refuses the same).
struct LockNameForm {
    const char* what;
    int cause;  // the system's cause that an open of the name as a lock file meets
    bool anotherAccount = false;
};

inline const std::vector<LockNameForm>& lockNameForms() {
    static const std::vector<LockNameForm> forms{
        {"a FIFO", ENXIO},
        {"a FIFO the account may not write", ENXIO, true},
        {"a symbolic link to a file", ELOOP},
        {"a symbolic link that leads nowhere", ELOOP},
        {"a folder", EISDIR},
        {"a socket", ENXIO},
    };
    return forms;
}

// Makes the form at `path`; a link to a file leads to `path`.target, which holds bytes of the user's.
// False where it cannot be made.
inline bool makeLockName(const LockNameForm& form, const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    const std::string what = form.what;
    if (what.starts_with("a FIFO"))
        return ::mkfifo(name.constData(), 0666) == 0 && ::chmod(name.constData(), form.anotherAccount ? 0444 : 0666) == 0;
    if (what == "a symbolic link to a file") {
        const QByteArray target = name + ".target";
        FILE* f = std::fopen(target.constData(), "wb");
        if (!f) return false;
        const bool written = std::fputs("the user's bytes", f) >= 0;
        return std::fclose(f) == 0 && written && ::symlink(target.constData(), name.constData()) == 0;
    }
    if (what == "a symbolic link that leads nowhere") return ::symlink("nowhere", name.constData()) == 0;
    if (what == "a folder") {
        if (::mkdir(name.constData(), 0755) != 0) return false;
        FILE* f = std::fopen((name + "/kept").constData(), "wb");
        return f && std::fclose(f) == 0;
    }
    if (what == "a socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return bound;
    }
    return false;
}

// What stands under the name, as the system tells it without following a link: its kind, identity
// and size, where a link leads and the size of what it leads to, and what a folder holds; "(none)"
// where nothing does.
inline QString lockNameNow(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) return QStringLiteral("(none)");
    QString out = QStringLiteral("%1 %2 %3").arg(st.st_mode, 0, 8).arg(qulonglong(st.st_ino)).arg(qlonglong(st.st_size));
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        struct stat led;
        out += QStringLiteral(" -> %1 %2")
                   .arg(QString::fromLocal8Bit(target, n > 0 ? qsizetype(n) : 0),
                        ::stat(name.constData(), &led) == 0 ? QString::number(qlonglong(led.st_size)) : QStringLiteral("(none)"));
    }
    if (S_ISDIR(st.st_mode)) out += u' ' + lockNameNow(path + QStringLiteral("/kept"));
    return out;
}

// Runs `run` in a process of its own (as an account that may not write the test's files where
// `anotherAccount`: nobody, where the test runs as root) and gives what it returned; kNoEnd where the
// process did not end of itself: an open that waits for ever is ended by an alarm, so that the test
// fails instead of waiting with it. The folders the process reaches must let others in.
inline const QString kNoEnd = QStringLiteral("(the process did not end of itself)");
inline QString inOwnProcess(const std::function<QString()>& run, bool anotherAccount = false) {
    int out[2];
    if (::pipe(out) != 0) return kNoEnd;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::alarm(20);
        constexpr uid_t nobody = 65534;
        if (anotherAccount && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            _exit(2);
        const QByteArray result = run().toUtf8();
        for (qsizetype at = 0; at < result.size();) {
            const ssize_t n = ::write(out[1], result.constData() + at, size_t(result.size() - at));
            if (n <= 0) _exit(2);
            at += n;
        }
        _exit(0);
    }
    ::close(out[1]);
    QByteArray result;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, int(n));
    ::close(out[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return kNoEnd;
    return QString::fromUtf8(result);
}

}  // namespace vtest
