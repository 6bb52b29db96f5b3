// A mount namespace of the test process with private mounts, so that the
// file systems a test mounts (a small full one, a read-only one) are seen
// by nothing else and go with the process.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

// Made once per process; false (the reason in why) where the test may not
// make one.
inline bool ownMounts(std::string& why) {
    static int state = 0;  // 0 not tried, 1 made, -1 refused
    static std::string reason;
    if (state == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason = std::string("no mount namespace of its own: ") + std::strerror(errno);
            state = -1;
        } else {
            state = 1;
        }
    }
    why = reason;
    return state == 1;
}
