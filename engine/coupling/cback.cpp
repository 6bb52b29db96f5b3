#include "cback.h"

#include <string>
#include <string_view>

#include "foundation/base/caterror.h"
#include "egmo_exchange.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "hydro_as.h"

namespace {

// The action word equals the word followed by blanks (30 characters).
bool asks(std::string_view word) {
    return FIXEDTEXT::fit(FLOW_STATE.callbackAction, 30) == FIXEDTEXT::fit(word, 30);
}

int32_t refuse() {
    int32_t status = 0;
    CATMESS("VELDRA", 90, CatValues{}, status);
    CATERR("cback");
    return 1;
}

}  // namespace

int32_t CBACK() {
    int32_t status = 0;
    if (asks("Empty")) return refuse();
    if (asks("wait_hydro_as")) {
        // A wait that ended without Hydro_AS's turn (nobody answered, or its
        // flag cannot be removed) ends the step: a step without the water
        // levels of its interval would be taken for a coupled one.
        if (!HYDRO_AS::WAITFORHYDRO_AS()) {
            CATERR("cback");
            return 1;
        }
        HYDRO_AS::READWSPL(status);
        if (status > 0) {
            CATERR("cback");
            return status;
        }
        return 0;
    }
    if (asks("write_hydro_as")) {
        HYDRO_AS::WRITEQ4HYDRO(status);
        if (status == 0) HYDRO_AS::CONTINUEHYDRO_AS(status);
        if (status > 0) {
            CATERR("cback");
            return status;
        }
        return 0;
    }
    if (asks("kanal") || asks("ueberf")) return refuse();
    if (asks("arcegmo")) return ARCEGMOEXCHANGE();
    return 0;
}
