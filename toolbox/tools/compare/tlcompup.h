// The field comparison of the variant comparison tool Tlcompar: one saved
// field of run 1 (the open project) against the field of the same kind and
// time of run 2 (the comparison project), cell by cell. Both fields are
// named arrays of n reals in the work area (n the element count of the
// loaded topology, COMPARESTATE.elements); the comparison works on copies
// in two buffers and leaves the arrays as they are.
//
// Field kinds by the first two characters of the first name:
//   "h_", "hm", "hq", "hw"          heads ("m NHN"); a cell of run 1 whose
//                                   head lies below bottom + 0.1, whose kf
//                                   is 1e-7 or less or that is thinner than
//                                   0.011 has no value
//   "r_", "r1".."r9", "ra".."rf"    partial density of a component, in the
//                                   concentration unit asked once; a cell
//                                   whose head of the same time ("h_" and
//                                   "hc" + characters 3-12 of the names)
//                                   lies below bottom + 0.01 and a
//                                   converted value below 1e-9 have none
//   "rp"                            compared as -log10 of the value
//   "r" + any other character       a density without unit (factor 1)
//   "q" + any character             volume flows in the flow unit asked
//   "v" + any character             velocities in the velocity unit asked,
//                                   then as Darcy, distance or migration
//                                   velocity (asked every time)
// Converted flows and velocities smaller than 1e-9 in magnitude count as
// 0. A value below -5e37 is no value; a cell without a value in either run
// is left out.
//
// The statistics of d = f - fc (minimum, maximum, mean, and the mean of f,
// of |f| for flows and velocities) per grid and layer, per grid, per
// main-grid layer over all grids and overall are kept in double and
// written as the comparison table (GRID::ComparisonStatistics) to
// "<geoout>/result/<first name>.cmp"; in menu mode an information box
// shows the overall figures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace COMPARE {

enum class FieldKind { Unclassified, Heads, Density, PH, Flow, Velocity };

// The kind of a first field name, and of a second one (whose own shorter
// rules keep the first's kind for every name they do not name).
FieldKind firstKind(std::string_view name1);
FieldKind secondKind(std::string_view name2, FieldKind first);
// Whether the first name's density asks for a concentration unit (its
// second character "_", "1" to "9" or "a" to "f").
bool componentDensity(std::string_view name1);

// What the comparison keeps while the tool box runs: the unit choices
// (0 not chosen yet; a cancelled choice is not kept, so that the next
// comparison asks again), the velocity kind of the last comparison of
// velocities, the kind of the last first field and the element count of
// the loaded topology, which the driver sets.
struct CompareState {
    int32_t concentrationUnit = 0;
    int32_t flowUnit = 0;
    int32_t velocityUnit = 0;
    int32_t velocityKind = 3;
    FieldKind lastKind = FieldKind::Unclassified;
    int32_t elements = 0;
};
extern CompareState COMPARESTATE;
void resetCompareState();

// The overall figures of the last comparison (for the tests and the
// bench): the counts and values of the all-grids sum row.
struct CompareSummary {
    bool written = false;
    std::string file;
    std::string unit;
    int64_t count = 0;
    double minimum = 0.0, maximum = 0.0, meanDifference = 0.0, meanValue = 0.0;
};
const CompareSummary& lastComparison();

// The comparison. code1, code2: the projects' codes (8 characters) for the
// title; name1, name2: the arrays of run 1 and run 2 (12 characters);
// topology: 12 x n reals (receives the array "topology"); field1, field2:
// n reals each (scratch: on return the difference and f); commandLine:
// no information box. In the menu an existing table of the name is
// replaced only after "yes" to "File ... exists, overwrite?"; after "no" it
// stays as it was and the box says so. status 0 after the table was
// written, after such a "no" and after a cancelled unit choice (no table); positive after a failure with
// "tlcompup" on the traceback:
//   a missing array, or one of another length than n: GEOISOL 90 with
//     its name;
//   more than 99 magnifiers or a grid of more than 99 layers: GEOISOL 310
//     with the count;
//   the table cannot be written: TALVERON 30 with the path.
void TLCOMPUP(std::string_view code1, std::string_view code2, std::string_view name1, std::string_view name2,
              std::span<float> topology, std::span<float> field1, std::span<float> field2, bool commandLine,
              int32_t& status);

}  // namespace COMPARE
