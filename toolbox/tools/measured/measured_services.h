// What the measured-values tool takes from the tool families above it,
// filled at start-up by their install(): the update of a parameter table
// by cell key (PUPDAT, dbftopar.h), through which every writer of
// parameter values goes. Empty: the interpolation onto parameter tables
// says "not available" and changes nothing. And the coupling of a remaining
// pit lake with the model (PITCOUPLING::CREATECOUPLING, pitcoupling.h of the
// mining family) for the loaded points, values and triangles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// One update of a parameter table: the cell key and one text per field; a
// field whose bit is set in kept (bit k for field k) keeps its text.
struct CellUpdate {
    int32_t is = 0, jz = 0, mg = 0;
    int32_t record = 0;  // the cell's record where a caller found it; 0: the record its key's place gives
    std::vector<std::string> values;  // one per field
    uint32_t kept = 0;
    // The caller's classes of this update (bit c for class c, below
    // kUpdateClasses): a changed record of it counts in each of them.
    // Cleared before every call.
    uint32_t classes = 0;
};
inline constexpr size_t kUpdateClasses = 4;
using CellUpdates = std::function<bool(CellUpdate&, int32_t&)>;
// What an update by cell key changed: the field values whose text changed
// and the records whose bytes changed (a value or a record that stays as
// it was, a blank left blank among them, is not counted, and such a record
// is not written).
struct CellUpdateCounts {
    int32_t values = 0, records = 0;
    // The changed records of each class of the updates (CellUpdate::classes).
    std::array<int32_t, kUpdateClasses> ofClass{};
};

struct MeasuredServices {
    void (*pupdat)(std::string_view table, int32_t columns, int32_t layers, std::span<const std::string> fields,
                   const CellUpdates& next, CellUpdateCounts& updated, int32_t& status) = nullptr;
    void (*createCoupling)(std::string_view code, std::string_view table, std::span<const double> x,
                           std::span<const double> y, std::span<const float> z, int32_t n,
                           std::span<const int32_t> triangles, int32_t ntri, int32_t& status) = nullptr;
};
MeasuredServices& measuredServices();

}  // namespace TLV
