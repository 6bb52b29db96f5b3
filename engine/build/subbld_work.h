// Helpers shared by the steps of the build phase: magnifier geometry, the
// unpacking of a volume's packed cell index, work-area chunks as typed
// spans, and the definition of result arrays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "area.h"
#include "geodata.h"
#include "memory.h"
#include "runsettings.h"

namespace SUBBLDWORK {

// Geometry of magnifier b as the discretisation uses it.
struct Magnifier {
    bool coded = false;          // the magnifier is in use
    int32_t fx = 1, fy = 1, fz = 1;  // magnifier cells per global cell
    int32_t x1 = 1, y1 = 1, z1 = 1;  // first global column, row, layer
    int32_t ncol = 0, nrow = 0, nlay = 0;
    // 1-based position of magnifier cell (c, r, s) in its column of "luigit".
    int64_t position(int32_t c, int32_t r, int32_t s) const {
        return c + int64_t{r - 1} * ncol + int64_t{s - 1} * ncol * nrow;
    }
    int64_t cells() const { return int64_t{ncol} * nrow * nlay; }
};
Magnifier magnifier(int32_t b);
int32_t magnifierCount();

// The name of magnifier b's variant of a global array: the magnifier's code
// in characters 1 to 3 (8 characters, blank-padded).
std::string variantName(std::string_view globalName, int32_t b);

// Position of global cell (i, j, k) in the grid arrays (1-based).
inline int64_t gridPosition(int32_t i, int32_t j, int32_t k) {
    return i + int64_t{j - 1} * MODEL_SPOOL.m + int64_t{k - 1} * MODEL_SPOOL.m * MODEL_SPOOL.n;
}

// The subdivision factor R when subdivided cells exist, else 0.
int32_t subdivisionFactor();
// Number of entries of the subdivided-cell list.
int32_t subdividedCount();
// The entry of the subdivided-cell list whose centre volume is the volume,
// 0 when the volume is none (or no cell is subdivided).
int32_t subdividedEntry(int32_t volume);
// Volume number of sub-volume (sx, sy) of entry e.
int32_t subVolume(int32_t sx, int32_t sy, int32_t e);

// A volume's cell, unpacked from its packed cell index.
struct VolumeCell {
    int32_t magnifier = 0;  // magnifier of the cell, 0 for the global grid
    int32_t c = 0, r = 0, s = 0;  // column, row, layer in its grid
    int32_t entry = 0;      // outer sub-volume: its entry in the subdivided-cell list, else 0
    int32_t sx = 0, sy = 0;  // outer sub-volume: sub-column and sub-row
    int32_t i = 0, j = 0, k = 0;  // global cell that holds the cell
};
VolumeCell unpackVolume(int32_t packed);
// The packed cell index of cell (c, r, s) of magnifier b (0: global grid).
int32_t packCell(int32_t b, int32_t c, int32_t r, int32_t s);

// Releases a vector's storage.
template <class T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// Sizes a local work array; a failure shows the run time's description of
// it and sets the status (the caller adds its name).
template <class T>
bool allocate(std::vector<T>& v, size_t count, const T& fill, std::string_view what, int32_t& status);
void allocationFailed(std::string_view what, size_t count, int32_t& status);

template <class T>
bool allocate(std::vector<T>& v, size_t count, const T& fill, std::string_view what, int32_t& status) {
    try {
        v.assign(count, fill);
        return true;
    } catch (const std::exception&) {
        allocationFailed(what, count, status);
        return false;
    }
}

// A chunk of count elements of T taken from the open work-area block; empty
// when the work area has no room (then the free count is negative).
template <class T>
std::span<T> chunk(int64_t count) {
    const int64_t words = (std::max<int64_t>(count, 1) * static_cast<int64_t>(sizeof(T)) + 7) / 8;
    const int64_t address = IAREA(words);
    if (address == 0) return {};
    return {reinterpret_cast<T*>(AREA::bytes(address, static_cast<size_t>(words) * 8).data()),
            static_cast<size_t>(std::max<int64_t>(count, 0))};
}

// Checks the free space of the work area after a block's chunks were taken:
// a shortage is shown as message 10 of the section with the missing
// kilobytes. False after the message.
bool enoughSpace(std::string_view section, int32_t& status);

// Defines a named array and writes the values into it (4-byte integers or
// reals, or 1-byte logicals); the values hold exactly its elements.
void defineIntegers(std::string_view name, std::span<const int32_t> values, int32_t d1, int32_t d2,
                    int32_t& status);
void defineReals(std::string_view name, std::span<const float> values, int32_t d1, int32_t d2,
                 int32_t& status);
void defineLogicals(std::string_view name, std::span<const uint8_t> values, int32_t& status);

// Reads a real named array into the first elements of the buffer; false
// after the store's message.
bool readReals(std::string_view name, std::span<float> buffer, int32_t& status);

// True when a named array of that name exists.
bool exists(std::string_view name);

// The 12-character name of a volume from its packed cell index.
std::string volumeName(std::span<const int32_t> divizu, int32_t volume);

}  // namespace SUBBLDWORK
