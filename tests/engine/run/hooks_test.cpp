// The service hooks of the linked program. Lower layers reach routines of
// upper subsystems through tables of hooks; installAll(), which the program
// calls at start-up, has every subsystem fill its own. This test lists every
// hook of every table: each hook whose routine the program holds with that
// routine, which installAll() must have put there (so that no built routine
// is left unreachable), and each hook whose routine is not built yet with
// the subsystem it waits for, which stays empty and is printed. A hook added
// to a table fails the size checks below until it is listed here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "engine/modelbuild/build_services.h"
#include "engine/contours/contour_services.h"
#include "engine/flow/flow_services.h"
#include "engine/coupling/hydro_as.h"
#include "engine/run/install_all.h"
#include "engine/contours/isolines.h"
#include "engine/output/output.h"
#include "engine/coupling/efl_heads.h"
#include "engine/coupling/egmo_setup.h"
#include "engine/coupling/egmotab.h"
#include "engine/coupling/grimexk.h"
#include "engine/output/output_hooks.h"
#include "engine/output/output_topology.h"
#include "engine/identification/pident.h"
#include "foundation/base/geoutil_text.h"
#include "engine/recharge/sickv.h"
#include "engine/coupling/siwapro.h"
#include "engine/identification/statistics.h"
#include "engine/graphics/graphics_install.h"
#include "tests/support/hook_list.h"
#include "engine/graphics/hydrograph_graphics.h"
#include "engine/graphics/linegraphics.h"
#include "engine/transport/transport.h"
#include "engine/recharge/vermgwr.h"
#include "engine/coupling/wasim.h"

namespace {

// The tables hold nothing but their hooks (the flow services also the slice
// count of the unsaturated-zone store, which the same owner sets).
static_assert(sizeof(BuildServices) == 5 * sizeof(void*), "a hook of BuildServices is not listed below");
// The 17 hooks that hooks() lists for this table and the slice count, with its padding, make up
// the 18. Where a pointer has 8 bytes that is 17 x 8 = 136 bytes for the hooks and 8 more for the
// count, 144 in all. The arithmetic takes a function pointer to be as wide as void*.
static_assert(sizeof(FlowServices) == 18 * sizeof(void*), "a hook of FlowServices is not listed below");
// The 8 stands for the eight OUTPUT_SERVICES entries in hooks(); a new hook needs its entry there
// and the higher number here in the same change, as raising the number alone would let the hook go
// unchecked.
static_assert(sizeof(OutputServices) == 8 * sizeof(void*), "a hook of OutputServices is not listed below");
// A size shows how many hooks there are, not which. If one hook is exchanged for another, the nine
// still fit, but the entry in hooks() that names the old field no longer compiles and so leads to
// the place to change.
static_assert(sizeof(ContourServices) == 9 * sizeof(void*), "a hook of ContourServices is not listed below");
// Like the checks above, this one is settled at compile time: a table that has grown stops the
// build of the test before any hook is compared.
static_assert(sizeof(PromptServices) == 2 * sizeof(void*), "a hook of PromptServices is not listed below");

using HOOKLIST::built;
using HOOKLIST::Hook;
using HOOKLIST::waiting;

// Pairs each field of the five tables, as it stands at the call, with the address of the routine
// expected in it and a text for the report. Call it after installAll(), so that the fields passed
// on are already filled. Taking the addresses also ties the test to the routines themselves: one
// that is renamed or no longer linked in breaks the build.
std::vector<Hook> hooks() {
    const BuildServices& b = BUILD_SERVICES;
    const FlowServices& f = FLOW_SERVICES;
    const OutputServices& o = OUTPUT_SERVICES;
    const ContourServices& c = CONTOUR_SERVICES;
    // This table is reached through a function, where the other four are global objects named
    // directly.
    const PromptServices& p = promptServices();
    // The entries follow the tables one after another, 2 + 5 + 17 + 8 + 9 = 41, so each group can
    // be counted against its size check above. The first text of an entry repeats the field's name
    // by hand and has to be changed along with it, since the compiler does not compare the two.
    return {
        // The engine asks and shows its progress on the console.
        built("promptServices().affirm", p.affirm, &consoleAffirm, "consoleAffirm (console)"),
        built("promptServices().work", p.work, &consoleWork, "consoleWork (console)"),
        built("BUILD_SERVICES.output", b.output, &OUTPUT, "OUTPUT (result output)"),
        built("BUILD_SERVICES.pidset", b.pidset, &PIDSET, "PIDSET (identification)"),
        built("BUILD_SERVICES.vermgwr", b.vermgwr, &VERMGWR, "VERMGWR (recharge, soil-water balance)"),
        built("BUILD_SERVICES.egmotab", b.egmotab, &EGMOTAB, "EGMOTAB (coupling, ArcEGMO coupling table)"),
        built("BUILD_SERVICES.elementaryAreas", b.elementaryAreas, &ELEMENTARYAREASBUILD,
              "ELEMENTARYAREASBUILD (coupling, CREATE_EFL_NZ and CALC_H_DATA)"),
        built("FLOW_SERVICES.hydroAsCoupling", f.hydroAsCoupling, &HYDRO_AS::coupled, "HYDRO_AS::coupled (coupling)"),
        built("FLOW_SERVICES.calcEffectVals", f.calcEffectVals, &HYDRO_AS::CALCEFFECTVALS,
              "HYDRO_AS::CALCEFFECTVALS (coupling, Hydro_AS effective water levels)"),
        built("FLOW_SERVICES.assignQ2HydroNodes", f.assignQ2HydroNodes, &HYDRO_AS::ASSIGNQ2HYDRONODES,
              "HYDRO_AS::ASSIGNQ2HYDRONODES (coupling, Hydro_AS node discharges)"),
        built("FLOW_SERVICES.ravsick", f.ravsick, &RAVSICK, "RAVSICK (recharge, unsaturated zone)"),
        built("FLOW_SERVICES.topologyExtremes", f.topologyExtremes, &updateExtremeGeometry,
              "updateExtremeGeometry (result output, OUTTOPO_HEXTR)"),
        built("FLOW_SERVICES.timeLimitedActive", f.timeLimitedActive, &timeLimitedActive,
              "timeLimitedActive (model build, time-limited activity table of the boundary condition control)"),
        built("FLOW_SERVICES.grimexk", f.grimexk, &GRIMEXK, "GRIMEXK (coupling, GRIMEX channel exchange)"),
        built("FLOW_SERVICES.arcegmoInput", f.arcegmoInput, &EGMOINP, "EGMOINP (coupling, ArcEGMO)"),
        built("FLOW_SERVICES.arcegmoOutput", f.arcegmoOutput, &EGMOOUT, "EGMOOUT (coupling, ArcEGMO)"),
        built("FLOW_SERVICES.elementaryHeads", f.elementaryHeads, &CALC_H_DATA, "CALC_H_DATA (coupling)"),
        built("FLOW_SERVICES.writeElementaryHeads", f.writeElementaryHeads, &WRITE_H_DATA, "WRITE_H_DATA (coupling)"),
        built("FLOW_SERVICES.wasimZones", f.wasimZones, &WASIM::WASZGRDR, "WASIM::WASZGRDR (coupling, WaSiM zones)"),
        built("FLOW_SERVICES.wasimHeads", f.wasimHeads, &WASIM::WASHGRDW, "WASIM::WASHGRDW (coupling, WaSiM grids)"),
        built("FLOW_SERVICES.wasimDischarges", f.wasimDischarges, &WASIM::WASITABR,
              "WASIM::WASITABR (coupling, WaSiM runoff)"),
        built("FLOW_SERVICES.wasimRecharge", f.wasimRecharge, &WASIM::WASGGRDR,
              "WASIM::WASGGRDR (coupling, WaSiM recharge)"),
        built("FLOW_SERVICES.siwaproHeads", f.siwaproHeads, &SIWAPRO::SIWAHWT, "SIWAPRO::SIWAHWT (coupling, SiWaPro)"),
        built("FLOW_SERVICES.siwaproRecharge", f.siwaproRecharge, &SIWAPRO::SIWAGWNRD,
              "SIWAPRO::SIWAGWNRD (coupling, SiWaPro)"),
        built("OUTPUT_SERVICES.transportBoundaries", o.transportBoundaries, &TRANSPORT::transportBoundaries,
              "TRANSPORT::transportBoundaries (transport)"),
        built("OUTPUT_SERVICES.subStepGrowth", o.subStepGrowth, &TRANSPORT::subStepGrowth,
              "TRANSPORT::subStepGrowth (transport, the saved run's sub-step limit)"),
        built("OUTPUT_SERVICES.isolines", o.isolines, &GEOISOLIN, "GEOISOLIN (contour lines)"),
        built("OUTPUT_SERVICES.graphs", o.graphs, &DEDADURP, "DEDADURP (line graphics, boundary graph files)"),
        built("OUTPUT_SERVICES.wellGraphs", o.wellGraphs, &GEOMESSP,
              "GEOMESSP (line graphics, observation-well and balance graph files)"),
        built("OUTPUT_SERVICES.boundaryTable", o.boundaryTable, &GEOASCIP, "GEOASCIP (line graphics, boundary.txt)"),
        built("OUTPUT_SERVICES.statistics", o.statistics, &STATISTICS::PRINT_STATS,
              "STATISTICS::PRINT_STATS (identification; the end of a run calls it through this hook too)"),
        built("OUTPUT_SERVICES.lakeOutline", o.lakeOutline, &LAKEOUTLINE, "LAKEOUTLINE (line graphics, pit lake outlines)"),
        built("CONTOUR_SERVICES.lakes", c.lakes, &LINE_GRAPHICS::lakes,
              "LINE_GRAPHICS::lakes (line graphics, ISOREST and ISOREBRD)"),
        built("CONTOUR_SERVICES.pits", c.pits, &LINE_GRAPHICS::pits, "LINE_GRAPHICS::pits (line graphics, ISOREB)"),
        built("CONTOUR_SERVICES.aquiferExtent", c.aquiferExtent, &LINE_GRAPHICS::aquiferExtent,
              "LINE_GRAPHICS::aquiferExtent (line graphics, ISOBLN)"),
        built("CONTOUR_SERVICES.pathLines", c.pathLines, &LINE_GRAPHICS::pathLines,
              "LINE_GRAPHICS::pathLines (line graphics, ISOWALK)"),
        built("CONTOUR_SERVICES.wells", c.wells, &LINE_GRAPHICS::wells, "LINE_GRAPHICS::wells (line graphics, ISOPEWI)"),
        built("CONTOUR_SERVICES.rivers", c.rivers, &LINE_GRAPHICS::rivers,
              "LINE_GRAPHICS::rivers (line graphics, ISOPEGFL)"),
        built("CONTOUR_SERVICES.spool", c.spool, &LINE_GRAPHICS::spool, "LINE_GRAPHICS::spool (line graphics, ISOBLNSP)"),
        built("CONTOUR_SERVICES.readElement", c.readElement, &ISOBLNRD, "ISOBLNRD (line graphics)"),
        built("CONTOUR_SERVICES.appendElement", c.appendElement, &ISOBLNAP, "ISOBLNAP (line graphics)"),
    };
}

// The hook tables are global and outlive a test, so what installAll() puts into them would still
// be there for the next test in the same program.
class Hooks : public ::testing::Test {
  protected:
    // GoogleTest runs this after each test of the fixture, also after one that failed, so the
    // resets need no place in the tests' own bodies.
    void TearDown() override {
        BUILD_SERVICES = BuildServices{};
        // The fresh value puts back the slice count together with the hooks, as both live in this
        // one table.
        FLOW_SERVICES = FlowServices{};
        OUTPUT_SERVICES = OutputServices{};
    }
};

// The order matters: fill the tables, then build the list from them, then check it.
TEST_F(Hooks, EveryBuiltRoutineIsInstalledAndTheRestWait) {
    installAll();
    const std::string waitingList = HOOKLIST::check(hooks());
    // The text is printed for the reader and nothing is asserted on it; with no hook waiting, the
    // heading stands alone. Passing it through %s keeps a percent sign in an entry from being read
    // as a format.
    std::printf("Hooks still waiting for a subsystem that is not built yet:\n%s", waitingList.c_str());
    // The slice count is a plain number with no routine to compare, so hooks() cannot carry it and
    // it is checked on its own.
    EXPECT_EQ(FLOW_SERVICES.seepageSlices, kSeepageSublayers) << "the unsaturated zone sets it with RAVSICK";
}

// Two empty fields would compare equal as well, so this test shows only that a second call leaves
// the fields as they were; that they hold the right routines is shown by the test above.
TEST_F(Hooks, InstallingAgainChangesNothing) {
    installAll();
    // Copies, not references as in hooks(): a reference would follow the second call and each
    // comparison below would set a field against itself.
    const BuildServices b = BUILD_SERVICES;
    const FlowServices f = FLOW_SERVICES;
    // No reset comes between the two calls, so this one meets tables that are already filled.
    installAll();
    // Six hooks stand for the rest here, three from each of the two copied tables; a field is
    // compared with its own earlier value, not with a named routine.
    EXPECT_EQ(BUILD_SERVICES.output, b.output);
    EXPECT_EQ(BUILD_SERVICES.vermgwr, b.vermgwr);
    EXPECT_EQ(FLOW_SERVICES.ravsick, f.ravsick);
    EXPECT_EQ(FLOW_SERVICES.topologyExtremes, f.topologyExtremes);
    EXPECT_EQ(FLOW_SERVICES.hydroAsCoupling, f.hydroAsCoupling);
    EXPECT_EQ(BUILD_SERVICES.pidset, b.pidset);
}

}  // namespace
