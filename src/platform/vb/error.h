#pragma once
// The runtime error that platform calls throw and error traps catch: a number and a text, as the
// system's handlers test them (Err.Number, Err.Description).
#include <QString>
#include <exception>
#include <string>

namespace vb {

// Error numbers that the system's handlers and our platform layers use.
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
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
inline constexpr int ObjectRequired = 424;
inline constexpr int CannotCreateObject = 429;
inline constexpr int NoSuchMethod = 438;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int CommonDialogCancel = 32755;  // a common dialog closed with Cancel and CancelError set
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

// The runtime's own text for an error number ("Overflow", "File not found", ...).
QString standardText(int number);

}  // namespace vb

namespace vb {

// The error trap of a procedure that the system ends silently on any runtime error: runs the body
// and drops such an error, shows nothing and undoes nothing that the body did before it. True when
// the body ran to its end. Other exceptions pass.
template <class Body>
bool trapSilently(Body&& body) {
    try {
        body();
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace vb
