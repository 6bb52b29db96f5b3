// The service hooks of the linked tool box. A lower layer reaches a routine
// of an upper layer or of a tool family through a table of hooks;
// TLV::installAll(), which the program calls at start-up, has every layer
// and family fill its own. This test lists every hook of every table: each
// hook whose routine the program holds with that routine (compared where
// the table takes the routine itself, present where install() adapts its
// arguments), which installAll() must have put there, and each hook whose
// routine is not built yet with the work that builds it and what the empty
// hook does meanwhile; those stay empty and are printed. A hook added to a
// table fails the size checks below until it is listed here. Inside one
// library a routine calls another directly: the display layer's stand-in
// tables, there for tests alone, are checked to stay empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/tools/sections/geoparac.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "toolbox/tools/parameters/contrlfile.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/tools/sections/geocut.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/dialog/getmenus.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/greprim.h"
#include "toolbox/plotdev/grhprim.h"
#include "toolbox/tools/parameters/dbftopar.h"
#include "toolbox/tools/mining/pitcoupling.h"
#include "tests/support/hook_list.h"
#include "toolbox/tools/contour/isoarrow.h"
#include "toolbox/tools/contour/isobln.h"
#include "toolbox/tools/contour/isodatm.h"
#include "toolbox/tools/contour/isodemo.h"
#include "toolbox/display/isodigi.h"
#include "toolbox/tools/measured/isohcut.h"
#include "toolbox/tools/measured/measured_services.h"
#include "toolbox/display/isodraw.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/compose/isolab.h"
#include "toolbox/tools/contour/isoline.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "toolbox/tools/contour/isorwalk.h"
#include "toolbox/tools/contour/isorwalk.h"
#include "toolbox/tools/contour/isowalk.h"
#include "toolbox/tools/contour/isowalk.h"
#include "toolbox/tools/contour/isoblnpu.h"
#include "toolbox/tools/contour/isopegfl.h"
#include "toolbox/tools/contour/isopew.h"
#include "toolbox/tools/contour/isoreb.h"
#include "toolbox/tools/contour/isorebrd.h"
#include "toolbox/display/isoschac.h"
#include "toolbox/display/isoschag.h"
#include "toolbox/display/isoschau.h"
#include "toolbox/display/isoshuc.h"
#include "toolbox/display/isoshud.h"
#include "toolbox/display/isoshug.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/compose/linework_hooks.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/display/redraw_hooks.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/plotexport/shpplot.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvtools.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/compose/tlvtitle.h"

namespace {

// The unit of the size checks is one plain pointer. A table that holds n function pointers and
// nothing else takes n times this size, provided function and object pointers are equally large,
// as they are on the usual desktop platforms: with 8-byte pointers the five hooks of
// ViewerServices make 40 bytes. The checks count bytes and know no names, so they notice an added
// or removed hook, while a renamed one shows up as a compile error in the lists further down.
constexpr size_t kHook = sizeof(void*);
// The tables hold nothing but their hooks (the graphics services also the
// plot file devices by number; the map redraw's hooks are functions).
static_assert(sizeof(TLV::DialogHooks) == 1 * kHook, "a hook of DialogHooks is not listed below");
// The two pointers are affirm and work, the pair that hooks() reads from promptServices(). When
// this number changes, a row in hooks() has to change with it, because the compiler checks only
// the size and cannot tell whether the list names the new hook.
static_assert(sizeof(PromptServices) == 2 * kHook, "a hook of PromptServices is not listed below");
// Twenty-two single hooks stand beside an array of eight device pointers. The array is measured by
// its own type, so the first figure counts only the single hooks: with 8-byte pointers 22 x 8 + 8
// x 8 = 240 bytes. A new device within the eight slots leaves the size as it is, so this check
// does not ask for its row in hooks(); a new single hook does.
static_assert(sizeof(TLV::GraphicsServices) == 22 * kHook + sizeof(std::array<const TLV::PlotDevice*, 8>),
              "a hook of GraphicsServices is not listed below");
static_assert(sizeof(TLV::TitleServices) == 2 * kHook, "a hook of TitleServices is not listed below");
// One pointer for each kind of picture: map, section, time graph, time plot and diagram. A sixth
// viewer would make the table 6 pointers long and stop the build here, before a test could pass
// without looking at it.
static_assert(sizeof(COMPOSE::ViewerServices) == 5 * kHook, "a hook of ViewerServices is not listed below");
static_assert(sizeof(COMPOSE::LineWorkHooks) == 3 * kHook, "a hook of LineWorkHooks is not listed below");
static_assert(sizeof(DISPLAY::TimeDrawServices) == 1 * kHook,
              "a hook of TimeDrawServices is not listed below");
static_assert(sizeof(DISPLAY::SectionRedrawServices) == 1 * kHook, "a hook of SectionRedrawServices is not listed below");
// One plain pointer and two std::function objects. The size of a std::function depends on the
// standard library, so it is taken with sizeof and not written as a number of pointers; otherwise
// the check would hold with one library and fail with another.
static_assert(sizeof(DISPLAY::MapRedrawServices) == 1 * kHook + 2 * sizeof(std::function<void()>),
              "a hook of MapRedrawServices is not listed below");
// The ten are the overlay routines from isorebrd to isodemo in hooks(), where they form one block
// in which the hook bears the name of its routine in small letters.
static_assert(sizeof(GEOISOL::OverlayServices) == 10 * kHook, "a hook of OverlayServices is not listed below");
// The nine rows of this table are not together in hooks(): the rows of measuredServices and of
// shapeExportServices stand between them. Count by the prefix "toolServices." when a hook is added
// or taken away.
static_assert(sizeof(GEOISOL::ToolServices) == 9 * kHook, "a hook of ToolServices is not listed below");
static_assert(sizeof(SHAPE::ShapeExportServices) == 1 * kHook, "a hook of ShapeExportServices is not listed below");
static_assert(sizeof(TLV::MeasuredServices) == 2 * kHook, "a hook of MeasuredServices is not listed below");
// The hydrograph turn's wait: its step (an int) and one hook.
static_assert(sizeof(HYDROGRAPH::WaitHooks) == 2 * kHook, "a hook of WaitHooks is not listed below");
// The display layer calls its own redraws, editor, drawing routine and
// digitisers directly; its stand-in tables are for tests alone. A stand-in
// added to a table fails these size checks until it is listed below.
static_assert(sizeof(DISPLAY::RedrawStandIns) == 3 * kHook,
              "a stand-in of RedrawStandIns is not listed below");
static_assert(sizeof(DISPLAY::TimeLoopStandIns) == 2 * kHook,
              "a stand-in of TimeLoopStandIns is not listed below");
// Four redraws, for map, section, diagram and time graph. They are pointers of this table alone,
// apart from the redraws in RedrawStandIns, so that setting one table leaves the other as it was.
static_assert(sizeof(DISPLAY::DigitiserStandIns) == 4 * kHook,
              "a stand-in of DigitiserStandIns is not listed below");
// Redraw, edit, draw and labels. Edit and draw also occur in the time loop's and the general
// loop's tables, which is why the rows in displayStandIns() carry the table's name in front.
static_assert(sizeof(DISPLAY::MapLoopStandIns) == 4 * kHook,
              "a stand-in of MapLoopStandIns is not listed below");
static_assert(sizeof(DISPLAY::DrawStandIns) == 3 * kHook, "a stand-in of DrawStandIns is not listed below");
static_assert(sizeof(DISPLAY::LoopStandIns) == 4 * kHook, "a stand-in of LoopStandIns is not listed below");

using HOOKLIST::adapted;
using HOOKLIST::built;
using HOOKLIST::Hook;
using HOOKLIST::vacant;
using HOOKLIST::waiting;

// Builds one row per hook from the state of the tables at the moment of the call, so it has to be
// called after TLV::installAll(); before that the rows would show tables not yet filled. The
// helper chosen for a row says what is expected: built() gets the routine's address and so can
// tell a wrong routine from the right one, adapted() gets only the hook and a description, and
// vacant() marks a slot that is meant to stay empty, with the reason.
std::vector<Hook> hooks() {
    // The tables are bound by reference and read only. They are the same objects that installAll()
    // fills and the program calls through, so the rows describe the real wiring, and building the
    // list cannot alter it.
    const TLV::DialogHooks& dlg = TLV::dialogHooks();
    const TLV::GraphicsServices& g = TLV::graphicsServices();
    const TLV::TitleServices& title = TLV::titleServices();
    const COMPOSE::ViewerServices& viewer = COMPOSE::viewerServices();
    const COMPOSE::LineWorkHooks& line = COMPOSE::lineWorkHooks();
    const DISPLAY::TimeDrawServices& timeDraw = DISPLAY::timeDrawServices();
    const DISPLAY::SectionRedrawServices& section = DISPLAY::sectionRedrawServices();
    const DISPLAY::MapRedrawServices& mapRedraw = DISPLAY::mapRedrawServices();
    const GEOISOL::OverlayServices& overlay = GEOISOL::overlayServices();
    const GEOISOL::ToolServices& tool = GEOISOL::toolServices();
    const TLV::MeasuredServices& measured = TLV::measuredServices();
    const SHAPE::ShapeExportServices& shape = SHAPE::shapeExportServices();
    const HYDROGRAPH::WaitHooks& wait = HYDROGRAPH::waitHooks();
    // This table and its type are named without a namespace, unlike the others here. The routines
    // expected in it come from TLV, which is the usual direction of a hook: the table lies below,
    // the routine above.
    const PromptServices& prompts = promptServices();
    // The order of the rows has no effect on the result, but the name has to match the hook that
    // is read, since the messages identify a hook by it alone. GEOISOL::ISOBLNPU is listed three
    // times because three tables have a slot of their own for it, and filling one does not fill
    // the others. The cast in the pupdat row gives the routine's address exactly the hook's
    // pointer type, which also settles the choice should the name be overloaded.
    return {
        built("dialogHooks.affirm", dlg.affirm, &TLV::affirmDialog, "TLV::affirmDialog (launcher)"),
        // The foundation's messages, questions and progress in windows.
        built("promptServices().affirm", prompts.affirm, &TLV::windowAffirm, "TLV::windowAffirm (screen)"),
        built("promptServices().work", prompts.work, &TLV::windowWork, "TLV::windowWork (progress window)"),

        built("graphicsServices.readParameters", g.readParameters, &PARAMETERS::ISOPARRD,
              "PARAMETERS::ISOPARRD (parameter tools)"),
        built("graphicsServices.editParameter", g.editParameter, &PARAMETERS::editParameterAtMouse,
              "PARAMETERS::editParameterAtMouse (parameter tools)"),
        adapted("graphicsServices.editSectionParameter", g.editSectionParameter,
                "PARAMETERS::ISOASCDBF on the picked cell (Geopara_xs)"),
        adapted("graphicsServices.sectionElement", g.sectionElement, "MODGEOPARAC::GRIDXSASS (Geopara_xs)"),
        built("graphicsServices.chooseSectionField", g.chooseSectionField, &MODGEOPARAC::SETASCIFIELD,
              "MODGEOPARAC::SETASCIFIELD (Geopara_xs)"),
        adapted("graphicsServices.sectionGridShapefile", g.sectionGridShapefile,
                "MODGEOPARAC::WRITESHPFILE after the Extended/Classic choice (Geopara_xs)"),
        built("graphicsServices.editModeMenu", g.editModeMenu, &OPTDLG::GETEDIT2,
              "OPTDLG::GETEDIT2 (option dialogs)"),
        built("graphicsServices.drawModeMenu", g.drawModeMenu, &OPTDLG::GETDRAW2,
              "OPTDLG::GETDRAW2 (option dialogs)"),
        built("graphicsServices.contourModeMenu", g.contourModeMenu, &OPTDLG::GETCONTR,
              "OPTDLG::GETCONTR (option dialogs)"),
        built("graphicsServices.deleteModeMenu", g.deleteModeMenu, &OPTDLG::GETDELET,
              "OPTDLG::GETDELET (option dialogs)"),
        built("graphicsServices.getText", g.getText, &TLV::GETTEXT, "TLV::GETTEXT (launcher)"),
        built("graphicsServices.getValue", g.getValue, &TLV::GETVALUE, "TLV::GETVALUE (launcher)"),
        adapted("graphicsServices.chooseFile", g.chooseFile, "TLV::FILSELBX in open mode (launcher)"),
        adapted("graphicsServices.planLimits", g.planLimits, "OPTDLG::GETLIMIT (option dialogs)"),
        adapted("graphicsServices.sectionLimits", g.sectionLimits, "OPTDLG::GETLIMIC (option dialogs)"),
        adapted("graphicsServices.diagramLimits", g.diagramLimits,
                "OPTDLG::GETLIMIG, GETLIMGH, GETLIMID, GETLIMIDE (option dialogs)"),
        adapted("graphicsServices.saveFile", g.saveFile, "TLV::FILSELBX in save mode (launcher)"),
        adapted("graphicsServices.mapExport", g.mapExport,
                "PLOTEXPORT: EPS, HP-GL/2 and DXF exports of maps and sections (plot export)"),
        adapted("graphicsServices.diagramExport", g.diagramExport,
                "PLOTEXPORT: EPS, HP-GL/2 and object-file exports of diagrams and time graphs (plot export)"),
        built("graphicsServices.planUnitsOfWindow", g.planUnitsOfWindow, &PLOTEXPORT::planUnitsOfWindow,
              "PLOTEXPORT::planUnitsOfWindow (plot export)"),
        adapted("graphicsServices.devices[ArcView]", g.devices[TLV::kDeviceArcView],
                "the GRV driver (plot files)"),
        vacant("graphicsServices.devices[screen]", g.devices[TLV::kDeviceScreen],
               "the screen is the drawing interface's own device"),
        adapted("graphicsServices.devices[HP-GL/2]", g.devices[TLV::kDeviceHpgl],
                "the GRH driver (plot files)"),
        adapted("graphicsServices.devices[EPS]", g.devices[TLV::kDeviceEps], "the GRE driver (plot files)"),
        vacant("graphicsServices.devices[object file]", g.devices[TLV::kDeviceObject],
               "the object file is the drawing interface's own device"),
        adapted("graphicsServices.devices[DXF]", g.devices[TLV::kDeviceDxf], "the GRD driver (plot files)"),
        adapted("graphicsServices.devices[DGN]", g.devices[TLV::kDeviceDgn], "the GRN driver (plot files)"),
        adapted("graphicsServices.unsetLabelCorners", g.unsetLabelCorners,
                "the page state (plot composition)"),
        adapted("graphicsServices.pageWindowX", g.pageWindowX, "the page state (plot composition)"),

        built("titleServices.compose", title.compose, &COMPOSE::ISOTITRP,
              "COMPOSE::ISOTITRP (plot composition)"),
        built("titleServices.show", title.show, &COMPOSE::ISOGRAPH, "COMPOSE::ISOGRAPH (plot composition)"),

        built("viewerServices.map", viewer.map, &DISPLAY::mapViewer, "DISPLAY::mapViewer (ISOSCHAU)"),
        built("viewerServices.section", viewer.section, &DISPLAY::sectionViewer,
              "DISPLAY::sectionViewer (ISOSCHAC)"),
        built("viewerServices.timeGraph", viewer.timeGraph, &DISPLAY::viewTimeGraph,
              "DISPLAY::viewTimeGraph (ISOSCHAG)"),
        built("viewerServices.timePlot", viewer.timePlot, &DISPLAY::viewTimePlot,
              "DISPLAY::viewTimePlot (ISOSCHAP)"),
        built("viewerServices.diagram", viewer.diagram, &DISPLAY::diagramViewer,
              "DISPLAY::diagramViewer (ISOSCHAD)"),

        built("lineWorkHooks.labelledLine", line.labelledLine, &COMPOSE::singleTextLine,
              "COMPOSE::singleTextLine (GRALINB with one text)"),
        built("lineWorkHooks.areaLabel", line.areaLabel, &COMPOSE::GRAPTXT, "COMPOSE::GRAPTXT"),
        built("lineWorkHooks.fillRectangle", line.fillRectangle, &COMPOSE::GRAFIL, "COMPOSE::GRAFIL"),

        built("timeDrawServices.placeLabels", timeDraw.placeLabels, &GEOISOL::ISOBLNPU,
              "GEOISOL::ISOBLNPU (contour tool)"),

        built("sectionRedrawServices.labelPlacement", section.labelPlacement, &GEOISOL::ISOBLNPU,
              "GEOISOL::ISOBLNPU (contour tool)"),

        built("mapRedrawServices.labelPlacement", mapRedraw.labelPlacement, &GEOISOL::ISOBLNPU,
              "GEOISOL::ISOBLNPU (contour tool)"),
        adapted("mapRedrawServices.objectReplay", mapRedraw.objectReplay,
                "COMPOSE::GRAPCO (plot composition, the object-file replay over maps)"),
        adapted("mapRedrawServices.parameterOverlay", mapRedraw.parameterOverlay,
                "PARAMETERS::drawEditedCells (parameter tools, the cells edited in a parameter map)"),

        built("overlayServices.isorebrd", overlay.isorebrd, &GEOISOL::ISOREBRD,
              "GEOISOL::ISOREBRD (contour tool)"),
        built("overlayServices.isoreb", overlay.isoreb, &GEOISOL::ISOREB, "GEOISOL::ISOREB (contour tool)"),
        built("overlayServices.isobln", overlay.isobln, &GEOISOL::ISOBLN, "GEOISOL::ISOBLN (contour tool)"),
        built("overlayServices.isowalk", overlay.isowalk, &GEOISOL::ISOWALK,
              "GEOISOL::ISOWALK (contour tool)"),
        built("overlayServices.isorwalk", overlay.isorwalk, &GEOISOL::ISORWALK,
              "GEOISOL::ISORWALK (contour tool)"),
        built("overlayServices.isoarrow", overlay.isoarrow, &GEOISOL::ISOARROW,
              "GEOISOL::ISOARROW (contour tool)"),
        built("overlayServices.isopew", overlay.isopew, &GEOISOL::ISOPEW, "GEOISOL::ISOPEW (contour tool)"),
        built("overlayServices.isopewi", overlay.isopewi, &GEOISOL::ISOPEWI,
              "GEOISOL::ISOPEWI (contour tool)"),
        built("overlayServices.isopegfl", overlay.isopegfl, &GEOISOL::ISOPEGFL,
              "GEOISOL::ISOPEGFL (contour tool)"),
        built("overlayServices.isodemo", overlay.isodemo, &GEOISOL::ISODEMO,
              "GEOISOL::ISODEMO (contour tool)"),

        built("toolServices.contourConstruction", tool.contourConstruction, &GEOISOL::constructionPass,
              "GEOISOL::constructionPass (contour tool)"),
        built("toolServices.saveAndExport", tool.saveAndExport, &GEOISOL::savePass,
              "GEOISOL::savePass (contour tool)"),
        built("toolServices.geocut", tool.geocut, &SECTIONS::geocutService, "SECTIONS::geocutService (sections)"),
        built("toolServices.isopcut", tool.isopcut, &TLV::ISOPCUT, "TLV::ISOPCUT (measured values)"),
        built("measuredServices.pupdat", measured.pupdat, static_cast<decltype(measured.pupdat)>(&TLV::PUPDAT),
              "TLV::PUPDAT (parameters)"),
        built("measuredServices.createCoupling", measured.createCoupling, &PITCOUPLING::CREATECOUPLING,
              "PITCOUPLING::CREATECOUPLING (mining)"),
        built("toolServices.topo1412", tool.topo1412, &TLV::TOPO1412, "TLV::TOPO1412 (graphics)"),
        built("toolServices.timeUnit", tool.timeUnit, &CONTRLFILE::TIME_UNIT,
              "CONTRLFILE::TIME_UNIT (parameters)"),
        built("shapeExportServices.projectEpsg", shape.projectEpsg, &CONTRLFILE::GETEPSG,
              "CONTRLFILE::GETEPSG (parameters)"),
        built("toolServices.simRunTime", tool.simRunTime, &CONTRLFILE::SIMRUNTIME,
              "CONTRLFILE::SIMRUNTIME (parameters)"),
        built("toolServices.referenceDate", tool.referenceDate, &CONTRLFILE::REFERENCE_DATE,
              "CONTRLFILE::REFERENCE_DATE (parameters)"),
        built("toolServices.isoasdat", tool.isoasdat, &GEOISOL::ISOASDAT, "GEOISOL::ISOASDAT (contour tool)"),
        vacant("waitHooks.goOn", wait.goOn,
               "tests answer the hydrograph turn's question; the program asks with its message box"),
    };
}

TEST(ToolboxHooks, EveryBuiltRoutineIsInstalledAndTheRestWait) {
    // The tables outlive a single test, yet the tests here that read them call installAll()
    // themselves. A test picked out by a filter, or run in another order, therefore does not
    // depend on one that ran before it.
    TLV::installAll();
    // The list is built as the argument, after the installation, so it sees the filled tables.
    // What comes back is text for the reader only; an empty text means that no hook is waiting.
    const std::string waitingList = HOOKLIST::check(hooks());
    // Printing asserts nothing, so waiting hooks do not fail the test. The text is passed as an
    // argument to %s and not as the format itself, so a percent sign in a description would be
    // printed as it is. No line end follows it here; the text has to bring its own.
    std::printf("Hooks still waiting for work that is not built yet:\n%s", waitingList.c_str());
}

// The program's start-up registers the routine of every tool that is built,
// so that the tool list starts it instead of saying it is not available.
TEST(ToolboxHooks, TheBuiltToolsAreRegisteredAtStartUp) {
    TLV::installAll();
    // Collects the names of the tools that have a routine, so that the comparison below is made by
    // name and does not depend on a tool's position in the list.
    std::vector<std::string> registered;
    // Tools are numbered from 1 while both arrays start at 0, hence k - 1: tool 1 has routines[0]
    // and the first short name, and the last one, kToolCount, uses index kToolCount - 1. Routine
    // and name have to be read with the same index, or a name would be credited with another
    // tool's routine. The blanks at the end are cut off because a name padded to a fixed width
    // would not equal the plain text below.
    for (int32_t k = 1; k <= TLV::kToolCount; ++k)
        if (TLV::LAUNCH.routines[static_cast<size_t>(k - 1)] != nullptr)
            registered.push_back(FIXEDTEXT::trimRight(TLV::toolShortNames()[static_cast<size_t>(k - 1)]));
    // The check goes one way: a name listed here must be registered, while a registered tool that
    // is not listed passes unnoticed. A newly built tool is therefore guarded only once its name
    // is added. The comparison is exact, including capitals, so the spelling has to be that of
    // toolShortNames().
    for (const char* tool : {"Dedadur", "Duriruzu", "Vivedede", "Tlvgprep", "Geopara", "Geosaver", "Tlvisol",
                             "Orvantie", "Tlktrans", "Tlventzr", "Tgb_fort", "Tlvgangp",
                             "Tlvtopar", "Tlvtopal", "Tlvtopas", "Ztopara", "Tlvdelet", "Tlvmessz",
                             "Grdtodbf", "Tlvrwalk", "Tlvpoint", "Co31to99", "Tlvinter", "Asctodbf", "Tlcompar"}) {
        // std::find gives end() when the name is absent. EXPECT lets the loop go on, so one run
        // names the missing tools together and not just the first of them.
        EXPECT_NE(std::find(registered.begin(), registered.end(), tool), registered.end())
            << tool << " is not registered at start-up";
    }
}

// The plot file devices hold their drivers' own routines.
TEST(ToolboxHooks, ThePlotFileDevicesHoldTheirDrivers) {
    // The rows for these devices in hooks() are adapted(), which has no routine to compare with.
    // This test looks inside the two devices, so a device put into the wrong slot is noticed
    // although both slots are filled.
    TLV::installAll();
    const auto& d = TLV::graphicsServices().devices;
    // ASSERT ends the test at an empty slot. The lines below follow these pointers, and with
    // EXPECT the test would go on and read through a null pointer instead of reporting a failure.
    ASSERT_NE(d[TLV::kDeviceEps], nullptr);
    ASSERT_NE(d[TLV::kDeviceHpgl], nullptr);
    // Two entries are compared for each driver, the one that opens the plot and the one that draws
    // a polyline. With EPS and HP-GL/2 exchanged, open would be GRHOPIWS here and the comparison
    // would fail. The other entries of a device are not looked at.
    EXPECT_EQ(d[TLV::kDeviceEps]->open, &PLOTDEV::GREOPIWS);
    EXPECT_EQ(d[TLV::kDeviceEps]->polyline, &PLOTDEV::GREPL);
    EXPECT_EQ(d[TLV::kDeviceHpgl]->open, &PLOTDEV::GRHOPIWS);
    EXPECT_EQ(d[TLV::kDeviceHpgl]->polyline, &PLOTDEV::GRHPL);
}

// installAll() runs again for a host that enters the program anew: it
// leaves every hook as the first call did.
TEST(ToolboxHooks, InstallingTwiceChangesNothing) {
    TLV::installAll();
    // The state after the first call is kept as a list of its own, because the second call writes
    // into the same tables and nothing else would remember what they held.
    const std::vector<Hook> first = hooks();
    TLV::installAll();
    // hooks() is called again and not reused, since a list shows the tables as they were when it
    // was built.
    const std::vector<Hook> second = hooks();
    // The loop below uses one index for both lists, so equal length is a condition for reading
    // second[k] at all, and ASSERT stops the test if it is not met.
    ASSERT_EQ(first.size(), second.size());
    for (size_t k = 0; k < first.size(); ++k) {
        // Row k is the same hook in both lists, as hooks() returns its rows in a fixed order. This
        // comparison finds a hook that the second call emptied or newly filled; the next one finds
        // a hook that is judged differently against its expected routine. Whether the first state
        // was correct is the concern of the first test, not of this one.
        EXPECT_EQ(second[k].filled, first[k].filled) << first[k].name;
        EXPECT_EQ(second[k].right, first[k].right) << first[k].name;
    }
}

// The display layer's stand-ins, by name, each with whether it is empty.
std::vector<std::pair<std::string, bool>> displayStandIns() {
    const DISPLAY::RedrawStandIns& redraw = DISPLAY::redrawStandIns();
    const DISPLAY::TimeLoopStandIns& timeLoop = DISPLAY::timeLoopStandIns();
    const DISPLAY::DigitiserStandIns& digitiser = DISPLAY::digitiserStandIns();
    const DISPLAY::MapLoopStandIns& mapLoop = DISPLAY::mapLoopStandIns();
    const DISPLAY::DrawStandIns& draw = DISPLAY::drawStandIns();
    const DISPLAY::LoopStandIns& loop = DISPLAY::loopStandIns();
    return {
        {"redrawStandIns.map", redraw.map == nullptr},
        {"redrawStandIns.diagram", redraw.diagram == nullptr},
        {"redrawStandIns.timeGraph", redraw.timeGraph == nullptr},
        {"timeLoopStandIns.edit", timeLoop.edit == nullptr},
        {"timeLoopStandIns.draw", timeLoop.draw == nullptr},
        {"digitiserStandIns.mapRedraw", digitiser.mapRedraw == nullptr},
        {"digitiserStandIns.sectionRedraw", digitiser.sectionRedraw == nullptr},
        {"digitiserStandIns.diagramRedraw", digitiser.diagramRedraw == nullptr},
        {"digitiserStandIns.timeGraphRedraw", digitiser.timeGraphRedraw == nullptr},
        {"mapLoopStandIns.redraw", mapLoop.redraw == nullptr},
        {"mapLoopStandIns.edit", mapLoop.edit == nullptr},
        {"mapLoopStandIns.draw", mapLoop.draw == nullptr},
        {"mapLoopStandIns.labels", mapLoop.labels == nullptr},
        {"drawStandIns.map", draw.map == nullptr},
        {"drawStandIns.timeGraph", draw.timeGraph == nullptr},
        {"drawStandIns.diagram", draw.diagram == nullptr},
        {"loopStandIns.diagramWithSecondAxis", loop.diagramWithSecondAxis == nullptr},
        {"loopStandIns.diagram", loop.diagram == nullptr},
        {"loopStandIns.edit", loop.edit == nullptr},
        {"loopStandIns.draw", loop.draw == nullptr},
    };
}

// Inside the display layer a routine calls another directly: start-up puts
// nothing into the layer's stand-in tables, so that every redraw, editor,
// drawing routine and digitiser the program calls is the layer's own.
TEST(ToolboxHooks, TheDisplayLayerCallsItsOwnRoutinesDirectly) {
    // The installation has to come first: the question is what start-up leaves in the tables, and
    // without this call their emptiness would say nothing about installAll().
    TLV::installAll();
    for (const auto& [name, empty] : displayStandIns()) EXPECT_TRUE(empty) << name << " is set at start-up";
}

}  // namespace
