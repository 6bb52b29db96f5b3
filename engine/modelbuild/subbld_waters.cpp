// Surface waters: the finite volumes of every water from its coupling rows,
// the drainage marks of the waters, the volume waters lists (BGVGEW) and the
// climate means of the residual lakes (BGVGEWKL).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/climate_stations.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/lakes.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/collections/modliste.h"
#include "foundation/base/storage.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/water_couplings.h"
#include "wells_waters_data.h"

using namespace SUBBLDWORK;

namespace {

// The neighbours of volume v (1-based) in direction group g (1 x+, 2 y+, 3
// up, 4 x-, 5 y-, 6 down), by their absolute value, up to the first 0.
template <class Take>
void neighbours(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t v, int32_t g,
                Take take) {
    // Each volume has a record of 8 numbers: the 1-based start of its neighbours in divindex, then
    // the counts of the six groups in order. A record 11, 2, 1, 1 puts group 3 at 11 + 2 + 1 = 14,
    // with one entry to read.
    const int32_t* rec = &divindst[static_cast<size_t>(v - 1) * 8];
    int32_t start = rec[0];
    for (int32_t k = 1; k < g; ++k) start += rec[k];
    for (int32_t p = start; p < start + rec[g]; ++p) {
        if (p < 1 || static_cast<size_t>(p) > divindex.size()) break;
        const int32_t n = std::abs(divindex[static_cast<size_t>(p - 1)]);
        if (n == 0) break;
        take(n);
    }
}

// A level in tenths of a metre, raised to the lowest level.
int16_t raisedTenths(int16_t tenths, float lowest) {
    // Rounds to the nearest tenth: with a lowest level of 12.34 a stored 100 becomes 123. Raising
    // the result once more gives 123 again.
    return static_cast<int16_t>(std::lround(10.0 * std::max<double>(lowest, tenths / 10.0)));
}

// The fields of the warning on a coupling row outside the model: the first
// three characters of the water's name, then the row's cell in words.
CatValues couplingPlace(const std::string& water, int32_t key) {
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
    INDEXPK(2, key, magnifier, column, row, layer);
    CatValues values;
    values.a(water.substr(0, 3), 4).cell(column, row, layer, magnifier);
    return values;
}

}  // namespace

// The elements lie in volumes water after water, and counts holds how many belong to each: counts
// 2, 3 give entries 0 and 1 to water 1 and entries 2 to 4 to water 2. Steps 6 and 7 find an
// element's water from this order alone, so rows must be gathered water by water. counts needs
// room for every water.
void BGVGEW::BGVGEW(std::span<const int32_t> divizu, std::span<int32_t> counts, std::span<int32_t> volumes,
                    std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                    std::span<const int32_t> rgvrkl, int32_t maxper, int32_t& status) {
    status = 0;
    // CATERR gets only the routine's name here, so status has to be set by the failing step before
    // this is called.
    auto fail = [&]() { CATERR("bgvgew"); };
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t nl = bc.nl, nbn = bc.ns, nw = bc.nw;
    const int32_t nvol = static_cast<int32_t>(divizu.size());
    WaterCouplingList& rows = WATER_COUPLINGS;
    // The count is limited by the length of cell only; code, bed and conductance are read with the
    // same row index and must be at least as long.
    const int32_t nse = std::min<int32_t>(bc.nce, static_cast<int32_t>(rows.cell.size()));

    // 1. Empty lists and the sorted cell keys.
    auto& lists = BGVGEW::LISTS;
    // Emptied before the resize, so that entries of an earlier call do not survive in the lists.
    lists.clear();
    if (!storageGranted("", status, [&] { lists.resize(static_cast<size_t>(nvol)); })) return fail();
    CellKeyTable table;
    if (!table.build(divizu, status)) return fail();

    // 2. The level-area relations.
    if (!exists(ARR::geofst)) {
        showTexts("BGVIER", 180, {}, status);
        return fail();
    }
    std::vector<float> relations(static_cast<size_t>(elementCount(ARR::geofst)));
    if (!readReals(ARR::geofst, relations, status)) return fail();

    // 3. Elements of the waters.
    BGVIERDATA.riverTerm.assign(static_cast<size_t>(nl), 0.0f);
    // Grows in step with volumes below: entry e of both describes the same element.
    BGVIERDATA.lakeElementCodes.clear();
    const int32_t georbg = MEMNR(ARR::georbg);
    std::vector<int32_t> record;
    bool faulty = false;
    int32_t found = 0;
    for (int32_t s = 1; s <= nl; ++s) {
        // Objects are numbered boundary nodes first, then wells, then waters, so water s is object
        // nbn + nw + s.
        BOUNDARY::readRecord(georbg, nbn + nw + s, record, status);
        if (status != 0) return fail();
        const std::string name = objectName(nbn + nw + s);
        // The 1-based position of the water's first entry in the relations; its value there is
        // taken as the lowest level. A position of 5 reads relations[4].
        const int32_t at = record[11];
        if (at == 0 || at < 0 || static_cast<size_t>(at) > relations.size()) {
            showTexts("BGVIER", 85, {{name, 4}}, status);
            return fail();
        }
        const float lowest = relations[static_cast<size_t>(at - 1)];
        int32_t count = 0;
        for (int32_t row = 0; row < nse; ++row) {
            // Integer division takes the water's number out of the code: 3017 belongs to water 3.
            if (rows.code[static_cast<size_t>(row)] / 1000 != s) continue;
            float& level = rows.bed[static_cast<size_t>(row)];
            // The conductance decides how the four bytes of bed are to be read. With 0 they are
            // one float level; otherwise they are two 16-bit levels in tenths of a metre, which
            // must be copied out and back bytewise, since float arithmetic on them would destroy
            // both. The raised level replaces the one in WATER_COUPLINGS.
            if (rows.conductance[static_cast<size_t>(row)] == 0.0f) {
                level = std::max(lowest, level);
            } else {
                std::array<int16_t, 2> tenths{};
                std::memcpy(tenths.data(), &level, sizeof level);
                for (int16_t& h : tenths) h = raisedTenths(h, lowest);
                std::memcpy(&level, tenths.data(), sizeof level);
            }
            const int32_t key = rows.cell[static_cast<size_t>(row)];
            const int32_t v = table.volume(key);
            // A row is refused when its cell has no volume, and also when volumes is already full.
            if (v != 0 && found < static_cast<int32_t>(volumes.size())) {
                volumes[static_cast<size_t>(found++)] = v;
                BGVIERDATA.lakeElementCodes.push_back(rows.code[static_cast<size_t>(row)]);
                ++count;
            } else {
                // The warning gets a status of its own, so the loop goes on and reports further
                // faulty rows before step 5 ends the build.
                int32_t shown = 0;
                CATMESS("BGVIER", 80, couplingPlace(name, key), shown);
                faulty = true;
            }
        }
        counts[static_cast<size_t>(s - 1)] = count;
    }

    // 4. The elements behind the wells'.
    const int32_t nwe = BGVIERDATA.nwe;
    int32_t bgvinl = 0, bgvnrb = 0;
    // The wells' elements take the first nwe places and the waters' follow: with nwe = 4 and found
    // = 3 they go to 5 to 7. The length is at least 1, even without any element.
    MEMDEF(ARR::bgvinl, MEMORYMOD::kInteger, 4, std::max(nwe + bc.nce, 1), 0, 0, 0, bgvinl, status);
    if (status == 0 && found > 0)
        MEMWI1(bgvinl, volumes.first(static_cast<size_t>(found)), nwe + 1, nwe + found, status);
    if (status == 0) MEMDEF(ARR::bgvnrb, MEMORYMOD::kInteger, 4, std::max(nw + nl, 1), 0, 0, 0, bgvnrb, status);
    if (status == 0 && nl > 0) MEMWI1(bgvnrb, counts.first(static_cast<size_t>(nl)), nw + 1, nw + nl, status);
    if (status != 0) return fail();

    // 5. Faults end the build.
    if (faulty) {
        showTexts("BGVIER", 20, {}, status);
        return fail();
    }

    // The water of a volume: the first water (and its first element) that
    // holds it, 0 for none.
    auto waterOf = [&](int32_t v) {
        // e runs on across the waters and is not reset for each of them, because volumes is one
        // packed list. A volume held by waters 2 and 5 yields 2.
        size_t e = 0;
        for (int32_t s = 1; s <= nl; ++s)
            for (int32_t k = 0; k < counts[static_cast<size_t>(s - 1)]; ++k, ++e)
                if (volumes[e] == v) return s;
        return 0;
    };

    // 6. Drainage into the waters.
    if (exists(ARR::pavindgl)) {
        const int32_t n = dimension(ARR::pavindgl, 1);
        std::vector<int32_t> drainage(static_cast<size_t>(elementCount(ARR::pavindgl)));
        if (!readIntegers(ARR::pavindgl, drainage, status)) return fail();
        for (int32_t i = 1; i <= n; ++i) {
            // Selects the second column of the array: with n = 10, row 3 is at index 12.
            int32_t& v = drainage[static_cast<size_t>(n + i - 1)];
            // Entries that are already negative are passed over, so marks set earlier stay as they
            // are.
            if (v <= 0 || v > nvol) continue;
            int32_t s = waterOf(v);
            // Only when the volume itself lies in no water are those below it tried; the inner
            // test keeps the first hit, as the walk over the neighbours does not stop there.
            if (s == 0)
                neighbours(divindst, divindex, v, 6, [&](int32_t below) {
                    if (s == 0) s = waterOf(below);
                });
            // The mark carries the water's number: water 7 gives -1000007.
            if (s != 0) v = -1000000 - s;
        }
        MEMWTI(MEMORYMOD::required(ARR::pavindgl, status), drainage, status);
        if (status != 0) return fail();
    }

    // 7. and 8. The volume waters lists: the waters and the flooding nodes,
    // each in its volume and the volumes above and below it.
    bool any = false;
    // Neighbour numbers index the lists directly, so divindex may name only volumes from 1 to
    // nvol.
    auto touch = [&](int32_t v, int32_t number) {
        TYPEDLISTMODULE::APPEND_INT(lists[static_cast<size_t>(v - 1)], number);
        neighbours(divindst, divindex, v, 3, [&](int32_t n) {
            TYPEDLISTMODULE::APPEND_INT(lists[static_cast<size_t>(n - 1)], number);
        });
        neighbours(divindst, divindex, v, 6, [&](int32_t n) {
            TYPEDLISTMODULE::APPEND_INT(lists[static_cast<size_t>(n - 1)], number);
        });
        any = true;
    };
    // Steps through volumes in the same packed order as waterOf, so that each element is entered
    // under its own water.
    size_t e = 0;
    for (int32_t s = 1; s <= nl; ++s)
        for (int32_t k = 0; k < counts[static_cast<size_t>(s - 1)]; ++k, ++e) touch(volumes[e], s);
    for (int32_t v = 1; v <= nvol && maxper > 0 && !rgvrkl.empty(); ++v) {
        for (int32_t j = 1; j <= maxper; ++j) {
            // Every volume has maxper places, filled from the front and ended by a 0: with maxper
            // = 3 the first place of volume 2 is index 3.
            const int32_t n = rgvrkl[static_cast<size_t>(v - 1) * maxper + static_cast<size_t>(j - 1)];
            if (n == 0) break;
            std::array<int32_t, 1> type{};
            MEMRI2(georbg, type, 1, 1, n, n, status);
            if (status != 0) return fail();
            // The sign tells the two kinds of entry apart: waters are positive, flooding nodes
            // negative.
            if (type[0] == 12) touch(v, -n);
        }
    }

    // 9. No list with an entry: no lists at all.
    if (!any) {
        // Readers of LISTS must therefore expect it to be empty, not just to hold empty lists.
        lists.clear();
        lists.shrink_to_fit();
    } else {
        for (auto& list : lists) TYPEDLISTMODULE::TRIM2LENGTH_INT(list);
    }
}

void BGVGEWKL(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bgvgew"); };
    const int32_t ntimes = static_cast<int32_t>(elementCount(ARR::contim));
    const int32_t intervals = std::max(ntimes - 1, 0);
    int32_t nst = 1;
    // The highest station number named by a lake sets the size, with 1 as the least; stations
    // beyond it get no means.
    for (const LakeRecord& lake : LAKES) nst = std::max(nst, lake.climateStation);
    WellsWatersData& d = BGVIERDATA;
    d.intervals = intervals;
    d.stations = nst;
    // Everything starts at 0, and that value stays for stations without data and for intervals of
    // no length. The code below sets the first indices 2 to 8 only.
    if (!allocate(d.climateMeans, static_cast<size_t>(8) * intervals * static_cast<size_t>(nst), 0.0f,
                  "the climate means of the waters", status))
        return fail();
    std::vector<float> contim(static_cast<size_t>(ntimes));
    if (ntimes > 0 && !readReals(ARR::contim, contim, status)) return fail();
    const double tolerance = MODEL_TIME.tolerance;

    // Means of the daily values of a station's rows over every output
    // interval: the value of a day is that of the last row before the day's
    // start (within the tolerance). add(g, row, days) adds a row's values.
    auto walk = [&](const std::vector<float>& times, auto add, auto finish) {
        // The position is kept from one interval to the next and only moves forward, so both the
        // output times and the row times must ascend. Starting at 2 makes row 1 serve the days
        // before the first row as well.
        size_t p = 2;  // 1-based row position, one beyond the last row at most
        for (int32_t g = 1; g <= intervals; ++g) {
            const double t0 = contim[static_cast<size_t>(g - 1)], t1 = contim[static_cast<size_t>(g)];
            if (!(t0 < t1)) continue;
            int32_t days = 0;
            // Days are counted from the start of each interval, and a part of a day at its end
            // counts in full: 0 to 129600 s gives two days of equal weight.
            for (double t = t0; t < t1; t += 86400.0, ++days) {
                while (p <= times.size() && times[p - 1] < t + tolerance) ++p;
                // With a positive tolerance a row at exactly the day's start already applies: for
                // rows at 0, 86400 and 172800 the day starting at 86400 takes row 2.
                add(g, p - 1);
            }
            finish(g, days);
        }
    };

    const StationSeries& climate = CLIMATE_STATIONS;
    const int32_t nclimate = std::min<int32_t>(nst, static_cast<int32_t>(climate.hasData.size()));
    for (int32_t s = 1; s <= nclimate; ++s) {
        if (!climate.holds(s) || static_cast<size_t>(s) > climate.times.size() ||
            static_cast<size_t>(s) > climate.values.size())
            continue;
        const auto& times = climate.times[static_cast<size_t>(s - 1)];
        // The climate value of the waters is the station's precipitation.
        double sum = 0.0;
        walk(
            times,
            [&](int32_t, size_t row) {
                if (row >= 1 && row <= times.size()) sum += climate.value(s, row, 1);
            },
            [&](int32_t g, int32_t days) {
                // The seconds cancel out, leaving the sum over the number of days: 6 over 3 days
                // gives 2.
                const float mean = days > 0 ? static_cast<float>(86400.0 * sum / (86400.0 * days)) : 0.0f;
                // Index 3 keeps the mean with its sign, index 2 has negative means cut to 0: -1.5
                // is stored as -1.5 and 0.
                d.mean(3, g, s) = mean;
                d.mean(2, g, s) = std::max(0.0f, mean);
                // The sum is shared by all intervals of the station and must start again at 0 for
                // the next.
                sum = 0.0;
            });
    }

    const StationSeries& evaporation = EVAPORATION_SERIES;
    const int32_t nseries = std::min<int32_t>(nst, static_cast<int32_t>(evaporation.hasData.size()));
    for (int32_t s = 1; s <= nseries; ++s) {
        if (!evaporation.holds(s) || static_cast<size_t>(s) > evaporation.times.size() ||
            static_cast<size_t>(s) > evaporation.values.size() ||
            static_cast<size_t>(s) > evaporation.columns.size())
            continue;
        const auto& times = evaporation.times[static_cast<size_t>(s - 1)];
        const auto& values = evaporation.values[static_cast<size_t>(s - 1)];
        const int32_t c = evaporation.columns[static_cast<size_t>(s - 1)];
        // At most five columns are used, which go to the first indices 4 to 8.
        const int32_t kept = std::clamp(c, 0, 5);
        std::array<double, 5> sums{};
        walk(
            times,
            [&](int32_t, size_t row) {
                for (int32_t k = 0; k < kept; ++k) {
                    // The step from row to row is the full column count c, not kept: with 7
                    // columns row 2 starts at index 7.
                    const size_t at = (row - 1) * static_cast<size_t>(c) + static_cast<size_t>(k);
                    // A value missing at the end of the series adds nothing, but its day still
                    // counts in the divisor.
                    if (row >= 1 && at < values.size()) sums[static_cast<size_t>(k)] += values[at];
                }
            },
            [&](int32_t g, int32_t days) {
                for (int32_t k = 0; k < kept; ++k) {
                    d.mean(4 + k, g, s) =
                        days > 0
                            ? static_cast<float>(sums[static_cast<size_t>(k)] * 86400.0 / (86400.0 * days))
                            : 0.0f;
                    sums[static_cast<size_t>(k)] = 0.0;
                }
            });
    }
}
