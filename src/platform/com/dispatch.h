#pragma once
// The late-bound face of a class: a table of methods by name over typed C++ member functions
// whose parameters are all by reference. invoke converts each argument to the parameter's type
// (16-bit integer, double, string), calls the member and writes every argument back, also when
// the member fails part-way, so that what it wrote before the failure stays with the caller.
// Header-only: libraries that register classes compile it in without the rest of the platform.
#include <QHash>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace com {

// Argument conversion as automation coerces a variant to a parameter type.
namespace coerce {

inline double toDouble(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0.0;  // Empty reads as 0
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok) vb::raise(vb::err::TypeMismatch);
        return d;
    }
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) vb::raise(vb::err::TypeMismatch);
        return d;
    }
    }
}

inline int16_t toI2(const QVariant& v) {
    double d = toDouble(v);
    if (!std::isfinite(d)) vb::raise(vb::err::Overflow);
    d = std::nearbyint(d);  // halves to even, as the runtime rounds
    if (d < -32768.0 || d > 32767.0) vb::raise(vb::err::Overflow);
    return static_cast<int16_t>(d);
}

inline QString toText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType().id() == QMetaType::QString) return v.toString();
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!v.canConvert<QString>()) vb::raise(vb::err::TypeMismatch);
    return v.toString();
}

template <class T>
T from(const QVariant& v) {
    if constexpr (std::is_same_v<T, int16_t>) return toI2(v);
    else if constexpr (std::is_same_v<T, double>) return toDouble(v);
    else if constexpr (std::is_same_v<T, QString>) return toText(v);
    else static_assert(sizeof(T) == 0, "unsupported parameter type");
}

template <class T>
QVariant to(const T& value) {
    if constexpr (std::is_same_v<T, int16_t>) return QVariant::fromValue<short>(value);
    else return QVariant::fromValue(value);
}

}  // namespace coerce

class Dispatch : public Object {
public:
    QVariant invoke(const QString& method, Args& args) override {
        const auto it = methods_.constFind(method.toLower());
        if (it == methods_.constEnd()) vb::raise(vb::err::NoSuchMethod);
        return it.value()(args);
    }

protected:
    using Method = std::function<QVariant(Args&)>;

    // Adds a member function of the derived class under its name. Its parameters must all be
    // references to int16_t, double or QString; its result bool (the method's Boolean) or void.
    template <class Self, class R, class... P>
    void define(const QString& name, Self* self, R (Self::*member)(P&...)) {
        methods_.insert(name.toLower(), [self, member](Args& args) -> QVariant {
            if (args.size() != sizeof...(P)) {
                vb::raise(vb::err::WrongArgumentCount, vb::standardText(vb::err::WrongArgumentCount));
            }
            return call(self, member, args, std::index_sequence_for<P...>{});
        });
    }

private:
    template <class Self, class R, class... P, std::size_t... I>
    static QVariant call(Self* self, R (Self::*member)(P&...), Args& args, std::index_sequence<I...>) {
        std::tuple<P...> values{coerce::from<P>(args[I])...};
        auto writeBack = [&] { ((args[I] = coerce::to(std::get<I>(values))), ...); };
        try {
            if constexpr (std::is_void_v<R>) {
                (self->*member)(std::get<I>(values)...);
                writeBack();
                return QVariant();
            } else {
                const R result = (self->*member)(std::get<I>(values)...);
                writeBack();
                return QVariant(result);
            }
        } catch (...) {
            writeBack();
            throw;
        }
    }

    QHash<QString, Method> methods_;
};

}  // namespace com
