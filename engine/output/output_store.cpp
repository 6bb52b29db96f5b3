// The store of the run: opened before the build, put in place in the save
// folder when the time loop has ended well.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/formats/running_store.h"
#include "foundation/register/gangdata.h"
#include "output.h"
#include "output_internal.h"
#include "output_savedrun.h"

void OUTSTOREOPEN(int32_t& status) {
    status = 0;
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return CATERR("outstore");
    if (folders.dummy) return;
    std::string failed;
    if (RUNNINGSTORE::open(folders.save, GANGDATA::STATE.storedTimes > 0, failed)) return;
    OUTPUTWORK::cannotWrite(failed, std::strerror(errno), status);
    CATERR("outstore");
}

void OUTSTOREPLACE(int32_t& status) {
    status = 0;
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return CATERR("outstore");
    if (folders.dummy) {
        RUNNINGSTORE::close();
        return;
    }
    // The tool box reads the files of the store or those of the save
    // folder, never a set half in place.
    HYDROTURN::EngineTurn turn;
    if (!turn.take(status)) return CATERR("outstore");
    std::vector<std::string> placed;
    std::string failed;
    const bool ok = RUNNINGSTORE::place(folders.save, placed, failed);
    const std::string reason = ok ? std::string() : std::string(std::strerror(errno));
    if (!turn.giveBack(status)) return CATERR("outstore");
    if (!ok) {
        RUNNINGSTORE::close();
        OUTPUTWORK::cannotWrite(failed, reason, status);
        return CATERR("outstore");
    }
    for (const std::string& file : placed) {
        OUTPUTWORK::pathMessage("OUTPUT", 50, file, status);
        if (status != 0) return CATERR("outstore");
    }
}
