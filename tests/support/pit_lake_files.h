// The files of a pit lake that a section through it reads: the lake
// records of an output time as the engine saves them, the lake's contour
// file in the output folder's isoline and its surveyed bed (a cone) in
// database and result.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"
#include "foundation/store/memory.h"
#include "tests/support/lake_bed.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"

namespace pitlakes {

// The lake records of the output time under the array's name: per row the
// layer, -1e38, the name packed into the word's bits, the level.
inline void savedLakes(const std::string& array, const std::vector<std::pair<std::string, float>>& lakes) {
    std::vector<float> values;
    for (const auto& [name, level] : lakes) {
        std::array<int32_t, 1> packed{};
        MOVCTI(FIXEDTEXT::fit(name, 4), packed, 4);
        float word = 0.0f;
        std::memcpy(&word, packed.data(), sizeof word);
        values.insert(values.end(), {1.0f, -1.0e38f, word, level});
    }
    int32_t index = 0, status = 0;
    MEMDEF(array, MEMORYMOD::kReal, 4, 4, static_cast<int32_t>(lakes.size()), 0, 0, index, status);
    ASSERT_EQ(status, 0);
    MEMWTR(index, values, status);
    ASSERT_EQ(status, 0);
}

// The lake's contour file (a ring of radius 100 around the centre) in the
// output folder's isoline, its bed (a cone from 0 m at the centre to 20 m
// at the rim) in database and result.
inline void pitLake(const std::filesystem::path& out, const std::string& name, double cx, double cy,
                    bool bed = true) {
    std::filesystem::create_directories(out / "isoline");
    std::vector<double> x, y;
    for (int k = 0; k <= 12; ++k) {
        x.push_back(cx + 100.0 * std::cos(k * std::numbers::pi / 6));
        y.push_back(cy + 100.0 * std::sin(k * std::numbers::pi / 6));
    }
    int32_t pen = 1, status = 0;
    TLV::LINEFILES.comments = 0;
    const std::string file = (out / "isoline" / (name + ".bln")).string();
    TLV::ISOBLNWT(file, 13, pen, 10.0f, 1, 0, 0, " ", x, y, status);
    pen = 0;
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
    if (!bed) return;
    ::LakeBed mesh;
    mesh.polar(cx, cy, 100.0, 4, 12, cone(100.0, 0.0, 20.0));
    mesh.write(out, name);
}

}  // namespace pitlakes
