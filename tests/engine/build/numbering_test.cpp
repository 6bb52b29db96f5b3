// Numbering of the finite volumes over the global grid, magnifiers and
// subdivided cells.
#include <gtest/gtest.h>

#include <vector>

#include "build_fixture.h"

namespace {

// Checks how volumes are numbered by building small grids and reading the results back. Each test
// sets up a grid, may thin a cell or add a magnifier, runs discretise, and then compares two
// opposite mappings: geogit from grid cell to volume, and divizu, decoded by cell(), from volume
// to its place.
class Numbering : public BuildFixture {
  protected:
    // Unpacked packed cell index of volume v: magnifier, column, row, layer.
    std::array<int32_t, 4> cell(int32_t v) {
        const auto divizu = ints("divizu");
        // Volumes count from 1 and the vector from 0, hence v - 1.
        int32_t key = divizu[static_cast<size_t>(v - 1)], b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, b, c, r, s);
        return {b, c, r, s};
    }
};

TEST_F(Numbering, GlobalCellsColumnFastestThenRowThenLayer) {
    grid(3, 2, 2);
    setThickness(0, 2, 1, 1, 0.0f);  // inactive
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 11);
    EXPECT_FALSE(exists("luigit"));
    EXPECT_FALSE(exists("divlnvf"));
    const std::vector<int32_t> expected = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(ints("geogit"), expected);
    EXPECT_EQ(cell(1), (std::array<int32_t, 4>{0, 1, 1, 1}));
    EXPECT_EQ(cell(2), (std::array<int32_t, 4>{0, 3, 1, 1}));
    EXPECT_EQ(cell(11), (std::array<int32_t, 4>{0, 3, 2, 2}));
}

TEST_F(Numbering, LayerOrderTwoNumbersTheLastLayerFirst) {
    grid(2, 1, 3, false);
    discretise();
    // Layer 3 holds the last two entries and gets volumes 1 and 2.
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(cell(1), (std::array<int32_t, 4>{0, 1, 1, 3}));
}

TEST_F(Numbering, MagnifierCellsAreNumberedTogetherAtTheirGlobalCell) {
    grid(3, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 2, 1);
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 6);
    // The middle cell holds -1 instead of a volume; its 2 x 2 magnifier cells take 2 to 5, so the
    // next global cell gets 6.
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{1, -1, 6}));
    EXPECT_FALSE(exists("luigit"));  // consumed by the coupling matrix
    EXPECT_EQ(cell(2), (std::array<int32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(cell(3), (std::array<int32_t, 4>{1, 2, 1, 1}));
    EXPECT_EQ(cell(4), (std::array<int32_t, 4>{1, 1, 2, 1}));
    EXPECT_EQ(cell(5), (std::array<int32_t, 4>{1, 2, 2, 1}));
}

}  // namespace
