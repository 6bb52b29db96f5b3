// The discretisation update: thin volumes leave the coupling matrix, and the
// active couplings, stack bases, ground levels and boundary factors follow
// the current thicknesses.
#include <gtest/gtest.h>

#include <vector>

#include "build_fixture.h"
#include "build_input.h"
#include "divier_data.h"
#include "subbld.h"
#include "subbld_work.h"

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
    EXPECT_NE(output().find("Vertical distance between     1   1  1 -     1   1  2"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"divdco"}));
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
    // Each corner volume of a 10 m x 20 m cell has two open faces.
    EXPECT_EQ(reals("divlrf"), (std::vector<float>{2.0f, 2.0f, 2.0f, 2.0f}));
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
