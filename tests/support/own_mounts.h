// A mount namespace of the test process with private mounts, so that the
// file systems a test mounts (a small full one, a read-only one) are seen
// by nothing else and go with the process.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The mounts a test makes over its folders, taken away again, the last
// first, by undo() (before the folders go) or at the latest with the test.
class MadeMounts {
  public:
    MadeMounts() = default;
    MadeMounts(const MadeMounts&) = delete;
    MadeMounts& operator=(const MadeMounts&) = delete;
    ~MadeMounts() { undo(); }
    // mount(2) over the target; false, the reason a failure of the test,
    // where it cannot be made.
    bool over(const std::filesystem::path& target, const char* type, const char* source, unsigned long flags,
              const char* options) {
        if (::mount(source, target.c_str(), type, flags, options) != 0) {
            ADD_FAILURE() << "mount " << target << ": " << std::strerror(errno);
            return false;
        }
        made_.push_back(target);
        return true;
    }
    void undo() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
        made_.clear();
    }

  private:
    std::vector<std::filesystem::path> made_;
};
