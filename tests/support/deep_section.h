// Small whole-run models of the layers from 100 on, shared by the engine's
// tests of deep grids and the tool box's tests on what such a run saves.
//
// The section of 105 layers: 20 columns of 10 m in one row of 10 m, 105
// layers of 1 m (layer mg from 105 - mg to 106 - mg, the top at 105 m), kf
// 1e-4 m/s, ne 0.2, heads of 120 m and 110 m given in the end columns of
// every layer 200 m apart (q = 5e-6 m/s, v = q / ne = 2.160 m/d along x),
// every cell starting on that line; optionally under a magnifier.
#pragma once

#include <string>

#include "whole_run_model.h"

namespace deepsection {

// A magnifier row of the table of one-character codes: code 1, each cell of
// columns i1 to i2 and rows j1 to j2 (and layers k1 to k2 where given)
// divided iteil x jteil x kteil.
inline wholerun::NamedRow magnifierRow(int iteil, int jteil, int kteil, int i1, int i2, int j1, int j2, int k1 = 0,
                                       int k2 = 0) {
    wholerun::NamedRow r{{"KZ", "1"},
                         {"NAME", "far"},
                         {"ITEIL", std::to_string(iteil)},
                         {"JTEIL", std::to_string(jteil)},
                         {"KTEIL", std::to_string(kteil)},
                         {"I1", std::to_string(i1)},
                         {"I2", std::to_string(i2)},
                         {"J1", std::to_string(j1)},
                         {"J2", std::to_string(j2)}};
    if (k1 > 0) {
        r["K1"] = std::to_string(k1);
        r["K2"] = std::to_string(k2);
    }
    return r;
}

constexpr int kLayers = 105, kColumns = 20;
constexpr double kWidth = 10.0;

// The section; the magnifier row, when it has one, in its table.
inline wholerun::Model section(const wholerun::NamedRow& magnifier = {}) {
    wholerun::Model m = wholerun::steadyStrip(kColumns);
    m.x0 = m.y0 = 0.0;
    m.width = kWidth;
    m.layers = kLayers;
    m.cell = [](int is, int, int mg) {
        wholerun::NamedRow cell =
            wholerun::aquifer(105.0 - mg, 1.0, "1.00", -4, 120.0 - 10.0 * (is - 0.5) / kColumns);
        cell["HAN"] = wholerun::fixed(120.0 - 10.0 * (is - 0.5) / kColumns, 3);
        cell["S0EXP"] = "-9";
        return cell;
    };
    m.parameterFields = WHOLERUNFIELDS::parameterTable();
    for (auto& f : m.parameterFields)
        if (f.name == "HAN") f = {"HAN", 'N', 9, 3};
    m.control.push_back({"#epsst", "", "", "", "", "1.0", "-3"});
    for (int mg = 1; mg <= kLayers; ++mg) {
        wholerun::cellBoundary(m, "w" + std::to_string(mg), 1, 1, mg, "1", 120.0);
        wholerun::cellBoundary(m, "e" + std::to_string(mg), kColumns, 1, mg, "1", 110.0);
    }
    if (!magnifier.empty()) {
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), {magnifier}};
        m.control.push_back({"#lupe", "r"});
    }
    return m;
}

// One path line from (x0, y0, z0) of the main grid's magnifier key, or,
// with a layer mg, from (x0, y0) in that layer without an elevation (with
// backward, the point of a protection area, tracked against the flow); its
// positions every day, isochrones at 10, 20 and 30 days of the steady run
// of 31 days from 1 January 2020, the path lines saved at its end
// (save/wa202002.01, save/wt202002.01); the solver's limits tightened so
// that the flow is the closed form's to 1e-6.
inline void pathLine(wholerun::Model& m, double x0, double y0, double z0, int mg = 0, bool backward = false) {
    for (projecttest::ControlRow& r : m.control)
        if (r.keyword == "#epsst") r.exp = "-6";
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    for (const char* k : {backward ? "#schutz" : "#stroml", "#isochr", "#retten"}) m.control.push_back({k, "r"});
    m.control.push_back({"#dtpath", "", "", "", "", "1.0000"});
    wholerun::Table& points = m.tables[backward ? "schu" : "stro"];
    points = {{{"X", 'N', 14, 3}, {"Y", 'N', 14, 3}, {"MG", 'N', 3}, {"Z", 'N', 10, 3}},
              {{{"X", wholerun::fixed(x0, 3)},
                {"Y", wholerun::fixed(y0, 3)},
                {"MG", std::to_string(mg)},
                {"Z", wholerun::fixed(mg > 0 ? 0.0 : z0, 3)}}}};
    if (!backward) points.fields.push_back({"DATUM", 'D', 8});
    points.fields.push_back({"COM", 'C', 10});
    m.tables["isoc"] = {WHOLERUNFIELDS::dateList(),
                        {{{"DATUM1", "20200111"}, {"DATUM2", "20200121"}, {"DATUM3", "20200131"}}}};
    m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200201"}}}};
}

}  // namespace deepsection
