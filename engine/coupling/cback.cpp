#include "cback.h"

int16_t PROGRAM_KIND = 0;
std::array<float, 5> COUPLING_TIMERS{};

// The console engine has no outside program to serve between flow steps.
int32_t CBACK() {
    return 0;
}
