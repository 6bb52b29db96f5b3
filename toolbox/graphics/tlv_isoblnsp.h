// Spooling the file set of a graphic into the graphic block. A graphic
// "plan.lin" is a set of line graphics files of one stem, one per layer
// kind, spooled in this order: bls (background areas), top (topography,
// while the topography switch is set), arr (flow arrows), lin (contour
// lines; the graphic's own file, its first element the frame), bln
// (boundary lines), res (residual lakes), wlk (path lines), peg (gauges),
// edm or else edt (the edit layer, marked edt). Each layer starts in the
// block with a comment line "*file: " and its file's name; the layer kind
// of an element is the extension in the last such line before it. Side
// files: lab and leg (label and legend lines), eds (the editor's side
// layer), lay, tit, drw.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "isoblk.h"
#include "labelfiles.h"

namespace TLV {

// The spool order's kinds and the writer's order of the layer kinds.
inline constexpr const char* kLayerKinds = "blstoparrblnlinpegreswlkedtlablegpof";

// The "*file:" line of a layer file (the name without folders, cut to 32,
// when it is longer than 64; "edm" turned into "edt").
std::string fileLine(std::string_view name);

// The label and legend side files are read by ISOLAP (labelfiles.h).

// Spools the file set of the graphic into the block from slot 0 (topography
// fetched first unless topDone), label and legend, the header lines and the
// frame, the layers; writes "iso.eds" in the temporary folder when the
// graphic has an eds file. The first element must be a frame (GRAPHIK 40).
void ISOBLNSP(std::string_view graphic, double xmin, double xmax, double ymin, double ymax, bool& topDone,
              const BlockBuffers& buffers, int32_t& status);
// Spools one line graphics file (a ".liv" or object file) as one layer.
void ISOLIVSP(std::string_view file, std::span<double> x, std::span<double> y, int32_t maxPoints,
              std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status);
// Provides the graphic's top file: a copy of the project's topography file
// "isoline/<project>.top" of the working folder, or of a file the user
// chooses in the geoout folder's "isoline" folder.
void ISOTOPSP(std::string_view graphic, double xmin, double xmax, double ymin, double ymax, bool& topDone,
              std::span<double> x, std::span<double> y, int32_t maxPoints, int32_t& status);
// What a topography layer is read into: the layer file (a topography
// layer file, or any file of the graphic's set, whose last three characters
// are replaced by "top"), the window it is clipped to, the graphic block
// with its capacity, and the point scratch of the reader.
struct TopographyLayer {
    std::string_view graphic;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::span<double> xs, ys;
    int32_t capacity = 0;
    std::span<double> x, y;
    int32_t maxPoints = 0;
};
// Reads the graphic's top file into the block at position, once: nothing
// when topDone is set. Without that file the user chooses a topography
// layer file of the geoout folder's "isoline" folder (none: nothing added);
// a forbidden path is TALVERON 130. Then topDone is set.
void ISOTOPSK(const TopographyLayer& layer, bool& topDone, int32_t& position, int32_t& status);
// Appends the editor's block to the graphic block as its edit layer
// ("*file: iso.edt"), from the graphic block's end header on (where every
// reader of the block stops, also when the block length counts further, as
// after a graphic file was read); the block length becomes the position
// after the appended elements and the editor's block is left empty.
void ISOBLKSP(std::span<double> sx, std::span<double> sy, std::span<double> x, std::span<double> y, int32_t maxPoints,
              std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status);
// Forgets the layer name ISOBLKSP wrote last (tests).
void resetLayerSpool();

}  // namespace TLV
