// The full matrix of a flow system in 1-based compressed rows, as the
// multigrid binding takes it.
#pragma once

#include <cstdint>
#include <vector>

#include "flow_system_fixture.h"

struct Csr {
    int32_t n = 0;
    std::vector<int32_t> ptr{1}, col;
    std::vector<double> val;
};

inline Csr rowsOf(const FlowSystem& s) {
    Csr c;
    c.n = s.n();
    const std::vector<double> a = s.dense();
    const size_t n = static_cast<size_t>(c.n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (a[j * n + i] == 0.0) continue;
            c.col.push_back(static_cast<int32_t>(j + 1));
            c.val.push_back(a[j * n + i]);
        }
        c.ptr.push_back(static_cast<int32_t>(c.col.size()) + 1);
    }
    return c;
}
