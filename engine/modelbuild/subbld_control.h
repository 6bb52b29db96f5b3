// What the boundary condition control and its treatment of open-cut mines
// share while the control walks over the time list.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "engine/input/change_list.h"
#include "engine/input/subinp_boundary.h"

namespace RGVCONWORK {

// The arrays of one walk: the object records "georbg" (changed in place,
// words per record), the volumes' conductivities and coupling matrix, the
// boundary nodes of every volume ("rgvrkl", maxper slots per volume), the
// time list, and local copies of the volumes' bottoms and thicknesses
// (which the time-dependent parameter records change), stack bases, initial
// heads and ground levels.
struct Walk {
    int32_t nbn = 0, nvol = 0, maxper = 1, words = 14;
    std::span<int32_t> georbg;
    std::span<const float> kf;
    std::span<const int32_t> divindst, divindex;
    std::vector<int32_t> rgvrkl;
    std::vector<float> contim, z, dz, zmn, ha, ground;

    int32_t T() const { return static_cast<int32_t>(contim.size()); }
    // Word w (1-based) of the record of object n.
    int32_t& word(int32_t n, int32_t w) {
        return georbg[static_cast<size_t>(n - 1) * static_cast<size_t>(words) + static_cast<size_t>(w - 1)];
    }
    float real(int32_t n, int32_t w) { return BOUNDARY::realWord(word(n, w)); }
    void setReal(int32_t n, int32_t w, float value) { word(n, w) = BOUNDARY::wordOf(value); }
    // The boundary node in slot s (0-based) of volume v, 0 after the last.
    int32_t node(int32_t v, int32_t s) const {
        return rgvrkl[static_cast<size_t>(v - 1) * static_cast<size_t>(maxper) + static_cast<size_t>(s)];
    }
    // Makes the record of object n the current record of the series and
    // the values of volume v (1-based) the current volume values.
    void current(int32_t n, int32_t v);
};

// Open-cut mines in one aquifer: while a lower mine has a level, the mine
// nodes above it in its aquifer are linked to it (object type -n) and the
// vertical contacts between them are opened for the period of its series.
class Mines {
  public:
    // Selects the mine nodes that take part (object type 4 or linked, word 8
    // 0, a series that overlaps the run) with their first and last rows of
    // the time list.
    void select(Walk& walk);
    bool any() const { return !entries_.empty(); }
    // The mine step of the interval from row k - 1 to row k: levels of the
    // selected mines, the search of their aquifers and the linking. False
    // after a failure (status set).
    bool interval(Walk& walk, int32_t k, int32_t& status);
    // The level of mine node n in the interval of the last mine step (at its
    // start in the first interval, else at its end); below -1e35 when none.
    float level(int32_t n, int32_t k) const;
    // Appends the filled record pairs to the time-dependent parameter
    // records and defines "pavstp" and "divindem" when they do not exist.
    bool handOver(Walk& walk, int32_t& status);

  private:
    struct Entry {
        int32_t node = 0, volume = 0, first = 1, last = 1;
    };
    // Upward search from a volume through its aquifer: the volumes found,
    // in the order found. False when more than 1000 are found.
    bool search(Walk& walk, int32_t start, std::vector<int32_t>& found) const;
    void fill(int32_t volume, const Entry& governing);

    std::vector<Entry> entries_;
    std::vector<float> startLevels_, endLevels_;  // per node (n at n - 1), this interval
    // The filled record pairs by volume.
    std::map<int32_t, std::pair<ChangeRecord, ChangeRecord>> pairs_;
};

}  // namespace RGVCONWORK
