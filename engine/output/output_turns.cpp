// Turn-taking with the tool box on the hydrograph files through marker
// files.
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "output.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace HYDROTURN {

GANGTURN::WaitSettings WAIT;

bool EngineTurn::take(int32_t& status) {
    const std::string folder = GANGTURN::markerFolder();
    // The tool box's marker named by its path, as the other files are.
    const std::string theirs = folder + std::string(GANGTURN::kToolbox.stem) + ".inf";
    const std::string shown64 = shortenedPath(theirs);
    auto notice = [&](bool leftBehind, int32_t seconds, int32_t& shown) {
        CatValues v;
        if (leftBehind) v.i(seconds);
        v.a(shown64, 64);
        CATMESS("OUTPUT", leftBehind ? 135 : 130, v, shown);
    };
    if (turn_.take(folder, WAIT, notice, status)) return true;
    if (status == 0) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, turn_.marker(), status);
        if (status == 0) status = 4;
    }
    return false;
}

bool EngineTurn::giveBack(int32_t& status) {
    // The files of the turn go on disk and in place before the tool box may
    // read them.
    std::string failed;
    const bool placed = SAFEFILE::settle(&failed);
    const std::string reason = placed ? std::string() : std::string(std::strerror(errno));
    int32_t released = 0;
    if (!turn_.giveBack(released)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, turn_.marker(), status);
        if (status == 0) status = 4;
        return false;
    }
    if (placed) return true;
    OUTPUTWORK::cannotWrite(failed, reason, status);
    return false;
}

}  // namespace HYDROTURN

VELDRA_SUBSYSTEM(hydrograph_turn_wait, [] { HYDROTURN::WAIT = GANGTURN::WaitSettings{}; })
