/*
 * Provides the runtime's error exception and the tables that turn error numbers and
 * operating-system causes into Japanese texts. An Error carries a number and a description, and
 * raise throws one, either with a given text or with standardText's text for the number.
 * osCauseText maps an errno value to the cause a message shows; its QFileDevice overload first
 * picks the errno value that stands for a Qt file error. fileErrorNumber maps the same errno
 * values onto the runtime numbers that handlers test, and endNoted writes a caught error into a
 * caller's status string.
 */
#include "platform/vb/error.h"

#include <cerrno>

namespace vb {

// what_ reads description_ after the move, which works only because description_ is declared
// before what_; Error(6, "オーバーフローしました。") makes what() return "6: " followed by the text as UTF-8.
Error::Error(int number, QString description)
    : number_(number), description_(std::move(description)),
      what_(std::to_string(number) + ": " + description_.toStdString()) {}

// Numbers without a case of their own fall to the default text, among them TrackCanceled and all
// the Db numbers, so these are raised with a description of their own.
QString standardText(int number) {
    switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("プロシージャの呼び出しまたは引数が正しくありません。");
    case err::Overflow: return QStringLiteral("オーバーフローしました。");
    case err::OutOfMemory: return QStringLiteral("メモリが足りません。");
    case err::SubscriptOutOfRange: return QStringLiteral("インデックスが範囲の外にあります。");
    case err::DivisionByZero: return QStringLiteral("0 で割りました。");
    case err::TypeMismatch: return QStringLiteral("型が合いません。");
    case err::BadFileNameOrNumber: return QStringLiteral("ファイル名またはファイル番号が正しくありません。");
    case err::FileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case err::BadFileMode: return QStringLiteral("ファイルモードが正しくありません。");
    case err::FileAlreadyExists: return QStringLiteral("同じ名前のファイルが既にあります。");
    case err::DiskFull: return QStringLiteral("ディスクの空き容量が足りません。");
    case err::InputPastEnd: return QStringLiteral("ファイルの終わりを越えて読もうとしました。");
    case err::PermissionDenied: return QStringLiteral("書き込みが許可されていません。");
    case err::PathFileAccess: return QStringLiteral("パスまたはファイルにアクセスできません。");
    case err::PathNotFound: return QStringLiteral("パスが見つかりません。");
    case err::ControlArrayElementMissing: return QStringLiteral("コントロール配列の要素がありません。");
    case err::ObjectAlreadyLoaded: return QStringLiteral("オブジェクトは既に読み込まれています。");
    case err::CannotUnloadDesignControl: return QStringLiteral("設計時に作られたコントロールはアンロードできません。");
    case err::ObjectRequired: return QStringLiteral("オブジェクトが必要です。");
    case err::CannotCreateObject: return QStringLiteral("オブジェクトを作成できません。");
    case err::NoSuchMethod: return QStringLiteral("オブジェクトにこのプロパティまたはメソッドはありません。");
    case err::WrongArgumentCount: return QStringLiteral("引数の数が合わないか、プロパティの設定が正しくありません。");
    case err::PrintFailed: return QStringLiteral("印刷できませんでした。");
    case err::InvalidPropertyValue: return QStringLiteral("プロパティの値が正しくありません。");
    case err::CommonDialogCancel: return QStringLiteral("キャンセルが選択されました。");
    default: return QStringLiteral("アプリケーションまたはオブジェクトで定義されたエラーです。");
    }
}

// Unknown values keep their number in the text: 999 gives "ファイルを操作できませんでした（エラー番号 999）", while 0
// gives the same text without the bracket.
QString osCauseText(int errnoValue) {
    switch (errnoValue) {
    case ENOENT: return QStringLiteral("ファイルまたはフォルダが見つかりません");
    case EACCES:
    case EPERM: return QStringLiteral("アクセスが許可されていません");
    case EROFS: return QStringLiteral("読み取り専用の場所には書き込めません");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクの空き容量が足りません");
    case EIO: return QStringLiteral("ディスクの読み書きでエラーが起きました");
    case ENAMETOOLONG: return QStringLiteral("ファイル名（パス）が長すぎます");
    case ENOTDIR: return QStringLiteral("パスの途中にフォルダでないものがあります");
    case EISDIR: return QStringLiteral("ファイルではなくフォルダです");
    case EEXIST: return QStringLiteral("同じ名前のファイルが既にあります");
    case ELOOP: return QStringLiteral("シンボリックリンクをたどれません");
    case ENXIO: return QStringLiteral("ファイルではなく、パイプ、ソケットまたはデバイスです");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます");
    case ESTALE: return QStringLiteral("ネットワーク上のファイルまたはフォルダが無効になっています");
    case ENOLCK: return QStringLiteral("この場所ではロックを使えません");
    case EOPNOTSUPP:
    case ENOSYS: return QStringLiteral("この場所（ファイルシステム）はこの操作に対応していません");
    case EAGAIN: return QStringLiteral("一時的に使えません。もう一度お試しください");
    case EBUSY: return QStringLiteral("ほかのプログラムが使用中です");
    case 0: return QStringLiteral("ファイルを操作できませんでした");
    default: return QStringLiteral("ファイルを操作できませんでした（エラー番号 %1）").arg(errnoValue);
    }
}

QString osCauseText(QFileDevice::FileError kind, int errnoValue) {
    switch (kind) {
    case QFileDevice::PermissionsError:
        // Any other errno, 0 included, reads as EACCES, so a permissions error always shows a
        // permissions cause.
        return osCauseText(errnoValue == EROFS || errnoValue == EPERM ? errnoValue : EACCES);
    // Out of some resource: the disk's space when the system names nothing else.
    case QFileDevice::ResourceError: return osCauseText(errnoValue ? errnoValue : ENOSPC);
    // Other kinds pass errnoValue through unchanged, so a caller that leaves it at 0 gets the
    // generic text.
    default: return osCauseText(errnoValue);
    }
}

// An errno outside the three groups keeps the caller's number: fileErrorNumber(EISDIR,
// err::FileNotFound) returns 53.
int fileErrorNumber(int errnoValue, int fallback) {
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    default: return fallback;
    }
}

// Neither overload returns; control goes on in the nearest catch of Error.
void raise(int number) { throw Error(number, standardText(number)); }
void raise(int number, const QString& description) { throw Error(number, description); }

// The status text is replaced, not appended to, so only the latest noted failure stays.
void endNoted(const Error& e, const char* where, QString& statusText) {
    statusText = u'(' + QLatin1String(where) + u')' + e.Description();
}

}  // namespace vb
