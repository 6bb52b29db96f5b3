// Tlvpoint on the path lines of a whole engine run of the section of 105
// layers (tests/support/deep_section.h) whose layer 101 carries a
// magnifier 2 x 2 x 1 over columns 5 to 8 (x 40 m to 80 m): one particle
// from x = 25 m, y = 3 m, in the middle of layer 101 (z = 4.5 m) moves
// along x at v = q / ne = 2.160 m/d, into the magnifier after 6.94 days and
// out of it after 25.46 days. The engine codes each position by its own
// cell: -101 in layer 101 of the main grid, 101 in the magnifier, whose
// one layer of its own is the global layer 101. The built tool box, run
// from the command line in the project's folder, writes save/wascii.txt:
// every retained position's layer and magnifier are checked against the
// cell its x, y and z lie in, worked out by hand from the grid, and the
// points table save/wascii.dbf, read by shapelib, holds the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/run_program.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;

// A line of the text table: particle, date, x, y, path length, z, layer
// and the magnifier (empty for the main grid).
struct Position {
    int particle = 0;
    std::string date;
    double x = 0, y = 0, s = 0, z = 0;
    int layer = 0;
    std::string magnifier;
};

std::vector<Position> positions(const fs::path& file, std::string& header) {
    std::ifstream in(file);
    std::vector<Position> list;
    std::string line;
    std::getline(in, header);
    while (std::getline(in, line)) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        std::istringstream words(line);
        Position p;
        words >> p.particle >> p.date >> p.x >> p.y >> p.s >> p.z >> p.layer;
        if (!(words >> p.magnifier)) p.magnifier.clear();
        list.push_back(p);
    }
    return list;
}

// Days from 1 January 2020 of a date dd.mm.2020 of January or February.
double dayOf(const std::string& date) {
    const int day = std::stoi(date.substr(0, 2)), month = std::stoi(date.substr(3, 2));
    return (month == 2 ? 31 : 0) + day - 1;
}

TEST(TlvpointWholeRun, EachPositionOfAPathLineThroughAMagnifierInLayer101TakesItsOwnCell) {
    constexpr int kFirst = 5, kLast = 8, kLayer = 101;
    wholerun::Model m = deepsection::section(deepsection::magnifierRow(2, 2, 1, kFirst, kLast, 1, 1, kLayer, kLayer));
    const double x0 = 25.0, y0 = 3.0, z0 = 4.5;
    deepsection::pathLine(m, x0, y0, z0);
    const wholerun::ModelRun run = wholerun::runModel(m, "tlvpoint_layer_101");
    ASSERT_EQ(run.status, 0) << run.report();
    ASSERT_TRUE(fs::exists(run.folder / "save" / "wa202002.01")) << run.report();

    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvpoint", "save/wa202002.01"}, run.folder, output), 0) << output;
    EXPECT_NE(output.find("save/wascii.txt (and *.dbf) saved"), std::string::npos) << output;
    std::string header;
    const std::vector<Position> list = positions(run.folder / "save" / "wascii.txt", header);
    EXPECT_NE(header.find("z/mg or mg/magnif."), std::string::npos) << header;

    // v = K (dh / L) / ne = 1e-4 m/s x 10 m / 200 m / 0.2, in m/d.
    const double v = 1e-4 * 10.0 / 200.0 / 0.2 * 86400.0;
    ASSERT_NEAR(v, 2.160, 1e-12);
    ASSERT_FALSE(list.empty());
    // The particle's times from its own start, its first position.
    const double start = dayOf(list.front().date);
    int before = 0, inside = 0, after = 0;
    for (const Position& p : list) {
        SCOPED_TRACE(p.date + " x " + std::to_string(p.x));
        EXPECT_EQ(p.particle, 1);
        const double t = dayOf(p.date) - start;
        EXPECT_NEAR(p.x, x0 + v * t, 2e-4 * v * t + 0.01);
        EXPECT_NEAR(p.s, v * t, 2e-4 * v * t + 0.01);
        EXPECT_NEAR(p.y, y0, 0.01);
        EXPECT_NEAR(p.z, z0, 0.01);
        // The cell by hand: column is from x (10 m columns from x = 0),
        // the layer from z (layer mg from 105 - mg to 106 - mg).
        const int is = static_cast<int>(std::floor(p.x / deepsection::kWidth)) + 1;
        const int mg = deepsection::kLayers - static_cast<int>(std::floor(p.z));
        ASSERT_EQ(mg, kLayer);
        if (is >= kFirst && is <= kLast) {
            // The magnifier's one layer: layer 1 of magnifier 1.
            EXPECT_EQ(p.layer, 1);
            EXPECT_EQ(p.magnifier, "1");
            ++inside;
        } else {
            EXPECT_EQ(p.layer, kLayer);
            EXPECT_EQ(p.magnifier, "");
            ++(is < kFirst ? before : after);
        }
    }
    // Days 0 to 6 of the particle before x = 40 m, 7 to 25 in the
    // magnifier, 26 to 30 (the end of the run) after x = 80 m: the path
    // line crosses the magnifier and leaves it.
    EXPECT_EQ(before, 7);
    EXPECT_EQ(inside, 19);
    EXPECT_EQ(after, 5);

    // The points table beside it, read by shapelib: a record for each line
    // of the text table, with its x, y, z and layer (101 of the main grid,
    // 1 of the magnifier, its field widened for the three places).
    const std::vector<wholerun::Record> records = wholerun::readTable(run.folder / "save" / "wascii.dbf");
    ASSERT_EQ(records.size(), list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k + 1));
        EXPECT_EQ(wholerun::ModelRun::number(records[k], "PNUMBER"), 1.0);
        EXPECT_NEAR(wholerun::ModelRun::number(records[k], "X"), list[k].x, 5e-4);
        EXPECT_NEAR(wholerun::ModelRun::number(records[k], "Y"), list[k].y, 5e-4);
        EXPECT_NEAR(wholerun::ModelRun::number(records[k], "Z"), list[k].z, 5e-4);
        EXPECT_NEAR(wholerun::ModelRun::number(records[k], "S"), list[k].s, 5e-4);
        EXPECT_EQ(wholerun::ModelRun::number(records[k], "MG"), list[k].layer);
    }
}

// A steady run counted in days saves its path lines under the time label
// of its start, save/wa0 and save/wt0; a run in days saves wa0 to wa9 for
// its first days, wa77 or wa1234 later (a save mask of the start only). The strip of five cells of 100 m
// (kf 1e-4 m/s, ne 0.2) between heads of 100 m and 90 m on its outer faces
// moves a particle along x at v = 1e-4 x 10 / 500 / 0.2 m/s = 0.864 m/d.
// Tlvpoint reads the pair under each label width, 1, 2, 4 and 10
// characters, and its points table, read by shapelib, holds the positions
// of the isochrone times 10, 20 and 30 days at x0 + v t.
TEST(TlvpointWholeRun, ASteadyRunsPathLinesUnderTimeLabelsOfAnyWidth) {
    wholerun::Model m = wholerun::steadyStrip(5);
    // The steady run of the start alone: no end.
    m.control = wholerun::unitRun("day", 0.0, 30.0, 10.0);
    std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#end"; });
    for (const char* k : {"#smaske", "#rast-d", "#rabe-d", "#stroml", "#isochr"}) m.control.push_back({k, "r"});
    m.control.push_back({"#statio"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.tables.erase("rmas");
    m.tables["smas"] = {WHOLERUNFIELDS::saveMask(false), {{{"ZEIT", "0.00"}}}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (auto [name, is, h] : {std::tuple{"spl", 1, 100.0}, std::tuple{"spr", 5, 90.0}})
        wholerun::addBoundary(
            m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
            wholerun::fixed(h, 3), "0.00");
    // The origin at 0 m: the saved positions are single precision.
    m.x0 = m.y0 = 0.0;
    const double x0 = 150.0, y0 = 50.0;
    m.tables["stro"] = {{{"X", 'N', 14, 3}, {"Y", 'N', 14, 3}, {"MG", 'N', 3}, {"Z", 'N', 10, 3}, {"ZEIT", 'N', 12, 2}},
                        {{{"X", wholerun::fixed(x0, 3)},
                          {"Y", wholerun::fixed(y0, 3)},
                          {"MG", "1"},
                          {"ZEIT", "0.00"}}}};
    m.tables["isoc"] = {WHOLERUNFIELDS::valueList(),
                        {{{"REAL1", "10.0000"}, {"REAL2", "20.0000"}, {"REAL3", "30.0000"}}}};
    const wholerun::ModelRun run = wholerun::runModel(m, "tlvpoint_steady_labels");
    ASSERT_EQ(run.status, 0) << run.report();
    const fs::path save = run.folder / "save";
    ASSERT_TRUE(fs::exists(save / "wa0") && fs::exists(save / "wt0")) << run.report();

    const double v = 1e-4 * 10.0 / 500.0 / 0.2 * 86400.0;
    ASSERT_NEAR(v, 0.864, 1e-12);
    for (const std::string label : {"0", "7", "77", "1234", "2020010112"}) {
        SCOPED_TRACE("label " + label);
        if (label != "0") {
            fs::copy_file(save / "wa0", save / ("wa" + label), fs::copy_options::overwrite_existing);
            fs::copy_file(save / "wt0", save / ("wt" + label), fs::copy_options::overwrite_existing);
        }
        fs::remove(save / "wascii.txt");
        fs::remove(save / "wascii.dbf");
        std::string output;
        EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvpoint", "save/wa" + label}, run.folder, output), 0)
            << output;
        EXPECT_NE(output.find("save/wascii.txt (and *.dbf) saved"), std::string::npos) << output;
        ASSERT_TRUE(fs::exists(save / "wascii.dbf")) << output;
        const std::vector<wholerun::Record> records = wholerun::readTable(save / "wascii.dbf");
        ASSERT_FALSE(records.empty());
        std::vector<double> seen;
        for (const wholerun::Record& r : records) {
            const double t = wholerun::ModelRun::number(r, "ZEIT");
            SCOPED_TRACE("t " + std::to_string(t));
            EXPECT_EQ(wholerun::ModelRun::number(r, "PNUMBER"), 1.0);
            EXPECT_NEAR(wholerun::ModelRun::number(r, "X"), x0 + v * t, 2e-4 * v * t + 0.01);
            EXPECT_NEAR(wholerun::ModelRun::number(r, "S"), v * t, 2e-4 * v * t + 0.01);
            EXPECT_NEAR(wholerun::ModelRun::number(r, "Y"), y0, 0.01);
            seen.push_back(t);
        }
        for (const double t : {0.0, 10.0, 20.0, 30.0})
            EXPECT_NE(std::find_if(seen.begin(), seen.end(), [t](double s) { return std::abs(s - t) < 1e-3; }),
                      seen.end())
                << "no position at " << t << " days";
    }
}

}  // namespace
