// River discharges and the river table: two rivers of two sections each, a
// fixed head, a well feeding the first river, a lake overflowing into the
// second, and the second flowing into the first as a tributary.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/modelbuild/build_fixture.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/output_rivers.h"
#include "engine/flow/river_discharges.h"
#include "foundation/register/stepresults.h"
#include "engine/input/well_river_couplings.h"

namespace {

class OutputRivers : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        BOUNDARY_COUNTS.ns = 5;   // sections 1 to 4 and a fixed head
        BOUNDARY_COUNTS.nw = 1;
        BOUNDARY_COUNTS.nl = 1;
        BOUNDARY_COUNTS.nf = 2;
        BOUNDARY_COUNTS.nfe = 4;
        MODEL_TIME.flowUnit = 1;
        MODEL_SPOOL.codeForm = 1;
        const std::vector<std::string> names = {"rivA1", "rivA2", "rivB1", "rivB2", "fixed",
                                                "well1", "lake1", "riverA", "riverB"};
        std::string all;
        for (const auto& n : names) all += FIXEDTEXT::fit(n, 12);
        int32_t status = 0;
        MEMWTC(define("georbn", kCharacter, 12, static_cast<int32_t>(names.size())), all, status);
        ASSERT_EQ(status, 0);
        std::vector<int32_t> schl(44, 0);
        for (int32_t k = 1; k <= 4; ++k) {
            int32_t* s = &schl[static_cast<size_t>(11 * (k - 1))];
            s[1] = k;
            s[2] = 2;
            s[9] = std::bit_cast<int32_t>(3.0f);
            s[10] = k;
        }
        writeInts("bgvschl", schl, 11, 4);
        writeReals("brvqflu", {0, 0.5f, 0, 0.1f}, 2, 2);
        writeReals("brvqfab", {0, 0, 0, 0.05f, 0, -0.02f, 0, 0}, 2, 4);
        writeReals("sovvr", {-0.01f, 0.002f, 0.0f, 1e-10f, 0.0f, 0.0f, 0.0f});
        writeReals("sovhr", {5.0f, 4.0f, 8.0f, 6.0f, 0.0f, 0.0f, 0.0f});
        writeReals("sovh", {10.0f, 11.0f, 1e36f, 13.0f});
        writeReals("sovstau", {4.5f, 0.0f});
        WELL_RIVER_COUPLINGS.well = {1};
        WELL_RIVER_COUPLINGS.element = {2};
        WATERS_STEP.overflowAllocated = true;
        WATERS_STEP.overflow = {0.0, 0.0, 0.03};  // lake 1 into river 2
        WATERS_STEP.mouthAllocated = true;
        WATERS_STEP.mouth = {0, 2};  // river 2 flows into section 2
    }

    struct Buffers {
        std::vector<float> flu = std::vector<float>(4), fab = std::vector<float>(8), qab = std::vector<float>(4);
        std::vector<float> vr = std::vector<float>(5), hr = std::vector<float>(5), h = std::vector<float>(4);
        std::vector<int32_t> schl = std::vector<int32_t>(44);
        std::vector<float> qf = std::vector<float>(4, 99.0f), qe = std::vector<float>(4, 99.0f);
    };

    // The river table written to a file: its lines.
    std::vector<std::string> table(Buffers& b, int32_t& status) {
        const std::string file = path("rivers.txt");
        const int32_t unit = LUNTMP();
        EXPECT_TRUE(UNITS::open(unit, file, "w"));
        OUTFLU(b.flu, b.fab, b.qab, b.vr, b.hr, b.schl, b.h, b.qf, b.qe, unit, file, status);
        UNITS::close(unit);
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(FIXEDTEXT::trimRight(l));
        return lines;
    }
};

// The four passes: exchange, head inflows with the lake's overflow, the
// well's feed-in and the abstraction, and the tributary reaching the first
// river before it is accumulated.
TEST_F(OutputRivers, DischargesSectionBySection) {
    Buffers b;
    int32_t status = -1;
    OUTFLU_Q(b.flu, b.fab, b.qab, b.vr, b.hr, b.schl, b.h, b.qf, b.qe, status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> qf = {0.51f, 0.668f, 0.11f, 0.11f}, qe = {0.5f, 0.16f, 0.11f, 0.0f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(b.qf[k], qf[k], 1e-6) << k;
        EXPECT_NEAR(b.qe[k], qe[k], 1e-6) << k;
    }
    // The table's passes give the same discharges.
    Buffers t;
    table(t, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(t.qf, b.qf);
    EXPECT_EQ(t.qe, b.qe);
}

TEST_F(OutputRivers, TableWithSourcesBackwaterAndMouth) {
    Buffers b;
    int32_t status = -1;
    const auto lines = table(b, status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<std::string> expected = {
        "",
        "Number    Name      h in m  hb in m  qb in m3/s  depth  qr in m3/s",
        "",
        "    1 rivA1           10.00     5.00 -1.00000E-02  2.00  5.10000E-01  5.00000E-01 Einspeisung",
        "    2 rivA2           11.00     4.50  2.00000E-03  1.50  6.68000E-01  1.60000E-01 well1 rivB2",
        "",
        "    3 rivB1            0.00     8.00  0.00000E+00  5.00  1.10000E-01  1.10000E-01 Einspeisung lake1",
        "    4 rivB2           13.00     6.00  0.00000E+00  3.00  1.10000E-01 -> rivA2",
    };
    EXPECT_EQ(lines, expected);
    // The levels keep the backwater of the first river.
    EXPECT_EQ(b.hr[1], 4.5f);
}

// German header; a mouth with an inflow at the same section gives a second
// line that starts under the end of the first.
TEST_F(OutputRivers, MouthWithInflowTakesTwoLines) {
    INSTALL.language = 2;
    writeReals("brvqfab", {0, 0, 0, 0.05f, 0, -0.02f, 0, 0.004f}, 2, 4);
    Buffers b;
    int32_t status = -1;
    const auto lines = table(b, status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "Nummer    Name      h in m  hr in m  qr in m3/s  Tiefe  qf in m3/s");
    const std::string first = "    4 rivB2           13.00     6.00  0.00000E+00  3.00  1.14000E-01";
    EXPECT_EQ(lines[7], first + " -> rivA2");
    EXPECT_EQ(lines[8], std::string(first.size(), ' ') + " qu=  4.00000E-03 Einspeisung");
}

// A river without a head inflow takes no part: no lines, no accumulation,
// but its sections' feed-ins still count.
TEST_F(OutputRivers, RiverWithoutHeadInflow) {
    writeReals("brvqflu", {0, 0.5f, 0, -1e38f}, 2, 2);
    writeReals("brvqfab", {0, 0, 0, 0.05f, 0, -0.02f, 0, 0.004f}, 2, 4);
    Buffers b;
    int32_t status = -1;
    OUTFLU_Q(b.flu, b.fab, b.qab, b.vr, b.hr, b.schl, b.h, b.qf, b.qe, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(b.qf[2], -1e38f);
    EXPECT_EQ(b.qe[2], 0.0f);
    EXPECT_NEAR(b.qe[3], 0.004f, 1e-7);  // the feed-in of its second section
    EXPECT_NEAR(b.qf[3], 0.004f, 1e-7);  // not accumulated
    EXPECT_NEAR(b.qf[1], 0.558f, 1e-6);  // no tributary
    const auto lines = table(b, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines.size(), 5u);
}

TEST_F(OutputRivers, NoRiversWritesTheHeaderOnly) {
    BOUNDARY_COUNTS.nf = 0;
    BOUNDARY_COUNTS.nfe = 0;
    Buffers b;
    int32_t status = -1;
    const auto lines = table(b, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines.size(), 2u);
}

// A missing array of the step ends both routines with the store's message.
TEST_F(OutputRivers, MissingArray) {
    int32_t status = 0;
    MEMDEL(MEMNR("sovstau"), status);
    Buffers b;
    table(b, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "outflu");
    MEMDEL(MEMNR("brvqfab"), status);
    OUTFLU_Q(b.flu, b.fab, b.qab, b.vr, b.hr, b.schl, b.h, b.qf, b.qe, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "outfluq");
}

}  // namespace
