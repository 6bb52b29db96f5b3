// The data of the vertical section that all its steps share: the element
// rows of the loaded run ("topology", 12 reals per element), the grid data
// the plan geometry is completed from, the element geometry (ISOTOPC) and
// the section line with its stations.
//
// Element row columns (1-based, as the saved run holds them): 1 magnifier
// (0 the main grid; negative: a part of a divided cell, whose columns 2 and
// 3 hold the cell's packed key and the part's packed position as 32-bit
// integers in the real slots), 2 column, 3 row, 4 layer, 5 and 6 the centre
// (written here), 7 bottom elevation, 8 and 9 the widths (written here), 10
// thickness (below 0.011: the element is absent), 11 conductivity kf, 12
// ISOTH class.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cutcross.h"
#include "foundation/contours/contour_grid.h"

namespace SECTIONS {

// Layers of one grid that a section takes (its layer-selection mask, its
// layer codes): every layer the cell index numbers, as the contour maps
// take them.
inline constexpr int32_t kMaskLayers = CONTOURGRID::kLayerFlagsPerLevel;

// "No value" in every per-element array of the section.
inline constexpr float kNoValue = -1.0e38f;
// Elements thinner than this are absent.
inline constexpr float kAbsentThickness = 0.011f;
inline constexpr int32_t kRowWidth = 12;

// One magnifier of the loaded run as the section needs it.
struct SectionMagnifier {
    bool present = false;
    int32_t factorX = 1, factorY = 1, factorZ = 1;  // refinement factors
    int32_t firstColumn = 1, firstRow = 1;          // first main-grid column and row covered
    int32_t firstLayer = 1, lastLayer = 1;          // main-grid layers covered
    int32_t layers = 0;                             // its own layer count
    std::string name = std::string(8, ' ');         // its name
};

// The grid data of the loaded run.
struct SectionGrid {
    // Main-grid lines in hundredths of the map unit: columns + 1 and rows +
    // 1 values, ascending.
    std::vector<int32_t> xLines, yLines;
    // Index 1 .. count; entry 0 is unused.
    std::vector<SectionMagnifier> magnifiers = std::vector<SectionMagnifier>(1);
    // Parts per side of a divided cell.
    int32_t subcellDivision = 1;
    // 2 when the contour map is drawn in centimetres.
    int32_t centimetreMode = 0;
    int32_t magnifierCount() const { return static_cast<int32_t>(magnifiers.size()) - 1; }
};

// Reads column c (1-based) of element e (0-based).
inline float column(std::span<const float> rows, size_t e, int32_t c) {
    return rows[e * kRowWidth + static_cast<size_t>(c - 1)];
}
inline int32_t nearest(float v) {
    return static_cast<int32_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

// The element's magnifier, column, row and layer as the section compares
// them: a divided cell's part gives the cell it belongs to (divided true).
struct ElementCell {
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
    bool divided = false;
    int32_t partColumn = 0, partRow = 0;
};
ElementCell elementCell(std::span<const float> rows, size_t e);

// Completes the plan geometry of every element: widths from the grid lines
// (a magnifier's cell the main cell over its factor, a divided cell's part
// over the division count), written to columns 8 and 9 and to the box; the
// centres written to the box, and those of the present elements to columns
// 5 and 6 (an absent element's row keeps the centre it holds; its box has
// its place in the grid, so that the terrain, which walks absent elements
// too, meets them where they are). A grid without
// lines, or an element outside the lines or in a magnifier that is not
// there: TALVERON 440 with the element's number, "isotopc" on the
// traceback, status 1.
void ISOTOPC(std::span<float> rows, const SectionGrid& grid, std::vector<ElementBox>& boxes, int32_t& status);

// Message TALVERON number with the file's name (its last 64 characters);
// status positive afterwards.
void fileMessage(int32_t number, const std::string& path, int32_t& status);

// The station offset and the right end of the section (map units) from its
// first and last points: the first point's y when the line runs along y
// (two points, x equal as whole numbers, y ascending), its x when it runs
// along x the same way; else 0 and the section length.
struct SectionAxis {
    double offset = 0.0;
    double rightEnd = 0.0;
    double length = 0.0;
};
SectionAxis sectionAxis(std::span<const double> x, std::span<const double> y);

}  // namespace SECTIONS
