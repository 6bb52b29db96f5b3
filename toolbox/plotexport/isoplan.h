// The limits and object-size questions asked before a graphic is cut out or
// exported.
//
// ISOPLAN and ISOPLANP ask the window of a map or a vertical section with
// the limits dialogs (getlimits.h). ISOQUESDW and ISOQUESGW are the
// questions of the object-file export of a diagram or a time graph: the
// axis limits, then, through ISOPLANO, the size of the object and of its
// letters, from which ISOPLANO works out the scale and where the diagram
// box sits inside the object (the object frame below).
//
// Cancel: ISOPLAN returns status 4 (the dialog empties the limits);
// ISOQUESDW and ISOQUESGW return status 0 with the Y and Z steps both 0,
// which is how their caller sees it; ISOPLANO returns status 4 with
// nothing set when either of its two values is cancelled. None of them
// shows a message on Cancel.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolbox/compose/pageaxes.h"

namespace PLOTEXPORT {

// The answers kept between the questions of one program run, and the
// object frame that ISOPLANO fills for the object-file export: the left,
// right, lower and upper placement of the diagram box inside the object,
// in metres of the object.
struct ObjectQuestions {
    float objectSize = 20.0f;  // cm, 5 to 20
    float letterSize = 10.0f;  // mm, 1 to 10
    double frameLeft = 0.0, frameRight = 0.0, frameLower = 0.0, frameUpper = 0.0;
};
ObjectQuestions& objectQuestions();
void resetObjectQuestions();

// The plan window of a map: full limits (the data's extent) in, the window
// in and out. A window with xmin and xmax both 0 starts from the full
// limits. The one rule of every map's limits dialog: its header names the
// full limits (the whole model), its fields propose the window (the cut-out
// the project keeps in save/clipsave.dat, else the whole model), unless the
// window chosen last in this program run lies inside it (GETLIMIT).
// Status 4 when the window comes back empty in x and in y (the dialog's
// Cancel), else 0; a window empty in one direction only is accepted.
void ISOPLAN(double fullXmin, double fullXmax, double fullYmin, double fullYmax, double& xmin, double& xmax,
             double& ymin, double& ymax, int32_t& status);

// The window of a vertical section (distance and height ranges) and its
// exaggeration: the limits in, the chosen ones out; absolute is the factor
// by which the heights are stored, exaggeration the one chosen (in the
// proposal, out the answer). Status 0; a Cancel returns the limits as the
// dialog left them (all 0).
void ISOPLANP(double xmin, double xmax, double ymin, double ymax, double& newXmin, double& newXmax,
              double& newYmin, double& newYmax, float& absolute, float& exaggeration, int32_t& status);

// The object-file questions of a diagram: the D, Y and Z axes (minimum,
// maximum, step; in and out), the 4-character D-axis text and the Y- and
// Z-axis titles; the scale and the letter size in drawing units out. The
// dialog shows both value axes when both titles are set, else the D axis
// with Y when the Y minimum is set (below 5e37 in size), else with Z.
void ISOQUESDW(COMPOSE::DiagramAxes& axes, std::string_view dtext, std::string_view ytitle,
               std::string_view ztitle, int32_t& scale, float& letterSize, int32_t& status);
// The same for a time graph: the time origin (seconds) and the time axis
// (start and end in the x axis of the record, no step) with its
// 4-character time unit in place of the D axis.
void ISOQUESGW(double origin, COMPOSE::DiagramAxes& axes, std::string_view timeUnit, std::string_view ytitle,
               std::string_view ztitle, int32_t& scale, float& letterSize, int32_t& status);

// The object size (cm) and the letter size (mm) of an object-file export:
// the diagram's extent in drawing units and its axis title in; the scale
// 1:h = truncate(40000 / object size in m), the letter size in drawing
// units (0.001 x mm x h) and the object frame out. Sets the text margin of
// the plot composition (three letter sizes) and its label scale (0).
void ISOPLANO(double xmin, double xmax, double ymin, double ymax, std::string_view axisTitle, double& left,
              double& right, double& lower, double& upper, float& letterSize, int32_t& scale, int32_t& status);

}  // namespace PLOTEXPORT
