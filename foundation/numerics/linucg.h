// Conjugate gradients with an incomplete Cholesky preconditioner without
// fill-in, for the gap filling of a contour grid: the system of n nodes is
// a diagonal plus a symmetric edge list with one coupling per edge (node
// pairs 2 x m, 1-based, the smaller node first, in ascending order of the
// first node), A(i, j) = A(j, i) = -c(e) and A(k, k) the given diagonal
// plus the couplings at k. Everything in double precision on the caller's
// work arrays; nothing allocated, nothing shown.
#pragma once

#include <cstdint>
#include <span>

// The system of n nodes and m edges and the work vectors of LINUCG: d the
// diagonal part not coming from edges (out: the full diagonal, empty rows
// 1); c the couplings (out: negated); pairs unchanged; b the right-hand side
// (out: empty rows their start value); x start values (out: the solution,
// also after status 5; unchanged after status 4); r, z, p, q, f (n each) and
// l (m) work.
struct LinucgSystem {
    std::span<double> d;
    std::span<double> c;
    std::span<const int32_t> pairs;
    std::span<double> b;
    std::span<double> x;
    std::span<double> r;
    std::span<double> z;
    std::span<double> p;
    std::span<double> q;
    std::span<double> f;
    std::span<double> l;
    int32_t n = 0;
    int32_t m = 0;
};

// Solves the system. tolerance: in the tolerance of the largest change of a
// value in a pass (either way), out the last change; passLimit: in the
// limit, out the passes made (on success only); node: the failing node
// (status 4 only).
// status: 0 converged (also without a pass, for a tolerance of 1 or more);
//         4 a pivot of the preconditioner below 1e-25 in magnitude;
//         5 not converged after passLimit + 1 passes (x the last iterate).
void LINUCG(const LinucgSystem& system, float& tolerance, int32_t& passLimit, int32_t& node, int32_t& status);
