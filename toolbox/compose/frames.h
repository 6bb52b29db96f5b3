// The frames of the diagram and time-graph pages: their axes with ticks,
// tick labels and titles, the dashed grid lines through the frame, and the
// axis transforms of the page state (PAGE.xAxis, yAxis, zAxis) through
// which the drawers map every point.
//
// All positions are page units; t is the frame unit (DRAW.frameMargin), h
// and w the current text height and character width, K the base text
// height. Texts are written while the graphic type code (LAYERS.gridState)
// is 2 or less, grid lines drawn and stored while it is 1; the transforms
// and tick tables (TICKS) are set in every case. The frames empty the
// grid-line store before their first tick and keep at most 100 lines of
// each direction. Clipping is off while they draw and on when they return.
//
// A frame returns status 0, or 1 after an axis was refused (axisscale.h,
// tlv_calaxis.h: an axis without length on the page or in its values, a
// step that gives no tick interval) with the refusal's message and its own
// name on the traceback.
#pragma once

#include <cstdint>
#include <string_view>

#include "pageaxes.h"

namespace COMPOSE {

// Time graph with up to two value axes (plot kind G), in the frame xmin ..
// xmax, ymin .. ymax. With the unit "k" the time axis is a calendar axis
// (GNGKAL over the times first .. last after the time origin, seconds);
// otherwise first and last are widened in place to multiples of a round
// step and the axis is labelled with numbers, titled "time in " (German
// "Zeit in ") and the unit. A value axis with a title: limits and step as
// given, or, with a step of 0, rounded limits and step written back (both
// axes together when both have titles, so that their ticks coincide); a
// blank title leaves that axis out. The left axis is drawn in colour 4 when
// its title begins with "h in m", else 1; the right axis in colour 2. A
// single value axis is labelled on both sides of the frame. The right
// axis's grid lines are drawn only without a left axis and never stored.
//
// Time labels hang below the frame; a label that would come within a tenth
// of its length of the previous one is left out (its grid line is not).
// Calendar ticks that lie left of the frame (half-month ticks begin on the
// 1st of the first month) are not drawn.
void GRAFRAMG(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status);

// Time graph with one value axis (plot kind P): the time axis as in
// GRAFRAMG; the value axis at the left in colour 1, its labels written
// horizontally with one number of decimals, its title (also a blank one)
// above the upper left corner of the frame.
void GRAFRAMP(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status);

// Diagram with an x axis and a value axis y, and a second value axis z at
// the right when it has a title (plot kind D): at most 25 intervals an axis;
// a step of 0 is chosen with the limits rounded outward (y and z together
// when both have titles). The y axis is drawn in colour 1 without a z axis,
// in colour 4 with one; z in colour 2; a single value axis is labelled on
// both sides. The x title is written (also a blank one) at the lower right.
void GRAFRAMD(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status);

// Diagram with one value axis (plot kind E): at most 100 intervals an axis;
// a blank x title gives ten equal x intervals whatever the step and no x
// labels; the y labels written horizontally with one number of decimals,
// the y title above the upper left corner of the frame.
void GRAFRAME(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status);

}  // namespace COMPOSE
