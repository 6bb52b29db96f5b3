// The plot settings dialog (template 122 German, 222 English) and the plot
// scale of a plan on paper.
//
// Before a map or section goes to an HP-GL/2, EPS, DXF or shapefile plot
// the user sets the scale, the character height, a cutting frame (HP-GL/2
// on a plotter), the paper format, plotter or printer (for DXF two DXF
// options in their place), a rotation by 90 degrees, two options whose
// meaning depends on the output kind, the date, the number of plots and
// whether the caller rewrites the kind's settings file. The settings are
// remembered per output kind for the run. Every change (a control event or
// a changed or refused entry) shows the dialog once more with the scale
// caption and the plot and page size worked out again; it closes with OK
// only after a showing in which nothing changed. A check box holds what
// the user left it at: a click turns it over, a scripted tick sets it on
// or off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

// What the plot scale rule works out for a plan (ISOMASS): the rotation
// flags of plotter and printer (the one of the medium in use is set to the
// rotation asked for, the other stays as it was), the paper size in mm,
// the smallest scale at which the plan fits, and the plot and page sizes
// in mm.
struct PlotLayout {
    bool plotterRotated = false, printerRotated = false;
    float paperWidth = 0.0f, paperHeight = 0.0f;
    int32_t minimumScale = 0;
    int32_t plotWidth = 0, plotHeight = 0;
    int32_t pageWidth = 0, pageHeight = 0;
};

// The plot scale of the plan extent on the paper format (0 A0 .. 4 A4,
// 5 "Maximum", 6 "Max. 10 m"): the smallest scale at which it fits (a
// multiple of 100), the scale in use (0, or for "gl2" and "shp" one below
// the minimum, becomes the standard scale of 1000, 2000, 5000, 10000,
// 25000, 50000 or 100000 at or above the minimum), the paper, plot and
// page sizes in mm. The layout follows the medium and the rotation flag:
// plotter not rotated and printer rotated put the plan's x extent (with
// the legend strip of 66 mm when the work area holds "isolab" or
// "isoleg") along the paper's long side.
void ISOMASS(std::string_view kind, double xmin, double xmax, double ymin, double ymax, int32_t paper,
             bool rotated, bool plotter, int32_t& scale, PlotLayout& layout);

// The settings of a plot that the dialog shows and edits, in and out: the
// two free plot dimensions (the frame), scale, character height, paper
// format, rotation, plotter or printer, the 10-character plot date, the
// number of plots, the two options of the output kind and whether its
// settings file is rewritten.
struct PlotQuestions {
    float frameWidth = 0.0f, frameHeight = 0.0f;
    int32_t scale = 0;
    float characterHeight = 0.0f;
    int32_t paper = 0;
    bool rotated = false, plotter = false, printer = true;
    std::string date = std::string(10, ' ');
    int32_t plots = 1;
    bool optionA = false, optionB = false, save = false;
};

// The dialog for the plan extent xmin..xmax, ymin..ymax. kind is the plot
// file's extension ("gl2", "eps", "dxf", "shp"). characterHeight goes in
// as mm on paper and comes back as metres in the plan; the frame comes
// back as its width and height in mm when one was accepted, for "gl2"
// without a frame as minus the plot's width and height (paper formats 0
// to 4) or 0 (5 and 6). Status 0 accepted, -1 cancelled or no dialog.
void GETISOL(double xmin, double xmax, double ymin, double ymax, PlotQuestions& questions,
             std::string_view kind, int32_t& status);
void GETISOLG(double xmin, double xmax, double ymin, double ymax, PlotQuestions& questions,
              std::string_view kind, int32_t& status);
void GETISOLE(double xmin, double xmax, double ymin, double ymax, PlotQuestions& questions,
              std::string_view kind, int32_t& status);
// A plot of the plan extent at the scale that is larger than the room of
// its paper (0 A0 .. 6 "Max. 10 m") on the printer, turned or not, or
// where turnable in the orientation in which it fits best: GRAPHIK 3420
// with the plot's size, the room and the largest scale that fits, before
// the plot is written as asked. Nothing is said of a plot that fits.
void tellPlotLargerThanPaper(double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated,
                             bool turnable, int32_t scale);
// The control routine of the dialog.
void GETISOLB(PLATFORM::Dialog& dialog, int32_t control);

void registerIsolTemplates();

}  // namespace OPTDLG
