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
// only after a showing in which nothing changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plt_dialog.h"

namespace OPTDLG {

// The plot scale of the plan extent on the paper format (0 A0 .. 4 A4,
// 5 "Maximum", 6 "Max. 10 m"): the smallest scale at which it fits (a
// multiple of 100), the scale in use (0, or for "gl2" and "shp" one below
// the minimum, becomes the standard scale of 1000, 2000, 5000, 10000,
// 25000, 50000 or 100000 at or above the minimum), the paper, plot and
// page sizes in mm. The layout follows the medium and the rotation flag:
// plotter not rotated and printer rotated put the plan's x extent (with
// the legend strip of 66 mm when the work area holds "isolab" or
// "isoleg") along the paper's long side.
void ISOMASS(std::string_view kind, double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated,
             bool& plotterRotated, bool& printerRotated, bool plotter, float& paperWidth, float& paperHeight,
             int32_t& minimumScale, int32_t& scale, int32_t& plotWidth, int32_t& plotHeight, int32_t& pageWidth,
             int32_t& pageHeight);

// The dialog. kind is the plot file's extension ("gl2", "eps", "dxf",
// "shp"). characterHeight goes in as mm on paper and comes back as metres
// in the plan; the frame comes back as its width and height in mm when one
// was accepted, for "gl2" without a frame as minus the plot's width and
// height (paper formats 0 to 4) or 0 (5 and 6). Status 0 accepted, -1
// cancelled or no dialog.
void GETISOL(double xmin, double xmax, double ymin, double ymax, float& frameWidth, float& frameHeight,
             int32_t& scale, float& characterHeight, int32_t& paper, bool& rotated, bool& plotter, bool& printer,
             std::string& date, int32_t& plots, bool& optionA, bool& optionB, bool& save, std::string_view kind,
             int32_t& status);
void GETISOLG(double xmin, double xmax, double ymin, double ymax, float& frameWidth, float& frameHeight,
              int32_t& scale, float& characterHeight, int32_t& paper, bool& rotated, bool& plotter, bool& printer,
              std::string& date, int32_t& plots, bool& optionA, bool& optionB, bool& save, std::string_view kind,
              int32_t& status);
void GETISOLE(double xmin, double xmax, double ymin, double ymax, float& frameWidth, float& frameHeight,
              int32_t& scale, float& characterHeight, int32_t& paper, bool& rotated, bool& plotter, bool& printer,
              std::string& date, int32_t& plots, bool& optionA, bool& optionB, bool& save, std::string_view kind,
              int32_t& status);
// The control routine of the dialog.
void GETISOLB(PLATFORM::Dialog& dialog, int32_t control);

void registerIsolTemplates();

}  // namespace OPTDLG
