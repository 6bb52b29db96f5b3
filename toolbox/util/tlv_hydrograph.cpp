/*
 * Forwards to the engine's global routines, supplying the tool box's own file lookup and "DEDADUR"
 * for legends and a fixed 4 for display names.
 */
#include "tlv_hydrograph.h"

#include "foundation/utilities/geoutil.h"
#include "toolbox/base/tlv_files.h"

namespace TLV {

void GEOTRANS(std::string_view name, std::string& legend, std::string& shortName, std::string& annotation,
              int32_t& ierr) {
    ::GEOTRANS(name, legend, shortName, annotation, ierr, LegendSource{FILENAME, "DEDADUR"});
}

void GEOTRANS_RESET() {
    resetGeotrans();
}

std::string GEORBNAME(std::string& name, int32_t mode) {
    return ::GEORBNAME(name, mode, 4);
}

}  // namespace TLV
