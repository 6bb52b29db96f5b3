// The waters table: lakes and reaches leading to other waters and reaches,
// junctions of rivers, couplings of wells with river elements, the order of
// the waters list and every message.
#include "foundation/register/boundary_counts.h"
#include "tests/support/boundary_fixture.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/waters_list.h"
#include "engine/input/well_river_couplings.h"

namespace {

using boundarytest::RastRow;

// Seconds in a day. The tables here give times in days, while the records hold seconds, so a ZEITA
// of 1 is expected as kDay.
constexpr float kDay = 86400.0f;

// One row of the waters table: von, name, lupe, is, jz, mg, hueber, qmax,
// qmaxe, faktdrv, faktdrve, heinlauf, hauslauf, zeita, zeite, com.
using GewaRow = std::vector<std::string>;

// Boundaries: river elements ra1 (1, 2) and ra2 (3), a fixed head (4), a
// well (5), lakes see (6) and sea (7), reaches ra1 (8) and ra2 (9).
std::vector<RastRow> boundaries() {
    // The bed levels (sohle) are chosen for the junction tests: ra1 falls from 10 to 9 and ra2
    // lies at 12. A junction of ra2 into ra1 therefore runs downhill, and one of ra1 into ra2
    // climbs. Adding, removing or moving a row shifts the boundary numbers that the tests expect.
    return {
        {.name = "ra1", .mg = "0", .art = "f", .steu = "q"},
        {.name = "ra1", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1", .sohle = "10"},
        {.name = "ra1", .is = "2", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1", .sohle = "9"},
        {.name = "ra2", .mg = "0", .art = "f", .steu = "q"},
        {.name = "ra2", .is = "3", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1", .sohle = "12"},
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1"},
        {.name = "brn", .mg = "0", .art = "b", .steu = "q"},
        {.name = "see", .mg = "0", .art = "s", .steu = "h"},
        {.name = "see", .is = "5", .jz = "5", .mg = "1", .art = "s", .d_r = "1"},
        {.name = "sea", .mg = "0", .art = "s", .steu = "h"},
        {.name = "sea", .is = "6", .jz = "5", .mg = "1", .art = "s", .d_r = "1"},
    };
}

class WatersTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        // With these units a time in the table counts days and a flow counts volume per day, so
        // flows are divided by 86400 on reading.
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = 100 * kDay;
        // The boundaries must be read first: the waters rows name them, and readGewa sizes its
        // work array by their counts.
        ASSERT_EQ(readRast(boundaries(), false), 0) << output();
        // The last boundary must come out as 9; otherwise the node numbers written into the tests
        // would not fit the table. The name is padded to 12 characters.
        ASSERT_EQ(boundary("ra2         "), 9);
        // The river elements carry time data, as the time series leave them.
        const int32_t georbg = MEMNR("georbg");
        // 1 to 3 are the river elements of ra1 and ra2.
        for (int32_t j = 1; j <= 3; ++j) {
            std::vector<int32_t> one = {9};
            int32_t status = 0;
            MEMWI2(georbg, one, 1, 1, j, j, status);
        }
        // Drops the output of the set-up, so that a test finds just the messages of its own table.
        console_.clear();
    }
    int32_t readGewa(const std::vector<GewaRow>& rows) {
        // The fields stand in the order of a GewaRow, because the cells of a row are matched to
        // them by position.
        projecttest::writeTable(data("demogewa.dbf"),
                                {{"VON", 'C', 12},
                                 {"NAME", 'C', 12},
                                 {"LUPE", 'C', 2},
                                 {"IS", 'N', 4},
                                 {"JZ", 'N', 4},
                                 {"MG", 'N', 3},
                                 {"HUEBER", 'N', 10, 3},
                                 {"QMAX", 'N', 10, 3},
                                 {"QMAXE", 'N', 4},
                                 {"FAKTDRV", 'N', 10, 3},
                                 {"FAKTDRVE", 'N', 4},
                                 {"HEINLAUF", 'N', 10, 3},
                                 {"HAUSLAUF", 'N', 10, 3},
                                 {"ZEITA", 'N', 10, 2},
                                 {"ZEITE", 'N', 10, 2},
                                 {"COM", 'C', 24}},
                                rows);
        int32_t slot = entry("#gewaes", "demogewa.dbf", false, 2);
        // Three values for each boundary; the size is right only after the boundaries have been
        // counted.
        std::vector<int32_t> area(3 * static_cast<size_t>(BOUNDARY_COUNTS.sum()));
        int32_t status = 0;
        READGEWA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, area, status);
        return status;
    }
};

TEST_F(WatersTest, WatersLeadingToWatersAndReaches) {
    // Shorter than the 100 days of the fixture, so that an end at day 20 must be clamped and a row
    // from day 11 to 12 falls outside the run.
    MODEL_TIME.runLength = 10 * kDay;
    ASSERT_EQ(
        readGewa({
            {"see", "sea", "", "", "", "", "10", "864", "1", "2", "-1", "", "9", "", "", "A lake to a lake"},
            {"see", "ra1", "", "", "", "", "", "", "", "", "", "", "", "1", "", "M1"},
            {"ra2", "see", "", "", "", "", "", "", "", "", "", "", "", "", "20", "B"},
            {"sea", "ra2", "", "", "", "", "", "", "", "", "", "", "", "", "", "M2"},
            {"sea", "see", "", "", "", "", "", "", "", "", "", "", "", "", "", "C"},
            {"sea", "see", "", "", "", "", "", "", "", "", "", "", "", "11", "12", "after the end"},
            {"ra2", "ra1", "", "2", "1", "1", "", "", "", "", "", "", "", "", "", "junction"},
        }),
        0)
        << output();
    const std::vector<WatersRecord>& w = WATERS;
    // Seven rows give six records: the row that starts at day 11 is dropped because the run ends
    // at day 10.
    ASSERT_EQ(w.size(), 6u);
    // The rows from a lake into a reach end the list in their order (the
    // others take the places they leave).
    std::vector<std::string> order;
    for (const WatersRecord& r : w) order.push_back(FIXEDTEXT::trimRight(r.comment));
    // Kept in table order the rows are A, M1, B, M2, C, junction. M1 and M2 go to the end; the
    // last row, junction, takes the place of M1, and C takes that of M2.
    EXPECT_EQ(order, (std::vector<std::string>{"A lake to a lake", "junction", "B", "C", "M1", "M2"}));
    // The water number counts the lakes first and then the reaches (see 1, sea 2, ra1 3, ra2 4),
    // while the node number counts in the list of boundaries, where sea is 7.
    EXPECT_EQ(w[0].water, 1);
    EXPECT_EQ(w[0].node, 7);
    // QMAX 864 with the power 1 is 8640 per day, and 8640 / 86400 = 0.1 per second.
    EXPECT_DOUBLE_EQ(w[0].discharge, 0.1);
    EXPECT_DOUBLE_EQ(w[0].level, 10.0);
    // FAKTDRV 2 with the power -1 in FAKTDRVE gives 0.2.
    EXPECT_DOUBLE_EQ(w[0].factor, 0.2);
    // An empty HEINLAUF is kept as -1e38, the mark for a value not given, and so stays distinct
    // from a level of 0.
    EXPECT_DOUBLE_EQ(w[0].inflow, -1e38f);
    EXPECT_DOUBLE_EQ(w[0].outflow, 9.0);
    // Empty times stand for the whole run, from 0 to its end.
    EXPECT_FLOAT_EQ(w[0].start, 0.0f);
    EXPECT_FLOAT_EQ(w[0].end, 10 * kDay);
    // A reach into a lake; its end clamped to the end of the run.
    EXPECT_EQ(w[2].water, 4);
    EXPECT_EQ(w[2].node, 6);
    EXPECT_FLOAT_EQ(w[2].end, 10 * kDay);
    // The junction: reach 4 into the river element 2 of reach 3.
    EXPECT_EQ(w[1].water, 4);
    // The cell 2, 1, 1 of the row picks the river element, so the node is 2 and not the reach's
    // own boundary number 8.
    EXPECT_EQ(w[1].node, 2);
    // Record 4 is M1, whose ZEITA is 1 day.
    EXPECT_FLOAT_EQ(w[4].start, kDay);
    // Rows between lakes and reaches add no well coupling.
    EXPECT_EQ(BOUNDARY_COUNTS.nk, 0);
}

TEST_F(WatersTest, WellsCoupledWithRiverElements) {
    // The second row calls the well brnxyz and is still coupled with brn.
    ASSERT_EQ(readGewa({{"brn", "ra1", "", "1", "1", "1", "", "", "", "", "", "", "", "", "", ""},
                        {"brnxyz", "ra2", "", "3", "1", "1", "", "", "", "", "", "", "", "2", "5", ""}}),
              0)
        << output();
    EXPECT_EQ(BOUNDARY_COUNTS.nk, 2);
    const WellRiverCouplings& c = WELL_RIVER_COUPLINGS;
    // Wells are counted among themselves here: brn is well 1, although it is boundary 5.
    EXPECT_EQ(c.well, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(c.element, (std::vector<int32_t>{1, 3}));
    // Without times the coupling holds for the whole run.
    EXPECT_EQ(c.start, (std::vector<float>{0.0f, 2 * kDay}));
    EXPECT_EQ(c.end, (std::vector<float>{100 * kDay, 5 * kDay}));
    // Couplings of wells go to their own list and leave no record among the waters.
    EXPECT_TRUE(WATERS.empty());
}

TEST_F(WatersTest, Messages) {
    struct Case {
        const char* what;
        GewaRow row;
        bool window;
        const char* text;  // "" no message
    };
    const GewaRow blank(16, "");
    // Builds a row from pairs of column index and text, the rest staying blank; 13 and 14, for
    // example, are ZEITA and ZEITE.
    auto row = [&](std::initializer_list<std::pair<int, std::string>> fields) {
        GewaRow r = blank;
        for (const auto& [k, v] : fields) r[static_cast<size_t>(k)] = v;
        return r;
    };
    // The last two cases are the same junction of ra1 into element 3 of ra2 and differ only in
    // QMAX: with 1 the order of the reaches is reported, without it the bed that rises from 9 to
    // 12.
    const Case cases[] = {
        {"unknown magnifier code", row({{0, "see"}, {1, "sea"}, {2, "?"}}), false,
         "Surface waters data error: Boundary condition name"},
        {"a lake into a reach through a cell", row({{0, "see"}, {1, "ra1"}, {3, "1"}, {4, "1"}, {5, "1"}}),
         false, "Surface waters data error: Coupling"},
        {"a reach into a reach head", row({{0, "ra2"}, {1, "ra1"}}), false,
         "Surface waters data error: Coupling"},
        {"a well without a river element", row({{0, "brn"}, {1, "lft"}, {3, "1"}, {4, "4"}, {5, "1"}}), false,
         "Surface waters data error: Coupling"},
        {"a node that is no boundary", row({{0, "see"}, {1, "xyz"}}), false,
         "Surface waters were not found."},
        {"a node that is no boundary in a window", row({{0, "see"}, {1, "xyz"}}), true, ""},
        {"start after end", row({{0, "see"}, {1, "sea"}, {13, "5"}, {14, "4"}}), false,
         "Surface waters data error: Date"},
        {"a reach with a level", row({{0, "ra2"}, {1, "see"}, {6, "3"}}), false,
         "Surface waters data error: h | f .ne. 0"},
        {"a junction into a later reach",
         row({{0, "ra1"}, {1, "ra2"}, {3, "3"}, {4, "1"}, {5, "1"}, {7, "1"}}), false,
         "The rivers are incorrectly sorted, ra1  behind ra2"},
        {"a junction into a higher bed", row({{0, "ra1"}, {1, "ra2"}, {3, "3"}, {4, "1"}, {5, "1"}, {7, ""}}),
         false, "Decreasing river beds? Or set QMAX > 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase(c.window);
        expectWarning(readGewa({c.row}), c.text);
        // Put back after each case, so that a window does not carry over into what runs next.
        MODEL_SECTION.subModel = false;
    }
}

}  // namespace
