// The build phase: its steps in order, the air volumes, the old heads and
// the deletion of the consumed input arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "foundation/register/boundary_counts.h"
#include "build_fixture.h"
#include "engine/modelbuild/build_services.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/register/model_time.h"
#include "foundation/collections/modliste.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/subsystem.h"

namespace {

class BuildPhase : public BuildFixture {
  protected:
    // Storage coefficients and initial heads of the cells of a global grid
    // without magnifiers (one cell per volume), from which the element
    // assembly makes "pavs0" and "pavha".
    void parameters(const std::vector<float>& s0) {
        writeReals("geos0", s0);
        std::vector<float> heads(s0.size());
        for (size_t k = 0; k < heads.size(); ++k) heads[k] = 100.0f + static_cast<float>(k);
        writeReals("geoh", heads);
    }
    void defineInput(const std::string& name) { writeReals(name, {1.0f}); }
    int32_t build() {
        int32_t status = 0;
        SUBBLD(status);
        return status;
    }
};

TEST_F(BuildPhase, StepsRunInOrderAndTheOldHeadsAreKept) {
    grid(2, 1, 1);
    RUN.control.flowRegime = 1;
    parameters({0.001f, 0.001f});
    RUN.unattended = false;  // steps write their timing lines
    console_.feed("n\n");
    // The result output sits above the build; a stand-in marks its place.
    BUILD_SERVICES.output = [](int32_t& status) { status = 0; };
    ASSERT_EQ(build(), 0) << output();
    const std::string out = output();
    size_t at = 0;
    for (const char* step : {"CONTRL", "DIVIER", "PAVIER", "RGVIER", "BGVIER", "PIVIER", "OUTPUT"}) {
        const size_t next = out.find(std::string(": ") + step);
        EXPECT_NE(next, std::string::npos) << step;
        EXPECT_GT(next, at) << step;
        at = next;
    }
    EXPECT_TRUE(INITIAL_OUTPUT);
    EXPECT_EQ(reals("sovha"), (std::vector<float>{100.0f, 101.0f}));
    EXPECT_FALSE(exists("pavha"));  // steady flow needs no initial heads beside them
    EXPECT_EQ(logicals("pavlluft"), (std::vector<bool>{false, false}));
}

TEST_F(BuildPhase, TransientRunsKeepTheInitialHeads) {
    for (int32_t kind : {1, 3}) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        grid(1, 1, 1);
        RUN.control.flowRegime = 2;
        RUN.control.calculationKind = kind;
        parameters({1.0f});
        ASSERT_EQ(build(), 0) << output();
        EXPECT_TRUE(exists("pavha")) << kind;
        EXPECT_TRUE(exists("sovha")) << kind;
    }
}

TEST_F(BuildPhase, AirVolumesAndVolumesCoupledToWaters) {
    grid(2, 1, 2);
    // Volume 3 (top of column 1) and volume 4 (top of column 2) get a
    // storage coefficient of one over their thickness (given above 0.1);
    // volume 4 is coupled to waters.
    parameters({0.05f, 0.05f, 0.2f, 0.2f});
    BGVGEW::LISTS.resize(4);
    TYPEDLISTMODULE::APPEND_INT(BGVGEW::LISTS[3], 1);
    ASSERT_EQ(build(), 0) << output();
    EXPECT_EQ(logicals("pavlluft"), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(reals("pavs0"), (std::vector<float>{0.05f, 0.05f, 0.1f, 0.0001f}));
}

TEST_F(BuildPhase, AirPassesDownTheChainOfLastLowerNeighbours) {
    grid(1, 1, 3);
    parameters({0.01f, 0.01f, 0.2f});
    ASSERT_EQ(build(), 0) << output();
    EXPECT_EQ(logicals("pavlluft"), (std::vector<bool>{true, true, true}));
}

TEST_F(BuildPhase, ConsumedInputWithoutMagnifiers) {
    grid(2, 1, 1);
    parameters({1.0f, 1.0f});
    for (const char* name : {"geoh", "geokf", "geolambc", "georh2", "geors1", "geods", "veldra", "geop0"})
        defineInput(name);
    ASSERT_EQ(build(), 0) << output();
    for (const char* gone : {"geoz", "geom", "geoh", "geokf", "geolambc", "geogit", "veldra", "geop0"})
        EXPECT_FALSE(exists(gone)) << gone;
    // The column and row widths stay, and without transport its inputs too.
    for (const char* kept : {"geodx", "geody", "georh2", "geors1", "geods", "divizu", "divindst", "divdz"})
        EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(BuildPhase, ConsumedInputWithMagnifiersAndTransport) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    RUN.control.transport.nrho = 1;
    for (const char* name : {"lu!dx", "lu!kf", "lu!rh2", "lu!rs1", "lu!gwn", "geogwn", "lu!p0", "lu!ds", "georh2"})
        defineInput(name);
    ASSERT_EQ(build(), 0) << output();
    for (const char* gone : {"lu!z", "lu!m", "lu!dx", "lu!kf", "lu!rh2", "lu!rs1", "lu!gwn", "geogwn", "lu!p0",
                             "georh2"})
        EXPECT_FALSE(exists(gone)) << gone;
    for (const char* kept : {"geodx", "geody", "lu!ds"}) EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(BuildPhase, CombinedParametersAreDeletedOnce) {
    grid(1, 1, 1);
    parameters({1.0f});
    RUN.control.parameterTables = true;
    defineInput("geokf");
    ASSERT_EQ(build(), 0) << output();
    EXPECT_FALSE(exists("geokf"));
    EXPECT_TRUE(exists("geodx"));
}

TEST_F(BuildPhase, ArcegmoCouplingLayerGetsItsRechargeArray) {
    grid(2, 1, 1);
    parameters({1.0f, 1.0f});
    RUN.arcegmoSwitch = 1;
    ASSERT_EQ(build(), 0) << output();
    EXPECT_EQ(reals("pavgwnf").size(), 2u);
}

TEST_F(BuildPhase, FailedDiscretisationEndsThePhase) {
    // Layer bottoms and tops satisfy the layer check of the run control;
    // the discretisation misses the thicknesses.
    grid(2, 1, 1);
    writeReals("geozu", {0.0f, 0.0f}, 2, 1, 1);
    writeReals("geozo", {10.0f, 10.0f}, 2, 1, 1);
    int32_t status = 0;
    MEMDEL(MEMNR("geom"), status);
    MEMDEL(MEMNR("geoz"), status);
    EXPECT_GT(build(), 0);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memnamed", "divdx1", "divier", "geocsb", "subbld"}));
    EXPECT_EQ(output().find(": PAVIER"), std::string::npos);
}

TEST_F(BuildPhase, FailedElementAssemblyEndsThePhase) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    writeReals("lu!gel", {5.0f, 5.0f});  // terrain of the magnifier only
    EXPECT_GT(build(), 0);
    EXPECT_NE(output().find("Error: The terrain for global elements is missing."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavier", "geocsb", "subbld"}));
    EXPECT_EQ(output().find(": RGVIER"), std::string::npos);
}

}  // namespace

namespace {

// The whole build with a boundary node: the run control builds the time
// list, the boundary step places the node and the control evaluates it
// with the element parameters of the assembly; the control tables are
// released at the end of the build.
TEST_F(BuildPhase, BoundaryNodesAreBuiltAndControlled) {
    grid(2, 1, 1);
    parameters({0.001f, 0.001f});
    MODEL_TIME.timeUnit = 4;
    MODEL_TIME.tolerance = 864.0f;
    MODEL_TIME.runLength = 20.0 * 86400.0;
    MODEL_TIME.dtMax = 10.0f * 86400.0f;
    BOUNDARY_COUNTS.ns = 1;
    BOUNDARY_COUNTS.maxbc = 1;
    const int32_t names = define("georbn", kCharacter, 12, 1);
    int32_t status = 0;
    MEMWTC(names, "AAA   2  1 1", status);
    std::vector<int32_t> record(14, 0);
    record[0] = 1;
    record[2] = 1;
    const float level = -3e35f;  // the ground level
    std::memcpy(&record[5], &level, sizeof level);
    const int32_t records = define("georbg", kInteger, 4, 14, 1);
    MEMWTI(records, record, status);
    ASSERT_EQ(build(), 0) << output();
    EXPECT_EQ(reals("contim"), (std::vector<float>{0.0f, 864000.0f, 1728000.0f}));
    EXPECT_EQ(ints("rgvrkl"), (std::vector<int32_t>{0, 1}));
    float ground = 0.0f;
    std::memcpy(&ground, &ints("georbg")[5], sizeof ground);
    EXPECT_EQ(ground, 10.0f);
    EXPECT_TRUE(CONTROL_TABLES.levels.empty());
}

}  // namespace
