#include "isosave.h"

#include "caterror.h"

namespace GEOISOL {

void ISOIPRSAVE(const MapHandOver&, int32_t& status) {
    // Not built yet.
    status = 1;
    CATERR("isoipr");
}

}  // namespace GEOISOL
