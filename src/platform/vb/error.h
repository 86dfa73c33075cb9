#pragma once
// The runtime error that platform calls throw and error traps catch: a number and a text, as the
// system's handlers test them (Err.Number, Err.Description). Every error number of the program is
// named here, whichever layer raises it.
#include <QFileDevice>
#include <QString>
#include <exception>
#include <string>

namespace vb {

namespace err {
// The runtime's own.
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ControlArrayElementMissing = 340;  // "Control array element 'n' doesn't exist"
inline constexpr int ObjectAlreadyLoaded = 360;
inline constexpr int CannotUnloadDesignControl = 362;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int ObjectRequired = 424;
inline constexpr int CannotCreateObject = 429;
inline constexpr int NoSuchMethod = 438;
inline constexpr int WrongArgumentCount = 450;    // a late-bound call with the wrong number of arguments
inline constexpr int PrintFailed = 482;           // a print that cannot start (no printer, an unwritable file)
inline constexpr int CommonDialogCancel = 32755;  // a common dialog closed with Cancel and CancelError set

// The map control's: a track call or Pan ended by Esc, or by the map hidden or closed while the call
// waits for the mouse.
inline constexpr int TrackCanceled = 287;

// The dBASE engine's (platform/dbf), each with what it means (the descriptions raised say it in
// Japanese).
inline constexpr int DbInvalidArgument = 3001;     // "Invalid argument."
inline constexpr int DbTableExists = 3010;         // "Table 'X' already exists."
inline constexpr int DbObjectNotFound = 3011;      // "Could not find the object 'X'. ..."
inline constexpr int DbUpdateWithoutEdit = 3020;   // "Update or CancelUpdate without AddNew or Edit."
inline constexpr int DbNoCurrentRecord = 3021;     // "No current record."
inline constexpr int DbFileNotFound = 3024;        // "Could not find file 'X'."
inline constexpr int DbDiskFull = 3026;            // "Not enough space on disk."
inline constexpr int DbReadOnly = 3027;            // "Cannot update. Database or object is read-only."
inline constexpr int DbInvalidPath = 3044;         // "'X' is not a valid path."
inline constexpr int DbFileInUse = 3045;           // "Could not use 'X'; file already in use."
inline constexpr int DbCannotOpenFile = 3051;      // "The engine cannot open the file 'X'. ..."
inline constexpr int DbTooFewParameters = 3061;    // unknown field name in a sort
inline constexpr int DbInvalidName = 3125;         // "'X' is not a valid name."
inline constexpr int DbInvalidBookmark = 3159;     // "Not a valid bookmark."
inline constexpr int DbFieldTooSmall = 3163;       // text longer than the field
inline constexpr int DbRecordDeleted = 3167;       // "Record is deleted."
inline constexpr int DbNoInstallableIsam = 3170;   // "Could not find installable ISAM." (connect text)
inline constexpr int DbDuplicateField = 3191;      // "Cannot define field more than once."
inline constexpr int DbInvalidOperation = 3219;    // "Invalid operation."
inline constexpr int DbNotSupported = 3251;        // "Operation is not supported for this type of object."
inline constexpr int DbInvalidFieldType = 3259;    // "Invalid field data type."
inline constexpr int DbNoIndexOrFields = 3264;     // table definition without fields
inline constexpr int DbItemNotFound = 3265;        // "Item not found in this collection."
inline constexpr int DbUnrecognizedFormat = 3343;  // "Unrecognized database format 'X'."
inline constexpr int DbNumericOverflow = 3349;     // "Numeric field overflow."
inline constexpr int DbObjectClosed = 3420;        // "Object invalid or no longer set."
inline constexpr int DbConversionError = 3421;     // "Data type conversion error."
}  // namespace err

class Error : public std::exception {
public:
    Error(int number, QString description);
    int Number() const noexcept { return number_; }
    const QString& Description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

// Throws the error with the runtime's standard text for its number.
[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, const QString& description);

// The runtime's own text for an error number, in Japanese as every text a window shows
// ("オーバーフローしました。", "ファイルが見つかりません。", ...).
QString standardText(int number);

// ---- The operating system's causes
//
// One table turns the cause of a failed file operation into the Japanese text that the user reads.
// Every message that carries such a cause takes it from here, so a cause reads the same wherever a
// file fails: "ファイルの書き込みに失敗しました" + u'\n' + osCauseText(errno).
//
//   ENOENT                 ファイルまたはフォルダが見つかりません
//   EACCES, EPERM          アクセスが許可されていません
//   EROFS                  読み取り専用の場所には書き込めません
//   ENOSPC, EDQUOT         ディスクの空き容量が足りません
//   EIO                    ディスクの読み書きでエラーが起きました
//   ENAMETOOLONG           ファイル名（パス）が長すぎます
//   ENOTDIR                パスの途中にフォルダでないものがあります
//   EISDIR                 ファイルではなくフォルダです
//   EEXIST                 同じ名前のファイルが既にあります
//   ELOOP                  シンボリックリンクをたどれません
//   ENXIO                  ファイルではなく、パイプ、ソケットまたはデバイスです
//   EMFILE, ENFILE         開いているファイルが多すぎます
//   ESTALE                 ネットワーク上のファイルまたはフォルダが無効になっています
//   ENOLCK                 この場所ではロックを使えません
//   EOPNOTSUPP, ENOSYS     この場所（ファイルシステム）はこの操作に対応していません
//   EAGAIN                 一時的に使えません。もう一度お試しください
//   EBUSY                  ほかのプログラムが使用中です
//   any other, 0 included  ファイルを操作できませんでした（エラー番号 n）, without the number for 0
//
// errnoValue is what the failing call left in errno (the Io interface sets it on the disk and in
// memory alike); read it right after the call, before anything else can change it.
QString osCauseText(int errnoValue);
// The same for a Qt file (QFile, QSaveFile) that failed: the kind of its error(), or errnoValue
// when the kind names no cause of its own (an open, read or write that failed).
QString osCauseText(QFileDevice::FileError kind, int errnoValue = 0);
// The runtime error number that the system's handlers test for a failed file operation:
// PathNotFound (76) for ENOENT and ENOTDIR, PermissionDenied (70) for EACCES, EPERM and EROFS,
// DiskFull (61) for ENOSPC and EDQUOT, fallback for any other.
int fileErrorNumber(int errnoValue, int fallback);

// The trap of a handler that the system ends silently on an error: the handler stops there, nothing
// is shown and what it did so far stays. Every such trap calls this in its catch, so that it reads
// apart from a swallowed error; a catch that does not call it handles the error by the handler's own
// failure rules or lets it go on. `where` names the handler. Nothing is noted: the shared status
// text is written only by the few procedures whose failure rules say so (endNoted).
inline void endSilently(const Error& /*e*/, const char* /*where*/) {}

// The same trap around a body: runs it and ends silently (through endSilently) on a runtime error.
// True when the body ran to its end. Other exceptions pass.
template <class Body>
bool trapSilently(const char* where, Body&& body) {
    try {
        body();
        return true;
    } catch (const Error& e) {
        endSilently(e, where);
        return false;
    }
}

// The silent end of the procedures that leave a note of their failure in the shared status text
// (LastErrorText, which no window shows): the procedure's name in brackets followed by the error's
// message ("(Poly_DrawALL2)" and the text).
void endNoted(const Error& e, const char* where, QString& statusText);

// The same trap around a body, through endNoted. True when the body ran to its end.
template <class Body>
bool trapNoted(const char* where, QString& statusText, Body&& body) {
    try {
        body();
        return true;
    } catch (const Error& e) {
        endNoted(e, where, statusText);
        return false;
    }
}

}  // namespace vb
