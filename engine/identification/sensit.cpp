#include "sensit.h"

#include <string>

#include "caterror.h"

namespace SENSIT {

void READSENZF(int32_t i, int32_t& status) {
    // The sensitivity factor files come with the identification subsystem;
    // until then a run that asks for one fails openly.
    ERRORLOGMOD::OUTMESS("Sensitivity factor file " + std::to_string(i) + " cannot be read in this version");
    status = 1;
    CATERR("readsenzf");
}

}  // namespace SENSIT
