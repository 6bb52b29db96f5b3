// The models of the whole runs beyond 99 layers and 999 columns or rows:
// cells of 10 m x 10 m, 10 m thick, below a top at 0 m, kf 1e-4 m/s, a
// storage of 1e-20 per metre (so that a step of ten days is the steady
// state), every head 100 m at the start, two given heads on two columns
// (or rows) of the grid in every row and layer of them, 100 m on the
// first, 90 m on the last, and a river reach between them where the case
// asks for one. A given head on the edge of the model acts on its cell
// over half the cell, one inside it holds its cell's head: the heads fall
// linearly from 100 m to 90 m over the distance between the centres of the
// two columns, half a cell more for each given head on the edge (the
// closed form closedHead); beyond them each cell keeps the head of the
// nearer given head's cell. Where the case asks for it a magnifier divides
// the columns kLupeFirst to kLupeLast of the first row 2 x 2 in every
// layer, its cells those of the main grid. The project's code is "wide".
#pragma once

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "example/example_project.h"
#include "whole_run_project.h"

namespace widegrid {

using namespace EXAMPLEPROJECT;
using wholerun::fixed;

constexpr double kWidth = 10.0, kThickness = 10.0, kK = 1e-4, kFirstHead = 100.0, kLastHead = 90.0;

struct GridCase {
    const char* name;
    int columns, rows, layers;
    bool alongRows;   // the given heads on two rows, not on two columns
    int first, last;  // the columns (rows) of the given heads
    bool river;       // the river reach between them
    int isPlaces, jzPlaces, mgPlaces;  // the key fields' widths of the tables
    // The saved heads and the hydrograph tables at the end besides the
    // result tables.
    bool saved = false;
    // Contour maps at the end of layers 1, 100, 101 and the last (a model
    // of more than 101 layers), or of the layers of mapLayers when it names
    // some.
    bool maps = false;
    // The magnifier over columns kLupeFirst to kLupeLast of row 1.
    bool magnifier = false;
    std::vector<int> mapLayers = {};
    // When not 0, every cell between the two given heads holds a given head
    // of its own, that of the closed form, and every given head of layer
    // mg is raised by layerStep x mg metres: each layer holds the closed
    // form raised by its own amount (the layers exchange a flow that is the
    // same across each of their faces, held by the given heads).
    double layerStep = 0.0;
    // Random-walk transport (without dispersion) from the concentration 1
    // at the start in column 2 of row k of layer particleLayers[k - 1]:
    // particles of kParticleMass each; the state is saved at the end.
    std::vector<int> particleLayers = {};
};

inline void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

// The column (or row) along which the heads fall.
inline int along(const GridCase& c, int is, int jz) {
    return c.alongRows ? jz : is;
}

// The half cells of the given heads on the edge of the model, and the
// distance between the two heads in cells.
inline double firstEdge(const GridCase& c) {
    return c.first == 1 ? 0.5 : 0.0;
}
inline double cellsBetween(const GridCase& c) {
    const int n = c.alongRows ? c.rows : c.columns;
    return c.last - c.first + firstEdge(c) + (c.last == n ? 0.5 : 0.0);
}

// The closed form of the head in column (row) p.
inline double closedHead(const GridCase& c, int p) {
    const double at = std::clamp(p, c.first, c.last) - c.first + firstEdge(c);
    return kFirstHead - (kFirstHead - kLastHead) * at / cellsBetween(c);
}

// The closed form of the head in column (row) p of layer mg.
inline double layerHead(const GridCase& c, int p, int mg) {
    return closedHead(c, p) + c.layerStep * mg;
}

// The mass of a random-walk particle, kg: a cell of 1000 m3 whose pores
// (0.2 + 0.2) hold the concentration 1 kg/m3 starts with 100 of them.
constexpr double kParticleMass = 4.0;

// The river's elements.
constexpr int kRiverFirst = 1000, kRiverLast = 1005;
// The magnifier's main-grid columns (on both sides of the 999 that three
// places hold) and its cells per main-grid cell along a side.
constexpr int kLupeFirst = 999, kLupeLast = 1002, kLupeFactor = 2;

inline bool writeProject(const std::filesystem::path& folder, const GridCase& c) {
    const std::filesystem::path data = folder / "talveron" / "wide" / "data";
    bool ok = writeProjectFiles(folder, "wide", 64);
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200111");
    control.push_back({"#rmaske", "r", "", "", "", "", "", ""});
    if (c.saved) {
        control.push_back({"#save", "", "20200111", "", "", "", "", "the heads at the end"});
        control.push_back({"#gangli", "", "", "s_all", "", "", "", "the hydrograph tables"});
    }
    if (c.river) control.push_back({"#schlue", "r", "", "", "", "", "", "rating curves"});
    if (c.maps) control.push_back({"#imaske", "r", "", "", "", "", "", "contour maps"});
    if (c.magnifier) {
        // The magnifiers follow the grid's dimensions.
        const auto dimensions = std::find_if(control.begin(), control.end(), [](const Row& r) { return r[0] == "#dimens"; });
        control.insert(dimensions + 1, Row{"#lupe", "r", "", "", "", "", "", "the magnifier"});
    }
    if (!c.particleLayers.empty()) {
        control.push_back({"#random", "", "", "", "1", fixed(kParticleMass, 4), "", "the random walk"});
        control.push_back({"#tracer", "", "", "", "", "", "", "no density"});
        control.push_back({"#disper", "", "", "", "", "0", "", "no dispersion"});
        control.push_back({"#anfang", "r", "", "", "", "", "", "the initial concentrations"});
        std::vector<Row> initial;
        for (size_t k = 0; k < c.particleLayers.size(); ++k)
            initial.push_back({"0", "2", std::to_string(k + 1), std::to_string(c.particleLayers[k]), "", "", "1.0000",
                               "", ""});
        ok &= writeTable(data / "wideanfa.dbf",
                         {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0},
                          {"P", 'N', 8, 3}, {"PE", 'N', 3, 0}, {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3, 0},
                          {"COM", 'C', 10, 0}},
                         initial);
    }
    ok &= writeTable(data / "wide.dbf", controlFields(), control);
    ok &= writeTable(data / "widermas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "1", ""}});
    const std::vector<Field> fields = {
        {"LUPE", 'C', 1, 0}, {"IS", 'N', 5, 0},  {"JZ", 'N', 5, 0}, {"MG", 'N', 4, 0},  {"X", 'N', 12, 2},
        {"Y", 'N', 12, 2},   {"ZU", 'N', 8, 2},  {"M1", 'N', 8, 2}, {"KF1", 'N', 6, 2}, {"KE1", 'N', 3, 0},
        {"HAN", 'N', 8, 2},  {"NE", 'N', 5, 2},  {"NS", 'N', 5, 2}, {"S0", 'N', 5, 1},  {"S0EXP", 'N', 3, 0},
        {"COM", 'C', 20, 0}};
    // The parameter table of a grid of m x n cells of the width from x0:
    // one record per node and layer, the closing column and row carrying
    // only their coordinates.
    auto parameters = [&](const std::filesystem::path& file, const char* code, int m, int n, double x0,
                          double width) {
        const size_t columns = static_cast<size_t>(m) + 1, layers = static_cast<size_t>(c.layers);
        const size_t records = (static_cast<size_t>(n) + 1) * columns * layers;
        return writeTable(file, fields, records, [&](size_t r, Row& row) {
            const int mg = static_cast<int>(r % layers) + 1;
            const int is = static_cast<int>(r / layers % columns) + 1;
            const int jz = static_cast<int>(r / layers / columns) + 1;
            row = {code, std::to_string(is), std::to_string(jz), std::to_string(mg), fixed(x0 + width * (is - 1), 2),
                   fixed(width * (jz - 1), 2)};
            if (is > m || jz > n) return;
            row.insert(row.end(), {fixed(-kThickness * mg, 2), fixed(kThickness, 2), "1.00", "-4", "100.00", "0.20",
                                   "0.20", "1.0", "-20", "cell"});
        });
    };
    ok &= parameters(data / "widepar0.dbf", "0", c.columns, c.rows, 0.0, kWidth);
    if (c.magnifier) {
        // The magnifier table in the places of the engine's own (the code,
        // a name of eight characters, the factors in two places each), its
        // columns in four.
        ok &= writeTable(data / "widelupe.dbf",
                         magnifierFields(8, 2),
                         {{"1", "east", std::to_string(kLupeFactor), std::to_string(kLupeFactor), "",
                           std::to_string(kLupeFirst), std::to_string(kLupeLast), "1", "1", "", "", "divided"}});
        ok &= parameters(data / "widepar1.dbf", "1", (kLupeLast - kLupeFirst + 1) * kLupeFactor, kLupeFactor,
                         kWidth * (kLupeFirst - 1), kWidth / kLupeFactor);
    }
    // The given heads: "wst" on the first column (row), "ost" on the last,
    // in every row (column) and layer.
    std::vector<Row> nodes, values;
    const int across = c.alongRows ? c.columns : c.rows;
    const auto given = [&](const char* stem, int q, int p, int mg, double head) {
        const std::string is = std::to_string(c.alongRows ? q : p), jz = std::to_string(c.alongRows ? p : q),
                          layer = std::to_string(mg);
        nodes.push_back({stem, "", is, jz, layer, "1", "h", "k"});
        values.push_back({stem, "", is, jz, layer, "20200101", "", "", fixed(head + c.layerStep * mg, 3)});
    };
    for (int q = 1; q <= across; ++q)
        for (int mg = 1; mg <= c.layers; ++mg) {
            given("wst", q, c.first, mg, kFirstHead);
            given("ost", q, c.last, mg, kLastHead);
            if (c.layerStep != 0.0)
                for (int p = c.first + 1; p < c.last; ++p) given("mid", q, p, mg, closedHead(c, p));
        }
    if (c.river) {
        // The reach: its inflow of 0.1 m3/s and its level at the start, its
        // elements of 10 m over a bed of 1e-5 m/s, 1 m thick, at 80 m.
        nodes.push_back({"fls", "", "0", "0", "0", "f", "q", "s"});
        values.push_back({"fls", "", "", "", "", "20200101", "", "a", "95.000"});
        values.push_back({"fls", "", "", "", "", "20200101", "", "q", "8640.000"});
        values.push_back({"fls", "", "", "", "", "20200111", "", "q", "8640.000"});
        std::vector<Row> curves;
        const char* discharge[] = {"0", "43200", "86400", "864000"};
        const char* depth[] = {"0", "0.4", "0.6", "2.0"};
        for (int is = kRiverFirst; is <= kRiverLast; ++is) {
            const std::string i = std::to_string(is);
            nodes.push_back({"fls", "", i, "1", "1", "f", "", "k", "", "", "", "", "10", "1", "-5", "1", "10", "80"});
            values.push_back({"fls", "", i, "1", "1", "20200101", "", "", "0"});
            for (int p = 0; p < 4; ++p) curves.push_back({"fls", "", i, "1", "1", discharge[p], "", depth[p]});
        }
        ok &= writeTable(data / "wideschl.dbf",
                         {{"NAME", 'C', 12, 0},
                          {"LUPE", 'C', 1, 0},
                          {"IS", 'N', 4, 0},
                          {"JZ", 'N', 4, 0},
                          {"MG", 'N', 3, 0},
                          {"Q", 'N', 12, 3},
                          {"QEXP", 'N', 3, 0},
                          {"W", 'N', 8, 3},
                          {"AUSUFER", 'N', 8, 3},
                          {"COM", 'C', 20, 0}},
                         curves);
    }
    // A deep model's contour maps at the end: of the first layer and of
    // layers 100, 101 and the last (or of the case's layers), each named by
    // the run.
    std::vector<Row> maps;
    const std::vector<int> mapped = c.mapLayers.empty() ? std::vector<int>{1, 100, 101, c.layers} : c.mapLayers;
    if (c.maps)
        for (const int mg : mapped)
            maps.push_back({"20200111", std::to_string(mg), "0", "", "", "", "", "", "", "", "0", "1", "0", "0", "0",
                            "0", "", ""});
    if (!maps.empty())
        ok &= writeTable(data / "wideimas.dbf",
                         {{"DATUM", 'D', 8, 0},  {"MGWL", 'N', 3, 0},  {"ISOTHEMA", 'N', 3, 0}, {"XMIN", 'N', 12, 2},
                          {"XMAX", 'N', 12, 2},  {"YMIN", 'N', 12, 2}, {"YMAX", 'N', 12, 2},    {"HMIN", 'N', 8, 2},
                          {"HMAX", 'N', 8, 2},   {"DH", 'N', 8, 2},    {"GRD", 'N', 1, 0},      {"LIN", 'N', 1, 0},
                          {"TLV", 'N', 1, 0},    {"SHP", 'N', 1, 0},   {"CAPTION", 'N', 1, 0},  {"RESULT", 'N', 1, 0},
                          {"FNAME", 'C', 32, 0}, {"COM", 'C', 20, 0}},
                         maps);
    ok &= writeTable(data / "widerast.dbf", boundaryNodeFields(), nodes);
    ok &= writeTable(data / "widerabe.dbf", boundaryValueFields(), values);
    // One observation well in the last layer, in the middle of the first
    // column's first cell.
    ok &= writeTable(data / "widepest.dbf", observationWellFields(),
                     {{"GWM", "", fixed(0.5 * kWidth, 2), fixed(0.5 * kWidth, 2), "0", "1", "1",
                       std::to_string(c.layers), "", "", "", "", "aquifer", "1", "", ""}});
    return ok;
}

}  // namespace widegrid
