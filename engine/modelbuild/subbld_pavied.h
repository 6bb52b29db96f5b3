// The steps of the parameters per volume (PAVIED) that live in files of
// their own: densities and transport start values, initial heads and head
// extremes, ground levels and the drainage order of the top volumes. Each
// returns false after a failure whose status it leaves (the caller adds its
// name to the traceback).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace PAVIEDSTEPS {

// The storage of the parameters per volume: the cell buffer (3 G words,
// seen as integers or reals), seven real work arrays, the centre
// coordinates and the drainage work array of the volumes.
struct Work {
    std::span<const int32_t> divizu;
    std::span<int32_t> divindst, divindex;
    std::span<int32_t> cellWords;
    std::span<float> cells;  // the same storage as reals
    std::array<std::span<float>, 7> w;
    std::span<double> x, y;
    std::span<int32_t> drainage;
};

// Component values "pavrh<k>" and the density "pavrho".
bool densities(Work& work, int32_t& status);
// Transport start values "sovvols" and "traeigs".
bool transportStartValues(Work& work, int32_t& status);
// Initial heads "pavha" (missing ones filled from their layer) and, in
// short-time runs, the saturated thicknesses "pavdzs".
bool initialHeads(Work& work, int32_t& status);
// Start values of the head extremes, also per period of the head-extreme
// period table.
bool headExtremes(Work& work, int32_t& status);
// Ground levels "pavgela" and "pavgelo" and the model area.
bool groundLevels(Work& work, int32_t& status);
// The drainage order "pavindgl" of the top volumes (soil-water balance).
bool drainageOrder(Work& work, int32_t& status);

// Fills the missing values of a per-volume array in the block "pavipl"
// (PAVIER 10 when its scratch does not fit).
bool fillMissing(Work& work, std::span<float> values, int32_t& status);

}  // namespace PAVIEDSTEPS
