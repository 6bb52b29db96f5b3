// WaSiM zones and river inflows: every river element takes the WaSiM zone
// it lies in and a share of the zone's area by its length ("gewzone",
// "gewzflae"); at every exchange the runoff of the zones ("qdir.tab" plus
// "qifl.tab", mm per exchange interval) becomes the inflow of the river
// elements ("sovqabfl", m3/s).
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "wasim.h"

namespace WASIM {

namespace {

// Links river elements to WaSiM zones once and then turns zone runoff into river inflow at the
// exchanges. WASZGRDR creates "gewzone" and "gewzflae" and has WASZGRDU fill them from the zone
// grid; WASITABR needs both arrays and has WASITABU combine them with the runoff tables. In
// "gewzone" each element has a pair: its zone, 0 for none, and the number of its entry in "sovvr".
// Zone numbers run from 1 to kZones, and the tables indexed by zone have one slot more so that the
// number is the index.
constexpr int32_t kZones = 1000;
// Words per river element in "bgvschl", and below in "geoflu". WASZGRDR checks the array sizes
// with the literals 11 and 6, which have to change together with these.
constexpr size_t kSchlWords = 11;
constexpr size_t kFluWords = 6;

// Rounds to the nearest zone: 2.6 becomes 3, 0.3 becomes 0, which is no zone. The cap keeps the
// cast within 32 bits; callers pass positive values only.
int32_t zoneOf(float v) {
    return static_cast<int32_t>(std::trunc(std::min(v + 0.5f, 2e9f)));
}

}  // namespace

// Works in three passes, because a share needs the full area of its zone and the lengths of all
// rivers in it: first the areas, then the zone and length sums, then the shares. "gewzone" must
// hold two entries per element of "shares".
void WASZGRDU(const std::string& path, std::span<float> grid, std::span<int32_t> gewzone,
              std::span<float> shares, std::span<const int32_t> bgvschl, std::span<const float> geoflu,
              int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("waszgrdu"); };
    // 4. The zone grid (sets the whole geometry).
    Geometry& g = GRID;
    WASGRDRD(path, ARR::waszone, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    if (status != 0) return fail();
    const size_t cells = static_cast<size_t>(g.ncols) * static_cast<size_t>(g.nrows);
    // The caller sized "grid" from an earlier read of the header, so the count is tested again
    // before the cells are copied.
    if (grid.size() < cells) {
        // The header read before the chunk was taken named fewer cells.
        CatValues values;
        values.a(path.substr(0, 64), 64);
        CATMESS("TALVERON", 20, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    if (!MEMORYMOD::readNamed(ARR::waszone, grid, static_cast<int64_t>(cells), status)) return fail();
    // 5.
    const size_t E = shares.size();
    // Elements skipped later keep these zeros, which WASITABU reads as "no zone" and answers with
    // an inflow of 0.
    for (size_t e = 0; e < E; ++e) gewzone[2 * e] = gewzone[2 * e + 1] = 0, shares[e] = 0.0f;
    std::vector<double> area(kZones + 1, 0.0), lengthSum(kZones + 1, 0.0);
    // 6. Zone areas; a value beyond the zones under no river counts nowhere.
    const double cellArea = static_cast<double>(g.cellsize) * g.cellsize;
    for (size_t k = 0; k < cells; ++k) {
        if (!(grid[k] > 0.0f)) continue;
        const int32_t z = zoneOf(grid[k]);
        if (z >= 1 && z <= kZones) area[static_cast<size_t>(z)] += cellArea;
    }
    // e counts from 0, but w is the word number counted from 1.
    auto schl = [&](size_t e, size_t w) { return bgvschl[e * kSchlWords + (w - 1)]; };
    auto length = [&](size_t e) { return static_cast<double>(geoflu[e * kFluWords + 4]); };
    const int32_t nvol = static_cast<int32_t>(DIVIERDATA.xfv.size());
    // The rivers from the last to the first, each from its first element.
    std::vector<std::pair<size_t, size_t>> rivers;
    // The element count of a river is read at its last element, hence the walk from the end. With
    // 7 elements and a count of 3 at element 7, the first river is 5 to 7 and the walk goes on at
    // 4. A count below 1 is taken as 1, so the loop always advances, and one that is too large
    // stops at element 1.
    for (size_t l = E; l >= 1;) {
        const int32_t n = std::max(schl(l - 1, 3), 1);
        const size_t first = l > static_cast<size_t>(n) ? l - static_cast<size_t>(n) + 1 : 1;
        rivers.emplace_back(first, l);
        l = first - 1;
    }
    // 7.
    for (const auto& [first, last] : rivers) {
        for (size_t e = first; e <= last; ++e) {
            const int32_t v = schl(e - 1, 11);
            // An element without a valid volume number has no place on the grid and stays without
            // a zone.
            if (v < 1 || v > nvol) continue;
            const size_t i = static_cast<size_t>(v - 1);
            const Cover k = cover(g, DIVIERDATA.xfv[i], DIVIERDATA.yfv[i], DIVIERDATA.dxfv[i], DIVIERDATA.dyfv[i]);
            if (!k.inside || k.empty()) continue;
            for (int32_t r = k.r1; r <= k.r2; ++r) {
                for (int32_t c = k.c1; c <= k.c2; ++c) {
                    const float value =
                        grid[static_cast<size_t>(r - 1) * static_cast<size_t>(g.ncols) + static_cast<size_t>(c - 1)];
                    if (!(value > 0.0f)) continue;
                    const int32_t z = zoneOf(value);
                    // Zone numbers above the limit are an error only under a river, since they
                    // would index past lengthSum; the area pass just ignores them.
                    if (z > kZones) {
                        // The message of this case exists in German only.
                        ERRORLOGMOD::OUTMESS("Error: Mehr als 1000 Zonen gefunden");
                        status = 4;
                        return fail();
                    }
                    // Overwritten for each covered cell with a positive value, so for a volume
                    // across several zones the last such cell, in order of rows and then columns,
                    // decides.
                    gewzone[2 * (e - 1)] = z;
                    gewzone[2 * (e - 1) + 1] = schl(e - 1, 2);
                    if (z >= 1) lengthSum[static_cast<size_t>(z)] += length(e - 1);
                }
            }
        }
    }
    // 8.
    for (const auto& [first, last] : rivers) {
        for (size_t e = first; e <= last; ++e) {
            const int32_t z = gewzone[2 * (e - 1)];
            if (z < 1) {
                shares[e - 1] = 0.0f;
                continue;
            }
            const double sum = lengthSum[static_cast<size_t>(z)];
            // A zone of 1,000,000 m2 with a length sum of 500 gives an element of length 200 a
            // share of 400,000 m2. The test on the sum avoids a division by zero when the lengths
            // are all 0.
            shares[e - 1] = sum > 0.0 ? static_cast<float>(area[static_cast<size_t>(z)] * length(e - 1) / sum) : 0.0f;
        }
    }
}

// Reads the header first, because the work grid has to be sized before WASZGRDU can read the cells
// into it.
void WASZGRDR(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("waszgrdr"); };
    // 1.
    const int32_t E = BOUNDARY_COUNTS.nfe;
    // Without river elements this is a success, and the two arrays are not created.
    if (E <= 0) return;
    const std::string x = exchangeFolder(folder, status);
    if (status != 0) return fail();
    const std::string path = x + "zone.grd";
    // 2.
    Geometry& g = GRID;
    // The corner is not kept from this read; the full read in WASZGRDU sets it in GRID.
    float xll = 0.0f, yll = 0.0f;
    WASGRDIM(path, g.ncols, g.nrows, xll, yll, g.cellsize, status);
    if (status != 0) return fail();
    if (g.ncols < 1 || g.nrows < 1) {
        CatValues values;
        values.a(path.substr(0, 64), 64);
        CATMESS("TALVERON", 20, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 3. - 9.
    const bool ok = SUBBLDWORK::inBlock("waszgrdr", status, [&]() {
        int32_t index = 0;
        MEMDEF(ARR::gewzone, MEMORYMOD::kInteger, 4, 2, E, 0, 0, index, status);
        if (status == 0) MEMDEF(ARR::gewzflae, MEMORYMOD::kReal, 4, E, 0, 0, 0, index, status);
        if (status != 0) return false;
        MEMORYMOD::Binding bind(status);
        auto gewzone = bind.view<int32_t>(ARR::gewzone);
        auto shares = bind.view<float>(ARR::gewzflae);
        auto bgvschl = bind.view<const int32_t>(ARR::bgvschl);
        auto geoflu = bind.view<const float>(ARR::geoflu);
        // WASZGRDU indexes both arrays without checks of its own, so their sizes are settled here.
        if (!bind.holds(ARR::bgvschl, bgvschl, int64_t{11} * E) || !bind.holds(ARR::geoflu, geoflu, int64_t{6} * E))
            return false;
        auto grid = SUBBLDWORK::chunk<float>(int64_t{g.ncols} * g.nrows);
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        WASZGRDU(path, grid, gewzone.first(2 * static_cast<size_t>(E)), shares.first(static_cast<size_t>(E)),
                 bgvschl, geoflu, status);
        return status == 0;
    });
    if (!ok) {
        // Without a complete assignment the next exchange tries again.
        int32_t ignored = 0;
        SUBBLDWORK::deleteIfThere(ARR::gewzone, ignored);
        SUBBLDWORK::deleteIfThere(ARR::gewzflae, ignored);
        return fail();
    }
}

// Adds up the runoff per zone from both tables, then converts it for each element. "folder" must
// end with its separator, as the table names are simply appended. "gewzone" needs two entries and
// "shares" one for each element of "sovqabfl".
void WASITABU(const std::string& folder, std::span<const int32_t> gewzone, std::span<const float> shares,
              std::span<float> sovqabfl, std::span<const float> sovvr, int32_t& status) {
    status = 0;
    // 2. - 4.
    std::array<float, kZones + 1> runoff{};
    // The order matters: values of "qdir.tab" are assigned and those of "qifl.tab" added. A zone
    // with 1.2 and 0.3 mm ends at 1.5; the other way round the 0.3 would be lost.
    for (const char* table : {"qdir.tab", "qifl.tab"}) {
        const bool add = std::string_view(table) == "qifl.tab";
        const std::string path = folder + table;
        auto fail = [&]() {
            CatValues values;
            values.a(path.substr(0, 64), 64);
            CATMESS("OUTPUT", 20, values, status);
            if (status == 0) status = 4;
            CATERR("wasitabu");
        };
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail();
        std::string raw;
        bool heading = true;
        while (std::getline(in, raw)) {
            if (heading) {
                heading = false;
                continue;
            }
            // Only the first 32 characters of a line are looked at; further columns play no part.
            std::string line = raw.substr(0, 32), cleaned;
            GEOLINE(line, cleaned);
            int32_t k = 0, flag = 0;
            // A zone or runoff of stars (too wide for its field) is no number.
            GEOINT(cleaned, k, flag, TokenRules{.starsFail = true});
            if (flag != 0) return fail();
            float w = 0.0f;
            GEOREA(cleaned, w, flag, TokenRules{.starsFail = true});
            if (flag != 0 || !std::isfinite(w)) return fail();
            // Lines for zones out of range are passed over without an error; they have no slot in
            // "runoff".
            if (k < 1 || k > kZones) continue;
            runoff[static_cast<size_t>(k)] = add ? runoff[static_cast<size_t>(k)] + w : w;
        }
        // The read loop ends in the same way at the end of the file and on a read error; this
        // tells them apart.
        if (in.bad()) return fail();
    }
    // 5.
    const double T = RUN.control.wasim == 1
                         ? 86400.0
                         : intervalEnd() - intervalStart();
    for (size_t e = 0; e < sovqabfl.size(); ++e) {
        const int32_t z = gewzone[2 * e];
        // T is a full day when the control value is 1, otherwise the length of the current
        // interval. An interval without a positive length gives no inflow instead of a division by
        // zero.
        if (z < 1 || z > kZones || !(T > 0.0)) {
            sovqabfl[e] = 0.0f;
            continue;
        }
        // mm over m2 to m3/s: a share of 400,000 m2 with 1.5 mm in 86400 s gives 600 m3 per day,
        // about 0.0069 m3/s.
        const double q = static_cast<double>(shares[e]) * runoff[static_cast<size_t>(z)] / (1000.0 * T);
        const int32_t entry = gewzone[2 * e + 1];
        const double s = entry >= 1 && static_cast<size_t>(entry) <= sovvr.size() ? sovvr[static_cast<size_t>(entry - 1)] : 0.0;
        // Only a negative s changes the inflow, and never below 0: for q = 0.5, an s of -0.2 gives
        // 0.3, -0.8 gives 0 and 0.4 leaves 0.5.
        sovqabfl[e] = static_cast<float>(s >= 0.0 ? q : std::max(q + s, 0.0));
    }
}

// Runs after WASZGRDR, whose two arrays it requires, and creates "sovqabfl" on first use.
void WASITABR(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("wasitabr"); };
    const int32_t E = BOUNDARY_COUNTS.nfe;
    const std::string x = exchangeFolder(folder, status);
    if (status != 0) return fail();
    if (!SUBBLDWORK::exists(ARR::sovqabfl)) {
        int32_t index = 0;
        MEMDEF(ARR::sovqabfl, MEMORYMOD::kReal, 4, std::max(E, 1), 0, 0, 0, index, status);
        if (status != 0) return fail();
    }
    MEMORYMOD::Binding bind(status);
    auto gewzone = bind.view<const int32_t>(ARR::gewzone);
    auto shares = bind.view<const float>(ARR::gewzflae);
    auto sovqabfl = bind.view<float>(ARR::sovqabfl);
    // Not checked for size below, because WASITABU tests each entry number against the length of
    // this view and takes 0 beyond it.
    auto sovvr = bind.view<const float>(ARR::sovvr);
    if (!bind.holds(ARR::gewzone, gewzone, int64_t{2} * E) || !bind.holds(ARR::gewzflae, shares, E) ||
        !bind.holds(ARR::sovqabfl, sovqabfl, E))
        return fail();
    // The inflows change only when both tables were read whole.
    std::vector<float> inflow(static_cast<size_t>(E), 0.0f);
    // The result goes into a local vector, so a failure in the second table leaves the inflows of
    // the previous exchange untouched.
    WASITABU(x, gewzone, shares, inflow, sovvr, status);
    if (status != 0) return fail();
    std::copy(inflow.begin(), inflow.end(), sovqabfl.begin());
}

}  // namespace WASIM
