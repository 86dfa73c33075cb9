// CreateObject: finds the identifier in the registry file, loads the library from the program
// folder and calls its factory. Every failure is the runtime's error 429, which callers trap.
#include <dlfcn.h>

#include <exception>

#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace com {
namespace {

[[noreturn]] void cannotCreate(const QString& progId, const QString& why) {
    vb::raise(vb::err::CannotCreateObject,
              vb::standardText(vb::err::CannotCreateObject) + QStringLiteral(" (") + progId + QStringLiteral(": ") +
                  why + u')');
}

}  // namespace

std::shared_ptr<Object> CreateObject(const QString& progId, const QString& programFolder) {
    const std::optional<Registration> reg = findClass(programFolder, progId);
    if (!reg) cannotCreate(progId, QStringLiteral("not registered"));
    const QString& lib = reg->libraryFile;
    if (lib.isEmpty() || lib.contains(u'/') || lib == u"." || lib == u"..") {
        cannotCreate(progId, QStringLiteral("library must be a file of the program folder"));
    }

    // An absolute path: the library is taken from the program folder, never from a search path.
    // RTLD_NODELETE keeps it mapped after the last object goes, so the next creation is cheap.
    const QByteArray path = (programFolder + u'/' + lib).toLocal8Bit();
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) cannotCreate(progId, QString::fromLocal8Bit(dlerror()));

    auto factory = reinterpret_cast<Factory>(dlsym(handle, reg->factorySymbol.toLatin1().constData()));
    if (!factory) {
        dlclose(handle);
        cannotCreate(progId, QStringLiteral("no factory ") + reg->factorySymbol);
    }
    Object* object = nullptr;
    try {
        object = factory();
    } catch (const std::exception& e) {
        dlclose(handle);
        cannotCreate(progId, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dlclose(handle);
        cannotCreate(progId, QStringLiteral("factory failed"));
    }
    if (!object) {
        dlclose(handle);
        cannotCreate(progId, QStringLiteral("factory failed"));
    }
    // The object's code lives in the library: delete it before the handle is released.
    return std::shared_ptr<Object>(object, [handle](Object* o) {
        delete o;
        dlclose(handle);
    });
}

}  // namespace com
