// Stand-ins for the geodesy class in the UTM tests: one whose conversion reports failure after
// writing into its results, one whose conversion raises.
#include "platform/com/dispatch.h"
#include "platform/vb/error.h"

namespace {

struct Refusing {
    bool IdoToUtm(double& lat, double& lon, double& north, double& east, int16_t& zone) {
        north = lat * 1000;
        east = lon * 1000;
        zone = 99;
        return false;
    }
};

struct Raising {
    bool IdoToUtm(double&, double&, double& north, double&, int16_t&) {
        north = 1;
        throw vb::Error(vb::err::Overflow, QStringLiteral("Overflow"));
    }
};

template <class T>
class Object : public com::Dispatch {
public:
    Object() { define(QStringLiteral("IdoToUtm"), &impl_, &T::IdoToUtm); }

private:
    T impl_;
};

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))
EXPORT com::Object* CreateRefusingVelm() { return new Object<Refusing>(); }
EXPORT com::Object* CreateRaisingVelm() { return new Object<Raising>(); }
