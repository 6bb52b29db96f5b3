// The head-and-flow graph of a boundary condition: its runs over missing
// values, the flows' steps, the head range of a narrow series, the head
// offset taken off a copy, and the graph shown and saved, read back by the
// independent line file reader.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isograph.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "tests/support/hydrograph_graph_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr float kMissing = -1.0e38f;

float flagged(float value) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(value) | 1u);
}
// The value without the step flag (a real's lowest bit is set by chance in
// every other value).
float plain(float value) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(value) & ~1u);
}

class BoundaryGraph : public HydrographGraphFixture {
  protected:
    static std::vector<float> days(int32_t n) {
        std::vector<float> t;
        for (int32_t i = 1; i <= n; ++i) t.push_back(86400.0f * static_cast<float>(i));
        return t;
    }
};

// Valid, missing, valid, valid, missing, valid: one curve of three points
// (the first joined across the gap), the last point alone not drawn; a
// flagged flow holds over the interval that ends at its time, except at the
// start of a run.
TEST_F(BoundaryGraph, RunsOverGapsAndTheFlowsSteps) {
    const std::vector<float> t = days(6);
    const HYDROGRAPH::TimeAxis axis = HYDROGRAPH::timeAxis(t.front(), t.back(), 4);
    int32_t status = 0;
    const std::vector<float> heads = {1, kMissing, 3, 4, kMissing, 6};  // no steps: the flags are not read
    const auto runs = HYDROGRAPH::seriesRuns(axis, t, heads, 6, 1.0, false, status);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].x, (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(runs[0].y, (std::vector<double>{1, 3, 4}));
    const std::vector<float> flows = {flagged(2), flagged(5), plain(5), kMissing, plain(7), flagged(9)};
    const auto q = HYDROGRAPH::seriesRuns(axis, t, flows, 6, 1.0, true, status);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].x, (std::vector<double>{1, 1, 2, 3}));
    ASSERT_EQ(q[0].y.size(), 4u);
    EXPECT_NEAR(q[0].y[1], 5.0, 1e-5);
    EXPECT_NEAR(q[0].y[2], 5.0, 1e-5);
    EXPECT_EQ(q[1].x, (std::vector<double>{5, 5, 6}));
}

// The graph of heads between 10.2 and 10.6 with a head offset of 0.2: the
// heads are drawn 0.2 lower from a copy, the axis says "m HN", the flows go
// to the second axis in m3/d.
TEST_F(BoundaryGraph, ShownAndSavedTheGraphReadsBack) {
    const std::vector<float> t = days(4);
    const std::vector<float> heads = {10.2f, 10.4f, 10.6f, 10.5f};
    const std::vector<float> flows = {plain(0.001f), plain(0.002f), kMissing, plain(0.002f)};
    const std::vector<float> kept = heads;
    const std::string file = (folder_ / "result" / "gangline" / "rnd_1.lin").string();
    timegraphs::answers() = {file};
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFR("rnd 1        ", t, heads, flows, 4, 4, 4, 0.2f, false, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(heads, kept);
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_TRUE(fs::exists(file));
    const LineFile lf = readLineFile(file);
    bool ydim = false, zdim = false;
    for (const auto& c : lf.comments) {
        ydim = ydim || c.find("*ydim: h in m HN") != std::string::npos;
        zdim = zdim || c.find("*zdim: Q in m{3}/d") != std::string::npos;
    }
    EXPECT_TRUE(ydim && zdim) << testing::PrintToString(lf.comments);
    std::vector<LineElement> curves;
    for (const auto& e : lf.elements)
        if (e.kind == 0 && e.pen == 4) curves.push_back(e);
    ASSERT_EQ(curves.size(), 2u);  // the heads; the flows' first run (the lone last point is not drawn)
    EXPECT_EQ(curves[0].colour, 4);
    ASSERT_EQ(curves[0].y.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(curves[0].y[k], heads[k] - 0.2, 1e-5) << k;
    EXPECT_EQ(curves[1].colour, 2);
    ASSERT_EQ(curves[1].y.size(), 2u);
    EXPECT_NEAR(curves[1].y[0], 86.4, 1e-3);  // 0.001 m3/s in m3/d
    EXPECT_NEAR(curves[1].y[1], 172.8, 1e-3);
}

// No head and no flow: the message box, nothing shown.
TEST_F(BoundaryGraph, NoValuesShowNothing) {
    const std::vector<float> t = days(2), none = {kMissing, kMissing};
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFR("leer", t, none, none, 2, 4, 1, 0.0f, false, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No values found"));
    EXPECT_EQ(timegraphs::shown(), 0);
}

// The partial-density graph of an entry of three species and one further
// value per time (component fastest). Species 2 and 3 chosen in mg/l: one
// curve each in the colours of positions 1 and 2, the gap of species 2 (a
// value of 0) joined across, two legend lines; the further value is never
// drawn. The dialog is then cancelled.
constexpr int32_t kSpeciesList = 1106;

std::vector<float> speciesTable() {
    // Per time: rh1, rh2, rh3, further value.
    return {0.001f, 0.0025f, 1e-7f, 99.0f,  //
            0.002f, 0.0f,    1e-6f, 99.0f,  //
            0.003f, 0.0030f, 1e-5f, 99.0f,  //
            0.004f, 0.0035f, 1e-4f, 99.0f};
}

std::vector<LineElement> elementsOf(const std::string& file, int32_t pen) {
    std::vector<LineElement> out;
    for (const auto& e : readLineFile(file).elements)
        if (e.kind == 0 && e.pen == pen && e.np >= 2) out.push_back(e);
    return out;
}

bool hasComment(const std::string& file, const std::string& text) {
    for (const auto& c : readLineFile(file).comments)
        if (c.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(BoundaryGraph, PartialDensitiesOfTheChosenSpecies) {
    const std::vector<float> t = days(4), table = speciesTable(), kept = table;
    const std::string file = (folder_ / "result" / "ganglinr" / "rnd_1.lin").string();
    timegraphs::answers() = {file};
    select(kSpeciesList, 2);
    select(kSpeciesList, 3);
    ok();
    cancel();
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFR("rnd 1        ", t, table, 4, 4, 3, 1, 3, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(table, kept);
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(hasComment(file, "*ydim: Partial densities in mg/l")) << testing::PrintToString(readLineFile(file).comments);
    const auto curves = elementsOf(file, 4);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].colour, 2);
    EXPECT_EQ(curves[1].colour, 4);
    EXPECT_EQ(curves[0].style, 1);
    EXPECT_EQ(curves[1].style, 1);
    // rh2 in mg/l: 2.5, (gap), 3.0, 3.5 at days 1, 3, 4.
    EXPECT_EQ(curves[0].x, (std::vector<double>{1, 3, 4}));
    ASSERT_EQ(curves[0].y.size(), 3u);
    const std::array<double, 3> rh2 = {2.5, 3.0, 3.5};
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(curves[0].y[k], rh2[k], 1e-4) << k;
    // rh3 in mg/l: 1e-4, 1e-3, 1e-2, 1e-1.
    ASSERT_EQ(curves[1].y.size(), 4u);
    const std::array<double, 4> rh3 = {1e-4, 1e-3, 1e-2, 1e-1};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(curves[1].y[k], rh3[k], 1e-7) << k;
    for (const auto& c : curves)
        for (const double y : c.y) EXPECT_LT(y, 50.0);  // the further value (99) is no species
    const auto legends = elementsOf(file, 3);
    ASSERT_EQ(legends.size(), 2u);
    EXPECT_EQ(legends[0].colour, 2);
    EXPECT_EQ(legends[1].colour, 4);
}

// A run coupled with the geochemistry program: the last species alone is
// drawn as pH (1e-7 at 7) on the axis "pH-value"; one species alone names
// the axis by its legend in the unit; values all 0 give the zero message
// and the dialog again.
TEST_F(BoundaryGraph, TheLastSpeciesOfACoupledRunIsPh) {
    const std::vector<float> t = days(4), table = speciesTable();
    // The marker file of a coupled run: "input/" of the output folder, the
    // project code's first four characters ("proj1": "proj") before "phre.dat".
    const fs::path input = projectFolder("geoout") / "input";
    fs::create_directories(input);
    std::ofstream(input / "projphre.dat") << "\n";
    const std::string ph = (folder_ / "result" / "ganglinr" / "ph.lin").string();
    const std::string one = (folder_ / "result" / "ganglinr" / "one.lin").string();
    timegraphs::answers() = {ph, "", one, ""};
    select(kSpeciesList, 3);
    ok();
    select(kSpeciesList, 1);
    ok();
    cancel();
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFR("rnd 1        ", t, table, 4, 4, 3, 1, 2, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(timegraphs::shown(), 2);
    ASSERT_TRUE(fs::exists(ph));
    EXPECT_TRUE(hasComment(ph, "*ydim: pH-value"));
    const auto p = elementsOf(ph, 4);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].y.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(p[0].y[k], 7.0 - static_cast<double>(k), 1e-4) << k;
    EXPECT_TRUE(elementsOf(ph, 3).empty());  // one species: no legend line
    ASSERT_TRUE(fs::exists(one));
    EXPECT_TRUE(hasComment(one, " in g/l"));
    const auto o = elementsOf(one, 4);
    ASSERT_EQ(o.size(), 1u);
    ASSERT_EQ(o[0].y.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(o[0].y[k], 0.001 * static_cast<double>(k + 1), 1e-7) << k;

    const std::vector<float> zeros(16, 0.0f);
    select(kSpeciesList, 1);
    ok();
    cancel();
    timegraphs::shown() = 0;
    HYDROGRAPH::GEOGRAFR("rnd 1        ", t, zeros, 4, 4, 3, 1, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("The partial density is zero"));
    EXPECT_EQ(timegraphs::shown(), 0);
    EXPECT_TRUE(window().scriptDone());
}

// The partial-density graph of an entry lies in "ganglinr" and takes the
// label lines of the entry's head-and-flow graph in "gangline": a label
// file beside that graph switches the labels on (the title blank), one
// beside the density graph's own file does not.
TEST_F(BoundaryGraph, PartialDensitiesTakeTheLabelsOfTheHeadAndFlowGraph) {
    INSTALL.language = 1;
    std::vector<std::string> label(21, "n                                      |");
    for (const int32_t k : {1, 5, 14, 17, 19, 21}) label[static_cast<size_t>(k - 1)] = "+--------------------------------------+";
    struct Case {
        const char* labelFolder;
        bool titled;
    };
    for (const Case c : {Case{"ganglinr", true}, Case{"gangline", false}}) {
        SCOPED_TRACE(c.labelFolder);
        // The label files beside the graph files of the output folder.
        const fs::path out = projectFolder("geoout");
        for (const char* sub : {"gangline", "ganglinr"}) {
            fs::create_directories(out / sub);
            fs::remove(out / sub / "rnd_1.lab");
        }
        {
            std::ofstream lab(out / c.labelFolder / "rnd_1.lab");
            for (const auto& line : label) lab << line << "\r\n";
        }
        const std::vector<float> t = days(4), table = {0.001f, 0.002f, 0.003f, 0.004f};
        const std::string file = (folder_ / "result" / "ganglinr" / "rnd_1.lin").string();
        fs::remove(file);
        timegraphs::answers() = {file};
        int32_t status = 0;
        HYDROGRAPH::GEOGRAFR("rnd 1        ", t, table, 4, 4, 1, 0, 3, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(FIXEDTEXT::trimRight(TLV::BLOCK.title) == "Boundary condition rnd 1", c.titled) << TLV::BLOCK.title;
        ASSERT_EQ(elementsOf(file, 4).size(), 1u);
    }
}

}  // namespace
