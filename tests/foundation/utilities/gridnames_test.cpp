/*
 * Checks the names given to finite volumes and boundary nodes, and the test for overlapping
 * volumes in a vertical column. The fixtures put arrays such as "divizu" into the store, and the
 * routines under test fetch them from there by name. The names also depend on shared registers:
 * the magnifier mode, the number of magnifiers, the boundary node counts and the table of
 * subdivided cells. A test sets these before it packs indices or asks for a name.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "tests/support/store_fixture.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/subsystem.h"

namespace {

// The magnifier mode and the registers are global, so they are put back on both sides of a test.
// Narrow is the starting mode; a test that wants the wide layout switches before it calls pack.
class GridNames : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        RUN.magnifierMode = MagnifierMode::Narrow;
        SUBSYSTEM::resetRecords();
        openStore();
    }
    void TearDown() override {
        RUN.magnifierMode = MagnifierMode::Narrow;
        SUBSYSTEM::resetRecords();
        StoreFixture::TearDown();
    }
    // The packed cell indices of the finite volumes as "divizu".
    void volumes(const std::vector<int32_t>& packed) {
        int32_t status = 0;
        const int32_t index = define("divizu", MEMORYMOD::kInteger, 4, static_cast<int32_t>(packed.size()));
        MEMWI1(index, packed, 1, static_cast<int32_t>(packed.size()), status);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(status, 0);
    }
    static std::string text(std::span<const int32_t> words, int32_t n) {
        std::string t;
        MOVITC(words, t, n);
        return t;
    }
};

// The key's layout follows the current RUN.magnifierMode, so a key packed in one mode must not be
// read in the other.
int32_t pack(int32_t magnifier, int32_t column, int32_t row, int32_t layer) {
    int32_t key = 0;
    INDEXPK(1, key, magnifier, column, row, layer);
    return key;
}

}  // namespace

TEST_F(GridNames, FiniteVolumeNames) {
    MAGNIFIERS.count = 10;
    // In narrow mode magnifier 10 shows as the letter "a", while magnifier 0, the global grid,
    // shows as a blank.
    volumes({pack(0, 12, 345, 3), pack(10, 12, 345, 3)});
    std::array<int32_t, 3> name12{};
    std::array<int32_t, 4> name16{};
    int32_t status = -1;
    GEONAM(1, name12, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text(name12, 12), "   12 345  3");
    GEONAM(2, name12, status);
    EXPECT_EQ(text(name12, 12), "a  12 345  3");
    GEONAME(2, name16, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text(name16, 16), "a  12 345  3    ");
}

TEST_F(GridNames, MissingOrShortArrayPassesTheStatusOn) {
    // The sevens show that a failed call leaves the caller's name untouched.
    std::array<int32_t, 3> name12{7, 7, 7};
    int32_t status = 0;
    GEONAM(1, name12, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "geonam");
    EXPECT_NE(output().find("Field divizu   is missing."), std::string::npos) << output();
    EXPECT_EQ(name12[0], 7);
    // Clearing the log lets the next traceback hold only the entries of the next call.
    ERRORLOGMOD::reset();
    std::array<int32_t, 4> name16{};
    GEONAME(1, name16, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "geoname");
    ERRORLOGMOD::reset();
    std::string node(12, ' ');
    GEONAG(1, node, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "geonag");
}

TEST_F(GridNames, NodeNames) {
    RUN.magnifierMode = MagnifierMode::Wide;
    MAGNIFIERS.count = 3;
    // With A = 2, B = 1 and C = 4, nodes 1 to 3 are boundary nodes and node 4 is volume 4 - 3 = 1.
    // Node 3 takes its name from element 3 + 4 = 7, whereas a negative number such as -5 names
    // element 5 directly.
    BOUNDARY_NODES = BoundaryNodeCounts{2, 1, 4};
    volumes({pack(0, 12, 345, 3)});
    int32_t status = 0;
    const int32_t georbn = define("georbn", MEMORYMOD::kCharacter, 12, 8);
    for (int32_t i = 1; i <= 8; ++i) {
        MEMWC1(georbn, "boundary" + std::to_string(i), i, i, status);
        ASSERT_EQ(status, 0);
    }
    std::string name = "previous name text";
    GEONAG(-5, name, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name.substr(0, 12), "boundary5   ");
    GEONAG(3, name, status);  // node 3 of A + B = 3: element 3 + C
    EXPECT_EQ(name.substr(0, 12), "boundary7   ");
    name = "previous name text";
    GEONAG(4, name, status);  // the first finite volume
    EXPECT_EQ(status, 0);
    // The text after the twelve places of the name is blanked here, unlike for the sub-cell in the
    // next test.
    EXPECT_EQ(name, "    12 345 3      ");
}

TEST_F(GridNames, WideMagnifierSubCellKeepsTheRestOfTheText) {
    RUN.magnifierMode = MagnifierMode::Wide;
    MAGNIFIERS.count = 3;
    SUBDIVIDED_CELLS = {1, pack(3, 2, 34, 5)};
    // The top field is one more than the number of magnifiers, 3 + 1 = 4, which marks the key as a
    // sub-cell. Its cell number 1 then leads to the first entry of SUBDIVIDED_CELLS, cell (2, 34,
    // 5) of magnifier 3.
    int32_t key = 0, top = 4, cell = 1, first = 1, second = 2;
    INDEXPX(1, key, top, cell, first, second);
    volumes({key});
    std::string name = "previous name text";
    int32_t status = 0;
    GEONAG(1, name, status);
    // The sub-cell's places 1 and 2 follow the layer directly, filling the twelve places; "e text"
    // is what was left of the old string.
    EXPECT_EQ(name, " 3  2 34 512e text");
}

namespace {

// A column of five volumes, 1 at the bottom, each with its neighbour above
// and below; volumes 2 and 3 are thin.
class Zoben : public GridNames {
  protected:
    void SetUp() override {
        GridNames::SetUp();
        clearOutput();
        for (int32_t v = 1; v <= 5; ++v) {
            // Each volume has eight integers: the one-based start of its neighbours in list_, then
            // counts, with the one above in the fourth place and the one below in the seventh.
            // Volume 2 gets start 2 and the entries 3 and -1, so the upper neighbour must be
            // pushed first.
            const int32_t start = static_cast<int32_t>(list_.size()) + 1;
            const int32_t above = v < 5 ? 1 : 0;
            const int32_t below = v > 1 ? 1 : 0;
            records_.insert(records_.end(), {start, 0, 0, above, 0, 0, below, 0});
            if (above) list_.push_back(v + 1);
            if (below) list_.push_back(-(v - 1));
        }
        volumes({pack(0, 7, 8, 1), pack(0, 7, 8, 2), pack(0, 7, 8, 3), pack(0, 7, 8, 4), pack(0, 7, 8, 5)});
    }
    // z is the bottom of a volume and dz its thickness: 0.2 and 1 put the top at 1.2. ZOBEN reads
    // both arrays from the store, so call this before check.
    void elevations(const std::vector<float>& z, const std::vector<float>& dz) {
        int32_t status = 0;
        MEMWR1(define("divz", MEMORYMOD::kReal, 4, 5), z, 1, 5, status);
        MEMWR1(define("divdz", MEMORYMOD::kReal, 4, 5), dz, 1, 5, status);
        ASSERT_EQ(status, 0);
    }
    int32_t check() {
        // These vectors only give ZOBEN room for five values each; the elevations come from the
        // store. Status starts at -1 so that a 0 must have been set by the call.
        std::vector<float> z(5), dz(5);
        int32_t status = -1;
        // Volume v of the column is layer v of cell (7, 8) of the global
        // grid.
        ZOBEN(
            records_, list_, z, dz,
            [](CatValues& values, int32_t v) -> CatValues& { return values.i(7).i(8).i(v).i(0).i(0).i(0); },
            status);
        return status;
    }

    std::vector<int32_t> records_, list_;
};

}  // namespace

TEST_F(Zoben, NoThinVolumesNoMessage) {
    // Each top meets the next bottom exactly, as in 0 + 1 = 1, and touching is not reported.
    elevations({0, 1, 2, 3, 4}, {1, 1, 1, 1, 1});
    EXPECT_EQ(check(), 0);
    EXPECT_TRUE(traceback().empty());
    EXPECT_EQ(output(), "");
}

TEST_F(Zoben, ThinVolumesThatFitAreAccepted) {
    // Volume 1 reaches 1.0 + ... below the full volume 4 at 1.01.
    elevations({0, 1, 1.005f, 1.01f, 2.01f}, {1, 0.005f, 0.005f, 1, 1});
    EXPECT_EQ(check(), 0);
    EXPECT_TRUE(traceback().empty());
}

TEST_F(Zoben, OverlapAcrossThinVolumesIsReported) {
    // Volume 1 reaches 1.2, the full volume 4 above the thin ones begins at 1.01.
    elevations({0.2f, 1, 1.005f, 1.01f, 2.01f}, {1, 0.005f, 0.005f, 1, 1});
    EXPECT_EQ(check(), 4);
    // The whole traceback is compared, so a second entry would fail the test as well.
    EXPECT_EQ(traceback(), std::vector<std::string>{"zoben"});
    EXPECT_NE(output().find("Error: Time-dependent parameters:"), std::string::npos);
    // Volume 1 and the full volume 4 above the thin ones, by their cells.
    const std::string text = output();
    EXPECT_NE(text.find("cell of column    7, row    8,"), std::string::npos) << text;
    EXPECT_NE(text.find("layer    1 of magnifier    0"), std::string::npos) << text;
    EXPECT_NE(text.find("layer    4 of magnifier    0"), std::string::npos) << text;
}

TEST_F(Zoben, MissingElevationsEndTheCheck) {
    // Without a call to elevations, "divz" and "divdz" are not in the store.
    EXPECT_GT(check(), 0);
    EXPECT_EQ(traceback().back(), "zoben");
}
