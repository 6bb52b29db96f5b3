// The hydrograph object pickers over the named arrays of a saved run and
// the observation-well lists: ranges counted from the first object
// offered, sets of objects in the order chosen, the balance list, the
// limits of the observation-well sets.
#include <gtest/gtest.h>

#include "foundation/register/arrays.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgstate.h"
#include "tests/support/launcher_fixture.h"
#include "foundation/store/memory.h"
#include "toolbox/launcher/pickers.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;

class Pickers : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        openStore();
    }
    // georbn with n names "bc" and the number (12 characters each).
    static void boundaries(int32_t n) {
        int32_t index = 0, status = 0;
        MEMDEF(ARR::georbn, MEMORYMOD::kCharacter, 12, n, 0, 0, 0, index, status);
        for (int32_t k = 1; k <= n; ++k) MEMWC1(index, FIXEDTEXT::fit("bc" + std::to_string(k), 12), k, k, status);
        ASSERT_EQ(status, 0);
    }
    void wells(int32_t n) {
        HYDRONAMES.wells.clear();
        for (int32_t k = 1; k <= n; ++k) {
            ObservationWell w;
            w.name = FIXEDTEXT::fit("gwm" + std::to_string(k), 16);
            // Wells 3 and 4 have no peg series, wells 1 to 5 a peq series.
            w.smallestPeg = (k == 3 || k == 4) ? 1.0e20f : 10.0f + static_cast<float>(k);
            w.smallestPeq = k <= 5 ? 1.0f : 1.0e38f;
            HYDRONAMES.wells.push_back(w);
        }
    }
};

TEST_F(Pickers, RangesOfBoundaryObjects) {
    boundaries(30);
    struct Case {
        std::vector<int32_t> selections;
        bool ok;
        int32_t first, last;
    };
    const Case cases[] = {
        {{3, 5}, true, 13, 15},
        {{5, 3}, true, 15, 15},
        {{7}, true, 17, 17},
        {{}, true, 0, 0},
        {{2, 4}, false, -1, 0},
    };
    for (const auto& c : cases) {
        for (int32_t s : c.selections) select(1165, s);
        if (c.ok) {
            ok();
        } else {
            cancel();
        }
        window().shownDialogs.clear();
        int32_t first = 11, last = 20, status = -1;
        DIGAUS(1, first, last, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        const auto items = window().shownDialogs[0].items(1165);
        ASSERT_EQ(items.size(), 10u);
        EXPECT_EQ(items[0], "bc11");
        EXPECT_EQ(window().shownDialogs[0].text(1161), "Boundary conditions");
    }
    // Kinds of 0 and below offer nothing.
    int32_t first = 3, last = 4, status = -1;
    DIGAUS(0, first, last, status);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(Pickers, TheBalanceList) {
    int32_t index = 0, status = 0;
    MEMDEF(ARR::geobln, MEMORYMOD::kInteger, 4, 4, 0, 0, 0, index, status);
    for (int32_t k = 1; k <= 4; ++k) {
        int32_t word = 0;
        MOVCTI("ba" + std::to_string(k) + " ", std::span<int32_t>(&word, 1), 4);
        MEMWI1(index, std::span<const int32_t>(&word, 1), k, k, status);
    }
    MEMDEF(ARR::geoblkn, MEMORYMOD::kInteger, 4, 3, 2, 0, 0, index, status);
    for (int32_t k = 1; k <= 2; ++k) {
        std::array<int32_t, 3> words{};
        MOVCTI(FIXEDTEXT::fit("pair " + std::to_string(k), 12), words, 12);
        MEMWI2(index, words, 1, 3, k, k, status);
    }
    ASSERT_EQ(status, 0);
    select(1165, 5);
    ok();
    int32_t first = 1, last = 1;
    DIGAUS(4, first, last, status);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(window().shownDialogs[0].items(1165),
              (std::vector<std::string>{"ba1", "ba2", "ba3", "ba4", "over all", "pair 1", "pair 2"}));
    EXPECT_EQ(window().shownDialogs[0].text(1161), "Balances");
    EXPECT_EQ(HYDRONAMES.balancePairNames, 2);
}

TEST_F(Pickers, SetsInTheOrderChosen) {
    boundaries(6);
    std::array<int32_t, 8> positions{};
    std::vector<std::string> names(8, std::string(13, ' '));
    int32_t count = 0, status = -1;
    select(1169, 4);  // bc5 of bc2..bc6
    select(1169, 2);  // bc3 (the list closed up)
    ok();
    DIGAUSG("Rivers", 2, 6, positions, names, count, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(positions[0], 5);
    EXPECT_EQ(positions[1], 3);
    EXPECT_EQ(FIXEDTEXT::trimRight(names[0]), "bc5");
    cancel();
    DIGAUSG("Rivers", 2, 6, positions, names, count, status);
    EXPECT_EQ(count, 0);
}

TEST_F(Pickers, ObservationWellSets) {
    wells(10);
    std::array<int32_t, 8> positions{};
    // DIGAUSP with the limit 6: the wells with peg values (not 3, 4); a
    // seventh is refused; the shared limit is restored.
    SELECTION.limit = 8;
    for (int32_t k = 0; k < 7; ++k) select(1169, 1);
    ok();
    int32_t count = 6, status = -1;
    DIGAUSP(1, 10, positions, count, status);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(positions[0], 1);
    EXPECT_EQ(positions[2], 5);
    EXPECT_TRUE(boxShown("Only 6 names are possible"));
    EXPECT_EQ(SELECTION.limit, 8);
    EXPECT_EQ(HYDRONAMES.sharedCount, 8);
    // DIGAUSQ with the shared limit 8 works with 4 and leaves it at 4; the
    // shared list is rebuilt only when its count is 0.
    HYDRONAMES.sharedCount = 0;
    for (int32_t k = 0; k < 5; ++k) select(1169, 1);
    ok();
    DIGAUSQ(1, 10, positions, count, status);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(SELECTION.limit, 4);
    EXPECT_EQ(HYDRONAMES.sharedCount, 5);
    // The group wells from 5 on: positions counted from 5.
    for (int32_t k = 1; k <= 9; ++k) HYDRONAMES.groupWells.push_back("grp" + std::to_string(k));
    select(1165, 2);
    ok();
    int32_t first = 5, last = 9;
    DIGAUSGP(first, last, status);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 6);
    EXPECT_EQ(window().shownDialogs.back().items(1165).front(), "grp5");
}

TEST_F(Pickers, AtMost200000WellsAreOffered) {
    wells(200003);
    int32_t length = 0, n = 0, d2 = 0, d3 = 0, d4 = 0, s = 0;
    look([&] { MEMDIM(MEMNR(ARR::names), length, n, d2, d3, d4, s); });
    cancel();
    int32_t first = 1, last = 200003, status = -1;
    DIGAUSB(first, last, status);
    EXPECT_EQ(n, 200000);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, 0);
}

}  // namespace
