// The plot pages of time graphs and diagrams: the page background, the
// outer box and the frame of the drawing area, the axes (frames.h), the
// logo, the file line ("Datei: " user/file (date)) and the graphic title
// (pagefurniture.h).
//
// The caller gives the drawing area (the plan window) in page units (the
// display loops use 0 .. 45000 by 0 .. 30000, 0 .. 40000 wide beside a
// label block) and sets before the call the device number, the graphic file
// name and title, the label block size with the side label block flag and
// corner, and on plot files the base text height. A page is drawn the same
// way on the screen and on every export device; on the screen the frame
// unit t and the base text height follow from the window's size, a second
// screen page redraws into the open window. The object file gets no logo
// and no file line. On the ArcView text and DXF devices the page is drawn
// into the coordinates layer when the table holds it (not on DGN).
//
// The page openers leave the plan window, the axis transforms (PAGE.xAxis,
// yAxis, zAxis), the tick tables and the grid-line store for the drawer and
// return with clipping on. status 0 when the page is drawn; 1 after the
// device could not be opened (GRAPHIK 30 with the graphic file name,
// nothing drawn, the screen page open flag not set) or after a frame
// refused an axis; the opener's own name is then on the traceback.
//
// Margins in frame units t around the drawing area xmin..xmax, ymin..ymax:
//
//   kind  screen page window           outer box                         logo centre          file line
//   G     x -1 .. +1, y -3.5 .. +2.5   x -1 .. R, y -1 .. +2             (-0.48, +1.49)       (+0.1, +1.88)
//   P     x -3 .. +0.5, y -3.5 .. +2.5 x -3 .. +0.5, y -1 .. +2          (-2.48, +1.48)       (-2, +1.9)
//   D     x -1.5 .. +1.5, y -3.5..+1.5 x -1 .. R, y -1 .. +1             (-0.48, +0.48)       (+0.1, +0.9)
//   E     x -3 .. +0.5, y -3.5 .. +2.5 x -3 .. +0.5, y -1 .. +2          (-2.48, +1.48)       (-2, +1.9)
//
// R is xmax + t, or with a label block beside the drawing max(label block
// corner x, xmax) + 2t + 0.06 N (N the label block size); the screen page
// window of kind D then reaches max(corner x, xmax) + 2.5t + 0.06 N, that
// of kind E xmax + 1.5t + 0.06 N.
#pragma once

#include <cstdint>
#include <string_view>

#include "pageaxes.h"

namespace COMPOSE {

// Time graph with up to two value axes (plot kind G); arguments after the
// drawing area as GRAFRAMG takes them (what it writes back reaches the
// caller). Page scale of plot files: the screen page scale, which the
// screen page sets to 100000.
void GRAOPIG(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status);

// Time graph with one value axis (plot kind P), with the wide left and
// upper margins (DRAW.diagramPage set).
void GRAOPIP(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status);

// Diagram with an optional second value axis (plot kind D). Plot files are
// drawn at the page scale 1:100000; the screen page scale keeps the page
// scale of the screen.
void GRAOPID(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status);

// Diagram with one value axis (plot kind E), with the wide margins; the
// screen page scale becomes 100000 and plot files use it.
void GRAOPIE(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status);

}  // namespace COMPOSE
