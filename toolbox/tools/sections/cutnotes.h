// The annotations of a vertical section of heads, added after its geometry
// and head lines: the velocity arrows of the saved run in the section
// plane (GEOARROW), the column or row numbers of the cells along a
// straight two-point section that follows a grid row or column, and the
// residual pit lakes near the section line cut through their surveyed beds
// (ISOREC, ISORECB): the water body below the lake level, the bed, the
// lake's name.
//
// The arrows and the lakes are written as line graphics files and copied
// into the section's graphic block. Each file has a name of its own for
// the one section (in the temporary folder geotmp) and is removed when it
// has been copied or when the section ends, so that nothing of one
// section reaches another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cutdraw.h"
#include "toolbox/tools/measured/isohcut.h"

namespace SECTIONS {

// A line graphics file of one section in geotmp, named for this process
// and section ("cut" + process id + "_" + count + extension).
std::string sectionScratchFile(std::string_view extension, int32_t& status);

// What the arrows are drawn from: the shown head array's name, the element
// rows (12 reals each) and heads, the section line, the exaggeration and
// the station offset.
struct ArrowInput {
    std::string_view shownName;
    std::span<const float> rows, heads;
    std::span<const double> x, y;
    float exaggeration = 1.0f;
    double offset = 0.0;
};
// One arrow: tail and head station, tail and head elevation (not
// exaggerated), speed in m/d.
struct Arrow {
    double tail = 0.0, head = 0.0, low = 0.0, high = 0.0, speed = 0.0;
};
// The arrows of a section for the velocities vx, vy, vz (m/s per element)
// with the arrow length for 1 m/d: every element piece of the line (at
// least 0.1 long) whose head lies above its bottom and that moves, its
// arrow at the middle of the saturated part, the plan velocity projected
// on the segment, vz upward, each position (one decimal) once; sorted by
// tail station. At most 300,000.
std::vector<Arrow> sectionArrows(const ArrowInput& in, std::span<const float> vx, std::span<const float> vy,
                                 std::span<const float> vz, float length);
// The arrows kept after thinning to the spacing along the section.
std::vector<Arrow> thinArrows(const std::vector<Arrow>& arrows, float spacing, double lastSegment);
// The velocity arrows of a head section: the velocity arrays ("vx", "vy",
// "vz" and the output time of the shown name; a missing one is zero; none
// at all: no question, file blank), the colour ("Color of velocity
// arrows"), saved or distance velocities ("Do you want to see v_mig,
// otherwise v_dist"), spacing and length (GETPFEIL from the map scale of
// the section's length); the arrows written into file (its name out,
// blank when none), their layer name out. Cancel of a dialog: no arrows,
// status 0. "geoarrow" on the traceback.
void GEOARROW(const ArrowInput& in, std::string& file, std::string& layer, int32_t& status);

// The pit lakes near the section line (within 100 of its box) of the shown
// head array's output time ("is" and its time): for each its contour file
// (name.bln in isoline of the output folder, else of the database
// folder), a chosen triangulation variant (name.tr + i, 1..9 in result),
// its points table (name.dbf in database), cut along the line (ISORECB)
// into file (written when anything was cut, blank otherwise). status 1
// without a message when the user stops at a missing contour file.
// Messages: TALVERON 10 and 20, GEOISOL 70 (more than 250 lakes). "isorec"
// on the traceback.
struct LakeSection {
    std::string_view shownName;
    std::span<const double> x, y;
    double offset = 0.0;
    float exaggeration = 1.0f;
};
void ISOREC(const LakeSection& in, std::string& file, int32_t& status);

// One lake bed: points (x, y, value) and triangles (1-based indices).
struct LakeBed {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> triangles;
};
// The lake's points table (punkt of width 4 or 5, or numbered by record;
// x, y, z and zexp; marks D, J, Y, d, f, j, s, y in del, else in art, left
// out) and its triangle file (count, then three point numbers a line).
// Messages: TALVERON 20, GEOISOL 20, 60, 80. "isorecb" on the traceback.
void readLakeBed(const std::string& table, const std::string& triangles, int32_t capacity, LakeBed& bed,
                 int32_t& status);
// The elements of one lake along the section line (stations from offset):
// water bodies below the level (kind 1, colour 6, pattern -50), the bed
// (kind 0, colour 8, width 4, type 1) and a label point with the name,
// heights times the exaggeration, appended to file; written becomes true
// with the first element (the layer "Restloecher" before it).
void ISORECB(std::string_view name, const LakeBed& bed, const LakeSection& in, float level, const std::string& file,
             bool& written, int32_t& status);

// The pieces of one segment through the bed (ISOSEGCUT), split where they
// reach the level, heights times the exaggeration, in station order.
std::vector<TLV::SectionPiece> lakePieces(double x1, double y1, double x2, double y2, double start, float level,
                                          float exaggeration, const LakeBed& bed);

// What the annotations need of the section.
struct NoteInput {
    std::string_view shownName;
    std::span<const float> rows, heads;
    std::span<const ElementBox> boxes;
    std::span<const double> x, y;
    double length = 0.0;
};
// The cell numbers of a two-point section along a grid row (|dy| < 10;
// the columns, layer "Indices") and along a column (|dx| < 10; the rows),
// at most one per thousandth of the length, just above the frame's bottom.
void cellNumbers(const NoteInput& in, SectionDrawing& d, int32_t& status);
// The annotations in their order: the arrows of a head section, the cell
// numbers, the pit lakes of a head array ("h..."); every scratch file is
// removed when it has been copied.
void annotateSection(const NoteInput& in, SectionDrawing& d, int32_t& status);

}  // namespace SECTIONS
