// The concentrations the hydrographs of given heads carry in a tracer run,
// through whole runs of the built engine: the record of the start, which no
// transport step has computed, against the records after it.
//
// The model: a strip of 10 x 1 cells of 100 m, confined between 0 and 20 m,
// kf 1e-4 m/s, every head 100 m and every concentration 0.3 kg/m3 at the
// start ("#rh1"). Given heads in column 1 at 90 m with water of 1 kg/m3
// ("ghl") and in column 10 at 110 m with water of 2 kg/m3 ("ghr"). At the
// start each given head's flow is K b dy / (dx / 2) (hb - h0) = 1e-4 x 20 x
// 100 / 50 x (-/+10) m3/s = -/+3,456 m3/d: ghl takes the aquifer's water out,
// which carries the aquifer's 0.3 kg/m3 (-1,036.8 kg/d), ghr brings its own
// 2 kg/m3 in (6,912 kg/d).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;

Model tracerStrip() {
    Model m;
    m.name = "eigs";
    m.columns = 10;
    m.rows = 1;
    m.layers = 1;
    m.width = 100.0;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 100.0); };
    m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.control.push_back({"#retten", "", "", "", "", "2"});  // boundary.txt comes from the saved end
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "5.0"});
    m.control.push_back({"#rh1", "", "", "", "", "0.3"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false), {{"MIG1", 'N', 10, 4}}), {}};
    wholerun::addBoundary(m, {{"NAME", "ghl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "90.000", "0");
    wholerun::addBoundary(m, {{"NAME", "ghr"}, {"IS", "10"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "110.000",
                          "0");
    m.control.push_back({"#amaske", "r"});
    m.tables["amas"] = {WHOLERUNFIELDS::outputMask(),
                        {{{"NAME", "ghl"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}},
                         {{"NAME", "ghr"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}}}};
    m.tables["rabe"].rows[0]["MIG1"] = "1.0000";
    m.tables["rabe"].rows[1]["MIG1"] = "2.0000";
    return m;
}

std::vector<float> reals(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> values;
    float v = 0.0f;
    while (in.read(reinterpret_cast<char*>(&v), 4)) values.push_back(v);
    return values;
}

// A number of boundary.txt in its decimal-comma form.
double commaNumber(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return std::stod(text);
}

TEST(BoundaryConcentrations, TheStartOfAnOutflowingGivenHeadCarriesTheAquifersWater) {
    const ModelRun run = wholerun::runModel(tracerStrip(), "boundary_concentrations");
    ASSERT_EQ(run.status, 0) << run.report();
    // gangline.eig: per record the concentration of each series (ghl, ghr);
    // gangline.qra their flows (m3/s).
    const std::vector<float> eig = reals(run.folder / "save" / "gangline.eig");
    const std::vector<float> qra = reals(run.folder / "save" / "gangline.qra");
    ASSERT_GE(eig.size(), 6u) << "three records of two series " << run.report();
    ASSERT_GE(qra.size(), 6u) << run.report();
    constexpr double kStartFlow = 1e-4 * 20.0 * 100.0 / 50.0 * 10.0;  // m3/s
    EXPECT_NEAR(qra[0], -kStartFlow, 1e-6);
    EXPECT_NEAR(qra[1], kStartFlow, 1e-6);
    EXPECT_NEAR(eig[0], 0.3, 1e-6) << "the start of ghl: the aquifer's water leaves";
    EXPECT_NEAR(eig[1], 2.0, 1e-6) << "the start of ghr: its own water enters";
    for (size_t record = 1; record < eig.size() / 2; ++record) {
        SCOPED_TRACE("record " + std::to_string(record + 1));
        EXPECT_LT(qra[2 * record], 0.0f);
        EXPECT_GT(qra[2 * record + 1], 0.0f);
        EXPECT_NEAR(eig[2 * record + 1], 2.0, 1e-6);
        // The water of 2 kg/m3 moves 8.6 m a day (0.04 m3/s through 20 x 100
        // m2 at a porosity of 0.2): in two days it is far from column 1.
        EXPECT_NEAR(eig[2 * record], 0.3, 1e-3);
    }
    // The first line of each series in boundary.txt: q and m_1 = q x rho.
    std::ifstream table(run.folder / "gangline" / "boundary.txt");
    ASSERT_TRUE(table) << run.report();
    std::string line;
    std::getline(table, line);
    bool left = false, right = false;
    while (std::getline(table, line)) {
        std::istringstream fields(line.substr(16));
        std::string time, h, q, m, rho;
        fields >> time >> h >> q >> m >> rho;
        if (time != "0,000") continue;
        const bool isLeft = line.compare(0, 3, "ghl") == 0;
        SCOPED_TRACE(line);
        EXPECT_NEAR(commaNumber(q), isLeft ? -3456.0 : 3456.0, 1e-2);
        EXPECT_NEAR(commaNumber(m), isLeft ? -1036.8 : 6912.0, 1e-1);
        EXPECT_NEAR(commaNumber(rho), isLeft ? 0.3 : 2.0, 1e-5);
        (isLeft ? left : right) = true;
    }
    EXPECT_TRUE(left && right) << "the start lines of both given heads " << run.report();
}

}  // namespace
