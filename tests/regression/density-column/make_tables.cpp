// Writes the project of the whole-run case "density-column": a confined
// column of 40 cells of 5 m x 5 m (200 m) in one row and one layer, 10 m
// thick, kf 5e-4 m/s, porosities 0.2 and 0.05, fixed heads of 12 m and 10 m
// in the end cells, fresh recharge of 1e-8 m/s on every cell, and one
// dissolved component that the water of the western fixed head brings at
// 5 kg/m3 and that changes the density of the water (no "#tracer": 1000
// kg/m3 plus the concentration, which the flow of every interval takes);
// dispersivity 2 m, transient flow over 60 days in intervals of 5 days,
// result tables at 30 and 60 days.
//
//   make_density_column_tables <case folder>
//
// The tables are committed; run this after changing them here, then write
// the reference anew (tests/regression/update density-column).
#include <cstdio>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "tests/support/whole_run_project.h"

namespace {

using namespace EXAMPLEPROJECT;

constexpr int kCells = 40;
constexpr double kWidth = 5.0;
constexpr double kWestHead = 12.0, kEastHead = 10.0;

using wholerun::fixed;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_density_column_tables <case folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path data = root / "talveron" / "demo" / "data";
    bool ok = writeProjectFiles(root, "demo", 64);

    ok &= writeTable(data / "demo.dbf", controlFields(),
                     std::vector<Row>{{"#run", "", "", "", "", "", "", "answer every question"},
                                      {"#zeitei", "", "", "d", "", "", "", "times in days"},
                                      {"#ende", "", "", "", "", "60", "", "60 days"},
                                      {"#dtmax", "", "", "", "", "1", "", "flow steps of a day"},
                                      {"#iterat", "", "", "", "5000", "", "", "iteration limit"},
                                      {"#rho-mass", "", "", "kg/m3", "", "", "", "densities in kg/m3"},
                                      {"#migrat", "", "", "", "1", "", "", "one component, with density"},
                                      {"#disper", "", "", "", "", "2", "", "dispersivity 2 m"},
                                      {"#zeit", "r", "", "", "", "", "", "demozeit.dbf"},
                                      {"#rmaske", "r", "", "", "", "", "", "demormas.dbf"},
                                      {"#parame", "r", "", "", "", "", "", "demopar0.dbf"},
                                      {"#dimens", "", "", "", "", "", "", "from the parameters"},
                                      {"#rast-d", "r", "", "", "", "", "", "fixed heads"},
                                      {"#rabe-d", "r", "", "", "", "", "", "their values"}});

    // The column, the head falling linearly from west to east at the start;
    // recharge 10 x 1e-9 m/s.
    ok &= writeParameterTable(data / "demopar0.dbf", "0", kCells, 1, 1, 0.0, 0.0, kWidth, [](int is, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 10.0;
        c.kf = 5.0;
        c.kfExponent = -4;
        c.recharge = 10.0;
        c.head = kWestHead - (kWestHead - kEastHead) * (is - 1) / (kCells - 1);
        c.ne = 0.2;
        c.ns = 0.05;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        c.comment = "sand";
        return c;
    });

    auto node = [](const std::string& name, int is, const std::string& comment) {
        Row row = {name, "", std::to_string(is), "1", "1", "1", "h", "k"};
        row.resize(18);
        row.push_back(comment);
        return row;
    };
    ok &= writeTable(data / "demorast.dbf", boundaryNodeFields(),
                     std::vector<Row>{node("wst", 1, "inflow of 5 kg/m3"), node("ost", kCells, "outflow")});
    const std::vector<Field> values = {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},
                                       {"JZ", 'N', 4, 0},    {"MG", 'N', 3, 0},    {"ZEIT", 'N', 10, 2},
                                       {"NB", 'N', 3, 0},    {"HZ", 'C', 1, 0},    {"RANDWERT", 'N', 12, 4},
                                       {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4, 0}, {"COM", 'C', 20, 0}};
    ok &= writeTable(data / "demorabe.dbf", values,
                     std::vector<Row>{{"wst", "", "1", "1", "1", "0", "", "", fixed(kWestHead, 4), "5.0000", "0",
                                       "brine"},
                                      {"ost", "", std::to_string(kCells), "1", "1", "0", "", "", fixed(kEastHead, 4),
                                       "0.0000", "0", ""}});

    // Output times every five days (the last row's places beyond the end
    // repeat it); result tables at 30 and 60 days.
    std::vector<Row> times;
    for (int day = 5; day <= 60; day += 25) {
        Row row;
        for (int d = day; d < day + 25; d += 5) row.push_back(fixed(d <= 60 ? d : 60, 2));
        row.push_back(day == 5 ? "every five days" : "");
        times.push_back(row);
    }
    ok &= writeTable(data / "demozeit.dbf",
                     {{"REAL1", 'N', 10, 2}, {"REAL2", 'N', 10, 2}, {"REAL3", 'N', 10, 2}, {"REAL4", 'N', 10, 2},
                      {"REAL5", 'N', 10, 2}, {"COM", 'C', 20, 0}},
                     times);
    ok &= writeTable(data / "demormas.dbf",
                     {{"ZEIT", 'N', 10, 2}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     std::vector<Row>{{"30", "1", "1", "half way"}, {"60", "1", "1", "the end"}});
    return ok ? 0 : 1;
}
