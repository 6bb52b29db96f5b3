// Turn-taking with the tool box on the hydrograph files through marker
// files.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "binread.h"
#include "caterror.h"
#include "fixedtext.h"
#include "output.h"
#include "output_internal.h"
#include "routine.h"
#include "safefile.h"
#include "utilit90.h"

namespace HYDROTURN {

WaitSettings WAIT;

std::string markerFolder() {
    std::string home;
    GIBCWD(home);
    home = FIXEDTEXT::trimRight(home);
    const char separator = INSTALL.pathSeparator;
    const size_t found = FIXEDTEXT::lowerCopy(home).find("talveron");
    if (found != std::string::npos) {
        home.resize(found + 8);
    } else if (!home.empty() && home.back() == separator) {
        home.pop_back();
    }
    return home + separator + FIXEDTEXT::trimRight(INSTALL.projectCode) + separator + "gangline" + separator;
}

EngineTurn::~EngineTurn() {
    if (!held()) return;
    ::unlink(marker_.c_str());
    SAFEFILE::forgetAtExit(marker_);
}

bool EngineTurn::take(int32_t& status) {
    status = 0;
    const std::string folder = markerFolder();
    const std::string toolbox = folder + "talveron.inf";
    // The wait for the tool box's turn to end.
    const auto start = std::chrono::steady_clock::now();
    int32_t checks = 0;
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT.stepMilliseconds));
        if (!FILEXIST(toolbox, "talveron")) break;
        if (++checks > 25) {
            CatValues none;
            CATMESS("OUTPUT", 130, none, status);
            if (status != 0) return false;
            checks = -1000000;
        }
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited >= WAIT.limitSeconds) {
            CatValues v;
            v.i(static_cast<int32_t>(waited));
            CATMESS("OUTPUT", 135, v, status);
            if (status != 0) return false;
            break;
        }
    }
    // The engine's marker.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string marker = folder + "veldra.inf";
    if (!std::filesystem::exists(marker, ec)) {
        const std::string draft = folder + "veldra.ini";
        BINWRITE(draft, "veldra", status);
        if (status == 0) BINWRITE(draft, "#eof", status);
        if (status == 0) FILRENAM(draft, marker, status);
        if (status == 0 && !std::filesystem::exists(marker, ec)) {
            OUTPUTWORK::pathMessage("OUTPUT", 30, marker, status);
            if (status == 0) status = 4;
        }
        if (status != 0) {
            ::unlink(draft.c_str());
            return false;
        }
    }
    marker_ = marker;
    SAFEFILE::removeAtExit(marker_);
    return true;
}

bool EngineTurn::giveBack(int32_t& status) {
    status = 0;
    if (!held()) return true;
    const std::string marker = marker_;
    FILEDELETE(marker, status);
    std::error_code ec;
    if (status == 0 && std::filesystem::exists(marker, ec)) status = 4;
    if (status != 0) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, marker, status);
        if (status == 0) status = 4;
        return false;
    }
    SAFEFILE::forgetAtExit(marker_);
    marker_.clear();
    return true;
}

}  // namespace HYDROTURN
