// Multigrid driver of the flow equations: solves the system of one
// non-linear iteration (named arrays as described in solucg.h) by algebraic
// multigrid through the binding of amgcl.h, with the settings of the
// command-line option -amgcl (amgclsolv.h).
#pragma once

#include <cstdint>
#include <span>

namespace AMGCL {
struct Params;
}

// x, ad, d, rs, ind: buffers of n, m, n, n and 2 x m values, which receive
// the stored system; afterwards d holds the full diagonal, ad the matrix value
// of each connection (negative conductances taken as 0, then negated) and x
// the solution.
//
// A node whose every connection has the value 0 (a node with a given head:
// the given-head step moved its couplings to the right-hand sides of its
// neighbours) is an equation of its own, solved as rs / d; the library
// solves the system of the other nodes, the free rows, with the stop test
// of a solve for the change of their heads from the start heads (A dx = rs -
// A x). Its tolerance is 0.2
// tol, at most 1e-4, a residual relative to the imbalance of the free rows at
// their start heads, at most 1000 iterations: neither the given heads (whose
// right-hand sides are heads of metres where the free rows hold flows) nor
// the storage of the heads of the step before count in the norm the
// residual is measured against. A residual of 1e-11 times the right-hand
// side of the free rows, where the rounding of the equations' terms sets
// in, counts as converged too.
//
// The library's solver with its hierarchy is kept for the next call. The
// next system is solved on it while it has the same parameters and pattern
// and each of its values stays within a factor of 100 of the value the
// hierarchy was built on (entries that fall to 0 or rise from it aside); it
// is built anew for the next system once a solve on it took more than (1 +
// share) times the iterations of the first solve on it and two more (share:
// the rebuild setting of -amgcl, amgclsolv.h; a negative share builds it
// for every system), and at once when a solve on a kept hierarchy does not
// converge (the solve is then repeated on the new one).
//
// code 0: converged, "solx" receives x, tol the library's residual.
// code 20: not converged - the residual is not a finite number or above the
//   tolerance, the solution holds values that are not finite, or a node has
//   a zero diagonal (the line "l: " with their count goes to the console and
//   the protocol, and only where a person can answer does the run pause);
//   "solx" keeps the start heads, tol receives the largest head change (at
//   most 9999.9) and node its node (for a zero diagonal: 0 and the first
//   such node).
// iter: the library's iterations. With the report setting the library's
// report and the line "Iterationen AMGCL: " are shown. When the run is not
// unattended and the text dump switch is on, the user is asked whether to
// dump the system (the whole system, every node). status: error status
// ("solamgcl"). Timed under "solamgcl", its preparation under "amgclprep".
void SOLAMGCL(std::span<double> x, std::span<double> ad, std::span<double> d, std::span<double> rs,
              std::span<int32_t> ind, int32_t n, int32_t m, float& tol, int32_t& code, int32_t& iter,
              int32_t& node, int32_t& status);

// Releases the solver kept for the next system (tests, and a run that
// starts anew).
void SOLAMGCL_RELEASE();

// The parameter set of SOLAMGCL: the keys of the -amgcl settings that are
// set, in the order relax, coarse_enough, eps_strong, coarsening, solver,
// then the tolerance and the iteration limit of 1000.
void setAmgclParameters(AMGCL::Params* params, float tolerance);
