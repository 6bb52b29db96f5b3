// The tool box's device-independent drawing interface and its two devices
// drawn here: the screen window and the object file.
//
// Every drawing of the tool box goes through the GRA operations. Each looks
// at the device number of the drawing state (grastate.h) and hands the call
// to that device: 2 the screen window (the GRW routines), 5 the object file
// (GRT), 1 ArcView, 3 HP-GL/2, 4 EPS, 6 DXF and 7 DGN (the plot file
// drivers, installed as services); any other number draws nothing. The
// steps that the screen and the object file share are done here once:
// polygon clipping and closing, the dash layout, the symbol numbers, texts
// through the stroke font. Coordinates are world coordinates (double),
// sizes, widths and angles single precision, colours colour numbers.
//
// A drawing on a device: set the device number (and the windows), GRAOPIWS,
// draw, GRASTP, set the device number back to 2. The screen stays open
// between drawings.
//
// The screen window (unit 6) fills the window run time's graphics window
// (plt_window.h). Its menu bar:
//   1 File       "Tool... ", "Save... ", "Project... ", "Exit", "Break"
//   2 Edit       "Edit", "Draw"
//   3 View       "Full map", "Fit to window"
//   4 Char height "6" ... "20"
//   5 State      "Zoom", "Full map"
//   6 Layer      one item per layer, the all-layer items, "Refresh"
//   7 Window     the run time's status-bar switch
//   8 Help       "Help", the run time's About box
// Its callbacks run in the window's thread and only raise the requests of
// REQUESTS, which the program polls.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "grastate.h"
#include "toolbox/platform/plt_window.h"

namespace TLV {

// ---------------------------------------------------------------------------
// The drawing interface

// Opens the device (the colour table filled first, the object insertion
// point cleared). status 0 when it is open, positive after its message; a
// device number outside 1..7 leaves status as it was. A plot file device
// whose driver is not installed shows GRAPHIK 140 ("graopiws").
void GRAOPIWS(int32_t flag, int32_t& status);
void GRASTP();
// Screen: colour 1..90 through the screen colour map; others keep the
// current colour. Object file: the colour number itself.
void GRACOL(int32_t colour);
// Line width class = the nearest integer of the width (width + 0.5 cut).
void GRALPW(float width);
// Character height; the width is 6/7 of it (0.8571428).
void GRATXTH(float height);
void GRATXTDT(std::string_view in, std::string& out);
// Polylines of fewer than 2 points draw nothing on every device.
void GRAPL(int32_t n, std::span<const double> x, std::span<const double> y);
// The dashed polyline: on the screen and in the object file the dashes are
// laid out here (dashes and gaps of one length along the whole line, an
// open line beginning and ending with a dash; shorter than 12 dash units
// of 0.333 x the character box diagonal: solid).
void GRAPLU(int32_t n, std::span<const double> x, std::span<const double> y);
// The filled polygon: with the clipping switch on it is clipped to the plan
// window and each piece closed; off, it is closed when its ends differ.
// Fewer than 3 points draw nothing. A shade outside 2..98 with pattern 0
// becomes 0 (not on HP-GL/2). Patterns: 0 solid, 1-4 hatches, 5 and 6
// crossed hatches.
void GRAPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t pattern);
// The same without clipping or closing; the corrected shade is written
// back.
void GRAPFU(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t& shade,
            int32_t pattern);
// The rectangle spanning the two x and the two y values.
void GRAFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern);
// Markers 1-8 (screen and object file: above 8 as 3, below 1 nothing).
void GRAMAR(double x, double y, int32_t type, int32_t colour);
// Map symbols (isosymb.h); numbers 31-39 are symbol 21 of 0.5 to 2.5 mm on
// paper (plot scale x 0.001 x (0.5 + 0.25 (number - 31))), 50 is symbol 10
// of 0.49 x the size.
void GRASYMB(double x, double y, int32_t number, float size, int32_t colour);
// One character, angle in radians.
void GRATXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
// A placed text, angle in degrees, anchor code 1-9 (negative: on a box).
// The text is converted to the stroke font's code page; a text with "{",
// "}", "[" or "]" goes to the sub- and superscript routine on every device.
// A text of any length is drawn whole.
void GRATXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);
void GRAPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
// n pixels from (x(1), y(1)) to (x(2), y(2)), equally spaced; one pixel
// lies at the first point.
void GRAPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);
// The screen's text question; every other device leaves the text.
void GRATXTR(std::string_view prompt, std::string& text);
// Whether closing the screen window at the end asks first.
void GRAEXIT(bool ask);
void GRACLR();
void GRACLS();

// The symbol number and size that the devices receive.
void mapSymbol(int32_t& number, float& size);

// ---------------------------------------------------------------------------
// The screen window: frame, palette and messages

// Opens and sizes the graphics window (the first call maximises the frame
// when the installation asks for it and hides the status bar), gives it
// its title and reads the colours it offers.
void GRWINDOW();
// Focus; with columns and rows positive the window's text size; with a
// code its title "Project: " (German "Projekt: ") and the code.
void GRWINPRO(std::string_view code, int32_t columns, int32_t rows);
// Opens a text window on a free unit with the title.
void GRWINDOWA(std::string_view title, int32_t& columns, int32_t& rows, int32_t& unit);
// Opens the screen device on the page window, widened to the window's
// shape (a margin of 1/1000 on the left, right and bottom), builds the
// menus, sets the palette and fills the window with the background colour.
void GRWOPIWS(int32_t& status);
// The same without the shape fit (margins of 5 and 7.5 percent).
void GRWOPNWS(int32_t& status);
// The palette: the 16 standard colours, the colour table's colours, and the
// entries of color.cfg (beside the current graphic, else in the folder
// isoline of the save folder).
void GRWSETCL();
void GRWHELP(bool& checked);
bool GRWCLS();
void GRWEXIT(bool ask);
// Waits for a left or right press (and moves when asked): 1 after an
// event, 0 when a menu command interrupted it, -1 when no input can come.
int32_t GRWWAIT(bool moves);
void GRWFOCUS();
// The window pixel of a world point; returns px.
double GRWCTOV(double x, double y, double& px, double& py);
// Mode 1 captures the rectangle with the corners (a, d) and (c, b) into the
// image when size is large enough (size 0 after a failure or when too
// small); any other mode puts the image back at (a, d).
void GRWIMAGE(double a, double b, double c, double d, int32_t mode, std::span<uint8_t> image, int64_t& size);
int64_t GRWIMSIZ(double a, double b, double c, double d);
// Filled polygons of their own (more than 2 points): colours above 90 are
// direct values (not in GRWPSHI), 1..90 colour numbers; GRWPSHI closes an
// open polygon.
void GRWPSH(std::span<const double> x, std::span<const double> y, int32_t count, int32_t colour);
void GRWPSHI(std::span<const double> x, std::span<const double> y, int32_t count, int32_t colour);
void GRWTXTF();

// ---------------------------------------------------------------------------
// Screen layers

// The member of the layer switches GRWLAY01 ... GRWLAY32 for a layer 1..32.
PLATFORM::MenuCallback GRWLAYITEM(int32_t layer);
// Switches layer i (1..32) on or off, as its menu item does.
void switchLayer(int32_t layer);
void GRWLAYALL(bool& checked);
void GRWLAYNONE(bool& checked);
void GRWLAY(bool& checked);

// ---------------------------------------------------------------------------
// Mouse picking and cursor read-out

// Waits for one accepted click and returns its world point; returns
// without it when a menu command comes. Screen only.
void GRAMAUS(double& x, double& y);
// The same, accepting only clicks inside the rectangle (bounds included).
void GRAMOUSE(double xmin, double xmax, double ymin, double ymax, double& x, double& y);
// The pick of an object as GRAMOUSE waits for it, which the user can also
// cancel: Escape or a right click (a menu command or the window's close
// ends the wait as well). True with the click's world position in x, y;
// false, x and y unchanged, when the wait ended without a pick. On another
// device than the screen nothing is waited for (true).
bool GRAPICK(double xmin, double xmax, double ymin, double ymax, double& x, double& y);
void GRWMAUS(double& x, double& y);
void GRWMOUSE(double xmin, double xmax, double ymin, double ymax, double& x, double& y);
// The finite volumes under a point (at most five) and their read-out text
// in the given length.
void GRWZUORD(double x, double y, std::string& text, std::array<int32_t, 5>& hits, int32_t length);
void GRWZUORN(double x, double y, std::array<int32_t, 5>& hits, int32_t& row);
// Polls for a mouse event on the window: true once one was seen.
bool GRWEMOUSE(int32_t unit);
void GRWEMOUSB(const PLATFORM::MouseEvent& event);

// ---------------------------------------------------------------------------
// Menus, requests and program states

// Menu positions.
constexpr int32_t kMenuFile = 1, kMenuEdit = 2, kMenuView = 3, kMenuChar = 4, kMenuState = 5, kMenuLayer = 6,
                  kMenuWindow = 7, kMenuHelp = 8;

// Builds the menu bar on its first call and refreshes it on every later one.
void GRWOPIWF();
void GRWOPEN(bool& checked);
void GRWSAVE(bool& checked);
void GRWPROJ(bool& checked);
void GRWSEXIT(bool& checked);
void GRWEDITS(bool& checked);
void GRWDRAWS(bool& checked);
void GRWSFULL(bool& checked);
void GRWSFIT(bool& checked);
void GRWZOOMS(bool& checked);
void GRWFULLS(bool& checked);
void GRWCHAR(bool& checked);
// The character heights of the items 1..12 and the member of GRWCHAR6 ...
// GRWCHAR20 for a height.
constexpr std::array<int32_t, 12> kCharHeights{6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20};
PLATFORM::MenuCallback GRWCHARITEM(int32_t height);
void GRWSTATUS(int32_t code);
void GRWBREAK(bool running);
void GRWASCII(bool on);

// ---------------------------------------------------------------------------
// Screen drawing primitives

void GRWCOL(int32_t colour);
void GRWCLR();
void GRWLPW(float width);
void GRWTXTH(float height);
void GRWFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t style);
void GRWPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t style);
void GRWPL(int32_t n, std::span<const double> x, std::span<const double> y);
void GRWPLU(int32_t n, std::span<const double> x, std::span<const double> y);
void GRWMAR(double x, double y, int32_t type, int32_t colour);
void GRWSYMB(double x, double y, int32_t number, float size, int32_t colour);
void GRWTXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
void GRWTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);
void GRWTXTDT(std::string_view in, std::string& out);
void GRWTXTR(std::string_view prompt, std::string& text);
void GRWPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
void GRWPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);
// Ellipses in the bounding box of the two corners (window coordinates).
void GRWELLIPSE(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);
void GRWELLIPSF(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);
void GRWSTP();
// The user drags a rectangle; x1 <= x2, y1 <= y2 in world coordinates.
void GRAREC(double& x1, double& x2, double& y1, double& y2);
// The clock (hundredths of a second) and the pause of the screen's waits:
// those set in PRIMITIVES (tests), else MUHR and WARTE.
int32_t screenClock();
void screenPause(float seconds);
void GRWREC(double& x1, double& x2, double& y1, double& y2);
// The palette entry of a colour number 1..90 (-1 for other numbers).
int32_t screenSlot(int32_t colour);

// ---------------------------------------------------------------------------
// The object file device

void GRTOPIWS(int32_t flag, int32_t& status);
void GRTSTP();
void GRTPL(int32_t n, std::span<const double> x, std::span<const double> y);
void GRTPLU(int32_t n, std::span<const double> x, std::span<const double> y);
void GRTPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t pattern);
void GRTPSH(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour);
void GRTFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern);
void GRTMAR(double x, double y, int32_t type, int32_t colour);
void GRTSYMB(double x, double y, int32_t number, float size, int32_t colour);
void GRTPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
void GRTPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);
void GRTCOL(int32_t colour);
void GRTLPW(float width);
void GRTTXTH(float height);
void GRTTXTDT(std::string_view in, std::string& out);
void GRTSETCL();
void GRTCLR();
void GRTCLS();
void GRTTXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
void GRTTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);

}  // namespace TLV
