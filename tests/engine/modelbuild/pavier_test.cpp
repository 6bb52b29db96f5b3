// The element parameter assembly as a whole: which steps run for which
// input, the isotherm and decay-class bookkeeping, and the work area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/input/migdata.h"
#include "engine/modelbuild/pavier_data.h"
#include "foundation/base/subsystem.h"
#include "engine/modelbuild/transport_data.h"

namespace {

// Runs the whole parameter assembly on small grids and checks what it leaves behind: return
// status, messages, traceback and arrays in the store. A test writes its input arrays under their
// names, calls assemble, and reads the results back by name. The discretisation has to come first
// because pavier fills its arrays per finite volume. The run settings, the transport data and the
// decay table are shared global records, so a test sets them before the assembly and resets the
// decay table afterwards.
class Assembly : public BuildFixture {
  protected:
    int32_t assemble() {
        discretise();
        return pavier();
    }
};

// One row per run: kind, defined and switchedOn go in, message and highest are expected back.
struct IsothermCase {
    const char* what;
    int32_t kind;     // calculation kind
    int32_t defined;  // highest isotherm number of the definitions read
    bool switchedOn;  // the isotherm entry of the run is switched on
    bool message;     // PAVIER 120 shown
    int32_t highest;  // highest isotherm number afterwards
};

TEST_F(Assembly, IsothermNumbersOfTheCells) {
    const IsothermCase cases[] = {
        {"transport with definitions: the highest found", 3, 5, true, false, 2},
        {"transport without definitions: none used", 3, 0, false, true, 0},
        {"flow: no message whatever the switch", 1, 0, false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        // Each row starts from an empty store and work area; otherwise the arrays of the row
        // before would still be there when the grid is written again.
        MEMCLS(status);
        AREAREL(status);
        openStore();
        SUBSYSTEM::resetRecords();
        resetDivierData();
        clearOutput();
        grid(2, 1, 1);
        RUN.control.calculationKind = c.kind;
        // Set after the resets above, so that none of them can overwrite the row's input.
        TRANSPORT_DATA.highestIsotherm = c.defined;
        RUN.control.transport.isotherms = c.switchedOn;
        writeInts("geoiso", {1, 2}, 2, 1, 1);
        ASSERT_EQ(assemble(), 0) << output();
        EXPECT_EQ(output().find("Isotherms in parameter files found but missing their definitions.") !=
                      std::string::npos,
                  c.message);
        // The cells carry 1 and 2. In the first row the 5 read from the definitions therefore
        // falls to 2, in the second it ends at 0 with the message, and in the flow row 2 is found
        // although nothing was defined.
        EXPECT_EQ(TRANSPORT_DATA.highestIsotherm, c.highest);
        // The identifiers of the cells are stored in every row, even where the highest number is
        // set to 0.
        EXPECT_EQ(ints("paviso"), (std::vector<int32_t>{1, 2}));
    }
}

TEST_F(Assembly, DecayClassesOfTheVolumes) {
    grid(3, 1, 1);
    RUN.control.calculationKind = 3;
    writeInts("geolambc", {2, 0, 1}, 3, 1, 1);
    // Without the decay table of "#lamc" the classes are not read.
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_TRUE(TRANSPORT_DATA.volumeDecayClasses.empty());
    // With it every volume gets its class; isotherms read without their
    // entry switched on are dropped here too.
    std::string text;
    ASSERT_TRUE(MIGDATA::createLambdac(2, 1, text)) << text;
    TRANSPORT_DATA.highestIsotherm = 3;
    // Only the assembly is repeated; the volumes of the first call still stand.
    ASSERT_EQ(pavier(), 0) << output();
    EXPECT_EQ(TRANSPORT_DATA.volumeDecayClasses, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(TRANSPORT_DATA.highestIsotherm, 0);
    EXPECT_NE(output().find("Isotherms in parameter files found but missing their definitions."),
              std::string::npos);
    // The decay table is global and would make later tests read decay classes.
    MIGDATA::reset();
}

TEST_F(Assembly, DecayClassBeyondTheTableEndsTheBuild) {
    grid(2, 1, 1);
    std::string text;
    ASSERT_TRUE(MIGDATA::createLambdac(1, 1, text)) << text;
    // The table was made for one class, so class 2 in the second cell is one too many.
    writeInts("geolambc", {1, 2}, 2, 1, 1);
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("Warning: Array geolambc: Identifier   2 is not defined."), std::string::npos)
        << output();
    // The traceback lists the innermost routine first.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavrdm2", "pavier"}));
    MIGDATA::reset();
}

TEST_F(Assembly, SubLayerConductivityOfOneMagnifierServesTheWholeModel) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    cellValue("geom2", 1, 3.0f);
    cellValue("geokf2", 1, 1e-3f);
    ASSERT_EQ(assemble(), 0) << output();
    // Three volumes exist: global cell 1 and the two columns that replace cell 2. Three values
    // each make 9 here, one each makes 3 below.
    EXPECT_EQ(reals("pavkfs").size(), 9u);
    EXPECT_EQ(reals("pavkfv").size(), 3u);
}

TEST_F(Assembly, WithoutIdentificationTheZoneTableStays) {
    grid(1, 1, 1);
    writeInts("geozone", std::vector<int32_t>(15, 1), 15, 1);
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_FALSE(exists("pidpar"));
    EXPECT_FALSE(exists("pivzone"));
    EXPECT_TRUE(exists("geozone"));
    EXPECT_FALSE(exists("pavstp"));
    EXPECT_FALSE(exists("pavkfs"));
}

TEST_F(Assembly, EveryBlockIsClosedAfterASuccessfulAssembly) {
    grid(2, 2, 2);
    // Blocks already open are counted first, so the check holds whatever depth the fixture starts
    // with.
    const int32_t depth = AREA::state().depth;
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(AREA::state().depth, depth);
    for (const char* name : {"pavkf", "pavne", "pavns", "pavs0", "pavleak", "paraleak", "pavha", "pavhmin",
                             "pavhmax", "pavhqu", "pavgela", "pavgelo", "pavsto"})
        EXPECT_TRUE(exists(name)) << name;
    // One entry per volume: 2 x 2 x 2 = 8.
    EXPECT_EQ(PAVIERDATA.volumeBalance.size(), 8u);
    EXPECT_EQ(PAVIERDATA.transportPorosity.size(), 8u);
}

TEST_F(Assembly, WorkAreaWithoutRoomForTheScratchOfAStep) {
    // The discretisation runs inside the helper, so the shortage is met by the assembly and not
    // before it.
    storeWithoutRoom([&] { discretise(); });
    EXPECT_GT(pavier(), 0);
    EXPECT_NE(output().find("Error: Insufficient memory -  "), std::string::npos) << output();
    EXPECT_NE(output().find("k bytes are missing."), std::string::npos);
    // Just the outermost routine is checked; which inner step ran short is left open.
    EXPECT_EQ(traceback().back(), "pavier");
    EXPECT_FALSE(exists("pavkf"));
}

}  // namespace
