// Settings of the multigrid method of the flow solver, given on the command
// line with "-amgcl", and the multigrid solve of the contour interpolation.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <string_view>

namespace AMGCLSOLV {

struct Settings {
    std::string relaxation;  // empty: the solver's own choice
    std::string coarsening;
    std::string solverType;
    float epsilon = 0.01f;
    bool epsilonGiven = false;
    int32_t coarseEnough = 1000;
    bool coarseEnoughGiven = false;
    bool report = false;
    // The multigrid solver keeps its hierarchy for later systems of the same
    // pattern and sets it up anew once a solve on it takes more than 1 +
    // rebuildShare times the iterations of the first solve on it (and two
    // more); negative: a hierarchy for every system ("-amgcl rebuild").
    double rebuildShare = 0.5;
    // The processes that share the multigrid solves of a run started as a
    // plain process, itself included; 0: one per CPU of the process's
    // affinity ("-amgcl processes").
    int32_t processes = 1;
};

extern Settings SETTINGS;
// Back to the start state (tests); the solver kept by the multigrid driver
// is released.
void reset();

// Stores the settings: a type text replaces the stored one only when it is
// one of the accepted names; coarse-enough and epsilon are set only when
// given and readable as a whole number or a real. Absent texts are empty.
void SET_AMGCL_OPTIONS(std::string_view relaxation, std::string_view coarsening, std::string_view solver,
                       bool coarseEnoughGiven, std::string_view coarseEnoughText, bool epsilonGiven,
                       std::string_view epsilonText, bool report);

// The rebuild setting: a share written as a number of at least 0, or
// "always" (a hierarchy for every system); any other text leaves the setting
// as it is.
void SET_REBUILD(std::string_view text);

// The processes setting: a whole number of at least 1, or "cores" (one per
// CPU of the process's affinity); the multigrid library starts the helping
// processes with its first solver. Any other text leaves the setting as it
// is. Under an MPI launcher the setting is not used, and a message (SOLVER
// 130) says so.
void SET_PROCESSES(std::string_view text);

// Whether the stores above take value for the setting word of "-amgcl"
// ("relax", "coarse", "solver", "eps_precon", "coarse_enough", "rebuild",
// "processes"): one of the accepted names, a readable number (a share of at
// least 0 or "always", processes at least 1 or "cores"). The command line
// refuses a value that none would take.
bool ACCEPTS(std::string_view setting, std::string_view value);

}  // namespace AMGCLSOLV

namespace AMGCLSOLV {

// Solves the system of the contour interpolation with the multigrid
// library: the matrix diag(d) + sum over the connections k = (p, q) of
// ad(k) (e_p - e_q)(e_p - e_q)^T, held as for LINUCGD (d and ad come back
// completed: every coefficient added to the diagonal of both its nodes and
// negated). A row whose diagonal is then exactly 0 becomes an identity row
// holding its start value. Entries of rhs and x above 1.2e38 count as 0 in
// the solve, and only the entries of x whose start value was below 1.2e38
// take the solution. Conjugate gradients with smoothed aggregation, coarse
// enough at 2000 unknowns; tolerance (in: the relative residual asked for,
// out: the one reached) and maxit (in: the limit, out: the iterations
// done). report becomes 5 when the iterations reached the limit (or the
// solve could not take place), else keeps the caller's value.
// report becomes 1, with every argument unchanged, when the work arrays
// cannot be had (or the arrays are shorter than n and m say).
void AMGCL_SOLVER_ISOL(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind,
                       std::span<double> rhs, std::span<double> x, float& tolerance, int32_t n, int32_t m,
                       int32_t& maxit, int32_t& report);

// The iterations and the residual of the last solve above, as the library
// returned them.
struct LastConvergence {
    int32_t iterations = 0;
    double residual = 0.0;
};
extern LastConvergence LAST;

}  // namespace AMGCLSOLV
