#include "identification_state.h"

#include "subsystem.h"

IdentificationState IDENTIFICATION;
std::vector<int32_t> IDENTIFICATION_LIST;

void resetIdentificationState() {
    IDENTIFICATION = IdentificationState{};
    IDENTIFICATION_LIST.clear();
}

VELDRA_SUBSYSTEM(identification_state, resetIdentificationState)
