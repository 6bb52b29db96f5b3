// Helpers shared by the steps of the build phase: magnifier geometry, the
// unpacking of a volume's packed cell index, work-area chunks as typed
// spans, and the definition of result arrays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/store/area.h"
#include "divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/input_walk.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/parallel.h"
#include "foundation/base/runsettings.h"

namespace SUBBLDWORK {

// A volume thinner than this is thin. A real value at or below
// kNoValueLimit (no_value.h) is missing, and the build writes kNoValue for it.
constexpr float kThin = 0.011f;

// Runs one step in a work-area block of the given name: opens the block,
// lets the body take its chunks and run, and closes the block again, also
// after a failure. True when the body and the block succeeded.
template <class Body>
bool inBlock(std::string_view name, int32_t& status, Body body) {
    AREABOPN(name, status);
    if (status != 0) return false;
    const bool ok = body();
    int32_t closeStatus = 0;
    AREABCLS(name, closeStatus);
    if (ok && closeStatus != 0) status = closeStatus;
    return ok && status == 0;
}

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

// The largest cell count, and the largest column and row counts, of the
// global grid and the magnifiers in use.
struct GridExtents {
    int64_t cells = 0;
    int32_t columns = 0, rows = 0;
};
GridExtents gridExtents();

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

// Room for count elements in a vector or string: when it has too little,
// storage of its own (what it held is gone), whose pages are given frames
// on the cores before one thread fills them. Throws std::bad_alloc.
template <class Buffer>
void reserveOnCores(Buffer& b, size_t count) {
    if (count <= b.capacity()) return;
    Buffer().swap(b);
    b.reserve(count);
    AREA::touchPages(b.data(), count * sizeof(typename Buffer::value_type));
}

template <class T>
bool allocate(std::vector<T>& v, size_t count, const T& fill, std::string_view what, int32_t& status) {
    try {
        reserveOnCores(v, count);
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
    return AREA::elementsAt<T>(address, static_cast<size_t>(std::max<int64_t>(count, 0)));
}

// The folder below the output folder ("geoout") that receives a listing or
// a result file, with a trailing separator.
bool listingFolder(std::string_view subfolder, std::string& folder, int32_t& status);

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

bool readIntegers(std::string_view name, std::span<int32_t> buffer, int32_t& status);

// True when a named array of that name exists.
bool exists(std::string_view name);
// Deletes the named array when it exists; false with the store's status
// when the delete fails.
bool deleteIfThere(std::string_view name, int32_t& status);
// True when the global array of the name ("geo...") or its variant of a
// magnifier in use exists.
bool presentAnywhere(std::string_view name);
// Shows a warning or information of a section whose one value is a count.
void showCount(std::string_view section, int32_t number, int32_t count);
// Shows a message of a section whose values are texts, each with the width
// of its placeholder. status: 0 after a warning, positive after an error.
void showTexts(std::string_view section, int32_t number,
               std::initializer_list<std::pair<std::string_view, int32_t>> texts, int32_t& status);
// Number of elements of a named array, 0 when there is none.
int64_t elementCount(std::string_view name);
// The catalogue dimension d (1 to 4) of a named array, 0 when there is none.
int32_t dimension(std::string_view name, int32_t d);

// The same storage seen as elements of another 4-byte type (a cell buffer
// used for real and for integer cell arrays in turn).
template <class T, class U>
std::span<T> sameWords(std::span<U> words) {
    static_assert(sizeof(T) == sizeof(U));
    return AREA::viewAs<T>(words);
}

// Calls take(volume, position) for every volume of grid b (0: the global
// grid, else magnifier b): volume is the 0-based volume index, position the
// 0-based position of its cell in the grid's cell arrays.
template <class Take>
void forGridVolumes(std::span<const int32_t> divizu, int32_t b, Take take) {
    const Magnifier lu = magnifier(b);
    for (size_t v = 0; v < divizu.size(); ++v) {
        int32_t key = divizu[v], top = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, top, c, r, s);
        if (top != b) continue;
        take(v, static_cast<size_t>((b == 0 ? gridPosition(c, r, s) : lu.position(c, r, s)) - 1));
    }
}

// The volumes of one part of a loop over the volumes shared by the cores.
constexpr size_t kVolumesPerPart = size_t{1} << 15;

// forGridVolumes with the volumes in parts on the cores: take runs for
// different volumes side by side, so it may write only what belongs to its
// own volume, and each volume is taken once, as in the loop of one thread.
template <class Take>
void forGridVolumesInParts(std::span<const int32_t> divizu, int32_t b, Take take) {
    PARALLEL::forRangesOrHere(divizu.size(), kVolumesPerPart, [&](size_t from, size_t to) {
        forGridVolumes(divizu.subspan(from, to - from), b, [&](size_t v, size_t p) { take(from + v, p); });
    });
}

// Calls take(volume, centre) with 0-based indices for every outer
// sub-volume of a subdivided cell and the cell's centre volume.
template <class Take>
void forOuterSubVolumes(Take take) {
    const int32_t R = RUN.control.magnifierKind;
    const auto& centres = DIVIERDATA.centreVolumes;
    const auto& subs = DIVIERDATA.subVolumes;
    for (size_t e = 0; e < centres.size(); ++e) {
        const int32_t centre = centres[e];
        if (centre < 1) continue;
        for (int64_t p = 0; p < int64_t{R} * R; ++p) {
            const size_t at = static_cast<size_t>(int64_t(e) * R * R + p);
            if (at >= subs.size()) return;
            const int32_t v = subs[at];
            if (v >= 1 && v != centre) take(static_cast<size_t>(v - 1), static_cast<size_t>(centre - 1));
        }
    }
}

// Reads the cell array of grid b of a name ("geo..." for b = 0, else the
// magnifier's variant) into the buffer when it exists and calls
// take(volume, position) for every volume of grid b whose cell lies in it;
// width is the number of elements per cell, position the cell's first.
// found tells whether the array exists. False after a failed read. With
// InParts the volumes go in parts on the cores (forGridVolumesInParts).
template <bool InParts = false, class T, class Take>
bool gridCells(std::string_view name, int32_t b, int32_t width, std::span<T> buffer,
               std::span<const int32_t> divizu, bool& found, int32_t& status, Take take) {
    found = false;
    if (b > 0 && !magnifier(b).coded) return true;
    const std::string array = b == 0 ? std::string(name) : variantName(name, b);
    if (!exists(array)) return true;
    found = true;
    const int64_t count = elementCount(array);
    bool ok = false;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, float>) {
        ok = readReals(array, buffer, status);
    } else {
        ok = readIntegers(array, buffer, status);
    }
    if (!ok) return false;
    const auto inArray = [&](size_t v, size_t p) {
        const int64_t first = static_cast<int64_t>(p) * width;
        if (first + width <= count) take(v, static_cast<size_t>(first));
    };
    if constexpr (InParts) {
        forGridVolumesInParts(divizu, b, inArray);
    } else {
        forGridVolumes(divizu, b, inArray);
    }
    return true;
}

// The per-volume values of an input array (PAVRD), or the value in every
// volume when the global array does not exist. False after a failed read.
bool inputOr(std::string_view name, std::span<float> buffer, std::span<const int32_t> divizu, float value,
             std::span<float> target, int32_t& status);

// The packed cell indices of the volumes in ascending order with their
// volume numbers: a cell key is turned into its volume by binary search.
struct CellKeyTable {
    std::vector<int32_t> keys, volumes;
    // Builds the table; false after an allocation failure (the run time's
    // description shown, the status set).
    bool build(std::span<const int32_t> divizu, int32_t& status);
    // The volume of the key, 0 when it is no finite volume.
    int32_t volume(int32_t key) const;
};

// A console progress line that is updated only when its whole percentage
// changes.
class Progress {
  public:
    explicit Progress(std::string caption) : caption_(std::move(caption)) {}
    void at(float percent);

  private:
    std::string caption_;
    int32_t shown_ = -1;
};


// Shows an error message of a section whose one value is the 12-character
// name of boundary object n ("georbn"); the status is positive afterwards.
void showObject(std::string_view section, int32_t number, int32_t n, int32_t& status);

// The cell of grid volume volume (from 1) of packed cell index key: its
// column, row and layer in its grid, the grid's magnifier and, in a cell
// divided by #lokale, its sub-cell's column and row in that cell (0 and 0
// in an undivided one; the centre volume, which carries the cell's own key,
// is its middle sub-cell); all 0 for volume 0.
VolumeCell keyCell(int32_t key, int32_t volume);
// The same for volume of the packed cell indices divizu, or of the named
// array "divizu"; all 0 for a volume they do not reach (a message naming
// it never ends the run).
VolumeCell volumeCell(std::span<const int32_t> divizu, int32_t volume);
VolumeCell volumeCell(int32_t volume);
// The fields of a message that names a volume in words: the cell's column,
// row, layer and magnifier (CatValues::cell), then its sub-cell's column
// and row; for a volume as volumeCell gives it.
CatValues& volumePlace(CatValues& values, const VolumeCell& cell);
CatValues& volumePlace(CatValues& values, std::span<const int32_t> divizu, int32_t volume);
CatValues& volumePlace(CatValues& values, int32_t volume);
// The line that lists a volume below a message with its value, right
// aligned to column 32 up to the value: "Element: column 5, row 1, layer 1,
// magnifier 0, sub-cell 0, 0  kf: " and the value's text, in the language
// of the installation.
std::string elementLine(const VolumeCell& cell, std::string_view value);

// The subdivided cells by their centre volumes, after the discretisation.
class CentreVolumes {
  public:
    CentreVolumes();
    // The entry of the subdivided-cell list whose centre volume the volume
    // is, 0 for none.
    int32_t entry(int32_t volume) const;
    // The C x C volumes of entry e in ascending order.
    std::vector<int32_t> subVolumes(int32_t e) const;

  private:
    std::unordered_map<int32_t, int32_t> entries_;
};

// Checks the arrays that a step of the build or the output bound against
// the model's volumes (DIVIERDATA.nvol): the per-volume arrays hold every
// volume (three per volume for those of three sub-layers), the neighbour
// records eight per volume, and the neighbour entries every entry that the
// records name (when indst is given). An array that the binding did not bind
// passes; one that holds less is a failure (REFOPN 150). False after a
// failure of the binding.
bool holdsVolumeCounts(MEMORYMOD::Binding& bind, std::span<const int32_t> indst = {});
// The number of neighbour entries that the records of the first N volumes
// name (the end of the last list), 0 for none.
int64_t referencedEntries(std::span<const int32_t> indst, int64_t N);

// The arrays of the coupling matrix, locked in the innermost work-area
// block: the packed cell index of every volume ("divizu") and the neighbour
// records and entries ("divindst", "divindex"). False after the store's
// message.
struct CouplingArrays {
    std::span<const int32_t> divizu, divindst, divindex;
};
bool lockCouplingArrays(CouplingArrays& arrays, int32_t& status);

// The 12-character name of boundary object j ("georbn"); blanks when it
// cannot be read.
std::string objectName(int32_t j);

// The number of rating-curve rows ("keycq", "keycw", "keyca") that the
// records of the river elements ("bgvschl", 11 words each: words 4 and 5
// the first row and the row count of the first curve, 6 and 7 those of the
// second) name, 0 when no element has a curve. The curve arrays must hold
// at least as many rows.
int64_t keyCurveRows(std::span<const int32_t> schl);

}  // namespace SUBBLDWORK
