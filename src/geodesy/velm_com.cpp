// The late-bound face of Velm ("VelmGeo.Velm"), its factory and the library's self-registration.
#include <dlfcn.h>

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <exception>

#include "geodesy/export.h"
#include "geodesy/velm.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"

namespace velmgeo {
namespace {

const QString kProgId = QStringLiteral("VelmGeo.Velm");
constexpr const char* kFactory = "VelmGeo_CreateVelm";

// The sixteen methods in the order of the class's interface.
class VelmObject final : public com::Dispatch {
public:
    VelmObject() {
        define(QStringLiteral("GetHoui1"), &velm_, &Velm::GetHoui1);
        define(QStringLiteral("GetHoui"), &velm_, &Velm::GetHoui);
        define(QStringLiteral("GetLeng"), &velm_, &Velm::GetLeng);
        define(QStringLiteral("GetKansoku"), &velm_, &Velm::GetKansoku);
        define(QStringLiteral("UtmToHei"), &velm_, &Velm::UtmToHei);
        define(QStringLiteral("HeiToUtm"), &velm_, &Velm::HeiToUtm);
        define(QStringLiteral("IdoToUtm"), &velm_, &Velm::IdoToUtm);
        define(QStringLiteral("UtmToIdo"), &velm_, &Velm::UtmToIdo);
        define(QStringLiteral("IdotoHei"), &velm_, &Velm::IdotoHei);
        define(QStringLiteral("HeitoIdo"), &velm_, &Velm::HeitoIdo);
        define(QStringLiteral("ConvIdoD"), &velm_, &Velm::ConvIdoD);
        define(QStringLiteral("ConvIdo"), &velm_, &Velm::ConvIdo);
        define(QStringLiteral("Get3MeshCode"), &velm_, &Velm::Get3MeshCode);
        define(QStringLiteral("GetMeshPos"), &velm_, &Velm::GetMeshPos);
        define(QStringLiteral("GetNPos"), &velm_, &Velm::GetNPos);
        define(QStringLiteral("GetNConv"), &velm_, &Velm::GetNConv);
    }

private:
    Velm velm_;
};

// The file name this library was loaded from, for its registration line.
QString ownFileName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFileName), &info) == 0 || !info.dli_fname) {
        return QStringLiteral("libVelmGeo.so");
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

}  // namespace
}  // namespace velmgeo

extern "C" {

// Factory named in the registry: a new object, or null when none can be made.
VELMGEO_API com::Object* VelmGeo_CreateVelm() {
    try {
        return new velmgeo::VelmObject();
    } catch (...) {
        return nullptr;
    }
}

// Self-registration: writes "VelmGeo.Velm" into the registry file of the program folder.
// Returns 0 on success, 1 on failure (the reason on standard error).
VELMGEO_API int DllRegisterServer(const char* programFolder) {
    try {
        com::registerClass(QString::fromLocal8Bit(programFolder), velmgeo::kProgId, velmgeo::ownFileName(),
                           QString::fromLatin1(velmgeo::kFactory));
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "VelmGeo: registration failed: %s\n", e.what());
        return 1;
    }
}

VELMGEO_API int DllUnregisterServer(const char* programFolder) {
    try {
        com::unregisterClass(QString::fromLocal8Bit(programFolder), velmgeo::kProgId);
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "VelmGeo: unregistration failed: %s\n", e.what());
        return 1;
    }
}

}  // extern "C"
