// Memory store: temporary save and load of arrays through array files in
// the temporary folder.
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memory.h"
#include "memory_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

using namespace MEMORYMOD;

// ---------------------------------------------------------------------------
// Temporary save and load of arrays

namespace {

// Path of an array's file in the temporary folder.
bool temporaryFile(std::string_view name, std::string& path, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geotmp", folder, sp, blk, status);
    if (status > 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const std::string file = FIXEDTEXT::trimRight(name);
    // A name holding the separator would leave the folder.
    if (folder.empty() || file.empty() || file.find(INSTALL.pathSeparator) != std::string::npos) {
        MEMORYMOD::ioError(folder + INSTALL.pathSeparator + file, status);
        return false;
    }
    while (folder.size() > 1 && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    path = folder + INSTALL.pathSeparator + file;
    return true;
}

}  // namespace

void MEMSAVE(std::string_view name, int32_t& status) {
    std::string path;
    if (!temporaryFile(name, path, status)) {
        CATERR("memsav");
        return;
    }
    MEMOUTB(name, path, status);
    if (status > 0) CATERR("memsav");
}

void MEMLOAD(std::string& name, int32_t& status) {
    std::string path;
    if (!temporaryFile(name, path, status)) {
        CATERR("memsav");
        return;
    }
    MEMINB(name, path, status);
    if (status > 0) {
        CATERR("memsav");
        return;
    }
    FILEDELETE(path, status);
    if (status != 0) {
        CatValues v;
        v.a(path, 64);
        CATMESS("REFOPN", 88, v, status);
        CATERR("memsav");
        return;
    }
    status = 0;
}
