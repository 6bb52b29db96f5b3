// The rules of the saved-result maps that do not depend on the window: the
// porosities of a conductivity, the time label of a saved file, the units
// offered and their factors, the values of a map of each kind, the map's
// result name and the rectangles of the map cell table.
//
// Saved arrays hold SI values (m, m3/s, m/s, kg/m3); a cell without a value
// holds -1e38, and anything at or below -5e37 counts as none. The topology
// holds 12 reals per element: 1 grid number (negative for a part of a
// divided cell), 2-4 column, row, layer, 5-6 centre, 7 bottom, 8-9 widths,
// 10 thickness, 11 conductivity kf.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/graphics/grastate.h"

namespace SAVEDMAPS {

inline constexpr float kNoValue = -1.0e38f;
inline constexpr int32_t kTopologyColumns = 12;

// The effective (flow) porosity ne and the rest nr of the total porosity
// ne + nr, from the conductivity kf (single precision): below 1.26e-8
// 0.005 and 0.46; below 0.99, with L = log10 kf, ne = max(0.005, 0.4 +
// 0.05 L) and nr = min(0.46, max(0, -0.16 - 0.08 L)); else 1 and 0.
void GEOKFN(float kf, float& ne, float& nr);

// The label of a saved file's name (32 characters, blank padded): the
// whole name of a run in time units (h_31536000, ds-7; GEOISOL::
// unitTimeName); the first 8 characters while characters 9 and 10
// (second: 10 and 11) are blank; before 2000 the two-digit year:
// characters 1-2, 5-8 and 10-11 (h_199912.31 gives h_991231); else the
// whole name without its point (h_202007.01 gives h_20200701,
// hmax_20210101_20211231 itself). The memory store keeps a label of more
// than 8 characters under GEOISOL::storeName.
std::string timeLabel(std::string_view name, bool second = false);

// The units of the maps: the items (10 characters) and the factor that
// turns a stored SI value into the unit; the item preselected.
struct UnitList {
    std::vector<std::string> items;
    std::vector<double> factors;
    int32_t preselected = 1;
};
UnitList concentrationUnits();  // kg/m3 g/l mg/l ug/l mmol/l mol/l
UnitList flowUnits();           // m3/s m3/min m3/h m3/d l/s l/min mm/a
UnitList velocityUnits();       // m/s m/min m/h m/d m/a (365 days)
// The flow unit mm/a: a flow in m3/s over the cell area in m2 in mm per
// year of 365.25 days.
inline constexpr double kMillimetresPerYear = 3.15576e10;

// The kinds of map a first name selects.
enum class Kind { Heads, HeadsCapped, HeadsOrSurface, Bottom, Top, BottomGiven, Ground, Density, PH, Flow, Velocity };
Kind kindOf(std::string_view name1);
// Whether a concentration unit is asked for the name (r + b..f, a, _ or a
// digit 1-9).
bool concentrationName(std::string_view name1);

// The values of a map of one kind, one per topology row, before units:
// stored the array read (for Heads, HeadsCapped, HeadsOrSurface the heads,
// for Density and PH the densities), second the companion (ground level
// for HeadsOrSurface and Ground, the bottoms for BottomGiven, heads for
// Density and PH). A cell thinner than 0.011 has no value in the head and
// elevation maps; a dry cell (head below bottom + 0.01) none in the
// density maps. HeadsOrSurface is the smaller of head and ground level,
// cell by cell.
void mapValues(Kind kind, std::span<const float> topology, std::span<const float> stored,
               std::span<const float> second, std::span<float> values);

// Multiplies every value by the factor (velocities: the Darcy or distance
// velocity through GEOKFN first, velocityKind 1 Darcy, 2 distance, 3 as
// stored); results below 1e-9 in size become 0 (for densities every result
// below 1e-9). Values at or beyond 5e37 in size stay.
void convertUnits(Kind kind, std::span<const float> topology, double factor, bool perArea, int32_t velocityKind,
                  std::span<float> values);

// The result name: for an "x_" name its kind letter and its whole time
// label (GEOISOL::savedLabel: h_202007 gives h202007), "r" and the label
// for r1.., characters 4-6 of pav.., else name1's first 6 characters; with
// name2 "d" and name1's label; then the layer in the two places of a key
// (CELLKEY::zeroFilled: 03, 99, A0 for layer 100, C0 for 120; 0: two
// blanks).
std::string GEONAME(std::string_view name1, std::string_view name2, int32_t layer);
// The result name that earlier versions gave the same map, under which a
// topography layer of the map may still lie: name1's first 6 characters
// (an "x_" name without its "_": h_202007 gives h2020), "r" and name1's
// characters 3 to 6 for r1.., characters 4-6 of pav..; with name2 "d" and
// name1's characters 3 to 6 (4-6 of pav..); then the layer as GEONAME
// writes it.
std::string earlierName(std::string_view name1, std::string_view name2, int32_t layer);
// The names earlier versions gave the map, the later first: GEONAME of
// name1's first 8 characters, the label they kept of a day (h_20200701
// gives h20200703 in layer 3, the name of every day of the month), when
// it differs from GEONAME's; then earlierName.
std::vector<std::string> earlierNames(std::string_view name1, std::string_view name2, int32_t layer);

// The layer flags of the grids: row 0 the global grid, row m magnifier m;
// flag p (1..127, every layer the engine's cell index numbers) set means
// layer p of that grid is shown.
struct LayerFlags {
    static constexpr int32_t kLayers = 127;
    std::array<std::array<uint8_t, kLayers + 1>, 100> rows{};
    bool shown(int32_t grid, int32_t layer) const {
        return grid >= 0 && grid < 100 && layer >= 1 && layer <= kLayers &&
               (rows[static_cast<size_t>(grid)][static_cast<size_t>(layer)] & 1) != 0;
    }
    void set(int32_t grid, int32_t layer) {
        if (grid >= 0 && grid < 100 && layer >= 1 && layer <= kLayers)
            rows[static_cast<size_t>(grid)][static_cast<size_t>(layer)] = 255;
    }
    void clear() {
        for (auto& r : rows) r.fill(0);
    }
    // Flags set among layers 1..count of the grid, and the rank of layer.
    int32_t count(int32_t grid, int32_t layers) const;
    int32_t rank(int32_t grid, int32_t layer) const;
};

// The rectangle of cell (column, row) of a grid (0 global, else the
// magnifier) from the grid lines of the grid description, in double
// precision (the topology's 4-byte centres are 0.5 m apart at coordinates
// of seven digits); false for a grid the description does not hold.
bool cellRectangle(int32_t grid, int32_t column, int32_t row, double& x0, double& x1, double& y0, double& y1);

// The divided cells of the loaded topology (GEOMAX notes them): the packed
// key of each divided cell at its entry number (1-based), the largest entry
// number and the parts per side (a divided cell is split into parts x
// parts equal parts).
struct DividedCells {
    std::vector<int32_t> keys;
    int32_t largest = 0;
    int32_t parts = 0;
};
DividedCells& dividedCells();
void resetDividedCells();
// The cell of a topology row: grid, column, row and layer, and the key of
// the value table (the packed cell index; for a part of a divided cell,
// the part's packed position, column 3 as stored, with the divided cell's
// grid and place). false for a part whose entry is not noted.
bool cellOfRow(std::span<const float> topology, size_t row, int32_t& grid, int32_t& column, int32_t& cellRow,
               int32_t& layer, int32_t& key);

// The map cell table: one rectangle per topology row of grid 0 or above
// whose layer is shown, in the cell's band of its shown layers (one shown
// layer: the upper three quarters), overlapping the window; the packed
// cell index and the row (0 when difference is set).
std::vector<TLV::VolumeRectangle> GEOSZUORD(std::span<const float> topology, const LayerFlags& flags, double xmin,
                                            double xmax, double ymin, double ymax, bool difference);

}  // namespace SAVEDMAPS
