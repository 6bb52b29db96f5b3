// Tool Geopara on a small model at real coordinates, drawn in centimetres:
// 4 x 1 cells of 10 m and two layers, x 4600000 to 4600040 m, y 5700000 to
// 5700010 m, written by the initial-table writer. The cut-out typed in
// centimetres is kept in metres in save/clipsave.dat; both maps of the run
// (one per layer) have the same frame and grid lines; a new program run
// drawing in metres proposes and draws the same cut-out in metres. An older
// binary cut-out file "clipsave", which holds metres, is drawn at the same
// places in either unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "tests/support/block_walk.h"
#include "tests/support/grid_tool_fixture.h"
#include "tests/support/old_cut_out.h"
#include "tests/support/plot_readers.h"
#include "tests/support/traceback_names.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/display/tlvviewu.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/tools/grid/geoinit.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/grid/planextent.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace {

namespace fs = std::filesystem;

// What a map shows of its extent: the frame (the map window) and the x of
// the vertical lines of the grid.
struct MapExtent {
    std::array<double, 4> frame{};
    std::vector<double> columnLines;
};

class GeoparaCentimetres : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        openStore(64);
        COMPOSE::install();
        DISPLAY::install();
        SAVEDMAPS::install();
        PARAMETERS::install();
        GRID::GridDescription& d = GRID::gridDescription();
        d.m = 4;
        d.n = 1;
        d.l = 2;
        d.layoutKind = 2;
        int32_t status = 0;
        GRID::WRITE_PANEW(4600000.0, 4600040.0, 5700000.0, 5700010.0, 5.0f, 10.0f, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(fs::exists(folder_ / "database" / "projpa00.dbf"));
        GRID::resetGridDescription();
    }
    // The map of a layer (its position in the layer list, after "all"),
    // labelled with the bottoms, without topography; the extent drawn.
    void scriptMap(int32_t layer, MapExtent& shown) {
        select(1169, layer + 1);
        ok();
        select(1169, 2);  // zu
        ok();
        cancel();  // no topography layer file
        look([&] { shown = extentDrawn(); });
    }
    static MapExtent extentDrawn() {
        MapExtent out;
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        EXPECT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        bool frameSeen = false;
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                  std::span<const double> y) {
            const auto& [np, pen, value, colour, type, kind, text] = e;
            if (!frameSeen && np == 5) {
                out.frame = {x[0], x[1], y[0], y[2]};
                frameSeen = true;
            }
            if (FIXEDTEXT::trimRight(TLV::BLOCK.layer) == "grid" && np == 2 && x[0] == x[1])
                out.columnLines.push_back(x[0]);
        });
        return out;
    }
    // A new start of the program: no plan unit, no limits, no window kept.
    static void newProgramRun() {
        GRID::resetPlanExtent();
        OPTDLG::resetOptionDialogs();
        int32_t status = 0;
        if (const int32_t index = MEMNR(ARR::limits); index != 0) MEMDEL(index, status);
    }
    static fs::path cutOut() {
        std::string path;
        int32_t status = 0;
        EXPECT_TRUE(PLOTEXPORT::cutOutPath(path, status));
        return path;
    }
    int32_t run() {
        int32_t status = -1;
        SAVEDMAPS::GEOPARA(status);
        return status;
    }
};

// By hand: the cut-out x 4600005 to 4600035 m, y 5700002 to 5700008 m is
// 460000500 to 460003500 cm and 570000200 to 570000800 cm; inside it lie
// the column lines at 4600010, 4600020 and 4600030 m (460001000,
// 460002000 and 460003000 cm); the outer lines lie outside it.
TEST_F(GeoparaCentimetres, TheCutOutTypedInCentimetresIsKeptInMetres) {
    const MapExtent inCentimetres = {{460000500.0, 460003500.0, 570000200.0, 570000800.0},
                                     {460001000.0, 460002000.0, 460003000.0}};
    const MapExtent inMetres = {{4600005.0, 4600035.0, 5700002.0, 5700008.0}, {4600010.0, 4600020.0, 4600030.0}};
    const std::string kept = "*   xmin    xmax\n4600005.000 4600035.000\n*   ymin    ymax\n5700002.000 5700008.000\n";
    // The first run, in centimetres: two maps, one per layer (Save ends
    // the first one, the save box cancelled; Exit the second).
    pressLabelled("Yes");  // in centimetres
    type(1108, "460000500");
    type(1109, "460003500");
    type(1111, "570000200");
    type(1112, "570000800");
    ok();
    MapExtent first, second;
    scriptMap(1, first);
    window().menu(TLV::kMenuFile, 2);  // Save...
    cancel();                          // the save box: nothing saved
    scriptMap(2, second);
    window().menu(TLV::kMenuFile, 4);  // Exit
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(first.frame, inCentimetres.frame);
    EXPECT_EQ(first.columnLines, inCentimetres.columnLines);
    EXPECT_EQ(second.frame, inCentimetres.frame);
    EXPECT_EQ(second.columnLines, inCentimetres.columnLines);
    EXPECT_EQ(fileContent(cutOut()), kept);
    // The map's window, which its export reads, stays in centimetres.
    std::vector<double> mapWindow(4);
    int32_t status = 0;
    MEMRDD(MEMNR(ARR::limits), mapWindow, status);
    EXPECT_EQ(mapWindow, std::vector<double>(inCentimetres.frame.begin(), inCentimetres.frame.end()));

    // A new program run, in metres: the cut-out proposed and drawn in
    // metres, the file unchanged.
    newProgramRun();
    pressLabelled("No");
    ok();
    MapExtent again;
    scriptMap(1, again);
    window().menu(TLV::kMenuFile, 4);  // Exit
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
    const auto& limits = window().shownDialogs;
    bool proposed = false;
    for (const auto& d : limits)
        if (d.text(1108) == "4600005" && d.text(1109) == "4600035" && d.text(1111) == "5700002" &&
            d.text(1112) == "5700008")
            proposed = true;
    EXPECT_TRUE(proposed);
    EXPECT_EQ(again.frame, inMetres.frame);
    EXPECT_EQ(again.columnLines, inMetres.columnLines);
    EXPECT_EQ(fileContent(cutOut()), kept);
}

// By hand: the whole model, 40 m by 10 m, on the screen's page: the
// standard scale at or above 3.5 x 40 = 140 is 1:250, in metres and in
// centimetres alike (the plan's 4000 cm give the page 25000 plan units a
// unit of paper, the ground 250 m a metre). The file line states 1:250 in
// both; the next tool's pages are in metres again.
TEST_F(GeoparaCentimetres, TheSameWindowInCentimetresAndInMetresHasOneScale) {
    struct Case {
        bool centimetres;
        int32_t pageScale;
    };
    const Case cases[] = {{false, 250}, {true, 25000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centimetres ? "in centimetres" : "in metres");
        newProgramRun();
        pressLabelled(c.centimetres ? "Yes" : "No");
        ok();  // the whole model
        select(1169, 2);  // MGWL 1
        ok();
        select(1169, 2);  // zu
        ok();
        cancel();  // no topography layer file
        int32_t pageScale = 0;
        std::string line;
        look([&] {
            pageScale = COMPOSE::PAGE.screenPageScale;
            line = FIXEDTEXT::trimRight(COMPOSE::fileLineText(true, pageScale, 1.0f));
        });
        window().menu(TLV::kMenuFile, 4);  // Exit
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
        EXPECT_EQ(pageScale, c.pageScale);
        EXPECT_TRUE(line.ends_with(") 1:   250")) << line;
        EXPECT_EQ(TLV::DRAW.planUnitsPerMetre, 1);
    }
}

// The map of the whole model (40 m by 10 m) saved as DXF and as EPS at a
// scale of 1:300 typed into the settings dialog, in metres and in
// centimetres. By hand, in either unit: the DXF layer list states
// "Massstab: 1:    300"; the EPS page's frame line ends in "1:   300"; the
// four cell labels stand 10 m apart
// across the page, 30 m from the first to the last at 1:300 = 100 mm =
// 283.46 pt; GDAL reads the
// DXF's four cell labels "5.00" 10 m (1000 cm) apart.
TEST_F(GeoparaCentimetres, AMapSavedAtATypedScaleHasThatScaleOfTheGroundInEitherUnit) {
    ASSERT_TRUE(onPath("gs") && onPath("ogrinfo"));
    PLOTDEV::install();
    PLOTEXPORT::install();
    struct Case {
        bool centimetres;
        double metre;  // plan units of a metre
    };
    const Case cases[] = {{false, 1.0}, {true, 100.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centimetres ? "in centimetres" : "in metres");
        const fs::path out = folder_ / (c.centimetres ? "saved_cm" : "saved_m");
        fs::create_directories(out);
        newProgramRun();
        pressLabelled(c.centimetres ? "Yes" : "No");
        ok();  // the whole model
        select(1169, 2);  // MGWL 1
        ok();
        select(1169, 2);  // zu
        ok();
        cancel();  // no topography layer file
        window().menu(TLV::kMenuFile, 2);  // Save...
        for (const char* name : {"map.dxf", "map.eps"}) {
            type(1052, (out / name).string());
            ok();
            ok();  // the limits
            type(1115, "300");
            ok();  // the changed scale shows the dialog again
            ok();
        }
        cancel();  // the save box again: done
        press(1);  // not shown once more
        cancel();  // the next layer choice: the end
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());

        const std::string list = fileContent(out / "map.dxl");
        EXPECT_NE(list.find("Massstab: 1:    300  (Isolinien"), std::string::npos) << list;
        std::vector<double> labelsX;
        for (const auto& f : fs::directory_iterator(out)) {
            if (f.path().extension() != ".dxf") continue;
            const std::string listing = (out / (f.path().stem().string() + ".ogr.txt")).string();
            ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", f.path().string()}, listing), 0) << readText(listing);
            for (const auto& [text, at] : ogrTextPoints(readText(listing)))
                if (FIXEDTEXT::trimLeft(text) == "5.00") labelsX.push_back(at.first);
        }
        std::sort(labelsX.begin(), labelsX.end());
        ASSERT_EQ(labelsX.size(), 4u);
        for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(labelsX[k] - labelsX[k - 1], 10.0 * c.metre, 1e-6 * c.metre);

        const std::string eps = (out / "map.eps").string();
        const std::string page = epsPageText(eps, (out / "map.txt").string());
        EXPECT_NE(page.find("1:   300"), std::string::npos) << page;
        const std::string xml = (out / "map.xml").string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dTextFormat=1",
                               "-dEPSCrop", "-sOutputFile=" + xml, eps},
                              xml + ".log"),
                  0)
            << readText(xml + ".log");
        std::vector<double> pageX;
        for (const PageText& t : pageTexts(readText(xml)))
            if (FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(t.text)) == "5.00") pageX.push_back(0.5 * (t.x0 + t.x1));
        std::sort(pageX.begin(), pageX.end());
        ASSERT_EQ(pageX.size(), 4u) << readText(xml);
        // Ghostscript gives whole points: the first to the last, 30 m.
        EXPECT_NEAR(pageX[3] - pageX[0], 30000.0 / 300.0 / 25.4 * 72.0, 1.0);
    }
}

// The map of the whole model saved as a graphic file and opened again in
// the viewer, in the same program run and in a new one (the note of the
// map's window gone): its frame line states the scale of the ground as the
// map did, 1:250 (3.5 x 40 m = 140, the standard 1:250; its file's frame
// of 4000 cm gives the page 1:25000 of the plan). The file does not say
// its unit: a new run knows it from the project's cut-out file, which
// keeps the window in metres (x 4600000 to 4600040), 100 times which the
// frame lies. A map in metres stays in metres.
TEST_F(GeoparaCentimetres, AMapOpenedAgainStatesTheScaleItWasDrawnAt) {
    PLOTDEV::install();
    PLOTEXPORT::install();
    struct Case {
        const char* name;
        bool centimetres;
        bool newRun;
    };
    const Case cases[] = {
        {"in centimetres, the same run", true, false},
        {"in centimetres, a new run", true, true},
        {"in metres, a new run", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_ / (std::string(c.centimetres ? "cm" : "m") + (c.newRun ? "_new" : "_same") + ".tlv");
        newProgramRun();
        pressLabelled(c.centimetres ? "Yes" : "No");
        ok();  // the whole model
        select(1169, 2);  // MGWL 1
        ok();
        select(1169, 2);  // zu
        ok();
        cancel();  // no topography layer file
        window().menu(TLV::kMenuFile, 2);  // Save...
        type(1052, file.string());
        ok();
        cancel();  // the save box again: done
        press(1);  // not shown once more
        cancel();  // the next layer choice: the end
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(fs::exists(file));
        if (c.newRun) {
            newProgramRun();
            PLOTEXPORT::resetLimitsNote();
        }
        std::string line;
        look([&] { line = FIXEDTEXT::trimRight(COMPOSE::fileLineText(true, COMPOSE::PAGE.screenPageScale, 1.0f)); });
        window().menu(TLV::kMenuFile, 4);  // Exit
        cancel();                          // the file selector ends the viewer
        std::string name = FIXEDTEXT::fit(file.string(), 256);
        std::vector<double> a(100), b(100);
        int32_t status = -1;
        DISPLAY::TLVVIEWU(name, a, b, 100, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
        EXPECT_TRUE(line.ends_with(") 1:   250")) << line;
        EXPECT_EQ(TLV::DRAW.planUnitsPerMetre, 1);
    }
}

// By hand: the old file holds x 4600005 to 4600035 m and y 5700002 to
// 5700008 m (whole numbers below 2^24, exact as reals). In metres the
// dialog proposes them and the map's frame lies there; in centimetres
// they are 460000500 to 460003500 and 570000200 to 570000800. The old
// file stays byte for byte; "clipsave.dat" keeps the cut-out in metres.
TEST_F(GeoparaCentimetres, TheOldCutOutFileIsReadInTheMapsUnit) {
    const float reals[] = {4600005.0f, 4600035.0f, 5700002.0f, 5700008.0f};
    const std::string old = OLDCUTOUT::bytes(reals);
    ASSERT_EQ(old.size(), 2048u);
    const std::string kept = "*   xmin    xmax\n4600005.000 4600035.000\n*   ymin    ymax\n5700002.000 5700008.000\n";
    struct Case {
        bool centimetres;
        MapExtent shown;
        std::array<std::string, 4> proposed;
    };
    const Case cases[] = {
        {false,
         {{4600005.0, 4600035.0, 5700002.0, 5700008.0}, {4600010.0, 4600020.0, 4600030.0}},
         {"4600005", "4600035", "5700002", "5700008"}},
        {true,
         {{460000500.0, 460003500.0, 570000200.0, 570000800.0}, {460001000.0, 460002000.0, 460003000.0}},
         {"460000500", "460003500", "570000200", "570000800"}},
    };
    const fs::path oldFile = PLOTEXPORT::oldCutOutPath(cutOut().string());
    ASSERT_EQ(oldFile, cutOut().parent_path() / "clipsave");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centimetres ? "in centimetres" : "in metres");
        newProgramRun();
        fs::remove(cutOut());
        fs::create_directories(oldFile.parent_path());
        std::ofstream(oldFile, std::ios::binary) << old;
        window().shownDialogs.clear();
        pressLabelled(c.centimetres ? "Yes" : "No");
        ok();  // the limits as proposed
        MapExtent shown;
        scriptMap(1, shown);
        window().menu(TLV::kMenuFile, 4);  // Exit
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
        bool proposed = false;
        for (const auto& d : window().shownDialogs)
            proposed |= d.text(1108) == c.proposed[0] && d.text(1109) == c.proposed[1] &&
                        d.text(1111) == c.proposed[2] && d.text(1112) == c.proposed[3];
        EXPECT_TRUE(proposed);
        EXPECT_EQ(shown.frame, c.shown.frame);
        EXPECT_EQ(shown.columnLines, c.shown.columnLines);
        EXPECT_EQ(fileContent(oldFile), old);
        EXPECT_EQ(fileContent(cutOut()), kept);
    }
}


// Every layout of the kept cut-out gives the same places. By hand, as
// above: x 4600005 to 4600035 m, y 5700002 to 5700008 m, in centimetres
// 460000500 to 460003500 and 570000200 to 570000800, the column lines
// inside at 4600010, 4600020 and 4600030 m. The layouts: the file as
// written now (decimals), the older file of whole numbers in fields of
// eight, and the older binary file alone. The text file is written back
// in metres with decimals.
TEST_F(GeoparaCentimetres, EveryLayoutOfTheCutOutIsDrawnAtTheSamePlaces) {
    const float reals[] = {4600005.0f, 4600035.0f, 5700002.0f, 5700008.0f};
    const std::string kept = "*   xmin    xmax\n4600005.000 4600035.000\n*   ymin    ymax\n5700002.000 5700008.000\n";
    const std::string fieldsOfEight = "*   xmin    xmax\n 4600005 4600035\n*   ymin    ymax\n 5700002 5700008\n";
    const MapExtent inMetres = {{4600005.0, 4600035.0, 5700002.0, 5700008.0}, {4600010.0, 4600020.0, 4600030.0}};
    const MapExtent inCentimetres = {{460000500.0, 460003500.0, 570000200.0, 570000800.0},
                                     {460001000.0, 460002000.0, 460003000.0}};
    enum class Layout { Decimals, FieldsOfEight, Binary };
    struct Case {
        const char* name;
        Layout layout;
        bool centimetres;
    };
    const Case cases[] = {
        {"decimals in metres", Layout::Decimals, false},
        {"decimals in centimetres", Layout::Decimals, true},
        {"fields of eight in metres", Layout::FieldsOfEight, false},
        {"fields of eight in centimetres", Layout::FieldsOfEight, true},
        {"binary in metres", Layout::Binary, false},
        {"binary in centimetres", Layout::Binary, true},
    };
    const fs::path oldFile = PLOTEXPORT::oldCutOutPath(cutOut().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProgramRun();
        fs::remove(cutOut());
        fs::remove(oldFile);
        fs::create_directories(oldFile.parent_path());
        if (c.layout == Layout::Binary)
            std::ofstream(oldFile, std::ios::binary) << OLDCUTOUT::bytes(reals);
        else
            std::ofstream(cutOut(), std::ios::binary) << (c.layout == Layout::Decimals ? kept : fieldsOfEight);
        window().shownDialogs.clear();
        pressLabelled(c.centimetres ? "Yes" : "No");
        ok();  // the limits as proposed
        MapExtent shown;
        scriptMap(1, shown);
        window().menu(TLV::kMenuFile, 4);  // Exit
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
        const MapExtent& expected = c.centimetres ? inCentimetres : inMetres;
        EXPECT_EQ(shown.frame, expected.frame);
        EXPECT_EQ(shown.columnLines, expected.columnLines);
        EXPECT_EQ(fileContent(cutOut()), kept);
    }
}

// A cut-out file of two lines (the numbers without the "*" lines) is no
// file of the layout: the map ends with the read error naming the file
// and, below it, how many of its four lines it has; a file "clipsave" of
// 16 raw bytes (four reals without the array file's header) ends it with
// the message that it is no cut-out file of the array layout, its name
// with it. Neither file is changed.
TEST_F(GeoparaCentimetres, ACutOutFileOfNoLayoutEndsTheMapNamingIt) {
    const float reals[] = {4600005.0f, 4600035.0f, 5700002.0f, 5700008.0f};
    const std::string raw(reinterpret_cast<const char*>(reals), sizeof reals);
    const std::string twoLines = " 4600005 4600035\n 5700002 5700008\n";
    const fs::path oldFile = PLOTEXPORT::oldCutOutPath(cutOut().string());
    struct Case {
        const char* name;
        bool binary;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"two lines", false, {"I/O-error during read:", "clipsave.dat", "it has 2 of its 4 lines (*, xmin xmax, *, ymin ymax)"}},
        {"raw bytes", true, {"is no cut-out file of the array layout", "save/clipsave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProgramRun();
        fs::remove(cutOut());
        fs::remove(oldFile);
        fs::create_directories(oldFile.parent_path());
        const fs::path file = c.binary ? oldFile : cutOut();
        std::ofstream(file, std::ios::binary) << (c.binary ? raw : twoLines);
        screen().boxes.clear();
        pressLabelled("No");
        EXPECT_GT(run(), 0);
        for (const std::string& words : c.said) EXPECT_TRUE(boxSaid(words)) << words << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(fileContent(file), c.binary ? raw : twoLines);
        EXPECT_EQ(fs::exists(cutOut()), !c.binary);
    }
}

}  // namespace

namespace {

// One element of a line graphics file in its text form: the header line
// (point count in columns 1-6, kind in 32-35, the text from column 41),
// then one line per point, x in columns 1-13 and y in 14-27.
struct LineElement {
    int32_t kind = 0;
    std::string text;
    std::vector<std::array<double, 2>> points;
};

std::vector<LineElement> lineElements(const fs::path& file) {
    std::ifstream in(file);
    std::vector<LineElement> out;
    std::string line;
    auto next = [&] {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    while (next()) {
        if (line.empty() || line[0] == '*') continue;
        LineElement e;
        const int32_t np = std::stoi(line.substr(0, 6));
        e.kind = std::stoi(line.substr(31, 4));
        e.text = line.size() > 40 ? FIXEDTEXT::trimRight(line.substr(40)) : std::string();
        for (int32_t k = 0; k < np && next(); ++k) e.points.push_back({std::stod(line.substr(0, 13)), std::stod(line.substr(13))});
        out.push_back(e);
    }
    return out;
}

// By hand: the model's four cells of 10 m, x 4600000 to 4600040 m, y
// 5700000 to 5700010 m, two layers of 5 m over a base at 0 (the bottom of
// layer 1 is 5.00). The map of layer 1 with the bottoms and the extent,
// saved under the name its layers carry, input/asciplan.lin of the output
// folder: asciplan.bls holds the layer "background" and the four cells'
// rectangles, asciplan.lin the frame (the model), the layer "asci" and a
// label "  5.00" across the middle of each cell (y 5700005), asciplan.bln
// the layer "grid" with the inner column lines at 4600010, 4600020 and
// 4600030 m; asciplan.lay lists the layers. No topography was drawn, so
// no asciplan.top is written.
TEST_F(GeoparaCentimetres, SavingTheMapWritesItsLayerFilesInTheOutputsInputFolder) {
    const fs::path input = projectFolder("geoout") / "input";
    pressLabelled("No");  // in metres
    ok();                 // the whole model
    select(1169, 2);      // MGWL 1
    ok();
    select(1169, 2);   // zu
    select(1169, 23);  // MGWL-extension (the list lost zu)
    ok();
    select(1082, 4);  // the extent: blue
    ok();
    cancel();                          // no topography layer file
    window().menu(TLV::kMenuFile, 2);  // Save...
    type(1052, (input / "asciplan.lin").string());
    ok();
    ok();      // the window as it is
    cancel();  // the save box again: done
    press(1);  // not shown once more
    cancel();  // the next layer choice: the end
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    for (const char* name : {"asciplan.bls", "asciplan.lin", "asciplan.bln", "asciplan.lay"})
        ASSERT_TRUE(fs::exists(input / name)) << name;
    EXPECT_FALSE(fs::exists(input / "asciplan.top"));

    const double x0 = 4600000.0, y0 = 5700000.0, y1 = 5700010.0;
    const std::vector<LineElement> shading = lineElements(input / "asciplan.bls");
    ASSERT_EQ(shading.size(), 5u);
    EXPECT_EQ(shading[0].kind, -1);
    EXPECT_EQ(shading[0].text, "background");
    for (int32_t c = 0; c < 4; ++c) {
        const double a = x0 + 10.0 * c, b = a + 10.0;
        const std::vector<std::array<double, 2>> cell = {{a, y0}, {b, y0}, {b, y1}, {a, y1}, {a, y0}};
        EXPECT_EQ(shading[static_cast<size_t>(c) + 1].points, cell) << "cell " << c + 1;
    }

    const std::vector<LineElement> labels = lineElements(input / "asciplan.lin");
    ASSERT_EQ(labels.size(), 6u);
    const std::vector<std::array<double, 2>> frame = {{x0, y0}, {x0 + 40.0, y0}, {x0 + 40.0, y1}, {x0, y1}, {x0, y0}};
    EXPECT_EQ(labels[0].points, frame);
    EXPECT_EQ(labels[0].text, "i");
    EXPECT_EQ(labels[1].kind, -1);
    EXPECT_EQ(labels[1].text, "asci");
    for (int32_t c = 0; c < 4; ++c) {
        const LineElement& l = labels[static_cast<size_t>(c) + 2];
        const double a = x0 + 10.0 * c;
        EXPECT_EQ(l.kind, 3);
        EXPECT_EQ(l.text, "\"  5.00\"");
        const std::vector<std::array<double, 2>> across = {{a, 5700005.0}, {a + 10.0, 5700005.0}};
        EXPECT_EQ(l.points, across) << "cell " << c + 1;
    }

    std::vector<double> columns;
    std::string layer;
    for (const LineElement& e : lineElements(input / "asciplan.bln")) {
        if (e.kind == -1) layer = e.text;
        if (layer == "grid" && e.kind == 0 && e.points.size() == 2 && e.points[0][0] == e.points[1][0]) {
            EXPECT_EQ(e.points[0][1], y0);
            EXPECT_EQ(e.points[1][1], y1);
            columns.push_back(e.points[0][0]);
        }
    }
    EXPECT_EQ(columns, (std::vector<double>{4600010.0, 4600020.0, 4600030.0}));
}

}  // namespace
