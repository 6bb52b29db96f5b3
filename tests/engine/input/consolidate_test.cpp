// The consolidation after the walk: the other forms of bottom, thickness and
// conductivity become the arrays that the build reads, and the arrays still
// missing are named.
#include "tests/support/grid_fixture.h"
#include "foundation/register/magnifiers.h"

namespace {

class ConsolidateTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid(2, 1, 1);
    }
    static void put(const std::string& name, std::vector<float> values) {
        int32_t index = 0;
        int32_t status = 0;
        MEMDEF(name, 4, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
        MEMWTR(index, values, status);
    }
    static void drop(const std::string& name) {
        int32_t status = 0;
        MEMDEL(MEMNR(name), status);
    }
    // Every array of a grid that the build needs, for grid k.
    static void complete(int k) {
        for (const char* name : {"geoz", "geom", "geokf", "geoh"}) put(gridArrayName(name, k), {1, 1});
        if (k == 0) {
            put("geodx", {1, 1});
            put("geody", {1});
        }
    }
    int32_t consolidate() {
        std::vector<float> a(8), b(8), c(8);
        int32_t status = 0;
        INPCON(a, b, c, status);
        return status;
    }
    // The arrays that the warnings name, in their order.
    std::vector<std::string> missing() const {
        std::vector<std::string> names;
        const std::string marker = "Warning: Array ";
        const std::string out = output();
        for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1))
            names.push_back(FIXEDTEXT::trimRight(out.substr(at + marker.size(), 8)));
        return names;
    }
};

TEST_F(ConsolidateTest, OtherFormsBecomeBottomThicknessAndConductivity) {
    complete(0);
    put("geozu", {3, 4});
    put("geozo", {12, 12});
    put("geom1", {3, -2});
    put("geom2", {-1, 5});
    put("geokf1", {1e-4f, 2e-4f});
    EXPECT_EQ(consolidate(), 0) << output();
    EXPECT_EQ(reals("geoz"), (std::vector<float>{3, 4}));
    // The sum of the sub-layers wins over top minus bottom.
    EXPECT_EQ(reals("geom"), (std::vector<float>{3, 5}));
    EXPECT_EQ(reals("geom2"), (std::vector<float>{-1, 5}));
    EXPECT_EQ(reals("geokf"), (std::vector<float>{1e-4f, 2e-4f}));
    for (const char* gone : {"geozu", "geozo", "geom1", "geokf1"}) EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_EQ(inputWarningCount(), 0) << output();
}

TEST_F(ConsolidateTest, ThicknessFromTopAndBottom) {
    complete(0);
    put("geoz", {10, kMissing});
    put("geozo", {12, 12});
    EXPECT_EQ(consolidate(), 0) << output();
    EXPECT_EQ(reals("geom"), (std::vector<float>{2, 0}));
    put("geozo", {kMissing, 12});
    put("geoz", {10, 11});
    EXPECT_EQ(consolidate(), 0);
    EXPECT_EQ(reals("geom"), (std::vector<float>{0, 1}));
}

TEST_F(ConsolidateTest, TopWithoutBottomFails) {
    complete(0);
    drop("geoz");
    put("geozo", {12, 12});
    EXPECT_GT(consolidate(), 0);
    EXPECT_EQ(missing(), (std::vector<std::string>{"geoz"}));
    EXPECT_NE(output().find("Message   12 in REFOPN"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "MEMRDR|INPCON|");
}

TEST_F(ConsolidateTest, MissingArraysAreNamedGridByGrid) {
    magnifier(1, 2, 1, 1, 1, 1, 1, 1, 1, 1);
    magnifier(3, 2, 1, 1, 2, 2, 1, 1, 1, 1);  // magnifier 2 is not defined: not tested
    complete(0);
    complete(1);
    complete(3);
    drop("lu!kf");
    drop("geody");
    drop("lu#h");
    drop("geoh");
    put("geop", {1, 1});  // the initial pressure stands for the heads
    EXPECT_EQ(consolidate(), 0);
    EXPECT_EQ(missing(), (std::vector<std::string>{"geody", "lu!kf", "lu#h"}));
    // Nothing at all: every array once, in the order of the checks.
    for (const char* name : {"geodx", "geoz", "geom", "geokf", "geop"}) drop(name);
    MAGNIFIERS = MagnifierGeometry{};
    resetInputWarnings();
    EXPECT_EQ(consolidate(), 0);
    EXPECT_EQ(inputWarningCount(), 6);  // geodx, geody, geoz, geom, geokf, geoh
}

}  // namespace
