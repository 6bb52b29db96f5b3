// The map of one saved array (GEOSAV): its values in the unit the user
// picks, optionally minus a second array, for the layers the user picks,
// drawn into the graphic block as frame, background, value labels and grid
// lines, shown in the display loop with the cell under the mouse named, and
// saved as a graphic, an export or (extension "dat") the value table.
//
// Layer files of a map lie in the folder result of geoout: the result name
// (geosav_rules.h) with ".bls" (background), ".lin" (values), ".bln"
// (grid lines). The value table is a dBase point table (X, Y, Z, ZEXP,
// PNAME, SYM, COL, DEL, RAND, HSCHUTZ) of the labelled cells, Z x 10^ZEXP
// the cell's value (valueFields, tlv_numbers.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geosav_rules.h"

namespace SAVEDMAPS {

// The choices remembered for the program run (units: 0 not asked yet, -1
// cancelled, else the item; colour -1 not asked, 0 none, 1..9).
struct SavedMapChoices {
    int32_t concentrationUnit = 0, flowUnit = 0, velocityUnit = 0;
    int32_t boundaryFlowUnit = 0;       // reset at every start of the tool
    double boundaryFlowFactor = 60.0;   // for the read-out of a picked cell
    int32_t background = -1;
    // The map's unit label and the value cells of the last map (x, y,
    // value, cell key), which the value table writes.
    std::string unit = "m NHN";
    struct Cell {
        double x = 0.0, y = 0.0;
        float value = 0.0f;
        int32_t key = 0;
    };
    std::vector<Cell> labelled;
    int32_t lastLayer = 0;  // the layer of the last map (its result name)
};
SavedMapChoices& savedMapChoices();
void resetSavedMapChoices();

// What a map is drawn from.
struct MapRequest {
    std::string name1;        // the array shown (or a derived name)
    std::string name2;        // the array subtracted; blank for none
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // the map's window
    std::span<double> chunk1, chunk2;  // scratch of the display loop
    // The difference takes an array of a time with a topology of its own,
    // matched onto the map's topology cell by cell: no statistics and no
    // comparison table then.
    bool matchedByCell = false;
    // Such a match is impossible (one of the topologies divides cells): the
    // difference is refused with a box and no map (status 0).
    bool refused = false;
};

void GEOSAV(const MapRequest& request, int32_t& status);

// The values of the first name in its unit, one per topology row (no
// value -1e38); false when a unit question was cancelled (no map).
bool mapValuesOf(std::string_view name1, std::span<const float> topology, std::vector<float>& values,
                 int32_t& status);

// The unit of the boundary flows of a picked cell on a heads map (not a
// difference) when flow arrays (qg, qf, qr, qw) are loaded: asked once per
// start of the tool (m3/s, m3/min, m3/h, m3/d; Cancel m3/min), unless the
// flow maps' unit is one of them already.
void boundaryFlowUnit(std::string_view name1, bool difference);

// The layer choice of a map: the global layers (a range), and for a
// magnifier refined in depth (kteil 2 or more) which of the refined layers
// of each chosen global layer; false after a cancel of the first question
// (a cancel of a magnifier's asks the first again). first the lowest
// global layer chosen.
bool chooseLayers(LayerFlags& flags, int32_t& first);

// The difference of the map values (name1) and the second values (name2)
// cell by cell, into values; a cell without a value in either has none.
// For two heads of one topology (statistics true) also the comparison table
// (result folder of geoout, name1 + ".cmp", grid.h's layout) and a summary
// box of its overall minimum, maximum and mean.
bool differences(std::string_view name1, std::string_view name2, std::span<const float> topology,
                 std::vector<float>& values, const std::vector<float>& second, int32_t& status,
                 bool statistics = true);

// The value labels: one text per shown cell with a value, rounded to 0.001
// between 0.5 and 999, inside the window; the cells labelled are kept in
// the choices for the value table.
void GEOWERTE(std::span<double> xs, std::span<double> ys, int32_t& position, int32_t capacity,
              std::span<const float> values, std::span<const float> topology, const LayerFlags& flags, double xmin,
              double xmax, double ymin, double ymax, int32_t& status);
// Whether the point (x, y) of grid k lies inside a later magnifier (above
// k) whose global layers lie within those of grid k.
bool GEOOTHER(int32_t k, double x, double y);
// Whether the labels of magnifier w go into a layer of their own: a
// magnifier over only some of the global layers does, one over all of them
// when some cell of a partial magnifier with shown layers lies inside it
// and no later magnifier with shown layers covers it over the global
// layers w shows.
bool GEOVERTL(int32_t w, const LayerFlags& flags);
// The grid layer ("grid" / "gitter") of a map: the column and row lines of
// the global grid and of every magnifier up to highest, inside the window
// (border lines in the grid's colour, width 4; inner lines colour 9), the
// dividers of divided cells of shown layers, and the column and row numbers
// along the four edges of the window (those of a grid under a later
// magnifier left out). Without grid lines in the grid description the
// lines come from the cells of the topology.
void GEOGITTER(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
               std::span<const float> topology, double xmin, double xmax, double ymin, double ymax, int32_t highest,
               const LayerFlags& flags, int32_t& status);
// The value table of the labelled cells; the table's path and " saved".
void GEOASDAT(std::string_view file, std::span<const SavedMapChoices::Cell> cells, int32_t& status);
// The label text of a value (rounded to 0.001 between 0.5 and 999).
std::string valueLabel(float v);

}  // namespace SAVEDMAPS
