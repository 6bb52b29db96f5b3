// The values of a saved array file (an array of a saved run, "h_202007.01")
// as the store reads it back, widened to double; empty after a failure,
// which the test is told of. Needs an open store.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/memory.h"

namespace SAVEDARRAY {

inline std::vector<double> values(const std::filesystem::path& file) {
    std::string name(8, ' ');
    int32_t status = 0, length = 0;
    std::array<int32_t, 4> d{};
    MEMIN(name, file.string(), status);
    EXPECT_EQ(status, 0) << file;
    if (status != 0) return {};
    const int32_t index = MEMNR(name);
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    size_t n = 1;
    for (int32_t e : d) n *= static_cast<size_t>(std::max(e, 1));
    std::vector<double> values(n);
    std::vector<float> real(n);
    int32_t type = 0;
    MEMTYP(index, type, status);
    if (type == MEMORYMOD::kReal) {
        MEMRDR(index, real, status);
        values.assign(real.begin(), real.end());
    } else {
        MEMRDD(index, values, status);
    }
    EXPECT_EQ(status, 0) << file;
    MEMDEL(index, status);
    return values;
}

}  // namespace SAVEDARRAY
