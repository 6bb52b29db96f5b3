// Build steps of the run control, rivers, wells and waters and the
// observation points. They are built with their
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

void CONTRL(int32_t& status) {
    status = 0;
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
