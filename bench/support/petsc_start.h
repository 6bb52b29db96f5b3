// PETSc starts through the multigrid binding, as it does in a run, so that
// a benchmark measures the solves and not the start of the library.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/solver/amgcl.h"

inline void startPetsc() {
    AMGCL::Params* p = AMGCL::AMGCL_PARAMS_CREATE();
    const std::vector<int32_t> ptr{1, 2}, col{1};
    const std::vector<double> val{1.0}, rhs{1.0};
    std::vector<double> x{0.0};
    AMGCL::Solver* s = AMGCL::AMGCL_SOLVER_CREATE_F(1, ptr, col, val, p);
    AMGCL::AMGCL_SOLVER_SOLVE(s, rhs, x);
    AMGCL::AMGCL_SOLVER_DESTROY(s);
    AMGCL::AMGCL_PARAMS_DESTROY(p);
}
