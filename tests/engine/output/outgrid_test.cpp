// Grid arrays gathered from per-volume arrays: the values of the volumes on
// a grid without magnifiers, volume-weighted means over a magnifier, and
// the magnifiers' own arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "engine/output/outpa00.h"
#include "output_fixture.h"
#include "foundation/base/subsystem.h"

namespace {

class Outgrid : public OutputFixture {
  protected:
    // Runs OUTGRID with buffers of the sizes the callers pass.
    int32_t gather(const std::string& source, const std::string& target, bool include) {
        const auto divizu = ints("divizu");
        const size_t cells = static_cast<size_t>(MODEL_SPOOL.m * MODEL_SPOOL.n * MODEL_SPOOL.l);
        const size_t largest = std::max(cells, divizu.size());
        std::vector<float> sourceBuffer(divizu.size(), 99.0f), targetBuffer(largest, 99.0f);
        std::vector<int32_t> counts(cells, 99);
        int32_t status = -1;
        OUTGRID(source, target, divizu, sourceBuffer, counts, targetBuffer, include, status);
        return status;
    }
    // Value of cell (i, j, l) of a grid array of c columns and r rows.
    float at(const std::vector<float>& grid, int32_t c, int32_t r, int32_t i, int32_t j, int32_t l) {
        return grid[static_cast<size_t>((l - 1) * c * r + (j - 1) * c + (i - 1))];
    }
};

// Without magnifiers every cell holds its volume's value and a cell without
// a volume the missing value; a present value of exactly the limit is
// missing too.
TEST_F(Outgrid, GlobalGridHoldsTheValuesOfItsVolumes) {
    grid(3, 2, 2);
    setThickness(0, 2, 2, 1, 0.0f);  // no volume in cell (2, 2, 1)
    discretise();
    volumeReals("pavtst", [&](int32_t v, int32_t) {
        const Cell c = cellOf(v);
        if (c.c == 3 && c.r == 1 && c.s == 2) return -1.0e35f;
        return 100.0f * c.s + 10.0f * c.r + c.c;
    });
    ASSERT_EQ(gather("pavtst", "geotst", true), 0) << output();
    const auto g = reals("geotst");
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(dims("geotst"), (std::array<int32_t, 4>{3, 2, 2, 0}));
    for (int32_t l = 1; l <= 2; ++l)
        for (int32_t j = 1; j <= 2; ++j)
            for (int32_t i = 1; i <= 3; ++i) {
                float expected = 100.0f * l + 10.0f * j + i;
                if ((i == 2 && j == 2 && l == 1) || (i == 3 && j == 1 && l == 2)) expected = PARTABLE::kMissing;
                EXPECT_EQ(at(g, 3, 2, i, j, l), expected) << i << j << l;
            }
}

// A 2 x 2 x 1 magnifier over global cell (2, 1, 1): the global cell takes
// the mean of the present magnifier values only with the include flag;
// the magnifier's own array takes every value, missing ones included.
TEST_F(Outgrid, MagnifierVolumesGiveTheirMeanToTheCellTheyRefine) {
    struct Case {
        float fourth;
        bool include;
        float expected;
    };
    const Case cases[] = {{6.0f, true, 3.0f}, {-1.0e38f, true, 2.0f}, {6.0f, false, PARTABLE::kMissing}};
    for (const Case& k : cases) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        grid(2, 1, 1);
        magnifier(1, 2, 2, 1, 1, 1, 1, 2, 2, 1);
        discretise();
        volumeReals("pavtst", [&](int32_t v, int32_t) {
            const Cell c = cellOf(v);
            if (c.b == 0) return 7.0f;
            const int32_t n = c.c + 2 * (c.r - 1);  // 1 .. 4
            return n == 4 ? k.fourth : std::array<float, 3>{1.0f, 2.0f, 3.0f}[static_cast<size_t>(n - 1)];
        });
        ASSERT_EQ(gather("pavtst", "geotst", k.include), 0) << output();
        const auto g = reals("geotst");
        ASSERT_EQ(g.size(), 2u);
        EXPECT_EQ(g[0], 7.0f);
        EXPECT_FLOAT_EQ(g[1], k.expected) << k.include << " " << k.fourth;
        const auto lu = reals("lu!tst");
        EXPECT_EQ(dims("lu!tst"), (std::array<int32_t, 4>{2, 2, 1, 0}));
        EXPECT_EQ(lu, (std::vector<float>{1.0f, 2.0f, 3.0f, k.fourth}));
    }
}

// A source array that does not exist gives zeros in the cells of volumes;
// a magnifier without code gets no array; the names of targets of four and
// six characters.
TEST_F(Outgrid, MissingSourceUncodedMagnifierAndTargetNames) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    magnifier(2, 1, 1, 1, 1, 1, 1, 1, 2, 1);
    discretise();
    MAGNIFIERS.record[2].lucode = 0;
    ASSERT_EQ(gather("pavnone", "geokf2", true), 0) << output();
    EXPECT_EQ(reals("geokf2"), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(reals("lu!kf2"), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_FALSE(exists("lu\"kf2"));
    volumeReals("pavz", [](int32_t v, int32_t) { return static_cast<float>(v); });
    ASSERT_EQ(gather("pavz", "geoz", false), 0) << output();
    EXPECT_TRUE(exists("geoz"));
    EXPECT_TRUE(exists("lu!z"));
}

// A target array that exists with the same shape keeps its place and takes
// the new values; a work area too small for a new array ends the call with
// "outauf" on the traceback.
TEST_F(Outgrid, ReplacesInputArraysAndReportsAFullWorkArea) {
    grid(2, 1, 1);
    discretise();
    writeReals("geoh", {5.0f, 5.0f}, 2, 1, 1);
    const int32_t before = MEMNR("geoh");
    volumeReals("pavha", [](int32_t v, int32_t) { return 10.0f + static_cast<float>(v); });
    ASSERT_EQ(gather("pavha", "geoh", false), 0);
    EXPECT_EQ(MEMNR("geoh"), before);
    EXPECT_EQ(reals("geoh"), (std::vector<float>{11.0f, 12.0f}));

    // Fill the store until not even one more element fits.
    int32_t filled = 0;
    for (int32_t size : {4096, 64, 1}) {
        int32_t status = 0;
        while (status == 0) {
            int32_t index = 0;
            MEMDEF("fill" + std::to_string(filled++), kDouble, 8, size, 0, 0, 0, index, status);
        }
    }
    clearOutput();
    ERRORLOGMOD::reset();
    EXPECT_GT(gather("pavha", "geonew", false), 0);
    EXPECT_EQ(traceback().back(), "outauf");
}

}  // namespace
