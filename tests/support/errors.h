#pragma once
// The number of the runtime error a call raises, 0 when it raises none.
#include <functional>

#include "platform/vb/error.h"

namespace testsupport {

inline int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace testsupport
