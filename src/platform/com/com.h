#pragma once
// Object creation by identifier ("VelmGeo.Velm") and late-bound method calls by name, standing in
// for COM. A library registers its classes by writing lines into the registry file beside the
// program ("VelmsLt.reg"): identifier, library file name, factory symbol. CreateObject dlopens the
// library and calls the factory.
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace com {

// An argument of a late-bound call; by-reference arguments are written back.
using Args = std::vector<QVariant>;

class Object {
public:
    virtual ~Object() = default;
    // Calls a method by name (compared without regard to case). Arguments are by reference: the
    // method may write back into args. Unknown methods raise 438; wrong argument counts raise 450.
    // A method without a result (a Sub) returns an invalid QVariant.
    virtual QVariant invoke(const QString& method, Args& args) = 0;
};

// The factory a library exports for each class it registers: a new object owned by the caller
// (deleted through Object's virtual destructor), or null when it cannot make one.
using Factory = Object* (*)();

// Creates an object by identifier; raises vb::Error 429 when the identifier is not registered,
// the library cannot be loaded from the program folder, the factory symbol is missing or the
// factory fails.
std::shared_ptr<Object> CreateObject(const QString& progId, const QString& programFolder);

// The registry file beside the program.
QString registryPath(const QString& programFolder);

// One line of the registry file.
struct Registration {
    QString progId;
    QString libraryFile;  // a plain file name in the program folder
    QString factorySymbol;
};

// Adds or replaces one registration (used by a library's self-registration). The file is
// rewritten through a temporary file and a rename. Raises vb::Error 5 for a malformed
// registration (blank or tab in the identifier, a path instead of a file name, a bad symbol) and
// 75 when the file cannot be written.
void registerClass(const QString& programFolder, const QString& progId, const QString& libraryFile,
                   const QString& factorySymbol);
// Removes the registration of an identifier, if any.
void unregisterClass(const QString& programFolder, const QString& progId);
// The registration of an identifier (compared without regard to case), if the file holds one.
std::optional<Registration> findClass(const QString& programFolder, const QString& progId);

}  // namespace com
