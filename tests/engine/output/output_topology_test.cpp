// The element topology table and the extreme-geometry tables: every column
// of a global element, a magnifier element and a sub-cell element, the
// conductivity before and after the first flow step, the isotm classes, the
// folding of the geometry over three steps, and a missing array.
#include "engine/output/output_topology.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "tests/engine/modelbuild/build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "tests/support/one_cpu.h"
#include "foundation/register/subdivided_cells.h"

namespace {

class OutputTopology : public BuildFixture {
  protected:
    static constexpr int32_t n = 3;

    void SetUp() override {
        BuildFixture::SetUp();
        MAGNIFIERS.count = 2;
        // Element 1 in cell (3, 4, 2) of the global grid, element 2 in cell
        // (5, 6, 1) of magnifier 2, element 3 a sub-volume of the first
        // subdivided cell, whose parent is cell (7, 8, 3).
        parent = pack(0, 7, 8, 3);
        SUBDIVIDED_CELLS = {1, parent};
        int32_t top = MAGNIFIERS.count + 1, sub = 1, first = 2, second = 1;
        INDEXPX(1, subKey, top, sub, first, second);
        divizu = {pack(0, 3, 4, 2), pack(2, 5, 6, 1), subKey};
        DIVIERDATA.nvol = n;
        DIVIERDATA.xfv = {100.5, 200.25, 300.0};
        DIVIERDATA.yfv = {1000.5, 2000.0, 3000.75};
        DIVIERDATA.dxfv = {10.0f, 5.0f, 2.5f};
        DIVIERDATA.dyfv = {20.0f, 5.0f, 2.5f};
        geometry({10.0f, 20.0f, 30.0f}, {5.0f, 4.0f, 3.0f});
        writeReals("divzmn", {1.0f, 2.0f, 3.0f});
        writeReals("pavgela", {60.0f, 61.0f, 62.0f});
        writeReals("pavkf", {1.0e-4f, 2.0e-4f, 3.0e-4f});
        table.assign(14 * n, 0.0f);
        buffer.assign(n, 0.0f);
    }
    static int32_t pack(int32_t L, int32_t is, int32_t jz, int32_t mg) {
        int32_t key = 0;
        INDEXPK(1, key, L, is, jz, mg);
        return key;
    }
    void geometry(const std::vector<float>& z, const std::vector<float>& dz) {
        writeReals("divz", z);
        writeReals("divdz", dz);
    }
    float at(int32_t element, int32_t column) const {
        return table[static_cast<size_t>(14 * (element - 1) + column - 1)];
    }
    int32_t fill() {
        int32_t status = -1;
        OUTTOPO(table, divizu, buffer, status);
        return status;
    }
    int32_t fold(std::vector<float>& t, bool minimum) {
        int32_t status = -1;
        OUTTOPO_HEXTR(t, divizu, buffer, minimum, status);
        return status;
    }

    int32_t parent = 0, subKey = 0;
    std::vector<int32_t> divizu;
    std::vector<float> table, buffer;
};

TEST_F(OutputTopology, EveryColumn) {
    ASSERT_EQ(fill(), 0) << output();
    EXPECT_EQ(std::vector<float>(table.begin(), table.begin() + 14),
              (std::vector<float>{0.0f, 3.0f, 4.0f, 2.0f, 100.5f, 1000.5f, 10.0f, 10.0f, 20.0f, 5.0f, 1.0e-4f, 0.0f,
                                  1.0f, 60.0f}));
    EXPECT_EQ(at(2, 1), 2.0f);
    EXPECT_EQ(at(2, 2), 5.0f);
    EXPECT_EQ(at(2, 6), 2000.0f);
    // The sub-cell element: the integer bits of both keys, the parent's
    // layer.
    EXPECT_EQ(at(3, 1), -1.0f);
    EXPECT_EQ(std::bit_cast<int32_t>(at(3, 2)), parent);
    EXPECT_EQ(std::bit_cast<int32_t>(at(3, 3)), subKey);
    EXPECT_EQ(at(3, 4), 3.0f);
    EXPECT_EQ(at(3, 14), 62.0f);
    // After the first flow step the effective conductivity, and the isotm
    // classes of a model that has them.
    writeReals("sovkf", {7.0f, 8.0f, 9.0f});
    writeInts("pavisotm", {0, 4, 12});
    ASSERT_EQ(fill(), 0);
    EXPECT_EQ(at(1, 11), 7.0f);
    EXPECT_EQ(at(3, 12), 12.0f);
    EXPECT_EQ(at(2, 12), 4.0f);
}

// Thicknesses 5, 0 and 3 in three steps: the minimum table holds 5, 0.011,
// 3; the maximum table 5, 5, 5; the other geometry columns their extremes,
// the current columns the current values.
TEST_F(OutputTopology, ExtremesOverSteps) {
    std::vector<float> low(14 * n, 1.0e38f), high(14 * n, -1.0e38f);
    const struct {
        float z, dz, ground;
        float minDz, maxDz;
    } steps[] = {{10.0f, 5.0f, 60.0f, 5.0f, 5.0f}, {8.0f, 0.0f, 58.0f, 0.011f, 5.0f}, {12.0f, 3.0f, 63.0f, 3.0f, 5.0f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.dz);
        geometry({s.z, 20.0f, 30.0f}, {s.dz, 4.0f, 3.0f});
        writeReals("pavgela", {s.ground, 61.0f, 62.0f});
        ASSERT_EQ(fold(low, true), 0);
        ASSERT_EQ(fold(high, false), 0);
        EXPECT_EQ(low[9], s.minDz);
        EXPECT_EQ(high[9], s.maxDz);
        EXPECT_EQ(low[1], 3.0f);
        EXPECT_EQ(high[10], 1.0e-4f);
    }
    EXPECT_EQ(low[6], 8.0f);
    EXPECT_EQ(high[6], 12.0f);
    EXPECT_EQ(low[13], 58.0f);
    EXPECT_EQ(high[13], 63.0f);
    EXPECT_EQ(low[12], 1.0f);
    EXPECT_EQ(low[11], 0.0f);  // no isotm classes
}

// A missing array ends both routines with "outtopo"; the columns read
// before keep their values. No element: nothing written, status 0.
TEST_F(OutputTopology, MissingArrayAndNoElement) {
    int32_t status = 0;
    MEMDEL(MEMNR("divzmn"), status);
    EXPECT_GT(fill(), 0);
    EXPECT_EQ(traceback().back(), "outtopo");
    EXPECT_EQ(at(1, 7), 10.0f);
    EXPECT_EQ(at(1, 13), 0.0f);
    std::vector<float> low(14 * n, 1.0e38f);
    EXPECT_GT(fold(low, true), 0);
    EXPECT_EQ(traceback().back(), "outtopo");
    writeReals("divzmn", {1.0f, 2.0f, 3.0f});
    divizu.clear();
    table.assign(14 * n, -5.0f);
    EXPECT_EQ(fill(), 0);
    EXPECT_EQ(table, std::vector<float>(14 * n, -5.0f));
}

// A table of many elements, filled and folded on 3 and 8 CPUs, is that of
// one: every element's row holds its own cell, centre, widths and values.
TEST_F(OutputTopology, ManyElementsInPartsAsOnOneCpu) {
    constexpr size_t N = 200003;
    const std::vector<int32_t> kinds = divizu;
    divizu.resize(N);
    std::vector<float> z(N), dz(N), zmn(N), ground(N), kf(N);
    std::vector<int32_t> classes(N);
    DIVIERDATA.nvol = static_cast<int32_t>(N);
    DIVIERDATA.xfv.resize(N);
    DIVIERDATA.yfv.resize(N);
    DIVIERDATA.dxfv.resize(N);
    DIVIERDATA.dyfv.resize(N);
    for (size_t i = 0; i < N; ++i) {
        divizu[i] = kinds[i % 3];
        DIVIERDATA.xfv[i] = 0.5 * static_cast<double>(i);
        DIVIERDATA.yfv[i] = 3.0 + static_cast<double>(i % 1000);
        DIVIERDATA.dxfv[i] = 1.0f + static_cast<float>(i % 7);
        DIVIERDATA.dyfv[i] = 2.0f + static_cast<float>(i % 5);
        z[i] = static_cast<float>(i % 101);
        dz[i] = i % 9 == 0 ? 0.0f : static_cast<float>(i % 13);
        zmn[i] = -static_cast<float>(i % 17);
        ground[i] = 100.0f + static_cast<float>(i % 19);
        kf[i] = 1.0e-5f * static_cast<float>(i % 23 + 1);
        classes[i] = static_cast<int32_t>(i % 4);
    }
    geometry(z, dz);
    writeReals("divzmn", zmn);
    writeReals("pavgela", ground);
    writeReals("pavkf", kf);
    writeInts("pavisotm", classes);
    buffer.assign(N, 0.0f);
    auto tablesOn = [&](int team, std::vector<float>& filled, std::vector<float>& low) {
        filled.assign(14 * N, 0.0f);
        low.assign(14 * N, 1.0e38f);
        int32_t status = -1;
        return ONECPU::onCpus(team, [&] {
            OUTTOPO(filled, divizu, buffer, status);
            EXPECT_EQ(status, 0) << output();
            OUTTOPO_HEXTR(low, divizu, buffer, true, status);
            EXPECT_EQ(status, 0) << output();
        });
    };
    std::vector<float> filled, low;
    ASSERT_TRUE(tablesOn(1, filled, low));
    for (const size_t i : {size_t{0}, size_t{4}, size_t{100000}, N - 1}) {
        const float* row = &filled[14 * i];
        EXPECT_EQ(row[4], static_cast<float>(DIVIERDATA.xfv[i])) << i;
        EXPECT_EQ(row[6], z[i]) << i;
        EXPECT_EQ(row[7], DIVIERDATA.dxfv[i]) << i;
        EXPECT_EQ(row[9], dz[i]) << i;
        EXPECT_EQ(row[10], kf[i]) << i;
        EXPECT_EQ(row[11], static_cast<float>(classes[i])) << i;
        EXPECT_EQ(row[13], ground[i]) << i;
        EXPECT_EQ(low[14 * i + 9], dz[i] > 0.011f ? dz[i] : 0.011f) << i;
    }
    EXPECT_EQ(filled[14 * 4 + 1], 5.0f);  // element 5 is a magnifier element of column 5
    for (const int team : {3, 8}) {
        SCOPED_TRACE(team);
        std::vector<float> sharedFilled, sharedLow;
        if (!tablesOn(team, sharedFilled, sharedLow)) continue;
        EXPECT_EQ(sharedFilled, filled);
        EXPECT_EQ(sharedLow, low);
    }
}

}  // namespace
