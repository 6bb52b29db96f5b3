// Listings and tables of the result output that are built with their own
// parts. Until then each does nothing and succeeds, so that the output
// driver runs its steps in their order. A part that is built moves its
// routine out of this file.
#include "output.h"

void DIPRTB(int32_t& status) {
    status = 0;
}

void DIPRTR(std::span<const int32_t>, std::span<const int32_t>, int32_t& status) {
    status = 0;
}

void DIPRTG(int32_t& status) {
    status = 0;
}

void OUTDBP(int32_t& status) {
    status = 0;
}
