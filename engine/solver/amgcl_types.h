// The records that the multigrid binding (amgcl.h) and the library behind
// it hand each other: a parameter set, a solver (whose record only the
// library knows), a matrix of sorted rows, the outcome of a solve and of a
// further matrix.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/parallel.h"

namespace AMGCL {

// A parameter set: keys with their values as text, in the order set.
struct Params {
    std::vector<std::pair<std::string, std::string>> entries;
    // Test hook: PETSc options passed on as they are (name with "-").
    std::vector<std::pair<std::string, std::string>> rawOptions;
};

struct Solver;

// A matrix in 0-based compressed rows, each row sorted by column without
// repeats (starts n + 1, columns and values as many as the rows hold).
struct SortedRows {
    PARALLEL::Buffer<int32_t> starts, columns;
    PARALLEL::Buffer<double> values;
};

struct Convergence {
    int32_t iterations = 0;
    // |b - Ax| / |b| of the solution returned (0 for b = 0; NaN when the
    // solve could not take place or b is not finite).
    double residual = 0.0;
};

// How a solver took the matrix of a further system.
enum class Update {
    Kept,        // the new values are in, the hierarchy stays
    NewPattern,  // another pattern (or no hierarchy yet): nothing changed
    Changed,     // a value moved too far from the one the hierarchy was built on: nothing changed
};

}  // namespace AMGCL
