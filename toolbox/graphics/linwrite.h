// The graphic block written back as a layered set of line graphics files of
// one stem, one file per layer kind (the "*file:" lines of the block say
// which layer an element belongs to), with its label and legend files:
// LINWRITE saves the shown graphic under a chosen name within a window the
// user chooses; LINWRITMP writes the part within a plot window to "kso.lin"
// in the temporary folder and spools the block anew from it, so that a plot
// export draws the clipped drawing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TLV {

// name: in the file to write (".lin"), out with the extension of the last
// file name formed. Failures: "linwrite" on the traceback.
void LINWRITE(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, int32_t& status);
// The plot window and the export's vertical exaggeration; the block is
// rebuilt from the files written. Failures: "linwritm" on the traceback.
void LINWRITMP(double xmin, double xmax, double ymin, double ymax, float factor, std::span<double> x,
               std::span<double> y, int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity,
               int32_t& status);

}  // namespace TLV
