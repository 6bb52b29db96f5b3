// The reference of the whole-run case "transport-column" against closed
// forms: the concentrations of its result tables (read with shapelib) follow
// Ogata-Banks for a column with the concentration held at its first cell,
// with the velocity and dispersion of the retarded component, and the mass
// balance at the end of its protocol closes. The case itself checks that the
// engine reproduces this reference.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <fstream>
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
    double x = 0.0, c = 0.0;
};

// The centre x and the concentration RH1 of every row of a result table.
std::vector<Cell> concentrations(const std::string& table) {
    std::vector<Cell> cells;
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    if (dbf == nullptr) return cells;
    const int xm = DBFGetFieldIndex(dbf, "XM"), rh = DBFGetFieldIndex(dbf, "RH1");
    for (int r = 0; xm >= 0 && rh >= 0 && r < DBFGetRecordCount(dbf); ++r)
        cells.push_back({DBFReadDoubleAttribute(dbf, r, xm), DBFReadDoubleAttribute(dbf, r, rh)});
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

}  // namespace
