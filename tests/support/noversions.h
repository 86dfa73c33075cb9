#pragma once
// An Io that passes every call to another but tells no file's version, as an Io that cannot tell one
// does (Io::Stat::Version all 0).
#include "platform/vb/io.h"

namespace vtest {

struct NoVersionsIo : vb::ForwardingIo {
    using ForwardingIo::ForwardingIo;
    Stat stat(const QString& path) override {
        Stat st = inner_.stat(path);
        st.version = {};
        return st;
    }
};

}  // namespace vtest
