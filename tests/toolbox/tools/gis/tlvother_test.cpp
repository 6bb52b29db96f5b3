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
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/graphics/isoother.h"
#include "tests/support/file_bytes.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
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
    // line graphics file output in the save dialog; then the save dialog
    // and the next file choice are cancelled.
    void exportAsLineFile(const fs::path& tlv, const std::string& output, std::string& file, int32_t& status) {
        writeGraphic(tlv, {});
        type(1052, output);
        ok();
        cancel();  // the save dialog comes back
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
// not written over (the answer "yes" to "exists, save anyway?" too), the
// box says so and comes back; the graphic keeps its bytes.
TEST_F(TlvOther, TlvtogisNeverSavesTheGraphicOverItself) {
    const fs::path tlv = folder_ / "isoline" / "plan.tlv";
    writeGraphic(tlv, {"*title: Plan"});
    std::string before;
    ASSERT_TRUE(FILEBYTES::read(tlv, before));
    std::string file = tlv.string();
    type(1052, "plan.tlv");
    ok();
    pressLabelled("yes");  // exists, save anyway?
    cancel();              // the save box again
    cancel();              // the next file choice
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    GIS::TLVTOGIS(file, x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    std::string after;
    ASSERT_TRUE(FILEBYTES::read(tlv, after));
    EXPECT_TRUE(after == before) << "the graphic's " << before.size() << " bytes became " << after.size();
    EXPECT_TRUE(boxShown("plan.tlv is the graphic exported, unchanged: not saved over it"))
        << ::testing::PrintToString(boxTexts());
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
        type(1052, e.name + ".dxf");
        ok();  // the save box
        ok();  // the limits: the whole map
        look([&] { shown.push_back(window().openNow->checked(1127)); });
        for (const bool tick : e.ticks) check(1127, tick);
        ok();  // the settings
        ok();  // shown once more after the ticks
    }
    cancel();  // the save box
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
    type(1052, "unticked.dxf");
    ok();
    ok();
    page();
    check(1122, false);
    ok();
    page();
    ok();  // shown once more after the tick
    cancel();  // the save box
    cancel();  // the next file choice
    runTlvtogis(tlv);
    EXPECT_EQ(shown, (std::vector<std::string>(3, "Landscape")));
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
        cancel();  // the save box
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

}  // namespace
