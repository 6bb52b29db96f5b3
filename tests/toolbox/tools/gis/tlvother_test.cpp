// The export of a saved graphic without showing it: the kind by the
// comment lines (a table of cases), the map of a graphic file saved as a
// line graphics file through the save dialog, read back by the independent
// line file reader with its vertices; a shapefile export read back by
// shapelib when that export is installed; Tlvtogis ending with the
// cancelled file choice.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/register/arrays.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/graphics/isoother.h"
#include "tests/support/file_bytes.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/tools/gis/tlvother.h"
#include "tests/support/section_exports.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kSlots = 4000;

class TlvOther : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        int32_t index = 0, status = 0;
        MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
        MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
    }
    // A graphic file: its comment lines, a frame and one line of three
    // vertices.
    // The frame from (4500000, 5700000) to (x1, y1).
    void writeGraphic(const fs::path& file, const std::vector<std::string>& comments, double x1 = 4501000,
                      double y1 = 5700500) {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        TLV::LINEFILES.comments = static_cast<int32_t>(comments.size());
        for (size_t k = 0; k < comments.size(); ++k) TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(comments[k], 72);
        int32_t position = 0, status = 0;
        const std::vector<double> fx{4500000, x1, x1, 4500000, 4500000}, fy{5700000, 5700000, y1, y1, 5700000};
        TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLKWT(xs, ys, position, {3, 1, 7.5f, 3, 1, 0, "line"}, line_x, line_y, kSlots, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLPWT(file.string(), xs, ys, position + 4, status);
        ASSERT_EQ(status, 0);
        TLV::LINEFILES.comments = 0;
    }
    // Tlvtogis on a new graphic file tlv (file: its name), saved as the
    // line graphics file output in the save dialog; then the next file
    // choice is cancelled.
    void exportAsLineFile(const fs::path& tlv, const std::string& output, std::string& file, int32_t& status) {
        writeGraphic(tlv, {});
        type(1052, output);
        ok();
        cancel();  // the next file choice
        std::vector<double> x(100), y(100);
        GIS::TLVTOGIS(file, x, y, status);
    }
    // A map graphic isoline/plan.tlv up to (x1, y1) for the DXF export,
    // with the plot exports as the program installs them and a dxf.cfg of
    // 1:10000 and standard layer names, "Output coordinates" as given.
    fs::path dxfMap(double x1, double y1, bool coordinates) {
        PLOTDEV::install();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        PLOTEXPORT::install();
        const fs::path tlv = folder_ / "isoline" / "plan.tlv";
        writeGraphic(tlv, {"*title: Plan"}, x1, y1);
        std::ofstream(folder_ / "isoline" / "dxf.cfg", std::ios::binary)
            << "*\r\n* DXF-Ausgabe\r\n*\r\n10000\r\nja\r\nnein\r\n1.75\r\n0.85\r\n" << (coordinates ? "ja" : "nein")
            << "\r\nnein\r\n";
        return tlv;
    }
    // Tlvtogis on the graphic through the scripted answers: status 0, every
    // answer taken.
    // The graphic chosen again in the file choice that follows an export.
    void again(const fs::path& graphic) {
        type(1052, graphic.string());
        ok();
    }
    void runTlvtogis(const fs::path& tlv) {
        std::string file = tlv.string();
        std::vector<double> x(100), y(100);
        int32_t status = -1;
        GIS::TLVTOGIS(file, x, y, status);
        EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    }
    const std::vector<double> line_x{4500100.25, 4500500.5, 4500900.75}, line_y{5700100, 5700250.5, 5700400};
};

TEST_F(TlvOther, KindByTheCommentLines) {
    struct Case {
        std::vector<std::string> lines;
        bool map, section, time, diagram, z;
    };
    const Case cases[] = {
        {{}, true, false, false, false, false},
        {{"*cut:  10"}, false, true, false, false, false},
        {{"*tdim: k", "*ydim: m", "*zdim: x"}, false, false, false, false, true},
        {{"*tdim: k", "*xdim: a"}, false, false, true, true, false},
        {{"*zdim: x"}, true, false, false, false, true},
        {{"*Cut: 10"}, true, false, false, false, false},  // exact case
    };
    for (const auto& c : cases) {
        GIS::GraphicKind k;
        GIS::scanComments(c.lines, k);
        EXPECT_EQ(k.map, c.map);
        EXPECT_EQ(k.section, c.section);
        EXPECT_EQ(k.timeGraph, c.time);
        EXPECT_EQ(k.diagram, c.diagram);
        EXPECT_EQ(k.zAxis, c.z);
    }
    GIS::GraphicKind t;
    const std::vector<std::string> title = {"*titel: Heads 1990"};
    GIS::scanComments(title, t);
    EXPECT_EQ(FIXEDTEXT::trimRight(t.title), "Heads 1990");
    EXPECT_EQ(GIS::graphicName("/a/b/averyveryverylongname.tlv"), "averyveryverylon");
    EXPECT_EQ(GIS::graphicName("/a/b/plan.x.tlv"), "plan");
}

TEST_F(TlvOther, AMapSavedAsLineGraphicsAndShapefile) {
    const fs::path tlv = folder_ / "isoline" / "heads.tlv";
    writeGraphic(tlv, {"*title: Heads"});
    type(1052, "heads_out.lin");
    ok();
    const auto types = TLV::saveTypes(false);
    const bool shapes = std::find(types.begin(), types.end(), "shp") != types.end();
    if (shapes) {
        type(1052, "heads_out.shp");
        ok();
    }
    cancel();
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    GIS::TLVOTHER(tlv.string(), x, y, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile((folder_ / "isoline" / "heads_out.lin").string());
    bool found = false;
    for (const auto& e : f.elements)
        if (e.np == 3) {
            found = true;
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(e.x[k], line_x[k], 1e-5);
                EXPECT_NEAR(e.y[k], line_y[k], 1e-5);
            }
            EXPECT_FLOAT_EQ(e.value, 7.5f);
        }
    EXPECT_TRUE(found);
    if (shapes) {
        SHPHandle h = SHPOpen((folder_ / "isoline" / "heads_out.shp").c_str(), "rb");
        ASSERT_NE(h, nullptr);
        int n = 0, type = 0;
        SHPGetInfo(h, &n, &type, nullptr, nullptr);
        EXPECT_GE(n, 1);
        SHPClose(h);
    } else {
        std::cout << "The shapefile export is not installed yet; only the line file was checked.\n";
    }
}

TEST_F(TlvOther, TlvtogisExportsUntilTheFileChoiceIsCancelled) {
    const fs::path tlv = folder_ / "isoline" / "plan.tlv";
    std::string file = tlv.string();
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    exportAsLineFile(tlv, "fromtool.lin", file, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(folder_ / "isoline" / "fromtool.lin"));
    EXPECT_TRUE(FIXEDTEXT::isBlank(file));
    // A damaged graphic file: the reader's message, "tlvtogis" on the traceback.
    std::ofstream(folder_ / "isoline" / "bad.tlv") << "x";
    file = (folder_ / "isoline" / "bad.tlv").string();
    GIS::TLVTOGIS(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "tlvtogis");
}

// Two graphics chosen one after the other, each exported to EPS: one
// save-as box per graphic (after an export the file choice of the next
// graphic follows, not the box again with the graphic's name and ".tlv"),
// the files put in place exactly the two plots (no graphic file), and
// each "saved" box names its plot.
TEST_F(TlvOther, TlvtogisExportsEachGraphicOnceThenTheNext) {
    PLOTDEV::install();
    OPTDLG::install();
    COMPOSE::install();
    DISPLAY::install();
    PLOTEXPORT::install();
    const fs::path isoline = folder_ / "isoline";
    writeGraphic(isoline / "first.tlv", {"*title: First"});
    writeGraphic(isoline / "second.tlv", {"*title: Second"});
    for (const char* name : {"first", "second"}) {
        again(isoline / (std::string(name) + ".tlv"));  // the file choice
        type(1052, std::string(name) + "_plot.eps");
        ok();  // the save box
        ok();  // the limits: the whole map
        ok();  // the plot settings as proposed
    }
    cancel();  // the file choice of a third graphic
    const int64_t mark = SAFEFILE::placedCount();
    std::string file;
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    GIS::TLVTOGIS(file, x, y, status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    int32_t saveBoxes = 0;
    for (const auto& d : window().shownDialogs) saveBoxes += d.text(1051) == "File save as:" ? 1 : 0;
    EXPECT_EQ(saveBoxes, 2);
    std::set<fs::path> placed;
    for (const std::string& f : SAFEFILE::placedSince(mark)) placed.insert(fs::weakly_canonical(f));
    EXPECT_EQ(placed, (std::set<fs::path>{fs::weakly_canonical(isoline / "first_plot.eps"),
                                          fs::weakly_canonical(isoline / "second_plot.eps")}));
    EXPECT_FALSE(fs::exists(isoline / "first_plot.tlv"));
    EXPECT_TRUE(boxShown("isoline/first_plot.eps saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("isoline/second_plot.eps saved")) << ::testing::PrintToString(boxTexts());
}

// A line graphics file that is no graphic (a surveyed cross-section: its
// profile first, no frame): GRAPHIK 40 naming the file, status 1 with
// "tlvtogis" on the traceback, before any question; nothing written.
TEST_F(TlvOther, TlvtogisRefusesALineFileWithoutAFrame) {
    const fs::path lin = folder_ / "isoline" / "fls03cut.lin";
    std::ofstream(lin, std::ios::binary) << "*cut: 10\n"
                                            "     3   1 -1.00000E+38   1   1   0     fls 3 45 1 surveyed 2019\n"
                                            "      0.000     100.200\n"
                                            "     22.000      97.900\n"
                                            "     40.000     100.300\n";
    std::set<fs::path> before;
    for (const auto& e : fs::recursive_directory_iterator(folder_)) before.insert(e.path());
    std::string file = lin.string();
    std::vector<double> x(100), y(100);
    int32_t status = 0;
    GIS::TLVTOGIS(file, x, y, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "tlvtogis");
    ASSERT_EQ(boxTexts().size(), 1u) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(boxTexts().front().find("Error: The structure of the contour line file is incorrect."), 0u)
        << boxTexts().front();
    EXPECT_NE(boxTexts().front().find("isoline/fls03cut.lin"), std::string::npos) << boxTexts().front();
    std::set<fs::path> after;
    for (const auto& e : fs::recursive_directory_iterator(folder_)) after.insert(e.path());
    EXPECT_TRUE(after == before);
}

// Return at the name the save box proposes, the graphic's own: its file is
// not written over, the box says so before it would ask whether to replace
// the file ("exists, save anyway?" is not asked) and comes back; the
// graphic keeps its bytes. Another file that exists is still asked about
// (No: the box again, that file unchanged too).
TEST_F(TlvOther, TlvtogisNeverSavesTheGraphicOverItself) {
    const fs::path tlv = folder_ / "isoline" / "plan.tlv";
    const fs::path other = folder_ / "isoline" / "other.tlv";
    writeGraphic(tlv, {"*title: Plan"});
    writeGraphic(other, {"*title: Other"});
    std::string before, otherBefore;
    ASSERT_TRUE(FILEBYTES::read(tlv, before));
    ASSERT_TRUE(FILEBYTES::read(other, otherBefore));
    std::string file = tlv.string();
    type(1052, "plan.tlv");
    ok();                  // refused at once, the save box again
    type(1052, "other.tlv");
    ok();
    pressLabelled("No");   // other.tlv exists, save anyway?
    cancel();              // the save box again
    cancel();              // the next file choice
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    GIS::TLVTOGIS(file, x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    std::string after, otherAfter;
    ASSERT_TRUE(FILEBYTES::read(tlv, after));
    ASSERT_TRUE(FILEBYTES::read(other, otherAfter));
    EXPECT_TRUE(after == before) << "the graphic's " << before.size() << " bytes became " << after.size();
    EXPECT_TRUE(otherAfter == otherBefore);
    EXPECT_TRUE(boxShown("plan.tlv is the graphic exported, unchanged: not saved over it"))
        << ::testing::PrintToString(boxTexts());
    // The questions the dialogs asked: only the other file's.
    std::vector<std::string> questions;
    for (const auto& d : window().shownDialogs)
        if (const std::string q = d.text(10751); q.find("exists, save anyway?") != std::string::npos)
            questions.push_back(q);
    ASSERT_EQ(questions.size(), 1u) << ::testing::PrintToString(questions);
    EXPECT_EQ(questions[0], other.string() + " exists, save anyway?");
}

// The export's name outside the project, as an absolute path elsewhere or
// through "..", for a line file, a graphic file and a shapefile: refused
// with FILNAM 50 before anything is written, status positive, "tlvtogis"
// on the traceback, nothing written there or in the project.
TEST_F(TlvOther, AnExportNamedOutsideTheProjectIsRefused) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    const fs::path tlv = folder_ / "isoline" / "plan.tlv";
    writeGraphic(tlv, {});
    const std::string names[] = {(outside / "out.lin").string(), (outside / "out.tlv").string(),
                                 fs::relative(outside, folder_ / "isoline").string() + "/out.shp"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::set<fs::path> before;
        for (const auto& e : fs::recursive_directory_iterator(folder_)) before.insert(e.path());
        type(1052, name);
        ok();
        std::string file = tlv.string();
        std::vector<double> x(100), y(100);
        int32_t status = 0;
        GIS::TLVTOGIS(file, x, y, status);
        EXPECT_GT(status, 0);
        EXPECT_EQ(traceback().back(), "tlvtogis");
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(fs::is_empty(outside));
        std::set<fs::path> after;
        for (const auto& e : fs::recursive_directory_iterator(folder_)) after.insert(e.path());
        EXPECT_TRUE(after == before);
    }
}

TEST_F(TlvOther, AGraphicOfAnotherProjectMakesThatProjectCurrent) {
    const fs::path other = project("b2");
    const fs::path tlv = other / "isoline" / "plan.tlv";
    std::string file = tlv.string();
    int32_t status = -1;
    exportAsLineFile(tlv, "other.lin", file, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(other / "isoline" / "other.lin"));
    EXPECT_EQ(FIXEDTEXT::trimRight(INSTALL.projectCode), "b2");
    std::string catalogue;
    TLV::GIBCWD(catalogue);
    EXPECT_EQ(catalogue, other.string() + "/");
}

}  // namespace

namespace {

// "Output coordinates" of a map's DXF export from Tlvtogis, three exports
// of one run (the settings file proposing it unticked): a tick "on" twice
// in one showing sets it on; the next export shows it on as the run kept
// it, and a tick "on" leaves it on; "on" then "off" sets it off. Each
// export read back by ezdxf: its coordinates layer is there, there, and
// not there. The ticks show the settings once more; the second OK takes
// them.
TEST_F(TlvOther, TlvtogisOutputCoordinatesAsTicked) {
    const fs::path tlv = dxfMap(4501000, 5700500, false), isoline = tlv.parent_path();
    struct Export {
        std::string name;
        std::vector<bool> ticks;
        bool shownOn, coordinates;
    };
    const std::vector<Export> exports = {
        {"on_on", {true, true}, false, true}, {"kept_on", {true}, true, true}, {"on_off", {true, false}, true, false}};
    std::vector<bool> shown;
    for (const Export& e : exports) {
        if (&e != exports.data()) again(tlv);
        type(1052, e.name + ".dxf");
        ok();  // the save box
        ok();  // the limits: the whole map
        look([&] { shown.push_back(window().openNow->checked(1127)); });
        for (const bool tick : e.ticks) check(1127, tick);
        ok();  // the settings
        ok();  // shown once more after the ticks
    }
    cancel();  // the next file choice
    runTlvtogis(tlv);
    ASSERT_EQ(shown.size(), exports.size());
    for (size_t k = 0; k < exports.size(); ++k) {
        const Export& e = exports[k];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(shown[k], e.shownOn);
        EXPECT_FALSE(SECTIONEXPORTS::dxfLayerFiles(isoline / (e.name + ".dxl")).empty());
        EXPECT_EQ(!SECTIONEXPORTS::dxfLayerEntities(isoline / (e.name + ".dxl"), "coordinates").empty(),
                  e.coordinates);
    }
}

// "DXF standard layer names" names the layers of a map's DXF export and
// leaves its page: two exports of one run from Tlvtogis, the first with the
// box as dxf.cfg ticks it, the second with it unticked, show the same page
// in every showing of the settings ("Landscape": the map of 1000 x 500 m
// turned on the printer's page, as the run's first plot dialog turns it,
// the long side 3.98 against the short side 5.32 on A4) and write their
// plots at the same scale, the standard one above the smallest at which the
// map fits the printer's A0 turned (1155 x 831 mm less 12 mm: max(1000 /
// 1143, 500 / 819) = 0.87, 1:900), 1:1000; read back by ezdxf, both hold
// the same lines.
TEST_F(TlvOther, TlvtogisDxfLayerNamesLeaveThePage) {
    const fs::path tlv = dxfMap(4501000, 5700500, true), isoline = tlv.parent_path();
    const std::vector<std::string> names{"ticked", "unticked"};
    std::vector<std::string> shown;
    const auto page = [&] { look([&] { shown.push_back(window().openNow->text(1124)); }); };
    type(1052, "ticked.dxf");
    ok();  // the save box
    ok();  // the limits: the whole map
    page();
    ok();  // the settings as dxf.cfg proposes them
    again(tlv);
    type(1052, "unticked.dxf");
    ok();
    ok();
    page();
    check(1122, false);
    ok();
    page();
    ok();  // shown once more after the tick
    cancel();  // the next file choice
    runTlvtogis(tlv);
    EXPECT_EQ(shown, (std::vector<std::string>(3, "Landscape, printer")));
    std::vector<std::string> scales;
    std::vector<std::multiset<SECTIONEXPORTS::Points>> lines;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path dxl = isoline / (name + ".dxl");
        const std::string list = readText(dxl.string());
        const size_t at = list.find("Massstab: 1:");
        ASSERT_NE(at, std::string::npos) << list;
        scales.push_back(list.substr(at, 18));
        bool tabled = false;
        const auto entities = SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(dxl), isoline, tabled);
        EXPECT_TRUE(tabled);
        EXPECT_FALSE(entities.empty());
        lines.push_back(SECTIONEXPORTS::dxfLines(entities));
    }
    EXPECT_EQ(scales[0], scales[1]);
    EXPECT_EQ(scales[0], "Massstab: 1:  1000");
    EXPECT_EQ(lines[0], lines[1]);
}

}  // namespace

namespace {

// A map of 2500 x 1800 m (4500000 to 4502500, 5700000 to 5701800) exported
// by Tlvtogis to DXF at 1:10000 with "Output coordinates", once after a
// graphic drawn with its grid and once after the title page (which leaves
// the grid off): read back by ezdxf, both coordinates layers hold the same
// entities; by hand a grid line every 500 m, inside the window each once
// from side to side (x 4500500 to 4502000, y 5700500 to 5701500), and the
// axis numbers of every line, the sides' too, once below and once above
// (x 4500000 to 4502500) or left and right (y 5700000 to 5701500); the
// page's title and file line in the layer too.
TEST_F(TlvOther, TlvtogisMapAfterTheTitlePageHoldsItsGridAndAxisNumbers) {
    const fs::path tlv = dxfMap(4502500, 5701800, true), isoline = tlv.parent_path();
    const auto coordinates = [&](const std::string& name, int32_t gridState) {
        type(1052, name + ".dxf");
        ok();  // the save box
        ok();  // the limits: the whole map
        ok();  // the settings as dxf.cfg proposes them
        cancel();  // the next file choice
        TLV::LAYERS.gridState = gridState;  // 3: as the title page leaves it
        runTlvtogis(tlv);
        return SECTIONEXPORTS::dxfLayerEntities(isoline / (name + ".dxl"), "coordinates");
    };
    const auto texts = SECTIONEXPORTS::dxfTexts;
    const auto lines = SECTIONEXPORTS::dxfLines;
    const auto shown = coordinates("shown", 1);
    const auto afterTitle = coordinates("title", 3);
    // The file line names each export's own file; the other texts alike.
    const auto withoutFileLine = [](std::multiset<std::string> t, const std::string& name) {
        EXPECT_EQ(std::erase_if(t, [&](const std::string& s) {
                      return s.rfind("Datei: root/isoline/" + name + ".dxf (", 0) == 0;
                  }),
                  1u)
            << name;
        return t;
    };
    EXPECT_EQ(withoutFileLine(texts(afterTitle), "title"), withoutFileLine(texts(shown), "shown"));
    EXPECT_EQ(lines(afterTitle), lines(shown));
    const auto t = texts(afterTitle);
    for (int32_t k = 0; k <= 2500; k += 500) EXPECT_EQ(t.count(std::to_string(4500000 + k)), 2u) << k;
    for (int32_t k = 0; k <= 1500; k += 500) EXPECT_EQ(t.count(std::to_string(5700000 + k)), 2u) << k;
    const auto all = lines(afterTitle);
    const auto count = [&](double x0, double y0, double x1, double y1) {
        return std::count_if(all.begin(), all.end(), [&](const SECTIONEXPORTS::Points& l) {
            if (l.size() != 2) return false;
            const bool forward = std::abs(l[0].first - x0) < 1e-3 && std::abs(l[0].second - y0) < 1e-3 &&
                                 std::abs(l[1].first - x1) < 1e-3 && std::abs(l[1].second - y1) < 1e-3;
            const bool back = std::abs(l[1].first - x0) < 1e-3 && std::abs(l[1].second - y0) < 1e-3 &&
                              std::abs(l[0].first - x1) < 1e-3 && std::abs(l[0].second - y1) < 1e-3;
            return forward || back;
        });
    };
    for (double x = 4500500; x <= 4502000; x += 500) EXPECT_EQ(count(x, 5700000, x, 5701800), 1) << x;
    for (double y = 5700500; y <= 5701500; y += 500) EXPECT_EQ(count(4500000, y, 4502500, y), 1) << y;
    for (const auto& l : all) EXPECT_EQ(all.count(l), 1u);
}

// A map's value labels (name over value) at the points given, four of
// them near the frame of 4500000 to 4502500 m and 5700000 to 5701800 m,
// one in its middle; all far enough apart for the window to keep them.
struct MapLabel {
    std::string name, value;
    double x, y;
};
const std::vector<MapLabel> kMapLabels = {{"NORTH", "+1.5", 4501250, 5701780},
                                          {"WEST", "-2.0", 4500020, 5700900},
                                          {"EAST", "+3.25", 4502480, 5700900},
                                          {"SOUTH", "+4.0", 4501250, 5700020},
                                          {"MID", "+5.0", 4501250, 5701200}};

// A map's DXF at 1:10000 and 1:50000 holds every value label, name and
// value inside the frame: each label's box, in the file's letters (1.75
// mm: 17.5 and 87.5 m high, 0.85 of that wide), is moved inside the frame
// where it would reach over it. By hand at 1:50000 (letters of 87.5 m and
// 74.375 m): NORTH's box, 1.25 x 87.5 = 109.4 m up from its centre, would
// end at 5701889.4, so its centre moves down to 5701800 - 109.4 =
// 5701690.6; its name, 5 letters of 371.9 m (371 in whole metres), starts
// at 4501250 - 185.5 + 0.05 x 74.375 = 4501068.2 on the baseline 0.25
// letter above the centre, 5701712.5; its value 1.5 letters lower,
// 5701581.3. WEST's box (half of 5 letters, 185.9 m) centred at 4500185.9.
// MID stands at its point at either scale. Before, the labels stood at
// their points: NORTH's name on the baseline 5701780 + 0.25 x 87.5 =
// 5701801.9, over the frame's top, SOUTH's value on 5700020 - 1.25 x 87.5
// = 5699910.6, below its bottom, and WEST's value began at 4500020 - 148.5
// + 3.7 = 4499875.2, 124.8 m left of it. Read back by ezdxf.
TEST_F(TlvOther, TlvtogisMapDxfHoldsTheValueLabelsInsideTheFrame) {
    const fs::path tlv = dxfMap(4502500, 5701800, false), isoline = tlv.parent_path();
    constexpr double kX0 = 4500000, kX1 = 4502500, kY0 = 5700000, kY1 = 5701800;
    {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        int32_t position = 0, status = 0;
        const std::vector<double> fx{kX0, kX1, kX1, kX0, kX0}, fy{kY0, kY0, kY1, kY1, kY0};
        TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
        for (const MapLabel& l : kMapLabels)
            TLV::ISOBLKWT(xs, ys, position, {1, 1, std::stof(l.value), 0, -1, 2, l.name}, std::vector<double>{l.x},
                          std::vector<double>{l.y}, kSlots, status);
        TLV::LINEFILES.comments = 1;
        TLV::LINEFILES.comment[0] = FIXEDTEXT::fit("*title: Plan", 72);
        TLV::ISOBLPWT(tlv.string(), xs, ys, position + 4, status);
        TLV::LINEFILES.comments = 0;
        ASSERT_EQ(status, 0);
    }
    // The centre of a label's box in letters H high and W wide.
    const auto centre = [&](const MapLabel& l, double H, double W) {
        const double half = 0.5 * (static_cast<double>(std::max(l.name.size(), l.value.size())) + 1.0) * W;
        return std::pair{std::clamp(l.x, kX0 + half, kX1 - half), std::clamp(l.y, kY0 + 1.25 * H, kY1 - 1.25 * H)};
    };
    for (const std::string scale : {"10000", "50000"}) {
        SCOPED_TRACE("1:" + scale);
        type(1052, "m" + scale + ".dxf");
        ok();  // the save box
        ok();  // the limits: the whole map
        type(1115, scale);
        ok();
        ok();  // the settings shown again
        cancel();  // the next file choice
        runTlvtogis(tlv);
        const double H = 1.75e-3 * std::stod(scale), W = 0.85 * H;
        std::multimap<std::string, std::pair<double, double>> texts;
        bool tabled = false;
        for (const auto& e :
             SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(isoline / ("m" + scale + ".dxl")), isoline, tabled))
            if (e.type == "TEXT" && !e.points.empty())
                texts.emplace(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)), e.points[0]);
        std::multiset<std::string> names, expected;
        for (const auto& [t, at] : texts) names.insert(t);
        for (const MapLabel& l : kMapLabels) expected.insert({l.name, l.value});
        ASSERT_EQ(names, expected);
        const auto start = [&](const std::string& t, double cx) {
            return cx - 0.5 * std::trunc(static_cast<double>(t.size()) * W) + 0.05 * W;
        };
        for (const MapLabel& l : kMapLabels) {
            SCOPED_TRACE(l.name);
            const auto [cx, cy] = centre(l, H, W);
            const auto name = texts.find(l.name)->second, value = texts.find(l.value)->second;
            EXPECT_NEAR(name.first, start(l.name, cx), 0.01);
            EXPECT_NEAR(name.second, cy + 0.25 * H, 0.01);
            EXPECT_NEAR(value.first, start(l.value, cx), 0.01);
            EXPECT_NEAR(value.second, cy - 1.25 * H, 0.01);
        }
        for (const auto& [t, at] : texts) {
            SCOPED_TRACE(t);
            EXPECT_GE(at.first, kX0);
            EXPECT_LE(at.first + static_cast<double>(t.size()) * W, kX1);
            EXPECT_GE(at.second, kY0);
            EXPECT_LE(at.second + H, kY1);
        }
        if (scale == "50000") {
            EXPECT_NEAR(texts.find("NORTH")->second.first, 4501068.22, 0.01);
            EXPECT_NEAR(texts.find("NORTH")->second.second, 5701712.5, 0.01);
            EXPECT_NEAR(texts.find("+1.5")->second.second, 5701581.25, 0.01);
            EXPECT_NEAR(centre(kMapLabels[1], H, W).first, 4500185.94, 0.01);
        }
        const auto mid = centre(kMapLabels[4], H, W);
        EXPECT_EQ(mid, std::pair(4501250.0, 5701200.0));
    }
}

}  // namespace

namespace {

// A section saved as a line file as Geoisol writes one (exaggeration 10:
// the block holds its heights stretched 10 times), its frame from 4592050
// to 4594050 m and 20 to 100 m, and value labels (name over value) at the
// points given in true heights; EDGE and RIM near the frame's top and its
// left and right sides.
struct SectionLabel {
    std::string name, value;
    double x, z;
};
const std::vector<SectionLabel> kSectionLabels = {
    {"S50a", "+3.5", 4592200, 40},    {"S50b", "-12.25", 4592250, 40}, {"S100a", "+3.5", 4592680, 40},
    {"S100b", "-12.25", 4592780, 40}, {"S150a", "+3.5", 4593160, 40},  {"S150b", "-12.25", 4593310, 40},
    {"S250a", "+3.5", 4593640, 40},   {"S250b", "-12.25", 4593890, 40}, {"T5a", "+0.5", 4592200, 60},
    {"T5b", "-1.0", 4592200, 65},     {"T10a", "+0.5", 4592680, 60},   {"T10b", "-1.0", 4592680, 70},
    {"T15a", "+0.5", 4593160, 60},    {"T15b", "-1.0", 4593160, 75},   {"T25a", "+0.5", 4593640, 60},
    {"T25b", "-1.0", 4593640, 85},    {"EDGE", "+2.0", 4592080, 95},   {"RIM", "+2.0", 4594030, 95}};
constexpr double kLeft = 4592050, kRight = 4594050, kBottom = 200, kTop = 1000;  // the frame, stretched

// The labels the window keeps, by hand: at the installation's text size
// 20 in the headless window 1024 pixels wide its letters are 20 x 0.75 x
// 3000 m / 1024 = 43.9 m high (the plan window's 3000 m) and 6/7 of that,
// 37.7 m, wide; a label closer to an earlier one than 3 x 37.7 = 113 m
// across and 2 x 43.9 = 87.9 m up is left out: S50b (50 m beside S50a),
// S100b (100 m) and T5b (50 m above T5a), while S150b (150 m) and T10b
// (100 m above) stay. 15 labels.
std::vector<SectionLabel> labelsTheWindowKeeps() {
    std::vector<SectionLabel> kept;
    for (const SectionLabel& l : kSectionLabels)
        if (l.name != "S50b" && l.name != "S100b" && l.name != "T5b") kept.push_back(l);
    return kept;
}

// The centre of a label's box in a file of letters H high and W wide: its
// point (x, z stretched 10 times), moved inside the frame where the box
// (half of its longest text and a letter across, 1.25 H up and down)
// would reach over it. The name stands 0.75 H above the centre, the value
// 0.75 H below.
std::pair<double, double> labelCentre(const SectionLabel& l, double H, double W) {
    const double half = 0.5 * (static_cast<double>(std::max(l.name.size(), l.value.size())) + 1.0) * W;
    const double x = std::clamp(l.x, kLeft + half, kRight - half);
    const double y = std::clamp(10.0 * l.z, kBottom + 1.25 * H, kTop - 1.25 * H);
    return {x, y};
}

// The distance lines and numbers of a section's DXF or shapefiles.
struct Distances {
    std::set<double> lines;
    std::multiset<std::string> numbers;
};
// Each number twice, below and above the frame.
std::multiset<std::string> twice(std::initializer_list<const char*> l) {
    std::multiset<std::string> m;
    for (const char* t : l) m.insert({t, t});
    return m;
}

class TlvtogisSection : public TlvOther {
  protected:
    // Tlvtogis on the saved section with its window's letters (text size
    // 20, the headless window), exported as DXF (with the coordinates) and
    // as shapefiles at each scale on A0, every question as proposed.
    void exportAt(const std::vector<std::string>& scales, double right = kRight) {
        PLOTDEV::install();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        PLOTEXPORT::install();
        TLV::REQUESTS.charHeight = 20;
        TLV::GRWINDOW();
        ASSERT_EQ(TLV::SCREENWIN.width, 1024.0);
        const fs::path lin = folder_ / "isoline" / "labels.lin";
        {
            std::ofstream out(lin, std::ios::binary);
            char line[128];
            std::snprintf(line, sizeof line, "%.2f", right);
            out << "*title: Cross section from 4592050.00, 5713050.00 to " << line << ", 5713050\n*cut: 10.0\n"
                << "*Cross section from 4592050.00, 5713050.00 to " << line << ", 5713050.00\n"
                << "     5   1 -1.00000E+38   0   0   0     i\n";
            for (const auto& [x, z] : {std::pair{kLeft, 20.0}, {right, 20.0}, {right, 100.0}, {kLeft, 100.0},
                                       {kLeft, 20.0}}) {
                std::snprintf(line, sizeof line, "%11.3f %11.3f\n", x, z);
                out << line;
            }
            for (const SectionLabel& l : kSectionLabels) {
                std::snprintf(line, sizeof line, "     1   1 %12.5E   0   -1    2   %s\n%11.3f %11.3f\n",
                              std::stod(l.value), l.name.c_str(), l.x, l.z);
                out << line;
            }
        }
        bool first = true;
        for (const std::string& scale : scales)
            for (const std::string ext : {"dxf", "shp"}) {
                if (!first) again(lin);
                first = false;
                type(1052, "s" + scale + "." + ext);
                ok();  // the save box
                ok();  // the limits and the exaggeration as proposed
                select(1117, 1);  // A0
                type(1115, scale);
                if (ext == "dxf") check(1127, true);  // the coordinates
                ok();
                ok();  // the settings shown again
            }
        cancel();  // the next file choice
        runTlvtogis(lin);
    }
    fs::path isoline() const { return folder_ / "isoline"; }
    // The section to the frame's right edge exported at each scale: its
    // DXF and its shapefiles hold the lines and numbers expected there.
    void expectDistances(double right, const std::map<std::string, Distances>& expected) {
        std::vector<std::string> scales;
        for (const auto& [scale, e] : expected) scales.push_back(scale);
        exportAt(scales, right);
        // The distances among the coordinates' texts and their vertical
        // lines from the frame's bottom to its top inside it.
        const auto distances = [&](const std::vector<std::pair<std::string, SECTIONEXPORTS::Points>>& shapes) {
            Distances found;
            for (const auto& [text, p] : shapes) {
                if (!text.empty() && text.size() == 7 && std::all_of(text.begin(), text.end(), ::isdigit))
                    found.numbers.insert(text);
                if (text.empty() && p.size() == 2 && p[0].first == p[1].first && p[0].first > kLeft &&
                    p[0].first < right && std::fabs(std::fabs(p[1].second - p[0].second) - (kTop - kBottom)) < 1e-3)
                    found.lines.insert(std::round(p[0].first * 1000.0) / 1000.0);
            }
            return found;
        };
        for (const std::string& scale : scales) {
            std::vector<std::pair<std::string, SECTIONEXPORTS::Points>> dxf, shp;
            bool tabled = false;
            for (const auto& e : SECTIONEXPORTS::dxfEntities(
                     SECTIONEXPORTS::dxfLayerFiles(isoline() / ("s" + scale + ".dxl")), isoline(), tabled))
                if (e.layer == "coordinates" || e.layer.rfind("coordinates_", 0) == 0)
                    dxf.push_back({e.type == "TEXT" ? FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)) : "", e.points});
            for (const auto& r : SECTIONEXPORTS::shapefileRecords(isoline() / ("s" + scale + ".shl")))
                if (r.layer == "coordinates") shp.push_back({r.shapeType == SHPT_POINT ? r.text : "", r.points});
            for (const auto& [form, shapes] : {std::pair{"DXF", dxf}, {"shapefiles", shp}}) {
                SCOPED_TRACE(form + (" at 1:" + scale));
                const Distances f = distances(shapes);
                EXPECT_EQ(f.lines, expected.at(scale).lines);
                EXPECT_EQ(f.numbers, expected.at(scale).numbers);
            }
        }
    }
};

// A DXF at 1:50000 holds every value label the window shows, name and
// value inside the frame: each label's box, in the file's letters (1.75
// mm, 87.5 m high and 7/8 of that, 76.6 m, wide), is moved inside the frame
// where it would reach over it, as the window does with its own. Before,
// EDGE's and RIM's names stood 0.75 x 87.5 m above their points at 95 m
// (950 stretched), over the frame's top at 1000, and were dropped; EDGE's
// value began 120 m left of the frame. By hand, EDGE's box (4 letters and
// one, 191.4 m either side; 1.25 x 87.5 = 109.4 up) centred at 4592050 +
// 191.4 and 1000 - 109.4: its name starts at 4592241.4 - trunc(306.25) / 2
// + 0.05 x 76.6 = 4592092.2 on the baseline 956.3 - 43.8 = 912.5, its
// value 131.3 lower; RIM's at 4594050 - 191.4. At 1:10000 (17.5 m
// letters) the same rule, EDGE moved 7.5 m right, none down. Read back by
// ezdxf: the window's 30 texts, each where the hand puts it and wholly
// inside the frame.
TEST_F(TlvtogisSection, TheDxfHoldsTheWindowsValueLabelsInsideTheFrame) {
    const std::vector<std::string> scales = {"10000", "50000"};
    exportAt(scales);
    for (const std::string& scale : scales) {
        SCOPED_TRACE("1:" + scale);
        const double H = 1.75e-3 * std::stod(scale), W = 0.875 * H;
        std::multimap<std::string, std::pair<double, double>> texts;
        bool tabled = false;
        for (const auto& e : SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(isoline() / ("s" + scale + ".dxl")), isoline(),
                                         tabled))
            if (e.type == "TEXT" && e.layer != "coordinates" && !e.points.empty())
                texts.emplace(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)), e.points[0]);
        std::multiset<std::string> names, expected;
        for (const auto& [t, at] : texts) names.insert(t);
        const std::vector<SectionLabel> kept = labelsTheWindowKeeps();
        for (const SectionLabel& l : kept) expected.insert({l.name, l.value});
        ASSERT_EQ(names, expected);
        for (const SectionLabel& l : kept) {
            SCOPED_TRACE(l.name);
            const auto [cx, cy] = labelCentre(l, H, W);
            const auto name = texts.find(l.name);
            EXPECT_NEAR(name->second.first, cx - 0.5 * std::trunc(l.name.size() * W) + 0.05 * W, 0.05);
            EXPECT_NEAR(name->second.second, cy + 0.25 * H, 0.05);
            const auto [from, to] = texts.equal_range(l.value);
            EXPECT_TRUE(std::any_of(from, to, [&](const auto& v) {
                return std::fabs(v.second.first - (cx - 0.5 * std::trunc(l.value.size() * W) + 0.05 * W)) < 0.05 &&
                       std::fabs(v.second.second - (cy - 1.25 * H)) < 0.05;
            }));
        }
        for (const auto& [t, at] : texts) {
            SCOPED_TRACE(t);
            EXPECT_GE(at.first, kLeft);
            EXPECT_LE(at.first + t.size() * W, kRight);
            EXPECT_GE(at.second, kBottom);
            EXPECT_LE(at.second + H, kTop);
        }
    }
    const auto edge = labelCentre(kSectionLabels[16], 87.5, 76.5625);
    EXPECT_NEAR(edge.first, 4592241.41, 0.01);
    EXPECT_NEAR(edge.second, 890.63, 0.01);
}

// The section's shapefiles at 1:5000, 1:10000 and 1:50000 hold the value
// labels the window shows, at the window's exaggeration of 10 which the
// export proposes (greyed): each label's name and value as points carrying
// the texts, inside the frame, and its box as a polygon around both. By
// hand, in the shapefiles' letters of 1.75 mm (8.75, 17.5 and 87.5 m high,
// 6/7 of that wide): the centre of a box at its point, moved inside the
// frame where the box would reach over it (labelCentre; at 1:50000 EDGE's
// centre at 4592050 + 2.5 x 75 = 4592237.5 and 1000 - 1.25 x 87.5 =
// 890.6, its name at 956.3, its value at 825.0), the name 0.75 letter
// above the centre and the value as far below. Before, the export proposed
// the exaggeration 1: at 1:50000 letters of 87.5 m put every name and
// value of the section 80 m high outside its frame, and its shapefiles held
// the boxes, cut to 20-100 m, and no text.
TEST_F(TlvtogisSection, TheShapefilesHoldTheWindowsValueLabelsAtEveryScale) {
    const std::vector<std::string> scales = {"5000", "10000", "50000"};
    exportAt(scales);
    const std::vector<SectionLabel> kept = labelsTheWindowKeeps();
    for (const std::string& scale : scales) {
        SCOPED_TRACE("1:" + scale);
        const double H = 1.75e-3 * std::stod(scale), W = 6.0 / 7.0 * H;
        std::multimap<std::string, std::pair<double, double>> points;
        std::vector<SECTIONEXPORTS::Points> boxes;
        for (const auto& r : SECTIONEXPORTS::shapefileRecords(isoline() / ("s" + scale + ".shl"))) {
            if (r.layer == "coordinates") continue;
            if (r.shapeType == SHPT_POINT && r.hasText && !r.points.empty()) points.emplace(r.text, r.points[0]);
            if (r.shapeType == SHPT_POLYGON) boxes.push_back(r.points);
        }
        std::multiset<std::string> texts, expected;
        for (const auto& [t, at] : points) texts.insert(t);
        for (const SectionLabel& l : kept) expected.insert({l.name, l.value});
        ASSERT_EQ(texts, expected);
        EXPECT_EQ(boxes.size(), kept.size());
        for (const SectionLabel& l : kept) {
            SCOPED_TRACE(l.name);
            const auto [cx, cy] = labelCentre(l, H, W);
            const auto near = [](std::pair<double, double> p, double x, double y) {
                return std::fabs(p.first - x) < 0.05 && std::fabs(p.second - y) < 0.05;
            };
            EXPECT_TRUE(near(points.find(l.name)->second, cx, cy + 0.75 * H)) << points.find(l.name)->second.first
                                                                            << ", " << points.find(l.name)->second.second;
            const auto [from, to] = points.equal_range(l.value);
            EXPECT_TRUE(std::any_of(from, to, [&](const auto& v) { return near(v.second, cx, cy - 0.75 * H); }));
            const double half = 0.5 * (static_cast<double>(std::max(l.name.size(), l.value.size())) + 1.0) * W;
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const SECTIONEXPORTS::Points& b) {
                const auto [x0, x1] = std::minmax_element(b.begin(), b.end());
                const auto [y0, y1] = std::minmax_element(b.begin(), b.end(), [](const auto& p, const auto& q) {
                    return p.second < q.second;
                });
                return std::fabs(x0->first - (cx - half)) < 0.05 && std::fabs(x1->first - (cx + half)) < 0.05 &&
                       std::fabs(y0->second - (cy - 1.25 * H)) < 0.05 && std::fabs(y1->second - (cy + 1.25 * H)) < 0.05;
            })) << "its box";
        }
        for (const auto& [t, at] : points) {
            EXPECT_TRUE(at.first > kLeft && at.first < kRight && at.second > kBottom && at.second < kTop) << t;
        }
    }
    const auto edge = labelCentre(kSectionLabels[16], 87.5, 75.0);
    EXPECT_NEAR(edge.first, 4592237.5, 1e-6);
    EXPECT_NEAR(edge.second, 890.625, 1e-6);
}

// The section's distances in its DXF and its shapefiles, numbered as its
// window numbers them. The window (the frame's 2000 m at 3.5 times, 7000,
// rounded up to 1:10000) shows its plan window of 4592000 to 4595000 m on a
// kilometre grid: 3000 m is no shorter window than 300 base steps of 10 m.
// So at 1:10000 and 1:50000 alike the distance lines stand at 4593000 and
// 4594000 m, and the number 4593000 below and above the frame (the 9
// window letters of 37.7 m of 4594000 would end at 4594170 m, past the
// frame's 4594050 m). Up to 1:5000 the file's own round steps from its
// left edge: 2000 m in 10 steps of 200 m, doubled to 400 m, lines at
// 4592450 to 4593650 m and their numbers with 4592050 (4594050 would end
// past the frame). Before, a plot at 1:50000 took its own base step of
// 20 m, under which the window is short, and had a line every 100 m, its
// numbers 4592200, 4592600, 4593000 and 4593400 m.
TEST_F(TlvtogisSection, TheDistancesAreTheWindowsAtEveryScale) {
    const Distances kilometres{{4593000, 4594000}, twice({"4593000"})};
    expectDistances(kRight, {{"5000",
                              {{4592450, 4592850, 4593250, 4593650},
                               twice({"4592050", "4592450", "4592850", "4593250", "4593650"})}},
                             {"10000", kilometres},
                             {"50000", kilometres}});
}

// A section of 1800 m, from 4592050 to 4593850 m, shown in a window of
// 2000 m (4592000 to 4594000 m) at 1:10000: shorter than 300 base steps of
// 10 m, so the window has a line every 100 m, 4592100 to 4593800 m, and
// numbers them by its letters of 20 x 0.75 x 2000 m / 1024 = 29.30 m high
// and 25.11 m wide: a number of 7 digits takes 9 letters, 226.0 m,
// centred, and keeps a letter clear of the one before, so the first
// whose start (x - 113.0) lies a letter past the frame's left edge less
// two letters (4592050 - 50.2) is 4592200, then every 300 m: 4592200,
// 4592500, 4592800, 4593100, 4593400 and 4593700 (ending at 4593813, inside
// the frame). The DXF and the shapefiles at 1:10000 and 1:50000 hold the
// same lines and numbers, but for 4593700 at 1:50000, whose text in the
// file's letters of 75-76.6 m (9 of them, 689 m, centred) would end past the
// frame at 4594037 m.
TEST_F(TlvtogisSection, AShortSectionsDistancesAreTheWindowsAtEveryScale) {
    std::set<double> hundreds;
    for (double x = 4592100; x <= 4593800; x += 100) hundreds.insert(x);
    const auto numbers = twice({"4592200", "4592500", "4592800", "4593100", "4593400", "4593700"});
    auto inTheFrame = numbers;
    inTheFrame.erase("4593700");
    expectDistances(4593850, {{"10000", {hundreds, numbers}}, {"50000", {hundreds, inTheFrame}}});
}

}  // namespace
