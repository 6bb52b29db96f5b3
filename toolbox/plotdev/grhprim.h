// The HP-GL/2 device (device number 3 of the drawing interface): a plot
// file of HP-GL/2 commands (extension gl2) for pen plotters and for
// printers that take PCL with HP-GL/2.
//
// The opening writes the PJL job header for the paper, the PCL entry into
// HP-GL/2, the pens 1 to 89 with their colours and the scaling (IP, SC)
// that makes one user unit one world unit offset from the plan window's
// lower-left corner. Every command then goes through the command writer
// GRHWRT, which collects commands into lines of up to 1024 characters; the
// join marker "MG(;)" stands on a line of its own. The file is written
// beside its target and put in place by GRHSTP once complete; a failed
// plot leaves no file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plot_output.h"

namespace PLOTDEV {

// The HP-GL/2 settings of the export (gl2.cfg and the output questions).
struct HpglSettings {
    int32_t paperFormat = 4;  // 0 A0 ... 4 A4, 5 Max, 6 Max1
    bool rotate = false;
    bool plotter = false;
    bool printer = true;
    int32_t cutWidth = 0, cutHeight = 0;  // cutting frame in mm; 0: none
    bool shading = false;                 // fills drawn shaded
    int32_t plots = 1;                    // copies
    float rasterResolution = 300.0f;      // dots per inch
    bool rasterSwitch = false;            // the drawing holds raster images
};

struct HpglDevice {
    PlotOutput file;
    std::string fileName;
    int32_t status = 0;       // 0, or 20 after a failed open or write
    std::string line;         // the output line (without trailing blanks)
    std::string textSetup;    // the last character-size command written
    std::string pictureName;
    int32_t rememberedWidth = 0;  // width number of the last pen-width command
    int32_t fillValue = 0;        // shading percentage of the fill type written last
    int32_t shadingPercent = 0;   // the last percentage of a shaded fill
};

extern HpglSettings HPGLSET;
extern HpglDevice HPGLDEV;

void GRHOPIWS(int32_t flag, int32_t& status);
void GRHSTP();
// Adds a command to the output line (see the rules in the source).
void GRHWRT(std::string_view command);
void GRHMESS();
std::string GRHITOC(int32_t value);
std::string GRHRTOC(float value);
std::string GRHDTOC(double value);
std::string GRHXTOC(double x);
std::string GRHYTOC(double y);

void GRHCOL(int32_t colour);
void GRHLPW(float width);
void GRHTXTH(float height);
void GRHTXTDT(std::string_view in, std::string& out);
void GRHPL(int32_t n, std::span<const double> x, std::span<const double> y);
void GRHPLU(int32_t n, std::span<const double> x, std::span<const double> y);
void GRHPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t pattern);
void GRHPFF(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour);
void GRHSHAD(int32_t percent);
void GRHFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t hatch);
void GRHRECS(double x1, double y1, double x2, double y2);
void GRHMAR(double x, double y, int32_t kind, int32_t colour);
void GRHSYMB(double x, double y, int32_t symbol, float size, int32_t colour);
void GRHTXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
void GRHTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);
void GRHPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
void GRHPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);

void resetHpgl();

}  // namespace PLOTDEV
