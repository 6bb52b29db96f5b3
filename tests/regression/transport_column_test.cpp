// The reference of the whole-run case "transport-column" against closed
// forms: the concentrations of its result tables (read with shapelib) follow
// Ogata-Banks for a column with the concentration held at its first cell,
// with the velocity and dispersion of the retarded component, and the mass
// balance at the end of its protocol closes; the balance file closes at
// every output time, its stored mass is that of the result tables and the
// mass that entered is the inflow of the column, both computed by hand. The case itself checks that the
// engine reproduces this reference.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kCase = TRANSPORT_COLUMN_CASE;

// C / C0 of Ogata and Banks (1961): pore velocity v, dispersion D.
double ogataBanks(double x, double t, double v, double D) {
    const double s = 2.0 * std::sqrt(D * t);
    return 0.5 * (std::erfc((x - v * t) / s) + std::exp(v * x / D) * std::erfc((x + v * t) / s));
}

struct Cell {
    double x = 0.0, c = 0.0, water = 0.0, ne = 0.0, ns = 0.0;
};

// The centre x and the concentration RH1 of every row of a result table.
std::vector<Cell> concentrations(const std::string& table) {
    std::vector<Cell> cells;
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    if (dbf == nullptr) return cells;
    const int xm = DBFGetFieldIndex(dbf, "XM"), rh = DBFGetFieldIndex(dbf, "RH1"),
              water = DBFGetFieldIndex(dbf, "VORRAT"), ne = DBFGetFieldIndex(dbf, "NE"),
              ns = DBFGetFieldIndex(dbf, "NS");
    for (int r = 0; xm >= 0 && rh >= 0 && water >= 0 && ne >= 0 && ns >= 0 && r < DBFGetRecordCount(dbf); ++r)
        cells.push_back({DBFReadDoubleAttribute(dbf, r, xm), DBFReadDoubleAttribute(dbf, r, rh),
                         DBFReadDoubleAttribute(dbf, r, water), DBFReadDoubleAttribute(dbf, r, ne),
                         DBFReadDoubleAttribute(dbf, r, ns)});
    DBFClose(dbf);
    return cells;
}

// The case's column: velocity 1 m/d, dispersivity 1 m, retardation 2. The
// water of a cell holds a little more than its porosity says (the specific
// storage of 1e-5 per metre over the 40 m of head above the top: 1.6 per
// mille), which slows the front by as much; against that and the explicit
// scheme's front shift of less than a cell (0.25 m at the slope of 0.06 per
// metre of the retarded front), every concentration lies within 0.01 of the
// closed form.
TEST(TransportColumnReference, ConcentrationsFollowOgataBanks) {
    const double v = 1.0 / 86400.0 / 2.0, D = 1.0 * 1.0 / 86400.0 / 2.0;
    for (int days : {20, 40}) {
        SCOPED_TRACE(days);
        const std::vector<Cell> cells =
            concentrations(kCase + "/reference/result/db" + std::to_string(days) + "/demores0.dbf");
        ASSERT_EQ(cells.size(), 480u);
        const double x0 = cells.front().x, t = days * 86400.0;
        double worst = 0.0;
        for (const Cell& cell : cells) worst = std::max(worst, std::fabs(cell.c - ogataBanks(cell.x - x0, t, v, D)));
        EXPECT_LT(worst, 0.01);
        EXPECT_DOUBLE_EQ(cells.front().c, 1.0);
    }
}

TEST(TransportColumnReference, TheMassBalanceCloses) {
    std::ifstream protocol(kCase + "/reference/protokol.txt");
    std::string line;
    double mass = -1.0, error = -1.0;
    const std::regex number(":\\s*([-+0-9.E]+) kg");
    while (std::getline(protocol, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, number)) continue;
        if (line.find("Mass in aquifer at") != std::string::npos) mass = std::stod(m[1]);
        if (line.find("mass balance error") != std::string::npos) error = std::stod(m[1]);
    }
    // 40 days of inflow of 1 kg/m3 at 7.23e-6 m3/s: about 25 kg in the column.
    EXPECT_NEAR(mass, 25.0, 2.0);
    ASSERT_GE(error, 0.0);
    EXPECT_LE(error, 1e-9 * mass);
}

// The lines of "result/balance.txt": time, stored mass, sources, sinks,
// decay, mass leaving the section, loss to the stagnant phase.
std::vector<std::array<double, 7>> balanceFile() {
    std::ifstream in(kCase + "/reference/result/balance.txt");
    std::vector<std::array<double, 7>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(';') == std::string::npos || line.find("Time") != std::string::npos) continue;
        std::replace(line.begin() + 11, line.end(), ',', '.');
        std::replace(line.begin(), line.end(), ';', ' ');
        std::istringstream words(line);
        std::array<double, 7> row{};
        for (double& v : row) words >> v;
        if (words) rows.push_back(row);
    }
    return rows;
}

TEST(TransportColumnReference, TheBalanceFileClosesByHandComputation) {
    const auto rows = balanceFile();
    // One line per output time: the start and every ten days.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], 0.0);
    EXPECT_EQ(rows[4][0], 40.0);
    const double last = rows[4][1];
    // Every interval: change in store = sources + sinks - decay - leaving -
    // stagnant, to the digits of the file.
    double in = 0.0, out = 0.0;
    for (size_t s = 0; s + 1 < rows.size(); ++s) {
        const auto& r = rows[s];
        const double booked = r[2] + r[3] - r[4] - r[5] - r[6];
        EXPECT_NEAR(rows[s + 1][1] - r[1], booked, 1e-6 * last) << s;
        in += r[2];
        out += -r[3] + r[5];
    }
    // Mass in = mass out + change in store over the run.
    EXPECT_NEAR(in, out + last - rows[0][1], 1e-6 * in);
    // The front stands 20 m into the column of 120 m: nothing leaves it.
    EXPECT_NEAR(out, 0.0, 1e-9 * in);
    // The last line books nothing.
    for (size_t v = 2; v < 7; ++v) EXPECT_EQ(rows[4][v], 0.0);
    // The stored mass by hand from the result tables: retardation 2 times
    // the concentration times the water of each cell, which the transport
    // counts in both porosities (the table's VORRAT, 4 decimals, holds the
    // water of the effective one).
    const double v = 1.0 / 86400.0 / 2.0, D = 1.0 / 86400.0 / 2.0;
    for (const auto& [days, row] : {std::pair{20, 2}, std::pair{40, 4}}) {
        SCOPED_TRACE(days);
        const std::vector<Cell> cells =
            concentrations(kCase + "/reference/result/db" + std::to_string(days) + "/demores0.dbf");
        ASSERT_EQ(cells.size(), 480u);
        double stored = 0.0, closedForm = 0.0;
        for (const Cell& c : cells) {
            stored += 2.0 * c.c * c.water * (c.ne + c.ns) / c.ne;
            // The same with the closed form's concentration and the cell's
            // water by its porosity: 0.25 m x 0.25 m x 10 m x 0.25.
            closedForm += 2.0 * ogataBanks(c.x - cells.front().x, days * 86400.0, v, D) * 0.15625;
        }
        EXPECT_NEAR(rows[static_cast<size_t>(row)][1], stored, 2e-3 * stored);
        // The mass that entered by hand: the Ogata-Banks profile of the held
        // concentration integrated over the column (the water holds 1.6 per
        // mille more than its porosity says, see above).
        EXPECT_NEAR(rows[static_cast<size_t>(row)][1], closedForm, 0.02 * closedForm);
    }
}

}  // namespace
