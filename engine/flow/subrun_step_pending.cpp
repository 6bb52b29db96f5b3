// Steps of the balances that the flow stepping calls and that are not built
// yet: the lake balance does nothing. Building a step means moving its
// definition from here into the file of its topic.
#include "subrun_step.h"

void SOVBIG(int32_t, int32_t& status) {
    status = 0;
}
