// The waters listing of an output time: the state of every surface water
// (level, depth, discharge and the overflows into other waters and rivers),
// the river table (output_rivers.h) and, in the result folder, the tables of
// the horizontal wells.
//
// Waters are nodes B + W + 1 .. B + W + G of "georbn", "sovhr" and "sovvr"
// (B boundary conditions, W wells, G waters of the boundary counts); a water
// is listed by its code, the first three characters of its name. Flows are
// listed in the volume-flow unit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writes the waters listing of the current output time into the result
// folder: "wa" and the output time in whole time units with ".geo"
// (wa3650.geo), or with calendar dates "wa", year and month, "." and the day
// (wa200105.15). Nothing is written for a model without waters, rivers and
// horizontal wells with values. The file is written under a temporary name
// and put in place when complete. "outprth" on the traceback.
void OUTPRTH(int32_t& status);
// The name of the waters listing of model time t (seconds): "wa" and the
// whole number of time units with ".geo" (wa3650.geo), or "wa", year and
// month, "." and the day of the date (wa200105.15).
std::string watersListingName(float t);

// Writes the waters listing of the current time as "waters.geo" into the
// temporary folder, reads it into the named array "help" and pages it on the
// console. "diawater" on the traceback.
void DIAWATER(int32_t& status);

// Appends the tables of the horizontal wells (filter wells whose kind, word
// 2 of their record in "georbg", is 3 or more) to the listing open on unit:
// one line per well with its level and discharge, then one line per element
// of each well with values (head of its volume, level in the well, inflow,
// inflow summed from the end of the well, level above the well's bottom).
// bgvnrb: elements per well; bgvinl, sovhbl, sovvrl, bgvbso: per element;
// sovh per volume; levels and discharges: buffers of W reals filled here.
// file names the listing in messages. "outbru" on the traceback.
void OUTBRU(std::span<const int32_t> bgvnrb, int32_t structures, std::span<const int32_t> bgvinl,
            std::span<float> levels, std::span<float> discharges, std::span<const float> sovhbl,
            std::span<const float> sovvrl, std::span<const float> bgvbso, std::span<const float> sovh,
            int32_t unit, std::string_view file, int32_t& status);
