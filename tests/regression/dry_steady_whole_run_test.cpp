// Steady runs whose cells fall dry, through whole runs of the built engine.
//
// The strip: 10 x 3 cells of 100 m (or rows of 40 m), one unconfined
// layer from 0 m to 20 m of 1e-4 m/s, ne 0.2; the head 10 m given in the
// first column (on its west faces, half a cell from the centres). A cell
// of the sill lies from 6 m to 20 m. Each row carries q, so that Dupuit's
// discharge between the west faces and a cell centre x gives its head:
// h(x)^2 = 10^2 - 2 q x / (K dy), the conductance of the mean saturated
// thickness between two cells passing K dy (h_i^2 - h_j^2) / (2 dx)
// exactly.
//
// A steady run repeats its flow step over the span until the balance
// closes. A cell resting dry on its floor beside a lower neighbour passes
// nothing to it until its water rises above the dry height, and then
// passes the water of that neighbour's half thickness: its flow jumps, the
// cells around it swing between dry and wet sub-steps, and no repetition
// ended where the one before did (VELDRA 75 on each of these strips).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/cell_place.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kK = 1e-4, kH0 = 10.0, kDx = 100.0, kDay = 86400.0;

enum class Feature {
    Seepage,       // the sill under column 9, the head 3 m on the east faces
    DryBeyond,     // the sill under column 10, beyond the withdrawals of column 9
    WellBeside,    // a well (kind b) in cell 9/2 held at its bottom, the sill under column 8
    BeyondItsCell,  // withdrawals of column 9 beyond what the strip gives
    BeyondToASill   // the same, the sill under column 10, the head 3 m on its east faces
};

struct Case {
    const char* what;
    Feature feature;
    const char* unit = "day";  // the run's time unit
    double dy = 100.0;         // the rows' height, m
    double days = 1000.0;      // the span from #beginn to #end, days
    bool refined = false;      // column 9 divided 3 x 3 by #lokale, its withdrawals on its middle sub-column
    bool shared = false;       // each row's withdrawal given as three of a third in its cell
    int layers = 1;            // more: the strip is layer layers - 1, the others without thickness
    bool centred = false;      // refined: each row's withdrawal given without x, y, held by the centre sub-cell
};

// The layer of the strip's cells.
int stripLayer(const Case& c) {
    return c.layers == 1 ? 1 : c.layers - 1;
}

int sillColumn(Feature f) {
    return f == Feature::Seepage                                  ? 9
           : f == Feature::DryBeyond || f == Feature::BeyondToASill ? 10
           : f == Feature::WellBeside                               ? 8
                                                                    : 0;
}

// The withdrawal of each row of column 9, m3/d per 100 m of row.
double withdrawal(Feature f) {
    return f == Feature::DryBeyond ? -38.1 : f == Feature::BeyondItsCell || f == Feature::BeyondToASill ? -200.0 : 0.0;
}

// The run's span in its time unit: days, or 24 times as many hours.
double span(const Case& c) {
    return std::string(c.unit) == "hour" ? 24.0 * c.days : c.days;
}

// The result tables at the span's end.
std::string endLabel(const Case& c) {
    return fixed(span(c), 0);
}

Model stripModel(const Case& c) {
    Model m;
    m.name = "drys";
    m.columns = 10;
    m.rows = 3;
    m.dy.assign(3, c.dy);
    m.layers = c.layers;
    const int sill = sillColumn(c.feature), layer = stripLayer(c);
    m.cell = [sill, layer, refined = c.refined](int is, int, int mg) {
        NamedRow r = mg != layer  ? wholerun::aquifer(mg < layer ? 20.0 : 0.0, 0.0, "1.00", -4, 0.0)
                     : is == sill ? wholerun::aquifer(6.0, 14.0, "1.00", -4, kH0)
                                  : wholerun::aquifer(0.0, 20.0, "1.00", -4, kH0);
        if (refined) r["R"] = is == 9 && mg == layer ? "x" : "";
        return r;
    };
    const std::string mg = std::to_string(layer);
    if (c.refined) m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
    m.control = wholerun::unitRun(c.unit, 0.0, span(c), span(c));
    m.control.insert(m.control.begin() + 1, {"#statio"});
    m.control.push_back({"#epsst", "", "", "", "", "1.0", "-2"});
    if (c.refined) m.control.push_back({"#lokale", "", "", "", "3"});
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", endLabel(c)}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    // A withdrawal per 100 m of row, the same per metre of row on every
    // height of row.
    const double rate = withdrawal(c.feature) * c.dy / 100.0;
    for (int jz = 1; jz <= 3; ++jz) {
        const std::string j = std::to_string(jz);
        wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", j}, {"MG", mg}, {"ART", "1"}}, "10.000", "0");
        if (c.feature == Feature::Seepage || c.feature == Feature::BeyondToASill)
            wholerun::addBoundary(m, {{"NAME", "low"}, {"IS", "10"}, {"JZ", j}, {"MG", mg}, {"ART", "1"}}, "3.000",
                                  "0");
        if (rate != 0.0 && (!c.refined || c.centred) && !c.shared)
            wholerun::addBoundary(m, {{"NAME", "pmp"}, {"IS", "9"}, {"JZ", j}, {"MG", mg}, {"ART", "2"}},
                                  fixed(rate, 3), "0");
        // Shared: a third of the rate in three rows of the cell; refined,
        // on each sub-cell of the middle sub-column, at the cell's centre
        // line, so that the withdrawals stand where the coarse cell's does.
        for (int s = 1; rate != 0.0 && ((c.refined && !c.centred) || c.shared) && s <= 3; ++s) {
            const std::string name = "p" + j + std::to_string(s);
            NamedRow node = {{"NAME", name}, {"IS", "9"}, {"JZ", j}, {"MG", mg}, {"ART", "2"}};
            if (c.refined) {
                node["X"] = fixed(m.centreX(9), 2);
                node["Y"] = fixed(m.centreY(jz) + (s - 2) * c.dy / 3.0, 2);
                node["NAME_EXT"] = name;
            }
            wholerun::addBoundary(m, node, fixed(rate / 3.0, 3), "0");
        }
    }
    if (c.refined && !c.centred)
        m.tables["rast"].fields = WHOLERUNFIELDS::with(m.tables["rast"].fields,
                                                       {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
    if (c.feature == Feature::WellBeside) {
        m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", "9"}, {"JZ", "2"}, {"MG", "0"}, {"ART", "b"},
                                         {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}});
        m.tables["rast"].rows.push_back(
            {{"NAME", "brn"}, {"IS", "9"}, {"JZ", "2"}, {"MG", "1"}, {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "k"}});
        m.tables["rabe"].rows.push_back(
            {{"NAME", "brn"}, {"IS", "9"}, {"JZ", "2"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", "-500.000"}});
        m.control.push_back({"#brunne", "r"});
        m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                            {{{"NAME", "brn"},
                              {"IS", "9"},
                              {"JZ", "2"},
                              {"X", fixed(m.centreX(9), 2)},
                              {"Y", fixed(m.centreY(2), 2)},
                              {"NAME_EXT", "well"}}}};
    }
    return m;
}

// The sum of the flows (QR, m3/d) of the boundaries of a stem.
double flows(const ModelRun& run, const std::string& label, const std::string& stem) {
    double sum = 0.0;
    for (const Record& r : run.where(label, "rand", "NAME", stem)) sum += ModelRun::number(r, "QR");
    return sum;
}

// Dupuit's head at the distance x from the west faces of a row carrying q
// (m3/s) over the height dy.
double dupuit(double q, double x, double dy) {
    return std::sqrt(kH0 * kH0 - 2.0 * q * x / (kK * dy));
}

// The heads of a strip whose column 9 is held at its bottom of 0 m: each
// row of columns 1 to 8 on Dupuit's curve of q (m3/s per row) to 2 cm,
// column 9 at 0 m.
void expectHeldStrip(const ModelRun& run, const std::string& label, double q, double dy) {
    for (int jz = 1; jz <= 3; ++jz) {
        for (int is = 1; is <= 8; ++is) {
            const double h = ModelRun::number(run.cell(label, is, jz, 1), "H");
            EXPECT_NEAR(h, dupuit(q, (is - 0.5) * kDx, dy), 0.02) << is << " " << jz;
        }
        EXPECT_NEAR(ModelRun::number(run.cell(label, 9, jz, 1), "H"), 0.0, 1e-3) << jz;
    }
}

// Each strip's steady run ends with its balance closed, its dry cells named
// (VELDRA 79: how many and the first), and the flows and heads of the
// closed forms:
//
// - Seepage onto the sill: the rows pass q from the west faces over the
//   sill, resting on its floor at 6 m, to the head of 3 m on the east
//   faces. With the sill's water on its floor, Dupuit's discharge to cell
//   8 equals what cell 8 passes onto the sill through its half thickness,
//   K dy (h8 / 2) (h8 - 6) / dx = K dy (10^2 - h8^2) / (15 dx), so that
//   8.5 h8^2 - 45 h8 - 100 = 0: h8 = 6.980 m and q = 29.54 m3/d per row of
//   100 m (the sill's few centimetres of water move it by 0.5 %). The
//   heads of columns 1 to 8 lie on Dupuit's curve of the flow the given
//   heads bring, cell 10's on that to the east faces, h10^2 = 3^2 + q dx /
//   (K dy), all within the swing of the sill's water (2 cm, 5 cm at cell
//   10); the east takes what the west brings.
// - The cell beyond the withdrawals: column 9 gives 38.1 m3/d per row, the
//   sill under column 10 stands dry beyond it: its heads at its floor, its
//   flows 0 (the withdrawals take what the given heads bring, its velocity
//   0, column 9's that of its west face alone), and columns 1 to 9 on
//   Dupuit's curve of 38.1 m3/d (h9 = 5.004 m) to the millimetre.
// - The well beside the sill: the well cannot take its 500 m3/d, is held
//   at its bottom (BRVIER 111) and takes what the strip gives; the given
//   heads bring what it takes.
//
// The same in hours and on rows of 40 m: the heads alike, the flows per
// metre of row alike.
TEST(DrySteady, ASteadyRunWhoseCellsFallDryClosesItsBalanceAndNamesThem) {
    const Case cases[] = {
        {"seepage onto a sill", Feature::Seepage},
        {"seepage onto a sill, hours", Feature::Seepage, "hour"},
        {"seepage onto a sill, rows of 40 m", Feature::Seepage, "day", 40.0},
        {"a dry cell beyond the withdrawals", Feature::DryBeyond},
        {"a dry cell beyond the withdrawals, hours, rows of 40 m", Feature::DryBeyond, "hour", 40.0},
        {"a well beside a sill", Feature::WellBeside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelRun run = wholerun::runModel(stripModel(c), "dry_steady");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        // A withdrawal that its cell gives takes its rate: none is held at
        // its cell's bottom, none dropped.
        EXPECT_EQ(run.console.find("Message   74 in VELDRA"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Message   72 in VELDRA"), std::string::npos) << run.report();
        const size_t named = run.console.find("Message   79 in VELDRA");
        ASSERT_NE(named, std::string::npos) << run.report();
        const std::string text = run.console.substr(named, 600);
        const std::string label = endLabel(c);
        auto head = [&](int is, int jz) { return ModelRun::number(run.cell(label, is, jz, 1), "H"); };
        const double in = flows(run, label, "fix");
        ASSERT_GT(in, 0.0) << run.report();
        // Per row, m3/s.
        const double q = in / 3.0 / kDay;
        const double perMetre = 100.0 / c.dy;
        switch (c.feature) {
            case Feature::Seepage: {
                EXPECT_NE(text.find("holds      3 cells dry"), std::string::npos) << text;
                expectPlace(text, R"(\(the first:)", {9, 1, 1});
                const double h8 = (45.0 + std::sqrt(45.0 * 45.0 + 4.0 * 8.5 * 100.0)) / 17.0;
                const double qHand = kK * 100.0 * (kH0 * kH0 - h8 * h8) / (15.0 * kDx) * kDay;
                EXPECT_NEAR(h8, 6.980, 5e-4);
                EXPECT_NEAR(in / 3.0 * perMetre, qHand, 0.015 * qHand) << run.report();
                EXPECT_NEAR(flows(run, label, "low"), -in, 1e-3 * in) << run.report();
                for (int jz = 1; jz <= 3; ++jz) {
                    for (int is = 1; is <= 8; ++is)
                        EXPECT_NEAR(head(is, jz), dupuit(q, (is - 0.5) * kDx, c.dy), 0.02) << is << " " << jz;
                    EXPECT_GE(head(9, jz), 6.0 - 1e-3) << jz;
                    EXPECT_LT(head(9, jz), 6.1) << jz;
                    EXPECT_NEAR(head(10, jz), std::sqrt(9.0 + q * kDx / (kK * c.dy)), 0.05) << jz;
                }
                break;
            }
            case Feature::DryBeyond: {
                EXPECT_NE(text.find("holds      3 cells dry"), std::string::npos) << text;
                expectPlace(text, R"(\(the first:)", {10, 1, 1});
                EXPECT_NEAR(in * perMetre, 3.0 * 38.1, 0.01) << run.report();
                // The withdrawals take what the given heads bring: no water
                // passes into or out of the dry cells.
                EXPECT_NEAR(flows(run, label, "pmp"), -in, 1e-4 * in) << run.report();
                const double q = 38.1 / kDay * c.dy / 100.0;
                EXPECT_NEAR(dupuit(q, 8.5 * kDx, c.dy), 5.0035, 1e-4);
                for (int jz = 1; jz <= 3; ++jz) {
                    for (int is = 1; is <= 9; ++is)
                        EXPECT_NEAR(head(is, jz), dupuit(q, (is - 0.5) * kDx, c.dy), 1.5e-3) << is << " " << jz;
                    // Dry on its floor, within the dry height: no water
                    // moves in it, and column 9's velocity is that of its
                    // west face alone, Darcy's kf (h8 - h9) / (ne dx).
                    EXPECT_GE(head(10, jz), 6.0 - 1e-3) << jz;
                    EXPECT_LE(head(10, jz), 6.011) << jz;
                    EXPECT_EQ(ModelRun::number(run.cell(label, 10, jz, 1), "VX"), 0.0) << jz;
                    const double west = kK * (head(8, jz) - head(9, jz)) / (0.2 * kDx) * kDay;
                    EXPECT_NEAR(ModelRun::number(run.cell(label, 9, jz, 1), "VX"), west, 0.01 * west) << jz;
                }
                break;
            }
            case Feature::WellBeside: {
                EXPECT_NE(run.console.find("Message  111 in BRVIER"), std::string::npos) << run.report();
                const std::vector<Record> well = run.where(label, "rbru", "NAME", "brn");
                ASSERT_FALSE(well.empty()) << run.report();
                const double taken = ModelRun::number(well.back(), "Q");
                EXPECT_LT(taken, -50.0) << run.report();
                EXPECT_GT(taken, -500.0) << run.report();
                EXPECT_NEAR(in, -taken, 2e-3 * in) << run.report();
                for (int jz = 1; jz <= 3; ++jz) EXPECT_LT(head(8, jz), 6.1) << jz;
                break;
            }
            case Feature::BeyondItsCell:
            case Feature::BeyondToASill:
                break;
        }
    }
}

// Withdrawals beyond what the strip gives, over spans of 10, 100 and 1,000
// days: a row gives at most Dupuit's discharge to a head of 0 at the centre
// of column 9, K dy 10^2 / (2 x 850 m) = 50.82 m3/d, and a steady state of
// a withdrawal of 200 m3/d a row has its cell resting on its bottom, taking
// what flows to it. Each withdrawal is held at its cell's bottom and takes
// that (VELDRA 74 names the first, with what it takes and its rate): the
// run is accepted with its balance closed, the given heads bringing what
// the withdrawals take (0.05 %, five times #epsst) and that Dupuit's 50.82
// m3/d a row to 1 %, the heads of columns 1 to 8 on Dupuit's curve of that
// flow to 0 at column 9, its last balance's error what the tables show.
// With the sill beyond, column 10 rests dry on its floor and passes nothing.
// Without it, column 10 is a dead end that drains into the held cell by
// K dy h10^2 / (2 dx), its head falling as 1 / h10 = 1 / 10 + K dy t / (2
// dx ne A): the balance's 0.01 % of the withdrawals' 152.5 m3/d asks for
// h10 = 3.4 cm, some 13,600 days, which repetitions of 10 days reach only
// after about 1,400 of them: with #iterat 1000 the run ends with VELDRA 77
// (the error still falling), its last balance already the given heads'
// Dupuit flow within 0.05 % of what the withdrawals take; spans of 100
// days and more settle it. Taken whole in the cell's wet sub-steps
// and not at all in its dry ones, the withdrawals had no steady flow: the
// runs ended with VELDRA 75 or 77 (or took 100, 50 and 51 m3/d a row as
// steady where the given heads brought 25.2, 48.6 and 50.3).
TEST(DrySteady, AWithdrawalItsCellCannotGiveTakesWhatFlowsToIt) {
    struct Span {
        Case c;
        bool runsOut = false;  // VELDRA 77: the dead end still drains
    };
    const Span spans[] = {
        {{"10 days", Feature::BeyondItsCell, "day", 100.0, 10.0}, true},
        {{"100 days", Feature::BeyondItsCell, "day", 100.0, 100.0}},
        {{"1,000 days", Feature::BeyondItsCell, "day", 100.0, 1000.0}},
        {{"10 days in hours", Feature::BeyondItsCell, "hour", 100.0, 10.0}, true},
        {{"100 days on rows of 40 m", Feature::BeyondItsCell, "day", 40.0, 100.0}},
        {{"1,000 days on rows of 40 m", Feature::BeyondItsCell, "day", 40.0, 1000.0}},
        {{"1,000 days in hours on rows of 40 m", Feature::BeyondItsCell, "hour", 40.0, 1000.0}},
        {{"a sill beyond, 10 days", Feature::BeyondToASill, "day", 100.0, 10.0}},
        {{"a sill beyond, 100 days", Feature::BeyondToASill, "day", 100.0, 100.0}},
        {{"a sill beyond, 1,000 days", Feature::BeyondToASill, "day", 100.0, 1000.0}},
        {{"a sill beyond, 10 days in hours on rows of 40 m", Feature::BeyondToASill, "hour", 40.0, 10.0}},
    };
    const double capacity = kK * 100.0 * kH0 * kH0 / (2.0 * 8.5 * kDx) * kDay;
    EXPECT_NEAR(capacity, 50.82, 0.005);
    // The dead end's head at which it releases 0.01 % of the three rows'
    // withdrawals, and the days it takes to fall there from 10 m.
    const double h10 = std::sqrt(1e-4 * 3.0 * capacity / kDay / 3.0 * 2.0 * kDx / (kK * 100.0));
    EXPECT_NEAR(h10, 0.034, 5e-4);
    const double days = (1.0 / h10 - 1.0 / kH0) * 2.0 * kDx * 0.2 * kDx * kDx / (kK * 100.0) / kDay;
    EXPECT_GT(days, 10.0 * 1000.0);
    EXPECT_LT(days, 100.0 * 1000.0);
    for (const auto& [c, runsOut] : spans) {
        SCOPED_TRACE(c.what);
        const ModelRun run = wholerun::runModel(stripModel(c), "dry_steady_span");
        const std::string label = endLabel(c);
        const double perMetre = 100.0 / c.dy;
        for (const char* refused : {"Message   75 in VELDRA", "Message   72 in VELDRA"})
            EXPECT_EQ(run.console.find(refused), std::string::npos) << refused << run.report();
        // The note names the first withdrawal, what it takes and its rate
        // in the flow unit of the listing, also where VELDRA 77 ends the
        // run: after it, the error that ends the run coming first.
        const size_t note = run.console.find("Message   74 in VELDRA");
        ASSERT_NE(note, std::string::npos) << run.report();
        const std::string why = run.console.substr(note, 800);
        EXPECT_NE(why.find("holds      3 withdrawals"), std::string::npos) << why;
        expectPlace(why, R"(the\s+first\s+pmp\s+from the cell of)", {9, 1, 1});
        std::smatch cut;
        ASSERT_TRUE(std::regex_search(
            why, cut, std::regex(R"(whole\s+cell\): it takes\s+([-+.0-9E]+) (\S+) +of its\s+([-+.0-9E]+) (\S+)\.)")))
            << why;
        const double perDay = cut[2] == "m3/h" ? 24.0 : cut[2] == "m3/s" ? kDay : 1.0;
        EXPECT_EQ(cut[2], cut[4]) << why;
        EXPECT_NEAR(-std::stod(cut[1]) * perDay * perMetre, capacity, 0.01 * capacity) << why;
        EXPECT_NEAR(-std::stod(cut[3]) * perDay * perMetre, 200.0, 1e-3) << why;
        // The held cells pass what flows to them to the withdrawals: they
        // are none of the cells resting dry that VELDRA 79 names, which
        // are the sill's beyond them alone.
        const size_t dry = run.console.find("Message   79 in VELDRA");
        if (c.feature == Feature::BeyondToASill) {
            ASSERT_NE(dry, std::string::npos) << run.report();
            const std::string text = run.console.substr(dry, 1000);
            EXPECT_NE(text.find("holds      3 cells dry"), std::string::npos) << text;
            expectPlace(text, R"(\(the first:)", {10, 1, 1});
            EXPECT_NE(text.find("A cell held at its"), std::string::npos) << text;
        } else {
            EXPECT_EQ(dry, std::string::npos) << run.report();
        }
        // The last balance shown: input (the given heads) and output (the
        // withdrawals), m3/d.
        const size_t last = run.console.rfind("Time-independent balance:  error");
        ASSERT_NE(last, std::string::npos) << run.report();
        std::smatch found;
        const std::string tail = run.console.substr(last, 200);
        ASSERT_TRUE(std::regex_search(
            tail, found, std::regex(R"(error +([-+.0-9]+) %,\s+input: +([-+.0-9E]+) m3/d +output: +([-+.0-9E]+) m3/d)")))
            << tail;
        const double error = std::stod(found[1]), input = std::stod(found[2]), output = std::stod(found[3]);
        EXPECT_NEAR(input / 3.0 * perMetre, capacity, 0.01 * capacity) << tail;
        EXPECT_NEAR(output, input, 5e-4 * input) << tail;
        EXPECT_LT(error, 0.05) << tail;
        if (runsOut) {
            // The note comes before the message that ends the run, as it
            // comes before the verdict of a steady state.
            const size_t verdict = run.console.find("Message   77 in VELDRA");
            EXPECT_NE(verdict, std::string::npos) << run.report();
            EXPECT_LT(note, verdict) << run.report();
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
            EXPECT_FALSE(std::filesystem::exists(run.resultFile(label, "res0"))) << run.report();
            // The dead end still drains into the held cell.
            EXPECT_GT(output, input) << tail;
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Message   77 in VELDRA"), std::string::npos) << run.report();
        const double in = flows(run, label, "fix");
        const double out = -flows(run, label, "pmp");
        ASSERT_GT(in, 0.0) << run.report();
        EXPECT_NEAR(out, in, 5e-4 * in) << run.report();
        EXPECT_NEAR(in / 3.0 * perMetre, capacity, 0.01 * capacity) << run.report();
        EXPECT_LE(error, std::fabs(out - in) * 200.0 / (in + out) + 1e-3) << tail;
        // Per row, m3/s: Dupuit's curve of it to 0 at the withdrawals.
        expectHeldStrip(run, label, in / 3.0 / kDay, c.dy);
    }
}

// The last run balance of the listing (SOVIER 1): its sources' rate (m3/d)
// times the step's span of days, and the volume its balance misses, m3.
struct RunBalance {
    double sources = 0.0, missed = 0.0;
};

RunBalance lastRunBalance(const ModelRun& run, double days) {
    RunBalance b;
    const size_t at = run.console.rfind("sources rate per time step");
    if (at == std::string::npos) return b;
    std::smatch found;
    const std::string tail = run.console.substr(at, 300);
    if (!std::regex_search(tail, found,
                           std::regex(R"(sources rate per time step +: +([-+.0-9E]+) (\S+)[\s\S]*?)"
                                      R"(volume-balance-error +: +([-+.0-9E]+) m3)")))
        return b;
    const double perDay = found[2] == "m3/h" ? 24.0 : found[2] == "m3/s" ? kDay : 1.0;
    b.sources = std::stod(found[1]) * perDay * days;
    b.missed = std::stod(found[3]);
    return b;
}

// The withdrawals held at their cells' bottoms under #lokale: column 9
// divided 3 x 3, a third of each row's 200 m3/d on each sub-cell of its
// middle sub-column, on the centre line of the coarse cell, 850 m from the
// west faces; and three withdrawals of a third in each cell of the coarse
// grid, which share what flows to it by their rates (each took all of it,
// so that the run ended with VELDRA 75, its three rows taking 152.5 m3/d
// where 50.8 came). Held there, they take what the coarse run's withdrawals take,
// Dupuit's K dy 10^2 / (2 x 850 m) = 50.82 m3/d a row by hand, the given
// heads bringing it (both to 2e-4), and the same flows as the coarse run
// within 1e-3 m3/d a row or the steady tolerance's 0.01 % of them, which
// either run may leave (the sill beyond: 0.002 m3/d a row); over 100 and
// 1,000 days, in days and in hours, on rows of 40 m, with the sill beyond.
TEST(DrySteady, WithdrawalsHeldAtTheirCellsBottomsUnderLokaleOrSharedTakeTheCoarseFlow) {
    const Case cases[] = {
        {"100 days", Feature::BeyondItsCell, "day", 100.0, 100.0, true},
        {"1,000 days in hours", Feature::BeyondItsCell, "hour", 100.0, 1000.0, true},
        {"1,000 days on rows of 40 m", Feature::BeyondItsCell, "day", 40.0, 1000.0, true},
        {"a sill beyond, 100 days", Feature::BeyondToASill, "day", 100.0, 100.0, true},
        {"three in each cell, 100 days", Feature::BeyondItsCell, "day", 100.0, 100.0, false, true},
        {"three in each cell, 1,000 days in hours on rows of 40 m", Feature::BeyondItsCell, "hour", 40.0, 1000.0,
         false, true},
    };
    const double capacity = kK * 100.0 * kH0 * kH0 / (2.0 * 8.5 * kDx) * kDay;
    for (const Case& refined : cases) {
        SCOPED_TRACE(refined.what);
        Case coarse = refined;
        coarse.refined = false;
        coarse.shared = false;
        const ModelRun fine = wholerun::runModel(stripModel(refined), "dry_steady_lokale");
        const ModelRun run = wholerun::runModel(stripModel(coarse), "dry_steady_coarse");
        ASSERT_EQ(fine.status, 0) << fine.report();
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string label = endLabel(refined);
        const double perMetre = 100.0 / refined.dy;
        const size_t note = fine.console.find("Message   74 in VELDRA");
        ASSERT_NE(note, std::string::npos) << fine.report();
        EXPECT_NE(fine.console.substr(note, 400).find("holds      9 withdrawals"), std::string::npos)
            << fine.console.substr(note, 400);
        for (int jz = 1; jz <= 3; ++jz) {
            const std::string j = std::to_string(jz);
            double taken = 0.0;
            for (int s = 1; s <= 3; ++s) taken -= flows(fine, label, "p" + j + std::to_string(s));
            const std::vector<Record> coarseRow = run.where(label, "rand", "NAME", "pmp");
            double coarseTaken = 0.0;
            for (const Record& r : coarseRow)
                if (ModelRun::number(r, "JZ") == jz) coarseTaken = -ModelRun::number(r, "QR");
            EXPECT_NEAR(taken * perMetre, capacity, 2e-4 * capacity) << "row " << jz;
            EXPECT_NEAR(taken, coarseTaken, std::max(1e-3, 1e-4 * taken)) << "row " << jz;
        }
        const double in = flows(fine, label, "fix"), coarseIn = flows(run, label, "fix");
        EXPECT_NEAR(in, coarseIn, std::max(1e-3, 1e-4 * in));
        EXPECT_NEAR(in / 3.0 * perMetre, capacity, 2e-4 * capacity);
    }
}

// VELDRA 74 and 79 name the cell of their first withdrawal and first dry
// cell by its column, row and layer in its grid, its grid's magnifier and
// its sub-cell, each number in its own words: a cell of layer 100 was
// named "9   1100", column, row and layer running together. The strip whose
// withdrawals of 200 m3/d a row in column 9 are held at the bottom, the
// sill beyond them dry, as layer 100 of 101 layers whose others have no
// thickness: the withdrawals take Dupuit's K dy 10^2 / (2 x 850 m) = 50.82
// m3/d a row by hand, as in one layer, VELDRA 74 names column 9, row 1,
// layer 100 of the global grid and VELDRA 79 the sill's column 10, row 1,
// layer 100; with column 9 divided 3 x 3 by #lokale, VELDRA 74 names the
// sub-cell of column 9, row 1 that holds the first withdrawal: 2, 1 where
// the row's place puts it there, the centre sub-cell 2, 2 where the row
// gives no place (so in layer 100 of 101). The label before the cell is
// the row's name, "pmp", never its cell key's letters (layer 100 once read
// "A0"). Drawn through its centre sub-cell alone, each row takes what its
// given head passes in (the balance) and less than the undivided cell's
// 50.82 m3/d, but more than Dupuit's flow to a line held at the cell's east
// face, K dy 10^2 / (2 x 900 m) = 48.00 m3/d.
TEST(DrySteady, TheSteadyStatesMessagesNameTheCellByItsColumnRowLayerAndMagnifier) {
    const double capacity = kK * 100.0 * kH0 * kH0 / (2.0 * 8.5 * kDx) * kDay;
    struct Named {
        Case c;
        Place held;
        bool dry;  // VELDRA 79 names the sill's column 10, row 1
    };
    const Named cases[] = {
        {{"layer 100 of 101, a sill beyond", Feature::BeyondToASill, "day", 100.0, 100.0, false, false, 101},
         {9, 1, 100},
         true},
        {{"column 9 divided by #lokale", Feature::BeyondItsCell, "day", 100.0, 100.0, true}, {9, 1, 1, 0, 2, 1}, false},
        {{"layer 100 of 101 divided, no place given", Feature::BeyondItsCell, "day", 100.0, 100.0, true, false, 101,
          true},
         {9, 1, 100, 0, 2, 2},
         false},
    };
    for (const auto& [c, held, dry] : cases) {
        SCOPED_TRACE(c.what);
        const ModelRun run = wholerun::runModel(stripModel(c), "dry_steady_named");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string label = endLabel(c);
        const size_t note = run.console.find("Message   74 in VELDRA");
        ASSERT_NE(note, std::string::npos) << run.report();
        expectPlace(run.console.substr(note, 800), "from the cell of", held);
        const size_t named = run.console.find("Message   79 in VELDRA");
        ASSERT_EQ(named != std::string::npos, dry) << run.report();
        if (dry) expectPlace(run.console.substr(named, 800), R"(\(the first:)", {10, 1, stripLayer(c)});
        if (c.centred) {
            expectPlace(run.console.substr(note, 800), R"(the\s+first\s+pmp\s+from the cell of)", held);
            const double taken = -flows(run, label, "pmp") / 3.0, in = flows(run, label, "fix") / 3.0;
            EXPECT_NEAR(taken, in, 1e-3 * in) << run.report();
            EXPECT_LT(taken, capacity) << run.report();
            EXPECT_GT(taken, capacity * 850.0 / 900.0) << run.report();
            continue;
        }
        const double taken = c.refined ? -(flows(run, label, "p11") + flows(run, label, "p12") + flows(run, label, "p13"))
                                       : -flows(run, label, "pmp") / 3.0;
        EXPECT_NEAR(taken, capacity, 0.01 * capacity) << run.report();
    }
}

// A withdrawal of recharge that its cell cannot give is held at the cell's
// bottom in a steady run and takes what flows to the cell, as a given
// withdrawal (kind 2) does: the strip drawn by -231.5e-9 m/s of recharge on
// column 9 (200.016 m3/d from each cell of 100 m x 100 m, by hand) takes
// Dupuit's K dy 10^2 / (2 x 850 m) = 50.82 m3/d a row, the given heads
// bringing it to 1e-4 (the dead end beyond still draining into the held
// cell by some 0.005 m3/d a row, the steady error within its tolerance of
// 0.01 %), columns 1 to 8 on Dupuit's curve to 2 cm and column 9 at its
// bottom; VELDRA 74 names it with what it takes and its rate, and the run
// balance misses nothing (below 1e-5 of its sources: 0.000 %). A
// withdrawal by recharge per area, the same per metre of row on rows of
// 40 m, in days and in hours alike. A recharge the cell can give (-44.1e-9
// m/s, 38.1024 m3/d a cell) is taken whole and named by none of VELDRA 71,
// 72 and 74, column 9 on Dupuit's curve of its rate (5.003 m). The cell
// table's GWN holds the rate taken (-58.82e-9 m/s where -231.5e-9 is held).
TEST(DrySteady, ARechargeWithdrawalItsCellCannotGiveTakesWhatFlowsToIt) {
    struct RechargeCase {
        Case c;
        const char* rate;  // GWR, 1e-9 m/s
        bool held;
    };
    const RechargeCase cases[] = {
        {{"100 days", Feature::Seepage, "day", 100.0, 100.0}, "-231.5", true},
        {{"1,000 days", Feature::Seepage, "day", 100.0, 1000.0}, "-231.5", true},
        {{"100 days in hours", Feature::Seepage, "hour", 100.0, 100.0}, "-231.5", true},
        {{"1,000 days on rows of 40 m", Feature::Seepage, "day", 40.0, 1000.0}, "-231.5", true},
        {{"1,000 days, column 9 divided 3 x 3 by #lokale", Feature::Seepage, "day", 100.0, 1000.0, true}, "-231.5",
         true},
        {{"a recharge the cell gives", Feature::Seepage, "day", 100.0, 1000.0}, "-44.1", false},
        {{"a recharge the cell gives, in hours on rows of 40 m", Feature::Seepage, "hour", 40.0, 1000.0}, "-44.1",
         false},
    };
    const double capacity = kK * 100.0 * kH0 * kH0 / (2.0 * 8.5 * kDx) * kDay;
    EXPECT_NEAR(capacity, 50.82, 0.005);
    EXPECT_NEAR(231.5e-9 * kDx * kDx * kDay, 200.016, 1e-3);
    EXPECT_NEAR(44.1e-9 * kDx * kDx * kDay, 38.1024, 1e-4);
    for (const auto& [c, rate, held] : cases) {
        SCOPED_TRACE(c.what);
        Model m = stripModel(c);
        m.tables["rast"].rows.clear();
        m.tables["rabe"].rows.clear();
        for (int jz = 1; jz <= 3; ++jz)
            wholerun::addBoundary(
                m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", "1"}}, "10.000", "0");
        m.cell = [rate = std::string(rate)](int is, int, int) {
            NamedRow r = wholerun::aquifer(0.0, 20.0, "1.00", -4, kH0);
            if (is == 9) r["GWR"] = rate;
            return r;
        };
        const ModelRun run = wholerun::runModel(m, "dry_steady_recharge");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        // Nor names VELDRA 79 a cell held at its bottom as resting dry.
        for (const char* refused : {"Message   75 in VELDRA", "Message   77 in VELDRA", "Message   72 in VELDRA",
                                    "Message   71 in VELDRA", "Message   79 in VELDRA"})
            EXPECT_EQ(run.console.find(refused), std::string::npos) << refused << run.report();
        const std::string label = endLabel(c);
        const double perMetre = 100.0 / c.dy;
        // The listing's and the tables' flow unit: m3/d in either time unit.
        auto perDayOf = [](const std::string& unit) { return unit == "m3/h" ? 24.0 : unit == "m3/s" ? kDay : 1.0; };
        // The asked rate per 100 m of row, m3/d.
        const double asked = -std::stod(rate) * 1e-9 * kDx * 100.0 * kDay;
        // The run balance misses nothing.
        const RunBalance b = lastRunBalance(run, c.days);
        ASSERT_GT(b.sources, 0.0) << run.report();
        EXPECT_LT(std::fabs(b.missed), 1e-5 * b.sources) << b.missed << " of " << b.sources;
        // The last steady balance: the given heads' input and the
        // recharge's output, in the flow unit.
        const size_t last = run.console.rfind("Time-independent balance:  error");
        ASSERT_NE(last, std::string::npos) << run.report();
        std::smatch found;
        const std::string tail = run.console.substr(last, 200);
        ASSERT_TRUE(std::regex_search(
            tail, found,
            std::regex(R"(error +([-+.0-9]+) %,\s+input: +([-+.0-9E]+) (m3/\S) +output: +([-+.0-9E]+) (m3/\S))")))
            << tail;
        EXPECT_EQ(found[3], "m3/d") << tail;
        EXPECT_EQ(found[5], "m3/d") << tail;
        const double error = std::stod(found[1]);
        const double input = std::stod(found[2]) * perDayOf(found[3]), output = std::stod(found[4]) * perDayOf(found[5]);
        EXPECT_LE(error, 0.0105) << tail;
        EXPECT_NEAR(output, input, 5e-4 * input) << tail;
        // Each row's recharge into column 9 (QGN) and the given heads'
        // inflow, m3/d per 100 m of row.
        double taken = 0.0;
        for (int jz = 1; jz <= 3; ++jz) {
            const double q = -ModelRun::number(run.cell(label, 9, jz, 1), "QGN") * perMetre;
            EXPECT_NEAR(q, held ? capacity : asked, (held ? 1e-2 : 1e-4) * q) << jz;
            taken += q;
            // The recharge per area of the table is the rate taken, QGN
            // over the cell's area, not the rate given: held, 50.82 m3/d
            // per 100 m of row over 100 m x 100 m, -58.82e-9 m/s of the
            // -231.5e-9 given; taken whole, the -44.1e-9 given.
            const double gwn = ModelRun::number(run.cell(label, 9, jz, 1), "GWN");
            EXPECT_NEAR(gwn, -1e9 * (held ? capacity : asked) / kDay / (kDx * 100.0),
                        held ? 0.01 * 58.82 : 1e-3)
                << jz;
            if (!held) {
                EXPECT_NEAR(gwn, std::stod(rate), 1e-3) << jz;
            }
        }
        if (held) {
            EXPECT_NEAR(1e9 * capacity / kDay / (kDx * 100.0), 58.82, 0.005);
        }
        EXPECT_NEAR(taken, output * perMetre, 1e-3 * taken);
        const double in = flows(run, label, "fix");
        EXPECT_NEAR(in, input, 1e-3 * input) << run.report();
        EXPECT_NEAR(in / 3.0 * perMetre, held ? capacity : asked, (held ? 1e-4 : 5e-4) * in / 3.0 * perMetre);
        const size_t note = run.console.find("Message   74 in VELDRA");
        if (!held) {
            EXPECT_EQ(note, std::string::npos) << run.report();
            for (int jz = 1; jz <= 3; ++jz)
                EXPECT_NEAR(ModelRun::number(run.cell(label, 9, jz, 1), "H"),
                            dupuit(asked / kDay * c.dy / 100.0, 8.5 * kDx, c.dy), 2e-3)
                    << jz;
            continue;
        }
        ASSERT_NE(note, std::string::npos) << run.report();
        const std::string why = run.console.substr(note, 800);
        EXPECT_NE(why.find("holds      3 withdrawals"), std::string::npos) << why;
        expectPlace(why, "recharge +from the cell of", {9, 1, 1});
        std::smatch cut;
        ASSERT_TRUE(std::regex_search(
            why, cut, std::regex(R"(whole\s+cell\): it takes\s+([-+.0-9E]+) (\S+) +of its\s+([-+.0-9E]+) (\S+)\.)")))
            << why;
        EXPECT_EQ(cut[2], cut[4]) << why;
        EXPECT_NEAR(-std::stod(cut[1]) * perDayOf(cut[2]) * perMetre, capacity, 0.01 * capacity) << why;
        EXPECT_NEAR(-std::stod(cut[3]) * perDayOf(cut[4]) * perMetre, asked, 1e-4 * asked) << why;
        // Per row, m3/s: Dupuit's curve of it to the bottom of column 9.
        expectHeldStrip(run, label, in / 3.0 / kDay, c.dy);
    }
}

// A magnifier 1 x 1 x kteil over column 9 of the strip divides its layer
// of 0 m to 20 m into kteil sub-layers; the highest takes the parent's
// recharge of -231.5e-9 m/s, but lies dry above the water (10 m at the
// start, 0 m at rest): its withdrawal is taken from the highest wet
// sub-layer below it, and once they are all dry held at the lowest one's
// bottom, the parent's, as without the magnifier. So each row takes
// Dupuit's K dy 10^2 / (2 x 850 m) = 50.8235 m3/d by hand, the given heads
// bringing it (to 1e-3; a withdrawal left in the dry sub-layer took 15.588
// m3/d a row, VELDRA 72 naming it), columns 1 to 8 on Dupuit's curve to 2
// cm, under 2 and 3 sub-layers, in days and in hours; VELDRA 74 names the
// hold, and neither 72 nor 75 is given.
TEST(DrySteady, ARechargeWithdrawalUnderALayerDividingMagnifierIsTheParentCellsWithdrawal) {
    const double capacity = kK * 100.0 * kH0 * kH0 / (2.0 * 8.5 * kDx) * kDay;
    EXPECT_NEAR(capacity, 50.8235, 1e-4);
    for (const int kteil : {2, 3}) {
        for (const char* unit : {"day", "hour"}) {
            SCOPED_TRACE(std::to_string(kteil) + " sub-layers, in " + unit + "s");
            const Case c{"divided", Feature::Seepage, unit, 100.0, 100.0};
            Model m = stripModel(c);
            m.tables["rast"].rows.clear();
            m.tables["rabe"].rows.clear();
            for (int jz = 1; jz <= 3; ++jz)
                wholerun::addBoundary(
                    m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", "1"}},
                    "10.000", "0");
            m.cell = [](int is, int, int) {
                NamedRow r = wholerun::aquifer(0.0, 20.0, "1.00", -4, kH0);
                if (is == 9) r["GWR"] = "-231.5";
                return r;
            };
            m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                                {{{"KZ", "1"},
                                  {"NAME", "rch"},
                                  {"ITEIL", "1"},
                                  {"JTEIL", "1"},
                                  {"KTEIL", std::to_string(kteil)},
                                  {"I1", "9"},
                                  {"I2", "9"},
                                  {"J1", "1"},
                                  {"J2", "3"},
                                  {"K1", "1"},
                                  {"K2", "1"}}}};
            m.control.push_back({"#lupe", "r"});
            const ModelRun run = wholerun::runModel(m, "dry_steady_divided");
            ASSERT_EQ(run.status, 0) << run.report();
            for (const char* refused : {"Message   75 in VELDRA", "Message   77 in VELDRA", "Message   72 in VELDRA"})
                EXPECT_EQ(run.console.find(refused), std::string::npos) << refused << run.report();
            // The hold is named on the magnifier's cell of its lowest
            // sub-layer.
            const size_t note = run.console.find("Message   74 in VELDRA");
            ASSERT_NE(note, std::string::npos) << run.report();
            expectPlace(run.console.substr(note, 800), "recharge +from the cell of", {1, 1, kteil, 1});
            const std::string label = endLabel(c);
            const double in = flows(run, label, "fix");
            EXPECT_NEAR(in / 3.0, capacity, 1e-3 * capacity) << run.report();
            for (int jz = 1; jz <= 3; ++jz)
                for (int is = 1; is <= 8; ++is)
                    EXPECT_NEAR(ModelRun::number(run.cell(label, is, jz, 1), "H"),
                                dupuit(capacity / kDay, (is - 0.5) * kDx, 100.0), 0.02)
                        << is << " " << jz;
        }
    }
}

// The identification's steady runs take the same steady iteration: the
// strip whose withdrawals of 38.1 m3/d per row hold the sill beyond them
// dry, its conductivity times the factor f of the one zone "zall", read at
// the centres of columns 3, 6 and 9 of row 2 with Dupuit's heads of f = 1
// (h^2 = 10^2 - 2 q x / (K f dy), 9.0465, 7.7611 and 5.0035 m to the
// millimetre). Fitted from 1.3, where h9 = 6.51 m wets the sill from
// column 9, which falls dry on the fit's way to 1: every run of the fit
// ends its steady iteration, and the fit finds 1. The runs name their dry
// cells (VELDRA 79) where they differ from those last named: each message
// names another count or first cell than the one before it, the last the
// sill's three cells of column 10 from row 1 (it was shown in each of the
// fit's forward runs whose sill lay dry).
TEST(DrySteady, AnIdentificationsSteadyRunsOfADryCellFindTheFactor) {
    const double q = 38.1 / kDay;
    EXPECT_NEAR(dupuit(q, 850.0, 100.0), 5.0035, 1e-4);
    const double start = 1.3;
    EXPECT_NEAR(std::sqrt(100.0 - 2.0 * q * 850.0 / (kK * start * 100.0)), 6.51, 5e-3);
    {
        Model m = stripModel({"a dry cell beyond the withdrawals", Feature::DryBeyond});
        for (const char* keyword : {"#pest-d", "#pebe-d", "#zone"}) m.control.push_back({keyword, "r"});
        m.control.push_back({"#kf-ide", "r", "", "do"});
        m.control.push_back({"#epsg", "", "", "", "", "1", "-6"});
        m.control.push_back({"#epsp", "", "", "", "", "1", "-4"});
        wholerun::unitReadingTables(m);
        for (int is : {3, 6, 9}) {
            const std::string name = "OW" + std::to_string(is);
            wholerun::observationWell(m, name, is, 2);
            m.tables["pebe"].rows.push_back({{"NAME_EXT", name},
                                             {"ZEIT", "1000.00"},
                                             {"H", fixed(dupuit(q, (is - 0.5) * kDx, 100.0), 3)},
                                             {"WICHTUNG", "1.00"}});
        }
        wholerun::oneConductivityZone(m, "zall", start);
        const ModelRun fit = wholerun::runModel(m, "dry_steady_fit");
        ASSERT_EQ(fit.status, 0) << fit.report();
        EXPECT_EQ(fit.console.find("Message   75 in VELDRA"), std::string::npos) << fit.report();
        EXPECT_EQ(fit.console.find("Message   77 in VELDRA"), std::string::npos) << fit.report();
        const size_t at = fit.console.find("has an optimum");
        ASSERT_NE(at, std::string::npos) << fit.report();
        std::smatch found;
        const std::string tail = fit.console.substr(at);
        ASSERT_TRUE(std::regex_search(tail, found, std::regex(R"(kf.?zall +([-+.0-9]+))"))) << tail;
        EXPECT_NEAR(std::stod(found[1]), 1.0, 2e-3) << tail;
        const std::string listing = fit.protocol();
        std::vector<std::string> named;
        for (size_t m = listing.find("Message   79 in VELDRA"); m != std::string::npos;
             m = listing.find("Message   79 in VELDRA", m + 1)) {
            const size_t text = listing.find("The steady state holds", m);
            ASSERT_NE(text, std::string::npos) << fit.report();
            named.push_back(listing.substr(text, listing.find(')', text) - text));
        }
        ASSERT_FALSE(named.empty()) << fit.report();
        for (size_t k = 1; k < named.size(); ++k) EXPECT_NE(named[k], named[k - 1]) << k;
        std::smatch cells;
        ASSERT_TRUE(std::regex_search(named.back(), cells, std::regex(R"(holds +([0-9]+) cells)"))) << named.back();
        EXPECT_EQ(cells[1], "3") << named.back();
        expectPlace(listing.substr(listing.rfind("Message   79 in VELDRA"), 600), R"(\(the first:)", {10, 1, 1});
    }
}

}  // namespace
