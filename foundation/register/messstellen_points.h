// Observation points: what the observation build of the engine makes of the
// observation wells (messstellen.h) for the rest of the run.
//
// Every point has a master record: its place, its kind and the finite
// volumes (with weights) or the boundary object or group it watches. The
// measurement tables hold the readings matched to the output times, the
// measurement groups the group names of the points. Points are numbered
// from 1 in the order of the location records; output times from 1 in the
// order of the time list.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dictionary/hash_table_instruction.h"
#include "messstellen.h"

namespace MESSSTELLEN {

// Kinds of an observation point.
enum PointKind : int32_t {
    kGroupGauge = -3,        // a gauge of a boundary group
    kProtectionTarget = -2,  // a protection target
    kIrrelevant = -1,        // placed like a well, watched by nothing
    kObservationWell = 0,    // heads in the aquifer at the point
    kBoundaryGauge = 1,      // a gauge of a boundary object
    kDischargeMeasured = 2,  // a point (not a group gauge) with measured discharges
};

// The master record of one point.
struct T_PEGSTAMM {
    std::string name = std::string(16, ' ');
    float x = 0.0f, y = 0.0f;
    // The place as the well's table gives it, in double (single precision
    // keeps Gauss-Kruger coordinates only to 0.5 m); NaN where none gave it.
    double placeX = std::numeric_limits<double>::quiet_NaN();
    double placeY = std::numeric_limits<double>::quiet_NaN();
    int32_t code = 0;  // position code: layer, magnifier and a further value (packPlace, messstellen.h)
    int32_t kind = 0;
    int32_t count = 0;  // used entries of volumes and weights (1 to 3)
    // Kinds 0, -1, -2: the finite volumes of the interpolation and their
    // weights. Kind 1: volumes[0] is minus the position of the boundary
    // object in "georbn", weights[0] holds the number of the finite volume
    // that contains the point as the bit pattern of an integer (0 for none).
    // Kind -3: volumes[0] is the group's position in "geogroun" (0: none).
    std::array<int32_t, 3> volumes{};
    std::array<float, 3> weights{};
    std::array<int32_t, 3> groups{};  // measurement group of each slot, 0 for an empty slot
};

// A point's place as the tables write it: as given, where it was.
inline double pointX(const T_PEGSTAMM& p) {
    return std::isnan(p.placeX) ? p.x : p.placeX;
}
inline double pointY(const T_PEGSTAMM& p) {
    return std::isnan(p.placeY) ? p.y : p.placeY;
}

struct MasterRecords {
    bool allocated = false;
    int32_t depth = 3;               // entries of volumes, weights and groups
    std::vector<T_PEGSTAMM> record;  // record j - 1 is point j
};
extern MasterRecords PEGSTAMM;

// Readings matched to the output times (T output times, P points).
struct MeasurementTables {
    bool allocated = false;
    int32_t points = 0, times = 0;
    std::vector<int32_t> kind;   // per point: -1 nothing, 0 heads, 1 discharges, 2 both
    std::vector<float> heads;    // T x P: head matched to output time t (kNoValue: none)
    std::vector<int32_t> range;  // 2 x P: first and last output time with a matched time
    std::vector<float> value;    // per point, 0
    bool discharges = false;     // the two tables below exist
    std::vector<float> flows;    // T x P: discharge of the matched reading
    std::string flowRatings;     // T x P: rating character of the matched discharge
    float& head(int32_t t, int32_t j) { return heads[at(t, j)]; }
    float& flow(int32_t t, int32_t j) { return flows[at(t, j)]; }
    char& flowRating(int32_t t, int32_t j) { return flowRatings[at(t, j)]; }
    size_t at(int32_t t, int32_t j) const {
        return static_cast<size_t>(t - 1) + static_cast<size_t>(times) * static_cast<size_t>(j - 1);
    }
};
extern MeasurementTables PEGBEWG;

// Concentration ratings: T x P x C characters, the rating of the matched
// concentration reading of component c at output time t of point j at
// (t - 1) + T (j - 1) + T P (c - 1).
struct ConcentrationRatings {
    bool allocated = false;
    int32_t times = 0, points = 0, components = 0;
    std::string rating;
    char& at(int32_t t, int32_t j, int32_t c) {
        return rating[static_cast<size_t>(t - 1) + static_cast<size_t>(times) * static_cast<size_t>(j - 1) +
                      static_cast<size_t>(times) * static_cast<size_t>(points) * static_cast<size_t>(c - 1)];
    }
};
extern ConcentrationRatings PEGBEWC;

// Valid readings: per point its readings with a blank head rating inside the
// run, K x 3 x P reals: (k, 1, j) time, (k, 2, j) head, (k, 3, j) weight of
// its k-th such reading; kNoValue in unused slots.
struct ValidReadings {
    bool allocated = false;
    int32_t depth = 0, points = 0;  // K and P
    std::vector<float> values;
    float& at(int32_t k, int32_t w, int32_t j) {
        return values[static_cast<size_t>(k - 1) + static_cast<size_t>(depth) * static_cast<size_t>(w - 1) +
                      static_cast<size_t>(depth) * 3 * static_cast<size_t>(j - 1)];
    }
};
extern ValidReadings PEGGUELT;

// Measurement groups: the group names (8 characters) in the order of their
// first appearance over the points' slots, and a table from each name to its
// position in that list.
struct MeasurementGroups {
    std::vector<std::string> names;
    HASH_TABLE_INSTRUCTION::HASH_TABLE table;
};
extern MeasurementGroups GROUPS;

// Number of output times at which some point has a reading.
extern int32_t flaggedTimes;
// Some point is a gauge of a boundary object other than a water: the
// hydrograph output then carries discharges.
extern bool dischargeFlag;

// Releases the master records and allocates them for count points (below 0
// counts as 0), volumes and weights zero. A failed request shows the
// system's text and returns its status with "allocpegstamm" in the
// traceback.
void ALLOCPEGSTAMM(int32_t count, int32_t& status);
// Releases the master records (none allocated afterwards); status 0.
void DEALLOCPEGSTAMM(int32_t& status);
// Releases the measurement tables and allocates them for P points and T
// output times, the discharges and their ratings only with the flag;
// "allocpegbewg" on failure.
void ALLOCPEGBEWG(int32_t P, int32_t T, bool discharges, int32_t& status);

// The master records saved with a run's results, as the integer array
// "pegstamm" (one dimension), the records one after another, each of
// 10 + 2k words (k = count, at most 3):
//   1-4        the name, 16 characters packed four to a word (MOVCTI)
//   5, 6       x and y (the bits of the single-precision values)
//   7          code
//   8          kind (0 or below: the point draws on finite volumes)
//   9          k
//   10 + 2(i - 1), 11 + 2(i - 1)   volume and weight (bits) of entry i
//   10 + 2k    the position of the next record's first word
// The array holds one word more than its records, so the last pointer
// equals its length; the groups are not saved. An older layout with
// 12-character names (records of 9 + 2k words: name in 3 words, then x, y,
// code, kind, k, the pairs and the pointer) is still read.
//
// The packed words of the records, and the records of packed words (either
// layout); false, with records empty, for words that are neither layout (a
// record past the end, more than 3 entries, a pointer out of place).
std::vector<int32_t> packMasterRecords(const std::vector<T_PEGSTAMM>& records);
bool unpackMasterRecords(std::vector<int32_t> words, std::vector<T_PEGSTAMM>& records);
// Packs the master records into "pegstamm", saves it to the file (an
// existing file is deleted first; MEMOUT chooses the array file form) and
// deletes the array again; "pegtype2pegst" on the traceback after a failed
// step.
void PEGTYPE2PEGST(std::string_view file, int32_t& status);
// Loads the saved array from the file and rebuilds the master records from
// it (allocated anew for the wells counted; groups 0); the loaded array is
// deleted. A file that holds no integer "pegstamm" of either layout is
// REFOPN 88 with the file's name; "pegst2pegtype" on the traceback after
// a failed step.
void PEGST2PEGTYPE(std::string_view file, int32_t& status);

// Returns the observation points to their start state (tests).
void resetPoints();

}  // namespace MESSSTELLEN
