// Tools that copy or measure a line graphics file element by element:
// "Tlvdicht" adds points so that no two neighbours lie farther apart than a
// spacing, "Tlvlift" thins lines and areas to about one point per
// distance, "Tlvlinvk" joins lines that continue each other, "Tlvarea"
// lists the lengths of the lines and the areas of the area elements with
// their totals.
//
// The outputs are named after their input: Tlvdicht and Tlvlift put "bll"
// in place of the input's extension (the part after the last point of the
// name; a name without one gets ".bll"), Tlvlinvk replaces the name's last
// character by "v" (lin gives liv) or appends "v" to a name ending in "v".
// An output that exists already is replaced only after the user agreed;
// every output is written beside its name and put in place when complete.
// A given input that does not exist shows TLVTOOLS 20 with its name. The
// frame of a drawing (its first element) is copied unchanged.
// File choices start in the current project's folders.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace GIS {

// The output name of Tlvdicht and Tlvlift, and of Tlvlinvk.
std::string thinnedName(const std::string& input);
std::string joinedName(const std::string& input);

// Kept for the program run: the spacing and the distance entered last.
struct LineToolState {
    float spacing = 0.0f;
    float distance = 0.0f;
};
extern LineToolState LINETOOLS;
void resetLineTools();

// Tlvdicht: file blank lets the user choose; xi, yi the element arrays
// (32,767 points, the tool list's chunks of the tool), x, y its large
// scratch arrays (the densified points). The spacing: 0.01 to 1000.
void TLVDICHT(std::string& file, std::span<double> xi, std::span<double> yi, std::span<double> x, std::span<double> y,
              int32_t& status);
// Copies input into output with every segment of a line or area longer
// than the spacing h cut into M = trunc(L / h + 1) equal parts; other
// elements unchanged, and an element that would need more points than xo,
// yo hold too. xi, yi receive each element read. Nothing is written for an
// input without elements ("isoblnvd" on the traceback after a failure).
void ISOBLNVD(const std::string& input, const std::string& output, double spacing, std::span<double> xi,
              std::span<double> yi, std::span<double> xo, std::span<double> yo, int32_t& status);

// Tlvlift: the distance 1 to 1000; lines and areas thinned by ISOSPOOL.
void TLVLIFT(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);
void ISOBLNLF(const std::string& input, const std::string& output, double distance, std::span<double> x,
              std::span<double> y, int32_t& status);

// Tlvlinvk: through ISOBLNRV (tlv_isoblnap.h).
void TLVLINVK(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

// Tlvarea: the table (chosen in the save box; none when cancelled) and the
// closing box with the counts and totals; lines the sums of their straight
// segments, areas half the absolute shoelace sum of the closed ring
// (GEOAREA); the first element passed over when it is the drawing's frame.
void TLVAREA(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
