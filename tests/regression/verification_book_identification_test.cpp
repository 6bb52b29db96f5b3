// The verification book (docs/verification/), identification: the zone
// factors of the conductivity recovered from the heads that a forward run
// of the true factors made, by the engine's own identification (`#kf-ide`
// with `do`) and by a PEST loop over the files the engine writes for PEST
// (`veldra -pest write-pst`, then model calls through its command file),
// the loop a Gauss-Newton of the test's own in place of PEST.
//
// The model: a confined strip of ten cells, 20 m thick, kf 1e-4 m/s times
// the zone factor, the zone "west" columns 1 to 5 and "east" 6 to 10; a
// given head of 100 m on the eastern outer face of the last cell and a
// well injecting Q = 86.4 m3/d into the first, whose western face is
// closed (specific storage 1e-5 1/m in the transient runs). The whole Q
// crosses every face, so that the steady head at the
// centre of column i is
//     h_i = 100 + Q (dx / (2 K_10 b w) + sum over the faces east of i of
//                     dx / (2 K_j b w) + dx / (2 K_j+1 b w)),
// the two halves of the cells beside a face in series (the harmonic mean
// of the grid page), which the finite volumes hold exactly. The heads west
// of the zones' border see both factors, those east of it the east one
// alone, so both are found. The transient variant starts from 100 m and
// reads the heads after 1, 2 and 32 days, its steps ending at days 1, 2,
// 4, 8, 16 and 32: the strip's slowest time 4 L^2 S / (pi^2 T) at the true
// factors (S = 2e-4, T the mean of the zones in series, 1.6e-3 m2/s) is
// 0.59 days, so that an implicit step of dt leaves 1 / (1 + dt / 0.59) of
// the departure from the steady heads, the six steps together 1e-5 of
// it: the heads of day 32 are the steady ones, which the closed form
// gives, while those of day 1 are decided by the storage.
//
// The readings are the computed heads of the run of the true factors 2 and
// 0.5 as the engine's model call for PEST writes them (to 0.1 mm); both
// fits start from 1 and 1. The readings of one well are weighted, so that
// PEST's control file shows the weights and the loop uses them. A case
// fits the specific storage (#s0-ide) in place of the conductivities, and
// one runs in a restart, every run continuing the state a run of the start
// factors saved at day 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "example/runprogram.h"
#include "tests/regression/verification_book.h"

namespace {

using namespace verificationbook;

constexpr int kColumns = 10;
constexpr double kK = 1e-4, kB = 20.0, kQ = 86.4, kFixed = 100.0;
constexpr std::array<double, 2> kTruth{2.0, 0.5};  // west, east
const std::array<const char*, 2> kZones{"west", "east"};
const std::vector<int> kWellColumns{2, 4, 7, 9};
// The last day of a transient run, its last reading.
constexpr double kLastDay = 32.0;
// The output times of a transient run, days: its steps.
const std::vector<double> kOutputDays{1.0, 2.0, 4.0, 8.0, 16.0, kLastDay};

// One variant of the problem.
struct Variant {
    std::string what;
    double dx, dy;      // the cells
    Unit unit;          // days (calendar) or hours
    // A magnifier over column 3 (zone west): 0 none; 2 x 1 x 2 with its
    // sub-cells in the zone by rows of their own (lupe 1), 1, or by the row
    // of their global cell alone, 2; 2 x 2 x 2 by the global row alone, 3;
    // 2 x 2 x 2 under the global row with its eastern half (its column 2)
    // given to the zone east by rows of its own, 4; column 3 divided by
    // #lokale 3 under the row of its cell, 5.
    int magnifier;
    bool transient;     // readings after 1, 2 and 32 days, else steady
    // The specific storage identified (#s0-ide: the zone "all" of every
    // cell, true factor 3 from 1), the conductivities held at their true
    // factors; else the conductivities identified.
    bool storage = false;
    // Saved at day 2 by a run of the start factors and continued from there
    // (#restar) to day 32, the readings after 4, 8 and 32 days.
    bool restart = false;
};

constexpr double kRestartDay = 2.0;
const Unit kDayUnit{"day", 1.0};

constexpr double kStorageTruth = 3.0;

// A factor a fit finds: its label in the engine's listing, its parameter in
// PEST's files, its true value.
struct Fitted {
    std::string label, parameter;
    double truth;
};

std::vector<Fitted> fittedOf(const Variant& v) {
    if (v.storage) return {{"s0-all", "all_s0", kStorageTruth}};
    return {{"kf-west", "west_kf", kTruth[0]}, {"kf-east", "east_kf", kTruth[1]}};
}

// The values of PEST's parameters in the forward run of the truth.
std::map<std::string, double> truthValues(const Variant& v) {
    std::map<std::string, double> t{{"west_kf", kTruth[0]}, {"east_kf", kTruth[1]}};
    if (v.storage) t["all_s0"] = kStorageTruth;
    return t;
}

std::string zoneOf(int column) { return column <= 5 ? "west" : "east"; }

// The steady heads of the closed form at the centres of the columns (h[i]
// of column i) for the factors. Where the eastern half of column 3 lies in
// the zone east (magnifier 4), that half's resistance q (dx / 2) / (K b w)
// is the east one's: the columns west of it stand q dx / (2 b w) (1 / K_east
// - 1 / K_west) higher.
std::vector<double> closedFormColumns(const Variant& v, const std::array<double, 2>& f) {
    auto k = [&](int column) { return kK * f[column <= 5 ? 0 : 1]; };
    const double q = kQ / kDay, w = v.dy;
    std::vector<double> h(kColumns + 1);
    h[kColumns] = kFixed + q * v.dx / (2.0 * k(kColumns) * kB * w);
    for (int i = kColumns - 1; i >= 1; --i)
        h[static_cast<size_t>(i)] = h[static_cast<size_t>(i + 1)] +
                                    q * (v.dx / (2.0 * k(i) * kB * w) + v.dx / (2.0 * k(i + 1) * kB * w));
    if (v.magnifier == 4)
        for (int i = 1; i < 3; ++i)
            h[static_cast<size_t>(i)] += q * v.dx / (2.0 * kB * w) * (1.0 / k(6) - 1.0 / k(3));
    return h;
}

// The same at the wells' cells.
std::vector<double> closedForm(const Variant& v, const std::array<double, 2>& f) {
    const std::vector<double> h = closedFormColumns(v, f);
    std::vector<double> at;
    for (int c : kWellColumns) at.push_back(h[static_cast<size_t>(c)]);
    return at;
}

// The reading times in days.
std::vector<double> readingDays(const Variant& v) {
    if (v.restart) return {4.0, 8.0, kLastDay};
    return v.transient ? std::vector<double>{1.0, 2.0, kLastDay} : std::vector<double>{};
}

// The date of a day of the run from 1 January 2020 (at most 59).
std::string dateOfDay(double day) {
    const int d = static_cast<int>(day);
    const int month = d < 31 ? 1 : 2, of = d < 31 ? d + 1 : d - 30;
    return "20200" + std::to_string(month) + (of < 10 ? "0" : "") + std::to_string(of);
}

std::string wellName(int column) { return "ow" + std::to_string(column); }

// The weights: the well ow7's readings have the weight 1.5 (wichtung) in a
// well of weight 2, so that PEST's control file gives each the weight 3;
// every other reading and well has the weight 1.
double readingWeight(int column) { return column == 7 ? 1.5 : 1.0; }
int wellWeight(int column) { return column == 7 ? 2 : 1; }

// The readings table: every well at every reading time (blank in a steady
// run: the steady head), each head given.
wholerun::Table readingsTable(const Variant& v, const std::vector<double>& heads) {
    const bool calendar = std::string(v.unit.word).empty();
    wholerun::Table t{{{"NAME_EXT", 'C', 16},
                       calendar ? dbtest::Field{"DATUM", 'D', 8} : dbtest::Field{"ZEIT", 'N', 12, 2},
                       {"H", 'N', 12, 4},
                       {"BEW", 'C', 1},
                       {"WICHTUNG", 'N', 6, 2},
                       {"COM", 'C', 20}},
                      {}};
    const std::vector<double> days = readingDays(v);
    size_t n = 0;
    for (int c : kWellColumns) {
        const size_t times = std::max<size_t>(days.size(), 1);
        for (size_t k = 0; k < times; ++k, ++n) {
            NamedRow r{{"NAME_EXT", wellName(c)}, {"H", wholerun::fixed(heads.at(n), 4)},
                       {"WICHTUNG", wholerun::fixed(readingWeight(c), 2)}};
            if (!days.empty()) {
                if (calendar) {
                    r["DATUM"] = dateOfDay(days[k]);
                } else {
                    r["ZEIT"] = wholerun::fixed(days[k] * v.unit.perDay, 2);
                }
            }
            t.rows.push_back(r);
        }
    }
    return t;
}

size_t readingCount(const Variant& v) { return kWellColumns.size() * std::max<size_t>(readingDays(v).size(), 1); }

// The output times of a transient run, days: its steps; those of the run
// that saves the state of a restart, and of its continuation.
std::vector<double> outputDays(const Variant& v, bool saving = false) {
    if (saving) return {1.0, kRestartDay};
    if (v.restart) return {4.0, 8.0, 16.0, kLastDay};
    return kOutputDays;
}

// The model of the variant: its factor table starts from the factors
// (bounds 0.1 and 10), an identification when identify; readings given.
// saving: the run of a restart's variant that saves its state at day 2.
Model strip(const Variant& v, const std::array<double, 2>& start, bool identify, const std::vector<double>& heads,
            bool saving = false) {
    Model m;
    m.name = "idbk";
    m.columns = kColumns;
    m.dx = std::vector<double>(kColumns, v.dx);
    m.dy = {v.dy};
    const bool transient = v.transient, lokale = v.magnifier == 5;
    if (lokale) m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
    m.cell = [transient, lokale](int is, int, int) {
        NamedRow c = wholerun::aquifer(0.0, kB, "1.00", -4, kFixed);
        c["S0EXP"] = transient ? "-5" : "-9";
        if (lokale && is == 3) c["R"] = "x";
        return c;
    };
    if (lokale) m.control.push_back({"#lokale", "", "", "", "3"});
    const double endDay = saving ? kRestartDay : v.transient ? kLastDay : 31.0;
    if (std::string(v.unit.word).empty()) {
        m.control = wholerun::calendarRun("20200101", v.transient ? "20200202" : "20200201");
    } else {
        m.control = wholerun::unitRun(v.unit.word, 0.0, endDay * v.unit.perDay, 10.0 * v.unit.perDay);
    }
    if (v.transient) {
        // Steps from one output time to the next, each twice the one before.
        for (projecttest::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = wholerun::fixed(kLastDay * v.unit.perDay, 4);
        m.control.push_back({"#rmaske", "r"});
        const bool calendar = std::string(v.unit.word).empty();
        wholerun::Table mask{WHOLERUNFIELDS::resultMask(calendar), {}};
        for (double d : outputDays(v, saving))
            mask.rows.push_back({{calendar ? "DATUM" : "ZEIT", calendar ? dateOfDay(d) : wholerun::fixed(d * v.unit.perDay, 0)},
                                 {"RESULT", "1"},
                                 {"RAND", "0"}});
        m.tables["rmas"] = mask;
        if (saving) {
            m.control.push_back({"#retten", "r"});
            m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", wholerun::fixed(kRestartDay, 4)}}}};
        } else if (v.restart) {
            m.control.push_back({"#restar", "", "", "", "", wholerun::fixed(kRestartDay * v.unit.perDay, 4)});
        }
    } else {
        m.control.push_back({"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
    }
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    for (const char* k : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d", "#zone"}) m.control.push_back({k, "r"});
    m.control.push_back({"#kf-ide", "r", "", identify && !v.storage ? "do" : ""});
    if (v.storage) m.control.push_back({"#s0-ide", "r", "", identify ? "do" : ""});
    m.control.push_back({"#epsg", "", "", "", "", "1", "-4"});
    m.control.push_back({"#epsp", "", "", "", "", "1", "-4"});

    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    wholerun::cellBoundary(m, "spr", kColumns, 1, 1, "1", kFixed);
    wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", kQ);
    if (!std::string(v.unit.word).empty()) valuesFromTimeZero(m);

    std::vector<NamedRow> zones;
    for (int is = 1; is <= kColumns; ++is)
        zones.push_back({{"IS", std::to_string(is)},
                         {"JZ", "1"},
                         {"MG", "1"},
                         {"NAMKF", zoneOf(is)},
                         {"NAMS0", v.storage ? "all" : ""}});
    if (v.magnifier != 0 && v.magnifier != 5) magnifier(m, "mid", 2, v.magnifier >= 3 ? 2 : 1, 2, 3, 3);
    if (v.magnifier == 1) {
        for (int is = 1; is <= 2; ++is)
            for (int mg = 1; mg <= 2; ++mg)
                zones.push_back(
                    {{"LUPE", "1"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", std::to_string(mg)}, {"NAMKF", "west"}});
    }
    if (v.magnifier == 4) {
        for (int jz = 1; jz <= 2; ++jz)
            for (int mg = 1; mg <= 2; ++mg)
                zones.push_back(
                    {{"LUPE", "1"}, {"IS", "2"}, {"JZ", std::to_string(jz)}, {"MG", std::to_string(mg)}, {"NAMKF", "east"}});
    }
    m.tables["zone"] = {WHOLERUNFIELDS::zoneTable(), zones};
    wholerun::Table factors{WHOLERUNFIELDS::identificationFactors(), {}};
    wholerun::Table storage = factors;
    if (v.storage) {
        // The conductivities held at their true factors (f, fmin and fmax
        // alike), the storage of every cell fitted from start[0].
        for (size_t z = 0; z < 2; ++z) {
            const std::string f = wholerun::fixed(kTruth[z], 4);
            factors.rows.push_back({{"NAME", kZones[z]}, {"F", f}, {"FMIN", f}, {"FMAX", f}});
        }
        storage.rows.push_back({{"NAME", "all"}, {"F", wholerun::fixed(start[0], 4)}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}});
        m.tables["s0-i"] = storage;
    } else {
        for (size_t z = 0; z < 2; ++z)
            factors.rows.push_back(
                {{"NAME", kZones[z]}, {"F", wholerun::fixed(start[z], 4)}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}});
    }
    m.tables["kf-i"] = factors;

    wholerun::Table wells{WHOLERUNFIELDS::observationWells(), {}};
    for (int c : kWellColumns)
        wells.rows.push_back({{"NAME_EXT", wellName(c)},
                              {"X", wholerun::fixed(m.centreX(c), 2)},
                              {"Y", wholerun::fixed(m.centreY(1), 2)},
                              {"LUPE", "0"},
                              {"IS", std::to_string(c)},
                              {"JZ", "1"},
                              {"MG", "1"},
                              {"WEIGHT", std::to_string(wellWeight(c))}});
    m.tables["pest"] = wells;
    m.tables["pebe"] = readingsTable(v, heads);
    return m;
}

// ---------------------------------------------------------------------------
// PEST's side of the files: the control file's parameters and observations,
// the templates filled with a set of factors, the model call and its
// results.

struct PestFiles {
    std::vector<std::string> parameters;  // by the control file's order
    std::map<std::string, std::string> transform;  // log or fixed
    std::map<std::string, double> start;  // the parameters' values
    std::vector<double> measured;         // the observations' values
    std::vector<double> weights;          // and their weights
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
}

// The parameter data "name transform change value lower upper ..." and the
// observation data "name value weight group" of PEST's control file.
PestFiles readControlFile(const fs::path& pst) {
    PestFiles f;
    std::string part;
    for (const std::string& line : linesOf(wholerun::readFile(pst))) {
        if (line.rfind("* ", 0) == 0) {
            part = line;
            continue;
        }
        std::istringstream in(line);
        std::string name, transform, change;
        double value = 0.0;
        in >> name;
        if (name.empty()) continue;
        if (part == "* parameter data") {
            in >> transform >> change >> value;
            f.parameters.push_back(name);
            f.transform[name] = transform;
            f.start[name] = value;
        }
        if (part == "* observation data") {
            double weight = 0.0;
            in >> value >> weight;
            f.measured.push_back(value);
            f.weights.push_back(weight);
        }
    }
    return f;
}

// Fills every template of the PEST folder (kf-i.tpl, s0-i.tpl) with the
// values of its parameters (right-aligned between the markers) into its
// value file (kf-i.in), then makes the model call through the command
// file; the computed values of <code>_out.dat.
std::vector<double> modelCall(const ModelRun& run, const std::map<std::string, double>& factors) {
    const fs::path pest = run.folder / "pest";
    for (const auto& e : fs::directory_iterator(pest)) {
        if (e.path().extension() != ".tpl") continue;
        std::string values;
        for (const std::string& line : linesOf(wholerun::readFile(e.path()))) {
            const size_t first = line.find('#'), last = line.rfind('#');
            if (line.rfind("ptf", 0) == 0 || first == std::string::npos || first == last) continue;
            std::string marker = line.substr(first + 1, last - first - 1);
            marker.erase(std::remove(marker.begin(), marker.end(), ' '), marker.end());
            const auto at = factors.find(marker);
            if (at == factors.end()) {
                ADD_FAILURE() << "no value for the parameter " << marker << " of " << e.path();
                return {};
            }
            std::string v = wholerun::fixed(at->second, 6);
            v = std::string(last - first + 1 - std::min(v.size(), last - first + 1), ' ') + v;
            values += line.substr(0, first) + v + "\n";
        }
        std::ofstream(pest / (e.path().stem().string() + ".in"), std::ios::binary) << values;
    }
    std::string error;
    const int status =
        regression::runProgram({(pest / "veldra.sh").string()}, pest, run.folder / "call.txt", error);
    EXPECT_EQ(status, 0) << error << wholerun::readFile(run.folder / "call.txt");
    std::vector<double> out;
    for (const std::string& line : linesOf(wholerun::readFile(pest / (run.prefix + "_out.dat"))))
        if (line.find_first_not_of(' ') != std::string::npos) out.push_back(std::stod(line));
    return out;
}

// Solves the normal equations (J^T J) d = J^T r of one or two parameters.
std::vector<double> normalEquations(const std::vector<std::vector<double>>& J, const std::vector<double>& r,
                                    size_t n) {
    double a = 0, b = 0, c = 0, g0 = 0, g1 = 0;
    for (size_t o = 0; o < r.size(); ++o) {
        a += J[o][0] * J[o][0];
        g0 += J[o][0] * r[o];
        if (n == 2) {
            b += J[o][0] * J[o][1];
            c += J[o][1] * J[o][1];
            g1 += J[o][1] * r[o];
        }
    }
    if (n == 1) return {g0 / a};
    const double det = a * c - b * b;
    return {(c * g0 - b * g1) / det, (a * g1 - b * g0) / det};
}

// The Gauss-Newton of PEST's free (log) parameters in their logarithms,
// the fixed ones at their values: derivatives by forward differences of 1 %,
// steps shortened so that no parameter changes by more than a factor of 2,
// until none moves by more than 1e-5 of itself; the values found.
std::map<std::string, double> pestLoop(const ModelRun& run, const PestFiles& files) {
    std::vector<std::string> free;
    for (const std::string& name : files.parameters)
        if (files.transform.at(name) == "log") free.push_back(name);
    const size_t n = free.size();
    std::map<std::string, double> values = files.start;
    if (n == 0 || n > 2) {
        ADD_FAILURE() << n << " free parameters";
        return values;
    }
    std::vector<double> p(n);
    for (size_t z = 0; z < n; ++z) p[z] = std::log(values.at(free[z]));
    auto call = [&](const std::vector<double>& q) {
        std::map<std::string, double> f = values;
        for (size_t z = 0; z < n; ++z) f[free[z]] = std::exp(q[z]);
        return modelCall(run, f);
    };
    for (int iteration = 0; iteration < 12; ++iteration) {
        const std::vector<double> base = call(p);
        if (base.size() != files.measured.size()) {
            ADD_FAILURE() << "the model call wrote " << base.size() << " values for " << files.measured.size()
                          << " observations";
            break;
        }
        // PEST's objective: the sum of the squares of weight x residual.
        std::vector<double> r(base.size());
        for (size_t o = 0; o < r.size(); ++o) r[o] = files.weights[o] * (files.measured[o] - base[o]);
        std::vector<std::vector<double>> J(base.size(), std::vector<double>(n));
        for (size_t z = 0; z < n; ++z) {
            std::vector<double> q = p;
            q[z] += 0.01;
            const std::vector<double> moved = call(q);
            if (moved.size() != base.size()) return values;
            for (size_t o = 0; o < r.size(); ++o) J[o][z] = files.weights[o] * (moved[o] - base[o]) / 0.01;
        }
        std::vector<double> d = normalEquations(J, r, n);
        double longest = 0.0;
        for (double x : d) longest = std::max(longest, std::fabs(x));
        if (longest > std::log(2.0))
            for (double& x : d) x *= std::log(2.0) / longest;
        for (size_t z = 0; z < n; ++z) p[z] += d[z];
        if (longest < 1e-5) break;
    }
    for (size_t z = 0; z < n; ++z) values[free[z]] = std::exp(p[z]);
    return values;
}

// The factor of a zone in the engine's final listing ("kf-west  2.00000").
double listedFactor(const std::string& console, const std::string& label) {
    // "The objective function has an optimum for the following zones:",
    // its line broken after "the".
    const size_t at = console.find("The objective function has an optimum for the");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no optimum listed:\n" << console;
        return std::nan("");
    }
    const std::string listing = console.substr(at);
    std::smatch match;
    if (std::regex_search(listing, match, std::regex(label + " +([0-9.]+)"))) return std::stod(match[1]);
    ADD_FAILURE() << "no factor of " << label << " listed:\n" << listing;
    return std::nan("");
}

// ---------------------------------------------------------------------------
// The problem: each variant's readings made by the forward run of the true
// factors (and the steady ones held to the closed form), the engine's fit
// and, where asked, the PEST loop.

struct Case {
    Variant v;
    bool pest;  // the PEST loop besides the engine's fit
};

// What the steps of a transient run leave of its slowest mode's departure
// from the steady heads by its last day: a step of dt leaves 1 / (1 + dt /
// tau) of it, tau = 4 L^2 S / (pi^2 T), S = s0 b (times the true storage
// factor), T the mean of the zones' transmissivities in series; the
// mode's amplitude at the start taken as 4 / pi of the largest departure.
double leftOfDeparture(const Variant& v) {
    const double L = kColumns * v.dx, S = 1e-5 * kB * (v.storage ? kStorageTruth : 1.0);
    const double T = 1.0 / (0.5 / (kK * kTruth[0] * kB) + 0.5 / (kK * kTruth[1] * kB));
    const double tau = 4.0 * L * L * S / (std::numbers::pi * std::numbers::pi * T) / kDay;
    double left = 4.0 / std::numbers::pi, before = v.restart ? kRestartDay : 0.0;
    for (double day : outputDays(v)) {
        left /= 1.0 + (day - before) / tau;
        before = day;
    }
    return left;
}

void fitCase(BookTable& book, const Case& c) {
    const Variant& v = c.v;
    SCOPED_TRACE(v.what);
    const std::vector<double> placeholder(readingCount(v), kFixed);

    // The forward run of the true factors: PEST's files written for it and
    // a model call at the true factors, whose computed heads are the
    // readings.
    Model truthModel = strip(v, v.storage ? std::array<double, 2>{kStorageTruth, 1.0} : kTruth, false, placeholder);
    truthModel.arguments = {"-pest", "write-pst"};
    ModelRun truth = wholerun::runModel(truthModel, "book_ident_truth");
    ASSERT_EQ(truth.status, 0) << truth.report();
    const std::vector<double> measured = modelCall(truth, truthValues(v));
    ASSERT_EQ(measured.size(), readingCount(v)) << truth.report();

    // The steady heads (and the transient's on its last day) are the
    // closed form's for the true factors, to the 0.1 mm of the model call.
    const std::vector<double> steady = closedForm(v, kTruth);
    const size_t perWell = measured.size() / kWellColumns.size();
    for (size_t w = 0; w < kWellColumns.size(); ++w) {
        const std::string point = "head at " + wellName(kWellColumns[w]) +
                                  (v.transient ? " on day " + wholerun::fixed(kLastDay, 0) : "") + " (m)";
        double bound = 2e-4;
        if (v.transient) bound = std::max(bound, leftOfDeparture(v) * (steady[w] - kFixed));
        book.add(v.what, point, steady[w], measured[w * perWell + perWell - 1], bound, 4);
    }
    // A transient reading of day 1 is no steady head: the storage decides it.
    if (v.transient) {
        EXPECT_GT(steady[0] - measured[0], 0.05) << "day 1 at " << wellName(kWellColumns[0]);
    }
    // The start is far from the truth where the wells see it.
    const std::vector<double> start = closedForm(v, {1.0, 1.0});
    if (!v.storage) {
        EXPECT_GT(std::fabs(start[0] - steady[0]), 0.5);
    }

    // The engine's identification from 1 and 1.
    const ModelRun fit = wholerun::runModel(strip(v, {1.0, 1.0}, true, measured), "book_ident_fit");
    ASSERT_EQ(fit.status, 0) << fit.report();
    // Its first objective: the summed squares of the deviations of the
    // start's heads (a model call at the start factors; in a steady run
    // the closed form's), unweighted: neither the readings' wichtung nor
    // the wells' weight enters them (ow7's weights of 1.5 and 2 would give
    // 13.844 m2 in the steady strip of 100 m cells for its 10.781 m2 by
    // hand), and the objective their standard deviation sqrt(SS / (n - 1)).
    std::map<std::string, double> startValues = truthValues(v);
    for (const Fitted& f : fittedOf(v)) startValues[f.parameter] = 1.0;
    const std::vector<double> startHeads = modelCall(truth, startValues);
    ASSERT_EQ(startHeads.size(), measured.size());
    double squares = 0.0;
    for (size_t o = 0; o < measured.size(); ++o) {
        if (!v.transient) {
            EXPECT_NEAR(startHeads[o], start[o], 2e-4) << o;
        }
        squares += (measured[o] - startHeads[o]) * (measured[o] - startHeads[o]);
    }
    std::smatch first;
    ASSERT_TRUE(std::regex_search(fit.console, first,
                                  std::regex(R"(Iteration +0: Objective function = +(\S+) m\s+\(absolute: +(\S+) m2)")))
        << fit.report();
    book.add(v.what, "identification's start: summed squares (m2)", squares, std::stod(first[2]), 1e-4 * squares, 4);
    if (!v.transient && v.dy == 100.0 && v.magnifier != 4) {
        // 1.625^2 + 2.125^2 + 1.75^2 + 0.75^2 of the heads 104.25, 103.25,
        // 101.75 and 100.75 m against 105.875, 105.375, 103.5 and 101.5 m.
        EXPECT_NEAR(std::stod(first[2]), 10.78125, 2e-3);
    }
    book.add(v.what, "identification's start: objective (m)", std::sqrt(squares / static_cast<double>(measured.size() - 1)),
             std::stod(first[1]), 1e-4 * std::sqrt(squares), 4);    for (const Fitted& f : fittedOf(v))
        book.add(v.what, "identification: " + f.label, f.truth, listedFactor(fit.console, f.label), 2e-3 * f.truth, 4);

    if (!c.pest) return;
    // PEST's files of the model with the readings, and the loop over them.
    Model pestModel = strip(v, {1.0, 1.0}, false, measured);
    pestModel.arguments = {"-pest", "write-pst"};
    const ModelRun pest = wholerun::runModel(pestModel, "book_ident_pest");
    ASSERT_EQ(pest.status, 0) << pest.report();
    const PestFiles files = readControlFile(pest.folder / "pest" / (pest.prefix + ".pst"));
    for (const auto& [parameter, value] : truthValues(v)) {
        ASSERT_EQ(files.transform.count(parameter), 1u) << parameter;
        // A held factor is fixed at its value, PEST's free ones are log.
        const bool held = v.storage && parameter != "all_s0";
        EXPECT_EQ(files.transform.at(parameter), held ? "fixed" : "log") << parameter;
        EXPECT_NEAR(files.start.at(parameter), held ? value : 1.0, 1e-6) << parameter;
    }
    ASSERT_EQ(files.measured.size(), measured.size());
    // The control file holds the readings to 1 mm.
    for (size_t o = 0; o < measured.size(); ++o) EXPECT_NEAR(files.measured[o], measured[o], 5.0001e-4) << o;
    // Each observation's weight is its reading's wichtung times its well's
    // weight, the observations by well and time, a steady head without
    // time as any reading: 1.5 x 2 = 3 at ow7.
    for (size_t o = 0; o < files.weights.size(); ++o) {
        const int column = kWellColumns[o / perWell];
        const double weight = readingWeight(column) * wellWeight(column);
        EXPECT_DOUBLE_EQ(files.weights[o], weight) << o;
    }
    const std::map<std::string, double> found = pestLoop(pest, files);
    for (const Fitted& f : fittedOf(v))
        book.add(v.what, "PEST loop: " + f.parameter, f.truth, found.at(f.parameter), 2e-3 * f.truth, 4);
}

// The restart: the state of day 2 saved by a run of the start factors 1
// and 1, every later run in the same project continuing from it: the
// forward run of the truth (a model call), the PEST loop and the engine's
// identification, each of whose runs starts from the saved state.
TEST(VerificationBook, IdentificationRestart) {
    BookTable book("identification-restart");
    const Variant v{"restarted at day 2, days", 100.0, 100.0, kDayUnit, 0, true, false, true};
    SCOPED_TRACE(v.what);
    const std::vector<double> placeholder(readingCount(v), kFixed);
    ModelRun r = wholerun::runModel(strip(v, {1.0, 1.0}, false, placeholder, true), "book_ident_restart");
    ASSERT_EQ(r.status, 0) << r.report();
    // The saved state's heads, of the result tables of day 2.
    std::vector<double> saved(kColumns + 1, 0.0);
    for (int is = 1; is <= kColumns; ++is) saved[static_cast<size_t>(is)] = ModelRun::number(r.cell("2", is, 1, 1), "H");

    Model truth = strip(v, kTruth, false, placeholder);
    truth.arguments = {"-pest", "write-pst"};
    wholerun::runAgain(truth, r);
    ASSERT_EQ(r.status, 0) << r.report();
    const std::vector<double> measured = modelCall(r, truthValues(v));
    ASSERT_EQ(measured.size(), readingCount(v)) << r.report();
    const std::vector<double> steady = closedForm(v, kTruth);
    const size_t perWell = measured.size() / kWellColumns.size();
    for (size_t w = 0; w < kWellColumns.size(); ++w)
        book.add(v.what, "head at " + wellName(kWellColumns[w]) + " on day 32 (m)", steady[w],
                 measured[w * perWell + perWell - 1], std::max(2e-4, leftOfDeparture(v) * (steady[w] - kFixed)), 4);

    Model pestModel = strip(v, {1.0, 1.0}, false, measured);
    pestModel.arguments = {"-pest", "write-pst"};
    wholerun::runAgain(pestModel, r);
    ASSERT_EQ(r.status, 0) << r.report();
    const PestFiles files = readControlFile(r.folder / "pest" / (r.prefix + ".pst"));
    ASSERT_EQ(files.measured.size(), measured.size());
    const std::map<std::string, double> found = pestLoop(r, files);
    for (const Fitted& f : fittedOf(v))
        book.add(v.what, "PEST loop: " + f.parameter, f.truth, found.at(f.parameter), 2e-3 * f.truth, 4);

    wholerun::runAgain(strip(v, {1.0, 1.0}, true, measured), r);
    ASSERT_EQ(r.status, 0) << r.report();
    for (const Fitted& f : fittedOf(v))
        book.add(v.what, "identification: " + f.label, f.truth, listedFactor(r.console, f.label), 2e-3 * f.truth, 4);
    // Its last run went on from the saved state of day 2: its sources and
    // sinks (the well's water in less the given head's out) are what the
    // pores took between that state and the steady heads of that run's
    // factors (a sensitivity run's, "kf-east  0.50000 + 0.02500"),
    // S dx w (h_i - h_i(day 2)) summed over the columns (S = s0 b).
    const size_t last = r.console.rfind("The objective function is calculated for zone factors:");
    ASSERT_NE(last, std::string::npos) << r.report();
    std::array<double, 2> lastFactors{};
    for (size_t z = 0; z < 2; ++z) {
        std::smatch m;
        const std::string listing = r.console.substr(last);
        ASSERT_TRUE(std::regex_search(listing, m, std::regex(std::string("kf-") + kZones[z] + R"( +([0-9.]+)( \+ ([0-9.]+))?)")))
            << listing.substr(0, 400);
        lastFactors[z] = std::stod(m[1]) + (m[3].matched ? std::stod(m[3]) : 0.0);
    }
    const std::regex run(R"(sources and sinks per veldra run\s*:\s*(\S+) m3)");
    double brought = 0.0;
    for (std::sregex_iterator at(r.console.begin(), r.console.end(), run), none; at != none; ++at)
        brought = std::stod((*at)[1]);
    const std::vector<double> end = closedFormColumns(v, lastFactors);
    double stored = 0.0;
    for (int is = 1; is <= kColumns; ++is)
        stored += 1e-5 * kB * v.dx * v.dy * (end[static_cast<size_t>(is)] - saved[static_cast<size_t>(is)]);
    book.add(v.what, "the last run's sources and sinks from day 2 (m3)", stored, brought, 0.05, 3);
    book.keep();
}

TEST(VerificationBook, IdentificationSteady) {
    BookTable book("identification-steady");
    for (const Case& c : std::vector<Case>{
             {{"100 m cells, days", 100.0, 100.0, kDays, 0, false}, true},
             {{"100 m x 40 m cells", 100.0, 40.0, kDays, 0, false}, true},
             {{"magnifier 2 x 1 x 2 over column 3", 100.0, 100.0, kDays, 1, false}, true},
             {{"magnifier, zone of its global cell", 100.0, 100.0, kDays, 2, false}, true},
             {{"magnifier 2 x 2 x 2, zone of its global cell", 100.0, 100.0, kDays, 3, false}, true},
             {{"magnifier 2 x 2 x 2, its eastern half east", 100.0, 100.0, kDays, 4, false}, true},
             {{"#lokale 3 over column 3, zone of its cell", 100.0, 100.0, kDays, 5, false}, false},
             {{"hours", 100.0, 100.0, kHours, 0, false}, false},
         })
        fitCase(book, c);
    book.keep();
}

TEST(VerificationBook, IdentificationTransient) {
    BookTable book("identification-transient");
    for (const Case& c : std::vector<Case>{
             {{"100 m cells, days", 100.0, 100.0, kDays, 0, true}, true},
             {{"100 m x 40 m cells, hours", 100.0, 40.0, kHours, 0, true}, false},
             {{"magnifier 2 x 1 x 2 over column 3, days", 100.0, 100.0, kDays, 1, true}, false},
             {{"magnifier 2 x 2 x 2, zone of its global cell, days", 100.0, 100.0, kDays, 3, true}, true},
             {{"storage, 100 m cells, days", 100.0, 100.0, kDays, 0, true, true}, true},
         })
        fitCase(book, c);
    book.keep();
}

}  // namespace
