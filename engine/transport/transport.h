// Solute transport: the transport step of an interval of the output-time
// list and the routines it is built of.
//
// After the flow step of every interval (and on the unchanged flow field
// of a steady run) ZURIZIVE carries up to 15 dissolved components through
// the finite volumes: advection with the coupling flows of the flow step,
// dispersion and diffusion, retardation by linear and non-linear sorption
// isotherms, first-order decay, sources and sinks at recharge, boundary
// conditions, wells and surface waters. The update is explicit and mass
// based: a volume's state is its mass (dissolved plus sorbed); its
// concentration is that mass divided by its retarded water volume. The
// interval is cut into sub-steps whose length a stability bound per volume
// limits; a sub-step that changes the concentrations too much is repeated
// with a shorter length, and only an accepted sub-step is committed.
//
// Grid terms. Volumes are numbered 1 .. N. "divindst" holds eight integers
// per volume: the position of its first neighbour entry in "divindex", the
// numbers of its entries towards x+, y+, z+, x-, y-, z- (in that order in
// "divindex") and the number of its first coupling. A coupling joins a
// volume with one neighbour towards x+, y+ or z+ and is owned by that
// volume; a volume's couplings are numbered on from its first one in the
// order of its x+, y+ and z+ entries, and only an entry that holds a volume
// (above 0) owns one. Per-coupling arrays ("sovrat", "trahmz", "tradis",
// the face weights) have K entries in that numbering.
//
// Named arrays of the transport (register: foundation/register/arrays_transport.inc):
//   traaus   logical (4-byte words), N      active: inside the transport
//            section, at least 0.011 m thick, water at start and end
//   traqx/y/z real, N       mean discharge through the volume (m3/s)
//   traret   real, N x C    retardation factor
//   travol   double, N      outflow rate of water to the boundary (<= 0)
//   tramas   double, N x C  solute inflow rate from the boundary
//   trapeg   real, M x (C + E)  concentrations at the observation wells
//   trahmz   real, K        saturated thickness of a horizontal coupling's
//            face; contact code of a vertical coupling
//   tradis   real, K x 3    dispersion coefficients of each coupling
//   traeig   double, N x C  the concentrations: the transport state
//   trarho, trarho8 real, double, N  fluid density for the flow step
//   trarh1 .. trarhf real, N  single-precision copies of the concentrations
//   tramin   real, N x E    mineral amounts of the geochemistry coupling
//   tramares real, 4 x waters x C x T  exchange of every surface water
//
// Every routine reports failures by a positive status after its catalog
// message (section TRANS unless said), with its own lower-case name added
// to the traceback.
#pragma once

#include <cstdint>
#include <span>

#include "engine/flow/flow_state.h"
#include "foundation/store/memory.h"
#include "engine/output/output_hooks.h"

// The transport step of the current interval (CURRENT_INTERVAL: row g,
// times t0 and t1): the section flags, at the first interval the
// initialisation (else the isotherm test), the coupling geometry, the
// dispersion coefficients, the boundary sources, the sub-steps of every
// component and the hand-over of the concentrations to the rest of the
// engine. The timer "zurizive" runs while it works.
void ZURIZIVE(int32_t& status);

namespace TRANSPORT {

// Fills the service hooks through which lower layers reach the transport:
//   OUTPUT_SERVICES.transportBoundaries  the transport boundary records of
//                                        the current step for the
//                                        hydrograph series
//   OUTPUT_SERVICES.subStepGrowth        the sub-steps' growth limit a
//                                        saved run carries on
// The program calls it at start-up (engine/run, installAll).
void install();
// The transport boundary records of the current flow step as the
// hydrograph series step reads them: series, water rate, concentrations.
std::span<const TransportBoundary> transportBoundaries();
// The growth limit of the sub-steps once an interval has run, 0 before.
double subStepGrowth();

}  // namespace TRANSPORT

namespace MIGDATA {

// Writes one block of the decay-rate log "lambda.log" for component k at
// time t (s): the title line ("MigNr = k  Zeit: t" or, in calendar models,
// "  Datum: " and the date), the column line and one line per volume that
// is active, whose weight is above 0 and whose concentration of the
// component is above 0: the volume number (I8), the concentration in the
// model's concentration unit and the mobile decay rate (ES17.8 each).
// Writes only while the log is switched on and open. concentrations holds
// n x components values (column k is listed), ratePairs two per volume.
// A failed volume line is shown as a free line and ends the block; the
// status stays 0.
void WRITELAMBDALOG(int32_t n, int32_t k, std::span<const MEMORYMOD::LogicalWord> active,
                    std::span<const float> weight, std::span<const double> concentrations,
                    std::span<const float> ratePairs, float time, int32_t& status);

}  // namespace MIGDATA
