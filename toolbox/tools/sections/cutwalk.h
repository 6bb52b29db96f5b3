// The walk along the section line: segment by segment, every element whose
// plan rectangle the segment crosses (FINDISECT) becomes a station interval
// with one or two elevations and a value, by the rule of the pass. One walk
// is a pass; six passes build the section's body:
//
//   pass       elements                    record of element e         same interval
//   aquitard   thickness >= 0.011          bottom(e) .. ground(e)      merged: lowest bottom, highest ground
//   layer      thickness >= 0.011          column 7 .. 7 + 10, layer   a new record
//   density    thickness >= 0.011,         column 7 .. top of water    a new record
//              density > 0, and without
//              shading head > column 7
//   database   walked >= 0.011, recorded   column 7 .. 7 + 10, layer   a new record
//              > 0.011
//   bottom     thickness >= 0.011, key     bottom(e), head(e),         the lower bottom wins
//              filter                      density (density sections)
//   terrain    key filter (descending)     ground(e)                   merged: highest ground
//   surface    thickness >= 0.011, key     head(e) .. min(head,        dropped
//              filter (descending), head   ground)
//              above column 7
//   piezo-     thickness >= 0.011, of      head(e)                     dropped
//   metric     the layer and a grid whose
//              mask byte is set, head
//              above column 7 + 0.05
//
// "Same interval" is a record whose from and to equal the crossing's
// exactly; the first such record of the pass is used. A missing value
// (below -5e37) never wins a merge. The key filter leaves out an element
// that is the divided cell of the part walked last before it. Within a
// segment the elements come in the order of their numbers (the terrain
// pass: descending); the records of the bottom and terrain passes are then
// sorted by from. The piezometric pass takes the grids in ascending order
// (0 the main grid, then the magnifiers), each grid's elements descending;
// its records and those of the surface pass are sorted by from.
//
// The walk finds the elements of a segment through a bucket index of the
// element rectangles, so that its time grows with the elements near the
// line, not with all of the model; the records are those of testing every
// element against every segment.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cutcross.h"
#include "cutmodel.h"

namespace SECTIONS {

// Records a pass may make: the record table of the section holds 250,000
// records of six values.
inline constexpr int32_t kMaxRecords = 250000;

enum class Pass { aquitard, layer, density, database, bottom, terrain, surface, piezometric };

// The per-element inputs of a walk.
struct WalkInput {
    std::span<const double> x, y;       // the section line
    std::span<const float> rows;        // 12 per element
    std::span<const ElementBox> boxes;  // the element geometry
    std::span<const float> heads, ground, bottom, density;
    bool densitySection = false;
    bool shading = false;  // the soil-zone shading answer
    // The piezometric pass: its layer and the layer-selection mask (byte
    // kMaskLayers g + L - 1 of grid g and layer L).
    int32_t headLayer = 0;
    std::span<const uint8_t> mask = {};
};

// One record: from and to (stations), low, high, value, spare.
struct CutRecord {
    double from = 0.0, to = 0.0, low = 0.0, high = 0.0, value = 0.0, spare = 0.0;
};

struct PassResult {
    std::vector<CutRecord> records;
    // The element (0-based) of each record (layer and database passes).
    std::vector<int32_t> elements;
    // Aquitard pass: the smallest and largest plotted station of any
    // crossing (offset + station); 1e38 and -1e38 when nothing is crossed.
    double firstStation = 1.0e38, lastStation = -1.0e38;
};

// The two points where the segment a-b crosses the element's rectangle:
// the whole segment when it lies inside (closed bounds with closed, else
// strictly inside), otherwise FINDISECT's points. false when the segment
// gives fewer than two points.
bool segmentCrossing(const ElementBox& box, double ax, double ay, double bx, double by, bool closed,
                     std::array<double, 4>& px, std::array<double, 4>& py);

// The bucket index of the element rectangles (built once per section).
class ElementIndex {
  public:
    explicit ElementIndex(std::span<const ElementBox> boxes);
    // The elements whose rectangles the segment may meet, ascending.
    void candidates(double x1, double y1, double x2, double y2, std::vector<int32_t>& out) const;

  private:
    std::span<const ElementBox> boxes_;
    double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0, margin_ = 0.0;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> start_, items_;
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t generation_ = 0;
};

// Walks the section line for the pass. More than 250,000 records:
// TALVERON 430, status 1, and the records made so far.
void walkPass(Pass pass, const WalkInput& input, const ElementIndex& index, double offset, PassResult& result,
              int32_t& status);

}  // namespace SECTIONS
