// The output questions of the plot export: before a map, a vertical
// section, a diagram or a time graph is drawn into a plot file the user
// says which part of it (limits), at which scale and letter height, on
// which paper, for a printer or a plotter, turned or not. Each export hands
// in the plot settings of its device, so that every device remembers its
// own answers; scale and letter height are the one pair that all exports
// share (EXPORT.scale, EXPORT.letterHeight, the letter height in drawing
// units: 0.001 x mm x scale).
//
// Cancel of any question is a paper format of -1 with status 0; a failure
// is a positive status with the routine's name on the traceback.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolbox/compose/pageaxes.h"
#include "plotexport_state.h"

namespace PLOTEXPORT {

// The type of the output file: its extension after the last point, in
// lower case (TLV::fileType).
std::string extensionOf(std::string_view file);

// Maps: limits in and out (a named array "limits" replaces them as the
// proposal); in a command-line run no dialog is shown and fixed defaults
// answer.
void ISOQUESK(std::string_view file, double& xmin, double& xmax, double& ymin, double& ymax, PlotSettings& s,
              int32_t& status);
// Vertical sections: distance and height range and the exaggeration in
// and out; on return ymin and ymax are multiplied by the exaggeration.
void ISOQUESC(std::string_view file, double& xmin, double& xmax, double& ymin, double& ymax, float& exaggeration,
              PlotSettings& s, int32_t& status);

// The axes of a diagram or time graph, the record of the page openers:
// minimum, maximum and step of the first axis (x: D or time), the Y and
// the Z axis.
using COMPOSE::DiagramAxes;

// Diagrams: always A4; the orientation and the device choose the scale.
void ISOQUESD(std::string_view file, DiagramAxes& axes, std::string_view dText, std::string_view yTitle,
              std::string_view zTitle, PlotSettings& s, int32_t& status);

// What the time-graph questions return besides the settings: the
// diagram's length and height in drawing units and the page size of the
// strip formats in mm (0 unless a strip or a plotter's A4 page).
struct TimeGraphSize {
    double length = 0.0, height = 0.0;
    int32_t pageWidth = 0, pageHeight = 0;
};
void ISOQUESG(std::string_view file, double origin, DiagramAxes& axes, std::string_view timeUnit,
              std::string_view yTitle, std::string_view zTitle, PlotSettings& s, TimeGraphSize& size,
              int32_t& status);

// The orientation factors of a diagram of w x h drawing units on paper of
// P x Q mm with the margins F (axis titles) and G (legend strip): the
// landscape factor L and the portrait factor T.
void orientationFactors(double w, double h, double P, double Q, double F, double G, int32_t& L, int32_t& T);

}  // namespace PLOTEXPORT
