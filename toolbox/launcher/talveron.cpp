#include "talveron.h"

#include <algorithm>

#include "area.h"
#include "caterror.h"
#include "memory.h"
#include "routine.h"
#include "tlv_caterror.h"
#include "tlv_console.h"
#include "tlv_dbase.h"
#include "tlv_files.h"
#include "tlv_hydrograph.h"
#include "tlv_settings.h"
#include "tlv_store.h"

namespace TLV {

void STARTUP(int argc, const char* const* argv, int32_t& status) {
    status = 0;
    TLVDATA.windowMode = true;
    useToolboxMessages();
    useToolboxTables();
    useToolboxStore();
    setCommandLine(argc, argv);
    CATINI("talveron", false);

    GEOREG();
    INSTALL.memoryMB = std::min(INSTALL.memoryMB, kLargestWorkAreaMB);
    INSTALL.umlautConsole = false;
    ISOFALTER_RESET();
    GEOTRANS_RESET();

    int32_t words = 0;
    AREAOD(INSTALL.memoryMB, words, status);
    if (status != 0) {
        CATERR("talveron");
        return;
    }
    MEMOPN(words, status);
    if (status != 0) {
        CATERR("talveron");
        return;
    }
}

void SHUTDOWN() {
    int32_t status = 0;
    MEMCLS(status);
    // The legend table's arrays went with the store.
    GEOTRANS_RESET();
    CATCLS();
    AREAOD_FREE(status);
}

int TALVERON(int argc, const char* const* argv) {
    int32_t status = 0;
    STARTUP(argc, argv, status);
    SHUTDOWN();
    return status == 0 ? 0 : 1;
}

}  // namespace TLV
