#include "subbld.h"

// The discretisation and the build steps are added with the model build; the
// phase builds nothing yet and succeeds.
void SUBBLD(int32_t& status) {
    status = 0;
}
