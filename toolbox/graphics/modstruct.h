// The structure arrays of a saved engine run, as the contour, comparison
// and map tools need them: the magnifier record "magnify", the volume
// neighbour records "divindst", the finite-volume neighbour index
// "fvindex" (or "fv" and a time label) and the fault factor table
// "perturbation" (or "pt" and a time label). Each is an array file of the
// work area; the reader loads it with MEMIN, checks its shape and copies
// it into the tool box's own record or table. A missing file is never a
// failure. Beside them the conversion of a loaded topology of 14 reals per
// element into the 12 reals per element that the map tools work on.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace TLV {

struct ModelStructure {
    static constexpr int32_t kMagnifyWords = 3490;
    static constexpr int32_t kOldMagnifyWords = 2469;
    // The magnifier record (word k at k - 1); word 1 the magnifier count,
    // word 3490 the loaded flag.
    std::array<int32_t, kMagnifyWords> magnify{};
    // The record's two line tables hold 1000 lines each; the lines 1001 to
    // 1024 of a main grid of 1,000 to 1,023 columns or rows (which the map
    // tools take from the grid itself) lie beside the record, the x lines
    // first, then the y lines. Every record read empties them.
    static constexpr int32_t kRecordLines = 1000, kFurtherLines = 24;
    std::array<int32_t, 2 * kFurtherLines> furtherLines{};
    // The line tables hold centimetres (a map tool multiplied them by 100
    // for a map in centimetres): a later map with the same lines does not
    // multiply them again. Every record read holds hundredths of metres and
    // clears it.
    bool linesInCentimetres = false;
    // divindst: rows x columns, column-major as the array.
    std::vector<int32_t> divindst;
    int32_t divRows = 0, divColumns = 0;
    std::vector<int32_t> fvindex;
    // perturbation: one record of three 4-byte words per row (the words of
    // the saved reals, kept as they are).
    std::vector<std::array<int32_t, 3>> perturbation;
};
extern ModelStructure STRUCTURE;
void resetModelStructure();

// Loads the magnifier record: 3490 words as they are, 2469 words of the
// older layout (at most 31 magnifiers) converted, the lines beside the
// record emptied; a missing file gives no magnifiers and the loaded flag 1. Another size: TALVERON 50; a failed
// inquiry: GEOISOL 20; "magnifrd" on the traceback. The count of the
// record read (word 1; 0 without the file) becomes the tool box's number
// of magnifiers (TLVDATA.magnifierCount).
void MAGNIFRD(std::string_view file, int32_t& status);
// Load the three tables; the named array is deleted afterwards. A failed
// inquiry shows its text in a box and returns its code; a perturbation
// array whose second dimension is not 3 shows "Datei besitzt das falsche
// Format!" and leaves the table (status 0).
void RDDIVST(std::string_view file, int32_t& status);
void RDFVIND(std::string_view file, int32_t& status);
void RDPERTURB(std::string_view file, int32_t& status);

// Brings the named array "topology" from 14 reals per element (first
// dimension 14) into 12: column 13 (the bottom elevation) becomes the
// named array "divzmn", column 14 (the terrain height) "pavgel" (reals, one
// per element), and "topology" keeps columns 1 to 12 of every element,
// bit for bit. Any other first dimension: nothing done, status 0. The
// columns pass through a chunk of the work-area block "topo1412" and the
// scratch array "&topo"; a work area too small for the chunk shows
// TALVERON 10 with the missing kilobytes. A failure of a work-area step
// returns its status with "topo14up" (the column step) and "topo1412" on
// the traceback.
void TOPO1412(int32_t& status);

}  // namespace TLV
