// The steady iteration: the flow step repeated over the span of a steady
// run, each repetition from the heads of the one before, until the balance
// error says the heads are steady. The run's steady iteration and every run
// of a steady identification repeat it alike, so that the heads an
// identification fits are those the run with the same factors computes.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/base/runsettings.h"

// The stop rule of the steady iteration, given the balance error of each
// repetition in percent: it ends when the error's magnitude is below the
// accuracy epsst, or the second time that it fails to fall below the
// error before (equal counts as failing; the two times need not follow each
// other). A repetition of a model still coming to rest (settling: its
// imbalance still falling, its cells' storage making the error) does not
// count as failing to fall: the error of a model whose flows all pass one
// way is 200 % however far it has come.
struct SteadyStop {
    float previous = 1e38f;
    bool worseOnce = false;
    // True when the iteration ends after a repetition with this error.
    bool after(float error, float epsst, bool settling = false);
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
// condition (from 1; 0 for recharge) and its rate, m3/s. Of the cells
// resting dry, those that no withdrawal held at their bottom (such a cell
// takes what flows to it for the withdrawal): their count and the first.
struct DryCells {
    int32_t resting = 0, firstResting = 0;
    int32_t restingFree = 0, firstRestingFree = 0;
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
    // A hundred-thousandth of the last repetition's flows that enter and
    // leave its cells from outside, the storage with them (m3/s): what its
    // solves leave of the cells' net flows.
    float negligible = 0.0f;
    // True when the last repetition's imbalance is of no account: the
    // water its cells still store or release (cell by cell) below
    // negligible, and their net flow below negligible or below the
    // solver's head tolerance #epsm times the conductances through which
    // the cells exchange water with given heads and the outside (heads
    // resolved to #epsm resolve those flows no finer), whatever the
    // model's size.
    bool noAccount = false;
    // The imbalances of all repetitions summed (m3/s): each is the mean
    // flow of its span, so that this times the span is the water that
    // passed over the repetitions.
    double passed = 0.0;
    // True when the last repetition's flows all passed one way: no cell
    // took water in (or none gave it out), so that the model's steady state
    // has no flow and its cells give up (or take up) their water on the way
    // to it.
    bool oneSided = false;
    // True when the last repetition's error fell below the one's before of
    // itself: beyond its last digits and by at least a tenth of the share
    // by which the imbalance fell (a model coming to rest at a given head
    // keeps its 200 % while its imbalance falls).
    bool errorFell = false;
    // True when the cells' storage makes at least half the last error and
    // the last repetition's imbalance fell below the one's before by more
    // than the sums' precision leaves, and is of account (noAccount
    // false), no withdrawal
    // having been dropped in a dry cell: the model still approaches its
    // steady heads.
    bool stillSettling() const;
    // The share (%) of the water of a one-sided model's way to rest that
    // it has still to give up (or take up) after the last repetition: the
    // imbalance falls by the ratio r of the last two repetitions from each
    // to the next, so that last r / (1 - r) spans remain, of the passed
    // water and that together. Below 0 where the model is not one-sided or
    // not settling.
    float restShare() const;
    // True when a one-sided model has come to rest within the tolerance
    // (%): what it has still to give up is less than that share of its way.
    bool atRest(float tolerance) const;
    // The model's inflow from outside (m3/s) in the last 17 repetitions,
    // the latest last.
    std::array<float, 17> inflows{};
    // True when the inflow still drifts one way by more than half the
    // tolerance (%) of itself: its changes over the last eight repetitions
    // and over the eight before of one sign, the latter the smaller by the
    // ratio r and beyond the sums' last digits, leave last r / (1 - r)
    // still to come (over eight repetitions, so that what each solve leaves
    // of its flows, which moves a single repetition's change either way,
    // does not judge). Over a span short against the time a large model
    // takes to settle, each cell's change in a repetition lies below what
    // its single precision head shows while their sum still moves the
    // model's flows.
    bool flowsDrifting(float tolerance) const;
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
// VELDRA 77 (the iteration limit ran out while it still fell) and status
// 4. A model whose flows all pass one way (one that drains towards rest,
// at 200 % for want of inflow) has a steady state without flow: its
// repetitions go on while its imbalance falls, and where what it has
// still to give up is less than the tolerance's share of its way to rest,
// VELDRA 73 warns that its error stays 200 %, naming its repetitions, the
// imbalance of its first and last and that share, and the run goes on
// with those heads; where the repetitions run out before, VELDRA 75. The
// one flow
// step without #epsst is the run's result whatever its error: at or above
// 1 % VELDRA 78 warns that its heads are not steady. An imbalance of no
// account (SteadyEnd::noAccount) is none. VELDRA 79 names the dry cells
// of a steady state; given shown, the dry cells that a run of a series
// (an identification's) last named, only where their count or the first
// differs from it, which then holds this run's.
bool STEADYSOLVED(const SteadyEnd& end, int32_t& status, DryCells* shown = nullptr);
