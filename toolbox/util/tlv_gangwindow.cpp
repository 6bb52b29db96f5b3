/*
 * Keeps eight floats in one global for the run; writes store them unchanged, and the zero-limit
 * rule touches only the copy that a read hands out.
 */
#include "tlv_gangwindow.h"

#include "foundation/base/subsystem.h"

namespace TLV {

HydrographWindow HYDROWINDOW;

void GANGCWT(const std::array<float, 8>& values) {
    HYDROWINDOW.values = values;
}

void GANGCRD(std::array<float, 8>& values) {
    values = HYDROWINDOW.values;
    if (values[2] == 0.0f && values[3] == 0.0f) values[4] = 0.0f;
    if (values[5] == 0.0f && values[6] == 0.0f) values[7] = 0.0f;
}

void resetHydrographWindow() {
    HYDROWINDOW = HydrographWindow{};
}

}  // namespace TLV

VELDRA_SUBSYSTEM(hydrograph_window, TLV::resetHydrographWindow)
