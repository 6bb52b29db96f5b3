// Helpers shared by the files of the flow equations: markers, record words,
// optional array views and the blocks in which the steps run.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <string_view>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/input/subinp_boundary.h"

struct FlowCounts;

namespace SUBRUNWORK {

using SUBBLDWORK::chunk;
using SUBBLDWORK::enoughSpace;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;
using SUBBLDWORK::dimension;
using SUBBLDWORK::elementCount;
using SUBBLDWORK::readReals;

// The fewest volumes a part of a pass over the volumes takes on a core of
// its own: the passes of a large model are shared over the cores of the
// process's affinity in parts of consecutive volumes.
constexpr size_t kVolumesPerPart = 8192;

// Markers: written for "none" and "no upper limit"; a value not above
// kGivenLimit is not given, one of kLimit or more no limit.
constexpr float kNone = -1e38f;
constexpr float kUnlimited = 1e38f;
constexpr float kGivenLimit = -1e35f;
constexpr float kLimit = 1e35f;
// Thinner volumes have no storage room.
constexpr float kThin = 0.011f;

inline bool given(float value) {
    return value > kGivenLimit;
}

// A volume gives no water when its head lies at its bottom, within the
// accuracy of the layer states (#epsv): a head held at the bottom by the
// head evaluation stands there within rounding.
inline bool dryHead(double head, double bottom, double accuracy) {
    return head <= bottom + accuracy;
}

// The lowest head of a given withdrawal (its flow below 0): its hmin, or in
// a steady run its cell's bottom where no hmin at or above it is given. A
// steady state has no water stored or released: a withdrawal that its cell
// cannot give is held at the bottom and takes what flows to the cell, as a
// well is held at its lowest level, where the withdrawal taken whole in
// the cell's wet sub-steps and not at all in its dry ones has no steady
// flow. A transient run takes none from a dry cell in a sub-step.
inline bool cutAtBottom(float hmin, float bottom, bool steady) {
    return steady && !(given(hmin) && hmin >= bottom);
}
inline float withdrawalFloor(float hmin, float bottom, bool steady) {
    return cutAtBottom(hmin, bottom, steady) ? bottom : hmin;
}

// A head within this of a given flow's limit stands at it.
constexpr double kHeldLimit = 0.001;

// The limit a given flow (its mean over the sub-step) starts a sub-step
// held at, from the head it stands at: 5, a withdrawal at or below its
// lower limit (or resting at its lowest head, atLowest); 6, an inflow at or
// above its upper limit; 0, neither. A boundary's head is its cell's, a
// well's its own level.
inline int32_t heldAtStart(double mean, double head, float lower, float upper, bool atLowest = false) {
    if (mean < -1e-20 && given(lower) && (head <= lower + kHeldLimit || atLowest)) return 5;
    if (mean > 1e-20 && upper < kLimit && head >= upper - kHeldLimit) return 6;
    return 0;
}

// A cell of an observation well holds no water to read where its head lies
// at its bottom or its water table stands less than kThin above it: a cell
// that a withdrawal empties in every step, whose neighbours then refill it
// by a few millimetres, has no storage room, and its head is its bottom's.
inline bool dryGaugeHead(double head, double bottom, double top, double accuracy) {
    return dryHead(head, bottom, accuracy) || (head < top && head - bottom < kThin);
}

// The conductivities and porosities the flow step works with: the step's own
// copies "sovkf" and "sovne" when they were made, else the parameter arrays.
inline const char* conductivityArray() {
    return exists(ARR::sovkf) ? ARR::sovkf : ARR::pavkf;
}
inline const char* porosityArray() {
    return exists(ARR::sovne) ? ARR::sovne : ARR::pavne;
}

// A real held bit for bit in a 4-byte record word, and back.
using BOUNDARY::realWord;
using BOUNDARY::wordOf;

// The two bed elevations of a combined waters element, held in tenths of a
// metre in one word: the lateral one in the half at the lower address, the
// bottom one above it.
inline void combinedBeds(float word, float& lateral, float& bottom) {
    int16_t halves[2] = {0, 0};
    std::memcpy(halves, &word, sizeof halves);
    lateral = static_cast<float>(halves[0]) / 10.0f;
    bottom = static_cast<float>(halves[1]) / 10.0f;
}

// The series buffer shared by the series lookups of boundary conditions,
// wells and waters: times and values in FLOW_STATE, kind codes in
// WATERS_STATE; taken once.
constexpr int32_t kSeriesRows = 60000;
void prepareSeriesBuffer();
// Refuses a series of more rows than the buffer holds (RAVIER 20 with the
// name).
bool seriesFits(std::string_view name, int32_t rows, int32_t& status);
// Reads rows first .. first + n - 1 of a real array (its column c of a
// table of rows x columns; c 0 for a plain list) into the buffer.
bool readSeriesRows(std::string_view array, int32_t first, int32_t n, int32_t column, std::span<float> buffer,
                    int32_t& status);

// Rows of the boundary objects ("georbn" names, "georbg" records): row j
// is condition j (1 .. nB), well i at nB + i, water N at nB + nW + N,
// river k at nB + nW + nL + k.
// Number of extra properties of wells and waters (transported components).
int32_t extraProperties();
// Reads record words 1 .. words.size() of a row.
bool readRow(int32_t row, std::span<int32_t> words, int32_t& status);
// Writes words first .. first + words.size() - 1 of a row.
bool writeRowWords(int32_t row, int32_t first, std::span<const int32_t> words, int32_t& status);
// The 12-character name of a row (blanks when it cannot be read).
std::string rowName(int32_t row, int32_t& status);
// Defines a real named array of d1 x d2 elements (d2 0: a list) unless it
// exists, filled with the value.
bool defineRealArray(std::string_view name, int32_t d1, int32_t d2, float fill, int32_t& status);

// Replaces the markers of a head series in its values: -2e35 by the volume
// bottom, -3e35 by its top, -4e35 by the current head (the substitutes of
// the last condition evaluated), and for a -4e35 (in the first row only, or
// in any row) moves the first time to t1 when t1 lies before the second
// time less eps.
void replaceSeriesMarkers(std::span<float> T, std::span<float> W, float t1, float eps, bool firstRowOnly);

// The row k (1-based, 1 .. n - 1) whose segment to the next row holds the
// time e: the first k with row k + 1 at or after e, else n - 1. T holds
// n >= 2 rows.
int32_t segmentRow(std::span<const float> T, int32_t n, double e);

// Checks the arrays that a flow step bound against the model's counts: the
// per-volume arrays hold the grid's volumes (three per volume for those of
// three sub-layers), the neighbour records eight per volume and the
// neighbour entries every entry that the records name (when indst is
// given), the per-node arrays the system nodes, the connections' arrays the
// connections, the boundary objects' arrays the objects. An array that the
// binding did not bind passes; one that holds less is a failure (REFOPN
// 150), so that no step reads or writes past an array's end. False after a
// failure of the binding.
bool holdsFlowCounts(MEMORYMOD::Binding& bind, const FlowCounts& c, std::span<const int32_t> indst = {});
// The same with the model's current counts (flowCounts).
bool holdsFlowCounts(MEMORYMOD::Binding& bind, std::span<const int32_t> indst = {});

// Element (i, c) of an array of n rows (both 1-based), stored column after
// column.
template <class S>
auto& at(S& span, int32_t n, int32_t i, int32_t c) {
    return span[static_cast<size_t>(i - 1) + static_cast<size_t>(n) * static_cast<size_t>(c - 1)];
}

// The net outflow of every node: d x - rs, then each connection's flow
// added to its first node and taken from its second, connection by
// connection. Over a large model the nodes are shared out in ranges side by
// side on the cores of the process: a range takes the well and lake
// couplings (the first `couplings` connections) and then the grid's
// connections whose first node lies within the longest span of a
// connection around it, in their order, so that every node's sum is formed
// in the same order as in one pass. This needs the grid's connections
// ordered by their first node, as the model build lists them; otherwise
// one pass forms them.
void netOutflows(std::span<const double> solx, std::span<const double> d, std::span<const double> rs,
                 std::span<const int32_t> solind, std::span<const double> solad, int32_t n, int32_t m,
                 int32_t couplings, std::span<double> balance);

}  // namespace SUBRUNWORK
