// The end of the input phase for a restart or a fresh run: the restart load
// replaces the initial state by the saved state of the restart time, the
// clean-up of a fresh run deletes the saved results of its start time, and
// the file copy of the input phase.
#include "caterror.h"
#include "fixedtext.h"
#include "geoutil.h"
#include "subinp.h"

void INPCOPY(std::string_view source, std::string_view target, int32_t& status) {
    GEOCOPY(source, target, status);
    if (status > 0) CATERR("inpcopy");
}
