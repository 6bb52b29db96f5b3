// Helpers shared by the files of the hydrograph work arrays and readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/register/gangdata.h"
#include "foundation/formats/gangline_layout.h"

namespace INPGANGWORK {

// The counts of the current model (inpgang.h).
struct ModelCounts {
    int32_t N1 = 0, N2 = 0, N3 = 0, N4 = 0, NS = 0;
    int32_t NQF = 0, NW = 0, NG = 0;
    int32_t NM1 = 0, NM2 = 0, NM = 0;
    int32_t NR = 0, NK = 0, NKI = 0, NB1 = 1;
};
ModelCounts modelCounts();

// Releases a saved series; allocates one of rank dimensions of the extents,
// filled with the no-value mark (a series still allocated, or storage
// refused, gives the run time's text and a positive status; the caller adds
// itself to the traceback).
void release(GANGDATA::SavedSeries& series);
bool allocate(GANGDATA::SavedSeries& series, std::array<int32_t, 4> extent, int32_t rank, std::string_view routine,
              int32_t& status);

// The header of a hydrograph family ("gangline.inf"), word w at [w - 1].
struct Header {
    std::array<int32_t, 18> word{};
    int32_t length = 0;  // words read
    int32_t operator[](int32_t w) const { return word[static_cast<size_t>(w - 1)]; }
};

// The companions of the header file, their messages and existence tests
// (gangline_layout.h).
using GANGLINE::companion;
using GANGLINE::fileExists;
using GANGLINE::fileMessage;

// A buffer of 4-byte words seen as reals.
std::span<float> asReals(std::span<int32_t> words);

// Reads the header as GANGLINE::readFamilyHeader reads it (its length from
// the file's length, an older writer's shorter header from the companions
// it left, at most 18 words), seen from word 1. A failed existence test of
// a companion shows message 20 of the section given; a header the file does
// not hold, REFOPN 88. qgr tells whether "gangline.qgr" exists.
bool readHeader(std::string_view info, std::string_view section, Header& header, bool& qgr, int32_t& status);

// Checks that a record file holds the records its header promised
// (gangline_layout.h).
using GANGLINE::holdsRecords;

// Shows INPUT 10 with the missing megabytes of a shortfall of words 8-byte
// words (at least 8).
void memoryShortfall(int64_t words, int32_t& status);

// Whether a record of record elements of width bytes (4 or 8) fits a
// buffer of capacity elements; if not, INPUT 10 with the excess in 8-byte
// words as the shortfall and a positive status.
bool fits(int64_t record, size_t capacity, int32_t width, int32_t& status);

// The read buffer of the work-area block "inpgang" (gangline_layout.h).
using GANGLINE::openBuffer;

}  // namespace INPGANGWORK
