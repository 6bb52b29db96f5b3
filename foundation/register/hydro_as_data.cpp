/*
 * Holds the coupling's shared records; the reset restores each one's defaults, including non-zero
 * ones such as upwardSeepage.
 */
#include "hydro_as_data.h"

#include "foundation/base/subsystem.h"

namespace HYDRO_AS {

bool COUPLING = false;
Settings SETTINGS;
Mesh MESH;
CoupledElements ELEMENTS;
Exchange EXCHANGE;

void reset() {
    COUPLING = false;
    SETTINGS = Settings{};
    MESH = Mesh{};
    ELEMENTS = CoupledElements{};
    EXCHANGE = Exchange{};
}

}  // namespace HYDRO_AS

VELDRA_SUBSYSTEM(hydro_as, HYDRO_AS::reset)
