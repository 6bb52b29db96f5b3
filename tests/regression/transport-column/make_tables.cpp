// Writes the project of the whole-run case "transport-column": a column of
// 480 cells of 0.25 m (120 m) in one row and one layer, 10 m thick, kf
// 1e-4 m/s, porosities 0.2 and 0.05, fixed heads at both ends that drive a
// pore velocity of 1 m/d, one dissolved component held at 1 kg/m3 in the
// first cell from the start (a migration boundary of water rate 0) and
// carried in by the inflowing water, dispersivity 1 m, linear sorption
// with a retardation of 2, times in days, the steady flow iterated first and
// then the transport over 40 days with result tables at 20 and 40 days.
//
//   make_transport_column_tables <case folder>
//
// The tables are committed; run this after changing them here, then write
// the reference anew (tests/regression/update transport-column).
#include <cstdio>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "tests/support/whole_run_project.h"

namespace {

using namespace EXAMPLEPROJECT;

constexpr int kCells = 480;
constexpr double kWidth = 0.25;
constexpr double kKf = 1e-4;
constexpr double kPorosity = 0.25;               // ne 0.2 + ns 0.05
constexpr double kVelocity = 1.0 / 86400.0;      // m/s
constexpr double kHead = 50.0;

using wholerun::fixed;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_transport_column_tables <case folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path data = root / "talveron" / "demo" / "data";
    bool ok = writeProjectFiles(root, "demo", 64);

    ok &= writeTable(data / "demo.dbf", controlFields(),
                     std::vector<Row>{{"#run", "", "", "", "", "", "", "answer every question"},
                                      {"#zeitei", "", "", "d", "", "", "", "times in days"},
                                      {"#statio", "", "", "", "", "", "", "steady flow"},
                                      {"#ende", "", "", "", "", "40", "", "40 days"},
                                      {"#epsst", "", "", "", "", "1", "-6", "balance error 1e-6"},
                                      {"#iterat", "", "", "", "5000", "", "", "iteration limit"},
                                      {"#migrat", "", "", "", "1", "", "", "one component"},
                                      {"#tracer", "", "", "", "", "", "", "no density"},
                                      {"#disper", "", "", "", "", "1", "", "dispersivity 1 m"},
                                      {"#retard", "", "", "", "", "2", "", "linear sorption"},
                                      {"#zeit", "r", "", "", "", "", "", "demozeit.dbf"},
                                      {"#rmaske", "r", "", "", "", "", "", "demormas.dbf"},
                                      {"#parame", "r", "", "", "", "", "", "demopar0.dbf"},
                                      {"#dimens", "", "", "", "", "", "", "from the parameters"},
                                      {"#rast-d", "r", "", "", "", "", "", "fixed heads, boundary"},
                                      {"#rabe-d", "r", "", "", "", "", "", "their values"}});

    // The parameter table: one row per grid node of the column, the closing
    // column and row with their coordinates only.
    const std::vector<Field> parameters = {{"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},      {"JZ", 'N', 4, 0},
                                           {"MG", 'N', 3, 0},    {"X", 'N', 12, 3},      {"Y", 'N', 12, 3},
                                           {"ZU", 'N', 8, 2},    {"M1", 'N', 8, 2},      {"KF1", 'N', 6, 2},
                                           {"KE1", 'N', 3, 0},   {"HAN", 'N', 8, 2},     {"NE", 'N', 5, 2},
                                           {"NS", 'N', 5, 2},    {"S0", 'N', 5, 1},      {"S0EXP", 'N', 3, 0},
                                           {"COM", 'C', 20, 0}};
    ok &= writeTable(data / "demopar0.dbf", parameters, static_cast<size_t>(2 * (kCells + 1)), [&](size_t r, Row& row) {
        const int is = static_cast<int>(r % (kCells + 1)) + 1;
        const int jz = static_cast<int>(r / (kCells + 1)) + 1;
        row = {"0", std::to_string(is), std::to_string(jz), "1", fixed(kWidth * (is - 1), 3), fixed(kWidth * (jz - 1), 3)};
        if (is > kCells || jz > 1) return;
        row.insert(row.end(), {"0.00", "10.00", "1.00", "-4", fixed(kHead, 2), "0.20", "0.05", "1.0", "-5", "sand"});
    });

    // Fixed heads at the outer faces of the end cells, kWidth * kCells apart,
    // for the pore velocity; the migration boundary in the first cell.
    const double drop = kVelocity * kPorosity * kCells * kWidth / kKf;
    auto node = [](const std::string& name, int is, const std::string& kind, const std::string& comment) {
        Row row = {name, "", std::to_string(is), "1", "1", kind, "h", "k"};
        row.resize(18);
        row.push_back(comment);
        return row;
    };
    ok &= writeTable(data / "demorast.dbf", boundaryNodeFields(),
                     std::vector<Row>{node("inf", 1, "1", "inflow, 1 kg/m3"), node("out", kCells, "1", "outflow"),
                                      node("con", 1, "m", "held at 1 kg/m3")});
    const std::vector<Field> values = {{"NAME", 'C', 12, 0},     {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},
                                       {"JZ", 'N', 4, 0},        {"MG", 'N', 3, 0},   {"ZEIT", 'N', 10, 2},
                                       {"NB", 'N', 3, 0},        {"HZ", 'C', 1, 0},   {"RANDWERT", 'N', 12, 4},
                                       {"MIG1", 'N', 10, 4},     {"MIG1E", 'N', 4, 0}, {"COM", 'C', 20, 0}};
    ok &= writeTable(data / "demorabe.dbf", values,
                     std::vector<Row>{{"inf", "", "1", "1", "1", "0", "", "", fixed(kHead, 4), "1.0000", "0", ""},
                                      {"out", "", std::to_string(kCells), "1", "1", "0", "", "", fixed(kHead - drop, 4),
                                       "0.0000", "0", ""},
                                      {"con", "", "1", "1", "1", "0", "", "", "0.0000", "1.0000", "0", "rate 0"}});

    // Output times every ten days; result tables at 20 and 40 days.
    ok &= writeTable(data / "demozeit.dbf",
                     {{"REAL1", 'N', 10, 2}, {"REAL2", 'N', 10, 2}, {"REAL3", 'N', 10, 2}, {"REAL4", 'N', 10, 2},
                      {"REAL5", 'N', 10, 2}, {"COM", 'C', 20, 0}},
                     std::vector<Row>{{"10", "20", "30", "40", "40", "every ten days"}});
    ok &= writeTable(data / "demormas.dbf", {{"ZEIT", 'N', 10, 2}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     std::vector<Row>{{"20", "1", "0", "front at 10 m"}, {"40", "1", "0", "front at 20 m"}});
    return ok ? 0 : 1;
}
