// Dedadur on the bundled example's whole run: the engine's saved run laid
// into an installation folder and a session of the tool scripted on the
// headless window (the results, the units the run stored, the balance over
// all, saved). The saved graph, read back by the independent line file
// reader, holds the points of the engine's own graph of the same balance
// (its file ganglinb/over_all.lin), and its volumes are those of the
// hydrograph file gangline.bil, read here byte by byte.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/display/display_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_run.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/compose/pagestate.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/tools/hydrograph/measured.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "tests/support/time_graph_services.h"
#include "toolbox/tools/hydrograph/vivedede.h"
#include "tests/support/whole_run_project.h"
#include "tests/support/hydrograph_tables_run.h"

namespace {

namespace fs = std::filesystem;

int32_t wordAt(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);  // little-endian, as the files are
    return v;
}

// The positions of the kinds in the menu of the run, counted from the
// names of gangline.nam (four characters to a little-endian word, the
// first in its highest byte) as the menu counts them (a name blank from its
// fourth character on after the boundary conditions and wells is a
// surface water, one whose last two characters are blank a filter well):
// boundary conditions, filter wells, groups, surface waters, rivers,
// balances, each 0 when not offered.
struct Kinds {
    int32_t boundary = 0, filterWells = 0, groups = 0, waters = 0, rivers = 0, balances = 0, measured = 0;
    int32_t nBC = 0, nFW = 0, nSW = 0;
};
Kinds kindsOf(const std::string& header, const std::string& names) {
    const int32_t N = wordAt(header, 0), w8 = wordAt(header, 28);
    Kinds k;
    int32_t& nSW = k.nSW;
    for (int32_t i = 1; i <= N; ++i) {
        std::string name = names.substr(12 * static_cast<size_t>(i - 1), 12);
        for (size_t w = 0; w < 12; w += 4) std::reverse(name.begin() + static_cast<std::ptrdiff_t>(w), name.begin() + static_cast<std::ptrdiff_t>(w + 4));
        if (name.find_first_not_of(' ', 3) == std::string::npos && i > w8) {
            ++nSW;
        } else if (name.find_first_not_of(' ', 10) == std::string::npos) {
            ++k.nFW;
        } else {
            ++k.nBC;
        }
    }
    int32_t at = 0;
    k.boundary = k.nBC > 0 ? ++at : 0;
    k.filterWells = k.nFW > 0 ? ++at : 0;
    k.groups = wordAt(header, 48) > 0 ? ++at : 0;
    k.waters = nSW > 0 ? ++at : 0;
    k.rivers = wordAt(header, 56) > 0 ? ++at : 0;
    k.balances = ++at;
    if (wordAt(header, 36) > 0 && wordAt(header, 32) > 0) at += 2;  // the lakes' limnology
    k.measured = wordAt(header, 40) > 0 ? ++at : 0;
    return k;
}

// Chooses item k of a one-choice list (the first, the current choice, ends
// the list by itself).
#define CHOOSE(list, k) \
    do {                \
        select(list, k); \
        if ((k) > 1) ok(); \
    } while (false)

class DedadurExample : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        std::string error;
        installation();
        project_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
        enter(project_);
        INSTALL.projectCode = "example";
        openStore(64);
        timegraphs::install();
    }
    void TearDown() override {
        timegraphs::remove();
        LauncherFixture::TearDown();
    }
    // The answers up to the kinds: the results, no height offset, the unit
    // the run stored (the current choice), the density unit mg/l, all
    // dates.
    void results(const std::string& header) {
        select(1082, 2);
        cancel();
        select(1082, wordAt(header, 20));
        if (wordAt(header, 4) > 0) cancel();
        if (wordAt(header, 16) == 6) ok();  // Return: every date
    }
    Kinds kindsOfRun(const std::string& header) const {
        return kindsOf(header, wholerun::readFile(project_ / "save" / "gangline.nam"));
    }
    // The graph shown by the script so far in the headless window, then
    // File, Exit, the next list cancelled and the kinds left: the tool's
    // run; its picture holds the drawn curves and is kept under the name
    // for a person to look at. (The page's pictures come from the
    // program's own session, dedadur_real_window_test: this fixture runs
    // the tool without the program's start and its installation's
    // settings.)
    void keepTheGraph(const std::string& picture) {
        PLATFORM::Raster shown;
        window().action([&] { shown = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the graph
        cancel();                          // no further objects
        cancel();                          // leave the kinds
        int32_t status = 0;
        HYDROGRAPH::DEDADUR(status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        ASSERT_GT(shown.width(), 0);
        // A graph: the grey axes' lines inside the black frame.
        EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({10, 8, 1015, 705}, 8000)
                                                   .colourIn(xtest::kGridGrey, {55, 25, 1000, 675}, 3000)));
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
        fs::create_directories(out);
        ASSERT_TRUE(shown.writePng((out / picture).string()));
    }
    // The tool's run as scripted, which shows one graph and saves it to the
    // file: the file read back (empty after a failure).
    LineFile oneGraph(const fs::path& saved) {
        int32_t status = 0;
        HYDROGRAPH::DEDADUR(status);
        EXPECT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(timegraphs::shown(), 1);
        EXPECT_TRUE(fs::exists(saved));
        return status == 0 && fs::exists(saved) ? readLineFile(saved.string()) : LineFile{};
    }
    // The folder of the example's gauge tables.
    fs::path gaugeTables() const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == "exampebe.dbf") return e.path().parent_path();
        return {};
    }
    // The readings of a well in exampebe.dbf, read with shapelib: the dates
    // as seconds since 1 January 2000 and the heads.
    void readingsOf(const std::string& well, std::vector<double>& x, std::vector<double>& h) const {
        x.clear();
        h.clear();
        DBFHandle t = DBFOpen((gaugeTables() / "exampebe.dbf").c_str(), "rb");
        ASSERT_NE(t, nullptr);
        const int name = DBFGetFieldIndex(t, "NAME_EXT"), date = DBFGetFieldIndex(t, "DATUM"),
                  head = DBFGetFieldIndex(t, "H");
        for (int r = 0; r < DBFGetRecordCount(t); ++r) {
            if (FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, name)) != well) continue;
            const std::string d = DBFReadStringAttribute(t, r, date);
            x.push_back(86400.0 * static_cast<double>(lineFileDays(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)),
                                                                   std::stoi(d.substr(6, 2))) -
                                                      lineFileDays(2000, 1, 1)));
            h.push_back(DBFReadDoubleAttribute(t, r, head));
        }
        DBFClose(t);
    }
    // The aquifer's and the filter's lower and upper edges of a well in
    // exampest.dbf, read with shapelib.
    std::array<double, 4> rangesOf(const std::string& well) const {
        std::array<double, 4> ranges{};
        DBFHandle t = DBFOpen((gaugeTables() / "exampest.dbf").c_str(), "rb");
        if (t == nullptr) return ranges;
        const int name = DBFGetFieldIndex(t, "NAME_EXT");
        for (int r = 0; name >= 0 && r < DBFGetRecordCount(t); ++r) {
            if (FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, name)) != well) continue;
            size_t k = 0;
            for (const char* field : {"GWLUK", "GWLOK", "FIUK", "FIOK"})
                ranges[k++] = DBFReadDoubleAttribute(t, r, DBFGetFieldIndex(t, field));
        }
        DBFClose(t);
        return ranges;
    }
    // The balances, the last area (over all), no further balances, leave
    // the kinds.
    void balanceOverAllAlone(const std::string& header, int32_t areas) {
        CHOOSE(1082, kindsOfRun(header).balances);
        select(1165, areas);
        ok();
        cancel();
        cancel();
    }
    // The filter wells, "h and Q", the range of the last two (found by the
    // mask "brn*" of the run's wells), then back to the kinds.
    void pickWells(const Kinds& kinds) {
        CHOOSE(1082, kinds.filterWells);
        CHOOSE(1082, 3);
        type(1166, "brn*");
        select(1165, 2);
        select(1165, 3);
        ok();
        cancel();  // no further entries
    }
    fs::path project_;
};

TEST_F(DedadurExample, TheBalanceOverAllIsTheEnginesGraphOfTheRun) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t areas = wordAt(header, 24), T = wordAt(header, 12);
    ASSERT_GE(areas, 1);
    ASSERT_GE(T, 2);
    const fs::path saved = project_ / "result" / "ganglinb" / "over_all_toolbox.lin";
    fs::create_directories(saved.parent_path());

    results(header);
    // The kinds the run holds, by its names.
    const Kinds kinds = kindsOfRun(header);
    CHOOSE(1082, kinds.balances);
    select(1165, areas);           // the last balance area: over all
    ok();
    // Then the heads and flows of the last two filter wells: the run's
    // wells.
    ASSERT_GE(kinds.nFW, 2);
    const fs::path well1 = project_ / "result" / "gangline" / "well_a.lin", well2 = well1.parent_path() / "well_b.lin";
    fs::create_directories(well1.parent_path());
    timegraphs::answers() = {saved.string(), "", well1.string(), "", well2.string(), ""};
    cancel();          // no further balances
    pickWells(kinds);
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(timegraphs::shown(), 3);
    EXPECT_TRUE(HYDROGRAPH::GNG.loaded);
    EXPECT_EQ(HYDROGRAPH::GNG.ganghead[5], wordAt(header, 20));
    ASSERT_TRUE(fs::exists(saved));

    // The loaded balance of the whole model closes as the engine balanced
    // it: between two output times the change of the volume is the sum of
    // the five flow terms over the interval (within a millionth of the
    // volume, the engine's closure).
    {
        std::vector<float> times(static_cast<size_t>(T));
        std::vector<double> bir(6 * static_cast<size_t>(areas) * static_cast<size_t>(T));
        int32_t read = 0;
        MEMRDR(MEMNR(ARR::geotg), times, read);
        MEMRDD(MEMNR(ARR::geobir), bir, read);
        ASSERT_EQ(read, 0);
        int32_t intervals = 0;
        for (int32_t t = 2; t <= T; ++t) {
            const size_t now = 6 * (static_cast<size_t>(t - 1) * areas + static_cast<size_t>(areas - 1));
            const size_t before = now - 6 * static_cast<size_t>(areas);
            double inflow = 0.0;
            for (size_t k = 1; k <= 5; ++k) inflow += bir[now + k];
            const double dt = static_cast<double>(times[static_cast<size_t>(t - 1)]) - times[static_cast<size_t>(t - 2)];
            EXPECT_NEAR(bir[now] - bir[before], inflow * dt, 1e-6 * std::fabs(bir[now])) << t;
            ++intervals;
        }
        EXPECT_EQ(intervals, T - 1);
    }

    const LineFile ours = readLineFile(saved.string());
    const LineFile engines = readLineFile((project_ / "ganglinb" / "over_all.lin").string(), true);
    // The curves by colour, pieces of one curve joined (the save's export
    // breaks a curve where it touches its range, repeating the point).
    auto curves = [](const LineFile& f) {
        std::vector<LineElement> c;
        for (const auto& e : f.elements) {
            if (e.kind != 0 || e.pen != 4) continue;
            if (!c.empty() && c.back().colour == e.colour && c.back().style == e.style && !e.x.empty() &&
                e.x.front() == c.back().x.back() && e.y.front() == c.back().y.back()) {
                c.back().x.insert(c.back().x.end(), e.x.begin() + 1, e.x.end());
                c.back().y.insert(c.back().y.end(), e.y.begin() + 1, e.y.end());
            } else {
                c.push_back(e);
            }
        }
        return c;
    };
    std::vector<LineElement> a = curves(ours);
    const std::vector<LineElement> b = curves(engines);
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a[c].colour, b[c].colour);
        EXPECT_EQ(a[c].style, b[c].style);
        if (a[c].colour == 3) {
            // The recharge: the engine's graph draws no steps; without the
            // earlier copy of each step (the point at the previous time
            // with the new value) the points are the same.
            LineElement plain;
            for (size_t k = 0; k < a[c].x.size(); ++k) {
                if (k + 1 < a[c].x.size() && k > 0 && a[c].x[k] == a[c].x[k - 1]) continue;
                plain.x.push_back(a[c].x[k]);
                plain.y.push_back(a[c].y[k]);
            }
            a[c].x = plain.x;
            a[c].y = plain.y;
        }
        ASSERT_EQ(a[c].x.size(), b[c].x.size());
        for (size_t k = 0; k < a[c].x.size(); ++k) {
            EXPECT_NEAR(a[c].x[k], b[c].x[k], 1e-6 * std::max(1.0, std::fabs(b[c].x[k]))) << k;
            EXPECT_NEAR(a[c].y[k], b[c].y[k], 1e-5 * std::max(1.0, std::fabs(b[c].y[k]))) << k;
        }
    }

    // The volume curve against the file: |V| / 10^6 of the last area, each
    // record 6 (A + 1) doubles with the volume first.
    const std::string bil = wholerun::readFile(project_ / "save" / "gangline.bil");
    const size_t record = 6 * static_cast<size_t>(areas) * 8;
    ASSERT_EQ(bil.size(), record * static_cast<size_t>(T));
    ASSERT_EQ(a[0].y.size(), static_cast<size_t>(T));
    for (int32_t t = 1; t <= T; ++t) {
        double v = 0.0;
        std::memcpy(&v, bil.data() + record * static_cast<size_t>(t - 1) + 6 * 8 * static_cast<size_t>(areas - 1), 8);
        const double expected = std::fabs(v) / 1.0e6;
        if (t == 1 && expected == 0.0) continue;  // a first volume of 0 takes the second's height
        // The text form keeps seven digits.
        EXPECT_NEAR(a[0].y[static_cast<size_t>(t - 1)], expected, 1e-6 * std::max(1.0, expected)) << t;
    }
}


// A project without the balance graphs' folder (one written as the first
// model's page says; the run's own ganglinb/ removed here): the balance over
// all is saved at the name the box proposes, as a line file and as a
// graphic file, into ganglinb/ made by the save. The line file, read back by
// the independent reader, holds the model's volume |V| / 10^6 of
// gangline.bil at every output time.
TEST_F(DedadurExample, TheBalanceGraphIsSavedWhereTheProjectHasNoBalanceFolder) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t areas = wordAt(header, 24), T = wordAt(header, 12);
    ASSERT_GE(areas, 1);
    for (const fs::path& f : {project_ / "ganglinb", project_ / "result" / "ganglinb"}) fs::remove_all(f);
    // The box accepts its proposal, first as a line file, then as a graphic
    // file; then it is cancelled.
    static std::vector<std::string> written;
    written.clear();
    TLV::graphicsServices().saveFile = [](std::string& folder, std::string& name, std::span<const std::string>,
                                          std::string& full, int32_t& result) {
        timegraphs::proposed().push_back({folder, name});
        result = 1;
        if (written.size() >= 2) return;
        std::string stem = FIXEDTEXT::trimRight(name);
        if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
        full = FIXEDTEXT::trimRight(folder) + stem + (written.empty() ? ".lin" : ".tlv");
        written.push_back(full);
        result = 0;
    };
    int32_t status = 0;
    results(header);
    balanceOverAllAlone(header, areas);
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(written.size(), 2u) << testing::PrintToString(boxTexts());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_FALSE(timegraphs::proposed().empty());
    // The box opens in the project's folder and proposes ganglinb/ with the name.
    EXPECT_EQ(fs::path(FIXEDTEXT::trimRight(timegraphs::proposed().front().folder) +
                       FIXEDTEXT::trimRight(timegraphs::proposed().front().name))
                  .parent_path()
                  .filename(),
              "ganglinb");
    for (const std::string& f : written) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(fs::exists(f));
        EXPECT_GT(fs::file_size(f), 0u);
        EXPECT_EQ(fs::path(f).parent_path().filename(), "ganglinb");
    }
    const LineFile f = readLineFile(written[0]);
    const LineElement* volume = nullptr;
    for (const auto& e : f.elements)
        if (e.kind == 0 && e.pen == 4 && volume == nullptr) volume = &e;
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->y.size(), static_cast<size_t>(T));
    const std::string bil = wholerun::readFile(project_ / "save" / "gangline.bil");
    const size_t record = 6 * static_cast<size_t>(areas) * 8;
    ASSERT_EQ(bil.size(), record * static_cast<size_t>(T));
    for (int32_t t = 1; t <= T; ++t) {
        double v = 0.0;
        std::memcpy(&v, bil.data() + record * static_cast<size_t>(t - 1) + 6 * 8 * static_cast<size_t>(areas - 1), 8);
        const double expected = std::fabs(v) / 1.0e6;
        if (t == 1 && expected == 0.0) continue;  // a first volume of 0 takes the second's height
        EXPECT_NEAR(volume->y[static_cast<size_t>(t - 1)], expected, 1e-6 * std::max(1.0, expected)) << t;
    }
}

// A name typed into a folder that is not there (ganglinb/new/over.tlv) is
// refused in a message box of the window, as the box's other refusals
// are, although the graph shown has handed the messages back to the
// console; nothing is made, and the box comes again (here cancelled).
TEST_F(DedadurExample, AMissingFolderTypedInTheSaveBoxIsSaidInABox) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t areas = wordAt(header, 24);
    ASSERT_GE(areas, 1);
    static fs::path typed;
    static int32_t boxes = 0;
    typed = project_ / "ganglinb" / "new" / "over.tlv";
    boxes = 0;
    TLV::graphicsServices().saveFile = [](std::string&, std::string&, std::span<const std::string>,
                                          std::string& full, int32_t& result) {
        result = ++boxes == 1 ? 0 : 1;
        if (result == 0) full = typed.string();
    };
    const bool windowMode = TLVDATA.windowMode;
    screen().boxes.clear();
    int32_t status = 0;
    results(header);
    balanceOverAllAlone(header, areas);
    HYDROGRAPH::DEDADUR(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(boxShown("Error: The folder is not there; nothing is saved in it:"))
        << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("No such file or directory")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(typed.parent_path()));
    EXPECT_EQ(TLVDATA.windowMode, windowMode);
}

// Cancel in the first question, "Hydrographs from", is no end of the tool:
// like "Results" it loads the saved run's hydrographs, asks their units
// and offers the kinds of the run.
TEST_F(DedadurExample, CancelInHydrographsFromGoesToTheSavedRun) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    ASSERT_FALSE(gaugeTables().empty()) << "the example has a gauge readings table: the question is asked";
    bool asked = false;
    look([&] {
        const PLATFORM::Dialog* d = window().openNow;
        if (d == nullptr) return;
        asked = d->caption().find("Hydrographs from") != std::string::npos;
        for (const auto& c : d->controls()) asked = asked || c.text.find("Hydrographs from") != std::string::npos;
    });
    cancel();  // "Hydrographs from": Cancel
    cancel();  // no height offset
    select(1082, wordAt(header, 20));
    if (wordAt(header, 4) > 0) cancel();
    if (wordAt(header, 16) == 6) cancel();
    cancel();  // the kinds of the run: leave them
    int32_t status = -1;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(asked) << "the first dialog was the question";
    EXPECT_TRUE(HYDROGRAPH::GNG.loaded) << "the saved run's hydrographs were loaded";
    EXPECT_EQ(HYDROGRAPH::GNG.ganghead[5], wordAt(header, 20));
}

// The balance areas by their names: the names of gangline.nam (after the
// series names, one word of four characters per area, read here byte by
// byte) are the entries of the balance list, then "over all"; the range of
// all named areas draws one graph per area, proposed under its name, whose
// volume curve is |V| / 10^6 of that area in gangline.bil.
TEST_F(DedadurExample, TheBalanceAreasByTheirNames) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t N = wordAt(header, 0), areas = wordAt(header, 24), T = wordAt(header, 12);
    ASSERT_GE(areas, 2) << "the example has named balance areas";
    const std::string nam = wholerun::readFile(project_ / "save" / "gangline.nam");
    std::vector<std::string> names;
    for (int32_t a = 1; a < areas; ++a) {
        std::string word = nam.substr(12 * static_cast<size_t>(N) + 4 * static_cast<size_t>(a - 1), 4);
        std::reverse(word.begin(), word.end());
        names.push_back(FIXEDTEXT::trimRight(word));
        for (const char c : word) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << a;
    }
    std::vector<std::string> saved;
    for (int32_t a = 1; a < areas; ++a) {
        saved.push_back((project_ / "result" / "ganglinb" / ("area" + std::to_string(a) + ".lin")).string());
        timegraphs::answers().push_back(saved.back());
        timegraphs::answers().push_back("");
    }
    fs::create_directories(project_ / "result" / "ganglinb");
    results(header);
    CHOOSE(1082, kindsOfRun(header).balances);
    std::vector<std::string> offered;
    look([&] { offered = window().openNow->items(1165); });
    select(1165, 1);
    if (areas - 1 > 1) select(1165, areas - 1);
    ok();
    cancel();  // no further balances
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    std::vector<std::string> expected = names;
    expected.push_back("over all");
    ASSERT_GE(offered.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(FIXEDTEXT::trimRight(offered[k]), expected[k]) << k;
    ASSERT_EQ(timegraphs::proposed().size(), 2 * static_cast<size_t>(areas - 1));
    const std::string bil = wholerun::readFile(project_ / "save" / "gangline.bil");
    const size_t record = 6 * static_cast<size_t>(areas) * 8;
    ASSERT_EQ(bil.size(), record * static_cast<size_t>(T));
    for (int32_t a = 1; a < areas; ++a) {
        SCOPED_TRACE(names[static_cast<size_t>(a - 1)]);
        EXPECT_EQ(FIXEDTEXT::trimRight(timegraphs::proposed()[2 * static_cast<size_t>(a - 1)].name).substr(
                      0, names[static_cast<size_t>(a - 1)].size()),
                  names[static_cast<size_t>(a - 1)]);
        ASSERT_TRUE(fs::exists(saved[static_cast<size_t>(a - 1)]));
        const LineFile f = readLineFile(saved[static_cast<size_t>(a - 1)]);
        const LineElement* volume = nullptr;
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 4 && FIXEDTEXT::isBlank(e.text) && volume == nullptr) volume = &e;
        ASSERT_NE(volume, nullptr);
        ASSERT_EQ(volume->y.size(), static_cast<size_t>(T));
        for (int32_t t = 1; t <= T; ++t) {
            double v = 0.0;
            std::memcpy(&v, bil.data() + record * static_cast<size_t>(t - 1) + 6 * 8 * static_cast<size_t>(a - 1), 8);
            const double e = std::fabs(v) / 1.0e6;
            if (t == 1 && e == 0.0) continue;
            EXPECT_NEAR(volume->y[static_cast<size_t>(t - 1)], e, 1e-6 * std::max(1.0, e)) << t;
        }
    }
}

// The heads of the two wells: the saved graphs' head curves are the wells'
// series of gangline.hra, read here byte by byte (no head offset chosen).
TEST_F(DedadurExample, TheWellsHeadsAreThoseOfTheHydrographFile) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t N = wordAt(header, 0), T = wordAt(header, 12), w7 = wordAt(header, 28);
    const fs::path well1 = project_ / "result" / "gangline" / "well_a.lin", well2 = well1.parent_path() / "well_b.lin";
    fs::create_directories(well1.parent_path());
    timegraphs::answers() = {well1.string(), "", well2.string(), ""};
    results(header);
    pickWells(kindsOfRun(header));
    cancel();
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(timegraphs::shown(), 2);
    const std::string hra = wholerun::readFile(project_ / "save" / "gangline.hra");
    ASSERT_EQ(hra.size(), 4 * static_cast<size_t>(N) * static_cast<size_t>(T));
    int32_t drawn = 0;
    for (const auto& [file, series] : {std::pair{well1, w7 - 1}, std::pair{well2, w7}}) {
        SCOPED_TRACE(series);
        if (!fs::exists(file)) continue;  // a well without values is not drawn
        const LineFile lf = readLineFile(file.string());
        std::vector<float> heads;
        for (int32_t t = 1; t <= T; ++t) {
            float h = 0.0f;
            std::memcpy(&h, hra.data() + 4 * (static_cast<size_t>(t - 1) * N + static_cast<size_t>(series - 1)), 4);
            heads.push_back(h);
        }
        const LineElement* curve = nullptr;
        for (const auto& e : lf.elements)
            if (e.kind == 0 && e.pen == 4 && e.colour == 4 && curve == nullptr) curve = &e;
        ASSERT_NE(curve, nullptr);
        // The valid heads in order are the curve's points (runs of one
        // point are joined, so the first run holds them all when none is
        // missing).
        std::vector<double> valid;
        for (const float h : heads)
            if (h > -5.0e37f) valid.push_back(h);
        ASSERT_EQ(curve->y.size(), valid.size());
        for (size_t k = 0; k < valid.size(); ++k) EXPECT_NEAR(curve->y[k], valid[k], 1e-6 * std::max(1.0, std::fabs(valid[k]))) << k;
        ++drawn;
    }
    EXPECT_EQ(drawn, 2);
}

// The generic graphs of the run's objects: the heads of two wells in one
// graph, the flows of the third and the flow of the river's inflow (the
// one surface water of the names) are the engine's graphs of the same
// objects point for point (gangline/wellsh.lin, wellsq.lin, flsq.lin of
// the run), and the first river's flows those of gangline.qfl, read here
// byte by byte with their step flags cleared.
TEST_F(DedadurExample, GenericGraphsAreTheEnginesGraphsOfTheSameObjects) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t T = wordAt(header, 12), F = wordAt(header, 56);
    const Kinds kinds = kindsOfRun(header);
    ASSERT_GT(kinds.filterWells, 0);
    ASSERT_GT(kinds.waters, 0);
    ASSERT_GT(kinds.rivers, 0);
    const fs::path folder = project_ / "result" / "gangline";
    fs::create_directories(folder);
    const fs::path heads = folder / "two_heads.lin", pumped = folder / "pumped.lin", inflow = folder / "inflow.lin",
                   river = folder / "river.lin";
    timegraphs::answers() = {heads.string(), "", pumped.string(), "", inflow.string(), "", river.string(), ""};
    results(header);
    // The filter wells: heads of the first two wells in one graph.
    CHOOSE(1082, kinds.filterWells);
    CHOOSE(1082, 1);
    type(1168, "brn*");
    select(1169, 1);
    select(1169, 1);
    ok();
    cancel();
    // The flows of the third well.
    CHOOSE(1082, kinds.filterWells);
    CHOOSE(1082, 2);
    type(1168, "brn*");
    select(1169, 3);
    ok();
    cancel();
    // The surface water's flows.
    CHOOSE(1082, kinds.waters);
    CHOOSE(1082, 2);
    type(1168, "*");
    select(1169, 1);
    ok();
    cancel();
    // The first river.
    CHOOSE(1082, kinds.rivers);
    type(1168, "*");
    select(1169, 1);
    ok();
    cancel();
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(timegraphs::shown(), 4);
    // The curves (elements of kind 0 and two points or more that are no
    // frame), in order.
    // Pieces of one curve are joined (the save's export breaks a curve
    // where it touches its range, repeating the point), and a flow's step
    // (the point at the previous time with the new value, which the
    // engine's graphs do not draw) is left out.
    auto curves = [](const fs::path& file, bool text) {
        std::vector<LineElement> c;
        for (const auto& e : readLineFile(file.string(), text).elements) {
            if (e.kind != 0 || e.pen != 4 || e.np < 2 || !FIXEDTEXT::isBlank(e.text)) continue;
            if (!c.empty() && c.back().colour == e.colour && c.back().style == e.style &&
                e.x.front() == c.back().x.back() && e.y.front() == c.back().y.back()) {
                c.back().x.insert(c.back().x.end(), e.x.begin() + 1, e.x.end());
                c.back().y.insert(c.back().y.end(), e.y.begin() + 1, e.y.end());
            } else {
                c.push_back(e);
            }
        }
        for (auto& e : c) {
            LineElement plain;
            for (size_t k = 0; k < e.x.size(); ++k) {
                if (k > 0 && e.x[k] == e.x[k - 1]) continue;
                plain.x.push_back(e.x[k]);
                plain.y.push_back(e.y[k]);
            }
            e.x = plain.x;
            e.y = plain.y;
        }
        return c;
    };
    const fs::path engine = project_ / "gangline";
    for (const auto& [ours, theirs] : {std::pair{heads, engine / "wellsh.lin"}, std::pair{pumped, engine / "wellsq.lin"},
                                       std::pair{inflow, engine / "flsq.lin"}}) {
        SCOPED_TRACE(theirs.filename().string());
        ASSERT_TRUE(fs::exists(ours));
        const auto a = curves(ours, false), b = curves(theirs, true);
        ASSERT_FALSE(b.empty());
        ASSERT_EQ(a.size(), b.size());
        for (size_t c = 0; c < a.size(); ++c) {
            EXPECT_EQ(a[c].colour, b[c].colour);
            EXPECT_EQ(a[c].style, b[c].style);
            ASSERT_EQ(a[c].x.size(), b[c].x.size());
            for (size_t k = 0; k < a[c].x.size(); ++k) {
                EXPECT_NEAR(a[c].x[k], b[c].x[k], 1e-6 * std::max(1.0, std::fabs(b[c].x[k]))) << k;
                EXPECT_NEAR(a[c].y[k], b[c].y[k], 1e-5 * std::max(1.0, std::fabs(b[c].y[k]))) << k;
            }
        }
    }
    // The river: F flows per record, the unit's factor (m3/d: 86400).
    ASSERT_EQ(wordAt(header, 20), 4);
    const std::string qfl = wholerun::readFile(project_ / "save" / "gangline.qfl");
    ASSERT_EQ(qfl.size(), 4 * static_cast<size_t>(F) * static_cast<size_t>(T));
    const auto r = curves(river, false);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].y.size(), static_cast<size_t>(T));  // no steps
    for (int32_t t = 1; t <= T; ++t) {
        uint32_t bits = 0;
        std::memcpy(&bits, qfl.data() + 4 * static_cast<size_t>(F) * static_cast<size_t>(t - 1), 4);
        bits &= ~1u;
        float q = 0.0f;
        std::memcpy(&q, &bits, 4);
        const double expected = static_cast<double>(q) * 86400.0;
        EXPECT_NEAR(r[0].y[static_cast<size_t>(t - 1)], expected, 1e-5 * std::max(1.0, std::fabs(expected))) << t;
    }
}

// The heads of the observation well "GWM 1" with its readings and its
// filter range: the computed curve is the engine's graph of the well
// (gangline/gwm_h.lin), the markers are the well's rows of exampebe.dbf
// and the bar its filter range in exampest.dbf, both tables read here
// with shapelib.
TEST_F(DedadurExample, ObservationWellHeadsWithReadingsAndFilterBar) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const Kinds kinds = kindsOfRun(header);
    ASSERT_GT(kinds.measured, 0);
    const fs::path saved = project_ / "result" / "gangline" / "gwm1.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    results(header);
    CHOOSE(1082, kinds.measured);
    select(1082, 1);  // the heads
    select(1169, 1);  // GWM 1
    ok();
    ok();      // measured values shown
    cancel();  // no further wells
    cancel();  // leave the kinds
    const LineFile ours = oneGraph(saved);

    // The computed heads: the engine's curve of the same well.
    const LineFile engines = readLineFile((project_ / "gangline" / "gwm_h.lin").string(), true);
    auto computed = [](const LineFile& f) {
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 3 && e.colour == 1 && e.np > 2) return e;
        return LineElement{};
    };
    const LineElement a = computed(ours), b = computed(engines);
    ASSERT_FALSE(b.x.empty());
    ASSERT_EQ(a.x.size(), b.x.size());
    for (size_t k = 0; k < a.x.size(); ++k) {
        EXPECT_NEAR(a.x[k], b.x[k], 1.0) << k;
        EXPECT_NEAR(a.y[k], b.y[k], 1e-4) << k;
    }

    // The readings of the well from the table.
    std::vector<double> x, h;
    readingsOf("GWM 1", x, h);
    ASSERT_GE(x.size(), 2u);
    const LineElement* markers = nullptr;
    const LineElement* line = nullptr;
    for (const auto& e : ours.elements) {
        if (e.kind == 2 && e.style == 15 && e.colour == 1 && e.np >= 2) markers = &e;
        if (e.kind == 0 && e.pen == 1 && e.colour == 1 && e.style == 2) line = &e;
    }
    ASSERT_NE(markers, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(markers->x.size(), x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_NEAR(markers->x[k], x[k], 43200.0) << k;  // the day of the reading
        EXPECT_NEAR(markers->y[k], h[k], 1e-5) << k;
        EXPECT_NEAR(line->y[k], h[k], 1e-5) << k;
    }

    // The filter bar: its first and third heights are the filter's edges.
    const std::array<double, 4> ranges = rangesOf("GWM 1");
    const double lower = ranges[2], upper = ranges[3];
    ASSERT_LT(lower, upper);
    const LineElement* bar = nullptr;
    for (size_t k = 0; k + 1 < ours.elements.size(); ++k)
        if (ours.elements[k].np == 0 && FIXEDTEXT::trimRight(ours.elements[k].text) == "\x1bl") bar = &ours.elements[k + 1];
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->y.size(), 3u);
    EXPECT_NEAR(bar->y[0], lower, 1e-5);
    EXPECT_NEAR(bar->y[2], upper, 1e-5);
}

// The partial densities of the tracer at both observation wells in mg/l
// (the density unit the session chose): each curve is the engine's graph
// of the wells in kg/m3 (gangline/gwm_m1.lin) times 1000.
TEST_F(DedadurExample, ObservationWellDensitiesAreTheEnginesGraphInTheirUnit) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    ASSERT_GE(wordAt(header, 4), 1);
    const fs::path saved = project_ / "result" / "ganglinr" / "gwm_rho.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    results(header);
    CHOOSE(1082, kindsOfRun(header).measured);
    CHOOSE(1082, 2);  // the partial densities
    select(1169, 1);  // GWM 1
    select(1169, 1);  // GWM 2
    ok();
    ok();      // measured values shown
    cancel();  // no further wells
    cancel();  // leave the kinds
    const LineFile ours = oneGraph(saved);
    const LineFile engines = readLineFile((project_ / "gangline" / "gwm_m1.lin").string(), true);
    auto curves = [](const LineFile& f) {
        std::vector<LineElement> c;
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 3 && e.np > 2) c.push_back(e);
        return c;
    };
    const auto a = curves(ours), b = curves(engines);
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        EXPECT_EQ(a[c].colour, b[c].colour);
        ASSERT_EQ(a[c].x.size(), b[c].x.size());
        for (size_t k = 0; k < a[c].x.size(); ++k) {
            EXPECT_NEAR(a[c].x[k], b[c].x[k], 1.0) << k;
            EXPECT_NEAR(a[c].y[k], 1000.0 * b[c].y[k], 1e-5 * std::max(1.0, 1000.0 * std::fabs(b[c].y[k]))) << k;
        }
    }
}

// The heads of "GWM 1" with its readings and filter bar in the time-graph
// display itself (the headless window): its picture, kept for a person to
// look at, holds the drawn curves.
TEST_F(DedadurExample, TheObservationWellInTheDisplay) {
    DISPLAY::install();
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    results(header);
    CHOOSE(1082, kindsOfRun(header).measured);
    select(1082, 1);  // the heads
    select(1169, 1);  // GWM 1
    ok();
    ok();  // measured values shown
    keepTheGraph("gwm1_heads_with_readings.png");
}

// The measured values alone: the readings of "GWM 1" as the graph's
// markers and line are the well's rows of exampebe.dbf, and its bars the
// filter and aquifer ranges of exampest.dbf, both read here with shapelib.
TEST_F(DedadurExample, TheReadingsOfAWellAlone) {
    const fs::path saved = project_ / "result" / "gangline" / "gwm1_readings.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    select(1082, 1);  // measured values
    ok();
    pressLabelled("No");  // the wells of every aquifer unit
    cancel();             // no height offset
    select(1169, 1);      // GWM 1
    ok();
    cancel();  // no further wells
    const LineFile f = oneGraph(saved);

    std::vector<double> x, h;
    readingsOf("GWM 1", x, h);
    ASSERT_GE(x.size(), 2u);
    const LineElement* line = nullptr;
    std::vector<const LineElement*> markers, bars;
    for (size_t k = 0; k < f.elements.size(); ++k) {
        const LineElement& e = f.elements[k];
        if (e.kind == 0 && e.np >= 2 && e.colour == 1 && e.style == 1 && FIXEDTEXT::isBlank(e.text)) line = &e;
        if (e.kind == 2 && e.np == 1 && e.x.size() == 1 && e.x[0] >= x.front() - 43200.0) markers.push_back(&e);
        // The bars of the "l" layer (one layer marker before both).
        if (e.np == 0 && FIXEDTEXT::trimRight(e.text) == "\x1bl")
            for (size_t j = k + 1; j < f.elements.size() && f.elements[j].np == 3; ++j) bars.push_back(&f.elements[j]);
    }
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->x.size(), x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_NEAR(line->x[k], x[k], 43200.0) << k;
        EXPECT_NEAR(line->y[k], h[k], 1e-5) << k;
    }
    EXPECT_GE(markers.size(), x.size());
    const std::array<double, 4> ranges = rangesOf("GWM 1");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[0]->y[0], ranges[0], 1e-5);
    EXPECT_NEAR(bars[0]->y[2], ranges[1], 1e-5);
    EXPECT_NEAR(bars[1]->y[0], ranges[2], 1e-5);
    EXPECT_NEAR(bars[1]->y[2], ranges[3], 1e-5);
}

// Every reading is drawn, in the time-graph display itself (the headless
// window): the readings of "GWM 1" alone, whose highest (99.10 m) and
// lowest (98.65 m) reading lie on the value range's limits, and those of
// "GWM 1" and "GWM 2" together, GWM 2 holding the lowest reading of the
// two (96.10 m), GWM 1 the highest. Each reading of GWM 1, the first well,
// stands as its black disc at the pixel of its day and head, far more ink
// than the black line through it gives; each of GWM 2, the second, as its
// red marker (colour 2, which nothing else of the graph is drawn in).
TEST_F(DedadurExample, EveryReadingOfTheMeasuredValuesIsDrawn) {
    DISPLAY::install();
    std::vector<double> x1, h1, x2, h2;
    readingsOf("GWM 1", x1, h1);
    readingsOf("GWM 2", x2, h2);
    ASSERT_GE(x1.size(), 4u);
    ASSERT_GE(x2.size(), 4u);
    ASSERT_LT(*std::min_element(h2.begin(), h2.end()), *std::min_element(h1.begin(), h1.end()));
    ASSERT_GT(*std::max_element(h1.begin(), h1.end()), *std::max_element(h2.begin(), h2.end()));
    // The readings' pixels: page units by the display's axes, the page
    // onto the window.
    auto pixelsOf = [](const std::vector<double>& x, const std::vector<double>& h,
                       std::vector<std::pair<int32_t, int32_t>>& out) {
        const TLV::WorldWindow& p = TLV::DRAW.page;
        for (size_t k = 0; k < x.size(); ++k) {
            const double px = COMPOSE::PAGE.xAxis.offset + COMPOSE::PAGE.xAxis.factor * x[k];
            const double py = COMPOSE::PAGE.yAxis.offset + COMPOSE::PAGE.yAxis.factor * h[k];
            out.emplace_back(
                static_cast<int32_t>(std::lround((px - p.xmin) * TLV::SCREENWIN.width / (p.xmax - p.xmin))),
                static_cast<int32_t>(
                    std::lround(TLV::SCREENWIN.height - (py - p.ymin) * TLV::SCREENWIN.height / (p.ymax - p.ymin))));
        }
    };
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "GWM 1 and GWM 2" : "GWM 1 alone");
        select(1082, 1);  // measured values
        ok();
        if (!both) pressLabelled("No");  // the wells of every aquifer unit (asked once)
        cancel();                         // no height offset
        select(1169, 1);                  // GWM 1
        if (both) select(1169, 1);        // GWM 2, the first of the wells left
        ok();
        PLATFORM::Raster shown;
        std::vector<std::pair<int32_t, int32_t>> pixels1, pixels2;
        window().action([&] {
            shown = PLATFORM::snapshot();
            pixelsOf(x1, h1, pixels1);
            if (both) pixelsOf(x2, h2, pixels2);
        });
        window().menu(TLV::kMenuFile, 4);  // Exit: the graph
        cancel();                          // no further wells
        int32_t status = 0;
        HYDROGRAPH::DEDADUR(status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        ASSERT_GT(shown.width(), 0);
        ASSERT_EQ(pixels1.size(), x1.size());
        auto around = [&](const std::pair<int32_t, int32_t>& at, PLATFORM::Pixel colour) {
            int32_t found = 0;
            for (int32_t dy = -4; dy <= 4; ++dy)
                for (int32_t dx = -4; dx <= 4; ++dx) found += shown.at(at.first + dx, at.second + dy) == colour ? 1 : 0;
            return found;
        };
        for (size_t k = 0; k < pixels1.size(); ++k)
            EXPECT_GT(around(pixels1[k], xtest::kInkBlack), 30) << "GWM 1, the reading " << h1[k] << " m";
        if (!both) continue;
        ASSERT_EQ(pixels2.size(), x2.size());
        for (size_t k = 0; k < pixels2.size(); ++k)
            EXPECT_GT(around(pixels2[k], xtest::screenColour(2)), 10) << "GWM 2, the reading " << h2[k] << " m";
    }
}

// The measured values of the wells of a chosen aquifer unit: the master
// table's units ("gwstock" of exampest.dbf, read here with shapelib) are
// offered sorted, the wells of the chosen one alone are offered for the
// graph, and after the graphs the unit choice comes again until none is
// chosen. The question whether units are chosen is asked once per program
// run.
TEST_F(DedadurExample, TheWellsOfAChosenAquiferUnit) {
    std::vector<std::pair<std::string, std::string>> units;  // unit, well
    {
        DBFHandle t = DBFOpen((gaugeTables() / "exampest.dbf").c_str(), "rb");
        ASSERT_NE(t, nullptr);
        for (int r = 0; r < DBFGetRecordCount(t); ++r)
            units.emplace_back(FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, DBFGetFieldIndex(t, "GWSTOCK"))),
                               FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, DBFGetFieldIndex(t, "NAME_EXT"))));
        DBFClose(t);
    }
    std::sort(units.begin(), units.end());
    ASSERT_EQ(units.size(), 2u);
    ASSERT_NE(units[0].first, units[1].first);
    const fs::path saved = project_ / "result" / "gangline" / "by_unit.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    std::vector<std::string> offeredUnits, offeredWells, offeredAgain;
    select(1082, 1);  // measured values
    ok();
    pressLabelled("Yes");  // choose the units
    look([&] { offeredUnits = window().openNow->items(1169); });
    select(1169, 2);  // the second unit in order
    ok();
    cancel();  // no height offset
    look([&] { offeredWells = window().openNow->items(1169); });
    select(1169, 1);
    ok();
    cancel();  // no further wells
    look([&] { offeredAgain = window().openNow->items(1169); });
    cancel();  // no further unit: the end
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(offeredUnits.size(), 2u);
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(FIXEDTEXT::trimRight(offeredUnits[k]), units[k].first) << k;
    ASSERT_EQ(offeredWells.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(offeredWells[0]), units[1].second);
    EXPECT_EQ(offeredAgain.size(), 2u);
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_TRUE(fs::exists(saved));
    std::vector<double> x, h;
    readingsOf(units[1].second, x, h);
    ASSERT_GE(x.size(), 2u);
    const LineFile f = readLineFile(saved.string());
    bool drawn = false;
    for (const auto& e : f.elements)
        if (e.kind == 0 && e.np == static_cast<int32_t>(x.size()) && e.colour == 1 && e.style == 1) {
            drawn = true;
            for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(e.y[k], h[k], 1e-5) << k;
        }
    EXPECT_TRUE(drawn);
}

class VivededeExample : public DedadurExample {
  protected:
    void SetUp() override {
        DedadurExample::SetUp();
        std::string error;
        const fs::path run = EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "example_run_tables",
                                                    EXAMPLERUN::allHydrographTables, error);
        ASSERT_FALSE(run.empty()) << error;
        fs::remove_all(project_);
        project_ = EXAMPLERUN::runProject(run, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
        enter(project_);
    }
};

// Tool Vivedede on the result table of the observation wells that the
// engine wrote at the end of the example's run (examess.dbf): the curve of
// "GWM 1" holds the table's heads HB at its dates, both read here with
// shapelib, and those are the heads of the engine's own graph of the well
// (gangline/gwm_h.lin) at the same dates, to the table's two decimals.
TEST_F(VivededeExample, TheCurveOfAWellIsItsColumnOfTheEnginesTable) {
    const fs::path table = project_ / "result" / "exammess.dbf";
    ASSERT_TRUE(fs::exists(table));
    std::vector<double> x, h;
    {
        DBFHandle t = DBFOpen(table.c_str(), "rb");
        ASSERT_NE(t, nullptr);
        const int name = DBFGetFieldIndex(t, "NAME_EXT"), date = DBFGetFieldIndex(t, "DATUM"),
                  head = DBFGetFieldIndex(t, "HB");
        ASSERT_GE(head, 0);
        for (int r = 0; r < DBFGetRecordCount(t); ++r) {
            if (FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, name)) != "GWM 1" || DBFIsAttributeNULL(t, r, head))
                continue;
            const std::string d = DBFReadStringAttribute(t, r, date);
            x.push_back(86400.0 * static_cast<double>(lineFileDays(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)),
                                                                   std::stoi(d.substr(6, 2))) -
                                                      lineFileDays(2000, 1, 1)));
            h.push_back(DBFReadDoubleAttribute(t, r, head));
        }
        DBFClose(t);
    }
    ASSERT_GE(x.size(), 3u);
    const fs::path saved = project_ / "result" / "gangline" / "gwm1_tables.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    cancel();         // no head offset
    select(1082, 3);  // the densities in mg/l, the current choice
    select(1082, 1);  // the heads, the current choice
    select(1169, 1);  // GWM 1
    ok();
    cancel();  // no further objects: the end of the tool
    int32_t status = 0;
    HYDROGRAPH::VIVEDEDE("", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(fs::exists(saved));
    const LineFile ours = readLineFile(saved.string());
    const LineElement* curve = nullptr;
    for (const auto& e : ours.elements)
        if (e.kind == 0 && e.pen == 3 && e.np == static_cast<int32_t>(x.size())) curve = &e;
    ASSERT_NE(curve, nullptr);
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_NEAR(curve->x[k], x[k], 43200.0) << k;
        EXPECT_NEAR(curve->y[k], h[k], 1e-4) << k;
    }
    // The engine's graph of the well at the same dates.
    const LineFile engines = readLineFile((project_ / "gangline" / "gwm_h.lin").string(), true);
    const LineElement* computed = nullptr;
    for (const auto& e : engines.elements)
        if (e.kind == 0 && e.pen == 3 && e.colour == 1 && e.np > 2) computed = &e;
    ASSERT_NE(computed, nullptr);
    size_t matched = 0;
    for (size_t k = 0; k < x.size(); ++k)
        for (size_t j = 0; j < computed->x.size(); ++j)
            if (std::fabs(computed->x[j] - x[k]) < 43200.0) {
                EXPECT_NEAR(h[k], computed->y[j], 0.0051) << k;
                ++matched;
                break;
            }
    EXPECT_GE(matched, x.size() / 2) << "the table's dates are the run's output times";
}

// The markers of the graph of a well are its readings: for each of GWM 1
// and GWM 2 the engine's table holds a value in its column HM only at the
// output times with a reading, and the markers stand only at the days of
// the well's readings in the example's readings table exampebe.dbf (read
// here with shapelib), with their values.
TEST_F(VivededeExample, TheMarkersOfAWellAreItsReadingsAlone) {
    for (const auto& [position, well] : {std::pair{1, "GWM 1"}, std::pair{2, "GWM 2"}}) {
        SCOPED_TRACE(well);
        std::vector<double> x, h;
        readingsOf(well, x, h);
        ASSERT_GE(x.size(), 4u);
        size_t column = 0;
        {
            DBFHandle t = DBFOpen((project_ / "result" / "exammess.dbf").c_str(), "rb");
            ASSERT_NE(t, nullptr);
            const int name = DBFGetFieldIndex(t, "NAME_EXT"), hm = DBFGetFieldIndex(t, "HM");
            for (int r = 0; r < DBFGetRecordCount(t); ++r)
                if (FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, name)) == well && !DBFIsAttributeNULL(t, r, hm))
                    ++column;
            DBFClose(t);
        }
        ASSERT_GE(column, 1u) << "the column holds the readings";
        ASSERT_LE(column, x.size()) << "the column holds no value where there is no reading";
        const fs::path saved = project_ / "result" / "gangline" / (std::string("markers") + well[4] + ".lin");
        fs::create_directories(saved.parent_path());
        timegraphs::answers() = {saved.string(), ""};
        cancel();         // no head offset
        select(1082, 3);  // the densities in mg/l, the current choice
        select(1082, 1);  // the heads, the current choice
        select(1169, position);
        ok();
        cancel();  // no further objects: the end of the tool
        int32_t status = 0;
        HYDROGRAPH::VIVEDEDE("", status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        ASSERT_TRUE(fs::exists(saved));
        const LineFile f = readLineFile(saved.string());
        const LineElement* markers = nullptr;
        const LineElement* dashed = nullptr;
        for (const auto& e : f.elements) {
            const bool entry = !FIXEDTEXT::isBlank(e.text) && e.np == 2;
            if (e.kind == 2 && e.style == 15 && !entry) markers = &e;
            if (e.kind == 0 && e.style == 2 && !entry) dashed = &e;
        }
        ASSERT_NE(dashed, nullptr);
        EXPECT_EQ(static_cast<size_t>(dashed->np), column);
        ASSERT_NE(markers, nullptr);
        ASSERT_EQ(markers->x.size(), x.size());
        for (size_t k = 0; k < x.size(); ++k) {
            EXPECT_NEAR(markers->x[k], x[k], 43200.0) << k;
            EXPECT_NEAR(markers->y[k], h[k], 0.0051) << k;
        }
    }
}

// The two-run hydrograph menu on the example's run (current) and the same
// run without pumping (comparison), both made by the engine; the menu's
// test driver loads the current run as Dedadur does and calls it.
class TwoRunsExample : public DedadurExample {
  protected:
    void SetUp() override {
        DedadurExample::SetUp();
        std::string error;
        idle_ = EXAMPLERUN::idleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(idle_.empty()) << error;
    }
    // The answers of the current run's load: no head offset, the run's
    // flow unit, the density unit and all dates as offered.
    void loadAnswers(const std::string& header) {
        cancel();
        select(1082, wordAt(header, 20));
        if (wordAt(header, 4) > 0) cancel();
        if (wordAt(header, 16) == 6) ok();  // Return: every date
    }
    // The current run loaded, then the menu as scripted.
    void runMenu(int32_t& status) {
        std::string path;
        ASSERT_TRUE(HYDROGRAPH::savedRunHeader(path, status));
        HYDROGRAPH::INPGANG(path, false, false, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        ASSERT_TRUE(HYDROGRAPH::GNG.loaded);
        ASSERT_TRUE(HYDROGRAPH::graphicBlock(status));
        const auto& h = HYDROGRAPH::GNG.ganghead;
        HYDROGRAPH::TLCGSHUP((idle_ / "save" / "gangline.inf").string(), "idle", h[GANGLINE::kTimeUnit],
                             h[GANGLINE::kFlowUnit], h[GANGLINE::kTimesWritten], h[GANGLINE::kComponents],
                             h[GANGLINE::kExtraValues], 0, "mg/l", status);
    }
    // Series s (1-based) of a run's hydrograph file of N series at its T
    // output times.
    static std::vector<float> seriesOf(const std::string& file, int32_t N, int32_t T, int32_t s) {
        std::vector<float> v;
        for (int32_t t = 1; t <= T; ++t) {
            float x = 0.0f;
            std::memcpy(&x, file.data() + 4 * (static_cast<size_t>(t - 1) * N + static_cast<size_t>(s - 1)), 4);
            v.push_back(x);
        }
        return v;
    }
    fs::path idle_;
};

// The curves of a saved graph by colour and line type, pieces of one curve
// joined (the save breaks a curve where it touches its range), and the
// texts of its legend entries by colour and line type.
struct GraphCurves {
    std::map<std::pair<int32_t, int32_t>, LineElement> curves;
    std::map<std::pair<int32_t, int32_t>, std::string> legends;
};
// (width: the curves' line width alone, 0 any)
GraphCurves curvesOf(const fs::path& saved, int32_t width = 0) {
    GraphCurves g;
    for (const auto& e : readLineFile(saved.string()).elements) {
        if (e.kind != 0 || e.np < 2) continue;
        if (!FIXEDTEXT::isBlank(e.text)) {
            g.legends[{e.colour, e.style}] = FIXEDTEXT::trimRight(e.text);
            continue;
        }
        if (width != 0 && e.pen != width) continue;
        LineElement& c = g.curves[{e.colour, e.style}];
        const size_t skip = !c.x.empty() && c.x.back() == e.x.front() ? 1 : 0;
        c.x.insert(c.x.end(), e.x.begin() + static_cast<std::ptrdiff_t>(skip), e.x.end());
        c.y.insert(c.y.end(), e.y.begin() + static_cast<std::ptrdiff_t>(skip), e.y.end());
    }
    return g;
}

// The solid curve of pen and the dashed one against the current run's and
// the comparison run's series at their common output times, and their
// gap against the files' drawdown (tolerances of the saved single-precision
// points); the deepest drawdown drawn.
double expectBothRuns(const GraphCurves& g, int32_t pen, const std::vector<float>& current,
                      const std::vector<float>& other) {
    const size_t T = current.size();
    if (g.curves.count({pen, 1}) != 1 || g.curves.count({pen, 2}) != 1) {
        ADD_FAILURE() << "no solid and dashed curve of pen " << pen;
        return 0.0;
    }
    const LineElement& a = g.curves.at({pen, 1});
    const LineElement& b = g.curves.at({pen, 2});
    EXPECT_EQ(a.y.size(), T);
    EXPECT_EQ(b.y.size(), T);
    double deepest = 0.0;
    for (size_t k = 0; k < std::min({T, a.y.size(), b.y.size()}); ++k) {
        EXPECT_NEAR(a.y[k], current[k], 1e-4) << k;
        EXPECT_NEAR(b.y[k], other[k], 1e-4) << k;
        EXPECT_NEAR(a.x[k], b.x[k], 1e-6 * std::max(1.0, std::fabs(a.x[k]))) << k;
        EXPECT_NEAR(b.y[k] - a.y[k], static_cast<double>(other[k]) - current[k], 2e-4) << k;
        deepest = std::max(deepest, b.y[k] - a.y[k]);
    }
    return deepest;
}

// The heads of the boundary condition next to the well field ("spl") and
// of the first two pumped wells: the solid curves are the current run's
// series of gangline.hra, the dashed one the run without pumping's, both
// read here byte by byte, and the gap between them at every output time is
// the drawdown of the two runs' files (the pumped run's heads lie below the
// idle run's). The run without pumping keeps no heads of its idle wells:
// their graph has the current run's curves and the comparison run's legend
// entries only.
TEST_F(TwoRunsExample, HeadsBesideTheRunWithoutPumping) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t N = wordAt(header, 0), T = wordAt(header, 12);
    ASSERT_EQ(wholerun::readFile(idle_ / "save" / "gangline.inf"), header);
    const std::string names = wholerun::readFile(project_ / "save" / "gangline.nam");
    std::vector<int32_t> wells;  // the series of the wells "brn..."
    int32_t seep = 0;             // the series of "spl..."
    for (int32_t i = 1; i <= N; ++i) {
        std::string name = names.substr(12 * static_cast<size_t>(i - 1), 4);
        std::reverse(name.begin(), name.end());
        if (name.substr(0, 3) == "brn" && wells.size() < 2) wells.push_back(i);
        if (name.substr(0, 3) == "spl" && seep == 0) seep = i;
    }
    ASSERT_EQ(wells.size(), 2u);
    ASSERT_GT(seep, 0);
    const Kinds kinds = kindsOfRun(header);
    const fs::path folder = project_ / "result" / "gangline";
    fs::create_directories(folder);
    const fs::path boundary = folder / "two_runs_spl.lin", pumped = folder / "two_runs_wells.lin";
    timegraphs::answers() = {boundary.string(), "", pumped.string(), ""};
    loadAnswers(header);
    CHOOSE(1082, kinds.boundary);
    CHOOSE(1082, 1);  // heads
    type(1168, "spl*");
    select(1169, 1);
    ok();
    cancel();  // no further boundary conditions
    CHOOSE(1082, kinds.filterWells);
    CHOOSE(1082, 1);  // heads
    type(1168, "brn*");
    select(1169, 1);
    select(1169, 1);
    ok();
    cancel();  // no further wells
    cancel();  // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(timegraphs::shown(), 2);
    const std::string hra = wholerun::readFile(project_ / "save" / "gangline.hra");
    const std::string idle = wholerun::readFile(idle_ / "save" / "gangline.hra");

    ASSERT_TRUE(fs::exists(boundary));
    {
        const GraphCurves g = curvesOf(boundary);
        EXPECT_GT(expectBothRuns(g, 1, seriesOf(hra, N, T, seep), seriesOf(idle, N, T, seep)), 0.01)
            << "pumping draws the heads down";
        EXPECT_EQ(g.legends.at({1, 2}), "idle");
    }

    ASSERT_TRUE(fs::exists(pumped));
    {
        const GraphCurves g = curvesOf(pumped);
        for (size_t u = 0; u < 2; ++u) {
            SCOPED_TRACE(u);
            const int32_t pen = static_cast<int32_t>(u) + 1;
            const std::vector<float> current = seriesOf(hra, N, T, wells[u]), other = seriesOf(idle, N, T, wells[u]);
            for (const float h : other) EXPECT_LT(h, -5.0e37f);  // no heads of an idle well
            ASSERT_EQ(g.curves.count({pen, 1}), 1u);
            const LineElement& a = g.curves.at({pen, 1});
            ASSERT_EQ(a.y.size(), static_cast<size_t>(T));
            for (int32_t t = 0; t < T; ++t)
                EXPECT_NEAR(a.y[static_cast<size_t>(t)], current[static_cast<size_t>(t)],
                            1e-5 * std::max(1.0, std::fabs(static_cast<double>(current[static_cast<size_t>(t)]))));
            EXPECT_EQ(g.curves.count({pen, 2}), 0u);
            ASSERT_EQ(g.legends.count({pen, 2}), 1u);
            EXPECT_EQ(g.legends.at({pen, 2}), "idle");
        }
    }
}

// The partial density of the tracer at the boundary condition "spl" in
// both runs, in mg/l: the solid and the dashed curve are the two runs'
// series of gangline.eig (component 1, kg/m3) times 1000.
TEST_F(TwoRunsExample, ThePartialDensityOfBothRuns) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t N = wordAt(header, 0), T = wordAt(header, 12);
    ASSERT_EQ(wordAt(header, 4), 1);  // one component
    const std::string names = wholerun::readFile(project_ / "save" / "gangline.nam");
    int32_t seep = 0;
    for (int32_t i = 1; i <= N && seep == 0; ++i) {
        std::string name = names.substr(12 * static_cast<size_t>(i - 1), 4);
        std::reverse(name.begin(), name.end());
        if (name.substr(0, 3) == "spl") seep = i;
    }
    ASSERT_GT(seep, 0);
    const fs::path saved = project_ / "result" / "ganglinr" / "two_runs_spl_rho.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    loadAnswers(header);
    CHOOSE(1082, kindsOfRun(header).boundary);
    CHOOSE(1082, 3);  // partial density
    type(1168, "spl*");
    select(1169, 1);
    ok();
    cancel();  // no further boundary conditions
    cancel();  // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(fs::exists(saved));
    auto mgPerLitre = [&](const fs::path& run) {
        std::vector<float> v = seriesOf(wholerun::readFile(run / "save" / "gangline.eig"), N, T, seep);
        for (float& x : v) x *= 1000.0f;
        return v;
    };
    const GraphCurves g = curvesOf(saved);
    const std::vector<float> current = mgPerLitre(project_), other = mgPerLitre(idle_);
    ASSERT_GT(current.front(), 0.0f);
    expectBothRuns(g, 1, current, other);
    EXPECT_EQ(g.legends.at({1, 2}), "idle");
}

// The balance over all of both runs: the volume graph holds |V| / 10^6 of
// each run's gangline.bil (8-byte balances, the whole model the last
// area), read here byte by byte, the current run solid and the run without
// pumping dashed; in the flow graph the filter wells' term is drawn for the
// current run (its wells pump) and not for the idle run, whose term is 0
// throughout; the recharge is the same in both runs.
TEST_F(TwoRunsExample, TheBalanceOverAllOfBothRuns) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t areas = wordAt(header, 24), T = wordAt(header, 12);
    ASSERT_EQ(wordAt(header, 64) & 1, 1);  // 8-byte balances
    const fs::path folder = project_ / "result" / "ganglinb";
    fs::create_directories(folder);
    const fs::path volume = folder / "v_two.lin", flows = folder / "q_two.lin";
    timegraphs::answers() = {volume.string(), "", flows.string(), ""};
    loadAnswers(header);
    CHOOSE(1082, kindsOfRun(header).balances);
    select(1165, areas);  // over all
    ok();
    cancel();  // no further balances
    cancel();  // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(timegraphs::shown(), 2);
    // Term k (0 the volume) of the whole model at output time t of a run.
    auto term = [&](const std::string& bil, int32_t t, int32_t k) {
        double v = 0.0;
        std::memcpy(&v, bil.data() + 8 * (6 * (static_cast<size_t>(t) * areas + static_cast<size_t>(areas - 1)) +
                                          static_cast<size_t>(k)),
                    8);
        return v;
    };
    const std::string current = wholerun::readFile(project_ / "save" / "gangline.bil");
    const std::string idle = wholerun::readFile(idle_ / "save" / "gangline.bil");
    ASSERT_EQ(current.size(), 8 * 6 * static_cast<size_t>(areas) * static_cast<size_t>(T));
    ASSERT_EQ(idle.size(), current.size());
    ASSERT_TRUE(fs::exists(volume));
    {
        const GraphCurves g = curvesOf(volume);
        for (const auto& [style, bil] : {std::pair{1, &current}, std::pair{2, &idle}}) {
            SCOPED_TRACE(style);
            ASSERT_EQ(g.curves.count({4, style}), 1u);
            const LineElement& c = g.curves.at({4, style});
            ASSERT_EQ(c.y.size(), static_cast<size_t>(T));
            for (int32_t t = 1; t < T; ++t) {
                const double v = std::fabs(term(*bil, t, 0)) / 1.0e6;
                EXPECT_NEAR(c.y[static_cast<size_t>(t)], v, 1e-6 * std::max(1.0, v)) << t;
            }
        }
        EXPECT_EQ(g.legends.at({4, 2}), "idle");
    }
    ASSERT_TRUE(fs::exists(flows));
    {
        const GraphCurves g = curvesOf(flows);
        for (int32_t t = 0; t < T; ++t) EXPECT_EQ(term(idle, t, 4), 0.0) << t;
        EXPECT_EQ(g.curves.count({7, 1}), 1u) << "the pumping wells' term";
        EXPECT_EQ(g.curves.count({7, 2}), 0u) << "no pumping, no curve";
        EXPECT_EQ(g.legends.count({7, 2}), 1u);
        ASSERT_EQ(g.curves.count({3, 1}), 1u);
        ASSERT_EQ(g.curves.count({3, 2}), 1u);
    }
}

// The heads of the observation well "GWM 1" in both runs with its
// readings: the solid curve is the current run's series of gangline.peg
// (value 1 of the well), the dashed one the run without pumping's, both
// read here byte by byte, the gap between them the drawdown the pumping
// causes at the well, and the readings of exampebe.dbf (read with
// shapelib) its markers.
TEST_F(TwoRunsExample, AnObservationWellInBothRunsWithItsReadings) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t T = wordAt(header, 12), M = wordAt(header, 40);
    ASSERT_GE(M, 1);
    const fs::path saved = project_ / "result" / "gangline" / "gwm1_two_runs.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    loadAnswers(header);
    CHOOSE(1082, kindsOfRun(header).measured);
    select(1082, 1);  // the heads
    select(1169, 1);  // GWM 1
    ok();
    ok();      // measured values shown
    cancel();  // no further wells
    cancel();  // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(fs::exists(saved));
    auto well = [&](const fs::path& run) {
        const std::string peg = wholerun::readFile(run / "save" / "gangline.peg");
        std::vector<float> v;
        for (int32_t t = 0; t < T; ++t) {
            float x = 0.0f;
            std::memcpy(&x, peg.data() + 4 * (2 * static_cast<size_t>(M) * static_cast<size_t>(t)), 4);
            v.push_back(x);
        }
        return v;
    };
    const std::vector<float> current = well(project_), quiet = well(idle_);
    const GraphCurves g = curvesOf(saved, 3);  // the computed curves, not the readings' line
    EXPECT_GT(expectBothRuns(g, 1, current, quiet), 0.01) << "the pumping draws the observation well down";
    EXPECT_EQ(g.legends.at({1, 2}), "idle");
    std::vector<double> x, h;
    readingsOf("GWM 1", x, h);
    ASSERT_GE(x.size(), 2u);
    // Every reading is a marker point (the save may cut the markers into
    // pieces where they touch the range).
    std::vector<std::pair<double, double>> markers;
    for (const auto& e : readLineFile(saved.string()).elements)
        if (e.kind == 2 && e.style == 15 && e.np >= 2)
            for (size_t k = 0; k < e.x.size(); ++k) markers.emplace_back(e.x[k], e.y[k]);
    for (size_t k = 0; k < h.size(); ++k) {
        bool found = false;
        for (const auto& [mx, my] : markers) found = found || (std::fabs(mx - x[k]) < 43200.0 && std::fabs(my - h[k]) < 1e-5);
        EXPECT_TRUE(found) << k;
    }
}

// The partial densities of the observation wells in the two-run menu, on
// the example's run with measured densities laid into its gangline.pem
// (the example holds none): GWM 1 value 2 = 1.1 x value 1 at every third
// output time, GWM 2 a value 2 where its value 1 is 0. "Partialdensity"
// draws the current run's value 1 as the curves (mg/l) and, after yes to
// the builder's own question, value 2 as the markers of GWM 1 with its
// "measured" entry; GWM 2, whose value 1 is 0 there, gets no marker and no
// entry; no readings table is read.
TEST_F(TwoRunsExample, TheDensitiesOfTheObservationWellsWithTheirSecondValues) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t T = wordAt(header, 12), M = wordAt(header, 40), C = wordAt(header, 4) + wordAt(header, 8);
    ASSERT_EQ(M, 2);
    ASSERT_EQ(C, 1);
    std::string pem = wholerun::readFile(project_ / "save" / "gangline.pem");
    ASSERT_EQ(pem.size(), 4 * 2 * static_cast<size_t>(M) * static_cast<size_t>(T));
    auto at = [&](int32_t w, int32_t s, int32_t t) {  // (well, value, time), 1-based
        return 4 * (static_cast<size_t>(w - 1) + static_cast<size_t>(M) * (static_cast<size_t>(s - 1) +
                                                                           2 * static_cast<size_t>(t - 1)));
    };
    auto get = [&](int32_t w, int32_t s, int32_t t) {
        float v = 0.0f;
        std::memcpy(&v, pem.data() + at(w, s, t), 4);
        return v;
    };
    auto set = [&](int32_t w, int32_t s, int32_t t, float v) { std::memcpy(pem.data() + at(w, s, t), &v, 4); };
    std::map<int32_t, float> measured;  // GWM 1's value 2 by output time
    for (int32_t t = 3; t <= T; t += 3) {
        ASSERT_NE(get(1, 1, t), 0.0f);
        set(1, 2, t, 1.1f * get(1, 1, t));
        measured[t] = get(1, 2, t);
    }
    ASSERT_EQ(get(2, 1, 5), 0.0f);
    set(2, 2, 5, 0.001f);
    {
        std::ofstream out(project_ / "save" / "gangline.pem", std::ios::binary | std::ios::trunc);
        out.write(pem.data(), static_cast<std::streamsize>(pem.size()));
    }
    const fs::path saved = project_ / "result" / "ganglinr" / "gwm_densities.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    loadAnswers(header);
    CHOOSE(1082, kindsOfRun(header).measured);
    std::vector<std::string> outputs;
    look([&] { outputs = window().openNow->items(1082); });
    type(1081, "Partialdensity");
    ok();
    select(1169, 1);  // GWM 1
    select(1169, 2);  // GWM 2
    ok();
    ok();      // the builder's question: measurements shown
    cancel();  // no further wells: the kinds
    cancel();  // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << testing::PrintToString(window().dialogsShown);
    // The example's wells have heads and no discharges.
    std::vector<std::string> shown;
    for (const auto& o : outputs) shown.push_back(FIXEDTEXT::trimRight(o));
    EXPECT_EQ(shown, (std::vector<std::string>{"Piezometric head", "Partialdensity"}));
    ASSERT_TRUE(fs::exists(saved));
    const LineFile f = readLineFile(saved.string());
    const LineElement* curve = nullptr;
    std::vector<const LineElement*> markers;
    std::vector<std::string> legends;
    for (const auto& e : f.elements) {
        if (e.kind == 0 && e.pen == 3 && e.colour == 1 && e.np == T && FIXEDTEXT::isBlank(e.text)) curve = &e;
        if (e.kind == 2 && e.style == 25 && FIXEDTEXT::isBlank(e.text)) markers.push_back(&e);
        if (e.np == 2 && !FIXEDTEXT::isBlank(e.text)) legends.push_back(FIXEDTEXT::trimRight(e.text));
    }
    ASSERT_NE(curve, nullptr);
    for (int32_t t = 1; t <= T; ++t)
        EXPECT_NEAR(curve->y[static_cast<size_t>(t - 1)], 1000.0 * get(1, 1, t), 1e-4 * std::max(1.0, 1000.0 * get(1, 1, t)))
            << t;
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->colour, 1);
    ASSERT_EQ(markers[0]->x.size(), measured.size());
    size_t k = 0;
    for (const auto& [t, v] : measured) {
        EXPECT_NEAR(markers[0]->x[k], curve->x[static_cast<size_t>(t - 1)], 43200.0) << t;
        EXPECT_NEAR(markers[0]->y[k], 1000.0 * v, 1e-4 * std::max(1.0, 1000.0 * v)) << t;
        ++k;
    }
    EXPECT_EQ(std::count(legends.begin(), legends.end(), "measured"), 1) << testing::PrintToString(legends);
}

// The heads of both observation wells (GWM 2 amid the well field) in both
// runs in the time-graph display itself (the headless window): its
// picture, kept for a person to look at, holds the drawn curves.
TEST_F(TwoRunsExample, AnObservationWellOfBothRunsInTheDisplay) {
    DISPLAY::install();
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    loadAnswers(header);
    CHOOSE(1082, kindsOfRun(header).measured);
    select(1082, 1);  // the heads
    select(1169, 1);  // GWM 1
    select(1169, 1);  // GWM 2
    ok();
    ok();  // measured values shown
    PLATFORM::Raster shown;
    window().action([&] { shown = PLATFORM::snapshot(); });
    window().menu(TLV::kMenuFile, 4);  // Exit: the graph
    cancel();                          // no further wells
    cancel();                          // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_GT(shown.width(), 0);
    // The graph of the two runs: grey axes' lines, the curves in red.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({10, 8, 1015, 705}, 8000)
                                               .colourIn(xtest::kGridGrey, {90, 15, 1000, 675}, 3000)
                                               .colourIn(xtest::kMarkRed, {90, 35, 1000, 665}, 2000)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
    fs::create_directories(out);
    // Kept for a person to look at; the page's picture comes from the
    // program's session through Tlcompar (dedadur_real_window_test).
    ASSERT_TRUE(shown.writePng((out / "two_runs_observation_wells.png").string()));
}

// The balance over all in the time-graph display itself (the headless
// window): its picture, kept for a person to look at, holds the drawn
// curves; File, Exit leaves the graph.
TEST_F(DedadurExample, TheBalanceOverAllInTheDisplay) {
    DISPLAY::install();  // the display's own time-graph viewer
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t areas = wordAt(header, 24);
    results(header);
    CHOOSE(1082, kindsOfRun(header).balances);
    select(1165, areas);
    ok();
    keepTheGraph("balance_over_all.png");
}

}  // namespace
