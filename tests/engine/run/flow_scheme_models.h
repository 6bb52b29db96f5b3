// The helpers of the flow scheme's whole runs: the end of their calendar
// run, readers of a run's heads and boundary flows, the same strip run in
// hours, layered columns, runs over days and a magnifier over part of the
// grid.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/whole_run_model.h"

namespace flowscheme {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kDay = 86400.0;
inline const std::string kEnd = "202002.01";

inline double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

inline double headOf(const ModelRun& run, int is, int jz, int mg) {
    return number(run.cell(kEnd, is, jz, mg), "H");
}

// The heads of the global cells of the run's result, read once: by column,
// row and layer.
struct Heads {
    std::map<std::tuple<int, int, int>, double> at;
    explicit Heads(const ModelRun& run, const std::string& label = kEnd) {
        for (const Record& r : run.results(label))
            if (!r.at("H").empty())
                at[{ModelRun::whole(r, "IS"), ModelRun::whole(r, "JZ"), ModelRun::whole(r, "MG")}] =
                    std::stod(r.at("H"));
    }
    double operator()(int is, int jz, int mg) const {
        const auto found = at.find({is, jz, mg});
        if (found != at.end()) return found->second;
        ADD_FAILURE() << "no head of cell " << is << " " << jz << " " << mg;
        return std::nan("");
    }
};

// The flow of a boundary of the run's result (m3/d, into the model
// positive).
inline double flow(const ModelRun& run, const std::string& name) {
    const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", name);
    if (rows.empty()) {
        ADD_FAILURE() << "no result of " << name;
        return std::nan("");
    }
    return number(rows.front(), "QR");
}

// A steady strip of wholerun::steadyStrip run in hours from 0 to 240 h
// (steps of a day), its rows after those of its calendar run kept, its
// result tables at 240 h: the label of that result.
inline std::string inHours(Model& m) {
    const size_t calendar = wholerun::calendarRun("20200101", "20200201").size();
    std::vector<wholerun::ControlRow> rows = wholerun::unitRun("hour", 0.0, 240.0, 24.0);
    rows.insert(rows.end(), m.control.begin() + static_cast<std::ptrdiff_t>(calendar), m.control.end());
    m.control = rows;
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "240.00"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    return "240";
}

// A layer of a model: thickness, conductivity kf x 10^ke.
struct Layer {
    double thickness;
    std::string kf;
    int ke;
};

// The layers from the top, their bottoms from the lowest at 0 m; initial
// heads hStart, specific storage 1e-9 1/m (a steady run's one step from
// the initial heads leaves no storage term worth a millimetre).
inline std::function<NamedRow(int, int, int)> layered(const std::vector<Layer>& layers, double hStart) {
    return [layers, hStart](int, int, int mg) {
        double bottom = 0.0;
        for (size_t k = static_cast<size_t>(mg); k < layers.size(); ++k) bottom += layers[k].thickness;
        const Layer& l = layers[static_cast<size_t>(mg - 1)];
        NamedRow c = wholerun::aquifer(bottom, l.thickness, l.kf, l.ke, hStart);
        c["S0EXP"] = "-9";
        return c;
    };
}

// A run over days of a model in steps of at most dtmax days, with the
// result tables at its end.
inline std::vector<wholerun::ControlRow> daysRun(double end, double dtmax, double epsm) {
    std::vector<wholerun::ControlRow> rows = wholerun::unitRun("d", 0.0, end, dtmax);
    const int power = static_cast<int>(std::floor(std::log10(epsm) + 1e-9));
    rows.push_back({"#epsm", "", "", "", "", wholerun::fixed(epsm / std::pow(10.0, power), 4), std::to_string(power)});
    return rows;
}

// One magnifier ("1") over the global columns and rows, each cell divided
// iteil x jteil x kteil.
inline void magnifier(Model& m, int iteil, int jteil, int kteil, int i1, int i2, int j1, int j2) {
    m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), {deepsection::magnifierRow(iteil, jteil, kteil, i1, i2, j1, j2)}};
    m.control.push_back({"#lupe", "r"});
}

}  // namespace flowscheme
