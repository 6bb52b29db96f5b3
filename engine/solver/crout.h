// Dense LU solver of small systems (the normal equations of the parameter
// identification).
#pragma once

#include <cstdint>
#include <span>

// Solves A x = b in place: LU decomposition by Crout's method with partial
// pivoting by implicitly scaled rows, then forward and back substitution.
// a: the n x n matrix by columns (element (i, j) at a[(j - 1) n + i - 1]),
// overwritten by its factors in row-permuted order (U on and above the
// diagonal, L below it with a unit diagonal that is not stored); b: the
// right-hand side in, the solution out. A pivot that becomes exactly 0 is
// replaced by 1e-20, so a singular matrix without a zero row still gives a
// result. The pivot rows and row scales are taken from the work area in the
// block "crout". Failures leave a and b unchanged: CROUT 10 when the work
// area is too small, CROUT 20 for a row of zeros ("ludcmp").
void CROUT(std::span<double> a, std::span<double> b, int32_t n, int32_t& status);
