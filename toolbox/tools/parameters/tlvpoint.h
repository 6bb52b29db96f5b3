// Tool Tlvpoint: the path lines of a saved run as a text table of the
// retained particle positions and either a measured-points table or a
// shapefile of path segments.
//
// The engine saves, at an output time, the positions file "wa" + time label
// and the times file "wt" + the same label (walk_layout.h). The tool walks
// each particle from the mark at which it starts (its first line carries
// its own start) through the later ones, retains a position when it lies
// more than 0.1 from the last retained one (the text table by the sum of
// the coordinate differences, the shapefile by the distance) and sums the
// path length. Marks at which a particle has no position are no points of
// its path.
//
// In a run that counts time in calendar dates the outputs carry dates (the
// time label's date is the last mark's); in any other run times in the
// run's unit. The shapefile's T is the time since the particle's own start.
// Everything is written beside the positions file: the part of its name
// before "wa" followed by "wascii.txt", and "wascii.dbf" or the shapefile
// "wascii.shp" with its index and attribute table. The shapefile holds
// PolyLineZ segments only (z 0 where the run has none), so that one file
// never mixes shape types; the points table takes away the shapes of an
// earlier run beside it, which would read it as their attributes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/formats/walk_layout.h"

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

// What the outputs are written with.
struct WalkOutput {
    std::string text;          // the text table's path
    std::string positions;     // the positions file's path, for TLVTOOLS 3402
    bool dates = false;        // the date form (the walk's times s after the tool box's reference date)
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
// its box, the text table kept), 1 after TLVTOOLS 30 (the text table), 3402
// (a position whose cell code names no cell: the particle, its time index,
// the code, x, y and the positions file) or the table layer's message
// ("tlvwalk").
void TLVWALK(const WALKLAYOUT::Walk& walk, const WalkOutput& out, int32_t& status);
// The text line of a retained position (without trailing blanks).
std::string walkLine(int32_t particle, double time, const std::string& date, double x, double y, double s,
                     const double* z, int32_t layer, int32_t magnifier, const WalkOutput& out);

}  // namespace TLV
