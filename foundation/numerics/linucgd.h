// Conjugate gradients with an incomplete LDL-transposed preconditioner for one
// symmetric flow equation system.
//
// The system is held as own diagonal terms d (one per node), one conductance
// ad per connection and the node pairs ind (2 x m 1-based node numbers, the
// ends of connection k + 1 at ind[2k] and ind[2k + 1]). Equation i reads
//   (d(i) + sum of ad(k) over the connections k at i) x(i)
//     - sum over the same connections of ad(k) x(other end of k) = rs(i),
// so the matrix is symmetric, and with non-negative terms a diagonally
// dominant M-matrix. When the list is grouped by first node (every
// connection joins i < j, the first nodes never falling along the list: the
// list of the model build), products and sweeps walk the connections row by
// row with 4-byte node numbers, grouped by first and by second node (built
// for the call: 8 bytes per node and 20 per connection, the factors in the
// second grouping's order among them, or kept by the caller from one solve
// to the next while the connections stay the same); otherwise they walk the
// list itself. Both add the same terms in the same order, so the results are
// the same to the last bit. On a grouped list of a large system the passes
// of an iteration are shared by the cores of the process's CPU affinity
// (the sweeps by blocks of rows that wait for the blocks they read), again
// with every term in its place. The two sums of an iteration, (p, q) and
// (r, z), are taken block by block of kCgSumRows rows, the partial sums of
// the blocks added in block order, on one thread as on a team: the results
// do not depend on the number of threads either.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/base/parallel.h"

// The grouping of a connection list by first and by second node (n nodes
// and m connections; n = -1: none). A caller that solves several systems
// of the same connections keeps one for all of them: each solve checks, connection by
// connection, that the list is still the one grouped and groups it anew
// where it is not. reach: for each block of kCgSumRows rows, one past the
// farthest node that its rows join (at least one past its rows, and as far
// as the block before).
struct CgRows {
    std::vector<int32_t> start, col, lowStart, lowCol, lowAt, reach;
    PARALLEL::Buffer<double> lowFactor;
    int32_t n = -1, m = -1;
    // For a solve shared by a team of threads (members > 1; 0: none made):
    // the off-diagonal values in the order of the grouping by second node;
    // the blocks of consecutive rows that the sweeps take whole (block b
    // holds the rows blockBegin[b] .. blockBegin[b + 1] - 1), with the
    // blocks each must wait for in the forward and in the backward sweep
    // (block b's in needs[needStart[b] .. needStart[b + 1] - 1]); each
    // member's blocks in the order in which it sweeps them (member t's in
    // order[orderStart[t] .. orderStart[t + 1] - 1]). The values and the
    // factors are filled whole before they are read: their fresh storage
    // is first written by the passes that fill them, on every thread.
    PARALLEL::Buffer<double> lowValue;
    std::vector<int32_t> blockBegin, forwardNeeds, forwardNeedStart, backwardNeeds, backwardNeedStart;
    std::vector<int32_t> forwardOrder, forwardOrderStart, backwardOrder, backwardOrderStart;
    int32_t members = 0;
};

// The rows of a block of the iteration's sums: the sum of a b over the
// nodes is that of the blocks' partial sums in block order, each partial
// sum taken over its block's nodes in order (a system of at most this many
// nodes sums in node order).
constexpr int32_t kCgSumRows = 8192;

// Adds every conductance to the diagonal of both its nodes and negates it:
// afterwards d holds the full diagonal of the matrix and ad the off-diagonal
// value shared by (i, j) and (j, i).
void completeMatrix(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind, int32_t m);

// The arguments of LINUCGD, by their names. The system of n nodes and m
// connections: d (n) and ad (m) come back completed (completeMatrix), rs
// and ind are unchanged, x holds the start heads and receives the
// solution; r, z, p, q, w, piv (n each) and c (m) are work vectors. tolh is
// the head-change tolerance and receives the last head change, tolr the
// residual tolerance (0: no residual check), maxit the iteration limit and
// receives the iterations done, node the node beyond the zero-pivot limit.
// kept: the grouping kept from the solve before (nullptr: one made for this
// solve and given up after it).
struct LinucgdArguments {
    std::span<double> d, ad;
    std::span<const int32_t> ind;
    std::span<const double> rs;
    std::span<double> x, r, z, p, q, w, piv, c;
    int32_t n = 0, m = 0;
    float tolh = 0.0f, tolr = 0.0f;
    // The largest sum of the magnitudes of the equation residuals, m3/s, that
    // a converged solve leaves (0: not checked): the water of the step that
    // its heads do not carry.
    double tolrSum = 0.0;
    int32_t maxit = 0, node = 0;
    CgRows* kept = nullptr;
    // The head changes whose rate the iteration must have measured before
    // its heads may settle (0 and 1: the first change settles where it is
    // below tolh; a change of 0 settles at once).
    int32_t rateChanges = 0;
    // The threads that share the iteration: 0 takes one per core of the
    // process's CPU affinity for a system of a grouped list of at least
    // kCgSharedNodes nodes, one thread otherwise. The heads, iteration count and
    // head change are the same to the last bit on any number of threads.
    int32_t threads = 0;
    // Of these, the members of the team at work in every pass (0: as many
    // as the solves before on a team of as many threads found fastest, at
    // first all; the team then takes members out or back as its iterations
    // are faster with fewer or more, on a machine busy with other work).
    int32_t working = 0;
};

// The fewest nodes of a system whose iteration is shared by the cores on its own.
constexpr int32_t kCgSharedNodes = 100000;

// Solves the system of a.n nodes and a.m connections from the start heads
// in a.x.
// The iteration stops when the largest head change of an iteration is below
// tolh, what the rate of the last changes still gives to go below half of
// it (measured from rateChanges changes on), and, with tolr above 0, the
// largest equation residual is at most tolr, and with tolrSum above 0 the
// sum of their magnitudes at most tolrSum
// (otherwise the head tolerance is tightened and the iteration goes on; an
// iteration whose heads passed the head test once and that then reaches the
// limit ends converged, with the residual left as it is).
// Nodes whose pivot of the incomplete factorisation vanishes (1e-25 or
// less, or 1e-25 times the node's full diagonal where that is below 1, so
// that a node of terms far below the others' is factorised at its own scale)
// keep their start heads at every convergence test; up to 1000 such pivots
// are tolerated. The diagonal step of the preconditioner gives 0 at a pivot
// of 1e-20 or less, or 1e-20 times a diagonal below 1.
// status: 0 converged (tolh = last head change, maxit = iterations);
//         4 more than 1000 zero pivots (node = the node beyond the limit, x
//           unchanged);
//         5 not converged: the iteration limit maxit was passed (maxit + 1
//           updates) or the iteration broke down on a value that is not a
//           finite number (a right-hand side or a term that is NaN or
//           infinite, a vanishing or overflowing step); x holds the last
//           finite iterate, tolh its head change, maxit the iterations.
// No message is shown. Timed under "linucg".
void LINUCGD(LinucgdArguments& a, int32_t& status);

// The members at work that the last shared solve (without a given number)
// settled on, and its team's size (0 and 0 before any).
struct CgTeamPace {
    int32_t members = 0, working = 0;
};
CgTeamPace lastCgTeamPace();
