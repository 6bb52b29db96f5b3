// Helpers that the readers and keyword handlers of the transport input
// share (subinp_transport.cpp, subinp_isotherm.cpp, subinp_decay.cpp,
// subinp_transportsetup.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "foundation/base/caterror.h"
#include "subinp_reader.h"

// Input warning `number` about the current row of an open table. When the
// message ends the input (an "Error:" message), the table is closed, the
// reader's name added to the traceback and true returned with the positive
// status; otherwise false.
bool transportRowWarning(InputTable& table, int32_t number, const CatValues& values, int32_t& status);
// True when one of the dispersivity values is below 0.
bool negativeDispersivity(std::span<const float> values);
// The table value times 10 to the power exponent (the power applied only
// when the exponent is not 0, taken in single precision) times the factor,
// rounded to single precision.
float scaledValue(double value, int32_t exponent, double factor = 1.0);
// The factor of the concentrations of the transport tables: that of the
// density unit of the control data set ("#rho-mass", wherever its row
// stands).
double concentrationFactor();
