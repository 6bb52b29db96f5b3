// The graphic block: the tool box's drawing in memory, in the two named
// arrays isoxgraf and isoygraf of 8-byte slots used in parallel (slot
// layout in foundation/formats/graphic_block.h). Tools append elements (ISOBLKWT); the
// display loop, the exports and the file writers read them back one
// drawable element per call (ISOBLKRD, or ISOBLKRV with every header field);
// the editor writes points back (ISOBLKUP), breaks lines (ISOBLKBR) and the
// map display shifts the block by the drawing origin (ISOBLKSH).
//
// The shared state travels with the block: the comment table, the
// extra-lines table, the pen scale and the pending pen flag are those of the
// line graphics file writer (LINEFILES, isoblnwt.h); the graphic title, the
// current layer name, the element tag and the positions are kept here.
// Positions count slots from 0. Nothing here is re-entrant: one read or
// copy pass runs at a time on the program thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/formats/linefile_layout.h"

namespace TLV {

// One element as the block takes and hands it out: point count, pen,
// value, first attribute (colour), second attribute (style or symbol),
// kind and text, the same header as an element of a line graphics file.
using BlockElement = LINEFILE::ElementHeader;

// The point buffers and the graphic block a routine reads and writes with:
// x and y for one element's points (maxPoints of them), the block's slot
// arrays xs and ys and the slots it may use.
struct BlockBuffers {
    std::span<double> x, y;
    int32_t maxPoints = 0;
    std::span<double> xs, ys;
    int32_t capacity = 0;
};

// The widest graphic title: a section's caption, its comment line
// ("*Cross section from ...") without the star; a "*title: " line gives 64.
constexpr size_t kCaptionWidth = 71;

struct GraphicBlockState {
    std::string title = std::string(64, ' ');   // the graphic title, in step with "*title: "; a caption to 71
    std::string layer = std::string(32, ' ');   // the layer of the elements being read
    std::string tag = std::string(12, ' ');     // the tag of the last area handed out by ISOBLKRD
    int32_t lastElement = 0;                    // header position of the element last read
    int32_t framePosition = 0;                  // first point of the first frame appended, 0 none
    int32_t blockLength = 0;                    // slots in use
    // The graphic file last read into the block: its slot count and the
    // block length the read left (-1: none). While the block still ends
    // there, a save writes the file's own count, so that an unchanged file
    // is written back byte for byte whatever tail its writer left behind
    // the end header. A new block (ISOBLKWT at position 0) forgets it.
    int32_t readSlots = 0;
    int32_t readEnd = -1;
    int32_t screenLayer = 0;                    // remembered position in the screen layer table
    int32_t exportLayer = 0;                    // remembered position in the export layer table
    // The map display's drawing origin, subtracted by ISOBLKSH.
    double originX = 0.0, originY = 0.0;
    // A plot page is open: a full block first ends the drawing (GRASTP).
    bool plotPageOpen = false;
    // The contour maps' centimetre switch: 2 while maps are shown in
    // centimetres, and the line file copier then multiplies by 100.
    int32_t centimetreSwitch = 0;
    // The topography layer is fetched and spooled (true at start).
    bool topography = true;
    // The block holds an edit layer.
    bool editLayer = false;
    // The graphic shown is a cross-section, a map, a diagram.
    bool section = false;
    bool mapView = true;
    bool diagram = false;
    // Graphics are saved without dialogs (a tool run from the command line,
    // the contour-map series).
    bool batchOutput = false;
    // The shown graphic was edited since it was last saved.
    bool graphicChanged = false;
    // The frame letter of the drawing's first element: 3 "o", 2 "i", 1 none.
    int32_t frameMark = 1;
    // The cross-section parameter view (Geopara_xs) has run since the tool
    // box started: a shapefile save offers its cells' own form.
    bool sectionParametersRan = false;
};
extern GraphicBlockState BLOCK;

// Whether a graphic's title (blanks around it aside) is the start of a
// section's caption: a graphic or line file keeps the caption in its title
// line cut to the title's 64 characters, and the whole caption stands in
// the section's heading line.
bool titleIsCaptionCut(std::string_view title, std::string_view caption);
void resetGraphicBlock();

// Appends the pending comment lines and one element (np > 0, or np 0 with
// kind -1) at position; position returns on the new end header. A negative
// position -p writes at p without an end header after the element. At
// position 0 a new block starts and the title line is settled. A block
// too small shows GRAPHIK 70 (after GRASTP when a plot page is open), puts
// "isoblkwt" on the traceback and gives status 1; nothing of the element
// is written.
// Only the first element.np points of x and y are stored (fewer when x or y
// is shorter); at most 32 characters of the text.
void ISOBLKWT(std::span<double> xs, std::span<double> ys, int32_t& position, const BlockElement& element,
              std::span<const double> x, std::span<const double> y, int32_t capacity, int32_t& status);

// The next drawable element from position (0: start of the block): control
// elements set the layer and pen scale, comment elements fill the comment
// table, removed elements and points are skipped, elements of switched-off
// layers too. np 0 (kind 0) at the end header, where position stays. text
// returns 32 characters; at most maxPoints points (the sizes of x and y).
void ISOBLKRD(std::span<const double> xs, std::span<const double> ys, int32_t& position,
              BlockElement& element, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status);
// The next element of any kind but control and comment, removed elements
// included; no tags, no layer filter; at the end position moves 4 beyond
// the end header.
void ISOBLKRV(std::span<const double> xs, std::span<const double> ys, int32_t& position,
              BlockElement& element, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status);
// Subtracts the drawing origin from every point that is not removed.
void ISOBLKSH(std::span<double> xs, std::span<double> ys, int32_t& status);
// Whether the fields describe the frame of a plot.
bool ISCOOFRAME(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind);
// Writes the points x, y (n, compacted in place) back into the element
// whose header is at at: fewer points leave removed points behind, none
// removes the element, more grow it in place when the block has room.
void ISOBLKUP(std::span<double> xs, std::span<double> ys, int32_t at, int32_t n, std::span<double> x,
              std::span<double> y, int32_t capacity, int32_t& status);
// Splits the element at at after point k; the second part begins with a
// copy of point k. Without room a message box says so and nothing changes.
void ISOBLKBR(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t at, int32_t k,
              std::span<double> x, std::span<double> y, int32_t maxPoints, bool keepLength, int32_t& status);

// Puts a line in front of the comment table (at most 5 lines; the fifth
// is lost).
void pushCommentLine(std::string_view line);
// The pen-scale text of a control element: ESC, "p" and the scale with
// one decimal in 3 characters.
std::string penScaleText(float scale);

}  // namespace TLV
