// The operating system's causes in Japanese: the table itself, and the texts that real failures of
// the Io layer carry to the user.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include "platform/vb/error.h"
#include "platform/vb/io.h"
#include "platform/vb/paths.h"

namespace {

// A text a user may read: no word of Latin letters in it.
bool japanese(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return !text.isEmpty() && !word.match(text).hasMatch();
}

vb::Error errorFrom(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::Error& e) {
        return e;
    }
    return vb::Error(0, QString());
}

TEST(OsCause, EachCauseHasItsJapaneseText) {
    const struct {
        int error;
        const char* text;
        int number;  // the runtime error it stands for (fallback 75)
    } table[] = {
        {ENOENT, "ファイルまたはフォルダが見つかりません", vb::err::PathNotFound},
        {EACCES, "アクセスが許可されていません", vb::err::PermissionDenied},
        {EPERM, "アクセスが許可されていません", vb::err::PermissionDenied},
        {EROFS, "読み取り専用の場所には書き込めません", vb::err::PermissionDenied},
        {ENOSPC, "ディスクの空き容量が足りません", vb::err::DiskFull},
        {EDQUOT, "ディスクの空き容量が足りません", vb::err::DiskFull},
        {EIO, "ディスクの読み書きでエラーが起きました", vb::err::PathFileAccess},
        {ENAMETOOLONG, "ファイル名（パス）が長すぎます", vb::err::PathFileAccess},
        {ENOTDIR, "パスの途中にフォルダでないものがあります", vb::err::PathNotFound},
        {EISDIR, "ファイルではなくフォルダです", vb::err::PathFileAccess},
        {EEXIST, "同じ名前のファイルが既にあります", vb::err::PathFileAccess},
        // What a hold on a folder meets (vb::FolderLock).
        {ENOLCK, "この場所ではロックを使えません", vb::err::PathFileAccess},
        {EOPNOTSUPP, "この場所（ファイルシステム）はこの操作に対応していません", vb::err::PathFileAccess},
        {ENOSYS, "この場所（ファイルシステム）はこの操作に対応していません", vb::err::PathFileAccess},
        {ELOOP, "シンボリックリンクをたどれません", vb::err::PathFileAccess},
        // A FIFO, a socket or a device where a file is wanted (a lock file's name).
        {ENXIO, "ファイルではなく、パイプ、ソケットまたはデバイスです", vb::err::PathFileAccess},
        {EMFILE, "開いているファイルが多すぎます", vb::err::PathFileAccess},
        {ESTALE, "ネットワーク上のファイルまたはフォルダが無効になっています", vb::err::PathFileAccess},
        {EAGAIN, "一時的に使えません。もう一度お試しください", vb::err::PathFileAccess},
        {0, "ファイルを操作できませんでした", vb::err::PathFileAccess},
        {EXDEV, "ファイルを操作できませんでした（エラー番号 18）", vb::err::PathFileAccess},
    };
    static_assert(EXDEV == 18);
    for (const auto& row : table) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(vb::osCauseText(row.error), QString::fromUtf8(row.text));
        EXPECT_EQ(vb::fileErrorNumber(row.error, vb::err::PathFileAccess), row.number);
    }
    // Qt's files: a kind of its own, else the system's cause.
    EXPECT_EQ(vb::osCauseText(QFileDevice::PermissionsError), vb::osCauseText(EACCES));
    EXPECT_EQ(vb::osCauseText(QFileDevice::PermissionsError, EROFS), vb::osCauseText(EROFS));
    EXPECT_EQ(vb::osCauseText(QFileDevice::ResourceError), vb::osCauseText(ENOSPC));
    EXPECT_EQ(vb::osCauseText(QFileDevice::ResourceError, EDQUOT), vb::osCauseText(EDQUOT));
    EXPECT_EQ(vb::osCauseText(QFileDevice::OpenError, ENOENT), vb::osCauseText(ENOENT));
    EXPECT_EQ(vb::osCauseText(QFileDevice::WriteError, EIO), vb::osCauseText(EIO));
}

TEST(OsCause, EveryCauseAndRuntimeTextIsJapanese) {
    for (int e = 0; e < 140; ++e) EXPECT_TRUE(japanese(vb::osCauseText(e))) << e << ": " << vb::osCauseText(e).toStdString();
    for (int n = 0; n < 33000; ++n)
        ASSERT_TRUE(japanese(vb::standardText(n))) << n << ": " << vb::standardText(n).toStdString();
}

// Real failures on the disk and in memory: the description names the file and says the cause in
// Japanese; the number is the one the handlers test.
TEST(OsCause, FailedFileOperationsSayTheirCause) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("sub")));
    {
        QFile f(root + QStringLiteral("/plain.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    vb::Io& disk = vb::Io::disk();
    const struct {
        const char* what;
        std::function<void()> call;
        int number;
        int cause;
    } cases[] = {
        {"copy into a missing folder",
         [&] { vb::copyFile(root + QStringLiteral("/plain.txt"), root + QStringLiteral("/none/copy.txt"), disk); },
         vb::err::PathNotFound, ENOENT},
        {"copy below a file",
         [&] { vb::copyFile(root + QStringLiteral("/plain.txt"), root + QStringLiteral("/plain.txt/copy.txt"), disk); },
         vb::err::PathNotFound, ENOTDIR},
        {"a name too long",
         [&] { vb::copyFile(root + QStringLiteral("/plain.txt"), root + u'/' + QString(300, u'a'), disk); },
         vb::err::PathFileAccess, ENAMETOOLONG},
        {"copy onto a folder",
         [&] { vb::copyFile(root + QStringLiteral("/plain.txt"), root + QStringLiteral("/sub"), disk); },
         vb::err::PathFileAccess, EISDIR},
        {"write into a missing folder",
         [&] { vb::writeFileAtomic(root + QStringLiteral("/none/x.txt"), "x", disk); },
         vb::err::PathNotFound, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const vb::Error e = errorFrom(c.call);
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Description(), vb::osCauseText(c.cause));
    }

    // A disk that fills up half-way.
    vb::MemoryIo memory;
    memory.put(QStringLiteral("/m/a.dbf"), QByteArray(4096, 'a'));
    memory.failWritesAfter(100);
    const vb::Error full = errorFrom([&] { vb::copyFile(QStringLiteral("/m/a.dbf"), QStringLiteral("/m/b.dbf"), memory); });
    EXPECT_EQ(full.Number(), vb::err::DiskFull);
    EXPECT_EQ(full.Description(), QStringLiteral("ディスクの空き容量が足りません"));
    EXPECT_FALSE(memory.has(QStringLiteral("/m/b.dbf")));

    // With a path: the file, then the cause.
    const vb::Error named = errorFrom([&] { vb::raiseFileError(EACCES, vb::err::PathFileAccess, QStringLiteral("/m/a.shp")); });
    EXPECT_EQ(named.Number(), vb::err::PermissionDenied);
    EXPECT_EQ(named.Description(), QStringLiteral("/m/a.shp：アクセスが許可されていません"));
    // No cause from the system: the runtime's own text for the number.
    EXPECT_EQ(errorFrom([] { vb::raiseFileError(0, vb::err::DiskFull); }).Description(),
              vb::standardText(vb::err::DiskFull));
}

}  // namespace
