// The support values of a contour map as a points table (the save stage's
// ".dat" choice, the hook isoasdat): one point at the centre of every shown
// cell whose centre node has a value, and the corners and edge midpoints of
// the cells on the outline of the valued area or on the grid's border,
// written as a dBase III table in the layout of the measured-values points
// table (X, Y, Z, ZEXP, PNAME, SYM, COL, DEL, ART, RAND, HSCHUTZ, LUPE, IS,
// JZ, MG, GWL, ISOTH, AREA; 609 header bytes, 94-byte records), so that the
// measured-values tool loads it as a table of measured points. For a head
// map the wells and observation wells of the map follow (optionally
// switched off, DEL "y") and, on request, the pit lakes' water levels;
// support points under a lake's surface can be removed first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/contours/contour_grid.h"
#include "isogrid.h"

namespace GEOISOL {

// The arguments of ISOASDAT.
struct IsoasdatArguments {
    // The map's field and second field (heads: "h..." alone, sovh, &hrho).
    std::string_view fieldName, secondName;
    // The contour grid: node values and node status (nx by ny, i fastest).
    std::span<const float> gridValues;
    int32_t nx = 0, ny = 0;
    std::span<const double> xLines, yLines;
    std::span<const CellRecord> keys;
    std::span<const CellGeometry> geometry;
    std::span<const int32_t> nodeStatus;
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // The map limits (the first proposal of the window).
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    // The table to write.
    std::string_view outputFile;
    // The cells visited from the last to the first.
    bool layerOrder = false;
};

// One support point.
struct SupportPoint {
    double x = 0.0, y = 0.0, value = 0.0, area = 0.0;
    int16_t column = 0, row = 0, layer = 0;
    std::string label;  // the local-refinement label
    bool edge = false;  // a corner or edge point
};

// The module's state: the window offered at the next export (all 0 at the
// start, then the last one chosen).
struct SupportPointState {
    std::array<double, 4> window{};
    // Per lake of the map's lake table: 1 when an element of its outline
    // overlapped the last export's window (kept while the lake step is
    // skipped).
    std::array<float, 250> lakeWindow{};
};
extern SupportPointState SUPPORT_POINTS;
void resetSupportPoints();

// The selection step: the support points of the shown cells, the first
// point stored at a place (|dx| + |dy| < 0.1) winning. GEOISOL 10 when more
// than capacity points result. Status as ISOASDAT, "isodate".
void ISODATE(const IsoasdatArguments& a, std::vector<SupportPoint>& points, size_t capacity, int32_t& status);

// The value v in Z (7 characters) and ZEXP (3): plainly with 3 decimals for
// -99.999 < v < 999.999 and |v| > 0.1, else the mantissa between 0.1 and 1
// and its decimal exponent.
void supportValue(float v, std::string& z, std::string& zexp);

// Exports the support values: the selection, the window (the plan-limits
// dialog; Cancel ends with status 4), the lake question, the table and,
// for head maps, the wells and observation wells. Status 0, else positive
// after its message with "isoasdat" on the traceback.
void ISOASDAT(const IsoasdatArguments& arguments, int32_t& status);

}  // namespace GEOISOL
