// The discretisation update: thin volumes leave the coupling matrix, and the
// active couplings, stack bases, ground levels and boundary factors follow
// the current thicknesses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cell_place.h"
#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "tests/support/one_cpu.h"
#include "foundation/collections/sortsearch.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "tests/support/text_count.h"

namespace {

class Update : public BuildFixture {
  protected:
    // Writes new thicknesses and runs the update as a step of the
    // time-dependent parameters does.
    int32_t update(const std::vector<float>& thickness) {
        int32_t status = 0;
        MEMWTR(MEMNR("divdz"), thickness, status);
        EXPECT_EQ(status, 0);
        AREABOPN("divdco", status);
        auto records = MEMORYMOD::lockView<int32_t>("divindst", status);
        auto entries = MEMORYMOD::lockView<int32_t>("divindex", status);
        const int32_t N = DIVIERDATA.nvol;
        auto z = SUBBLDWORK::chunk<float>(N);
        auto dz = SUBBLDWORK::chunk<float>(N);
        auto pairs = SUBBLDWORK::chunk<int32_t>(2 * int64_t{DIVIERDATA.forwardConnections});
        auto result = SUBBLDWORK::chunk<float>(N);
        auto ground = SUBBLDWORK::chunk<float>(N);
        DIVDCO(records, entries, z, dz, pairs, result, ground, status);
        int32_t closeStatus = 0;
        AREABCLS("divdco", closeStatus);
        records_ = ints("divindst");
        entries_ = ints("divindex");
        return status;
    }
    std::vector<int32_t> pairs() { return ints("divind"); }
};

TEST_F(Update, ThinVolumesInAColumnArePassedOver) {
    grid(1, 1, 4);
    BUILD_INPUT.timeDependentParameters = true;
    discretise();
    EXPECT_EQ(ints("divindem").size(), 6u);
    EXPECT_EQ(pairs(), (std::vector<int32_t>{1, 2, 2, 3, 3, 4}));
    ASSERT_EQ(update({10.0f, 0.0f, 0.0f, 10.0f}), 0) << output();
    EXPECT_EQ(neighbours(1, 2), (std::vector<int32_t>{4}));
    EXPECT_EQ(neighbours(4, 5), (std::vector<int32_t>{1}));
    for (int32_t v : {2, 3})
        for (int32_t g : {2, 5})
            for (int32_t e : neighbours(v, g)) EXPECT_LT(e, 0) << v;
    EXPECT_EQ(pairs(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(DIVIERDATA.activeCouplings, 1);
    // The forward starts in the records follow the active pairs; the
    // parameter starts keep the complete matrix.
    EXPECT_EQ(records_[7], 1);
    EXPECT_EQ(records_[8 + 7], 2);
    EXPECT_EQ(ints("pavindst"), (std::vector<int32_t>{1, 2, 3, 4}));
    // The same thicknesses again give the same arrays.
    const auto entries = entries_;
    ASSERT_EQ(update({10.0f, 0.0f, 0.0f, 10.0f}), 0);
    EXPECT_EQ(entries_, entries);
    EXPECT_EQ(pairs(), (std::vector<int32_t>{1, 4}));
    // Thick again: the complete matrix comes back.
    ASSERT_EQ(update({10.0f, 10.0f, 10.0f, 10.0f}), 0);
    EXPECT_EQ(pairs(), (std::vector<int32_t>{1, 2, 2, 3, 3, 4}));
}

TEST_F(Update, ExactlyElevenMillimetresIsNotThin) {
    grid(1, 1, 3);
    discretise();
    ASSERT_EQ(update({10.0f, 0.011f, 10.0f}), 0) << output();
    EXPECT_EQ(pairs(), (std::vector<int32_t>{1, 2, 2, 3}));
    ASSERT_EQ(update({10.0f, 0.0109f, 10.0f}), 0) << output();
    EXPECT_EQ(pairs(), (std::vector<int32_t>{1, 3}));
}

TEST_F(Update, VolumeReachingIntoTheVolumeAbove) {
    grid(1, 1, 2);
    discretise();
    EXPECT_EQ(update({10.04f, 10.0f}), 0);
    EXPECT_EQ(output().find("Message  130"), std::string::npos);
    EXPECT_GT(update({10.06f, 10.0f}), 0);
    expectPlaces(output(), "Vertical distance between the cell of", {1, 1, 1}, {1, 1, 2});
    EXPECT_EQ(traceback(), (std::vector<std::string>{"divdco"}));
}

// An update of a model of more volumes than a part of the cores takes, with
// thin volumes alone and in stacks: on 3 and 8 CPUs it gives the entries,
// records, active pairs, stack bases and boundary factors of one; volumes
// reaching into the volume above are each shown, in the order of the
// volumes, and end the update as on one.
TEST_F(Update, ManyVolumesAreUpdatedInPartsAsOnOneCpu) {
    constexpr int32_t m = 61, n = 41, l = 31;
    grid(m, n, l);
    BUILD_INPUT.timeDependentParameters = true;
    discretise();
    const int32_t N = DIVIERDATA.nvol;
    ASSERT_GT(N, 65536);
    for (const bool reaching : {false, true}) {
        SCOPED_TRACE(reaching ? "volumes reaching into the volume above" : "thin volumes");
        // The volume of each global cell, from the packed cell indices.
        std::vector<int32_t> volumeAt(static_cast<size_t>(m) * n * l, 0);
        const auto divizu = ints("divizu");
        for (size_t v = 0; v < divizu.size(); ++v) {
            int32_t key = divizu[v], b = 0, c = 0, r = 0, s = 0;
            INDEXPK(2, key, b, c, r, s);
            if (b == 0)
                volumeAt[static_cast<size_t>((c - 1) + (r - 1) * m + (s - 1) * m * n)] =
                    static_cast<int32_t>(v + 1);
        }
        auto volume = [&](int32_t i, int32_t j, int32_t k) {
            return volumeAt[static_cast<size_t>((i - 1) + (j - 1) * m + (k - 1) * m * n)];
        };
        ASSERT_EQ(volume(7, 3, 2), volumeOf(0, 7, 3, 2));
        std::vector<float> thickness(static_cast<size_t>(N));
        for (int32_t k = 1; k <= l; ++k)
            for (int32_t j = 1; j <= n; ++j)
                for (int32_t i = 1; i <= m; ++i) {
                    float t = (i + j * k) % 13 == 0 ? 0.005f : 10.0f;
                    if ((i * 7 + j * 3 + k) % 11 == 0 || (i == 5 && j > 3) || (i == 9 && k > 20 && k < l))
                        t = 0.0f;
                    if (reaching && k < l && (i * 5 + j * 11 + k * 3) % 97 == 0) t = 10.2f;
                    thickness[static_cast<size_t>(volume(i, j, k) - 1)] = t;
                }
        struct Result {
            int32_t status = 0, active = 0;
            std::vector<int32_t> records, entries, pairs;
            std::vector<float> stackBases, boundaryFactors;
            std::string console;
        };
        // Every message reaches the console, none held back as a repeat.
        auto& messages = ERRORLOGMOD::state();
        auto updateOn = [&](int team, Result& r) {
            clearOutput();
            messages.noRepeats = true;
            const bool pinned = ONECPU::onCpus(team, [&] { r.status = update(thickness); });
            messages.noRepeats = false;
            if (!pinned) return false;
            r.console = output();
            r.records = records_;
            r.entries = entries_;
            if (r.status != 0) return true;
            r.active = DIVIERDATA.activeCouplings;
            r.pairs = pairs();
            r.stackBases = reals("divzmn");
            r.boundaryFactors = reals("divlrf");
            return true;
        };
        Result alone;
        ASSERT_TRUE(updateOn(1, alone));
        if (reaching) {
            EXPECT_GT(alone.status, 0);
            const size_t shown = occurrencesIn(alone.console, "Vertical distance between");
            EXPECT_GT(shown, size_t{100}) << alone.console;
        } else {
            ASSERT_EQ(alone.status, 0) << alone.console;
            EXPECT_EQ(alone.pairs.size(), 2 * static_cast<size_t>(alone.active));
            // A thin volume keeps no active pair; a volume below a stack of
            // thin ones is coupled with the volume above the stack: volume
            // (9, j, 20) with (9, j, 31) in the rows where neither is thin.
            for (size_t a = 0; a < alone.pairs.size(); a += 2)
                for (const size_t w : {a, a + 1})
                    ASSERT_GE(thickness[static_cast<size_t>(alone.pairs[w] - 1)], 0.011f) << alone.pairs[w];
            for (int32_t j = 1; j <= n; ++j) {
                if ((9 * 7 + j * 3 + 20) % 11 == 0 || (9 + j * 20) % 13 == 0) continue;
                if ((9 * 7 + j * 3 + l) % 11 == 0 || (9 + j * l) % 13 == 0) continue;
                bool found = false;
                const int32_t below = volume(9, j, 20), above = volume(9, j, l);
                for (size_t a = 0; a < alone.pairs.size() && !found; a += 2)
                    found = alone.pairs[a] == std::min(below, above) &&
                            alone.pairs[a + 1] == std::max(below, above);
                EXPECT_TRUE(found) << j;
            }
        }
        for (const int team : {3, 8}) {
            SCOPED_TRACE(team);
            Result shared;
            if (!updateOn(team, shared)) continue;
            EXPECT_EQ(shared.status, alone.status);
            EXPECT_EQ(shared.console, alone.console);
            if (reaching) continue;
            EXPECT_EQ(shared.records, alone.records);
            EXPECT_EQ(shared.entries, alone.entries);
            EXPECT_EQ(shared.active, alone.active);
            EXPECT_EQ(shared.pairs, alone.pairs);
            EXPECT_EQ(shared.stackBases, alone.stackBases);
            EXPECT_EQ(shared.boundaryFactors, alone.boundaryFactors);
        }
    }
}

TEST_F(Update, StackBasesFollowTouchingVolumes) {
    grid(1, 1, 3);
    discretise();
    EXPECT_EQ(reals("divzmn"), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    update({5.0f, 10.0f, 10.0f});  // a gap above the lowest volume
    EXPECT_EQ(reals("divzmn"), (std::vector<float>{0.0f, 10.0f, 10.0f}));
}

TEST_F(Update, GroundLevelsPassDownThroughTheColumn) {
    grid(1, 1, 3);
    discretise();
    writeReals("pavgela", {-1e38f, -1e38f, -1e38f});
    writeReals("pavgel", {-1e38f, 5.0f, 7.0f});
    // An isolated thin volume on top: no ground level; the volume below
    // takes its own top and passes it down.
    ASSERT_EQ(update({10.0f, 10.0f, 0.0f}), 0) << output();
    EXPECT_EQ(reals("pavgela"), (std::vector<float>{20.0f, 20.0f, -1e38f}));
    EXPECT_EQ(reals("pavgel"), (std::vector<float>{-1e38f, 20.0f, -1e38f}));
}

TEST_F(Update, BoundaryFactorOfOpenFaces) {
    grid(2, 2, 1);
    writeReals("geody", {20.0f, 20.0f});
    discretise();
    // Each corner volume of a 10 m x 20 m cell has two open faces, each
    // with its own distance: the x face 20 m long, 5 m from the centre, the
    // y face 10 m long, 10 m from it: 20 / 5 + 10 / 10 = 5.
    EXPECT_EQ(reals("divlrf"), (std::vector<float>{5.0f, 5.0f, 5.0f, 5.0f}));
    EXPECT_FALSE(exists("divextra"));
}

TEST_F(Update, GridOneColumnWide) {
    grid(1, 3, 1);
    discretise();
    EXPECT_EQ(ints("divextra"), (std::vector<int32_t>{2, 0, 2}));
    EXPECT_EQ(reals("divlrf"), (std::vector<float>{2.0f, 0.0f, 2.0f}));
    // An inactive neighbour is still an entry, given with its sign.
    ASSERT_EQ(update({10.0f, 0.0f, 10.0f}), 0);
    EXPECT_EQ(ints("divextra"), (std::vector<int32_t>{-2, 0, -2}));
}

TEST_F(Update, GridOneRowWide) {
    grid(3, 1, 1);
    discretise();
    EXPECT_EQ(ints("divextra"), (std::vector<int32_t>{2, 0, 2}));
    EXPECT_EQ(reals("divlrf"), (std::vector<float>{2.0f, 0.0f, 2.0f}));
}

}  // namespace

// The entries that the neighbour records name: the end of the last list of
// the first N records (start + the six counts, negative counts as none),
// whichever record ends last, also among hundreds of thousands of records
// that the cores take in parts; records beyond N and a short array count
// only as far as they go.
TEST(ReferencedEntries, TheEndOfTheLastList) {
    constexpr int64_t kRecords = 300000;
    const auto records = [](int64_t count) {
        std::vector<int32_t> indst(static_cast<size_t>(count) * 8, 0);
        for (int64_t v = 0; v < count; ++v) {
            int32_t* r = &indst[static_cast<size_t>(v) * 8];
            r[0] = static_cast<int32_t>(6 * v + 1);
            for (int32_t k = 1; k <= 6; ++k) r[k] = 1;
        }
        return indst;
    };
    struct Case {
        const char* name;
        int64_t at;      // the record that reaches farthest (-1: none)
        int32_t reach;   // its first count
        int64_t N;
        int64_t expected;
    };
    const Case cases[] = {
        {"every record its six entries", -1, 1, kRecords, 6 * kRecords},
        {"the last record of a late part", kRecords - 7, 1000, kRecords, 6 * (kRecords - 7) + 999 + 6},
        {"the first record", 0, 5000000, kRecords, 4999999 + 6},
        {"a record beyond N", kRecords - 1, 9000000, 1000, 6000},
        {"a negative count", -1, -5, kRecords, 6 * kRecords},
        {"no records", -1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> indst = records(kRecords);
        if (c.at >= 0) indst[static_cast<size_t>(c.at) * 8 + 1] = c.reach;
        if (c.reach < 0) indst[static_cast<size_t>(kRecords - 1) * 8 + 3] = c.reach;
        const int64_t expected = c.reach < 0 ? 6 * kRecords - 1 : c.expected;
        EXPECT_EQ(SUBBLDWORK::referencedEntries(indst, c.N), expected) << c.name;
    }
    // An array shorter than N records: only its whole records count.
    const std::vector<int32_t> shorter = records(10);
    EXPECT_EQ(SUBBLDWORK::referencedEntries(std::span<const int32_t>(shorter).first(75), 20), 54);
}

// The table of the cell keys is the keys and volume numbers sorted as the
// sort of the keys leaves them: keys that rise from volume to volume as
// they stand (negative keys of the top field first), keys that rise in runs
// each wholly below the run before (the layers of a grid numbered
// downward, one run a layer, the last run short; runs of one key: falling
// keys) taken run by run from the last, any others sorted, among them keys
// that fall only once, at the start, in the middle or at the very end,
// runs that overlap the run before by one key or more and keys listed
// twice; every key finds its volume.
TEST(CellKeyTable, TheKeysInTheOrderOfTheSort) {
    constexpr int32_t kKeys = 100001;
    struct Case {
        const char* name;
        int32_t first, step;
        int32_t swapAt;  // the volume (0-based) whose key trades places with the next one's, -1 none
        bool twice;      // the last key repeats the one before it
        // Runs of run volumes (0: one run), run r's keys lowered by r times
        // drop below the run's start.
        int32_t run = 0, drop = 0;
    };
    const Case cases[] = {
        {"rising", 5, 2, -1, false},
        {"rising from negative keys", -1000000, 7, -1, false},
        {"falling", 3 * kKeys, -3, -1, false},
        {"layers numbered downward", 0, 1, -1, false, 10000, 10000},
        {"runs each below the one before by a gap", 7, 3, -1, false, 1000, 3100},
        {"falling at the start", 1, 1, 0, false},
        {"falling in the middle", 1, 4, 90000, false},
        {"falling at the end", 1, 4, kKeys - 2, false},
        {"runs that overlap the one before by a key", 0, 2, -1, false, 10000, 19997},
        {"runs that overlap the one before by half", 0, 2, -1, false, 1001, 1001},
        {"a key twice", 1, 4, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> divizu(kKeys);
        for (int32_t v = 0; v < kKeys; ++v) {
            const int32_t r = c.run > 0 ? v / c.run : 0;
            divizu[static_cast<size_t>(v)] = c.first + c.step * v - r * (c.run * c.step + c.drop);
        }
        if (c.swapAt >= 0) std::swap(divizu[static_cast<size_t>(c.swapAt)], divizu[static_cast<size_t>(c.swapAt) + 1]);
        if (c.twice) divizu[kKeys - 1] = divizu[kKeys - 2];
        std::vector<int32_t> keys = divizu, volumes(kKeys);
        for (int32_t v = 0; v < kKeys; ++v) volumes[static_cast<size_t>(v)] = v + 1;
        SORTSEARCH::QUICKSORT_I(keys, volumes);
        SUBBLDWORK::CellKeyTable table;
        int32_t status = -1;
        ASSERT_TRUE(table.build(divizu, status));
        EXPECT_EQ(table.keys, keys);
        EXPECT_EQ(table.volumes, volumes);
        if (c.twice) continue;
        for (const int32_t v : {0, 1, 90000, kKeys / 2, kKeys - 1})
            EXPECT_EQ(table.volume(divizu[static_cast<size_t>(v)]), v + 1);
    }
}
