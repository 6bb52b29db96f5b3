// The hooks through which a contour job reaches the steps of the line
// graphics subsystem (pit lakes, overlays, the reading, appending and
// spooling of line graphics files), which lies above the contour lines.
// That subsystem fills them in its install(); the program calls every
// install() at start-up. A hook left empty skips its step. An overlay
// (aquifer extent, path lines, wells, rivers) is then left out of the map
// without a word; a step without which the map would be wrong (residual
// lakes in the grid, the barriers of an existing fault file) or a file the
// topic asks for that cannot be made (the graphic file, the fault lines
// appended) is shown as a subprocessor that did not end normally (VELDRA
// 30, a warning), and the job goes on without it. The hooks are never
// reset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/formats/linefile_layout.h"

struct ContourJobData;

// The header of one element of a line graphics file (and of the graphic
// block): points, pen, value, colour, type, kind and text.
using LineElementHeader = LINEFILE::ElementHeader;

struct ContourServices {
    // The residual lakes of the job: fills the lake-level table and reads
    // the lakes and pit contours (ISOREST, ISOREBRD); called only when the
    // model has residual lakes.
    void (*lakes)(ContourJobData& job, int32_t& status) = nullptr;
    // Residual pits and lake outlines in the grid, their outlines into the
    // layer file res (ISOREB); called when the model has residual lakes.
    void (*pits)(ContourJobData& job, std::string_view res, int32_t& status) = nullptr;
    // Aquifer-extent lines, shading and topography into the layer file bln
    // and its siblings (ISOBLN).
    void (*aquiferExtent)(ContourJobData& job, std::string_view bln, int32_t& status) = nullptr;
    // Particle path lines into the layer file "jso.wlk" (ISOWALK).
    void (*pathLines)(ContourJobData& job, int32_t& status) = nullptr;
    // Wells, boundary conditions and observation wells, then rivers, into
    // the layer file "jso.peg" (ISOPEWI, ISOPEGFL).
    void (*wells)(ContourJobData& job, int32_t& status) = nullptr;
    void (*rivers)(ContourJobData& job, int32_t& status) = nullptr;
    // Gathers the job's layer files (lin the combined layer file) into the
    // graphic block of the job and sets its fill count (ISOBLNSP); x and y
    // are point buffers of the reader.
    void (*spool)(ContourJobData& job, std::string_view lin, std::span<double> x, std::span<double> y,
                  int32_t& status) = nullptr;
    // The next element of a line graphics file, opened at the first call;
    // at its end (and at once for a missing file) the file is closed, np
    // is 0 and the name blanked (ISOBLNRD).
    void (*readElement)(std::string& file, LineElementHeader& element, std::span<double> x, std::span<double> y,
                        int32_t& status) = nullptr;
    // Appends one element to an existing line graphics file; np 0 with a
    // kind other than -1 closes it (ISOBLNAP).
    void (*appendElement)(std::string_view file, int32_t np, int32_t pen, float value, int32_t colour,
                          int32_t type, int32_t kind, std::string_view text, std::span<const double> x,
                          std::span<const double> y, int32_t& status) = nullptr;
};
extern ContourServices CONTOUR_SERVICES;
