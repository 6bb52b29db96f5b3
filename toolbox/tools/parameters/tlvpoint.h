// Tool Tlvpoint: the path lines of a saved run as a text table of the
// retained particle positions and either a measured-points table or a
// shapefile of path segments.
//
// The engine saves, at an output time, the positions file "wa" + time label
// (an array of at least four components per particle and time index: cell
// code 100 x magnifier + layer, 0 where the particle has no position; x; y;
// z, -5e37 or less where the run has none) and the times file "wt" + the
// same label (the time of each index in seconds, first column). The tool
// walks each particle from its first position through the later ones,
// retains a position when it lies more than 0.1 from the last retained one
// (the text table by the sum of the coordinate differences, the shapefile
// by the distance) and sums the path length. Time indices at which a
// particle has no position are no points of its path.
//
// In a run that counts time in calendar dates the outputs carry dates (the
// time label's date is the last time index's); in any other run times in
// the run's unit. Everything is written beside the positions file: the part
// of its name before "wa" followed by "wascii.txt", and "wascii.dbf" or the
// shapefile "wascii.shp" with its index and attribute table. The shapefile
// holds PolyLineZ segments only (z 0 where the run has none), so that one
// file never mixes shape types; the points table takes away the shapes of
// an earlier run beside it, which would read it as their attributes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The answers of the tool's two questions, asked at its first run and kept
// until the tool box ends, and the run's time unit read once.
struct TlvpointState {
    bool asked = false;
    bool decimalPoint = true;
    bool shapefile = false;
    bool timeUnitRead = false;
    int32_t timeUnit = 0;
};
extern TlvpointState TLVPOINT_STATE;
void resetTlvpoint();

// The positions of a run: component c (1-based) of particle p at time
// index j at ((j - 1) * particles + (p - 1)) * components + (c - 1).
struct PathPositions {
    int32_t components = 0, particles = 0, times = 0;
    std::vector<double> values;
    double at(int32_t c, int32_t p, int32_t j) const {
        return values[(static_cast<size_t>(j - 1) * static_cast<size_t>(particles) + static_cast<size_t>(p - 1)) *
                          static_cast<size_t>(components) +
                      static_cast<size_t>(c - 1)];
    }
};

// What the outputs are written with.
struct WalkOutput {
    std::string text;          // the text table's path
    std::string selectorName;  // the file's name, for TLVTOOLS 300
    std::vector<double> times; // time of each index, s after the reference date
    bool dates = false;        // the date form
    double unitFactor = 1.0;   // seconds per time unit (time form)
    bool decimalPoint = true;
    bool shapefile = false;
    int32_t codeWidth = 1;     // the magnifier code: 1 a letter, 2 a number
};

// The tool. file: the positions file (blank: the file selector with the
// names beginning with "wa" in the project's save folder); the text
// table's path on return. status 0 after the outputs or a Cancel, 1 after a
// message ("tlvpoint").
void TLVPOINT(std::string& file, int32_t& status);
// Writes the outputs. status 0 (also when the shapefile cannot be created:
// its box, the text table kept), 1 after TLVTOOLS 30 (the text table), 300
// (a negative magnifier) or the table layer's message ("tlvwalk").
void TLVWALK(const PathPositions& positions, const WalkOutput& out, int32_t& status);
// The text line of a retained position (without trailing blanks).
std::string walkLine(int32_t particle, double time, const std::string& date, double x, double y, double s,
                     const double* z, int32_t layer, int32_t magnifier, const WalkOutput& out);

}  // namespace TLV
