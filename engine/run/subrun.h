// Run phase: the time loop over the output times with its flow steps, and
// the steps of the later subsystems that the loop and the end of the run
// call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/coupling/cback.h"
#include "engine/flow/subrun_step.h"
// The steady iteration's stop rule and tolerance (SteadyStop,
// steadyTolerance), shared with the identification.
#include "engine/flow/subrun_steady.h"

// The run phase: prepares the arrays every step needs (the effective
// porosity of layered volumes with identification zones, the transport
// densities, the heads "sovh"), then runs the steady iteration, the
// transient loop over the rows of "contim" or the identification loop. The
// callback is handed on to every flow step.
void SUBRUN(CallbackFn callback, int32_t& status);

// The well-rate optimisation. Its subsystem replaces it; until then a run
// that asks for it ends with VELDRA 40 naming the step. (The transport step
// ZURIZIVE is transport.h's; the random-walk step PARTICLES::RWALK and the
// path-line step PARTICLES::WALK are the particles layer's, rwalk.h and
// walk.h; the identification loop and its deviations are the
// identification's, pident.h.)
// The well-rate optimisation, given the seven work chunks of its block.
void BRUOPT(std::span<const std::span<std::byte>> chunks, int32_t& status);
// The number of wells under well-rate optimisation (0 when none).
int32_t optimisationWellCount();

// End-of-run exports of a normal run after the extreme heads and the
// unassigned observation wells (OUTHGWX and WRITEUNBOUND of the result
// output): the observation statistics, through the statistics' hook of the
// result output; the older observation error listings are GEOERROR and
// GEOERR of the identification (geoerr.h). The hydrograph tables that
// follow them are the result output's (DBGANGWTALL).
void PRINT_STATS(int32_t n, std::span<const float> times, int32_t final, int32_t& status);
