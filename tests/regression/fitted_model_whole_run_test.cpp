// The model that the identification and PEST's model call fit is the model
// that the run computes, through whole runs of the built engine.
//
// The model: one layer of 11 x 2 cells of 10 m, confined (10 m thick, heads
// far above the bottom), recharge of 1e-6 m/s on every cell and a fixed
// head of 90 m on the western face of the two cells of column 1; three kf
// zones across the strip, "zonea" (columns 1 to 4), "zoneb" (5 to 8) and
// "zonec" (9 to 11), kf 1e-4 m/s times the zone factor. Four observation
// wells sit at cell centres: w3 (column 3, row 1), w5 (5, 2), w8 (8, 1) and
// w11 (11, 2).
//
// Steady, the heads have a closed form: the water that crosses the face
// west of column i is the recharge of the columns i to 11, R w w (12 - i)
// per row, and the head difference between two centres is that flow times
// the resistance of the two half cells, dx / 2 (K b w) each; the face of
// the fixed head is half a cell from the centre of column 1.
//
// Transient (S0 1e-3 1/m, initial head 100 m, five days in steps of a
// day), the heads fall from 100 m towards that steady state within about
// two days (kf / S0 L^2 / 0.1 m2/s). The readings are the forward run's
// heads of the true factors 1, 0.5 and 2, as its result tables give them
// (three decimals): the identification's objective at the true factors is
// what that rounding leaves, the fit from 1, 1, 1 recovers the true
// factors, and PEST's model call at the true factors writes the forward
// run's head at every reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr int kColumns = 11, kRows = 2;
constexpr double kWidth = 10.0, kThickness = 10.0, kK = 1e-4, kRecharge = 1e-6, kFixedHead = 90.0;

struct Well {
    std::string name;
    int is, jz;
};
const std::vector<Well> kWells = {{"w3", 3, 1}, {"w5", 5, 2}, {"w8", 8, 1}, {"w11", 11, 2}};
const std::vector<std::string> kZones = {"zonea", "zoneb", "zonec"};
const std::vector<double> kTrue = {1.0, 0.5, 2.0};
// The days of the readings (and of the output) in January 2020.
const std::vector<int> kDays = {2, 3, 4, 5, 6};

// The kf zone of a column: of three zones as above; of two, "zonea"
// (columns 1 to 5) and "zoneb" (6 to 11); of one, "zonea" over the strip.
std::string zoneOf(int column, size_t zones = 3) {
    if (zones == 1) return "zonea";
    if (zones == 2) return column <= 5 ? "zonea" : "zoneb";
    return column <= 4 ? "zonea" : column <= 8 ? "zoneb" : "zonec";
}

std::string date(int day) {
    char text[16];
    std::snprintf(text, sizeof text, "202001%02d", day);
    return text;
}
std::string label(int day) {
    char text[16];
    std::snprintf(text, sizeof text, "202001.%02d", day);
    return text;
}

// The closed-form steady head at the centre of every column (1 to 11) for
// the factors of zonea, zoneb and zonec.
std::vector<double> steadyHeads(const std::vector<double>& factors, double recharge = kRecharge) {
    auto k = [&](int column) {
        const std::string z = zoneOf(column);
        return kK * factors[z == "zonea" ? 0 : z == "zoneb" ? 1 : 2];
    };
    auto half = [&](int column) { return kWidth / 2.0 / (k(column) * kThickness * kWidth); };
    std::vector<double> h(kColumns + 1, 0.0);
    h[1] = kFixedHead + recharge * kWidth * kWidth * kColumns * half(1);
    for (int i = 2; i <= kColumns; ++i)
        h[static_cast<size_t>(i)] =
            h[static_cast<size_t>(i - 1)] + recharge * kWidth * kWidth * (kColumns + 1 - i) * (half(i - 1) + half(i));
    return h;
}

// The model, steady or transient; readings by well and day when given
// (steady: one each at the end), the kf factor table (start, low, high)
// with "do" when identify.
struct Variant {
    bool steady = false;
    std::map<std::string, std::map<int, double>> readings;
    std::vector<double> factors = kTrue;
    double low = 0.1, high = 10.0;
    bool identify = false;
    // Further rows of the control data set.
    std::vector<projecttest::ControlRow> extra;
    // The wells' weights as the table gives them ("": blank), where given.
    std::map<std::string, std::string> weights;
    // The lower bounds of the zones, where given (else low).
    std::map<std::string, double> lows;
    // The readings without time (a blank date), as a steady run takes them.
    bool timeless = false;
    // The recharge of every cell (m/s), and a recharge zone "rechz" over
    // the whole strip with its factor table (start 1, bounds 0.5 to 2).
    double recharge = kRecharge;
    bool rechargeZone = false;
    // Where above 0: cell (10, 1) this thick (m) in a kf zone "thinz" of its
    // own (start 1, bounds 0.1 to 10).
    double thinZone = 0.0;
    // Where above 0: the last column a kf zone "endz" of its own, started
    // at this factor (bounds 0.1 to 10).
    double endZone = 0.0;
    // The solver's head tolerance #epsm 1e-10 m, or its default.
    bool defaultEpsm = false;
    // The number of kf zones (1, 2 or 3, zoneOf), each with its start
    // factor in factors.
    size_t zones = 3;
    // The identification ends by #epsg and #epsp as the keywords page
    // gives them by default (no rows), else by 1e-6 each.
    bool defaultStops = false;
    // Where above 0: a third row whose only active cell, (11, 3), is a dead
    // end off column 11 with its bottom at this level, no recharge and kf
    // 1e-2 m/s (nothing flows through it, so steady its head is that of
    // cell (11, 2)), and the well "wd" at its centre reading deadEndReading
    // at the end of the steady run.
    double deadEnd = 0.0;
    double deadEndReading = 0.0;
};

Model model(const Variant& s) {
    Model m;
    m.name = "fitm";
    m.columns = kColumns;
    m.rows = s.deadEnd > 0.0 ? kRows + 1 : kRows;
    m.width = kWidth;
    m.cell = [recharge = s.recharge, thin = s.thinZone, deadEnd = s.deadEnd](int is, int jz, int) {
        if (jz > kRows) {
            NamedRow c = wholerun::aquifer(deadEnd, is == kColumns ? 110.0 - deadEnd : 0.0, "1.00", -2, 100.0);
            c["GWR"] = "0.0";
            return c;
        }
        const bool thinCell = thin > 0.0 && is == 10 && jz == 1;
        NamedRow c = wholerun::aquifer(0.0, thinCell ? thin : kThickness, "1.00", -4, 100.0);
        c["GWR"] = wholerun::fixed(recharge / 1e-9, 1);
        c["S0"] = "1.0";
        c["S0EXP"] = "-3";
        return c;
    };
    const int last = s.steady ? 2 : kDays.back();
    m.control = wholerun::calendarRun("20200101", date(last));
    for (projecttest::ControlRow& r : m.control)
        if (r.keyword == "#dtmax") r.real = "1";
    if (s.steady) m.control.push_back({"#statio"});
    if (!s.defaultEpsm) m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
    m.control.push_back({"#rmaske", "r"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.control.push_back({"#pest-d", "r"});
    if (!s.readings.empty()) m.control.push_back({"#pebe-d", "r"});
    m.control.push_back({"#zone", "r"});
    m.control.push_back({"#kf-ide", "r", "", s.identify ? "do" : ""});
    if (!s.defaultStops) {
        m.control.push_back({"#epsg", "", "", "", "", "1", "-6"});
        m.control.push_back({"#epsp", "", "", "", "", "1", "-6"});
    }
    m.control.insert(m.control.end(), s.extra.begin(), s.extra.end());

    wholerun::Table& mask = m.tables["rmas"];
    mask.fields = WHOLERUNFIELDS::resultMask();
    for (int day : s.steady ? std::vector<int>{2} : kDays)
        mask.rows.push_back({{"DATUM", date(day)}, {"RESULT", "1"}, {"RAND", "0"}});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    for (int jz = 1; jz <= kRows; ++jz)
        wholerun::addBoundary(m,
                              {{"NAME", "wst" + std::to_string(jz)},
                               {"IS", "1"},
                               {"JZ", std::to_string(jz)},
                               {"MG", "1"},
                               {"ART", "1"}},
                              wholerun::fixed(kFixedHead, 3), "20200101");
    wholerun::Table& wells = m.tables["pest"];
    wells.fields = WHOLERUNFIELDS::observationWells();
    for (const Well& w : kWells)
        wells.rows.push_back({{"NAME_EXT", w.name},
                              {"X", wholerun::fixed(m.centreX(w.is), 2)},
                              {"Y", wholerun::fixed(m.centreY(w.jz), 2)},
                              {"LUPE", "0"},
                              {"IS", std::to_string(w.is)},
                              {"JZ", std::to_string(w.jz)},
                              {"MG", "1"},
                              {"WEIGHT", s.weights.count(w.name) != 0 ? s.weights.at(w.name) : "1"}});
    if (s.deadEnd > 0.0)
        wells.rows.push_back({{"NAME_EXT", "wd"},
                              {"X", wholerun::fixed(m.centreX(kColumns), 2)},
                              {"Y", wholerun::fixed(m.centreY(kRows + 1), 2)},
                              {"LUPE", "0"},
                              {"IS", std::to_string(kColumns)},
                              {"JZ", std::to_string(kRows + 1)},
                              {"MG", "1"},
                              {"WEIGHT", "1"}});
    if (!s.readings.empty()) {
        wholerun::Table& r = m.tables["pebe"];
        r.fields = WHOLERUNFIELDS::readings();
        for (auto& f : r.fields)
            if (f.name == "H") f = {"H", 'N', 10, 3};
        for (const Well& w : kWells)
            for (const auto& [day, h] : s.readings.count(w.name) != 0 ? s.readings.at(w.name) : std::map<int, double>{})
                r.rows.push_back({{"NAME_EXT", w.name},
                                  {"DATUM", s.timeless ? "" : date(day)},
                                  {"H", wholerun::fixed(h, 3)},
                                  {"WICHTUNG", "1.00"}});
        if (s.deadEnd > 0.0)
            r.rows.push_back({{"NAME_EXT", "wd"},
                              {"DATUM", date(2)},
                              {"H", wholerun::fixed(s.deadEndReading, 3)},
                              {"WICHTUNG", "1.00"}});
    }
    wholerun::Table& zones = m.tables["zone"];
    zones.fields = {{"LUPE", 'C', 2},   {"IS", 'N', 4},    {"JZ", 'N', 4},    {"MG", 'N', 3},
                    {"NAMKF", 'C', 12}, {"NAMLK", 'C', 12}, {"NAMGW", 'C', 12}, {"NAMNE", 'C', 12},
                    {"NAMS0", 'C', 12}, {"NAMRA", 'C', 12}, {"NAMDI", 'C', 12}, {"NAMRE", 'C', 12},
                    {"NAMRM", 'C', 12}, {"COM", 'C', 10}};
    for (int jz = 1; jz <= kRows; ++jz)
        for (int is = 1; is <= kColumns; ++is)
            zones.rows.push_back({{"LUPE", "0"},
                                  {"IS", std::to_string(is)},
                                  {"JZ", std::to_string(jz)},
                                  {"MG", "1"},
                                  {"NAMKF", s.thinZone > 0.0 && is == 10 && jz == 1 ? "thinz"
                                            : s.endZone > 0.0 && is == kColumns ? "endz"
                                                                                 : zoneOf(is, s.zones)},
                                  {"NAMGW", s.rechargeZone ? "rechz" : ""}});
    wholerun::Table& factors = m.tables["kf-i"];
    factors.fields = {{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4},
                      {"COM", 'C', 20}};
    for (size_t z = 0; z < s.zones; ++z)
        factors.rows.push_back({{"NAME", kZones[z]},
                                {"F", wholerun::fixed(s.factors[z], 4)},
                                {"FMIN", wholerun::fixed(s.lows.count(kZones[z]) != 0 ? s.lows.at(kZones[z]) : s.low, 4)},
                                {"FMAX", wholerun::fixed(s.high, 4)}});
    if (s.thinZone > 0.0)
        factors.rows.push_back({{"NAME", "thinz"}, {"F", "1.0000"}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}});
    if (s.endZone > 0.0)
        factors.rows.push_back(
            {{"NAME", "endz"}, {"F", wholerun::fixed(s.endZone, 4)}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}});
    if (s.rechargeZone) {
        m.control.push_back({"#gw-ide", "r"});
        m.tables["gw-i"] = {factors.fields, {{{"NAME", "rechz"}, {"F", "1.0000"}, {"FMIN", "0.5000"}, {"FMAX", "2.0000"}}}};
    }
    return m;
}

// The heads of the wells' cells in the result tables of the days: well ->
// day -> head.
std::map<std::string, std::map<int, double>> wellHeads(const ModelRun& run, const std::vector<int>& days) {
    std::map<std::string, std::map<int, double>> heads;
    for (int day : days)
        for (const Well& w : kWells)
            heads[w.name][day] = ModelRun::number(run.cell(label(day), w.is, w.jz, 1), "H");
    return heads;
}

// The objective of the first base run and the final factors, as the
// console lists them.
double firstObjective(const std::string& console) {
    const std::regex objective(R"(Iteration +0: Objective function = +([-+.0-9Ee]+))");
    std::smatch match;
    if (!std::regex_search(console, match, objective)) {
        ADD_FAILURE() << "no objective of the first base run in\n" << console;
        return std::nan("");
    }
    return std::stod(match[1]);
}
std::map<std::string, double> finalFactors(const std::string& console, size_t zones = kZones.size()) {
    std::map<std::string, double> f;
    const size_t at = console.find("has an optimum");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no final factors in\n" << console;
        return f;
    }
    const std::string tail = console.substr(at);
    for (size_t z = 0; z < zones; ++z) {
        const std::string& zone = kZones[z];
        const std::regex line("kf.?" + zone + R"( +([-+.0-9]+))");
        std::smatch match;
        if (std::regex_search(tail, match, line))
            f[zone] = std::stod(match[1]);
        else
            ADD_FAILURE() << "no final factor of " << zone << " in\n" << tail;
    }
    return f;
}

// The most that the rounding of the readings leaves of the objective: the
// result tables give the heads to three decimals, so each reading lies at
// most 5e-4 m from the computed head, and the objective, the root of the
// summed squares over N - 1, is at most 5e-4 sqrt(N / (N - 1)) m; the
// single precision of heads near 100 m (8e-6 m) adds nothing worth that.
double roundingObjective(size_t readings) {
    const double n = static_cast<double>(readings);
    return 5e-4 * std::sqrt(n / (n - 1.0));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// PEST's model call in the folder of a run: its control file written, the
// value files filled from the templates with the factors (as PEST fills
// them, right-aligned between the markers), the model command started in
// the PEST folder; the computed values it wrote, one a line.
std::vector<double> pestCall(ModelRun& run, Model m, const std::vector<double>& factors) {
    m.arguments = {"-pest", "write-pst"};
    wholerun::runAgain(m, run);
    EXPECT_EQ(run.status, 0) << run.report();
    const std::filesystem::path pest = run.folder / "pest";
    std::map<std::string, double> byZone;
    for (size_t z = 0; z < kZones.size(); ++z) byZone[kZones[z]] = factors[z];
    std::string values;
    for (const std::string& line : lines(wholerun::readFile(pest / "kf-i.tpl"))) {
        const size_t first = line.find('#'), last = line.rfind('#');
        if (line == "ptf #" || first == last) continue;
        const std::string zone = line.substr(0, line.find(' '));
        EXPECT_EQ(byZone.count(zone), 1u) << line;
        std::string value = wholerun::fixed(byZone[zone], 6);
        value = std::string(last - first + 1 - value.size(), ' ') + value;
        values += line.substr(0, first) + value + "\n";
    }
    std::ofstream(pest / "kf-i.in", std::ios::binary) << values;
    std::string error;
    EXPECT_EQ(regression::runProgram({(pest / "veldra.sh").string()}, pest, run.folder / "call.txt", error), 0)
        << error << wholerun::readFile(run.folder / "call.txt");
    std::vector<double> out;
    for (const std::string& line : lines(wholerun::readFile(pest / "fitm_out.dat"))) out.push_back(std::stod(line));
    return out;
}

// The steady forward run is the closed form, and so are the identification
// and PEST's model call at the true factors; the fit from 1, 1, 1 finds
// them.
TEST(FittedModel, SteadyIdentificationAndPestCallComputeTheForwardRun) {
    Variant s;
    s.steady = true;
    const std::vector<double> closed = steadyHeads(kTrue);
    const ModelRun forward = wholerun::runModel(model(s), "fitted_steady_forward");
    ASSERT_EQ(forward.status, 0) << forward.report();
    const auto heads = wellHeads(forward, {2});
    for (const Well& w : kWells)
        EXPECT_NEAR(heads.at(w.name).at(2), closed[static_cast<size_t>(w.is)], 2e-3) << w.name;
    // The closed form of the start factors lies far from the readings.
    const std::vector<double> start = steadyHeads({1.0, 1.0, 1.0});
    EXPECT_GT(std::fabs(start[11] - closed[11]), 0.5);

    s.readings = heads;
    s.identify = true;
    const ModelRun truth = wholerun::runModel(model(s), "fitted_steady_truth");
    ASSERT_EQ(truth.status, 0) << truth.report();
    EXPECT_LT(firstObjective(truth.console), roundingObjective(kWells.size())) << truth.console;

    s.factors = {1.0, 1.0, 1.0};
    const ModelRun fit = wholerun::runModel(model(s), "fitted_steady_fit");
    ASSERT_EQ(fit.status, 0) << fit.report();
    const std::map<std::string, double> found = finalFactors(fit.console);
    for (size_t z = 0; z < kZones.size() && found.size() == kZones.size(); ++z)
        EXPECT_NEAR(found.at(kZones[z]), kTrue[z], 0.01 * kTrue[z]) << kZones[z] << "\n" << fit.console;

    s.identify = false;
    ModelRun call = wholerun::runModel(model(s), "fitted_steady_pest");
    const std::vector<double> computed = pestCall(call, model(s), kTrue);
    ASSERT_EQ(computed.size(), kWells.size()) << call.report();
    for (size_t k = 0; k < kWells.size(); ++k)
        EXPECT_NEAR(computed[k], closed[static_cast<size_t>(kWells[k].is)], 2e-3) << kWells[k].name;
}

// Transient: the identification's objective at the true factors is the
// rounding of the readings, the fit from 1, 1, 1 recovers the true factors,
// and PEST's model call at the true factors writes the forward run's heads
// at every reading.
TEST(FittedModel, TransientIdentificationAndPestCallComputeTheForwardRun) {
    Variant s;
    const ModelRun forward = wholerun::runModel(model(s), "fitted_transient_forward");
    ASSERT_EQ(forward.status, 0) << forward.report();
    const auto heads = wellHeads(forward, kDays);
    // The heads fall from 100 m towards the steady state, and on the first
    // day far enough that the factors show.
    const std::vector<double> closed = steadyHeads(kTrue);
    for (const Well& w : kWells) {
        double before = 100.0;
        for (int day : kDays) {
            const double h = heads.at(w.name).at(day);
            EXPECT_LT(h, before) << w.name << " " << day;
            EXPECT_GT(h, closed[static_cast<size_t>(w.is)] - 2e-3) << w.name << " " << day;
            before = h;
        }
    }
    EXPECT_LT(heads.at("w3").at(2), 99.0);

    s.readings = heads;
    s.identify = true;
    const ModelRun truth = wholerun::runModel(model(s), "fitted_transient_truth");
    ASSERT_EQ(truth.status, 0) << truth.report();
    EXPECT_LT(firstObjective(truth.console), roundingObjective(kWells.size() * kDays.size())) << truth.console;

    s.factors = {1.0, 1.0, 1.0};
    const ModelRun fit = wholerun::runModel(model(s), "fitted_transient_fit");
    ASSERT_EQ(fit.status, 0) << fit.report();
    const std::map<std::string, double> found = finalFactors(fit.console);
    for (size_t z = 0; z < kZones.size() && found.size() == kZones.size(); ++z)
        EXPECT_NEAR(found.at(kZones[z]), kTrue[z], 0.01 * kTrue[z]) << kZones[z] << "\n" << fit.console;

    s.identify = false;
    ModelRun call = wholerun::runModel(model(s), "fitted_transient_pest");
    const std::vector<double> computed = pestCall(call, model(s), kTrue);
    // The observations in the order of the wells and, per well, of the
    // readings.
    ASSERT_EQ(computed.size(), kWells.size() * kDays.size()) << call.report();
    size_t o = 0;
    for (const Well& w : kWells)
        for (int day : kDays)
            EXPECT_NEAR(computed[o++], heads.at(w.name).at(day), 1e-3) << w.name << " " << day;
}

// The objectives of an identification's last iteration, as the console
// lists them: that of its base run, and those of the sensitivity runs that
// followed it (none when the fit ended after the base run).
struct LastIteration {
    double base = std::nan("");
    std::vector<double> sensitivity;
};
LastIteration lastIteration(const std::string& console) {
    LastIteration last;
    const std::regex run(R"((Iteration|Zone) +[0-9]+: [Oo]bjective function = +([-+.0-9Ee]+))");
    for (auto it = std::sregex_iterator(console.begin(), console.end(), run); it != std::sregex_iterator(); ++it) {
        const double value = std::stod((*it)[2]);
        if ((*it)[1] == "Iteration") {
            last.base = value;
            last.sensitivity.clear();
        } else {
            last.sensitivity.push_back(value);
        }
    }
    if (std::isnan(last.base)) ADD_FAILURE() << "no objective of a base run in\n" << console;
    return last;
}

// A fit of a model whose heads differ by decimetres (recharge 1e-7 m/s:
// the steady heads rise 1e-5 m3/s 500 s/m2 11 = 0.055 m from the fixed
// head to the centre of column 1 and 1e-5 1000 (10 + ... + 1) = 0.55 m
// more to column 11, 0.605 m in all, and an
// objective of 0.02 m leaves summed squares of 1e-3 m2 over four
// readings) reaches the true factor 1 from above and from below, steady
// and transient, with one zone over the strip and with two (1.5 and 0.5
// each way). The readings are the forward run's heads at factor 1 (steady:
// the closed form within the three decimals of the tables).
// - Ended by #epsg and #epsp of 1e-6, the fit ends at the true factor
//   within 0.002 and with the objective that the rounding of the readings
//   leaves.
// - Ended by the stops the keywords page gives by default (#epsg 0.05 m,
//   #epsp 0.005), the fit ends once the objective falls by less than
//   0.05 m in two iterations: below a tenth of it (the most by which the
//   objective may change in the sensitivity runs of a fit that no longer
//   reacts), with the factor within 0.02 (steady, a factor of 0.98 leaves
//   deviations of 0.605 (1 / 0.98 - 1) = 0.0123 m at the far end).
// Either way no sensitivity run of the last iteration found a lower
// objective than the optimum the fit lists (the steady fit of two zones
// took its start for one, as its second zone's run lowered the objective
// from 0.09299 to 0.09228 m: a change of the summed squares below a tenth
// of epsg).
constexpr double kSmallRecharge = 1e-7;
TEST(FittedModel, AFitReachesTheTrueFactorFromEitherSide) {
    std::map<bool, std::map<std::string, std::map<int, double>>> readings;
    for (const bool steady : {true, false}) {
        Variant s;
        s.steady = steady;
        s.zones = 1;
        s.factors = {1.0};
        s.recharge = kSmallRecharge;
        const ModelRun forward =
            wholerun::runModel(model(s), steady ? "fitted_sides_steady_forward" : "fitted_sides_transient_forward");
        ASSERT_EQ(forward.status, 0) << forward.report();
        readings[steady] = wellHeads(forward, steady ? std::vector<int>{2} : kDays);
    }
    const std::vector<double> closed = steadyHeads({1.0, 1.0, 1.0}, kSmallRecharge);
    EXPECT_NEAR(closed[11] - kFixedHead, 0.605, 1e-9);
    for (const Well& w : kWells)
        EXPECT_NEAR(readings[true].at(w.name).at(2), closed[static_cast<size_t>(w.is)], 2e-3) << w.name;
    struct Case {
        const char* name;
        bool steady;
        std::vector<double> start;
    };
    const Case cases[] = {
        {"steady_above", true, {1.5}},         {"steady_below", true, {0.5}},
        {"steady_two", true, {1.5, 0.5}},      {"transient_above", false, {1.5}},
        {"transient_below", false, {0.5}},     {"transient_two", false, {0.5, 1.5}},
    };
    for (const bool defaultStops : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string("fitted_sides_") + c.name + (defaultStops ? "_default" : "_tight");
            Variant s;
            s.steady = c.steady;
            s.zones = c.start.size();
            s.recharge = kSmallRecharge;
            s.factors = c.start;
            s.readings = readings[c.steady];
            s.identify = true;
            s.defaultStops = defaultStops;
            const ModelRun fit = wholerun::runModel(model(s), name);
            ASSERT_EQ(fit.status, 0) << name << "\n" << fit.report();
            const std::map<std::string, double> found = finalFactors(fit.console, s.zones);
            for (size_t z = 0; z < s.zones && found.size() == s.zones; ++z)
                EXPECT_NEAR(found.at(kZones[z]), 1.0, defaultStops ? 0.02 : 0.002)
                    << name << " " << kZones[z] << "\n" << fit.console;
            const LastIteration last = lastIteration(fit.console);
            const double bound =
                defaultStops ? 0.005 : roundingObjective(kWells.size() * (c.steady ? 1 : kDays.size()));
            EXPECT_LT(last.base, bound) << name << "\n" << fit.console;
            for (const double j : last.sensitivity) EXPECT_GE(j, last.base) << name << "\n" << fit.console;
        }
    }
}

// A fit whose Gauss-Newton step is shorter than #epsp while a sensitivity
// run of the same iteration found a lower objective does not stop at its
// start: the run says the start is no optimum. Steady, one zone over the
// strip (recharge 1e-7 m/s), the heads above the fixed head go as 1 / f:
// the secant of the sensitivity run (f to f (1 + e)) gives the step
// f (1 - f / f*) (1 + e), 0.046 0.08 = 0.0037 from 0.046 towards 0.05 and
// 0.95 0.05 = 0.048 from 0.95 towards 1, each below its #epsp (the
// keywords page's 0.005, and 0.1), while the step's point is the true
// factor. The fit ends within #epsp of the true factor, and no run of its
// last iteration found a lower objective than its base run.
TEST(FittedModel, AShortStepThatARunBeatGoesOn) {
    struct Case {
        const char* name;
        double truth, start;
        std::vector<projecttest::ControlRow> stops;  // none: the keywords page's
        double epsp;
    };
    const Case cases[] = {
        {"low", 0.05, 0.046, {}, 0.005},
        {"unit", 1.0, 0.95, {{"#epsp", "", "", "", "", "1", "-1"}}, 0.1},
    };
    for (const Case& c : cases) {
        Variant s;
        s.steady = true;
        s.zones = 1;
        s.factors = {c.truth};
        s.recharge = kSmallRecharge;
        s.low = 0.01;
        const std::string name = std::string("fitted_short_step_") + c.name;
        const ModelRun forward = wholerun::runModel(model(s), name + "_forward");
        ASSERT_EQ(forward.status, 0) << forward.report();
        s.readings = wellHeads(forward, {2});
        // The readings are the closed form of the true factor within the
        // three decimals of the tables.
        const std::vector<double> closed = steadyHeads({c.truth, c.truth, c.truth}, kSmallRecharge);
        for (const Well& w : kWells)
            EXPECT_NEAR(s.readings.at(w.name).at(2), closed[static_cast<size_t>(w.is)], 2e-3) << name << " " << w.name;
        s.factors = {c.start};
        s.identify = true;
        s.defaultStops = true;
        s.extra = c.stops;
        const ModelRun fit = wholerun::runModel(model(s), name);
        ASSERT_EQ(fit.status, 0) << name << "\n" << fit.report();
        const std::map<std::string, double> found = finalFactors(fit.console, 1);
        if (found.size() == 1) {
            EXPECT_NEAR(found.at("zonea"), c.truth, c.epsp) << name << "\n" << fit.console;
        }
        const LastIteration last = lastIteration(fit.console);
        EXPECT_GE(firstObjective(fit.console), last.base) << name;
        for (const double j : last.sensitivity) EXPECT_GE(j, last.base) << name << "\n" << fit.console;
    }
}

// A sensitivity run in which an observation well falls dry counts one
// reading fewer than its base run: its objective, lower for the misfit it
// dropped, is no better fit, and its factors are never listed as the
// optimum. Steady, one zone over the strip (recharge 1e-6 m/s: the heads
// stand a_i / f above the fixed head, a_i 2.45, 3.95, 5.45 and 6.05 m at
// columns 3, 5, 8 and 11), and the dead end (11, 3) with its bottom at
// 96.55 m, where well wd reads 99 m, far above any head of the strip.
// From 0.9 the base run's head at column 11 is 90 + 6.05 / 0.9 = 96.72 m,
// wd wet, five readings; its sensitivity run at 0.9 1.05 = 0.945 lowers it
// to 96.40 m, below the bottom: wd dry, four readings, and an objective of
// the four wells alone (0.315 m by hand) far below the base run's
// (1.25 m, wd's misfit of 2.28 m in it). The readings of the four wells
// are the closed form of factor 1. With #epsp 0.2 the step that the wells
// ask for, 0.9 to about 0.995, is short enough to stop: the fit lists the
// base run's 0.9, where it listed the sensitivity run's 0.945 when it
// compared the objectives of four and of five readings, and the run says
// which run it did not compare.
// The strip of one zone from 0.9 with the dead end whose well falls dry
// at the sensitivity run, and the steady objectives of a factor by hand:
// sqrt(S / (N - 1)) of the deviations, reading less computed head, with
// or without wd's.
Variant dryDeadEnd() {
    const std::vector<double> truth = steadyHeads({1.0, 1.0, 1.0});
    Variant s;
    s.steady = true;
    s.zones = 1;
    s.factors = {0.9};
    s.deadEnd = 96.55;
    s.deadEndReading = 99.0;
    for (const Well& w : kWells) s.readings[w.name][2] = std::round(truth[static_cast<size_t>(w.is)] * 1000.0) / 1000.0;
    s.identify = true;
    return s;
}
double deadEndObjective(const Variant& s, double f, bool withDeadEnd) {
    const std::vector<double> h = steadyHeads({f, f, f});
    double sum = 0.0;
    for (const Well& w : kWells) sum += std::pow(s.readings.at(w.name).at(2) - h[static_cast<size_t>(w.is)], 2);
    if (withDeadEnd) sum += std::pow(s.deadEndReading - h[kColumns], 2);
    return std::sqrt(sum / (withDeadEnd ? 4.0 : 3.0));
}

TEST(FittedModel, ARunInWhichAWellFallsDryIsNoBetterFit) {
    Variant s = dryDeadEnd();
    s.defaultStops = true;
    s.extra = {{"#epsp", "", "", "", "", "2", "-1"}};
    auto objective = [&](double f, bool withDeadEnd) { return deadEndObjective(s, f, withDeadEnd); };
    EXPECT_GT(steadyHeads({0.9, 0.9, 0.9})[kColumns], s.deadEnd + 0.1);
    EXPECT_LT(steadyHeads({0.945, 0.945, 0.945})[kColumns], s.deadEnd - 0.1);
    EXPECT_NEAR(objective(0.9, true), 1.2525, 1e-3);
    EXPECT_NEAR(objective(0.945, false), 0.315, 1e-3);

    const ModelRun fit = wholerun::runModel(model(s), "fitted_dry_sensitivity");
    ASSERT_EQ(fit.status, 0) << fit.report();
    const std::string text = std::regex_replace(fit.console, std::regex(R"(\s+)"), " ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Iteration +0: Objective function = +([-+.0-9Ee]+) m \(absolute: +[-+.0-9Ee]+ m2, +([0-9]+) measured values\))")))
        << fit.console;
    EXPECT_NEAR(std::stod(m[1]), objective(0.9, true), 2e-3) << fit.console;
    EXPECT_EQ(std::stoi(m[2]), 5);
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Zone +1: objective function = +([-+.0-9Ee]+) m \(absolute: +[-+.0-9Ee]+ m2, +([0-9]+) measured values\))")))
        << fit.console;
    EXPECT_NEAR(std::stod(m[1]), objective(0.945, false), 2e-3) << fit.console;
    EXPECT_EQ(std::stoi(m[2]), 4);
    EXPECT_NE(text.find("The observation well wd"), std::string::npos) << fit.console;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Zone +1 counted other measured values than its base run \( +4 against +5: an observation well is dry in one of the two runs\))")))
        << fit.console;
    EXPECT_NE(text.find("The change of the zone factors is smaller than epsp"), std::string::npos) << fit.console;
    const std::map<std::string, double> found = finalFactors(fit.console, 1);
    if (found.size() == 1) {
        EXPECT_NEAR(found.at("zonea"), 0.9, 1e-4) << fit.console;
    }
}

// The same fit ended by #epsg and #epsp of 1e-6: its step from 0.9 to
// about 0.995 takes the head at column 11 to 90 + 6.05 / 0.995 = 96.08 m,
// below the dead end's bottom, so that the base run of iteration 1 counts
// the four wells' readings where that of iteration 0 counted five. The
// two are judged on the four that both counted (PIDENT 28): before, the
// four wells' objective at 0.9 (0.6017 m by hand), now theirs at the
// factor of the step; the fit goes on and ends at the four wells' true
// factor 1 within 0.002.
TEST(FittedModel, ABaseRunInWhichAWellFellDryIsJudgedOnTheReadingsBothCounted) {
    const Variant s = dryDeadEnd();
    EXPECT_NEAR(deadEndObjective(s, 0.9, false), 0.6017, 1e-3);
    const ModelRun fit = wholerun::runModel(model(s), "fitted_dry_base");
    ASSERT_EQ(fit.status, 0) << fit.report();
    const std::string text = std::regex_replace(fit.console, std::regex(R"(\s+)"), " ");
    // The factor of iteration 1, as its base run lists it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Gauss-Newton algorithm yields zone factors: kf-zonea +0\.900 --> +[.0-9]+ .*?calculated for zone factors: kf-zonea +([.0-9]+) )")))
        << fit.console;
    const double f1 = std::stod(m[1]);
    EXPECT_LT(steadyHeads({f1, f1, f1})[kColumns], s.deadEnd - 0.1) << f1;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Iteration +1 counted other measured values than the iteration before \( +4 against +5: an observation well is dry in one of the two runs\)\. On the +4 values that both counted its objective function is +([-+.0-9Ee]+) against +([-+.0-9Ee]+) before)")))
        << fit.console;
    EXPECT_NEAR(std::stod(m[1]), deadEndObjective(s, f1, false), 2e-3) << fit.console;
    EXPECT_NEAR(std::stod(m[2]), deadEndObjective(s, 0.9, false), 2e-3) << fit.console;
    const std::map<std::string, double> found = finalFactors(fit.console, 1);
    if (found.size() == 1) {
        EXPECT_NEAR(found.at("zonea"), 1.0, 2e-3) << fit.console;
    }
}

// The hydrograph table of the observation wells (#gangli s_all): its first
// record of every well is the initial state, 100 m in every cell, and its
// measured head is the reading where the well has one and empty where it
// has none (w3 has readings on 3 and 5 January, the other wells none); the
// computed heads are those of the result tables. The same with readings of
// no well at all, and with "save", which keeps only the records that hold a
// reading.
TEST(FittedModel, TheHydrographTableStartsWithTheInitialStateAndMeasuresOnlyReadings) {
    Variant s;
    const ModelRun forward = wholerun::runModel(model(s), "fitted_hydrographs_forward");
    ASSERT_EQ(forward.status, 0) << forward.report();
    const auto heads = wellHeads(forward, kDays);
    struct Case {
        const char* what;
        bool readings;
        const char* unit;
    };
    for (const Case& c : {Case{"readings of w3", true, "s_all"}, Case{"no readings", false, "s_all"},
                          Case{"readings of w3, their records alone", true, "save"}}) {
        SCOPED_TRACE(c.what);
        Variant v;
        v.extra = {{"#gangli", "", "", c.unit}};
        if (c.readings) v.readings = {{"w3", {{3, 97.125}, {5, 96.5}}}, {"w5", {}}, {"w8", {}}, {"w11", {}}};
        const ModelRun run = wholerun::runModel(model(v), "fitted_hydrographs");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "fitmmess.dbf");
        std::map<std::string, std::vector<Record>> byWell;
        for (const Record& r : rows) byWell[r.at("NAME_EXT")].push_back(r);
        const bool all = std::string(c.unit) == "s_all";
        for (const Well& w : kWells) {
            SCOPED_TRACE(w.name);
            const std::vector<Record>& records = byWell[w.name];
            const bool measured = c.readings && w.name == "w3";
            if (!all) {
                // The records of the readings, and no other.
                ASSERT_EQ(records.size(), measured ? 2u : 0u);
                for (const Record& r : records)
                    EXPECT_TRUE(r.at("DATUM") == "20200103" || r.at("DATUM") == "20200105") << r.at("DATUM");
                continue;
            }
            ASSERT_EQ(records.size(), kDays.size() + 1) << "the start and every day";
            EXPECT_EQ(records[0].at("DATUM"), "20200101");
            EXPECT_NEAR(ModelRun::number(records[0], "HB"), 100.0, 1e-3) << "the initial head";
            EXPECT_EQ(records[0].at("HM"), "") << "no reading at the start";
            for (size_t d = 0; d < kDays.size(); ++d) {
                const Record& r = records[d + 1];
                const int day = kDays[d];
                EXPECT_EQ(r.at("DATUM"), date(day));
                EXPECT_NEAR(ModelRun::number(r, "HB"), heads.at(w.name).at(day), 6e-3) << day;
                if (measured && (day == 3 || day == 5))
                    EXPECT_NEAR(ModelRun::number(r, "HM"), day == 3 ? 97.125 : 96.5, 6e-3) << day;
                else
                    EXPECT_EQ(r.at("HM"), "") << day << ": no reading, no measured head";
            }
        }
    }
}

// The 4-byte reals of a hydrograph file, record after record.
std::vector<float> reals(const std::filesystem::path& file) {
    const std::string bytes = wholerun::readFile(file);
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// Record 1 of the boundary hydrographs is the run's start: the fixed heads
// of 90 m against the initial heads of 100 m. Each node's flow goes through
// the half cell between the western face and the centre of column 1, a
// conductance of K b dy / (dx / 2): at the start 1e-4 f m/s x 10 m x dy /
// 5 m x (90 - 100) m, f the factor of zonea, -0.02 m3/s per node for cells
// of 10 m and a factor 1. Later records are the flows of the days, less as
// the heads fall towards 90 m; the first day's end is no copy of the start.
TEST(FittedModel, TheBoundaryHydrographsStartWithTheFlowsOfTheInitialHeads) {
    struct Case {
        const char* what;
        double factor, dy;
    };
    for (const Case& c : {Case{"square cells", 1.0, 10.0}, Case{"zonea at 0.5", 0.5, 10.0},
                          Case{"cells of 10 m x 25 m", 1.0, 25.0}}) {
        SCOPED_TRACE(c.what);
        Variant v;
        v.factors = {c.factor, 0.5, 2.0};
        Model m = model(v);
        m.dy = std::vector<double>(kRows, c.dy);
        // Both fixed heads in the group "west", whose flows gangline.qgr sums.
        m.control.push_back({"#gruppe", "r"});
        m.tables["grup"] = {{{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                             {"GRUPPE1", 'C', 8}, {"GRUPPE2", 'C', 8}, {"GRUPPE3", 'C', 8}, {"COM", 'C', 20}},
                            {}};
        for (int jz = 1; jz <= kRows; ++jz)
            m.tables["grup"].rows.push_back({{"NAME", "wst" + std::to_string(jz)}, {"IS", "1"},
                                             {"JZ", std::to_string(jz)}, {"MG", "1"}, {"GRUPPE1", "west"}});
        const ModelRun run = wholerun::runModel(m, "fitted_boundary_start");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<float> heads = reals(run.folder / "save" / "gangline.hra");
        const std::vector<float> flows = reals(run.folder / "save" / "gangline.qra");
        const size_t times = kDays.size() + 1;
        ASSERT_EQ(heads.size(), 2 * times);
        ASSERT_EQ(flows.size(), 2 * times);
        const double start = kK * c.factor * kThickness * c.dy / (kWidth / 2.0) * (kFixedHead - 100.0);
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(heads[k], kFixedHead, 1e-4);
            EXPECT_NEAR(flows[k], start, 1e-6 * std::fabs(start));
            double previous = flows[k];
            for (size_t t = 1; t < times; ++t) {
                EXPECT_NEAR(heads[2 * t + k], kFixedHead, 1e-4) << t;
                const double q = flows[2 * t + k];
                EXPECT_LT(q, 0.0) << t;
                EXPECT_GT(q, previous + 1e-9) << t << ": the outflow falls with the heads";
                previous = q;
            }
        }
        // The group's flow is its two members' in every record, record 1
        // the start's 2 x -0.02 m3/s (for cells of 10 m and a factor 1).
        const std::vector<float> group = reals(run.folder / "save" / "gangline.qgr");
        ASSERT_EQ(group.size(), times);
        EXPECT_NEAR(group[0], 2.0 * start, 1e-6 * std::fabs(start));
        for (size_t t = 0; t < times; ++t)
            EXPECT_NEAR(group[t], flows[2 * t] + flows[2 * t + 1], 1e-6 * std::fabs(start)) << t;
    }
}

// The head of a given flow's series is the head its flow needs on its
// cell's open outer faces, Q / C above the cell's head, C the half cells'
// conductance, against which its head limits are held. The steady strip of
// 5 cells of 100 m (T = 2e-3 m2/s, one row: the end cells open east or
// west, north and south, the faces' factor (100 + 100 + 100) / (50 + 50 +
// 50) = 2, C = 2 x 1e-4 m/s x 20 m = 4e-3 m2/s) with a given head of 100 m
// in column 1 and 100 m3/d (1.1574e-3 m3/s) given into column 5: column 1
// stands q / C = 0.28935 m above the head, column 5 four cell distances
// higher, 4 q / 2e-3 = 2.31481 m, at 102.60417 m, and the given flow's
// series at 102.60417 + 0.28935 = 102.89352 m; the given head's series at
// its 100 m. Both in gangline.hra's last record, as the heads of the
// result table.
TEST(FittedModel, AGivenFlowsSeriesHoldsTheHeadItsFlowNeedsAtTheEdge) {
    Model m = wholerun::steadyStrip(5);
    m.name = "gflw";
    const double q = 100.0 / 86400.0, C = 4e-3;
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "100.000",
                          "20200101");
    wholerun::addBoundary(m, {{"NAME", "inj"}, {"IS", "5"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "100.000",
                          "20200101");
    const ModelRun run = wholerun::runModel(m, "given_flow_head");
    ASSERT_EQ(run.status, 0) << run.report();
    const double h5 = 100.0 + q / C + 4.0 * q / 2e-3;
    EXPECT_NEAR(ModelRun::number(run.cell("202002.01", 1, 1, 1), "H"), 100.0 + q / C, 2e-3);
    EXPECT_NEAR(ModelRun::number(run.cell("202002.01", 5, 1, 1), "H"), h5, 2e-3);
    const std::vector<float> hra = reals(run.folder / "save" / "gangline.hra");
    ASSERT_GE(hra.size(), 4u);
    ASSERT_EQ(hra.size() % 2, 0u);
    const size_t last = hra.size() - 2;
    EXPECT_NEAR(hra[last], 100.0, 1e-4) << "the given head";
    EXPECT_NEAR(hra[last + 1], h5 + q / C, 2e-3) << "the given flow";
}

// A gauge of a boundary condition starts its hydrograph with the start of
// its boundary: the fixed head of the cell (1, 1) rising linearly from 90 m
// on 1 January to 95 m on 6 January stands at 90 m in record 1 of its own
// hydrograph (save/gangline.hra) and of the observation well "wb" that
// gauges it (save/gangline.peg), and 1 m higher on each day after; the
// gauge's flows are the boundary's.
TEST(FittedModel, ABoundaryGaugeStartsWithItsBoundary) {
    Model m = model(Variant{});
    // The fixed head of the cell rises linearly to 95 m by 6 January.
    m.tables["rast"].rows.front()["ZEIT"] = "t";
    wholerun::NamedRow rise = m.tables["rabe"].rows.front();
    rise[m.tables["rabe"].fields.at(5).name] = "20200106";
    rise["RANDWERT"] = "95.000";
    m.tables["rabe"].rows.insert(m.tables["rabe"].rows.begin() + 1, rise);
    m.tables["pest"].rows.push_back({{"NAME_EXT", "wb"},
                                     {"NAME_INT", "wst   1  1 1"},
                                     {"X", wholerun::fixed(m.centreX(1), 2)},
                                     {"Y", wholerun::fixed(m.centreY(1), 2)},
                                     {"LUPE", "0"},
                                     {"IS", "1"},
                                     {"JZ", "1"},
                                     {"MG", "1"},
                                     {"WEIGHT", "1"}});
    const ModelRun run = wholerun::runModel(m, "fitted_boundary_gauge");
    ASSERT_EQ(run.status, 0) << run.report();
    const size_t wells = kWells.size() + 1, times = kDays.size() + 1;
    const std::vector<float> peg = reals(run.folder / "save" / "gangline.peg");
    const std::vector<float> hra = reals(run.folder / "save" / "gangline.hra");
    ASSERT_EQ(peg.size(), 2 * wells * times);
    ASSERT_EQ(hra.size(), 2 * times);
    const size_t wb = wells - 1;
    // 90 m on 1 January, 1 m more each day.
    for (size_t t = 0; t < times; ++t) {
        EXPECT_NEAR(hra[2 * t], kFixedHead + static_cast<double>(t), 1e-4) << t;
        EXPECT_NEAR(peg[2 * wells * t + wb], kFixedHead + static_cast<double>(t), 1e-4) << t;
    }
    // Its flow (save/gangline.peq) is the boundary's: at the start through
    // the half cell, K b dy / (dx / 2) (90 - 100) m = -0.02 m3/s, and at
    // every day the flow of gangline.qra.
    const std::vector<float> peq = reals(run.folder / "save" / "gangline.peq");
    const std::vector<float> qra = reals(run.folder / "save" / "gangline.qra");
    ASSERT_EQ(peq.size(), 2 * wells * times);
    ASSERT_EQ(qra.size(), 2 * times);
    const double start = kK * kThickness * kWidth / (kWidth / 2.0) * (kFixedHead - 100.0);
    EXPECT_NEAR(qra[0], start, 1e-6 * std::fabs(start));
    for (size_t t = 0; t < times; ++t) EXPECT_NEAR(peq[2 * wells * t + wb], qra[2 * t], 1e-7) << t;
}

// PEST's observations take the weights of the well table as it gives them:
// w3 0 (its readings in PEST's files with weight 0), w5 2, w8 blank (1),
// w11 1; every reading of its own weight 1 (WICHTUNG 1.00).
TEST(FittedModel, PestTakesTheWellsWeightsAsTheTableGivesThem) {
    Variant s;
    for (const Well& w : kWells)
        for (int day : kDays) s.readings[w.name][day] = 95.0;
    s.weights = {{"w3", "0"}, {"w5", "2"}, {"w8", ""}, {"w11", "1"}};
    Model m = model(s);
    m.arguments = {"-pest", "write-pst"};
    const ModelRun run = wholerun::runModel(m, "fitted_pest_weights");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<std::string> control = lines(wholerun::readFile(run.folder / "pest" / "fitm.pst"));
    const std::map<std::string, double> want = {{"w3", 0.0}, {"w5", 2.0}, {"w8", 1.0}, {"w11", 1.0}};
    bool inObservations = false;
    std::map<std::string, int> seen;
    for (const std::string& line : control) {
        if (line.rfind("* ", 0) == 0) {
            inObservations = line == "* observation data";
            continue;
        }
        if (!inObservations) continue;
        std::istringstream in(line);
        std::string name, group;
        double value = 0.0, weight = -1.0;
        in >> name >> value >> weight >> group;
        const std::string well = name.substr(0, name.rfind('_'));
        ASSERT_EQ(want.count(well), 1u) << line;
        EXPECT_DOUBLE_EQ(weight, want.at(well)) << line;
        EXPECT_DOUBLE_EQ(value, 95.0) << line;
        ++seen[well];
    }
    for (const Well& w : kWells) EXPECT_EQ(seen[w.name], static_cast<int>(kDays.size())) << w.name;
}

// A factor that acts on nothing the model computes with is written fixed
// in PEST's control file, at its value within its bounds, and the run says
// so: the recharge zone of the strip without recharge; with the recharge of
// 1e-6 m/s the same zone is a free parameter, log-transformed between its
// bounds, as the kf zones are in both.
TEST(FittedModel, PestHoldsAFactorThatActsOnNothing) {
    struct Case {
        const char* what;
        double recharge;
        bool fixed;
    };
    for (const Case& c : {Case{"without recharge", 0.0, true}, Case{"with recharge", kRecharge, false}}) {
        SCOPED_TRACE(c.what);
        Variant v;
        v.readings = {{"w3", {{3, 97.125}}}, {"w5", {}}, {"w8", {}}, {"w11", {}}};
        v.recharge = c.recharge;
        v.rechargeZone = true;
        Model m = model(v);
        m.arguments = {"-pest", "write-pst"};
        const ModelRun run = wholerun::runModel(m, "fitted_pest_blind");
        ASSERT_EQ(run.status, 0) << run.report();
        std::map<std::string, std::vector<std::string>> parameters;
        bool inParameters = false;
        for (const std::string& line : lines(wholerun::readFile(run.folder / "pest" / "fitm.pst"))) {
            if (line.rfind("* ", 0) == 0) {
                inParameters = line == "* parameter data";
                continue;
            }
            if (!inParameters) continue;
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            ASSERT_GE(words.size(), 6u) << line;
            parameters[words[0]] = words;
        }
        ASSERT_EQ(parameters.count("rechz_gw"), 1u);
        const std::vector<std::string>& gw = parameters.at("rechz_gw");
        EXPECT_EQ(gw[1], c.fixed ? "fixed" : "log");
        EXPECT_DOUBLE_EQ(std::stod(gw[3]), 1.0);
        EXPECT_DOUBLE_EQ(std::stod(gw[4]), 0.5);
        EXPECT_DOUBLE_EQ(std::stod(gw[5]), 2.0);
        for (const std::string& zone : kZones) EXPECT_EQ(parameters.at(zone + "_kf")[1], "log") << zone;
        const bool noted = run.console.find("The factor rechz_gw acts on nothing the model computes with: fixed at 1.000000.") !=
                           std::string::npos;
        EXPECT_EQ(noted, c.fixed) << run.console;
    }
}

// A zone of a kind without its factor table (the storage zone "sall" over
// every cell, no #s0-ide row) keeps the factor 1 that the run holds it at,
// its bounds 1 and 1: PEST gets it fixed at 1.000000, its lower bound
// written a tenth lower (0.900000), without the note of a factor that acts
// on nothing (the transient strip stores water).
TEST(FittedModel, PestHoldsAZoneWithoutItsFactorTableAtOne) {
    Variant v;
    v.readings = {{"w3", {{3, 97.125}}}, {"w5", {}}, {"w8", {}}, {"w11", {}}};
    Model m = model(v);
    for (NamedRow& row : m.tables["zone"].rows) row["NAMS0"] = "sall";
    m.arguments = {"-pest", "write-pst"};
    const ModelRun run = wholerun::runModel(m, "fitted_pest_no_table");
    ASSERT_EQ(run.status, 0) << run.report();
    std::vector<std::string> sall;
    bool inParameters = false;
    for (const std::string& line : lines(wholerun::readFile(run.folder / "pest" / "fitm.pst"))) {
        if (line.rfind("* ", 0) == 0) {
            inParameters = line == "* parameter data";
            continue;
        }
        if (!inParameters || line.rfind("sall_s0", 0) != 0) continue;
        std::istringstream in(line);
        for (std::string w; in >> w;) sall.push_back(w);
    }
    ASSERT_GE(sall.size(), 6u) << run.report();
    EXPECT_EQ(sall[1], "fixed");
    EXPECT_DOUBLE_EQ(std::stod(sall[3]), 1.0);
    EXPECT_DOUBLE_EQ(std::stod(sall[4]), 0.9);
    EXPECT_DOUBLE_EQ(std::stod(sall[5]), 1.0);
    EXPECT_EQ(run.console.find("The factor sall_s0 acts on nothing"), std::string::npos) << run.console;
}

// A kf zone whose only cell the model build deactivates (0.01 m thick,
// below 0.011 m: INPUT 909) acts on nothing and is written fixed with the
// note; the same cell 0.02 m thick is active, and its zone a free
// parameter.
TEST(FittedModel, PestHoldsTheZoneOfADeactivatedCell) {
    struct Case {
        double thickness;
        bool fixed;
    };
    for (const Case& c : {Case{0.01, true}, Case{0.02, false}}) {
        SCOPED_TRACE(std::to_string(c.thickness) + " m");
        Variant v;
        v.readings = {{"w3", {{3, 97.125}}}, {"w5", {}}, {"w8", {}}, {"w11", {}}};
        v.thinZone = c.thickness;
        Model m = model(v);
        m.arguments = {"-pest", "write-pst"};
        const ModelRun run = wholerun::runModel(m, "fitted_pest_thin");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("are deactivated") != std::string::npos, c.fixed) << run.console;
        std::map<std::string, std::string> transform;
        bool inParameters = false;
        for (const std::string& line : lines(wholerun::readFile(run.folder / "pest" / "fitm.pst"))) {
            if (line.rfind("* ", 0) == 0) {
                inParameters = line == "* parameter data";
                continue;
            }
            std::istringstream in(line);
            std::string name, kind;
            if (inParameters && in >> name >> kind) transform[name] = kind;
        }
        ASSERT_EQ(transform.count("thinz_kf"), 1u) << run.report();
        EXPECT_EQ(transform.at("thinz_kf"), c.fixed ? "fixed" : "log");
        for (const std::string& zone : kZones) EXPECT_EQ(transform[zone + "_kf"], "log") << zone;
        const bool noted = run.console.find("The factor thinz_kf acts on nothing the model computes with: fixed at "
                                            "1.000000.") != std::string::npos;
        EXPECT_EQ(noted, c.fixed) << run.console;
    }
}

// A start factor outside its bounds is refused naming its row, its zone,
// the factor, the bounds (zoneb, row 2: 0.05 below 0.1) and its table,
// and nothing else is said of the zone; a factor on its bound is one of
// them, and that model runs.
TEST(FittedModel, AStartFactorOutsideItsBoundsIsNamedWithItsZone) {
    struct Case {
        const char* what;
        double zoneb;
        bool refused;
    };
    for (const Case& c : {Case{"below its bounds", 0.05, true}, Case{"on its lower bound", 0.1, false}}) {
        SCOPED_TRACE(c.what);
        Variant s;
        s.factors = {1.0, c.zoneb, 2.0};
        const ModelRun run = wholerun::runModel(model(s), "fitted_start_factor");
        const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
        if (!c.refused) {
            EXPECT_EQ(run.status, 0) << run.report();
            EXPECT_EQ(text.find("lies outside its bounds"), std::string::npos) << run.console;
            continue;
        }
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(text.find("Row 2 of the Kf-identification: the factor 5.00000E-02"), std::string::npos) << run.console;
        EXPECT_NE(text.find("of zone zoneb lies outside its bounds 1.00000E-01 to 1.00000E+01"), std::string::npos) << run.console;
        EXPECT_NE(text.find("to 1.00000E+01, in the table fitmkf-i.dbf"), std::string::npos) << run.console;
        EXPECT_EQ(text.find("No factor is defined for zone"), std::string::npos) << run.console;
    }
}

// A factor that the fit holds on its bound is said so in the final
// listing: zoneb, whose true factor 0.5 lies below its lower bound 0.8,
// ends on 0.8; the two others are found (steady readings of the closed
// form) and carry no note.
TEST(FittedModel, AFactorHeldOnItsBoundIsSaidSo) {
    Variant s;
    s.steady = true;
    const std::vector<double> closed = steadyHeads(kTrue);
    for (const Well& w : kWells) s.readings[w.name][2] = closed[static_cast<size_t>(w.is)];
    s.identify = true;
    s.factors = {1.0, 1.0, 1.0};
    s.lows = {{"zoneb", 0.8}};
    const ModelRun fit = wholerun::runModel(model(s), "fitted_bound");
    ASSERT_EQ(fit.status, 0) << fit.report();
    const size_t at = fit.console.find("has an optimum");
    ASSERT_NE(at, std::string::npos) << fit.console;
    const std::string tail = fit.console.substr(at);
    EXPECT_TRUE(std::regex_search(tail, std::regex(R"(kf-zoneb +0\.80000  held on its lower bound)"))) << tail;
    for (const char* zone : {"zonea", "zonec"}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(tail, m, std::regex(std::string("kf-") + zone + R"( +[0-9.]+(.*))"))) << tail;
        EXPECT_EQ(m[1].str(), "") << zone << " carries no note";
    }
}

// A zone that no reading sees keeps its start factor: the last column,
// zone "endz" started at 1.3, takes the recharge of its cells and passes it
// to the column before whatever its kf, so that the heads of the wells w3,
// w5 and w8 (the closed form, steady; no reading in the last column) do
// not depend on it; its sensitivity run changes their deviations only by
// what the runs' single precision heads leave. The fit of zonea from 1.2
// finds 1 (zoneb and zonec at their true 0.5 and 2), and endz enters no
// step, and is listed at 1.3 as seen by no reading. The solves stop at
// the default #epsm, so that the runs' heads differ by more than their
// single precision.
TEST(FittedModel, AZoneThatNoReadingSeesKeepsItsStartFactor) {
    Variant s;
    s.steady = true;
    const std::vector<double> closed = steadyHeads(kTrue);
    for (const Well& w : kWells)
        if (w.is != kColumns) s.readings[w.name][2] = closed[static_cast<size_t>(w.is)];
    s.identify = true;
    s.factors = {1.2, 0.5, 2.0};
    s.endZone = 1.3;
    s.defaultEpsm = true;
    const ModelRun fit = wholerun::runModel(model(s), "fitted_unseen");
    ASSERT_EQ(fit.status, 0) << fit.report();
    EXPECT_FALSE(std::regex_search(fit.console, std::regex(R"(kf-endz +[0-9.]+ +--> +[0-9.]+)"))) << fit.console;
    const size_t at = fit.console.find("has an optimum");
    ASSERT_NE(at, std::string::npos) << fit.console;
    const std::string tail = fit.console.substr(at);
    EXPECT_TRUE(std::regex_search(tail, std::regex(R"(kf-endz +1\.30000  seen by no reading)"))) << tail;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(tail, m, std::regex(R"(kf-zonea +([0-9.]+))"))) << tail;
    EXPECT_NEAR(std::stod(m[1].str()), 1.0, 2e-3) << tail;
}

// A factor that starts on its bound is held there only while the summed
// squares fall outward across it: zoneb starts on its upper bound 10,
// where the heads barely see it (its sensitivity a small part of the
// others'), and the fit, steady and transient, moves it inward and finds
// the true factors 1, 0.5 and 2 (readings: the closed form, steady; the
// forward run's result tables, transient), listed as an optimum without a
// note.
TEST(FittedModel, AFactorStartedOnItsUpperBoundIsMovedInward) {
    for (const bool steady : {true, false}) {
        Variant s;
        s.steady = steady;
        const std::string name = steady ? "fitted_upper_steady" : "fitted_upper_transient";
        if (steady) {
            const std::vector<double> closed = steadyHeads(kTrue);
            for (const Well& w : kWells) s.readings[w.name][2] = closed[static_cast<size_t>(w.is)];
        } else {
            const ModelRun forward = wholerun::runModel(model(s), name + "_forward");
            ASSERT_EQ(forward.status, 0) << forward.report();
            s.readings = wellHeads(forward, kDays);
        }
        s.identify = true;
        s.factors = {1.0, 10.0, 1.0};
        const ModelRun fit = wholerun::runModel(model(s), name);
        ASSERT_EQ(fit.status, 0) << fit.report();
        const std::map<std::string, double> found = finalFactors(fit.console);
        for (size_t z = 0; z < kZones.size() && found.size() == kZones.size(); ++z)
            EXPECT_NEAR(found.at(kZones[z]), kTrue[z], 0.01 * kTrue[z]) << name << " " << kZones[z] << "\n"
                                                                        << fit.console;
        EXPECT_EQ(fit.console.find("held on its"), std::string::npos) << name << "\n" << fit.console;
    }
}

// PEST runs a steady model whose readings are its steady heads, given
// without time or at the run's end, and whose control data set marks the
// kf identification with "do": the control file holds one observation per
// well, the reading, and the model call at the true factors computes the
// model at them (no identification of its own moves them) and writes the
// closed-form head of every well.
TEST(FittedModel, PestRunsASteadyModelWithItsReadings) {
    const std::vector<double> closed = steadyHeads(kTrue);
    for (const bool timeless : {true, false}) {
        Variant s;
        s.steady = true;
        s.identify = true;
        s.timeless = timeless;
        for (const Well& w : kWells) s.readings[w.name][2] = closed[static_cast<size_t>(w.is)];
        const std::string name = timeless ? "fitted_pest_timeless" : "fitted_pest_end";
        ModelRun call = wholerun::runModel(model(s), name);
        ASSERT_EQ(call.status, 0) << call.report();
        const std::vector<double> computed = pestCall(call, model(s), kTrue);
        ASSERT_EQ(computed.size(), kWells.size()) << name << "\n" << call.report();
        for (size_t k = 0; k < kWells.size(); ++k)
            EXPECT_NEAR(computed[k], closed[static_cast<size_t>(kWells[k].is)], 2e-3)
                << name << " " << kWells[k].name;
        const std::string control = wholerun::readFile(call.folder / "pest" / "fitm.pst");
        for (size_t k = 0; k < kWells.size(); ++k) {
            const std::regex line(kWells[k].name + "_" + std::to_string(k + 1) + R"( +([-+.0-9]+) )");
            std::smatch m;
            ASSERT_TRUE(std::regex_search(control, m, line)) << name << "\n" << control;
            EXPECT_NEAR(std::stod(m[1]), closed[static_cast<size_t>(kWells[k].is)], 1e-3) << name;
        }
    }
}

// A steady well's reading without time beside one at the run's end: the
// well gives one observation, never both, and the run says which it drops
// and goes on. Where the well's first row has no time, that head (0.5 m
// above the closed form) is its observation and its row at the end is not
// read (INPUT 3074); where its rows with a time come in a block of their
// own after other wells' rows, or its row without time follows its row at
// the end, the reading at the end (the closed form) is the observation and
// the head without time is not used (INPUT 3075, with that head). The
// model call at the true factors writes the closed form of every well
// either way.
TEST(FittedModel, PestTakesOneOfAWellsReadingsWithoutAndWithTime) {
    const std::vector<double> closed = steadyHeads(kTrue);
    enum class Place { first, ownBlock, after };
    struct Case {
        const char* what;
        Place timeless;      // the row without time of w3
        double observation;  // of w3, above the closed form
        const char* said;
    };
    for (const Case& c : {Case{"without time first", Place::first, 0.5, "its first reading has no time"},
                          Case{"with time in a later block", Place::ownBlock, 0.0, "its readings with time are its"},
                          Case{"without time after", Place::after, 0.0, "its readings with time are its"}}) {
        SCOPED_TRACE(c.what);
        Variant s;
        s.steady = true;
        for (const Well& w : kWells) s.readings[w.name][2] = closed[static_cast<size_t>(w.is)];
        Model m = model(s);
        std::vector<NamedRow>& rows = m.tables["pebe"].rows;
        ASSERT_EQ(rows.front()["NAME_EXT"], "w3");
        NamedRow timeless = rows.front();
        timeless["DATUM"] = "";
        timeless["H"] = wholerun::fixed(closed[3] + 0.5, 3);
        if (c.timeless == Place::ownBlock) {
            NamedRow timed = rows.front();
            rows.erase(rows.begin());
            rows.insert(rows.begin(), timeless);
            rows.push_back(timed);
        } else {
            rows.insert(rows.begin() + (c.timeless == Place::after ? 1 : 0), timeless);
        }
        ModelRun call = wholerun::runModel(m, "fitted_pest_both");
        ASSERT_EQ(call.status, 0) << call.report();
        const std::vector<double> computed = pestCall(call, m, kTrue);
        const std::string text = std::regex_replace(call.console, std::regex(R"(\s+)"), " ");
        EXPECT_NE(text.find("Observation well w3 : " + std::string(c.said)), std::string::npos) << call.console;
        if (c.timeless != Place::first) {
            std::smatch head;
            ASSERT_TRUE(std::regex_search(text, head, std::regex(R"(([-.0-9]+) m, is not used)"))) << call.console;
            EXPECT_NEAR(std::stod(head[1]), closed[3] + 0.5, 1e-3) << call.console;
        }
        ASSERT_EQ(computed.size(), kWells.size()) << call.report();
        const std::string control = wholerun::readFile(call.folder / "pest" / "fitm.pst");
        for (size_t k = 0; k < kWells.size(); ++k) {
            const double h = closed[static_cast<size_t>(kWells[k].is)];
            EXPECT_NEAR(computed[k], h, 2e-3) << kWells[k].name;
            const std::regex line(kWells[k].name + "_" + R"([0-9]+ +([-+.0-9]+) )");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(control, match, line)) << control;
            EXPECT_NEAR(std::stod(match[1]), h + (k == 0 ? c.observation : 0.0), 1e-3) << kWells[k].name;
        }
        const std::regex ofW3(R"(\nw3_[0-9]+ )");
        EXPECT_EQ(std::distance(std::sregex_iterator(control.begin(), control.end(), ofW3), std::sregex_iterator()), 1)
            << "one observation of w3\n" << control;
    }
}

// In a transient run a head without time is no reading of an ordinary
// well in any of its rows: a blank date after w3's first reading is
// refused as a blank date in its first row is (INPUT 696 naming the table,
// the record and the field, the run ending after the input), not taken for
// a reading out of time order.
TEST(FittedModel, ATransientWellsRowWithoutTimeIsRefusedInAnyRow) {
    Variant s;
    for (const Well& w : kWells)
        for (int day : kDays) s.readings[w.name][day] = 99.0;
    Model m = model(s);
    std::vector<NamedRow>& rows = m.tables["pebe"].rows;
    ASSERT_EQ(rows.front()["NAME_EXT"], "w3");
    NamedRow timeless = rows.front();
    timeless["DATUM"] = "";
    rows.insert(rows.begin() + 2, timeless);
    const ModelRun run = wholerun::runModel(m, "fitted_timeless_transient");
    EXPECT_NE(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    EXPECT_NE(text.find("Table fitmpebe.dbf, record 3, field DATUM:"), std::string::npos) << run.console;
    EXPECT_NE(text.find("Observation wells without time are incorrect"), std::string::npos) << run.console;
    EXPECT_EQ(text.find("Time sequence is not increased"), std::string::npos) << run.console;
}

// The concentration fields of the readings (MIG1, MIG1E, BM1) in a run
// without transport are readings of nothing the run computes: the input
// names them once as not read and the run goes on (no note of a misspelt
// field); the heads of the same rows are the readings, and the statistics
// of the run at the true factors pair each with the computed head (an
// RMSE within the three decimals' rounding).
TEST(FittedModel, ConcentrationReadingsOfARunWithoutTransportAreNamedAsNotRead) {
    Variant s;
    s.steady = true;
    const std::vector<double> closed = steadyHeads(kTrue);
    for (const Well& w : kWells) s.readings[w.name][2] = closed[static_cast<size_t>(w.is)];
    s.identify = true;
    Model m = model(s);
    wholerun::Table& readings = m.tables["pebe"];
    readings.fields.push_back({"MIG1", 'N', 10, 4});
    readings.fields.push_back({"MIG1E", 'N', 4, 0});
    readings.fields.push_back({"BM1", 'C', 1, 0});
    for (NamedRow& r : readings.rows) {
        r["MIG1"] = "2.5000";
        r["MIG1E"] = "-3";
    }
    const ModelRun run = wholerun::runModel(m, "fitted_concentration_readings");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    EXPECT_EQ(text.find("Message 3452"), std::string::npos) << run.console;
    const size_t place = text.find("Table fitmpebe.dbf:");
    ASSERT_NE(place, std::string::npos) << run.console;
    EXPECT_NE(text.find("3 fields of the table are not read, as this run does not use them: MIG1, MIG1E, BM1", place),
              std::string::npos)
        << run.console;
    EXPECT_LT(firstObjective(run.console), roundingObjective(kWells.size())) << run.console;
}

// Every file of the save folder by name (the staging folders of a store
// left out), with its bytes.
std::map<std::string, std::string> savedFiles(const std::filesystem::path& save) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(save)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.starts_with(".")) continue;
        files[name] = wholerun::readFile(entry.path());
    }
    return files;
}

// PEST's commands leave the saved run as it was: a steady run that saves
// its start and its end (#smaske), then the control file written and a
// model call at other factors than the run's. The control file changes no
// file of save/; the model call is a run of its own whose hydrographs
// (gangline.*) take the place of the run's, and every other file of save/
// (the grid's topology, fvindex, the start's heads h_202001.01, the
// extremes) stays byte for byte. The call computes its own factors: the
// closed form of 2, 0.5, 2 at every well.
TEST(FittedModel, PestsCommandsLeaveTheSavedRunAsItWas) {
    Variant s;
    s.steady = true;
    for (const Well& w : kWells) s.readings[w.name][2] = 95.0;
    s.extra.push_back({"#smaske", "r"});
    Model m = model(s);
    m.tables["smas"] = {WHOLERUNFIELDS::saveMask(),
                        {{{"DATUM", "20200102"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    ModelRun run = wholerun::runModel(m, "fitted_pest_keeps_save");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::filesystem::path save = run.folder / "save";
    const std::map<std::string, std::string> before = savedFiles(save);
    for (const char* name : {"topology", "fvindex", "h_202001.01", "hmax", "hmin", "hqu", "qgqu", "gangline.inf",
                             "gangline.peg"})
        ASSERT_EQ(before.count(name), 1u) << name << " is not saved by the run: " << run.report();

    Model control = m;
    control.arguments = {"-pest", "write-pst"};
    wholerun::runAgain(control, run);
    ASSERT_EQ(run.status, 0) << run.report();
    const std::map<std::string, std::string> written = savedFiles(save);
    for (const auto& [name, bytes] : before) {
        ASSERT_EQ(written.count(name), 1u) << name << " is gone after write-pst";
        EXPECT_TRUE(written.at(name) == bytes) << name << " changed by write-pst";
    }
    EXPECT_EQ(written.size(), before.size());

    const std::vector<double> factors = {2.0, 0.5, 2.0};
    const std::vector<double> computed = pestCall(run, m, factors);
    const std::vector<double> closed = steadyHeads(factors);
    ASSERT_EQ(computed.size(), kWells.size()) << run.report();
    for (size_t k = 0; k < kWells.size(); ++k)
        EXPECT_NEAR(computed[k], closed[static_cast<size_t>(kWells[k].is)], 2e-3) << kWells[k].name;
    const std::map<std::string, std::string> after = savedFiles(save);
    for (const auto& [name, bytes] : before) {
        ASSERT_EQ(after.count(name), 1u) << name << " is gone after the model call";
        if (name.starts_with("gangline.")) continue;
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed by the model call";
    }
    // The call's hydrographs are its own: the heads of its factors.
    EXPECT_FALSE(after.at("gangline.peg") == before.at("gangline.peg"));
}

// The initial concentration given in the row of "#rh1" is in the unit of
// "#rho-mass", as the readings of the concentrations are, and PEST's
// control file and its model call both hold kg/m3. The strip without
// recharge drains west through its fixed head (90 m below the initial
// 100 m): no water enters it, so every cell keeps its initial
// concentration, 100 mg/l = 0.1 g/l = 0.1 kg/m3, and the reading of
// 125 mg/l is 0.125 kg/m3 in the control file. Two wells with readings on
// 3 and 5 January: four head observations, then four of the
// concentrations.
TEST(FittedModel, TheInitialConcentrationOfItsRowTakesTheUnitOfTheDensities) {
    struct Case {
        const char* unit;
        const char* initial;  // #rh1 in the unit
        const char* reading;  // 0.125 kg/m3 in the unit
    };
    for (const Case& c : {Case{"mg/l", "100", "125.0000"}, Case{"g/l", "0.1", "0.1250"},
                          Case{"kg/m3", "0.1", "0.1250"}}) {
        SCOPED_TRACE(c.unit);
        Variant s;
        s.recharge = 0.0;
        for (const Well& w : kWells) s.readings[w.name];
        for (const char* well : {"w3", "w11"})
            for (int day : {3, 5}) s.readings[well][day] = 95.0;
        s.extra = {{"#migrat", "", "", "", "1"},
                   {"#tracer"},
                   {"#rho-ma", "", "", c.unit},
                   {"#rh1", "", "", "", "0", c.initial},
                   {"#disper", "", "", "", "0", "1.0"}};
        Model m = model(s);
        wholerun::Table& readings = m.tables["pebe"];
        readings.fields.push_back({"MIG1", 'N', 12, 4});
        readings.fields.push_back({"MIG1E", 'N', 3, 0});
        for (auto& row : readings.rows) row["MIG1"] = c.reading;
        ModelRun run = wholerun::runModel(m, "fitted_pest_concentration_unit");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> computed = pestCall(run, m, kTrue);
        const std::vector<std::string> control = lines(wholerun::readFile(run.folder / "pest" / "fitm.pst"));
        std::vector<double> observed;
        for (const std::string& line : control) {
            std::istringstream in(line);
            std::string name, group;
            double value = 0.0, weight = 0.0;
            if (in >> name >> value >> weight >> group && group == "c_obs") observed.push_back(value);
        }
        ASSERT_EQ(observed.size(), 4u) << wholerun::readFile(run.folder / "pest" / "fitm.pst");
        for (double v : observed) EXPECT_NEAR(v, 0.125, 1e-7);
        ASSERT_EQ(computed.size(), 8u) << run.report();
        for (size_t k = 4; k < computed.size(); ++k) EXPECT_NEAR(computed[k], 0.1, 1e-6) << k;
    }
}

}  // namespace
