// The EPS device (device number 4 of the drawing interface): one
// Encapsulated PostScript file per plot.
//
// The file holds the header comments with the bounding box (the frame and
// all that is drawn beyond it, in whole points rounded outward; and, when
// the page-setup flag is on, the paper's comment), a prolog of named
// procedures (units, the ISO Latin-1 Courier font, the colours Color0 to
// Color89 in CMYK, operator abbreviations, markers, map symbols and six
// hatch patterns), the page set-up that makes the user space world units
// relative to the plan window's lower-left corner at the scale 1:M with
// the frame around the page, then the drawing, and "showpage". Every line
// ends with CR LF and has no trailing blanks. The file is written beside
// its target and put in place by GRESTP once complete; a failed plot
// leaves no file behind (and an older file of the name as it was).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plot_output.h"

namespace PLOTDEV {

// The EPS settings of the plot export; they keep their values from plot to
// plot.
struct EpsSettings {
    bool rotate = false;       // the drawing turned by 90 degrees on the page
    bool fixedPaper = false;   // the page size names the paper format
    int32_t paperFormat = 4;   // 0 A0 ... 4 A4, 5 Maximum
    bool rasterPresent = false;
    int32_t copies = 1;        // an EPS page is one page: copies are the printer's business
    float rasterResolution = 300.0f;  // dots per inch
    float rasterCell = 0.0f;          // one raster dot in world units
};

// The EPS device's state between GREOPIWS and GRESTP. The file's lines are
// kept until the page ends, when the declared box is known: the frame and
// everything drawn, wherever it lies (a sheet's file line and axis titles
// stand beside its frame).
struct EpsDevice {
    std::string outputName;   // the plot file name with the extension eps
    int32_t status = 0;       // 0, or 20 after a failed open or write
    PlotOutput file;
    std::string text;         // the lines written so far, each with its CR LF
    size_t boxAt = 0;         // where the box line goes in text
    size_t mediaAt = 0;       // where the paper's comment goes (with the page set-up)
    std::string origin;       // the page's translation and scale as written
    std::string scale;
    bool turned = false;
    // The frame, and then all that is drawn, in the plot's units: left,
    // bottom, right, top.
    std::array<double, 4> drawn{0.0, 0.0, 0.0, 0.0};
};

extern EpsSettings EPSSET;
extern EpsDevice EPSDEV;

// Opens the file and writes header, prolog and page set-up; asks for the
// raster resolution when the plot holds raster images. status 0, or 20
// when the file cannot be created.
void GREOPIWS(int32_t flag, int32_t& status);
// Writes the page end ("showpage") and puts the file in place. A failure
// here, or any failure before, leaves status 20 and no file.
void GRESTP();
// The prolog.
void GREWRITEHEADER();
// One line, unless a write failed before.
void GREWRITE(std::string_view text);
// What a drawing operation marks, a box in world units, joins the drawn
// extent that the declared box holds.
void GREINKED(double left, double bottom, double right, double top);
void GRESETCL();
// A text for a PostScript string: DOS letters to Windows letters, and "(",
// ")" and "\" escaped with a backslash, so that they print as themselves.
void GRETXTDT(std::string_view in, std::string& out);
std::string GREINT2STR(int32_t value);
// Numbers: "0" below 1e-6; below 1 seven decimals (a positive value led by
// one blank); below 1e6 three decimals with trailing zeros dropped;
// beyond, the nearest whole number followed by a point.
std::string GREREAL4STR(float value);
std::string GREREAL8STR(double value);
// The offsets of a point from the plan window's lower-left corner.
std::string GREXY8STR(double x, double y);

// Drawing operations (arguments as the drawing interface passes them).
void GRECOL(int32_t colour);
void GRELPW(float width);
void GRETXTH(float height);
void GREPL(int32_t n, std::span<const double> x, std::span<const double> y);
void GREPLU(int32_t n, std::span<const double> x, std::span<const double> y);
void GREPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t pattern);
void GREPFS(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade);
void GREPFF(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour);
void GREFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern);
void GREMAR(double x, double y, int32_t kind, int32_t colour);
void GRESYMB(double x, double y, int32_t kind, float size, int32_t colour);
void GRETXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
void GRETXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);
void GREPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
void GREPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);

void resetEps();

}  // namespace PLOTDEV
