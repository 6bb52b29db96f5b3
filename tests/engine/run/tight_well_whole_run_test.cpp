// Whole runs of a confined strip with a well at its rate, at conductivities
// from the ordinary 1e-4 m/s down to 1e-20 m/s (#kfmin lowered), steady
// (#epsst) and transient, against the heads of the strip's equations solved
// by hand: the heads of a well's strip depend on the well's rate over the
// strip's conductivity, never on their scale, and the well's filter, of an
// ordinary 1e-4 m/s at every scale, leaves them alone.
//
// The strip: 10 columns and 3 rows of 100 m cells, one layer from 0 to 45 m
// (the heads near 100 m keep it confined), kf = S0 (1/m) = 10^ke, heads of
// 100 m on the west face of column 1 and 99 m on the east face of column 10
// in every row (a given head in an end cell acts on its outer face). The
// conductance between two cells is T = kf x 45 m x 100 m / 100 m = 45 kf,
// to an outer face through half a cell 2 T. The well in column 5, row 2
// draws Q = 4.32e-7 m3/d x kf / 1e-12 m/s, so that Q / T = 5e-12 m3/s /
// 4.5e-11 m2/s = 1/9 m at every scale: the balance of every cell, sum of T
// (h_n - h) (2 T (h_face - h) at an end) = Q in the well's cell and 0
// elsewhere, is solved by hand (well_strip_hand.h) for heads in metres
// alone. Without the well the heads lie on the line 100 - 0.1 (i - 0.5);
// the well lowers its own cell by about 0.12 m (99.442 m against 99.55 m).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/well_strip_hand.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"
#include "toolbox/util/tlv_dbase.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;

using wellstrip::handHeads;
using wellstrip::Heads;
using wellstrip::kColumns;
using wellstrip::kEast;
using wellstrip::kRows;
using wellstrip::kStart;
using wellstrip::kWellColumn;
using wellstrip::kWellRow;
using wellstrip::kWest;

struct WellCase {
    const char* name;
    int ke;        // kf = S0 = 10^ke
    bool lowered;  // #kfmin 1e-20
    bool screen;   // a screen of 1e-4 m/s (else the well sees its cell's kf)
    // A horizontal well of one element (100 m of pipe at 20 m) in the
    // well's cell, at the same rate, its screen ten times the aquifer's kf
    // (the element sees their harmonic mean, 2 x 10 kf x kf / (11 kf) =
    // 1.82 kf: at 1e-20 m/s the product of the two, 1e-39, lies below the
    // smallest normal single number).
    bool horizontal = false;
};

void PrintTo(const WellCase& c, std::ostream* os) {
    *os << c.name;
}

const WellCase kCases[] = {
    {"Ordinary1em4", -4, false, true},
    {"Tight1em12", -12, false, true},
    {"Tight1em15", -15, false, true},
    {"Lowered1em20", -20, true, true},
    {"Lowered1em20OwnScreen", -20, true, false},
    {"Ordinary1em4Horizontal", -4, false, true, true},
    {"Lowered1em20Horizontal", -20, true, true, true},
};

// The strip of the case in one layer of 45 m, or in three of 15 m (the
// layers numbered from the top), each screened by the well over its whole
// thickness (or the top screened layers alone), with its well drawing its
// rate times rateFactor, or with injection giving it; solver: the row of a
// solver's keyword, if any.
Model wellStrip(const WellCase& c, bool steady, bool injection = false, int layers = 1,
                const wholerun::ControlRow* solver = nullptr, int screened = 0, double rateFactor = 1.0) {
    Model m = wholerun::steadyStrip(kColumns);
    m.rows = kRows;
    m.layers = layers;
    const int ke = c.ke;
    const double thickness = 45.0 / layers;
    m.cell = [ke, layers, thickness](int, int, int mg) {
        wholerun::NamedRow r = wholerun::aquifer((layers - mg) * thickness, thickness, "1.00", ke, kStart);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(ke);
        return r;
    };
    if (steady) {
        m.control.push_back({"#epsst", "", "", "", "", "0.0001"});
    } else {
        std::erase_if(m.control, [](const wholerun::ControlRow& r) { return r.keyword == "#statio"; });
        for (wholerun::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
    }
    if (c.lowered) m.control.push_back({"#kfmin", "", "", "", "", "1", "-20"});
    if (solver != nullptr) m.control.push_back(*solver);
    for (int mg = 1; mg <= layers; ++mg)
        for (int jz = 1; jz <= kRows; ++jz) {
            wholerun::cellBoundary(m, "spl", 1, jz, mg, "1", kWest);
            wholerun::cellBoundary(m, "spr", kColumns, jz, mg, "1", kEast);
        }
    // The rate, m3/d, down to 4.32e-15 at 1e-20 m/s.
    for (auto& field : m.tables["rabe"].fields)
        if (field.name == "RANDWERT") field = {"RANDWERT", 'N', 20, 0};
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6E",
                  (injection ? 4.32e-7 : -4.32e-7) * rateFactor * std::pow(10.0, c.ke + 12));
    const std::string is = std::to_string(kWellColumn), jz = std::to_string(kWellRow);
    if (c.horizontal) {
        m.tables["rast"].rows.push_back({{"NAME", "hwl"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "h"},
                                         {"STEU", "q"}, {"ZEIT", "k"}, {"KFK", "1.00"}, {"KEK", "-3"},
                                         {"D_R", "0.10"}});
        m.tables["rast"].rows.push_back({{"NAME", "hwl"}, {"IS", is}, {"JZ", jz}, {"MG", "1"}, {"ART", "h"},
                                         {"KFK", "1.00"}, {"KEK", std::to_string(ke + 1)}, {"D_R", "0.10"},
                                         {"FL", "100.00"}, {"SOHLE", "20.00"}});
        m.tables["rabe"].rows.push_back({{"NAME", "hwl"},
                                         {m.tables["rabe"].fields.at(5).name, "20200101"},
                                         {"NB", "1"},
                                         {"RANDWERT", rate}});
        return m;
    }
    const std::string kfk = c.screen ? "1.00" : "", kek = c.screen ? "-4" : "";
    m.tables["rast"].rows.push_back({{"NAME", "bwl"}, {"IS", is}, {"JZ", jz}, {"MG", "0"}, {"ART", "b"},
                                     {"STEU", "q"}, {"KFK", kfk}, {"KEK", kek}, {"D_R", "0.10"},
                                     {"FL", wholerun::fixed(45.0, 2)}, {"SOHLE", "0.00"}});
    for (int mg = screened > 0 ? screened : layers; mg >= 1; --mg)
        m.tables["rast"].rows.push_back({{"NAME", "bwl"}, {"IS", is}, {"JZ", jz}, {"MG", std::to_string(mg)},
                                         {"ART", "b"}, {"KFK", kfk}, {"KEK", kek}, {"D_R", "0.10"},
                                         {"FL", wholerun::fixed(thickness, 2)},
                                         {"SOHLE", wholerun::fixed((layers - mg) * thickness, 2)}});
    m.tables["rabe"].rows.push_back({{"NAME", "bwl"},
                                     {"IS", is},
                                     {"JZ", jz},
                                     {"MG", "0"},
                                     {m.tables["rabe"].fields.at(5).name, "20200101"},
                                     {"NB", "1"},
                                     {"HZ", "q"},
                                     {"RANDWERT", rate}});
    return m;
}

class TightWell : public ::testing::TestWithParam<WellCase> {};

// Steady and transient (settled after a month: T / S = 1 m2/s over 1 km),
// every head on the hand heads to the rounding of the table (0.5 mm), the
// well's cell 0.1 m below the line.
TEST_P(TightWell, TheWellsStripTakesTheSameHeadsAtEveryScale) {
    const WellCase& c = GetParam();
    const Heads hand = handHeads();
    EXPECT_NEAR(hand[kWellRow - 1][kWellColumn - 1], 99.442, 5e-4);
    for (const bool steady : {true, false}) {
        SCOPED_TRACE(steady ? "steady" : "transient");
        const ModelRun run = wholerun::runModel(wellStrip(c, steady), std::string("tight_well_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        for (int jz = 1; jz <= kRows; ++jz)
            for (int is = 1; is <= kColumns; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, jz, 1), "H"),
                            hand[static_cast<size_t>(jz - 1)][static_cast<size_t>(is - 1)], 5.01e-4)
                    << "column " << is << ", row " << jz;
    }
}

// A tiny rate in the wells table: the well's summary record gives its flow
// Q (10 places, five decimals) and its prescribed rate Q_RABE (9 places,
// three decimals). At 1e-12 m/s the well takes its whole rate of 4.32e-7
// m3/d: the further decimals the widths hold give one or two of its digits
// (-0.0000004 and 0.00000043 in Q, 0.0000004 in Q_RABE, a withdrawal even
// 0.000000 there), so each takes its exponent form, 4.32E-07 and -4.32E-07
// in either field. The element's record carries the same Q and no Q_RABE.
TEST(TightWellTable, ATinyRateTakesItsExponentFormInTheWellsFields) {
    struct Case {
        const char* name;
        bool injection;
        const char *q, *prescribed;
    };
    for (const Case& c : {Case{"withdrawal", false, "-4.32E-07", "-4.32E-07"},
                          Case{"injection", true, "4.32E-07", "4.32E-07"}}) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(wellStrip(kCases[1], true, c.injection),
                                                std::string("tight_well_table_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<wholerun::Record> rows = run.where("202002.01", "rbru", "NAME", "bwl");
        ASSERT_EQ(rows.size(), 2u) << run.report();
        const wholerun::Record &element = rows[0], &summary = rows[1];
        EXPECT_EQ(element.at("MG"), "1");
        EXPECT_EQ(summary.at("MG"), "");
        EXPECT_EQ(summary.at("Q"), c.q);
        EXPECT_EQ(element.at("Q"), c.q);
        EXPECT_EQ(summary.at("Q_RABE"), c.prescribed);
        EXPECT_EQ(element.at("Q_RABE"), "");
        const double rate = c.injection ? 4.32e-7 : -4.32e-7;
        EXPECT_NEAR(ModelRun::number(summary, "Q"), rate, 6e-8 * 4.32e-7);
        EXPECT_NEAR(ModelRun::number(summary, "Q_RABE"), rate, 6e-8 * 4.32e-7);
    }
}

// The well's value of field in the records of a table as the tool box
// reads them (its dBase reader, by the field's name), in record order.
std::vector<double> toolboxValues(const std::filesystem::path& table, const char* field) {
    std::vector<double> values;
    int32_t status = 0;
    TLV::DBOPEN(table.string(), status);
    if (status != 0) return values;
    bool end = false;
    while (!end && status == 0) {
        std::string text;
        TLV::DBREADL(text, end, status);
        std::string name;
        bool error = false;
        TLV::DBASCI(text, "NAME", name, error);
        if (error || name.rfind("bwl", 0) != 0) continue;
        double value = 0.0;
        TLV::DBREA8(text, field, value, error);
        values.push_back(error ? std::nan("") : value);
    }
    return values;
}

// The same read by GDAL (ogrinfo's SQL, the field times 1 so that it is
// shown with its digits, not at the header's decimals): the well's records
// in record order (NaN where the field is empty).
std::vector<double> gdalValues(const std::filesystem::path& table, const char* field, const std::string& layer) {
    std::vector<double> values;
    const std::filesystem::path out = table.parent_path() / "ogrinfo.txt";
    const std::string statement = std::string("SELECT NAME, ") + field + " * 1 AS V FROM " + layer;
    if (!OGRINFO::sql(table, statement, out)) return values;
    const std::string text = FILEBYTES::read(out);
    bool well = false;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.find("NAME (String) = ") != std::string::npos) {
            well = line.find("= bwl") != std::string::npos;
            // A record whose field is empty shows no value.
            if (well) values.push_back(std::nan(""));
        }
        const size_t v = line.find("V (Real) = ");
        if (well && v != std::string::npos) values.back() = std::strtod(line.c_str() + v + 11, nullptr);
    }
    return values;
}

// A rate that no fixed decimals of its field hold (a model of tight layers
// at 1e-20 m/s: 4.32e-15 m3/d, and 1e-30 m3/d) goes into the wells table in
// its exponent form, within the field's width and the header's layout
// unchanged: -4.32E-15 and -1E-30 in Q (10 places), Q_RABE (9), the
// boundary table's QR (12) and the cell table's QBR (11), where the fixed
// form wrote -0.0000000 (0). An ordinary rate of 864 m3/d keeps its fixed
// text: the flows are single reals in m3/s, 0.01f = 0.0099999997765 m3/s
// or 863.9999807 m3/d, -863.99998 in Q's five decimals and -863.999981 in
// QR's six; the prescribed rate -864.000 and the cell's QBR -864.000000.
// GDAL and the tool box's dBase reader read
// each value back as the rate to single precision (the well takes its
// whole rate: its screen of 1e-4 m/s outweighs the cells 1e16 times).
TEST(TightWellTable, ARateBelowEveryDecimalOfItsFieldsKeepsItsDigits) {
    struct Case {
        const char* name;
        const WellCase& scale;
        double rate;  // m3/d, a withdrawal
        const char *q, *prescribed, *qr, *qbr;
    };
    const Case cases[] = {
        {"ordinary", kCases[0], 864.0, "-863.99998", "-864.000", "-863.999981", "-864.000000"},
        {"tight", kCases[3], 4.32e-15, "-4.32E-15", "-4.32E-15", "-4.32E-15", "-4.32E-15"},
        {"tightest", kCases[3], 1e-30, "-1E-30", "-1E-30", "-1E-30", "-1E-30"},
    };
    ASSERT_TRUE(OGRINFO::available()) << "GDAL's ogrinfo is needed";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double factor = c.rate / (4.32e-7 * std::pow(10.0, c.scale.ke + 12));
        const ModelRun run =
            wholerun::runModel(wellStrip(c.scale, true, false, 1, nullptr, 0, factor), std::string("tiny_rate_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<wholerun::Record> rows = run.where("202002.01", "rbru", "NAME", "bwl");
        ASSERT_EQ(rows.size(), 2u) << run.report();
        EXPECT_EQ(rows[0].at("Q"), c.q);
        EXPECT_EQ(rows[1].at("Q"), c.q);
        EXPECT_EQ(rows[1].at("Q_RABE"), c.prescribed);
        std::vector<wholerun::Record> screen = run.where("202002.01", "rand", "NAME", "bwl");
        std::erase_if(screen, [](const wholerun::Record& r) { return r.at("H").empty(); });
        ASSERT_EQ(screen.size(), 1u) << run.report();
        EXPECT_EQ(screen[0].at("QR"), c.qr);
        EXPECT_EQ(run.cell("202002.01", kWellColumn, kWellRow, 1).at("QBR"), c.qbr);
        const std::filesystem::path wells = run.resultFile("202002.01", "rbru");
        for (const char* field : {"Q", "Q_RABE"}) {
            SCOPED_TRACE(field);
            const std::vector<double> toolbox = toolboxValues(wells, field), gdal = gdalValues(wells, field, wells.stem().string());
            ASSERT_EQ(toolbox.size(), 2u);
            ASSERT_EQ(gdal.size(), 2u) << FILEBYTES::read(wells.parent_path() / "ogrinfo.txt");
            for (size_t r = std::string(field) == "Q" ? 0 : 1; r < 2; ++r) {
                EXPECT_NEAR(toolbox[r], -c.rate, 6e-8 * c.rate) << "record " << r + 1;
                EXPECT_NEAR(gdal[r], -c.rate, 6e-8 * c.rate) << "record " << r + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TightWell, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The well of a screen of 1e-4 m/s over all three layers of the strip
// split into layers of 15 m, under every solver the input can choose. The
// layers are alike and so are the well's screens (C = 2 pi 1e-4 m/s x 15 m
// / ln(0.1404 x 141.4 m / 0.1 m) = 1.7813e-3 m2/s each), so the well draws
// Q / 3 from each layer, nothing flows between them, and every layer takes
// the heads of the strip of one layer: T = 15 kf, Q / 3 / T = 1/9 m; the
// well's level lies Q / 3 / C below its cells (0.0936 m at 1e-4 m/s, 9.4e-10
// m at 1e-12). The screens outweigh their cells' other terms (4 T and 667
// kf to each layer beside, 1e4 x 100 m2 / 15 m) some 1e6 times at 1e-12 m/s,
// 1e9 times at 1e-15 and 1e14 times at 1e-20.
struct ScreenCase {
    std::string name;
    WellCase scale;
    wholerun::ControlRow solver;  // keyword blank: the default
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ScreenCase> screenCases() {
    const WellCase scales[] = {
        {"Ordinary1em4", -4, false, true},
        {"Tight1em12", -12, false, true},
        {"Tight1em15", -15, false, true},
        {"Lowered1em20", -20, true, true},
    };
    const std::pair<const char*, wholerun::ControlRow> solvers[] = {
        {"Default", {""}},      {"LdltF", {"#ldlt-f"}}, {"Pbcg", {"#pbcg"}},
        {"PSamg", {"#p-samg"}}, {"Amgcl", {"#amgcl"}},
    };
    std::vector<ScreenCase> cases;
    for (const WellCase& scale : scales)
        for (const auto& [solver, row] : solvers) cases.push_back({std::string(scale.name) + solver, scale, row});
    return cases;
}

class TightScreen : public ::testing::TestWithParam<ScreenCase> {};

// Every head of every layer of the three on the hand heads to the table's
// rounding (0.5 mm).
void expectLayersOnHandHeads(const ModelRun& run, const Heads& hand) {
    for (int mg = 1; mg <= 3; ++mg)
        for (int jz = 1; jz <= kRows; ++jz)
            for (int is = 1; is <= kColumns; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, jz, mg), "H"),
                            hand[static_cast<size_t>(jz - 1)][static_cast<size_t>(is - 1)], 5.01e-4)
                    << "column " << is << ", row " << jz << ", layer " << mg;
}

// Steady and transient, every head of every layer on the hand heads to the
// table's rounding (0.5 mm), the well's level Q / 3 / C below its cells,
// and the water the given heads bring the well's rate: the boundary
// table's flows (its nodes and the well's elements, whose sum is the
// well's summary record) close to a thousandth of the rate, where the
// table's decimals hold it (down to 1e-12 m/s: 4.32e-7 m3/d), steady and
// transient (the transient steps missed 0.12 % of the rate at 1e-12 m/s,
// their solves ending before their heads had settled).
TEST_P(TightScreen, AWellScreenedInEveryLayerTakesTheSameHeadsAtEveryScale) {
    const ScreenCase& c = GetParam();
    const Heads hand = handHeads();
    const double kf = std::pow(10.0, c.scale.ke);
    const double rate = 4.32e-7 * kf / 1e-12;
    const double screen = 2.0 * M_PI * 1e-4 * 15.0 / std::log(0.1404 * std::hypot(100.0, 100.0) / 0.1);
    EXPECT_NEAR(screen, 1.7813e-3, 1e-7);
    const double drop = 5.0 * kf / 3.0 / screen;  // Q / 3 / C, Q = 5 kf m3/s
    for (const bool steady : {true, false}) {
        SCOPED_TRACE(steady ? "steady" : "transient");
        const ModelRun run = wholerun::runModel(
            wellStrip(c.scale, steady, false, 3, c.solver.keyword.empty() ? nullptr : &c.solver),
            "tight_screen_" + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        expectLayersOnHandHeads(run, hand);
        const double wellCell = hand[kWellRow - 1][kWellColumn - 1];
        double given = 0.0, well = 0.0;
        int elements = 0;
        for (const auto& r : run.results("202002.01", "rand")) {
            const bool element = r.at("NAME").rfind("bwl", 0) == 0;
            if (element) {
                EXPECT_NEAR(ModelRun::number(r, "HR"), wellCell - drop, 5.01e-4) << "the well's level";
            }
            if (r.at("H").empty()) continue;
            elements += element ? 1 : 0;
            (element ? well : given) += ModelRun::number(r, "QR");
        }
        EXPECT_EQ(elements, 3);
        if (c.scale.ke < -12) continue;
        EXPECT_NEAR(well, -rate, 1e-3 * rate);
        EXPECT_NEAR(given, rate, 1e-3 * rate);
    }
}

INSTANTIATE_TEST_SUITE_P(ScalesAndSolvers, TightScreen, ::testing::ValuesIn(screenCases()),
                         [](const auto& info) { return info.param.name; });

// The same well at its rate and at a hundred-thousandth of it (Q / 3 / T =
// 1e-5 / 9 m a layer, its cell 1.2e-6 m below the line), at 1e-4 m/s and
// with cells of 1e-20 m/s under the default #kfmin, which takes them at
// 1e-15 m/s: 4.32e-15 m3/d against the 1.2e-9 m3/d the strip carries, less
// than its solves resolve of its cells' flows. Beside them the whole rate
// at 1e-12 and (#kfmin lowered) 1e-20 m/s. The layers and the screens are
// alike, so each screen takes Q / 3 at every scale and every rate (its
// whole conductance's share of the three equal ones): each element's QR in
// the boundary table (12 places: six digits in its exponent form) is Q / 3
// to 1e-5 of it, the heads of every layer are the hand heads of Q / T (the
// line's where the rate is 1e-5: 99.550 m in the well's cell), to the
// table's rounding, and the well's cell in the wells table (four decimals)
// 99.4422 m at the whole rate (hand 99.44217 m), steady and transient.
TEST(TightScreenShares, EveryScreenTakesItsShareOfTheRateAtEveryScaleAndRate) {
    struct Case {
        WellCase scale;
        double rateFactor;
        double cellKf;  // as the run takes it (#kfmin)
    };
    const Case cases[] = {
        {kCases[0], 1.0, 1e-4},
        {{"Ordinary1em4SmallRate", -4, false, true}, 1e-5, 1e-4},
        {kCases[1], 1.0, 1e-12},
        {kCases[3], 1.0, 1e-20},
        {{"Raised1em20", -20, false, true}, 1.0, 1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.name);
        const double rate = 4.32e-7 * c.rateFactor * std::pow(10.0, c.scale.ke + 12);  // m3/d
        const Heads hand = handHeads(rate / 86400.0 / 3.0 / (15.0 * c.cellKf));
        for (const bool steady : {true, false}) {
            SCOPED_TRACE(steady ? "steady" : "transient");
            const ModelRun run = wholerun::runModel(wellStrip(c.scale, steady, false, 3, nullptr, 0, c.rateFactor),
                                                    std::string("tight_screen_shares_") + c.scale.name);
            ASSERT_EQ(run.status, 0) << run.report();
            expectLayersOnHandHeads(run, hand);
            int elements = 0;
            for (const auto& r : run.results("202002.01", "rand")) {
                if (r.at("NAME").rfind("bwl", 0) != 0 || r.at("H").empty()) continue;
                ++elements;
                EXPECT_NEAR(ModelRun::number(r, "QR"), -rate / 3.0, 1e-5 * rate / 3.0) << r.at("QR");
            }
            EXPECT_EQ(elements, 3);
            const std::vector<wholerun::Record> wells = run.where("202002.01", "rbru", "NAME", "bwl");
            ASSERT_EQ(wells.size(), 4u) << run.report();
            const double wellCell = hand[kWellRow - 1][kWellColumn - 1];
            if (c.rateFactor == 1.0 && c.cellKf != 1e-15) {
                EXPECT_NEAR(wellCell, 99.44217, 5e-6);
            }
            for (size_t e = 0; e < 3; ++e) {
                EXPECT_NEAR(ModelRun::number(wells[e], "H"), wellCell, 5.01e-5) << "element " << e + 1;
                EXPECT_NEAR(ModelRun::number(wells[e], "Q"), -rate / 3.0, 1e-3 * rate / 3.0) << wells[e].at("Q");
            }
        }
    }
}

// The well of the same screens of 1e-4 m/s in layers 1 and 2 of the three
// alone, at ten times the rate (Q = 50 kf m3/s, Q / T = 10/9 m). Layer 3
// feeds the well through layer 2, so the screens' shares follow how
// strongly they outweigh the layers' exchange V = 667 kf beside them, C / V
// = 2.7 at 1e-4 m/s and 2.7e6 at 1e-12: the strip's equations solved by
// hand (well_strip_hand.h, in units of kf: T = 15, V = 1e4 / 15, C =
// 1.7813e-3 / kf) give 49.80 / 50.20 % at 1e-4 m/s, where the layers'
// exchange holds the two cells within 1.1e-2 m of each other, and 34.25 /
// 65.75 % at 1e-12 m/s and below, where the screens hold the two cells at
// one head (98.46382 m, the well's level 1e-8 m below; 98.45657 and
// 98.46760 m at 1e-4 m/s, the level 97.05859 m):
// a screen of a given conductivity in tighter cells is a stronger screen,
// and its share the cells' own. Screens of their cells' own 1e-20 m/s (C
// = 17.813 kf) outweigh them as those of 1e-4 m/s do cells of 1e-4 m/s,
// and share the rate as they do. Each screen's QR in the boundary table is
// its hand flow to a thousandth of the rate, where the table's decimals
// hold it (down to 1e-12 m/s: 4.32e-6 m3/d, to 1e-9); every head of every
// layer, the layers' 4 to 7 mm apart between the two splits, on the hand
// heads to the table's rounding (0.5 mm). The transient run's solves stop
// at #epsm 1e-8 m; the next test runs it at the default. Under every solver
// the input can choose.
class TwoScreens : public ::testing::TestWithParam<ScreenCase> {};

std::vector<ScreenCase> twoScreenCases() {
    std::vector<ScreenCase> cases = screenCases();
    cases.push_back({std::string(kCases[4].name) + "Default", kCases[4], {""}});
    return cases;
}

// The hand heads of the case's strip with its screens in layers 1 and 2,
// in units of kf.
wellstrip::LayeredHeads twoScreenHeads(const WellCase& c) {
    const double kf = std::pow(10.0, c.ke);
    const double screen = 2.0 * M_PI * 1e-4 * 15.0 / std::log(0.1404 * std::hypot(100.0, 100.0) / 0.1);
    const double C = c.screen ? screen / kf : screen / 1e-4;
    return wellstrip::layeredHeads(15.0, 1e4 / 15.0, {C, C, 0.0}, 50.0);
}

TEST_P(TwoScreens, TheScreensShareTheRateAsTheStripsEquationsGive) {
    const WellCase& c = GetParam().scale;
    const wholerun::ControlRow& solver = GetParam().solver;
    const double kf = std::pow(10.0, c.ke);
    const wellstrip::LayeredHeads hand = twoScreenHeads(c);
    const double share = hand.flows[0] / 50.0;
    EXPECT_NEAR(share, c.ke == -4 || !c.screen ? 0.4980 : 0.3425, 1e-4);
    EXPECT_NEAR(hand.flows[1] / 50.0, 1.0 - share, 1e-12);
    const double rate = 4.32e-6 * kf / 1e-12;
    for (const bool steady : {true, false}) {
        SCOPED_TRACE(steady ? "steady" : "transient");
        Model model = wellStrip(c, steady, false, 3, solver.keyword.empty() ? nullptr : &solver, 2, 10.0);
        if (!steady) model.control.push_back({"#epsm", "", "", "", "", "1", "-8"});
        const ModelRun run = wholerun::runModel(model, "two_screens_" + GetParam().name);
        ASSERT_EQ(run.status, 0) << run.report();
        for (int mg = 1; mg <= 3; ++mg)
            for (int jz = 1; jz <= kRows; ++jz)
                for (int is = 1; is <= kColumns; ++is)
                    EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, jz, mg), "H"),
                                hand.layers[static_cast<size_t>(mg - 1)][static_cast<size_t>(jz - 1)]
                                           [static_cast<size_t>(is - 1)],
                                5.01e-4)
                        << "column " << is << ", row " << jz << ", layer " << mg;
        std::vector<double> seen(3, 0.0);
        int elements = 0;
        for (const auto& r : run.results("202002.01", "rand")) {
            if (r.at("NAME").rfind("bwl", 0) != 0 || r.at("H").empty()) continue;
            ++elements;
            const int mg = std::stoi(r.at("MG"));
            ASSERT_TRUE(mg == 1 || mg == 2) << r.at("MG");
            seen[static_cast<size_t>(mg - 1)] = -ModelRun::number(r, "QR");
        }
        EXPECT_EQ(elements, 2);
        if (c.ke < -12) continue;
        for (size_t l = 0; l < 2; ++l)
            EXPECT_NEAR(seen[l] / rate, hand.flows[l] / 50.0, 1e-3) << "layer " << l + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(ScalesAndSolvers, TwoScreens, ::testing::ValuesIn(twoScreenCases()),
                         [](const auto& info) { return info.param.name; });

// Two wells each with the screens above (layers 1 and 2), each at its own
// rate QA and QB (QA + QB = 50 kf m3/s, or QB a hundred-thousandth of QA),
// both in the well's cell or the second in the cell east of it, their
// screens in the same layers. In one cell the screens are parallel
// conductances C between each well's level and the cells' heads, so that
// well w's screen k takes Qw / 2 and the flow carried from layer to layer,
// the same through either well: C (hk - (h1 + h2) / 2), which the heads of
// tight cells do not resolve (at 1e-12 m/s QB's screens carry +-3.94 kf
// m3/s beside its 2.5e-4). The strip's equations with both wells, solved by
// hand (wellsHeads), give every screen's flow: each screen's QR in the
// boundary table is its hand flow to a thousandth of QA + QB, each well's
// screens take its rate, and the wells' cells their hand heads, at 1e-4
// and 1e-12 m/s.
TEST(TwoWells, EachWellsScreensTakeItsOwnRateAndTheFlowTheyCarry) {
    struct Case {
        const char* name;
        WellCase scale;
        double QA, QB;  // kf m3/s
        int columnB;    // the second well's column
    };
    const Case cases[] = {
        {"OneCellOrdinary", kCases[0], 40.0, 10.0, kWellColumn},
        {"OneCellTight", kCases[1], 40.0, 10.0, kWellColumn},
        {"OneCellTightSmallSecond", kCases[1], 50.0, 5e-4, kWellColumn},
        {"OneCellOrdinarySmallSecond", kCases[0], 50.0, 5e-4, kWellColumn},
        {"NeighboursOrdinary", kCases[0], 40.0, 10.0, kWellColumn + 1},
        {"NeighboursTight", kCases[1], 40.0, 10.0, kWellColumn + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double kf = std::pow(10.0, c.scale.ke), Q = c.QA + c.QB;
        const double screen = 2.0 * M_PI * 1e-4 * 15.0 / std::log(0.1404 * std::hypot(100.0, 100.0) / 0.1);
        const double C = screen / kf;
        const wellstrip::WellsHeads hand =
            wellstrip::wellsHeads(15.0, 1e4 / 15.0, 3,
                                  {{kWellColumn, kWellRow, {C, C, 0.0}, c.QA}, {c.columnB, kWellRow, {C, C, 0.0}, c.QB}});
        Model model = wellStrip(c.scale, true, false, 3, nullptr, 2, c.QA / 5.0);
        // The second well: the first's rows under its own name, cell and rate.
        std::vector<wholerun::NamedRow> second;
        for (const wholerun::NamedRow& r : model.tables["rast"].rows)
            if (r.at("NAME") == "bwl") second.push_back(r), second.back()["NAME"] = "bw2";
        for (wholerun::NamedRow& r : second) r["IS"] = std::to_string(c.columnB);
        for (const wholerun::NamedRow& r : second) model.tables["rast"].rows.push_back(r);
        wholerun::NamedRow value = model.tables["rabe"].rows.back();
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.6E", -c.QB * kf * 86400.0);
        value["NAME"] = "bw2";
        value["IS"] = std::to_string(c.columnB);
        value["RANDWERT"] = rate;
        model.tables["rabe"].rows.push_back(value);
        const ModelRun run = wholerun::runModel(model, std::string("two_wells_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const int is : {kWellColumn, c.columnB})
            for (int mg = 1; mg <= 3; ++mg)
                EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, kWellRow, mg), "H"),
                            hand.layers[static_cast<size_t>(mg - 1)][kWellRow - 1][static_cast<size_t>(is - 1)],
                            5.01e-4)
                    << "column " << is << ", layer " << mg;
        for (const auto& [name, w] : {std::pair{"bwl", 0}, std::pair{"bw2", 1}}) {
            SCOPED_TRACE(name);
            double sum = 0.0;
            int elements = 0;
            for (const auto& r : run.results("202002.01", "rand")) {
                if (r.at("NAME").rfind(name, 0) != 0 || r.at("H").empty()) continue;
                ++elements;
                const int mg = std::stoi(r.at("MG"));
                ASSERT_TRUE(mg == 1 || mg == 2) << r.at("MG");
                const double q = -ModelRun::number(r, "QR") / (kf * 86400.0);
                EXPECT_NEAR(q, hand.flows[static_cast<size_t>(w)][static_cast<size_t>(mg - 1)], 1e-3 * Q)
                    << "layer " << mg << ": " << r.at("QR");
                sum += q;
            }
            EXPECT_EQ(elements, 2);
            EXPECT_NEAR(sum, w == 0 ? c.QA : c.QB, 1e-3 * Q);
        }
    }
}

// The transient run of the two screens above at the default #epsm of 5e-5 m
// (each day's solves stop at it), under every solver the input can choose:
// every head of the saved heads (single precision, 7.6e-6 m near 100 m)
// within #epsm of the hand heads of the strip's equations, solved directly
// (well_strip_hand.h; the month settles the strip to 4e-9 m), and every
// day's volume-balance error within 1e-4 of the step's water, its inflow
// and outflow over the day and its change in storage. At 1e-12 m/s and
// below the cells of the well's screens are joined 1e4 times as strongly as
// their own terms: while the conjugate gradients took the well's level
// before its cells, the cells of layer 3 below them stayed 0.32 mm above
// their hand heads, and each day's balance missed 1.5e-4 of its water, the
// given heads bringing 4.31872e-6 of the well's 4.32e-6 m3/d. At 1e-4 m/s,
// and with screens of the cells' own 1e-20 m/s, where nothing is joined
// so, the heads lie within 6e-6 m, the balance within 6e-6 of the water.
class TwoScreensAtTheDefaultTolerance : public StoreFixture, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

TEST_P(TwoScreensAtTheDefaultTolerance, EveryHeadLiesWithinItOfTheHandHeadsAndEveryDayBalances) {
    const WellCase& c = GetParam().scale;
    const wholerun::ControlRow& solver = GetParam().solver;
    const double kf = std::pow(10.0, c.ke);
    const wellstrip::LayeredHeads hand = twoScreenHeads(c);
    // The well's cells one head where the screens outweigh the layers'
    // exchange, 1.1e-2 m apart at 1e-4 m/s (and with screens of the cells'
    // own 1e-20 m/s); layer 3 below them 98.4909 m (98.4874 m where the
    // screens hold the cells at one head).
    const bool alike = c.ke == -4 || !c.screen;
    const double wellCell = hand.layers[0][kWellRow - 1][kWellColumn - 1];
    EXPECT_NEAR(hand.layers[1][kWellRow - 1][kWellColumn - 1] - wellCell, alike ? 1.1e-2 : 0.0, 1e-3);
    EXPECT_NEAR(hand.layers[2][kWellRow - 1][kWellColumn - 1], alike ? 98.4909 : 98.4874, 1e-4);
    Model model = wellStrip(c, false, false, 3, solver.keyword.empty() ? nullptr : &solver, 2, 10.0);
    model.control.push_back({"#retten", "r"});
    model.control.push_back({"#smaske", "r"});
    model.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200201"}}}};
    model.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", "20200201"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    const ModelRun run = wholerun::runModel(model, "two_screens_default_" + GetParam().name);
    ASSERT_EQ(run.status, 0) << run.report();
    // The saved heads, one per volume, the layers from the bottom up; each
    // the result table's to its rounding.
    const std::vector<double> h = run.saved("h_202002.01");
    ASSERT_EQ(h.size(), static_cast<size_t>(3 * kRows * kColumns)) << run.report();
    for (int mg = 1; mg <= 3; ++mg)
        for (int jz = 1; jz <= kRows; ++jz)
            for (int is = 1; is <= kColumns; ++is) {
                const double saved = h[static_cast<size_t>(((3 - mg) * kRows + jz - 1) * kColumns + is - 1)];
                EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, jz, mg), "H"), saved, 5.01e-4);
                EXPECT_NEAR(saved,
                            hand.layers[static_cast<size_t>(mg - 1)][static_cast<size_t>(jz - 1)]
                                       [static_cast<size_t>(is - 1)],
                            5e-5)
                    << "column " << is << ", row " << jz << ", layer " << mg;
            }
    const std::vector<double> in = run.listed("sources rate per time step");
    const std::vector<double> out = run.listed("sinks rate per time step");
    const std::vector<double> stored = run.listed("change in storage per time step");
    const std::vector<double> missed = run.listed("volume-balance-error");
    ASSERT_EQ(missed.size(), 31u) << run.report();
    ASSERT_TRUE(in.size() == missed.size() && out.size() == missed.size() && stored.size() == missed.size());
    for (size_t k = 0; k < missed.size(); ++k)
        EXPECT_LE(std::fabs(missed[k]), 1e-4 * (in[k] + out[k] + std::fabs(stored[k]))) << "day " << k + 1;
    // The given heads bring the well's rate, 4.32e-6 m3/d at 1e-12 m/s.
    EXPECT_NEAR(in.back(), 4.32e-6 * kf / 1e-12, 1e-4 * 4.32e-6 * kf / 1e-12);
}

std::vector<ScreenCase> defaultToleranceCases() {
    std::vector<ScreenCase> cases;
    for (const ScreenCase& c : screenCases())
        if (c.scale.ke != -15) cases.push_back(c);
    cases.push_back({std::string(kCases[4].name) + "Default", kCases[4], {""}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ScalesAndSolvers, TwoScreensAtTheDefaultTolerance, ::testing::ValuesIn(defaultToleranceCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
