// Line graphics files element by element beside the plain writer and
// reader: appending to an existing file in its own form (ISOBLNAP), copying
// one file into another clipped to a window (ISOBLNRW) or with meeting lines
// joined and close points thinned out (ISOBLNRV), clipping one element into
// a piece chain (ISOCLIP, the engine's) and the layer visibility file of a
// graphic (ISOLAYVWT).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// One call per element; the first call opens the named file, which must
// exist in the form that the binary line-file switch names (binary: either
// binary form, whose precision it keeps; text: the text form). np > 0, or
// 0 with kind -1, appends; 0 with another kind closes; below 0 writes only
// (binary) the comment lines. The file is changed beside itself and put in
// place when closed. A missing file, another form or a failed write: GRAPHIK
// 30 with the file name, "isoblnap" on the traceback, the file unchanged.
void ISOBLNAP(std::string_view file, int32_t np, int32_t& pen, float value, int32_t first, int32_t second,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status);
// Gives an open append up (the file stays as it was).
void resetLineFileAppend();

// Copies source into target, clipped to the window (xmin = xmax and ymin =
// ymax: unclipped), layer and pen-scale control elements where they
// change; a ".liv" target gets its first frame on the window. A missing
// source (GRAPHIK 20) and a target that is the source's file (TALVERON
// 190; compared by file identity, so also under another name or through a
// link) are refused and leave the target. x and y: the caller's point buffers.
void ISOBLNRW(std::string_view source, std::string_view target, double xmin, double xmax, double ymin, double ymax,
              std::span<double> x, std::span<double> y, int32_t& status);
// Copies source into target joining consecutive lines that meet (same pen,
// value, attributes and text) and dropping points closer than about 0.7 to
// the point kept before them. Refusals as ISOBLNRW.
void ISOBLNRV(std::string_view source, std::string_view target, std::span<double> x, std::span<double> y,
              int32_t& status);

// Writes the layer visibility file (the graphic's name with "lay" for its
// last three characters): per layer of the screen layer table its name in
// 32 characters, a blank and "v", or "i" for a hidden layer when mode is 1
// (mode 2 leaves hidden layers out). The file is replaced when complete.
void ISOLAYVWT(std::string_view graphic, int32_t layers, int32_t mode, int32_t& status);

}  // namespace TLV
