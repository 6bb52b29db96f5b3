// The clip tool "Tlvclip": cuts line graphics files by the areas of a
// cut-out file (usually ".clp") into what lies inside them, what lies
// outside all of them and the area elements that the polygon clipper
// failed on.
//
// The clipping pass (TLVCLUP) copies the file to clip into a remainder file
// in the project's tmp folder and runs one pass per cut-out area over it:
// every element is sorted into the pass's inside and outside files by the
// element rules (CLIPELEM); the outside file becomes the remainder of the
// next pass. The inside files of all passes are joined into the inside
// result, the last remainder is the outside result, the error files are
// joined into the error result. The results lie beside the clipped file,
// named by putting "i", "a" or "e" before its extension (roads.lin gives
// roadsi.lin, roadsa.lin, roadse.lin; river.ab gives riveri.ab; a name
// without an extension gets the letter at its end). A result that exists
// already is replaced only after the user agreed; every result is written
// complete beside its name and then put in place.
//
// A cut-out area may have holes: closed line elements with the text
// "hole" right after it in the cut-out file (as the shapefile import
// writes the inner rings of a polygon); what lies in a hole lies outside
// the area, a hole's boundary belongs to it.
//
// Areas are cut by the polygon clipping library (clipper_wrapper.h) on its
// grid of 1e-5, each together with the holes that follow it in the file
// (toolbox/util/tlv_areas.h); every outer ring of a result becomes an area
// element, and the holes that lie in it (rings that run clockwise where the
// outer rings run counter-clockwise) follow it as closed line elements with
// the text "hole". The frame of the drawing (the first element of a ".lin"
// file, or a first element with the frame's header) heads the outside
// result and the first inside part kept, so that each result has one. Lines and texts are cut at their crossings with the
// area's boundary (SCHNITTP), points and raster rows point by point.
//
// Capacities: 32,767 points per element, per cut-out area and per clip
// result, 700,000 slots for all cut-out areas, 8,192 crossings per line,
// 32,767 pixels per raster row; each is checked before it is used, and
// going beyond one ends the run with its message and a positive status.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace GIS {

// The capacities of the arrays of the pass.
constexpr int32_t kClipPoints = 32767;
constexpr int32_t kClipBlockSlots = 700000;
constexpr int32_t kClipCrossings = 8192;
// Words the tool reserves: two area arrays, the block's two sides, six
// point arrays.
constexpr int64_t kClipWords = 2LL * kClipPoints + 2LL * kClipBlockSlots + 6LL * kClipPoints;

// The arrays of a clipping pass, all of 8-byte reals: the cut-out area in
// turn, the cut-out block (all areas, each a slot of its point count + 0.5
// and its points), the element, the clipper's results and the pieces.
struct ClipArrays {
    std::span<double> areaX, areaY;
    std::span<double> blockX, blockY;
    std::span<double> elementX, elementY, resultX, resultY, pieceX, pieceY;
};

// The arrays laid out one after the other in words (kClipWords of them at
// least), in the order of the tool's reservation.
ClipArrays clipArraysIn(std::span<double> words);

// Kept for the program run: the cut-out file last named.
struct ClipState {
    std::string cutout;
};
extern ClipState CLIPSTATE;
void resetClipState();

// The tool: cutout and file blank when not given. Returns 0 after success,
// after a cancelled choice and for a given file that does not exist;
// positive after a shown failure ("tlvclip" on the traceback).
void TLVCLIP(std::string& cutout, std::string& file, int32_t& status);

// One clipping pass over file (blank: the user chooses it, and it returns
// the choice) with the cut-out file (blank: the one remembered), arrays
// as above; interactive: the user works through dialogs and sees the
// closing message. Positive status after a shown failure ("tlvclup").
void TLVCLUP(std::string& file, std::string& cutout, const ClipArrays& arrays, bool interactive, int32_t& status);

// The result name of the clipped file for the letter: the letter before
// the extension (the part after the last point of the file's name).
std::string clipResultName(const std::string& file, char letter);

}  // namespace GIS
