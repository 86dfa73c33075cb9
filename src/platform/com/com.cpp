// CreateObject: finds the identifier in the registry file, loads the library from the program
// folder and calls its factory. Every failure is the runtime's error 429, which callers trap.
#include <dlfcn.h>

#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace com {
namespace {

[[noreturn]] void cannotCreate(const QString& progId, const QString& why) {
    vb::raise(vb::err::CannotCreateObject,
              vb::standardText(vb::err::CannotCreateObject) + QStringLiteral("（") + progId + QStringLiteral("：") +
                  why + QStringLiteral("）"));
}

}  // namespace

std::shared_ptr<Object> CreateObject(const QString& progId, const QString& programFolder) {
    const std::optional<Registration> reg = findClass(programFolder, progId);
    if (!reg) cannotCreate(progId, QStringLiteral("登録されていません"));
    const QString& lib = reg->libraryFile;
    if (lib.isEmpty() || lib.contains(u'/') || lib == u"." || lib == u"..") {
        cannotCreate(progId, QStringLiteral("ライブラリはプログラムフォルダのファイルでなければなりません"));
    }

    // An absolute path: the library is taken from the program folder, never from a search path.
    // RTLD_NODELETE keeps it mapped after the last object goes, so the next creation is cheap.
    const QByteArray path = (programFolder + u'/' + lib).toLocal8Bit();
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) cannotCreate(progId, QStringLiteral("ライブラリ %1 を読み込めません").arg(lib));

    auto factory = reinterpret_cast<Factory>(dlsym(handle, reg->factorySymbol.toLatin1().constData()));
    if (!factory) {
        dlclose(handle);
        cannotCreate(progId, QStringLiteral("ライブラリに %1 がありません").arg(reg->factorySymbol));
    }
    Object* object = nullptr;
    try {
        object = factory();
    } catch (...) {
        dlclose(handle);
        cannotCreate(progId, QStringLiteral("オブジェクトを作れませんでした"));
    }
    if (!object) {
        dlclose(handle);
        cannotCreate(progId, QStringLiteral("オブジェクトを作れませんでした"));
    }
    // The object's code lives in the library: delete it before the handle is released.
    return std::shared_ptr<Object>(object, [handle](Object* o) {
        delete o;
        dlclose(handle);
    });
}

}  // namespace com
