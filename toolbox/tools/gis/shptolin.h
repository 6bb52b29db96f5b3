// The shapefile import: polyline and polygon shapefiles (also with Z or M
// values, which are dropped) with their dBase attribute tables become line
// graphics files, read through shapelib. The first element is a frame
// around the header's box; then every part of a polyline record is a line
// element of its own and every outer ring of a polygon record an area
// element; a hole (a ring that lies in an odd number of the record's other
// rings; the orientation and order of the rings are not relied on) is
// written right after the outer ring it lies in (the smallest that holds
// it) as a closed line element with the text "hole", which the tools that
// read areas take as the area's hole (toolbox/util/tlv_areas.h); an island
// in a hole is an area of its own. Null shapes are skipped and counted
// (the count is named in the final box); the attribute table's record of a
// shape is the one of its number, so the attributes stay with their shapes.
//
// Attributes come in one of three ways: the fields icol, ityp, id, iart,
// text, layer and lz of the table; a classification file (".acl" beside the
// shapefile, written here for the user to fill in when none exists); one
// properties dialog for the whole file.
//
// A list file (".ins") converts every shapefile it names and writes a frame
// list file (".liv") that frames and refers to all of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SHPIMPORT {

// Kept for the program run.
struct ShapeImportState {
    bool frameLetter = true;  // cleared by a shapefile named "koordinaten"
    // The last conversion ended at the properties dialog without an answer:
    // it wrote nothing, and a list stops there.
    bool cancelled = false;
    // The shapefile of the last conversion held no records.
    bool empty = false;
};
extern ShapeImportState SHAPEIMPORT;
void resetShapeImport();

// The caps of one record and of the classification table: a line of more
// points is written in pieces of at most kMaxPoints points, each beginning
// at the last point of the one before; an area ring of more is refused
// with its record and the file.
constexpr int32_t kMaxParts = 20000;
constexpr int32_t kMaxPoints = 32767;
constexpr int32_t kMaxClasses = 128;

// input: a shapefile (its name ending in "shp", any case) or a list file;
// output: the line graphics file of a shapefile (in), for a list "..."
// followed by the last file written (out). Status 0 also after a cancel;
// positive after a message ("shptolin" on the traceback).
void SHPTOLIN(std::string_view input, std::string& output, int32_t& status);
// Converts one shapefile; the list flag gives the frame text "o" (set) or
// "i"; the box is widened by the shapefile's box (not by an empty file's).
// nullShapes counts the null shapes skipped. A shapefile of no records
// gives its frame alone; Cancel in the properties dialog writes nothing
// (SHAPEIMPORT.cancelled), status 0.
void SHPTOLINU(std::string_view shapefile, std::string_view output, std::string_view elementName, bool listFlag,
               double& xmin, double& xmax, double& ymin, double& ymax, int32_t& nullShapes, int32_t& status);

}  // namespace SHPIMPORT
