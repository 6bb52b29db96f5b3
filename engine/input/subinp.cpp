#include "subinp.h"

// The readers of the control data set are added keyword by keyword; the
// phase reads nothing yet and succeeds.
void SUBINP(int32_t& status) {
    status = 0;
}
