// The stages of the contour pipeline (ISOIPR) and what they share: the
// call's arguments in one record, the element value conventions and the
// small helpers of the stages.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "isoipr.h"

namespace GEOISOL::PIPE {

// Element value conventions of the pipeline.
constexpr float kBlank = -1e38f;          // no value
constexpr float kDensityDry = -1.70141e38f;  // partial density of a dry element
constexpr float kUsable = 5e37f;          // |v| below: a usable value
constexpr float kAbsent = 0.011f;         // thinner elements are absent
constexpr float kDryMargin = 0.01f;       // head less than this above the reference: dry
// Point chunks of the steps, in 8-byte words.
constexpr int64_t kChunkWords = 32767;

// The arguments of one ISOIPR call and the element count of the loaded
// topology.
struct Call {
    std::string fieldName, secondName, tag, bareName;  // trailing blanks removed
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::span<float> topology, values, companion;
    std::span<double> xlines, ylines;
    int32_t xCapacity = 0, yCapacity = 0;
    std::span<float> keyGrid;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0, layerMax = 0, mainLayers = 0;
    std::span<double> work1, work2;
    int32_t workLength = 0;
    int64_t n = 0;  // rows of the named array "topology"
    // Topology column c (1 to 12) of element e (0-based).
    float& at(int64_t e, int32_t c) const { return topology[static_cast<size_t>(12 * e + c - 1)]; }
};

// A usable value: its magnitude below 5e37.
inline bool usable(float v) {
    return v < kUsable && v > -kUsable;
}
// Characters from..to (1-based, inclusive) of a name, blank-padded.
std::string chars(std::string_view name, size_t from, size_t to);

// Reads the named array (a saved array by its whole label: under its
// storeName) into target(1..n) after checking that it holds one real per
// element: an array of other dimensions is refused with GEOISOL 90
// and its name (status positive); a missing one is reported by the store.
// False after a failure ("isoipr" not yet traced).
bool readElements(std::string_view name, std::span<float> target, int64_t n, int32_t& status);
// Reads the named array "topology" (or a per-time topology of that layout)
// into the call's topology work array; rows its row count. False after a
// failure (GEOISOL 90 when it does not fit the work array).
bool readTopology(Call& call, std::string_view name, int64_t& rows, int32_t& status);

// Stage 1: the field set-up and, for a second name, the difference. False
// when the call ends here (status 0: abandoned without error; positive:
// error, not yet traced).
bool setUpField(Call& call, int32_t& status);
// The difference of the first field minus the second (within setUpField).
bool formDifference(Call& call, int32_t& status);
// Dry (groundwater-free) elements of a head map.
bool groundwaterFree(Call& call, int32_t& status);
// Stage 2: the selection of the elements; true when one pass follows.
bool selectElements(Call& call, int32_t& selectionMode, int32_t& status);
// Stage 3: the pass over the contouring steps, the construction and the
// save and export stage.
void runPass(Call& call, int32_t& status);

// The run time's allocation message in a message box, status positive.
void allocationFailed(const char* what, int32_t& status);
// A module table of count entries (released first), cleared; false after
// allocationFailed.
template <class T>
bool allocate(std::vector<T>& table, size_t count, int32_t& status) {
    std::vector<T>().swap(table);
    try {
        table.assign(count, T{});
    } catch (const std::bad_alloc& e) {
        allocationFailed(e.what(), status);
        return false;
    } catch (const std::length_error& e) {
        allocationFailed(e.what(), status);
        return false;
    }
    return true;
}

// GEOISOL 10 for a shortage of free words (negative), or GEOISOL 20 / 30
// with a path.
void shortage(int64_t freeWords, int32_t& status);
void pathMessage(int32_t number, std::string_view path, int32_t& status);

}  // namespace GEOISOL::PIPE
