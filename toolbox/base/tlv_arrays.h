// The named arrays of the tool box's own work: every array that the tool
// box's parts define in its work area and pass to each other, listed once
// with what it holds. Code names an array by its constant here (or by the
// engine's register, arrays.h, for the arrays of a saved run that the tool
// box reads: ARR::topology, ARR::georbn, ARR::geogroun, ARR::geobln,
// ARR::geoblkn), never by a string literal.
#pragma once

namespace TLVARR {

// The graphic block: x and y of its elements (doubles, one dimension; very
// large negative coordinates lift the pen), defined by the tool box's
// entry for the title graphic and for every tool, with the size the tool
// needs.
inline constexpr char isoxgraf[] = "isoxgraf";
inline constexpr char isoygraf[] = "isoygraf";
// The engine's gauge records (reals, 4 x record columns) of the initial
// or steady state of a saved run (from its file "isosave"), loaded by the
// contour map tool for the gauge layer of maps that belong to no output
// time.
inline constexpr char isosaver[] = "isosaver";
// The label and legend lines of the graphic block (plot composition).
inline constexpr char isolab[] = "isolab";
inline constexpr char isoleg[] = "isoleg";
// The names offered by a mask-filtered selection dialog, one element per
// name (characters of the caller's name length); defined and deleted by
// every call of such a dialog.
inline constexpr char names[] = "&names";
// The staged records of the source table of tool Dbftopar: the cell key and
// the chosen field values of each record (characters).
inline constexpr char updat[] = "updat";
// The saved result array of tool Tlvsatop, scaled to the project's units
// (reals, one per element of the run).
inline constexpr char fsave[] = "fsave";
// The river names and levels of the results listing read by tool Tlvwator
// (13 characters each; reals).
inline constexpr char fluname[] = "fluname";
inline constexpr char fluhanf[] = "fluhanf";

// The contour map tool's node-value step: the element centres whose values
// reached the grid (doubles 4 x count: x, y, value, x width), read by the
// gauge layer for its labels; in the multi-plane form the node values
// (reals), the perturbation flags in x and in y (one-byte logicals) and the
// node marks (integers) of the contour grid, nx x ny x planes each.
inline constexpr char isodat[] = "isodat";
inline constexpr char isow[] = "isow";
inline constexpr char isolstox[] = "isolstox";
inline constexpr char isolstoy[] = "isolstoy";
inline constexpr char isollupe[] = "isollupe";

// The scratch copy of the first 12 columns of a topology of 14 columns
// while it is converted (reals, 12 x elements); deleted at the end.
inline constexpr char topoScratch[] = "&topo";

// The gauge values and texts that the gauge layers of a contour map read
// (characters; filled by the contour map tool from the saved gauge values
// of the output time before a map).
inline constexpr char pasci[] = "pasci";
inline constexpr char masci[] = "masci";

}  // namespace TLVARR
