// LU decomposition of small dense systems by Crout's method with implicit
// partial pivoting (each row scaled by its largest absolute element when
// pivots are compared), and the substitution with the factors. The
// engine's solver of the normal equations (engine/solver/crout.h) and the
// tool box's control-point transformations use it.
//
// a: n x n doubles by columns, element (i, j) at a[(j - 1) n + i - 1]
// (1-based i, j); LUDCMP overwrites it with the factors of the
// row-permuted matrix (L below the diagonal with its unit diagonal not
// stored, U on and above it). indx(j): the row exchanged with row j at
// step j (1-based). vv: the row scales, 1 / largest |a(i, j)| of row i.
#pragma once

#include <cstdint>
#include <span>

namespace DENSELU {

// Fills the row scales; the first row whose elements are all zero
// (1-based), or 0 when there is none.
int32_t rowScales(std::span<const double> a, int32_t n, std::span<double> vv);
// The decomposition with the row scales in vv. Among equal scaled pivot
// candidates the later row wins; a pivot of exactly 0 becomes 1e-20.
void decompose(std::span<double> a, int32_t n, std::span<int32_t> indx, std::span<double> vv);
// Replaces b by the solution with the factors of decompose (leading zeros
// of the permuted right-hand side are skipped).
void substitute(std::span<const double> a, int32_t n, std::span<const int32_t> indx, std::span<double> b);

// The relative size below which a pivot counts as zero: a pivot whose
// magnitude is at most this times the largest |a(i, j)| of the matrix.
constexpr double kSingularPivot = 1e-12;

// Scales, decomposition and the test of every pivot against the scale of
// the matrix: false for a singular system (a row of zeros, or a pivot
// that vanishes against the matrix's scale), so that no caller solves with
// the 1e-20 stand-in. a is decomposed in either case unless a row is zero.
bool LUDCMP(std::span<double> a, int32_t n, std::span<int32_t> indx, std::span<double> vv);
// The substitution for one right-hand side; a and indx stay as they are.
void LUBKSB(std::span<const double> a, int32_t n, std::span<const int32_t> indx, std::span<double> b);
// LUDCMP, then LUBKSB when the system is regular; false (b unchanged)
// for a singular one.
bool CROUT(std::span<double> a, std::span<double> b, int32_t n, std::span<double> vv, std::span<int32_t> indx);

}  // namespace DENSELU
