// The characteristic of a residual pit from its surveyed floor: FLACAL
// finds, for a series of water levels, the area of the triangulated floor
// that lies below each level (the lake's surface at that level); FLAFIT
// integrates the volumes, shows the area and the volume curve as diagrams
// (offered for saving as <name>f.lin and <name>v.lin in the folder "result"
// of the output folder), writes the pit level table that the engine and the
// pit-lake tools read, and the text tables <name>.vol (fixed columns) and
// <name>.csv (semicolons, with the decimal comma or point the user
// chooses).
//
// Every table goes in place whole: it is written under a temporary name
// beside its target and renamed over it once complete, so a failed write
// leaves an older table as it was. Folder names keep their case.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/util/tlv_dbase.h"

namespace TLV {

// The most water levels of a characteristic.
inline constexpr int32_t kMostPitLevels = 1001;

// The water levels of a floor whose valued corners range from vmin to vmax
// (single precision, as the survey's values): the lowest value cut to a
// multiple of 0.02 toward zero, steps of 0.1 up to the highest value
// (rounded up the same way after 0.05 is added) for a range below 100, else
// 999 steps; at least two levels. nlev receives their number.
void pitLevels(float vmin, float vmax, std::span<double> levels, int32_t& nlev);

// The levels and areas of a floor: triangles three corner indices (1-based
// into x, y, values) per triangle, ntri of them; a value of magnitude 5e37
// or more has no value, and a triangle with such a corner adds nothing.
// levels and areas hold kMostPitLevels elements. False when no triangle
// corner has a value (nothing is computed then).
bool levelAreas(std::span<const int32_t> triangles, std::span<const double> x, std::span<const double> y,
                std::span<const float> values, int32_t ntri, std::span<double> levels, std::span<double> areas,
                int32_t& nlev, bool progress = true);

// The volumes below the levels: 0 at the first, then the trapezoid sums
// of the areas over the levels.
std::vector<double> pitVolumes(std::span<const double> levels, std::span<const double> areas, int32_t n);

// The area a in the FLAECHE (11 characters) and FEXP (3 characters) fields
// of the pit level table: with 3 decimals and a blank exponent from 0.001
// up to 10 000 000, else a mantissa of seven places before the point and
// the decimal exponent.
void pitArea(double a, std::string& mantissa, std::string& exponent);

// The records of the pit level table: the first with the area of the
// highest level, then one per level from the second on, a level whose
// 2-decimal text repeats the one before it dropped.
std::vector<TLV::RecordValues> pitLevelRecords(std::string_view dataSet, std::span<const double> levels,
                                               std::span<const double> areas, int32_t n);

// The pit level table's empty image: 32 bytes of header, nine descriptors,
// the terminator 13 and the end mark 26.
std::vector<unsigned char> pitLevelImage();

// The lines of <name>.vol and of <name>.csv for the levels, areas and
// volumes; the .csv lines as written, with the decimal comma when the
// program's decimal-comma setting is on (POITOCOM).
std::vector<std::string> volumeTableLines(std::string_view dataSet, std::span<const double> levels,
                                          std::span<const double> areas, std::span<const double> volumes,
                                          int32_t n);
std::vector<std::string> csvTableLines(std::span<const double> levels, std::span<const double> areas,
                                       std::span<const double> volumes, int32_t n);

// The characteristic of the levels and areas (n of them, at least 2) of
// the data set: tablePath names the pit level table to write and returns
// the path of <name>.vol; labelX, labelY and labelCapacity are handed to
// the display. status 0, or 1 after a message ("flafit").
void FLAFIT(std::span<const double> levels, std::span<const double> areas, int32_t n, std::string_view dataSet,
            std::string& tablePath, std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity,
            int32_t& status);

// The level areas of the triangulated floor (levelAreas, with the progress
// caption "Area calculation"), then FLAFIT. A floor without a valued corner
// gives ORVANTIE 260 and status 1. "flacal" on the traceback after a
// failure.
void FLACAL(std::string_view dataSet, std::string& tablePath, std::span<const int32_t> triangles,
            std::span<const double> x, std::span<const double> y, std::span<const float> values, int32_t ntri,
            std::span<double> levels, std::span<double> areas, int32_t& nlev, std::span<double> labelX,
            std::span<double> labelY, int32_t labelCapacity, int32_t& status);

}  // namespace TLV
