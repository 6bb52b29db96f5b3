// Fields of the result tables and saved arrays (docs/formats/result-tables.md,
// saved-arrays.md) in whole runs of small models, each against its value by
// hand.
//
// The river's conductance. A strip of five cells in one row and one layer
// (bottom 0 m, 90 m thick, kf 1e-4 m/s, so T = 9e-3 m2/s and confined
// below heads above 90 m), 100 m given on the outer faces of both end
// cells, steady; a river element in cell 3 with its bed at 85 m (no key
// curve: it stands at its bed), kfk 1e-5 m/s, d_r 1 m, fl 800 m2. By the
// page the element's conductance is the bed's Cb = kfk fl / d_r = 8e-3
// m2/s in series with the aquifer below the bed, Ca = Am kf / (sohle -
// bottom), Am = (A - fl) / ln(A / fl) with A the cell's area: for cells of
// 100 m x 100 m Am = 9,200 / ln 12.5 = 3,642.5 m2, Ca = 4.285e-3 m2/s and
// C = Cb Ca / (Cb + Ca) = 2.791e-3 m2/s, written as 2.8 and -3 (as KF1 and
// KE1 are); for rows of 50 m, A = 5,000 m2, Am = 2,291.8 m2, Ca = 2.696e-3
// and C = 2.017e-3, written 2.0 and -3. The flow into the river then
// follows as C (85 - H) m3/s with H the head of cell 3; with 100 m rows
// that is the head of a cell tied to 100 m on either side through 3.6e-3
// m2/s (half a cell to the face at 1.8e-2, a cell to the next at 9e-3
// m2/s): (7.2e-3 100 + C 85) / (7.2e-3 + C) = 95.810 m, -2,606.4 m3/d. The
// conductance is in m2/s whatever the flow unit (`#q-unit` m3/s: QR the
// same flow in m3/s).
//
// The velocities. The steady strip of 5 cells of 20 m (kf 1e-4 m/s) with
// 100 m and 90 m on its outer faces carries a Darcy flux of 1e-4 x 10 /
// 500 = 2e-6 m/s in every cell; with ne 0.2 and ns 0.1 the cell table's VX
// is the flux over ne in m/d, 2e-6 / 0.2 x 86,400 = 0.864 m/d, and the
// saved array vx the flux over ne + ns in m/s, 2e-6 / 0.3 = 6.667e-6 m/s.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

// A case of the river's conductance: the rows' height, the flow unit and
// its seconds, the conductance by hand (m2/s) and the pair written for it.
struct RiverCase {
    const char* name;
    double rowHeight;
    const char* flowUnit;
    double seconds;
    double conductance;
    double mantissa;
    int exponent;
};

const RiverCase kRiverCases[] = {
    // The pair holds the conductance's first three digits where one
    // decimal would round it (2.8 and -3 were 0.3 % off, 2.0 and -3 0.8 %).
    {"square_cells", 100.0, "m3/d", 86400.0, 2.7905e-3, 279.0, -5},
    {"rows_of_50_m", 50.0, "m3/d", 86400.0, 2.0166e-3, 202.0, -5},
    {"flows_in_m3_per_s", 100.0, "m3/s", 1.0, 2.7905e-3, 279.0, -5},
};

// The conductance of the page from the element's and the cell's values.
double pageConductance(double kfk, double fl, double dr, double area, double kf, double bed, double bottom) {
    const double Cb = kfk * fl / dr;
    const double Am = (area - fl) / std::log(area / fl);
    const double Ca = Am * kf / (bed - bottom);
    return Cb * Ca / (Cb + Ca);
}

Model riverStrip(const RiverCase& c) {
    Model m = wholerun::steadyStrip(5);
    m.dy = {c.rowHeight};
    m.cell = [](int, int, int) {
        NamedRow cell = wholerun::aquifer(0.0, 90.0, "1.00", -4, 96.0);
        cell["S0EXP"] = "-9";
        return cell;
    };
    for (wholerun::ControlRow& r : m.control)
        if (r.keyword == "#q-unit") r.unit = c.flowUnit;
    wholerun::faceHeads(m, 100.0, 100.0);
    // The reach: its head row with its initial level and inflow, its
    // element in cell 3.
    const double inflow = 1000.0 / 86400.0 * c.seconds;
    m.tables["rast"].rows.push_back(
        {{"NAME", "fl1"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "f"}, {"STEU", "q"}, {"ZEIT", "k"}});
    m.tables["rabe"].rows.push_back({{"NAME", "fl1"}, {"DATUM", "20200101"}, {"HZ", "a"}, {"RANDWERT", "85.000"}});
    m.tables["rabe"].rows.push_back(
        {{"NAME", "fl1"}, {"DATUM", "20200101"}, {"HZ", "q"}, {"RANDWERT", wholerun::fixed(inflow, 3)}});
    m.tables["rast"].rows.push_back({{"NAME", "fl1"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "f"},
                                     {"STEU", "q"}, {"ZEIT", "k"}, {"LA", "100.00"}, {"KFK", "1.00"},
                                     {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "800.00"}, {"SOHLE", "85.00"}});
    m.tables["rabe"].rows.push_back({{"NAME", "fl1"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"},
                                     {"DATUM", "20200101"}, {"RANDWERT", "0.000"}});
    return m;
}

TEST(ResultValuesWholeRun, TheRiversConductanceIsThePagesInSeriesWithTheAquifer) {
    for (const RiverCase& c : kRiverCases) {
        SCOPED_TRACE(c.name);
        // The hand value from the page's formula, as the header says.
        EXPECT_NEAR(pageConductance(1e-5, 800.0, 1.0, 100.0 * c.rowHeight, 1e-4, 85.0, 0.0), c.conductance,
                    1e-7);
        const ModelRun run = wholerun::runModel(riverStrip(c), std::string("river_conductance_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> river = run.where("202002.01", "rflu", "NAME", "fl1");
        ASSERT_EQ(river.size(), 1u) << run.report();
        const Record& e = river.front();
        EXPECT_DOUBLE_EQ(ModelRun::number(e, "LTWT"), c.mantissa) << run.report();
        EXPECT_EQ(ModelRun::whole(e, "LTWTE"), c.exponent) << run.report();
        EXPECT_NEAR(c.mantissa * std::pow(10.0, c.exponent), c.conductance, 0.005 * c.conductance);
        EXPECT_NEAR(ModelRun::number(e, "HR"), 85.0, 1e-3);
        // The flow by the conductance and the head of the cell, in the flow
        // unit; the head of the square cells by hand.
        const double H = ModelRun::number(e, "H");
        if (c.rowHeight == 100.0) {
            EXPECT_NEAR(H, 95.810, 2e-3);
        }
        EXPECT_NEAR(ModelRun::number(e, "QR"), c.conductance * (85.0 - H) * c.seconds,
                    1e-3 * c.conductance * (H - 85.0) * c.seconds);
        if (c.rowHeight == 100.0 && c.seconds == 86400.0) {
            EXPECT_NEAR(ModelRun::number(e, "QR"), -2606.4, 2.0);
        }
        // GDAL reads the pair as written.
        const fs::path table = run.resultFile("202002.01", "rflu");
        const std::string listing = OGRINFO::read(table, run.folder / "ogrinfo_rflu.txt");
        ASSERT_FALSE(listing.empty()) << "ogrinfo did not run on " << table;
        EXPECT_NE(listing.find("LTWT (Real) = " + wholerun::fixed(c.mantissa, 1)), std::string::npos) << listing;
        EXPECT_NE(listing.find("LTWTE (Integer) = " + std::to_string(c.exponent)), std::string::npos) << listing;
    }
}

// A flow far below the last of the boundary table's six decimals keeps its
// digits in the field's width: the steady strip of five cells of 100 m
// (bottom 0 m, 20 m thick, confined below heads of about 100 m) of kf
// 1e-12 m/s between 100 m and 98.75 m given on its outer faces carries T
// dy dh / L = 2e-11 x 100 x 1.25 / 500 = 5e-12 m3/s = 4.32e-7 m3/d, in
// through the west head and out through the east one; its heads lie on
// the line between them, 100 - 1.25 (x / 500). The boundary table wrote
// both flows as 0.000000 (a flow of 0); it writes them with the further
// decimals its field's width holds (0.000000432 and -0.00000043 in 11
// places, the sign taking one), the field's six decimals unchanged, as shapelib reads the values and GDAL the
// header.
namespace {

// The strip of 1e-12 m/s (or of 10^exponent), started on the line, with a
// storage of 1e-9 1/m.
ModelRun tinyFlowRun(const std::string& name, int exponent = -12) {
    Model m = wholerun::steadyStrip(5);
    m.cell = [exponent](int is, int, int) {
        NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", exponent, 100.0 - 1.25 * (is - 0.5) / 5.0);
        c["HAN"] = wholerun::fixed(100.0 - 1.25 * (is - 0.5) / 5.0, 4);
        c["S0EXP"] = "-9";
        return c;
    };
    wholerun::faceHeads(m, 100.0, 98.75);
    return wholerun::runModel(m, name);
}

}  // namespace

TEST(ResultValuesWholeRun, ATinyFlowKeepsItsDigitsInTheBoundaryTable) {
    const ModelRun run = tinyFlowRun("tiny_flow");
    ASSERT_EQ(run.status, 0) << run.report();
    const double q = 2e-11 * 100.0 * 1.25 / 500.0 * 86400.0;
    EXPECT_NEAR(q, 4.32e-7, 1e-15);
    for (int is = 1; is <= 5; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, 1), "H"), 100.0 - 1.25 * (is - 0.5) / 5.0, 2e-3)
            << is;
    for (const auto& [name, flow, share] : {std::tuple{"spl", q, 2e-3}, std::tuple{"spr", -q, 2e-2}}) {
        const std::vector<Record> rows = run.where("202002.01", "rand", "NAME", name);
        ASSERT_EQ(rows.size(), 1u) << run.report();
        EXPECT_NEAR(ModelRun::number(rows.front(), "QR"), flow, share * q) << name;
    }
    const fs::path table = run.resultFile("202002.01", "rand");
    const std::string listing = OGRINFO::read(table, run.folder / "ogrinfo_rand.txt");
    ASSERT_FALSE(listing.empty()) << "ogrinfo did not run on " << table;
    std::smatch header;
    ASSERT_TRUE(std::regex_search(listing, header, std::regex(R"(QR: Real \(1[0-2]\.6\))"))) << listing;
}

// The same strip's cell table: QRA is the west head's 4.32e-7 m3/d into
// cell 1 and the east one's -4.32e-7 out of cell 5, QXP the same 4.32e-7
// out through the east face of cells 1 to 4 and QXM the -4.32e-7 into
// cells 2 to 5 through their west face, every QBIL (the sum in less the sum
// out) a small share of it. The fields of 11 of six decimals held 0.000000
// and -0.000000; they hold the digits in their width (0.000000432, and
// -4.32E-07 where the sign leaves two digits of the fixed form), the
// header's 11.6 unchanged, as shapelib reads the values and GDAL the header.
TEST(ResultValuesWholeRun, ATinyFlowKeepsItsDigitsInTheCellTable) {
    const ModelRun run = tinyFlowRun("tiny_cell_flow");
    ASSERT_EQ(run.status, 0) << run.report();
    const double q = 4.32e-7;
    for (int is = 1; is <= 5; ++is) {
        const Record cell = run.cell("202002.01", is, 1, 1);
        const double qra = is == 1 ? q : (is == 5 ? -q : 0.0);
        const double qxp = is < 5 ? q : 0.0, qxm = is > 1 ? -q : 0.0;
        for (const auto& [field, flow] : {std::pair{"QRA", qra}, std::pair{"QXP", qxp}, std::pair{"QXM", qxm}}) {
            if (flow == 0.0) {
                EXPECT_EQ(cell.at(field), "") << field << " " << is;
                continue;
            }
            EXPECT_NEAR(ModelRun::number(cell, field), flow, 2e-2 * q) << field << " " << is;
            EXPECT_LE(cell.at(field).size(), 11u) << field << " " << is;
        }
        EXPECT_LE(std::fabs(ModelRun::number(cell, "QBIL")), 2e-2 * q) << is;
    }
    const fs::path table = run.resultFile("202002.01", "res0");
    const std::string listing = OGRINFO::read(table, run.folder / "ogrinfo_res0.txt");
    ASSERT_FALSE(listing.empty()) << "ogrinfo did not run on " << table;
    for (const char* field : {"QRA", "QXP", "QXM", "QBIL"})
        EXPECT_NE(listing.find(std::string(field) + ": Real (11.6)"), std::string::npos) << field << "\n" << listing;
}

// A flow that every decimal its field holds would round to zero, or to
// fewer than three of its digits, takes its exponent form in the field's
// width, never 0. The strip of kf 1e-15 m/s carries 4.32e-10 m3/d (a
// thousandth of the strip above): in the cell table's fields of 11 that is
// 4.32E-10 for an inflow (QXP of cells 1 to 4, QRA of cell 1) and -4.32E-10
// for an outflow (QXM of cells 2 to 5, QRA of cell 5), where the fixed form
// wrote 0.000000000 and 0.00000000 (once -0.00000000); the boundary table's
// QR of the east head (-4.32e-10 in a field of 12) is -4.32E-10, the west
// head's 4.32E-10 (the fixed form's 0.0000000004, a digit of it). No
// number field of either table is a minus sign before zeros.
TEST(ResultValuesWholeRun, AFlowBelowTheDecimalsOfItsFieldTakesItsExponentForm) {
    const ModelRun run = tinyFlowRun("zero_flow", -15);
    ASSERT_EQ(run.status, 0) << run.report();
    for (int is = 1; is <= 5; ++is) {
        const Record cell = run.cell("202002.01", is, 1, 1);
        // An inflow, an outflow, a field without a flow blank.
        const auto tiny = [](int sign) { return std::string(sign > 0 ? "4.32E-10" : sign < 0 ? "-4.32E-10" : ""); };
        EXPECT_EQ(cell.at("QXP"), tiny(is < 5 ? 1 : 0)) << is;
        EXPECT_EQ(cell.at("QXM"), tiny(is > 1 ? -1 : 0)) << is;
        EXPECT_EQ(cell.at("QRA"), tiny(is == 1 ? 1 : is == 5 ? -1 : 0)) << is;
    }
    const std::vector<Record> east = run.where("202002.01", "rand", "NAME", "spr");
    const std::vector<Record> west = run.where("202002.01", "rand", "NAME", "spl");
    ASSERT_EQ(east.size(), 1u) << run.report();
    ASSERT_EQ(west.size(), 1u) << run.report();
    EXPECT_EQ(east.front().at("QR"), "-4.32E-10");
    EXPECT_EQ(west.front().at("QR"), "4.32E-10");
    const std::regex signedZero(R"(^-[0. ]*$)");
    for (const char* table : {"res0", "rand"})
        for (const Record& r : run.results("202002.01", table))
            for (const auto& [field, text] : r)
                EXPECT_FALSE(std::regex_match(text, signedZero)) << table << " " << field << " " << text;
}


// The arrays of the run's end (1 February 2020) saved.
void saveArraysAtTheEnd(Model& m) {
    m.control.push_back({"#retten", "r"});
    m.control.push_back({"#smaske", "r"});
    m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200201"}}}};
    m.tables["smas"] = {WHOLERUNFIELDS::saveMask(),
                        {{{"DATUM", "20200201"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
}

// VX of every cell of the run's cell table at label (the global grid's, or
// table "res1" of the magnifier), as ogrinfo reads the field (VX * 1, its
// number); empty where ogrinfo did not run.
std::vector<double> velocitiesReadBack(const ModelRun& run, const std::string& label,
                                       const std::string& table = "res0") {
    const std::filesystem::path cells = run.resultFile(label, table);
    std::vector<double> read;
    if (!OGRINFO::sql(cells, "SELECT VX * 1 AS V FROM " + cells.stem().string(), run.folder / "ogrinfo_vx.txt"))
        return read;
    const std::string listing = FILEBYTES::read(run.folder / "ogrinfo_vx.txt");
    for (size_t at = listing.find("V (Real) = "); at != std::string::npos; at = listing.find("V (Real) = ", at + 1))
        read.push_back(std::strtod(listing.c_str() + at + 11, nullptr));
    return read;
}

// The store opened for the saved arrays the test reads back.
class ResultValuesSaved : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

TEST_F(ResultValuesSaved, TheTablesVelocityIsOverNeInMetresADayTheSavedOneOverBothPorositiesInMetresASecond) {
    Model m = wholerun::steadyStrip(5);
    m.cell = [](int, int, int) {
        NamedRow cell = wholerun::stripCell();
        cell["NS"] = "0.10";
        return cell;
    };
    wholerun::faceHeads(m, 100.0, 90.0);
    saveArraysAtTheEnd(m);
    const ModelRun run = wholerun::runModel(m, "velocity_fields");
    ASSERT_EQ(run.status, 0) << run.report();
    const double flux = 1e-4 * 10.0 / 500.0;
    for (int is = 1; is <= 5; ++is) {
        SCOPED_TRACE(is);
        const Record cell = run.cell("202002.01", is, 1, 1);
        EXPECT_NEAR(ModelRun::number(cell, "VX"), flux / 0.2 * 86400.0, 1e-3);
    }
    const std::vector<double> vx = run.saved("vx202002.01");
    ASSERT_EQ(vx.size(), 5u) << run.report();
    for (const double v : vx) EXPECT_NEAR(v, flux / 0.3, 1e-3 * flux / 0.3);
}

// The velocity of a face is the Darcy flux through it over the face's
// porosity, the mean of its two cells' ne + ns weighted by their widths
// (the head difference over the two half-cells in series, each its
// half-width times n / kf), and VX the mean over the cell's faces times
// (ne + ns) / ne. The strip of 20 cells of 2 m (20 m thick, kf 1e-4 m/s)
// between 150 m and 140 m on its outer faces carries q = 1e-4 x 10 / 40 m/s
// = 2.16 m/d; ne 0.19 and ns 0.01 (n 0.20), cell 10 ne 0.38 (n 0.39): the
// faces of cell 10 pass 2.16 / 0.295 = 7.322 m/d, its VX is 7.322 x 0.39 /
// 0.38 = 7.515 m/d, that of cells 9 and 11 (10.8 + 7.322) / 2 x 0.20 / 0.19
// = 9.538 m/d, that of every other cell 2.16 / 0.19 = 11.368 m/d. Rows of
// 5 m change none of these. Cell 10 of 4 m: L = 42 m, q = 2.0571 m/d, its
// faces' porosity (2 x 0.20 + 4 x 0.39) / 6 = 0.32667, VX 6.2974 x 0.39 /
// 0.38 = 6.463 m/d, cells 9 and 11 (10.286 + 6.297) / 2 x 0.20 / 0.19 =
// 8.728 m/d, the others 10.827 m/d. A magnifier halving columns 9 to 11
// (sub-cells of 1 m, each of its cell's porosity): the faces between the
// two halves of cell 10 pass 2.16 / 0.39 = 5.538 m/d, so that both halves
// read (7.322 + 5.538) / 2 x 0.39 / 0.38 = 6.599 m/d, the halves beside
// cell 10 9.538 m/d, those beside the global grid and the global cells
// 11.368 m/d (a face of 2 m and 1 m of n 0.20: (2 x 0.20 + 1 x 0.20) / 3 =
// 0.20). Each cell by its number and every cell of both tables read back
// by GDAL (VX * 1).
struct PorosityStrip {
    const char* name;
    double middleWidth;  // of cell 10 (m)
    double rowWidth;     // (m)
    bool magnified;      // columns 9 to 11 halved
    // VX of cell 10 (or of both its halves), of its neighbours, of the others
    double middle, beside, others;
};

// The columns of the strip in x as the velocities see them, west to east:
// their widths and ne (ns 0.01 in all), the magnifier's sub-columns in
// place of their cells.
struct StripColumns {
    std::vector<double> width, ne;
};

StripColumns stripColumns(const PorosityStrip& c) {
    StripColumns s;
    for (int is = 1; is <= 20; ++is) {
        const double w = is == 10 ? c.middleWidth : 2.0, ne = is == 10 ? 0.38 : 0.19;
        const int parts = c.magnified && is >= 9 && is <= 11 ? 2 : 1;
        for (int k = 0; k < parts; ++k) {
            s.width.push_back(w / parts);
            s.ne.push_back(ne);
        }
    }
    return s;
}

// VX by hand (m/d) of every column of the strip at the Darcy flux q (m/d).
std::vector<double> stripVelocities(const StripColumns& s, double q) {
    const size_t n = s.width.size();
    std::vector<double> sum(n, 0.0), count(n, 0.0);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double a = s.ne[i] + 0.01, b = s.ne[i + 1] + 0.01;
        const double face = q * (s.width[i] + s.width[i + 1]) / (s.width[i] * a + s.width[i + 1] * b);
        for (const size_t k : {i, i + 1}) {
            sum[k] += face;
            count[k] += 1.0;
        }
    }
    std::vector<double> vx(n);
    for (size_t i = 0; i < n; ++i) vx[i] = sum[i] / count[i] * (s.ne[i] + 0.01) / s.ne[i];
    return vx;
}

TEST(ResultValuesWholeRun, ACellsVelocityIsTheMeanOfItsFacesOverTheFacesPorosity) {
    const PorosityStrip cases[] = {
        {"square", 2.0, 2.0, false, 7.515, 9.538, 11.368},
        {"rows_of_5m", 2.0, 5.0, false, 7.515, 9.538, 11.368},
        {"wide_middle", 4.0, 2.0, false, 6.463, 8.728, 10.827},
        {"magnifier", 2.0, 2.0, true, 6.599, 9.538, 11.368},
    };
    for (const PorosityStrip& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = wholerun::steadyStrip(20);
        m.dx.assign(20, 2.0);
        m.dx[9] = c.middleWidth;
        m.dy = {c.rowWidth};
        m.cell = [](int is, int, int) {
            NamedRow cell = wholerun::aquifer(0.0, 20.0, "1.00", -4, 145.0);
            cell["NE"] = is == 10 ? "0.38" : "0.19";
            cell["NS"] = "0.01";
            return cell;
        };
        wholerun::faceHeads(m, 150.0, 140.0);
        if (c.magnified) wholerun::magnifier(m, "mid", 2, 1, 1, 9, 11);
        const ModelRun run = wholerun::runModel(m, std::string("porosity_faces_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const StripColumns columns = stripColumns(c);
        double length = 0.0;
        for (const double w : columns.width) length += w;
        const double q = 1e-4 * 10.0 / length * 86400.0;
        const std::vector<double> hand = stripVelocities(columns, q);
        // The page's rounded values against the hand values of the columns.
        const size_t middle = c.magnified ? 10 : 9, beside = c.magnified ? 9 : 8;
        EXPECT_NEAR(hand[middle], c.middle, 1e-3);
        EXPECT_NEAR(hand[beside], c.beside, 1e-3);
        EXPECT_NEAR(hand[0], c.others, 1e-3);
        // The global cells (without those of the magnifier) and the
        // magnifier's sub-cells, each at its column of the hand values.
        std::vector<double> global, sub;
        for (int is = 1, column = 0; is <= 20; ++is) {
            const bool divided = c.magnified && is >= 9 && is <= 11;
            if (!divided) {
                const Record cell = run.cell("202002.01", is, 1, 1);
                EXPECT_NEAR(ModelRun::number(cell, "VX"), hand[static_cast<size_t>(column)], 2e-4 * hand[0])
                    << "cell " << is;
                global.push_back(hand[static_cast<size_t>(column++)]);
                continue;
            }
            for (int k = 0; k < 2; ++k, ++column) {
                const int subColumn = 2 * (is - 9) + k + 1;
                const Record cell = run.cell("202002.01", subColumn, 1, 1, "res1");
                EXPECT_NEAR(ModelRun::number(cell, "VX"), hand[static_cast<size_t>(column)], 2e-4 * hand[0])
                    << "sub-cell " << subColumn;
                sub.push_back(hand[static_cast<size_t>(column)]);
            }
        }
        // The global table holds no row of a cell the magnifier divides.
        const std::vector<double> read = velocitiesReadBack(run, "202002.01");
        ASSERT_EQ(read.size(), global.size());
        for (size_t k = 0; k < read.size(); ++k) EXPECT_NEAR(read[k], global[k], 2e-4 * hand[0]) << k;
        if (c.magnified) {
            const std::vector<double> readSub = velocitiesReadBack(run, "202002.01", "res1");
            ASSERT_EQ(readSub.size(), sub.size());
            for (size_t k = 0; k < readSub.size(); ++k) EXPECT_NEAR(readSub[k], sub[k], 2e-4 * hand[0]) << k;
        }
    }
}

// A velocity far below its field's decimals keeps its digits in its
// exponent form, and a depth to water that rounds to zero is written
// without its sign. The strip of kf 1e-15 m/s turned about (98.757 m on the
// west face, 100.007 m on the east one) carries its Darcy flux of 1e-15 x
// 1.25 / 500 = 2.5e-18 m/s towards the west, against the x axis: VX is
// -2.5e-18 / 0.2 x 86,400 = -1.08e-12 m/d, which was written -0.000000,
// then 0.000000, in its field of six decimals: now -1.08E-12 (the header's
// 10.6 unchanged), read as that number by GDAL (the field times 1). Each cell is 20 m thick (the same
// transmissivity, so its head lies on the line, 98.757 + 0.25 (is - 0.5) m:
// 98.882 to 99.882 m) with its top, the ground without a ground level of
// its own, 2 mm below that head (bottoms 78.88 to 79.88 m), so that GWFA,
// ground minus head, is -0.002 m, which was -0.00 at two decimals: 0.00
// without a sign; VY and VZ of the strip are 0 or empty; the saved array vx
// holds the negative velocity (over both porosities in m/s: -2.5e-18 /
// 0.4).
TEST_F(ResultValuesSaved, ATinyVelocityKeepsItsExponentFormAndADepthToWaterThatRoundsToZeroItsUnsignedZero) {
    Model m = wholerun::steadyStrip(5);
    const auto head = [](int is) { return 98.757 + 0.25 * (is - 0.5); };
    m.cell = [head](int is, int, int) {
        NamedRow c = wholerun::aquifer(head(is) - 20.002, 20.0, "1.00", -15, head(is));
        c["HAN"] = wholerun::fixed(head(is), 4);
        c["S0EXP"] = "-9";
        return c;
    };
    wholerun::faceHeads(m, 98.757, 100.007);
    saveArraysAtTheEnd(m);
    const ModelRun run = wholerun::runModel(m, "zero_velocity");
    ASSERT_EQ(run.status, 0) << run.report();
    const double flux = 1e-15 * 1.25 / 500.0;
    const std::vector<double> vx = run.saved("vx202002.01");
    ASSERT_EQ(vx.size(), 5u) << run.report();
    for (const double v : vx) EXPECT_NEAR(v, -flux / 0.4, 1e-2 * flux / 0.4);
    for (int is = 1; is <= 5; ++is) {
        SCOPED_TRACE(is);
        const Record cell = run.cell("202002.01", is, 1, 1);
        EXPECT_NEAR(ModelRun::number(cell, "H"), head(is), 1e-4);
        EXPECT_NEAR(ModelRun::number(cell, "ZO") - ModelRun::number(cell, "H"), -0.002, 1e-4);
        const double velocity = -flux / 0.2 * 86400.0;
        EXPECT_NEAR(velocity, -1.08e-12, 1e-16);
        EXPECT_NE(cell.at("VX").find("E-12"), std::string::npos) << cell.at("VX");
        EXPECT_NEAR(ModelRun::number(cell, "VX"), velocity, 1e-2 * std::fabs(velocity)) << cell.at("VX");
        for (const char* field : {"VY", "VZ"}) {
            if (!cell.at(field).empty()) {
                EXPECT_EQ(cell.at(field), "0.000000") << field;
            }
        }
        EXPECT_EQ(cell.at("GWFA"), "0.00");
    }
    const std::vector<double> read = velocitiesReadBack(run, "202002.01");
    EXPECT_EQ(read.size(), 5u);
    for (const double v : read) EXPECT_NEAR(v, -1.08e-12, 1e-14);
    const std::regex signedZero(R"(^-[0. ]*$)");
    for (const char* table : {"res0", "rand"})
        for (const Record& r : run.results("202002.01", table))
            for (const auto& [field, text] : r)
                EXPECT_FALSE(std::regex_match(text, signedZero)) << table << " " << field << " " << text;
}

// The velocity of a tight strip is its flow's, however small: a strip of
// ten cells of 100 m between heads of 100 m and 99 m at its outer faces
// (a gradient of 1e-3; its start heads that line), NE 0.005, carries kf 1e-3 x 100 m x 20 m m3/s and
// moves at kf x 1e-3 / 0.005 x 86400 m/d: 0.01728 m/d at kf 1e-4 m/s,
// 1.728E-15 at 1e-19, 1.728E-16 at 1e-20 and 1.728E-26 at 1e-30 (#kfmin
// at the strip's kf). The pair kf/n of two cells multiplied in single
// precision fell below its smallest normal number at 1e-20 and was flushed
// to zero: VX 0.000000 beside the QXP that carried the flow. VX is read
// back by ogrinfo (VX * 1) against the hand values, QXP against
// kf x 1e-3 x 2000 m2 x 86400 m3/d, the heads against the straight line.
TEST(ResultValuesWholeRun, ATightStripsVelocityIsItsFlowsDownToTheSmallestConductivity) {
    for (const int exponent : {-4, -19, -20, -30}) {
        SCOPED_TRACE(exponent);
        const double kf = std::pow(10.0, exponent);
        Model m = wholerun::steadyStrip(10);
        const auto head = [](int is) { return 100.0 - 0.1 * (is - 0.5); };
        m.cell = [exponent, head](int is, int, int) {
            NamedRow c = wholerun::aquifer(60.0, 20.0, "1.00", exponent, head(is));
            c["HAN"] = wholerun::fixed(head(is), 4);
            c["NE"] = "0.005";
            return c;
        };
        m.control.push_back({"#kfmin", "", "", "", "", "1", std::to_string(exponent)});
        wholerun::faceHeads(m, 100.0, 99.0);
        const ModelRun run = wholerun::runModel(m, "tight_velocity_" + std::to_string(-exponent));
        ASSERT_EQ(run.status, 0) << run.report();
        const double velocity = kf * 1e-3 / 0.005 * 86400.0, flow = kf * 1e-3 * 2000.0 * 86400.0;
        for (int is = 1; is <= 10; ++is) {
            SCOPED_TRACE(is);
            const Record cell = run.cell("202002.01", is, 1, 1);
            EXPECT_NEAR(ModelRun::number(cell, "H"), head(is), 1e-3);
            EXPECT_NEAR(ModelRun::number(cell, "VX"), velocity, 1e-2 * velocity) << cell.at("VX");
            if (is < 10) {
                EXPECT_NEAR(ModelRun::number(cell, "QXP"), flow, 1e-2 * flow) << cell.at("QXP");
            }
        }
        const std::vector<double> read = velocitiesReadBack(run, "202002.01");
        EXPECT_EQ(read.size(), 10u);
        for (const double v : read) EXPECT_NEAR(v, velocity, 1e-2 * velocity);
    }
}

}  // namespace
