// Build steps of rivers, wells and waters, the observation points and the
// output of the initial state. They are built with their
// subsystems; until then each succeeds without doing anything, so that the
// build phase runs its steps in their order.
#include "subbld.h"

namespace BGVGEW {
std::vector<TYPEDLISTMODULE::LIST_INT> LISTS;
}
namespace RGVCON {
std::vector<int32_t> WORK;
}
namespace BGVCON {
std::vector<int32_t> WORK;
}

void RGVIER(int32_t& status) {
    status = 0;
}

void BGVIER(int32_t& status) {
    status = 0;
}

void PIVIER(int32_t& status) {
    status = 0;
}

void OUTPUT(int32_t& status) {
    status = 0;
}
