// The tables of a transport run of a whole-run model (whole_run_model.h):
// the boundary values with the concentrations of the components, the
// initial concentrations, the nodes of boundaries with their water's
// concentrations, the result and output times of a run in time units, and
// readers of the concentrations of a result table and the masses of the
// random walk's balance on the console.
#pragma once

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace transportrun {

using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::Record;
using Fields = WHOLERUNFIELDS::Fields;
using projecttest::NamedRow;

// The boundary values with the concentration of one or two components.
inline Fields valuesWithComponents(int components, bool calendar = false) {
    Fields more;
    for (int k = 1; k <= components; ++k) {
        more.push_back({"MIG" + std::to_string(k), 'N', 10, 4});
        more.push_back({"MIG" + std::to_string(k) + "E", 'N', 3});
    }
    return WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(calendar), more);
}

// The initial state table with the partial densities of the components.
inline Fields initialState(int components) {
    Fields f = {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"P", 'N', 8, 2}, {"PE", 'N', 3}};
    for (int k = 1; k <= components; ++k) {
        f.push_back({"MIG" + std::to_string(k), 'N', 10, 4});
        f.push_back({"MIG" + std::to_string(k) + "E", 'N', 4});
    }
    f.push_back({"COM", 'C', 20});
    return f;
}

// The concentration (1 unless given) of every component at the start in the
// cells (column, layer) of row 1: the initial state table and its row of the control
// data set.
inline void initialConcentrations(Model& m, int components, const std::vector<std::pair<int, int>>& cells,
                           double concentration = 1.0) {
    wholerun::Table& a = m.tables["anfa"];
    a.fields = initialState(components);
    for (const auto& [is, mg] : cells) {
        NamedRow r = {{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", std::to_string(mg)}};
        for (int k = 1; k <= components; ++k) r["MIG" + std::to_string(k)] = fixed(concentration, 4);
        a.rows.push_back(r);
    }
    m.control.push_back({"#anfang", "r"});
}

// A node of the boundary table and its one value row (constant, or values
// at several times with zeit "t"), with the concentrations of its water.
inline void node(Model& m, const std::string& name, int is, int jz, int mg, const std::string& kind,
          const std::vector<std::pair<double, double>>& values, const std::vector<double>& concentrations,
          bool calendar = false) {
    auto& rast = m.tables["rast"];
    if (rast.fields.empty()) rast.fields = WHOLERUNFIELDS::boundaryNodes();
    rast.rows.push_back({{"NAME", name},
                         {"IS", std::to_string(is)},
                         {"JZ", std::to_string(jz)},
                         {"MG", std::to_string(mg)},
                         {"ART", kind},
                         {"STEU", "h"},
                         {"ZEIT", values.size() > 1 ? "t" : "k"}});
    auto& rabe = m.tables["rabe"];
    if (rabe.fields.empty()) rabe.fields = valuesWithComponents(static_cast<int>(concentrations.size()), calendar);
    for (const auto& [time, value] : values) {
        NamedRow r = {{"NAME", name},
                      {"IS", std::to_string(is)},
                      {"JZ", std::to_string(jz)},
                      {"MG", std::to_string(mg)},
                      {calendar ? "DATUM" : "ZEIT", calendar ? std::to_string(static_cast<long>(time)) : fixed(time, 2)},
                      {"RANDWERT", fixed(value, 4)}};
        for (size_t k = 0; k < concentrations.size(); ++k)
            r["MIG" + std::to_string(k + 1)] = fixed(concentrations[k], 4);
        rabe.rows.push_back(r);
    }
}

// The concentration c in (0, 1] of a closed form g(c) = lambda t whose g
// falls from g(1) = 0 as c falls (the decay from 1 kg/m3), by bisection.
template <class Integral>
double concentrationWhere(const Integral& g, double target) {
    double lo = 1e-9, hi = 1.0;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        (g(mid) > target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The result mask of a run in time units: result tables at the times.
inline void resultTimes(Model& m, const std::vector<double>& days) {
    wholerun::Table& t = m.tables["rmas"];
    t.fields = WHOLERUNFIELDS::resultMask(false);
    for (double d : days) t.rows.push_back({{"ZEIT", fixed(d, 2)}, {"RESULT", "1"}, {"RAND", "0"}});
    m.control.push_back({"#rmaske", "r"});
}

// The output times as a value list: the times five a row, the rest of the
// last row blank.
inline void outputTimes(Model& m, const std::vector<double>& days) {
    wholerun::Table& t = m.tables["zeit"];
    t.fields = WHOLERUNFIELDS::valueList();
    for (size_t v = 0; v < days.size(); ++v) {
        if (v % 5 == 0) t.rows.emplace_back();
        t.rows.back()["REAL" + std::to_string(v % 5 + 1)] = fixed(days[v], 4);
    }
    m.control.push_back({"#zeit", "r"});
}

// The concentrations of the result table of an output time, by layer and
// column.
inline std::map<std::pair<int, int>, double> concentrations(const ModelRun& run, const std::string& label,
                                                     const std::string& field = "RH1") {
    std::map<std::pair<int, int>, double> c;
    for (const Record& r : run.results(label))
        c[{ModelRun::whole(r, "MG"), ModelRun::whole(r, "IS")}] = ModelRun::number(r, field);
    return c;
}

// The "total mass in aquifer" of the random walk's balance of each output
// time (in the time unit), from the console.
inline std::map<double, double> balanceMasses(const std::string& console) {
    std::map<double, double> masses;
    const std::regex time(R"(number of particles at\s+([0-9.]+) d)"), mass(R"(total mass in aquifer\s+:\s*(\S+) kg)");
    double at = -1.0;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, time)) at = std::stod(m[1]);
        if (at >= 0.0 && std::regex_search(line, m, mass)) {
            masses[at] = std::stod(m[1]);
            at = -1.0;
        }
    }
    return masses;
}

// The run's last mass balance of the transport on the console (the end of
// the run's): the mass in the aquifer and the changes by the sources, the
// sinks and the stagnant phase, kg (NaN where a line is missing).
struct MassBalance {
    double mass = std::nan(""), sources = std::nan(""), sinks = std::nan(""), stagnant = std::nan("");
};
inline MassBalance lastBalance(const std::string& console) {
    MassBalance b;
    const std::regex mass(R"(Mass in aquifer at\s+\S+ \S+\s+:\s*(\S+) kg)"),
        sources(R"(change in mass by sources\s+:\s*(\S+) kg)"),
        sinks(R"(change in mass by sinks\s+:\s*(\S+) kg)"),
        stagnant(R"(change in mass by stagnant phase\s+:\s*(\S+) kg)");
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, mass)) b.mass = std::stod(m[1]);
        if (std::regex_search(line, m, sources)) b.sources = std::stod(m[1]);
        if (std::regex_search(line, m, sinks)) b.sinks = std::stod(m[1]);
        if (std::regex_search(line, m, stagnant)) b.stagnant = std::stod(m[1]);
    }
    return b;
}

}  // namespace transportrun
