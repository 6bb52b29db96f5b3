// The DGN device (device number 7 of the drawing interface): a design file
// of the DGN version 7 format.
//
// The file is a sequence of 16-bit words, each stored low byte first, and
// is addressed by word number (word 1 is bytes 0 and 1). A 32-bit integer
// takes two words, the high-order word first; the range of an element is
// held in the biased form (value + 2^31 as an unsigned number); an 8-byte
// real is in the VAX D floating-point format.
//
// GRNOPIWS makes the file from a seed file: the seed's control block
// (element type 9) gives the working units (the DGN scale, units of
// resolution per world unit), the global origin (added to every scaled
// coordinate) and the dimension, and is written first with its range and
// view 1 fitted to the plot; the seed's further elements are copied up to
// its end-of-design word, its colour table (type 5) building the DGN colour
// table (COLORTAB, the file dgncolor.tab). The drawing operations then add
// lines (type 3), line strings (4), shapes (6), complex shapes (14) and
// texts (17) on the level of their layer; GRNSTP ends the file with the
// end-of-design word and puts it in place.
//
// The words are kept in memory while the plot is drawn (the complex shape
// goes back to its header after its components) and written beside the
// target when the device closes; the target is replaced only by a complete
// file. After any failure the device writes nothing more and GRNSTP leaves
// the target as it was.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot_layers.h"
#include "plot_output.h"

namespace PLOTDEV {

// The header values of the element about to be written.
struct DgnElementHeader {
    std::array<int32_t, 6> range{};  // xlow, ylow, zlow, xhigh, yhigh, zhigh (units of resolution)
    int32_t level = 0;
    int32_t type = 0;
    int32_t complexBit = 0;
    int32_t wordsToFollow = 0;
    int32_t graphicGroup = 0;
    int32_t attributeIndex = 0;
    int32_t elementClass = 0;
    bool locked = false, isNew = false, modified = false, attributes = false, viewIndependent = false,
         planar = false, nonSnappable = false, holeSolid = false;
    int32_t colour = 0, weight = 0, style = 0;
};

// The settings of the DGN export that reach the device.
struct DgnSettings {
    std::string outputName;   // the design file to write
    std::string importName;   // the design file to import (DGNTOLIN)
    std::string seedSetting;  // seed file; blank: seed_v7.dgn beside the output or in the database folder
    bool ownSeed = false;     // the seed is the project's own: its global origin moves without a word
};

struct DgnDevice {
    int32_t status = 0;        // 0; 4 after a failure: nothing more is written
    bool open = false;         // between a successful GRNOPIWS and GRNSTP
    std::vector<uint16_t> words;  // the file's words (word n at n - 1)
    int32_t wordPosition = 1;  // the next word to write
    PlotOutput output;
    bool threeD = false;
    float scale = 1.0f;                  // units of resolution per world unit
    std::array<double, 3> origin{};      // global origin x, y, z in units of resolution
    DgnElementHeader header;
    float elevation = 0.0f;              // z of lines, line strings and texts in world units
    // Text values shared with the DGN import: they keep their values from
    // one text to the next for the rest of the run.
    int32_t textFont = 0;
    int32_t textJustification = 2;
    int32_t textEditFields = 0;
    // Colour numbers 0..91 to DGN colour indices; a negative entry is a
    // colour the plot does not use (colour index 0 when it is drawn).
    std::array<int32_t, 92> colourTable{};
    // DGN colour index to colour number for the DGN import; -1 for none.
    std::array<int32_t, 256> importColours{};
    bool coordinateRefused = false;  // the message on a coordinate outside the file was shown
    int32_t colour = 0;  // current DGN colour index
    int32_t weight = 0;  // current DGN line weight
};

extern DgnSettings DGNSET;
extern DgnDevice DGNDEV;

// The program's colours 0..91 as red, green and blue of 0..255.
struct Rgb8 {
    int32_t r, g, b;
};
Rgb8 programColour(int32_t colourNumber);

// Layers: fills the layer table and the layer codes (the DGN level of each
// layer written, " 0" for a layer not written) from the graphic block.
void GRNLAYER(bool noCoordinates, const BlockWalk& walk, int32_t& status);
// The DGN level of a layer (1..50), 0 for a layer not written.
int32_t dgnLevel(int32_t layer);
// Fills the used entries of the DGN colour table (entries of 0 or more)
// from dgncolor.tab, or proposes a map of nearest colours from the seed's
// 256 colours (768 bytes: red, green, blue; the first triple is index 255,
// the others 0 to 254), writes it and lets the user edit it. status above 0
// after a failure it has reported.
void COLORTAB(std::span<const uint8_t, 768> seedColours, int32_t& status);

// The bytes of the project's own seed file, for a DGN export without a
// seed of the user's (none chosen, none beside the output or in the
// installation's database folder): working units of metres with 100 units of resolution each (1 cm), the
// global origin at the lowest coordinate (so that coordinates of 0 to
// about 42,900 km fit), two dimensions, a colour table of the program's
// colours and the end of design.
std::vector<uint8_t> projectSeed();

// The device's file.
void GRNOPIWS(int32_t flag, int32_t& status);
void GRNSTP();
// Element writers: each writes at the word position from the DGN element
// header and advances it; status 4 while the device has failed.
void WRITELHD(int32_t& status);
void WRITLINE(std::span<const int32_t, 2> x, std::span<const int32_t, 2> y, int32_t& status);
void WRITPOLY(std::span<const int32_t> x, std::span<const int32_t> y, int32_t n, int32_t fillColour, bool fill,
              int32_t& status);
// headerPosition: the word number of the header's word 18, where the total
// length and (at the next word) the number of components go.
void WRITKOMP(int32_t fillColour, bool fill, int32_t& headerPosition, int32_t& status);
void WRITTEXT(int32_t x, int32_t y, float height, float width, float angle, int32_t alignment, std::string_view text,
              int32_t& status);
// Writes one word at a word number (the complex shape's header words).
void putWord(int32_t position, int32_t value);

// VAX D floating point: the 8 bytes to a double, a single to its 8 bytes,
// and a double to its 8 bytes without loss.
double VAXTOD(std::span<const uint8_t, 8> bytes);
std::array<uint8_t, 8> RTOVAX(float x);
std::array<uint8_t, 8> doubleToVax(double x);

// Drawing operations.
void GRNCOL(int32_t colour);
void GRNLPW(float width);
void GRNTXTH(float height);
void GRNPOLY(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind);
void GRNAREA(std::span<const double> x, std::span<const double> y, int32_t n);
void GRNPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t hatch);
void GRNFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t hatch);
void GRNMAR(double x, double y, int32_t kind, int32_t colour);
void GRNSYMB(double x, double y, int32_t symbol, float size, int32_t colour);
void GRNTXT(double x, double y, float height, float width, float angle, int32_t alignment, char c, int32_t colour);
void GRNTXTP(double x, double y, float angle, int32_t alignment, std::string_view text, int32_t colour);
void GRNPIXEL();
void GRNPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);
void GRNKREIS(double x, double y, float radius, bool filled);
void GRNPSH(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour);
void GRNSETCL();

// The DGN colour index of a colour number (0 for an unused or unknown one).
int32_t dgnColour(int32_t colourNumber);
// Converts a world point to DGN coordinates, to the nearest unit of
// resolution; false (after the message, with the device failed) when it
// lies outside the file's 32-bit range.
bool toDgn(double x, double y, int32_t& dx, int32_t& dy);
// The elevation of lines, line strings and texts in units of resolution,
// the nearest one (the range's end beyond it); an elevation beyond 5e37
// counts as none (0).
int32_t elevationUnits();

void resetDgn();
// Forgets that the message on raster images was shown (tests).
void resetDgnRaster();

}  // namespace PLOTDEV
