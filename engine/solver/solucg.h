// Conjugate-gradient driver of the flow equations, and the pieces that the
// multigrid driver shares with it: reading the system of one iteration from
// its named arrays, the largest head change after a failed solve, and the
// text dump of a solved system.
//
// The system of one non-linear iteration lives in the named arrays "sold"
// (own diagonal terms, n), "solad" (conductance of each of the m
// connections; a negative value marks a coupling already moved to the
// right-hand side), "solind" (2 x m node pairs), "solrs" (right-hand side)
// and "solx" (start heads, then the solution); see linucgd.h for the
// equations. A driver works on copies in buffers of its caller and writes
// only "solx", and that only after a converged solve.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Result codes of the drivers.
constexpr int32_t kSolverConverged = 0;
constexpr int32_t kSolverNotConverged = 20;
// The largest head change reported after a failed solve is capped here (m).
constexpr float kLargestReportedChange = 9999.9f;

// Reads "sold" into d, "solrs" into rs, "solind" into ind, "solad" into ad
// (negative values becoming 0 in the copy) and "solx" into x. A missing
// array has been reported by the memory store when status is above 0.
void readEquationSystem(std::span<double> x, std::span<double> ad, std::span<double> d, std::span<double> rs,
                        std::span<int32_t> ind, int32_t& status);

// After a failed solve: reads the start heads of "solx" into start and finds
// the largest |x(i) - start(i)| of the n nodes and the first node (1-based)
// that reaches it. A change that is not a finite number counts as the
// largest; change is capped at 9999.9.
void largestHeadChange(std::span<const double> x, std::span<double> start, int32_t n, float& change,
                       int32_t& node, int32_t& status);

// Gives every node whose connections all have the value 0 (a node with a
// given head, whose couplings the given-head step moved to its neighbours)
// its head rs / d in x, where d is not 0. The conjugate-gradient iteration
// then leaves such a node as it is: its residual is 0 from the start, so it
// neither moves nor counts in the stop test, where its residual would be a
// head in metres among flows.
void startGivenHeads(std::span<double> x, std::span<const double> ad, std::span<const double> d,
                     std::span<const double> rs, std::span<const int32_t> ind, int32_t n, int32_t m);

// The level nodes of wells and lakes, which come before the grid volumes:
// the nodes beyond the grid's start heads "solh0" (0 without them).
int32_t levelNodeCount(int32_t n, int32_t& status);

// A level node of a given flow (a well or lake at its rate, its own term at
// most 1e-20) passes its flow whole to the other ends of its connections: a
// connection that outweighs the further terms of its other end (those to
// nodes that are no level node) more than 1e6 times (a screen of ordinary
// conductivity in a tight aquifer, in one layer or in several) leaves them
// below the rounding of that end's sums, and is solved at 1e4 times them
// (its share); its resistance, a ten-thousandth of the other end's way on,
// bears on no flow. A node whose own term is more than 1e-12 of its
// connections (a well in cells of 1e-20 m/s) is solved without it.
struct PendantLink {
    int32_t connection = 0, other = 0;  // from 0
    double conductance = 0.0, share = 1.0;
};
struct Pendant {
    int32_t node = 0;  // from 0
    double own = 0.0;
    std::vector<PendantLink> links;  // every connection of the node
};
// The nodes among the first levelNodes of the system (own terms d, the
// conductances ad above 0 of its m connections ind) that the rule takes.
std::vector<Pendant> findPendants(std::span<const double> ad, std::span<const double> d,
                                  std::span<const int32_t> ind, int32_t n, int32_t m, int32_t levelNodes);
// Forward, before a solve: the pendant connections at their shares, the
// nodes' own terms 0 and their start heads at the balance of their flows
// rs. Back, after it (the matrix completed: d the diagonal, ad the negated
// conductances): the whole conductances and own terms, and each node's head
// at the balance of its flow over its whole conductances from the heads of
// its other ends.
void solvePendantsAtShare(std::span<const Pendant> pendants, std::span<double> ad, std::span<double> d,
                          std::span<const double> rs, std::span<double> x, bool forward);

// True when every one of the first n values is a finite number.
bool allFinite(std::span<const double> values, int32_t n);

// Writes the solved system as the three text files "d_rs<suffix>.txt",
// "ad<suffix>.txt" and "x<suffix>.txt" in the current folder: node names
// (13 characters and ";") and numbers in exponent form 13 wide with 5
// decimals; d, ad and x as the solver leaves them, the start heads from
// "solx". Then shows "d, ad, rs, x saved". A file that cannot be written
// gives TALVERON 30; a node name that cannot be formed passes its status on.
// Files already written stay.
void writeEquationDump(std::string_view suffix, std::span<const double> d, std::span<const double> ad,
                       std::span<const int32_t> ind, std::span<const double> rs, std::span<const double> x,
                       int32_t n, int32_t m, int32_t& status);

// The system and work vectors of one conjugate-gradient solve: x, ad, d, rs,
// ind buffers of n, m, n, n and 2 x m values; w1 .. w6 work vectors of n and
// wc of m values.
struct ConjugateGradientSystem {
    std::span<double> x;
    std::span<double> ad;
    std::span<double> d;
    std::span<double> rs;
    std::span<int32_t> ind;
    std::span<double> w1;
    std::span<double> w2;
    std::span<double> w3;
    std::span<double> w4;
    std::span<double> w5;
    std::span<double> w6;
    std::span<double> wc;
    int32_t n = 0;
    int32_t m = 0;
    // The solve whose heads end an iteration: they must carry the step's
    // water (stepWaterTolerance), not only stop changing.
    bool carriesWater = false;
};

// The share of the step's water that the residuals of a solve that carries
// it may leave: the sum of their magnitudes at most this share of what the
// sub-step's start heads leave unbalanced plus the water that moves between
// the nodes at them.
constexpr double kStepWaterShare = 1e-4;
// The share of the flows from outside the nodes (their own terms) that the
// residuals of a solve of a steady run under #epsst may leave: its balance
// error sums the nodes' net flows, and the residuals' sum is its part of
// them, here at most 2e-3 % against the finest #epsst of 0.01 %.
constexpr double kSteadyFlowShare = 1e-5;
// The share of the magnitudes of the equations' terms below which their
// residuals are rounding.
constexpr double kResidualRounding = 1e-13;

// The largest sum of the residual magnitudes (m3/s) of a solve that carries
// the step's water: kStepWaterShare of the sum of the magnitudes of what the
// sub-step's start heads ("solh0" for the grid volumes, which follow the
// level nodes; the nodes with given heads, all of whose connections are 0,
// and the level nodes at x) leave unbalanced in the system, plus the water
// that moves between the nodes at them; no finer than kResidualRounding of
// the magnitudes of the terms at x. ad holds the conductances (none below 0),
// d the own terms. The head change of a solve says nothing of its balance
// where a near-singular system (a closed box of little storage) moves little
// in each iteration: a tiny recharge would be lost step by step.
double stepWaterTolerance(std::span<const double> x, std::span<const double> ad, std::span<const double> d,
                          std::span<const double> rs, std::span<const int32_t> ind, int32_t n, int32_t m,
                          int32_t& status);

// Solves the system of one iteration by conjugate gradients (LINUCGD), the
// nodes with given heads started at their heads (startGivenHeads).
// x, ad, d, rs, ind: buffers of n, m, n, n and 2 x m values; w1 .. w6 work
// vectors of n and wc of m values. tol: head-change tolerance in (m); with a
// tolerance of at most 1e-8 the largest residual is checked too, against a
// volume error of 0.05 m3 over the current output interval (at most a year);
// a solve that carries the step's water checks the sum of the residuals'
// magnitudes against stepWaterTolerance. A system with nodes solved at
// their shares (findPendants) is factorised with those nodes after the
// cells they are joined to, and its heads settle only once the rate of
// their changes is measured, so that they lie within tol of the solution
// as every other system's do.
// code: 0 converged ("solx" receives the solution); 20 not converged within
// 1000 iterations, or on values that are not finite numbers ("solx" keeps
// the start heads, tol receives the largest head change, at most 9999.9,
// and node its node). iter: iterations made. Too many zero pivots end with
// SOLVER 40 (after the question whether to write "pivot.err"). When the run
// is not unattended and the text dump switch is on, the user is asked
// whether to dump the system. status: error status ("solucg").
void SOLUCG(const ConjugateGradientSystem& system, float& tol, int32_t& code, int32_t& iter, int32_t& node,
            int32_t& status);

// Gives up the row layout that SOLUCG keeps for the next solve of the run;
// the next solve lays the rows out anew.
void SOLUCG_RELEASE();
