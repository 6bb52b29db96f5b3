// Turn-taking on the hydrograph files through marker files.
#include "gangturn.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "safefile.h"
#include "utilit90.h"

namespace GANGTURN {

Turn::~Turn() {
    if (!held()) return;
    ::unlink(marker_.c_str());
    SAFEFILE::forgetAtExit(marker_);
}

bool Turn::take(const std::string& folder, const WaitSettings& wait, const Notice& notice, int32_t& status) {
    status = 0;
    const std::string own(own_.stem), other(other_.stem);
    path_ = folder + own + ".inf";
    if (held()) return true;

    // The wait for the other side's turn to end.
    const std::string theirs = folder + other + ".inf";
    const auto start = std::chrono::steady_clock::now();
    int32_t checks = 0;
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait.stepMilliseconds));
        if (!FILEXIST(theirs, other)) break;
        if (++checks > 25) {
            notice(false, 0, status);
            if (status != 0) return false;
            checks = -1000000;
        }
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited >= wait.limitSeconds) {
            notice(true, static_cast<int32_t>(waited), status);
            if (status != 0) return false;
            break;
        }
    }

    // This side's marker: written complete under the draft name, then
    // renamed, so that it is never seen half-written.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::exists(path_, ec)) {
        // The marker only coordinates the two programs: it need not survive
        // a crash, and it does not wait for the disk.
        SAFEFILE::Unsynced unsynced;
        const std::string draft = folder + own + ".ini";
        write_(draft, own, status);
        if (status == 0) write_(draft, "#eof", status);
        if (status == 0) FILRENAM(draft, path_, status);
        if (status != 0 || !std::filesystem::exists(path_, ec)) {
            ::unlink(draft.c_str());
            return false;
        }
    }
    marker_ = path_;
    SAFEFILE::removeAtExit(marker_);
    return true;
}

bool Turn::giveBack(int32_t& status) {
    status = 0;
    if (!held()) return true;
    FILEDELETE(marker_, status);
    std::error_code ec;
    if (status != 0 || std::filesystem::exists(marker_, ec)) return false;
    SAFEFILE::forgetAtExit(marker_);
    marker_.clear();
    return true;
}

}  // namespace GANGTURN
