// The furniture that every plot page carries beside its drawing: the logo
// in the upper left corner band, the file line above the drawing area
// (user, graphic file name, date and, on map and section pages, the
// scale) and the graphic title below it. The page openers of maps and
// sections, diagrams and time graphs share these routines; each opener
// places them by its own margins.
//
// All positions are world coordinates of the page; lengths are multiples
// of the frame unit t (DRAW.frameMargin). The routines draw on the current
// device with clipping as the caller left it (the openers switch it off).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolbox/graphics/isoblk.h"

namespace COMPOSE {

// The logo's points: 30 x and y around the centre (cx, cy) at radius r.
// Points 1 to 11 are the lower segment below the chord at -0.2588 r,
// points 13 to 28 the outline (from the chord's left end up the left side,
// over the top and back along the chord), point 29 the anchor of the small
// text and point 30 that of the large one.
constexpr int32_t kLogoPoints = 30;
void UVTZLOGO(double cx, double cy, float r, std::span<double, kLogoPoints> x, std::span<double, kLogoPoints> y);

// Draws the logo centred at (cx, cy) with radius 0.48 t: the lower segment
// filled in colour 6 with tint 25, the outline in colour 1, the place line
// (0.11 t high) and the short name "UVTZ" (0.22 t high) in the stroke font.
// The base text height is not touched; the current colour ends as 1.
void drawLogo(double cx, double cy, float t);

// The place line of the logo.
inline constexpr std::string_view kLogoPlace = "Cottbus";

// The login name of the user as the operating system reports it: the
// session's LOGNAME, else the name the terminal session was logged in
// under (getlogin_r), else the name of the effective user's password
// entry. Each without surrounding blanks and cut to 32 characters; a
// source that gives no name or one with a character that is not printable
// ASCII is passed over. Empty when no source gives a name.
std::string loginName();

// The date of the file line, dd.mm.yyyy: on the screen today's date, taken
// anew for every page; on every other device the plot date of the run,
// fixed by the first plot-file page that asks for it (or by GRADATSET)
// and kept for the rest of the run.
std::string pageDate();

// The front of every file line: "Datei: " (in both languages), the login
// name, the path separator and the graphic file name, a name longer than
// 64 characters as "..." and its last 64 characters. Trimmed.
std::string fileLineFront();

// The file line of a map or section page, 128 characters blank-padded:
// the front, then " (" date ") 1:" scale (exaggeration 1) or " (" date
// ") L 1:" scale ", H 1:" scale / exaggeration, each number right-justified
// in six positions (a wider one whole); without the scale
// (scale false, or a line that would grow past 122 characters) " (" date
// ")". A zero or negative exaggeration never reaches the division: the page
// openers refuse it before.
// The page scale is that of the plan units (a map in centimetres has it
// 100 times its ground scale); the line states the ground scale
// (TLV::groundScale).
std::string fileLineText(bool scale, int32_t pageScale, float exaggeration);

// Writes a file line with its top left corner at (x, y) at 0.66 of the base
// text height in colour 1, when xmin + (trimmed length) x character width <
// xmax; returns whether it was written. The base text height is current
// again afterwards.
bool drawFileLine(std::string_view line, double x, double y, double xmin, double xmax);

// Makes the coordinates layer ("coordinates", German "koordinaten") the
// current layer of the layered exports when the layer table holds it;
// otherwise the current layer stays.
void selectCoordinatesLayer();

// Whether a file of elements is drawn (DXF, DGN, shapefiles): each line
// of the frames stands once in it, no line drawn again over another.
bool elementFile();

// Writes the graphic title (BLOCK.title, 64 characters, a section's
// caption up to 71, every character) of the
// current page: on the object file at the upper left above the page; on
// the other devices right-aligned below the drawing area, or centred when
// an axis title stands below the frame (bottom title flag); left out when
// blank or when it does not fit. The base text height is current again
// afterwards.
void GRATITLE();

// The graphic title (BLOCK.title, 64 characters or a caption's up to
// kCaptionWidth), and set: a longer text keeps its characters up to that.
std::string graphicTitle();
void setGraphicTitle(std::string_view title);
// Whether a graphic's title is the start of a section's caption (the
// block's rule, TLV::titleIsCaptionCut).
using TLV::titleIsCaptionCut;
// A section's heading line ("*Cross section from ...", "*Schnitt von ...")
// holds its caption whole where the title line holds only its first 64
// characters: the title set from the heading where the title is blank or
// the heading's beginning.
void takeSectionHeading(std::string_view headingLine);

}  // namespace COMPOSE
