// The triangle file of a lake bed or a survey read in both of its forms:
// the old one (the triangle count alone in the header, the three corners
// alone on a triangle's line) and the new one (five header numbers, corners
// and neighbours), with line feeds or carriage returns and line feeds; a
// count that the lines cannot hold, a negative count and a field that is no
// number are damage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/formats/lake_files_layout.h"

namespace {

namespace fs = std::filesystem;

std::string field(int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%10d", v);
    return b;
}

// Triangle k (from 1) has the corners k, k + 1, k + 2.
std::array<int32_t, 3> cornersOf(int32_t k) {
    return {k, k + 1, k + 2};
}

std::string oldForm(int32_t count, int32_t lines, const std::string& end) {
    std::string text = field(count) + end;
    for (int32_t k = 1; k <= lines; ++k) {
        const auto c = cornersOf(k);
        text += field(c[0]) + field(c[1]) + field(c[2]) + end;
    }
    return text;
}

std::string newForm(int32_t count) {
    LAKEFILES::Triangulation t;
    t.head = {count, count + 2, 0, 0, 0};
    for (int32_t k = 1; k <= count; ++k) {
        t.corners.push_back(cornersOf(k));
        t.neighbours.push_back({k > 1 ? k - 1 : 0, k < count ? k + 1 : 0, 0});
    }
    return LAKEFILES::triangulationText(t);
}

TEST(TriangleFile, BothFormsAreReadAndDamageIsTold) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_trifile_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "lake.tri").string();
    struct Case {
        const char* why;
        std::string text;
        LAKEFILES::TriangulationRead result;
        int32_t count;
        bool neighbours;
    };
    using R = LAKEFILES::TriangulationRead;
    const Case cases[] = {
        {"old form, 40 triangles", oldForm(40, 40, "\n"), R::kRead, 40, false},
        {"old form, carriage returns", oldForm(40, 40, "\r\n"), R::kRead, 40, false},
        {"old form, the last line without its end", [] {
             std::string s = oldForm(3, 3, "\n");
             s.pop_back();
             return s;
         }(), R::kRead, 3, false},
        {"new form, 40 triangles", newForm(40), R::kRead, 40, true},
        {"no triangle", field(0) + "\n", R::kRead, 0, false},
        {"a count beyond the lines", oldForm(41, 40, "\n"), R::kDamaged, 0, false},
        {"a count far beyond the file", oldForm(2000000000, 2, "\n"), R::kDamaged, 0, false},
        {"a negative count", oldForm(-1, 0, "\n"), R::kDamaged, 0, false},
        {"a corner that is no number", field(1) + "\n" + field(1) + "         x" + field(3) + "\n", R::kDamaged, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        LAKEFILES::Triangulation t;
        ASSERT_EQ(LAKEFILES::readTriangulation(path, t), c.result);
        if (c.result != R::kRead) continue;
        EXPECT_EQ(t.head[0], c.count);
        ASSERT_EQ(t.corners.size(), static_cast<size_t>(c.count));
        ASSERT_EQ(t.neighbours.size(), static_cast<size_t>(c.count));
        for (int32_t k = 1; k <= c.count; ++k) {
            const auto at = static_cast<size_t>(k - 1);
            EXPECT_EQ(t.corners[at], cornersOf(k)) << k;
            const std::array<int32_t, 3> n =
                c.neighbours ? std::array<int32_t, 3>{k > 1 ? k - 1 : 0, k < c.count ? k + 1 : 0, 0}
                             : std::array<int32_t, 3>{0, 0, 0};
            EXPECT_EQ(t.neighbours[at], n) << k;
        }
    }
    LAKEFILES::Triangulation none;
    EXPECT_EQ(LAKEFILES::readTriangulation((folder / "absent.tri").string(), none), R::kMissing);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
