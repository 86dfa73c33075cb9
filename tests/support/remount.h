#pragma once
// An Io that passes every call to another, its medium taken out and mounted again `mounts` times: the
// same bytes, sizes and times, every file under another inode number each time, and under another
// device number, as a stick plugged back in, or a share connected again, numbers them; or, through
// FUSE (sameDevice), under the same device number in another mount.
#include <cstdint>

#include "platform/vb/io.h"

namespace vtest {

struct RemountIo : vb::ForwardingIo {
    using ForwardingIo::ForwardingIo;
    uint64_t mounts = 1;
    bool sameDevice = false;
    Stat stat(const QString& path) override {
        Stat st = inner_.stat(path);
        if (st.version.known()) {
            (sameDevice ? st.version.mount : st.version.device) += 7 * mounts;
            st.version.inode += 1000003 * mounts;
        }
        return st;
    }
};

}  // namespace vtest
