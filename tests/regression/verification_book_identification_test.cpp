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
// fits start from 1 and 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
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
    // A magnifier of 2 x 1 x 2 over column 3 (zone west): 0 none, 1 its
    // sub-cells in the zone by rows of their own (lupe 1), 2 by the row of
    // their global cell alone.
    int magnifier;
    bool transient;     // readings after 1, 2 and 32 days, else steady
};

std::string zoneOf(int column) { return column <= 5 ? "west" : "east"; }

// The steady heads of the closed form at the wells' cells for the factors.
std::vector<double> closedForm(const Variant& v, const std::array<double, 2>& f) {
    auto k = [&](int column) { return kK * f[column <= 5 ? 0 : 1]; };
    const double q = kQ / kDay, w = v.dy;
    std::vector<double> h(kColumns + 1);
    h[kColumns] = kFixed + q * v.dx / (2.0 * k(kColumns) * kB * w);
    for (int i = kColumns - 1; i >= 1; --i)
        h[static_cast<size_t>(i)] = h[static_cast<size_t>(i + 1)] +
                                    q * (v.dx / (2.0 * k(i) * kB * w) + v.dx / (2.0 * k(i + 1) * kB * w));
    std::vector<double> at;
    for (int c : kWellColumns) at.push_back(h[static_cast<size_t>(c)]);
    return at;
}

// The reading times in days.
std::vector<double> readingDays(const Variant& v) {
    return v.transient ? std::vector<double>{1.0, 2.0, kLastDay} : std::vector<double>{};
}

// The date of a day of the run from 1 January 2020 (at most 59).
std::string dateOfDay(double day) {
    const int d = static_cast<int>(day);
    const int month = d < 31 ? 1 : 2, of = d < 31 ? d + 1 : d - 30;
    return "20200" + std::to_string(month) + (of < 10 ? "0" : "") + std::to_string(of);
}

std::string wellName(int column) { return "ow" + std::to_string(column); }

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
            NamedRow r{{"NAME_EXT", wellName(c)}, {"H", wholerun::fixed(heads.at(n), 4)}, {"WICHTUNG", "1.00"}};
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

// The model of the variant: its factor table starts from the factors
// (bounds 0.1 and 10), an identification when identify; readings given.
Model strip(const Variant& v, const std::array<double, 2>& start, bool identify, const std::vector<double>& heads) {
    Model m;
    m.name = "idbk";
    m.columns = kColumns;
    m.dx = std::vector<double>(kColumns, v.dx);
    m.dy = {v.dy};
    const bool transient = v.transient;
    m.cell = [transient](int, int, int) {
        NamedRow c = wholerun::aquifer(0.0, kB, "1.00", -4, kFixed);
        c["S0EXP"] = transient ? "-5" : "-9";
        return c;
    };
    const double endDay = v.transient ? kLastDay : 31.0;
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
        for (double d : kOutputDays)
            mask.rows.push_back({{calendar ? "DATUM" : "ZEIT", calendar ? dateOfDay(d) : wholerun::fixed(d * v.unit.perDay, 0)},
                                 {"RESULT", "1"},
                                 {"RAND", "0"}});
        m.tables["rmas"] = mask;
    } else {
        m.control.push_back({"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
    }
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    for (const char* k : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d", "#zone"}) m.control.push_back({k, "r"});
    m.control.push_back({"#kf-ide", "r", "", identify ? "do" : ""});
    m.control.push_back({"#epsg", "", "", "", "", "1", "-4"});
    m.control.push_back({"#epsp", "", "", "", "", "1", "-4"});

    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    wholerun::cellBoundary(m, "spr", kColumns, 1, 1, "1", kFixed);
    wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", kQ);
    if (!std::string(v.unit.word).empty()) valuesFromTimeZero(m);

    std::vector<NamedRow> zones;
    for (int is = 1; is <= kColumns; ++is)
        zones.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", zoneOf(is)}});
    if (v.magnifier != 0) magnifier(m, "mid", 2, 1, 2, 3, 3);
    if (v.magnifier == 1) {
        for (int is = 1; is <= 2; ++is)
            for (int mg = 1; mg <= 2; ++mg)
                zones.push_back(
                    {{"LUPE", "1"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", std::to_string(mg)}, {"NAMKF", "west"}});
    }
    m.tables["zone"] = {{{"LUPE", 'C', 2},
                         {"IS", 'N', 4},
                         {"JZ", 'N', 4},
                         {"MG", 'N', 3},
                         {"NAMKF", 'C', 12},
                         {"NAMLK", 'C', 12},
                         {"NAMGW", 'C', 12},
                         {"NAMNE", 'C', 12},
                         {"NAMS0", 'C', 12},
                         {"NAMRA", 'C', 12},
                         {"NAMDI", 'C', 12},
                         {"NAMRE", 'C', 12},
                         {"NAMRM", 'C', 12},
                         {"COM", 'C', 10}},
                        zones};
    wholerun::Table factors{{{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4}, {"COM", 'C', 20}},
                            {}};
    for (size_t z = 0; z < 2; ++z)
        factors.rows.push_back({{"NAME", kZones[z]}, {"F", wholerun::fixed(start[z], 4)}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}});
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
                              {"WEIGHT", "1"}});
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
    std::vector<double> measured;         // the observations' values
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
}

PestFiles readControlFile(const fs::path& pst) {
    PestFiles f;
    std::string part;
    for (const std::string& line : linesOf(wholerun::readFile(pst))) {
        if (line.rfind("* ", 0) == 0) {
            part = line;
            continue;
        }
        std::istringstream in(line);
        std::string name;
        in >> name;
        if (part == "* parameter data" && !name.empty()) f.parameters.push_back(name);
        if (part == "* observation data" && !name.empty()) {
            double value = 0.0;
            in >> value;
            f.measured.push_back(value);
        }
    }
    return f;
}

// Fills the templates kf-i.tpl with the factors of the parameters named
// "<zone>_kf" (the value right-aligned between the markers), then makes the
// model call through the command file; the computed values of <code>_out.dat.
std::vector<double> modelCall(const ModelRun& run, const std::map<std::string, double>& factors) {
    const fs::path pest = run.folder / "pest";
    std::string values;
    for (const std::string& line : linesOf(wholerun::readFile(pest / "kf-i.tpl"))) {
        const size_t first = line.find('#'), last = line.rfind('#');
        if (line.rfind("ptf", 0) == 0 || first == std::string::npos || first == last) continue;
        std::string marker = line.substr(first + 1, last - first - 1);
        marker.erase(std::remove(marker.begin(), marker.end(), ' '), marker.end());
        const auto at = factors.find(marker);
        if (at == factors.end()) {
            ADD_FAILURE() << "no factor for the template's parameter " << marker;
            return {};
        }
        std::string v = wholerun::fixed(at->second, 6);
        v = std::string(last - first + 1 - std::min(v.size(), last - first + 1), ' ') + v;
        values += line.substr(0, first) + v + "\n";
    }
    std::ofstream(pest / "kf-i.in", std::ios::binary) << values;
    std::string error;
    const int status =
        regression::runProgram({(pest / "veldra.sh").string()}, pest, run.folder / "call.txt", error);
    EXPECT_EQ(status, 0) << error << wholerun::readFile(run.folder / "call.txt");
    std::vector<double> out;
    for (const std::string& line : linesOf(wholerun::readFile(pest / (run.prefix + "_out.dat"))))
        if (line.find_first_not_of(' ') != std::string::npos) out.push_back(std::stod(line));
    return out;
}

// Solves the 2 x 2 normal equations (J^T J) d = J^T r.
std::array<double, 2> solve2(const std::vector<std::array<double, 2>>& J, const std::vector<double>& r) {
    double a = 0, b = 0, c = 0, g0 = 0, g1 = 0;
    for (size_t o = 0; o < r.size(); ++o) {
        a += J[o][0] * J[o][0];
        b += J[o][0] * J[o][1];
        c += J[o][1] * J[o][1];
        g0 += J[o][0] * r[o];
        g1 += J[o][1] * r[o];
    }
    const double det = a * c - b * b;
    return {(c * g0 - b * g1) / det, (a * g1 - b * g0) / det};
}

// The Gauss-Newton in the logarithms of the factors, as PEST fits a `log`
// parameter: derivatives by forward differences of 1 %, steps shortened so
// that no factor changes by more than a factor of 2, until no factor moves
// by more than 1e-5 of itself; the factors found and the model calls made.
std::pair<std::array<double, 2>, int> pestLoop(const ModelRun& run, const PestFiles& files) {
    std::array<double, 2> p{0.0, 0.0};  // log of the factors 1 and 1
    auto call = [&](const std::array<double, 2>& q) {
        std::map<std::string, double> f;
        for (size_t z = 0; z < 2; ++z) f[std::string(kZones[z]) + "_kf"] = std::exp(q[z]);
        return modelCall(run, f);
    };
    int calls = 0;
    for (int iteration = 0; iteration < 12; ++iteration) {
        const std::vector<double> base = call(p);
        ++calls;
        if (base.size() != files.measured.size()) {
            ADD_FAILURE() << "the model call wrote " << base.size() << " values for " << files.measured.size()
                          << " observations";
            break;
        }
        std::vector<double> r(base.size());
        for (size_t o = 0; o < r.size(); ++o) r[o] = files.measured[o] - base[o];
        std::vector<std::array<double, 2>> J(base.size());
        for (size_t z = 0; z < 2; ++z) {
            std::array<double, 2> q = p;
            q[z] += 0.01;
            const std::vector<double> moved = call(q);
            ++calls;
            if (moved.size() != base.size()) return {{std::nan(""), std::nan("")}, calls};
            for (size_t o = 0; o < r.size(); ++o) J[o][z] = (moved[o] - base[o]) / 0.01;
        }
        std::array<double, 2> d = solve2(J, r);
        const double longest = std::max(std::fabs(d[0]), std::fabs(d[1]));
        if (longest > std::log(2.0))
            for (double& x : d) x *= std::log(2.0) / longest;
        p[0] += d[0];
        p[1] += d[1];
        if (longest < 1e-5) break;
    }
    return {{std::exp(p[0]), std::exp(p[1])}, calls};
}

// The factors of the engine's final listing ("kf-west  2.00000").
std::array<double, 2> listedFactors(const std::string& console) {
    std::array<double, 2> f{std::nan(""), std::nan("")};
    // "The objective function has an optimum for the following zones:",
    // its line broken after "the".
    const size_t at = console.find("The objective function has an optimum for the");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no optimum listed:\n" << console;
        return f;
    }
    const std::string listing = console.substr(at);
    for (size_t z = 0; z < 2; ++z) {
        std::smatch match;
        if (std::regex_search(listing, match, std::regex(std::string("kf-") + kZones[z] + " +([0-9.]+)")))
            f[z] = std::stod(match[1]);
        else
            ADD_FAILURE() << "no factor of " << kZones[z] << " listed:\n" << listing;
    }
    return f;
}

// ---------------------------------------------------------------------------
// The problem: each variant's readings made by the forward run of the true
// factors (and the steady ones held to the closed form), the engine's fit
// and, where asked, the PEST loop.

struct Case {
    Variant v;
    bool pest;  // the PEST loop besides the engine's fit
};

void fitCase(BookTable& book, const Case& c) {
    const Variant& v = c.v;
    SCOPED_TRACE(v.what);
    const std::vector<double> placeholder(readingCount(v), kFixed);

    // The forward run of the true factors: PEST's files written for it and
    // a model call at the true factors, whose computed heads are the
    // readings.
    Model truthModel = strip(v, kTruth, false, placeholder);
    truthModel.arguments = {"-pest", "write-pst"};
    ModelRun truth = wholerun::runModel(truthModel, "book_ident_truth");
    ASSERT_EQ(truth.status, 0) << truth.report();
    const std::vector<double> measured = modelCall(truth, {{"west_kf", kTruth[0]}, {"east_kf", kTruth[1]}});
    ASSERT_EQ(measured.size(), readingCount(v)) << truth.report();

    // The steady heads (and the transient's on its last day) are the
    // closed form's for the true factors, to the 0.1 mm of the model call.
    const std::vector<double> steady = closedForm(v, kTruth);
    const size_t perWell = measured.size() / kWellColumns.size();
    for (size_t w = 0; w < kWellColumns.size(); ++w) {
        const std::string point = "head at " + wellName(kWellColumns[w]) +
                                  (v.transient ? " on day " + wholerun::fixed(kLastDay, 0) : "") + " (m)";
        // The zone row of a magnifier's global cell alone leaves its
        // sub-cells at factor 1 (found, see the page): 0.25 m at ow2, west
        // of the magnifier.
        const double bound = v.magnifier == 2 && kWellColumns[w] < 3 ? 0.3 : 2e-4;
        book.add(v.what, point, steady[w], measured[w * perWell + perWell - 1], bound, 4);
    }
    // A transient reading of day 1 is no steady head: the storage decides it.
    if (v.transient) {
        EXPECT_GT(steady[0] - measured[0], 0.05) << "day 1 at " << wellName(kWellColumns[0]);
    }
    // The start is far from the truth where the wells see it.
    const std::vector<double> start = closedForm(v, {1.0, 1.0});
    EXPECT_GT(std::fabs(start[0] - steady[0]), 0.5);

    // The engine's identification from 1 and 1.
    const ModelRun fit = wholerun::runModel(strip(v, {1.0, 1.0}, true, measured), "book_ident_fit");
    ASSERT_EQ(fit.status, 0) << fit.report();
    const std::array<double, 2> found = listedFactors(fit.console);
    for (size_t z = 0; z < 2; ++z)
        book.add(v.what, std::string("identification: factor of ") + kZones[z], kTruth[z], found[z],
                 2e-3 * kTruth[z], 4);

    if (!c.pest) return;
    // PEST's files of the model with the readings, and the loop over them.
    Model pestModel = strip(v, {1.0, 1.0}, false, measured);
    pestModel.arguments = {"-pest", "write-pst"};
    const ModelRun pest = wholerun::runModel(pestModel, "book_ident_pest");
    ASSERT_EQ(pest.status, 0) << pest.report();
    const PestFiles files = readControlFile(pest.folder / "pest" / (pest.prefix + ".pst"));
    EXPECT_EQ(files.parameters, (std::vector<std::string>{"west_kf", "east_kf"}));
    ASSERT_EQ(files.measured.size(), measured.size());
    // The control file holds the readings to 1 mm.
    for (size_t o = 0; o < measured.size(); ++o) EXPECT_NEAR(files.measured[o], measured[o], 5.0001e-4) << o;
    const std::array<double, 2> pestFound = pestLoop(pest, files).first;
    for (size_t z = 0; z < 2; ++z)
        book.add(v.what, std::string("PEST loop: factor of ") + kZones[z], kTruth[z], pestFound[z],
                 2e-3 * kTruth[z], 4);
}

TEST(VerificationBook, IdentificationSteady) {
    BookTable book("identification-steady");
    for (const Case& c : std::vector<Case>{
             {{"100 m cells, days", 100.0, 100.0, kDays, 0, false}, true},
             {{"100 m x 40 m cells", 100.0, 40.0, kDays, 0, false}, true},
             {{"magnifier 2 x 1 x 2 over column 3", 100.0, 100.0, kDays, 1, false}, true},
             {{"magnifier, zone of its global cell", 100.0, 100.0, kDays, 2, false}, false},
             {{"hours", 100.0, 100.0, kHours, 0, false}, true},
         })
        fitCase(book, c);
    book.keep();
}

TEST(VerificationBook, IdentificationTransient) {
    BookTable book("identification-transient");
    for (const Case& c : std::vector<Case>{
             {{"100 m cells, days", 100.0, 100.0, kDays, 0, true}, true},
             {{"100 m x 40 m cells, hours", 100.0, 40.0, kHours, 0, true}, false},
         })
        fitCase(book, c);
    book.keep();
}

}  // namespace
