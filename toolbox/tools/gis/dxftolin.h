// The DXF import: a DXF drawing (R12 or later, text form), or a list of
// drawings in a list file (".inf"), becomes line graphics files: a frame
// around the drawing's extent, a layer marker at every change of layer and
// one element per LINE, POLYLINE, LWPOLYLINE, SOLID, CIRCLE, ARC and TEXT;
// INSERTs are expanded from the drawing's blocks as DXF defines it (block
// base point, scale, rotation, insertion point), every point transformed,
// so that scaled and rotated circles and arcs stay exact.
//
// The extent is the entities' own (a header extent is used only for a
// drawing without entities). Circles are drawn as 12 chords at 30-degree
// steps; an arc passes through its own start and end points and every
// multiple of 30 degrees between them. Colours: ACI numbers through the
// pen palette, BYLAYER (256 or none) the colour of the layer's LAYER table
// entry, BYBLOCK (0) the inserting entity's, and colour 7 black, as it is
// drawn on white paper. A value line is read whole, whatever its length.
//
// The drawing is read once into memory; blocks are kept there by their
// first pair, so that no temporary file is needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace DXFIMPORT {

// Kept for the program run.
struct DxfImportState {
    bool nestedNoticeShown = false;  // "Block in block is not implemented" shown once
};
extern DxfImportState DXFSTATE;
void resetDxfImport();

// The cap of the blocks of one drawing.
constexpr int32_t kMaxBlocks = 100000;

// source: a ".dxf" drawing or a ".inf" list (any case; for a list, out the
// frame list file chosen). output: for one drawing the line graphics file
// to write (in); out the file written, for a list "..." and the last one.
// Status 0 after the conversion; 1 after a message ("dxftolin" on the
// traceback), also for a list that names no drawing.
void DXFTOLIN(std::string& source, std::string& output, int32_t& status);

}  // namespace DXFIMPORT
