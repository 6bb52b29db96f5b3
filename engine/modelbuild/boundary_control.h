// The control tables of the boundary condition control and the flooding
// nodes of the GRIMEX coupling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Control tables of the boundary condition control, shared with the wells
// and waters control, kept until the end of the build: the level and the
// flow of every boundary object at every row of "contim" (-1e38 where
// none; rows 1 .. nbn filled by RGVCON, the wells, waters and rivers by
// their control), the mine flags of the boundary nodes (-1 where a mine
// node is in force at a row or the next, else 0), and the drainage marks of
// the rows of "pavindgl" (minus the river element a top volume drains to).
struct ControlTables {
    int32_t objects = 0, nodes = 0, rows = 0;
    std::vector<float> levels, flows;  // object n, row j at (n - 1) + (j - 1) objects
    std::vector<int32_t> mineFlags;    // node n, row j at (n - 1) + (j - 1) nodes
    std::vector<int32_t> drainageMarks;
    float& level(int32_t n, int32_t j) { return levels[at(n, j, objects)]; }
    float& flow(int32_t n, int32_t j) { return flows[at(n, j, objects)]; }
    int32_t& mineFlag(int32_t n, int32_t j) { return mineFlags[at(n, j, nodes)]; }

  private:
    static size_t at(int32_t n, int32_t j, int32_t first) {
        return static_cast<size_t>(n - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(first);
    }
};
extern ControlTables CONTROL_TABLES;

// The flooding nodes (object type 12) for the GRIMEX coupling, kept for the
// run: their count and, with "#grimex" 2 or 3, per node j (numbered by
// volume and slot) the corners of its volume (x, y and the volume's top),
// a second table, zeros and the volume's top.
struct GrimexFlooding {
    int32_t count = 0;
    std::vector<double> corners;  // (count, 4, 3)
    std::vector<double> second;   // (2, count)
    std::vector<double> zeros, tops;
    double& corner(int32_t j, int32_t c, int32_t d) {
        return corners[static_cast<size_t>(j - 1) + static_cast<size_t>(c - 1) * static_cast<size_t>(count) +
                       static_cast<size_t>(d - 1) * 4 * static_cast<size_t>(count)];
    }
};
extern GrimexFlooding GRIMEX_FLOODING;

// The time-limited activity table, kept for the run: for every boundary
// node and row of "contim" whether a condition of kind t (an open-cut mine
// node, object type 4) is switched on there. The boundary condition control
// sets it from the mine flags of its walk, so that a mine node linked to a
// lower mine of its aquifer is off while that mine holds a level, although
// its own series goes on. The flow step takes a kind-t condition as in force
// over the interval from row g to g + 1 only when both rows are on.
struct TimeLimitedActivity {
    int32_t nodes = 0, rows = 0;
    std::vector<uint8_t> on;  // node n, row j at (n - 1) + (j - 1) nodes
};
extern TimeLimitedActivity TIME_LIMITED_ACTIVITY;
// Whether the kind-t condition is on at the row (1-based both). A condition
// or row outside the table (no control ran) is on: its own series decides.
bool timeLimitedActive(int32_t condition, int32_t row);
void resetBoundaryControl();
