// Helpers shared by the files of the hydrograph work arrays and readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gangdata.h"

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

// The name of a companion of the header file: the name cut after its last
// "." and the extension.
std::string companion(std::string_view info, std::string_view extension);

// Message number of the section with the first 64 characters of a file.
void fileMessage(std::string_view section, int32_t number, std::string_view file, int32_t& status);

// A buffer of 4-byte words seen as reals.
std::span<float> asReals(std::span<int32_t> words);

// Whether a file exists; false with failed set when the test itself fails.
bool fileExists(const std::string& path, bool& failed);

// Reads the header: its length from the file's length (an older writer's
// shorter header from the companions it left: 12 words with "bib" or "bgk",
// else 11, and 13 with "qgr"; at most 18 words), word 17 false in a header
// without it, word 18 16 in the 18-word header. A failed existence test of
// a companion shows message 20 of the section given; a header the file does
// not hold, REFOPN 88. qgr tells whether "gangline.qgr" exists.
bool readHeader(std::string_view info, std::string_view section, Header& header, bool& qgr, int32_t& status);

// Checks that a record file holds at least records logical records of n
// values of width bytes, as its header promised; REFOPN 88 with the file
// when it does not (a truncated file, or counts beyond its size).
bool holdsRecords(const std::string& file, int64_t n, int32_t width, int64_t records, int32_t& status);

// Shows INPUT 10 with the missing megabytes of a shortfall of words 8-byte
// words (at least 8).
void memoryShortfall(int64_t words, int32_t& status);

// Whether a record of record elements of width bytes (4 or 8) fits a
// buffer of capacity elements; if not, INPUT 10 with the excess in 8-byte
// words as the shortfall and a positive status.
bool fits(int64_t record, size_t capacity, int32_t width, int32_t& status);

// Opens the work-area block "inpgang" with one chunk of the larger of L2
// values and L1 / 2 (rounded up) 8-byte words, seen as L1 words and as L2
// values; false with the shortfall (free words, negative) when the work
// area is too small, the block then closed again.
bool openBuffer(int64_t L1, int64_t L2, std::span<int32_t>& words, std::span<double>& values, int64_t& shortfall,
                int32_t& status);

}  // namespace INPGANGWORK
