// Well-rate optimisation: protection targets (observation wells whose
// computed head must not rise above their measured head) are kept free of
// violations by pumping harder at chosen optimisation wells.
//
// The response matrix A of the wells on the violated targets is measured by
// trial solves of the flow system of the interval just computed (BRUWIRK):
// a trial extraction dq at well k lowers the head at target r by A(r, k) dq
// and the well's own level by s(k) dq. A greedy cover of the violated
// targets (BRUOPTIMB) then chooses wells and gives each chosen well the
// increment dhopt / s(k), the extra extraction (m3/s) that draws its own
// level down by dhopt.
//
// Matrices are column-major with leading dimension NPT + 1: column k is
// optimisation well k, rows 1..R the violated targets in the order of the
// observation wells, row NPT + 1 the column sums. Rates are m3/s (an
// extraction is negative), heads m.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/register/messstellen_points.h"

// Trial extraction of the response matrix, m3/s (0.3 m3/h); a well whose
// equation has a right-hand side above half of it is not tested.
constexpr double kTrialExtraction = 8.333333e-5;

// State of the optimisation: the violation of each protection target (the
// observation wells marked -1 in "pivkop") above 0.05 m (0 otherwise) and
// the optimisation step number.
struct WellOptimisation {
    std::vector<float> violations;  // per protection target
    int32_t step = 0;
};
extern WellOptimisation WELL_OPTIMISATION;
void resetWellOptimisation();

// The values at the observation points (their master records) from a
// solution vector of NW levels
// and NV heads (nw: NW) and the bottoms of the volumes ("divzmn"): kind 1
// and above the level "sovhr" of its entry (whatever the solution), kind 0
// the weighted heads while every volume is wet (0 when the first is dry,
// -1e38 when a later one is), kinds -1 and -2 the weighted heads, below -2
// 0. status: a failing read of "sovhr" ("bruoptpg").
void BRUOPTPG(std::span<const double> solution, std::span<const float> bottoms,
              std::span<const MESSSTELLEN::T_PEGSTAMM> points, int32_t nw, std::span<double> values, int32_t& status);

// The response matrix of the optimisation wells on the violated protection
// targets (see above), from the flow system of the interval ("sold",
// "solad", "solind", "solrs", "solx"; restored after every trial).
//   matrix          (NPT + 1) x NOW, 0 on entry
//   rowViolations   NPT: row r receives the violation of its target
//   wellPairs       2 per well and waters entry j: its level, and -1e38 on
//                   entry that receives the self coefficient s when tested
//   wellRates       NWB: the rates of the entries
//   wells           NOW: the entry j of each optimisation well
//   measured        NP: the measured head of each observation well at the
//                   interval end
//   rows            out: R
// A well is tested when its level is not 0, its rate is above its Qmin
// (word 7 of "georbg") by more than dq, its level above its Hmin (word 9)
// by more than 0.01 m and its right-hand side at most dq / 2. Coefficients
// below 1e-4 m per m3/s are 0. status: SOVIER 10, SOLVER 50 (no
// convergence) or a failing array service, "bruwirk" on the traceback.
void BRUWIRK(std::span<float> matrix, std::span<float> rowViolations, std::span<float> wellPairs,
             std::span<const float> wellRates, std::span<const int32_t> wells, std::span<const float> measured,
             int32_t& rows, int32_t& status);

// One step of the optimisation after a transient interval, for the
// optimisation wells of WELL_TARGETS (their entries j among the wells and
// waters, their names and limiting rates): the violations at the protection
// targets from the computed and measured heads of the gauge planes
// MESSSTELLEN::GEOPEG96 (shown above 0.05 m), and when a well is inside its time window the response matrix
// and its file "schum<step>.txt", the choice, the new rates in the boundary
// data of the wells ("georbg" words 1, 6 and 7, "georfw", "geohq") and in
// "optvbru", and the protocol of the step; after the last interval the
// table "bruoptq.dbf" in the result folder. Work arrays: wellPairs 2 NWB,
// wellRates NWB, matrix (NPT + 1) NOW, increments NOW, violations and reach
// NPT. status: "bruopt" on the traceback after a failure.
void BRUOPT(std::span<float> wellPairs, std::span<float> wellRates, std::span<float> matrix,
            std::span<float> increments, std::span<float> violations, std::span<float> reach, int32_t& status);

// y(r) = sum over k of x(k) A(r, k), r = 1..R.
void VERBER(std::span<const float> matrix, std::span<const float> x, std::span<float> y, int32_t rows,
            int32_t leading, int32_t wells);

// The greedy choice: first the well of the largest positive column sum,
// then, while a well not yet used reaches a violated target that no chosen
// well reaches (y(r) exactly 0), the one with the largest such coefficient
// (ties: the first met). A chosen well k gets x(k) = dhopt / s(k); its
// column sum is set to 0. x and y are NOW and R values.
void BRUOPTIMB(std::span<float> matrix, std::span<const float> self, std::span<float> x, std::span<float> y,
               int32_t rows, int32_t leading, int32_t wells, float dhopt);
