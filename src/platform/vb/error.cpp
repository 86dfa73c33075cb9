#include "platform/vb/error.h"

namespace vb {

Error::Error(int number, QString description)
    : number_(number), description_(std::move(description)),
      what_(std::to_string(number) + ": " + description_.toStdString()) {}

QString standardText(int number) {
    switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::OutOfMemory: return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::DivisionByZero: return QStringLiteral("Division by zero");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::BadFileNameOrNumber: return QStringLiteral("Bad file name or number");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::BadFileMode: return QStringLiteral("Bad file mode");
    case err::FileAlreadyExists: return QStringLiteral("File already exists");
    case err::DiskFull: return QStringLiteral("Disk full");
    case err::InputPastEnd: return QStringLiteral("Input past end of file");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::PathFileAccess: return QStringLiteral("Path/File access error");
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::ControlArrayElementMissing: return QStringLiteral("Control array element doesn't exist");
    case err::ObjectAlreadyLoaded: return QStringLiteral("Object already loaded");
    case err::CannotUnloadDesignControl: return QStringLiteral("Can't unload controls created at design time");
    case err::ObjectRequired: return QStringLiteral("Object required");
    case err::CannotCreateObject: return QStringLiteral("ActiveX component can't create object");
    case err::NoSuchMethod: return QStringLiteral("Object doesn't support this property or method");
    case err::WrongArgumentCount: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case err::PrintFailed: return QStringLiteral("Printer error");
    case err::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    case err::CommonDialogCancel: return QStringLiteral("Cancel was selected.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void raise(int number) { throw Error(number, standardText(number)); }
void raise(int number, const QString& description) { throw Error(number, description); }

void endSilently(const Error& e, const char* where, QString& statusText) {
    statusText = QString::number(e.Number()) + u'(' + QLatin1String(where) + u')';
}

}  // namespace vb
