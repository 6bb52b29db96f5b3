// Object files on maps: small drawings (diagrams, time graphs) that the
// object-file device wrote as line graphics files (".tlo"), put onto a map
// at places near their points and replayed on the current device.
//
// The object list of a map is the text file named like the map's graphic
// file with its last three characters replaced by "tlo" (a graphic whose
// name ends in "tlo" is its own list). Lines are read as 72 characters; a
// line beginning with "*" is a comment, every other line names one object:
//     ><x,y>name
// x and y are world coordinates of the map (a blank may stand for the
// comma; the first comma separates x from y, so no decimal comma), the
// name is the object file, taken from the list's folder when it holds no
// path separator. Any other line, a blank one too, is an error.
//
// An object file's first element is its frame, a closed rectangle of
// exactly 5 points from its lower-left corner (the object's origin). The
// line graphics reader moves and scales every point it reads from an
// object file to the object placement point (DRAW.insertionX, insertionY)
// at the page scale, and puts the object's elements on the layer
// "TLV-Object".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace COMPOSE {

// The most objects of one map; further lines are read and their frames
// measured, but they are neither placed nor drawn.
constexpr int32_t kMapObjects = 1000;

// Places the objects of the map's list (graphic is the map's graphic file
// name) and replays them, when the screen shows the layer "TLV-Object":
// each object gets a free place near its point (GRAPCU over a raster of at
// most 1000 cells a side in the scratch block "grapcu"); a placed object is
// marked by symbol 1 at its point and a leader line to its box, an object
// that finds no place (or whose point lies outside the plan window) by a
// small symbol 10 and its file name above the point, and is not replayed.
// Then every placed object is replayed at its corner. The label occupancy
// grid of the labelled lines is cleared once, before the first object.
// x and y are the work arrays for one element's points; at most capacity
// points (held to their sizes) are read per element.
// No shown layer "TLV-Object", no list file or one that cannot be opened:
// nothing is drawn and status is left alone. Errors (after GRASTP ends the
// device), traceback "grapco", status 1:
//   GRAPHIK 10  the work area cannot hold the placement raster;
//   GRAPHIK 30  a list line that yields no object (the line as its text);
//   GRAPHIK 40  an object whose first element is not a frame of 5 points
//               (its name; blank when the file does not exist).
// A read error of an object file (the reader's message) ends it with the
// traceback entry.
void GRAPCO(std::string_view graphic, std::span<double> x, std::span<double> y, int32_t capacity,
            int32_t& status);

// Replays one object file with its lower-left corner at (cornerX, cornerY),
// by the same element rules: lines (kind 0) with their pen as line width
// (1..7), line type (9 an arrow) and label (the text, or the value's short
// text), filled areas (kind 1; colour 0 the background) with the pen as
// tint; other kinds are not drawn; a colour above the device's highest
// colour number is drawn as 1. The drawing interrupt flag stops the replay
// before the next element. Reader errors: traceback "grapcoe".
void GRAPCOE(std::string_view objectFile, double cornerX, double cornerY, std::span<double> x, std::span<double> y,
             int32_t capacity, int32_t& status);

}  // namespace COMPOSE
