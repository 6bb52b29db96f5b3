// Tool Tlvtopas: the areas of a drawn vertical section into the display
// fields of the project's section table (a parameter table of one row of
// elements, an x-section, or one column, a y-section; para.dbf, else
// par0.dbf, else pa00.dbf with the table prefix).
//
// The areas lie in the plane of the section: horizontally the section's x
// (or y), vertically the elevation times the exaggeration of the file's
// "*cut:" line. Each element of the section (column or row, layer) takes
// the code of the area that covers it (colour c and pattern R: 10 c +
// (R + 9) div 10 for 2 <= R <= 99, in an x-section only for c <= 8, else
// c), a value and the area's text (a blank text takes the layer name):
//  - x-section: the area covering the column's centre line within the
//    element's height (20 points from its bottom), the larger covered part
//    winning between overlapping areas; the value is the elevation up to
//    which the area reaches; the first marked layer of a column takes the
//    area that reaches highest in the column;
//  - y-section: the area holding the element's centre, else (for an
//    element not yet marked) one of its 64 sample points, with the element's
//    bottom within the area's height; the value is the area's value.
// Written: colb (and isoth in an x-section) the code, w and wexp the value,
// asci the text; an element no area covers is blanked in w, wexp, cola,
// colb and asci. The table is written through the update by cell key:
// whole, or after a failure left as it was. A graphic that does not exist
// refuses the run before the table is touched (TLVTOOLS 380); a code that
// does not fit the two places of colb refuses it (TALVERON 230).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphic_elements.h"

namespace TLV {

// The code of an area in an x-section (xSection) or a y-section.
int32_t sectionAreaCode(int32_t colour, int32_t pen, bool xSection);

// The mark of one element of the section.
struct SectionMark {
    int32_t code = -1;
    float value = 0.0f, area = 0.0f;
    std::string text = std::string(32, ' ');
};

// The elements of the section: bottom and thickness per (column or row,
// layer), grid lines, counts.
struct SectionModel {
    int32_t cells = 0, layers = 0;   // columns (rows) and layers
    std::vector<float> lines;        // cells + 1 grid lines
    std::vector<float> bottom, thickness;  // cells * layers, the cell fastest
    std::vector<int32_t> records;          // cells * layers: each element's record (0: none)
    bool ordered = true;                   // the section's own records stand in key order
};

// The marks of an x-section (PARMARKX) and of a y-section (PARMARKY) from
// the areas of the graphic; marks has cells * layers entries.
void PARMARKX(const SectionModel& model, std::span<const GraphicElement> areas, std::vector<SectionMark>& marks);
void PARMARKY(const SectionModel& model, std::span<const GraphicElement> areas, std::vector<SectionMark>& marks);

// The driver: the graphic (blank: the file selector in the project's
// folder isoline, "bln", "bls", "drw", "*"), the section table, marking
// and update. xLines and yLines, the two arrays the tool list hands every
// grid tool, are not used: the section's size comes from its last record
// and its grid lines from its records, so that its length is bound only by
// the engine's grid (1,000,000 columns or rows), not by their 1,024 values.
// status 0 after the run or a cancel, positive after a failure
// ("tlvtopas"): no section table or none of one row or one column
// (TLVTOOLS 80), a table that cannot be read (TLVTOOLS 20, "parmarkx",
// "parmarky") or written (DBOPEN 10, "parupdax", "parupday").
void TLVTOPAS(std::string& file, std::span<float> xLines, std::span<float> yLines, int32_t& status);

}  // namespace TLV
