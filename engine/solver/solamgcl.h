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
// the library's solution. The library's tolerance is 0.2 tol, at most 1e-4
// (a relative residual), at most 1000 iterations.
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
// dump the system. status: error status ("solamgcl"). Timed under
// "solamgcl", its preparation under "amgclprep".
void SOLAMGCL(std::span<double> x, std::span<double> ad, std::span<double> d, std::span<double> rs,
              std::span<int32_t> ind, int32_t n, int32_t m, float& tol, int32_t& code, int32_t& iter,
              int32_t& node, int32_t& status);

// The parameter set of SOLAMGCL: the keys of the -amgcl settings that are
// set, in the order relax, coarse_enough, eps_strong, coarsening, solver,
// then the tolerance and the iteration limit of 1000.
void setAmgclParameters(AMGCL::Params* params, float tolerance);
