#pragma once
// Object creation by identifier ("VelmGeo.Velm") and late-bound method calls by name, standing in
// for COM. A library registers its classes by writing lines into the registry file beside the
// program ("VelmsLt.reg"): identifier, library file name, factory symbol. CreateObject dlopens the
// library and calls the factory.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace com {

// An argument of a late-bound call; by-reference arguments are written back.
using Args = std::vector<QVariant>;

class Object {
public:
    virtual ~Object() = default;
    // Calls a method by name (compared without regard to case). Arguments are by reference: the
    // method may write back into args. Unknown methods raise 438; wrong argument counts raise 450.
    virtual QVariant invoke(const QString& method, Args& args) = 0;
};

// Creates an object by identifier; raises vb::Error 429 when the identifier is not registered,
// the library cannot be loaded or the factory fails.
std::shared_ptr<Object> CreateObject(const QString& progId, const QString& programFolder);

// The registry file beside the program.
QString registryPath(const QString& programFolder);
// Adds or replaces one registration (used by a library's self-registration).
void registerClass(const QString& programFolder, const QString& progId, const QString& libraryFile,
                   const QString& factorySymbol);

}  // namespace com
