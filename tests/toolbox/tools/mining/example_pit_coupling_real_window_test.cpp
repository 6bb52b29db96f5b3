// The coupling of the example's pit with the model as Orvantie's page takes
// it: talveron started with the survey examsurv.dbf on its command line
// through the program's own start, the menu's Triangulation (no distance
// for an outer contour, the triangles not seen), then in the menu of the
// new run "Create gw-coupling of remaining pit", the heads of 1 July 2020
// proposed by the file selector, the bed at each cell's centre, OK, and
// the menu left. The picture of the page is drawn by GDAL from the two
// shapefiles the coupling wrote (the elements in the lake grey, those that
// couple vertically blue, horizontally orange, both ways red).
//
// The real window goes through the same steps under its own X server
// (Xvfb), with keys and clicks sent by xdotool, from the survey without
// its triangulation: it writes the tables the headless run wrote, record
// for record, and GDAL draws the page's picture from its shapefiles pixel
// for pixel. The survey's boundary output falls on the model's own
// boundary nodes table: the join is asked, answered "no", and the table
// stays byte for byte. The test is skipped only when no X server can be
// started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/doc_picture.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/tool_tables.h"
#include "tests/support/x_server.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/tools/mining/mining_install.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

constexpr const char* kPicture = "example/pit_coupling_elements.png";
// The survey as Orvantie's page names it on the command line, in the
// project's folder.
constexpr const char* kSurvey = "talveron/example/data/examsurv.dbf";
// The example's parameter tables that Orvantie's menu offers: exampar0.dbf
// in the data folder and the magnifier's exampar1.dbf in the shared folder.
constexpr int32_t kExampleParameterTables = 2;
constexpr const char* kTables[] = {"exampara.dbf", "examcheck.dbf"};
// The model's own boundary nodes table, on which the survey's boundary
// output falls: the join of the lake is asked and answered "no".
constexpr const char* kModelsTable = "examrast.dbf";

class PitCouplingWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
        MINING::install();
        data_ = project_ / "talveron" / "example" / "data";
        out_ = fs::path(VELDRA_TEST_OUTPUT) / "mining";
        fs::create_directories(out_);
    }
    static int32_t position(const std::vector<TLV::MenuItem>& items, int32_t code) {
        const auto at = std::find_if(items.begin(), items.end(), [code](const TLV::MenuItem& i) { return i.code == code; });
        return static_cast<int32_t>(at - items.begin()) + 1;
    }
    // Triangulation in the menu of the survey before its triangulation, the
    // coupling in the menu of the triangulated survey.
    static int32_t triangulation() {
        return position(TLV::mainMenu({true, true, 7, false, kExampleParameterTables, false, "exam"}), 8);
    }
    static int32_t coupling() {
        return position(TLV::mainMenu({true, true, 17, false, kExampleParameterTables, true, "exam"}), 23);
    }
    // One program run in the headless window through the program's start
    // with the survey on the command line: the script's answers to the
    // tool; the program ends with the tool.
    void headlessRun(const std::function<void()>& script) {
        enter(project_);
        int32_t status = -1;
        const char* argv[] = {"talveron", kSurvey};
        TLV::STARTUP(2, argv, status);
        ASSERT_EQ(status, 0);
        script();
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        std::string shown;
        for (const auto& t : boxTexts()) shown += t + " | ";
        EXPECT_TRUE(window().scriptDone()) << shown;
        TestFolder::enter(root_);
    }
    // The page's steps in the headless window: the first run triangulates
    // the survey and leaves the menu of the run begun anew; the second, on
    // the triangulated survey with its outer contour, couples.
    void headlessSession() {
        headlessRun([&] {
            select(1079, triangulation());
            ok();
            cancel();             // no distance for an outer contour
            pressLabelled("No");  // the triangles not seen
            cancel();             // the menu: leave
        });
        if (HasFatalFailure()) return;
        headlessRun([&] {
            select(1079, coupling());
            ok();
            ok();                // the heads file proposed: h_202007.01
            check(15028, true);  // the bed at the cell's centre
            ok();
            pressLabelled("No");  // the lake not joined into the model's table
            cancel();             // the menu: leave
        });
    }
    // The program started in the X server with the survey on its command
    // line, up to its main window: that window, or 0.
    Window startWithTheSurvey(XServer& x, Process& program) {
        program = Process({TALVERON_PROGRAM, kSurvey}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                          project_.string(), programOutput());
        return program.started() ? x.waitForWindow("tlvtools", program) : 0;
    }
    // The menu left with Escape, and the program's end: its exit code, -1
    // when the menu did not come or the program did not end.
    int leave(XServer& x, Process& program) {
        const Window menu = next(x, "Selection", program);
        if (menu == 0 || !x.pressAndWaitGone(menu, {"Escape"}, (root_ / "xdotool.txt").string())) return -1;
        return program.wait(xtest::kWaitLimit);
    }
    // The same steps in the real window, up to the second program's end:
    // its exit code, -1 when a step did not come (what names it).
    int realSession(XServer& x, std::string& what) {
        auto missing = [&](const std::string& step) {
            what = step;
            return -1;
        };
        answered_.clear();
        Process first;
        Window w = startWithTheSurvey(x, first);
        if (w == 0) return missing("no window of the first run (" + x.windows() + ")");
        const std::vector<std::pair<std::string, std::string>> triangulated{
            {"Escape", "no distance for an outer contour"},
            {"Escape", "the triangle file saved"},
            {"Escape", "the outer contour saved"},
            {"Escape", "see the triangles: no"}};
        if (!answer(x, "Selection", triangulation(), first)) return missing("the menu: Triangulation");
        for (const auto& [key, step] : triangulated)
            if (!answerBox(x, w, key)) return missing(step);
        if (leave(x, first) != 0) return missing("the end of the first run");

        // A new program's windows may take the numbers of the last one's.
        answered_.clear();
        Process program;
        w = startWithTheSurvey(x, program);
        if (w == 0) return missing("no window of the second run (" + x.windows() + ")");
        const std::string log = (root_ / "xdotool.txt").string();
        if (!answerFarDown(x, "Selection", coupling(), program)) return missing("the menu: the coupling");
        if (!answer(x, "TALVERON file selector box", 0, program)) return missing("the heads file");
        // The options dialog: the radio button of the cell's centre
        // (20, 126, 250 x 22 in its layout) clicked and seen chosen, then
        // OK.
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(w)) != 0; });
        if (d == 0) return missing("the options dialog");
        if (!x.clickAndWaitChange(d, 30, 137, log) || !x.viewable(d) || !x.pressAndWaitGone(d, {"Return"}, log))
            return missing("the options: the cell's centre, OK");
        // A box for each table written, the question of the join (Return:
        // its default "no") and the box that the model's table is kept,
        // then the menu: leave.
        for (const char* t : kTables)
            if (!answerBox(x, w, "Return")) return missing(std::string(t) + " written");
        if (!answerBox(x, w, "Return")) return missing("the join into the model's table asked");
        if (!answerBox(x, w, "Return")) return missing("the model's table kept");
        return leave(x, program);
    }
    // The survey's triangulation removed, so that a run starts from the
    // table alone.
    void removeTheTriangulation() {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(project_)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("examsurv.") && n != "examsurv.dbf" && e.is_regular_file()) files.push_back(e.path());
        }
        for (const fs::path& f : files) fs::remove(f);
    }
    // The coupling's tables and shapefiles removed.
    void removeTheCoupling() {
        for (const char* name : {"exampara", "examcheck"})
            for (const char* ext : {".dbf", ".shp", ".shx"}) fs::remove(data_ / (std::string(name) + ext));
    }
    std::vector<std::vector<std::map<std::string, std::string>>> tables() const {
        std::vector<std::vector<std::map<std::string, std::string>>> out;
        for (const char* t : kTables) out.push_back(tooltables::readWithShapelib(data_ / t));
        return out;
    }
    // The picture of the coupled elements, drawn by GDAL from the two
    // shapefiles on the cells of the survey's square kilometre at 4 m per
    // pixel: its file, empty when a GDAL program failed.
    fs::path picture(const std::string& name) {
        const fs::path raster = root_ / (name + ".tif"), log = root_ / "gdal.txt";
        auto gdal = [&](const std::vector<std::string>& args) { return runProgram(args, log.string()) == 0; };
        fs::remove(raster);
        if (!gdal({"gdal_rasterize", "-q", "-burn", "1", "-ot", "Byte", "-init", "0", "-tr", "4", "4", "-te",
                   "4591000", "5711000", "4592000", "5712000", (data_ / "exampara.shp").string(), raster.string()}))
            return {};
        const std::pair<const char*, const char*> kinds[] = {{"2", "HV = 'v'"}, {"3", "HV = 'h'"}, {"4", "HV = 'hv'"}};
        for (const auto& [burn, where] : kinds)
            if (!gdal({"gdal_rasterize", "-q", "-burn", burn, "-where", where, (data_ / "examcheck.shp").string(),
                       raster.string()}))
                return {};
        const fs::path colours = root_ / "colours.txt";
        std::ofstream(colours) << "0 255 255 255\n1 190 190 190\n2 40 90 220\n3 240 150 30\n4 210 30 30\n";
        const fs::path png = out_ / (name + ".png");
        if (!gdal({"gdaldem", "color-relief", "-q", "-nearest_color_entry", "-of", "PNG", raster.string(),
                   colours.string(), png.string()}))
            return {};
        return png;
    }
    fs::path data_, out_;
};

TEST_F(PitCouplingWindow, ThePagesCouplingInTheHeadlessAndTheRealWindowGivesThePagesPicture) {
    const std::string modelsTable = fileContent(data_ / kModelsTable);
    ASSERT_FALSE(modelsTable.empty());
    headlessSession();
    if (HasFatalFailure()) return;
    EXPECT_EQ(fileContent(data_ / kModelsTable), modelsTable) << "the model's boundary table changed";
    const auto headless = tables();
    // One record per element in the lake: the upper aquifer's cells of 100 m
    // under the survey's square of 1 km from (4,591,000, 5,711,000), the
    // columns and rows 11 to 20 of the grid from (4,590,000, 5,710,000).
    std::set<std::pair<int, int>> cells, square;
    for (int i = 11; i <= 20; ++i)
        for (int j = 11; j <= 20; ++j) square.insert({i, j});
    for (const auto& r : headless[0]) {
        EXPECT_EQ(tooltables::trimmed(r.at("mg")), "1");
        cells.insert({std::stoi(r.at("is")), std::stoi(r.at("jz"))});
    }
    EXPECT_EQ(headless[0].size(), 100u);
    EXPECT_EQ(cells, square);
    // The check table: the bed below the aquifer's top of 100 m only in the
    // pit (cells whose centre lies within its radius of 300 m about the
    // floor at (4,591,500, 5,711,500)), and only there a coupling both
    // ways; the boundary table holds the lake's record and one per
    // coupling.
    size_t couplings = 0, both = 0;
    for (const auto& r : headless[1]) {
        const std::string hv = tooltables::trimmed(r.at("hv"));
        couplings += hv == "v" || hv == "h" ? 1 : hv == "hv" ? 2 : 0;
        const double cx = 4590000.0 + (std::stoi(r.at("is")) - 0.5) * 100.0;
        const double cy = 5710000.0 + (std::stoi(r.at("jz")) - 0.5) * 100.0;
        const bool inThePit = std::hypot(cx - 4591500.0, cy - 5711500.0) < 300.0;
        if (std::stod(r.at("gel")) < 100.0) {
            EXPECT_TRUE(inThePit) << r.at("is") << " " << r.at("jz");
        }
        if (hv == "hv") {
            EXPECT_TRUE(inThePit) << r.at("is") << " " << r.at("jz");
            ++both;
        }
    }
    EXPECT_GT(both, 0u);
    EXPECT_GT(couplings, 0u);
    const fs::path made = picture("pit_coupling_elements_headless");
    ASSERT_FALSE(made.empty()) << fileContent(root_ / "gdal.txt");
    DOCPICTURE::expectShown(made, kPicture);

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    removeTheTriangulation();
    removeTheCoupling();
    std::string what;
    const int exitCode = realSession(x, what);
    ASSERT_EQ(exitCode, 0) << what << "; the program wrote: " << fileContent(programOutput());
    EXPECT_EQ(tables(), headless);
    EXPECT_EQ(fileContent(data_ / kModelsTable), modelsTable) << "the model's boundary table changed";
    const fs::path real = picture("pit_coupling_elements_real_window");
    ASSERT_FALSE(real.empty()) << fileContent(root_ / "gdal.txt");
    EXPECT_EQ(DOCPICTURE::differsFromThePage(real, kPicture), 0) << "the real window's coupling does not give the page's picture";
}

}  // namespace
