// Classes for the COM stand-in's tests: one that works, factories that fail.
#include <stdexcept>

#include "platform/com/dispatch.h"
#include "platform/vb/error.h"

namespace {

class Counter {
public:
    // Adds step to total and returns whether the total is still below 100.
    bool Add(int16_t& step, double& total) {
        total += step;
        return total < 100;
    }
    // Doubles the text, then fails: what it wrote before the failure reaches the caller.
    void Fail(QString& text, double& value) {
        text += text;
        if (value < 0) throw vb::Error(vb::err::Overflow, QStringLiteral("Overflow"));
        value = -value;
        throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    }
};

class CounterObject : public com::Dispatch {
public:
    CounterObject() {
        define(QStringLiteral("Add"), &counter_, &Counter::Add);
        define(QStringLiteral("Fail"), &counter_, &Counter::Fail);
    }

private:
    Counter counter_;
};

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))
EXPORT com::Object* CreateCounter() { return new CounterObject(); }
EXPORT com::Object* CreateNothing() { return nullptr; }
EXPORT com::Object* CreateThrowing() { throw std::runtime_error("no resources"); }
