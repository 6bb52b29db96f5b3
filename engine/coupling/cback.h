// The callback of the console engine. A flow step that hands control to a
// coupled model writes the action word (FLOW_STATE.callbackAction, 30
// characters, blank-filled) and raises the callback that the run driver
// received; the console engine's entry passes CBACK, a host program that
// runs the run driver in its own process passes its own (and serves the
// GRIMEX exchanges "kanal" and "ueberf" there).
#pragma once

#include <cstdint>

#include "foundation/base/runsettings.h"  // CallbackFn

// Runs the exchange that the action word names, the first match of:
//   "Empty"           no exchange was ever asked for: VELDRA 90, result 1;
//   "wait_hydro_as"   the Hydro_AS-2D turn at the start of a step: when
//                     Hydro_AS has finished, its water levels are read; a
//                     wait that ends without its turn fails (result 1);
//   "write_hydro_as"  the Hydro_AS-2D turn after a step: the discharges
//                     are written and Hydro_AS continues;
//   "kanal", "ueberf" GRIMEX exchanges, which need a host program:
//                     VELDRA 90, result 1;
//   "arcegmo"         the ArcEGMO step exchange (ARCEGMOEXCHANGE);
// any other word does nothing. Result 0 when the exchange was done or
// nothing was to be done, positive after a failure with "cback" on the
// traceback.
int32_t CBACK();
