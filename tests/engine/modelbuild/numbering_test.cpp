// Numbering of the finite volumes over the global grid, magnifiers and
// subdivided cells.
#include <gtest/gtest.h>

#include <vector>

#include "build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/collections/modliste.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/subsystem.h"

namespace {

class Numbering : public BuildFixture {
  protected:
    // Unpacked packed cell index of volume v: magnifier, column, row, layer.
    std::array<int32_t, 4> cell(int32_t v) {
        const auto divizu = ints("divizu");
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
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(cell(1), (std::array<int32_t, 4>{0, 1, 1, 3}));
}

TEST_F(Numbering, MagnifierCellsAreNumberedTogetherAtTheirGlobalCell) {
    grid(3, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 2, 1);
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 6);
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{1, -1, 6}));
    EXPECT_FALSE(exists("luigit"));  // consumed by the coupling matrix
    EXPECT_EQ(cell(2), (std::array<int32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(cell(3), (std::array<int32_t, 4>{1, 2, 1, 1}));
    EXPECT_EQ(cell(4), (std::array<int32_t, 4>{1, 1, 2, 1}));
    EXPECT_EQ(cell(5), (std::array<int32_t, 4>{1, 2, 2, 1}));
}

TEST_F(Numbering, OverlappingMagnifiersGiveTheCellsToTheHigherOne) {
    grid(3, 1, 1);
    magnifier(1, 1, 2, 1, 1, 1, 1, 2, 1, 1);
    magnifier(2, 2, 3, 1, 1, 1, 1, 3, 1, 1);
    discretise();
    // Global cell 1: two cells of magnifier 1; cells 2 and 3: three cells of
    // magnifier 2 each. The cells of magnifier 1 under cell 2 are no volumes.
    EXPECT_EQ(DIVIERDATA.nvol, 8);
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{-1, -2, -2}));
    EXPECT_EQ(cell(3), (std::array<int32_t, 4>{2, 1, 1, 1}));
    EXPECT_EQ(cell(8), (std::array<int32_t, 4>{2, 6, 1, 1}));
}

TEST_F(Numbering, CoveredCellWithoutActiveMagnifierCellsYieldsNoVolume) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    setThickness(1, 1, 1, 1, 0.0f);
    setThickness(1, 2, 1, 1, -1.0f);
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 1);
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{1, 0}));
}

TEST_F(Numbering, SubdividedCellIsNumberedRowByRowWithTheCentreFifth) {
    grid(2, 1, 1);
    setThickness(0, 2, 1, 1, 0.0f);  // subdivided all the same
    RUN.control.magnifierKind = 3;
    subdivide(0, 2, 1, 1);
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 10);
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(cell(6), (std::array<int32_t, 4>{0, 2, 1, 1}));  // the centre keeps the cell's index
    EXPECT_EQ(DIVIERDATA.centreVolumes, (std::vector<int32_t>{6}));
    EXPECT_EQ(TYPEDLISTMODULE::TOARRAY_INT(DIVIERDATA.outerVolumes[0]),
              (std::vector<int32_t>{2, 3, 4, 5, 7, 8, 9, 10}));
    // Outer sub-volumes carry the magnifier field 1 (no magnifiers + 1),
    // the entry and their sub-column and sub-row.
    const auto divizu = ints("divizu");
    for (int32_t v = 2; v <= 10; ++v) {
        if (v == 6) continue;
        int32_t key = divizu[static_cast<size_t>(v - 1)], top = 0, e = 0, sx = 0, sy = 0;
        INDEXPX(2, key, top, e, sx, sy);
        EXPECT_EQ(top, 1);
        EXPECT_EQ(e, 1);
        EXPECT_EQ(sx, (v - 2) % 3 + 1) << v;
        EXPECT_EQ(sy, (v - 2) / 3 + 1) << v;
    }
}

TEST_F(Numbering, WideLayoutPacksLargerMagnifierNumbers) {
    RUN.magnifierMode = MagnifierMode::Wide;
    grid(2, 1, 1);
    magnifier(40, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 3);
    EXPECT_EQ(cell(3), (std::array<int32_t, 4>{40, 2, 1, 1}));
}

TEST_F(Numbering, SubdividedMagnifierCellThatTheWalkNeverReaches) {
    // The global cell that holds the magnifier cell is subdivided itself, so
    // the magnifier's subdivided cell is counted but never numbered.
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    RUN.control.magnifierKind = 3;
    subdivide(1, 1, 1, 1);
    subdivide(0, 2, 1, 1);
    int32_t status = 0;
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Please check if the original MGWL of a vertical magnifier"), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx2", "divier"}));
    EXPECT_FALSE(exists("divizu"));
}

// Magnifiers that the global grid cannot hold (the input has warned about
// them), subdivisions without a factor and grids beyond the fields of the
// packed cell index end the build.
TEST_F(Numbering, ModelsTheBuildCannotHoldEndIt) {
    struct Case {
        const char* name;
        void (*change)(MagnifierRecord&);
    };
    const Case cases[] = {
        {"factor 0", [](MagnifierRecord& r) { r.iteil = 0; }},
        {"beyond the last column", [](MagnifierRecord& r) { r.i2 = 4; }},
        {"before the first row", [](MagnifierRecord& r) { r.j1 = 0; }},
        {"grid size not matching", [](MagnifierRecord& r) { r.nzlu = 5; }},
        {"1024 magnifier columns", [](MagnifierRecord& r) { r.iteil = 1024, r.nxlu = 1024; }},
        {"128 magnifier layers", [](MagnifierRecord& r) { r.kteil = 128, r.nzlu = 128; }},
    };
    for (const Case& c : cases) {
        SUBSYSTEM::resetRecords();
        ERRORLOGMOD::reset();
        clearOutput();
        grid(3, 1, 1);
        magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
        c.change(MAGNIFIERS.record[1]);
        int32_t status = 0;
        DIVIER(status);
        EXPECT_GT(status, 0) << c.name;
        EXPECT_NE(output().find("Error: End of VELDRA because of the warnings listed above."), std::string::npos)
            << c.name;
        EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx1", "divier"})) << c.name;
    }
    SUBSYSTEM::resetRecords();
    ERRORLOGMOD::reset();
    grid(3, 1, 1);
    subdivide(0, 2, 1, 1);  // no factor given
    int32_t status = 0;
    DIVIER(status);
    EXPECT_GT(status, 0);
    // 31 magnifiers in the narrow layout leave no magnifier field for the
    // outer sub-volumes; the wide layout has room.
    for (bool wide : {false, true}) {
        SUBSYSTEM::resetRecords();
        ERRORLOGMOD::reset();
        RUN.magnifierMode = wide ? MagnifierMode::Wide : MagnifierMode::Narrow;
        grid(3, 1, 1);
        magnifier(31, 3, 3, 1, 1, 1, 1, 1, 1, 1);
        RUN.control.magnifierKind = 3;
        subdivide(0, 1, 1, 1);
        DIVIER(status);
        EXPECT_EQ(status > 0, !wide);
    }
}

TEST_F(Numbering, GridBeyondThePackedFields) {
    // 1024 columns fit the narrow layout's field only up to 1023; 128
    // layers no layout.
    for (auto [m, l] : {std::pair{1024, 1}, std::pair{1, 128}}) {
        SUBSYSTEM::resetRecords();
        ERRORLOGMOD::reset();
        grid(m, 1, l);
        int32_t status = 0;
        DIVIER(status);
        EXPECT_GT(status, 0) << m << " " << l;
        EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx1", "divier"}));
    }
    SUBSYSTEM::resetRecords();
    grid(1023, 1, 1);
    discretise();
    EXPECT_EQ(DIVIERDATA.nvol, 1023);
}

TEST_F(Numbering, MissingThicknessArraysStopTheBuild) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    int32_t status = 0;
    MEMDEL(MEMNR("lu!m"), status);
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Field lu!m     is missing."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memnamed", "divdx1", "divier"}));
}

TEST_F(Numbering, WorkAreaWithoutRoomForTheScratchOfAStep) {
    // The first scratch chunk of the numbering gets no room.
    storeWithoutRoom();
    int32_t status = 0;
    const int32_t depth = AREA::state().depth;
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Insufficient memory -  "), std::string::npos) << output();
    EXPECT_NE(output().find("k bytes are missing."), std::string::npos);
    EXPECT_EQ(traceback().back(), "divier");
    EXPECT_FALSE(exists("geogit"));
    EXPECT_EQ(AREA::state().depth, depth);  // the block is closed again
}

}  // namespace

namespace {

TEST_F(Numbering, ModelWithoutActiveCellsHasNoVolumesToBuild) {
    grid(2, 1, 1);
    setThickness(0, 1, 1, 1, 0.0f);
    setThickness(0, 2, 1, 1, 0.0f);
    int32_t status = 0;
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Type length or dimension is incorrect."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memdf", "memdef", "divdx2", "divier"}));
    EXPECT_FALSE(exists("divizu"));
}

}  // namespace
