// Parameter identification: the zone factors of nine parameter kinds fitted
// to measured heads (calculation kind 2) or concentrations (kind 4) by
// Gauss-Newton steps over repeated runs of the model.
//
// One iteration runs the model NP + 1 times over the whole time list, each
// time from the same initial state: the base run with the current factors
// and one sensitivity run per parameter whose factor is raised or lowered by
// its initial step. Every run stores the deviations (measured less computed)
// at the observation points and observation times in "piddh" and ends with
// the objective function, the standard deviation of its deviations. From
// the deviations of all runs the Gauss-Newton step computes new factors,
// limited by the bounds of each zone and by half of its factor; a base run
// that is worse than the one before is repeated once with a shortened step.
// Every accepted base run saves the state of the identification beside the
// saved results ("pident.geo", "pidguete.geo"), from which the zone input
// of a later run continues.
//
// The module data and the numbering are described in pident_data.h. The
// named arrays of the identification (register:
// foundation/register/arrays_identification.inc):
//   piddh    R (NG, NT, NP + 1)  deviations per point, observation time, run
//   piddf    R (NP, NP)          column p: increments of sensitivity run p
//   piddhm   R (NG, NT)          deviations of the last accepted base run
//   pidfakto R (NZ, 9)           factors of the best base run so far
//   pidrgn   D (NP)              change of each factor by the last step
//   pidgwn   R (N)               recharge factor of each volume
//   pidrafak, pidrmfak R (NB)    factors of each boundary condition
//   pidh96 ... pidpem96, pidbgh, pidrbg, vermospp, pid<transport state>: the
//            initial state that every run of an iteration starts from
//
// Every routine returns status 0 or a positive status after the message of
// the failure, with its own lower-case name added to the traceback.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/base/runsettings.h"

// Applies the zone factors (plane 1 of "geofakto") plus the parameter
// increments to the element parameters, recomputed from their unfactored
// copy "pidpar" at every call: kf of each of the ns sub-layers ("pavkf" or
// "pavkfs") and the leakage, storage, dispersivity and retardation are
// multiplied; effective porosity is multiplied and capped at 1 (a volume
// whose porosity was derived from kf and that has a kf zone but no porosity
// zone takes the porosity of its factored kf); the recharge factor
// "pidgwn" and the boundary factors "pidrafak" and "pidrmfak" are set to the
// factor. A kind whose identification factor table was not read is not
// applied. With calculation kind 4 the bounds of a retardation zone are
// raised to at least 1 / retardation. Resets the observation-time index.
// The caller opens the block "pidset" around the call.
void PIDSET(int32_t ns, int32_t& status);

// After a step of an identification run: when the end of the step (row
// g + 1 of the time list) is an observation time, advances the
// observation-time index and stores the deviations of the run (heads in
// calculation kind 2, concentrations otherwise).
void PIDENT(int32_t& status);
// The head deviations of the current step into "piddh"(:, t, r): measured
// less computed head per observation point; 0 where either is missing (at
// or below -5e37, or exactly 0); an exact match stores 1e-20.
void PIDDH(int32_t& status);
// The concentration deviation of the current step into "piddh"(:, t, r):
// per point the root of the summed squared relative deviations
// (measured - computed) / measured of the components with a measured value
// above 0 ("pembeweg", row g + 1; computed: "trapeg"), divided by their
// number, with the sign of the largest one; 0 where no component was
// measured, 1e-20 for an exact match. A component beyond those measured
// does not count.
void PIDDR(int32_t& status);
// The deviations of a sensitivity run of the ordinary time loop after the
// output of the current row: run 1, heads, stored when the end of the row
// is an observation time.
void PIDDHROW(int32_t& status);

// The objective function of run r: the root of the sum of the squared
// deviations of the run divided by the number of measured values less one
// (in calculation kind 2 with the squared differences of the gradient
// pairs added). Sets the number of measured values.
void PIDGUETE(int32_t r, float& objective, int32_t& status);

// Defines "piddf" for a new iteration: the initial step of every parameter
// on its diagonal (5 % of its factor towards the farther bound, less when
// that bound is nearer), 0 elsewhere; the increments stay 0.
void PIDINIT(int32_t& status);

// Lists the factors of the run about to be made with the increment that it
// adds to each parameter (message 35 and one line per parameter).
void PIDPFALL(int32_t& status);
// Shortens the last Gauss-Newton step after a base run that was worse than
// the one before: every factor that the step changed moves back along the
// step by a fraction from a parabola through the two objective values.
void PIDINTER(int32_t& status);

// Writes the listing "pidentNN.geo" of the current iteration into the
// folder "result" of the output folder: objective, factors (as given,
// plane 1 of the layout of "geofakto") and sensitivities of every
// parameter, and the deviations by observation point.
void PIDRESU(std::span<const float> sensitivity, std::span<const float> factors, int32_t& status);

// One Gauss-Newton step from the deviations of all runs of the iteration:
// new factors in "geofakto", the step in "pidrgn", the predicted change,
// the iteration history and the stop indicator. userUnattended: the user's
// unattended-mode setting, in force during the results listing.
void PIDGNW(bool userUnattended, int32_t& status);

// Saves the factors of the identification parameters ("pident.geo") and the
// iteration history ("pidguete.geo") in the folder "save" of the save
// folder; each file is written beside its target and renamed into place.
void PIDSAVE(int32_t& status);

// The identification in place of the time loop of calculation kinds 2 and
// 4: iterations until the objective function converges, the user declines
// to go on, or a failure. Leaves the factors of the best base run in
// "geofakto" and on file. The callback is handed to every flow step.
void PIDGNEW(CallbackFn callback, int32_t& status);

namespace PARAMETER_IDENTIFICATION {

// Fills the service hooks through which lower layers reach the
// identification:
//   BUILD_SERVICES.pidset   PIDSET (the zone factors applied at the end of
//                           the element parameters)
// The program calls it at start-up (engine/run, installAll).
void install();

}  // namespace PARAMETER_IDENTIFICATION
