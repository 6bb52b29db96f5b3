// The graphic block written back as a layered set of line graphics files of
// one stem, one file per layer kind (the "*file:" lines of the block say
// which layer an element belongs to), with its label and legend files:
// LINWRITE saves the shown graphic under a chosen name within a window the
// user chooses; LINWRITMP writes the part within a plot window to "kso.lin"
// in the temporary folder and spools the block anew from it, so that a plot
// export draws the clipped drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace TLV {

// The layer kinds of a line graphics file set, in their order: "bls",
// "top", "arr", "bln", "lin", "peg", "res", "wlk", "edt", "lab", "leg",
// "pof" (k from 0 to 11).
inline constexpr size_t kLineLayerKinds = 12;
std::string lineLayerKind(size_t k);

// name: in the file to write (".lin"), out with the extension of the last
// file name formed. Failures: "linwrite" on the traceback.
void LINWRITE(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, int32_t& status);
// The plot window and the export's vertical exaggeration; the block is
// rebuilt from the files written. Failures: "linwritm" on the traceback.
void LINWRITMP(double xmin, double xmax, double ymin, double ymax, float factor, std::span<double> x,
               std::span<double> y, int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity,
               int32_t& status);

// One point of a transforming pass, x and y in place.
using PointTransform = std::function<void(double& x, double& y)>;
// The value rounded to three decimals in double precision (0.5 added to
// 1000 times it, cut toward zero, divided by 1000).
double roundToMillimetre(double v);
// Every point through the transformation, then rounded to three decimals.
void transformPoints(const PointTransform& transform, std::span<double> x, std::span<double> y);
// LINWRITE with every point of the block transformed and rounded, without
// a window dialog: the window is the rectangle around the transformed
// frame, each element is clipped to it, the frame is rebuilt as that
// rectangle. A zero-width or zero-height rectangle writes nothing. Invisible
// layers are dropped only after two "yes" answers; "saved" unless the
// block is written without dialogs. No layer visibility file. The block
// itself is left as it was. Failures: "linwrite" on the traceback.
void LINWRITETR(std::string& name, const PointTransform& transform, std::span<double> x, std::span<double> y,
                int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status);

}  // namespace TLV
