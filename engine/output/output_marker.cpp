// Turn-taking with the tool box on the files of the folder "gangline": the
// engine's marker "veldra.inf" and the wait on the tool box's
// "talveron.inf".
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "binread.h"
#include "caterror.h"
#include "fixedtext.h"
#include "output.h"
#include "output_internal.h"
#include "routine.h"
#include "utilit90.h"

namespace GANGLINEMARKER {
namespace {

// The marker the engine holds, empty while it holds none. A run that ends
// while it holds one (a failure between taking and giving it back, or an
// end of the program from anywhere) removes it at exit, so that the tool box
// never waits on a marker that nobody will remove.
std::string& heldMarker() {
    static std::string marker;
    return marker;
}

void removeHeldAtExit() {
    const std::string& marker = heldMarker();
    if (!marker.empty()) ::unlink(marker.c_str());
}

void hold(const std::string& marker) {
    // The text exists before the handler is registered, so the handler runs
    // before the text is destroyed at exit.
    std::string& held = heldMarker();
    static const bool registered = std::atexit(removeHeldAtExit) == 0;
    static_cast<void>(registered);
    held = marker;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && !ec;
}

}  // namespace

std::string folder() {
    const char sep = INSTALL.pathSeparator;
    std::string work;
    GIBCWD(work);
    work = FIXEDTEXT::trimRight(work);
    std::string lower = work;
    UNCAPSLK(lower);
    const size_t at = lower.find("talveron");
    if (at != std::string::npos) {
        work.resize(at + 8);
    } else if (!work.empty() && work.back() == sep) {
        work.pop_back();
    }
    return work + sep + FIXEDTEXT::trimRight(INSTALL.projectCode) + sep + "gangline" + sep;
}

void waitForToolbox(std::string_view folder) {
    const std::string marker = std::string(folder) + "talveron.inf";
    int32_t checks = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!FILEXIST(marker, "talveron")) return;
        if (++checks > 25) {
            int32_t status = 0;
            CATMESS("OUTPUT", 130, CatValues{}, status);
            checks = -1000000;
        }
    }
}

bool take(std::string_view folder, int32_t& status) {
    status = 0;
    waitForToolbox(folder);
    const std::string marker = std::string(folder) + "veldra.inf";
    if (isFile(marker)) {
        // Left by a run that ended without giving it back: taken over as it is.
        hold(marker);
        return true;
    }
    const std::string draft = std::string(folder) + "veldra.ini";
    BINWRITE(draft, "veldra", status);
    if (status == 0) BINWRITE(draft, "#eof", status);
    if (status != 0) {
        ::unlink(draft.c_str());
        CATERR("outmark");
        return false;
    }
    // The marker comes into being in one step, by the rename of the
    // finished draft; a rename that fails leaves no marker and no draft.
    if (std::rename(draft.c_str(), marker.c_str()) != 0) {
        ::unlink(draft.c_str());
        OUTPUTWORK::pathMessage("OUTPUT", 30, marker, status, OUTPUTWORK::PathEnd::First);
        if (status == 0) status = 4;
        CATERR("outmark");
        return false;
    }
    hold(marker);
    return true;
}

bool held() {
    return !heldMarker().empty();
}

void give() {
    std::string& marker = heldMarker();
    if (marker.empty()) return;
    int32_t status = 0;
    FILEDELETE(marker, status);
    if (status != 0) ::unlink(marker.c_str());
    marker.clear();
}

}  // namespace GANGLINEMARKER
