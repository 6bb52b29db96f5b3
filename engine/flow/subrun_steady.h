// The steady iteration: the flow step repeated over the span of a steady
// run, each repetition from the heads of the one before, until the balance
// error says the heads are steady. The run's steady iteration and every run
// of a steady identification repeat it alike, so that the heads an
// identification fits are those the run with the same factors computes.
#pragma once

#include <cstdint>

#include "foundation/base/runsettings.h"

// The stop rule of the steady iteration, given the balance error of each
// repetition in percent: it ends when the error's magnitude is below the
// accuracy epsst, or the second time that it fails to fall below the
// error before (equal counts as failing; the two times need not follow each
// other).
struct SteadyStop {
    float previous = 1e38f;
    bool worseOnce = false;
    // True when the iteration ends after a repetition with this error.
    bool after(float error, float epsst);
};

// The largest balance error (%) that a steady run ends with as its steady
// solution: its accuracy #epsst where the control data set gives one, but
// no finer than the 0.01 % that the balance shows; 1 % where it gives none
// (epsst 1e38, one flow step). An iteration that ends at or above it ends
// the run with VELDRA 75.
float steadyTolerance(float epsst);

// What a repetition did with its dry cells: how many rested dry on their
// floor beside a lower neighbour, passing nothing to it, in a sub-step (and
// the first of them, a grid volume from 1); how many withdrawals a dry cell
// did not give in a sub-step, and the first: its volume, its boundary
// condition (from 1; 0 for recharge) and its rate, m3/s.
struct DryCells {
    int32_t resting = 0, firstResting = 0;
    int32_t withdrawals = 0, withdrawalVolume = 0, withdrawalBoundary = 0;
    double withdrawalRate = 0.0;
};

// How the repetitions of a steady run ended: the magnitude of the last
// repetition's balance error (below 0: none was computed), how many
// repetitions were taken, and whether the iteration limit ended them before
// the stop rule did (the error still falling).
struct SteadyEnd {
    float error = -1.0f;
    // The share (%) of the last repetition's flows that its cells still
    // stored or released (cell by cell, or in all where no cell's change
    // shows in its single precision head).
    float storing = 0.0f;
    int32_t repetitions = 0;
    bool ranOut = false;
    // The last repetition's dry cells.
    DryCells dry;
    // The imbalance (m3/s) of the first, the last but one and the last
    // repetition: a model that drains towards rest keeps an error of 200 %
    // (it has no inflow) while its outflow falls from one repetition to the
    // next.
    float firstImbalance = 0.0f;
    float previousImbalance = 0.0f;
    float lastImbalance = 0.0f;
    // True when the cells' storage makes at least half the last error and
    // the last repetition's imbalance fell below the one's before by more
    // than the sums' precision leaves, no withdrawal having been dropped in
    // a dry cell: the model still approaches its steady heads.
    bool stillSettling() const;
};

// The repetitions over the span t1 to t2 as row 1 of the time list: the flow
// step (GEOFIL), then the step's times into "geotim", the heads into
// "sovha", the balance error (GEOBIL), and for the next repetition the
// effective porosity ("sovne" into "pavne") and each lake's computed level
// as its boundary level; until SteadyStop ends them or the iteration limit
// (at least 1, 100 where none is given) is reached. False after a failure.
bool STEADYREPEATS(CallbackFn callback, float t1, float t2, SteadyEnd& end, int32_t& status);

// True when the run goes on with the heads of the last repetition. Under
// #epsst they must be a steady solution: a last balance error at or above
// the tolerance ends the run with VELDRA 75 (the error no longer fell) or
// VELDRA 77 (the iteration limit ran out first) and status 4. A model
// whose error no longer fell while its imbalance still falls (one that
// drains towards rest, at 200 % for want of inflow) has a steady solution
// that its repetitions approach: the iteration ends by its rule, and
// VELDRA 73 warns that the heads written have not settled, naming the
// error, the share its cells still release and the imbalance of its first
// and last repetition. The one flow
// step without #epsst is the run's result whatever its error: at or above
// 1 % VELDRA 78 warns that its heads are not steady. An imbalance below a
// tenth of a millilitre a second is none.
bool STEADYSOLVED(const SteadyEnd& end, int32_t& status);
