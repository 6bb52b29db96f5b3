// The models, readers and cases shared by the whole runs of the transport
// (transport_whole_run_test.cpp: transport, particles and identification;
// transport_phreeqc_whole_run_test.cpp: the couplings with PHREEQC).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"


namespace transportcases {

namespace fs = std::filesystem;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::Record;
using Fields = WHOLERUNFIELDS::Fields;
using projecttest::NamedRow;
using transportrun::balanceMasses;
using transportrun::concentrations;
using transportrun::initialConcentrations;
using transportrun::node;
using transportrun::outputTimes;
using transportrun::resultTimes;
using transportrun::valuesWithComponents;

inline constexpr double kDay = 86400.0;

// The dispersivity table: the longitudinal dispersivity and the factors of
// the vertical and the transversal dispersivity.
inline const Fields kDispersion = {
    {"DLONG", 'N', 8, 2}, {"FLONGV", 'N', 6, 3}, {"FTRANS", 'N', 6, 3}, {"FTRANSH", 'N', 6, 3}, {"COM", 'C', 20}};

// ---------------------------------------------------------------------------
// The two-layer column of the random walk: 30 cells of 4 m in one row of
// 1 m, two layers of 2 m, the upper of ne 0.30 and ns 0.05, the lower of
// ne 0.05 and ns 0.05; confined, fixed heads at both ends of both layers
// for a flux of 0.35 m/d (kf 1e-4 m/s) in the upper layer, the lower layer
// of kf 1e-4 or 1e-5 m/s; dispersivity 0.25 m in every direction; output
// times at 20 and 40 days.
struct Column {
    bool randomWalk = true;
    int lowerExponent = -4;          // the lower layer's kf, 1 x 10^this m/s
    std::vector<int> pulseLayers;    // layers of the initial concentration 1 in cells 3 to 6
    bool sources = false;            // the concentration 1 held at the first cell of both layers
    double particleMass = 0.0005;    // kg
    int thousands = 100;             // the particle store, in thousands
};
inline constexpr int kColumnCells = 30;
inline constexpr double kColumnWidth = 4.0, kLayer = 2.0;
inline constexpr double kPorosity[2] = {0.35, 0.10};  // ne + ns of the upper and the lower layer
// The water a cell of a layer (1 or 2) holds, m3.
inline double cellWater(int layer) {
    return kColumnWidth * 1.0 * kLayer * kPorosity[layer - 1];
}

inline Model columnModel(const Column& c) {
    Model m;
    m.name = "colu";
    m.columns = kColumnCells;
    m.rows = 1;
    m.layers = 2;
    m.dx.assign(kColumnCells, kColumnWidth);
    m.dy = {1.0};
    m.cell = [c](int, int, int mg) {
        NamedRow r = wholerun::aquifer(mg == 1 ? kLayer : 0.0, kLayer, "1.00", mg == 1 ? -4 : c.lowerExponent, 50.0);
        r["NE"] = mg == 1 ? "0.30" : "0.05";
        r["NS"] = "0.05";
        r["S0EXP"] = "-5";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 40.0, 5.0);
    m.control.push_back({"#tracer"});
    // Darcy's law: 0.35 m/d over kf 8.64 m/d between the end cells' centres.
    const double drop = 0.35 / 8.64 * kColumnWidth * (kColumnCells - 1);
    for (int mg = 1; mg <= 2; ++mg) {
        node(m, "inf", 1, 1, mg, "1", {{0.0, 50.0}}, {0.0});
        node(m, "out", kColumnCells, 1, mg, "1", {{0.0, 50.0 - drop}}, {0.0});
        if (c.sources) node(m, "con", 1, 1, mg, "m", {{0.0, 0.0}}, {1.0});
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["disp"] = {kDispersion, {{{"DLONG", "0.25"}, {"FLONGV", "1.000"}, {"FTRANS", "1.000"}}}};
    m.control.push_back({"#disper", "r"});
    if (!c.pulseLayers.empty()) {
        std::vector<std::pair<int, int>> cells;
        for (int mg : c.pulseLayers)
            for (int is = 3; is <= 6; ++is) cells.push_back({is, mg});
        initialConcentrations(m, 1, cells);
    }
    outputTimes(m, {20.0, 40.0});
    resultTimes(m, {20.0, 40.0});
    if (c.randomWalk)
        m.control.push_back({"#random", "", "", "", std::to_string(c.thousands), fixed(c.particleMass, 6)});
    else
        m.control.push_back({"#migrat", "", "", "", "1"});
    return m;
}

// The solute mass of a layer at an output time: concentration times the
// water of every cell.
inline double layerMass(const std::map<std::pair<int, int>, double>& c, int layer) {
    double mass = 0.0;
    for (const auto& [key, value] : c)
        if (key.first == layer) mass += value * cellWater(layer);
    return mass;
}

// A strip of cells of dx x dy, 10 m thick, kf 1e-4 m/s, ne 0.20 and ns 0.15
// (the example's upper aquifer), the initial head given.
inline Model strip(const std::string& name, int columns, double dx, double dy, double head) {
    Model m;
    m.name = name;
    m.columns = columns;
    m.dx.assign(static_cast<size_t>(columns), dx);
    m.dy = {dy};
    m.cell = [head](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, head);
        r["NS"] = "0.15";
        return r;
    };
    return m;
}

// ---------------------------------------------------------------------------
// The cases.

// The store is open for the saved arrays that a case reads back.
class TransportWholeRun : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

struct Case {
    const char* name;
    std::function<void()> body;
};

}  // namespace transportcases
