// Build steps of wells and waters and the observation points. They are
// built with their
// subsystems; until then each succeeds without doing anything, so that the
// build phase runs its steps in their order.
#include "subbld.h"

namespace BGVGEW {
std::vector<TYPEDLISTMODULE::LIST_INT> LISTS;
}
namespace BGVCON {
std::vector<int32_t> WORK;
}

void BGVIER(int32_t& status) {
    status = 0;
}

void PIVIER(int32_t& status) {
    status = 0;
}
