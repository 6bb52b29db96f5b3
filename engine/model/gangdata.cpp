#include "gangdata.h"

namespace GANGDATA {

HydrographState STATE;

void reset() {
    STATE = HydrographState{};
}

}  // namespace GANGDATA
